/*
 * Turns a list of connection parameters into a column of editors and turns the editors back into a
 * list. EditorKind maps a key to a kind of editor and serves both directions: Build creates and
 * fills the widgets by it, ReadValues brings paths into the same absolute form by it. Each widget
 * carries its key as a property, which ties it to its parameter. The checks work on a plain list,
 * so Validate first reads the editors into a temporary one. New parameters, a new filter or a new
 * caption width show only after the next Build.
 */
#include "zDBParamsPanel.h"

#include "zDBConnection.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zSettingsList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace {

constexpr char kKeyProperty[] = "korParamKey";
constexpr int kHighestPort = 65535;
// Used twice in Arrange: as the grid's spacing and as the amount taken off the caption column, so
// that column and gap together give the caption width.
constexpr int kCaptionGap = 4;

enum class TEditorKind { None, Edit, Password, File, Directory, CheckBox, Integer };

// The comparison is exact, so the key must come in upper case, as Build passes it and KeyOf
// returns it. A new key needs a branch here and, if it may not be empty, a row in ValidateValues.
TEditorKind EditorKind(const QString& key) {
  using namespace KORConnectionParam;
  if (key == QLatin1StringView(ServerName) || key == QLatin1StringView(DatabaseName) ||
      key == QLatin1StringView(UserName) || key == QLatin1StringView(Host))
    return TEditorKind::Edit;
  if (key == QLatin1StringView(Password)) return TEditorKind::Password;
  if (key == QLatin1StringView(SQLCreateFile) || key == QLatin1StringView(DatabaseFile) ||
      key == QLatin1StringView(SQLDropFile) || key == QLatin1StringView(SQLModifyFile))
    return TEditorKind::File;
  if (key == QLatin1StringView(DatabaseDirectory)) return TEditorKind::Directory;
  if (key == QLatin1StringView(UseNTLogin)) return TEditorKind::CheckBox;
  if (key == QLatin1StringView(Port)) return TEditorKind::Integer;
  return TEditorKind::None;
}

// The value as the editor shows it: integer edits their text as typed, so a
// port that is no number reaches the checks.
QString EditorText(const QWidget* editor) {
  // Build ticks the box for "1", so a state read here survives the next Build.
  if (const auto* check = qobject_cast<const QCheckBox*>(editor)) return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (const auto* integer = qobject_cast<const TKORLabeledIntegerEdit*>(editor)) return integer->cleanText().trimmed();
  if (const auto* edit = qobject_cast<const QLineEdit*>(editor)) return edit->text();
  return {};
}

}  // namespace

TKORDBParamsPanel::TKORDBParamsPanel(QWidget* parent)
    : QWidget(parent), m_parameters(std::make_unique<TKORSettingsList>()),
      m_fileFilter(QStringLiteral("All files (*.*)|*.*")) {
  setObjectName(QStringLiteral("DBParamsPanel"));
}

TKORDBParamsPanel::~TKORDBParamsPanel() = default;

QString TKORDBParamsPanel::KeyOf(const QWidget* editor) {
  return editor ? editor->property(kKeyProperty).toString() : QString();
}

QWidget* TKORDBParamsPanel::Editor(const QString& key) const {
  // The stored keys are upper case, so folding the wanted one is enough. If two editors share a
  // key, the first is returned.
  const QString wanted = key.toUpper();
  for (QWidget* editor : m_editors)
    if (KeyOf(editor) == wanted) return editor;
  return nullptr;
}

QString TKORDBParamsPanel::Absolute(const QString& path) const {
  const QString trimmed = path.trimmed();
  // A blank path stays empty. Resolved like the others it would become the base folder itself and
  // pass the check for a required value.
  if (trimmed.isEmpty()) return {};
  const QDir base(m_baseFolder.isEmpty() ? QDir::currentPath() : m_baseFolder);
  // With the base folder /data/shop, "sql/../drop.sql" becomes /data/shop/drop.sql. A path that is
  // already absolute ignores the base and is only tidied.
  return QDir::cleanPath(base.absoluteFilePath(QDir::fromNativeSeparators(trimmed)));
}

void TKORDBParamsPanel::Build() {
  // The old widgets are destroyed here, so pointers taken from Editor or Editors before a Build
  // must not be used after it.
  qDeleteAll(m_editors);
  m_editors.clear();
  for (int i = 0; i < m_parameters->Count(); ++i) {
    const QString key = m_parameters->GetName(i).toUpper();
    const QString value = m_parameters->GetValue(key);
    const QString caption = ParamCaption(key) + u':';
    QWidget* editor = nullptr;
    switch (EditorKind(key)) {
      // This continues the for loop, so the code below the switch is not reached with a null
      // editor.
      case TEditorKind::None: continue;
      case TEditorKind::Edit:
      case TEditorKind::Password: {
        auto* edit = new TKORLabeledEdit(this);
        edit->setText(value);
        // A password is shown to nobody looking over the user's shoulder.
        if (EditorKind(key) == TEditorKind::Password) edit->setEchoMode(QLineEdit::Password);
        edit->BoundLabel()->SetCaption(caption);
        edit->SetCaptionWidth(m_captionWidth);
        editor = edit;
        break;
      }
      case TEditorKind::File: {
        auto* picker = new TKORLabeledFilePicker(this);
        picker->setText(Absolute(value));
        picker->SetFilter(m_fileFilter);
        picker->BoundLabel()->SetCaption(caption);
        picker->SetCaptionWidth(m_captionWidth);
        editor = picker;
        break;
      }
      case TEditorKind::Directory: {
        auto* picker = new TKORLabeledDirectoryPicker(this);
        // A blank folder is caught before the separator is added, so the field stays empty and can
        // still be reported as missing.
        picker->setText(value.trimmed().isEmpty() ? QString() : WithTrailingSeparator(Absolute(value)));
        picker->BoundLabel()->SetCaption(caption);
        picker->SetCaptionWidth(m_captionWidth);
        editor = picker;
        break;
      }
      case TEditorKind::CheckBox: {
        auto* check = new QCheckBox(ParamCaption(key), this);
        // Only the exact text "1" ticks the box; any other value, such as "true", leaves it clear
        // and is read back as "0".
        check->setChecked(value == u"1");
        check->resize(check->sizeHint());
        editor = check;
        break;
      }
      case TEditorKind::Integer: {
        auto* integer = new TKORLabeledIntegerEdit(this);
        bool isNumber = false;
        const int number = value.trimmed().toInt(&isNumber);
        // An empty or non-numeric value starts the editor at 0, so the original text is not kept.
        integer->SetValue(isNumber ? number : 0);
        integer->BoundLabel()->SetCaption(caption);
        integer->SetCaptionWidth(m_captionWidth);
        editor = integer;
        break;
      }
    }
    editor->setObjectName(QStringLiteral("param") + key);
    editor->setProperty(kKeyProperty, key);
    editor->show();
    m_editors.append(editor);
  }
  Arrange();
}

void TKORDBParamsPanel::Arrange() {
  // Captions in the first column (at least the design's caption width), the
  // editors stretching beside them, a picker's button after its edit.
  delete layout();
  // Qt refuses a second layout on a widget that still has one, so the old grid must be gone by
  // now. Deleting a layout leaves the widgets in it alive.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kCaptionGap);
  grid->setVerticalSpacing(2);
  int row = 0;
  for (QWidget* editor : std::as_const(m_editors)) {
    if (qobject_cast<QCheckBox*>(editor))
      grid->addWidget(editor, row++, 0, 1, 3);
    else
      row = AddLabeledRow(grid, row, editor);
  }
  // With the width 155 the column gets 151 and the gap adds the other 4. The lower bound keeps a
  // width below 4 from giving a negative minimum.
  grid->setColumnMinimumWidth(0, std::max(m_captionWidth - kCaptionGap, 0));
  grid->setColumnStretch(1, 1);
  // After the loop, row is the first unused one. It takes the spare height, which keeps the
  // editors together at the top.
  grid->setRowStretch(row, 1);
}

void TKORDBParamsPanel::ReadValues(TKORSettingsList& values) const {
  values.Clear();
  for (const QWidget* editor : m_editors) {
    const QString key = KeyOf(editor);
    QString value = EditorText(editor);
    switch (EditorKind(key)) {
      case TEditorKind::File: value = Absolute(value); break;
      case TEditorKind::Directory:
        // A folder of blanks only is passed on as typed; ValidateValues trims it and so still sees
        // it as empty.
        if (!value.trimmed().isEmpty()) value = WithTrailingSeparator(Absolute(value));
        break;
      default: break;
    }
    values.StoreValue(key, value);
  }
}

void TKORDBParamsPanel::ValidateValues(const TKORSettingsList& values, const QStringList& optionalKeys) {
  using namespace KORConnectionParam;
  // A key that is absent is not checked at all, while one that is present with a blank value is.
  // The list thus decides which rules apply.
  const auto present = [&values](const char* key) { return values.IndexOf(QLatin1StringView(key)) >= 0; };
  const auto value = [&values](const char* key) { return values.GetValue(QLatin1StringView(key)).trimmed(); };
  const struct {
    const char* key;
    const char* message;
  } required[] = {
      {DatabaseName, QT_TRANSLATE_NOOP("DBParamsPanel", "Database name is required.")},
      {ServerName, QT_TRANSLATE_NOOP("DBParamsPanel", "Server name is required.")},
      {DatabaseFile, QT_TRANSLATE_NOOP("DBParamsPanel", "Database file is required.")},
      {SQLCreateFile, QT_TRANSLATE_NOOP("DBParamsPanel", "SQL create file is required.")},
      {SQLDropFile, QT_TRANSLATE_NOOP("DBParamsPanel", "SQL drop file is required.")},
      {SQLModifyFile, QT_TRANSLATE_NOOP("DBParamsPanel", "SQL modify file is required.")},
      {DatabaseDirectory, QT_TRANSLATE_NOOP("DBParamsPanel", "Database directory is required.")},
      {Port, QT_TRANSLATE_NOOP("DBParamsPanel", "Port is required.")},
  };
  // The order of the table decides which message the user gets when several values are missing.
  // User name, password and host have no row and may be empty.
  for (const auto& check : required)
    if (present(check.key) && value(check.key).isEmpty() &&
        !optionalKeys.contains(QLatin1StringView(check.key), Qt::CaseInsensitive))
      throw EKORError(QCoreApplication::translate("DBParamsPanel", check.message));
  if (!present(Port)) return;
  bool isNumber = false;
  // Read as 64 bits so that 3000000000, too large for an int, is still reported as too great and
  // not as no number. Both 0 and 65535 pass.
  const qlonglong port = value(Port).toLongLong(&isNumber);
  if (!isNumber) throw EKORError(QCoreApplication::translate("DBParamsPanel", "Port must be a number."));
  if (port < 0) throw EKORError(QCoreApplication::translate("DBParamsPanel", "Port may not be less than zero."));
  if (port > kHighestPort)
    throw EKORError(QCoreApplication::translate("DBParamsPanel", "Port may not be greater than %1.").arg(kHighestPort));
}

void TKORDBParamsPanel::Validate() const {
  // A list of its own, so a failed check leaves Parameters as it was.
  TKORSettingsList values;
  ReadValues(values);
  ValidateValues(values, m_optionalKeys);
}

void TKORDBParamsPanel::ValidateAndStore() {
  // Throws on the first bad value, so the line below runs only for values that passed.
  Validate();
  ReadValues(*m_parameters);
}

void TKORDBParamsPanel::FocusFirstEditor() {
  for (QWidget* editor : std::as_const(m_editors))
    if (editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus) {
      editor->setFocus(Qt::OtherFocusReason);
      return;
    }
}
