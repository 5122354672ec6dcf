#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TKORAttribute;
class TKORDataDictionary;
class TKOREntity;

// One relationship the finder proposes: the parent's key columns in key order
// and the child's matching columns position by position. The columns belong to
// the dictionary, which must not change while the proposal lives.
struct TPotentialRelationship {
  QList<TKORAttribute*> parentAttributes;
  QList<TKORAttribute*> childAttributes;
  bool ticked = false;

  // The owners of the first columns; none for an empty list.
  TKOREntity* ParentEntity() const;
  TKOREntity* ChildEntity() const;
  // The column names joined by ", ".
  QString ParentText() const;
  QString ChildText() const;
};

using TPotentialRelationships = std::vector<std::unique_ptr<TPotentialRelationship>>;

// The name rule: whether the candidate column looks like a foreign key to the
// key column's table. Only a column of its table's primary key proposes, and a
// column of its own table's primary key is never proposed.
bool AttributesMatch(const TKORAttribute& key, const TKORAttribute& candidate);

// Replaces the list with the proposals for the dictionary: for each table with
// a primary key, in dictionary order, the other tables whose columns (or one of
// whose indexes) match the whole key. Equal proposals are shown once; a pair of
// tables already joined by a relationship in that direction gets none.
void FindPotentialRelationships(const TKORDataDictionary& dictionary, TPotentialRelationships& proposals);

// A new relationship for each ticked proposal, in list order, with the key
// pairs of its columns; returns how many were added. No symbols are made.
int AddCheckedRelationships(TKORDataDictionary& dictionary, const TPotentialRelationships& proposals);
