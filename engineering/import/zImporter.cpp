/*
 * Fills a data dictionary from an SQL script, a target library or a live database, trying the
 * routes in that order. Live work, listing tables included, passes through RunConnection, which
 * wires the importer's events to a connection and publishes it for Cancel. The cancel flag is
 * atomic and the connection pointer is guarded by a mutex, as another thread may cancel during a
 * run. Progress reports double as cancel points, and the log is copied before errors travel on.
 */
#include "zImporter.h"

#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSQLParser.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTargetLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdlib>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Importer", text); }

// The lines of a log text: CR LF, LF and CR each end one.
QStringList LogLines(const QString& text) {
  QString normal = text;
  // The pairs go first: replacing lone CRs first would turn "a\r\nb" into three lines with an
  // empty one between. "a\r\nb\r" becomes "a\nb\n", which splits into "a", "b" and an empty end
  // that is dropped.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(u'\r', u'\n');
  QStringList lines = normal.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

TKORImporter::TKORImporter() : m_params(std::make_unique<TKORSettingsList>()), m_options(std::make_unique<TKORSettingsList>()) {}

// Defined here, where TKORSettingsList is complete: the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TKORImporter::~TKORImporter() = default;

void TKORImporter::DoProgress(const QString& text) {
  ThrowIfCancelled();
  if (m_onProgress) m_onProgress(this, text);
}

void TKORImporter::ThrowIfCancelled() const {
  if (m_cancelled.load()) throw EKORError(Tr("The import was cancelled."));
}

void TKORImporter::Cancel() {
  // The flag is set before the pointer is read, while RunConnection publishes the pointer before
  // it reads the flag. Whichever comes first, one of the two sides interrupts the connection.
  m_cancelled.store(true);
  std::lock_guard lock(m_connectionMutex);
  if (m_connection) m_connection->Interrupt();
}

void TKORImporter::RunConnection(const QString& driverName, const std::function<void(TDBConnection&)>& run) {
  ThrowIfCancelled();
  std::unique_ptr<TDBConnection> connection = CreateConnection(driverName);
  connection->SetOnObjectAdded([this](TKORNamedObject* object) { ReportObjectAdded(object); });
  // Without a handler of the caller's the wait goes on until a cancel.
  connection->SetOnWait([this] { return !m_cancelled.load() && (!m_onWait || m_onWait()); });
  if (m_onLog)
    connection->SetOnLog([this](TKORLogger*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      m_onLog(this, kind, object, text);
    });
  {
    std::lock_guard lock(m_connectionMutex);
    m_connection = connection.get();
    // A cancel that came while the connection was made.
    if (m_cancelled.load()) m_connection->Interrupt();
  }
  // Declared after the connection, so it runs first on every way out. The pointer is cleared under
  // the lock before the connection is freed; otherwise Cancel could interrupt a destroyed object.
  const auto forget = qScopeGuard([this, &connection] {
    {
      std::lock_guard lock(m_connectionMutex);
      m_connection = nullptr;
    }
    connection.reset();
  });
  // The lines that say which object failed reach the log also when a step
  // throws.
  try {
    connection->SetDBID(m_dbid);
    connection->Params().Assign(*m_params);
    connection->SelectedTables() = m_selectedTables;
    run(*connection);
  } catch (...) {
    m_log = connection->Lines();
    // An interrupted connection may fail with an error of its own; after a cancel the caller gets
    // the cancel's error in its place.
    ThrowIfCancelled();
    throw;
  }
  m_log = connection->Lines();
  // A run that ended normally despite a cancel still counts as cancelled.
  ThrowIfCancelled();
}

void TKORImporter::ListTables(QStringList& names) {
  if (m_dbid.isEmpty()) throw EKORError(Tr("No DBID (database id) available."));
  TKORDatabaseSettings settings;
  settings.ID = m_dbid;
  settings.LoadFromFile();
  RunConnection(settings.drivername, [&names](TDBConnection& connection) {
    connection.Connect();
    // Disconnects also when reading the names throws.
    const auto disconnect = qScopeGuard([&connection] { connection.Disconnect(); });
    connection.GetTableNames(names);
  });
}

void TKORImporter::ReportObjectAdded(TKORNamedObject* object) {
  if (!object || !dynamic_cast<TKORDatabaseObject*>(object)) return;
  DoProgress(ObjectAddedText(*object));
}

void TKORImporter::Import(TKORDataDictionary& dictionary) {
  if (m_dbid.isEmpty()) throw EKORError(Tr("No DBID (database id) available."));
  dictionary.SetTargetDBMS(m_dbid);
  const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
  const QString driverName = settings.drivername;

  const QString fileName = m_sqlFileName.trimmed();
  // A named script wins over the driver, even a library driver; a name of blanks only counts as
  // none.
  if (!fileName.isEmpty()) {
    if (!QFileInfo(fileName).isFile())
      throw EKORError(Tr("Database structure dump file (sql file) \"%1\" does not exist.").arg(fileName));
    TKORSQLParser parser;
    parser.SetOnProgress([this](TKORSQLParser*, const QString& text) { DoProgress(text); });
    if (m_onLog)
      parser.SetOnLog([this](TKORSQLParser*, MessageKind kind, TKORNamedObject* object, const QString& text) {
        m_onLog(this, kind, object, text);
      });
    try {
      parser.LoadScriptFromFile(fileName);
      parser.SetDictionary(&dictionary);
      parser.Prepare();
      parser.Parse();
    } catch (...) {
      m_log = parser.Lines();
      throw;
    }
    m_log = parser.Lines();
    return;
  }

  if (settings.IsLibraryDriver()) {
    ImportFromLibrary(dictionary, driverName);
    return;
  }

  RunConnection(driverName, [this, &dictionary](TDBConnection& connection) {
    connection.Connect();
    // A server of a later version than the chosen target describes gets its
    // own target, so that the types it has are not mapped down.
    const QString target = connection.ServerTargetID(m_dbid);
    if (target != m_dbid) {
      // Importer, dictionary and connection must agree on the target before the import reads types
      // by it. DBID gives the changed target afterwards.
      m_dbid = target;
      dictionary.SetTargetDBMS(m_dbid);
      connection.SetDBID(m_dbid);
    }
    connection.ReverseEngineer(&dictionary, m_options.get());
  });
}

void TKORImporter::ImportFromLibrary(TKORDataDictionary& dictionary, const QString& driverName) {
  const TTargetLibrary library(driverName, kImportDatabaseExport);
  auto importDatabase = reinterpret_cast<TQuintorImportDatabase>(library.Function());

  m_dbid = dictionary.GetTargetDBMS();
  char* targetId = QuintorAllocText(m_dbid);
  char* params = QuintorAllocText(m_params->SaveToXML(QStringLiteral("DBPARAMS")));
  // One allocation may have succeeded when the other failed; free accepts the null one.
  if (!targetId || !params) {
    std::free(targetId);
    std::free(params);
    throw EKORError(Tr("Not enough memory for the import."));
  }
  char* logBlock = nullptr;
  char* resultBlock = nullptr;
  // The library frees the two input blocks.
  const int32_t result = importDatabase(this, targetId, params, &ImportProgressCallback, &logBlock, &resultBlock);
  // Both output blocks are taken before the result is judged, so a failed import still leaves its
  // log.
  const QString resultText = QuintorTakeText(resultBlock);
  if (logBlock) m_log = LogLines(QuintorTakeText(logBlock));
  if (m_onLog) {
    const QLatin1StringView warning("Warning : ");
    for (const QString& line : std::as_const(m_log))
      if (line.startsWith(warning)) m_onLog(this, MessageKind::Warning, nullptr, line.mid(warning.size()));
  }
  // Below zero the result text is the error message; at zero it is the model's XML. A positive
  // result, or zero without text, counts as no model.
  if (result < 0)
    throw EKORError(resultText.isEmpty() ? Tr("The import by %1 failed.").arg(driverName) : resultText);
  if (result != 0 || resultText.isEmpty())
    throw EKORError(Tr("The import by %1 returned no model.").arg(driverName));
  // The library's text is outside input: LoadFromXML reads the whole of it or
  // leaves the dictionary as it was.
  dictionary.LoadFromXML(resultText);
}

void ImportProgressCallback(void* owner, char* text) {
  // Taken before the owner is checked, so that the block is freed even without one.
  const QString message = QuintorTakeText(text);
  try {
    if (owner) static_cast<TKORImporter*>(owner)->DoProgress(message);
  } catch (...) {
    // Nothing may unwind into the library: a failing progress handler costs
    // only the progress text.
  }
}
