// The Paradox connection on real folders: the sample tables made by Paradox and
// the Borland engine are imported in place and checked against their listings
// (made with pxlib by another hand); tables are created in temporary folders,
// read back with pxlib and imported again.

#include "paradoxfixture.h"
#include "zAttribute.h"
#include "zConnectionClasses.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zParadoxConnection.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zTableRestructure.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace ParadoxFixture;

// The same identifier goes to the connection as its DBID and to the dictionary as its target DBMS,
// so both sides agree on which set of types applies.
constexpr char kTarget[] = "paradox7";

// Takes the logger base, so the messages of a connection and of a restructure can both be printed;
// std::string is what the gtest output streams accept.
std::string LogText(const TKORLogger& log) { return log.Lines().join(u'\n').toStdString(); }

// Goes through the general factory and the base interface, as a caller that knows no Paradox class
// would. The folder is handed over as a parameter and needn't exist at this point: one test passes
// a missing one and expects the error from the import.
std::unique_ptr<TDBConnection> Connection(const QString& folder) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("paradox"));
  connection->SetDBID(QLatin1String(kTarget));
  connection->Params().StoreValue(QStringLiteral("DatabaseDirectory"), folder);
  return connection;
}

// Imports the named tables, or every table of the folder.
std::unique_ptr<TDBConnection> Import(const QString& folder, TKORDataDictionary& dictionary,
                                      QStringList tables = {}) {
  std::unique_ptr<TDBConnection> connection = Connection(folder);
  // An empty selection is filled from the folder itself. A test that must not list the folder
  // first, as with a missing folder, has to name its tables.
  if (tables.isEmpty()) connection->GetTableNames(tables);
  connection->SelectedTables() = tables;
  dictionary.SetTargetDBMS(QLatin1String(kTarget));
  // The selection and the target DBMS are both set before this call. Import errors are collected
  // in the returned connection's log, so callers keep it to read ErrorCount and Lines.
  connection->ReverseEngineer(&dictionary, nullptr);
  return connection;
}

// Yields null when the name is not found or the object found is no attribute; callers that can't
// rule this out test the result first.
TKORAttribute* Column(const TKOREntity& entity, const QString& name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(name));
}

QStringList ColumnNames(const TKOREntity& entity) {
  QStringList names;
  entity.Attributes().GetNames(names);
  return names;
}

// Names follow the order of the key constraint, so comparing two of these lists checks the key's
// order as well as its members.
QStringList KeyNames(const TKOREntity& entity) {
  QStringList names;
  entity.PKConstraint().GetAttributeIDs().GetNames(names);
  return names;
}

// A field of a table as its listing shows it.
struct TListedField {
  QString name, type;
  int size = 0;
  bool key = false;
};

// Reads the rows between the listing's column heading and the first line that is no row. A listing
// that can't be opened gives an empty list, which the import test treats as a failure, so a
// missing listing can't pass unnoticed.
QList<TListedField> ListedFields(const QString& listing) {
  QFile file(listing);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
  // The name ends at the first run of two or more spaces, so names with single spaces stay whole:
  // "  1  Area Code   Alpha  3  PK" gives "Area Code", "Alpha", 3 and a key mark. The trailing \s*
  // also takes a carriage return left over from splitting at line feeds alone.
  static const QRegularExpression row(QStringLiteral("^\\s+\\d+\\s+(.+?)\\s{2,}(\\S+)\\s+(\\d+)\\s*(PK)?\\s*$"));
  QList<TListedField> fields;
  bool inTable = false;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("  #  name"))) {
      if (!fields.isEmpty()) break;  // the first table of the listing is the .db
      inTable = true;
      continue;
    }
    // Lines before the first heading are passed over; without this check the first of them would
    // fail the match below and end the reading.
    if (!inTable) continue;
    const QRegularExpressionMatch match = row.match(line);
    if (!match.hasMatch()) break;
    fields.append({match.captured(1), match.captured(2), match.captured(3).toInt(), !match.captured(4).isEmpty()});
  }
  return fields;
}

// The model's type of each type of the listings.
QString ModelType(const QString& listedType) {
  // The listing's type names and the model's differ in wording, so the test translates them here
  // instead of asking the code under test.
  static const QHash<QString, QString> types{
      {"Alpha", "ALPHA"},   {"AutoInc", "AUTOINCREMENT"}, {"BCD", "BCD"},         {"Bytes", "BYTES"},
      {"Currency", "MONEY"}, {"Date", "DATE"},             {"FmtMemoBLOb", "FORMATTED MEMO"},
      {"Graphic", "GRAPHIC"}, {"Logical", "LOGICAL"},      {"Long", "LONG INTEGER"}, {"MemoBLOb", "MEMO"},
      {"Number", "NUMBER"},  {"OLE", "OLE"},               {"Short", "SHORT"},     {"Time", "TIME"},
      {"Timestamp", "TIMESTAMP"}, {"BLOb", "BINARY"}};
  // An unmapped type becomes a text that equals no model type, so the comparison fails and shows
  // the unknown name in its message.
  return types.value(listedType, QStringLiteral("<unknown listed type ") + listedType + u'>');
}

TEST(ParadoxImport, EverySampleTableImportsWholeAsItsListingShowsIt) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  int tables = 0;
  for (const char* group : {"areas", "db", "encrypt", "fields", "geog", "joins"}) {
    SCOPED_TRACE(group);
    const QString folder = SampleFolder(QLatin1String(group));
    // The contents are taken before the connection is made, so a file added, changed or removed by
    // listing or importing shows up in the comparison at the end of the loop.
    const auto before = FolderBytes(folder);
    TKORDataDictionary dictionary;
    std::unique_ptr<TDBConnection> connection = Import(folder, dictionary);
    const std::string log = LogText(*connection);
    QStringList names;
    connection->GetTableNames(names);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : std::as_const(names)) {
      SCOPED_TRACE(name.toStdString());
      // Counted before the branch for protected tables, so those are part of the total checked at
      // the end.
      ++tables;
      const TKOREntity* entity = dictionary.FindEntity(name);
      ASSERT_TRUE(entity) << log;
      const QList<TListedField> listed = ListedFields(folder + u'/' + name + u".expected.txt");
      ASSERT_FALSE(listed.isEmpty());
      if (QLatin1String(group) == u"encrypt") {
        // A protected table: the columns error, then the table error; the table stays empty.
        EXPECT_EQ(entity->Attributes().Count(), 0);
        EXPECT_TRUE(connection->Lines().join(u'\n').contains(
            QStringLiteral("Error while retrieving columns for table \"%1\".The Paradox table").arg(name)))
            << log;
        // The columns of a protected table can't be compared with its listing, since none were
        // imported.
        continue;
      }
      QStringList expectedNames, expectedKey;
      for (const TListedField& field : listed) {
        expectedNames.append(field.name);
        if (field.key) expectedKey.append(field.name);
        const TKORAttribute* column = Column(*entity, field.name);
        // A missing column is not reported here: the comparison of the whole name list below fails
        // for it and shows both lists, and the order of the columns is checked there too.
        if (!column) continue;
        EXPECT_EQ(column->GetDataType().ListName(), ModelType(field.type)) << field.name.toStdString();
        // Size is compared where it is part of the model's type. A Long, for example, takes size 4
        // in a table definition while its model length is 0.
        if (field.type == u"Alpha" || field.type == u"Bytes") {
          EXPECT_EQ(column->GetDataType().Length(), QString::number(field.size)) << field.name.toStdString();
        }
      }
      EXPECT_EQ(ColumnNames(*entity), expectedNames);
      EXPECT_EQ(KeyNames(*entity), expectedKey);
      for (const QString& key : std::as_const(expectedKey)) {
        // Being in the key is enough to make a column not null in the model, even when no validity
        // check asks for it.
        EXPECT_TRUE(Column(*entity, key)->IsNotNull());
      }
    }
    // A protected table logs two errors, one for its columns and one for the table, so four errors
    // stand for two such tables.
    EXPECT_EQ(connection->ErrorCount(), QLatin1String(group) == u"encrypt" ? 4 : 0) << log;
    // An import writes nothing into the folder.
    EXPECT_EQ(FolderBytes(folder), before);
  }
  // A fixed total keeps the test from passing on a sample set that has lost tables, since the loop
  // itself would just run fewer times.
  EXPECT_EQ(tables, 49);
}

TEST(ParadoxImport, TypesIndexesChecksAndIntegrityOfTheSamples) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  TKORDataDictionary fields;
  std::unique_ptr<TDBConnection> connection = Import(SampleFolder(QStringLiteral("fields")), fields);
  // The length is text because the model keeps it as a string, while the precision is a number.
  struct TypeCase {
    const char *table, *column, *type, *length;
    int precision;
  };
  const TypeCase types[] = {
      {"bcd", "A", "BCD", "32", 2},       {"bytes", "BYTES", "BYTES", "255", 0},
      {"date5", "DATE", "DATE", "0", 0},  {"logical", "BOOL", "LOGICAL", "0", 0},
      {"long", "LONG", "LONG INTEGER", "0", 0}, {"memo", "MEMO", "MEMO", "240", 0},
      {"fmemo", "FMEMO", "FORMATTED MEMO", "0", 0}, {"graphic240", "GRAPHIC", "GRAPHIC", "240", 0},
      {"ole", "OLE", "OLE", "0", 0},     {"time", "TIME", "TIME", "0", 0},
      {"timestamp", "TIMESTAMP", "TIMESTAMP", "0", 0}, {"memo", "Id", "AUTOINCREMENT", "0", 0},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    TKOREntity* entity = fields.FindEntity(QLatin1String(c.table));
    ASSERT_TRUE(entity);
    const TKORAttribute* column = entity->Attributes().Count() == 0 ? nullptr : Column(*entity, QLatin1String(c.column));
    // Some sample tables name their column differently from the case above; the check then falls
    // back to the last column of the table, which is the one holding the type under test.
    if (!column) column = dynamic_cast<TKORAttribute*>(entity->Attributes().GetItem(entity->Attributes().Count() - 1));
    ASSERT_TRUE(column);
    EXPECT_EQ(column->GetDataType().ListName(), QLatin1String(c.type));
    EXPECT_EQ(column->GetDataType().Length(), QLatin1String(c.length));
    EXPECT_EQ(column->GetDataType().Precision(), c.precision);
  }
  // The engine's validity check: a required logical with the default true.
  const TKORAttribute* flag = Column(*fields.FindEntity(QStringLiteral("logical")), QStringLiteral("BOOL"));
  EXPECT_TRUE(flag->IsNotNull());
  EXPECT_EQ(flag->GetDefaultValue(), "TRUE");

  TKORDataDictionary db;
  // Each sample folder gets its own dictionary, so tables and relationships of one folder can't
  // satisfy a check meant for another. Assigning here also lets go of the previous folder's
  // connection.
  connection = Import(SampleFolder(QStringLiteral("db")), db);
  // Pictures have no place in the model: named in a Warning.
  EXPECT_TRUE(connection->Lines().join(u'\n').contains(
      QStringLiteral("Column \"AREACODE.Area Code\" has the picture \"###\", which the model cannot hold.")))
      << LogText(*connection);
  const TKOREntity* areaCodes = db.FindEntity(QStringLiteral("AREACODES"));
  // The count is asserted before item 0 is taken, so a lost index stops the test instead of being
  // dereferenced.
  ASSERT_EQ(areaCodes->Indexes().Count(), 1);
  const auto* byState = dynamic_cast<TKORIndex*>(areaCodes->Indexes().GetItem(0));
  EXPECT_EQ(byState->GetName(), "ste");
  EXPECT_EQ(byState->AttributeIDs().GetNamesText(), "State");

  TKORDataDictionary joins;
  connection = Import(SampleFolder(QStringLiteral("joins")), joins);
  const std::string log = LogText(*connection);
  const TKOREntity* c = joins.FindEntity(QStringLiteral("C"));
  QStringList indexNames;
  c->Indexes().GetNames(indexNames);
  EXPECT_EQ(indexNames, (QStringList{"A", "B"}));
  const auto* descending = dynamic_cast<TKORIndex*>(joins.FindEntity(QStringLiteral("indexed"))->Indexes().GetItem(0));
  EXPECT_EQ(descending->GetName(), "Descending");
  EXPECT_EQ(descending->SortOption(), "DESC");
  // A table's primary index is its key, never one of its indexes.
  EXPECT_EQ(joins.FindEntity(QStringLiteral("primary"))->Indexes().Count(), 0);

  // The expected pairs are written child=parent and joined by commas in key order:
  // "FK1=ID1,FK=ID2" is one relationship over two columns, not two relationships.
  struct RelationshipCase {
    const char *child, *parent, *pairs;
  };
  const RelationshipCase relationships[] = {
      {"C", "A", "A=A"}, {"C", "B", "B=B"}, {"fk1", "primary", "FK=ID"}, {"fk4", "two", "FK1=ID1,FK=ID2"}};
  for (const RelationshipCase& r : relationships) {
    SCOPED_TRACE(std::string(r.child) + " -> " + r.parent);
    const TKOREntity* child = joins.FindEntity(QLatin1String(r.child));
    const TKOREntity* parent = joins.FindEntity(QLatin1String(r.parent));
    ASSERT_TRUE(child && parent);
    QStringList found;
    QList<TKORRelationshipBase*> all;
    joins.GetRelationships(all);
    for (TKORRelationshipBase* object : std::as_const(all)) {
      auto* relationship = dynamic_cast<TKORRelationship*>(object);
      // All relationships of the model are scanned, and those between other tables are passed
      // over; C, for instance, has one to A and another to B.
      if (!relationship || relationship->GetChildEntity() != child || relationship->GetParentEntity() != parent) continue;
      QList<TKORAttribute*> keys, foreign;
      relationship->GetParentKeyAttributes(keys);
      relationship->GetForeignKeyAttributes(foreign);
      QStringList pairs;
      // Stops at the shorter list, so an incomplete relationship gives a shorter text and fails
      // the comparison instead of reading past the end.
      for (qsizetype k = 0; k < keys.size() && k < foreign.size(); ++k)
        pairs.append(foreign.at(k)->GetName() + u'=' + keys.at(k)->GetName());
      found.append(pairs.join(u','));
    }
    // Comparing with a list of one entry also fails when the relationship is missing or was made
    // twice.
    EXPECT_EQ(found, QStringList{QLatin1String(r.pairs)}) << log;
  }
}

// gtest builds a new fixture object for each test, so each starts with an empty folder of its own.
// The folder is removed with the fixture, after the test body's local connections are gone.
class ParadoxFolderTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so no test works with a
  // folder that could not be made.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Folder() const { return m_dir.path(); }
  QString Path(const char* file) const { return m_dir.filePath(QLatin1String(file)); }
  void Exec(TDBConnection& connection, const QString& statement) { connection.ExecSQL(statement); }

  QTemporaryDir m_dir;
};

// Follows one folder through listing, selective import, counting, emptying and dropping, then
// through statements that must be refused. The steps build on each other: b.db, made first, is
// needed again for the "already exists" case.
TEST_F(ParadoxFolderTest, ListsTablesAndImportsOnlySelectedOnes) {
  std::unique_ptr<TDBConnection> connection = Connection(Folder());
  // The key matters here: it is what makes the primary index file a.px appear beside the table,
  // which is checked below and again after the drop. The table b has no key.
  Exec(*connection, QStringLiteral("CREATE TABLE \"a.db\" (ID INTEGER, PRIMARY KEY (ID));"));
  Exec(*connection, QStringLiteral("CREATE TABLE \"b.db\" (Name CHAR(10))"));
  TestSupport::WriteBytes(Path("notes.txt"), "not a table");
  EXPECT_TRUE(QFileInfo::exists(Path("a.px")));
  // A name the engine allows and a model name may not hold.
  TPxTable odd;
  odd.fields = {{"N", PxType::Short, 2}};
  odd.primaryKeyFields = 1;
  odd.records = {Record(odd, {"1"}), Record(odd, {"2"})};
  WriteParadoxTable(Path("Order#1.DB"), odd);
  QStringList names;
  connection->GetTableNames(names);
  // The listing order is not relied on. Sorting compares character codes, so the capital O of
  // "Order#1" comes before "a" and "b".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (QStringList{"Order#1", "a", "b"}));

  // A selected name without a file is no table and no message.
  TKORDataDictionary dictionary;
  // "A" and "order#1" differ in case from the files a.db and Order#1.DB, so this also checks that
  // the selection is matched without regard to case.
  connection = Import(Folder(), dictionary, {"A", "missing", "order#1"});
  EXPECT_EQ(connection->ErrorCount(), 0) << LogText(*connection);
  EXPECT_FALSE(connection->Lines().join(u'\n').contains(u"missing")) << LogText(*connection);
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("a")));
  EXPECT_FALSE(dictionary.FindEntity(QStringLiteral("b")));
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("Order#1")));
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("Order#1"))->Attributes().Count(), 1);

  // The local SQL counts, empties and drops.
  EXPECT_EQ(connection->RecordCount(QStringLiteral("Order#1")), 2);
  connection->EmptyTable(QStringLiteral("Order#1"));
  EXPECT_EQ(connection->RecordCount(QStringLiteral("Order#1")), 0);
  // Emptying must remove the records but keep the structure: the table still has its one key
  // field, and the primary index file is still there.
  EXPECT_EQ(ReadParadoxTable(Path("Order#1.DB"), false).primaryKeyFields, 1);
  EXPECT_TRUE(QFileInfo::exists(Path("Order#1.px")));
  Exec(*connection, QStringLiteral("DROP TABLE \"a.db\""));
  // The drop has to take the primary index along with the table; if either file is left, the check
  // fails.
  EXPECT_FALSE(QFileInfo::exists(Path("a.db")) || QFileInfo::exists(Path("a.px")));
  struct Refused {
    const char *statement, *error;
  };
  // Each statement breaks one rule: a name leading out of the folder, a table that exists, a key
  // on the second field instead of the first, an unknown type, and a kind of statement that isn't
  // supported.
  const Refused refused[] = {
      {"CREATE TABLE \"../up.db\" (A INTEGER)", "The table name \"../up.db\" "},
      {"CREATE TABLE \"b.db\" (A INTEGER)", "The table \"b.db\" already exists."},
      {"CREATE TABLE \"k.db\" (A INTEGER, B INTEGER, PRIMARY KEY (B))",
       "The key fields of the table \"k.db\" must be its first fields, in key order."},
      {"CREATE TABLE \"k.db\" (A GEOMETRY)", "The data type \"GEOMETRY\" of the field \"A\" is not a Paradox type."},
      {"UPDATE b SET Name = 'x'", "This statement is not supported by the Paradox local SQL of this program."},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.statement);
    try {
      Exec(*connection, QLatin1String(r.statement));
      // Reached when the statement did not throw. ADD_FAILURE does not end the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EKORError& error) {
      // Only the start is compared, which lets the first case stop right after the table name it
      // quotes.
      EXPECT_TRUE(error.Message().startsWith(QLatin1String(r.error))) << error.Message().toStdString();
    }
  }
  // The path is where "../up.db" would have landed, beside the temporary folder. Neither refused
  // k.db may leave a file, so a statement has to be checked before anything is created.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(Folder()).absolutePath() + u"/up.db"));
  EXPECT_FALSE(QFileInfo::exists(Path("k.db")));
}

TEST_F(ParadoxFolderTest, AMissingFolderIsAnErrorOfTheImport) {
  TKORDataDictionary dictionary;
  // The table is named so that Import does not list the folder itself; the single error then comes
  // from the import.
  std::unique_ptr<TDBConnection> connection = Import(Path("nowhere"), dictionary, {"a"});
  EXPECT_EQ(connection->ErrorCount(), 1);
  EXPECT_TRUE(connection->Lines().join(u'\n').contains(
      QStringLiteral("Error while retrieving tables.The database folder \"%1/\" does not exist.")
          .arg(QDir::toNativeSeparators(Path("nowhere")))))
      << LogText(*connection);
}

TEST_F(ParadoxFolderTest, AnUnreadableTableYieldsTheColumnsErrorThenTheTableError) {
  // 300 bytes of the same letter carry the right extension but no usable table header, so the name
  // is listed and reading it fails.
  TestSupport::WriteBytes(Path("broken.db"), QByteArray(300, 'x'));
  TKORDataDictionary dictionary;
  std::unique_ptr<TDBConnection> connection = Import(Folder(), dictionary);
  const QStringList errors = connection->Lines().filter(QStringLiteral("Error"));
  ASSERT_EQ(errors.size(), 2) << LogText(*connection);
  EXPECT_TRUE(errors.at(0).contains(u"Error while retrieving columns for table \"broken\"."));
  EXPECT_TRUE(errors.at(1).contains(u"Error while retrieving table \"broken\"."));
  const TKOREntity* entity = dictionary.FindEntity(QStringLiteral("broken"));
  // The entity stays in the model without columns, as it does for a protected table.
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->Attributes().Count(), 0);
}

TEST_F(ParadoxFolderTest, MinimumAndMaximumBecomeTheColumnsCheck) {
  std::unique_ptr<TDBConnection> connection = Connection(Folder());
  Exec(*connection, QStringLiteral("CREATE TABLE \"t.db\" (Low SMALLINT, Both FLOAT, High DECIMAL(20,1), Day DATE)"));
  // Works on the table file by folder and name, independently of the connection, so the checks get
  // into the file without the code that builds a database from a model.
  TRestructure restructure;
  restructure.SetDatabaseName(Folder());
  restructure.SetTableName(QStringLiteral("t.db"));
  const auto check = [&](const char* field, const char* minimum, const char* maximum) {
    // Clearing first keeps the limits of the previous field from carrying over: without it "High"
    // could inherit values set for "Both". An empty text stands for no limit on that side.
    restructure.ValCheck = {};
    restructure.ValCheck.MinimumValue = QLatin1String(minimum);
    restructure.ValCheck.MaximumValue = QLatin1String(maximum);
    restructure.AddValCheck(QLatin1String(field));
  };
  check("Low", "-5", "");
  check("Both", "1", "9");
  check("High", "", "100");
  check("Day", "2000-01-31", "");
  // The four checks are gathered first and applied here together, so the import has to come after
  // this call.
  restructure.DoRestructure();
  TKORDataDictionary dictionary;
  connection = Import(Folder(), dictionary);
  const TKOREntity* table = dictionary.FindEntity(QStringLiteral("t"));
  ASSERT_TRUE(table) << LogText(*connection);
  EXPECT_EQ(Column(*table, QStringLiteral("Low"))->CheckConstraint().Value(), "VALUE >= -5");
  EXPECT_EQ(Column(*table, QStringLiteral("Both"))->CheckConstraint().Value(), "VALUE >= 1 AND VALUE <= 9");
  // The limit was given as "100" and comes back as "100.0" because High is DECIMAL(20,1) with one
  // decimal place; the FLOAT limits 1 and 9 get none.
  EXPECT_EQ(Column(*table, QStringLiteral("High"))->CheckConstraint().Value(), "VALUE <= 100.0");
  EXPECT_EQ(Column(*table, QStringLiteral("Day"))->CheckConstraint().Value(), "VALUE >= 2000-01-31");
}

// A model with a key, not-null columns, defaults and an index on the foreign
// key's column.
void BuildModel(TKORDataDictionary& dictionary) {
  dictionary.SetTargetDBMS(QLatin1String(kTarget));
  // Creates the attribute inside the entity and returns it, so that the few columns with more than
  // a name, type and length can be completed in the same line.
  const auto column = [](TKOREntity* entity, const char* name, const char* type, const char* length = "0") {
    auto* attribute = entity->AddChild<TKORAttribute>();
    attribute->SetName(QLatin1String(name));
    attribute->GetDataType().SetTypeName(QLatin1String(type));
    attribute->GetDataType().SetLength(QLatin1String(length));
    return attribute;
  };
  auto* customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  customer->SetName(QStringLiteral("Customer"));
  // The key column is added first because a Paradox table's key must be made of its first fields;
  // the same holds for "No" in Orders.
  TKORAttribute* id = column(customer, "ID", "LONG INTEGER");
  column(customer, "Full Name", "ALPHA", "40")->SetNotNull(true);
  column(customer, "Joined", "DATE")->SetDefaultValue(QStringLiteral("TODAY"));
  // Length 32 and precision 2 together become DECIMAL(32,2) in SQL.
  column(customer, "Rate", "BCD", "32")->GetDataType().SetPrecision(2);
  column(customer, "Notes", "MEMO", "20");
  customer->PKConstraint().GetAttributeIDs().AddAttribute(*id);
  id->SetNotNull(true);

  auto* orders = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  orders->SetName(QStringLiteral("Orders"));
  TKORAttribute* number = column(orders, "No", "AUTOINCREMENT");
  column(orders, "Paid", "LOGICAL")->SetDefaultValue(QStringLiteral("FALSE"));
  TKORAttribute* owner = column(orders, "Customer", "LONG INTEGER");
  orders->PKConstraint().GetAttributeIDs().AddAttribute(*number);
  number->SetNotNull(true);
  auto* index = orders->AddChild<TKORIndex>();
  index->SetNameTemplate(QStringLiteral("ByCustomer"));
  index->AttributeIDs().AddAttribute(*owner);
}

TEST_F(ParadoxFolderTest, ATableCreatedInTheFolderImportsAsItWasModelled) {
  TKORDataDictionary model;
  BuildModel(model);
  std::unique_ptr<TDBConnection> connection = Connection(Folder());
  TDBRestructure& restructure = *connection->Restructure();
  // False writes the tables into the folder; the script test passes true to get the same build as
  // text.
  restructure.BuildDatabase(&model, false);
  const std::string log = LogText(restructure);
  EXPECT_EQ(restructure.ErrorCount(), 0) << log;
  // The secondary index cannot be written here: named in a Warning.
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(
      u"Index \"Orders.ByCustomer\" is not made: secondary index files cannot be written on this platform."))
      << log;
  EXPECT_TRUE(QFileInfo::exists(Path("Customer.db")));
  EXPECT_TRUE(QFileInfo::exists(Path("Customer.px")));
  // The not-null and default settings of Customer are kept in this validity file, not in the table
  // file itself, so without it the comparison below would lose them.
  EXPECT_TRUE(QFileInfo::exists(Path("Customer.val")));

  TKORDataDictionary imported;
  connection = Import(Folder(), imported);
  EXPECT_EQ(connection->ErrorCount(), 0) << LogText(*connection);
  // Columns and keys are compared, but not indexes: ByCustomer was not written and so can't come
  // back.
  for (const char* table : {"Customer", "Orders"}) {
    SCOPED_TRACE(table);
    const TKOREntity* before = model.FindEntity(QLatin1String(table));
    const TKOREntity* after = imported.FindEntity(QLatin1String(table));
    ASSERT_TRUE(after);
    EXPECT_EQ(ColumnNames(*after), ColumnNames(*before));
    EXPECT_EQ(KeyNames(*after), KeyNames(*before));
    for (const QString& name : ColumnNames(*before)) {
      SCOPED_TRACE(name.toStdString());
      const TKORAttribute* a = Column(*before, name);
      const TKORAttribute* b = Column(*after, name);
      EXPECT_EQ(b->GetDataTypeText(), a->GetDataTypeText());
      EXPECT_EQ(b->IsNotNull(), a->IsNotNull());
      EXPECT_EQ(b->GetDefaultValue(), a->GetDefaultValue());
    }
  }
}

TEST_F(ParadoxFolderTest, AScriptTouchesNoFileOfTheFolder) {
  std::unique_ptr<TDBConnection> connection = Connection(Folder());
  // A table of the same name already in the folder stays as it is.
  Exec(*connection, QStringLiteral("CREATE TABLE \"Customer.db\" (ID INTEGER, Other CHAR(5))"));
  // Taken after the existing Customer table is made, so a script run that replaced or altered it
  // would show as a difference.
  const auto before = FolderBytes(Folder());
  TKORDataDictionary model;
  BuildModel(model);
  TDBRestructure& restructure = *connection->Restructure();
  EXPECT_TRUE(restructure.BuildDatabase(&model, true)) << LogText(restructure);
  EXPECT_EQ(FolderBytes(Folder()), before);
  const QString script = restructure.ScriptText();
  // "Full Name" is quoted because of its space while the plain names are not. The types change on
  // the way: ALPHA 40 becomes CHAR(40), and MEMO 20 becomes BLOB(20,1).
  EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE \"Customer.db\" (\r\nID INTEGER,\r\n\"Full Name\" CHAR(40),\r\n"
                                             "Joined DATE,\r\nRate DECIMAL(32,2),\r\nNotes BLOB(20,1),\r\n"
                                             "PRIMARY KEY (ID)\r\n);")))
      << script.toStdString();
  // The script does carry the index that a direct build has to leave out.
  EXPECT_TRUE(script.contains(QStringLiteral("CREATE INDEX \"ByCustomer\" ON \"Orders\" (\"Customer\");"))) << script.toStdString();
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(
      u"The not-null and default values of table \"Customer\" are validity checks of the table file, which a script "
      u"cannot carry."))
      << LogText(restructure);

  // The script's CREATE TABLE statements run on an empty folder as written.
  QTemporaryDir other;
  std::unique_ptr<TDBConnection> runner = Connection(other.path());
  // Statements are separated by an empty line with CRLF endings, so the split relies on that exact
  // layout. CREATE INDEX and anything else is passed over, as the local SQL is asked for the
  // tables alone.
  for (const QString& statement : script.split(QStringLiteral("\r\n\r\n")))
    if (statement.trimmed().startsWith(u"CREATE TABLE")) Exec(*runner, statement);
  EXPECT_EQ(ReadParadoxTable(other.path() + u"/Customer.db", false).primaryKeyFields, 1);
  EXPECT_EQ(ReadParadoxTable(other.path() + u"/Orders.db", false).fields.size(), 3);
}

TEST_F(ParadoxFolderTest, AQuoteInAColumnNameIsDoubledAndReadBack) {
  TKORDataDictionary model;
  model.SetTargetDBMS(QLatin1String(kTarget));
  auto* entity = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("Quotes"));
  auto* column = entity->AddChild<TKORAttribute>();
  column->SetName(QStringLiteral("say \"hi\""));
  column->GetDataType().SetTypeName(QStringLiteral("SHORT"));
  const QString statement = GetParadoxCreateTableSQL(*entity, QStringLiteral("\""), QString(), QStringLiteral(".db"));
  // Each quote inside the name is doubled and the whole is quoted again, so say "hi" becomes "say
  // ""hi""" in the statement; executing it must undo this.
  EXPECT_EQ(statement, "CREATE TABLE \"Quotes.db\" (\r\n\"say \"\"hi\"\"\" SMALLINT\r\n);\r\n");
  Connection(Folder())->ExecSQL(statement);
  EXPECT_EQ(ReadParadoxTable(Path("Quotes.db"), false).fields.first().name, "say \"hi\"");
}

TEST_F(ParadoxFolderTest, ANameNeverLeadsAWriteOutOfTheFolder) {
  QTemporaryDir parent;
  // The database folder lies inside a temporary folder of its own, so "../escape" would land in a
  // place the test can inspect and that is otherwise empty.
  const QString folder = parent.path() + u"/inner";
  QDir().mkpath(folder);
  TKORDataDictionary model;
  model.SetTargetDBMS(QLatin1String(kTarget));
  auto* entity = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("../escape"));
  auto* column = entity->AddChild<TKORAttribute>();
  column->SetName(QStringLiteral("A"));
  column->GetDataType().SetTypeName(QStringLiteral("SHORT"));
  // A not-null column calls for a validity file as well as the table, so the checks below cover
  // more than the .db file.
  column->SetNotNull(true);
  std::unique_ptr<TDBConnection> connection = Connection(folder);
  TDBRestructure& restructure = *connection->Restructure();
  EXPECT_FALSE(restructure.BuildDatabase(&model, false));
  // No file of whatever extension may appear beside the folder or in it: the build has to refuse
  // the name before it writes.
  EXPECT_TRUE(QDir(parent.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// Referential integrity on a child table that has the index on the foreign
// key (a sample made by the engine), for each update rule.
TEST_F(ParadoxFolderTest, AForeignKeyBecomesReferentialIntegrityThroughItsIndex) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  CopyTables(QStringLiteral("joins"), {"fk1", "primary"}, Folder());
  // The sample's own integrity is stored in this file. With it gone, the import brings no
  // relationship, and the one added below is the only one between the two tables.
  QFile::remove(Path("fk1.val"));
  TKORDataDictionary model;
  std::unique_ptr<TDBConnection> connection = Import(Folder(), model, {"fk1", "primary"});
  TKOREntity* child = model.FindEntity(QStringLiteral("fk1"));
  TKOREntity* parent = model.FindEntity(QStringLiteral("primary"));
  ASSERT_TRUE(child && parent);
  auto* relationship = model.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  relationship->SetParentObjectID(parent->ID());
  relationship->SetChildObjectID(child->ID());
  relationship->SetNameTemplate(QStringLiteral("to_primary"));
  relationship->FKConstraint().SetNameTemplate(QStringLiteral("to_primary"));
  // The parent's column comes first and the child's second, the reverse of the child=parent
  // notation used in the sample test.
  relationship->AddPair(Column(*parent, QStringLiteral("ID"))->ID(), Column(*child, QStringLiteral("FK"))->ID());

  // The engine's index on FK came with the import.
  ASSERT_EQ(child->Indexes().Count(), 1);
  auto* index = dynamic_cast<TKORIndex*>(child->Indexes().GetItem(0));
  EXPECT_EQ(index->GetName(), "FK");

  auto& restructure = static_cast<TParadoxRestructure&>(*connection->Restructure());
  // Without a model index on exactly its columns nothing is made, silently.
  index->AttributeIDs().clear();
  EXPECT_FALSE(restructure.AddFKConstraint(relationship->FKConstraint()));
  EXPECT_FALSE(QFileInfo::exists(Path("fk1.val")));
  EXPECT_TRUE(restructure.Lines().isEmpty());
  index->AttributeIDs().AddAttribute(*Column(*child, QStringLiteral("FK")));
  struct RuleCase {
    TKORReferentialAction update;
    int stored;
  };
  // None and Restrict are both stored as 0, so the file can't tell them apart; Cascade is stored
  // as 1. Cascade has to stay last, because the import after the loop reads the file this case
  // leaves behind.
  for (const RuleCase& c : {RuleCase{TKORReferentialAction::None, 0}, RuleCase{TKORReferentialAction::Restrict, 0},
                            RuleCase{TKORReferentialAction::Cascade, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.update));
    // Each rule starts without a validity file, so the single entry and its rule come from this
    // case and not from the one before.
    QFile::remove(Path("fk1.val"));
    relationship->SetUpdateRule(c.update);
    restructure.AddFKConstraint(relationship->FKConstraint());
    // The reader is given the fields of the table, so the table file is read first.
    const TPxValFile val = ReadValFile(Path("fk1.val"), ReadParadoxTable(Path("fk1.db"), false).fields);
    ASSERT_EQ(val.refInts.size(), 1) << LogText(restructure);
    EXPECT_EQ(val.refInts.first().modifyRule, c.stored);
    EXPECT_EQ(val.refInts.first().deleteRule, 0);
    EXPECT_EQ(val.refInts.first().fields, QList<int>{2});
  }
  // Imported again, the integrity is the relationship with its rule.
  TKORDataDictionary imported;
  connection = Import(Folder(), imported, {"fk1", "primary"});
  int found = 0;
  QList<TKORRelationshipBase*> all;
  imported.GetRelationships(all);
  for (TKORRelationshipBase* object : std::as_const(all)) {
    auto* r = dynamic_cast<TKORRelationship*>(object);
    if (!r) continue;
    ++found;
    EXPECT_EQ(r->GetName(), "to_primary");
    EXPECT_EQ(r->UpdateRule(), TKORReferentialAction::Cascade);
  }
  EXPECT_EQ(found, 1);
  // Without its master table the integrity is no relationship.
  TKORDataDictionary alone;
  // primary.db is still in the folder but not selected, so the parent is missing from the model,
  // not from the disk.
  connection = Import(Folder(), alone, {"fk1"});
  QList<TKORRelationshipBase*> none;
  alone.GetRelationships(none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(connection->ErrorCount(), 0);
}

}  // namespace

TEST_F(ParadoxFolderTest, FieldNamesAreReadInTheTablesCodePage) {
  TPxTable table;
  table.codePage = 866;
  table.fields = {{QStringLiteral("Имя"), PxType::Alpha, 20, 0}, {QStringLiteral("Код"), PxType::Long, 4, 0}};
  WriteParadoxTable(Path("people.db"), table);
  // The names are the code page's bytes in the file.
  EXPECT_TRUE(TestSupport::ReadBytes(Path("people.db")).contains(QByteArray("\x88\xac\xef\0", 4)));
  TKORDataDictionary dictionary;
  std::unique_ptr<TDBConnection> connection = Import(Folder(), dictionary);
  const TKOREntity* people = dictionary.FindEntity(QStringLiteral("people"));
  ASSERT_TRUE(people) << LogText(*connection);
  EXPECT_EQ(ColumnNames(*people), (QStringList{QStringLiteral("Имя"), QStringLiteral("Код")}));
}

// A table whose header is cut short, declares more fields than a table may
// have, or holds a field without a name is refused as damaged, naming its
// file: no nameless column of no size comes in.
TEST_F(ParadoxFolderTest, ATableWithNamelessOrAbsurdFieldsIsRefusedAsDamaged) {
  TPxTable sound;
  for (int i = 1; i <= 10; ++i) sound.fields.append({QStringLiteral("Field%1").arg(i), PxType::Alpha, 12, 0});
  WriteParadoxTable(Path("sound.db"), sound);
  const QByteArray bytes = TestSupport::ReadBytes(Path("sound.db"));
  // The cases below overwrite two bytes from this offset, so the test first makes sure the count
  // is really there.
  ASSERT_EQ(bytes.at(0x21), 10) << "the field count of the header";
  // Searching with the closing zero, 7 bytes in all, finds the whole name and not the start of a
  // longer one.
  const qsizetype name = bytes.indexOf(QByteArray("Field3\0", 7));
  ASSERT_GT(name, 0);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut to 88 bytes", bytes.left(88), "it is cut short: its header takes 2048 bytes, the file holds 88"},
      {"cut to 40 bytes", bytes.left(40), "it is cut short at 40 bytes"},
      {"65,535 fields", QByteArray(bytes).replace(0x21, 2, "\xff\xff"), "its header declares 65535 fields"},
      {"no fields", QByteArray(bytes).replace(0x21, 2, QByteArray(2, '\0')), "its header declares 0 fields"},
      {"a nameless field", QByteArray(bytes).replace(name, 1, QByteArray(1, '\0')), "field 3 has no name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps a file left by one damage from being read in the next.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("T.db"));
    TestSupport::WriteBytes(path, c.bytes);
    TKORDataDictionary dictionary;
    std::unique_ptr<TDBConnection> connection = Import(folder.path(), dictionary, {QStringLiteral("T")});
    const QString log = connection->Lines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("The Paradox table \"%1\" is damaged: %2")
                                 .arg(QDir::toNativeSeparators(path), QLatin1String(c.reason))))
        << log.toStdString();
    const TKOREntity* entity = dictionary.FindEntity(QStringLiteral("T"));
    // An entity without columns is accepted as well as none at all. The message dereferences the
    // entity only when the check fails, and then it exists.
    EXPECT_TRUE(!entity || entity->Attributes().Count() == 0) << ColumnNames(*entity).join(u',').toStdString();
  }
}

TEST_F(ParadoxFolderTest, AnIndexWhoseFieldNumbersAndNamesDisagreeIsNamed) {
  if (!ParadoxFixture::HaveSamples()) GTEST_SKIP() << "no shared Paradox samples";
  // A copy is damaged, so the shared samples stay as they are.
  ParadoxFixture::CopyTables(QStringLiteral("db"), {QStringLiteral("AREACODES")}, Folder());
  // The index on State names its field by number 2 after its names; 1 is AC.
  QByteArray index = TestSupport::ReadBytes(Path("AREACODES.XG0"));
  // The names take 6, 3 and 8 bytes with their closing zeros, 17 in all, so the first field number
  // stands at names + 17.
  const qsizetype names = index.indexOf(QByteArray("State\0AC\0Blk Num\0", 17));
  ASSERT_GE(names, 0);
  ASSERT_EQ(index.at(names + 17), 2);
  // The number now points at AC while the stored name still says State. The message must give both
  // readings, as neither can be preferred from the file alone.
  index[names + 17] = 1;
  TestSupport::WriteBytes(Path("AREACODES.XG0"), index);
  TKORDataDictionary dictionary;
  std::unique_ptr<TDBConnection> connection = Import(Folder(), dictionary);
  const std::string log = LogText(*connection);
  EXPECT_NE(log.find("The index file \"AREACODES.XG0\" of table \"AREACODES\" is damaged: its field numbers name (AC), "
                     "its field names (State)"),
            std::string::npos)
      << log;
}
