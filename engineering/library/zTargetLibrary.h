#pragma once

// The contract between the program and a target library (a shared library
// "lib<name>.so" in the program's folder that creates a database of its own
// engine from a model, and reads such a database into a model).
//
// The calling convention is the platform's C convention; the names are not
// mangled. Every text crosses as zero-terminated UTF-8 in a block allocated
// with malloc, and the side that receives a block frees it with free (the
// program and its libraries share one C library):
// - the program allocates the target id, the parameter or settings text and
//   the model text; the library frees them before the export returns;
// - the library allocates each progress text; the progress function frees it;
// - the library allocates the log and the result text and stores them in
//   *log and *result (both set to null by the program before the call); the
//   program frees them.
// - the library allocates the path of GenerateDatabase's log; the program
//   frees it.
// No exception may cross the boundary: the library catches everything inside
// its exports, and the progress function catches everything it raises.

#include <stdint.h>

extern "C" {

// Called by the library with the owner it was given and a progress text (the
// receiver frees it). Must not throw.
typedef void (*TQuintorProgressFunction)(void* owner, char* text);

// The export "ImportDatabase":
//   owner    passed back unchanged as the first argument of every progress call;
//   targetId the target id of the model to build;
//   params   the connection parameters as the XML block "DBPARAMS";
//   progress the progress function, may be null;
//   log      receives the log lines joined by CR LF, or stays null;
//   result   receives the DATADICT element text of the model, or on failure
//            the error message, or stays null.
// Returns 0 on success and -1 when the import failed; a failure always comes
// with a message in *result.
typedef int32_t (*TQuintorImportDatabase)(void* owner, char* targetId, char* params,
                                           TQuintorProgressFunction progress, char** log, char** result);

// The export "GenerateDatabase":
//   owner    never read by the library;
//   targetId the target id; the model's own target id wins over it;
//   settings the model's DDSETTINGS as the XML block "DBPARAMS", followed by
//            the element LOGFILESDIRECTORY with the folder for the log;
//   model    the DATADICT element text of the model;
//   logFile  always receives the path of the log written, or the empty text
//            when it could not be written.
// Builds the database of the model on the library's engine. Returns 0 when
// every statement succeeded and -1 when anything failed, with the reasons in
// the log.
typedef int32_t (*TQuintorGenerateDatabase)(void* owner, char* targetId, char* settings, char* model,
                                             char** logFile);

}  // extern "C"

#ifdef __cplusplus

#include <QLibrary>
#include <QString>

#include <functional>
#include <memory>

class TDBConnection;
class TKORNamedObject;
class TKORSettingsList;

// The names the exports are looked up by.
inline constexpr char kImportDatabaseExport[] = "ImportDatabase";
inline constexpr char kGenerateDatabaseExport[] = "GenerateDatabase";
// The base name of the log GenerateDatabase writes.
inline constexpr char kLibraryCreateDBLogName[] = "CreateDBLog";

// The program side: the target library of a driver name ("dbbeta.DLL" ->
// "libdbbeta.so" in the program's folder, nowhere else), loaded for one call
// and unloaded when this goes.
class TTargetLibrary {
public:
  // Checks the library (TargetLibraryCheck), loads it and looks the export up.
  // Throws EKORError "The file %1 could not be opened." for a name that is no
  // bare library name or a file that is missing, no library or damaged, and "The file %1 does not have the correct
  // format." when the export is missing (the library is unloaded then).
  TTargetLibrary(const QString& driverName, const char* exportName);
  ~TTargetLibrary();
  TTargetLibrary(const TTargetLibrary&) = delete;
  TTargetLibrary& operator=(const TTargetLibrary&) = delete;

  QFunctionPointer Function() const { return m_function; }

private:
  QLibrary m_library;
  QFunctionPointer m_function = nullptr;
};

// A malloc'd zero-terminated UTF-8 copy of the text for the other side of the
// contract; null when memory runs out.
char* QuintorAllocText(const QString& text);
// The text of a block received through the contract, which is freed; the empty
// text for null.
QString QuintorTakeText(char* block);

// "Adding <type> "<full name>"": the progress text of an object added by an
// import (its object type's term, "table" or "column").
QString ObjectAddedText(const TKORNamedObject& object);

// The body of an ImportDatabase export for a library whose engine has a
// TDBConnection class: it takes the input blocks (and frees them), builds a
// data dictionary for the target id, makes the connection with
// `makeConnection` (given the parameters read from DBPARAMS), gives it the
// target id and the parameters, connects,
// selects every table of the database, reverse engineers every kind of object
// reporting each object added through `progress`, and hands back the model
// text, or the error message with -1, and the log. Never throws.
int32_t RunLibraryImport(void* owner, char* targetId, char* params, TQuintorProgressFunction progress, char** log,
                         char** result, const std::function<std::unique_ptr<TDBConnection>(const TKORSettingsList& params)>& makeConnection);

// The body of a GenerateDatabase export: takes the input blocks (and frees
// them), loads the model for the target id (the model's own target wins),
// makes the connection with `makeConnection` (given the model's DDSETTINGS),
// builds the database live through the connection's restructure engine, saves
// its log as "CreateDBLog" in the LOGFILESDIRECTORY of the settings text and
// hands the log's path back. Returns -1 when a statement failed or anything
// was thrown (the reason is on the log), else 0. Never throws.
int32_t RunLibraryGenerate(char* targetId, char* settings, char* model, char** logFile,
                           const std::function<std::unique_ptr<TDBConnection>(const TKORSettingsList& params)>& makeConnection);

#endif
