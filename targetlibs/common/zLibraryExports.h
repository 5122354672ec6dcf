/*
 * Generates the C entry points through which a host calls a target library. Both hand their
 * arguments to the shared RunLibrary functions together with a factory, so the connection class is
 * the one thing that differs between libraries.
 */
#pragma once

// The two exports of a target library, written once for all of them: each
// library's one source file names its connection class.

#include "zTargetLibrary.h"

#include <memory>

// Expand it once per library, outside any namespace: two source files linked together would clash
// on the extern "C" names. The factory ignores the settings it is given, so ConnectionClass needs
// a default constructor and TDBConnection as its base. The visibility attribute keeps both names
// exported when the build hides symbols by default.
#define QUINTOR_TARGET_LIBRARY_EXPORTS(ConnectionClass)                                                          \
  namespace {                                                                                                     \
  std::unique_ptr<TDBConnection> MakeLibraryConnection(const TKORSettingsList&) {                               \
    return std::make_unique<ConnectionClass>();                                                                   \
  }                                                                                                               \
  }                                                                                                               \
  extern "C" __attribute__((visibility("default"))) int32_t GenerateDatabase(void*, char* targetId,             \
                                                                             char* settings, char* model,       \
                                                                             char** logFile) {                  \
    return RunLibraryGenerate(targetId, settings, model, logFile, &MakeLibraryConnection);                      \
  }                                                                                                               \
  extern "C" __attribute__((visibility("default"))) int32_t ImportDatabase(                                     \
      void* owner, char* targetId, char* params, TQuintorProgressFunction progress, char** log, char** result) { \
    return RunLibraryImport(owner, targetId, params, progress, log, result, &MakeLibraryConnection);            \
  }
