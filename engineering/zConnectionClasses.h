#pragma once

#include "zDBConnection.h"

#include <QString>

#include <memory>

// The connection of the generic SQL targets (driver name "sql"): scripts only,
// so it has no query and its imports add nothing.
class TSQLConnection : public TDBConnection {};

// The connection of a database system that this platform cannot reach yet
// (no client library or engine here): its target still writes scripts, but
// Connect throws EKORError "The database system "<name>" cannot be reached on
// this platform.".
class TUnreachableConnection : public TDBConnection {
public:
  explicit TUnreachableConnection(QString systemName) : m_systemName(std::move(systemName)) {}
  void Connect() override;

private:
  QString m_systemName;
};

// A new connection of the class that serves the driver name of a target's
// definition (compared exactly: "mysql", "interbase", "sql", ...). Throws
// EKORError "Invalid database driver. Database driver "<name>" not found." for
// any other name.
std::unique_ptr<TDBConnection> CreateConnection(const QString& driverName);

// True when CreateConnection knows the driver name.
bool IsConnectionDriver(const QString& driverName);
