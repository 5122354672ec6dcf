#include "zLargeMemory.h"

#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr quintptr kHugePage = quintptr(2) << 20;
// Below this a buffer cannot hold a whole huge page after alignment often
// enough to be worth a system call.
constexpr qsizetype kLargeBytes = qsizetype(4) << 20;

// The whole huge pages inside [data, data + size), or an empty range.
std::pair<void*, std::size_t> WholeHugePages(void* data, qsizetype size) {
  const quintptr begin = (reinterpret_cast<quintptr>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const quintptr end = (reinterpret_cast<quintptr>(data) + quintptr(size)) & ~(kHugePage - 1);
  if (end <= begin) return {nullptr, 0};
  return {reinterpret_cast<void*>(begin), std::size_t(end - begin)};
}


}  // namespace

void AdviseLargeBuffer(void* data, qsizetype size) {
#ifdef Q_OS_LINUX
  const auto [begin, length] = WholeHugePages(data, size);
  if (length == 0) return;
  madvise(begin, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  // An older kernel refuses it; the pages are then made as they are written.
  madvise(begin, length, MADV_POPULATE_WRITE);
#endif
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}

void ReserveLargeText(QString& text, qsizetype capacity) {
  if (capacity <= text.capacity()) return;
  text.reserve(capacity);
  const qsizetype bytes = text.capacity() * qsizetype(sizeof(QChar));
#ifdef Q_OS_LINUX
  if (bytes < kLargeBytes) return;
  const auto [begin, length] = WholeHugePages(text.data(), bytes);
  if (length > 0) madvise(begin, length, MADV_HUGEPAGE);
#else
  Q_UNUSED(bytes);
#endif
}
