#pragma once

#include "zNamedObject.h"

#include <QList>
#include <QString>

#include <memory>

class TKOREntity;
class TKORAttribute;
class TKORConstraint;
class TKORIndex;
class TKORTrigger;

// Fills one of the target's statement templates for one object. The template
// filler bound to the dictionary's target implements it; callers ask the
// dictionary for one (TKORDictionaryServices::CreateStatementFiller) so that the
// model classes need not know how templates are filled.
class TKORStatementFiller {
public:
  virtual ~TKORStatementFiller();

  virtual QString FillTable(TKOREntity& entity, const QString& statementTemplate) = 0;
  virtual QString FillColumn(TKORAttribute& attribute, const QString& statementTemplate) = 0;
  virtual QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) = 0;
  // Fill, then GeneratedMark := 2, so that no later statement emits it again.
  virtual QString FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) = 0;
  virtual QString FillIndex(TKORIndex& index, const QString& statementTemplate) = 0;
  virtual QString FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) = 0;
  virtual QString FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) = 0;
};

// What the tables, their columns and their children ask of the data dictionary
// beyond TKORModelRoot: how it is reading, how names are expanded from
// templates, the foreign keys that relationships place on a table, and a
// template filler. The data dictionary implements it next to TKORModelRoot; an
// object whose root does not (a table outside any dictionary) gets the answers
// of the functions below.
class TKORDictionaryServices {
public:
  virtual ~TKORDictionaryServices();

  // Set while the dictionary reads a project file of the older layout.
  virtual bool OldFileFormat() const = 0;
  // The name an object's name template gives (constraints, indexes).
  virtual QString ExpandNameTemplate(const TKORNamedObject& object, const QString& nameTemplate) const = 0;
  // The foreign key constraints of the relationships whose child is the table,
  // in dictionary order, only those with at least one key pair; each lists the
  // relationship's foreign key columns in pair order and is bound to the table.
  virtual QList<TKORConstraint*> GetForeignKeyConstraints(const TKOREntity& child) = 0;
  // A filler bound to the dictionary's target; none when there is no target.
  virtual std::unique_ptr<TKORStatementFiller> CreateStatementFiller() const = 0;
};

// The services of the dictionary at the root of the object's owner chain; none
// outside a dictionary or when the root offers none.
TKORDictionaryServices* GetDictionaryServices(const TKORNamedObject* object);

// Answers that hold outside a dictionary as well: false, the template unchanged,
// no foreign keys.
bool IsReadingOldFileFormat(const TKORNamedObject* object);
QString ExpandObjectNameTemplate(const TKORNamedObject& object, const QString& nameTemplate);
