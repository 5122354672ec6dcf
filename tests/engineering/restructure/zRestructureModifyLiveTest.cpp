// Altering live databases on the MariaDB and Firebird servers of the test
// script: a model is created, filled with rows, changed and altered, and the
// catalogue must then match the new model with every row still there.

#include "zRestructure.h"

#include "scratchdatabase.h"
#include "serverclients.h"
#include "zConnectionClasses.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zModifyModel.h"
#include "zOptions.h"
#include "zSettingsList.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>

using namespace ModifyModel;
using TestSupport::TServerKind;

namespace {

// The server decides which scratch database and catalogue queries a test uses, the ID which target
// DBMS both models get. The name only serves for printing.
struct TLiveTarget {
  const char* name;
  TServerKind server;
  const char* id;
};

// GoogleTest finds this function by the argument's type, so it must stay in the namespace of
// TLiveTarget. Without it a parameter is printed as raw bytes.
void PrintTo(const TLiveTarget& target, std::ostream* os) { *os << target.name; }

const TLiveTarget kLiveTargets[] = {
    {"MariaDB", TServerKind::MariaDB, "mysql5"},
    {"Firebird", TServerKind::Firebird, "interbase6"},
};

// Answers that every table it is asked about must be recreated. AlterRebuildingOrders uses it on
// MariaDB to reach the rebuilding path for changes that might otherwise be made in place.
class TRecreatingRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  bool NeedsRecreate(TKOREntity&, TKOREntity&) override { return true; }
};

// Holds two models and one scratch database. SetUp builds the old model, CreateOldDatabase makes
// it live and copies it to the new one, the test edits the new one, and Alter brings the database
// from old to new. Edits of the old model therefore belong before CreateOldDatabase and edits of
// the new one after it, as the copy replaces what the new model held.
class RestructureModifyLiveTest : public ::testing::TestWithParam<TLiveTarget> {
protected:
  void SetUp() override {
    // The options are shared by the whole program, so they are reset before and after each test to
    // keep one test from influencing the next.
    Options().Reset();
    m_access = TestSupport::ServerAccess(GetParam().server);
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch.emplace(GetParam().server, *m_access);
    // The target has to be set before the tests open connections, because NewConnection takes both
    // driver and database ID from the old model.
    for (TKORDataDictionary* dictionary : {&newModel, &oldModel})
      dictionary->SetTargetDBMS(QLatin1String(GetParam().id));
    Build(oldModel);
  }
  void TearDown() override {
    // The connections go first, as they point to the scratch database that is released next. After
    // a skip both are empty and the calls do nothing.
    m_connections.clear();
    m_scratch.reset();
    Options().Reset();
  }

  bool IsMySQL() const { return GetParam().server == TServerKind::MariaDB; }

  // Returns a connection that is not yet open; callers that run statements themselves connect
  // first. The fixture owns it until TearDown, and the reference stays valid when the vector
  // grows, because the vector holds pointers.
  TDBConnection& NewConnection() {
    std::unique_ptr<TDBConnection> connection = CreateConnection(oldModel.DatabaseSettings().drivername);
    connection->SetDBID(oldModel.GetTargetDBMS());
    TestSupport::StoreServerParams(connection->Params(), m_scratch->Access());
    m_connections.push_back(std::move(connection));
    return *m_connections.back();
  }

  // Creates the old model live and fills both tables with rows.
  void CreateOldDatabase() {
    TDBConnection& connection = NewConnection();
    TDBRestructure restructure(&connection);
    // A failed ASSERT leaves only this function, not the test that called it. That is why each
    // caller checks HasFatalFailure() right afterwards.
    ASSERT_TRUE(restructure.BuildDatabase(&oldModel, false)) << restructure.Lines().join(u'\n').toStdString();
    connection.Connect();
    // Order i belongs to customer i, and arg() replaces every %1. For i = 2 the rows are (2, 'name
    // 2', 'city 2') and (2, 2, 'note 2', 2). The customer goes in first, since the order's foreign
    // key refers to it.
    for (int i = 1; i <= 3; ++i) {
      connection.ExecSQL(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID, NAME, CITY) VALUES (%1, 'name %1', 'city %1')")
                             .arg(i));
      connection.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, NOTE, CUST_ID) VALUES (%1, %1, 'note %1', %1)")
                             .arg(i));
    }
    // Closed before any alteration, so that this session holds nothing on the tables.
    connection.Disconnect();
    // From here on both models describe the live database, and each later edit of the new model is
    // a difference to be altered.
    newModel.CopyFrom(oldModel);
  }

  // Alters the database from the old model to the new one with the
  // connection's own engine, or `engine` when given.
  bool Alter(TDBRestructure* engine = nullptr) {
    TDBConnection& connection = NewConnection();
    // Declared outside the condition below, so that an engine made there lives until the function
    // returns.
    std::optional<TDBRestructure> plain;
    TDBRestructure* restructure = engine ? engine : connection.Restructure();
    // Reached when neither the caller nor the connection supplies an engine; the general one then
    // does the work.
    if (!restructure) restructure = &plain.emplace(&connection);
    // The new model comes first and the old one second. With false the changes are run on the
    // server; UnrelatedChangesLeaveForeignKeysAndNullabilityAlone passes true and runs the
    // resulting script itself.
    const bool result = restructure->ModifyDatabase(&newModel, &oldModel, false);
    // Kept whether or not the run succeeded, because the tests print it on failure and some look
    // for messages in it. A later call overwrites it.
    m_log = restructure->Lines().join(u'\n');
    return result;
  }

  // The first column of every row, trimmed (Firebird pads CHAR columns).
  QStringList Values(const QString& statement) {
    // Each call reads through a new connection, so it sees what is stored in the database and not
    // the state of an earlier session.
    TDBConnection& connection = NewConnection();
    connection.Connect();
    std::unique_ptr<TDBQuery> query = connection.CreateQuery();
    *query->GetSQL() = QStringList{statement};
    query->OpenQuery();
    QStringList values;
    // A query without rows gives an empty list, which differs from a list with one empty string.
    for (; !query->Eof(); query->Next()) values.append(query->Fields().first().AsString().trimmed());
    query->Close();
    connection.Disconnect();
    return values;
  }

  // The first column of the rows of this server's query, the table (or
  // other name) standing for %1.
  QStringList ValuesOf(const char* mysql, const char* firebird, const QString& name = {}) {
    // A null name, the default, means that the query has no %1 to fill. Tables() relies on this.
    const QString query = QLatin1String(IsMySQL() ? mysql : firebird);
    return Values(name.isNull() ? query : query.arg(name));
  }

  // The columns come in table order, so the tests check their positions too. MariaDB's names are
  // put in upper case so that one expected list can serve both servers.
  QStringList Columns(const QString& table) {
    return ValuesOf("SELECT UPPER(column_name) FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                    "table_name = '%1' ORDER BY ordinal_position",
                    "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' ORDER BY "
                    "RDB$FIELD_POSITION",
                    table);
  }

  // Both catalogues list views along with tables, so a view such as V_ORDERS turns up here. The
  // system flag leaves out Firebird's own tables.
  QStringList Tables() {
    return ValuesOf("SELECT UPPER(table_name) FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY 1",
                    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
  }

  // Limited to names beginning with IDX, which leaves out the indexes the servers keep for keys
  // and constraints. MariaDB's catalogue has one row for each column of an index, hence the
  // DISTINCT.
  QStringList Indexes(const QString& table) {
    return ValuesOf("SELECT DISTINCT UPPER(index_name) FROM information_schema.statistics WHERE table_schema = "
                    "DATABASE() AND table_name = '%1' AND index_name LIKE 'IDX%' ORDER BY 1",
                    "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = '%1' AND RDB$INDEX_NAME "
                    "STARTING WITH 'IDX' ORDER BY 1",
                    table);
  }

  // Firebird implements check constraints with triggers of its own, and the prefix TRG keeps those
  // out of the list.
  QStringList Triggers(const QString& table) {
    return ValuesOf("SELECT UPPER(trigger_name) FROM information_schema.triggers WHERE trigger_schema = DATABASE() "
                    "AND event_object_table = '%1' ORDER BY 1",
                    "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = '%1' AND RDB$TRIGGER_NAME "
                    "STARTING WITH 'TRG' ORDER BY 1",
                    table);
  }

  // A trigger on ORDERS in the old model, so that a rebuild has one to keep.
  void AddOrdersTrigger() {
    // Must be called before CreateOldDatabase, which creates the trigger live and copies it into
    // the new model.
    TKORTrigger* trigger = Table(oldModel, QStringLiteral("ORDERS"))->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TRG_ORDERS_NOTE"));
    trigger->SetCode(IsMySQL() ? QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename% FOR EACH ROW "
                                                "SET NEW.NOTE = COALESCE(NEW.NOTE, 'none')")
                               : QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename% ACTIVE BEFORE INSERT "
                                                "POSITION 0 AS\r\nBEGIN\r\n  IF (NEW.NOTE IS NULL) THEN NEW.NOTE = "
                                                "'none';\r\nEND"));
  }

  // The name ORDERS has after a rebuild: MariaDB's engine is told to rebuild
  // it in place, Firebird's rebuilds a table when it is renamed.
  QString RebuiltName() const { return IsMySQL() ? QStringLiteral("ORDERS") : QStringLiteral("SALES"); }

  // Gets ORDERS rebuilt on either server: by the forcing engine on MariaDB, by a rename to SALES
  // on Firebird. Callers use RebuiltName() for the table afterwards, but only if the run
  // succeeded; after a failure it is still ORDERS.
  bool AlterRebuildingOrders() {
    if (!IsMySQL()) {
      // A test may call this twice. On the second call the new model has no ORDERS any more, as it
      // is already named SALES, and the rename is left out.
      if (TKOREntity* orders = Table(newModel, QStringLiteral("ORDERS"))) orders->SetName(RebuiltName());
      return Alter();
    }
    TDBConnection& connection = NewConnection();
    TRecreatingRestructure engine(&connection);
    return Alter(&engine);
  }

  // Covers the whole database, not one table. MariaDB names every primary key PRIMARY, so the
  // tests compare the number of primary keys and not their names.
  QStringList Constraints(const QString& kind) {
    return ValuesOf("SELECT UPPER(constraint_name) FROM information_schema.table_constraints WHERE table_schema = "
                    "DATABASE() AND constraint_type = '%1' ORDER BY 1",
                    "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = '%1' AND "
                    "RDB$CONSTRAINT_NAME NOT STARTING WITH 'RDB$' ORDER BY 1",
                    kind);
  }

  const TestSupport::TServerAccess& Access() const { return m_scratch->Access(); }

  TKORDataDictionary newModel;
  TKORDataDictionary oldModel;
  QString m_log;

private:
  // Empty when the server has no access data; the test is then skipped before the scratch database
  // is made.
  std::optional<TestSupport::TServerAccess> m_access;
  std::optional<TestSupport::TScratchDatabase> m_scratch;
  // Declared after m_scratch, so the connections would also be destroyed before it if TearDown had
  // not already cleared them.
  std::vector<std::unique_ptr<TDBConnection>> m_connections;
};

// Makes many kinds of change in one alteration, then checks the catalogue, the old rows and
// finally how the new rules treat new rows.
TEST_P(RestructureModifyLiveTest, ColumnsKeysIndexesAndConstraintsChangeAndEveryRowStays) {
  CreateOldDatabase();
  if (HasFatalFailure()) return;

  TKOREntity* customer = Table(newModel, QStringLiteral("CUSTOMER"));
  // A rename has to carry the data along: the values "city 1" to "city 3" are expected under TOWN
  // below. Dropping CITY and adding TOWN would lose them.
  Column(newModel, QStringLiteral("CUSTOMER"), QStringLiteral("CITY"))->SetName(QStringLiteral("TOWN"));
  TKORAttribute* email = NewColumn(*customer, QStringLiteral("EMAIL"), QStringLiteral("VARCHAR"), QStringLiteral("60"));
  // The positions count from zero, so EMAIL lands behind CUST_ID and NAME. The model's order
  // becomes CUST_ID, NAME, EMAIL, TOWN.
  customer->Attributes().Move(customer->Attributes().IndexOf(email), 2);
  TKOREntity* orders = Table(newModel, QStringLiteral("ORDERS"));
  Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("NOTE"))->GetDataType().SetLength(QStringLiteral("200"));
  TKORAttribute* qty = Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("QTY"));
  qty->SetDefaultValue(QStringLiteral("7"));
  NewColumn(*orders, QStringLiteral("SHIPPED"), QStringLiteral("INTEGER"));
  static_cast<TKORConstraint*>(orders->TableConstraints().GetItem(0))->SetValue(QStringLiteral("QTY < 5000"));
  TKORConstraint* unique = orders->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  unique->SetNameTemplate(QStringLiteral("TU_ORDERS_NOTE"));
  unique->GetAttributeIDs().AddAttribute(*Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("NOTE")));
  TKORIndex* index = static_cast<TKORIndex*>(orders->Indexes().GetItem(0));
  // The index gains a second column but keeps its name, so it must still be listed as
  // IDX_ORDERS_QTY, and just once, after the change.
  index->AttributeIDs().AddAttribute(*Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("ORDER_ID")));
  NewIndex(*customer, QStringLiteral("IDX_CUSTOMER_NAME"),
           {Column(newModel, QStringLiteral("CUSTOMER"), QStringLiteral("NAME"))});

  ASSERT_TRUE(Alter()) << m_log.toStdString();

  if (IsMySQL())
    EXPECT_EQ(Columns(QStringLiteral("CUSTOMER")), QStringList({"CUST_ID", "NAME", "EMAIL", "TOWN"}));
  else  // The target moves no column: a new one comes last.
    EXPECT_EQ(Columns(QStringLiteral("CUSTOMER")), QStringList({"CUST_ID", "NAME", "TOWN", "EMAIL"}));
  EXPECT_EQ(Columns(QStringLiteral("ORDERS")), QStringList({"ORDER_ID", "QTY", "NOTE", "CUST_ID", "SHIPPED"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT TOWN FROM CUSTOMER ORDER BY CUST_ID")),
            QStringList({"city 1", "city 2", "city 3"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT NOTE FROM ORDERS ORDER BY ORDER_ID")),
            QStringList({"note 1", "note 2", "note 3"}));
  EXPECT_EQ(Indexes(QStringLiteral("CUSTOMER")), QStringList({"IDX_CUSTOMER_NAME"}));
  EXPECT_EQ(Indexes(QStringLiteral("ORDERS")), QStringList({"IDX_ORDERS_QTY"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));
  EXPECT_EQ(Constraints(QStringLiteral("UNIQUE")), QStringList({"TU_ORDERS_NOTE"}));

  // The new rules hold: the default, the wider column, the new check.
  TDBConnection& connection = NewConnection();
  connection.Connect();
  // QTY is left out here, so the row must take the new default; the last check of the test reads 7
  // from it. The 150 characters need the column widened to 200.
  EXPECT_NO_THROW(connection.ExecSQL(
      QStringLiteral("INSERT INTO ORDERS (ORDER_ID, NOTE, CUST_ID) VALUES (4, '%1', 1)").arg(QString(150, u'x'))));
  EXPECT_NO_THROW(connection.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, CUST_ID) VALUES (5, 2000, 1)")));
  // 2000 passes the new check QTY < 5000 and 6000 breaks it.
  EXPECT_THROW(connection.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, CUST_ID) VALUES (6, 6000, 1)")),
               EKORError);
  // There is no customer 99, so this fails only if the foreign key is still enforced after the
  // alteration.
  EXPECT_THROW(connection.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, CUST_ID) VALUES (7, 1, 99)")),
               EKORError);
  connection.Disconnect();
  EXPECT_EQ(Values(QStringLiteral("SELECT QTY FROM ORDERS WHERE ORDER_ID = 4")), QStringList({"7"}));
}

TEST_P(RestructureModifyLiveTest, PrimaryKeyGainsAColumn) {
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  TKORAttribute* line =
      NewColumn(*Table(newModel, QStringLiteral("ORDERS")), QStringLiteral("LINE_NO"), QStringLiteral("INTEGER"));
  // The three existing rows need a value for a required key column, and the default 1 supplies it.
  // The keys become (1, 1), (2, 1) and (3, 1), which stay unique through ORDER_ID.
  line->SetNotNull(true);
  line->SetDefaultValue(QStringLiteral("1"));
  line->SetPrimaryKey(true);

  ASSERT_TRUE(Alter()) << m_log.toStdString();
  // MariaDB's primary key has the fixed name PRIMARY. On Firebird the key's columns are found
  // through the index that belongs to the constraint.
  const QString keyColumns =
      IsMySQL() ? QStringLiteral("SELECT UPPER(column_name) FROM information_schema.key_column_usage WHERE "
                                 "table_schema = DATABASE() AND table_name = 'ORDERS' AND constraint_name = "
                                 "'PRIMARY' ORDER BY ordinal_position")
                : QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S "
                                 "ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE C.RDB$RELATION_NAME = 'ORDERS' AND "
                                 "C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION");
  EXPECT_EQ(Values(keyColumns), QStringList({"ORDER_ID", "LINE_NO"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT COUNT(*) FROM ORDERS")), QStringList({"3"}));
}

// What only MySQL writes of indexes and columns is altered like the rest: a
// column indexed by its prefix, columns in directions of their own, a column
// set again on every update.
TEST_P(RestructureModifyLiveTest, IndexPrefixesDirectionsAndOnUpdateAreAltered) {
  if (!IsMySQL()) GTEST_SKIP() << "the target has no index prefixes and no ON UPDATE";
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  // Takes one step of change at a time. The lambda returns nothing because ASSERT_TRUE needs a
  // void function, and a failed step does not stop the test around it.
  const auto alter = [&](const std::function<void(TKOREntity&, TKORAttribute&, TKORAttribute&)>& change) {
    // The database matches the new model of the previous step, so that model becomes the old one
    // before the next edit. Without this the second step would be compared with a state the
    // database has left.
    oldModel.CopyFrom(newModel);
    TKOREntity& orders = *Table(newModel, QStringLiteral("ORDERS"));
    change(orders, *Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("QTY")),
           *Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("NOTE")));
    ASSERT_TRUE(Alter()) << m_log.toStdString();
  };
  // Gives one line for each index column: name, prefix length or "-" for the whole column, and A
  // or D for the direction. "NOTE 10 A" is the first ten characters of NOTE, ascending.
  const auto indexColumns = [&] {
    return Values(QStringLiteral(
        "SELECT CONCAT(column_name, ' ', COALESCE(sub_part, '-'), ' ', collation) FROM information_schema.statistics "
        "WHERE table_schema = DATABASE() AND index_name = 'IDX_ORDERS_QTY' ORDER BY seq_in_index"));
  };
  alter([](TKOREntity& orders, TKORAttribute& qty, TKORAttribute& note) {
    auto* index = static_cast<TKORIndex*>(orders.Indexes().GetItem(0));
    index->AttributeIDs().AddAttribute(note);
    // Prefix and direction are set by the attribute's ID, apart from the list of columns, so the
    // column is first added to the index.
    index->Columns().SetPrefixLength(note.ID(), 10);
    index->Columns().SetSortOption(qty.ID(), QStringLiteral("DESC"));
    TKORAttribute* changed = NewColumn(orders, QStringLiteral("CHANGED"), QStringLiteral("DATETIME"));
    changed->SetDefaultValue(QStringLiteral("[CURRENT_TIMESTAMP]"));
    changed->SetOnUpdate(QStringLiteral("CURRENT_TIMESTAMP"));
  });
  EXPECT_EQ(indexColumns(), QStringList({"QTY - D", "NOTE 10 A"}));
  const QString extra = QStringLiteral(
      "SELECT LOWER(extra) FROM information_schema.columns WHERE table_schema = DATABASE() "
      "AND column_name = 'CHANGED'");
  EXPECT_EQ(Values(extra), QStringList({"on update current_timestamp()"}));

  // The second step lengthens the prefix from 10 to 20 and removes the ON UPDATE rule, while the
  // descending QTY has to stay as it is.
  alter([](TKOREntity& orders, TKORAttribute&, TKORAttribute& note) {
    static_cast<TKORIndex*>(orders.Indexes().GetItem(0))->Columns().SetPrefixLength(note.ID(), 20);
    static_cast<TKORAttribute*>(orders.Attributes().FindByName(QStringLiteral("CHANGED")))->SetOnUpdate(QString());
  });
  EXPECT_EQ(indexColumns(), QStringList({"QTY - D", "NOTE 20 A"}));
  // One empty string means that the column is still there without the rule. If the column had been
  // lost, the list would be empty.
  EXPECT_EQ(Values(extra), QStringList({""}));
  EXPECT_EQ(Values(QStringLiteral("SELECT COUNT(*) FROM ORDERS")), QStringList({"3"}));
}

// A new table and a rename in one alteration. ORDERS refers to the renamed table, so its foreign
// key and its rows must survive even where the server has to build CLIENT anew.
TEST_P(RestructureModifyLiveTest, AddedAndRenamedTables) {
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  TKOREntity* product = NewTable(newModel, QStringLiteral("PRODUCT"));
  NewColumn(*product, QStringLiteral("PRODUCT_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
  NewIndex(*product, QStringLiteral("IDX_PRODUCT_TITLE"),
           {NewColumn(*product, QStringLiteral("TITLE"), QStringLiteral("VARCHAR"), QStringLiteral("60"))});
  Table(newModel, QStringLiteral("CUSTOMER"))->SetName(QStringLiteral("CLIENT"));

  // Firebird renames no table: its own engine builds the table anew.
  ASSERT_TRUE(Alter()) << m_log.toStdString();

  EXPECT_EQ(Tables(), QStringList({"CLIENT", "ORDERS", "PRODUCT"}));
  EXPECT_EQ(Indexes(QStringLiteral("PRODUCT")), QStringList({"IDX_PRODUCT_TITLE"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT NAME FROM CLIENT ORDER BY CUST_ID")),
            QStringList({"name 1", "name 2", "name 3"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT COUNT(*) FROM ORDERS")), QStringList({"3"}));
}

// Combines a rebuild with a renamed column, a new column and a new description, so the copying has
// to map NOTE to REMARK and leave SHIPPED without a source.
TEST_P(RestructureModifyLiveTest, RecreatedTableKeepsItsRowsIndexesConstraintsAndTriggers) {
  AddOrdersTrigger();
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("NOTE"))->SetName(QStringLiteral("REMARK"));
  NewColumn(*Table(newModel, QStringLiteral("ORDERS")), QStringLiteral("SHIPPED"), QStringLiteral("INTEGER"));
  Table(newModel, QStringLiteral("ORDERS"))->SetDescription(QStringLiteral("Orders of customers"));
  auto* trigger = static_cast<TKORTrigger*>(Table(newModel, QStringLiteral("ORDERS"))->Triggers().GetItem(0));
  // The trigger's code names the column and would not compile after the rename. The replacement is
  // case-sensitive, so the value 'none' is untouched, and the trigger keeps its name because the
  // code holds only %triggername%.
  trigger->SetCode(trigger->GetCode().replace(QStringLiteral("NOTE"), QStringLiteral("REMARK")));

  ASSERT_TRUE(AlterRebuildingOrders()) << m_log.toStdString();

  const QString table = RebuiltName();
  EXPECT_EQ(Tables(), QStringList({"CUSTOMER", table}));
  EXPECT_EQ(Columns(table), QStringList({"ORDER_ID", "QTY", "REMARK", "CUST_ID", "SHIPPED"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT REMARK FROM %1 ORDER BY ORDER_ID").arg(table)),
            QStringList({"note 1", "note 2", "note 3"}));
  EXPECT_EQ(Indexes(table), QStringList({"IDX_ORDERS_QTY"}));
  EXPECT_EQ(Triggers(table), QStringList({"TRG_ORDERS_NOTE"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));
  // One for each of the two tables.
  EXPECT_EQ(Constraints(QStringLiteral("PRIMARY KEY")).size(), 2);
  // Firebird stores descriptions as blobs, so the text is cast to a VARCHAR before it is put in
  // upper case.
  EXPECT_EQ(ValuesOf("SELECT UPPER(table_comment) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                     "table_name = '%1'",
                     "SELECT UPPER(CAST(RDB$DESCRIPTION AS VARCHAR(100))) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                     "'%1'",
                     table),
            QStringList({"ORDERS OF CUSTOMERS"}));
}

TEST_P(RestructureModifyLiveTest, FailedCopyLeavesTheOldTableWholeAndALaterRunRebuildsIt) {
  AddOrdersTrigger();
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  // A new required column without a default: the old rows cannot be copied.
  TKORAttribute* shipped =
      NewColumn(*Table(newModel, QStringLiteral("ORDERS")), QStringLiteral("SHIPPED"), QStringLiteral("INTEGER"));
  // SHIPPED has no value in the three old rows and no default to fall back on, so copying them
  // into the new table has to fail.
  shipped->SetNotNull(true);

  EXPECT_FALSE(AlterRebuildingOrders());
  // The message gives the old name ORDERS on both servers, even though on Firebird the new model
  // already calls the table SALES.
  EXPECT_TRUE(m_log.contains(QStringLiteral("Table \"ORDERS\" was not recreated: copying its rows into the new "
                                            "table failed. The table and its rows are left as they were.")))
      << m_log.toStdString();

  // The exact list also shows that the failed run left no half-built table behind.
  EXPECT_EQ(Tables(), QStringList({"CUSTOMER", "ORDERS"}));
  EXPECT_EQ(Columns(QStringLiteral("ORDERS")), QStringList({"ORDER_ID", "QTY", "NOTE", "CUST_ID"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT NOTE FROM ORDERS ORDER BY ORDER_ID")),
            QStringList({"note 1", "note 2", "note 3"}));
  EXPECT_EQ(Indexes(QStringLiteral("ORDERS")), QStringList({"IDX_ORDERS_QTY"}));
  EXPECT_EQ(Triggers(QStringLiteral("ORDERS")), QStringList({"TRG_ORDERS_NOTE"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));

  // With the column optional the same alteration goes through.
  shipped->SetNotNull(false);
  // The failed run changed nothing, so the old model still describes the database and can serve
  // again as the starting point.
  ASSERT_TRUE(AlterRebuildingOrders()) << m_log.toStdString();
  const QString table = RebuiltName();
  EXPECT_EQ(Tables(), QStringList({"CUSTOMER", table}));
  EXPECT_EQ(Columns(table), QStringList({"ORDER_ID", "QTY", "NOTE", "CUST_ID", "SHIPPED"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringList({"3"}));
  EXPECT_EQ(Triggers(table), QStringList({"TRG_ORDERS_NOTE"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));
}

TEST_P(RestructureModifyLiveTest, OldTableThatCannotBeDroppedStaysAsItWas) {
  AddOrdersTrigger();
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  // Something the model does not know holds on to the old table: on Firebird a
  // view, which the server checks; on MariaDB, which drops a table under its
  // views, a foreign key of another table.
  {
    // Made over a separate connection and added to neither model, so the engine meets an object it
    // was not told about. The session is closed again, leaving the object itself and not an open
    // connection in the way.
    TDBConnection& connection = NewConnection();
    connection.Connect();
    connection.ExecSQL(IsMySQL() ? QStringLiteral("CREATE TABLE SHIPMENT (ORDER_ID INTEGER, FOREIGN KEY (ORDER_ID) "
                                                  "REFERENCES ORDERS (ORDER_ID))")
                                 : QStringLiteral("CREATE VIEW V_ORDERS AS SELECT ORDER_ID, NOTE FROM ORDERS"));
    connection.Disconnect();
  }
  NewColumn(*Table(newModel, QStringLiteral("ORDERS")), QStringLiteral("SHIPPED"), QStringLiteral("INTEGER"));

  EXPECT_FALSE(AlterRebuildingOrders());
  // The Firebird message names the view that holds the table, while the one for MariaDB gives no
  // name.
  EXPECT_TRUE(m_log.contains(IsMySQL() ? QStringLiteral("Table \"ORDERS\" was not recreated: the old table could not "
                                                        "be dropped. The table and its rows are left as they were.")
                                       : QStringLiteral("Table \"ORDERS\" was not recreated: the old table could not "
                                                        "be dropped, as it is still used by \"V_ORDERS\". The table "
                                                        "and its rows are left as they were.")))
      << m_log.toStdString();

  // SHIPMENT and V_ORDERS are the test's own objects and must survive as well; any other extra
  // name would be a leftover of the rebuild.
  const QStringList tables = IsMySQL() ? QStringList({"CUSTOMER", "ORDERS", "SHIPMENT"})
                                       : QStringList({"CUSTOMER", "ORDERS", "V_ORDERS"});
  EXPECT_EQ(Tables(), tables);
  EXPECT_EQ(Columns(QStringLiteral("ORDERS")), QStringList({"ORDER_ID", "QTY", "NOTE", "CUST_ID"}));
  EXPECT_EQ(Values(QStringLiteral("SELECT NOTE FROM ORDERS ORDER BY ORDER_ID")),
            QStringList({"note 1", "note 2", "note 3"}));
  EXPECT_EQ(Indexes(QStringLiteral("ORDERS")), QStringList({"IDX_ORDERS_QTY"}));
  EXPECT_EQ(Triggers(QStringLiteral("ORDERS")), QStringList({"TRG_ORDERS_NOTE"}));
  EXPECT_EQ(Constraints(QStringLiteral("CHECK")).size(), 1);
  // SHIPMENT's foreign key on MariaDB has a name chosen by the server, so the test looks for the
  // model's key and does not compare the whole list.
  const QStringList foreignKeys = Constraints(QStringLiteral("FOREIGN KEY"));
  EXPECT_TRUE(foreignKeys.contains(QStringLiteral("FK_ORDERS_CUSTOMER"))) << foreignKeys.join(u',').toStdString();
  // SHIPMENT was made without a primary key, so the number stays at two on both servers.
  EXPECT_EQ(Constraints(QStringLiteral("PRIMARY KEY")).size(), 2);
}

// Three changes that have nothing to do with the foreign key or with
// nullability: the alter script, run in the server's own client, widens the
// column in one statement that keeps its NOT NULL, default and comment, and
// never drops the foreign key.
TEST_P(RestructureModifyLiveTest, UnrelatedChangesLeaveForeignKeysAndNullabilityAlone) {
  // Set in the old model before it is created, so that the live column already has a default and a
  // description that widening it could lose.
  TKORAttribute* oldName = Column(oldModel, QStringLiteral("CUSTOMER"), QStringLiteral("NAME"));
  oldName->SetDefaultValue(QStringLiteral("-"));
  oldName->SetDescription(QStringLiteral("Name of the customer"));
  CreateOldDatabase();
  if (HasFatalFailure()) return;
  Column(newModel, QStringLiteral("CUSTOMER"), QStringLiteral("NAME"))->GetDataType().SetLength(QStringLiteral("80"));
  NewColumn(*Table(newModel, QStringLiteral("CUSTOMER")), QStringLiteral("EMAIL"), QStringLiteral("VARCHAR"),
            QStringLiteral("60"));
  NewIndex(*Table(newModel, QStringLiteral("ORDERS")), QStringLiteral("IDX_ORDERS_NOTE"),
           {Column(newModel, QStringLiteral("ORDERS"), QStringLiteral("NOTE"))});

  TDBConnection& connection = NewConnection();
  TDBRestructure& restructure = *connection.Restructure();
  // Here true only collects the statements. The database stays unchanged until the script is run
  // by the server's client further down.
  ASSERT_TRUE(restructure.ModifyDatabase(&newModel, &oldModel, true)) << restructure.Lines().join(u'\n').toStdString();
  const QString script = restructure.ScriptText();
  SCOPED_TRACE(script.toStdString());
  // The log tells of the widened type and of nothing dropped.
  const QStringList lines = restructure.Lines();
  EXPECT_TRUE(lines.contains(IsMySQL() ? QStringLiteral("Column \"NAME\" modified.")
                                        : QStringLiteral("Data type for column \"NAME\" modified.")))
      << lines.join(u'\n').toStdString();
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("dropped"))) << line.toStdString();
  EXPECT_FALSE(script.contains(QStringLiteral("FK_ORDERS_CUSTOMER")));
  // The quoted column name may appear once in the whole script. A second statement for it, for
  // instance one to restore NOT NULL or the default, would raise the count.
  EXPECT_EQ(script.count(IsMySQL() ? QStringLiteral("`NAME`") : QStringLiteral("\"NAME\"")), 1);
  // Fatal, because the checks below describe a database on which the script has run without
  // errors.
  ASSERT_EQ(TestSupport::ClientScriptErrors(GetParam().server, Access(), script.toUtf8()).toStdString(), "");

  EXPECT_EQ(Columns(QStringLiteral("CUSTOMER")), QStringList({"CUST_ID", "NAME", "CITY", "EMAIL"}));
  EXPECT_EQ(Indexes(QStringLiteral("ORDERS")), QStringList({"IDX_ORDERS_NOTE", "IDX_ORDERS_QTY"}));
  EXPECT_EQ(Constraints(QStringLiteral("FOREIGN KEY")), QStringList({"FK_ORDERS_CUSTOMER"}));
  EXPECT_EQ(ValuesOf("SELECT column_comment FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                     "table_name = 'CUSTOMER' AND column_name = 'NAME'",
                     "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                     "'CUSTOMER' AND RDB$FIELD_NAME = 'NAME'"),
            QStringList({"Name of the customer"}));
  TDBConnection& rows = NewConnection();
  rows.Connect();
  // 80 characters are exactly the new length of the column.
  EXPECT_NO_THROW(rows.ExecSQL(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID, NAME) VALUES (10, '%1')").arg(QString(80, u'n'))));
  // NAME is left out and must take the default, which the last check reads back as "-". The
  // explicit NULL in the next statement must be refused, which shows that NOT NULL survived.
  EXPECT_NO_THROW(rows.ExecSQL(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID) VALUES (11)")));
  EXPECT_THROW(rows.ExecSQL(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID, NAME) VALUES (12, NULL)")), EKORError);
  EXPECT_THROW(rows.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, CUST_ID) VALUES (9, 1, 99)")), EKORError);
  rows.Disconnect();
  EXPECT_EQ(Values(QStringLiteral("SELECT NAME FROM CUSTOMER WHERE CUST_ID = 11")), QStringList({"-"}));
}

// Runs every test of the fixture once for each entry of kLiveTargets; a server without access data
// shows up as skipped.
INSTANTIATE_TEST_SUITE_P(Servers, RestructureModifyLiveTest, ::testing::ValuesIn(kLiveTargets));

}  // namespace
