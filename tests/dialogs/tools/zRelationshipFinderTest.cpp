/*
 * Checks the search for undeclared relationships at three levels: the rule that matches two
 * columns by name, the proposals made for a whole dictionary, and the dialog that turns ticked
 * proposals into relationships. Tests build their tables first, then add indexes or existing
 * relationships, and run the search last, as it works on what the dictionary holds at that moment.
 * The proposals refer to entities of that dictionary. The last test fills the dictionary through
 * the SQL parser instead, to show the search working on imported tables.
 */
#include "frmSmartRelationshipFinder.h"
#include "zRelationshipFinder.h"

#include "ModalAnswer.h"
#include "fixturetarget.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zSQLParser.h"
#include "zStrings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>

using TestSupport::TFixtureTarget;

namespace {

// Builds tables from plain lists of names and renders proposals as text, so that a test can
// compare a complete result, order included, in one statement.
class RelationshipFinderTest : public ::testing::Test {
protected:
  void SetUp() override { dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId)); }

  // Key columns are added before the others. An empty key list gives a table without a primary
  // key, which therefore has nothing to offer as a parent.
  TKOREntity* Table(const QString& name, const QStringList& keys, const QStringList& others = {},
                    const QString& abbreviation = {}) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, name);
    entity->SetAbbreviation(abbreviation);
    for (const QString& key : keys) entity->AddNamedAttribute(key)->SetPrimaryKey(true);
    for (const QString& other : others) entity->AddNamedAttribute(other);
    return entity;
  }
  // The column has to exist: callers use the result without a null check.
  static TKORAttribute* Column(TKOREntity* entity, const QString& name) {
    return static_cast<TKORAttribute*>(entity->Attributes().FindByName(name));
  }
  // An index refers to its columns by ID, stored as decimal text, so the columns must be in the
  // table before the index is added.
  static void AddIndex(TKOREntity* entity, const QStringList& columns) {
    auto* index = entity->AddChild<TKORIndex>();
    for (const QString& column : columns) index->AttributeIDs().append(QString::number(Column(entity, column)->ID()));
  }
  // Searches anew on each call and gives one text per proposal, as in
  // "CUSTOMER(CUSTOMER_ID)->ORDERS(CUSTOMER_ID)". The same list is handed in again each time; the
  // search replaces its content, which is why a second call in one test does not count earlier
  // proposals twice.
  QStringList Found() {
    FindPotentialRelationships(dictionary, proposals);
    QStringList rows;
    for (const auto& p : proposals)
      rows.append(p->ParentEntity()->GetName() + u'(' + p->ParentText() + QStringLiteral(")->") +
                  p->ChildEntity()->GetName() + u'(' + p->ChildText() + u')');
    return rows;
  }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  // Declared after the dictionary and so destroyed before it, while the entities the proposals
  // refer to still exist.
  TPotentialRelationships proposals;
};

TEST_F(RelationshipFinderTest, TheNameRule) {
  // In the remarks beside the rows, A is the candidate column, K the parent's key column, PN the
  // parent's name and PA its abbreviation.
  struct Case {
    const char* parent;
    const char* abbreviation;
    const char* key;
    const char* candidate;
    bool match;
  };
  // Several rows come in pairs around a limit: the abbreviation ORD with three letters matches
  // ORDREF, OR with two does not match ORREF; CUS_ID with six characters is found at the start of
  // CUS_ID_OLD, CUSID with five is not found inside XXCUSIDXX. The ORDER_NO row computes its
  // expectation from the similarity itself, so it ties the rule to the limit of 80 and not to one
  // score.
  const Case cases[] = {
      // Equal names need a key of more than three characters; "ID" then
      // matches only through the similarity (100).
      {"CUSTOMER", "", "CUST_KEY", "cust_key", true},
      {"ITEM", "", "ID", "ID", true},
      {"ORDERS", "", "ID", "ORDER_NO", TextSimilarity(QStringLiteral("ORDER_NO"), QStringLiteral("ID")) >= 80},
      {"ORDERS", "", "NUM", "ORDER_NUMBER", false},  // PN without its S begins A, but A does not end with K
      {"ORDERS", "", "NO", "ORDERSTUFF", true},     // A contains PN
      {"ORDERS", "ORD", "NO", "ORDREF", true},      // A begins with PA
      {"ORDERS", "OR", "NO", "ORREF", false},       // PA too short
      {"CUSTOMER", "", "CUSTOMER_ID", "CUSTOMER_ID_OLD", true},  // A begins with K
      {"CLIENT", "", "CUSTOMER_ID", "OLD_CUSTOMER_ID", true},    // A ends with K
      {"CLIENT", "", "CUS_ID", "CUS_ID_OLD", true},              // six characters are enough
      {"CLIENT", "", "CUSID", "XXCUSIDXX", false},               // five are not
      {"ORDERS", "", "KEY", "ORDER_KEY", true},                  // PN less S, and K at the end
      {"ORDERS", "", "KEY", "ORDER_KEYS", false},
      // Words that are never foreign keys, whatever else would match.
      {"NAME", "", "NAME", "NAME", false},
      {"DESC", "", "DESC", "DESC", false},
      {"CUSTOMER", "", "CUSTOMER_ID", "DESCRIPTION", false},
      {"CUSTOMER", "", "CUSTOMER_ID", "CUSTOMER_DESCRIPTION", true},  // only the whole word is left out
      {"CUSTOMER", "", "CUSTOMER_ID", "CUSTOMER_UPDATE", false},
      {"CITY", "", "CITY_ID", "CITY_ID", false},
      {"CUSTOMER", "", "CUSTOMER_ID", "CUSTOMER_ADDRESS_ID", false},
      {"CUSTOMER", "", "CUSTOMER_ID", "STATE_CUSTOMER_ID", false},
      {"CUSTOMER", "", "CUSTOMER_ID", "BILL_ID", false},
  };
  // Every case leaves its two tables in the dictionary. The counter keeps the child names apart,
  // while parent names such as ORDERS recur.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.candidate);
    TKOREntity* parent = Table(QStringLiteral("%1").arg(QLatin1String(c.parent)), {QLatin1String(c.key)}, {},
                               QLatin1String(c.abbreviation));
    // The candidate goes in as an ordinary column beside a key of its own name, because a column
    // inside its table's key would be turned down whatever it is called.
    TKOREntity* child = Table(QStringLiteral("CHILD%1").arg(++n), {QStringLiteral("CHILD_KEY%1").arg(n)},
                              {QLatin1String(c.candidate)});
    EXPECT_EQ(AttributesMatch(*Column(parent, QLatin1String(c.key)), *Column(child, QLatin1String(c.candidate))),
              c.match);
  }
}

TEST_F(RelationshipFinderTest, KeyColumnsNeitherProposeWhenOutsideTheirKeyNorAreProposedWhenInOne) {
  TKOREntity* customer = Table(QStringLiteral("CUSTOMER"), {QStringLiteral("CUSTOMER_ID")}, {QStringLiteral("CODE")});
  TKOREntity* link = Table(QStringLiteral("LINK"), {QStringLiteral("CUSTOMER_ID")}, {QStringLiteral("CODE")});
  // Equal names, but the candidate belongs to LINK's own key, and that alone rules it out.
  EXPECT_FALSE(AttributesMatch(*Column(customer, QStringLiteral("CUSTOMER_ID")), *Column(link, QStringLiteral("CUSTOMER_ID"))));
  // Here the parent's side fails: CODE is not part of CUSTOMER's key, so there is nothing for the
  // other CODE to refer to.
  EXPECT_FALSE(AttributesMatch(*Column(customer, QStringLiteral("CODE")), *Column(link, QStringLiteral("CODE"))));
}

TEST_F(RelationshipFinderTest, ProposalsFromColumnsAndIndexesOnceEachAndNoneWhereARelationshipExists) {
  TKOREntity* customer = Table(QStringLiteral("CUSTOMER"), {QStringLiteral("CUSTOMER_ID")}, {QStringLiteral("TITLE")});
  TKOREntity* orders = Table(QStringLiteral("ORDERS"), {QStringLiteral("ORDER_NO")},
                             {QStringLiteral("CUSTOMER_ID"), QStringLiteral("AMOUNT")});
  TKOREntity* item = Table(QStringLiteral("ITEM"), {QStringLiteral("ITEM_ID"), QStringLiteral("LINE_NO")},
                           {QStringLiteral("ORDER_NO_REF")});
  // Yields nothing in either role: without a key it cannot be a parent, and as a child it has a
  // column for ITEM_ID but none for LINE_NO, the other half of ITEM's key.
  Table(QStringLiteral("NOKEY"), {}, {QStringLiteral("ITEM_ID")});
  // The attribute rule and this index give the same proposal; an index on a
  // column of another name gives its own.
  AddIndex(orders, {QStringLiteral("CUSTOMER_ID")});
  // Both ordinary columns fit the key of CUSTOMER by name, since CUSTOMER_ID_PAID begins with
  // CUSTOMER_ID. The index on the second one brings it in as a proposal of its own.
  TKOREntity* invoice = Table(QStringLiteral("INVOICE"), {QStringLiteral("INVOICE_ID")},
                              {QStringLiteral("CUSTOMER_ID"), QStringLiteral("CUSTOMER_ID_PAID")});
  AddIndex(invoice, {QStringLiteral("CUSTOMER_ID_PAID")});
  Q_UNUSED(item);
  // Proposals are grouped by parent in the order the tables were added, and within a parent by
  // child. ORDER_NO_REF matches because it begins with ORDER_NO.
  EXPECT_EQ(Found(), (QStringList{"CUSTOMER(CUSTOMER_ID)->ORDERS(CUSTOMER_ID)",
                                  "CUSTOMER(CUSTOMER_ID)->INVOICE(CUSTOMER_ID)",
                                  "CUSTOMER(CUSTOMER_ID)->INVOICE(CUSTOMER_ID_PAID)",
                                  "ORDERS(ORDER_NO)->ITEM(ORDER_NO_REF)"}));

  // A relationship CUSTOMER -> INVOICE hides both of its proposals; one from
  // INVOICE to CUSTOMER would hide nothing.
  auto* back = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  back->SetParentObjectID(invoice->ID());
  back->SetChildObjectID(customer->ID());
  // The reversed relationship leaves all four proposals in place, so parent and child are compared
  // in their roles and not just as a pair of tables.
  EXPECT_EQ(Found().size(), 4);
  auto* existing = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  existing->SetParentObjectID(customer->ID());
  existing->SetChildObjectID(invoice->ID());
  // Two of the four are gone, including the one on CUSTOMER_ID_PAID: the check goes by the two
  // tables, not by the columns involved.
  EXPECT_EQ(Found(), (QStringList{"CUSTOMER(CUSTOMER_ID)->ORDERS(CUSTOMER_ID)", "ORDERS(ORDER_NO)->ITEM(ORDER_NO_REF)"}));
}

TEST_F(RelationshipFinderTest, AKeyOfTwoColumnsNeedsTwoDifferentMatches) {
  Table(QStringLiteral("PRODUCT"), {QStringLiteral("PRODUCT_CODE"), QStringLiteral("VARIANT_NO")});
  // The columns stand in the opposite order to PRODUCT's key. The proposal still lists them in key
  // order, so that each faces its own key column.
  TKOREntity* both = Table(QStringLiteral("STOCK"), {QStringLiteral("STOCK_ID")},
                           {QStringLiteral("VARIANT_NO"), QStringLiteral("PRODUCT_CODE")});
  // Both key columns would take the same column here.
  Table(QStringLiteral("SHELF"), {QStringLiteral("SHELF_ID")}, {QStringLiteral("PRODUCT_CODE_VARIANT_NO")});
  Q_UNUSED(both);
  // SHELF is missing because its single column begins with PRODUCT_CODE and ends with VARIANT_NO:
  // it would serve either key column, but it can be used for one only, and a key covered in part
  // gives no proposal.
  EXPECT_EQ(Found(), (QStringList{"PRODUCT(PRODUCT_CODE, VARIANT_NO)->STOCK(PRODUCT_CODE, VARIANT_NO)"}));
}

TEST_F(RelationshipFinderTest, TicksBecomeRelationshipsWithTheirPairsAndCancelAddsNothing) {
  TKOREntity* customer = Table(QStringLiteral("CUSTOMER"), {QStringLiteral("CUSTOMER_ID")});
  TKOREntity* orders = Table(QStringLiteral("ORDERS"), {QStringLiteral("ORDER_NO")}, {QStringLiteral("CUSTOMER_ID")});
  Table(QStringLiteral("ITEM"), {QStringLiteral("ITEM_ID")}, {QStringLiteral("ORDER_NO")});
  const int columnsBefore = orders->Attributes().Count();

  QString message;
  {
    // Everything is ticked before the dialog is cancelled, so the zero below comes from the cancel
    // and not from a lack of ticks.
    TModalAnswer answer([](QWidget* modal) {
      auto* form = qobject_cast<TFormSmartRelationshipFinder*>(modal);
      if (!form) return false;
      form->SetAllTicked(true);
      form->reject();
      return true;
    });
    EXPECT_EQ(RunSmartRelationshipFinder(dictionary, message, nullptr), 0);
  }
  // The message is for a search without results; here proposals were found, so it stays empty even
  // though nothing was added.
  EXPECT_TRUE(message.isEmpty());
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  EXPECT_TRUE(relationships.isEmpty());

  {
    TModalAnswer answer([](QWidget* modal) {
      auto* form = qobject_cast<TFormSmartRelationshipFinder*>(modal);
      if (!form) return false;
      EXPECT_EQ(form->Grid()->rowCount(), 2);
      EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("pNumber"))->text(), QStringLiteral("2 potential relationships found."));
      EXPECT_EQ(form->Grid()->item(0, 2)->text(), QStringLiteral("ORDERS"));
      // A press on the tick cell flips it; the second row stays unticked.
      form->ToggleRow(0);
      form->ToggleRow(1);
      form->ToggleRow(1);
      EXPECT_EQ(form->Grid()->item(0, 4)->checkState(), Qt::Checked);
      EXPECT_EQ(form->Grid()->item(1, 4)->checkState(), Qt::Unchecked);
      form->accept();
      return true;
    });
    // The result is the number of relationships added, here the one ticked row of the two offered.
    EXPECT_EQ(RunSmartRelationshipFinder(dictionary, message, nullptr), 1);
  }
  dictionary.GetRelationships(relationships);
  ASSERT_EQ(relationships.size(), 1);
  auto* added = static_cast<TKORRelationship*>(relationships.first());
  EXPECT_EQ(added->GetParentEntity(), customer);
  EXPECT_EQ(added->GetChildEntity(), orders);
  ASSERT_EQ(added->Pairs().Count(), 1);
  // Each pair holds the parent's key column first and the child's column second.
  EXPECT_EQ(added->GetKeyPairIDs().first(),
            qMakePair(Column(customer, QStringLiteral("CUSTOMER_ID"))->ID(), Column(orders, QStringLiteral("CUSTOMER_ID"))->ID()));
  // The existing column is the foreign key: none is added for it.
  EXPECT_EQ(orders->Attributes().Count(), columnsBefore);
}

TEST_F(RelationshipFinderTest, NothingToProposeGivesTheMessageAndNoDialog) {
  Table(QStringLiteral("CUSTOMER"), {QStringLiteral("CUSTOMER_ID")}, {QStringLiteral("TITLE")});
  Table(QStringLiteral("COLOUR"), {QStringLiteral("COLOUR_ID")}, {QStringLiteral("RGB")});
  QString message;
  // Rejecting the unexpected window lets the call return, so the test fails at once instead of
  // waiting for someone to close it.
  TModalAnswer answer([](QWidget* modal) {
    ADD_FAILURE() << "no dialog expected";
    qobject_cast<QDialog*>(modal)->reject();
    return true;
  });
  EXPECT_EQ(RunSmartRelationshipFinder(dictionary, message, nullptr), 0);
  EXPECT_EQ(message, QStringLiteral("Smart Relationship Finder did not find any potential relationship."));
}

// A structure dump of a small shop whose foreign keys were never declared, read
// as the script import reads it: the names say how the tables hang together.
TEST_F(RelationshipFinderTest, AScriptWithoutForeignKeysGetsTheRelationshipsItsNamesImply) {
  TKORSQLParser parser;
  // The parser writes its tables into this dictionary, so it has to be set before parsing.
  parser.SetDictionary(&dictionary);
  parser.Script() = QStringLiteral(
                        "CREATE TABLE customers (customer_id INTEGER NOT NULL, name VARCHAR(60), city VARCHAR(40),\n"
                        "  PRIMARY KEY (customer_id));\n"
                        "CREATE TABLE products (product_id INTEGER NOT NULL, description VARCHAR(80), price NUMERIC(10,2),\n"
                        "  PRIMARY KEY (product_id));\n"
                        "CREATE TABLE orders (order_id INTEGER NOT NULL, customer_id INTEGER, order_date DATE,\n"
                        "  PRIMARY KEY (order_id));\n"
                        "CREATE TABLE order_lines (order_id INTEGER NOT NULL, line_no INTEGER NOT NULL,\n"
                        "  product_id INTEGER, quantity INTEGER, PRIMARY KEY (order_id, line_no));\n"
                        "CREATE TABLE invoices (invoice_id INTEGER NOT NULL, ord_ref INTEGER, PRIMARY KEY (invoice_id));\n"
                        "CREATE INDEX ix_invoices_order ON invoices (ord_ref);\n")
                        .split(u'\n');
  parser.Prepare();
  parser.Parse();
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  // An existing relationship would hide proposals, so the test goes on only if the script itself
  // declared none. The index on ord_ref does not help either: its column matches no key by name,
  // and being indexed is not enough.
  ASSERT_TRUE(relationships.isEmpty());
  // ORDER_LINES.ORDER_ID is part of its table's key and so never proposed;
  // name, description, city and the date are never foreign keys.
  EXPECT_EQ(Found(), (QStringList{"customers(customer_id)->orders(customer_id)",
                                  "products(product_id)->order_lines(product_id)"}));
}

}  // namespace

