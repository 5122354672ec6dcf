#include "BenchProjectFile.h"
#include "WidgetBenchMain.h"
#include "cvPanelView.h"
#include "fixturetarget.h"
#include "zFolders.h"
#include "zProgram.h"
#include "zRegistry.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <unistd.h>

// The program's start, timed from outside as a user waits for it: from the
// moment the process is started to the first paint of the diagram view with
// the opened model. Each iteration starts a process of its own (this program
// again, in probe mode), which runs the program's main block unchanged (splash,
// main window, deferred start-up) and reports the clock when the view has been
// painted. The splash stays up for its 3000 ms; the main window starts and
// draws the model behind it, and that drawing is what is timed. Both processes
// read the same monotonic clock.
//
// Settings and user data live in a private folder (XDG_CONFIG_HOME and
// XDG_DATA_HOME), emptied before each start.

namespace {

// Set in the environment of the started process; the command line stays the
// program's own.
constexpr char kProbe[] = "QUINTOR_STARTUP_PROBE";

qint64 MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SetProgramNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("Korvanta"));
  QCoreApplication::setApplicationName(QStringLiteral("Quintor for Databases V4"));
}

// ---- The started process ----------------------------------------------------------------

class TStartupProbe : public TKORApplication {
public:
  using TKORApplication::TKORApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    const bool result = TKORApplication::notify(receiver, event);
    auto* view = receiver->parent() ? dynamic_cast<TCVPanelView*>(receiver->parent()) : nullptr;
    if (view && receiver == view->viewport() && view->Panel()) {
      // The view is made once the project is read and its diagram built: its
      // first event splits opening from drawing.
      if (!m_opened) {
        m_opened = true;
        std::printf("opened %lld\n", static_cast<long long>(MonotonicNanoseconds()));
      }
      if (event->type() == QEvent::Paint) {
        std::printf("drawn %lld\n", static_cast<long long>(MonotonicNanoseconds()));
        std::fflush(stdout);
        // The time is taken; what follows (the splash's wait, shut-down) is not
        // the start-up.
        _exit(0);
      }
    }
    return result;
  }

private:
  bool m_opened = false;
};

int RunProbe(int argc, char** argv) {
  SetProgramNames();
  TStartupProbe application(argc, argv);
  return RunQuintor(application, true);
}

// ---- The benchmarks -----------------------------------------------------------------------

QTemporaryDir& Home() {
  static QTemporaryDir home;
  return home;
}

void ClearUserState() {
  for (const char* folder : {"config", "data"}) QDir(Home().filePath(QLatin1String(folder))).removeRecursively();
}

// Settings of an earlier start of this version, so that the command line is
// taken (a first run opens the sample model instead).
void StoreLaterStart() {
  TKORRegistryKey application(RegistryRootKey + QLatin1String("\\Application"));
  application.WriteString(QStringLiteral("appversionnumber"), QStringLiteral("4.1.3"));
  application.WriteBool(QStringLiteral("firstrun"), false);
  application.Flush();
}

// Starts the program in probe mode; the nanoseconds from the start to the
// model drawn, or -1 (with the reason set on the state) when it never drew.
qint64 TimeOneStart(benchmark::State& state, const QStringList& parameters) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(kProbe), QStringLiteral("1"));
  process.setProcessEnvironment(environment);
  const qint64 started = MonotonicNanoseconds();
  process.start(QCoreApplication::applicationFilePath(), parameters);
  if (!process.waitForFinished(120'000)) {
    process.kill();
    process.waitForFinished();
    state.SkipWithError("the program did not draw the model within two minutes");
    return -1;
  }
  const QByteArray output = process.readAllStandardOutput();
  const qsizetype at = output.indexOf("drawn ");
  if (at < 0) {
    state.SkipWithError("the program ended without drawing the model");
    return -1;
  }
  bool ok = false;
  const qint64 drawn = output.mid(at + 6).trimmed().toLongLong(&ok);
  const qsizetype openedAt = output.indexOf("opened ");
  bool openedOk = false;
  const qint64 opened =
      openedAt < 0 ? 0 : output.mid(openedAt + 7, output.indexOf('\n', openedAt) - openedAt - 7).toLongLong(&openedOk);
  if (!ok || !openedOk) {
    state.SkipWithError("the program's report is unreadable");
    return -1;
  }
  state.counters["opened_ms"] += double(opened - started) / 1e6;
  return drawn - started;
}

void TimeStarts(benchmark::State& state, const std::function<void()>& prepare, const QStringList& parameters) {
  for (auto _ : state) {
    ClearUserState();
    prepare();
    const qint64 nanoseconds = TimeOneStart(state, parameters);
    if (nanoseconds < 0) break;
    state.SetIterationTime(double(nanoseconds) / 1e9);
  }
  // From the start until the project is read and its diagram built, before
  // the first drawing.
  state.counters["opened_ms"] = benchmark::Counter(state.counters["opened_ms"], benchmark::Counter::kAvgIterations);
}

// A first start: the sample model opens and is drawn.
void BM_StartToSampleModelDrawn(benchmark::State& state) {
  TimeStarts(state, [] {}, {});
}
BENCHMARK(BM_StartToSampleModelDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The project file of a generated model, written once for the run.
const QString& ProjectFile(int tables) {
  static std::map<int, QString> files;
  QString& file = files[tables];
  if (file.isEmpty()) {
    file = Home().filePath(QStringLiteral("model%1.qtr").arg(tables));
    WriteBenchProjectFile(tables, file);
  }
  return file;
}

// A later start with a project of that many tables, whose main diagram shows
// them all, named on the command line. The program finds the project's target
// among the user's definitions.
void BM_StartWithProjectDrawn(benchmark::State& state) {
  const QString& file = ProjectFile(static_cast<int>(state.range(0)));
  const QDir fixture(QStringLiteral(QUINTOR_FIXTURE_TARGETS));
  TimeStarts(state, [&] {
    StoreLaterStart();
    EnsureUserFolders();
    const QString definitions = UserSubFolder(QString::fromLatin1(KORFolder::Definitions));
    for (const QString& name : fixture.entryList(QDir::Files)) QFile::copy(fixture.filePath(name), definitions + name);
  }, {file});
}
BENCHMARK(BM_StartWithProjectDrawn)->Arg(16000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(kProbe)) return RunProbe(argc, argv);
  if (!Home().isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", Home().filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", Home().filePath(QStringLiteral("data")).toLocal8Bit());
  SetProgramNames();
  return RunWidgetBenchmarks(argc, argv);
}
