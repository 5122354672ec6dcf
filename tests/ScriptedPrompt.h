#pragma once

#include "zPrompt.h"

#include <gtest/gtest.h>

#include <QList>

// A prompt that answers from a script and keeps every question it was asked.
// Installed for its lifetime; a question beyond the script fails the test and
// is declined (Cancel).
//   TScriptedPrompt prompt({TKORModalResult::No});
//   EXPECT_FALSE(CopyFileWithPrompt(a, b, true));
//   EXPECT_EQ(prompt.Asked().size(), 1);
class TScriptedPrompt : public TKORPrompt {
public:
  explicit TScriptedPrompt(QList<TKORModalResult> answers = {}) : m_answers(std::move(answers)) {
    m_previous = SetPrompt(this);
  }
  ~TScriptedPrompt() override { SetPrompt(m_previous); }
  TScriptedPrompt(const TScriptedPrompt&) = delete;
  TScriptedPrompt& operator=(const TScriptedPrompt&) = delete;

  TKORModalResult Ask(const TKORPromptRequest& request) override {
    m_asked.append(request);
    if (m_answers.isEmpty()) {
      ADD_FAILURE() << "unexpected question: " << request.message.toStdString();
      return TKORModalResult::Cancel;
    }
    const TKORModalResult answer = m_answers.takeFirst();
    EXPECT_TRUE(request.HasButton(answer)) << "the scripted answer is not a button of: " << request.message.toStdString();
    return answer;
  }

  void AddAnswer(TKORModalResult answer) { m_answers.append(answer); }
  const QList<TKORPromptRequest>& Asked() const { return m_asked; }
  // Messages of the questions asked so far.
  QStringList Messages() const {
    QStringList messages;
    for (const TKORPromptRequest& request : m_asked) messages.append(request.message);
    return messages;
  }
  bool ScriptUsedUp() const { return m_answers.isEmpty(); }

private:
  QList<TKORModalResult> m_answers;
  QList<TKORPromptRequest> m_asked;
  TKORPrompt* m_previous = nullptr;
};
