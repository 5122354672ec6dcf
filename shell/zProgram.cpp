#include "zProgram.h"

#include "frmAbout.h"
#include "frmDialog.h"
#include "frmMain.h"
#include "zCommandIcons.h"
#include "zGuarded.h"
#include "zPrompt.h"

#include <QElapsedTimer>
#include <QWindow>

#include <memory>

TKORApplication::TKORApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKORApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCurrentException(qobject_cast<QWidget*>(receiver));
    return false;
  }
}

QStringList TKORApplication::Parameters() const { return arguments().mid(1); }

std::unique_ptr<TFormSplash> ShowSplash() {
  auto splash = std::make_unique<TFormSplash>();
  splash->setWindowModality(Qt::ApplicationModal);
  // Above the main window, which a window manager would put on top as the
  // newer window.
  splash->setWindowFlag(Qt::WindowStaysOnTopHint);
  splash->show();
  // Drawn on screen before anything else is made: the main window takes a
  // while to build and must not show first.
  QElapsedTimer waited;
  waited.start();
  while (!(splash->windowHandle() && splash->windowHandle()->isExposed()) && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
  splash->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return splash;
}

void CloseSplashWhenDrawn(TFormSplash& splash, TFormMain& form) {
  QObject::connect(&form, &TFormMain::StartupDrawn, &splash, &TFormSplash::Ready);
}

int RunQuintor(TKORApplication& application, bool showSplash) {
  TFormDialogPrompt prompt;
  SetPrompt(&prompt);
  application.setWindowIcon(ApplicationIcon());
  int result = 0;
  {
    // The splash keeps the user out while the main window starts behind it:
    // the model the start-up opens is drawn by the time the splash goes, not
    // only begun then.
    std::unique_ptr<TFormSplash> splash;
    if (showSplash) splash = ShowSplash();
    TFormMain form(application.Parameters());
    if (splash) CloseSplashWhenDrawn(*splash, form);
    form.showMaximized();
    if (splash) splash->raise();
    result = application.exec();
  }
  SetPrompt(nullptr);
  return result;
}
