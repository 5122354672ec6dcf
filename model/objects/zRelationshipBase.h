#pragma once

#include "zModelLinks.h"

#include <QList>

class TKORAttribute;
class TKOREntity;

// What the data dictionary asks of a relationship beyond the key connection:
// the foreign key constraint and key pairs it owns, the key synchronisation
// that key propagation runs, the mandatory-parent rule and the removal of the
// pairs when the relationship is deleted. TKORRelationship implements it.
class TKORRelationshipBase : public TKORKeyConnection {
public:
  using TKORKeyConnection::TKORKeyConnection;

  // Identifying, non-identifying or subcategory (element RELTYPE): which
  // relationships the ancestor walks and the cycle tests follow. Identifying,
  // as a new relationship is, unless the class stores another.
  virtual TKORRelationshipKind RelationshipType() const { return TKORRelationshipKind::Identifying; }
  // The foreign key constraint: type foreign key, table level, ID 1.
  virtual TKORConstraint& FKConstraint() = 0;
  // The key pairs in key order (owned).
  virtual TKORDatabaseObjectsList& Pairs() = 0;
  virtual const TKORDatabaseObjectsList& Pairs() const = 0;
  // Set by the synchronisation when it dropped a pair whose foreign key column
  // is gone; cleared when key propagation starts.
  virtual bool SyncMark() const = 0;
  virtual void SetSyncMark(bool value) = 0;

  // Carries the parent's key changes into the child: adds, removes and retypes
  // foreign key columns. Every entity whose key it changed is appended to
  // `touched` (once). True when something changed.
  virtual bool SyncKeys(QList<TKOREntity*>& touched) = 0;
  // A mandatory parent makes every foreign key column not null.
  virtual void ApplyMandatoryParent() = 0;
  // Removes every pair, last first; may delete foreign key columns of the
  // child that nothing else needs.
  virtual void RemoveAllPairs() = 0;
  // The foreign key columns in pair order; a missing one is skipped.
  virtual void GetForeignKeyAttributes(QList<TKORAttribute*>& attributes) const = 0;
};
