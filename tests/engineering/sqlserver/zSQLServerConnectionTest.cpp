// The SQL Server connection. No SQL Server runs here: the catalogue reading
// runs on a SQLite file, attached as the schema "sys", whose tables carry the
// names and columns of SQL Server's catalogue views, filled as SQL Server 2008
// fills them for a small database, or of SQL Server 2000's system tables (see
// sqlservercatalogue.h). The model imported from it is checked object by
// object, the two readings of one database against each other, and the script
// generated from it is parsed by sqlglot's T-SQL dialect.

#include "cataloguefixture.h"
#include "sqlservercatalogue.h"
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

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace SQLServerCatalogue;

// The same ID goes to the dictionaries as their target, to the connections as their DBID and to
// the settings the script tests load, so the model, the import and the generated script agree on
// one target.
constexpr char kTarget[] = "mssqlserver2000";

enum class TRecording : quint8 {
  Views,             // kSchema in the catalogue views
  SystemTables2000,  // Schema2000 in the system tables
  ViewsOf2000,       // SchemaOf2000Database in the catalogue views
};

// Writes a recording into a new SQLite file, leaving out the views or tables
// named in `without`; its path.
QString WriteCatalogue(const QTemporaryDir& dir, TRecording recording, const QStringList& without = {}) {
  // The recording's number is part of the file name, so that one test can hold two recordings side
  // by side: SystemTables2000 goes to catalogue-1.sqlite, ViewsOf2000 to catalogue-2.sqlite. A new
  // enumerator needs a value of its own for the same reason.
  const QString path = dir.filePath(QStringLiteral("catalogue-%1.sqlite").arg(static_cast<int>(recording)));
  // Two of the three recordings share the table definitions of the catalogue views and differ in
  // their rows alone.
  if (recording == TRecording::SystemTables2000)
    TestSupport::WriteCatalogueFixture(path, kSystemTables, Schema2000(), without);
  else
    TestSupport::WriteCatalogueFixture(path, kViews, recording == TRecording::Views ? kSchema : SchemaOf2000Database(),
                                       without);
  return path;
}

// CUSTOMER is spelled unlike the catalogue's customer, so the selection has to match regardless of
// case. The fourth table, audit_log, is left out on purpose: the tests check that neither it nor
// its foreign key reaches the model.
const QStringList kSelected = {"CUSTOMER", "orders", "items"};

std::string LogText(const TDBConnection& connection) { return connection.Lines().join(u'\n').toStdString(); }

// A computed column and a rule bound to a column are named; a user type's
// rule on its column and a column's check constraint are no such rule.
void ExpectWarningsOfWhatTheModelCannotHold(const std::string& log) {
  // The whole log is streamed into each check, since a missing message can only be understood from
  // what was logged instead.
  EXPECT_NE(log.find("Column \"items.total\" is computed by the server"), std::string::npos) << log;
  EXPECT_NE(log.find("The rule r_positive is bound to column \"orders.line_no\""), std::string::npos) << log;
  // The searched text stops after the dot, so a message about whichever customer column fails the
  // check, credit with its user type's rule and balance with its check constraint included.
  EXPECT_EQ(log.find("is bound to column \"customer."), std::string::npos) << log;
}

// Gives null when the entity has no attribute of that name. Tests that go on to use the result
// should assert it first, or rely on an earlier check of the same column.
TKORAttribute* ColumnOf(TKOREntity& entity, const char* name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QLatin1StringView(name)));
}

// Each test gets a directory and an empty dictionary of its own. Import and ImportSystemTables
// write a catalogue file there, run the import into a dictionary and return the connection, which
// still holds the log and the counts that the tests read.
class SQLServerImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to write a
    // catalogue into a directory that was not created.
    ASSERT_TRUE(m_dir.isValid());
    m_dictionary.SetTargetDBMS(QLatin1StringView(kTarget));
  }
  // Runs a whole import from a freshly written catalogue. Names in `without` are missing from the
  // file, which is how a test makes single queries fail; a null dictionary means the fixture's
  // own, and another one lets a test compare two imports.
  std::unique_ptr<TSQLServerConnection> Import(const QStringList& without = {}, const QStringList& selected = kSelected,
                                               TRecording recording = TRecording::Views,
                                               TKORDataDictionary* dictionary = nullptr) {
    auto connection = std::make_unique<TSQLServerConnection>(TSQLServerBackend::SQLite);
    // With the SQLite backend the database name is a file path. The file has to be written before
    // Connect, which refuses a path where no file exists.
    connection->Params().StoreValue(QStringLiteral("DatabaseName"), WriteCatalogue(m_dir, recording, without));
    connection->SetDBID(QLatin1StringView(kTarget));
    connection->Connect();
    connection->SelectedTables() = selected;
    // ReverseEngineer has to return true even where `without` took views away: a failed query
    // shows in the log and in ErrorCount, not in this result.
    EXPECT_TRUE(connection->ReverseEngineer(dictionary ? dictionary : &m_dictionary, nullptr));
    return connection;
  }
  // The customer table from these system table rows.
  std::unique_ptr<TSQLServerConnection> ImportSystemTables(const TestSupport::TCatalogueRows& rows) {
    const QString path = m_dir.filePath(QStringLiteral("edited.sqlite"));
    // The path is the same for each call, and one test calls this in a loop. Without the removal
    // the second round would write its tables into the file of the first.
    QFile::remove(path);
    TestSupport::WriteCatalogueFixture(path, kSystemTables, rows);
    auto connection = std::make_unique<TSQLServerConnection>(TSQLServerBackend::SQLite);
    connection->Params().StoreValue(QStringLiteral("DatabaseName"), path);
    connection->SetDBID(QLatin1StringView(kTarget));
    connection->Connect();
    connection->SelectedTables() = {QStringLiteral("customer")};
    EXPECT_TRUE(connection->ReverseEngineer(&m_dictionary, nullptr));
    return connection;
  }

  // The connections are locals of the test bodies, so they are gone before the fixture removes
  // this directory with the catalogue files in it.
  QTemporaryDir m_dir;
  TKORDataDictionary m_dictionary;
};

TEST_F(SQLServerImportTest, ImportsTheDatabaseAsTheCatalogueDescribesIt) {
  std::unique_ptr<TSQLServerConnection> connection = Import();
  const std::string log = LogText(*connection);
  // Zero errors although the log holds messages about p_secret, the computed column and the bound
  // rule: what the model cannot hold is a warning and does not count as an error.
  EXPECT_EQ(connection->ErrorCount(), 0) << log;
  // One query per catalogue view for the whole run, after the one that
  // found no SQL Server 2000 system tables.
  EXPECT_EQ(connection->CatalogueQueryCount(), 8) << log;

  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
  TKOREntity* orders = m_dictionary.FindEntity(QStringLiteral("orders"));
  TKOREntity* items = m_dictionary.FindEntity(QStringLiteral("items"));
  // Fatal, unlike most checks here, because the pointers are dereferenced from the next lines on.
  ASSERT_TRUE(customer && orders && items) << log;
  EXPECT_EQ(m_dictionary.FindEntity(QStringLiteral("audit_log")), nullptr);
  EXPECT_EQ(customer->Description(), QStringLiteral("Who buys"));

  QStringList names;
  customer->Attributes().GetNames(names);
  // The order counts as well as the names. The last column, credit, is missing from the type table
  // below because its type is a domain, which is checked on its own.
  EXPECT_EQ(names, (QStringList{"id", "name", "note", "balance", "created", "born", "credit"}));
  struct TypeCase {
    const char* column;
    const char* type;
    const char* length;
    int precision;
    const char* defaultValue;
  };
  // Length is text, so that it can hold "max", and is "0" for a type that takes none. For a
  // decimal it holds the total digits and Precision the decimal places: DECIMAL(10,2) gives "10"
  // and 2. A default stands in square brackets, with the parentheses that belong to its value
  // kept, as in [(0)].
  const TypeCase types[] = {
      {"id", "INT", "0", 0, ""},
      {"name", "NVARCHAR", "50", 0, "[N'it''s']"},
      {"note", "NVARCHAR", "max", 0, ""},
      {"balance", "DECIMAL", "10", 2, "[(0)]"},
      {"created", "DATETIME", "0", 0, "[getdate()]"},
      {"born", "DATETIME", "0", 0, "[CAST(floor(CAST(getdate() AS float)) AS datetime)]"},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.column);
    TKORAttribute* column = ColumnOf(*customer, c.column);
    ASSERT_TRUE(column);
    // The type name is compared in upper case, so the test does not depend on how the target's
    // type list spells it.
    EXPECT_EQ(column->GetDataType().ListName().toUpper(), QLatin1StringView(c.type));
    EXPECT_EQ(column->GetDataType().Length(), QLatin1StringView(c.length));
    EXPECT_EQ(column->GetDataType().Precision(), c.precision);
    EXPECT_EQ(column->GetDefaultValue(), QLatin1StringView(c.defaultValue));
  }
  EXPECT_TRUE(ColumnOf(*customer, "id")->GetDataType().AutoNumber());
  EXPECT_EQ(ColumnOf(*customer, "id")->GetDataType().Seed(), 1);
  EXPECT_EQ(ColumnOf(*customer, "id")->GetDataType().Increment(), 1);
  EXPECT_FALSE(ColumnOf(*customer, "name")->GetDataType().AutoNumber());
  EXPECT_TRUE(ColumnOf(*customer, "name")->IsNotNull());
  EXPECT_FALSE(ColumnOf(*customer, "note")->IsNotNull());
  EXPECT_EQ(ColumnOf(*customer, "name")->Description(), QStringLiteral("Full name"));
  EXPECT_TRUE(ColumnOf(*customer, "note")->Description().isEmpty());
  EXPECT_EQ(ColumnOf(*customer, "name")->DefaultConstraint().NameTemplate(), QStringLiteral("DF_customer_name"));

  // The user type became a domain, and its column links to it.
  TKORDomain* money = m_dictionary.FindDomain(QStringLiteral("money2"));
  ASSERT_TRUE(money) << log;
  EXPECT_EQ(money->DataType().Length(), QStringLiteral("12"));
  EXPECT_EQ(money->DataType().Precision(), 2);
  // The domain's default is the bare value, without the square brackets that the column defaults
  // above carry.
  EXPECT_EQ(money->GetDefaultValue(), QStringLiteral("0"));
  // The rule's variable has lost its @ sign, the same reading that ReadDefinitionValue gives
  // "@value in ('a', 'b')" further down.
  EXPECT_EQ(money->GetCheckConstraint(), QStringLiteral("value >= 0"));
  // The link is by ID, so a domain that was imported but not attached to its column fails here
  // even though FindDomain found it.
  EXPECT_EQ(ColumnOf(*customer, "credit")->GetDomainID(), money->ID());

  // Keys, the unique constraint apart from the indexes, the check.
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_customer"));
  EXPECT_EQ(customer->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("id"));
  EXPECT_EQ(orders->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("order_id, line_no"));
  EXPECT_EQ(items->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("order_id, line_no, item_no"));
  QStringList indexes;
  customer->Indexes().GetNames(indexes);
  // Just one name: the indexes that stand behind the primary key and behind UQ_customer_name must
  // not turn up a second time as plain indexes.
  EXPECT_EQ(indexes, QStringList{"IX_customer_created"}) << log;
  auto* created = dynamic_cast<TKORIndex*>(customer->Indexes().FindByName(QStringLiteral("IX_customer_created")));
  EXPECT_EQ(created->AttributeIDs().GetNamesText(), QStringLiteral("created, name"));
  // Each column in its own direction; a key that is not clustered says so.
  EXPECT_EQ(created->SortOption(), QString());
  // The direction is looked up by attribute ID. The index-wide option stays empty, and so does the
  // option of name, so DESC on created must not spread to the other column.
  EXPECT_EQ(created->ColumnSortOption(ColumnOf(*customer, "created")->ID()), QStringLiteral("DESC"));
  EXPECT_EQ(created->ColumnSortOption(ColumnOf(*customer, "name")->ID()), QString());
  EXPECT_EQ(items->KeyType(), QStringLiteral("NONCLUSTERED"));
  // Empty text stands for the default, a clustered primary key, so a plain key gets no extra word
  // in the model.
  EXPECT_EQ(orders->KeyType(), QString());
  // The flags prove that both constraints were met. Without them a constraint missing from the
  // list would skip its checks in the loop and the test would pass.
  bool unique = false, check = false;
  for (TKORConstraint* constraint : customer->GetConstraints()) {
    if (constraint->NameTemplate() == u"UQ_customer_name") {
      unique = true;
      EXPECT_EQ(constraint->GetAttributeIDs().GetNamesText(), QStringLiteral("name"));
    }
    if (constraint->NameTemplate() == u"CK_customer_balance") {
      check = true;
      EXPECT_EQ(constraint->Value(), QStringLiteral("[balance]>=(0)"));
    }
  }
  EXPECT_TRUE(unique && check) << log;

  // Relationships: rules, and the pairs of a two-column key in key order.
  auto* toCustomer = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_orders_customer")));
  auto* toOrders = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_items_orders")));
  ASSERT_TRUE(toCustomer && toOrders) << log;
  // The four rules of the two relationships are chosen so that delete and update differ within
  // each one; a reader that swapped the two columns would fail.
  EXPECT_EQ(toCustomer->DeleteRule(), TKORReferentialAction::SetNull);
  EXPECT_EQ(toCustomer->UpdateRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->UpdateRule(), TKORReferentialAction::None);
  QList<TKORAttribute*> foreignKey;
  toOrders->GetForeignKeyAttributes(foreignKey);
  ASSERT_EQ(foreignKey.size(), 2);
  EXPECT_EQ(foreignKey.at(0)->GetName(), QStringLiteral("order_id"));
  EXPECT_EQ(foreignKey.at(1)->GetName(), QStringLiteral("line_no"));
  // This key belongs to audit_log, which was not selected. A relationship whose child table is not
  // in the model must not be created, even though its parent customer is.
  EXPECT_EQ(m_dictionary.FindRelationship(QStringLiteral("FK_audit_customer")), nullptr);

  // Code objects, read whole: tabs and line breaks as written.
  ASSERT_EQ(customer->Triggers().Count(), 1);
  auto* trigger = dynamic_cast<TKORTrigger*>(customer->Triggers().FindByName(QStringLiteral("TR_customer")));
  ASSERT_TRUE(trigger);
  // The model keeps the trigger's text without its last two characters; up to there it has to
  // match to the letter, which a cut at some length limit would break.
  EXPECT_EQ(trigger->Code(), LongTrigger().chopped(2));
  auto* close = m_dictionary.FindProcedure(QStringLiteral("p_close"));
  auto* total = m_dictionary.FindProcedure(QStringLiteral("f_total"));
  ASSERT_TRUE(close && total) << log;
  EXPECT_EQ(close->Code(), QStringLiteral("CREATE PROCEDURE p_close AS\r\nBEGIN\r\n\tDELETE FROM items;\r\nEND"));
  EXPECT_EQ(total->Code(), QStringLiteral("CREATE FUNCTION f_total() RETURNS int AS\r\nBEGIN\r\n  RETURN 1\r\nEND"));
  EXPECT_EQ(m_dictionary.FindProcedure(QStringLiteral("dt_properties_proc")), nullptr);
  // An encrypted procedure is left out of the model rather than added with empty code, and the log
  // names it so that the user knows what is missing.
  EXPECT_EQ(m_dictionary.FindProcedure(QStringLiteral("p_secret")), nullptr);
  EXPECT_NE(log.find("The code of procedure \"p_secret\" is encrypted"), std::string::npos) << log;
  ExpectWarningsOfWhatTheModelCannotHold(log);
  auto* view = m_dictionary.FindView(QStringLiteral("v_customer"));
  ASSERT_TRUE(view) << log;
  EXPECT_EQ(view->Code(), QStringLiteral("CREATE VIEW v_customer AS SELECT id, name FROM customer WHERE name <> 'x'"));
}

TEST_F(SQLServerImportTest, TheQueriesDoNotGrowWithTheTables) {
  std::unique_ptr<TSQLServerConnection> one = Import({}, {"customer"});
  // The same 8 as in the import of three tables above. A query made per table would give a smaller
  // number here than there.
  EXPECT_EQ(one->CatalogueQueryCount(), 8) << LogText(*one);
  EXPECT_EQ(one->ErrorCount(), 0) << LogText(*one);
}

TEST_F(SQLServerImportTest, TheScriptOfTheImportedModelParsesAsTSql) {
  std::unique_ptr<TSQLServerConnection> connection = Import();
  TKORDatabaseSettings target;
  target.ID = QLatin1StringView(kTarget);
  target.LoadFromFile();
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(m_dictionary);
  EXPECT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  // Seed 1 and increment 1, read from the catalogue, have to come out again in the creation
  // script. The parser alone would not notice a missing identity, since a plain INT column is just
  // as valid.
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("IDENTITY(1,1)"))) << scripts.creation.toStdString();
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("NVARCHAR(max)"), Qt::CaseInsensitive))
      << scripts.creation.toStdString();
  const QList<ShippedTargets::TStatement> creation = ShippedTargets::ScriptStatements(scripts.creation, target);
  const QString failures = ShippedTargets::ParseFailures(QStringLiteral("tsql"), {QStringLiteral("[money2]")}, creation);
  EXPECT_TRUE(failures.isEmpty()) << failures.toStdString() << "\n" << scripts.creation.toStdString();
}

TEST_F(SQLServerImportTest, AViewTheCatalogueLacksCostsOnlyWhatItHolds) {
  // Each missing view hits another part of the import: check_constraints the table constraints,
  // foreign_key_columns the relationships. Both failures in one run show that the first does not
  // stop the steps after it.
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
  EXPECT_EQ(connection->CatalogueQueryCount(), 8) << log;
}

TEST_F(SQLServerImportTest, ReadsTheSystemTablesOfSQLServer2000) {
  std::unique_ptr<TSQLServerConnection> connection = Import({}, kSelected, TRecording::SystemTables2000);
  const std::string log = LogText(*connection);
  EXPECT_EQ(connection->ErrorCount(), 0) << log;
  // tables, texts, types, columns, indexes, foreign keys: one query each.
  EXPECT_EQ(connection->CatalogueQueryCount(), 6) << log;
  QStringList tables;
  connection->GetTableNames(tables);
  // GetTableNames lists what the database has, not what was selected: audit_log is there though it
  // was not imported.
  EXPECT_EQ(tables, (QStringList{"audit_log", "customer", "items", "orders"}));

  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
  ASSERT_TRUE(customer) << log;
  EXPECT_EQ(customer->Description(), QStringLiteral("Who buys"));
  EXPECT_EQ(ColumnOf(*customer, "name")->Description(), QStringLiteral("Full name"));
  EXPECT_TRUE(ColumnOf(*customer, "note")->Description().isEmpty());
  const TKORDataType& id = ColumnOf(*customer, "id")->GetDataType();
  EXPECT_TRUE(id.AutoNumber());
  // Seed 1000 and increment 10 differ both from the 1 and 1 of the other recording and from the 0
  // and 1 the model keeps when it cannot read them, so a value that was never read cannot pass.
  EXPECT_EQ(id.Seed(), 1000);
  EXPECT_EQ(id.Increment(), 10);
  EXPECT_FALSE(ColumnOf(*customer, "name")->GetDataType().AutoNumber());
  EXPECT_EQ(ColumnOf(*customer, "name")->GetDataType().Length(), QStringLiteral("50"));
  EXPECT_EQ(ColumnOf(*customer, "name")->GetDefaultValue(), QStringLiteral("[N'it''s']"));
  EXPECT_EQ(ColumnOf(*customer, "name")->DefaultConstraint().NameTemplate(), QStringLiteral("DF_customer_name"));
  TKORDomain* money = m_dictionary.FindDomain(QStringLiteral("money2"));
  ASSERT_TRUE(money) << log;
  EXPECT_EQ(m_dictionary.FindDomain(QStringLiteral("sysname")), nullptr);
  EXPECT_EQ(money->GetDefaultValue(), QStringLiteral("0"));
  EXPECT_EQ(money->GetCheckConstraint(), QStringLiteral("value >= 0"));
  EXPECT_EQ(ColumnOf(*customer, "credit")->GetDomainID(), money->ID());

  // The statistics entry is no index; the descending key column is read.
  QStringList indexes;
  customer->Indexes().GetNames(indexes);
  EXPECT_EQ(indexes, QStringList{"IX_customer_created"}) << log;
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_customer"));
  auto* toOrders = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_items_orders")));
  auto* toCustomer = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_orders_customer")));
  ASSERT_TRUE(toOrders && toCustomer) << log;
  EXPECT_EQ(toOrders->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->UpdateRule(), TKORReferentialAction::None);
  // The recording of the views has SET NULL on this key. SQL Server 2000 knows just CASCADE and NO
  // ACTION, so here the rule is None.
  EXPECT_EQ(toCustomer->DeleteRule(), TKORReferentialAction::None);
  EXPECT_EQ(toCustomer->UpdateRule(), TKORReferentialAction::Cascade);

  // The trigger's syscomments pieces cut words apart and come last first: the
  // code is them joined in order, nothing added or lost.
  auto* trigger = dynamic_cast<TKORTrigger*>(customer->Triggers().FindByName(QStringLiteral("TR_customer")));
  ASSERT_TRUE(trigger) << log;
  EXPECT_EQ(trigger->Code(), LongTrigger().chopped(2));
  EXPECT_EQ(m_dictionary.FindProcedure(QStringLiteral("dt_properties_proc")), nullptr);
  EXPECT_EQ(m_dictionary.FindProcedure(QStringLiteral("p_secret")), nullptr);
  EXPECT_NE(log.find("The code of procedure \"p_secret\" is encrypted"), std::string::npos) << log;
  ExpectWarningsOfWhatTheModelCannotHold(log);
}

TEST_F(SQLServerImportTest, BothCataloguesOfOneDatabaseGiveTheSameModel) {
  // The second import needs a dictionary of its own, with the same target, so that both models
  // exist at once and their scripts can be compared.
  TKORDataDictionary fromViews;
  fromViews.SetTargetDBMS(QLatin1StringView(kTarget));
  std::unique_ptr<TSQLServerConnection> systemTables = Import({}, kSelected, TRecording::SystemTables2000);
  std::unique_ptr<TSQLServerConnection> views = Import({}, kSelected, TRecording::ViewsOf2000, &fromViews);
  EXPECT_EQ(systemTables->ErrorCount(), 0) << LogText(*systemTables);
  // The same rows make the same steps: the logs name the same objects in the
  // same order.
  EXPECT_EQ(LogText(*systemTables), LogText(*views));

  const ShippedTargets::TScripts fromSystemTables = ShippedTargets::GenerateScripts(m_dictionary);
  const ShippedTargets::TScripts fromCatalogueViews = ShippedTargets::GenerateScripts(fromViews);
  EXPECT_TRUE(fromSystemTables.errors.isEmpty()) << fromSystemTables.errors.join(u'\n').toStdString();
  // Comparing the scripts covers types, keys, rules and code in one step, as far as they reach the
  // creation script.
  EXPECT_EQ(fromSystemTables.creation.toStdString(), fromCatalogueViews.creation.toStdString());
  // Equal scripts could still both lack the identity, so its presence is checked apart.
  EXPECT_TRUE(fromSystemTables.creation.contains(QStringLiteral("IDENTITY(1000,10)")))
      << fromSystemTables.creation.toStdString();
  // Descriptions need not reach the script: compared one by one.
  for (const char* table : {"customer", "orders", "items"}) {
    TKOREntity* left = m_dictionary.FindEntity(QLatin1StringView(table));
    TKOREntity* right = fromViews.FindEntity(QLatin1StringView(table));
    ASSERT_TRUE(left && right) << table;
    EXPECT_EQ(left->Description(), right->Description()) << table;
    // The loop walks the left model's columns and looks each up on the right by name, so the order
    // of the columns does not matter here.
    for (TKORNamedObject* column : left->Attributes()) {
      SCOPED_TRACE(column->GetName().toStdString());
      // The temporary Latin-1 bytes live until the end of this statement, long enough for ColumnOf
      // to read the pointer; kept in a variable, the pointer would dangle.
      TKORAttribute* counterpart = ColumnOf(*right, column->GetName().toLatin1().constData());
      ASSERT_TRUE(counterpart);
      EXPECT_EQ(dynamic_cast<TKORAttribute*>(column)->Description(), counterpart->Description());
    }
  }

  TKORDatabaseSettings target;
  target.ID = QLatin1StringView(kTarget);
  target.LoadFromFile();
  const QList<ShippedTargets::TStatement> creation = ShippedTargets::ScriptStatements(fromSystemTables.creation, target);
  const QString failures = ShippedTargets::ParseFailures(QStringLiteral("tsql"), {QStringLiteral("[money2]")}, creation);
  EXPECT_TRUE(failures.isEmpty()) << failures.toStdString() << "\n" << fromSystemTables.creation.toStdString();
}

TEST_F(SQLServerImportTest, AnIdentityTheModelCannotHoldIsNamed) {
  struct Case {
    const char* name;
    QVariant seed;  // the answer of IDENT_SEED(customer); invalid: none recorded
    const char* warning;
  };
  const Case cases[] = {
      {"beyond 32 bits", Q_INT64_C(10000000000),
       "The identity of column \"customer.id\" counts from 10000000000 by 10, beyond the model's 32-bit numbers; "
       "the model keeps 0 and 1."},
      {"not found by its name", QVariant(),
       "The identity seed and increment of column \"customer.id\" could not be read; the model keeps 0 and 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases import into the fixture's one dictionary. Without clearing it, the customer of
    // the first case would still be there when the second is checked.
    m_dictionary.Clear();
    TestSupport::TCatalogueRows rows = Schema2000();
    for (auto& [table, tableRows] : rows) {
      if (QLatin1StringView(table) != u"function_results") continue;
      // Counting down keeps the indexes of the rows still to visit valid when removeAt takes one
      // out.
      for (qsizetype i = tableRows.size() - 1; i >= 0; --i)
        if (tableRows.at(i).at(0).toString() == u"IDENT_SEED(customer)") {
          // A valid seed replaces the recorded answer in the row's second field. An invalid one
          // removes the row, so that the lookup finds no answer at all.
          if (c.seed.isValid()) tableRows[i][1] = c.seed;
          else tableRows.removeAt(i);
        }
    }
    std::unique_ptr<TSQLServerConnection> connection = ImportSystemTables(rows);
    const std::string log = LogText(*connection);
    EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
    ASSERT_TRUE(customer) << log;
    EXPECT_TRUE(ColumnOf(*customer, "id")->GetDataType().AutoNumber());
    // The column stays an identity, but with seed 0. Merely cutting 10000000000 down to 32 bits
    // would give 1410065408, a plausible number that is wrong.
    EXPECT_EQ(ColumnOf(*customer, "id")->GetDataType().Seed(), 0);
  }
}

TEST_F(SQLServerImportTest, ASystemTableTheDatabaseLacksCostsOnlyWhatItHolds) {
  std::unique_ptr<TSQLServerConnection> connection =
      Import({"sysforeignkeys"}, kSelected, TRecording::SystemTables2000);
  const std::string log = LogText(*connection);
  EXPECT_NE(log.find("Error while retrieving relationships."), std::string::npos) << log;
  // One error for the one missing table, however many relationships it would have described.
  EXPECT_EQ(connection->ErrorCount(), 1) << log;
  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("customer"));
  ASSERT_TRUE(customer) << log;
  EXPECT_EQ(customer->Attributes().Count(), 7);
  EXPECT_EQ(customer->Triggers().Count(), 1);
  // Still the system tables: a later failure does not send the import to the
  // catalogue views.
  EXPECT_EQ(connection->CatalogueQueryCount(), 6) << log;
}

TEST(SQLServerConnection, ValuesAsTheModelKeepsThem) {
  struct TypeCase {
    const char* name;
    const char* baseType;
    qint64 maxLength;
    int precision, scale;
    TSQLServerColumnType expected;
  };
  // maxLength is in bytes and -1 stands for max. The types with two bytes per character are
  // halved: nvarchar 100 gives "50", nchar 6 gives "3", while varchar 30 stays "30". decimal(10,2)
  // ignores its 9 bytes and takes precision and scale; datetime2(3) takes its scale as the length
  // and ignores the 23. NCHAR in capitals checks that case does not matter.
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
  // One outer pair of parentheses goes, not all: ((0)) becomes (0). CREATE DEFAULT and CREATE RULE
  // lose their heading up to AS in either case, a trailing line break goes, and the AS inside a
  // CAST must not be taken for the heading's.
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
  // Of the values tried, just "1" turns the Windows login on; the word true and the empty text do
  // not.
  for (const char* value : {"0", "true", ""}) EXPECT_FALSE(TSQLServerConnection::UsesWindowsLogin(QLatin1StringView(value)));
  EXPECT_EQ(TSQLServerConnection::RuleFromText(QStringLiteral("NO_ACTION")), TKORReferentialAction::None);
  EXPECT_EQ(TSQLServerConnection::RuleFromText(QStringLiteral("SET_DEFAULT")), TKORReferentialAction::SetDefault);
}

TEST(SQLServerConnection, TheConnectionTextKeepsValuesWholeAndHoldsNoPassword) {
  const QString text = TSQLServerConnection::ConnectionText(QStringLiteral("db;x}y"), QStringLiteral("shop"), false);
  // A value stands in braces, which lets it contain a semicolon, and a closing brace inside it is
  // doubled: db;x}y becomes {db;x}}y}. Undoubled, the brace would end the server's value early.
  EXPECT_TRUE(text.contains(QStringLiteral("SERVER={db;x}}y};DATABASE={shop}"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Encryption=request"))) << text.toStdString();
  // Checked for a login with user and password, the case in which a PWD entry would be expected.
  EXPECT_FALSE(text.contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
  EXPECT_TRUE(TSQLServerConnection::ConnectionText(QStringLiteral("db"), QStringLiteral("shop"), true)
                  .contains(QStringLiteral("Trusted_Connection=Yes")));

  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("mssqlserver"));
  ASSERT_TRUE(dynamic_cast<TSQLServerConnection*>(connection.get()));
  TKORSettingsList& params = connection->Params();
  // SQL Server's notation for host and port: port 1 on this machine, where a connection is
  // refused.
  params.StoreValue(QStringLiteral("ServerName"), QStringLiteral("127.0.0.1,1"));
  params.StoreValue(QStringLiteral("DatabaseName"), QStringLiteral("shop"));
  params.StoreValue(QStringLiteral("UserName"), QStringLiteral("sa"));
  // The password holds a semicolon and a closing brace, the characters that end a value in a
  // connection text, so a password that slipped in unquoted could show up in the error message.
  params.StoreValue(QStringLiteral("Password"), QStringLiteral("se;cr}et"));
  EXPECT_EQ(connection->GetDatabaseName(), QStringLiteral("shop on 127.0.0.1,1"));
  // Nothing listens there: the refusal says so and shows no password.
  try {
    connection->Connect();
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_FALSE(error.Message().contains(QStringLiteral("se;cr}et"))) << error.what();
  }
  // The restructure object is there although the connection was never established.
  EXPECT_NE(connection->Restructure(), nullptr);
}

TEST(SQLServerConnection, AMissingCatalogueFileIsRefused) {
  QTemporaryDir dir;
  TSQLServerConnection connection(TSQLServerBackend::SQLite);
  connection.Params().StoreValue(QStringLiteral("DatabaseName"), dir.filePath(QStringLiteral("none.sqlite")));
  EXPECT_THROW(connection.Connect(), EDatabaseError);
  // SQLite creates a missing file when it opens one, so the exception alone is not enough: a
  // mistyped path must not leave an empty database behind.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

}  // namespace

namespace {

using namespace ModifyModel;

// Holds two models of the same tables, one edited by the test, and asks the restructure what the
// difference needs. The members are public because the lambdas in the cases reach them through a
// reference to this class, which C++ does not allow for protected members from the derived test
// class.
class SQLServerRestructureTest : public ::testing::Test {
public:
  void SetUp() override {
    connection.SetDBID(QLatin1StringView(kTarget));
    for (TKORDataDictionary* dictionary : {&newModel, &oldModel}) dictionary->SetTargetDBMS(QLatin1StringView(kTarget));
    Build(newModel);
    // The old model starts as a copy, so that the only differences the restructure sees are those
    // a test makes.
    oldModel.CopyFrom(newModel);
  }
  TKOREntity& Orders() { return *Table(newModel, QStringLiteral("ORDERS")); }
  bool NeedsRecreate() {
    auto& restructure = *dynamic_cast<TSQLServerRestructure*>(connection.Restructure());
    restructure.SetNewDictionary(&newModel);
    restructure.SetOldDictionary(&oldModel);
    // The order counts: both dictionaries have to be set before the moved columns can be marked,
    // and the marks have to be there when NeedsRecreate compares the two tables.
    restructure.MarkMovedColumns();
    return restructure.NeedsRecreate(Orders(), *Table(oldModel, QStringLiteral("ORDERS")));
  }

  // No test of this fixture connects it; the decision and the script come from the models alone.
  TSQLServerConnection connection{TSQLServerBackend::SQLite};
  TKORDataDictionary newModel;
  TKORDataDictionary oldModel;
};

TEST_F(SQLServerRestructureTest, RecreatesWhereTheServerCannotAlter) {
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
         // The new column is moved to index 1, so it has existing columns behind it. ALTER TABLE
         // in SQL Server adds a column at the end only, which is why the same column appended
         // needs no recreation and this one does.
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
         // The old model is the one edited here, so that the identity is lost on the way from old
         // to new.
         Column(t.oldModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
       },
       true},
      {"an identity column appended",
       [](SQLServerRestructureTest& t) {
         // Position is not the reason here, since a plain INT column appended at the same place is
         // altered in; the identity makes the difference.
         NewColumn(t.Orders(), QStringLiteral("SERIAL"), QStringLiteral("INT"))->GetDataType().SetAutoNumber(true);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edits change the shared models, so both are built anew for each case; otherwise a moved
    // column of one case would decide the next.
    newModel.Clear();
    Build(newModel);
    oldModel.Clear();
    oldModel.CopyFrom(newModel);
    c.edit(*this);
    EXPECT_EQ(NeedsRecreate(), c.recreate);
  }
}

TEST_F(SQLServerRestructureTest, TheRecreationCopiesIdentityValuesAndRenamesByLiteral) {
  // The identity is set in both models, so it is no change in itself. What forces the recreation
  // is the moved NOTE column below.
  Column(newModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
  Column(oldModel, QStringLiteral("ORDERS"), "ORDER_ID")->GetDataType().SetAutoNumber(true);
  Orders().Attributes().Move(Orders().Attributes().IndexOf(Column(newModel, QStringLiteral("ORDERS"), "NOTE")), 0);
  TDBRestructure& restructure = *connection.Restructure();
  restructure.ModifyDatabase(&newModel, &oldModel, true);
  const QString script = restructure.ScriptText();
  const qsizetype on = script.indexOf(QStringLiteral("SET IDENTITY_INSERT [ORDERS_TMP] ON;"));
  const qsizetype copy = script.indexOf(QStringLiteral("INSERT INTO [ORDERS_TMP]"));
  const qsizetype off = script.indexOf(QStringLiteral("SET IDENTITY_INSERT [ORDERS_TMP] OFF;"));
  // SQL Server refuses explicit values for an identity column unless IDENTITY_INSERT is on, so the
  // copy has to lie between the two switches. indexOf gives -1 for a missing text; with on at 0 or
  // more and the rest rising, none of the three can be missing.
  EXPECT_TRUE(on >= 0 && on < copy && copy < off) << script.toStdString();
  // sp_rename takes the new name literally, so it must come without brackets: [ORDERS] would make
  // the brackets part of the table's name. The old name is parsed as an identifier and may carry
  // them.
  EXPECT_TRUE(script.contains(QStringLiteral("EXEC sp_rename N'[ORDERS_TMP]', N'ORDERS';"))) << script.toStdString();
}

}  // namespace
