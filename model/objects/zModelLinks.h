#pragma once

// The parts of the model that columns and constraints call on, as small
// abstract classes: the table that holds a column (the entity), the domain a
// column may follow, the relationship that owns a foreign key constraint, and
// the services of the data dictionary. The real classes derive from them; tests
// fill them with small stand-ins.

#include "zConnection.h"
#include "zNamedObject.h"

#include <QList>
#include <QPair>

class TKORAttribute;
class TKORConstraint;
class TKORConstraintsList;
class TKORDataType;
class TKORDatabaseObjectsList;

// What a column, a constraint or an attribute-ID list needs of its table.
// TKOREntity is the table of the model.
class TKORTable : public TKORDatabaseObject {
public:
  using TKORDatabaseObject::TKORDatabaseObject;

  TKORTable* AsTable() override { return this; }

  // The columns in table order, the triggers and the table-level constraints.
  virtual TKORDatabaseObjectsList& Attributes() = 0;
  virtual const TKORDatabaseObjectsList& Attributes() const = 0;
  virtual TKORDatabaseObjectsList& Triggers() = 0;
  virtual const TKORConstraintsList& TableConstraints() const = 0;
  // The primary key: its attribute IDs are the key columns.
  virtual const TKORConstraint& PKConstraint() const = 0;

  // Adds the column's ID to the key in column order (nothing when it is in it).
  virtual void AddToPrimaryKey(TKORAttribute& attribute) = 0;
  virtual void RemoveFromPrimaryKey(TKORAttribute& attribute) = 0;
  // True when an index covers exactly these columns, in this order.
  virtual bool HasIndexOnColumns(const QList<TKORAttribute*>& attributes) const = 0;
  // A new trigger appended to Triggers, named as any new trigger (AddChild of a
  // trigger); the caller sets its code.
  virtual TKORCodeObject* AddTrigger() = 0;
  // The constraints in force of the table, a fresh list at each call: the
  // column constraints, the foreign keys, the primary key and the table
  // constraints, each with its attribute IDs rebuilt.
  virtual QList<TKORConstraint*> GetConstraints() = 0;
  // The same constraints, bound the same way and in the same order, handed to
  // `visit` one by one without a list: for runs over every table.
  virtual void ForEachConstraint(const std::function<void(TKORConstraint*)>& visit) {
    for (TKORConstraint* constraint : GetConstraints()) visit(constraint);
  }
};

// What a column takes from the domain it follows. TKORDomain is the domain of
// the model.
class TKORDomainBase : public TKORDatabaseObject {
public:
  using TKORDatabaseObject::TKORDatabaseObject;

  virtual const TKORDataType& GetDomainDataType() const = 0;
  // The check expression and the default value of the domain's own constraints.
  virtual QString GetCheckConstraint() const = 0;
  virtual QString GetDefaultValue() const = 0;
};

// A connection that carries a foreign key: key pairs that pair a parent key
// column with the child column that refers to it. TKORRelationship is the
// relationship of the model; it owns the foreign key constraint.
class TKORKeyConnection : public TKORConnection {
public:
  using TKORConnection::TKORConnection;

  // The tables at the two ends: the end objects themselves, or the tables a
  // subcategory stands for; none when missing.
  virtual TKORTable* GetParentEntity() const = 0;
  virtual TKORTable* GetChildEntity() const = 0;
  // (parent key attribute ID, foreign key attribute ID) per pair, in key order.
  virtual QList<QPair<int, int>> GetKeyPairIDs() const = 0;
  // The parent key columns' names joined by ","; bracketed: each in the
  // target's brackets.
  virtual QString GetParentKeyNames(bool bracketed) const = 0;
};

// The services of the data dictionary that columns and constraints use beyond
// TKORModelRoot. The dictionary implements both; the lookups fail soft when the
// root of an object's chain does not (GetDictionaryServices gives none).
class TKORDictionaryServices {
public:
  virtual ~TKORDictionaryServices();

  // Set while a project file of the older format is read into the dictionary.
  virtual bool OldFileFormat() const = 0;
  // The item at the 0-based index of the attribute package of that name
  // (ignoring case); none when the package or the item is missing.
  virtual const TKORNamedObject* FindPackageItem(const QString& packageName, int item) const = 0;
  // A target statement template filled for a column or a constraint by the
  // template filler bound to the dictionary's target.
  virtual QString FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const = 0;
  virtual QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const = 0;
};

// The services of the dictionary at the root of the object's owner chain.
TKORDictionaryServices* GetDictionaryServices(const TKORNamedObject* object);
