#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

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

// For an answer that knows the windows a command shows: any other dialog is a
// failure, closed so that the test goes on rather than wait. The progress and
// check windows, which a running operation shows modally, are left alone.
inline bool RejectUnexpected(QWidget* modal) {
  auto* dialog = qobject_cast<QDialog*>(modal);
  if (!dialog) return false;
  const QByteArray className = dialog->metaObject()->className();
  if (className == "TFormProgress" || className == "TFormModelCheck") return false;
  ADD_FAILURE() << "an unexpected window: " << className.constData() << " \"" << dialog->windowTitle().toStdString()
                << "\"";
  dialog->reject();
  return true;
}

// Runs the event loop until the condition holds or the time is up; its result.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(10);
  }
  return true;
}

// Accepts the file dialog with the file. selectFile drops the file the dialog
// had selected but leaves the name field alone while that has the focus, so
// the name is typed there too; else the dialog may stay open on its folder.
inline bool AcceptFileDialog(QFileDialog* dialog, const QString& file) {
  auto* nameField = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
  if (!nameField) return false;
  dialog->selectFile(file);
  nameField->setText(file);
  static_cast<QDialog*>(dialog)->accept();
  return true;
}

// Answers the file dialog of that object name with the file.
inline TModalAnswer AnswerFileDialog(const QString& dialogName, const QString& file) {
  return TModalAnswer([dialogName, file](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || dialog->objectName() != dialogName) return false;
    return AcceptFileDialog(dialog, file);
  });
}
