#include "frmDialog.h"

#include "zFileDialogs.h"
#include "zGraphics.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

const std::array<TButtonIdentifier, 11> ButtonIdentifiers = {{
    {"mbYes", TKORModalResult::Yes},
    {"mbNo", TKORModalResult::No},
    {"mbOK", TKORModalResult::OK},
    {"mbCancel", TKORModalResult::Cancel},
    {"mbAbort", TKORModalResult::Abort},
    {"mbRetry", TKORModalResult::Retry},
    {"mbIgnore", TKORModalResult::Ignore},
    {"mbAll", TKORModalResult::All},
    {"mbNoToAll", TKORModalResult::NoToAll},
    {"mbYesToAll", TKORModalResult::YesToAll},
    {"mbHelp", TKORModalResult::None},
}};

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Forms", text); }

// The dialog's measures: the frames of its panels, the icon and the buttons.
constexpr int kDialogWidth = 400;
constexpr int kMainFrame = 10;
constexpr int kIconPanelWidth = 50;
constexpr int kIconFrame = 1;
constexpr int kIconSize = 34;
constexpr int kButtonPanelHeight = 32;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 5;

// The letter after the caption's single "&", in upper case; none without one.
QChar MnemonicOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return caption[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// Items of a comma text: separated by commas; an item in double quotes may
// hold commas and blanks, a doubled quote standing for one.
QStringList SplitCommaText(const QString& text) {
  QStringList items;
  if (text.trimmed().isEmpty()) return items;
  QString item;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != QLatin1Char('"'))
        item += c;
      else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
        item += text[++i];
      else
        quoted = false;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      items.append(item.trimmed());
      item.clear();
    } else {
      item += c;
    }
  }
  items.append(item.trimmed());
  return items;
}

const TButtonIdentifier* FindButtonIdentifier(const QString& identifier) {
  for (const TButtonIdentifier& entry : ButtonIdentifiers)
    if (identifier.compare(QLatin1String(entry.identifier), Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

QStyle::StandardPixmap IconFor(TKORDialogKind kind, bool& hasIcon) {
  hasIcon = true;
  switch (static_cast<int>(kind)) {
    case 0:
    case 1: return QStyle::SP_MessageBoxInformation;
    case 2: return QStyle::SP_MessageBoxQuestion;
    case 3: return QStyle::SP_MessageBoxCritical;
    default: hasIcon = false; return QStyle::SP_MessageBoxInformation;
  }
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// "SQL files|*.sql|All files|*.*" -> "SQL files (*.sql);;All files (*.*)".
QString QtFileFilter(const QString& filter) {
  if (!filter.contains(QLatin1Char('|'))) return filter;
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    filters.append(description.contains(QLatin1Char('(')) ? description
                                                          : description % QLatin1String(" (") % patterns % QLatin1Char(')'));
  }
  return filters.join(QLatin1String(";;"));
}

// The extension of a filter's first pattern ("png" of "PNG image (*.png)");
// empty for a pattern of any extension ("*.*", "*").
QString FilterExtension(const QString& filter) {
  const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
  const QString patterns = open >= 0 ? filter.mid(open + 1).section(QLatin1Char(')'), 0, 0) : filter;
  const QString first = patterns.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).trimmed();
  if (!first.startsWith(QLatin1String("*."))) return {};
  const QString extension = first.mid(2);
  if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
    return {};
  return extension;
}

}  // namespace

// ---------------------------------------------------------------- TFormDialog

TFormDialog::TFormDialog(const TKORPromptRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormDialog"));
  setWindowTitle(QString());

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* mainPanel = new QWidget(this);
  auto* mainLayout = new QHBoxLayout(mainPanel);
  mainLayout->setContentsMargins(kMainFrame, kMainFrame, kMainFrame, kMainFrame);
  mainLayout->setSpacing(0);

  bool hasIcon = false;
  const QStyle::StandardPixmap pixmap = IconFor(request.kind, hasIcon);
  auto* iconPanel = new QWidget(mainPanel);
  iconPanel->setFixedWidth(kIconPanelWidth);
  auto* iconLayout = new QVBoxLayout(iconPanel);
  iconLayout->setContentsMargins(kIconFrame, kIconFrame, kIconFrame, kIconFrame);
  m_icon = new QLabel(iconPanel);
  m_icon->setObjectName(QStringLiteral("imgIcon"));
  m_icon->setFixedSize(kIconSize, kIconSize);
  m_icon->setAlignment(Qt::AlignCenter);
  if (hasIcon) m_icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(32, 32));
  iconLayout->addWidget(m_icon, 0, Qt::AlignCenter);
  mainLayout->addWidget(iconPanel);

  m_memo = new QTextEdit(mainPanel);
  m_memo->setObjectName(QStringLiteral("memo"));
  m_memo->setReadOnly(true);
  m_memo->setFrameShape(QFrame::NoFrame);
  m_memo->setFocusPolicy(Qt::NoFocus);
  m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_memo->setLineWrapMode(QTextEdit::WidgetWidth);
  // AdjustLayout sizes the dialog to the text; the memo's own minimum would
  // make a one-line box taller than it needs.
  m_memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  m_memo->document()->setDocumentMargin(0);
  QPalette memoPalette = m_memo->palette();
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
  m_memo->setPalette(memoPalette);
  m_memo->setPlainText(request.message);
  mainLayout->addWidget(m_memo, 1);
  outer->addWidget(mainPanel, 1);

  m_buttonPanel = new QWidget(this);
  m_buttonPanel->setFixedHeight(kButtonPanelHeight);
  auto* buttonLayout = new QHBoxLayout(m_buttonPanel);
  buttonLayout->setContentsMargins(0, 2, 0, kButtonPanelHeight - 2 - kButtonHeight);
  buttonLayout->setSpacing(kButtonGap);
  buttonLayout->addStretch(1);
  for (const TKORPromptButton& button : request.buttons) AddButton(button);
  buttonLayout->addStretch(1);
  outer->addWidget(m_buttonPanel);

  resize(kDialogWidth, 200);
}

void TFormDialog::AddButton(const TKORPromptButton& button) {
  auto* pushButton = new QPushButton(button.caption, m_buttonPanel);
  SetDialogButtonSize(pushButton);
  pushButton->setAutoDefault(true);
  const TKORModalResult result = button.result;
  if (result != TKORModalResult::None)
    connect(pushButton, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
  if (button.isDefault) pushButton->setDefault(true);
  static_cast<QHBoxLayout*>(m_buttonPanel->layout())->addWidget(pushButton, 0, Qt::AlignTop);
  m_buttons.append(pushButton);
}

int TFormDialog::LineCount() const {
  int lines = 0;
  for (QTextBlock block = m_memo->document()->begin(); block.isValid(); block = block.next())
    lines += block.layout() != nullptr ? std::max(block.layout()->lineCount(), 1) : 1;
  return lines;
}

int TFormDialog::LineHeight() const {
  const QTextBlock first = m_memo->document()->begin();
  if (first.layout() != nullptr && first.layout()->lineCount() > 0)
    return static_cast<int>(std::lround(first.layout()->lineAt(0).height()));
  return m_memo->fontMetrics().lineSpacing();
}

void TFormDialog::AdjustLayout() {
  resize(kDialogWidth, height());
  const int textWidth =
      kDialogWidth - 2 * kMainFrame - kIconPanelWidth - (m_memo->width() - m_memo->viewport()->width());
  m_memo->document()->setTextWidth(std::max(textWidth, 1));
  const int textHeight = static_cast<int>(std::ceil(m_memo->document()->size().height()));

  const int minimum = kButtonPanelHeight + 2 * kMainFrame + 2 * kIconFrame + kIconSize;
  int clientHeight = std::max(2 * kMainFrame + textHeight + kButtonPanelHeight, minimum);
  // A long report must not push the buttons off the screen: the text scrolls.
  if (const QScreen* screen = this->screen())
    clientHeight = std::min(clientHeight, std::max(minimum, screen->availableGeometry().height() * 4 / 5));
  resize(kDialogWidth, clientHeight);

  CenterControl(this);
  for (QPushButton* button : std::as_const(m_buttons)) {
    if (button->isDefault()) {
      button->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

void TFormDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) AdjustLayout();
  QDialog::showEvent(event);
}

void TFormDialog::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const QString typed = event->text().toUpper();
  if ((modifiers == Qt::NoModifier || modifiers == Qt::AltModifier) && typed.size() == 1 && typed[0].isLetterOrNumber()) {
    for (QPushButton* button : std::as_const(m_buttons)) {
      if (!button->isVisible() || !button->isEnabled() || MnemonicOf(button->text()) != typed[0]) continue;
      button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void TFormDialog::reject() { done(static_cast<int>(TKORModalResult::Cancel)); }

// ---------------------------------------------------------------- message functions

TKORPromptRequest MessageDialogRequest(const QString& identifiers, const QString& captions, const QString& message,
                                       TKORDialogKind kind) {
  TKORPromptRequest request;
  request.kind = kind;
  request.message = message;
  const QStringList ids = SplitCommaText(identifiers);
  const QStringList texts = SplitCommaText(captions);
  for (qsizetype i = 0; i < ids.size(); ++i) {
    const TButtonIdentifier* known = FindButtonIdentifier(ids[i]);
    if (known == nullptr) continue;
    // A missing caption leaves the button nameless rather than failing the box.
    QString caption = i < texts.size() ? texts[i] : QString();
    const bool isDefault = caption.startsWith(QLatin1Char('+'));
    if (isDefault) caption.remove(0, 1);
    request.buttons.append({known->result, caption, isDefault});
  }
  return request;
}

TKORModalResult ShowPromptDialog(const TKORPromptRequest& request, QWidget* parent) {
  if (!HaveWidgets()) return TKORModalResult::Cancel;
  QWidget* owner = parent != nullptr ? parent->window() : MainForm();
  TFormDialog dialog(request, owner);
  return static_cast<TKORModalResult>(dialog.exec());
}

TKORModalResult ShowMessageDialog(const QString& identifiers, const QString& captions, const QString& message,
                                  TKORDialogKind kind) {
  return ShowPromptDialog(MessageDialogRequest(identifiers, captions, message, kind));
}

TKORModalResult TFormDialogPrompt::Ask(const TKORPromptRequest& request) { return ShowPromptDialog(request); }

bool ConfirmOverwrite(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return true;
  return ConfirmYesNo(Tr("File \"%1\" already exists. Overwrite?").arg(fileName));
}

bool EnsureDirectoryExists(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return true;
  if (!ConfirmYesNo(Tr("Directory \"%1\" does not exist. Create this directory now?").arg(folder)))
    return false;
  if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) return true;
  ShowErrorMessage(Tr("Directory \"%1\" could not be created.").arg(folder));
  return false;
}

bool PrepareOutputFile(const QString& fileName) {
  if (fileName.trimmed().isEmpty()) return false;
  if (!ConfirmOverwrite(fileName)) return false;
  return EnsureDirectoryExists(QFileInfo(fileName).path());
}

QString AskSaveFileName(const QString& initialFolder, const QString& filter, const QString& defaultExtension) {
  if (!HaveWidgets()) return {};
  QFileDialog dialog(MainForm(), QString(), initialFolder, QtFileFilter(filter));
  TypeFilesByName(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // We ask about overwriting ourselves; the dialog must not ask a second time.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QString suffix = defaultExtension;
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString fileName = dialog.selectedFiles().constFirst();
  // A name typed without an extension takes that of the file type chosen, as
  // the type decides what is written; a type of any extension, the default.
  if (QFileInfo(fileName).suffix().isEmpty()) {
    const QString extension = FilterExtension(dialog.selectedNameFilter());
    const QString added = extension.isEmpty() ? suffix : extension;
    if (!added.isEmpty()) fileName += QLatin1Char('.') + added;
  }
  return ConfirmOverwrite(fileName) ? fileName : QString();
}

int ShellOpenFile(const QString& folder, const QString& fileName) {
  constexpr int kFileNotFound = 2;
  constexpr int kAccessDenied = 5;
  constexpr int kNoAssociation = 31;
  constexpr int kOpened = 33;
  const QFileInfo info(folder.isEmpty() ? fileName : QDir(folder).filePath(fileName));
  if (!info.exists()) return kFileNotFound;
  // Opening a program or a desktop entry would run it.
  if ((info.isFile() && info.isExecutable()) ||
      info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
    return kAccessDenied;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kOpened : kNoAssociation;
}
