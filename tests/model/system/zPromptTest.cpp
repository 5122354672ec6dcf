/*
 * Checks the questions put to the user through the installed prompt, what they return without one,
 * and how a scripted prompt installs itself and steps back.
 */
#include "ScriptedPrompt.h"
#include "zPrompt.h"

#include <gtest/gtest.h>

TEST(Prompt, WithoutAPromptEveryQuestionIsDeclined) {
  // The rest only holds if no earlier test left a prompt installed.
  ASSERT_EQ(InstalledPrompt(), nullptr);
  EXPECT_FALSE(ConfirmYesNo("Overwrite?"));
  EXPECT_EQ(ConfirmYesNoCancel("Save changes?"), TKORModalResult::Cancel);
}

TEST(Prompt, QuestionsCarryTheirKindAndButtons) {
  // Answers are handed out in the order of the questions, one for each.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::Cancel, TKORModalResult::OK});
  EXPECT_TRUE(ConfirmYesNo("Delete?"));
  EXPECT_EQ(ConfirmYesNoCancel("Save changes to project x"), TKORModalResult::Cancel);
  EXPECT_EQ(ShowErrorMessage("Broken."), TKORModalResult::OK);

  const QList<TKORPromptRequest>& asked = prompt.Asked();
  ASSERT_EQ(asked.size(), 3);
  EXPECT_EQ(asked[0].kind, TKORDialogKind::Question);
  ASSERT_EQ(asked[0].buttons.size(), 2);
  EXPECT_EQ(asked[0].buttons[0].result, TKORModalResult::Yes);
  EXPECT_EQ(asked[0].buttons[0].caption, "&Yes");
  EXPECT_TRUE(asked[0].buttons[0].isDefault);
  EXPECT_EQ(asked[0].buttons[1].result, TKORModalResult::No);
  EXPECT_FALSE(asked[0].buttons[1].isDefault);
  EXPECT_TRUE(asked[1].HasButton(TKORModalResult::Cancel));
  EXPECT_EQ(asked[2].kind, TKORDialogKind::Error);
  EXPECT_EQ(asked[2].message, "Broken.");
}

TEST(Prompt, ScriptedPromptRestoresThePreviousOne) {
  {
    // Each prompt installs itself on construction and brings back its predecessor on destruction,
    // so prompts must end in reverse order, as nested scopes do.
    TScriptedPrompt outer;
    {
      TScriptedPrompt inner;
      EXPECT_EQ(InstalledPrompt(), &inner);
    }
    EXPECT_EQ(InstalledPrompt(), &outer);
  }
  EXPECT_EQ(InstalledPrompt(), nullptr);
}
