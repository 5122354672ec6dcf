#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

// Helpers for tests that drive real controls on the offscreen platform.
namespace ControlsTest {

// Shows the window as the active one, so that focus and shortcuts work as
// for a user.
inline void ShowActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
}

// Chooses a file or folder in a file dialog as a user would: goes to its
// folder, picks its name, confirms.
inline void ChooseFile(QFileDialog* dialog, const QString& path) {
  const QFileInfo file(path);
  if (dialog->fileMode() == QFileDialog::Directory) {
    dialog->setDirectory(file.absoluteFilePath());
  } else {
    dialog->setDirectory(file.absolutePath());
    // Typed into the name field: selectFile leaves the field alone while it
    // has the focus.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(file.fileName());
  }
  static_cast<QDialog*>(dialog)->accept();
}

// Closes every modal window that is still up (a message box a dialog opened
// over itself included), so that a broken test fails instead of hanging.
inline void CloseModalWindows() {
  for (int i = 0; i < 10; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(-1);
    else modal->close();
  }
}

// Runs `action` on the modal dialog of the class as soon as one is up (checked
// from the event loop, so it works inside exec()), looking for half a minute
// at most. A dialog still open a minute after the action is closed with -1, so
// a broken test fails instead of hanging; a busy machine never comes near.
template <class Dialog>
void OnModal(std::function<void(Dialog*)> action, int triesLeft = 3000) {
  QTimer::singleShot(triesLeft == 3000 ? 0 : 10, [action = std::move(action), triesLeft]() mutable {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isVisible()) {
      QTimer::singleShot(60000, dialog, [] { CloseModalWindows(); });
      QApplication::setActiveWindow(dialog);
      action(dialog);
      return;
    }
    if (triesLeft > 0) OnModal<Dialog>(std::move(action), triesLeft - 1);
  });
}

// Closes the next modal dialog of the class with reject, as Cancel would.
template <class Dialog>
void RejectModal() {
  OnModal<Dialog>([](Dialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
}

}  // namespace ControlsTest
