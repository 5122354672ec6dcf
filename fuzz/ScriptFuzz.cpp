// Feeds arbitrary bytes to the report script interpreter as a template: no
// input may crash, hang, leak or reach a file outside its output folder.

#include "ScriptCheck.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QTemporaryDir folder;
  FuzzChecks::StopOnFailure(FuzzChecks::CheckScript(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), folder.path()));
  return 0;
}
