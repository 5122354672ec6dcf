#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>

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

}  // namespace TestSupport

// Readable failure messages for texts compared in tests.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
