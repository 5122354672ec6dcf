#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TKORDataDictionary;
class TKORDatabaseSettings;
class TKORLogger;
class TKORSettingsList;
struct TKORRefusedStatement;

// The generation entry point: creates the database of a model, or writes its
// creation and drop scripts, by the route the model's target names. A target
// whose forward-engineering parameters define SQLCREATEFILE generates scripts
// when a create file is named; with it left empty, and on any target without
// it, the database is created live through the built-in connection of its
// driver name, as the shipped targets' info texts tell the user. A target
// that names no database to create (only the script files) always writes
// scripts. A driver name ending in ".DLL" names a target library.
//
// One generator serves one run. It asks nothing and opens no window, so it may
// run on a thread of its own: it touches only the dictionary it is given (the
// caller's prepared working copy, which nobody else may use meanwhile), the
// files the parameters name and the log folder.
class TKORGenerator {
public:
  // Told after each table with the tables done and the tables in all (for an
  // alter: the tables it drops, adds or alters).
  using TProgressEvent = std::function<void(int done, int total)>;

  TKORGenerator();
  ~TKORGenerator();
  TKORGenerator(const TKORGenerator&) = delete;
  TKORGenerator& operator=(const TKORGenerator&) = delete;

  // The script header's texts.
  void SetProjectFile(const QString& value) { m_projectFile = value; }
  void SetProjectName(const QString& value) { m_projectName = value; }
  void SetAuthor(const QString& value) { m_author = value; }
  // Where the log goes; empty: the log-file folder of the options.
  void SetLogFolder(const QString& value) { m_logFolder = value; }
  void SetOnProgress(TProgressEvent event) { m_onProgress = std::move(event); }
  // Any thread may set it; the run stops at its next object once it is set.
  void Cancel() { m_cancel.store(true); }

  // Whether the target's forward-engineering parameters name a database to
  // create the objects in: a server's database, a file or a folder.
  static bool CanCreateLive(const TKORDatabaseSettings& target);
  // Whether a run with these parameter values writes scripts: the target
  // defines SQLCREATEFILE, and a create file is named or the target cannot
  // create live.
  static bool ScriptMode(const TKORDatabaseSettings& target, const TKORSettingsList& values);
  // The same with the dictionary's target and DDSETTINGS.
  static bool ScriptMode(const TKORDataDictionary& dictionary);

  // Generates the dictionary. Appends to `files` what the run produced, in
  // this order: the values of the target's file parameters that were written
  // (or, live, that exist), its DATABASEDIRECTORY values, then the log. In
  // script mode the creation script is written first, then the log of the
  // creation, then the drop script (whose messages stay out of that log); a
  // live run writes the drop script too when one is named.
  //
  // True when nothing failed. A statement refused by the server, a file that
  // cannot be written, a refused connection, an error thrown on the way or a
  // cancel: false, with the reason in the log, which is saved in every case.
  // A target library builds the database through its GenerateDatabase
  // export and saves the log itself; it fails when any statement failed.
  // Throws only before anything ran: EKORError for a driver name no
  // connection knows, or a target library that cannot be loaded.
  bool Run(TKORDataDictionary& dictionary, QStringList& files);

  // Whether an alter of the dictionary writes a script: its target's
  // modify-database parameters name SQLMODIFYFILE and the dictionary gives it
  // a value. The shipped server targets leave it empty to alter live.
  static bool AlterScriptMode(const TKORDataDictionary& dictionary);

  // Alters the database built from the old model into the new one, through
  // the built-in connection of the new model's target with the new model's
  // DDSETTINGS: writes the alter script to SQLMODIFYFILE, or runs the
  // statements live. Appends to `files` the file parameter values, then the
  // DATABASEDIRECTORY values (on success only), then the "AlterDBLog" log,
  // which is saved in every case and says statement by statement what was
  // done and what failed. True when nothing failed; false for a refused
  // statement, a refused connection, a file that cannot be written, an error
  // thrown on the way or a cancel.
  bool Alter(TKORDataDictionary& newDictionary, TKORDataDictionary& oldDictionary, QStringList& files);

  // The Error messages of the run (those of a drop script included).
  int ErrorCount() const { return m_errorCount; }
  // The log saved for the creation; empty when it could not be written.
  const QString& LogFile() const { return m_logFile; }
  bool Cancelled() const { return m_cancelled; }
  // The statements of a live alter that the server ran, and those it refused
  // with its reasons, in the order they were sent.
  const QStringList& ExecutedStatements() const { return m_executedStatements; }
  const QList<TKORRefusedStatement>& RefusedStatements() const { return *m_refusedStatements; }

private:
  QString SaveLog(const TKORLogger& log, QLatin1StringView baseName) const;
  bool CreateDatabaseWithLibrary(TKORDataDictionary& dictionary, QStringList& files);

  QString m_projectFile;
  QString m_projectName;
  QString m_author;
  QString m_logFolder;
  TProgressEvent m_onProgress;
  std::atomic<bool> m_cancel{false};
  int m_errorCount = 0;
  QString m_logFile;
  bool m_cancelled = false;
  QStringList m_executedStatements;
  std::unique_ptr<QList<TKORRefusedStatement>> m_refusedStatements;
};
