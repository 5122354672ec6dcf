// Feeds arbitrary bytes to the imports of Paradox, Access and xBase files
// through their readers' own processes and time limits: no input may crash
// the program or keep it waiting (DatabaseFilesCheck.h).

#include "DatabaseFilesCheck.h"
#include "zTargetDatabases.h"


#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDefinitionsFolders({QStringLiteral(QUINTOR_DEFINITIONS) + u'/'});
    return true;
  }();
  (void)ready;
  FuzzChecks::StopOnFailure(FuzzChecks::CheckDatabaseFile(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
  return 0;
}
