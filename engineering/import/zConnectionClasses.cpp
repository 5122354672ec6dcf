/*
 * Turns a target's driver name into a new connection object through one static table of names and
 * maker functions. CreateConnection and IsConnectionDriver share the same lookup, so a name that
 * passes the check is also one that can be created. A new driver needs a row in the table and its
 * class's header here.
 */
#include "zConnectionClasses.h"

#include "zAccessConnection.h"
#include "zExceptions.h"
#include "zInterBaseConnection.h"
#include "zMySQLConnection.h"
#include "zOracleConnection.h"
#include "zParadoxConnection.h"
#include "zRestructure.h"
#include "zSQLServerConnection.h"
#include "zSqlConnection.h"
#include "zXBaseConnection.h"

#include <QCoreApplication>

namespace {

using TConnectionMaker = std::unique_ptr<TDBConnection> (*)();

struct TConnectionClass {
  const char* driverName;
  TConnectionMaker make;
};

// Gives the makers one signature, so that the table can hold plain function pointers; the class
// must derive from TDBConnection and be constructible without arguments.
template <class T>
std::unique_ptr<TDBConnection> Make() {
  return std::make_unique<T>();
}

// The connection class of each driver name of the definition files.
const TConnectionClass kConnectionClasses[] = {
    {"oracle", &Make<TOracleConnection>},
    {"mssqlserver", &Make<TSQLServerConnection>},
    {"msaccess97", &Make<TMSAccessConnection97>},
    {"msaccess2000", &Make<TMSAccessConnection2000>},
    {"msaccess2003", &Make<TMSAccessConnection2003>},
    {"interbase", &Make<TInterBaseConnection>},
    {"mysql", &Make<TMySQLConnection>},
    {"paradox", &Make<TParadoxConnection>},
    {"dbase", &Make<TdBaseIVConnection>},
    {"clipper", &Make<TClipperConnection>},
    {"foxpro", &Make<TFoxProConnection>},
    {"sql", &Make<TSQLConnection>},
};

// The match is exact, so "MySQL" does not find "mysql". The pointer returned leads into the static
// table: it stays valid and is not to be freed.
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

bool IsConnectionDriver(const QString& driverName) { return FindConnectionClass(driverName) != nullptr; }
