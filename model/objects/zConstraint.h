#pragma once

#include "zAttributeIDs.h"
#include "zNamedObject.h"
#include "zNamedObjectsList.h"

#include <QLatin1String>

#include <array>
#include <utility>
#include <vector>

class TKORDataType;
class TKORDomainBase;
class TKORTable;

// The kind of rule a constraint states; stored as its number (element CONTYPE).
enum class ConstraintType : quint8 {
  Unknown = 0,
  Check = 1,
  Unique = 2,
  PrimaryKey = 3,
  ForeignKey = 4,
  NotNull = 5,
  Default = 6,
};
// "Unknown", "Check", "Unique", "Primary Key", "Foreign Key", "Not Null", "Default".
extern const std::array<QLatin1String, 7> ConstraintTypeNames;

// Whether a constraint belongs to a column or to the table (element CONLEVEL).
enum class ConstraintLevel : quint8 { Unknown = 0, ColumnConstraint = 1, TableConstraint = 2 };
// "Unknown", "Column Constraint", "Table Constraint".
extern const std::array<QLatin1String, 3> ConstraintLevelNames;

// Bounded lookups: the empty text outside the table.
QString ConstraintTypeName(int type);
QString ConstraintLevelName(int level);
// A stored number outside the enumeration reads as Unknown.
ConstraintType ConstraintTypeFromInt(int value);
ConstraintLevel ConstraintLevelFromInt(int value);

// One rule of a table or a column: a check, a uniqueness rule, a primary key, a
// foreign key, a not-null rule or a default value. A constraint always has an
// owner: an entity (its primary key and table constraints), an attribute (not
// null, default, check), a relationship (its foreign key) or a domain (check,
// default). Its name is built from its name template; it is empty when the
// target supports no name for its kind.
class TKORConstraint : public TKORDatabaseObject {
public:
  explicit TKORConstraint(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // Check: the check expression; Default: the default value; Not Null: "1"
  // when the column is not null; empty for the other kinds. No callback fires.
  const QString& Value() const { return m_value; }
  void SetValue(const QString& value) { m_value = value; }
  ConstraintLevel Level() const { return m_level; }
  void SetLevel(ConstraintLevel value) { m_level = value; }
  ConstraintType Type() const { return m_type; }
  void SetType(ConstraintType value) { m_type = value; }

  // The owner when it is a table; the column's table for a column constraint;
  // the child table for a foreign key; none for a domain's constraint.
  TKORTable* GetOwnerTable() const;
  // The columns, bound to GetOwnerTable first: every access goes through here.
  TKORAttributeIDs& GetAttributeIDs();
  const TKORAttributeIDs& GetAttributeIDs() const;
  // Replaces the items of the columns list; its binding stays.
  void SetAttributeIDItems(const QStringList& ids) { static_cast<QStringList&>(m_attributeIDs) = ids; }
  // The IDs as held, without the owner lookup of GetAttributeIDs.
  const QStringList& AttributeIDItems() const { return m_attributeIDs; }
  // The column names in the target's brackets, joined by ", ".
  QString GetBracketedAttributeNames() const;
  // Whether the target names constraints of this type and level.
  bool IsNameSupported() const;
  // The same for the given target: a walk over a whole model looks its
  // target up once.
  bool IsNameSupportedBy(const TKORDatabaseSettings* settings) const;
  // The target's template creating such a constraint inside a table statement,
  // and the one adding it to an existing table; empty without a target.
  QString GetCreateTemplate() const;
  QString GetAddTemplate() const;
  // GetAddTemplate filled for this constraint by the dictionary's template filler.
  QString GetAddScript();
  // The dictionary setting holding the default name template of the type.
  QString GetDefaultNameTemplate() const;
  // Whether the constraint is generated. A column check or default needs a
  // value, not null the value "1", a key a column; a table check and a unique
  // constraint always are. A column following a domain that has its own check
  // (default) does not generate its own.
  bool IsInForce() const;
  // The value as it goes into a statement: a column check with VALUE replaced
  // by the column name and its literals in the target's quotes; a default
  // quoted for string, date and set types, unless written as [expression].
  QString GetScriptValue() const;
  // Table checks only: the IDs of the owner table's columns whose names stand
  // in the text as whole identifiers outside string literals, in table order;
  // true when any was found. Without a table the result is emptied and the
  // answer is false; other constraints leave it untouched and answer false.
  bool GetCheckAttributes(const QString& checkText, QStringList& result) const;
  // A readable one-line form shown in lists ("UNIQUE (A, B)").
  QString GetDefinition() const;

  // The name template expanded for this constraint (its table's, column's or
  // relationship's names).
  QString GetTemplateName() const override;
  // Empty when the target supports no name for the kind; else the inherited name.
  QString GetName() const override;
  // GetName for the constraint's own target, given.
  QString GetNameFor(const TKORDatabaseSettings* settings) const;
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  PropertyState GetPropertyState(const QString& propertyName) const override;
  // "ObjectName": the name check against the constraints in force of the owner
  // table; throws EKORError for an invalid name or when no table owns the
  // constraint.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  // The owner's full name, ".", the name.
  QString GetFullName() const override;
  // ID, type name, name, definition.
  void FillRow(QStringList& cells) const override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  // The tag is the owner's choice ("CONSTRAINT", "PKCON", "NNCON", "CCON", "DEFCON").
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  // The owner when it is a column (an attribute).
  TKORAttribute* OwnerAttribute() const;
  // The domain the owner column follows, whose own check and default then
  // take the place of the column's.
  const TKORDomainBase* LinkedDomain() const;
  // The type a default value is quoted for: the owner column's or domain's.
  const TKORDataType* ValueDataType() const;
  // The name check against the constraints in force of the owner table.
  void CheckConstraintName(const QString& name, bool allowEmpty, const TKORMessageEvent& onMessage);

  // Type and level in the padding at the end of the database object.
  ConstraintLevel m_level = ConstraintLevel::Unknown;
  ConstraintType m_type = ConstraintType::Unknown;
  mutable TKORAttributeIDs m_attributeIDs;
  QString m_value;
};

// The table constraints of an entity: a constraint without a name does not
// clash with another.
class TKORConstraintsList : public TKORDatabaseObjectsList {
public:
  using TKORDatabaseObjectsList::TKORDatabaseObjectsList;

  bool IsNameUnique(const QString& name, const TKORNamedObject* except) const override;
  // The first member whose owner has the ID of the given constraint's owner,
  // with the same type and level, and then: at column level the same first
  // attribute ID, at any other level the same ID. None otherwise (also for a
  // column constraint that lists no column).
  TKORNamedObject* FindCorresponding(const TKORNamedObject* object) const override;
};

// The rule of TKORConstraintsList::IsNameUnique over any set of constraints
// (the constraints in force of a table): an empty name is unique; otherwise no
// other member has the name, ignoring case.
bool IsConstraintNameUnique(const QList<TKORConstraint*>& constraints, const QString& name,
                            const TKORNamedObject* except);

// While one lives, the name checks of the table's constraints hold each name
// against the names of the table's constraints in force read once, on the first
// check, instead of reading every name again for every constraint: for a check
// of the whole table, during which no constraint name changes. One table at a
// time on a thread; the name checks of any other table go on as before.
class TKORConstraintNameScope {
public:
  explicit TKORConstraintNameScope(TKORTable* table);
  ~TKORConstraintNameScope();
  TKORConstraintNameScope(const TKORConstraintNameScope&) = delete;
  TKORConstraintNameScope& operator=(const TKORConstraintNameScope&) = delete;

  // IsConstraintNameUnique over table->GetConstraints(), through the scope
  // when the table is the scope's.
  static bool IsNameUnique(TKORTable* table, const QString& name, const TKORNamedObject* except);

private:
  TKORTable* m_table;
  TKORConstraintNameScope* m_outer;
  bool m_read = false;
  // The folded names, sorted; each constraint with its folded name, by address.
  std::vector<QString> m_names;
  std::vector<std::pair<const TKORNamedObject*, QString>> m_byConstraint;
};

// The first constraint whose owner has the ID of the other's owner, with the
// same type and level, and then: at column level the same first attribute ID,
// at any other level the same ID. None otherwise, also for a column constraint
// that lists no column.
TKORConstraint* FindCorrespondingConstraint(const QList<TKORConstraint*>& constraints, const TKORConstraint& other);

// Replaces every "VALUE" (ignoring case) that stands as a whole word in the
// check text by the column name. Letters, digits and the underscore are word
// characters, so MAX_VALUE and VALUES stay; string literals ('...') and quoted
// identifiers ("...") are left alone.
QString ReplaceCheckValueWord(const QString& checkText, const QString& columnName);

// The string literals of a check text rewritten for a target whose literals
// are enclosed in another character than "'" (the first character of QUOTE):
// only literals change, identifiers in double quotes stay. A target quoting
// with "'", or without a QUOTE, takes the text as it stands.
QString ConvertCheckQuotes(const QString& checkText, const QString& quote);
