/*
 * Lets an edit field open a file dialog from a small button beside it and take over the chosen
 * path. A click reaches the virtual ButtonClick, where the file picker runs its dialog through
 * PickFile and RunFilePickerDialog before the base class emits ButtonClicked. The dialog is
 * created once with the picker and reused, so each run sets its selection and suffix afresh.
 */
#include "zButtonEdit.h"

#include "zFileDialogs.h"
#include "zGuarded.h"

#include <QDir>
#include <QFileInfo>

QString VclFilterToQt(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Takes description and patterns in pairs: "Text|*.txt; *.log|All" splits into three parts, the
  // pair at 0 gives "Text (*.txt *.log)", and at 2 no partner is left, so "All" is dropped. An
  // empty filter gives an empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    filters << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

QPixmap FileGlyph() {
  // A folded sheet of paper on a clear background.
  static const char* const xpm[] = {
      "16 16 4 1", ". c None", "# c #000000", "w c #FFFFFF", "g c #808080",
      "................", "..#######.......", "..#wwwww##......", "..#wwwww#w#.....",
      "..#wwwww#ww#....", "..#wwwww####....", "..#wggggwww#....", "..#wwwwwwww#....",
      "..#wggggggw#....", "..#wwwwwwww#....", "..#wggggggw#....", "..#wwwwwwww#....",
      "..#wggggggw#....", "..#wwwwwwww#....", "..##########....", "................"};
  return QPixmap(xpm);
}

QFileDialog* CreatePickerDialog(QWidget* owner, QFileDialog::FileMode mode) {
  auto* dialog = new QFileDialog(owner);
  TypeFilesByName(*dialog);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(mode);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  return dialog;
}

bool RunFilePickerDialog(QFileDialog& dialog, QString& text, const QString& filter, const QString& defaultExt) {
  const QFileInfo file(text);
  if (!text.isEmpty() && file.isFile()) {
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
  } else {
    // Keeps the slash: "sql/new.sql" gives "sql/", and "/new.sql" gives "/" rather than nothing. A
    // bare "new.sql" has no folder, so the dialog stays in the folder it already shows.
    const qsizetype separator = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = separator < 0 ? QString() : text.left(separator + 1);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    // Clears the name left selected by an earlier run of the same dialog.
    dialog.selectFile(QString());
  }
  if (!filter.isEmpty()) dialog.setNameFilter(VclFilterToQt(filter));
  // ".sql" and "sql" come to the same suffix. It is set even when empty, so that none is left over
  // from before.
  QString suffix = defaultExt;
  while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  text = QDir::cleanPath(chosen.first());
  return true;
}

TKORButtonEdit::TKORButtonEdit(QWidget* parent) : QLineEdit(parent), m_siblings(new TKORSiblings(this)) {
  TKORBoundButton* button = m_siblings->CreateButton();
  button->setText(QString());
  // The lambda makes a virtual call, so a derived class's ButtonClick runs without a connection of
  // its own.
  connect(button, &QToolButton::clicked, this, Guarded(this, [this] { ButtonClick(); }));
}

void TKORButtonEdit::ButtonClick() { Q_EMIT ButtonClicked(); }

TKORFilePickerDialog::TKORFilePickerDialog(QWidget* owner)
    : m_dialog(CreatePickerDialog(owner, QFileDialog::ExistingFile)) {}

bool TKORFilePickerDialog::PickFile(QString& text) {
  // The guarded pointer turns null if the dialog is deleted elsewhere; that then counts as a
  // cancel.
  return m_dialog != nullptr && RunFilePickerDialog(*m_dialog, text, m_filter, m_defaultExt);
}

// The edit is the first base, so it is already a complete widget when the second base makes the
// dialog its child.
TKORFilePicker::TKORFilePicker(QWidget* parent) : TKORButtonEdit(parent), TKORFilePickerDialog(this) {
  BoundButton()->setIcon(FileGlyph());
}

void TKORFilePicker::ButtonClick() {
  QString path = text();
  if (PickFile(path)) setText(path);
  if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  // Comes last, so receivers of the signal find the new path in the edit. It is emitted after a
  // cancel as well.
  TKORButtonEdit::ButtonClick();
}
