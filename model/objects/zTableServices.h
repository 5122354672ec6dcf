#pragma once

#include "zNamedObject.h"

#include <QList>
#include <QString>

class TKOREntity;
class TKORConstraint;
class TKORIndex;
class TKORTrigger;

// What tables, indexes and triggers ask of the data dictionary beyond
// TKORModelRoot and TKORDictionaryServices (zModelLinks.h): how names are
// expanded from templates, the foreign keys that relationships place on a
// table, and the statements of the template filler bound to the target. The
// data dictionary implements it next to the other two; for an object whose
// root does not (a table outside any dictionary) the functions below answer.
class TKORTableServices {
public:
  virtual ~TKORTableServices();

  // The foreign key constraints of the relationships whose child is the table,
  // in dictionary order, only those with at least one key pair; each lists the
  // relationship's foreign key columns in pair order and is bound to the table.
  virtual QList<TKORConstraint*> GetForeignKeyConstraints(const TKOREntity& child) = 0;

  // A statement template filled for one object. The ...AndMark forms set the
  // object's GeneratedMark to 2 afterwards, so that no later statement emits it
  // again.
  virtual QString FillTable(TKOREntity& entity, const QString& statementTemplate) const = 0;
  virtual QString FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const = 0;
  virtual QString FillIndex(TKORIndex& index, const QString& statementTemplate) const = 0;
  virtual QString FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const = 0;
  virtual QString FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const = 0;
};

// The services of the dictionary at the root of the object's owner chain; none
// outside a dictionary or when the root offers none.
TKORTableServices* GetTableServices(const TKORNamedObject* object);

// Set while the dictionary at the root reads a file of the older layout.
bool IsReadingOldFileFormat(const TKORNamedObject* object);
