#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that come up while it lives, as a user would: each
// time a modal window is up and `answer` takes it (returns true), that counts
// as one answer.
//   TModalAnswer ok([](QWidget* w) { if (auto* d = qobject_cast<QDialog*>(w)) { d->accept(); return true; } return false; });
class TModalAnswer {
public:
  using TAnswer = std::function<bool(QWidget* modal)>;
  explicit TModalAnswer(TAnswer answer) : m_answer(std::move(answer)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget())
        if (m_answer(modal)) ++m_count;
    });
    m_timer.start(10);
  }
  int Count() const { return m_count; }

private:
  TAnswer m_answer;
  QTimer m_timer;
  int m_count = 0;
};

// Runs the event loop until the condition holds or the time is up; its result.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(10);
  }
  return true;
}
