// The heap in huge pages, for the programs that link quintor_heap (see
// model/CMakeLists.txt). On a virtual machine each fault on a fresh 4 KB page
// can cost tens of microseconds; a large model grows the heap by hundreds of
// megabytes of small blocks (strings, lists, hashes), so the allocator is
// told to take its memory from the system in 2 MB pages, one fault each.

#ifdef QUINTOR_MIMALLOC
#include <mimalloc.h>

#include <cstdlib>

namespace {

// Runs from the program's pre-initialisation, before any library's
// constructor: the allocator settles how it maps memory when it starts. A
// MIMALLOC_LARGE_OS_PAGES in the environment still decides.
void UseHugePagesForHeap(int, char**, char**) {
  if (!std::getenv("MIMALLOC_LARGE_OS_PAGES")) mi_option_enable(mi_option_large_os_pages);
}

}  // namespace

// Named so that the programs' link can ask for this file by it; only a program
// may carry a pre-initialisation entry, never a shared library.
extern "C" [[gnu::used, gnu::section(".preinit_array")]] void (*const QuintorHugePageHeap)(int, char**, char**) =
    UseHugePagesForHeap;
#endif
