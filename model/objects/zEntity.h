#pragma once

#include "zDataType.h"
#include "zIndexColumns.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zRareFields.h"

#include <QList>
#include <QString>

#include <memory>

class TKORAttribute;
class TKORIndex;
class TKORTrigger;
class TKORConstraint;
class TKORConstraintsList;
enum class ConstraintType : quint8;
enum class ConstraintLevel : quint8;

// One table of the model. It owns its columns, indexes, triggers, table
// constraints and primary key; its children report their changes through it to
// the dictionary. It keeps the primary key in column order, records which
// columns entered or left the key until the relationships have carried the
// change to the child tables, and writes and reads its whole subtree as one
// "ENT" element.
class TKOREntity : public TKORTable {
public:
  explicit TKOREntity(TKOROwner* owner);
  ~TKOREntity() override;
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& Abbreviation() const { return RareField(m_tableExtras, &TTableExtras::abbreviation); }
  // Stores a different text (exact comparison) and runs NameChanged, since
  // name templates use it; no Changed.
  void SetAbbreviation(const QString& value);
  const QString& BeginTableScript() const { return RareField(m_tableExtras, &TTableExtras::beginTableScript); }
  void SetBeginTableScript(const QString& value) { SetRareText(m_tableExtras, &TTableExtras::beginTableScript, value); }
  const QString& EndTableScript() const { return RareField(m_tableExtras, &TTableExtras::endTableScript); }
  void SetEndTableScript(const QString& value) { SetRareText(m_tableExtras, &TTableExtras::endTableScript, value); }
  const QString& TableOptions() const { return RareField(m_tableExtras, &TTableExtras::tableOptions); }
  void SetTableOptions(const QString& value) { SetRareText(m_tableExtras, &TTableExtras::tableOptions, value); }

  // The key's own index words (SQL Server's CLUSTERED, element PKTYPE) and
  // the options after its columns (element PKOPT), for the target's key
  // templates (%keytype%, %keyoptions%); empty for most keys.
  const QString& KeyType() const { return RareField(m_tableExtras, &TTableExtras::keyType); }
  void SetKeyType(const QString& value) { SetRareText(m_tableExtras, &TTableExtras::keyType, value); }
  const QString& KeyOptions() const { return RareField(m_tableExtras, &TTableExtras::keyOptions); }
  void SetKeyOptions(const QString& value) { SetRareText(m_tableExtras, &TTableExtras::keyOptions, value); }
  // The prefix lengths of the key's columns indexed by their first characters
  // (element PKPREFIX); most keys have none.
  const TKORIndexColumns& KeyColumns() const { return RareField(m_tableExtras, &TTableExtras::keyColumns); }
  TKORIndexColumns& KeyColumns() { return TableExtras().keyColumns; }

  // The primary key: a table-level primary key constraint with ID 1, in no list.
  TKORConstraint& PKConstraint() { return *m_pkConstraint; }
  const TKORConstraint& PKConstraint() const override { return *m_pkConstraint; }
  TKORDatabaseObjectsList& Attributes() override { return m_attributes; }
  const TKORDatabaseObjectsList& Attributes() const override { return m_attributes; }
  TKORDatabaseObjectsList& Indexes() { return m_indexes; }
  const TKORDatabaseObjectsList& Indexes() const { return m_indexes; }
  TKORDatabaseObjectsList& Triggers() override { return m_triggers; }
  const TKORDatabaseObjectsList& Triggers() const { return m_triggers; }
  TKORConstraintsList& TableConstraints() { return *m_tableConstraints; }
  const TKORConstraintsList& TableConstraints() const override { return *m_tableConstraints; }

  // The object at a 0-based index of its list; EKORIndexError outside the list.
  TKORAttribute* GetAttribute(int index) const;
  TKORIndex* GetIndex(int index) const;
  TKORTrigger* GetTrigger(int index) const;
  TKORConstraint* GetTableConstraint(int index) const;
  // By ID through the list's index; none when there is none.
  TKORAttribute* FindAttribute(int id) const;
  // The list that holds objects of the child's kind (attributes, indexes,
  // triggers, table constraints); none for any other object.
  TKORNamedObjectsList* GetChildList(const TKORNamedObject* child);

  // Creates a child with the next ID of its list and the name or name template
  // and codes a new child of its kind takes, appends it, hooks its change and
  // name-change callbacks to the entity, then runs Changed and ChildAdded.
  // T is TKORAttribute, TKORIndex, TKORTrigger or TKORConstraint.
  template <class T>
  T* AddChild();
  // The same by object type: Attribute, Index, Trigger, Constraint or
  // TableConstraint. Throws EKORError for any other type.
  TKORDatabaseObject* AddChildOfType(TKORObjectType objectType);
  // AddChild of a column whose name the caller knows: the column takes the
  // name (trimmed) at once, so no default name is made unique first. For
  // readers that create many columns.
  TKORAttribute* AddNamedAttribute(const QString& name, DataTypeStart typeStart = DataTypeStart::ListDefault);
  // AddChild of a trigger.
  TKORCodeObject* AddTrigger() override;
  // A table constraint of that type and level; at table level it takes the
  // dictionary's name template for its type.
  TKORConstraint* AddTableConstraint(ConstraintType type, ConstraintLevel level);
  // The same with the given name template instead (at any level): a reader
  // that knows the constraint's name spares the dictionary's template, which
  // would be expanded only to be replaced. A template that is not blank is
  // also the constraint's own name, so no default name is made unique first.
  TKORConstraint* AddTableConstraint(ConstraintType type, ConstraintLevel level, const QString& nameTemplate);
  // A new column copied from the source (of this or another table), named as
  // the source with the first free number appended, with a new ID and no
  // package link.
  TKORAttribute* CopyAttribute(const TKORAttribute& source);

  // Primary key. The key lists attribute IDs in column order.
  bool IsInPrimaryKey(int attributeID) const;
  // Appends the column to the key (nothing when it is already there), sorts
  // the key and, while tracking, records the column once.
  void AddToPrimaryKey(TKORAttribute& attribute) override;
  // Takes the column out of the key and, while tracking, records it once.
  void RemoveFromPrimaryKey(TKORAttribute& attribute) override;
  // Puts the key in column order; IDs that name no column are dropped.
  void SortPrimaryKey();
  // Drops the key's IDs that name no column, or a column twice; the order stays.
  void DropUnknownKeyColumns();
  // Empties the list, then appends the key's columns in key order.
  void GetPrimaryKeyAttributes(QList<TKORAttribute*>& attributes) const;
  // True when the key's columns stand first, in key order (an empty key is on top).
  bool IsPrimaryKeyOnTop() const;

  // Changed key columns, kept until the dictionary has propagated them to the
  // child tables. Only this table's own columns are listed, and a column leaves
  // the list before it is freed (deleted, or dropped by a cancelled edit or a
  // read), so that the propagation never meets a freed column.
  bool TrackPKChanges() const { return m_trackPKChanges; }
  // Switching on empties the list; switching off keeps it for the propagation.
  void SetTrackPKChanges(bool value);
  const QList<TKORAttribute*>& ChangedPKAttributes() const {
    return RareField(m_tableExtras, &TTableExtras::changedPKAttributes);
  }
  // For the relationships: records a foreign key column they moved into or out
  // of this table's key, whatever TrackPKChanges says and without a duplicate
  // check. Throws EKORError for a column of another table.
  void AppendChangedPKAttribute(TKORAttribute& attribute);
  void ClearChangedPKAttributes() {
    if (m_tableExtras) m_tableExtras->changedPKAttributes.clear();
  }

  // Orders the columns by the sort code, three letters "P" (key), "R"
  // (required) and "U" (unique) with the weights 4, 2 and 1 by position:
  // heaviest first, keeping the order among equal weights. The key's order
  // stays. Changed once.
  void SortAttributes(const QString& sortCode);

  // The constraints in force of the table: each column's not-null, check and
  // default constraint, the foreign keys of the relationships whose child is the
  // table, the primary key when it lists a column, then every table constraint
  // (a table check's columns rebuilt from its text). A new list each call.
  QList<TKORConstraint*> GetConstraints() override;
  void ForEachConstraint(const std::function<void(TKORConstraint*)>& visit) override;
  // The binding GetConstraints does for the table's own constraints, without
  // the list: each column constraint in force to its column, each table
  // check to the columns its text names. Foreign keys are left as they are.
  void BindConstraintColumns();

  // Indexes over exactly these columns, same count and order, appended.
  void FindIndexesByColumns(const QList<TKORAttribute*>& attributes, QList<TKORIndex*>& result) const;
  bool HasIndexOnColumns(const QList<TKORAttribute*>& attributes) const override;
  // The first index with that automatic kind serving that relationship.
  TKORIndex* FindKeyIndex(quint8 autoIndexKind, int relationshipID) const;

  // Columns whose package name is exactly the text (case-sensitive), appended.
  void GetAttributesOfPackage(const QString& packageName, QList<TKORAttribute*>& attributes) const;
  // Their names joined by ", ".
  QString GetPackageAttributeNames(const QString& packageName) const;

  // Reads the children of the element text: the triggers, indexes, columns and
  // table constraints (from their blocks), in this order, each through AddChild
  // and its own ReadContent, which sets the ID read. With keepNewIDs the
  // children keep the IDs AddChild gave them. Then the key is sorted.
  void ReadChildren(const QString& text, bool keepNewIDs);

  // Undo for an edit: SaveChildren keeps the key and the four child lists as
  // text; RestoreChildren puts them back when they changed (deleted indexes and
  // triggers are reported through ChildDeleted, the columns and table
  // constraints it frees through OnChildDeleted alone), restores the lists' last IDs
  // and empties the changed key columns with the columns they named. Both empty
  // or set ChildrenSnapshot.
  const QString& ChildrenSnapshot() const { return RareField(m_tableExtras, &TTableExtras::childrenSnapshot); }
  void ClearChildrenSnapshot() {
    if (m_tableExtras) m_tableExtras->childrenSnapshot.clear();
  }
  void SaveChildren();
  void RestoreChildren();

  // The table, its constraints, indexes and triggers as the target creates
  // them; the generation marks are left as they were. Empty without a target.
  QString GetCreateScript();
  // Example statements: 0 SELECT, 1 INSERT, 2 UPDATE; empty for any other kind.
  QString GetSqlStatement(int kind) const;

  // Fired by ChildAdded and ChildDeleted with the child.
  const TKORNotifyEvent& OnChildAdded() const { return RareField(m_tableExtras, &TTableExtras::onChildAdded); }
  void SetOnChildAdded(TKORNotifyEvent event);
  const TKORNotifyEvent& OnChildDeleted() const { return RareField(m_tableExtras, &TTableExtras::onChildDeleted); }
  void SetOnChildDeleted(TKORNotifyEvent event);

  // Children report here: a change is the entity's change; a rename fires the
  // entity's OnNameChange with the child.
  virtual void ChildChanged();
  virtual void ChildNameChanged(TKORNamedObject* child);
  void OwnedObjectChanged(TKORNamedObject* object) override;
  void OwnedObjectNameChanged(TKORNamedObject* object) override;
  void OwnedObjectDeleted(TKORNamedObject* object) override;
  // After a column, index or trigger left its list and before it is freed: a
  // column leaves the changed key columns, the indexes, the key and the table
  // constraints (a column constraint, or one left without columns, is deleted).
  virtual void ChildDeleted(TKORNamedObject* child);
  virtual void ChildAdded(TKORNamedObject* child);

  // Copies the fields, the key and a copy of every child (not hooked to this
  // entity's callbacks); children already present stay.
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Also re-keys the names of the indexes and table constraints, which
  // templates build from the table's name.
  void NameChanged() override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  // AddChildOfType; without `named` the child keeps the empty name it was made
  // with, for a reader that sets the name from the text next.
  TKORDatabaseObject* NewChild(TKORObjectType objectType, bool named);
  void HookChild(TKORNamedObject* child);
  static void BindTableCheckColumns(TKORConstraint& constraint);
  // A new table constraint of the type and level, its name template as a new
  // one has it.
  TKORConstraint* NewTableConstraint(ConstraintType type, ConstraintLevel level);
  // The key and the four child blocks as SaveChildren keeps them.
  QString ChildrenText() const;
  // Frees every column without callbacks; the changed key columns go with them.
  void FreeAllAttributes();
  void RecordPKChange(TKORAttribute& attribute);
  void ReadOldLayoutContent(const QString& text);
  void ReadOldLayoutChildren(const QString& text);
  // The key's ID, type and level forced to those of a primary key, whatever a text said.
  void FixPKConstraintKind();

  // Fields most tables never set, held apart and made on first use: the
  // texts, the undo snapshot, the changed key columns and the callbacks.
  struct TTableExtras {
    QString abbreviation;
    QString beginTableScript;
    QString endTableScript;
    QString tableOptions;
    TKORIndexColumns keyColumns;
    QString keyType;
    QString keyOptions;
    QString childrenSnapshot;
    int savedConstraintLastID = 0;
    int savedAttributeLastID = 0;
    int savedTriggerLastID = 0;
    int savedIndexLastID = 0;
    QList<TKORAttribute*> changedPKAttributes;
    TKORNotifyEvent onChildAdded;
    TKORNotifyEvent onChildDeleted;
  };
  TTableExtras& TableExtras();

  bool m_trackPKChanges = false;
  std::unique_ptr<TKORConstraint> m_pkConstraint;
  std::unique_ptr<TTableExtras> m_tableExtras;
  TKORDatabaseObjectsList m_attributes;
  TKORDatabaseObjectsList m_indexes;
  TKORDatabaseObjectsList m_triggers;
  std::unique_ptr<TKORConstraintsList> m_tableConstraints;
};

template <>
TKORAttribute* TKOREntity::AddChild<TKORAttribute>();
template <>
TKORIndex* TKOREntity::AddChild<TKORIndex>();
template <>
TKORTrigger* TKOREntity::AddChild<TKORTrigger>();
template <>
TKORConstraint* TKOREntity::AddChild<TKORConstraint>();

// Registers the entity, index and trigger classes with the class factory.
void RegisterTableClasses();
