#pragma once

#include <QList>
#include <QString>

// Model and engineering code never opens a window. When it must ask the user
// (overwrite a file? create a folder?) it asks through the prompt installed
// here: the shell installs one that shows the message dialog, tests install a
// scripted one.

// Result of a question: the modal result of the button the user chose. The
// numbers are those of the message dialog's buttons.
enum class TKORModalResult : int {
  None = 0,
  OK = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  All = 8,
  NoToAll = 9,
  YesToAll = 10,
};

// Kind of message: chooses the dialog's icon. 0 and 1 are information.
enum class TKORDialogKind : quint8 { None = 0, Information = 1, Question = 2, Error = 3 };

// One button of a question. A button whose result is None (Help) does not close
// the dialog. At most one button should be the default (Enter presses it).
struct TKORPromptButton {
  TKORModalResult result = TKORModalResult::None;
  QString caption;  // "&Yes": "&" marks the accelerator
  bool isDefault = false;
};

struct TKORPromptRequest {
  TKORDialogKind kind = TKORDialogKind::Information;
  QString message;
  QList<TKORPromptButton> buttons;

  bool HasButton(TKORModalResult result) const;
};

class TKORPrompt {
public:
  virtual ~TKORPrompt() = default;
  // Shows the request and returns the result of the chosen button; closing the
  // dialog without a button gives Cancel.
  virtual TKORModalResult Ask(const TKORPromptRequest& request) = 0;
};

// Installs the prompt every question goes to (not owned; nullptr removes it).
// Returns the prompt that was installed before.
TKORPrompt* SetPrompt(TKORPrompt* prompt);
TKORPrompt* InstalledPrompt();

// Asks the installed prompt. With none installed nobody can answer, so the
// question is declined: the result is Cancel (ConfirmYesNo gives false).
TKORModalResult AskPrompt(const TKORPromptRequest& request);

// The message functions of the program, built on AskPrompt.
TKORModalResult ShowErrorMessage(const QString& message);     // OK, kind Error
TKORModalResult ShowInfoMessage(const QString& message);      // OK, kind Information
bool ConfirmYesNo(const QString& question);                   // Yes (default), No; true for Yes
TKORModalResult ConfirmYesNoCancel(const QString& question);  // Yes (default), No, Cancel
