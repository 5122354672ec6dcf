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

// Gives each object the name `newName` makes of its displayed name. Checks
// first: a name made empty, or one that a changed name makes shared by two
// objects of a kind in the same list (ignoring case), throws EKORError naming
// them, and nothing is renamed. Returns the number of names changed.
int RenameObjects(const QList<TKORNamedObject*>& objects, const std::function<QString(const QString&)>& newName);
