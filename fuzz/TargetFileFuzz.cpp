// Feeds arbitrary bytes to a target file reader as a file: the definition-file
// reader or the data-type file reader, as QUINTOR_FUZZ_CHECK names. No input
// may crash, hang or leak, and what is read and saved must read back the same.

#include "FuzzFiles.h"
#include "TargetFilesCheck.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QTemporaryDir folder;
  FuzzChecks::StopOnFailure(FuzzChecks::QUINTOR_FUZZ_CHECK(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), folder.path()));
  return 0;
}
