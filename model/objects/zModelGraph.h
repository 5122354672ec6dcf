#pragma once

// The questions the model asks of its graph: which connections start or end at
// an object, which tables lie at their other ends, which objects hang on
// another by AOID, which columns use a domain or a sequence, and the ancestors
// of a table through its relationships. The data dictionary's list keeps the
// connections indexed by parent and child ID, so each question costs what its
// answer holds, never a scan over all connections. StripSchemaName and
// GetRootDictionary live with the named objects (zNamedObject.h).
//
// "List" is an owning list, usually the data dictionary, whose top-level
// objects are searched; "out" is the caller's result list, appended to in the
// list's order (only the domain and sequence queries clear theirs first).
// "Connection" is any TKORConnection (relationships and subcategory
// connections); "relationship" is a TKORRelationshipBase.

#include "zNamedObject.h"
#include "zNamedObjectsList.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>

class TKORAttribute;
class TKORConnection;
class TKORRelationshipBase;
class TKORTable;

// ---- Lists by class -----------------------------------------------------------------

// The items of the class or a descendant. `list` is anything iterable over
// TKORNamedObject pointers (an owning list, a QList).
template <class T, class List>
void FilterByClass(const List& list, QList<T*>& out) {
  for (auto* item : list)
    if (T* typed = dynamic_cast<T*>(item)) out.append(typed);
}

// For every item, the item once for each of the classes it belongs to
// (classes are expected to be disjoint).
template <class... Classes, class List>
void FilterByClasses(const List& list, QList<TKORNamedObject*>& out) {
  for (auto* item : list)
    ((dynamic_cast<const Classes*>(item) ? out.append(item) : void()), ...);
}

// GetName of every item of the class.
template <class T, class List>
void GetNamesOfClass(const List& list, QStringList& names) {
  for (auto* item : list)
    if (const T* typed = dynamic_cast<const T*>(item)) names.append(typed->GetName());
}

// Ascending ID; equal IDs keep their order. Empty entries go last.
template <class T>
void SortObjectsByID(QList<T*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) {
    if (!a || !b) return a && !b;
    return a->ID() < b->ID();
  });
}

// ---- Connections --------------------------------------------------------------------

void GetConnectionsByParent(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out);
void GetConnectionsByChild(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out);
// Parent or child; a connection of the object with itself comes once.
void GetConnectionsOf(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out);
void GetRelationshipsByParent(int id, const TKORNamedObjectsList& list, QList<TKORRelationshipBase*>& out);
void GetRelationshipsByChild(int id, const TKORNamedObjectsList& list, QList<TKORRelationshipBase*>& out);

// For every relationship whose parent is the object: its child table (none is
// skipped).
void GetChildEntities(int id, const TKORNamedObjectsList& list, QList<TKORTable*>& out);
// The child tables of the relationships from the object, then the parent
// tables of the relationships into it; a relationship of a table with itself
// gives the table twice. Unresolved ends are skipped.
void GetRelatedEntities(int id, const TKORNamedObjectsList& list, QList<TKORTable*>& out);
// Objects not being deleted whose AOID is the ID.
void GetAttachedObjects(int id, const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out);
// Objects not being deleted that need a connection as parent (child) and have
// none in the list.
void GetObjectsWithoutParentConnection(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out);
void GetObjectsWithoutChildConnection(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out);
// Sets Visited of every connection of the list. The walks below keep their
// own marks and neither need nor touch these.
void SetConnectionsVisited(bool value, const TKORNamedObjectsList& list);

// ---- Ancestors ----------------------------------------------------------------------

// Which relationships a walk follows.
using TKORRelationshipFilter = std::function<bool(const TKORRelationshipBase& relationship)>;

// The ancestors of the table through the relationships the filter takes: for
// each such relationship into the table (by child ID, in list order) not yet
// followed, its parent table is appended and the walk goes on from there
// before the next relationship. Each relationship is followed once, so a
// cycle ends the walk (the table itself then appears among its ancestors); a
// relationship whose parent table cannot be resolved is passed over. The
// marks are the walk's own: concurrent walks never disturb each other.
void CollectAncestors(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                      const TKORRelationshipFilter& follow, QList<TKORTable*>& out);
// Through every relationship that is not non-identifying (identifying and
// subcategory ones).
void CollectIdentifyingAncestors(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                                 QList<TKORTable*>& out);
// True when the table is among its own ancestors through the relationships
// the filter takes; stops as soon as it is met.
bool IsOwnAncestor(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                   const TKORRelationshipFilter& follow);
// Every table that is its own ancestor through the relationships the filter
// takes, found in one walk over the whole list (linear in tables and
// relationships): for checks that ask it of every relationship.
QSet<const TKORTable*> GetEntitiesInCycles(const TKORNamedObjectsList& list, const TKORRelationshipFilter& follow);

// The filters of the relationship cycle tests: every relationship that is not
// non-identifying; every relationship whose two ends differ.
bool IsIdentifyingOrSubcategory(const TKORRelationshipBase& relationship);
bool JoinsTwoObjects(const TKORRelationshipBase& relationship);

// ---- Domains and sequences ----------------------------------------------------------

// Clear out, then the columns whose domain (GetDomainID) or sequence
// (GetSequenceID) is the ID, table by table in list order, each table's columns
// in order.
void GetAttributesUsingDomain(int domainID, const TKORNamedObjectsList& dictionary, QList<TKORAttribute*>& out);
void GetAttributesUsingSequence(int sequenceID, const TKORNamedObjectsList& dictionary, QList<TKORAttribute*>& out);
