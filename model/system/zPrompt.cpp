/*
 * Passes questions and messages to whichever prompt is installed, so callers need no knowledge of
 * dialogs. The message functions build a request with its buttons and send it through AskPrompt,
 * which falls back to Cancel when no prompt is set.
 */
#include "zPrompt.h"

#include <QCoreApplication>

namespace {

// Not owned: whoever installs a prompt must keep it alive until it is replaced or removed.
TKORPrompt* g_prompt = nullptr;

TKORPromptButton Button(TKORModalResult result, const char* caption, bool isDefault = false) {
  return {result, QCoreApplication::translate("Prompt", caption), isDefault};
}

}  // namespace

bool TKORPromptRequest::HasButton(TKORModalResult result) const {
  for (const TKORPromptButton& button : buttons)
    if (button.result == result) return true;
  return false;
}

TKORPrompt* SetPrompt(TKORPrompt* prompt) {
  // Returning the previous prompt lets a caller install its own for a while and then put the old
  // one back.
  TKORPrompt* previous = g_prompt;
  g_prompt = prompt;
  return previous;
}

TKORPrompt* InstalledPrompt() { return g_prompt; }

TKORModalResult AskPrompt(const TKORPromptRequest& request) {
  if (!g_prompt) return TKORModalResult::Cancel;
  return g_prompt->Ask(request);
}

TKORModalResult ShowErrorMessage(const QString& message) {
  return AskPrompt({TKORDialogKind::Error, message, {Button(TKORModalResult::OK, "&OK", true)}});
}

TKORModalResult ShowInfoMessage(const QString& message) {
  return AskPrompt({TKORDialogKind::Information, message, {Button(TKORModalResult::OK, "&OK", true)}});
}

// Everything but Yes counts as no, including the Cancel of a closed dialog.
bool ConfirmYesNo(const QString& question) {
  return AskPrompt({TKORDialogKind::Question,
                    question,
                    {Button(TKORModalResult::Yes, "&Yes", true), Button(TKORModalResult::No, "&No")}}) ==
         TKORModalResult::Yes;
}

TKORModalResult ConfirmYesNoCancel(const QString& question) {
  return AskPrompt({TKORDialogKind::Question,
                    question,
                    {Button(TKORModalResult::Yes, "&Yes", true), Button(TKORModalResult::No, "&No"),
                     Button(TKORModalResult::Cancel, "&Cancel")}});
}
