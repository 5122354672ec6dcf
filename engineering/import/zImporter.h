#pragma once

#include "zChildProcess.h"
#include "zNamedObject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TDBConnection;
class TKORDataDictionary;
class TKORImporter;
class TKORSettingsList;

using TKORImportProgressEvent = std::function<void(TKORImporter* sender, const QString& text)>;
// Told about every message of the import as it is logged: (the importer, kind,
// the object of the imported dictionary the message is about or none, the
// text without the kind and the object's name).
using TKORImportLogEvent =
    std::function<void(TKORImporter* sender, MessageKind kind, TKORNamedObject* object, const QString& text)>;

// Reads the structure of an existing database, or of an SQL script file, into
// a data dictionary. The route follows the target's driver name: an SQL file
// goes to the SQL script importer (TKORSQLParser); a driver name ending in
// ".DLL" names a target library, whose ImportDatabase export builds the model
// (zTargetLibrary.h); any other driver name selects a built-in connection
// (CreateConnection) whose ReverseEngineer fills the dictionary.
//
// Import and ListTables may run on a thread of their own while another thread
// calls Cancel; the events are then called on the running thread.
class TKORImporter {
public:
  TKORImporter();
  ~TKORImporter();
  TKORImporter(const TKORImporter&) = delete;
  TKORImporter& operator=(const TKORImporter&) = delete;

  // Connection parameters (the keys of KORConnectionParam).
  TKORSettingsList& Params() { return *m_params; }
  // "RevEngSequences", "RevEngTriggers", "RevEngProcedures", "RevEngViews",
  // "RevEngRelationships", each "1" or "0".
  TKORSettingsList& Options() { return *m_options; }
  // The log lines of the last import.
  QStringList& Log() { return m_log; }
  const QStringList& Log() const { return m_log; }
  // The tables to import (built-in connections only).
  QStringList& SelectedTables() { return m_selectedTables; }
  // Asked while a file reader of the import runs in its own process; false
  // stops the import with an error (the progress window's Cancel). Cancel
  // stops it as well.
  const TKORWaitEvent& OnWait() const { return m_onWait; }
  void SetOnWait(TKORWaitEvent event) { m_onWait = std::move(event); }
  const TKORImportProgressEvent& OnProgress() const { return m_onProgress; }
  void SetOnProgress(TKORImportProgressEvent event) { m_onProgress = std::move(event); }
  // A target library gives its log as text only: its Warning lines ("Warning :
  // " and the text) arrive without an object, when the import has ended.
  const TKORImportLogEvent& OnLog() const { return m_onLog; }
  void SetOnLog(TKORImportLogEvent event) { m_onLog = std::move(event); }
  int IDBase() const { return m_idBase; }
  void SetIDBase(int value) { m_idBase = value; }
  const QString& DBID() const { return m_dbid; }
  void SetDBID(const QString& value) { m_dbid = value; }
  const QString& SQLFileName() const { return m_sqlFileName; }
  void SetSQLFileName(const QString& value) { m_sqlFileName = value; }

  // Fills the given (empty) dictionary. Throws EKORError: "No DBID (database
  // id) available.", "Database structure dump file (sql file) "<file>" does
  // not exist.", the invalid-driver message, "The file <file> could not be
  // opened.", "The file <file> does not have the correct format.", the
  // message of a library that failed, or the connection's own. The log lines
  // of the run reach Log also when it throws.
  void Import(TKORDataDictionary& dictionary);
  // The table names of the database of a built-in connection: connects with
  // Params, lists, disconnects. Throws EKORError as Import does.
  void ListTables(QStringList& names);

  // Stops the import from any thread, at once also when it waits on a server:
  // Import and ListTables then throw EKORError "The import was cancelled.".
  // Lasts for the importer's life.
  void Cancel();
  bool Cancelled() const { return m_cancelled.load(); }

  // OnProgress(this, text) when assigned.
  void DoProgress(const QString& text);
  // A connection's object added: "Adding <type> "<full name>"" as progress,
  // for database objects only.
  void ReportObjectAdded(TKORNamedObject* object);

private:
  void ImportFromLibrary(TKORDataDictionary& dictionary, const QString& fileName);
  // A connection of the target's driver with the importer's events, Params and
  // DBID, reachable by Cancel while `run` runs it; then freed.
  void RunConnection(const QString& driverName, const std::function<void(TDBConnection&)>& run);
  // Throws the cancel's error when cancelled.
  void ThrowIfCancelled() const;

  std::unique_ptr<TKORSettingsList> m_params;
  std::unique_ptr<TKORSettingsList> m_options;
  QStringList m_log;
  QStringList m_selectedTables;
  TKORImportProgressEvent m_onProgress;
  TKORWaitEvent m_onWait;
  TKORImportLogEvent m_onLog;
  std::atomic<bool> m_cancelled{false};
  std::mutex m_connectionMutex;
  TDBConnection* m_connection = nullptr;  // under m_connectionMutex
  int m_idBase = 0;
  QString m_dbid;
  QString m_sqlFileName;
};

extern "C" {
// The progress function handed to a target library: the owner is the
// importer that made the call; the text is freed. Never throws.
void ImportProgressCallback(void* owner, char* text);
}
