#pragma once

// A small model for the tests of relationships: the fixture target "testsql"
// (its definition and data types read from its files), the dictionary
// settings, entities with columns, and relationships made the way the user
// interface makes them. The root stands in for the data dictionary with what
// relationships ask of it: the target, name expansion of the relationship
// placeholders, the foreign keys of a table, and the removal of a deleted
// relationship's pairs.

#include "fixturetarget.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zKeyPropagation.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zOptions.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zTableServices.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace RelationshipFixture {

class TRoot : public TKORModelRoot, public TKORDictionaryServices, public TKORTableServices {
public:
  TRoot() {
    settings.ID = QStringLiteral("testsql");
    settings.LoadFromFile();
    dataTypes.LoadFromFile(TSLDatatypes::FindFileForTarget(QStringLiteral("testsql")));
    ddSettings.SetValue(QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("%parent%_%child%"));
    ddSettings.SetValue(QStringLiteral("FKCONNAMETEMPLATE"), QStringLiteral("FK_%relname%"));
    ddSettings.SetValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%tablename%"));
  }
  ~TRoot() override { FreeAll(); }

  TKORDatabaseSettings* GetDatabaseSettings() const override { return &settings; }
  TSLDatatypes* GetDataTypes() const override { return &dataTypes; }
  TKORSettingsList* GetDictionarySettings() const override { return &ddSettings; }

  bool OldFileFormat() const override { return oldFileFormat; }
  const TKORNamedObject* FindPackageItem(const QString&, int) const override { return nullptr; }
  QString FillColumn(TKORAttribute& attribute, const QString&) const override { return attribute.GetName(); }
  QString FillConstraint(TKORConstraint& constraint, const QString&) const override { return constraint.GetName(); }

  // The relationship placeholders the tests use; a table's child takes its table's name.
  QString ExpandNameTemplate(const TKORNamedObject& object, const QString& nameTemplate) const override {
    QString name = nameTemplate;
    const TKORNamedObject* subject = &object;
    if (const auto* constraint = dynamic_cast<const TKORConstraint*>(&object))
      if (const auto* owner = dynamic_cast<const TKORNamedObject*>(constraint->Owner())) subject = owner;
    if (const auto* relationship = dynamic_cast<const TKORRelationship*>(subject)) {
      if (subject != &object) name.replace(QStringLiteral("%relname%"), relationship->GetName(), Qt::CaseInsensitive);
      if (const TKOREntity* parent = relationship->GetParentEntity())
        name.replace(QStringLiteral("%parent%"), parent->GetName(), Qt::CaseInsensitive);
      if (const TKOREntity* child = relationship->GetChildEntity())
        name.replace(QStringLiteral("%child%"), child->GetName(), Qt::CaseInsensitive);
    } else if (const auto* table = dynamic_cast<const TKOREntity*>(object.Owner())) {
      name.replace(QStringLiteral("%tablename%"), table->GetName(), Qt::CaseInsensitive);
    }
    return name;
  }
  QList<TKORConstraint*> GetForeignKeyConstraints(const TKOREntity& child) override {
    QList<TKORConstraint*> constraints;
    for (TKORConnection* connection : ConnectionsByChild(child.ID()))
      if (auto* relationship = dynamic_cast<TKORRelationship*>(connection); relationship && !relationship->Pairs().IsEmpty()) {
        QList<TKORAttribute*> columns;
        relationship->GetForeignKeyAttributes(columns);
        relationship->FKConstraint().GetAttributeIDs().clear();
        for (const TKORAttribute* column : columns) relationship->FKConstraint().GetAttributeIDs().AddAttribute(*column);
        constraints.append(&relationship->FKConstraint());
      }
    return constraints;
  }
  QString FillTable(TKOREntity& entity, const QString&) const override { return entity.GetName(); }
  QString FillConstraintAndMark(TKORConstraint& constraint, const QString&) const override { return constraint.GetName(); }
  QString FillIndex(TKORIndex& index, const QString&) const override { return index.GetName(); }
  QString FillIndexAndMark(TKORIndex& index, const QString&) const override { return index.GetName(); }
  QString FillTrigger(TKORTrigger&, const QString&) const override { return QString(); }

  // As the dictionary does outside the preparation of a generation copy.
  void ObjectDeleted(TKORNamedObject* object) override {
    TKORModelRoot::ObjectDeleted(object);
    if (auto* relationship = dynamic_cast<TKORRelationship*>(object)) relationship->RemoveAllPairs();
  }

  void PropagateKeys() { PropagateRelationshipKeys(*this, onMessage); }

  bool oldFileFormat = false;
  TKORMessageEvent onMessage;
  mutable TKORDatabaseSettings settings;
  mutable TSLDatatypes dataTypes;
  mutable TKORSettingsList ddSettings;
};

// Collects messages as "kind:text" lines.
struct TMessages {
  QStringList lines;
  TKORMessageEvent Event() {
    return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
    };
  }
};

class TModel : public ::testing::Test {
protected:
  void SetUp() override { Options().Reset(); }
  void TearDown() override { Options().Reset(); }

  TKOREntity* Entity(const QString& name) {
    auto entity = std::make_unique<TKOREntity>(root.get());
    entity->SetID(root->NextID());
    entity->SetName(name);
    return root->Add(std::move(entity));
  }
  // A column of the type; in the key when `key` is set.
  static TKORAttribute* Column(TKOREntity& entity, const QString& name, const QString& type = QStringLiteral("INTEGER"),
                               bool key = false) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    attribute->GetDataType().SetTypeName(type);
    attribute->GetDataType().ApplyTypeDefaults();
    if (key) attribute->SetPrimaryKey(true);
    return attribute;
  }
  static TKORAttribute* Key(TKOREntity& entity, const QString& name, const QString& type = QStringLiteral("INTEGER")) {
    return Column(entity, name, type, true);
  }
  // A relationship set up as the user interface makes one, without its keys.
  TKORRelationship* Relationship(TKOREntity& parent, TKORNamedObject& child, TKORRelationshipKind type) {
    auto relationship = std::make_unique<TKORRelationship>(root.get());
    relationship->SetID(root->NextID());
    relationship->SetNameTemplate(root->ddSettings.GetValue(QStringLiteral("RELNAMETEMPLATE")));
    relationship->FKConstraint().SetNameTemplate(root->ddSettings.GetValue(QStringLiteral("FKCONNAMETEMPLATE")));
    relationship->SetParentObjectID(parent.ID());
    relationship->SetChildObjectID(child.ID());
    relationship->SetRelationshipType(type);
    return root->Add(std::move(relationship));
  }
  // Made as the user interface does: the keys created, then propagated.
  TKORRelationship* Relate(TKOREntity& parent, TKORNamedObject& child,
                           TKORRelationshipKind type = TKORRelationshipKind::Identifying) {
    TKORRelationship* relationship = Relationship(parent, child, type);
    relationship->CreateForeignKeys();
    root->PropagateKeys();
    return relationship;
  }

  static QStringList Names(const TKOREntity& entity) {
    QStringList names;
    for (const TKORNamedObject* attribute : entity.Attributes()) names.append(attribute->GetName());
    return names;
  }
  static QStringList KeyNames(const TKOREntity& entity) {
    QList<TKORAttribute*> keys;
    entity.GetPrimaryKeyAttributes(keys);
    QStringList names;
    for (const TKORAttribute* key : keys) names.append(key->GetName());
    return names;
  }
  static TKORAttribute* Find(const TKOREntity& entity, const QString& name) {
    return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(name));
  }

  TestSupport::TFixtureTarget target;
  std::unique_ptr<TRoot> root = std::make_unique<TRoot>();
};

}  // namespace RelationshipFixture
