#pragma once

#include "zObjectTypes.h"

#include <QList>
#include <QString>

#include <functional>

class TKORDataDictionary;
class TKORNamedObject;

// The objects of the ticked kinds, as the naming tool visits them: the
// dictionary's objects in list order, and after each entity its attributes,
// indexes and triggers when those kinds are ticked. Constraints, text areas,
// group boxes and stamps are never among them.
QList<TKORNamedObject*> NamingToolObjects(const TKORDataDictionary& dictionary, const QList<TKORObjectType>& kinds);

// The name with every occurrence of the search text, found ignoring case,
// replaced ("ID" by "KEY": CUSTOMERID -> CUSTOMERKEY, Paid -> PaKEY).
QString ReplaceInName(const QString& name, const QString& search, const QString& replace);

// An object the naming tool renamed, with the name it had.
struct TKORRenamedObject {
  TKORNamedObject* object;
  QString oldName;
};

// Gives each object the name `newName` makes of its displayed name. Checks
// first: a name made empty, or one that a changed name makes shared by two
// objects of a kind in the same list (ignoring case), throws EKORError naming
// them, and nothing is renamed. Returns the number of names changed; the
// renamed objects with their old names are appended to `renamed` when given.
int RenameObjects(const QList<TKORNamedObject*>& objects, const std::function<QString(const QString&)>& newName,
                  QList<TKORRenamedObject>* renamed = nullptr);

// A statement of the model that still uses an old name after a rename: the
// object that holds it and the Warning that says so.
struct TKORStaleName {
  TKORNamedObject* statement;
  QString message;
};

// The statements written as SQL text (check constraints, defaults of
// columns, computed columns, index and table options, table scripts, and the
// code of triggers, views and procedures) that still name a renamed object by
// its old name, as a whole word outside literals and comments, ignoring case.
// A column's old name counts in its own table's statements, and in code that
// also names its table. One entry per statement and old name; the text is
// only read, never changed.
QList<TKORStaleName> FindStaleNames(TKORDataDictionary& dictionary, const QList<TKORRenamedObject>& renamed);
