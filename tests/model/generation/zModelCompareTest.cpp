/*
 * Tests of the comparison of two models, which marks on both sides what was added, removed or
 * changed. The fixture holds the old model; the new one is a copy that a test alters before
 * calling MarkDifferences on it with the old model as argument. The first test turns the marks of
 * both sides into text lines and compares them with those listed for each change; the second
 * checks that comparing leaves the marks of script generation alone. Both run once on the small
 * model and once with many tables added, which must go into the old model before it is copied, so
 * that both sides have them.
 */
#include "zDataDictionary.h"

#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zGenerationFixture.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::TFixtureTarget;
using TestSupport::TGenerationModel;

namespace {

// Every comparison mark of the dictionary, its objects and their children, as
// "<side> <name> <mark>" lines in list order.
void CollectMarks(const TKORDataDictionary& dictionary, const QString& side, QStringList& lines) {
  // The list holds children as well as top-level objects, so a mark that wrongly lands on a column
  // or an index shows up as an extra line.
  QList<TKORNamedObject*> objects;
  dictionary.GetAllObjects(objects);
  for (const TKORNamedObject* object : std::as_const(objects)) {
    const auto* marked = dynamic_cast<const TKORDatabaseObject*>(object);
    // Objects of other kinds have no comparison marks to read.
    if (!marked) continue;
    const QString prefix = side + u' ' + object->GetName() + u' ';
    // The marks are tested one by one and not as alternatives, so an object with two marks gives
    // two lines.
    if (marked->ChangedMark()) lines.append(prefix + "changed");
    if (marked->RemovedMark()) lines.append(prefix + "removed");
    if (marked->AddedMark()) lines.append(prefix + "added");
    if (marked->MovedMark()) lines.append(prefix + "moved");
    if (marked->InsertedBeforeMark()) lines.append(prefix + "inserted before");
  }
}

// Finds a child by name and type and throws when there is none, because either a wrong name or a
// wrong type ends as a null pointer. A mistyped name in a case thus fails at once and is not
// dereferenced.
template <class T>
T* Child(const TKOREntity& entity, const TKORDatabaseObjectsList& list, const char* name) {
  auto* child = dynamic_cast<T*>(list.FindByName(QLatin1String(name)));
  if (!child) throw std::runtime_error("no such child");
  return child;
}

// Tables of their own that no case changes, enough for the models to be
// compared on more than one thread.
void AddUnchangedTables(TKORDataDictionary& dictionary) {
  // Gives PAD_0 to PAD_259. The second test looks up PAD_250 by name, so the count must not drop
  // below 251.
  for (int i = 0; i < 260; ++i) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("PAD_%1").arg(i));
    TGenerationModel::Column(*entity, QStringLiteral("ID"), "INTEGER", "");
  }
}

// The old model (the fixture) and the new one, a copy of it changed by each case.
class ModelCompareTest : public ::testing::Test {
protected:
  // Declared before the models, which are built for this target; the old model in turn comes
  // before the helper that fills it.
  TFixtureTarget target;
  TKORDataDictionary oldModel;
  TGenerationModel model{oldModel};
};

// Each row makes one change to the copy and lists all the marks it must leave on both sides. An
// empty list means that the change must not count as a difference.
TEST_F(ModelCompareTest, MarksFollowWhatChanged) {
  using TChange = std::function<void(TKORDataDictionary& newModel)>;
  // Looks the table up by name in the dictionary it is given, so a case reaches the copy and not
  // the old model. It finds nothing once a case has renamed the table, so the renaming must come
  // last.
  const auto orders = [](TKORDataDictionary& d) -> TKOREntity& { return *d.FindEntity(QStringLiteral("ORDERS")); };
  const auto column = [&](TKORDataDictionary& d, const char* name) {
    return Child<TKORAttribute>(orders(d), orders(d).Attributes(), name);
  };
  struct Case {
    const char* name;
    TChange change;
    QStringList marks;
  };
  // A change to a column, an index, a constraint or a trigger is marked on the table that holds
  // it, on both sides, and not on the part itself.
  const QStringList ordersChanged = {"new ORDERS changed", "old ORDERS changed"};
  const Case cases[] = {
      {"no change", [](TKORDataDictionary&) {}, {}},
      // Columns
      {"column renamed", [&](TKORDataDictionary& d) { column(d, "QTY")->SetName(QStringLiteral("AMOUNT")); },
       ordersChanged},
      {"column renamed in case only", [&](TKORDataDictionary& d) { column(d, "QTY")->SetName(QStringLiteral("Qty")); },
       ordersChanged},
      {"column added",
       [&](TKORDataDictionary& d) { TGenerationModel::Column(orders(d), QStringLiteral("NOTE"), "VARCHAR", "80"); },
       ordersChanged},
      {"column removed", [&](TKORDataDictionary& d) { orders(d).Attributes().DeleteObject(column(d, "CODE")); },
       ordersChanged},
      {"column moved", [&](TKORDataDictionary& d) { orders(d).Attributes().Move(1, 2); }, ordersChanged},
      {"column type changed", [&](TKORDataDictionary& d) { column(d, "QTY")->GetDataType().SetLength("12"); },
       ordersChanged},
      {"column not null", [&](TKORDataDictionary& d) { column(d, "CODE")->SetNotNull(true); }, ordersChanged},
      // Tables
      {"table renamed", [&](TKORDataDictionary& d) { orders(d).SetName(QStringLiteral("PURCHASES")); },
       // The foreign keys name the table they are added to.
       {"new PURCHASES changed", "old ORDERS changed", "new CUSTOMER_ORDERS changed", "old CUSTOMER_ORDERS changed",
        "new PRODUCT_ORDERS changed", "old PRODUCT_ORDERS changed"}},
      {"table added",
       [](TKORDataDictionary& d) {
         // An object found on one side only gets a single line: "added" in the new model, or
         // "removed" in the old one.
         auto* entity = d.AddNewObject<TKOREntity>(KORObjectType::Entity);
         entity->SetName(QStringLiteral("INVOICE"));
       },
       {"new INVOICE added"}},
      {"table removed",
       [](TKORDataDictionary& d) {
         // One deletion touches three objects, and only ORDERS, which exists on both sides, is
         // marked twice.
         TKOREntity* customer = d.FindEntity(QStringLiteral("CUSTOMER"));
         d.DeleteObject(customer);
       },
       // The relationship goes with it and takes its key column from ORDERS.
       {"old CUSTOMER removed", "old ORDERS changed", "new ORDERS changed", "old CUSTOMER_ORDERS removed"}},
      // Parts of a table
      {"index changed", [&](TKORDataDictionary& d) { orders(d).GetIndex(0)->SetSortOption(QStringLiteral("DESC")); },
       ordersChanged},
      {"index column's own direction",
       [&](TKORDataDictionary& d) {
         // The direction belongs to one column of the index, which is addressed by attribute ID;
         // the ID is taken from the first entry of the index.
         TKORIndex* index = orders(d).GetIndex(0);
         index->Columns().SetSortOption(index->AttributeIDs().at(0).toInt(), QStringLiteral("DESC"));
       },
       ordersChanged},
      {"index added",
       [&](TKORDataDictionary& d) {
         TKORIndex* index = orders(d).AddChild<TKORIndex>();
         index->AttributeIDs().AddAttribute(*column(d, "CODE"));
       },
       ordersChanged},
      {"table constraint changed",
       [&](TKORDataDictionary& d) { orders(d).GetTableConstraint(0)->SetValue(QStringLiteral("QTY < 10")); },
       ordersChanged},
      {"primary key renamed",
       [&](TKORDataDictionary& d) { orders(d).PKConstraint().SetNameTemplate(QStringLiteral("PK_ORD")); },
       ordersChanged},
      {"trigger changed", [&](TKORDataDictionary& d) { orders(d).GetTrigger(0)->SetCode(QStringLiteral("AS BEGIN X END")); },
       ordersChanged},
      // Relationships
      {"relationship renamed",
       [](TKORDataDictionary& d) {
         // The name of a relationship is built from its template, so the renaming goes through the
         // template.
         d.FindRelationship(QStringLiteral("PRODUCT_ORDERS"))->SetNameTemplate(QStringLiteral("ORDERED_PRODUCT"));
       },
       {"new ORDERED_PRODUCT changed", "old PRODUCT_ORDERS changed"}},
      {"relationship rule changed",
       [](TKORDataDictionary& d) {
         dynamic_cast<TKORRelationship*>(d.FindRelationship(QStringLiteral("PRODUCT_ORDERS")))
             ->SetDeleteRule(TKORReferentialAction::Cascade);
       },
       {"new PRODUCT_ORDERS changed", "old PRODUCT_ORDERS changed"}},
      {"parent table renamed",
       [](TKORDataDictionary& d) { d.FindEntity(QStringLiteral("CUSTOMER"))->SetName(QStringLiteral("CLIENT")); },
       {"new CLIENT changed", "old CUSTOMER changed", "new CUSTOMER_ORDERS changed", "old CUSTOMER_ORDERS changed"}},
      {"parent key column renamed",
       [](TKORDataDictionary& d) {
         // ORDERS stays unmarked: its foreign key column keeps its own name, and only the
         // relationship, which names the parent's column, differs.
         d.FindEntity(QStringLiteral("PRODUCT"))->GetAttribute(0)->SetName(QStringLiteral("PRODUCT_ID"));
       },
       {"new PRODUCT changed", "old PRODUCT changed", "new PRODUCT_ORDERS changed", "old PRODUCT_ORDERS changed"}},
      {"foreign key column renamed",
       [&](TKORDataDictionary& d) { column(d, "PROD_ID")->SetName(QStringLiteral("PRODUCT_REF")); },
       {"new ORDERS changed", "old ORDERS changed", "new PRODUCT_ORDERS changed", "old PRODUCT_ORDERS changed"}},
      // Other objects
      {"view code changed",
       [](TKORDataDictionary& d) { d.FindView("V_CUST")->SetCode(QStringLiteral("CREATE VIEW %viewname% AS SELECT 1")); },
       {"new V_CUST changed", "old V_CUST changed"}},
      {"view renamed with the same code", [](TKORDataDictionary& d) { d.FindView("V_CUST")->SetName("V_CLIENT"); },
       {"new V_CLIENT changed", "old V_CUST changed"}},
      {"view added",
       [](TKORDataDictionary& d) { d.AddNewObject(KORObjectType::View)->SetName(QStringLiteral("V_NEW")); },
       {"new V_NEW added"}},
      {"procedure changed",
       [](TKORDataDictionary& d) { d.FindProcedure("P_CLEAN")->SetCode(QStringLiteral("CREATE PROCEDURE P_CLEAN AS X")); },
       {"new P_CLEAN changed", "old P_CLEAN changed"}},
      {"procedure removed", [](TKORDataDictionary& d) { d.DeleteObject(d.FindProcedure("P_CLEAN")); },
       {"old P_CLEAN removed"}},
      {"sequence changed", [](TKORDataDictionary& d) { d.FindSequence("GEN_ORDERS")->SetSeed(100); },
       {"new GEN_ORDERS changed", "old GEN_ORDERS changed"}},
      {"domain changed",
       [](TKORDataDictionary& d) { d.FindDomain("D_CODE")->SetCheckConstraint(QStringLiteral("VALUE > ''")); },
       {"new D_CODE changed", "old D_CODE changed"}},
      {"domain added",
       [](TKORDataDictionary& d) { d.AddNewObject(KORObjectType::Domain)->SetName(QStringLiteral("D_NEW")); },
       {"new D_NEW added"}},
      // What a table's statement takes from outside the table itself
      {"domain of a column renamed", [](TKORDataDictionary& d) { d.FindDomain("D_CODE")->SetName("D_KEY"); },
       {"new D_KEY changed", "old D_CODE changed", "new ORDERS changed", "old ORDERS changed"}},
      {"target's index statement changed",
       [](TKORDataDictionary& d) {
         // Nothing in the tables themselves changes here. ORDERS is marked because its index would
         // now be created by another statement.
         d.DatabaseSettings().SQLCreateIndex = QStringLiteral("CREATE INDEX %indexname% ON %tablename% (%indexcolumns%)");
       },
       ordersChanged},
      {"target's type text changed",
       [](TKORDataDictionary& d) {
         TSLDatatypes& types = *d.GetDataTypes();
         const int decimal = types.IndexOfName(QStringLiteral("DECIMAL"));
         // A copy of the definition is changed and written back under the same index. The name
         // DECIMAL stays, so the column QTY looks the same and only the type text in its statement
         // differs.
         TDefRec record = types.GetDefinition(decimal);
         record.PhysName = QStringLiteral("NUMERIC[(%L[,%P])]");
         types.SetDefinition(decimal, record);
       },
       ordersChanged},
      // A check of blanks is in force, though a project file leaves it out.
      {"check of blanks",
       [](TKORDataDictionary& d) {
         auto* key = static_cast<TKORAttribute*>(d.FindEntity(QStringLiteral("PRODUCT"))->Attributes().GetItem(0));
         key->SetCheckConstraint(QStringLiteral("  "));
       },
       {"new PRODUCT changed", "old PRODUCT changed"}},
      {"index already generated", [&](TKORDataDictionary& d) { orders(d).GetIndex(0)->SetGeneratedMark(2); },
       ordersChanged},
      // Objects are paired by ID wherever they stand in the list.
      {"tables listed in another order", [](TKORDataDictionary& d) { d.Move(0, d.Count() - 1); }, {}},
      // A damaged file may give two objects one ID: each pairs with its own kind.
      {"a view given a table's ID",
       [&](TKORDataDictionary& d) {
         TKORNamedObject* view = d.AddNewObject(KORObjectType::View);
         view->SetName(QStringLiteral("V_DUP"));
         // The view and ORDERS now share one ID. ORDERS must still be paired with the old ORDERS
         // and stay unmarked, while the view counts as new.
         view->SetID(orders(d).ID());
       },
       {"new V_DUP added"}},
      // Diagram decoration is never compared.
      {"note changed", [](TKORDataDictionary& d) { d.FindByName("NOTE")->SetName(QStringLiteral("NOTE2")); }, {}},
  };
  // The fixture alone, then with tables enough to be compared on more than one thread.
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    // The tables are added once and stay in the old model, so the small pass has to come first.
    // Being there before the copies are made, they are equal on both sides and add no marks.
    if (large) AddUnchangedTables(oldModel);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The copy is new for each case, but the old model is shared by all of them and still
      // carries the marks of the case before. The expected lists hold only if MarkDifferences
      // clears those first.
      TKORDataDictionary newModel;
      newModel.CopyFrom(oldModel);
      c.change(newModel);
      // Marks left from an earlier comparison are cleared first.
      oldModel.FindEntity(QStringLiteral("PRODUCT"))->SetMovedMark(true);
      // One leftover mark on each side, of kinds that no row expects, so either would show up if
      // it survived. PRODUCT can be found by name here because no case renames or removes it.
      newModel.FindEntity(QStringLiteral("PRODUCT"))->SetInsertedBeforeMark(true);

      // Called on the new model but writes to both: "added" goes to the new one, "removed" to the
      // old one and "changed" to each side of a pair.
      newModel.MarkDifferences(oldModel);
      QStringList marks;
      CollectMarks(newModel, QStringLiteral("new"), marks);
      CollectMarks(oldModel, QStringLiteral("old"), marks);
      // Both lists are sorted, so neither the order in a row nor the order of objects in the
      // models matters, only which marks are set.
      QStringList expected = c.marks;
      expected.sort();
      marks.sort();
      EXPECT_EQ(marks, expected) << marks.join('\n').toStdString();
    }
  }
}

// Objects are compared through the statements that would create them, and filling a statement sets
// generation marks as it goes. The comparison has to put these back, or a later generation run
// would take comments and indexes for already written.
TEST_F(ModelCompareTest, ComparingLeavesTheGenerationMarksAsTheyWere) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    if (large) AddUnchangedTables(oldModel);
    // The pass before left this mark at 1, so it is set back to give both passes the same start.
    model.orders->SetDescriptionMark(0);
    TKORDataDictionary newModel;
    newModel.CopyFrom(oldModel);
    // Table statements that carry their comment.
    const QString createTable = QStringLiteral("CREATE TABLE %tablename% (%tablecolumns%) COMMENT %tabledescription%");
    for (TKORDataDictionary* dictionary : {&oldModel, &newModel})
      dictionary->DatabaseSettings().SQLCreateTable = createTable;
    // Both dictionaries get the same statement, so the wording of the template makes no difference
    // in itself; only what fills it can.
    TKOREntity* orders = newModel.FindEntity(QStringLiteral("ORDERS"));
    // The description reaches the comparison through %tabledescription% alone, so ORDERS is marked
    // as changed only if the comment was really filled in.
    orders->SetDescription(QStringLiteral("Changed"));
    // The new model's index starts at 1 and the old one's at 0. Both must come back as they were,
    // which a plain reset to zero would not achieve.
    orders->GetIndex(0)->SetGeneratedMark(1);
    // A mark from an earlier run comes back as it was, not as a fresh one.
    model.orders->SetDescriptionMark(1);
    // One of the last tables, compared aside.
    TKOREntity* late = large ? newModel.FindEntity(QStringLiteral("PAD_250")) : nullptr;
    // PAD_250 exists only in the large pass. It shows that marks are also restored on tables
    // compared away from the main run.
    if (late) late->SetDescription(QStringLiteral("Changed too"));

    newModel.MarkDifferences(oldModel);
    // Makes sure that the statements were in fact filled and compared; otherwise the unchanged
    // marks below would prove nothing.
    EXPECT_TRUE(orders->ChangedMark());
    EXPECT_EQ(orders->GetIndex(0)->GeneratedMark(), 1);
    EXPECT_EQ(model.index->GeneratedMark(), 0);
    // The foreign keys were filled to compare the relationships, not created.
    EXPECT_EQ(newModel.FindRelationship(QStringLiteral("CUSTOMER_ORDERS"))->FKConstraint().GeneratedMark(), 0);
    // Checked on both sides, as the foreign key of each model is filled for the comparison.
    EXPECT_EQ(model.customerOrders->FKConstraint().GeneratedMark(), 0);
    // A generation run after the comparison still writes every comment.
    EXPECT_EQ(orders->DescriptionMark(), 0);
    // ORDERS ends with 1 in the old model and 0 in the new one, each side with the value it had
    // before the call.
    EXPECT_EQ(model.orders->DescriptionMark(), 1);
    EXPECT_EQ(model.customer->DescriptionMark(), 0);
    // The pointer is null in the small pass, where there is no such table to check.
    if (late) {
      EXPECT_TRUE(late->ChangedMark());
      EXPECT_EQ(late->DescriptionMark(), 0);
    }
  }
}

}  // namespace
