// A small model for the tests of relationships: a data dictionary on the
// fixture target "testsql" (its definition and data types read from its
// files), entities with columns, and relationships made the way the user
// interface makes them.

#include "fixturetarget.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zOptions.h"
#include "zRelationship.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace RelationshipFixture {

inline std::unique_ptr<TKORDataDictionary> NewDictionary() {
  auto dictionary = std::make_unique<TKORDataDictionary>();
  dictionary->SetTargetDBMS(QStringLiteral("testsql"));
  dictionary->DDSETTINGS().SetValue(QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("%parent%_%child%"));
  dictionary->DDSETTINGS().SetValue(QStringLiteral("FKCONNAMETEMPLATE"), QStringLiteral("FK_%relname%"));
  return dictionary;
}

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
    auto* relationship = root->AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(parent.ID());
    relationship->SetChildObjectID(child.ID());
    relationship->SetRelationshipType(type);
    return relationship;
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
  std::unique_ptr<TKORDataDictionary> root = NewDictionary();
};

}  // namespace RelationshipFixture
