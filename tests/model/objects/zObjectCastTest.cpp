#include "zObjectCast.h"

#include "fixturetarget.h"
#include "zBenchModel.h"
#include "zColumnFixture.h"
#include "zDataDictionary.h"

#include <gtest/gtest.h>

using TestSupport::TFixtureTarget;

namespace {

// Every object of a model of every kind, cast to classes each of them is and
// is not, and objects of classes the quick looks do not know (a table and a trigger of a class of their own, a plain
// named object): each cast answers as dynamic_cast, and the kind is the one
// the object holds.
TEST(ObjectCast, AnswersAsTheSearchOfTheClassTreeForEveryClass) {
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  GenerateBenchModel(dictionary, 40);
  for (const TKORObjectType type : {KORObjectType::TextArea, KORObjectType::SubCategory, KORObjectType::Domain,
                                    KORObjectType::Groupbox, KORObjectType::Sequence, KORObjectType::Stamp,
                                    KORObjectType::Procedure, KORObjectType::View})
    ASSERT_NE(dictionary.AddNewObject(type), nullptr) << type;
  TColumnTable table(nullptr);
  TColumnTrigger trigger(&table);
  TKORNamedObject plain(nullptr);

  QList<TKORNamedObject*> objects = {nullptr, &table, &trigger, &plain};
  dictionary.ForEachObject([&objects](TKORNamedObject* object) { objects.append(object); });
  QSet<TKORObjectType> kinds;
  for (TKORNamedObject* object : std::as_const(objects)) {
    SCOPED_TRACE(object ? typeid(*object).name() : "none");
    const TKORNamedObject* constObject = object;
    auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
    EXPECT_EQ(AsDatabaseObject(object), databaseObject);
    EXPECT_EQ(AsDatabaseObject(constObject), databaseObject);
    EXPECT_EQ(ObjectTypeOf(object), databaseObject ? databaseObject->ObjectType() : KORObjectType::None);
    EXPECT_EQ(ModelCast<TKORRelationshipBase>(object), dynamic_cast<TKORRelationshipBase*>(object));
    EXPECT_EQ(ModelCast<TKORConnection>(constObject), dynamic_cast<const TKORConnection*>(object));
    EXPECT_EQ(ModelCast<TKORTable>(constObject), dynamic_cast<const TKORTable*>(object));
    EXPECT_EQ(ModelCast<TKORAttribute>(object), dynamic_cast<TKORAttribute*>(object));
    EXPECT_EQ(ModelCast<TKORCodeObject>(object), dynamic_cast<TKORCodeObject*>(object));
    EXPECT_EQ(ModelCast<TKORDomain>(object), dynamic_cast<TKORDomain*>(object));
    if (!object) continue;
    kinds.insert(ObjectTypeOf(object));
    // An assignment's source of the class of the object assigned to, of
    // another class, and of a class of its own.
    for (const TKORNamedObject* source : {constObject, static_cast<const TKORNamedObject*>(&plain),
                                          static_cast<const TKORNamedObject*>(&table)}) {
      EXPECT_EQ(SourceOfClass(*source, *object), dynamic_cast<const TKORNamedObject*>(source));
      if (databaseObject)
        EXPECT_EQ(SourceOfClass<TKORDatabaseObject>(*source, *databaseObject),
                  dynamic_cast<const TKORDatabaseObject*>(source));
      if (const auto* entity = dynamic_cast<const TKOREntity*>(object))
        EXPECT_EQ(SourceOfClass(*source, *entity), dynamic_cast<const TKOREntity*>(source));
    }
  }
  // The model held every kind the quick looks know, and others.
  for (const TKORObjectType type : {KORObjectType::Entity, KORObjectType::Attribute, KORObjectType::Index,
                                    KORObjectType::Relationship, KORObjectType::Domain, KORObjectType::View})
    EXPECT_TRUE(kinds.contains(type)) << type;
}

}  // namespace
