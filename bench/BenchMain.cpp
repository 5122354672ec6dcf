#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// The benchmarks run with Qt's test paths and settings of their own, as the
// tests do, so that nothing they write reaches the user's configuration; the
// application object is there for the Qt SQL drivers of the live benchmarks.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("Korvanta"));
  QCoreApplication::setApplicationName(QStringLiteral("Quintor for Databases V4 Benchmarks"));
  QCoreApplication app(argc, argv);
  QTemporaryDir settingsFolder;
  if (!settingsFolder.isValid()) return 2;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
