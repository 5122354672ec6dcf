/*
 * Builds an in-memory model that column and constraint code can run against without a real
 * dictionary. The root supplies settings, data types and package items through its service
 * interfaces, and its New and Relate calls create the tables, domains, sequences and relationships
 * it owns. Objects refer to one another by ID, so an object gets its ID before it is added to a
 * list or linked. The fill methods substitute nothing: they return the template with names
 * appended, which lets a test see which template and which columns were used. Much of the state is
 * in public fields that a test sets directly before calling the code under test.
 */
#pragma once

// A small dictionary for the tests of columns and constraints: a fixture
// target (definition and data types set up in code), a table, domains,
// sequences, relationships with key pairs and attribute packages. The stand-ins
// implement only what columns and constraints call on; the real table, domain,
// relationship and dictionary classes implement the same interfaces.

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zSettingsList.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class TColumnTrigger : public TKORCodeObject {
public:
  explicit TColumnTrigger(TKOROwner* owner) : TKORCodeObject(owner) { SetObjectType(KORObjectType::Trigger); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TColumnTrigger>(owner);
  }
};

class TColumnTable : public TKORTable {
public:
  explicit TColumnTable(TKOROwner* owner)
      : TKORTable(owner), m_attributes(this), m_triggers(this), m_tableConstraints(this), m_pk(this) {
    SetObjectType(KORObjectType::Entity);
    // The key is a member and joins no list, so no list hands it an ID and a fixed one is set
    // here.
    m_pk.SetID(1);
    m_pk.SetType(ConstraintType::PrimaryKey);
    m_pk.SetLevel(ConstraintLevel::TableConstraint);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TColumnTable>(owner);
  }

  TKORDatabaseObjectsList& Attributes() override { return m_attributes; }
  const TKORDatabaseObjectsList& Attributes() const override { return m_attributes; }
  TKORDatabaseObjectsList& Triggers() override { return m_triggers; }
  const TKORConstraintsList& TableConstraints() const override { return m_tableConstraints; }
  // Overload for changing the list: a non-const table picks this one, a const table the override
  // above.
  TKORConstraintsList& TableConstraints() { return m_tableConstraints; }
  const TKORConstraint& PKConstraint() const override { return m_pk; }
  TKORConstraint& PK() { return m_pk; }

  // Adding a column that is already in the key changes nothing, so callers need not check first.
  void AddToPrimaryKey(TKORAttribute& attribute) override {
    if (!m_pk.GetAttributeIDs().ContainsAttribute(attribute)) m_pk.GetAttributeIDs().AddAttribute(attribute);
  }
  void RemoveFromPrimaryKey(TKORAttribute& attribute) override { m_pk.GetAttributeIDs().RemoveAttribute(attribute); }
  // Matches only an index with the same column IDs in the same order. With indexes holding {1, 2},
  // a query for columns 1, 2 succeeds, while 2, 1 or just 1 fails.
  bool HasIndexOnColumns(const QList<TKORAttribute*>& attributes) const override {
    QList<int> ids;
    for (const TKORAttribute* attribute : attributes) ids.append(attribute->ID());
    return indexes.contains(ids);
  }
  TKORCodeObject* AddTrigger() override {
    auto trigger = std::make_unique<TColumnTrigger>(this);
    trigger->SetID(m_triggers.NextID());
    // Built from the table's name at this moment, so a table T gives the base name Trg_T; renaming
    // the table later does not reach the trigger through this code.
    trigger->SetName(m_triggers.MakeUniqueName(QStringLiteral("Trg_") + GetName(), -1, true, trigger.get()));
    return m_triggers.Add(std::move(trigger));
  }
  // The result has a fixed order: column by column the not-null, check and default constraints,
  // then the primary key, then the table constraints. Constraints not in force are left out. The
  // call also changes state, since it rewrites the column lists of table-level checks on the way.
  // The pointers stay owned by the table and its columns.
  QList<TKORConstraint*> GetConstraints() override {
    QList<TKORConstraint*> result;
    for (TKORNamedObject* object : m_attributes) {
      auto* attribute = static_cast<TKORAttribute*>(object);
      // The IfAny getters may give null for a constraint the column doesn't have, hence the null
      // test before IsInForce.
      for (TKORConstraint* constraint : {attribute->NotNullConstraintIfAny(), attribute->CheckConstraintIfAny(),
                                         attribute->DefaultConstraintIfAny()})
        if (constraint && constraint->IsInForce()) result.append(constraint);
    }
    if (m_pk.IsInForce()) result.append(&m_pk);
    for (TKORNamedObject* object : m_tableConstraints) {
      auto* constraint = static_cast<TKORConstraint*>(object);
      if (constraint->Type() == ConstraintType::Check && constraint->Level() == ConstraintLevel::TableConstraint) {
        // A check's columns come from its expression text, so they are worked out again on each
        // call. Column IDs put into a table-level check by hand are lost here.
        QStringList ids;
        constraint->GetCheckAttributes(constraint->Value(), ids);
        // The cast selects the assignment of the QStringList base, which replaces the stored IDs
        // as a whole and touches nothing else in the derived list object.
        static_cast<QStringList&>(constraint->GetAttributeIDs()) = ids;
      }
      if (constraint->IsInForce()) result.append(constraint);
    }
    return result;
  }

  // The list takes ownership and the returned pointer is for use only. The name is taken as given,
  // with no test for duplicates.
  TKORAttribute* AddAttribute(const QString& name) {
    auto attribute = std::make_unique<TKORAttribute>(this);
    attribute->SetID(m_attributes.NextID());
    attribute->SetName(name);
    return m_attributes.Add(std::move(attribute));
  }
  TKORConstraint* AddTableConstraint(ConstraintType type, const QString& name) {
    auto constraint = std::make_unique<TKORConstraint>(this);
    constraint->SetID(m_tableConstraints.NextID());
    constraint->SetType(type);
    constraint->SetLevel(ConstraintLevel::TableConstraint);
    // The name goes in as a template, not through SetName, so it may hold placeholders such as
    // %tablename%.
    constraint->SetNameTemplate(name);
    return m_tableConstraints.Add(std::move(constraint));
  }

  // Column-ID lists of the table's indexes.
  QList<QList<int>> indexes;

private:
  TKORDatabaseObjectsList m_attributes;
  TKORDatabaseObjectsList m_triggers;
  TKORConstraintsList m_tableConstraints;
  // Held apart from m_tableConstraints, which is why GetConstraints appends it in a step of its
  // own.
  TKORConstraint m_pk;
};

class TColumnDomain : public TKORDomainBase {
public:
  explicit TColumnDomain(TKOROwner* owner) : TKORDomainBase(owner), dataType(this) {
    SetObjectType(KORObjectType::Domain);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TColumnDomain>(owner);
  }
  const TKORDataType& GetDomainDataType() const override { return dataType; }
  QString GetCheckConstraint() const override { return check; }
  QString GetDefaultValue() const override { return defaultValue; }

  TKORDataType dataType;
  QString check;
  QString defaultValue;
};

class TColumnSequence : public TKORDatabaseObject {
public:
  explicit TColumnSequence(TKOROwner* owner) : TKORDatabaseObject(owner) { SetObjectType(KORObjectType::Sequence); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TColumnSequence>(owner);
  }
};

class TColumnRelationship : public TKORKeyConnection {
public:
  explicit TColumnRelationship(TKOROwner* owner) : TKORKeyConnection(owner), foreignKey(this) {
    SetObjectType(KORObjectType::Relationship);
    foreignKey.SetID(1);
    foreignKey.SetType(ConstraintType::ForeignKey);
    foreignKey.SetLevel(ConstraintLevel::TableConstraint);
  }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TColumnRelationship>(owner);
  }
  // Gives null both when no parent object is found and when the object found is not a table;
  // GetChildEntity does the same for the child.
  TKORTable* GetParentEntity() const override { return dynamic_cast<TKORTable*>(GetParentObject()); }
  TKORTable* GetChildEntity() const override { return dynamic_cast<TKORTable*>(GetChildObject()); }
  QList<QPair<int, int>> GetKeyPairIDs() const override { return pairs; }
  // Names follow the order of the pairs. With pairs {2, 5} and {1, 6} and parent columns 1 = A and
  // 2 = B, the result is "B,A". An ID the parent doesn't have is skipped, and without a parent the
  // text is empty. The flag is ignored.
  QString GetParentKeyNames(bool) const override {
    QStringList names;
    if (const TKORTable* parent = GetParentEntity())
      for (const auto& pair : pairs)
        if (const TKORNamedObject* attribute = parent->Attributes().FindByID(pair.first))
          names.append(attribute->GetName());
    return names.join(u',');
  }

  // The first number of each pair is a column ID in the parent table.
  QList<QPair<int, int>> pairs;
  TKORConstraint foreignKey;
};

// The data dictionary stand-in. It holds its own fixture target: definition,
// data types and dictionary settings.
class TColumnRoot : public TKORModelRoot, public TKORDictionaryServices {
public:
  TColumnRoot() {
    settings.QUOTE = QStringLiteral("'");
    settings.BRACKETBEGIN = QStringLiteral("[");
    settings.BRACKETEND = QStringLiteral("]");
    settings.maxcolumnnamelength = 30;
    settings.maxconstraintnamelength = 30;
    settings.enablecolumncollate = true;
    settings.enablepkconstraintnames = true;
    settings.enableuniqueconstraintnames = true;
    settings.enablechecktableconstraintnames = true;
    settings.enablecheckcolumnconstraintnames = true;
    settings.enablenotnullconstraintnames = true;
    settings.enabledefaultconstraintnames = true;
    settings.autonumbertriggertemplate = QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%");
    settings.SQLCreateColumn = QStringLiteral("%columnname% %datatype%");
    settings.SQLAddUniqueConstraint = QStringLiteral("ALTER TABLE %tablename% ADD UNIQUE (%columns%)");
    // VARCHAR is the one type added as default. The number is the default length, 0 for the types
    // whose physical name has no length placeholder.
    AddType(QStringLiteral("VARCHAR"), QStringLiteral("String"), QStringLiteral("VARCHAR(%L)"), 50, true);
    AddType(QStringLiteral("INTEGER"), QStringLiteral("Exact Numeric"), QStringLiteral("INTEGER"), 0);
    AddType(QStringLiteral("NUMERIC"), QStringLiteral("Exact Numeric"), QStringLiteral("NUMERIC[(%L[,%P])]"), 10);
    AddType(QStringLiteral("DATE"), QStringLiteral("Date and Time"), QStringLiteral("DATE"), 0);
    AddType(QStringLiteral("BLOB"), QStringLiteral("Binary"), QStringLiteral("BLOB"), 0);
    dictionarySettings.SetValue(QStringLiteral("CCONNAMETEMPLATE"), QStringLiteral("CK_%columnname%"));
    dictionarySettings.SetValue(QStringLiteral("NOTNULLCONNAMETEMPLATE"), QStringLiteral("NN_%columnname%"));
    dictionarySettings.SetValue(QStringLiteral("DEFAULTCONNAMETEMPLATE"), QStringLiteral("DF_%columnname%"));
    dictionarySettings.SetValue(QStringLiteral("TUCONNAMETEMPLATE"), QStringLiteral("UQ_%tablename%"));
  }

  // Clearing hasTarget makes this and GetDataTypes return null, which imitates a dictionary with
  // no target chosen; the dictionary settings stay available.
  TKORDatabaseSettings* GetDatabaseSettings() const override { return hasTarget ? &settings : nullptr; }
  TSLDatatypes* GetDataTypes() const override { return hasTarget ? &dataTypes : nullptr; }
  TKORSettingsList* GetDictionarySettings() const override { return &dictionarySettings; }

  bool OldFileFormat() const override { return oldFileFormat; }
  const TKORNamedObject* FindPackageItem(const QString& packageName, int item) const override {
    // An unknown package yields an empty list, so it ends in null like an index out of range. With
    // two items, 0 and 1 are found, while -1 and 2 give null.
    const QList<TKORNamedObject*> items = packages.value(packageName.toUpper());
    return item >= 0 && item < items.size() ? items.at(item) : nullptr;
  }
  // The statement filler stand-in marks what it fills as generated, as the
  // real one does for constraints it writes into a column.
  QString FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const override {
    attribute.NotNullConstraint().SetGeneratedMark(2);
    attribute.DefaultConstraint().SetGeneratedMark(2);
    attribute.CheckConstraint().SetGeneratedMark(2);
    // The template is returned unfilled: "X" for a column ID gives "X|ID".
    return statementTemplate + u'|' + attribute.GetName();
  }
  QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const override {
    return statementTemplate + u'|' + constraint.GetAttributeIDs().GetNamesText();
  }

  // Creates an object of any model type under this root, numbers and names it, and hands it to the
  // root. The returned pointer is not the caller's to delete.
  template <class T>
  T* New(const QString& name) {
    auto object = std::make_unique<T>(this);
    object->SetID(NextID());
    object->SetName(name);
    return Add(std::move(object));
  }
  TColumnRelationship* Relate(TKORTable* parent, TKORTable* child, QList<QPair<int, int>> pairs) {
    // The name is built before New asks for an ID: with a last ID of 3 it is R4. Both tables must
    // be non-null and already have their IDs, as only the IDs are stored.
    auto* relationship = New<TColumnRelationship>(QStringLiteral("R") + QString::number(LastID() + 1));
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->pairs = std::move(pairs);
    return relationship;
  }
  // Items keep the order of the calls, and that position is the index FindPackageItem expects.
  // Upper-casing here and there makes package names case-insensitive.
  void AddPackageItem(const QString& packageName, const QString& itemName) {
    auto item = std::make_unique<TKORDatabaseObject>(nullptr);
    item->SetName(itemName);
    // The raw pointer must be taken before the next line moves the item away; moving the
    // unique_ptr leaves the object's address unchanged.
    packages[packageName.toUpper()].append(item.get());
    packageItems.push_back(std::move(item));
  }

  // Mutable because the const getters above hand out non-const pointers to these three members.
  mutable TKORDatabaseSettings settings;
  mutable TSLDatatypes dataTypes;
  mutable TKORSettingsList dictionarySettings;
  bool hasTarget = true;
  bool oldFileFormat = false;

private:
  void AddType(const QString& name, const QString& group, const QString& physName, int defLength,
               bool isDefault = false) {
    TDefRec record;
    record.ListName = name;
    record.PhysName = physName;
    record.TypeGroup = group;
    record.DefLength = defLength;
    record.IsDefault = isDefault;
    // Auto-numbering follows from the group text, so INTEGER and NUMERIC get it, and VARCHAR, DATE
    // and BLOB don't.
    record.EnableAutoNumber = group == QLatin1String("Exact Numeric");
    dataTypes.Add(record);
  }

  // Holds plain pointers for lookup by upper-case package name; packageItems below owns the
  // objects.
  QHash<QString, QList<TKORNamedObject*>> packages;
  std::vector<std::unique_ptr<TKORNamedObject>> packageItems;
};

// Collects messages as "kind:text" lines.
struct TColumnMessages {
  QStringList lines;
  // The handler captures this collector by address, so the collector must stay in place and
  // outlive every use of the handler. Both object arguments are dropped, so lines show only kind
  // and text.
  TKORMessageEvent Event() {
    return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
    };
  }
};
