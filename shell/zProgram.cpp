#include "zProgram.h"

#include "frmAbout.h"
#include "frmDialog.h"
#include "main.h"
#include "zGuarded.h"
#include "zPrompt.h"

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

int RunQuintor(TKORApplication& application, bool showSplash) {
  TFormDialogPrompt prompt;
  SetPrompt(&prompt);
  if (showSplash) {
    TFormSplash splash;
    splash.exec();
  }
  int result = 0;
  {
    TFormMain form(application.Parameters());
    form.showMaximized();
    result = application.exec();
  }
  SetPrompt(nullptr);
  return result;
}
