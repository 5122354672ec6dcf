// Feeds arbitrary bytes to the project-file reader as a file: no input may
// crash, hang or leak, and a file that opens must save, reopen and save again
// to the same bytes.

#include "FuzzFiles.h"
#include "ProjectFileCheck.h"
#include "zTargetDatabases.h"
#include "zVersions.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QTemporaryDir folder = [] {
    // The fixture target and the shipped ones, so that the seeds' targets are found.
    SetDefinitionsFolders({QStringLiteral(QUINTOR_FIXTURE_TARGETS) + u'/', QStringLiteral(QUINTOR_DEFINITIONS) + u'/'});
    SetProjectClock([] { return QDateTime(QDate(2024, 6, 10), QTime(12, 0)); });
    return QTemporaryDir();
  }();
  FuzzChecks::StopOnFailure(FuzzChecks::CheckProjectFile(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), folder.path()));
  return 0;
}
