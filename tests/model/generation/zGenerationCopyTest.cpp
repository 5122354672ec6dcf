#include "zDataDictionary.h"

#include "zBenchModel.h"
#include "zDatabaseSettings.h"
#include "zGenerationFixture.h"
#include "zSettingsList.h"
#include "zSideBySide.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using TestSupport::TFixtureTarget;
using TestSupport::TGenerationModel;

namespace {

class GenerationCopyTest : public ::testing::Test {
protected:
  // Rewrites one line of the fixture target's definition; the copy loads its
  // target from the file, as every working copy does.
  void PatchTarget(const QString& line, const QString& replacement) {
    QFile file(target.ProgramFolder() + "testsql.def");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    ASSERT_TRUE(text.contains(line)) << line.toStdString();
    text.replace(line, replacement);
    target.WriteProgramFile(QStringLiteral("testsql.def"), text.toLatin1());
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  }
  void Set(const char* key, const QString& value) { dictionary.DDSETTINGS().StoreValue(QLatin1String(key), value); }
  TIntegersList Selection(std::initializer_list<const TKORNamedObject*> objects) {
    TIntegersList ids;
    for (const TKORNamedObject* object : objects) ids.Add(object->ID());
    return ids;
  }
  static QStringList Names(const TKORNamedObjectsList& list) {
    QStringList names;
    for (const TKORNamedObject* object : list) names.append(object->GetName());
    return names;
  }
  static TKOREntity& Entity(const TKORDataDictionary& copy, const QString& name) {
    TKOREntity* entity = copy.FindEntity(name);
    if (!entity) throw std::runtime_error("no such entity in the copy");
    return *entity;
  }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TGenerationModel model{dictionary};
};

TEST_F(GenerationCopyTest, TheSourceModelIsNeverTouched) {
  Set("GlobalPrefix", QStringLiteral("T_"));
  Set("GenComments", QStringLiteral("0"));
  Set("ConvertDomains", QStringLiteral("1"));
  Set("BeginDatabaseScript", QStringLiteral("-- begin"));
  model.orders->SetBeginTableScript(QStringLiteral("-- before orders"));
  model.customer->SetName(QStringLiteral("Customer"));
  const TIntegersList selection = Selection({model.customer, model.orders});
  const QString before = dictionary.SaveToXML();
  const int count = dictionary.Count();

  const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false, &selection);
  EXPECT_NE(copy->SaveToXML(), before);
  EXPECT_EQ(dictionary.SaveToXML(), before);
  EXPECT_EQ(dictionary.Count(), count);
  EXPECT_FALSE(dictionary.Preparing());
  EXPECT_FALSE(copy->Preparing());
  EXPECT_EQ(model.customer->GetName(), "Customer");
  EXPECT_EQ(model.code->GetDomainID(), model.domain->ID());
}

TEST_F(GenerationCopyTest, NamesAreFixedBeforeThePrefixAndTheCase) {
  PatchTarget(QStringLiteral("applyprefixto=Entity;Index;View"), QStringLiteral("applyprefixto=Entity;View"));
  Set("GlobalPrefix", QStringLiteral(" T_ "));
  model.New<TKORView>(KORObjectType::View, QStringLiteral("v_lower"));

  const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false);
  QStringList entities;
  for (const TKORNamedObject* object : *copy)
    if (dynamic_cast<const TKOREntity*>(object)) entities.append(object->GetName());
  EXPECT_EQ(entities, (QStringList{"T_CUSTOMER", "T_ORDERS", "T_PRODUCT"}));
  EXPECT_NE(copy->FindView(QStringLiteral("T_V_CUST")), nullptr);
  // The target writes names in upper case.
  EXPECT_EQ(copy->FindView(QStringLiteral("T_V_LOWER"))->GetName(), "T_V_LOWER");

  TKOREntity& orders = Entity(*copy, QStringLiteral("T_ORDERS"));
  // Expanded from "IDX_%table%_%counter%" before the table got its prefix;
  // the target does not put the prefix before indexes here.
  EXPECT_EQ(Names(orders.Indexes()), QStringList{"IDX_ORDERS_1"});
  EXPECT_EQ(orders.Indexes().GetItem(0)->NameTemplate(), "IDX_ORDERS_1");
  EXPECT_EQ(Names(orders.Triggers()), QStringList{"TR_ORDERS"});
  EXPECT_NE(copy->FindSequence(QStringLiteral("GEN_ORDERS")), nullptr);
  EXPECT_EQ(orders.PKConstraint().GetName(), "PK_ORDERS");
  EXPECT_EQ(Entity(*copy, QStringLiteral("T_CUSTOMER")).PKConstraint().NameTemplate(), "PK_CUSTOMER");
  EXPECT_NE(copy->FindRelationship(QStringLiteral("CUSTOMER_ORDERS")), nullptr);
  // A column check carries its statement form.
  auto* qty = dynamic_cast<TKORAttribute*>(orders.Attributes().FindByName(QStringLiteral("QTY")));
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->GetCheckConstraint(), "QTY > 0");

  // With indexes among the prefixed kinds, the fixed name takes the prefix.
  PatchTarget(QStringLiteral("applyprefixto=Entity;View"), QStringLiteral("applyprefixto=Index;Trigger"));
  const std::unique_ptr<TKORDataDictionary> second = dictionary.PrepareForGeneration(false);
  TKOREntity& plainOrders = Entity(*second, QStringLiteral("ORDERS"));
  EXPECT_EQ(Names(plainOrders.Indexes()), QStringList{"T_IDX_ORDERS_1"});
  EXPECT_EQ(Names(plainOrders.Triggers()), QStringList{"T_TR_ORDERS"});
  EXPECT_NE(second->FindView(QStringLiteral("V_CUST")), nullptr);
}

// The target writes names in upper case: every constraint's too, however its
// template was written, whatever the mode, a selection or domains written out.
TEST_F(GenerationCopyTest, EveryConstraintNameTakesTheTargetsCase) {
  model.check->SetNameTemplate(QStringLiteral("tc_qty"));
  model.orders->PKConstraint().SetNameTemplate(QStringLiteral("pk_%table%"));
  model.customerOrders->FKConstraint().SetNameTemplate(QStringLiteral("fk_%relname%"));
  const TIntegersList selection = Selection({model.customer, model.orders, model.product});
  struct TCase {
    const char* name;
    bool modifyMode;
    const TIntegersList* selection;
    const char* convertDomains;
  };
  for (const TCase& c : {TCase{"create", false, nullptr, "0"}, TCase{"modify", true, nullptr, "0"},
                         TCase{"selection", false, &selection, "0"}, TCase{"domains", false, nullptr, "1"}}) {
    Set("ConvertDomains", QString::fromLatin1(c.convertDomains));
    const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(c.modifyMode, c.selection);
    QStringList names;
    for (TKORConstraint* constraint : Entity(*copy, QStringLiteral("ORDERS")).GetConstraints())
      if (!constraint->GetName().isEmpty()) names.append(constraint->GetName());
    for (const char* expected : {"TC_QTY", "PK_ORDERS", "FK_CUSTOMER_ORDERS"})
      EXPECT_TRUE(names.contains(QLatin1String(expected))) << c.name << ": " << names.join(u',').toStdString();
    for (const QString& name : std::as_const(names)) EXPECT_EQ(name, name.toUpper()) << c.name;
  }
}

// An index read without a name (an import found none) still needs one in
// every index statement.
TEST_F(GenerationCopyTest, UnnamedIndexesTakeANameFromTheTemplate) {
  model.orders->Indexes().GetItem(0)->SetNameTemplate(QStringLiteral("IDX_ORDERS_2"));
  for (int i = 0; i < 2; ++i) {
    TKORIndex* index = model.orders->AddChild<TKORIndex>();
    index->SetNameTemplate(QString());
    index->AttributeIDs().AddAttribute(*static_cast<TKORAttribute*>(model.orders->Attributes().GetItem(0)));
  }
  std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false);
  // The second takes a number: its own name is the first index's.
  EXPECT_EQ(Names(Entity(*copy, QStringLiteral("ORDERS")).Indexes()),
            (QStringList{"IDX_ORDERS_2", "IDX_ORDERS_2_2", "IDX_ORDERS_3"}));
  for (TKORNamedObject* index : Entity(*copy, QStringLiteral("ORDERS")).Indexes())
    EXPECT_FALSE(static_cast<TKORIndex*>(index)->GetCreateScript().contains(QStringLiteral("INDEX  ON")));

  // A model without an index name template takes the default one.
  Set("INDEXNAMETEMPLATE", QString());
  copy = dictionary.PrepareForGeneration(false);
  EXPECT_EQ(Names(Entity(*copy, QStringLiteral("ORDERS")).Indexes()),
            (QStringList{"IDX_ORDERS_2", "IDX_ORDERS_2_2", "IDX_ORDERS_3"}));
}

TEST_F(GenerationCopyTest, ASelectionLeavesOutWhatTouchesUnselectedEntities) {
  const TIntegersList selection = Selection({model.customer, model.orders});
  const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false, &selection);

  QStringList names;
  for (const TKORNamedObject* object : *copy) names.append(object->GetName());
  // Diagram decoration and the unselected PRODUCT with its relationship are gone.
  EXPECT_EQ(names, (QStringList{"D_CODE", "CUSTOMER", "ORDERS", "CUSTOMER_ORDERS", "GEN_ORDERS", "V_CUST",
                                "P_CLEAN"}));
  // The foreign key column of the relationship left out stays in the child.
  EXPECT_EQ(Names(Entity(*copy, QStringLiteral("ORDERS")).Attributes()),
            (QStringList{"ORDER_ID", "QTY", "CODE", "CUST_ID", "PROD_ID"}));

  // Kinds switched off are left out too.
  for (const char* key : {"GenViews", "GenProcedures", "GenSequences", "GenRelationships"}) Set(key, "0");
  const std::unique_ptr<TKORDataDictionary> fewer = dictionary.PrepareForGeneration(false, &selection);
  names.clear();
  for (const TKORNamedObject* object : *fewer) names.append(object->GetName());
  EXPECT_EQ(names, (QStringList{"D_CODE", "CUSTOMER", "ORDERS"}));
  EXPECT_EQ(Entity(*fewer, QStringLiteral("ORDERS")).Attributes().Count(), 5);

  // Without a selection, or when modifying, every entity stays.
  EXPECT_NE(dictionary.PrepareForGeneration(false)->FindEntity(QStringLiteral("PRODUCT")), nullptr);
  EXPECT_NE(dictionary.PrepareForGeneration(true, &selection)->FindEntity(QStringLiteral("PRODUCT")), nullptr);
}

TEST_F(GenerationCopyTest, ASubcategoryRelationshipGoesByTheEntitiesItStandsFor) {
  // CUSTOMER is the supertype of PRODUCT through the subcategory KIND.
  auto* kind = model.New<TKORSubCategory>(KORObjectType::SubCategory, QStringLiteral("KIND"));
  kind->SetAOID(model.customer->ID());
  auto* connection =
      model.New<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection, QStringLiteral("TO_KIND"));
  connection->SetParentObjectID(model.customer->ID());
  connection->SetChildObjectID(kind->ID());
  auto* isA = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  isA->SetNameTemplate(QStringLiteral("IS_A"));
  isA->SetRelationshipType(TKORRelationshipKind::SubCategory);
  isA->SetParentObjectID(kind->ID());
  isA->SetChildObjectID(model.product->ID());

  // The subcategory itself is never selected: its supertype is.
  TIntegersList selection = Selection({model.customer, model.product, model.orders});
  EXPECT_NE(dictionary.PrepareForGeneration(false, &selection)->FindRelationship(QStringLiteral("IS_A")), nullptr);
  selection = Selection({model.product, model.orders, kind});
  EXPECT_EQ(dictionary.PrepareForGeneration(false, &selection)->FindRelationship(QStringLiteral("IS_A")), nullptr);

  // A subcategory that stands for no entity: nothing to generate a key for.
  kind->SetAOID(-1);
  selection = Selection({model.customer, model.product, model.orders, kind});
  std::unique_ptr<TKORDataDictionary> copy;
  ASSERT_NO_THROW(copy = dictionary.PrepareForGeneration(false, &selection));
  EXPECT_EQ(copy->FindRelationship(QStringLiteral("IS_A")), nullptr);
  EXPECT_NE(copy->FindEntity(QStringLiteral("PRODUCT")), nullptr);
}

TEST_F(GenerationCopyTest, SelectedEntitiesLoseThePartsThatAreNotGenerated) {
  for (const char* key : {"GenIndexes", "GenTriggers", "GenConstraints"}) Set(key, "0");
  const TIntegersList selection = Selection({model.customer, model.orders, model.product});
  const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false, &selection);

  TKOREntity& orders = Entity(*copy, QStringLiteral("ORDERS"));
  EXPECT_TRUE(orders.Indexes().IsEmpty());
  EXPECT_TRUE(orders.Triggers().IsEmpty());
  EXPECT_TRUE(orders.TableConstraints().IsEmpty());
  EXPECT_TRUE(orders.PKConstraint().GetAttributeIDs().isEmpty());
  for (const TKORNamedObject* object : orders.Attributes()) {
    const auto* attribute = static_cast<const TKORAttribute*>(object);
    SCOPED_TRACE(attribute->GetName().toStdString());
    EXPECT_FALSE(attribute->IsNotNull());
    EXPECT_TRUE(attribute->GetCheckConstraint().isEmpty());
    EXPECT_FALSE(attribute->GetDataType().AutoNumber());
  }
  // No constraints: the relationships go, the columns stay.
  EXPECT_EQ(copy->RelationshipCount(), 0);
  EXPECT_EQ(orders.Attributes().Count(), 5);
}

TEST_F(GenerationCopyTest, CommentsAndScriptsFollowTheModeAndTheSettings) {
  Set("GenComments", QStringLiteral("0"));
  Set("BeginDatabaseScript", QStringLiteral("-- begin"));
  Set("EndDatabaseScript", QStringLiteral("-- end"));
  model.orders->SetBeginTableScript(QStringLiteral("-- before orders"));
  model.orders->SetEndTableScript(QStringLiteral("-- after orders"));
  model.index->SetDescription(QStringLiteral("By quantity"));

  const std::unique_ptr<TKORDataDictionary> created = dictionary.PrepareForGeneration(false);
  TKOREntity& customer = Entity(*created, QStringLiteral("CUSTOMER"));
  EXPECT_TRUE(customer.Description().isEmpty());
  EXPECT_TRUE(customer.GetAttribute(1)->Description().isEmpty());
  EXPECT_TRUE(Entity(*created, QStringLiteral("ORDERS")).GetIndex(0)->Description().isEmpty());
  // Generated scripts are wanted here.
  EXPECT_EQ(Entity(*created, QStringLiteral("ORDERS")).BeginTableScript(), "-- before orders");
  EXPECT_EQ(created->DDSETTINGS().GetValue(QStringLiteral("BeginDatabaseScript")), "-- begin");

  // Modifying keeps descriptions but never runs begin and end scripts.
  const std::unique_ptr<TKORDataDictionary> modified = dictionary.PrepareForGeneration(true);
  TKOREntity& orders = Entity(*modified, QStringLiteral("ORDERS"));
  EXPECT_EQ(Entity(*modified, QStringLiteral("CUSTOMER")).Description(), "Who orders");
  EXPECT_EQ(orders.GetIndex(0)->Description(), "By quantity");
  EXPECT_TRUE(orders.BeginTableScript().isEmpty());
  EXPECT_TRUE(orders.EndTableScript().isEmpty());
  EXPECT_TRUE(modified->DDSETTINGS().GetValue(QStringLiteral("BeginDatabaseScript")).isEmpty());
  EXPECT_TRUE(modified->DDSETTINGS().GetValue(QStringLiteral("EndDatabaseScript")).isEmpty());
}

TEST_F(GenerationCopyTest, ConvertedDomainsAreWrittenIntoTheirColumns) {
  Set("ConvertDomains", QStringLiteral("1"));
  const std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false);
  EXPECT_EQ(copy->FindDomain(QStringLiteral("D_CODE")), nullptr);
  auto* code = dynamic_cast<TKORAttribute*>(Entity(*copy, QStringLiteral("ORDERS")).Attributes().FindByName("CODE"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->GetDomainID(), -1);
  EXPECT_EQ(code->GetDataType().ListName(), "VARCHAR");
  EXPECT_EQ(code->GetDataType().Length(), "20");
  EXPECT_EQ(code->GetCheckConstraint(), "VALUE <> ''");
  EXPECT_EQ(code->CheckConstraint().GetScriptValue(), "CODE <> ''");

  // A target without domains converts them whatever the setting says.
  Set("ConvertDomains", QStringLiteral("0"));
  EXPECT_NE(dictionary.PrepareForGeneration(false)->FindDomain(QStringLiteral("D_CODE")), nullptr);
  PatchTarget(QStringLiteral("enabledomains=1"), QStringLiteral("enabledomains=0"));
  EXPECT_EQ(dictionary.PrepareForGeneration(false)->FindDomain(QStringLiteral("D_CODE")), nullptr);
}

TEST_F(GenerationCopyTest, KeyIndexesForWhatTheTargetDoesNotIndex) {
  // The fixture target indexes primary keys itself, foreign keys not.
  const int parentIndexes = model.customer->Indexes().Count();
  UpdateKeyIndexes(dictionary);
  EXPECT_EQ(model.customer->Indexes().Count(), parentIndexes);
  EXPECT_EQ(model.orders->Indexes().Count(), 3);
  // Run again: nothing more.
  UpdateKeyIndexes(dictionary);
  EXPECT_EQ(model.orders->Indexes().Count(), 3);
}

// A large model's tables are prepared on the kept threads as well: the copy,
// its statements and the messages of its preparation, in their order, are
// those of a preparation in turn. Names are lower case where the target
// writes upper case, some indexes have no name, a prefix goes before tables
// and indexes, and some columns have a type the target lacks. A creation with
// a selection, as the generation dialog asks for one, lists each table's
// constraints again once the objects left out are gone.
TEST(GenerationCopyApartTest, TablesPreparedSideBySideAsInTurn) {
  TFixtureTarget target;
  TKORDataDictionary source;
  source.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  GenerateBenchModel(source, 400);
  source.DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), QStringLiteral("t_"));
  QList<TKOREntity*> entities;
  source.GetEntities(entities);
  for (qsizetype i = 0; i < entities.size(); ++i) {
    TKOREntity* entity = entities[i];
    entity->SetName(entity->GetName().toLower());
    for (TKORNamedObject* column : entity->Attributes()) column->SetName(column->GetName().toLower());
    if (i % 3 == 0)
      for (TKORNamedObject* index : entity->Indexes()) index->SetNameTemplate(QString());
    if (i % 7 == 0)
      static_cast<TKORAttribute*>(entity->Attributes().GetItem(0))->GetDataType().SetTypeName(QStringLiteral("money8"));
  }

  struct TPrepared {
    QString model;
    QString statements;
    QStringList messages;
    qsizetype tables = 0;
  };
  // Every object but every fifth table (and what goes with it).
  TIntegersList selection;
  for (TKORNamedObject* object : source) {
    const qsizetype table = entities.indexOf(dynamic_cast<TKOREntity*>(object));
    if (table < 0 || table % 5 != 0) selection.Add(object->ID());
  }
  const auto prepare = [&source](bool modifyMode, const TIntegersList* selected, bool apart) {
    TKORDataDictionary copy;
    copy.CopyFrom(source);
    TPrepared prepared;
    copy.SetOnMessage([&prepared](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      prepared.messages.append(QString::number(int(kind)) + u' ' + (object ? object->GetName() : QString()) + u' ' +
                               text);
    });
    SetKeptThreadsInUse(apart);
    copy.PrepareCopyForGeneration(modifyMode, selected);
    SetKeptThreadsInUse(true);
    prepared.model = copy.SaveToXML();
    for (TKORNamedObject* object : copy) {
      if (auto* entity = dynamic_cast<TKOREntity*>(object)) {
        ++prepared.tables;
        prepared.statements += entity->GetCreateScript();
        for (TKORNamedObject* index : entity->Indexes())
          prepared.statements += static_cast<TKORIndex*>(index)->GetCreateScript();
      } else if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object)) {
        prepared.statements += relationship->FKConstraint().GetAddScript();
      }
    }
    return prepared;
  };
  struct TCase {
    const char* name;
    bool modifyMode;
    const TIntegersList* selected;
  };
  for (const TCase& c : {TCase{"create", false, nullptr}, TCase{"modify", true, nullptr},
                         TCase{"create a selection", false, &selection}}) {
    SCOPED_TRACE(c.name);
    const TPrepared inTurn = prepare(c.modifyMode, c.selected, false);
    const TPrepared apart = prepare(c.modifyMode, c.selected, true);
    // What the comparison rests on: names fixed, in the target's case, with the prefix.
    ASSERT_EQ(inTurn.tables < entities.size(), c.selected != nullptr) << "the selection left no table out";
    ASSERT_TRUE(inTurn.model.contains(QStringLiteral("<NAME>T_"))) << "no table took the prefix";
    ASSERT_FALSE(inTurn.messages.isEmpty()) << "no column had a type the target lacks";
    ASSERT_TRUE(inTurn.statements.contains(QStringLiteral("FOREIGN KEY"))) << inTurn.statements.left(2000).toStdString();
    EXPECT_EQ(apart.messages, inTurn.messages);
    // Where they part, if anywhere.
    const auto around = [](const QString& text, const QString& other) {
      const qsizetype at = std::mismatch(text.cbegin(), text.cend(), other.cbegin(), other.cend()).first - text.cbegin();
      return text.mid(std::max<qsizetype>(at - 80, 0), 160).toStdString();
    };
    EXPECT_TRUE(apart.statements == inTurn.statements) << around(apart.statements, inTurn.statements);
    EXPECT_TRUE(apart.model == inTurn.model) << around(apart.model, inTurn.model);
  }
}

}  // namespace
