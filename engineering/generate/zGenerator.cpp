/*
 * Creates or alters a database from a data dictionary, or writes the SQL scripts for it, and lists
 * the files that came of it. Run and Alter get a connection for the target, hand its restructure
 * engine the settings and folders, and let it work live or into a script; targets with a library
 * driver go to CreateDatabaseWithLibrary instead. Exceptions from the engine end up in its log
 * with a false result. The creation's log must be saved before the drop script is made, because
 * that reuses the engine's log.
 */
#include "zGenerator.h"

#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zRestructure.h"
#include "zOptions.h"
#include "zSettingsList.h"
#include "zTargetLibrary.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <exception>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Generator", text); }

// Thrown through the restructure engine when the user cancels. It is not an
// EKORError on purpose: the engine turns those into logged Errors and goes
// on, where a cancel must end the run.
struct TCancelled {};

bool DefinesParameter(const TKORDatabaseSettings& settings, const char* key) {
  return settings.fedbparams.IndexOf(QLatin1StringView(key)) >= 0;
}

// The values of the file parameters that name existing files, then the
// DATABASEDIRECTORY values, of a live run that succeeded.
void AppendMadeFiles(const TKORSettingsList& params, const TKORSettingsList& values, QStringList& files) {
  QStringList fileValues;
  GetFileParamValues(params, values, fileValues);
  for (const QString& file : std::as_const(fileValues))
    if (!file.trimmed().isEmpty() && QFileInfo::exists(file)) files.append(file);
  // Folders are listed by value alone; only the files above are checked for being there.
  QStringList folders;
  GetDirectoryParamValues(params, values, folders);
  for (const QString& folder : std::as_const(folders))
    if (!folder.trimmed().isEmpty()) files.append(folder);
}

}  // namespace

TKORGenerator::TKORGenerator() : m_refusedStatements(std::make_unique<QList<TKORRefusedStatement>>()) {}

TKORGenerator::~TKORGenerator() = default;

bool TKORGenerator::CanCreateLive(const TKORDatabaseSettings& target) {
  for (const char* key : {KORConnectionParam::DatabaseName, KORConnectionParam::ServerName,
                          KORConnectionParam::DatabaseFile, KORConnectionParam::DatabaseDirectory})
    if (DefinesParameter(target, key)) return true;
  return false;
}

// Three cases: a target without SQLCreateFile runs live; one with it but none of the live
// parameters writes a script; with both, the value decides, so "out.sql" gives a script and blanks
// give a live run.
bool TKORGenerator::ScriptMode(const TKORDatabaseSettings& target, const TKORSettingsList& values) {
  if (!DefinesParameter(target, KORConnectionParam::SQLCreateFile)) return false;
  return !CanCreateLive(target) ||
         !values.GetValue(QLatin1StringView(KORConnectionParam::SQLCreateFile)).trimmed().isEmpty();
}

bool TKORGenerator::ScriptMode(const TKORDataDictionary& dictionary) {
  return ScriptMode(dictionary.DatabaseSettings(), dictionary.DDSETTINGS());
}

// With no folder set the logger picks its own. A folder that cannot be created gives an empty
// name, and the callers then list no log.
QString TKORGenerator::SaveLog(const TKORLogger& log, QLatin1StringView baseName) const {
  if (m_logFolder.isEmpty()) return log.SaveLogToLogFolder(baseName);
  const QString folder = NormalizeFolder(m_logFolder);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return log.SaveLogToFile(folder, baseName);
}

// Unlike ScriptMode this does not ask whether the target could work live: a value for
// SQLModifyFile alone chooses the script, and the parameter is looked for in moddbparams.
bool TKORGenerator::AlterScriptMode(const TKORDataDictionary& dictionary) {
  const QLatin1StringView key(KORConnectionParam::SQLModifyFile);
  return dictionary.DatabaseSettings().moddbparams.IndexOf(key) >= 0 &&
         !dictionary.DDSETTINGS().GetValue(key).trimmed().isEmpty();
}

// A failure in the engine gives false and a log, whereas a target without a restructure engine
// throws. Results are added to files; what the caller had in it stays.
bool TKORGenerator::Alter(TKORDataDictionary& newDictionary, TKORDataDictionary& oldDictionary, QStringList& files) {
  m_errorCount = 0;
  m_logFile.clear();
  m_cancelled = false;
  m_executedStatements.clear();
  m_refusedStatements->clear();
  const TKORDatabaseSettings& settings = newDictionary.DatabaseSettings();
  std::unique_ptr<TDBConnection> connection = CreateConnection(settings.drivername);
  TDBRestructure* restructure = connection->Restructure();
  if (!restructure) throw EKORError(Tr("The target \"%1\" cannot alter databases.").arg(settings.dbmsname));
  const bool scriptMode = AlterScriptMode(newDictionary);
  const TKORSettingsList& values = newDictionary.DDSETTINGS();
  connection->Params().Assign(values);
  connection->SetDBID(newDictionary.GetTargetDBMS());
  restructure->SetOutputFolder(newDictionary.GetModifyFolder());
  restructure->SetProjectFile(m_projectFile);
  restructure->SetProjectName(m_projectName);
  restructure->SetAuthor(m_author);
  restructure->SetOnLog([this](TKORLogger*, MessageKind, TKORNamedObject*, const QString&) {
    // Throws out through ModifyDatabase to the catch below, which is how a cancel stops an engine
    // that is at work.
    if (m_cancel.load()) throw TCancelled{};
  });
  restructure->SetOnTableProgress([this](int done, int total) {
    if (m_onProgress) m_onProgress(done, total);
  });
  const auto logFailure = [restructure](const QString& message) {
    // Taken off first: with the cancel flag still set, the Log call below would run the callback
    // and throw TCancelled again, from inside a catch block.
    restructure->SetOnLog({});
    restructure->Log(MessageKind::Error, nullptr, message);
  };
  const QString modifyFile = values.GetValue(QLatin1StringView(KORConnectionParam::SQLModifyFile)).trimmed();
  bool succeeded = false;
  try {
    succeeded = restructure->ModifyDatabase(&newDictionary, &oldDictionary, scriptMode);
    if (succeeded && scriptMode) restructure->SaveScriptToFile(modifyFile);
  } catch (const TCancelled&) {
    m_cancelled = true;
    logFailure(Tr("Alter cancelled by the user."));
  } catch (const TDBConnectionLost& lost) {
    logFailure(lost.message + QStringLiteral("\r\n") + lost.statement);
  } catch (const EKORError& error) {
    logFailure(error.Message());
  } catch (const std::exception& error) {
    logFailure(QString::fromLocal8Bit(error.what()));
  }
  // succeeded is already true when SaveScriptToFile throws, and the engine logs some errors and
  // goes on, so the error count has the last word.
  succeeded = succeeded && restructure->ErrorCount() == 0;
  m_errorCount = restructure->ErrorCount();
  m_executedStatements = restructure->ExecutedStatements();
  *m_refusedStatements = restructure->RefusedStatements();
  // After a success the callback is still set; a cancel that arrives now must not throw outside
  // the try block.
  restructure->SetOnLog({});
  m_logFile = SaveLog(*restructure, QLatin1StringView(kAlterDBLogName));
  if (succeeded) AppendMadeFiles(settings.moddbparams, values, files);
  if (!m_logFile.isEmpty()) files.append(m_logFile);
  return succeeded;
}

bool TKORGenerator::Run(TKORDataDictionary& dictionary, QStringList& files) {
  m_errorCount = 0;
  m_logFile.clear();
  m_cancelled = false;
  const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
  // Branches off before a connection is made: a library driver needs none, and the steps below do
  // not apply to it.
  if (settings.IsLibraryDriver()) return CreateDatabaseWithLibrary(dictionary, files);

  std::unique_ptr<TDBConnection> connection = CreateConnection(settings.drivername);
  TDBRestructure* restructure = connection->Restructure();
  if (!restructure) throw EKORError(Tr("The target \"%1\" cannot create databases.").arg(settings.dbmsname));
  const bool scriptMode = ScriptMode(dictionary);
  const TKORSettingsList& values = dictionary.DDSETTINGS();
  connection->Params().Assign(values);
  connection->SetDBID(dictionary.GetTargetDBMS());
  restructure->SetOutputFolder(dictionary.GetGenerationFolder());
  restructure->SetProjectFile(m_projectFile);
  restructure->SetProjectName(m_projectName);
  restructure->SetAuthor(m_author);

  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  const int total = static_cast<int>(entities.size());
  // Counts up by one at each call of the table callback: with 3 entities 0/3, then 1/3 and so on.
  // The callback refers to this local, so it must not run after the method returns.
  int done = 0;
  if (m_onProgress) m_onProgress(0, total);
  restructure->SetOnAfterTable([this, &done, total](TKOREntity*) {
    if (m_onProgress) m_onProgress(++done, total);
  });
  // Every step of the engine logs; a cancel is seen at the next one.
  restructure->SetOnLog([this](TKORLogger*, MessageKind, TKORNamedObject*, const QString&) {
    if (m_cancel.load()) throw TCancelled{};
  });
  // A failure the engine does not log itself goes on its log here, so the
  // saved log always says why a run failed.
  const auto logFailure = [restructure](const QString& message) {
    restructure->SetOnLog({});
    restructure->Log(MessageKind::Error, nullptr, message);
  };

  const QString createFile = values.GetValue(QLatin1StringView(KORConnectionParam::SQLCreateFile)).trimmed();
  const QString dropFile = values.GetValue(QLatin1StringView(KORConnectionParam::SQLDropFile)).trimmed();
  // The scripts this run has saved. In script mode the list at the end goes by it, so a file left
  // by an earlier run is not taken for a result.
  QSet<QString> written;
  bool succeeded = false;
  try {
    succeeded = restructure->BuildDatabase(&dictionary, scriptMode);
    if (succeeded && scriptMode) {
      restructure->SaveScriptToFile(createFile);
      written.insert(createFile);
    }
  } catch (const TCancelled&) {
    m_cancelled = true;
    logFailure(Tr("Generation cancelled by the user."));
  } catch (const TDBConnectionLost& lost) {
    logFailure(lost.message + QStringLiteral("\r\n") + lost.statement);
  } catch (const EKORError& error) {
    logFailure(error.Message());
  } catch (const std::exception& error) {
    logFailure(QString::fromLocal8Bit(error.what()));
  }
  succeeded = succeeded && restructure->ErrorCount() == 0;
  m_errorCount = restructure->ErrorCount();
  // From here a cancel no longer throws; the flag is asked once more before the drop script.
  restructure->SetOnLog({});
  m_logFile = SaveLog(*restructure, QLatin1StringView(kCreateDBLogName));

  // The drop script replaces the script and the log of the engine: the
  // creation's log is saved by now and keeps none of its lines. A script run
  // always names its drop file; a live run writes one when it is named.
  QString dropLog;
  if (succeeded && DefinesParameter(settings, KORConnectionParam::SQLDropFile) && (scriptMode || !dropFile.isEmpty())) {
    if (m_cancel.load()) {
      // The database or script already made stays; the run counts as failed, so only the log is
      // listed.
      m_cancelled = true;
      succeeded = false;
    } else {
      bool dropped = false;
      try {
        dropped = restructure->GenerateDropScript(&dictionary);
        if (dropped) {
          restructure->SaveScriptToFile(dropFile);
          written.insert(dropFile);
        }
      } catch (const EKORError& error) {
        restructure->Log(MessageKind::Error, nullptr, error.Message());
      } catch (const std::exception& error) {
        restructure->Log(MessageKind::Error, nullptr, QString::fromLocal8Bit(error.what()));
      }
      // dropped is already true when SaveScriptToFile throws, so the errors logged in the catch
      // blocks are asked as well.
      if (!dropped || restructure->ErrorCount() > 0) {
        succeeded = false;
        // At least one error is counted: m_errorCount is 0 here, so a false result with nothing
        // logged gives 1, and three logged errors give 3.
        m_errorCount += std::max(1, restructure->ErrorCount());
        dropLog = SaveLog(*restructure, QLatin1StringView(kCreateDBLogName));
      }
    }
  }

  if (succeeded) {
    QStringList fileValues;
    GetFileParamValues(settings.fedbparams, values, fileValues);
    // A file is listed once it is there: a script that could not be written
    // is not shown as a result.
    for (const QString& file : std::as_const(fileValues))
      if (written.contains(file.trimmed()) || (!scriptMode && QFileInfo::exists(file))) files.append(file);
    QStringList folders;
    GetDirectoryParamValues(settings.fedbparams, values, folders);
    for (const QString& folder : std::as_const(folders))
      if (!folder.trimmed().isEmpty()) files.append(folder);
  }
  if (!m_logFile.isEmpty()) files.append(m_logFile);
  if (!dropLog.isEmpty()) files.append(dropLog);
  return succeeded;
}

// Hands the job to a target library through a C function: text blocks go in, a number and a text
// block come out. m_cancel is not looked at, and progress has one step, 0/1 then 1/1, whatever the
// result.
bool TKORGenerator::CreateDatabaseWithLibrary(TKORDataDictionary& dictionary, QStringList& files) {
  const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
  const TTargetLibrary library(settings.drivername, kGenerateDatabaseExport);
  auto generateDatabase = reinterpret_cast<TQuintorGenerateDatabase>(library.Function());

  const TKORSettingsList& values = dictionary.DDSETTINGS();
  // A folder set on the generator goes before the one in the options. It travels inside the
  // settings text, as the function has no argument for it.
  const QString logFolder = m_logFolder.isEmpty() ? NormalizeFolder(Options().logFilesDirectory) : NormalizeFolder(m_logFolder);
  char* targetId = QuintorAllocText(dictionary.GetTargetDBMS());
  char* settingsText =
      QuintorAllocText(values.SaveToXML(QStringLiteral("DBPARAMS")) + XmlElement(QStringLiteral("LOGFILESDIRECTORY"), logFolder));
  char* model = QuintorAllocText(dictionary.SaveToXML());
  if (!targetId || !settingsText || !model) {
    // One failed allocation is enough to give up; free does nothing on null, so the blocks that
    // did succeed are released without asking which.
    std::free(targetId);
    std::free(settingsText);
    std::free(model);
    throw EKORError(Tr("Not enough memory to generate the database."));
  }
  char* logBlock = nullptr;
  if (m_onProgress) m_onProgress(0, 1);
  // The library frees the three input blocks.
  const int32_t result = generateDatabase(nullptr, targetId, settingsText, model, &logBlock);
  // The text that comes back is taken as the name of a log file, not as the log itself.
  m_logFile = QuintorTakeText(logBlock);
  const bool succeeded = result == 0;
  // The library answers with a single number, so any failure counts as one error.
  m_errorCount = succeeded ? 0 : 1;
  if (m_onProgress) m_onProgress(1, 1);
  if (succeeded) AppendMadeFiles(settings.fedbparams, values, files);
  if (!m_logFile.isEmpty()) files.append(m_logFile);
  return succeeded;
}
