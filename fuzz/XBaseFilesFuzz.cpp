// Feeds arbitrary bytes to the xBase table, memo and index readers: no input
// may crash, hang, leak or read past its end; a damaged one is refused with
// the damage error (XBaseFilesCheck.h).

#include "FuzzFiles.h"
#include "XBaseFilesCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzChecks::StopOnFailure(FuzzChecks::CheckXBaseFile(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
  return 0;
}
