#pragma once

#include "ScriptedPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Helpers for tests that drive real windows on the offscreen platform.
namespace FormsTest {

// Runs `action` on the modal window as soon as one is up (checked from the
// event loop, so it works inside exec()), looking for half a minute at most.
inline void OnModalWindow(std::function<void(QWidget*)> action, int triesLeft = 3000) {
  QTimer::singleShot(triesLeft == 3000 ? 0 : 10, [action = std::move(action), triesLeft]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible()) {
      action(modal);
      return;
    }
    if (triesLeft > 0) OnModalWindow(std::move(action), triesLeft - 1);
  });
}

// Presses a key in the modal window, as the user would: at the focused
// control when it belongs to that window, else at the window.
inline void PressKey(QWidget* window, int key) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr || target->window() != window) target = window;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

inline void PressKeyInModal(int key) {
  OnModalWindow([key](QWidget* window) {
    PressKey(window, key);
    // Still open a minute later? Then the key did nothing: end the test's wait.
    QTimer::singleShot(60000, window, [window] {
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) dialog->done(-1);
    });
  });
}

}  // namespace FormsTest
