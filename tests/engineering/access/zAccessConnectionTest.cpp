// The MS Access connection. Real Access 97, 2000 and 2002-2003 files (the
// shared test data, read in place) are imported whole and compared with
// mdbtools' listings of them and with their MSysRelationships rows; the import
// logic is also run on rowsets made up here, for what the files lack. No Jet
// engine runs here: the script route is checked against the target's
// templates, and the live route must refuse without touching a file.

#include "zAccessConnection.h"
#include "zAttribute.h"
#include "zConnectionClasses.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zJetSchemaRowsets.h"
#include "zRelationship.h"
#include "zRestructure.h"
#include "zSettingsList.h"
#include "zShippedTargetsFixture.h"
#include "zDatabaseSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>


namespace {

// The folder comes from a macro that must expand to a string literal, because it is joined with
// "/access" at compile time.
QString AccessData() { return QStringLiteral(QUINTOR_SHARED_TESTDATA "/access"); }

// Expands to an if without braces, ended by the caller's semicolon. GTEST_SKIP returns from the
// function it stands in, so the macro belongs in the test body itself; inside a helper it would
// end the helper and let the test run on.
#define SKIP_WITHOUT_ACCESS_DATA()                                                                              \
  if (!QFileInfo(AccessData()).isDir())                                                                         \
  GTEST_SKIP() << "The shared Access test files are missing: " << AccessData().toStdString()                    \
               << " (a sibling of the checkout) holds them."

std::string LogText(const TKORLogger& log) { return log.Lines().join(u'\n').toStdString(); }

// Gives null when the object found is not a TKORAttribute. Callers use the result at once, so the
// name must be one the table has. The entity may be const, yet the column handed back can be
// changed: the alter test sets a validation rule through it.
TKORAttribute* Column(const TKOREntity& entity, const QString& name) {
  return dynamic_cast<TKORAttribute*>(const_cast<TKOREntity&>(entity).Attributes().FindByName(name));
}

// Splitting an empty string would give a list holding one empty name, hence the check first. The
// split relies on no column name containing a comma followed by a blank.
QStringList IndexColumns(const TKORAttributeIDs& ids) {
  return ids.GetNamesText().isEmpty() ? QStringList() : ids.GetNamesText().split(QStringLiteral(", "));
}

// Imports every table of the file into the dictionary through the driver.
std::unique_ptr<TDBConnection> ImportFile(const QString& driver, const QString& target, const QString& file,
                                          TKORDataDictionary& dictionary) {
  // Dictionary and connection are given the same target before anything is read, so the imported
  // types and the model they go into speak of one DBMS.
  dictionary.SetTargetDBMS(target);
  std::unique_ptr<TDBConnection> connection = CreateConnection(driver);
  connection->SetDBID(target);
  connection->Params().StoreValue(QStringLiteral("DatabaseFile"), file);
  connection->Connect();
  // The names are written straight into the selection, so whatever the file lists is selected for
  // import.
  connection->GetTableNames(connection->SelectedTables());
  // An EXPECT rather than an ASSERT: the connection is returned even after a failure, so the
  // caller can still print its log.
  EXPECT_TRUE(connection->ReverseEngineer(&dictionary, nullptr));
  return connection;
}

// ---- Type names and connection strings ------------------------------------------------------

TEST(AccessConnection, AdoTypeNames) {
  // The name is there for the trace message; code, flags and length are the three inputs that
  // decide the type name together.
  struct Case {
    const char* name;
    int code;
    unsigned flags;
    qint64 length;
    const char* type;
  };
  // Neither code nor flags decide alone. Flags 90 make a COUNTER of code 3 but leave code 2 a
  // SMALLINT, and code 130 with flags 0x6A is TEXT at length 50 but MEMO at length 0. 234 is 0xEA,
  // the text flags plus bit 0x80. A code with no entry keeps its number in the result, as in
  // UNKNOWN [64], so that it can be found from a log.
  const Case cases[] = {
      {"long", 3, 0x76, 0, "INTEGER"},
      {"AutoNumber", 3, 90, 0, "COUNTER"},
      {"AutoNumber flags on another code", 2, 90, 0, "SMALLINT"},
      {"text", 130, 0x6A, 50, "TEXT"},
      {"memo flags keep TEXT, then no length makes MEMO", 130, 234, 0, "MEMO"},
      {"text without length", 130, 0x6A, 0, "MEMO"},
      {"variable text without length", 202, 0, 0, "MEMO"},
      {"memo", 203, 0, 0, "MEMO"},
      {"long memo", 201, 0, 0, "MEMO"},
      {"binary", 128, 0, 16, "BINARY"},
      {"OLE object", 128, 0xEA, 0, "LONGBINARY"},
      {"currency", 6, 0, 0, "MONEY"},
      {"date", 7, 0, 0, "DATETIME"},
      {"boolean", 11, 0, 0, "BOOLEAN"},
      {"byte", 17, 0, 0, "TINYINT"},
      {"GUID", 72, 0, 0, "UNIQUEIDENTIFIER"},
      {"decimal", 131, 0, 0, "DECIMAL"},
      {"outside the table", 64, 0, 0, "UNKNOWN [64]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TMSAccessConnection::AdoTypeName(c.code, c.flags, c.length), QLatin1StringView(c.type));
  }
  // The rule words are tried in lower case and in upper case with a blank, since the result must
  // not depend on how the rowset spells them.
  EXPECT_EQ(TMSAccessConnection::RuleCode(QStringLiteral("cascade")), TKORReferentialAction::Cascade);
  EXPECT_EQ(TMSAccessConnection::RuleCode(QStringLiteral("NO ACTION")), TKORReferentialAction::None);
}

TEST(AccessConnection, ConnectionStringsOfTheThreeDrivers) {
  struct Case {
    const char* driver;
    const char* suffix;
  };
  // The suffix is where the three drivers differ: two name an engine type, while msaccess2003 adds
  // nothing and its string ends with the file name.
  const Case cases[] = {{"msaccess97", ";Jet OLEDB:Engine Type=4"},
                        {"msaccess2000", ";Jet OLEDB:Engine Type=5"},
                        {"msaccess2003", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    std::unique_ptr<TDBConnection> connection = CreateConnection(QLatin1StringView(c.driver));
    auto* access = dynamic_cast<TMSAccessConnection*>(connection.get());
    // The factory returns the base class; the cast proves that the driver name led to an Access
    // connection, and the ASSERT guards the calls through the pointer below.
    ASSERT_TRUE(access);
    access->Params().StoreValue(QStringLiteral("DatabaseFile"), QStringLiteral("/data/shop.mdb"));
    // Empty values still write their keys.
    EXPECT_EQ(access->GetConnectionString(),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=;Data Source=/data/shop.mdb") +
                  QLatin1StringView(c.suffix));
    // The string for opening has no engine type, so it is the same for the three drivers; it ends
    // with the Persist Security Info attribute instead.
    EXPECT_EQ(access->GetOpenConnectionString(),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=;Data Source=/data/shop.mdb;"
                             "Persist Security Info=False"));
    EXPECT_EQ(access->GetDatabaseName(), QStringLiteral("/data/shop.mdb"));
  }
  // A value cannot add attributes of its own.
  TMSAccessConnection2003 connection;
  // Admin needs no quoting and stays bare. The password holds a semicolon and a quote, so it is
  // enclosed and the quote doubled. The file name has a leading blank and a semicolon; left bare,
  // its "Mode=Share Exclusive.mdb" would read as an attribute of its own.
  connection.Params().StoreValue(QStringLiteral("UserName"), QStringLiteral("Admin"));
  connection.Params().StoreValue(QStringLiteral("PassWord"), QStringLiteral("se;cret\"x"));
  connection.Params().StoreValue(QStringLiteral("DatabaseFile"), QStringLiteral(" a;Mode=Share Exclusive.mdb"));
  EXPECT_EQ(connection.GetConnectionString(),
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"se;cret\"\"x\";User ID=Admin;"
                           "Data Source=\" a;Mode=Share Exclusive.mdb\""));
}

// ---- The import logic on rowsets made up here -----------------------------------------------

class TFakeRowsets : public TJetSchemaRowsets {
public:
  // The overrides hand out references to the members below, so this object has to live as long as
  // the import reads from it. The fixture's Import() sees to that by moving it into the
  // connection.
  const QList<TJetTableRow>& Tables() override { return tables; }
  const QHash<QString, QList<TJetColumnRow>>& Columns() override { return columns; }
  const QList<TJetCheckRow>& CheckConstraints() override { return checks; }
  const QHash<QString, QList<TJetIndexRow>>& Indexes() override { return indexes; }
  const QList<TJetForeignKeyRow>& ForeignKeys() override { return foreignKeys; }

  // Left public so that a test can fill the rows directly before handing the object over.
  QList<TJetTableRow> tables;
  // Columns and indexes are looked up by table name, so the key must match the name in the table
  // row. Check constraints and foreign keys are flat lists whose rows name their table themselves.
  QHash<QString, QList<TJetColumnRow>> columns;
  QList<TJetCheckRow> checks;
  QHash<QString, QList<TJetIndexRow>> indexes;
  QList<TJetForeignKeyRow> foreignKeys;
};

TJetColumnRow ColumnRow(const char* table, const char* name, int ordinal, int type, unsigned flags, qint64 length,
                        bool nullable = true) {
  // Sets what the columns here have in common. Precision, scale, default, description and the
  // zero-length flag keep the row's initial values, and the caller sets them on the result where a
  // case needs them.
  TJetColumnRow row;
  row.table = QLatin1StringView(table);
  row.name = QLatin1StringView(name);
  row.ordinal = ordinal;
  row.dataType = type;
  row.flags = flags;
  row.maxLength = length;
  row.nullable = nullable;
  return row;
}

// One row stands for one column of an index. An index over two columns is two rows with the same
// index name, in column order, such as PrimaryKey of Orders with CustId and then Line.
TJetIndexRow IndexRow(const char* table, const char* index, const char* column, bool primaryKey = false,
                      bool unique = false, bool descending = false) {
  TJetIndexRow row;
  row.table = QLatin1StringView(table);
  row.index = QLatin1StringView(index);
  row.column = QLatin1StringView(column);
  row.primaryKey = primaryKey;
  row.unique = unique;
  row.descending = descending;
  return row;
}

TJetForeignKeyRow KeyRow(const char* name, const char* parent, const char* parentColumn, const char* child,
                         const char* childColumn, int ordinal, const char* update, const char* remove,
                         bool enforced = true) {
  // The row is built by position, so these values must keep the order of the struct's fields. The
  // parent is the table referred to, the child the one holding the foreign key, and the update
  // rule comes before the delete rule.
  return TJetForeignKeyRow{QLatin1StringView(name), QLatin1StringView(parent), QLatin1StringView(parentColumn),
                           QLatin1StringView(child), QLatin1StringView(childColumn), ordinal,
                           QLatin1StringView(update), QLatin1StringView(remove), enforced};
}

// Customers (Id AutoNumber key, Name text(40) required, Notes memo, Balance
// decimal(10,2), Seq AutoNumber outside the key, Shape%1 (a name with a message placeholder) of a type ADO has no
// code for); Orders (CustId, Qty, Line; key (CustId, Line)); a linked table, a
// query and an Access system table; relationships from Orders to Customers,
// one enforced with cascades over two made-up column pairs listed out of
// order, one not enforced.
std::unique_ptr<TFakeRowsets> ShopRowsets() {
  using namespace JetColumnFlag;
  auto rowsets = std::make_unique<TFakeRowsets>();
  // One table for each kind of outcome: the two of type TABLE are imported, the link and the view
  // are refused with a message, and the system table is passed over in silence.
  rowsets->tables = {{"Customers", "TABLE", "Who buys"}, {"Orders", "TABLE", ""},
                     {"Remote", "LINK", ""},           {"Big orders", "VIEW", ""},
                     {"MSysObjects", "SYSTEM TABLE", ""}};
  // The two sets differ by IsFixedLength alone, which the numeric columns carry and the text
  // column does not.
  const unsigned fixed = MayDefer | WriteUnknown | MaybeNull | IsFixedLength | IsNullable;
  const unsigned text = MayDefer | WriteUnknown | MaybeNull | IsNullable;
  // A decimal has no character length, so 0 is passed and its size comes from the precision and
  // scale set below. The model holds them as length 10 and precision 2.
  TJetColumnRow balance = ColumnRow("Customers", "Balance", 4, JetAdoType::Numeric, fixed, 0);
  balance.numericPrecision = 10;
  balance.numericScale = 2;
  balance.hasDefault = true;
  balance.defaultValue = QStringLiteral("0");
  TJetColumnRow name = ColumnRow("Customers", "Name", 2, JetAdoType::WChar, text, 40, false);
  name.description = QStringLiteral("Full name");
  // The default is stored with its quotes, as an expression; the import must strip them, so the
  // test expects none without quotes. The 0 of Balance has none and stays as it is.
  name.hasDefault = true;
  name.defaultValue = QStringLiteral("\"none\"");
  // Of the columns that follow, Id and Seq carry the same AutoNumber flags, 90. What separates
  // them is the primary key: Id is in it and becomes COUNTER, while Seq falls back to LONG with a
  // message. Notes has flags 234 and length 0, which makes it a MEMO.
  name.allowZeroLength = true;
  // Listed out of their ordinal order.
  rowsets->columns[QStringLiteral("Customers")] = {
      name,
      ColumnRow("Customers", "Seq", 5, JetAdoType::Integer, 90, 0, false),
      ColumnRow("Customers", "Id", 1, JetAdoType::Integer, 90, 0, false),
      ColumnRow("Customers", "Notes", 3, JetAdoType::WChar, 234, 0),
      balance,
      ColumnRow("Customers", "Shape%1", 6, JetAdoType::UserDefined, 0, 0),
  };
  rowsets->columns[QStringLiteral("Orders")] = {
      ColumnRow("Orders", "CustId", 1, JetAdoType::Integer, fixed, 0),
      ColumnRow("Orders", "Qty", 2, JetAdoType::SmallInt, fixed, 0),
      ColumnRow("Orders", "Line", 3, JetAdoType::Integer, fixed, 0),
  };
  // The names are bracketed paths, with or without a column part. The third belongs to a table
  // Order that has no row above; a comparison of the names' beginnings alone would confuse it with
  // Orders.
  rowsets->checks = {{"[Orders].[Qty].ValidationRule", ">0"},
                     {"[Orders].ValidationRule", "[Qty]<100"},
                     {"[Order].[Qty].ValidationRule", "<5"}};
  // Broken has an empty column name, which stands for an index whose columns could not be read. It
  // must be reported and left out rather than made with no columns.
  rowsets->indexes[QStringLiteral("Customers")] = {
      IndexRow("Customers", "PrimaryKey", "Id", true, true),
      IndexRow("Customers", "ByName", "Name", false, true, true),
      IndexRow("Customers", "Broken", ""),
  };
  // Qty is ascending and Line descending, a mix the model has no room for, since an index there
  // has one sort option. Both rows carry ignoreNulls, as the property belongs to the index and not
  // to a column.
  TJetIndexRow qty = IndexRow("Orders", "QtyLine", "Qty");
  qty.ignoreNulls = true;
  TJetIndexRow line = IndexRow("Orders", "QtyLine", "Line", false, false, true);
  line.ignoreNulls = true;
  rowsets->indexes[QStringLiteral("Orders")] = {IndexRow("Orders", "PrimaryKey", "CustId", true, true),
                                                IndexRow("Orders", "PrimaryKey", "Line", true, true), qty, line};
  // Rows that share a name form one relationship, so CustomersOrders is a single one with the
  // pairs Id to CustId and Seq to Line. Its rules are repeated in both rows. Loose has its
  // enforced flag off, and ToRemote has a parent that is only a link and so has no entity to
  // attach to.
  rowsets->foreignKeys = {
      KeyRow("CustomersOrders", "Customers", "Id", "Orders", "CustId", 1, "CASCADE", "NO ACTION"),
      KeyRow("CustomersOrders", "Customers", "Seq", "Orders", "Line", 2, "CASCADE", "NO ACTION"),
      KeyRow("Loose", "Customers", "Id", "Orders", "Qty", 1, "NO ACTION", "NO ACTION", false),
      KeyRow("ToRemote", "Remote", "Id", "Orders", "CustId", 1, "NO ACTION", "CASCADE"),
  };
  return rowsets;
}

class AccessImportTest : public ::testing::Test {
protected:
  // Runs the import without Connect or a file, the rowsets taking the place of both. The default
  // selection spells "customers" in lower case although the table row says Customers, so it also
  // checks that the selection ignores case.
  std::unique_ptr<TMSAccessConnection> Import(std::unique_ptr<TJetSchemaRowsets> rowsets,
                                              const QStringList& selected = {"customers", "Orders", "Remote"}) {
    m_dictionary.SetTargetDBMS(QStringLiteral("msaccess2000"));
    auto connection = std::make_unique<TMSAccessConnection2000>();
    connection->SetDBID(QStringLiteral("msaccess2000"));
    // The connection takes ownership here, and the caller's pointer is empty afterwards. This has
    // to come before ReverseEngineer, which reads from these rowsets.
    connection->SetSchemaRowsets(std::move(rowsets));
    connection->SelectedTables() = selected;
    EXPECT_TRUE(connection->ReverseEngineer(&m_dictionary, nullptr));
    return connection;
  }

  // Belongs to the fixture, so each test starts with an empty model, and the entities stay valid
  // after the connection returned by Import() is gone.
  TKORDataDictionary m_dictionary;
};

TEST_F(AccessImportTest, ImportsTablesKeysAndRelationshipsAndNamesWhatTheModelCannotHold) {
  std::unique_ptr<TMSAccessConnection> connection = Import(ShopRowsets());
  const std::string log = LogText(*connection);
  // What the model cannot hold is logged as a warning and does not count as an error, so the count
  // stays 0 although the log is far from empty.
  EXPECT_EQ(connection->ErrorCount(), 0) << log;
  QList<TKOREntity*> entities;
  m_dictionary.GetEntities(entities);
  ASSERT_EQ(entities.size(), 2) << log;
  TKOREntity* customers = m_dictionary.FindEntity(QStringLiteral("Customers"));
  TKOREntity* orders = m_dictionary.FindEntity(QStringLiteral("Orders"));
  ASSERT_TRUE(customers && orders) << log;
  EXPECT_EQ(customers->Description(), QStringLiteral("Who buys"));

  // The rows were given with Name and Seq first; the expected order is that of the ordinals 1 to
  // 6. Shape%1 is there too: an unknown type costs the column its type, not its place.
  QStringList names;
  customers->Attributes().GetNames(names);
  EXPECT_EQ(names, (QStringList{"Id", "Name", "Notes", "Balance", "Seq", "Shape%1"}));
  struct TypeCase {
    const char* column;
    const char* type;
    const char* length;
    int precision;
  };
  // Shape%1 is left out here because its type has no counterpart in the model; the message about
  // it is checked further down.
  const TypeCase types[] = {{"Id", "COUNTER", "0", 0},   {"Name", "TEXT", "40", 0},   {"Notes", "MEMO", "0", 0},
                            {"Balance", "DECIMAL", "10", 2}, {"Seq", "LONG", "0", 0}};
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.column);
    const TKORDataType& type = Column(*customers, QLatin1StringView(c.column))->GetDataType();
    EXPECT_EQ(type.ListName(), QLatin1StringView(c.type));
    EXPECT_EQ(type.Length(), QLatin1StringView(c.length));
    EXPECT_EQ(type.Precision(), c.precision);
  }
  TKORAttribute* name = Column(*customers, QStringLiteral("Name"));
  EXPECT_TRUE(name->IsNotNull());
  EXPECT_TRUE(name->GetDataType().AllowZeroLength());
  EXPECT_EQ(name->GetDefaultValue(), QStringLiteral("none"));
  EXPECT_EQ(name->Description(), QStringLiteral("Full name"));
  EXPECT_FALSE(Column(*customers, QStringLiteral("Notes"))->IsNotNull());
  EXPECT_EQ(Column(*customers, QStringLiteral("Balance"))->GetDefaultValue(), QStringLiteral("0"));

  // Keys and indexes.
  EXPECT_EQ(customers->PKConstraint().NameTemplate(), QStringLiteral("PrimaryKey"));
  // The key's two rows must end up in one constraint, in the order of the rows.
  EXPECT_EQ(IndexColumns(orders->PKConstraint().GetAttributeIDs()), (QStringList{"CustId", "Line"}));
  auto* byName = dynamic_cast<TKORIndex*>(customers->Indexes().FindByName(QStringLiteral("ByName")));
  ASSERT_TRUE(byName) << log;
  EXPECT_EQ(byName->IndexType(), QStringLiteral("UNIQUE"));
  EXPECT_EQ(byName->SortOption(), QStringLiteral("DESC"));
  // Three indexes were given and one is left: PrimaryKey became the key constraint and is not kept
  // as an index as well, and Broken was dropped.
  EXPECT_EQ(customers->Indexes().Count(), 1);
  auto* qtyLine = dynamic_cast<TKORIndex*>(orders->Indexes().FindByName(QStringLiteral("QtyLine")));
  ASSERT_TRUE(qtyLine) << log;
  // The mixed directions do not cost the index its columns: it is made with both, and the loss is
  // told in the log.
  EXPECT_EQ(IndexColumns(qtyLine->AttributeIDs()), (QStringList{"Qty", "Line"}));
  EXPECT_EQ(qtyLine->IndexOptions(), QStringLiteral("IGNORE NULL"));

  // The column's validation rule; not the table's, nor that of another table
  // whose name begins alike.
  EXPECT_EQ(Column(*orders, QStringLiteral("Qty"))->GetCheckConstraint(), QStringLiteral(">0"));
  // The rule on the whole table, [Qty]<100, must not slip in as a constraint either; it is found
  // in the log alone.
  EXPECT_TRUE(orders->TableConstraints().Count() == 0);

  // Relationships: pairs in column order, rules; the one Access does not
  // enforce and the one to an unimported table are not made.
  auto* relationship =
      dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("CustomersOrders")));
  ASSERT_TRUE(relationship) << log;
  // The parent is the table whose key is referred to, so Customers, and the child is Orders.
  // Swapping them would turn the foreign key round in a generated script.
  EXPECT_EQ(relationship->ParentObjectID(), customers->ID());
  EXPECT_EQ(relationship->ChildObjectID(), orders->ID());
  EXPECT_EQ(relationship->UpdateRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(relationship->DeleteRule(), TKORReferentialAction::None);
  // The list follows the pairs, so its first column belongs to the parent's Id and its second to
  // Seq. A swapped order would still have the right size, hence the check by position.
  QList<TKORAttribute*> foreignKey;
  relationship->GetForeignKeyAttributes(foreignKey);
  ASSERT_EQ(foreignKey.size(), 2);
  EXPECT_EQ(foreignKey.at(0)->GetName(), QStringLiteral("CustId"));
  EXPECT_EQ(foreignKey.at(1)->GetName(), QStringLiteral("Line"));
  EXPECT_EQ(m_dictionary.FindRelationship(QStringLiteral("Loose")), nullptr);
  EXPECT_EQ(m_dictionary.FindRelationship(QStringLiteral("ToRemote")), nullptr);

  // These are parts of messages, searched for in the whole log. Shape%1 must come out with its %1
  // intact: a message filled in by arg() in several steps would take it for a placeholder and
  // replace it with a later value.
  for (const char* warning : {
           "Table \"Remote\" is linked from another database and is not imported.",
           "Query \"Big orders\" is not imported",
           "Column \"Customers.Seq\" is an AutoNumber outside the primary key; the model holds it as INTEGER.",
           "Column \"Customers.Shape%1\" is of a type the model cannot hold (ADO type 132)",
           "Table \"Orders\" has the validation rule [Qty]<100, which is not imported",
           "The columns of index \"Customers.Broken\" cannot be read from the file",
           "Relationship \"Loose\" is not enforced by Access and is not imported",
           "Index \"Orders.QtyLine\" mixes ascending and descending columns",
       }) {
    SCOPED_TRACE(warning);
    EXPECT_NE(log.find(warning), std::string::npos) << log;
  }
  // A user cannot do anything about a system table, so a message on it would be noise; its name
  // must not occur at all.
  EXPECT_EQ(log.find("MSysObjects"), std::string::npos) << log;
}

// A rowset that cannot be read ends its own step only.
class TFailingKeys : public TFakeRowsets {
public:
  // Throws where the import asks for the foreign keys, while the other rowsets still answer as in
  // the base class.
  const QList<TJetForeignKeyRow>& ForeignKeys() override { throw EDatabaseError(QStringLiteral("page 7 is damaged")); }
};

TEST_F(AccessImportTest, AnUnreadableRelationshipsTableCostsOnlyTheRelationships) {
  // ShopRowsets() makes a plain TFakeRowsets, so its lists are copied into the failing kind one by
  // one. The validation rules are not copied, since nothing here looks at them.
  auto rowsets = std::make_unique<TFailingKeys>();
  std::unique_ptr<TFakeRowsets> shop = ShopRowsets();
  rowsets->tables = shop->tables;
  rowsets->columns = shop->columns;
  rowsets->indexes = shop->indexes;
  std::unique_ptr<TMSAccessConnection> connection = Import(std::move(rowsets));
  const std::string log = LogText(*connection);
  // The text of the step comes first and that of the exception after it, so the log tells both
  // what was lost and why. Import() has already checked that ReverseEngineer still returns true.
  EXPECT_NE(log.find("Error while importing relationships. page 7 is damaged"), std::string::npos) << log;
  ASSERT_TRUE(m_dictionary.FindEntity(QStringLiteral("Orders"))) << log;
  // The six columns of Customers show that the steps before the failing one kept their results.
  EXPECT_EQ(m_dictionary.FindEntity(QStringLiteral("Customers"))->Attributes().Count(), 6);
}

// ---- Real files -------------------------------------------------------------------------------

// What mdbtools lists of a file (its .expected.txt): the user tables, each
// column's type text in mdb-schema's Access words and whether it says NOT
// NULL, and the rows of MSysRelationships.
struct TListing {
  // Kept in the listing's order, because the test compares it with the order of the entities in
  // the dictionary.
  QStringList tables;
  QHash<QString, QList<QPair<QString, QString>>> columns;  // table -> (column, type text)
  // One row per column pair, so a relationship over two columns appears twice under the same name.
  // The ordinal counts from 0 and is the place of the pair in the foreign key.
  struct TRelationshipRow {
    QString name, child, childColumn, parent, parentColumn;
    qint64 flags = 0;
    int ordinal = 0;
  };
  QList<TRelationshipRow> relationships;
  QSet<QString> autoNumbers;  // "table.column" in lower case: the postgres listing's SERIAL columns
};

TListing ReadListing(const QString& path) {
  QFile file(path);
  // A missing listing fails here, and the function goes on to return an empty one; the comparison
  // of the table names then fails too where the file has tables.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
  TListing listing;
  // Both carry over from line to line. The section decides which patterns are tried, and a column
  // line belongs to the CREATE TABLE line seen last.
  QString section;
  QString table;
  static const QRegularExpression tableLine(QStringLiteral("^(.+)\\t\\d+ rows$"));
  static const QRegularExpression createLine(QStringLiteral("^CREATE TABLE \\[(.+)\\]$"));
  // The type text is matched as briefly as possible, so a closing comma and blanks stay outside
  // it: "Numeric (10, 2)," gives "Numeric (10, 2)". The inner comma is not taken for the end,
  // because the pattern must reach the end of the line.
  static const QRegularExpression columnLine(QStringLiteral("^\\t\\[(.+)\\]\\t+(.+?),? *$"));
  static const QRegularExpression postgresTable(QStringLiteral("^CREATE TABLE IF NOT EXISTS \"(.+)\"$"));
  // Picks the column name and leaves the rest of the line. The name goes into the set as it
  // stands, without a change of case, so it matches the lower-cased names of the test because this
  // listing writes its names in lower case.
  static const QRegularExpression serialColumn(QStringLiteral("^\\t\"(.+)\"\\t+SERIAL"));
  // Name, three numbers and four quoted texts. A line of another form, such as one of unquoted
  // column headings, does not match and is skipped.
  static const QRegularExpression csv(QStringLiteral("^\"(.*)\",(\\d+),(\\d+),(\\d+),\"(.*)\",\"(.*)\",\"(.*)\",\"(.*)\"$"));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("== "))) {
      section = line;
      continue;
    }
    if (section.startsWith(QStringLiteral("== mdb-tables"))) {
      // The row count after the tab is needed to recognize the line but is not kept.
      if (const auto match = tableLine.match(line); match.hasMatch()) listing.tables.append(match.captured(1));
    } else if (section.startsWith(QStringLiteral("== MSysRelationships"))) {
      // The captures are not in the order of the struct: 5 to 8 are child, child column, parent
      // and parent column, 2 holds the flags and 4 the ordinal. The number in capture 3 is not
      // used.
      if (const auto match = csv.match(line); match.hasMatch())
        listing.relationships.append({match.captured(1), match.captured(5), match.captured(6), match.captured(7),
                                      match.captured(8), match.captured(2).toLongLong(), match.captured(4).toInt()});
    } else if (section.startsWith(QStringLiteral("== mdb-schema (access"))) {
      if (const auto match = createLine.match(line); match.hasMatch()) table = match.captured(1);
      else if (const auto column = columnLine.match(line); column.hasMatch())
        listing.columns[table].append({column.captured(1), column.captured(2)});
    } else if (section.startsWith(QStringLiteral("== mdb-schema (postgres"))) {
      if (const auto match = postgresTable.match(line); match.hasMatch()) table = match.captured(1);
      else if (const auto column = serialColumn.match(line); column.hasMatch())
        listing.autoNumbers.insert(table + u'.' + column.captured(1));
    }
  }
  return listing;
}

// The list names, length and precision mdb-schema's type text stands for.
struct TExpectedType {
  // A list, because one type text can stand for two types: "Long Integer" is what the listing says
  // of a plain LONG and of a COUNTER alike. The postgres section tells them apart.
  QStringList listNames;
  // Types without a size have length "0" in the model, a string and not a number, so that is the
  // starting value.
  QString length = QStringLiteral("0");
  int precision = 0;
};

TExpectedType ExpectedType(QString text) {
  // Has to go first, since the pattern and the table of names below match the whole text and would
  // find nothing with the suffix still there.
  text.remove(QStringLiteral(" NOT NULL"));
  // "Numeric (10, 2)" gives DECIMAL, length 10 and precision 2. "Text (50)" has no third capture;
  // the empty string turns into 0, which is the precision expected of a text.
  static const QRegularExpression sized(QStringLiteral("^(Text|Numeric) \\((\\d+)(?:, (\\d+))?\\)$"));
  if (const auto match = sized.match(text); match.hasMatch())
    return {{match.captured(1) == u"Text" ? QStringLiteral("TEXT") : QStringLiteral("DECIMAL")},
            match.captured(2),
            match.captured(3).toInt()};
  // The sizes in brackets after Memo/Hyperlink and OLE are part of the key, as the pattern above
  // does not cover these two types. They do not become a length, so 0 stays expected.
  static const QHash<QString, QStringList> names = {
      {"Boolean", {"YESNO"}},   {"Byte", {"BYTE"}},         {"Currency", {"CURRENCY"}},
      {"DateTime", {"DATETIME"}}, {"Double", {"DOUBLE"}},   {"Integer", {"SHORT"}},
      {"Long Integer", {"LONG", "COUNTER"}}, {"Memo/Hyperlink (255)", {"MEMO"}}, {"OLE (255)", {"OLEOBJECT"}},
      {"Replication ID", {"GUID"}}, {"Single", {"SINGLE"}}};
  // A text that is not in the table comes back with a question mark before it. No list name equals
  // that, so a new type makes the test fail instead of passing unnoticed.
  return {names.value(text, {QStringLiteral("?") + text})};
}

TEST(AccessFileImport, EveryTestFileImportsWholeAsMdbtoolsAndItsRelationshipsTableDescribeIt) {
  SKIP_WITHOUT_ACCESS_DATA();
  struct Folder {
    const char* name;
    const char* driver;
  };
  // Counted for the check at the end: an empty or half-copied folder would otherwise run through
  // the loops without a single comparison and pass.
  int files = 0;
  for (const Folder& folder : {Folder{"jet3", "msaccess97"}, Folder{"jet4", "msaccess2000"}}) {
    const QDir dir(AccessData() + u'/' + QLatin1StringView(folder.name));
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
      SCOPED_TRACE(info.fileName().toStdString());
      ++files;
      // The 2002-2003 files go to that target, the others by their engine.
      const QString driver = info.fileName().contains(QStringLiteral("V2003")) ? QStringLiteral("msaccess2003")
                                                                               : QLatin1StringView(folder.driver);
      // Made anew for each file, so tables of one file cannot answer for those missing in another.
      TKORDataDictionary dictionary;
      std::unique_ptr<TDBConnection> connection = ImportFile(driver, driver, info.filePath(), dictionary);
      const std::string log = LogText(*connection);
      EXPECT_EQ(connection->ErrorCount(), 0) << log;
      // completeBaseName() cuts off the last suffix only, so nwind.mdb is compared with
      // nwind.expected.txt beside it.
      const TListing listing = ReadListing(dir.filePath(info.completeBaseName() + QStringLiteral(".expected.txt")));

      QList<TKOREntity*> entities;
      dictionary.GetEntities(entities);
      QStringList tables;
      for (const TKOREntity* entity : std::as_const(entities)) tables.append(entity->GetName());
      // Compares the order along with the names, so a table too many, one missing and one out of
      // place all show here.
      EXPECT_EQ(tables, listing.tables) << log;

      // Collected column by column below and compared as a whole once the file's tables are done.
      QSet<QString> autoNumbers;
      for (const QString& table : listing.tables) {
        const TKOREntity* entity = dictionary.FindEntity(table);
        // The comparison of the table names has already reported a missing table; going on keeps
        // the rest of the file checked and avoids a null pointer.
        if (!entity) continue;
        const QList<QPair<QString, QString>> expected = listing.columns.value(table);
        // The loop walks the model's columns and the listed ones by the same position, so the
        // counts must agree before it starts.
        ASSERT_EQ(entity->Attributes().Count(), expected.size()) << table.toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
          const auto* attribute = static_cast<const TKORAttribute*>(entity->Attributes()[static_cast<int>(i)]);
          SCOPED_TRACE(QString(table + u'.' + expected.at(i).first + u' ' + expected.at(i).second).toStdString());
          EXPECT_EQ(attribute->GetName(), expected.at(i).first);
          const TExpectedType type = ExpectedType(expected.at(i).second);
          const TKORDataType& dataType = attribute->GetDataType();
          EXPECT_TRUE(type.listNames.contains(dataType.ListName())) << dataType.ListName().toStdString();
          EXPECT_EQ(dataType.Length(), type.length);
          EXPECT_EQ(dataType.Precision(), type.precision);
          // An AutoNumber is never null, whatever its Required property says.
          const bool autoNumber =
              dataType.ListName() == u"COUNTER" ||
              log.find(QStringLiteral("Column \"%1.%2\" is an AutoNumber").arg(table, attribute->GetName()).toStdString()) !=
                  std::string::npos;
          // An AutoNumber outside the primary key is held as LONG and is known by its message in
          // the log alone. Either way it is noted for the set instead of being compared on NOT
          // NULL. The name is lower-cased to match the postgres listing.
          if (autoNumber)
            autoNumbers.insert((table + u'.' + attribute->GetName()).toLower());
          else
            EXPECT_EQ(attribute->IsNotNull(), expected.at(i).second.endsWith(QStringLiteral("NOT NULL")));
        }
      }
      // Comparing sets works both ways: an AutoNumber that was missed and a plain number taken for
      // one both make it fail.
      EXPECT_EQ(autoNumbers, listing.autoNumbers);

      // The relationships table is the ground truth: every enforced row
      // between imported tables, pair by pair, with its rules.
      int relationships = 0;
      for (const TListing::TRelationshipRow& row : listing.relationships) {
        SCOPED_TRACE(row.name.toStdString());
        const TKOREntity* child = dictionary.FindEntity(row.child);
        const TKOREntity* parent = dictionary.FindEntity(row.parent);
        auto* relationship = dynamic_cast<TKORRelationship*>(dictionary.FindRelationship(row.name));
        // Bit 2 of the flags marks a relationship that is not enforced. For it, and where either
        // table was not imported, the test demands that nothing was made, so that a leftover
        // relationship is found as well.
        if (!child || !parent || (row.flags & 2)) {
          EXPECT_EQ(relationship, nullptr);
          continue;
        }
        ASSERT_TRUE(relationship) << log;
        // Rows of one relationship share its name, so it is counted at its first pair only; two
        // rows with the ordinals 0 and 1 count as one.
        if (row.ordinal == 0) ++relationships;
        EXPECT_EQ(relationship->ParentObjectID(), parent->ID());
        EXPECT_EQ(relationship->ChildObjectID(), child->ID());
        // The two rules are separate bits: 0x1000 stands for cascading deletes and 0x100 for
        // cascading updates. Flags of 0x1100 would ask for both, and flags with neither bit for no
        // action.
        EXPECT_EQ(relationship->DeleteRule(),
                  (row.flags & 0x1000) ? TKORReferentialAction::Cascade : TKORReferentialAction::None);
        EXPECT_EQ(relationship->UpdateRule(),
                  (row.flags & 0x100) ? TKORReferentialAction::Cascade : TKORReferentialAction::None);
        QList<TKORAttribute*> childColumns;
        relationship->GetForeignKeyAttributes(childColumns);
        // Guards the access by position below: for ordinal 1 the foreign key must hold at least
        // two columns.
        ASSERT_GT(childColumns.size(), row.ordinal);
        EXPECT_EQ(childColumns.at(row.ordinal)->GetName(), row.childColumn);
      }
      QList<TKORRelationshipBase*> all;
      dictionary.GetRelationships(all);
      // The loop finds what is missing or wrong; this total finds a relationship that was made
      // without a row to account for it.
      EXPECT_EQ(all.size(), relationships) << log;
    }
  }
  // Must be raised when files are added to the two folders.
  EXPECT_EQ(files, 18);
}
}  // namespace

namespace {

// The creation script of the model through the Access connection's own
// restructure, made as the generate command makes it.
QString CreationScript(const TKORDataDictionary& dictionary, const QString& driver, QStringList* errors = nullptr) {
  // The script is made from a prepared copy, so the dictionary of the caller stays as it was
  // imported.
  std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false);
  std::unique_ptr<TDBConnection> connection = CreateConnection(driver);
  connection->SetDBID(copy->GetTargetDBMS());
  TDBRestructure& restructure = *connection->Restructure();
  // A fixed time instead of the current one keeps a date written into the script the same from run
  // to run.
  restructure.SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); });
  // True asks for a script; the live test passes false and is refused. The errors are filled in on
  // failure alone, so an empty list tells the caller that it went well.
  const bool built = restructure.BuildDatabase(copy.get(), true);
  if (errors && !built) *errors = restructure.Lines();
  return restructure.ScriptText();
}

TEST(AccessConnection, FilesItCannotReadGiveAClearError) {
  SKIP_WITHOUT_ACCESS_DATA();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Makes a file in the temporary folder and returns its full path, which the expected messages
  // repeat word for word.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QLatin1StringView(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QString textFile = write("notes.mdb", "Just some notes.\n");
  // The length has to be given because the text begins with a zero byte, where a plain C string
  // would end. It is 4 bytes before the name plus the 15 letters and blanks of "Standard ACE DB".
  // The zeros after it give the file some body beyond its header.
  const QString aceFile = write("new.accdb", QByteArray("\x00\x01\x00\x00Standard ACE DB", 19) + QByteArray(4096, '\0'));
  const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
  struct Case {
    QString file;
    QString message;
  };
  // The order of the checks shows in two cases. The name with a line break does not exist either,
  // but is refused for its control character. The folder does exist, so it is reported as no
  // database rather than as missing.
  const Case cases[] = {
      {QString(), QStringLiteral("No Access database file is named.")},
      {QStringLiteral("a\nb.mdb"), QStringLiteral("The name of the Access database file holds a control character.")},
      {missing, QStringLiteral("The Access database file \"%1\" does not exist.").arg(missing)},
      {dir.path(), QStringLiteral("\"%1\" is not an Access database file.").arg(dir.path())},
      {textFile, QStringLiteral("\"%1\" is not an Access database file.").arg(textFile)},
      {aceFile, QStringLiteral("\"%1\" is an Access 2007 or later database (.accdb); only Access 97, 2000 and "
                               "2002-2003 files (.mdb) can be read.")
                    .arg(aceFile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    TMSAccessConnection2000 connection;
    connection.Params().StoreValue(QStringLiteral("DatabaseFile"), c.file);
    try {
      connection.Connect();
      // Without this a Connect that succeeds would leave the case unchecked and the test would
      // pass.
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
  // A reading that does not finish in time is ended (as on a damaged file
  // that sends libmdb round for ever): a sound file given no time at all.
  const QString sound = AccessData() + QStringLiteral("/jet4/indexTestV2000.mdb");
  try {
    // Calls the reader directly, since the limit in seconds is its second argument. With 0 even a
    // good file cannot be finished in time, so the test needs neither a damaged file nor a long
    // wait.
    TMdbSchemaRowsets::Open(sound, 0);
    ADD_FAILURE() << "no exception";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(),
              QStringLiteral("Reading the Access database file \"%1\" did not finish within 0 seconds; the file may be "
                             "damaged.")
                  .arg(sound));
  }
  // Nothing was written beside them.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

TEST(AccessFileImport, NorthwindKeepsItsNamesDescriptionsRulesAndAutoNumbers) {
  SKIP_WITHOUT_ACCESS_DATA();
  TKORDataDictionary dictionary;
  // The connection is kept for its log; the tables and columns themselves are looked up in the
  // dictionary.
  std::unique_ptr<TDBConnection> connection = ImportFile(
      QStringLiteral("msaccess97"), QStringLiteral("msaccess97"), AccessData() + QStringLiteral("/jet3/nwind.mdb"),
      dictionary);
  const std::string log = LogText(*connection);
  // Windows-1252 names of a Jet 3 file.
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("Ums\u00e4tze"))) << log;
  const TKOREntity* products = dictionary.FindEntity(QStringLiteral("Products"));
  const TKOREntity* details = dictionary.FindEntity(QStringLiteral("Order Details"));
  ASSERT_TRUE(products && details) << log;
  // Descriptions are read on two levels, first for the table and then for one of its columns.
  EXPECT_EQ(details->Description(),
            QStringLiteral("Details on products, quantities, and prices for each order in the Orders table."));
  EXPECT_EQ(Column(*details, QStringLiteral("ProductID"))->Description(),
            QStringLiteral("Same as Product ID in Products table."));
  // ProductID has two roles: an AutoNumber in Products, where it is the key, and in Order Details
  // the second part of a key over two columns.
  EXPECT_EQ(Column(*products, QStringLiteral("ProductID"))->GetDataType().ListName(), QStringLiteral("COUNTER"));
  EXPECT_EQ(Column(*products, QStringLiteral("UnitPrice"))->GetCheckConstraint(), QStringLiteral(">=0"));
  EXPECT_EQ(IndexColumns(details->PKConstraint().GetAttributeIDs()), (QStringList{"OrderID", "ProductID"}));
  // The queries are named, one Warning each.
  EXPECT_NE(log.find("Query \"Alphabetical List of Products\" is not imported"), std::string::npos) << log;
}

// ---- Creating and altering ------------------------------------------------------------------

TEST(AccessScriptRoute, TheCreationScriptIsWhatTheTargetAsksFor) {
  SKIP_WITHOUT_ACCESS_DATA();
  // Access 97's Jet SQL has no referential actions: its target leaves them out.
  struct Case {
    const char* driver;
    const char* folder;
    const char* deleteRule;
    const char* updateRule;
  };
  // Both files hold the same tables, so one list of statements serves the two cases and the rules
  // are all that differs.
  for (const Case& c : {Case{"msaccess2000", "jet4/indexTestV2000.mdb", " ON DELETE CASCADE", " ON UPDATE CASCADE"},
                        Case{"msaccess97", "jet3/indexTestV1997.mdb", "", ""}}) {
    SCOPED_TRACE(c.driver);
    TKORDataDictionary dictionary;
    const QString driver = QLatin1StringView(c.driver);
    // The returned connection is dropped at once; the imported model lives on in the dictionary.
    ImportFile(driver, driver, AccessData() + u'/' + QLatin1StringView(c.folder), dictionary);
    QStringList errors;
    const QString script = CreationScript(dictionary, driver, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    TKORDatabaseSettings target;
    // Has to be set before loading: LoadFromFile() takes no argument, so the ID is what tells it
    // which target to load.
    target.ID = driver;
    target.LoadFromFile();
    QStringList statements;
    for (const ShippedTargets::TStatement& statement : ShippedTargets::ScriptStatements(script, target))
      statements.append(statement.text);
    // Builds the full statement from a name and the column lines. It holds for the three tables
    // because their keys have the same name and the same single column, id.
    const auto table = [](const char* name, const char* columns) {
      return QStringLiteral("CREATE TABLE [%1] (\r\n%2,\r\n  CONSTRAINT [PrimaryKey] PRIMARY KEY ([id])\r\n);")
          .arg(QLatin1StringView(name), QLatin1StringView(columns));
    };
    // The foreign keys come last because Table1 refers to Table2 and Table3, which do not exist
    // yet when it is created. The index name id occurs three times, once per table. An empty rule
    // leaves the statement ending in "([id]);".
    const QStringList expected = {
        table("Table1", "  [id] LONG,\r\n  [otherfk1] LONG,\r\n  [otherfk2] LONG,\r\n  [data] TEXT(50),\r\n"
                        "  [otherfk3] LONG"),
        QStringLiteral("CREATE INDEX [id] ON [Table1] ([id]);"),
        table("Table2", "  [id] LONG,\r\n  [data] TEXT(50)"),
        QStringLiteral("CREATE INDEX [id] ON [Table2] ([id]);"),
        table("Table3", "  [id] LONG,\r\n  [data] TEXT(50)"),
        QStringLiteral("CREATE INDEX [id] ON [Table3] ([id]);"),
        QStringLiteral("ALTER TABLE [Table1] ADD CONSTRAINT [Table2Table1] FOREIGN KEY ([otherfk1]) REFERENCES "
                       "[Table2] ([id])%1;")
            .arg(QLatin1StringView(c.deleteRule)),
        QStringLiteral("ALTER TABLE [Table1] ADD CONSTRAINT [Table3Table1] FOREIGN KEY ([otherfk2]) REFERENCES "
                       "[Table3] ([id])%1;")
            .arg(QLatin1StringView(c.updateRule)),
    };
    EXPECT_EQ(statements, expected) << script.toStdString();
  }
}

TEST(AccessScriptRoute, TheAlterScriptRebuildsChangedAndRenamedTablesAndLeavesValidationRulesToAccess) {
  SKIP_WITHOUT_ACCESS_DATA();
  const QString file = AccessData() + QStringLiteral("/jet4/indexTestV2000.mdb");
  // The same file is imported into both, so the edits below are the whole difference between the
  // two models, and the script can be traced back to them.
  TKORDataDictionary oldModel, newModel;
  ImportFile(QStringLiteral("msaccess2000"), QStringLiteral("msaccess2000"), file, oldModel);
  ImportFile(QStringLiteral("msaccess2000"), QStringLiteral("msaccess2000"), file, newModel);
  TKOREntity* table2 = newModel.FindEntity(QStringLiteral("Table2"));
  TKOREntity* table3 = newModel.FindEntity(QStringLiteral("Table3"));
  ASSERT_TRUE(table2 && table3);
  // The new column is added last and has no value in the old rows, which shows in the copy
  // statements: the old table is read without it.
  TKORAttribute* note = table2->AddChild<TKORAttribute>();
  note->SetName(QStringLiteral("note"));
  note->GetDataType().SetTypeName(QStringLiteral("MEMO"));
  // Two changes fall on Table3, a rule and a new name. The message about the rule must therefore
  // use the new name, Items.data.
  Column(*table3, QStringLiteral("data"))->SetCheckConstraint(QStringLiteral("Len([data])>2"));
  table3->SetName(QStringLiteral("Items"));

  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("msaccess2000"));
  connection->SetDBID(QStringLiteral("msaccess2000"));
  TDBRestructure& restructure = *connection->Restructure();
  // The new model goes first and the old one second; swapped, the script would lead back to the
  // old tables. True asks for a script, as in BuildDatabase.
  restructure.ModifyDatabase(&newModel, &oldModel, true);
  const QString script = restructure.ScriptText();
  const std::string log = LogText(restructure);
  EXPECT_EQ(restructure.ErrorCount(), 0) << log;
  // Jet cannot alter a table in place nor rename one: the rows wait in a copy
  // while the table is made again under its own name.
  const QStringList rebuild = {
      QStringLiteral("CREATE TABLE [Table2_TMP] (\r\n  [id] LONG,\r\n  [data] TEXT(50),\r\n  [note] MEMO);"),
      QStringLiteral("INSERT INTO [Table2_TMP] ([id],[data]) SELECT [id],[data] FROM [Table2];"),
      QStringLiteral("ALTER TABLE [Table2] DROP CONSTRAINT [PrimaryKey];"),
      QStringLiteral("DROP INDEX [id] ON [Table2];"),
      QStringLiteral("DROP TABLE [Table2];"),
      QStringLiteral("CREATE TABLE [Table2] (\r\n  [id] LONG,\r\n  [data] TEXT(50),\r\n  [note] MEMO,\r\n"
                     "  CONSTRAINT [PrimaryKey] PRIMARY KEY ([id])\r\n);"),
      QStringLiteral("INSERT INTO [Table2] ([id],[data],[note]) SELECT [id],[data],[note] FROM [Table2_TMP];"),
      QStringLiteral("DROP TABLE [Table2_TMP];"),
      QStringLiteral("CREATE INDEX [id] ON [Table2] ([id]);"),
  };
  TKORDatabaseSettings target;
  target.ID = QStringLiteral("msaccess2000");
  target.LoadFromFile();
  QStringList statements;
  for (const ShippedTargets::TStatement& statement : ShippedTargets::ScriptStatements(script, target))
    statements.append(statement.text);
  // The first copy names id and data alone, because the old Table2 has no note; the copy back
  // names all three, since Table2_TMP has it. If the first statement is missing, indexOf() gives
  // -1 and the ASSERT stops before mid() is used.
  const qsizetype start = statements.indexOf(rebuild.first());
  ASSERT_GE(start, 0) << script.toStdString();
  // Compares a run of nine statements, so their order counts and nothing may stand between them.
  // Dropping Table2 before its rows are copied would lose them.
  EXPECT_EQ(statements.mid(start, rebuild.size()), rebuild) << script.toStdString();
  // A renamed table is made under its new name the same way.
  for (const char* statement :
       {"INSERT INTO [Items_TMP] ([id],[data]) SELECT [id],[data] FROM [Table3];", "DROP TABLE [Table3];",
        "INSERT INTO [Items] ([id],[data]) SELECT [id],[data] FROM [Items_TMP];", "DROP TABLE [Items_TMP];",
        "ALTER TABLE [Table1] ADD CONSTRAINT [Table3Table1] FOREIGN KEY ([otherfk2]) REFERENCES [Items] ([id]) ON "
        "UPDATE CASCADE;"})
    EXPECT_TRUE(statements.contains(QLatin1StringView(statement))) << statement << "\n" << script.toStdString();
  // The rule cannot be part of the script, so it is given to the user in full, to be entered by
  // hand.
  EXPECT_NE(log.find("The validation rule of column \"Items.data\" is a column property that Jet SQL cannot set; "
                     "set it in Access: Len([data])>2"),
            std::string::npos)
      << log;
}

TEST(AccessLiveRoute, CreatingAndAlteringAreRefusedAndTouchNoFile) {
  SKIP_WITHOUT_ACCESS_DATA();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath(QStringLiteral("shop.mdb"));
  // Works on a copy, so that a live route that did write would damage this file and not the shared
  // test data.
  ASSERT_TRUE(QFile::copy(AccessData() + QStringLiteral("/jet4/indexTestV2000.mdb"), existing));
  QFile original(existing);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // The bytes before the attempt, for the comparison at the end; size or date alone would not show
  // a small change.
  const QByteArray bytes = original.readAll();
  original.close();
  TKORDataDictionary model, oldModel;
  ImportFile(QStringLiteral("msaccess2000"), QStringLiteral("msaccess2000"), existing, model);
  ImportFile(QStringLiteral("msaccess2000"), QStringLiteral("msaccess2000"), existing, oldModel);
  // Gives ModifyDatabase a real difference to carry out. With equal models it would have nothing
  // to do, and the refusal could not be told from an empty run.
  model.FindEntity(QStringLiteral("Table2"))->SetName(QStringLiteral("Renamed"));
  const QString refusal = QStringLiteral(
      "Error : Creating or altering an Access database file needs Microsoft's Jet engine, which this platform lacks; "
      "name an SQL file to write a script instead.");

  // A file that does not exist is to be created and an existing one altered, so the two live
  // routes are covered in one loop.
  for (const QString& file : {dir.filePath(QStringLiteral("new.mdb")), existing}) {
    SCOPED_TRACE(file.toStdString());
    std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("msaccess2000"));
    connection->SetDBID(QStringLiteral("msaccess2000"));
    connection->Params().StoreValue(QStringLiteral("DatabaseFile"), file);
    TDBRestructure& restructure = *connection->Restructure();
    const bool done = file == existing ? restructure.ModifyDatabase(&model, &oldModel, false)
                                       : restructure.BuildDatabase(&model, false);
    EXPECT_FALSE(done);
    // Looks for the refusal as one complete line of the log, with its "Error : " in front. The
    // script must be empty too: the refusal advises writing one but does not start it.
    EXPECT_TRUE(restructure.Lines().contains(refusal)) << LogText(restructure);
    EXPECT_TRUE(restructure.ScriptText().isEmpty());
  }
  // The copy must be the only file left: new.mdb was not begun, and no temporary or lock file
  // remains beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"shop.mdb"});
  // Opened again after the close above, so reading starts at the first byte and sees the file as
  // it is on disk now.
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), bytes);
}

}  // namespace
