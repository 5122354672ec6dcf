// Imports a live database as the import command does it, from process start to
// the laid-out main diagram drawn, for the side-by-side run with the server's
// own schema dump in bench/compare.sh:
//
//   QUINTOR_DB_PASSWORD=... quintor_importwindow TARGET HOST PORT DATABASE USER
//
// The command runs whole: the import dialog (the parameters typed into its
// editors), the table selection with every table chosen, the import under the
// progress window, the new project with its main diagram laid out, the
// archived version; the log question is answered No. The diagram's first
// screen (1,600 x 1,000 pixels) is then painted. The password comes from the
// environment, never from the command line. Prints the number of tables and
// relationships imported, and the window's longest block: the longest time
// the event loop did not turn, from the start of the command to the end of
// that first paint (goal: under 100 ms throughout).

#include "ToolMain.h"
#include "cvDiagramCanvas.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "zApplication.h"
#include "zDBParamsPanel.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagramCanvas.h"
#include "zEntity.h"
#include "zImportDatabase.h"
#include "zLabeledControls.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Answers No to every question and OK to every message; an error box is the
// import's failure, kept to be printed.
class TAnswerNo : public TKORPrompt {
public:
  TAnswerNo() { SetPrompt(this); }
  ~TAnswerNo() override { SetPrompt(nullptr); }
  TKORModalResult Ask(const TKORPromptRequest& request) override {
    if (request.kind == TKORDialogKind::Error) errors.append(request.message);
    return request.HasButton(TKORModalResult::No) ? TKORModalResult::No : TKORModalResult::OK;
  }
  QStringList errors;
};

void Type(TKORDBParamsPanel& panel, const char* key, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(panel.Editor(QLatin1StringView(key)))) edit->setText(text);
}

// Types the connection into the import dialog and accepts it, accepts the
// table selection (every table chosen), as each dialog is shown.
class TDialogUser : public QObject {
public:
  explicit TDialogUser(const QStringList& arguments) : m_arguments(arguments) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* dialog = qobject_cast<TFormImportDatabase*>(watched))
      QMetaObject::invokeMethod(dialog, [this, dialog] { Answer(*dialog); }, Qt::QueuedConnection);
    else if (auto* tables = qobject_cast<TFormImportOptions*>(watched))
      QMetaObject::invokeMethod(tables, [tables] { tables->OkButton()->click(); }, Qt::QueuedConnection);
    return false;
  }

private:
  void Answer(TFormImportDatabase& dialog) const {
    TKORDBParamsPanel& panel = *dialog.ParamsPanel();
    Type(panel, "HOST", m_arguments[1]);
    if (auto* port = qobject_cast<TKORLabeledIntegerEdit*>(panel.Editor(QStringLiteral("PORT"))))
      port->setValue(m_arguments[2].toInt());
    Type(panel, "DATABASENAME", m_arguments[3]);
    Type(panel, "USERNAME", m_arguments[4]);
    Type(panel, "PASSWORD", qEnvironmentVariable("QUINTOR_DB_PASSWORD"));
    dialog.OkButton()->click();
  }

  const QStringList& m_arguments;
};

// The longest time between two turns of the event loop: a timer asks for a
// turn every millisecond and each turn notes the time since the one before.
// What runs outside any loop counts up to Stop.
class TBlockProbe {
public:
  TBlockProbe() {
    m_clock.start();
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Note(); });
    m_timer.start();
  }
  qint64 Stop() {
    Note();
    m_timer.stop();
    return m_longest;
  }

private:
  void Note() {
    const qint64 now = m_clock.elapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }

  QElapsedTimer m_clock;
  QTimer m_timer;
  qint64 m_last = 0;
  qint64 m_longest = 0;
};

int ImportThroughWindow(const QStringList& arguments) {
  const QString target = arguments[0];
  TKORProjects projects;
  TTargetDatabases targets;
  TKORApplicationHost host;
  host.projects = &projects;
  host.targets = &targets;
  SetApplicationHost(&host);
  RegisterDiagramCanvas();
  TAnswerNo prompt;

  // The user of the two dialogs, answering each as it is shown. The answer
  // waits for the dialog's own event loop: a dialog closed before its exec()
  // runs would leave that loop waiting.
  TDialogUser user(arguments);
  qApp->installEventFilter(&user);
  TBlockProbe probe;
  DoImport(target, false);
  qApp->removeEventFilter(&user);
  if (!prompt.errors.isEmpty()) throw EKORError(prompt.errors.join(u'\n'));

  TKORProject* project = projects.GetActiveProject();
  if (!project) throw EKORError(QStringLiteral("no project was made"));
  auto* canvas = dynamic_cast<TCVDiagramCanvas*>(project->GetActiveDiagramControl()->Canvas());
  if (!canvas) throw EKORError(QStringLiteral("the main diagram has no canvas"));
  QImage screen(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&screen);
  canvas->Panel().PaintArea(painter, TRect{0, 0, screen.width(), screen.height()});
  painter.end();
  const qint64 longestBlock = probe.Stop();

  QList<TKOREntity*> entities;
  project->DataDictionary().GetEntities(entities);
  std::printf("%lld tables, %d relationships\n", static_cast<long long>(entities.size()),
              project->DataDictionary().RelationshipCount());
  std::printf("the window's longest block: %lld ms (goal: under 100 ms)\n", static_cast<long long>(longestBlock));
  SetApplicationHost(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BenchTool::PrepareProcess();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return BenchTool::Run("TARGET HOST PORT DATABASE USER", 5, ImportThroughWindow);
}
