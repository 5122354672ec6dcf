/*
 * Carries calls between the program and its target libraries. On the program's side TTargetLibrary
 * finds, checks and loads a library and resolves one export. On the library's side
 * RunLibraryImport and RunLibraryGenerate take over the input blocks, drive a connection made by
 * the caller's factory, and turn exceptions into a return code and text. QuintorAllocText and
 * QuintorTakeText move text across the boundary as malloc'd UTF-8, each block being freed by its
 * receiver.
 */
#include "zTargetLibrary.h"

#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zLibraryCheck.h"
#include "zObjectTypes.h"
#include "zRestructure.h"
#include "zSettingsList.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TargetLibrary", text); }

// The message of whatever was thrown, for the log or the result: an
// EKORError's own text, anything else in `frame`.
QString ThrownMessage(const std::exception_ptr& thrown, const QString& frame) {
  // Rethrowing lets one function sort the exception by type for each catch (...) below. With the
  // frame "Error while importing. %1", a std::exception saying "bad" becomes "Error while
  // importing. bad".
  try {
    std::rethrow_exception(thrown);
  } catch (const EKORError& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return frame.arg(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    return frame.arg(Tr("Unknown error."));
  }
}

}  // namespace

TTargetLibrary::TTargetLibrary(const QString& driverName, const char* exportName) {
  // Serves only to turn the driver name into a file name; an empty result means the name is not
  // acceptable.
  TKORDatabaseSettings probe;
  probe.drivername = driverName;
  const QString fileName = probe.LibraryFileName();
  const QString cannotOpen = Tr("The file %1 could not be opened.").arg(driverName);
  if (fileName.isEmpty()) throw EKORError(cannotOpen);
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
  if (!QFileInfo(path).isFile()) throw EKORError(cannotOpen);
  // A damaged library would take the program down with it when loaded.
  const QString problem = TargetLibraryCheck().Problem(path);
  // The user's message stays the same for each failure to open; the particular reason travels as
  // the second argument.
  if (!problem.isEmpty()) throw EKORError(cannotOpen, problem);
  m_library.setFileName(path);
  if (!m_library.load()) throw EKORError(cannotOpen, m_library.errorString());
  m_function = m_library.resolve(exportName);
  if (!m_function) {
    // The destructor does not run when a constructor throws, so the library is unloaded here.
    m_library.unload();
    throw EKORError(Tr("The file %1 does not have the correct format.").arg(driverName));
  }
}

// The pointer from Function() is valid only while this object lives, so a call through it must
// have returned before.
TTargetLibrary::~TTargetLibrary() { m_library.unload(); }

char* QuintorAllocText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The size counts UTF-8 bytes, not characters, plus the final zero: "é" needs three bytes. It
  // has to be malloc because the other side calls free.
  auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
  if (!block) return nullptr;
  std::memcpy(block, bytes.constData(), static_cast<size_t>(bytes.size()));
  block[bytes.size()] = '\0';
  return block;
}

QString QuintorTakeText(char* block) {
  if (!block) return {};
  const QString text = QString::fromUtf8(block);
  std::free(block);
  return text;
}

QString ObjectAddedText(const TKORNamedObject& object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(&object);
  if (!databaseObject) return {};
  return QStringLiteral("Adding ") + ObjectTypeDbmsTerm(databaseObject->ObjectType()) + QStringLiteral(" \"") +
         databaseObject->GetFullName() + u'"';
}

int32_t RunLibraryImport(void* owner, char* targetId, char* params, TQuintorProgressFunction progress, char** log,
                         char** result, const std::function<std::unique_ptr<TDBConnection>(const TKORSettingsList& params)>& makeConnection) {
  // Taking all input blocks before anything can fail in the work below frees each exactly once, on
  // every way out.
  const QString id = QuintorTakeText(targetId);
  const QString paramText = QuintorTakeText(params);
  if (log) *log = nullptr;
  if (result) *result = nullptr;

  // The receiver owns the block once progress is called; when memory runs out the text is dropped.
  // Being noexcept, this never lets an exception unwind into the engine that reports an object.
  auto report = [owner, progress](const QString& text) noexcept {
    if (!progress) return;
    if (char* block = QuintorAllocText(text)) progress(owner, block);
  };

  // Lives outside the try block so that its log lines can still be read after a failure. It is
  // declared after `report`, which its callback refers to, and so is destroyed first.
  std::unique_ptr<TDBConnection> connection;
  QString resultText;
  int32_t code = 0;
  try {
    TKORSettingsList parameters;
    qsizetype position = 0;
    parameters.LoadFromXML(XmlReadElement(QStringLiteral("DBPARAMS"), position, paramText));
    connection = makeConnection(parameters);
    if (!connection) throw EKORError(Tr("The library has no connection for the target \"%1\".").arg(id));
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(id);
    connection->SetOnObjectAdded([&report](TKORNamedObject* object) {
      if (object) report(ObjectAddedText(*object));
    });
    connection->SetDBID(id);
    connection->Params().Assign(parameters);
    connection->Connect();
    QStringList tables;
    connection->GetTableNames(tables);
    connection->SelectedTables() = tables;
    TKORSettingsList options;
    for (const char* key : {"RevEngSequences", "RevEngTriggers", "RevEngProcedures", "RevEngViews",
                            "RevEngRelationships"})
      options.SetValue(QLatin1StringView(key), QStringLiteral("1"));
    connection->ReverseEngineer(&dictionary, &options);
    resultText = dictionary.SaveToXML();
  } catch (...) {
    // A late failure is a failure: an empty model must never pass for a
    // successful import.
    code = -1;
    resultText = ThrownMessage(std::current_exception(), Tr("Error while importing. %1"));
  }
  if (code != 0) report(resultText);
  try {
    if (connection && log && !connection->Lines().isEmpty())
      *log = QuintorAllocText(connection->Lines().join(QStringLiteral("\r\n")));
    // An empty text leaves *result null, as does a lack of memory.
    if (result && !resultText.isEmpty()) *result = QuintorAllocText(resultText);
  } catch (...) {
    code = -1;
  }
  return code;
}

int32_t RunLibraryGenerate(char* targetId, char* settings, char* model, char** logFile,
                           const std::function<std::unique_ptr<TDBConnection>(const TKORSettingsList& params)>& makeConnection) {
  const QString id = QuintorTakeText(targetId);
  const QString settingsText = QuintorTakeText(settings);
  const QString modelText = QuintorTakeText(model);
  if (logFile) *logFile = nullptr;

  // Until the connection has its restructure engine, a failure goes on a log
  // of its own, which is saved all the same.
  TKORLogger setupLog;
  std::unique_ptr<TDBConnection> connection;
  QString folder;
  // Failure is the starting value; only a finished build without errors sets it to 0.
  int32_t code = -1;
  try {
    qsizetype position = 0;
    // Read before the model is loaded, so a model that cannot be read still leaves its log in the
    // right folder.
    folder = XmlReadValue(QStringLiteral("LOGFILESDIRECTORY"), position, settingsText);
    TKORDataDictionary dictionary;
    // The model's own target wins: an id argument the library does not know
    // matters only for a model that names none.
    try {
      dictionary.SetTargetDBMS(id);
    } catch (const EKORError&) {
    }
    dictionary.LoadFromXML(modelText);
    // Outside the inner try on purpose: if the model names no target, an unknown id now throws to
    // the outer handler and ends the run.
    if (dictionary.GetTargetDBMS().isEmpty()) dictionary.SetTargetDBMS(id);
    connection = makeConnection(dictionary.DDSETTINGS());
    if (!connection || !connection->Restructure())
      throw EKORError(Tr("The library has no connection for the target \"%1\".").arg(dictionary.GetTargetDBMS()));
    connection->Params().Assign(dictionary.DDSETTINGS());
    connection->SetDBID(dictionary.GetTargetDBMS());
    TDBRestructure& restructure = *connection->Restructure();
    try {
      // Statements that fail are logged and the build goes on; any of them
      // makes the whole a failure.
      const bool built = restructure.BuildDatabase(&dictionary, false);
      // Both conditions count: a build that runs to its end with two failed statements still
      // returns -1.
      code = built && restructure.ErrorCount() == 0 ? 0 : -1;
    } catch (...) {
      // Goes on the engine's own log, after the entries of the statements already run, and leaves
      // setupLog empty, so that log is the one saved.
      restructure.Log(MessageKind::Error, nullptr, ThrownMessage(std::current_exception(), Tr("Error while creating the database. %1")));
    }
  } catch (...) {
    setupLog.Log(MessageKind::Error, nullptr, ThrownMessage(std::current_exception(), Tr("Error while creating the database. %1")));
  }
  try {
    // A line in setupLog means that something failed outside the build, so that log is saved even
    // if the connection already has an engine.
    const TKORLogger& log =
        connection && connection->Restructure() && setupLog.Lines().isEmpty() ? *connection->Restructure() : setupLog;
    QString path;
    const QString normal = NormalizeFolder(folder);
    if (!normal.isEmpty() && QDir().mkpath(normal)) path = log.SaveLogToFile(normal, QLatin1StringView(kLibraryCreateDBLogName));
    // Without a usable folder the path stays empty, and the caller receives an empty text instead
    // of null.
    if (logFile) *logFile = QuintorAllocText(path);
  } catch (...) {
    // An exception while saving the log makes even a successful build count as failed.
    code = -1;
  }
  return code;
}
