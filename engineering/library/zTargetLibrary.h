#pragma once

// The import contract between the program and a target library (a shared
// library "lib<name>.so" in the program's folder that reads a database of its
// own engine into a model).
//
// The calling convention is the platform's C convention; the names are not
// mangled. Every text crosses as zero-terminated UTF-8 in a block allocated
// with malloc, and the side that receives a block frees it with free (the
// program and its libraries share one C library):
// - the program allocates the target id and the parameter text; the library
//   frees them before ImportDatabase returns;
// - the library allocates each progress text; the progress function frees it;
// - the library allocates the log and the result text and stores them in
//   *log and *result (both set to null by the program before the call); the
//   program frees them.
// No exception may cross the boundary: the library catches everything inside
// ImportDatabase, and the progress function catches everything it raises.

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

}  // extern "C"

#ifdef __cplusplus

#include <QString>

#include <functional>
#include <memory>

class TDBConnection;
class TKORNamedObject;
class TKORSettingsList;

// The name the export is looked up by.
inline constexpr char kImportDatabaseExport[] = "ImportDatabase";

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

#endif
