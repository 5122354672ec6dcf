#pragma once

#include <QApplication>

#include <memory>

// The program's application object. Every slot, timer and event handler of the
// program catches its own exceptions; this is the last net under the event
// loop, so that an exception that slipped through is shown as a message and the
// program goes on.
class TKORApplication : public QApplication {
  Q_OBJECT

public:
  TKORApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The command line after the program's name, with Qt's own options (such as
  // -platform or -style) taken out.
  QStringList Parameters() const;
};

class TFormSplash;

// The splash window, modal and above every other window of the program, once
// it is on screen and drawn; its timer closes it.
std::unique_ptr<TFormSplash> ShowSplash();

class TFormMain;

// The splash goes as soon as the main window has started and drawn what it
// opened: it never stands over a window that is ready for work.
void CloseSplashWhenDrawn(TFormSplash& splash, TFormMain& form);

// The main block: splash, main window, event loop. Returns the exit code.
int RunQuintor(TKORApplication& application, bool showSplash);
