/*
 * Puts one text into a modal dialog and hands back either the edited text or the text it was
 * given. The free functions at the end choose between colouring and read-only display and go
 * through RunEditor, which fills the dialog, runs it and reads the memo before the dialog is
 * destroyed. Inside the dialog, the find bar, replacing and saving work on the same memo, whose
 * selection carries the current match from one search to the next replacement.
 */
#include "frmEditor.h"

#include "zCodeMemo.h"
#include "zExceptions.h"
#include "zFileDialogs.h"
#include "zFiles.h"
#include "zGuarded.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TFormEditor::TFormEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormEditor"));
  resize(639, 493);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->setSpacing(4);

  m_memo = CreateCodeMemo(this);
  // The lexer is made here but colours nothing until AttachHighlighter hands it to the memo, so
  // plain text stays uncoloured.
  m_highlighter = CreateSqlLexer(this);
  main->addWidget(m_memo, 1);

  m_findBar = new QWidget(this);
  m_findBar->setObjectName(QStringLiteral("pFind"));
  auto* find = new QHBoxLayout(m_findBar);
  find->setContentsMargins(0, 0, 0, 0);
  m_findText = new QLineEdit(m_findBar);
  m_replaceText = new QLineEdit(m_findBar);
  auto* findLabel = new QLabel(QStringLiteral("&Find:"), m_findBar);
  findLabel->setBuddy(m_findText);
  auto* replaceLabel = new QLabel(QStringLiteral("&Replace with:"), m_findBar);
  replaceLabel->setBuddy(m_replaceText);
  m_replaceLabel = replaceLabel;
  auto* findNext = new QPushButton(QStringLiteral("Find &Next"), m_findBar);
  m_replace = new QPushButton(QStringLiteral("Re&place"), m_findBar);
  m_replaceAll = new QPushButton(QStringLiteral("Replace &All"), m_findBar);
  // Push buttons in a dialog are auto-default, so without this one of them would take the default
  // role from OK while it has the focus.
  for (QPushButton* button : {findNext, m_replace, m_replaceAll}) button->setAutoDefault(false);
  find->addWidget(findLabel);
  find->addWidget(m_findText, 1);
  find->addWidget(findNext);
  find->addWidget(replaceLabel);
  find->addWidget(m_replaceText, 1);
  find->addWidget(m_replace);
  find->addWidget(m_replaceAll);
  m_findBar->hide();
  main->addWidget(m_findBar);
  connect(findNext, &QPushButton::clicked, this, Guarded(this, [this] { FindNext(); }));
  connect(m_findText, &QLineEdit::returnPressed, this, Guarded(this, [this] { FindNext(); }));
  connect(m_replace, &QPushButton::clicked, this, Guarded(this, [this] { ReplaceCurrent(); }));
  connect(m_replaceAll, &QPushButton::clicked, this, Guarded(this, [this] { ReplaceAll(); }));
  // Both shortcuts open the same bar; in a view-only editor it then holds just the find half.
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { ShowFindBar(); });
  connect(new QShortcut(QKeySequence::Replace, this), &QShortcut::activated, this, [this] { ShowFindBar(); });

  auto* buttons = new QWidget(this);
  buttons->setObjectName(QStringLiteral("pButtons"));
  buttons->setFixedHeight(52);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(6, 0, 6, 0);
  m_saveAs = new QPushButton(QStringLiteral("Save as..."), buttons);
  m_saveAs->setObjectName(QStringLiteral("bSaveAs"));
  m_saveAs->setAutoDefault(false);
  m_ok = new QPushButton(QStringLiteral("OK"), buttons);
  m_ok->setObjectName(QStringLiteral("bOK"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), buttons);
  m_cancel->setObjectName(QStringLiteral("bCancel"));
  m_cancel->setAutoDefault(false);
  row->addWidget(m_saveAs);
  row->addStretch(1);
  row->addWidget(m_ok);
  row->addWidget(m_cancel);
  main->addWidget(buttons);
  connect(m_saveAs, &QPushButton::clicked, this, Guarded(this, [this] { SaveAs(); }));
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEditor::AttachHighlighter() { m_memo->setLexer(m_highlighter); }

void TFormEditor::SetViewOnly() {
  m_memo->setReadOnly(true);
  // The casts give the braced list a single element type, which the loop needs. Widgets hidden
  // explicitly stay hidden when their parent is shown, so ShowFindBar does not bring them back.
  for (QWidget* replacing : {m_replaceLabel, static_cast<QWidget*>(m_replaceText), static_cast<QWidget*>(m_replace),
                             static_cast<QWidget*>(m_replaceAll)})
    replacing->hide();
}

void TFormEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_memo->isEnabled()) m_memo->setFocus(Qt::OtherFocusReason);
}

void TFormEditor::ShowFindBar() {
  m_findBar->show();
  // The find field holds one line, so a selection spanning lines is not taken over and the
  // previous search text stays.
  if (m_memo->hasSelectedText() && !m_memo->selectedText().contains(QLatin1Char('\n')))
    m_findText->setText(m_memo->selectedText());
  m_findText->setFocus(Qt::ShortcutFocusReason);
  m_findText->selectAll();
}

bool TFormEditor::FindNext() {
  const QString text = m_findText->text();
  // An empty search text counts as no match and leaves the selection alone.
  if (text.isEmpty()) return false;
  // The flags mean plain text rather than a regular expression, any case, parts of words too,
  // wrapping at the end, and forwards. With a single match in the text, the wrap finds that same
  // match again.
  return m_memo->findFirst(text, false, false, false, true, true);
}

void TFormEditor::ReplaceCurrent() {
  if (m_memo->isReadOnly()) return;
  // Ignores case because FindNext does: with "id" searched, a selected "ID" is replaced. If the
  // selection is something else, nothing is replaced and the call just moves to the next match, so
  // the first press selects and the second replaces.
  if (m_memo->hasSelectedText() && m_memo->selectedText().compare(m_findText->text(), Qt::CaseInsensitive) == 0)
    m_memo->replaceSelectedText(m_replaceText->text());
  FindNext();
}

int TFormEditor::ReplaceAll() {
  const QString text = m_findText->text();
  if (m_memo->isReadOnly() || text.isEmpty()) return 0;
  int count = 0;
  // Groups the replacements into one undo step; it must be closed by endUndoAction on the way out,
  // also when nothing was found.
  m_memo->beginUndoAction();
  // Starts at the top so that matches before the cursor are replaced too.
  m_memo->setCursorPosition(0, 0);
  // No wrapping: the search ends at the bottom, so a replacement that holds
  // the searched text is not replaced again.
  if (m_memo->findFirst(text, false, false, false, false, true)) {
    do {
      m_memo->replace(m_replaceText->text());
      ++count;
    } while (m_memo->findNext());
  }
  m_memo->endUndoAction();
  return count;
}

void TFormEditor::SaveAs() {
  QFileDialog dialog(this, QStringLiteral("Save as"));
  TypeFilesByName(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Writes the memo as it stands, edits included, and leaves the editor open; a later Cancel drops
  // the edits for the caller but not the written file.
  WriteTextFile(m_memo->text(), dialog.selectedFiles().first(), TKORTextFileKind::Generated);
}

namespace {

QString RunEditor(const QString& text, const QString& caption, bool sql, bool viewOnly) {
  // With no active window the parent is null and the editor is a top-level window of its own.
  TFormEditor editor(QApplication::activeWindow());
  if (sql) editor.AttachHighlighter();
  editor.Memo()->setText(text);
  editor.setWindowTitle(caption);
  if (viewOnly) editor.SetViewOnly();
  // A caller cannot tell a cancelled editor from an OK without changes: both return the text as
  // given.
  return editor.exec() == QDialog::Accepted ? editor.Memo()->text() : text;
}

// The whole file in one buffer: generated scripts run to tens of megabytes.
QString ReadEditorFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  // An empty file gives an empty text and is no error.
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QString EditSQLText(const QString& text, const QString& caption) { return RunEditor(text, caption, true, false); }

QString EditText(const QString& text, const QString& caption) { return RunEditor(text, caption, false, false); }

// The result is dropped, since the memo takes no edits and OK and Cancel come to the same.
void ShowText(const QString& text, const QString& caption) { RunEditor(text, caption, false, true); }

void ShowSQLFile(const QString& path) {
  const QString text = ReadEditorFile(path);
  RunEditor(text, QStringLiteral("File : ") + path, true, true);
}

void ShowTextFile(const QString& path) {
  const QString text = ReadEditorFile(path);
  RunEditor(text, QStringLiteral("File : ") + path, false, true);
}
