// The SQL Server connection. No SQL Server runs here: the catalogue reading
// runs on a SQLite file, attached as the schema "sys", whose tables carry the
// names and columns of SQL Server's catalogue views, filled as SQL Server 2008
// fills them for a small database. The model imported from it is checked
// object by object, and the script generated from it is parsed by sqlglot's
// T-SQL dialect.

#include "cataloguefixture.h"
#include "zAttribute.h"
#include "zConnectionClasses.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zModifyModel.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSQLServerConnection.h"
#include "zSettingsList.h"
#include "zShippedTargetsFixture.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace {

// Checks the connection in three ways. The import tests write kSchema's rows into a SQLite file,
// let ReverseEngineer fill a dictionary from it, and compare that model with the rows. The plain
// tests call the static helpers that turn catalogue values, rules and login data into model values
// and connection text, and try out connections that must fail. The last fixture never connects: it
// edits one of two equal models and asks the restructure whether ORDERS must be recreated, or
// reads the script it writes. Connection and dictionaries must name the same target, so each
// fixture sets kTarget on both sides.
constexpr char kTarget[] = "mssqlserver2000";

// The columns each view has in the fixture: those the import reads and a few
// it does not.
const TestSupport::TCatalogueView kViews[] = {
    {"tables", "object_id, name, schema_id, is_ms_shipped"},
    {"objects", "object_id, name, type, parent_object_id, is_ms_shipped"},
    {"types",
     "user_type_id, system_type_id, name, max_length, precision, scale, is_nullable, is_user_defined,"
     " default_object_id, rule_object_id, collation_name"},
    {"columns",
     "object_id, column_id, name, user_type_id, system_type_id, max_length, precision, scale, is_nullable,"
     " is_identity, default_object_id"},
    {"default_constraints", "object_id, name, parent_object_id, parent_column_id, definition"},
    {"sql_modules", "object_id, definition"},
    {"identity_columns", "object_id, column_id, name, seed_value, increment_value, last_value"},
    {"extended_properties", "class, major_id, minor_id, name, value"},
    {"indexes", "object_id, index_id, name, type, type_desc, is_unique, is_primary_key, is_unique_constraint"},
    {"index_columns", "object_id, index_id, index_column_id, column_id, key_ordinal, is_descending_key,"
                      " is_included_column"},
    {"check_constraints", "object_id, name, parent_object_id, parent_column_id, definition, is_system_named"},
    {"foreign_keys",
     "object_id, name, parent_object_id, referenced_object_id, delete_referential_action_desc,"
     " update_referential_action_desc"},
    {"foreign_key_columns",
     "constraint_object_id, constraint_column_id, parent_object_id, parent_column_id, referenced_object_id,"
     " referenced_column_id"},
};

using TRow = QVariantList;
// An empty QVariant stands for NULL in the rows below: the collation of a type that has none, and
// the name of the index row that only marks audit_log as a heap.
const QVariant kNull;

// A trigger longer than one syscomments piece, with tabs and CR LF lines.
QString LongTrigger() {
  // CR LF is written out because the import test compares the code character by character.
  QString text = QStringLiteral("CREATE TRIGGER TR_customer ON customer AFTER INSERT AS\r\nBEGIN\r\n");
  // Each line is 70 characters plus the digits of its number, so 200 lines give 14,490 characters.
  // That is well over the 4,000 one syscomments piece holds, so a reader that stops at the first
  // piece would lose most of the body.
  for (int i = 0; i < 200; ++i)
    text += QStringLiteral("\tUPDATE customer SET note = N'line %1 of a long trigger' WHERE id = 0;\r\n").arg(i);
  // The closing CR LF is part of the stored text. The import drops it, which is why the test
  // expects this text without its last two characters.
  return text + QStringLiteral("END\r\n");
}

// Rows of the database (object IDs: tables 100.., defaults 900.., modules
// 700..):
//   customer (id int IDENTITY key, name nvarchar(50) not null default 'it''s',
//             note nvarchar(max), balance decimal(10,2) default ((0)) check,
//             created datetime default (getdate()), born datetime default
//             (CAST(getdate() AS date)), credit money2 (user type)); unique
//             constraint on name; index on (created DESC, name); trigger
//   orders   (order_id, line_no key, cust_id -> customer on delete set null)
//   items    (order_id, line_no, item_no key; (order_id, line_no) -> orders on
//             delete cascade, its columns listed out of order)
//   audit_log, not selected, with its trigger and a key to customer
//   money2: decimal(12,2) with a bound default and a rule
//   v_customer view, p_close procedure, f_total function
const TestSupport::TCatalogueRows kSchema = {
    {"tables", {{100, "customer", 1, 0}, {200, "orders", 1, 0}, {300, "items", 1, 0}, {400, "audit_log", 1, 0}}},
    {"objects",
     {{100, "customer", "U", 0, 0},         {200, "orders", "U", 0, 0},
      {300, "items", "U", 0, 0},            {400, "audit_log", "U", 0, 0},
      {901, "DF_customer_name", "D", 100, 0}, {902, "DF_customer_balance", "D", 100, 0},
      {903, "DF_customer_created", "D", 100, 0}, {904, "DF_customer_born", "D", 100, 0},
      {910, "d_zero", "D", 0, 0},           {911, "r_positive", "R", 0, 0},
      {701, "TR_customer", "TR", 100, 0},   {702, "TR_audit", "TR", 400, 0},
      {703, "p_close", "P", 0, 0},          {704, "f_total", "FN", 0, 0},
      {705, "v_customer", "V", 0, 0},       {706, "dt_properties_proc", "P", 0, 1}}},
    {"types",
     {{56, 56, "int", 4, 10, 0, 1, 0, 0, 0, kNull},
      {231, 231, "nvarchar", 8000, 0, 0, 1, 0, 0, 0, "SQL_Latin1_General_CP1_CI_AS"},
      {106, 106, "decimal", 17, 38, 38, 1, 0, 0, 0, kNull},
      {61, 61, "datetime", 8, 23, 3, 1, 0, 0, 0, kNull},
      {257, 106, "money2", 9, 12, 2, 1, 1, 910, 911, kNull}}},
    {"columns",
     {{100, 2, "name", 231, 231, 100, 0, 0, 0, 0, 901},
      {100, 1, "id", 56, 56, 4, 10, 0, 0, 1, 0},
      {100, 3, "note", 231, 231, -1, 0, 0, 1, 0, 0},
      {100, 4, "balance", 106, 106, 9, 10, 2, 1, 0, 902},
      {100, 5, "created", 61, 61, 8, 23, 3, 1, 0, 903},
      {100, 6, "born", 61, 61, 8, 23, 3, 1, 0, 904},
      {100, 7, "credit", 257, 106, 9, 12, 2, 1, 0, 910},
      {200, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0},
      {200, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0},
      {200, 3, "cust_id", 56, 56, 4, 10, 0, 1, 0, 0},
      {300, 1, "order_id", 56, 56, 4, 10, 0, 0, 0, 0},
      {300, 2, "line_no", 56, 56, 4, 10, 0, 0, 0, 0},
      {300, 3, "item_no", 56, 56, 4, 10, 0, 0, 0, 0},
      {400, 1, "customer_id", 56, 56, 4, 10, 0, 1, 0, 0}}},
    {"default_constraints",
     {{901, "DF_customer_name", 100, 2, "(N'it''s')"},
      {902, "DF_customer_balance", 100, 4, "((0))"},
      {903, "DF_customer_created", 100, 5, "(getdate())"},
      {904, "DF_customer_born", 100, 6, "(CAST(getdate() AS date))"}}},
    {"sql_modules",
     {{910, "CREATE DEFAULT d_zero AS 0\r\n"},
      {911, "CREATE RULE r_positive AS @value >= 0"},
      {701, LongTrigger()},
      {702, "CREATE TRIGGER TR_audit ON audit_log AFTER INSERT AS SELECT 1"},
      {703, "CREATE PROCEDURE p_close AS\r\nBEGIN\r\n\tDELETE FROM items;\r\nEND\r\n"},
      {704, "CREATE FUNCTION f_total() RETURNS int AS\nBEGIN\n  RETURN 1\nEND"},
      {705, "CREATE VIEW v_customer AS SELECT id, name FROM customer WHERE name <> 'x'"},
      {706, "CREATE PROCEDURE dt_properties_proc AS SELECT 1"}}},
    {"identity_columns", {{100, 1, "id", 1, 1, 42}}},
    {"extended_properties",
     {{1, 100, 0, "MS_Description", "Who buys"},
      {1, 100, 2, "MS_Description", "Full name"},
      {1, 100, 3, "other", "not a description"}}},
    {"indexes",
     {{100, 1, "PK_customer", 1, "CLUSTERED", 1, 1, 0},
      {100, 2, "UQ_customer_name", 2, "NONCLUSTERED", 1, 0, 1},
      {100, 3, "IX_customer_created", 2, "NONCLUSTERED", 0, 0, 0},
      {200, 1, "PK_orders", 1, "CLUSTERED", 1, 1, 0},
      {300, 1, "PK_items", 1, "CLUSTERED", 1, 1, 0},
      {400, 0, kNull, 0, "HEAP", 0, 0, 0}}},
    {"index_columns",
     {{100, 1, 1, 1, 1, 0, 0},
      {100, 2, 1, 2, 1, 0, 0},
      {100, 3, 2, 2, 2, 0, 0},
      {100, 3, 1, 5, 1, 1, 0},
      {100, 3, 3, 3, 0, 0, 1},
      {200, 1, 2, 2, 2, 0, 0},
      {200, 1, 1, 1, 1, 0, 0},
      {300, 1, 1, 1, 1, 0, 0},
      {300, 1, 2, 2, 2, 0, 0},
      {300, 1, 3, 3, 3, 0, 0}}},
    {"check_constraints", {{920, "CK_customer_balance", 100, 4, "([balance]>=(0))", 0}}},
    {"foreign_keys",
     {{930, "FK_items_orders", 300, 200, "CASCADE", "NO_ACTION"},
      {931, "FK_orders_customer", 200, 100, "SET_NULL", "CASCADE"},
      {932, "FK_audit_customer", 400, 100, "NO_ACTION", "NO_ACTION"}}},
    {"foreign_key_columns",
     {{930, 2, 300, 2, 200, 2}, {931, 1, 200, 3, 100, 1}, {930, 1, 300, 1, 200, 1}, {932, 1, 400, 1, 100, 1}}},
};

// Writes the fixture's catalogue into a new SQLite file, leaving out the views
// named in `without`; its path.
QString WriteCatalogue(const QTemporaryDir& dir, const QStringList& without = {}) {
  // The name is fixed, so two catalogues in the same directory would share one file. Each test has
  // a directory of its own and writes one catalogue. The values of a kSchema row go by position,
  // so their order must follow the column list of the same view in kViews.
  const QString path = dir.filePath(QStringLiteral("catalogue.sqlite"));
  TestSupport::WriteCatalogueFixture(path, kViews, kSchema, without);
  return path;
}

// Joined into one std::string so that a test can search it with find and stream it into a failure
// message.
std::string LogText(const TDBConnection& connection) { return connection.Lines().join(u'\n').toStdString(); }

// The cast gives null for a child that is not an attribute, so a caller must be sure of the column
// before using the result.
TKORAttribute* ColumnOf(TKOREntity& entity, const char* name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QLatin1StringView(name)));
}

// Gives each test an empty dictionary and a directory of its own, so no test sees what another one
// imported.
class SQLServerImportTest : public ::testing::Test {
protected:
  // The assertion ends a test at once when no temporary directory could be made, as the catalogue
  // would have nowhere to go. The dictionary has its target before Import is called.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_dictionary.SetTargetDBMS(QLatin1StringView(kTarget));
  }
  // Runs a whole import in the order a connection needs: database name and target first, then
  // Connect, then the selection, then ReverseEngineer. The default selection spells CUSTOMER in
  // capitals while the catalogue holds customer, so it also shows that names are matched without
  // regard to case. It leaves out audit_log. The connection is handed back so that tests can read
  // its log, error count and query count.
  std::unique_ptr<TSQLServerConnection> Import(const QStringList& without = {},
                                               const QStringList& selected = {"CUSTOMER", "orders", "items"}) {
    auto connection = std::make_unique<TSQLServerConnection>(TSQLServerBackend::SQLite);
    connection->Params().StoreValue(QStringLiteral("DatabaseName"), WriteCatalogue(m_dir, without));
    connection->SetDBID(QLatin1StringView(kTarget));
    connection->Connect();
    connection->SelectedTables() = selected;
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. It also holds for imports with missing views: a failed catalogue query
    // must not make the whole run fail.
    EXPECT_TRUE(connection->ReverseEngineer(&m_dictionary, nullptr));
    return connection;
  }

  // The connection is a local of the test body, so it is destroyed before this directory and the
  // file in it are removed.
  QTemporaryDir m_dir;
  TKORDataDictionary m_dictionary;
};

// Compares the full import with kSchema. Several rows are deliberately listed out of order or
// carry values that must be ignored, so that a reader relying on row order or taking everything it
// finds would fail here.
TEST_F(SQLServerImportTest, ImportsTheDatabaseAsTheCatalogueDescribesIt) {
  std::unique_ptr<TSQLServerConnection> connection = Import();
  const std::string log = LogText(*connection);
  EXPECT_EQ(connection->ErrorCount(), 0) << log;
  // One query per catalogue view for the whole run.
  EXPECT_EQ(connection->CatalogueQueryCount(), 7) << log;

  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
  TKOREntity* orders = m_dictionary.FindEntity(QStringLiteral("orders"));
  TKOREntity* items = m_dictionary.FindEntity(QStringLiteral("items"));
  ASSERT_TRUE(customer && orders && items) << log;
  // The table is in the catalogue but not in the selection.
  EXPECT_EQ(m_dictionary.FindEntity(QStringLiteral("audit_log")), nullptr);
  EXPECT_EQ(customer->Description(), QStringLiteral("Who buys"));

  // The rows list name, with column_id 2, before id, with column_id 1. The expected order can
  // therefore only come from column_id.
  QStringList names;
  customer->Attributes().GetNames(names);
  EXPECT_EQ(names, (QStringList{"id", "name", "note", "balance", "created", "born", "credit"}));
  struct TypeCase {
    const char* column;
    const char* type;
    const char* length;
    int precision;
    const char* defaultValue;
  };
  // Lengths come from different catalogue columns. For name, max_length is 100 bytes, which is 50
  // characters of two bytes; for note it is -1, which becomes max; for balance the length is the
  // precision 10 and the model's precision is the scale 2. The catalogue also gives numbers for
  // int and datetime, such as 23 and 3, but those types keep 0. A default loses one outer pair of
  // parentheses and is put in square brackets: ((0)) becomes [(0)].
  const TypeCase types[] = {
      {"id", "INT", "0", 0, ""},
      {"name", "NVARCHAR", "50", 0, "[N'it''s']"},
      {"note", "NVARCHAR", "max", 0, ""},
      {"balance", "DECIMAL", "10", 2, "[(0)]"},
      {"created", "DATETIME", "0", 0, "[getdate()]"},
      {"born", "DATETIME", "0", 0, "[CAST(getdate() AS date)]"},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.column);
    TKORAttribute* column = ColumnOf(*customer, c.column);
    // Fatal, because the checks below dereference the column.
    ASSERT_TRUE(column);
    EXPECT_EQ(column->GetDataType().ListName().toUpper(), QLatin1StringView(c.type));
    EXPECT_EQ(column->GetDataType().Length(), QLatin1StringView(c.length));
    EXPECT_EQ(column->GetDataType().Precision(), c.precision);
    EXPECT_EQ(column->GetDefaultValue(), QLatin1StringView(c.defaultValue));
  }
  EXPECT_TRUE(ColumnOf(*customer, "id")->GetDataType().AutoNumber());
  // The identity row holds seed 1, increment 1 and last value 42, so a seed read from the wrong
  // column would show up as 42.
  EXPECT_EQ(ColumnOf(*customer, "id")->GetDataType().Seed(), 1);
  EXPECT_EQ(ColumnOf(*customer, "id")->GetDataType().Increment(), 1);
  EXPECT_FALSE(ColumnOf(*customer, "name")->GetDataType().AutoNumber());
  EXPECT_TRUE(ColumnOf(*customer, "name")->IsNotNull());
  EXPECT_FALSE(ColumnOf(*customer, "note")->IsNotNull());
  EXPECT_EQ(ColumnOf(*customer, "name")->Description(), QStringLiteral("Full name"));
  // Column note does have an extended property, but its name is other. Only MS_Description counts
  // as a description.
  EXPECT_TRUE(ColumnOf(*customer, "note")->Description().isEmpty());
  EXPECT_EQ(ColumnOf(*customer, "name")->DefaultConstraint().NameTemplate(), QStringLiteral("DF_customer_name"));

  // The user type became a domain, and its column links to it.
  TKORDomain* money = m_dictionary.FindDomain(QStringLiteral("money2"));
  // The type row has max_length 9, precision 12 and scale 2, so the length must come from the
  // precision. Default and rule are read from the text of the bound objects 910 and 911: what
  // follows AS is kept, and @value loses its @ sign.
  ASSERT_TRUE(money) << log;
  EXPECT_EQ(money->DataType().Length(), QStringLiteral("12"));
  EXPECT_EQ(money->DataType().Precision(), 2);
  EXPECT_EQ(money->GetDefaultValue(), QStringLiteral("0"));
  EXPECT_EQ(money->GetCheckConstraint(), QStringLiteral("value >= 0"));
  EXPECT_EQ(ColumnOf(*customer, "credit")->GetDomainID(), money->ID());

  // Keys, the unique constraint apart from the indexes, the check.
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_customer"));
  EXPECT_EQ(customer->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("id"));
  // The index rows of orders give line_no, with key_ordinal 2, before order_id, with key_ordinal
  // 1. The key must follow key_ordinal.
  EXPECT_EQ(orders->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("order_id, line_no"));
  EXPECT_EQ(items->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("order_id, line_no, item_no"));
  QStringList indexes;
  customer->Indexes().GetNames(indexes);
  // The indexes behind the primary key and the unique constraint must not appear here as well, or
  // the model would hold them twice.
  EXPECT_EQ(indexes, QStringList{"IX_customer_created"}) << log;
  auto* created = dynamic_cast<TKORIndex*>(customer->Indexes().FindByName(QStringLiteral("IX_customer_created")));
  // The rows come as name with ordinal 2, created with ordinal 1, and note as an included column
  // with ordinal 0. The result is sorted by ordinal and leaves the included column out.
  EXPECT_EQ(created->AttributeIDs().GetNamesText(), QStringLiteral("created, name"));
  // These flags prove that the loop met both constraints. Without them a missing constraint would
  // go unnoticed, since the checks inside the loop would simply not run.
  bool unique = false, check = false;
  for (TKORConstraint* constraint : customer->GetConstraints()) {
    if (constraint->NameTemplate() == u"UQ_customer_name") {
      unique = true;
      EXPECT_EQ(constraint->GetAttributeIDs().GetNamesText(), QStringLiteral("name"));
    }
    if (constraint->NameTemplate() == u"CK_customer_balance") {
      check = true;
      // Stored as ([balance]>=(0)); only the outer pair of parentheses goes, and the inner one
      // around 0 stays.
      EXPECT_EQ(constraint->Value(), QStringLiteral("[balance]>=(0)"));
    }
  }
  EXPECT_TRUE(unique && check) << log;

  // Relationships: rules, and the pairs of a two-column key in key order.
  auto* toCustomer = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_orders_customer")));
  auto* toOrders = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_items_orders")));
  ASSERT_TRUE(toCustomer && toOrders) << log;
  // Delete and update rules differ in both keys, so reading one in place of the other would fail.
  EXPECT_EQ(toCustomer->DeleteRule(), TKORReferentialAction::SetNull);
  EXPECT_EQ(toCustomer->UpdateRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->UpdateRule(), TKORReferentialAction::None);
  // The catalogue lists the second pair of FK_items_orders before the first. The columns must come
  // back by constraint_column_id, or order_id and line_no would be paired the wrong way round.
  QList<TKORAttribute*> foreignKey;
  toOrders->GetForeignKeyAttributes(foreignKey);
  ASSERT_EQ(foreignKey.size(), 2);
  EXPECT_EQ(foreignKey.at(0)->GetName(), QStringLiteral("order_id"));
  EXPECT_EQ(foreignKey.at(1)->GetName(), QStringLiteral("line_no"));
  // Its parent table customer was imported, but its child audit_log was not selected, so there is
  // nothing to hang the relationship on.
  EXPECT_EQ(m_dictionary.FindRelationship(QStringLiteral("FK_audit_customer")), nullptr);

  // Code objects, read whole: tabs and line breaks as written.
  ASSERT_EQ(customer->Triggers().Count(), 1);
  auto* trigger = dynamic_cast<TKORTrigger*>(customer->Triggers().FindByName(QStringLiteral("TR_customer")));
  ASSERT_TRUE(trigger);
  // More than 14,000 characters must match exactly, apart from the closing line break.
  EXPECT_EQ(trigger->Code(), LongTrigger().chopped(2));
  auto* close = m_dictionary.FindProcedure(QStringLiteral("p_close"));
  auto* total = m_dictionary.FindProcedure(QStringLiteral("f_total"));
  ASSERT_TRUE(close && total) << log;
  EXPECT_EQ(close->Code(), QStringLiteral("CREATE PROCEDURE p_close AS\r\nBEGIN\r\n\tDELETE FROM items;\r\nEND"));
  // This body is stored with bare LF and comes out with CR LF, while p_close above already had CR
  // LF and must not get it doubled.
  EXPECT_EQ(total->Code(), QStringLiteral("CREATE FUNCTION f_total() RETURNS int AS\r\nBEGIN\r\n  RETURN 1\r\nEND"));
  // Its row is marked is_ms_shipped, so it is no part of the user's model.
  EXPECT_EQ(m_dictionary.FindProcedure(QStringLiteral("dt_properties_proc")), nullptr);
  auto* view = m_dictionary.FindView(QStringLiteral("v_customer"));
  ASSERT_TRUE(view) << log;
  EXPECT_EQ(view->Code(), QStringLiteral("CREATE VIEW v_customer AS SELECT id, name FROM customer WHERE name <> 'x'"));
}

// With one table selected the count is the same seven as with three in the full import, so no
// query is run per table.
TEST_F(SQLServerImportTest, TheQueriesDoNotGrowWithTheTables) {
  std::unique_ptr<TSQLServerConnection> one = Import({}, {"customer"});
  EXPECT_EQ(one->CatalogueQueryCount(), 7) << LogText(*one);
  EXPECT_EQ(one->ErrorCount(), 0) << LogText(*one);
}

// Takes the model the whole way round: catalogue, dictionary, creation script, parser. It finds
// what single property checks cannot, such as a default or type that was read as expected but
// gives a statement that does not parse.
TEST_F(SQLServerImportTest, TheScriptOfTheImportedModelParsesAsTSql) {
  std::unique_ptr<TSQLServerConnection> connection = Import();
  // ScriptStatements needs the target's terminators and comment marks to cut the script into
  // statements. The ID is set before loading, as it is all that says which target is meant.
  TKORDatabaseSettings target;
  target.ID = QLatin1StringView(kTarget);
  target.LoadFromFile();
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(m_dictionary);
  EXPECT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  // Seed and increment of customer.id must survive both the import and the generation.
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("IDENTITY(1,1)"))) << scripts.creation.toStdString();
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("NVARCHAR(max)"), Qt::CaseInsensitive))
      << scripts.creation.toStdString();
  const QList<ShippedTargets::TStatement> creation = ShippedTargets::ScriptStatements(scripts.creation, target);
  // The type is passed in brackets because that is how the statements write it. The parser does
  // not know it and reads it as INT.
  const QString failures = ShippedTargets::ParseFailures(QStringLiteral("tsql"), {QStringLiteral("[money2]")}, creation);
  EXPECT_TRUE(failures.isEmpty()) << failures.toStdString() << "\n" << scripts.creation.toStdString();
}

// Leaves out two views, so the check constraints and the column pairs of the foreign keys cannot
// be read. Both failures must be in the log, while columns, indexes, procedures and domains still
// arrive in full.
TEST_F(SQLServerImportTest, AViewTheCatalogueLacksCostsOnlyWhatItHolds) {
  std::unique_ptr<TSQLServerConnection> connection = Import({"check_constraints", "foreign_key_columns"});
  const std::string log = LogText(*connection);
  EXPECT_NE(log.find("Error while retrieving table constraints for table customer."), std::string::npos) << log;
  EXPECT_NE(log.find("Error while retrieving relationships."), std::string::npos) << log;
  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
  ASSERT_TRUE(customer) << log;
  EXPECT_EQ(customer->Attributes().Count(), 7);
  EXPECT_EQ(customer->Indexes().Count(), 1);
  EXPECT_NE(m_dictionary.FindProcedure(QStringLiteral("p_close")), nullptr);
  EXPECT_NE(m_dictionary.FindDomain(QStringLiteral("money2")), nullptr);
  // The failed view is asked once, not once per table.
  EXPECT_EQ(connection->CatalogueQueryCount(), 7) << log;
}

// Tests the conversions directly, without a catalogue, with inputs the sample database does not
// have.
TEST(SQLServerConnection, ValuesAsTheModelKeepsThem) {
  struct TypeCase {
    const char* name;
    const char* baseType;
    qint64 maxLength;
    int precision, scale;
    TSQLServerColumnType expected;
  };
  // The national types count two bytes a character: 100 bytes give 50, and NCHAR with 6 bytes
  // gives 3, whatever the case of the type name. varchar counts one, so 30 stays 30. For datetime2
  // the length is the scale 3, not the precision 23.
  const TypeCase types[] = {
      {"nvarchar(50)", "nvarchar", 100, 0, 0, {"50", 0}},   {"nvarchar(max)", "nvarchar", -1, 0, 0, {"max", 0}},
      {"varchar(max)", "varchar", -1, 0, 0, {"max", 0}},    {"varchar(30)", "varchar", 30, 0, 0, {"30", 0}},
      {"decimal(10,2)", "decimal", 9, 10, 2, {"10", 2}},    {"nchar(3)", "NCHAR", 6, 0, 0, {"3", 0}},
      {"datetime2(3)", "datetime2", 7, 23, 3, {"3", 0}},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.name);
    const TSQLServerColumnType type =
        TSQLServerConnection::ReadColumnType(QLatin1StringView(c.baseType), c.maxLength, c.precision, c.scale);
    EXPECT_EQ(type.length, c.expected.length);
    EXPECT_EQ(type.precision, c.expected.precision);
  }
  // Covers the two forms a definition can take. An expression loses exactly one outer pair of
  // parentheses, so ((0)) keeps (0). A CREATE DEFAULT or CREATE RULE text, in any case of letters,
  // keeps what follows its AS. The CAST line makes sure that an AS inside an expression is not
  // taken for that one. Empty text stays empty.
  const QPair<const char*, const char*> definitions[] = {
      {"((0))", "(0)"},
      {"(getdate())", "getdate()"},
      {"CREATE DEFAULT d AS 0\r\n", "0"},
      {"create rule r as @value in ('a', 'b')", "value in ('a', 'b')"},
      {"(CAST(getdate() AS date))", "CAST(getdate() AS date)"},
      {"", ""},
  };
  for (const auto& [definition, value] : definitions)
    EXPECT_EQ(TSQLServerConnection::ReadDefinitionValue(QLatin1StringView(definition)), QLatin1StringView(value))
        << definition;
  EXPECT_TRUE(TSQLServerConnection::UsesWindowsLogin(QStringLiteral("1")));
  // Only the text 1 turns the Windows login on; true does not count.
  for (const char* value : {"0", "true", ""}) EXPECT_FALSE(TSQLServerConnection::UsesWindowsLogin(QLatin1StringView(value)));
  EXPECT_EQ(TSQLServerConnection::RuleFromText(QStringLiteral("NO_ACTION")), TKORReferentialAction::None);
  EXPECT_EQ(TSQLServerConnection::RuleFromText(QStringLiteral("SET_DEFAULT")), TKORReferentialAction::SetDefault);
}

// The first half checks the text alone. The second half makes a connection by its driver name and
// lets Connect fail.
TEST(SQLServerConnection, TheConnectionTextKeepsValuesWholeAndHoldsNoPassword) {
  // The server name holds both characters that could break the text. Inside braces a semicolon no
  // longer ends the value, and a closing brace is written twice, so db;x}y becomes {db;x}}y}.
  const QString text = TSQLServerConnection::ConnectionText(QStringLiteral("db;x}y"), QStringLiteral("shop"), false);
  EXPECT_TRUE(text.contains(QStringLiteral("SERVER={db;x}}y};DATABASE={shop}"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Encryption=request"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
  EXPECT_TRUE(TSQLServerConnection::ConnectionText(QStringLiteral("db"), QStringLiteral("shop"), true)
                  .contains(QStringLiteral("Trusted_Connection=Yes")));

  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("mssqlserver"));
  ASSERT_TRUE(dynamic_cast<TSQLServerConnection*>(connection.get()));
  TKORSettingsList& params = connection->Params();
  // The number after the comma is the port, here one where no server is expected, so the attempt
  // fails without leaving the machine.
  params.StoreValue(QStringLiteral("ServerName"), QStringLiteral("127.0.0.1,1"));
  params.StoreValue(QStringLiteral("DatabaseName"), QStringLiteral("shop"));
  params.StoreValue(QStringLiteral("UserName"), QStringLiteral("sa"));
  // The password has a semicolon and a closing brace too, the characters that need quoting in a
  // connection text.
  params.StoreValue(QStringLiteral("Password"), QStringLiteral("se;cr}et"));
  EXPECT_EQ(connection->GetDatabaseName(), QStringLiteral("shop on 127.0.0.1,1"));
  // Nothing listens there: the refusal says so and shows no password.
  try {
    connection->Connect();
    // Reached only if Connect returns normally, which would mean the refusal never came.
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_FALSE(error.Message().contains(QStringLiteral("se;cr}et"))) << error.what();
  }
  EXPECT_NE(connection->Restructure(), nullptr);
}

// SQLite by itself creates a missing database file when it opens one. The connection has to refuse
// before that happens, or a mistyped path would give an empty catalogue and leave a stray file
// behind, which the second check looks for.
TEST(SQLServerConnection, AMissingCatalogueFileIsRefused) {
  QTemporaryDir dir;
  TSQLServerConnection connection(TSQLServerBackend::SQLite);
  connection.Params().StoreValue(QStringLiteral("DatabaseName"), dir.filePath(QStringLiteral("none.sqlite")));
  EXPECT_THROW(connection.Connect(), EDatabaseError);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

}  // namespace

namespace {

using namespace ModifyModel;

// Holds an old and a new model of the same database, equal until a test edits one of them. The
// connection is never opened, because comparing models and writing scripts need no server.
class SQLServerRestructureTest : public ::testing::Test {
public:
  // The old model is a copy of the finished new one, so whatever the restructure finds afterwards
  // comes from the test's own edit.
  void SetUp() override {
    connection.SetDBID(QLatin1StringView(kTarget));
    for (TKORDataDictionary* dictionary : {&newModel, &oldModel}) dictionary->SetTargetDBMS(QLatin1StringView(kTarget));
    Build(newModel);
    oldModel.CopyFrom(newModel);
  }
  // Looks the table up on every call, so it stays correct after newModel has been cleared and
  // built again.
  TKOREntity& Orders() { return *Table(newModel, QStringLiteral("ORDERS")); }
  // Both dictionaries are set before MarkMovedColumns, which takes no arguments and works on what
  // has been set. It runs before the question is asked, since inserted and moved columns are among
  // the cases the answer depends on.
  bool NeedsRecreate() {
    auto& restructure = *dynamic_cast<TSQLServerRestructure*>(connection.Restructure());
    restructure.SetNewDictionary(&newModel);
    restructure.SetOldDictionary(&oldModel);
    restructure.MarkMovedColumns();
    return restructure.NeedsRecreate(Orders(), *Table(oldModel, QStringLiteral("ORDERS")));
  }

  TSQLServerConnection connection{TSQLServerBackend::SQLite};
  TKORDataDictionary newModel;
  TKORDataDictionary oldModel;
};

TEST_F(SQLServerRestructureTest, RecreatesWhereTheServerCannotAlter) {
  // The edit gets the fixture itself, so a case can change either model.
  struct Case {
    const char* name;
    std::function<void(SQLServerRestructureTest&)> edit;
    bool recreate;
  };
  const Case cases[] = {
      {"nothing changed", [](SQLServerRestructureTest&) {}, false},
      {"a column appended",
       [](SQLServerRestructureTest& t) { NewColumn(t.Orders(), QStringLiteral("EXTRA"), QStringLiteral("INT")); },
       false},
      {"a column inserted",
       [](SQLServerRestructureTest& t) {
         TKORAttribute* extra = NewColumn(t.Orders(), QStringLiteral("EXTRA"), QStringLiteral("INT"));
         // NewColumn adds at the end, as the case before shows; moving the column to position 1
         // makes it an insertion between existing columns.
         t.Orders().Attributes().Move(t.Orders().Attributes().IndexOf(extra), 1);
       },
       true},
      {"a column moved",
       [](SQLServerRestructureTest& t) {
         t.Orders().Attributes().Move(t.Orders().Attributes().IndexOf(Column(t.newModel, QStringLiteral("ORDERS"), "NOTE")), 0);
       },
       true},
      {"identity on",
       [](SQLServerRestructureTest& t) {
         Column(t.newModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
       },
       true},
      {"identity off",
       [](SQLServerRestructureTest& t) {
         // The old model gets the identity and the new one stays without, which amounts to
         // switching it off.
         Column(t.oldModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
       },
       true},
      {"an identity column appended",
       [](SQLServerRestructureTest& t) {
         // A plain column at the end needs no recreation, so here it is the identity alone that
         // calls for it.
         NewColumn(t.Orders(), QStringLiteral("SERIAL"), QStringLiteral("INT"))->GetDataType().SetAutoNumber(true);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both models start afresh for each case, since edits go to either side and would otherwise
    // add up.
    newModel.Clear();
    Build(newModel);
    oldModel.Clear();
    oldModel.CopyFrom(newModel);
    c.edit(*this);
    EXPECT_EQ(NeedsRecreate(), c.recreate);
  }
}

// Identity is set on both sides, so it is no change in itself. Moving NOTE to the front is what
// forces the recreation, and the copied rows then have to keep their ORDER_ID values.
TEST_F(SQLServerRestructureTest, TheRecreationCopiesIdentityValuesAndRenamesByLiteral) {
  Column(newModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
  Column(oldModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
  Orders().Attributes().Move(Orders().Attributes().IndexOf(Column(newModel, QStringLiteral("ORDERS"), "NOTE")), 0);
  TDBRestructure& restructure = *connection.Restructure();
  restructure.ModifyDatabase(&newModel, &oldModel, true);
  const QString script = restructure.ScriptText();
  // SQL Server accepts explicit values for an identity column only while IDENTITY_INSERT is on for
  // that table, and a session can have it on for one table at a time. So it must be on before the
  // copy and off after it.
  const qsizetype on = script.indexOf(QStringLiteral("SET IDENTITY_INSERT [ORDERS_TMP] ON;"));
  const qsizetype copy = script.indexOf(QStringLiteral("INSERT INTO [ORDERS_TMP]"));
  const qsizetype off = script.indexOf(QStringLiteral("SET IDENTITY_INSERT [ORDERS_TMP] OFF;"));
  // indexOf gives -1 for a missing statement. With on at least 0 and the three positions rising,
  // all three must have been found.
  EXPECT_TRUE(on >= 0 && on < copy && copy < off) << script.toStdString();
  // sp_rename takes the new name literally, so it stands without brackets; with them, the brackets
  // would become part of the table's name. The old name is parsed as an identifier and may have
  // them.
  EXPECT_TRUE(script.contains(QStringLiteral("EXEC sp_rename N'[ORDERS_TMP]', N'ORDERS';"))) << script.toStdString();
}

}  // namespace
