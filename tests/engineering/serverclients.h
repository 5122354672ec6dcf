#pragma once

// The servers' own command-line clients, run on a scratch database the way a
// user runs them: mariadb and mysqldump, isql-fb.

#include "scratchdatabase.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryFile>

#include <stdexcept>
#include <string>

namespace TestSupport {

// Runs the program; the password goes through the environment, never the
// command line. Throws with the program's error output when it fails.
inline QByteArray RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) throw std::runtime_error(program.toStdString() + " did not start");
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) throw std::runtime_error(program.toStdString() + " did not finish");
  const QByteArray errors = process.readAllStandardError();
  if (process.exitCode() != 0) throw std::runtime_error(program.toStdString() + ": " + errors.toStdString());
  return process.readAllStandardOutput();
}

// The environment that gives the server's clients the user and password.
inline QProcessEnvironment ClientEnvironment(TServerKind kind, const TServerAccess& access) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (kind == TServerKind::MariaDB) {
    environment.insert(QStringLiteral("MYSQL_PWD"), access.password);
  } else {
    environment.insert(QStringLiteral("ISC_USER"), access.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), access.password);
  }
  return environment;
}

// The connection arguments of mariadb and mysqldump, the database left out.
inline QStringList MariaDBArguments(const TServerAccess& access) {
  return {QStringLiteral("-h"), access.host, QStringLiteral("-P"), access.port, QStringLiteral("-u"), access.user};
}

inline QString FirebirdUrl(const TServerAccess& access) {
  return access.host + u'/' + access.port + u':' + access.database;
}

// A script run through the server's client as it stands (DELIMITER, SET
// TERM), as a user runs it: the client stops at the first statement the
// server refuses. Started at once; Errors waits for it.
class TClientRun {
public:
  TClientRun(TServerKind kind, const TServerAccess& access, const QByteArray& script) {
    // Read from a file, so that the client goes on while another is waited for.
    if (!m_input.open() || m_input.write(script) != script.size() || !m_input.flush()) return;
    m_client.setStandardInputFile(m_input.fileName());
    m_client.setProcessEnvironment(ClientEnvironment(kind, access));
    if (kind == TServerKind::MariaDB)
      m_client.start(QStringLiteral("mariadb"),
                     MariaDBArguments(access) +
                         QStringList{QStringLiteral("--default-character-set=utf8mb4"), access.database});
    else
      m_client.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                                 QStringLiteral("UTF8"), FirebirdUrl(access)});
    m_started = m_client.waitForStarted(10000);
  }
  ~TClientRun() {
    if (m_client.state() == QProcess::NotRunning) return;
    m_client.kill();
    m_client.waitForFinished(10000);
  }
  TClientRun(const TClientRun&) = delete;
  TClientRun& operator=(const TClientRun&) = delete;

  // The client's error text, empty when the script ran through.
  QString Errors(int timeoutMs = 120000) {
    if (!m_started) return m_client.program() + QStringLiteral(" did not start");
    if (!m_client.waitForFinished(timeoutMs))
      return m_client.program() + QStringLiteral(" did not finish within %1 s").arg(timeoutMs / 1000);
    const QString errors = QString::fromUtf8(m_client.readAllStandardError()).trimmed();
    if (m_client.exitCode() != 0 && errors.isEmpty()) return m_client.program() + QStringLiteral(" failed");
    return errors;
  }

private:
  QTemporaryFile m_input;
  QProcess m_client;
  bool m_started = false;
};

// Runs the script through the client and waits; the client's error text,
// empty when it ran through.
inline QString ClientScriptErrors(TServerKind kind, const TServerAccess& access, const QByteArray& script,
                                  int timeoutMs = 120000) {
  return TClientRun(kind, access, script).Errors(timeoutMs);
}

// The same, throwing the client's error text.
inline void RunClientScript(TServerKind kind, const TServerAccess& access, const QByteArray& script) {
  const QString errors = ClientScriptErrors(kind, access, script);
  if (!errors.isEmpty()) throw std::runtime_error(errors.toStdString());
}

}  // namespace TestSupport
