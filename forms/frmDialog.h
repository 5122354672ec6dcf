#pragma once

#include "zPrompt.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

// The identifiers a message dialog's buttons are asked for by, with the result
// each button gives. "mbHelp" gives None: it does not close the dialog.
struct TButtonIdentifier {
  const char* identifier;
  TKORModalResult result;
};
extern const std::array<TButtonIdentifier, 11> ButtonIdentifiers;

// The program's message box: an icon by kind, the message in a read-only text
// area that the user can select from, and a centred row of buttons. One
// button may be the default (Enter presses it); it has the focus when the
// dialog opens. exec() returns the chosen button's TKORModalResult as an int;
// Escape or closing the window gives Cancel.
class TFormDialog : public QDialog {
  Q_OBJECT

public:
  explicit TFormDialog(const TKORPromptRequest& request, QWidget* parent = nullptr);

  // The buttons in their order from left to right.
  const QList<QPushButton*>& Buttons() const { return m_buttons; }

  // The wrapped lines the message area shows and the height of one.
  int LineCount() const;
  int LineHeight() const;

protected:
  void showEvent(QShowEvent* event) override;
  // A button's underlined letter alone presses it ("N" for "&No"), as in the
  // message boxes of every desktop; with Alt too.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

private:
  void AddButton(const TKORPromptButton& button);
  // Sizes the dialog to its message: tall enough for every line, never lower
  // than the icon needs, never taller than the screen (the text scrolls then).
  void AdjustLayout();

  QWidget* m_buttonPanel = nullptr;
  QTextEdit* m_memo = nullptr;
  QLabel* m_icon = nullptr;
  QList<QPushButton*> m_buttons;
};

// The request of a message dialog given as comma texts of button identifiers
// and captions (an item with a comma or blank in double quotes). The i-th
// caption goes with the i-th identifier; an unknown identifier gets no button
// and its caption is passed over. A caption starting with "+" marks the
// default button, without the "+".
TKORPromptRequest MessageDialogRequest(const QString& identifiers, const QString& captions, const QString& message,
                                       TKORDialogKind kind);

// Shows the message dialog modally over the main form and returns the result.
TKORModalResult ShowMessageDialog(const QString& identifiers, const QString& captions, const QString& message,
                                  TKORDialogKind kind);
// The same for a request, over `parent`'s window when one is given. Without a
// widget application nothing can be shown and the result is Cancel.
TKORModalResult ShowPromptDialog(const TKORPromptRequest& request, QWidget* parent = nullptr);

// The prompt the shell installs (SetPrompt): every question of the model and of
// the engineering runs becomes a message dialog.
class TFormDialogPrompt : public TKORPrompt {
public:
  TKORModalResult Ask(const TKORPromptRequest& request) override;
};

// The file questions below ask through the installed prompt (zPrompt.h).

// True when the file does not exist or the user agrees to overwrite it.
bool ConfirmOverwrite(const QString& fileName);

// True when the folder is empty text or exists, or the user agrees to create
// it and it could be created with all missing parents. When creation fails the
// user is told why and the result is false.
bool EnsureDirectoryExists(const QString& folder);

// Checks that the file may be written: false for a blank name (nothing asked),
// for an existing file the user will not overwrite, or for a missing folder the
// user will not (or cannot) create. An existing file is left in place, so a
// run that fails later does not lose it: write the new one with QSaveFile.
bool PrepareOutputFile(const QString& fileName);

// Asks for a file name to save to, starting in `initialFolder`. The filter
// takes the "Description|*.ext;*.ext2|..." form as well as Qt's own. The chosen
// name is returned once ConfirmOverwrite accepts it; otherwise the empty text.
QString AskSaveFileName(const QString& initialFolder, const QString& filter, const QString& defaultExtension);

// Opens a file the program wrote with the desktop's program for it; a relative
// file name is taken in `folder`. Returns a value above 32 on success, else 2
// (no such file), 5 (refused: the file is a program or a desktop entry, which
// opening would run) or 31 (nothing could open it). Never call it with a name
// taken from a model or another outside source.
int ShellOpenFile(const QString& folder, const QString& fileName);
