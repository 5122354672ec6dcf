#pragma once

#include <QString>

class TTargetDatabases;

// Makes the target `id` named `name` from the target `baseID`: its definition
// and data-type files are copied into the user's definitions folder (never
// into the program's, never over an existing target's files), the copy's
// definition gets the new name, and the catalogue is rebuilt so that the new
// target is offered at once.
//
// Throws, before any file is written:
// - "Unable to create new target DBMS because there already exists a target
//   DBMS with name "<name>"." for a name the catalogue holds (ignoring case);
// - "... with ID "<id>"." when a file of the id exists in any definitions
//   folder (found without regard to case);
// - EKORNameError when the id is not a plain file name;
// - "Unable to find file "<path>"" for a missing base definition or data-type
//   file;
// - a refusal when the base's driver is not a bare file name (the program
//   would load a library by that name).
// A failure while writing removes the files made so far and throws: a
// character the definition file cannot hold with its own message, anything
// else as "Unable to save definition file(s) in the definitions directory. ...".
void CopyTargetFiles(TTargetDatabases& targets, const QString& id, const QString& name, const QString& baseID);
