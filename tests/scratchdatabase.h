#pragma once

// A database of its own for each live test, on the MariaDB and Firebird
// servers that scripts/test-servers.sh starts. Tests run in parallel (ctest
// runs several programs at once), so a test that creates schema objects never
// works in a database another test uses: it creates a fresh one here and the
// destructor drops it again.

#include "zFirebirdClient.h"
#include "zSettingsList.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <optional>
#include <stdexcept>

namespace TestSupport {

enum class TServerKind { MariaDB, Firebird };

struct TServerAccess {
  QString host, port, user, password, database;
};

// The driver name of the target definition that speaks to the server.
inline QString ServerDriverName(TServerKind kind) {
  return kind == TServerKind::MariaDB ? QStringLiteral("mysql") : QStringLiteral("interbase");
}

inline const char* ServerEnvironmentPrefix(TServerKind kind) {
  return kind == TServerKind::MariaDB ? "QUINTOR_TEST_MYSQL_" : "QUINTOR_TEST_FB_";
}

// The server's settings from the environment; empty when the servers were not
// started (the test then skips with the hint of SkipHint).
inline std::optional<TServerAccess> ServerAccess(TServerKind kind) {
  auto value = [kind](const char* name) {
    return qEnvironmentVariable(QByteArray(QByteArray(ServerEnvironmentPrefix(kind)) + name).constData());
  };
  TServerAccess access{value("HOST"), value("PORT"), value("USER"), value("PASSWORD"), value("DATABASE")};
  if (access.host.isEmpty() || access.user.isEmpty() || access.database.isEmpty()) return std::nullopt;
  return access;
}

// The connection parameters of an engineering run on the server, as the
// generate and import dialogs store them.
inline void StoreServerParams(TKORSettingsList& params, const TServerAccess& access) {
  params.StoreValue(QStringLiteral("HOST"), access.host);
  params.StoreValue(QStringLiteral("PORT"), access.port);
  params.StoreValue(QStringLiteral("DATABASENAME"), access.database);
  params.StoreValue(QStringLiteral("USERNAME"), access.user);
  params.StoreValue(QStringLiteral("PASSWORD"), access.password);
}

inline std::string SkipHint(TServerKind kind) {
  return std::string(ServerEnvironmentPrefix(kind)) +
         "HOST, USER and DATABASE are not set: start the servers with "
         "eval \"$(bash scripts/test-servers.sh)\" (scripts/test.sh does)";
}

// A plain Qt connection of its own to a database of the server, for reading
// its catalogue beside the program's connections; closed and removed with the
// object. Throws std::runtime_error when the server refuses it.
class TPlainConnection {
public:
  TPlainConnection(TServerKind kind, const TServerAccess& access)
      : m_name(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // The client library's threads end with the test program, as the program's own do.
    if (kind == TServerKind::Firebird) ShutDownFirebirdClientAtExit();
    QSqlDatabase db = QSqlDatabase::addDatabase(
        kind == TServerKind::MariaDB ? QStringLiteral("QMYSQL") : QStringLiteral("QIBASE"), m_name);
    db.setHostName(access.host);
    db.setPort(access.port.toInt());
    db.setDatabaseName(access.database);
    db.setUserName(access.user);
    db.setPassword(access.password);
    if (!db.open()) {
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(m_name);
      throw std::runtime_error("catalogue: cannot open the scratch database");
    }
  }
  ~TPlainConnection() {
    QSqlDatabase::database(m_name).close();
    QSqlDatabase::removeDatabase(m_name);
  }
  TPlainConnection(const TPlainConnection&) = delete;
  TPlainConnection& operator=(const TPlainConnection&) = delete;

  QSqlDatabase Database() const { return QSqlDatabase::database(m_name); }

private:
  QString m_name;
};

class TScratchDatabase {
public:
  // Creates the database; throws std::runtime_error when the server refuses.
  TScratchDatabase(TServerKind kind, const TServerAccess& server) : m_kind(kind), m_access(server) {
    const QString suffix = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (kind == TServerKind::MariaDB) {
      m_access.database = QStringLiteral("qt_scratch_") + suffix;
      RunMariaDB(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_access.database));
    } else {
      // Beside the shared test database, in the folder the server may write.
      const QString folder = server.database.left(server.database.lastIndexOf(u'/') + 1);
      m_access.database = folder + QStringLiteral("qt_scratch_") + suffix + QStringLiteral(".fdb");
      RunIsql(QStringLiteral("create database '%1' user '%2' password '%3' default character set UTF8;\n")
                  .arg(FirebirdUrl(), m_access.user, m_access.password),
              QStringList{QStringLiteral("-q")});
    }
  }

  ~TScratchDatabase() {
    try {
      if (m_kind == TServerKind::MariaDB)
        RunMariaDB(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_access.database));
      else
        RunIsql(QStringLiteral("drop database;\n"),
                QStringList{QStringLiteral("-q"), QStringLiteral("-user"), m_access.user, QStringLiteral("-password"),
                            m_access.password, FirebirdUrl()});
    } catch (const std::exception&) {
      // A database left behind costs disk space, not correctness.
    }
  }

  TScratchDatabase(const TScratchDatabase&) = delete;
  TScratchDatabase& operator=(const TScratchDatabase&) = delete;

  TServerKind Kind() const { return m_kind; }
  // The access data of the scratch database (database = its name or file).
  const TServerAccess& Access() const { return m_access; }

private:
  QString FirebirdUrl() const {
    return m_access.host + u'/' + m_access.port + u':' + m_access.database;
  }

  void RunMariaDB(const QString& statement) const {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
      db.setHostName(m_access.host);
      db.setPort(m_access.port.toInt());
      db.setUserName(m_access.user);
      db.setPassword(m_access.password);
      if (!db.open()) {
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw std::runtime_error("MariaDB: " + message.toStdString());
      }
      QSqlQuery query(db);
      const bool ok = query.exec(statement);
      const QString message = query.lastError().text();
      query = QSqlQuery();
      db.close();
      if (!ok) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw std::runtime_error("MariaDB: " + message.toStdString());
      }
    }
    QSqlDatabase::removeDatabase(name);
  }

  static void RunIsql(const QString& input, const QStringList& arguments) {
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), arguments);
    if (!isql.waitForStarted(10000)) throw std::runtime_error("isql-fb did not start");
    isql.write(input.toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000)) throw std::runtime_error("isql-fb did not finish");
    const QByteArray errors = isql.readAllStandardError();
    if (isql.exitCode() != 0 || !errors.trimmed().isEmpty())
      throw std::runtime_error("isql-fb: " + errors.toStdString());
  }

  TServerKind m_kind;
  TServerAccess m_access;
};

}  // namespace TestSupport
