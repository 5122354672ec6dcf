/*
 * Cuts off blocking calls of database client libraries by shutting down the TCP sockets beneath
 * them. A connect compares the process's sockets before and after the library's open and keeps the
 * new ones. Begin and End count calls in and out in m_state, and a thread of the watch looks at
 * that count at short intervals. When the count stays odd for the limit, or on Interrupt, the
 * ending is recorded first and the sockets are shut after, so the returning call finds the reason.
 * Sockets, names and the stage of the ending are guarded by m_mutex.
 */
#include "zServerWatch.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ServerWatch", text); }

constexpr int kDefaultLimitMs = 20000;
std::atomic<int> limitMs{kDefaultLimitMs};

// The property of a Qt driver that holds its connection's watch.
constexpr char kWatchProperty[] = "quintorServerWatch";

QString StageText(TDBServerStage stage) {
  switch (stage) {
    case TDBServerStage::Connecting: return Tr("connecting");
    case TDBServerStage::LoggingIn: return Tr("logging in");
    case TDBServerStage::Running: return Tr("running a statement");
    case TDBServerStage::Reading: return Tr("reading rows");
    case TDBServerStage::Ending: return Tr("ending a transaction");
    case TDBServerStage::Closing: return Tr("closing the connection");
  }
  return {};
}

// The open descriptors of the process that are sockets, by inode: a
// descriptor number is given again once closed, an inode is not.
template <class Visit>
void ForEachSocket(Visit visit) {
  // Needs procfs: when the directory cannot be opened no socket is visited, and the connection has
  // none to shut down.
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat info {};
    if (::fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    visit(static_cast<int>(fd), static_cast<quint64>(info.st_ino));
  }
  ::closedir(dir);
}

// Whether the socket is a TCP connection to that port (any port for 0), or
// one still connecting, whose peer is not known yet. Local sockets (the
// display's, the session bus's) and listening ones never are.
bool IsServerSocket(int fd, int port) {
  int domain = 0, type = 0;
  socklen_t size = sizeof domain;
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || (domain != AF_INET && domain != AF_INET6))
    return false;
  size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage peer{};
  size = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
    // getpeername fails with ENOTCONN for a socket that is connecting, but also for a listening or
    // unused one; only the TCP state SYN_SENT tells the first apart. Its port is not compared.
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    return errno == ENOTCONN && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0 &&
           info.tcpi_state == TCP_SYN_SENT;
  }
  if (port <= 0) return true;
  const in_port_t peerPort = peer.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(peer).sin6_port
                                                        : reinterpret_cast<const sockaddr_in&>(peer).sin_port;
  // The port is kept in network byte order: 3050 is 0x0BEA, which a little-endian machine reads as
  // 0xEA0B, 59915, until ntohs swaps the bytes.
  return ntohs(peerPort) == port;
}

}  // namespace

int TDBServerWatch::LimitMs() { return limitMs.load(std::memory_order_relaxed); }

void TDBServerWatch::SetLimitMs(int milliseconds) {
  limitMs.store(milliseconds > 0 ? milliseconds : kDefaultLimitMs, std::memory_order_relaxed);
}

TDBServerWatch::TDBServerWatch() = default;

TDBServerWatch::~TDBServerWatch() {
  {
    // Set under the mutex, so Run cannot check m_stop, miss the change and then sleep through the
    // notification.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

// Copies of a QSqlDatabase share one driver object, so a property on the driver is found from any
// copy. Only the address is stored; it does not keep the watch alive.
void TDBServerWatch::Attach(const QSqlDatabase& database) {
  if (QSqlDriver* driver = database.driver())
    driver->setProperty(kWatchProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

TDBServerWatch* TDBServerWatch::Of(const QSqlDatabase& database) {
  const QSqlDriver* driver = database.driver();
  // A driver without the property yields an invalid QVariant, whose value is 0 and so a null
  // pointer.
  return driver ? reinterpret_cast<TDBServerWatch*>(driver->property(kWatchProperty).value<quintptr>()) : nullptr;
}

void TDBServerWatch::BeginConnect(const QString& server, const QString& database, int port) {
  std::lock_guard lock(m_mutex);
  // The thread starts with the first connect and serves later ones too; its Run waits for m_mutex
  // until this method is done.
  if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  // Cancelled is left standing, so the Wait that follows throws before the library is called.
  if (m_ending.load() == TEnding::Silent) m_ending.store(TEnding::None);
  m_server = server;
  m_database = database;
  m_port = port;
  m_sockets.clear();
  m_before.clear();
  ForEachSocket([this](int, quint64 inode) { m_before.push_back(inode); });
  std::sort(m_before.begin(), m_before.end());
  m_connecting = true;
}

void TDBServerWatch::EndConnect() {
  std::lock_guard lock(m_mutex);
  m_connecting = false;
  m_sockets = ConnectionSocketsLocked();
}

std::vector<TDBServerWatch::TSocket> TDBServerWatch::ConnectionSocketsLocked() const {
  std::vector<TSocket> sockets;
  ForEachSocket([&](int fd, quint64 inode) {
    if (!std::binary_search(m_before.begin(), m_before.end(), inode) && IsServerSocket(fd, m_port))
      sockets.push_back({fd, inode});
  });
  return sockets;
}

void TDBServerWatch::Begin(TDBServerStage stage) {
  // Throws before the count moves. Wait sets up its closing End only after Begin returns, so a
  // refused call leaves m_state even.
  ThrowIfLost();
  m_stage.store(stage, std::memory_order_relaxed);
  m_state.fetch_add(1, std::memory_order_acq_rel);
}

void TDBServerWatch::End() { m_state.fetch_add(1, std::memory_order_acq_rel); }

void TDBServerWatch::Interrupt() {
  std::lock_guard lock(m_mutex);
  EndLocked(TEnding::Cancelled);
}

void TDBServerWatch::EndLocked(TEnding ending) {
  // The first ending fixes m_endStage. A cancel may still replace Silent, never the other way
  // round, and the stage then stays that of the first ending.
  if (m_ending.load() == TEnding::None || ending == TEnding::Cancelled) {
    if (m_ending.load() == TEnding::None) {
      m_endStage = m_stage.load();
      // A connect that has a socket of its own has reached the server.
      if (m_endStage == TDBServerStage::Connecting && m_connecting && !ConnectionSocketsLocked().empty())
        m_endStage = TDBServerStage::LoggingIn;
    }
    m_ending.store(ending, std::memory_order_release);
  }
  ShutDownLocked();
}

void TDBServerWatch::ShutDownLocked() {
  // During the connect the sockets are not known yet: whatever it has opened
  // so far.
  if (m_connecting) {
    // shutdown wakes a blocked read but leaves the descriptor open, so the library still closes it
    // itself and the number is not reused under it.
    for (const TSocket& socket : ConnectionSocketsLocked()) ::shutdown(socket.fd, SHUT_RDWR);
    return;
  }
  for (const TSocket& socket : m_sockets) {
    // The library may have closed it, and the number may stand for another
    // file by now.
    struct stat info {};
    if (::fstat(socket.fd, &info) == 0 && S_ISSOCK(info.st_mode) && static_cast<quint64>(info.st_ino) == socket.inode)
      ::shutdown(socket.fd, SHUT_RDWR);
  }
}

void TDBServerWatch::Run() {
  using TClock = std::chrono::steady_clock;
  std::unique_lock lock(m_mutex);
  quint64 seen = 0;
  TClock::time_point since = TClock::now();
  while (!m_stop) {
    const int limit = LimitMs();
    // A tenth of the limit, kept within 10 to 250 ms: a limit of 20000 gives 250, one of 200 gives
    // 20. m_mutex is free during the wait.
    m_wake.wait_for(lock, std::chrono::milliseconds(std::clamp(limit / 10, 10, 250)));
    if (m_stop) break;
    const quint64 state = m_state.load(std::memory_order_acquire);
    const TClock::time_point now = TClock::now();
    // A changed count restarts the time even if it is still odd: from 5 to 7 one call ended and
    // the next began between two looks. The time runs from the look that noticed the change, so a
    // wait can slightly outlast the limit.
    if (state != seen) {
      seen = state;
      since = now;
    }
    if (!(state & 1)) continue;
    if (!Lost() && now - since >= std::chrono::milliseconds(limit)) EndLocked(TEnding::Silent);
    // Again while the call still waits: a socket the library opened after
    // the end.
    else if (Lost()) ShutDownLocked();
  }
}

QString TDBServerWatch::LostMessage() const {
  const TEnding ending = m_ending.load(std::memory_order_acquire);
  if (ending == TEnding::None) return {};
  std::lock_guard lock(m_mutex);
  const QString server = m_server.isEmpty() ? Tr("of the database") : m_server;
  if (ending == TEnding::Cancelled)
    return Tr("The wait on the server %1 was cancelled while %2 (database %3).")
        .arg(server, StageText(m_endStage), m_database);
  // The limit is rounded up to whole seconds: 20000 gives 20, 1500 gives 2.
  return Tr("The server %1 did not answer within %2 seconds while %3 (database %4).")
      .arg(server, QString::number((LimitMs() + 999) / 1000), StageText(m_endStage), m_database);
}

void TDBServerWatch::ThrowIfLost() const {
  if (Lost()) throw EConnectionLost(LostMessage());
}
