#pragma once

#include "zButtonEdit.h"
#include "zLabeledControls.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPointer>

// Lets the user choose a folder, starting in `startFolder` when it is not
// empty. True and the chosen folder (with "/" separators, no trailing one
// added) in `path` when one was chosen. Unlike the Windows shell's browser it
// cannot confine the user to the start folder.
bool BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder, QString& path);

// A folder path ending in exactly one "/": the root stays "/".
QString WithTrailingSeparator(const QString& folder);

// A labelled edit whose button picks a file. Unlike TKORFilePicker it leaves
// the focus where the dialog left it.
class TKORLabeledFilePicker : public TKORLabeledButtonEdit, public TKORFilePickerDialog {
  Q_OBJECT

public:
  explicit TKORLabeledFilePicker(QWidget* parent = nullptr);

protected:
  void ButtonClick() override;
};

// A labelled edit whose button picks a folder; the chosen folder ends in "/".
class TKORLabeledDirectoryPicker : public TKORLabeledButtonEdit {
  Q_OBJECT

public:
  explicit TKORLabeledDirectoryPicker(QWidget* parent = nullptr);

protected:
  void ButtonClick() override;
};

// A labelled colour button: a click offers the colour dialog on the face
// colour; a confirmed colour becomes the face. Changed fires after every
// dialog, also a cancelled one.
class TKORLabeledColorPicker : public TKORLabeledBitButton {
  Q_OBJECT

public:
  explicit TKORLabeledColorPicker(QWidget* parent = nullptr);
  QColorDialog* ColorDialog() const { return m_dialog; }

Q_SIGNALS:
  void Changed();

private:
  void ButtonClick();

  QPointer<QColorDialog> m_dialog;
};

// A labelled "Font" button on a white face: a click offers the font dialog on
// the button's font; a confirmed font becomes the button's font. Changed fires
// after every dialog, also a cancelled one.
class TKORLabeledFontPicker : public TKORLabeledBitButton {
  Q_OBJECT

public:
  explicit TKORLabeledFontPicker(QWidget* parent = nullptr);
  QFontDialog* FontDialog() const { return m_dialog; }

Q_SIGNALS:
  void Changed();

private:
  void ButtonClick();

  QPointer<QFontDialog> m_dialog;
};
