#pragma once

// The servers' own command-line clients, run on a scratch database the way a
// user runs them: mariadb and mysqldump, isql-fb.

#include "scratchdatabase.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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

// Runs a script through the server's client as it stands (DELIMITER, SET
// TERM); throws at the first statement the server refuses.
inline void RunClientScript(TServerKind kind, const TServerAccess& access, const QByteArray& script) {
  if (kind == TServerKind::MariaDB)
    RunProgram(QStringLiteral("mariadb"), MariaDBArguments(access) + QStringList{access.database}, script,
               ClientEnvironment(kind, access));
  else
    RunProgram(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-b"), QStringLiteral("-q"), FirebirdUrl(access)},
               script, ClientEnvironment(kind, access));
}

}  // namespace TestSupport
