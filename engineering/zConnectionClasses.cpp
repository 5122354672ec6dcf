#include "zConnectionClasses.h"

#include "zExceptions.h"
#include "zInterBaseConnection.h"
#include "zMySQLConnection.h"
#include "zRestructure.h"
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

// The connection class of each driver name of the definition files. Each
// database system that gets a connection of its own replaces its line.
const TConnectionClass kConnectionClasses[] = {
    {"interbase", &Make<TInterBaseConnection>},
    {"mysql", &Make<TMySQLConnection>},
    {"sql", &Make<TSQLConnection>},
};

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
