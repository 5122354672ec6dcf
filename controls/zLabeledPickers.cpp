/*
 * Runs the modal dialogs behind the labelled picker controls and writes a confirmed choice back
 * into the control. A click reaches ButtonClick, which starts the dialog from the present value; a
 * cancelled dialog leaves that value alone. The two edits then hand over to the base class's
 * ButtonClick, while the colour and font buttons emit Changed. Each of these buttons keeps one
 * dialog as its child and reuses it for every click.
 */
#include "zLabeledPickers.h"

#include "zGuarded.h"

#include <QDir>

bool BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder, QString& path) {
  path.clear();
  QFileDialog* dialog = CreatePickerDialog(parent, QFileDialog::Directory);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // exec runs a nested event loop in which the dialog may be destroyed; the guard is then null and
  // the delete below does nothing.
  const QPointer<QFileDialog> guard(dialog);
  dialog->setWindowTitle(title);
  if (!startFolder.isEmpty() && QDir(startFolder).exists()) dialog->setDirectory(startFolder);
  const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
  if (chosen) path = QDir::fromNativeSeparators(dialog->selectedFiles().first());
  delete guard.data();
  return chosen;
}

QString WithTrailingSeparator(const QString& folder) {
  // cleanPath drops a trailing slash except at the root: "a//b/" becomes "a/b" and then "a/b/". An
  // empty folder gives "/".
  QString path = QDir::cleanPath(folder);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

TKORLabeledFilePicker::TKORLabeledFilePicker(QWidget* parent)
    : TKORLabeledButtonEdit(parent), TKORFilePickerDialog(this) {
  BoundButton()->setIcon(FileGlyph());
}

void TKORLabeledFilePicker::ButtonClick() {
  QString path = text();
  if (PickFile(path)) setText(path);
  // Runs after a cancelled dialog too, and after setText, so the base class finds the new path in
  // the edit.
  TKORLabeledButtonEdit::ButtonClick();
}

TKORLabeledDirectoryPicker::TKORLabeledDirectoryPicker(QWidget* parent) : TKORLabeledButtonEdit(parent) {
  BoundButton()->setIcon(FileGlyph());
}

void TKORLabeledDirectoryPicker::ButtonClick() {
  QString path;
  if (BrowseForFolder(this, QStringLiteral("Select Directory"), text(), path)) setText(WithTrailingSeparator(path));
  TKORLabeledButtonEdit::ButtonClick();
}

TKORLabeledColorPicker::TKORLabeledColorPicker(QWidget* parent)
    : TKORLabeledBitButton(parent), m_dialog(new QColorDialog(this)) {
  m_dialog->setOption(QColorDialog::DontUseNativeDialog);
  setText(QString());
  connect(this, &QPushButton::clicked, this, Guarded(this, [this] { ButtonClick(); }));
}

void TKORLabeledColorPicker::ButtonClick() {
  // The pointer turns null if the dialog is deleted through ColorDialog(); a click then only emits
  // Changed.
  if (m_dialog != nullptr) {
    m_dialog->setCurrentColor(Color());
    if (m_dialog->exec() == QDialog::Accepted) SetColor(m_dialog->selectedColor());
  }
  Q_EMIT Changed();
}

TKORLabeledFontPicker::TKORLabeledFontPicker(QWidget* parent)
    : TKORLabeledBitButton(parent), m_dialog(new QFontDialog(this)) {
  m_dialog->setOption(QFontDialog::DontUseNativeDialog);
  setText(QStringLiteral("Font"));
  SetColor(Qt::white);
  connect(this, &QPushButton::clicked, this, Guarded(this, [this] { ButtonClick(); }));
}

void TKORLabeledFontPicker::ButtonClick() {
  if (m_dialog != nullptr) {
    m_dialog->setCurrentFont(font());
    if (m_dialog->exec() == QDialog::Accepted) setFont(m_dialog->selectedFont());
  }
  Q_EMIT Changed();
}
