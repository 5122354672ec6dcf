/*
 * Turns a driver name into a new connection object through one constant table that pairs names
 * with maker functions. CreateConnection and IsConnectionDriver use the same lookup, so a name the
 * second accepts is one the first can make. The drivers listed with MakeUnreachable share one
 * class: their connection is created normally, and the error comes only when Connect is called.
 */
#include "zConnectionClasses.h"

#include "zAccessConnection.h"
#include "zExceptions.h"
#include "zInterBaseConnection.h"
#include "zMySQLConnection.h"
#include "zOracleConnection.h"
#include "zRestructure.h"
#include "zSQLServerConnection.h"
#include "zSqlConnection.h"

#include <QCoreApplication>

namespace {

using TConnectionMaker = std::unique_ptr<TDBConnection> (*)();

struct TConnectionClass {
  const char* driverName;
  TConnectionMaker make;
};

template <class T>
std::unique_ptr<TDBConnection> Make() {
  return std::make_unique<T>();
}

// The name is a template argument so that each instantiation is a function without parameters, the
// only form a TConnectionMaker can point to.
template <const char* SystemName>
std::unique_ptr<TDBConnection> MakeUnreachable() {
  return std::make_unique<TUnreachableConnection>(QString::fromLatin1(SystemName));
}

// Named arrays, because a string literal itself cannot be a template argument.
constexpr char kParadox[] = "Paradox";
constexpr char kDBase[] = "dBase IV";
constexpr char kClipper[] = "Clipper";
constexpr char kFoxPro[] = "FoxPro";

// The connection class of each driver name of the definition files. Each
// database system that gets a connection of its own replaces its line.
const TConnectionClass kConnectionClasses[] = {
    {"oracle", &Make<TOracleConnection>},
    {"mssqlserver", &Make<TSQLServerConnection>},
    {"msaccess97", &Make<TMSAccessConnection97>},
    {"msaccess2000", &Make<TMSAccessConnection2000>},
    {"msaccess2003", &Make<TMSAccessConnection2003>},
    {"interbase", &Make<TInterBaseConnection>},
    {"mysql", &Make<TMySQLConnection>},
    {"paradox", &MakeUnreachable<kParadox>},
    {"dbase", &MakeUnreachable<kDBase>},
    {"clipper", &MakeUnreachable<kClipper>},
    {"foxpro", &MakeUnreachable<kFoxPro>},
    {"sql", &Make<TSQLConnection>},
};

// The comparison is case-sensitive: "mysql" is found, "MySQL" gives null. The result points into
// the static table, so the caller must not free it.
const TConnectionClass* FindConnectionClass(const QString& driverName) {
  for (const TConnectionClass& entry : kConnectionClasses)
    if (driverName == QLatin1StringView(entry.driverName)) return &entry;
  return nullptr;
}

}  // namespace

TSQLConnection::TSQLConnection() { SetRestructure(std::make_unique<TDBRestructure>(this)); }

std::unique_ptr<TDBConnection> CreateConnection(const QString& driverName) {
  const TConnectionClass* entry = FindConnectionClass(driverName);
  if (!entry)
    throw EKORError(
        QCoreApplication::translate("DBConnection", "Invalid database driver. Database driver \"%1\" not found.")
            .arg(driverName));
  return entry->make();
}

void TUnreachableConnection::Connect() {
  throw EKORError(QCoreApplication::translate("DBConnection",
                                              "The database system \"%1\" cannot be reached on this platform.")
                      .arg(m_systemName));
}

bool IsConnectionDriver(const QString& driverName) { return FindConnectionClass(driverName) != nullptr; }
