#include "zProjectFileBytes.h"

#include "zExceptions.h"
#include "zFiles.h"
#include "zStrings.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdint>
#include <mutex>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ProjectFileBytes", text); }

}  // namespace

namespace {

// A project file is read through a mapping of it. Should another program cut
// the file short meanwhile, the first touch of a page past its new end raises
// SIGBUS, which would end the program. The handler below puts zero pages in
// place of what the file lost and notes it; the reader goes on over zeros,
// which no project file holds, and is told afterwards.
struct TMappedRange {
  std::atomic<const char*> begin{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> cut{false};
};
constexpr int kMappedRanges = 16;
TMappedRange g_mappedRanges[kMappedRanges];
struct sigaction g_previousBusAction;
std::uintptr_t g_pageSize = 4096;

void OnBusError(int signalNumber, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // Only a fault of the program's own access (not a signal another process
  // sent) can be one of a mapped file.
  const bool fault = info->si_code > 0;
  for (TMappedRange& range : g_mappedRanges) {
    if (!fault) break;
    const auto begin = reinterpret_cast<std::uintptr_t>(range.begin.load(std::memory_order_acquire));
    if (begin == 0) continue;
    const std::uintptr_t size = range.size.load(std::memory_order_relaxed);
    if (address < begin || address >= begin + size) continue;
    const std::uintptr_t page = address & ~(g_pageSize - 1);
    const std::uintptr_t end = (begin + size + g_pageSize - 1) & ~(g_pageSize - 1);
    if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      break;
    range.cut.store(true, std::memory_order_relaxed);
    return;
  }
  // Not a fault of a mapped project file: whatever handled it before does.
  if ((g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_sigaction) {
    g_previousBusAction.sa_sigaction(signalNumber, info, context);
  } else if (!(g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_handler != SIG_DFL &&
             g_previousBusAction.sa_handler != SIG_IGN) {
    g_previousBusAction.sa_handler(signalNumber);
  } else {
    // The default action: the faulting access runs again and ends the
    // program; a signal that was sent is sent again, to take effect once
    // this handler returns.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &standard, nullptr);
    if (!fault) raise(SIGBUS);
  }
}

// A slot that watches the mapping, or -1 when none is free.
int WatchMapping(const uchar* begin, qint64 size) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previousBusAction);
  });
  static std::mutex slots;
  const std::lock_guard lock(slots);
  for (int slot = 0; slot < kMappedRanges; ++slot) {
    TMappedRange& range = g_mappedRanges[slot];
    if (range.begin.load(std::memory_order_relaxed)) continue;
    range.cut.store(false, std::memory_order_relaxed);
    range.size.store(static_cast<std::size_t>(size), std::memory_order_relaxed);
    range.begin.store(reinterpret_cast<const char*>(begin), std::memory_order_release);
    return slot;
  }
  return -1;
}

}  // namespace

TKORProjectFileBytes::TKORProjectFileBytes(const QString& fileName) : m_file(fileName) {
  OpenFileForReading(m_file);
  const qint64 size = m_file.size();
  if (size > 0) {
    if (uchar* mapped = m_file.map(0, size)) {
      m_guardSlot = WatchMapping(mapped, size);
      if (m_guardSlot >= 0) {
        m_bytes = QByteArrayView(mapped, size);
        return;
      }
      m_file.unmap(mapped);
    }
  }
  m_read = m_file.readAll();
  if (m_file.error() != QFileDevice::NoError)
    throw EKORFileError(Tr("Cannot read file \"%1\": %2").arg(fileName, m_file.errorString()));
  m_bytes = m_read;
}

TKORProjectFileBytes::~TKORProjectFileBytes() {
  if (m_guardSlot < 0) return;
  // Unwatched before the file unmaps it: the range may be mapped anew by then.
  g_mappedRanges[m_guardSlot].begin.store(nullptr, std::memory_order_release);
  m_file.unmap(const_cast<uchar*>(reinterpret_cast<const uchar*>(m_bytes.data())));
}

bool TKORProjectFileBytes::CutShort() const {
  if (m_guardSlot < 0) return false;
  if (g_mappedRanges[m_guardSlot].cut.load(std::memory_order_relaxed)) return true;
  // A cut inside the last page raises no fault: the rest of the page reads
  // as zeros.
  struct stat status;
  return fstat(m_file.handle(), &status) == 0 && status.st_size < m_bytes.size();
}

TKORFileStamp TKORProjectFileBytes::Stamp() const {
  TKORContentHash hash;
  hash.Add(m_bytes);
  return {IdentityOfOpenFile(m_file.handle()), m_bytes.size(), hash.Result()};
}
