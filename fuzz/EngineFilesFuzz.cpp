// Feeds arbitrary bytes to the NexusDB and DBISAM imports as the embedded
// engine's table files, catalogue and stored values: no input may crash the
// program or keep it waiting (EngineFilesCheck.h).

#include "EngineFilesCheck.h"
#include "zTargetDatabases.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDefinitionsFolders({QStringLiteral(QUINTOR_DEFINITIONS) + u'/'});
    return true;
  }();
  (void)ready;
  FuzzChecks::StopOnFailure(FuzzChecks::CheckEngineFiles(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
  return 0;
}
