#pragma once

// What the command-line tools of bench/compare.sh share: each does one job a
// user waits for, from process start to its file written, as the peers it is
// set beside do theirs, so that both are timed the same way from outside.
//
// Every tool takes "--empty" first: it starts as for its job (application
// object, target definitions) and exits without doing it, the floor of a
// whole-process run. A job that fails prints its message and exits 1; wrong
// arguments print the usage and exit 2.

#include "zExceptions.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <functional>

namespace BenchTool {

// The program's targets, from its definitions folder beside the tool, and the
// fixture target the generated models are made for. Nothing is written to the
// user's data folder: the tools run in Qt's test mode of standard paths.
inline void UseDefinitions() {
  SetDefinitionsFolders({QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("definitions")),
                         QStringLiteral(QUINTOR_FIXTURE_TARGETS)});
}

// Runs the job on the arguments after the program's name when there are
// `count` of them; returns the process's exit code.
inline int Run(const char* usage, qsizetype count, const std::function<int(const QStringList&)>& job) {
  QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool empty = !arguments.isEmpty() && arguments.constFirst() == QLatin1String("--empty");
  if (empty) arguments.removeFirst();
  if (arguments.size() != count) {
    std::fprintf(stderr, "usage: %s [--empty] %s\n", qPrintable(QCoreApplication::applicationName()), usage);
    return 2;
  }
  UseDefinitions();
  if (empty) return 0;
  try {
    return job(arguments);
  } catch (const EKORError& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(error.Message()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), error.what());
  }
  return 1;
}

// Before the application object: standard paths point at a test location.
inline void PrepareProcess() { QStandardPaths::setTestModeEnabled(true); }

}  // namespace BenchTool
