/*
 * Answers questions about the model's graph from the list's lookups by parent and child ID,
 * keeping only relationships where a caller wants those. The ancestor queries share one
 * depth-first walk that starts at an object's ID and climbs from relationship to parent table,
 * while the cycle query finds strongly connected components over the same edges. Both keep their
 * marks and stacks in local variables, so nothing on the objects has to be reset between calls.
 */
#include "zModelGraph.h"

#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zConnection.h"
#include "zModelLinks.h"
#include "zRelationshipBase.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

template <class T>
void AppendOfClass(const QList<TKORConnection*>& connections, QList<T*>& out) {
  for (TKORConnection* connection : connections)
    if (T* typed = dynamic_cast<T*>(connection)) out.append(typed);
}

QList<TKORRelationshipBase*> RelationshipsByChild(int id, const TKORNamedObjectsList& list) {
  QList<TKORRelationshipBase*> relationships;
  AppendOfClass(list.ConnectionsByChild(id), relationships);
  return relationships;
}

// The walk behind CollectAncestors and IsOwnAncestor, depth first in list
// order with a stack of its own (a chain of thousands of tables must not run
// the call stack dry). Returns true when `stop` was met.
bool WalkAncestors(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                   const TKORRelationshipFilter& follow, QList<TKORTable*>* out, const TKORTable* stop) {
  struct Frame {
    QList<TKORRelationshipBase*> into;
    qsizetype next = 0;
  };
  // Marks relationships, not tables: two relationships from A to B put A in the result twice, but
  // the relationships into A are followed only once.
  QSet<const TKORRelationshipBase*> followed;
  std::vector<Frame> stack;
  stack.push_back({RelationshipsByChild(entity.ID(), list)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.into.size()) {
      stack.pop_back();
      continue;
    }
    // Advancing next has to come before the push_back below, which may move the frames and leave
    // top dangling.
    const TKORRelationshipBase* relationship = top.into[top.next++];
    if (followed.contains(relationship) || (follow && !follow(*relationship))) continue;
    TKORTable* parent = relationship->GetParentEntity();
    if (!parent) continue;
    followed.insert(relationship);
    if (out) out->append(parent);
    // The parent is not null here, so a null stop matches nothing and the walk runs to its end.
    if (parent == stop) return true;
    stack.push_back({RelationshipsByChild(parent->ID(), list)});
  }
  return false;
}

}  // namespace

// ---- Connections --------------------------------------------------------------------

void GetConnectionsByParent(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out) {
  out.append(list.ConnectionsByParent(id));
}

void GetConnectionsByChild(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out) {
  out.append(list.ConnectionsByChild(id));
}

void GetConnectionsOf(int id, const TKORNamedObjectsList& list, QList<TKORConnection*>& out) {
  QList<TKORConnection*> connections = list.ConnectionsByParent(id);
  // A self connection is in both lookups and was already taken from the first.
  for (TKORConnection* connection : list.ConnectionsByChild(id))
    if (connection->ParentObjectID() != id) connections.append(connection);
  // The two lookups joined end to end are not in list order, so they are sorted by position; doing
  // it in a local list leaves what out already held untouched.
  std::sort(connections.begin(), connections.end(),
            [&list](const TKORConnection* a, const TKORConnection* b) { return list.IndexOf(a) < list.IndexOf(b); });
  out.append(connections);
}

void GetRelationshipsByParent(int id, const TKORNamedObjectsList& list, QList<TKORRelationshipBase*>& out) {
  AppendOfClass(list.ConnectionsByParent(id), out);
}

void GetRelationshipsByChild(int id, const TKORNamedObjectsList& list, QList<TKORRelationshipBase*>& out) {
  AppendOfClass(list.ConnectionsByChild(id), out);
}

// A child joined to the object by two relationships is appended twice.
void GetChildEntities(int id, const TKORNamedObjectsList& list, QList<TKORTable*>& out) {
  QList<TKORRelationshipBase*> relationships;
  GetRelationshipsByParent(id, list, relationships);
  for (const TKORRelationshipBase* relationship : relationships)
    if (TKORTable* child = relationship->GetChildEntity()) out.append(child);
}

void GetRelatedEntities(int id, const TKORNamedObjectsList& list, QList<TKORTable*>& out) {
  GetChildEntities(id, list, out);
  for (const TKORRelationshipBase* relationship : RelationshipsByChild(id, list))
    if (TKORTable* parent = relationship->GetParentEntity()) out.append(parent);
}

void GetAttachedObjects(int id, const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out) {
  out.append(list.AttachedObjects(id));
}

void GetObjectsWithoutParentConnection(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out) {
  out.append(list.ObjectsWithoutParentConnection());
}

void GetObjectsWithoutChildConnection(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& out) {
  out.append(list.ObjectsWithoutChildConnection());
}

void SetConnectionsVisited(bool value, const TKORNamedObjectsList& list) {
  for (TKORNamedObject* object : list)
    if (auto* connection = dynamic_cast<TKORConnection*>(object)) connection->SetVisited(value);
}

// ---- Ancestors ----------------------------------------------------------------------

void CollectAncestors(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                      const TKORRelationshipFilter& follow, QList<TKORTable*>& out) {
  WalkAncestors(list, entity, follow, &out, nullptr);
}

void CollectIdentifyingAncestors(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                                 QList<TKORTable*>& out) {
  CollectAncestors(list, entity, IsIdentifyingOrSubcategory, out);
}

bool IsOwnAncestor(const TKORNamedObjectsList& list, const TKORNamedObject& entity,
                   const TKORRelationshipFilter& follow) {
  const auto* table = dynamic_cast<const TKORTable*>(&entity);
  // An entity that is not a table gives false without a walk.
  return table && WalkAncestors(list, entity, follow, nullptr, table);
}

QSet<const TKORTable*> GetEntitiesInCycles(const TKORNamedObjectsList& list, const TKORRelationshipFilter& follow) {
  // Strongly connected components (Tarjan) over the edges child -> parent: a
  // table is its own ancestor exactly when its component holds another table
  // or it has a relationship to itself.
  struct Frame {
    const TKORTable* table;
    QList<const TKORTable*> parents;
    qsizetype next = 0;
  };
  // Tables are numbered in order as they are first met; low is the smallest number a table is
  // known to reach among the stacked ones. The component vector stacks tables whose component is
  // not finished, and onStack mirrors it for quick lookup.
  QHash<const TKORTable*, int> order;
  QHash<const TKORTable*, int> low;
  QSet<const TKORTable*> onStack;
  QSet<const TKORTable*> selfParents;
  std::vector<const TKORTable*> component;
  std::vector<Frame> frames;
  QSet<const TKORTable*> result;
  int counter = 0;

  // Numbers a table, stacks it and collects its parents up front. It must run once per table,
  // which the order.contains tests before both calls ensure. Pushing a frame may move the vector,
  // so references into frames are invalid afterwards.
  const auto open = [&](const TKORTable* table) {
    order.insert(table, counter);
    low.insert(table, counter);
    ++counter;
    component.push_back(table);
    onStack.insert(table);
    Frame frame{table, {}};
    for (const TKORRelationshipBase* relationship : RelationshipsByChild(table->ID(), list)) {
      if (follow && !follow(*relationship)) continue;
      const TKORTable* parent = relationship->GetParentEntity();
      if (!parent) continue;
      // A table that is its own parent can form a component of one, which its size alone would not
      // show as a cycle.
      if (parent == table) selfParents.insert(table);
      frame.parents.append(parent);
    }
    frames.push_back(std::move(frame));
  };

  for (const TKORNamedObject* object : list) {
    const auto* root = dynamic_cast<const TKORTable*>(object);
    if (!root || order.contains(root)) continue;
    open(root);
    while (!frames.empty()) {
      Frame& top = frames.back();
      if (top.next < top.parents.size()) {
        // An unnumbered parent is opened and handled before the rest of this table's parents. A
        // numbered one lowers low only while still stacked, since a finished component has no path
        // back to this table and would wrongly be joined to it.
        const TKORTable* parent = top.parents[top.next++];
        if (!order.contains(parent))
          open(parent);
        else if (onStack.contains(parent))
          low[top.table] = std::min(low[top.table], order[parent]);
        continue;
      }
      const TKORTable* table = top.table;
      frames.pop_back();
      // The frame below is the table that led here, so what this table reaches counts for it too.
      if (!frames.empty()) low[frames.back().table] = std::min(low[frames.back().table], low[table]);
      // A smaller low means an earlier table of the same component is still open, so this one
      // stays stacked.
      if (low[table] != order[table]) continue;
      // With edges A to B, B to C and C to B, the numbers are 0, 1 and 2. C gets low 1 and stays;
      // B closes with low 1, taking B and C as a cycle; A then closes alone with low 0 and is left
      // out.
      const auto first = std::find(component.begin(), component.end(), table);
      const bool cycle = component.end() - first > 1 || selfParents.contains(table);
      for (auto it = first; it != component.end(); ++it) {
        onStack.remove(*it);
        if (cycle) result.insert(*it);
      }
      component.erase(first, component.end());
    }
  }
  return result;
}

bool IsIdentifyingOrSubcategory(const TKORRelationshipBase& relationship) {
  return relationship.RelationshipType() != TKORRelationshipKind::NonIdentifying;
}

bool JoinsTwoObjects(const TKORRelationshipBase& relationship) {
  return relationship.ParentObjectID() != relationship.ChildObjectID();
}

// ---- Domains and sequences ----------------------------------------------------------

void GetAttributesUsingDomain(int domainID, const TKORNamedObjectsList& dictionary, QList<TKORAttribute*>& out) {
  out.clear();
  ForEachAttribute(dictionary, [&](TKORAttribute* attribute) {
    if (attribute->GetDomainID() == domainID) out.append(attribute);
  });
}

void GetAttributesUsingSequence(int sequenceID, const TKORNamedObjectsList& dictionary, QList<TKORAttribute*>& out) {
  out.clear();
  ForEachAttribute(dictionary, [&](TKORAttribute* attribute) {
    if (attribute->GetSequenceID() == sequenceID) out.append(attribute);
  });
}
