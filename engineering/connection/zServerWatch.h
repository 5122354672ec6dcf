#pragma once

#include "zExceptions.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QSqlDatabase;

// A connection to a database server that stopped answering, or whose wait the
// user cancelled: its sockets are shut and every later call on it fails with
// this at once. A run stops at it rather than going on with its next step.
class EConnectionLost : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

// What a connection waits on its server for.
enum class TDBServerStage : quint8 { Connecting, LoggingIn, Running, Reading, Ending, Closing };

// Bounds every wait of one connection on its server. The client libraries wait
// on a server that took the connection and then fell silent for a minute, or
// for ever (Firebird's client, once the server has answered its first packet),
// on whatever thread calls them, and nothing in their interfaces stops a call
// under way. So each call that may wait runs through Wait, and a thread of the
// watch's own shuts the connection's sockets down when one wait lasts longer
// than the limit, or at once on Interrupt: the library sees the connection
// drop and its call returns, and Wait throws EConnectionLost naming the server
// and what was waited for.
//
// The connection's sockets are those its connect opened: open afterwards and
// not before, to the server's port. Only network sockets are watched: a
// server on a local socket of this machine is bounded by its client's own
// timeouts.
class TDBServerWatch {
public:
  // How long one wait may last: 20 seconds. Tests shorten it.
  static int LimitMs();
  static void SetLimitMs(int milliseconds);

  TDBServerWatch();
  ~TDBServerWatch();
  TDBServerWatch(const TDBServerWatch&) = delete;
  TDBServerWatch& operator=(const TDBServerWatch&) = delete;

  // Makes the watch findable from the Qt connection (Of), for the queries that
  // are given only that. The watch must outlive the connection's queries.
  void Attach(const QSqlDatabase& database);
  // The watch attached to the Qt connection; none.
  static TDBServerWatch* Of(const QSqlDatabase& database);

  // Runs `open`, the connect of the client library, and takes the sockets it
  // opened for the connection's. `server` names the server in messages
  // ("127.0.0.1:3050"), `database` the database; `port` is the server's port,
  // 0 when not known. A connection lost before stays lost when it was
  // cancelled; one whose wait ran out starts afresh. Throws as Wait.
  template <class Open>
  auto Connect(const QString& server, const QString& database, int port, Open&& open) {
    BeginConnect(server, database, port);
    struct TEnd {
      TDBServerWatch& watch;
      ~TEnd() { watch.EndConnect(); }
    } end{*this};
    return Wait(TDBServerStage::Connecting, std::forward<Open>(open));
  }

  // Runs `call`, which may wait on the server, and returns what it returns.
  // Throws EConnectionLost before the call when the connection is lost
  // already, and after it when it was lost meanwhile, whatever it returned.
  template <class Call>
  auto Wait(TDBServerStage stage, Call&& call) {
    Begin(stage);
    struct TEnd {
      TDBServerWatch& watch;
      ~TEnd() { watch.End(); }
    } end{*this};
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      ThrowIfLost();
    } else {
      auto result = call();
      ThrowIfLost();
      return result;
    }
  }

  // Runs `call` watched and never throws for a lost connection: for closing,
  // which must happen whatever came before.
  template <class Call>
  void WaitQuietly(TDBServerStage stage, Call&& call) {
    m_stage.store(stage, std::memory_order_relaxed);
    m_state.fetch_add(1, std::memory_order_acq_rel);
    struct TEnd {
      TDBServerWatch& watch;
      ~TEnd() { watch.m_state.fetch_add(1, std::memory_order_acq_rel); }
    } end{*this};
    call();
  }

  // Shuts the connection's sockets down at once, from any thread, and marks
  // it cancelled: the call that waits and every later one fail.
  void Interrupt();
  bool Lost() const { return m_ending.load(std::memory_order_acquire) != TEnding::None; }
  bool Cancelled() const { return m_ending.load(std::memory_order_acquire) == TEnding::Cancelled; }
  // The message of EConnectionLost; empty while the connection is sound.
  QString LostMessage() const;
  // Throws EConnectionLost when the connection is lost.
  void ThrowIfLost() const;

private:
  enum class TEnding : quint8 { None, Silent, Cancelled };
  struct TSocket {
    int fd;
    quint64 inode;
  };

  void BeginConnect(const QString& server, const QString& database, int port);
  void EndConnect();
  void Begin(TDBServerStage stage);
  void End();
  void Run();
  // Under m_mutex.
  void EndLocked(TEnding ending);
  void ShutDownLocked();
  std::vector<TSocket> ConnectionSocketsLocked() const;

  // Odd while a call waits; each Begin and End moves it on.
  std::atomic<quint64> m_state{0};
  std::atomic<TDBServerStage> m_stage{TDBServerStage::Connecting};
  std::atomic<TEnding> m_ending{TEnding::None};

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::thread m_thread;
  bool m_stop = false;
  bool m_connecting = false;
  int m_port = 0;
  QString m_server;
  QString m_database;
  TDBServerStage m_endStage = TDBServerStage::Connecting;
  std::vector<quint64> m_before;  // sockets open before the connect, sorted
  std::vector<TSocket> m_sockets;
};

// Wait on the watch, or the call alone without one.
template <class Call>
auto WaitOnServer(TDBServerWatch* watch, TDBServerStage stage, Call&& call) {
  if (watch) return watch->Wait(stage, std::forward<Call>(call));
  return call();
}

template <class Call>
void WaitOnServerQuietly(TDBServerWatch* watch, TDBServerStage stage, Call&& call) {
  if (watch)
    watch->WaitQuietly(stage, std::forward<Call>(call));
  else
    call();
}
