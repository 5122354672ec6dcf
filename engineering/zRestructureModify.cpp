/*
 * Answers the alter run with fixed results, without comparing the dictionaries or changing an
 * object. ModifyDatabase and the methods for column defaults and NOT NULL return false, while
 * those for whole tables and domains return true.
 */
#include "zRestructure.h"

// The alter run: drops what the new model no longer has or has changed, alters
// changed tables and adds what is new.

bool TDBRestructure::ModifyDatabase(TKORDataDictionary* newDictionary, TKORDataDictionary* oldDictionary,
                                    bool scriptOnly) {
  // Returned without calling the step methods below, whatever scriptOnly says.
  return false;
}

void TDBRestructure::MarkMovedColumns() {}

// True is returned without reading either entity, so it does not show that a table was rebuilt.
bool TDBRestructure::RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) { return true; }

bool TDBRestructure::ModifyTable(TKOREntity& oldEntity) { return true; }

bool TDBRestructure::ModifyDomain(TKORDomain& oldDomain) { return true; }

void TDBRestructure::RecreateTableStep(TKOREntity& newEntity, TKOREntity& oldEntity) {}

void TDBRestructure::RenameObjects(const QList<TKORNamedObject*>& list) {}

void TDBRestructure::RenameObject(TKORNamedObject* object) {}

void TDBRestructure::ModifyDataTypeStep(TKORAttribute& attribute) {}

void TDBRestructure::ModifyPositionStep(TKORAttribute& attribute) {}

bool TDBRestructure::ModifyColumnSetDefault(TKORConstraint& constraint) { return false; }

bool TDBRestructure::ModifyColumnDropDefault(TKORConstraint& constraint) { return false; }

bool TDBRestructure::ModifyColumnSetNotNull(TKORConstraint& constraint) { return false; }

bool TDBRestructure::ModifyColumnDropNotNull(TKORConstraint& constraint) { return false; }
