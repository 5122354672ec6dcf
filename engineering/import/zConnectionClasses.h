#pragma once

#include "zDBConnection.h"

#include <QString>

#include <memory>

// The connection of the generic SQL targets (driver name "sql"): scripts only,
// so it has no query and its imports add nothing.
class TSQLConnection : public TDBConnection {
public:
  TSQLConnection();
};

// A new connection of the class that serves the driver name of a target's
// definition (compared exactly: "mysql", "interbase", "sql", ...). Throws
// EKORError "Invalid database driver. Database driver "<name>" not found." for
// any other name.
std::unique_ptr<TDBConnection> CreateConnection(const QString& driverName);

// True when CreateConnection knows the driver name.
bool IsConnectionDriver(const QString& driverName);
