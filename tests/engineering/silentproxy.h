#pragma once

// A server that answers for a while and then falls silent: a proxy on
// loopback to a real server that passes the first packets of a connection,
// in either direction, and then passes nothing more. It keeps the connection
// open, reads what comes and drops it, as a server does that hangs with the
// connection still up.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <list>
#include <vector>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

class TSilentProxy {
public:
  // How many packets the connection of that number (from 0, in the order
  // they came) passes before it falls silent; -1 passes them all.
  using TPassed = std::function<int(int connection)>;

  TSilentProxy(int serverPort, TPassed passed) : m_serverPort(serverPort), m_passed(std::move(passed)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~TSilentProxy() {
    if (m_thread.joinable()) {
      const char stop = 0;
      (void)!::write(m_wake[1], &stop, 1);
      m_thread.join();
    }
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
      if (fd >= 0) ::close(fd);
  }
  TSilentProxy(const TSilentProxy&) = delete;
  TSilentProxy& operator=(const TSilentProxy&) = delete;

  // 0 when the proxy could not listen.
  int Port() const { return m_port; }
  // Packets dropped since a connection fell silent: the other side waits.
  int Dropped() const { return m_dropped.load(); }

private:
  struct TPair {
    int client;
    int server;
    int left;  // packets still passed; -1 all
  };

  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<quint16>(port));
    return address;
  }

  void Run() {
    std::list<TPair> pairs;
    int connections = 0;
    char buffer[65536];
    for (;;) {
      std::vector<pollfd> pollers{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
      for (const TPair& pair : pairs) {
        pollers.push_back({pair.client, POLLIN, 0});
        pollers.push_back({pair.server, POLLIN, 0});
      }
      if (::poll(pollers.data(), pollers.size(), -1) < 0) continue;
      if (pollers[0].revents) break;
      if (pollers[1].revents) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(m_serverPort);
        if (client >= 0 && server >= 0 &&
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          pairs.push_back({client, server, m_passed(connections++)});
        } else {
          for (int fd : {client, server})
            if (fd >= 0) ::close(fd);
        }
        continue;
      }
      std::size_t at = 2;
      for (auto pair = pairs.begin(); pair != pairs.end(); at += 2) {
        bool ended = false;
        for (int side = 0; side < 2 && !ended; ++side) {
          if (!pollers[at + side].revents) continue;
          const ssize_t got = ::read(pollers[at + side].fd, buffer, sizeof buffer);
          if (got <= 0 && side == 1 && pair->left == 0) {
            // A silent server does not hang up either: the client waits on.
            ::close(pair->server);
            pair->server = -1;
          } else if (got <= 0) {
            ended = true;
          } else if (pair->left != 0) {
            if (pair->left > 0) --pair->left;
            const int to = side == 0 ? pair->server : pair->client;
            ended = ::send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got;
          } else {
            ++m_dropped;
          }
        }
        if (ended) {
          ::close(pair->client);
          if (pair->server >= 0) ::close(pair->server);
          pair = pairs.erase(pair);
        } else {
          ++pair;
        }
      }
    }
    for (const TPair& pair : pairs) {
      ::close(pair.client);
      if (pair.server >= 0) ::close(pair.server);
    }
  }

  int m_serverPort;
  TPassed m_passed;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::atomic<int> m_dropped{0};
  std::thread m_thread;
};

}  // namespace TestSupport
