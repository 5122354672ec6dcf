// quintor-libcheck <library>: loads a target library and calls its exports as
// the program does, with inputs that name no database (the program runs it in
// an empty folder of its own). Exits with 0 when the library loaded, answered
// and unloaded; a damaged library makes it fail or crash instead of the
// program. An export the library lacks is not its concern: the program names
// that fault itself.

#include "zTargetLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Parameters of a database folder that does not exist: the library's engine
// refuses to connect, and its generation has no model to build.
constexpr char kParams[] = "<DBPARAMS><DATABASEDIRECTORY>missing</DATABASEDIRECTORY>"
                           "<DATABASENAME>missing</DATABASENAME></DBPARAMS>";

void Progress(void*, char* text) { std::free(text); }

char* Block(const char* text) {
  char* block = strdup(text);
  if (!block) std::_Exit(3);
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
    return 64;
  }
  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 2;
  }
  if (auto importDatabase = reinterpret_cast<TQuintorImportDatabase>(::dlsym(library, kImportDatabaseExport))) {
    char* log = nullptr;
    char* result = nullptr;
    importDatabase(nullptr, Block(""), Block(kParams), &Progress, &log, &result);
    std::free(log);
    std::free(result);
  }
  if (auto generateDatabase = reinterpret_cast<TQuintorGenerateDatabase>(::dlsym(library, kGenerateDatabaseExport))) {
    char* logFile = nullptr;
    generateDatabase(nullptr, Block(""), Block(kParams), Block(""), &logFile);
    std::free(logFile);
  }
  if (::dlclose(library) != 0) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 2;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // What the library left allocated is the library's own affair here.
  ::_exit(0);
}
