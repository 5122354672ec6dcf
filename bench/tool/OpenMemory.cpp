// The memory and time of opening large project files, each in a process of its
// own so that the process's peak resident size is the open's:
//
//   quintor_openmemory [CASE ...]
//
// makes each file in a temporary folder and opens it in a child process; a
// CASE is one of versions25, versions50, versions100, versions200 (archived
// versions of that many MB), long41x1, long41x4, long30x1 and long30x4 (one
// table described in 60 MB or four in 50 MB each, in format 41 or in the older
// format 30), and for the conversion of the older format 30 at sizes that
// double, old30versions25 ... old30versions200 (archived versions of that
// many MB) and old30long25 ... old30long200 (that many MB of descriptions, 25
// MB each) and old30archived60 (an archived version holding one table
// described in 60 MB); for the oldest format 20, old20tables25,
// old20tables50 and old20tables100 (tables of six columns taking that many MB)
// and old20long60 (one table described in 60 MB); none runs them all. Each line gives the file's size, the peak
// heap of the open (every block the process allocates, counted), its ratio to
// the file's size, the object pool's regions that hold the model objects, the
// process's resident size before the open and at its peak, and the open's time.
//
//   quintor_openmemory --open FILE
//
// is the child: it opens FILE and prints "heap_MB pool_MB rss_before_MB rss_peak_MB seconds".

#include "LargeProjectFiles.h"
#include "zExceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The process's resident size now (VmRSS) or at its peak (VmHWM), in MB.
// Not getrusage: the peak it gives outlasts the exec, so that a child started
// by a large parent reports the parent's size.
double ResidentMB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

int OpenInThisProcess(const QString& fileName) {
  BenchSupport::TargetID();
  auto project = std::make_unique<TKORProject>();
  project->Events().OnAskTargetDBMS = [](TKORProject&, QString& id) { id = BenchSupport::TargetID(); };
  const double residentBefore = ResidentMB("VmRSS:");
  BenchSupport::TPeakMemory memory;
  memory.Start();
  QElapsedTimer timer;
  timer.start();
  try {
    project->OpenProject(fileName);
  } catch (const EKORError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    return 1;
  }
  const double seconds = timer.nsecsElapsed() / 1e9;
  memory.Stop();
  if (!project->BackupFileName().isEmpty()) QFile::remove(project->BackupFileName());
  std::printf("%.1f %.1f %.1f %.1f %.3f\n", memory.PeakBytes() / 1048576.0, memory.PoolBytes() / 1048576.0,
              residentBefore, ResidentMB("VmHWM:"), seconds);
  std::fflush(stdout);
  // The model is not freed: the process ends.
  std::_Exit(0);
}

QByteArray MakeFile(const QString& name, const QString& fileName) {
  if (name.startsWith(QLatin1String("old30versions"))) {
    const QByteArray bytes = BenchSupport::OlderVersionsFile(name.mid(13).toInt());
    BenchSupport::WriteFile(fileName, bytes);
    return bytes;
  }
  if (name.startsWith(QLatin1String("old20"))) {
    const bool oneLongValue = name.startsWith(QLatin1String("old20long"));
    const QByteArray bytes = BenchSupport::Version2File(name.mid(oneLongValue ? 9 : 11).toInt(), oneLongValue);
    BenchSupport::WriteFile(fileName, bytes);
    return bytes;
  }
  if (name.startsWith(QLatin1String("old30archived"))) {
    const QByteArray bytes = BenchSupport::OlderArchivedLongValueFile(name.mid(13).toInt());
    BenchSupport::WriteFile(fileName, bytes);
    return bytes;
  }
  if (name.startsWith(QLatin1String("old30long")))
    return BenchSupport::LongValuesFile(30, name.mid(9).toInt() / 25, 25, fileName);
  if (name.startsWith(QLatin1String("versions"))) {
    const QByteArray bytes = BenchSupport::VersionsFile(name.mid(8).toInt());
    BenchSupport::WriteFile(fileName, bytes);
    return bytes;
  }
  const int format = name.mid(4, 2).toInt();
  const int tables = name.endsWith(QLatin1String("x1")) ? 1 : 4;
  return BenchSupport::LongValuesFile(format, tables, tables == 1 ? 60 : 50, fileName);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() == 2 && arguments[0] == QLatin1String("--open")) return OpenInThisProcess(arguments[1]);
  if (arguments.isEmpty()) {
    arguments = {QStringLiteral("versions25"), QStringLiteral("versions50"), QStringLiteral("versions100"),
                 QStringLiteral("versions200"), QStringLiteral("long41x1"),  QStringLiteral("long41x4"),
                 QStringLiteral("long30x1"),    QStringLiteral("long30x4"),  QStringLiteral("old30archived60"),
                 QStringLiteral("old20tables25"), QStringLiteral("old20tables50"), QStringLiteral("old20tables100"),
                 QStringLiteral("old20long60")};
    for (const char* size : {"25", "50", "100", "200"})
      arguments << QStringLiteral("old30versions") + QLatin1String(size) << QStringLiteral("old30long") + QLatin1String(size);
  }
  // A name that is no case would otherwise be measured as some default file.
  static const QRegularExpression knownCase(QStringLiteral(
      "^(?:long(?:30|41)x[14]|(?:versions|old30versions|old30long|old30archived|old20tables|old20long)[1-9][0-9]*)$"));
  for (const QString& name : std::as_const(arguments)) {
    if (knownCase.match(name).hasMatch()) continue;
    std::fprintf(stderr,
                 "Unknown case \"%s\". Cases: long41x1, long41x4, long30x1, long30x4, and versionsN, old30versionsN, "
                 "old30longN, old30archivedN, old20tablesN, old20longN with N in MB.\n",
                 qPrintable(name));
    return 2;
  }
  std::printf("%-16s %9s %9s %7s %8s %11s %9s %8s\n", "case", "file_MB", "heap_MB", "heap/f", "pool_MB",
              "rss_base_MB", "rss_MB", "seconds");
  for (const QString& name : arguments) {
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("open.qtr"));
    const double fileMB = MakeFile(name, fileName).size() / 1048576.0;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), fileName});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || figures.size() != 5) {
      std::printf("%-16s %9.1f   (the open failed)\n", qPrintable(name), fileMB);
      continue;
    }
    const double heap = figures[0].toDouble();
    std::printf("%-16s %9.1f %9.1f %7.2f %8.1f %11.1f %9.1f %8.2f\n", qPrintable(name), fileMB, heap, heap / fileMB,
                figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble(), figures[4].toDouble());
    std::fflush(stdout);
  }
  return 0;
}
