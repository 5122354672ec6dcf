#pragma once

#include <QString>

class TKORDataDictionary;
class TKORProject;

// "Generate database..." (`oldVersion` false: the current model) and
// "(Re)Generate old version..." (true: an archived version the user picks) on
// the active project, through the application host (zApplication.h):
//   the version is copied into a working dictionary and the generate dialog
//   collects parameters, options and objects; for the current model the
//   choices are kept in the model (the password only in memory), indexes on
//   keys are made when the model asks for it, unnamed constraints may be
//   named, and the model check must find no error (it deletes nothing);
//   missing folders and existing files are confirmed; then, under a progress
//   window with a count and Cancel, the copy prepared for generation is
//   generated on a thread of its own, so the window stays responsive while a
//   server is slow to answer. A run that succeeded may be archived as a
//   version; one that failed or was cancelled is reported with its error
//   count and log, never archived. The files produced become the project's
//   last generated files and are listed.
// Cancelling a question or the dialog ends the command without a message;
// errors of the model check or of a run that could not start are thrown.
void DoGenerateDatabase(bool oldVersion);

// "Alter database..." on the active project, through the application host:
//   the alter dialog picks the "from" version (what the database holds) and
//   the "to" version (what it shall hold) and the target's modify-database
//   parameters; when a side is the current model it gets indexes on keys if
//   asked, may have its constraints named and must pass the model check, and
//   it remembers the choices (not the password) when it is the "to" side.
//   Missing database folders and files are refused; a live alter asks the
//   user to confirm the database (a server's by its name and host); a script
//   file may be overwritten only when confirmed. The two versions, prepared
//   for generation, are then compared and the alter script written or the
//   statements run on a thread of their own under the progress window, with
//   the count of the tables altered and Cancel. A successful alter to the
//   current model is archived as a version; a failed or cancelled one is
//   reported as such with its error count, and, when it ran live, with the
//   statements the database kept and those the server refused, besides the
//   log, which lists every statement. The files produced are listed.
// The target must allow altering ("Modify database not supported for this
// target dbms." otherwise); errors before the run are thrown.
void DoAlterDatabase();

// Archives the dictionary as a new data-dictionary-only version of the
// project when the project's target allows altering databases; the new
// version's number, else empty.
QString ArchiveIfEnabled(TKORProject& project, const TKORDataDictionary& dictionary);
