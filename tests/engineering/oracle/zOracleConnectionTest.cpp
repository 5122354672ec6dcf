// The Oracle connection. No Oracle server runs here: the catalogue reading runs
// on a SQLite file whose tables carry the names and columns of Oracle's
// data-dictionary views, filled as Oracle fills them for a small schema. The
// model imported from it is checked object by object, and the script generated
// from it is parsed by sqlglot's Oracle dialect.

#include "cataloguefixture.h"
#include "zAttribute.h"
#include "zConnectionClasses.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zOracleConnection.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zShippedTargetsFixture.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The connection, the dictionary and the settings loaded for the script test all take this id, so
// a type is read from the catalogue and written to the script under the same target.
constexpr char kTarget[] = "oracle9";

// The columns each view has in the fixture: those the import reads and a few
// it does not, in Oracle's order.
const TestSupport::TCatalogueView kViews[] = {
    {"USER_TABLES", "TABLE_NAME, TABLESPACE_NAME"},
    {"USER_TAB_COMMENTS", "TABLE_NAME, TABLE_TYPE, COMMENTS"},
    {"ALL_TAB_COMMENTS", "OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS"},
    {"USER_TAB_COLUMNS",
     "TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, DATA_DEFAULT,"
     " CHAR_LENGTH"},
    {"USER_COL_COMMENTS", "TABLE_NAME, COLUMN_NAME, COMMENTS"},
    {"USER_INDEXES", "INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, UNIQUENESS"},
    {"USER_IND_COLUMNS", "INDEX_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, DESCEND"},
    {"USER_CONSTRAINTS",
     "OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE"},
    {"USER_CONS_COLUMNS", "OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION"},
    {"USER_SEQUENCES",
     "SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER"},
    {"USER_TRIGGERS", "TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME"},
    {"USER_OBJECTS", "OBJECT_NAME, OBJECT_TYPE, STATUS"},
    {"USER_SOURCE", "NAME, TYPE, LINE, TEXT"},
    {"USER_VIEWS", "VIEW_NAME, TEXT_LENGTH, TEXT"},
};

using TRow = QVariantList;

// Rows of the schema, in an order a catalogue may return them (not the key
// order), as Oracle 9i shows:
//   CUSTOMER (ID NUMBER(10) key, NAME VARCHAR2(40) not null default 'it''s',
//             BORN DATE, BALANCE NUMBER(10,2) default 0, NOTE NVARCHAR2(20),
//             CREATED TIMESTAMP(6) default SYSTIMESTAMP, QTY INTEGER, ANY_NUM NUMBER,
//             DOCS CLOB, POS SDO_GEOMETRY), comments;
//             index IX_CUSTOMER_BORN_NAME (BORN, NAME), a function-based index,
//             the LOB index; trigger TRG_CUSTOMER
//   ORDERS   (ORDER_ID, LINE_NO key, CUST_ID -> CUSTOMER on delete set null,
//             REMOTE_ID -> another schema); bitmap index IX_ORDERS_CUST
//   ITEMS    (ORDER_ID, LINE_NO, ITEM_NO key; (ORDER_ID, LINE_NO) -> ORDERS on
//             delete cascade, named so that its key columns come back out of order)
//   AUDIT_LOG, not selected, with its trigger TRG_AUDIT
//   SEQ_DEFAULT (Oracle's defaults but CACHE 20), SEQ_SMALL (MAXVALUE 999 NOCACHE CYCLE ORDER)
//   V_CUSTOMER view with an INSTEAD OF trigger, P_CLOSE procedure, F_TOTAL function
const TestSupport::TCatalogueRows kSchema = {
    {"USER_TABLES",
     {{"CUSTOMER", "USERS"}, {"ORDERS", "USERS"}, {"ITEMS", "USERS"}, {"AUDIT_LOG", "USERS"},
      {"BIN$3oVhlnJ3Q4i4R2Vz0v8S3A==$0", "USERS"}}},
    {"USER_TAB_COMMENTS",
     {{"CUSTOMER", "TABLE", "Who buys"}, {"ORDERS", "TABLE", QVariant()}, {"V_CUSTOMER", "VIEW", QVariant()}}},
    // Another schema's table of the same name and its comment.
    {"ALL_TAB_COMMENTS", {{"OTHER", "CUSTOMER", "TABLE", "Someone else's"}, {"SHOP", "CUSTOMER", "TABLE", "Who buys"}}},
    {"USER_TAB_COLUMNS",
     {{"CUSTOMER", "NAME", "VARCHAR2", 40, QVariant(), QVariant(), "N", 2, "'it''s' ", 40},
      {"CUSTOMER", "ID", "NUMBER", 22, 10, 0, "N", 1, QVariant(), 0},
      {"CUSTOMER", "BORN", "DATE", 7, QVariant(), QVariant(), "Y", 3, QVariant(), 0},
      {"CUSTOMER", "BALANCE", "NUMBER", 22, 10, 2, "Y", 4, "0\n", 0},
      {"CUSTOMER", "NOTE", "NVARCHAR2", 40, QVariant(), QVariant(), "Y", 5, QVariant(), 20},
      {"CUSTOMER", "CREATED", "TIMESTAMP(6)", 11, QVariant(), 6, "Y", 6, "SYSTIMESTAMP", 0},
      {"CUSTOMER", "QTY", "NUMBER", 22, QVariant(), 0, "Y", 7, QVariant(), 0},
      {"CUSTOMER", "ANY_NUM", "NUMBER", 22, QVariant(), QVariant(), "Y", 8, QVariant(), 0},
      {"CUSTOMER", "DOCS", "CLOB", 4000, QVariant(), QVariant(), "Y", 9, QVariant(), 0},
      {"CUSTOMER", "POS", "SDO_GEOMETRY", 1, QVariant(), QVariant(), "Y", 10, QVariant(), 0},
      {"ORDERS", "ORDER_ID", "NUMBER", 22, 10, 0, "N", 1, QVariant(), 0},
      {"ORDERS", "LINE_NO", "NUMBER", 22, 5, 0, "N", 2, QVariant(), 0},
      {"ORDERS", "CUST_ID", "NUMBER", 22, 10, 0, "Y", 3, QVariant(), 0},
      {"ORDERS", "REMOTE_ID", "NUMBER", 22, 10, 0, "Y", 4, QVariant(), 0},
      {"ITEMS", "ORDER_ID", "NUMBER", 22, 10, 0, "N", 1, QVariant(), 0},
      {"ITEMS", "LINE_NO", "NUMBER", 22, 5, 0, "N", 2, QVariant(), 0},
      {"ITEMS", "ITEM_NO", "NUMBER", 22, 5, 0, "N", 3, QVariant(), 0},
      {"AUDIT_LOG", "TEXT", "VARCHAR2", 200, QVariant(), QVariant(), "Y", 1, QVariant(), 200}}},
    {"USER_COL_COMMENTS",
     {{"CUSTOMER", "NAME", "Full name"}, {"CUSTOMER", "ID", QVariant()}, {"ORDERS", "CUST_ID", QVariant()}}},
    {"USER_INDEXES",
     {{"PK_CUSTOMER", "NORMAL", "SHOP", "CUSTOMER", "UNIQUE"},
      {"IX_CUSTOMER_BORN_NAME", "NORMAL", "SHOP", "CUSTOMER", "NONUNIQUE"},
      {"IX_CUSTOMER_UPPER", "FUNCTION-BASED NORMAL", "SHOP", "CUSTOMER", "NONUNIQUE"},
      {"SYS_IL0000051234C00009$$", "LOB", "SHOP", "CUSTOMER", "UNIQUE"},
      {"PK_ORDERS", "NORMAL", "SHOP", "ORDERS", "UNIQUE"},
      {"IX_ORDERS_CUST", "BITMAP", "SHOP", "ORDERS", "NONUNIQUE"},
      {"PK_ITEMS", "NORMAL", "SHOP", "ITEMS", "UNIQUE"}}},
    {"USER_IND_COLUMNS",
     {{"IX_CUSTOMER_BORN_NAME", "CUSTOMER", "NAME", 2, "ASC"},
      {"PK_CUSTOMER", "CUSTOMER", "ID", 1, "ASC"},
      {"IX_CUSTOMER_BORN_NAME", "CUSTOMER", "BORN", 1, "ASC"},
      {"IX_CUSTOMER_UPPER", "CUSTOMER", "SYS_NC00011$", 1, "ASC"},
      {"PK_ORDERS", "ORDERS", "LINE_NO", 2, "ASC"},
      {"PK_ORDERS", "ORDERS", "ORDER_ID", 1, "ASC"},
      {"IX_ORDERS_CUST", "ORDERS", "CUST_ID", 1, "ASC"},
      {"PK_ITEMS", "ITEMS", "ORDER_ID", 1, "ASC"},
      {"PK_ITEMS", "ITEMS", "LINE_NO", 2, "ASC"},
      {"PK_ITEMS", "ITEMS", "ITEM_NO", 3, "ASC"}}},
    {"USER_CONSTRAINTS",
     {{"SHOP", "SYS_C0011", "C", "CUSTOMER", "\"NAME\" IS NOT NULL", QVariant(), QVariant(), QVariant()},
      {"SHOP", "FK_ITEMS_ORDERS", "R", "ITEMS", QVariant(), "SHOP", "PK_ORDERS", "CASCADE"},
      {"SHOP", "PK_CUSTOMER", "P", "CUSTOMER", QVariant(), QVariant(), QVariant(), QVariant()},
      {"SHOP", "PK_ORDERS", "P", "ORDERS", QVariant(), QVariant(), QVariant(), QVariant()},
      {"SHOP", "PK_ITEMS", "P", "ITEMS", QVariant(), QVariant(), QVariant(), QVariant()},
      {"SHOP", "FK_ORDERS_CUSTOMER", "R", "ORDERS", QVariant(), "SHOP", "PK_CUSTOMER", "SET NULL"},
      {"SHOP", "FK_ORDERS_REMOTE", "R", "ORDERS", QVariant(), "OTHER", "PK_REMOTE", "NO ACTION"}}},
    {"USER_CONS_COLUMNS",
     {{"SHOP", "FK_ITEMS_ORDERS", "ITEMS", "LINE_NO", 2},
      {"SHOP", "PK_ORDERS", "ORDERS", "LINE_NO", 2},
      {"SHOP", "SYS_C0011", "CUSTOMER", "NAME", QVariant()},
      {"SHOP", "PK_CUSTOMER", "CUSTOMER", "ID", 1},
      {"SHOP", "FK_ITEMS_ORDERS", "ITEMS", "ORDER_ID", 1},
      {"SHOP", "PK_ORDERS", "ORDERS", "ORDER_ID", 1},
      {"SHOP", "PK_ITEMS", "ITEMS", "ITEM_NO", 3},
      {"SHOP", "PK_ITEMS", "ITEMS", "LINE_NO", 2},
      {"SHOP", "PK_ITEMS", "ITEMS", "ORDER_ID", 1},
      {"SHOP", "FK_ORDERS_CUSTOMER", "ORDERS", "CUST_ID", 1},
      {"SHOP", "FK_ORDERS_REMOTE", "ORDERS", "REMOTE_ID", 1}}},
    {"USER_SEQUENCES",
     {{"SEQ_DEFAULT", "1", "9999999999999999999999999999", "1", "N", "N", "20", "1"},
      {"SEQ_SMALL", "1", "999", "5", "Y", "Y", "0", "21"}}},
    {"USER_TRIGGERS",
     {{"TRG_CUSTOMER", "BEFORE EACH ROW", "INSERT", "SHOP", "TABLE", "CUSTOMER"},
      {"TRG_AUDIT", "AFTER EACH ROW", "INSERT", "SHOP", "TABLE", "AUDIT_LOG"},
      {"TRG_V_CUSTOMER", "INSTEAD OF", "INSERT", "SHOP", "VIEW", "V_CUSTOMER"}}},
    {"USER_OBJECTS",
     {{"CUSTOMER", "TABLE", "VALID"},
      {"P_CLOSE", "PROCEDURE", "VALID"},
      {"F_TOTAL", "FUNCTION", "VALID"},
      {"TRG_CUSTOMER", "TRIGGER", "VALID"},
      {"SEQ_DEFAULT", "SEQUENCE", "VALID"}}},
    {"USER_SOURCE",
     {{"TRG_CUSTOMER", "TRIGGER", 2, "BEFORE INSERT ON CUSTOMER\n"},
      {"TRG_CUSTOMER", "TRIGGER", 1, "TRIGGER TRG_CUSTOMER\n"},
      {"TRG_CUSTOMER", "TRIGGER", 3, "FOR EACH ROW\n"},
      {"TRG_CUSTOMER", "TRIGGER", 4, "BEGIN\n"},
      {"TRG_CUSTOMER", "TRIGGER", 5, "  :NEW.NAME := NVL(:NEW.NAME, 'none');\n"},
      {"TRG_CUSTOMER", "TRIGGER", 6, "END;\n"},
      {"TRG_AUDIT", "TRIGGER", 1, "TRIGGER TRG_AUDIT AFTER INSERT ON AUDIT_LOG BEGIN NULL; END;"},
      {"P_CLOSE", "PROCEDURE", 1, "PROCEDURE P_CLOSE AS\n"},
      {"P_CLOSE", "PROCEDURE", 2, "BEGIN\n"},
      {"P_CLOSE", "PROCEDURE", 3, "  DELETE FROM ITEMS;\n"},
      {"P_CLOSE", "PROCEDURE", 4, "END;"},
      {"F_TOTAL", "FUNCTION", 1, "FUNCTION F_TOTAL RETURN NUMBER AS\n"},
      {"F_TOTAL", "FUNCTION", 2, "BEGIN\n  RETURN 1;\nEND;"}}},
    {"USER_VIEWS", {{"V_CUSTOMER", 50, "SELECT ID, NAME\nFROM CUSTOMER\nWHERE NAME <> 'x'"}}},
};

// Writes the fixture's catalogue into a new SQLite file, leaving out the views
// named in `without`; its path.
QString WriteCatalogue(const QTemporaryDir& dir, const QStringList& without = {}) {
  // The path is the same for each call with one directory. A test imports once, into the directory
  // of its own fixture object, so no catalogue meets an earlier one.
  const QString path = dir.filePath(QStringLiteral("catalogue.sqlite"));
  TestSupport::WriteCatalogueFixture(path, kViews, kSchema, without);
  return path;
}

// The SQLite backend runs the catalogue reading without an Oracle client, and a file path is then
// the one parameter needed. The file must be written first, because Connect refuses a missing one.
// The target id is set before connecting, and the caller owns the connection.
std::unique_ptr<TOracleConnection> OpenCatalogue(const QString& path) {
  auto connection = std::make_unique<TOracleConnection>(TOracleBackend::SQLite);
  connection->Params().StoreValue(QStringLiteral("DatabaseName"), path);
  connection->SetDBID(QLatin1StringView(kTarget));
  connection->Connect();
  return connection;
}

std::string LogText(const TDBConnection& connection) { return connection.Lines().join(u'\n').toStdString(); }

// Callers look into the result at once, so they pass only names that kSchema gives to the table.
TKORAttribute* Column(TKOREntity& entity, const char* name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QLatin1StringView(name)));
}

// SetUp leaves the import to the tests, since each chooses which views are missing and which
// tables are selected. The connection that Import hands back lives in the test body, so it is gone
// before m_dir removes the directory with the open file's path.
class OracleImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test body from running, so no catalogue is written to
    // a directory that was not created.
    ASSERT_TRUE(m_dir.isValid());
    // The target has to be set before the import, which maps the catalogue's types to that
    // target's list.
    m_dictionary.SetTargetDBMS(QLatin1StringView(kTarget));
  }
  // Imports the selected tables of the fixture's catalogue into m_dictionary.
  std::unique_ptr<TOracleConnection> Import(const QStringList& without = {},
                                            const QStringList& selected = {"customer", "ORDERS", "ITEMS", "MISSING"}) {
    std::unique_ptr<TOracleConnection> connection = OpenCatalogue(WriteCatalogue(m_dir, without));
    // The default selection tries the matching of names: "customer" is in lower case while the
    // catalogue has CUSTOMER, MISSING has no table at all, and AUDIT_LOG is in the catalogue but
    // not asked for.
    connection->SelectedTables() = selected;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that gives
    // back a value. The import is expected to succeed even when views are left out or a selected
    // table does not exist.
    EXPECT_TRUE(connection->ReverseEngineer(&m_dictionary, nullptr));
    return connection;
  }

  QTemporaryDir m_dir;
  TKORDataDictionary m_dictionary;
};

// kSchema lists many rows out of their key order, so the checks on columns, keys, indexes and
// source fail if the import trusts the row order instead of the position columns.
TEST_F(OracleImportTest, ImportsTheSchemaAsTheCatalogueDescribesIt) {
  std::unique_ptr<TOracleConnection> connection = Import();
  const std::string log = LogText(*connection);
  // Objects the model cannot hold are logged further down, yet they do not count as errors.
  EXPECT_EQ(connection->ErrorCount(), 0) << log;
  // One query per view for the whole run.
  EXPECT_EQ(connection->CatalogueQueryCount(), 13) << log;

  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("CUSTOMER"));
  TKOREntity* orders = m_dictionary.FindEntity(QStringLiteral("ORDERS"));
  TKOREntity* items = m_dictionary.FindEntity(QStringLiteral("ITEMS"));
  // The pointers are used without further checks from here on, so a missing table ends the test
  // with the log as its message.
  ASSERT_TRUE(customer && orders && items) << log;
  // Neither the unselected table nor the recycle bin's, nor a selected name the schema lacks.
  EXPECT_EQ(m_dictionary.FindEntity(QStringLiteral("AUDIT_LOG")), nullptr);
  EXPECT_EQ(m_dictionary.FindEntity(QStringLiteral("MISSING")), nullptr);
  QList<TKOREntity*> entities;
  m_dictionary.GetEntities(entities);
  // The count also catches the recycle bin's table, whose BIN$ name is not looked up by itself.
  EXPECT_EQ(entities.size(), 3);
  // ALL_TAB_COMMENTS has a row of the schema OTHER for a table of the same name, "Someone else's",
  // which must not be taken for this one.
  EXPECT_EQ(customer->Description(), QStringLiteral("Who buys"));
  // The catalogue has a null comment for ORDERS, which becomes an empty description.
  EXPECT_TRUE(orders->Description().isEmpty());

  // Columns in COLUMN_ID order, with the types as the target's list names.
  QStringList names;
  customer->Attributes().GetNames(names);
  // The first row for CUSTOMER is NAME with COLUMN_ID 2 and the second is ID with 1, so row order
  // would put NAME first. POS stays in the list although its type is not known to the model.
  EXPECT_EQ(names, (QStringList{"ID", "NAME", "BORN", "BALANCE", "NOTE", "CREATED", "QTY", "ANY_NUM", "DOCS", "POS"}));
  struct TypeCase {
    const char* column;
    const char* type;
    const char* length;
    int precision;
  };
  // The model's length takes Oracle's precision and its precision takes the scale: BALANCE with 10
  // and 2 gives "10" and 2. QTY has scale 0 and no precision, which is how INTEGER looks, while
  // ANY_NUM has neither and stays a NUMBER. NOTE takes its 20 characters, not its 40 bytes. The
  // byte lengths of BORN (7) and DOCS (4000) mean nothing in a declaration and end as "0".
  const TypeCase types[] = {{"ID", "NUMBER", "10", 0},       {"NAME", "VARCHAR2", "40", 0},
                            {"BORN", "DATE", "0", 0},        {"BALANCE", "NUMBER", "10", 2},
                            {"NOTE", "NVARCHAR2", "20", 0},  {"CREATED", "TIMESTAMP", "6", 0},
                            {"QTY", "INTEGER", "0", 0},      {"ANY_NUM", "NUMBER", "0", 0},
                            {"DOCS", "CLOB", "0", 0}};
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.column);
    const TKORDataType& type = Column(*customer, c.column)->GetDataType();
    EXPECT_EQ(type.ListName(), QLatin1StringView(c.type));
    EXPECT_EQ(type.Length(), QLatin1StringView(c.length));
    EXPECT_EQ(type.Precision(), c.precision);
  }
  EXPECT_TRUE(Column(*customer, "NAME")->IsNotNull());
  EXPECT_FALSE(Column(*customer, "BORN")->IsNotNull());
  // The catalogue's text is 'it''s' with a space after it. The space and the outer quotes go, and
  // the doubled quote becomes one.
  EXPECT_EQ(Column(*customer, "NAME")->GetDefaultValue(), QStringLiteral("it's"));
  // Oracle keeps a default as it was typed, here with a line feed after the 0, which must not
  // reach the model.
  EXPECT_EQ(Column(*customer, "BALANCE")->GetDefaultValue(), QStringLiteral("0"));
  // An expression is kept in square brackets, which sets it apart from a literal.
  EXPECT_EQ(Column(*customer, "CREATED")->GetDefaultValue(), QStringLiteral("[SYSTIMESTAMP]"));
  EXPECT_EQ(Column(*customer, "NAME")->Description(), QStringLiteral("Full name"));
  // What the model cannot hold is named.
  EXPECT_NE(log.find("Column \"CUSTOMER.POS\" is of type SDO_GEOMETRY"), std::string::npos) << log;
  // Oracle keeps a function-based index on a hidden column, here SYS_NC00011$. The table has no
  // such column in the model, so the index is left out and the log names it.
  EXPECT_NE(log.find("Index \"CUSTOMER.IX_CUSTOMER_UPPER\" is on the expression or hidden column \"SYS_NC00011$\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Foreign key \"ORDERS.FK_ORDERS_REMOTE\" refers to a table of the schema \"OTHER\""),
            std::string::npos)
      << log;
  // An INSTEAD OF trigger belongs to a view, and the import attaches triggers to tables.
  EXPECT_NE(log.find("Trigger \"TRG_V_CUSTOMER\" is not on a table"), std::string::npos) << log;
  // A trigger of a table that was not selected is passed over without a message, unlike the
  // objects above, which belong to what was asked for.
  EXPECT_EQ(log.find("TRG_AUDIT"), std::string::npos) << log;

  // Keys and indexes, columns in key order.
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_CUSTOMER"));
  // The rows give LINE_NO with position 2 before ORDER_ID with position 1; the order has to come
  // from POSITION. For ITEMS below, the three rows arrive as 3, 2, 1.
  EXPECT_EQ(orders->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("ORDER_ID, LINE_NO"));
  EXPECT_EQ(items->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("ORDER_ID, LINE_NO, ITEM_NO"));
  QStringList indexes;
  customer->Indexes().GetNames(indexes);
  // Four indexes are listed for the table and one stays. PK_CUSTOMER belongs to the primary key,
  // IX_CUSTOMER_UPPER is on an expression, and Oracle makes the LOB index by itself.
  EXPECT_EQ(indexes, QStringList{"IX_CUSTOMER_BORN_NAME"}) << log;
  auto* bornName = dynamic_cast<TKORIndex*>(customer->Indexes().FindByName(QStringLiteral("IX_CUSTOMER_BORN_NAME")));
  EXPECT_EQ(bornName->AttributeIDs().GetNamesText(), QStringLiteral("BORN, NAME"));
  // A NORMAL index that is NONUNIQUE needs no keyword in its CREATE INDEX, so its type is empty.
  EXPECT_TRUE(bornName->IndexType().isEmpty());
  auto* bitmap = dynamic_cast<TKORIndex*>(orders->Indexes().FindByName(QStringLiteral("IX_ORDERS_CUST")));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->IndexType(), QStringLiteral("BITMAP"));
  // The one index of ITEMS is that of its primary key.
  EXPECT_EQ(items->Indexes().Count(), 0);

  // Sequences.
  auto* seqDefault = m_dictionary.FindSequence(QStringLiteral("SEQ_DEFAULT"));
  auto* seqSmall = m_dictionary.FindSequence(QStringLiteral("SEQ_SMALL"));
  ASSERT_TRUE(seqDefault && seqSmall) << log;
  // The value is too large for a 64-bit integer and is compared as text. Reading it as a number
  // would overflow or round it.
  EXPECT_EQ(seqDefault->Max(), QStringLiteral("9999999999999999999999999999"));
  EXPECT_EQ(seqDefault->Min(), QStringLiteral("1"));
  EXPECT_EQ(seqDefault->CacheCode(), QStringLiteral("CACHE"));
  EXPECT_EQ(seqDefault->Cache(), QStringLiteral("20"));
  EXPECT_EQ(seqDefault->Cycle(), QStringLiteral("NOCYCLE"));
  EXPECT_EQ(seqDefault->Order(), QStringLiteral("NOORDER"));
  EXPECT_EQ(seqSmall->Max(), QStringLiteral("999"));
  // A CACHE_SIZE of 0 means that the sequence was created with NOCACHE, whereas the 20 above gives
  // CACHE and the number.
  EXPECT_EQ(seqSmall->CacheCode(), QStringLiteral("NOCACHE"));
  EXPECT_EQ(seqSmall->Cycle(), QStringLiteral("CYCLE"));
  EXPECT_EQ(seqSmall->Order(), QStringLiteral("ORDER"));
  EXPECT_EQ(seqSmall->Increment(), 5);
  // The seed comes from LAST_NUMBER, which is 21, not from MIN_VALUE, which is 1.
  EXPECT_EQ(seqSmall->Seed(), 21);

  // Relationships: rules, and the pairs of a two-column key in position order.
  auto* toCustomer = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_ORDERS_CUSTOMER")));
  auto* toOrders = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_ITEMS_ORDERS")));
  ASSERT_TRUE(toCustomer && toOrders) << log;
  EXPECT_EQ(toCustomer->DeleteRule(), TKORReferentialAction::SetNull);
  EXPECT_EQ(toOrders->DeleteRule(), TKORReferentialAction::Cascade);
  // The constraint's row names no parent table, only the key PK_ORDERS, so the import has to find
  // the table that owns this key.
  EXPECT_EQ(toOrders->ParentObjectID(), orders->ID());
  EXPECT_EQ(toOrders->ChildObjectID(), items->ID());
  QList<TKORAttribute*> foreignKey;
  toOrders->GetForeignKeyAttributes(foreignKey);
  // Fatal, because the two elements are read by index next. The catalogue lists LINE_NO first, and
  // the pairs must still follow POSITION, or each column would be matched with the wrong one of
  // the parent's key.
  ASSERT_EQ(foreignKey.size(), 2);
  EXPECT_EQ(foreignKey.at(0)->GetName(), QStringLiteral("ORDER_ID"));
  EXPECT_EQ(foreignKey.at(1)->GetName(), QStringLiteral("LINE_NO"));
  EXPECT_EQ(m_dictionary.FindRelationship(QStringLiteral("FK_ORDERS_REMOTE")), nullptr);

  // Code objects.
  ASSERT_EQ(customer->Triggers().Count(), 1);
  auto* trigger = dynamic_cast<TKORTrigger*>(customer->Triggers().FindByName(QStringLiteral("TRG_CUSTOMER")));
  ASSERT_TRUE(trigger);
  EXPECT_EQ(trigger->Code(), QStringLiteral("CREATE OR REPLACE TRIGGER TRG_CUSTOMER\r\nBEFORE INSERT ON CUSTOMER\r\n"
                                            "FOR EACH ROW\r\nBEGIN\r\n  :NEW.NAME := NVL(:NEW.NAME, 'none');\r\nEND;"));
  auto* close = m_dictionary.FindProcedure(QStringLiteral("P_CLOSE"));
  auto* total = m_dictionary.FindProcedure(QStringLiteral("F_TOTAL"));
  ASSERT_TRUE(close && total) << log;
  EXPECT_EQ(close->Code(),
            QStringLiteral("CREATE OR REPLACE PROCEDURE P_CLOSE AS\r\nBEGIN\r\n  DELETE FROM ITEMS;\r\nEND;"));
  // The second row of this function holds three lines in one text, so the line ends inside a row
  // have to be converted too, not just those between rows.
  EXPECT_EQ(total->Code(),
            QStringLiteral("CREATE OR REPLACE FUNCTION F_TOTAL RETURN NUMBER AS\r\nBEGIN\r\n  RETURN 1;\r\nEND;"));
  auto* view = m_dictionary.FindView(QStringLiteral("V_CUSTOMER"));
  ASSERT_TRUE(view) << log;
  // USER_VIEWS holds only the query. The import writes the header itself and puts a placeholder
  // where the name goes, unlike the procedures, whose source brings its name along.
  EXPECT_EQ(view->Code(), QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT ID, NAME\r\nFROM CUSTOMER\r\n"
                                         "WHERE NAME <> 'x'"));
}

// One table must cost the same thirteen queries as the three of the test above. A query made for
// each table would give different counts.
TEST_F(OracleImportTest, TheQueriesDoNotGrowWithTheTables) {
  std::unique_ptr<TOracleConnection> one = Import({}, {"CUSTOMER"});
  EXPECT_EQ(one->CatalogueQueryCount(), 13) << LogText(*one);
  // The rows for ORDERS and ITEMS are still in the catalogue, including a foreign key to CUSTOMER,
  // and must be passed over without an error.
  EXPECT_EQ(one->ErrorCount(), 0) << LogText(*one);
}

// Goes the whole way from catalogue to model to script and lets a separate parser judge the
// result, so it finds values that look right in the model but make invalid SQL.
TEST_F(OracleImportTest, TheScriptOfTheImportedModelParsesAsOracle) {
  std::unique_ptr<TOracleConnection> connection = Import();
  TKORDatabaseSettings target;
  target.ID = QLatin1StringView(kTarget);
  // LoadFromFile takes no argument, so the id has to be set before it. The settings are then used
  // to split the script into statements.
  target.LoadFromFile();
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(m_dictionary);
  EXPECT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  const QList<ShippedTargets::TStatement> creation = ShippedTargets::ScriptStatements(scripts.creation, target);
  // The limit of SEQ_DEFAULT must reach the script digit for digit.
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("MAXVALUE 9999999999999999999999999999")))
      << scripts.creation.toStdString();
  EXPECT_TRUE(scripts.creation.contains(QStringLiteral("CREATE BITMAP INDEX"))) << scripts.creation.toStdString();
  // Oracle creates the index of a primary key together with the constraint, so a CREATE INDEX for
  // it would clash with that one.
  EXPECT_FALSE(scripts.creation.contains(QStringLiteral("INDEX PK_"))) << scripts.creation.toStdString();
  const QString failures = ShippedTargets::ParseFailures(QStringLiteral("oracle"), {}, creation);
  // The message carries the whole creation script, since a parser's complaint about one statement
  // says little without it.
  EXPECT_TRUE(failures.isEmpty()) << failures.toStdString() << "\n" << scripts.creation.toStdString();
}

// Leaves out four views at once and checks both sides: each loss is logged for the object it
// touches, and what the remaining views describe is imported as before.
TEST_F(OracleImportTest, AViewTheCatalogueLacksCostsOnlyWhatItHolds) {
  std::unique_ptr<TOracleConnection> connection =
      Import({"USER_TAB_COMMENTS", "USER_SEQUENCES", "USER_CONS_COLUMNS", "USER_SOURCE"});
  const std::string log = LogText(*connection);
  // The messages name the table or object concerned, although the view behind them failed only
  // once.
  EXPECT_NE(log.find("Error while retrieving table comments for table \"CUSTOMER\"."), std::string::npos) << log;
  EXPECT_NE(log.find("Error while retrieving sequences."), std::string::npos) << log;
  EXPECT_NE(log.find("Error while retrieving primary key for table \"ORDERS\"."), std::string::npos) << log;
  EXPECT_NE(log.find("Error while retrieving code for object \"P_CLOSE\"."), std::string::npos) << log;
  TKOREntity* customer = m_dictionary.FindEntity(QStringLiteral("CUSTOMER"));
  ASSERT_TRUE(customer) << log;
  EXPECT_EQ(customer->Attributes().Count(), 10);
  // One index, as in the full import, even though the columns of the primary key cannot be read
  // without USER_CONS_COLUMNS.
  EXPECT_EQ(customer->Indexes().Count(), 1);
  EXPECT_NE(m_dictionary.FindView(QStringLiteral("V_CUSTOMER")), nullptr);
  // The procedure is known from USER_OBJECTS, so it is created even though its source could not be
  // read.
  EXPECT_NE(m_dictionary.FindProcedure(QStringLiteral("P_CLOSE")), nullptr);
  // The failed view is asked once, not once per table.
  EXPECT_EQ(connection->CatalogueQueryCount(), 13) << log;
}

// ReadColumnType works on the catalogue's values as text, so the cases need neither a connection
// nor a target. An empty string stands for a null column.
TEST(OracleConnection, ColumnTypesAsTheModelKeepsThem) {
  struct Case {
    const char* name;
    const char *dataType, *length, *precision, *scale, *charLength;
    TOracleColumnType expected;
  };
  // The length has different sources. VARCHAR2 takes the 20 characters over the 80 bytes, while
  // RAW has a character length of 0 and falls back to its 16 bytes. FLOAT takes its precision,
  // 126. The types with digits in their names lose the parentheses: TIMESTAMP(3) gives length "3",
  // and the interval keeps the 2 of its days but not the 6 of its seconds. DATE still has its 7
  // here, which the full import turns into "0".
  const Case cases[] = {
      {"number(10,2)", "NUMBER", "22", "10", "2", "", {"NUMBER", "10", 2}},
      {"number", "NUMBER", "22", "", "", "", {"NUMBER", "0", 0}},
      {"integer", "NUMBER", "22", "", "0", "", {"INTEGER", "0", 0}},
      {"float", "FLOAT", "22", "126", "", "", {"FLOAT", "126", 0}},
      {"date keeps its bytes until the tidying", "DATE", "7", "", "", "0", {"DATE", "7", 0}},
      {"varchar2 in characters", "VARCHAR2", "80", "", "", "20", {"VARCHAR2", "20", 0}},
      {"raw", "RAW", "16", "", "", "0", {"RAW", "16", 0}},
      {"timestamp", "TIMESTAMP(3)", "11", "", "3", "0", {"TIMESTAMP", "3", 0}},
      {"with time zone", "TIMESTAMP(6) WITH TIME ZONE", "13", "", "6", "0", {"TIMESTAMP WITH TIME ZONE", "6", 0}},
      {"interval", "INTERVAL DAY(2) TO SECOND(6)", "11", "2", "6", "0", {"INTERVAL DAY TO SECOND", "2", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOracleColumnType type =
        TOracleConnection::ReadColumnType(QLatin1StringView(c.dataType), QLatin1StringView(c.length),
                                          QLatin1StringView(c.precision), QLatin1StringView(c.scale),
                                          QLatin1StringView(c.charLength));
    EXPECT_EQ(type.typeName, c.expected.typeName);
    EXPECT_EQ(type.length, c.expected.length);
    EXPECT_EQ(type.precision, c.expected.precision);
  }
  // The text is matched without regard to case. Oracle has no ON UPDATE rule, so there is just the
  // delete rule to read.
  EXPECT_EQ(TOracleConnection::DeleteRuleFromText(QStringLiteral("cascade")), TKORReferentialAction::Cascade);
  EXPECT_EQ(TOracleConnection::DeleteRuleFromText(QStringLiteral("SET NULL")), TKORReferentialAction::SetNull);
  EXPECT_EQ(TOracleConnection::DeleteRuleFromText(QStringLiteral("NO ACTION")), TKORReferentialAction::None);
}

// Checks what can be known of an Oracle connection without a server: its class, its displayed
// name, its failure to connect and its script writing.
TEST(OracleConnection, WithoutTheOracleClientConnectSaysSoAndNoPasswordShows) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("oracle"));
  ASSERT_TRUE(dynamic_cast<TOracleConnection*>(connection.get()));
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("Host"), QStringLiteral("db.example"));
  params.StoreValue(QStringLiteral("Port"), QStringLiteral("1521"));
  params.StoreValue(QStringLiteral("DatabaseName"), QStringLiteral("ORCL"));
  params.StoreValue(QStringLiteral("UserName"), QStringLiteral("scott"));
  // The slash and the at sign separate the parts of an Oracle connect string, so a password with
  // both would show if the string were taken apart wrongly or quoted in a message.
  params.StoreValue(QStringLiteral("Password"), QStringLiteral("ti/g@er"));
  // The name is built from the parameters alone, before any connection, and holds no password.
  EXPECT_EQ(connection->GetDatabaseName(), QStringLiteral("scott@ORCL on db.example:1521:ORCL"));
  // The skip comes after the checks that hold on any machine. With a client installed, Connect
  // would fail for other reasons than a missing client, and the message below would not fit.
  if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) GTEST_SKIP() << "this machine has an Oracle client";
  try {
    connection->Connect();
    // FAIL leaves the test but throws nothing, so the handler below does not mistake it for the
    // expected error.
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The Oracle client is missing:"))) << error.what();
    EXPECT_FALSE(error.Message().contains(QStringLiteral("ti/g@er")));
  }
  // It still writes scripts.
  EXPECT_NE(connection->Restructure(), nullptr);
}

// SQLite by default creates a file that does not exist when it opens it. A mistyped path would
// then give an empty catalogue instead of an error.
TEST(OracleConnection, AMissingCatalogueFileIsRefused) {
  QTemporaryDir dir;
  TOracleConnection connection(TOracleBackend::SQLite);
  connection.Params().StoreValue(QStringLiteral("DatabaseName"), dir.filePath(QStringLiteral("none.sqlite")));
  EXPECT_THROW(connection.Connect(), EDatabaseError);
  // Shows that the refusal comes before SQLite opens the path: an exception thrown afterwards
  // would leave an empty file behind.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

}  // namespace
