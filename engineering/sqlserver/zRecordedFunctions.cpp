/*
 * Registers a fixed list of functions on an open SQLite connection and answers their calls by
 * looking each one up in a table of recorded results. For each function a heap-allocated record
 * carries its name and the SELECT text; SQLite hands that record to the callback as user data and
 * destroys it through the free function. The callback rebuilds the call as text, binds it as the
 * lookup key and passes on the value found. The SELECT is prepared at call time, so the results
 * table need not exist at registration.
 */
#include "zRecordedFunctions.h"

#include "zExceptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

struct TFunction {
  const char* name;
  int arguments;
};

// The metadata functions the SQL Server catalogue queries call.
const TFunction kFunctions[] = {
    {"OBJECTPROPERTY", 2}, {"INDEXPROPERTY", 3}, {"INDEXKEY_PROPERTY", 4}, {"IDENT_SEED", 1}, {"IDENT_INCR", 1},
};

// The name points into kFunctions, which lives as long as the program, while the statement is held
// by value, because the registration outlives the call that made it.
struct TRecording {
  const char* name;
  QByteArray statement;
};

void AnswerCall(sqlite3_context* context, int count, sqlite3_value** arguments) {
  const auto* recording = static_cast<const TRecording*>(sqlite3_user_data(context));
  QByteArray call = recording->name;
  call += '(';
  for (int i = 0; i < count; ++i) {
    if (i > 0) call += ',';
    // A NULL argument has no text and adds nothing but its comma, so a first argument of NULL
    // gives a key like "OBJECTPROPERTY(,IsMSShipped)".
    if (const unsigned char* text = sqlite3_value_text(arguments[i])) call += reinterpret_cast<const char*>(text);
  }
  call += ')';
  sqlite3* database = sqlite3_context_db_handle(context);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, recording->statement.constData(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_result_error(context, sqlite3_errmsg(database), -1);
    sqlite3_finalize(statement);
    return;
  }
  sqlite3_bind_text(statement, 1, call.constData(), static_cast<int>(call.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(statement);
  if (step == SQLITE_ROW)
    sqlite3_result_value(context, sqlite3_column_value(statement, 0));
  else if (step == SQLITE_DONE)
    sqlite3_result_null(context);
  else
    sqlite3_result_error(context, sqlite3_errmsg(database), -1);
  // Comes after the result is passed on, because the column value belongs to the statement and
  // goes with it.
  sqlite3_finalize(statement);
}

void FreeRecording(void* recording) { delete static_cast<TRecording*>(recording); }

}  // namespace

void AnswerFunctionsFromRecording(const QSqlDatabase& database, const QString& schema) {
  const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
  // The type name is checked first because the cast below trusts the variant to hold a sqlite3
  // pointer.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    throw EDatabaseError(QCoreApplication::translate("RecordedFunctions", "The catalogue stand-in is no SQLite database."));
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  if (!connection)
    throw EDatabaseError(QCoreApplication::translate("RecordedFunctions", "The catalogue stand-in is not open."));
  // The schema is the program's own attachment name, never user text; it is
  // still put between quotes as an identifier.
  QString quoted = schema;
  quoted.replace(u'"', QStringLiteral("\"\""));
  const QByteArray statement =
      QStringLiteral("SELECT value FROM \"%1\".function_results WHERE call = ?").arg(quoted).toUtf8();
  for (const TFunction& function : kFunctions) {
    auto* recording = new TRecording{function.name, statement};
    // SQLite frees the recording with the function, also when defining fails.
    if (sqlite3_create_function_v2(connection, function.name, function.arguments, SQLITE_UTF8, recording, AnswerCall,
                                   nullptr, nullptr, FreeRecording) != SQLITE_OK)
      throw EDatabaseError(QCoreApplication::translate("RecordedFunctions", "Could not define %1: %2")
                               .arg(QLatin1StringView(function.name), QString::fromUtf8(sqlite3_errmsg(connection))));
  }
}
