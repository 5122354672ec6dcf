#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Small helpers shared by the test programs: real files in temporary folders.
namespace TestSupport {

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write test file");
  file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Collects what Qt reports through qWarning and its kin while it lives (a
// QString::arg with a missing argument, a bad connect), for tests that must
// see none; the handler before it comes back when it goes.
class TQtMessages {
public:
  TQtMessages() : m_previous(qInstallMessageHandler(&TQtMessages::Collect)) { Current() = this; }
  ~TQtMessages() {
    Current() = nullptr;
    qInstallMessageHandler(m_previous);
  }
  TQtMessages(const TQtMessages&) = delete;
  TQtMessages& operator=(const TQtMessages&) = delete;

  QStringList lines;

private:
  static TQtMessages*& Current() {
    static TQtMessages* current = nullptr;
    return current;
  }
  static void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (Current()) Current()->lines.append(text);
  }
  QtMessageHandler m_previous;
};

// A port of the loopback address that nobody listens on: one the system
// hands out, given back at once. A connection to it is refused at once.
inline quint16 UnusedLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

}  // namespace TestSupport

// Readable failure messages for texts compared in tests.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
