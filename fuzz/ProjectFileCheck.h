#pragma once

// What the project-file fuzz target asks of every input, shared with the test
// that replays its corpus: the file opens or is refused with an EKORError, and
// a file that opens is saved, reopened and saved again to the same bytes, so
// that nothing read is lost or changed by a save. Files of the older formats
// are converted for the fixture target "testsql" (a version-2 file names
// none), and their backup copies are removed again.

#include "FuzzFiles.h"
#include "zExceptions.h"
#include "zProject.h"

#include <QDir>

namespace FuzzChecks {

// Checks one input as a project file in `folder` (written there as files of
// its own). Returns what went wrong, empty when nothing did; a crash, a hang or
// an exception other than EKORError is left to the caller to see. The targets
// are looked up in DefinitionsFolders(); the caller fixes the project clock,
// since a save stamps the day and both saves must stamp the same.
inline QString CheckProjectFile(QByteArrayView bytes, const QString& folder) {
  const QDir dir(folder);
  const QString input = dir.filePath(QStringLiteral("input.qtr"));
  const QString saved = dir.filePath(QStringLiteral("saved.qtr"));
  if (!WriteFileBytes(input, bytes)) return QStringLiteral("cannot write the input file");
  QFile::remove(saved);

  QByteArray first;
  {
    TKORProject project;
    project.Events().OnAskTargetDBMS = [](TKORProject&, QString& targetID) { targetID = QStringLiteral("testsql"); };
    // The backup of a converted input, made beside it, would pile up over
    // the inputs and take the names of the next ones' backups.
    struct TBackupRemover {
      const TKORProject& project;
      ~TBackupRemover() {
        if (!project.BackupFileName().isEmpty()) QFile::remove(project.BackupFileName());
      }
    } backupRemover{project};
    try {
      project.OpenProject(input);
    } catch (const EKORError&) {
      return {};  // refused with a message, as a damaged file must be
    }
    project.SetFileName(saved);
    try {
      project.SaveProject();
    } catch (const EKORError& e) {
      return QStringLiteral("a file that opens cannot be saved: ") + e.Message();
    }
    first = ReadFileBytes(saved);
  }
  TKORProject reopened;
  try {
    reopened.OpenProject(saved);
  } catch (const EKORError& e) {
    return QStringLiteral("the saved file does not open: ") + e.Message();
  }
  try {
    reopened.SaveProject();
  } catch (const EKORError& e) {
    return QStringLiteral("the reopened file cannot be saved: ") + e.Message();
  }
  if (ReadFileBytes(saved) != first) return QStringLiteral("saving the reopened file changes it");
  return {};
}

}  // namespace FuzzChecks
