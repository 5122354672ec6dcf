#pragma once

#include <QString>
#include <QStringList>

class TKORProject;

// Copying entities or domains out of another project file's current version.
//
// The file is outside input: it is checked whole before anything is taken
// from it, and an insert is one paste, so a file that cannot be read throws
// (EKORFileError, EKORFormatError) and leaves the project as it was. The
// copies get new IDs and unique names. No ID of the file ever reaches the
// project's objects: links between copied objects are re-pointed to the
// copies, links to domains and sequences go by name to the project's own
// (and are dropped when it has none of that name), all others are dropped.

// The names of the entities and of the domains of the file's current version,
// in file order, each list when asked for; objects without a name are passed
// over.
void ListObjectNamesInFile(const QString& fileName, QStringList* entityNames, QStringList* domainNames);

// Inserts the entities named (those with a symbol in the file, each with it,
// onto the project's active diagram at its position of the file) and, with
// `preserveRelationships`, the relationships of the file whose two ends are
// among them and that have a connector in the file; and the domains named.
// Names are matched exactly. The inserted attributes lose their package links.
// Returns the number of objects inserted.
int InsertObjectsFromFile(TKORProject& project, const QString& fileName, const QStringList* entityNames,
                          const QStringList* domainNames, bool preserveRelationships);
