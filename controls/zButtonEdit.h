#pragma once

#include "zLabeledControls.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>

// A filter in the "Text|*.txt;*.log|All|*.*" form of the definition files and
// forms, as Qt's name filter: "Text (*.txt *.log);;All (*.*)". An odd last
// part is a description without patterns and is dropped.
QString VclFilterToQt(const QString& filter);

// The "FILE" glyph of the file and folder pickers' buttons.
QPixmap FileGlyph();

// Runs an open-file dialog for a picker whose text is `text`: an existing file
// is selected in it, else an existing folder part is its start folder; the
// filter (in the "A|*.a" form) and the default extension are handed over.
// Returns true and sets `text` to the chosen file's full path when one was
// chosen; a cancelled dialog leaves `text` alone.
bool RunFilePickerDialog(QFileDialog& dialog, QString& text, const QString& filter, const QString& defaultExt);

// A plain edit with a small button glued to its right edge, outside the edit:
// left + width + 2, width 20, the edit's height. The button follows the edit's
// parent, enabled state and visibility.
class TKORButtonEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TKORButtonEdit(QWidget* parent = nullptr);
  TKORBoundButton* BoundButton() const { return m_siblings->Button(); }

Q_SIGNALS:
  void ButtonClicked();

protected:
  virtual void ButtonClick();

private:
  TKORSiblings* m_siblings;  // a child of the edit
};

// The open-file dialog of a picker with the filter and default extension it
// hands to it; the file pickers with and without label share it.
class TKORFilePickerDialog {
public:
  explicit TKORFilePickerDialog(QWidget* owner);
  QFileDialog* OpenDialog() const { return m_dialog; }
  const QString& Filter() const { return m_filter; }
  void SetFilter(const QString& filter) { m_filter = filter; }
  const QString& DefaultExt() const { return m_defaultExt; }
  void SetDefaultExt(const QString& defaultExt) { m_defaultExt = defaultExt; }

protected:
  // RunFilePickerDialog on the picker's dialog.
  bool PickFile(QString& text);

private:
  QPointer<QFileDialog> m_dialog;
  QString m_filter;
  QString m_defaultExt;
};

// A button edit whose button picks a file. After the dialog the focus is back
// in the edit, also after a cancel, so that the owner's handling of leaving
// the edit runs when the user moves on.
class TKORFilePicker : public TKORButtonEdit, public TKORFilePickerDialog {
  Q_OBJECT

public:
  explicit TKORFilePicker(QWidget* parent = nullptr);

protected:
  void ButtonClick() override;
};

// The open-file dialog every picker owns: Qt's own dialog, so that it looks the
// same everywhere and tests can drive it.
QFileDialog* CreatePickerDialog(QWidget* owner, QFileDialog::FileMode mode);
