/*
 * Checks how templates with %placeholders% turn into names, and how names built that way keep up
 * with changes to the model. A fixture builds a small graph of tables, columns, constraints,
 * indexes and relationships; cases either expand a template directly against an object or set it
 * on the object and read GetName afterwards. Expected counters rest on the order in which the
 * fixture creates things, since they come from positions in lists. Later cases rename, move,
 * delete and insert objects and then ask the owning lists to find them by name. Both runs, with
 * and without a live memo, have to give the same results.
 */
#include "zNameTemplate.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zGraphFixture.h"
#include "zIndex.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <optional>

using GraphFixture::TRelationship;
using TableFixture::AddColumn;

namespace {

// CUSTOMER (CUS) with two indexes and three table constraints; ORDERS (ORD)
// and ORDERLINE (OL) with a column QTY; the relationships CUSTOMER-ORDERS,
// ORDERS-ORDERLINE and CUSTOMER-ORDERLINE, the last two into the same child.
// Every case runs twice: with names built whenever asked for, and with names
// remembered by a TKORNameMemo through all the changes the case makes.
class NameTemplateTest : public ::testing::TestWithParam<bool> {
protected:
  NameTemplateTest() {
    // The memo has to exist before the first object is built, so that the remembered run also
    // covers the changes made by this setup.
    if (GetParam()) memo.emplace();
    customer = root.NewEntity(QStringLiteral("CUSTOMER"));
    customer->SetAbbreviation(QStringLiteral("CUS"));
    customerID = AddColumn(*customer, QStringLiteral("ID"));
    email = AddColumn(*customer, QStringLiteral("EMAIL"));
    firstIndex = customer->AddChild<TKORIndex>();
    secondIndex = customer->AddChild<TKORIndex>();
    // Both indexes share one template, so the counter alone tells IDX_CUSTOMER_1 from
    // IDX_CUSTOMER_2.
    for (TKORIndex* index : {firstIndex, secondIndex}) index->SetNameTemplate(QStringLiteral("IDX_%table%_%counter%"));
    for (int i = 0; i < 3; ++i)
      constraints.append(customer->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint));
    // 99 is the ID of no column here, which gives a constraint whose column cannot be looked up.
    // The first constraint keeps an empty column list and the third gets a real column, so the
    // three cover no column, a lost one and a found one.
    constraints[1]->GetAttributeIDs().append(QStringLiteral("99"));
    constraints[2]->GetAttributeIDs().AddAttribute(*email);
    trigger = customer->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TRG_AUDIT"));

    orders = root.NewEntity(QStringLiteral("ORDERS"));
    orders->SetAbbreviation(QStringLiteral("ORD"));
    ordersID = AddColumn(*orders, QStringLiteral("ID"));
    orderLine = root.NewEntity(QStringLiteral("ORDERLINE"));
    orderLine->SetAbbreviation(QStringLiteral("OL"));
    // LINE goes in ahead of QTY so that QTY is the second column; the counter cases for QTY and
    // its default constraint expect 2.
    AddColumn(*orderLine, QStringLiteral("LINE"));
    qty = AddColumn(*orderLine, QStringLiteral("QTY"));

    // The order of these three calls fixes the counters: ORDERS-ORDERLINE is the first
    // relationship into ORDERLINE and CUSTOMER-ORDERLINE the second, while CUSTOMER-ORDERS is
    // alone in ORDERS. No template is passed, and later cases rely on names of the form
    // parent_child.
    customerOrders = root.Relate(customer, orders);
    ordersLines = root.Relate(orders, orderLine);
    customerLines = root.Relate(customer, orderLine);
    // The foreign key borrows the relationship's name, so a renamed table reaches it in two steps:
    // the key asks the relationship, and the relationship asks its ends.
    ordersLines->FKConstraint().SetNameTemplate(QStringLiteral("%relname%"));
  }

  // Declared ahead of root so that it is destroyed after it: members go in reverse order, and the
  // model is still torn down with the memo alive.
  std::optional<TKORNameMemo> memo;
  GraphFixture::TRoot root;
  // The pointers from here on own nothing. A case that deletes an object from its list must not
  // use the matching pointer again.
  TKOREntity* customer;
  TKOREntity* orders;
  TKOREntity* orderLine;
  TKORAttribute* customerID;
  TKORAttribute* email;
  TKORAttribute* ordersID;
  TKORAttribute* qty;
  TKORIndex* firstIndex;
  TKORIndex* secondIndex;
  QList<TKORConstraint*> constraints;
  TKORTrigger* trigger;
  TRelationship* customerOrders;
  TRelationship* ordersLines;
  TRelationship* customerLines;
};

// Which placeholders are filled depends on the object. One that the object has no value for stays
// in the result as written instead of turning into an empty string, so a wrong template remains
// visible in the name.
TEST_P(NameTemplateTest, PlaceholdersByTheClassOfTheObject) {
  TKORDatabaseObject* view = root.NewObject(KORObjectType::View, QStringLiteral("V_OPEN"));
  TKORDatabaseObject* sequence = root.NewObject(KORObjectType::Sequence, QStringLiteral("SEQ_ORDERS"));
  TKORDatabaseObject* procedure = root.NewObject(KORObjectType::Procedure, QStringLiteral("P"));
  // Where a template holds two spellings of one value, the classes differ: an index or a table
  // fills both, a relationship fills the long form and leaves the short one as text, and a foreign
  // key prefers %relname% to %relationshipname%.
  struct Case {
    const char* name;
    const TKORNamedObject* object;
    QString nameTemplate;
    QString expected;
  };
  // Counters are positions starting at 1 in the object's own list, so the second index gives 2 and
  // the third constraint 3. A primary key stands in no list and gives 0. A relationship is counted
  // among those into the same child, not in the whole dictionary: CUSTOMER-ORDERLINE was created
  // third but is the second into ORDERLINE, hence R_2. A constraint of a column takes the column's
  // position, so the default of QTY gives DF_OL_2.
  const Case cases[] = {
      {"primary key", &customer->PKConstraint(), "PK_%table%", "PK_CUSTOMER"},
      {"primary key: in no list, counter 0", &customer->PKConstraint(), "PK_%tablename%_%counter%", "PK_CUSTOMER_0"},
      {"second index", secondIndex, "IDX_%table%_%counter%", "IDX_CUSTOMER_2"},
      {"index: abbreviation", firstIndex, "I_%tableabb%_%tableabbreviation%", "I_CUS_CUS"},
      {"third table constraint", constraints[2], "TUC_%table%_%counter%", "TUC_CUSTOMER_3"},
      {"unique on one column", constraints[2], "UQ_%tableabb%_%column%_%columnname%", "UQ_CUS_EMAIL_EMAIL"},
      {"unique on no column keeps the column", constraints[0], "UQ_%column%", "UQ_%column%"},
      {"unique on a vanished column keeps it", constraints[1], "UQ_%table%_%column%", "UQ_CUSTOMER_%column%"},
      {"relationship", ordersLines, "%parent%_%child%", "ORDERS_ORDERLINE"},
      {"relationship: long forms", ordersLines, "%parenttablename%_%childtablename%", "ORDERS_ORDERLINE"},
      {"relationship: abbreviations", ordersLines, "%parentabb%%childtableabbreviation%", "ORDOL"},
      {"long form wins, short form stays", ordersLines, "%parenttablename%_%parent%", "ORDERS_%parent%"},
      {"abbreviation long form wins", ordersLines, "%parenttableabbreviation%_%parentabb%", "ORD_%parentabb%"},
      {"first relationship into a child", ordersLines, "R_%counter%", "R_1"},
      {"second relationship into it", customerLines, "R_%counter%", "R_2"},
      {"only relationship into its child", customerOrders, "R_%counter%", "R_1"},
      {"foreign key by the relationship's name", &ordersLines->FKConstraint(), "%relname%", "ORDERS_ORDERLINE"},
      {"foreign key: the long name form", &ordersLines->FKConstraint(), "FK_%relationshipname%", "FK_ORDERS_ORDERLINE"},
      {"foreign key: %relname% wins", &ordersLines->FKConstraint(), "%relname%/%relationshipname%",
       "ORDERS_ORDERLINE/%relationshipname%"},
      {"foreign key: the ends and counter", &customerLines->FKConstraint(), "FK_%child%_%parentabb%_%counter%",
       "FK_ORDERLINE_CUS_2"},
      {"check of a column", &qty->CheckConstraint(), "CC_%table%_%column%", "CC_ORDERLINE_QTY"},
      {"not null of a column", &qty->NotNullConstraint(), "NN_%column%", "NN_QTY"},
      {"default of a column: position", &qty->DefaultConstraint(), "DF_%tableabb%_%counter%", "DF_OL_2"},
      {"upper-case placeholders", &customer->PKConstraint(), "PK_%TABLE%", "PK_CUSTOMER"},
      {"mixed-case placeholders", secondIndex, "Ix_%Table%_%COUNTER%", "Ix_CUSTOMER_2"},
      {"entity", customer, "%tablename%-%table%-%tableabb%-%tableabbreviation%", "CUSTOMER-CUSTOMER-CUS-CUS"},
      {"trigger", trigger, "%triggername%_%trigger%_%table%_%tableabb%", "TRG_AUDIT_TRG_AUDIT_CUSTOMER_CUS"},
      {"attribute", qty, "%tablename%.%columnname%#%counter%", "ORDERLINE.QTY#2"},
      {"view", view, "%viewname%:%view%:%table%", "V_OPEN:V_OPEN:%table%"},
      {"sequence", sequence, "%seqname%_%counter%", "SEQ_ORDERS_%counter%"},
      {"an object without placeholders of its own", procedure, "%table%_%seqname%", "%table%_%seqname%"},
      {"braces are plain text", secondIndex, "{%tableabb%}{%counter%}", "{CUS}{2}"},
      {"no case change, no length limit", customer,
       "a_very_long_name_template_for_%table%_that_goes_well_beyond_thirty_one_characters",
       "a_very_long_name_template_for_CUSTOMER_that_goes_well_beyond_thirty_one_characters"},
      {"no placeholders", customer, "plain", "plain"},
      {"empty", customer, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandNameTemplate(*c.object, c.nameTemplate), c.expected);
    // The same input by the second route, a template object made first and expanded afterwards;
    // the two routes must not drift apart.
    EXPECT_EQ(TKORNameTemplate(c.object, c.nameTemplate).Expand(), c.expected);
  }
}

// A template is not turned into a fixed name when it is set. The renames below touch just the
// tables, yet GetName on the dependent objects has to answer with the new text, which in the
// remembered run means that a stored name may not outlive the change.
TEST_P(NameTemplateTest, NamesBuiltFromTemplatesFollowTheObjectsTheyMention) {
  ordersLines->SetNameTemplate(QStringLiteral("%parent%_%child%"));
  EXPECT_EQ(ordersLines->GetName(), QStringLiteral("ORDERS_ORDERLINE"));
  EXPECT_EQ(ordersLines->FKConstraint().GetName(), QStringLiteral("ORDERS_ORDERLINE"));
  customer->PKConstraint().SetNameTemplate(QStringLiteral("PK_%table%"));

  orders->SetName(QStringLiteral("PURCHASE"));
  EXPECT_EQ(ordersLines->GetName(), QStringLiteral("PURCHASE_ORDERLINE"));
  // Reached through %relname%: the new table name changes the relationship's name, and that in
  // turn the key's.
  EXPECT_EQ(ordersLines->FKConstraint().GetName(), QStringLiteral("PURCHASE_ORDERLINE"));
  customer->SetName(QStringLiteral("CLIENT"));
  EXPECT_EQ(customer->PKConstraint().GetName(), QStringLiteral("PK_CLIENT"));
  // The table part follows the rename while the counter stays 2, as no index has moved.
  EXPECT_EQ(secondIndex->GetName(), QStringLiteral("IDX_CLIENT_2"));

  // A constraint's name is empty where the target names no such constraint.
  root.settings.enablefkconstraintnames = false;
  // The setting is a plain field written without a setter, and PURCHASE_ORDERLINE was built for
  // this key a moment ago. The empty answer therefore has to win over a name that was already
  // known.
  EXPECT_EQ(ordersLines->FKConstraint().GetName(), QString());
}

TEST_P(NameTemplateTest, NamesAreUsedWithoutTheTargetsBrackets) {
  // Put into a template a bracketed name would be bracketed twice when the
  // whole name is quoted: "[CC_[Order Date]]" is no identifier.
  TKOREntity* bracketed = root.NewEntity(QStringLiteral("[Order Items]"));
  TKORAttribute* date = AddColumn(*bracketed, QStringLiteral("[Order Date]"));
  TRelationship* relationship = root.Relate(orders, bracketed);
  // Table and column both carry brackets in their own names; just the text inside them enters the
  // result.
  EXPECT_EQ(ExpandNameTemplate(date->CheckConstraint(), QStringLiteral("CC_%table%_%column%")),
            QStringLiteral("CC_Order Items_Order Date"));
  EXPECT_EQ(relationship->GetName(), QStringLiteral("ORDERS_Order Items"));
  EXPECT_EQ(root.settings.BracketName(relationship->GetName()), QStringLiteral("[ORDERS_Order Items]"));
}

// Text put in for a placeholder is not searched for placeholders again. With the parent called
// A%child%, the template %parent%_%child% gives A%child%_ORDERLINE and not AORDERLINE_ORDERLINE.
TEST_P(NameTemplateTest, ValuesAreNeverExpandedAgain) {
  orders->SetName(QStringLiteral("A%child%"));
  // The real counter is 1, so a second expansion would show up as 1_1 instead of %counter%_1.
  orders->SetAbbreviation(QStringLiteral("%counter%"));
  EXPECT_EQ(ordersLines->GetName(), QStringLiteral("A%child%_ORDERLINE"));
  EXPECT_EQ(ExpandNameTemplate(*ordersLines, QStringLiteral("%parentabb%_%counter%")), QStringLiteral("%counter%_1"));
  EXPECT_EQ(ExpandForeignKeyNameTemplate(*ordersLines, QStringLiteral("%parent%_%column%"), *ordersID),
            QStringLiteral("A%child%_ID"));
  // The value inserted first looks like a placeholder that the same template uses later: the
  // %table% that came from the column stays, and the one written in the template becomes
  // ORDERLINE.
  qty->SetName(QStringLiteral("%table%"));
  EXPECT_EQ(ExpandNameTemplate(qty->NotNullConstraint(), QStringLiteral("NN_%column%_%table%")),
            QStringLiteral("NN_%table%_ORDERLINE"));
}

// This function takes a relationship together with a key column of its parent. Both column
// placeholders stand for that column, here ORDERS.ID, and the remaining ones are answered by the
// relationship. So %childabb%_%parenttableabbreviation%_%column%_%counter% is put together from
// OL, ORD, ID and 1.
TEST_P(NameTemplateTest, ForeignKeyColumnNames) {
  struct Case {
    const char* name;
    QString nameTemplate;
    QString expected;
  };
  const Case cases[] = {
      {"the default: the parent key column's name", "%columnname%", "ID"},
      {"with the parent's name", "%parent%_%column%", "ORDERS_ID"},
      {"both column forms", "%COLUMNNAME%_%Column%", "ID_ID"},
      {"relationship placeholders", "%childabb%_%parenttableabbreviation%_%column%_%counter%", "OL_ORD_ID_1"},
      {"by the relationship's name", "%relname%_%column%", "ORDERS_ORDERLINE_ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandForeignKeyNameTemplate(*ordersLines, c.nameTemplate, *ordersID), c.expected);
  }
}

TEST_P(NameTemplateTest, ARelationshipNamedAfterItselfKeepsThePlaceholder) {
  // Its name would be needed to build its name: the placeholder stays rather
  // than the expansion asking for itself without end.
  ordersLines->SetNameTemplate(QStringLiteral("%relname%_%child%"));
  EXPECT_EQ(ordersLines->GetName(), QStringLiteral("%relname%_ORDERLINE"));
  // The long spelling asks for the same name and needs the same stop.
  customerLines->SetNameTemplate(QStringLiteral("%relationshipname%"));
  EXPECT_EQ(customerLines->GetName(), QStringLiteral("%relationshipname%"));
  // Its foreign key asks for the relationship's name, which is built once.
  EXPECT_EQ(ordersLines->FKConstraint().GetName(), QStringLiteral("%relname%_ORDERLINE"));
  // The relationship's name is built first, keeping its own placeholder, and then goes in as a
  // value. The %relname% inside that value is left alone, and .ID follows it.
  EXPECT_EQ(ExpandForeignKeyNameTemplate(*ordersLines, QStringLiteral("%relname%.%column%"), *ordersID),
            QStringLiteral("%relname%_ORDERLINE.ID"));
}

TEST_P(NameTemplateTest, MissingEndsLeaveTheirPlaceholders) {
  TRelationship* dangling = root.Relate(orders, nullptr);
  // An ID is set but belongs to no object, so the parent is missing just as the child is, and both
  // placeholders stay.
  dangling->SetParentObjectID(999);
  EXPECT_EQ(dangling->GetName(), QStringLiteral("%parent%_%child%"));
  // With the parent found again, the child's placeholder alone remains. The counter still has a
  // value: no other relationship shares the missing child, so it is 1.
  dangling->SetParentObjectID(orders->ID());
  EXPECT_EQ(ExpandNameTemplate(*dangling, QStringLiteral("%parent%_%childabb%_%counter%")),
            QStringLiteral("ORDERS_%childabb%_1"));
  // Outside a dictionary a relationship is among no relationships.
  TRelationship loose(nullptr);
  EXPECT_EQ(ExpandNameTemplate(loose, QStringLiteral("R_%counter%_%parent%")), QStringLiteral("R_0_%parent%"));
}

// The lists keep names built from templates under what they are now, so that
// finding by name and the uniqueness checks see renamed and renumbered objects.
void ExpectNamed(const TKORNamedObjectsList& list, const QString& name, const TKORNamedObject* expected) {
  SCOPED_TRACE(name.toStdString());
  EXPECT_EQ(list.FindByName(name), expected);
  // Passing nullptr as the expected object asserts that a name is free, which catches an old entry
  // left behind in the name index after a rename.
  EXPECT_EQ(list.IsNameUnique(name, nullptr), expected == nullptr);
}

// The scopes below share one model and run in order, each starting from the names the previous one
// left. The template joins child name, parent abbreviation and counter, so a rename, a new
// abbreviation and a new position each show up in a different part of the name.
TEST_P(NameTemplateTest, NameIndexesFollowTemplateBuiltNames) {
  TRelationship* third = root.Relate(orders, orderLine, TKORRelationshipKind::Identifying,
                                     QStringLiteral("%child%_%parentabb%_%counter%"));
  for (TRelationship* relationship : {ordersLines, customerLines})
    relationship->SetNameTemplate(QStringLiteral("%child%_%parentabb%_%counter%"));
  ExpectNamed(root, QStringLiteral("ORDERLINE_ORD_1"), ordersLines);
  ExpectNamed(root, QStringLiteral("ORDERLINE_CUS_2"), customerLines);
  ExpectNamed(root, QStringLiteral("ORDERLINE_ORD_3"), third);

  {
    SCOPED_TRACE("an end renamed");
    // The child's name is part of all three relationship names, though none of the relationships
    // is touched itself.
    orderLine->SetName(QStringLiteral("LINE"));
    ExpectNamed(root, QStringLiteral("ORDERLINE_ORD_1"), nullptr);
    ExpectNamed(root, QStringLiteral("LINE_ORD_1"), ordersLines);
  }
  {
    SCOPED_TRACE("an abbreviation changed");
    customer->SetAbbreviation(QStringLiteral("C"));
    ExpectNamed(root, QStringLiteral("LINE_C_2"), customerLines);
    ExpectNamed(root, QStringLiteral("LINE_CUS_2"), nullptr);
  }
  {
    SCOPED_TRACE("an earlier relationship into the child deleted");
    // The two relationships behind the deleted one move up: LINE_C_2 becomes LINE_C_1, and
    // LINE_ORD_3 becomes LINE_ORD_2. The pointer ordersLines is not used after this.
    root.DeleteObject(ordersLines);
    ExpectNamed(root, QStringLiteral("LINE_C_1"), customerLines);
    ExpectNamed(root, QStringLiteral("LINE_ORD_2"), third);
    ExpectNamed(root, QStringLiteral("LINE_ORD_3"), nullptr);
  }
  {
    SCOPED_TRACE("reordered");
    // At the front of the dictionary the third relationship precedes CUSTOMER-ORDERLINE, so the
    // two trade counters.
    root.Move(root.IndexOf(third), 0);
    ExpectNamed(root, QStringLiteral("LINE_ORD_1"), third);
    ExpectNamed(root, QStringLiteral("LINE_C_2"), customerLines);
    // Swapping the two places gives CUSTOMER-ORDERLINE counter 1 again. Sorting by ID keeps that
    // order, because it was created before the third relationship.
    root.Exchange(root.IndexOf(third), root.IndexOf(customerLines));
    ExpectNamed(root, QStringLiteral("LINE_C_1"), customerLines);
    root.SortByID();
    ExpectNamed(root, QStringLiteral("LINE_ORD_2"), third);
  }
  {
    SCOPED_TRACE("a child changed");
    customerOrders->SetNameTemplate(QStringLiteral("%child%_%parentabb%_%counter%"));
    ExpectNamed(root, QStringLiteral("ORDERS_C_1"), customerOrders);
    // In ID order now: CUSTOMER-ORDERS comes before the two into LINE.
    customerOrders->SetChildObjectID(orderLine->ID());
    ExpectNamed(root, QStringLiteral("LINE_C_1"), customerOrders);
    ExpectNamed(root, QStringLiteral("LINE_C_2"), customerLines);
    ExpectNamed(root, QStringLiteral("LINE_ORD_3"), third);
    // Leaving the group renumbers both sides: CUSTOMER-ORDERLINE is now alone in ORDERS and gets
    // 1, and the third relationship drops from 3 to 2.
    customerLines->SetChildObjectID(orders->ID());
    ExpectNamed(root, QStringLiteral("ORDERS_C_1"), customerLines);
    ExpectNamed(root, QStringLiteral("LINE_ORD_2"), third);
  }
  {
    SCOPED_TRACE("the table behind a subcategory renamed");
    TKORDatabaseObject* subcategory = root.NewObject(KORObjectType::SubCategory, QStringLiteral("KIND"));
    // The AOID links the subcategory to its table. A relationship that starts at the subcategory
    // takes the table's name as parent, so it is called CUSTOMER_ORDERS and not KIND_ORDERS.
    subcategory->SetAOID(customer->ID());
    TRelationship* fromSubcategory = root.Relate(subcategory, orders, TKORRelationshipKind::SubCategory);
    ExpectNamed(root, QStringLiteral("CUSTOMER_ORDERS"), fromSubcategory);
    // The renamed table is not itself an end of this relationship, so the list has to follow the
    // link through the subcategory to notice the change.
    customer->SetName(QStringLiteral("CLIENT"));
    ExpectNamed(root, QStringLiteral("CLIENT_ORDERS"), fromSubcategory);
  }
  {
    SCOPED_TRACE("inserted before the others");
    auto first = std::make_unique<TRelationship>(&root);
    // The ID is drawn after the others were made, yet the counter below is 1: place in the list
    // decides, not the ID.
    first->SetID(root.NextID());
    first->SetParentObjectID(customer->ID());
    first->SetChildObjectID(orderLine->ID());
    first->SetNameTemplate(QStringLiteral("%child%_%parentabb%_%counter%"));
    // Ends and template are set before the insertion, so the list has to index the finished name
    // at once and move the later relationships to 2 and 3. The pointer first is given up here,
    // hence the returned one.
    TKORNamedObject* inserted = root.Insert(0, std::move(first));
    ExpectNamed(root, QStringLiteral("LINE_C_1"), inserted);
    ExpectNamed(root, QStringLiteral("LINE_C_2"), customerOrders);
    ExpectNamed(root, QStringLiteral("LINE_ORD_3"), third);
  }
}

// The lists inside a table have to follow changes that happen outside them: the table's name and
// abbreviation, and the names of the columns a constraint covers.
TEST_P(NameTemplateTest, TableChildListsFollowTemplateBuiltNames) {
  constraints[2]->SetNameTemplate(QStringLiteral("UQ_%tableabb%_%column%_%counter%"));
  ExpectNamed(customer->Indexes(), QStringLiteral("IDX_CUSTOMER_2"), secondIndex);
  ExpectNamed(customer->TableConstraints(), QStringLiteral("UQ_CUS_EMAIL_3"), constraints[2]);

  customer->SetName(QStringLiteral("CLIENT"));
  ExpectNamed(customer->Indexes(), QStringLiteral("IDX_CLIENT_2"), secondIndex);
  ExpectNamed(customer->Indexes(), QStringLiteral("IDX_CUSTOMER_2"), nullptr);
  customer->SetAbbreviation(QStringLiteral("CL"));
  ExpectNamed(customer->TableConstraints(), QStringLiteral("UQ_CL_EMAIL_3"), constraints[2]);
  // The constraint holds the column's ID, not its name, so the rename reaches it by lookup.
  email->SetName(QStringLiteral("MAIL"));
  ExpectNamed(customer->TableConstraints(), QStringLiteral("UQ_CL_MAIL_3"), constraints[2]);

  customer->Indexes().DeleteObject(firstIndex);
  ExpectNamed(customer->Indexes(), QStringLiteral("IDX_CLIENT_1"), secondIndex);
  ExpectNamed(customer->Indexes(), QStringLiteral("IDX_CLIENT_2"), nullptr);
  // Taking out the first constraint turns counter 3 into 2, and the move after it puts the
  // constraint in front with 1.
  customer->TableConstraints().DeleteObject(constraints[0]);
  ExpectNamed(customer->TableConstraints(), QStringLiteral("UQ_CL_MAIL_2"), constraints[2]);
  customer->TableConstraints().Move(1, 0);
  ExpectNamed(customer->TableConstraints(), QStringLiteral("UQ_CL_MAIL_1"), constraints[2]);

  // The columns are a plain list and the type a plain field: edits show at once.
  constraints[2]->GetAttributeIDs()[0] = QString::number(customerID->ID());
  EXPECT_EQ(constraints[2]->GetName(), QStringLiteral("UQ_CL_ID_1"));
  // %column% has a value just while the unique constraint covers exactly one column. The second ID
  // brings the placeholder back, and removing it restores ID.
  constraints[2]->GetAttributeIDs().append(QString::number(email->ID()));
  EXPECT_EQ(constraints[2]->GetName(), QStringLiteral("UQ_CL_%column%_1"));
  constraints[2]->GetAttributeIDs().removeLast();
  EXPECT_EQ(constraints[2]->GetName(), QStringLiteral("UQ_CL_ID_1"));
  // The column list still holds one ID, but a check constraint at table level gives no value for
  // %column%.
  constraints[2]->SetType(ConstraintType::Check);
  EXPECT_EQ(constraints[2]->GetName(), QStringLiteral("UQ_CL_%column%_1"));
}

INSTANTIATE_TEST_SUITE_P(, NameTemplateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Bool() supplies false and true; this suffix makes a failing test's
                           // name tell which run it was.
                           return info.param ? "Remembered" : "BuiltWhenAsked";
                         });

}  // namespace
