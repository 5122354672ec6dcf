// Scripts as real projects write them, imported and generated back on the
// real servers: the script is run by the server's own client on one scratch
// database, imported by the SQL script importer, the model created live on a
// second scratch database by the restructure engine, and the two catalogues
// compared: columns with types, nullability and defaults, keys with their
// column order, indexes, foreign keys, checks, triggers, procedures and views.

#include "catalogue.h"
#include "liveimport.h"
#include "scriptimport.h"
#include "serverclients.h"
#include "zOptions.h"
#include "zRestructure.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using namespace TestSupport;

// What the catalogue says of everything a round trip must keep, one line per
// column, key column, index column, foreign key column, check, trigger,
// procedure and view; names the server makes up are left out, the
// database's own name is written "db" and line ends are LF.
QStringList Describe(TServerKind kind, const TServerAccess& access) {
  // Reads through a connection of its own, so it can be called on either scratch database at any
  // time. The rows come back as text with " | " between the values, and the lines the tests look
  // for show a null as "-". Since the same queries run on both databases, a value needs no
  // interpretation here; it only has to be equal on both sides.
  TCatalogue catalogue(kind, access);
  QStringList lines;
  // The word in front keeps rows of different queries apart and gives the tests a stable start to
  // search for, as in "index: customer | PRIMARY". Rows are appended in the order the query
  // returns them, which is why the queries sort.
  const auto add = [&lines](const char* what, const QStringList& rows) {
    for (const QString& row : rows) lines.append(QLatin1StringView(what) + QStringLiteral(": ") + row);
  };
  // MariaDB is read through information_schema; the other branch asks Firebird's RDB$ system
  // tables.
  if (kind == TServerKind::MariaDB) {
    // The ordinal position is used for sorting but not selected, so two swapped columns give the
    // same lines in another order, which Difference reports separately.
    add("column", catalogue.Rows(QStringLiteral(
                      "SELECT table_name, column_name, column_type, is_nullable, column_default, extra, "
                      "character_set_name FROM information_schema.columns WHERE table_schema = DATABASE() "
                      "ORDER BY table_name, ordinal_position")));
    // The primary key is listed here as the index PRIMARY, so this branch needs no query for keys.
    // The sequence number shows the key's own order: for customer it is id 1, region 2, although
    // the table declares region first. The sub_part is the length of a prefix and null when the
    // whole column is indexed.
    add("index", catalogue.Rows(QStringLiteral(
                     "SELECT table_name, index_name, non_unique, seq_in_index, column_name, sub_part, collation "
                     "FROM information_schema.statistics WHERE table_schema = DATABASE() "
                     "ORDER BY table_name, index_name, seq_in_index")));
    // One line for each pair of columns, with the rules joined in from referential_constraints.
    // The condition on the referenced table keeps other keys out, which key_column_usage lists as
    // well.
    add("foreign key", catalogue.Rows(QStringLiteral(
                           "SELECT k.table_name, k.constraint_name, k.column_name, k.referenced_table_name, "
                           "k.referenced_column_name, r.update_rule, r.delete_rule "
                           "FROM information_schema.key_column_usage k JOIN information_schema.referential_constraints r "
                           "ON r.constraint_schema = k.constraint_schema AND r.constraint_name = k.constraint_name "
                           "AND r.table_name = k.table_name WHERE k.table_schema = DATABASE() "
                           "AND k.referenced_table_name IS NOT NULL "
                           "ORDER BY k.table_name, k.constraint_name, k.ordinal_position")));
    add("check", catalogue.Rows(QStringLiteral(
                     "SELECT table_name, constraint_name, check_clause FROM information_schema.check_constraints "
                     "WHERE constraint_schema = DATABASE() ORDER BY table_name, constraint_name")));
    // The body is compared as text, so a changed space inside it counts as a difference; only line
    // ends are evened out, at the end of this function.
    add("trigger", catalogue.Rows(QStringLiteral(
                       "SELECT trigger_name, event_object_table, action_timing, event_manipulation, action_statement "
                       "FROM information_schema.triggers WHERE trigger_schema = DATABASE() ORDER BY trigger_name")));
    add("routine", catalogue.Rows(QStringLiteral(
                       "SELECT routine_name, routine_type, routine_definition FROM information_schema.routines "
                       "WHERE routine_schema = DATABASE() ORDER BY routine_name")));
    add("view", catalogue.Rows(QStringLiteral(
                    "SELECT table_name, view_definition FROM information_schema.views "
                    "WHERE table_schema = DATABASE() ORDER BY table_name")));
  } else {
    // A Firebird column has its type in RDB$FIELDS, reached through the name in RDB$FIELD_SOURCE.
    // For a column declared without a domain the server invents that name, so it is used for the
    // join but not selected. A null flag that is not set is read as 0, and a default is taken from
    // the column first, then from its domain. Sources are text blobs, hence the casts; one longer
    // than the given length would make the query fail.
    add("column", catalogue.Rows(QStringLiteral(
                      "SELECT rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                      "f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH, "
                      "f.RDB$SEGMENT_LENGTH, COALESCE(rf.RDB$NULL_FLAG, 0), "
                      "CAST(f.RDB$COMPUTED_SOURCE AS VARCHAR(1000)), "
                      "CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) AS VARCHAR(1000)) "
                      "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                      "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                      "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, rf.RDB$FIELD_POSITION")));
    // Joining the index segments leaves just the constraints that have an index: primary, unique
    // and foreign keys. Names starting with INTEG_ are numbered by the server and may differ
    // between two databases, so they are blanked while the key itself still counts: the unnamed
    // key of ORDERS is compared by table, type, position and column. Positions start at 0 here,
    // not at 1 as in MariaDB.
    add("key", catalogue.Rows(QStringLiteral(
                   "SELECT rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_TYPE, "
                   "CASE WHEN rc.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_' THEN '' ELSE rc.RDB$CONSTRAINT_NAME END, "
                   "s.RDB$FIELD_POSITION, s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS rc "
                   "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                   "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rc.RDB$RELATION_NAME "
                   "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2, 3, 4")));
    // Foreign keys without a name of their own are skipped here, but their columns are still among
    // the rows of the key query.
    add("foreign key", catalogue.Rows(QStringLiteral(
                           "SELECT RDB$CONSTRAINT_NAME, RDB$UPDATE_RULE, RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS "
                           "WHERE RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_' ORDER BY 1")));
    // Indexes that belong to a constraint are excluded, as the key query already shows them. The
    // index type holds the direction, which in Firebird applies to the index as a whole and not to
    // single columns.
    add("index", catalogue.Rows(QStringLiteral(
                     "SELECT i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                     "COALESCE(i.RDB$INDEX_TYPE, 0), s.RDB$FIELD_POSITION, s.RDB$FIELD_NAME FROM RDB$INDICES i "
                     "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                     "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c "
                     "WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) ORDER BY 1, 2, 5")));
    // Firebird carries out a CHECK through triggers, one for insert and one for update, with the
    // same source; DISTINCT turns the pair into one line. The constraint's name is not selected.
    add("check", catalogue.Rows(QStringLiteral(
                     "SELECT DISTINCT rc.RDB$RELATION_NAME, CAST(t.RDB$TRIGGER_SOURCE AS VARCHAR(1000)) "
                     "FROM RDB$RELATION_CONSTRAINTS rc JOIN RDB$CHECK_CONSTRAINTS cc "
                     "ON cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME JOIN RDB$TRIGGERS t "
                     "ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME WHERE rc.RDB$CONSTRAINT_TYPE = 'CHECK' "
                     "ORDER BY 1, 2")));
    // The triggers behind CHECK constraints are left out, as the query before shows them. Whether
    // a trigger is active is not selected either, so a model that cannot hold that state still
    // compares equal.
    add("trigger", catalogue.Rows(QStringLiteral(
                       "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                       "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(2000)) FROM RDB$TRIGGERS "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT IN "
                       "(SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS) ORDER BY 1")));
    add("procedure", catalogue.Rows(QStringLiteral(
                         "SELECT RDB$PROCEDURE_NAME, CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(2000)) FROM RDB$PROCEDURES "
                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    // Compares which sequences exist, not the values they have reached.
    add("sequence", catalogue.Rows(QStringLiteral(
                        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "ORDER BY 1")));
    // Tables and views share RDB$RELATIONS; only a view has a RDB$VIEW_BLR.
    add("view", catalogue.Rows(QStringLiteral(
                    "SELECT RDB$RELATION_NAME, CAST(RDB$VIEW_SOURCE AS VARCHAR(2000)) FROM RDB$RELATIONS "
                    "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
  }
  // MariaDB writes the database's name into a stored view definition, before each table, so
  // without this the same view would differ between the two scratch databases.
  lines.replaceInStrings(access.database, QStringLiteral("db"));
  // The model holds code with CR LF line ends, as every text it keeps.
  lines.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

// A test calls RoundTrip first, which fills the members below, and then compares Original() with
// Generated(). Both dereference the databases RoundTrip made, so a test must check m_access and
// skip before it calls them. The databases are members so that they outlive RoundTrip and can be
// read after it returns.
class SQLScriptRoundTripLiveTest : public ::testing::Test {
protected:
  // The options are shared by the whole process; they are reset before the test so that none set
  // earlier changes the import or the generation, and afterwards so that none set here reaches the
  // next test.
  void SetUp() override { Options().Reset(); }
  void TearDown() override { Options().Reset(); }

  // Imports the script on the target, creates the model live on a fresh
  // database and returns the import; `original` is the database the script
  // itself made, to compare with `Generated()`.
  TScriptImport RoundTrip(TServerKind kind, const char* target, const QString& script,
                          const std::function<void(const TServerAccess&)>& runScript) {
    // Empty when there is no access to a server of this kind. The skip itself is left to the test
    // body, because GTEST_SKIP returns without a value and this method has to return an import.
    m_access = ServerAccess(kind);
    if (!m_access) return {};
    m_kind = kind;
    // This side never meets the importer: the caller's function runs the script on the server, and
    // what the server makes of it is the measure for the other side.
    m_original = std::make_unique<TScratchDatabase>(kind, *m_access);
    runScript(m_original->Access());

    TScriptImport in = ImportScript(QString::fromUtf8(target), script);
    // A database of its own, so that nothing the script made can stand in for something the model
    // failed to create.
    m_generated = std::make_unique<TScratchDatabase>(kind, *m_access);
    std::unique_ptr<TDBConnection> connection = ConnectTo(kind, m_generated->Access(), QString::fromUtf8(target));
    // The prepared model is a separate object owned here; BuildDatabase gets a plain pointer to
    // it, so it has to live until that call is done.
    const std::unique_ptr<TKORDataDictionary> model = in.dictionary->PrepareForGeneration(false);
    // Obtained from the connection, so it is used only while the connection is open; its lines and
    // script are read before Disconnect.
    TDBRestructure& restructure = *connection->Restructure();
    const bool built = restructure.BuildDatabase(model.get(), false);
    QStringList errors;
    // Success needs both a true result and a log without a line that starts with "Error", and the
    // failure message lists those lines.
    for (const QString& line : restructure.Lines())
      if (line.startsWith(QStringLiteral("Error"))) errors.append(line);
    // An EXPECT, so the test goes on after a failed build and the comparison can still show what
    // is missing.
    EXPECT_TRUE(built && errors.isEmpty()) << errors.join(u'\n').toStdString() << "\n"
                                           << restructure.ScriptText().toStdString();
    // Closed before the catalogue of the same database is read through another connection.
    connection->Disconnect();
    return in;
  }

  // Queries the server on each call, so a test that needs the lines twice keeps them in a local.
  QStringList Original() const { return Describe(m_kind, m_original->Access()); }
  QStringList Generated() const { return Describe(m_kind, m_generated->Access()); }

  // Also the tests' sign that RoundTrip did its work: when it is empty, the two databases below
  // are null.
  std::optional<TServerAccess> m_access;
  // The starting value has no meaning; RoundTrip sets the kind before it makes the databases.
  TServerKind m_kind = TServerKind::MariaDB;
  std::unique_ptr<TScratchDatabase> m_original;
  std::unique_ptr<TScratchDatabase> m_generated;
};

std::string Text(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// The lines of one description that the other lacks, each marked with the
// side that has it; empty when the two are the same.
QStringList Difference(const QStringList& generated, const QStringList& original) {
  QStringList lines;
  // A line that changed appears twice, once from each side: a column that became nullable is
  // listed as only in the original with NO and only in the generated with YES.
  for (const QString& line : original)
    if (!generated.contains(line)) lines.append(QStringLiteral("only in the original: ") + line);
  for (const QString& line : generated)
    if (!original.contains(line)) lines.append(QStringLiteral("only in the generated: ") + line);
  // The loops above ask only whether a line is present, so tables with columns a, b and b, a would
  // pass them; comparing the whole lists catches that.
  if (lines.isEmpty() && generated != original) lines.append(QStringLiteral("the same lines in another order"));
  return lines;
}

// As mysqldump writes a schema, with what people add by hand after it: a
// column added by ALTER TABLE, procedures in a DELIMITER block after DROP ...
// IF EXISTS, a key whose columns stand in another order than the table's.
const char* const kMariaDBDump = R"(-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: shop
-- ------------------------------------------------------

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;

--
-- Table structure for table `customer`
--

DROP TABLE IF EXISTS `customer`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8 */;
CREATE TABLE `customer` (
  `region` char(2) NOT NULL,
  `id` int(11) NOT NULL,
  `name` varchar(40) NOT NULL DEFAULT 'n/a',
  `score` decimal(10,2) DEFAULT NULL,
  PRIMARY KEY (`id`,`region`),
  UNIQUE KEY `u_name` (`name`),
  KEY `ix_score` (`score`,`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Table structure for table `orders`
--

DROP TABLE IF EXISTS `orders`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8 */;
CREATE TABLE `orders` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `region` char(2) NOT NULL,
  `customer_id` int(11) NOT NULL,
  `qty` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `fk_orders_customer` (`customer_id`,`region`),
  CONSTRAINT `fk_orders_customer` FOREIGN KEY (`customer_id`, `region`) REFERENCES `customer` (`id`, `region`) ON DELETE CASCADE,
  CONSTRAINT `c_qty` CHECK (`qty` > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

ALTER TABLE `orders` ADD COLUMN `note` varchar(100) DEFAULT NULL;

DELIMITER ;;
/*!50003 CREATE*/ /*!50003 TRIGGER `orders_bi` BEFORE INSERT ON `orders` FOR EACH ROW BEGIN
  IF NEW.note IS NULL THEN SET NEW.note = 'none'; END IF;
END */;;
DELIMITER ;

DELIMITER $$
DROP PROCEDURE IF EXISTS p_count;
CREATE PROCEDURE p_count(OUT n INT)
BEGIN
  SELECT COUNT(*) INTO n FROM orders;
END$$
DROP TRIGGER IF EXISTS customer_bu;
CREATE TRIGGER customer_bu BEFORE UPDATE ON customer FOR EACH ROW
BEGIN
  SET NEW.name = TRIM(NEW.name);
END$$
DELIMITER ;

CREATE VIEW v_big AS SELECT id, qty FROM orders WHERE qty > 10;

/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;

-- Dump completed on 2026-12-01 10:00:00
)";

// The trigger orders_bi stands inside versioned comments, which MariaDB executes, so an importer
// that skipped all comments would lose it. The primary key (id, region) runs against the order of
// the columns, and the foreign key of orders refers to it in the key's order.
TEST_F(SQLScriptRoundTripLiveTest, MariaDBDumpComesBackWhole) {
  const TScriptImport in = RoundTrip(TServerKind::MariaDB, "mysql5", QString::fromUtf8(kMariaDBDump),
                                     [](const TServerAccess& access) {
                                       // The dump needs the server's client, because DELIMITER is
                                       // a command of the client and not a statement the server
                                       // knows.
                                       RunClientScript(TServerKind::MariaDB, access, kMariaDBDump);
                                     });
  // Has to come before the import is looked at: without a server RoundTrip returns an empty one
  // and there are no databases to describe.
  if (!m_access) GTEST_SKIP() << SkipHint(TServerKind::MariaDB);
  EXPECT_EQ(in.Errors(), QStringList()) << in.Log();
  // Not even a Warning is allowed, so the SET lines, the DROP statements and the table options
  // must all be taken without complaint.
  EXPECT_EQ(in.Warnings(), QStringList()) << in.Log();
  const QStringList original = Original();
  // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
  // the differing lines.
  EXPECT_EQ(Difference(Generated(), original), QStringList());
  // The comparison covers what it should.
  for (const char* line : {"column: orders | note | varchar(100) | YES | NULL |  | utf8mb4",
                           "index: customer | PRIMARY | 0 | 1 | id | - | A",
                           "index: customer | PRIMARY | 0 | 2 | region | - | A", "routine: p_count | PROCEDURE",
                           "trigger: customer_bu | customer | BEFORE | UPDATE", "view: v_big"})
    EXPECT_TRUE(std::any_of(original.cbegin(), original.cend(),
                            [line](const QString& row) { return row.startsWith(QLatin1StringView(line)); }))
        << line << "\n" << Text(original);
}

// A script written for SQL Server's client: each statement is a batch of its
// own, ended by a line holding only GO. Its SQL is of the kind MariaDB takes
// too, so that the client's batches can be run there.
const char* const kGoScript = R"(CREATE TABLE customers (
  id INT NOT NULL,
  region CHAR(2) NOT NULL,
  name VARCHAR(40) NOT NULL,
  CONSTRAINT pk_customers PRIMARY KEY (region, id)
)
GO
CREATE TABLE orders (
  id INT NOT NULL PRIMARY KEY,
  customer_id INT NOT NULL,
  region CHAR(2) NOT NULL,
  placed DATE NULL
)
GO
CREATE INDEX ix_orders_placed ON orders (placed)
GO
ALTER TABLE orders ADD note VARCHAR(200) NULL
GO
ALTER TABLE orders ADD CONSTRAINT fk_orders_customers FOREIGN KEY (region, customer_id)
  REFERENCES customers (region, id)
GO
CREATE VIEW v_orders AS SELECT id, placed FROM orders
GO
)";

// Both scripts so far declare a key out of column order, here (region, id) on a table that starts
// with id, so a model that sorted key columns by table position would be noticed.
TEST_F(SQLScriptRoundTripLiveTest, ScriptOfGoBatchesComesBackWhole) {
  const TScriptImport in =
      RoundTrip(TServerKind::MariaDB, "mysql5", QString::fromUtf8(kGoScript), [](const TServerAccess& access) {
        // As the client sends them: the text between GO lines, one batch at a time.
        TCatalogue server(TServerKind::MariaDB, access);
        // GO is no SQL, so the server must not see it. With the multiline option ^ and $ match at
        // each line, so only a line that is exactly GO divides the script, not the letters inside
        // a longer word. The text after the last GO is blank and is skipped, as an empty statement
        // would be an error.
        for (const QString& batch :
             QString::fromUtf8(kGoScript).split(QRegularExpression(QStringLiteral("^GO$"), QRegularExpression::MultilineOption)))
          if (!batch.trimmed().isEmpty()) server.Exec(batch);
      });
  if (!m_access) GTEST_SKIP() << SkipHint(TServerKind::MariaDB);
  EXPECT_EQ(in.Errors(), QStringList()) << in.Log();
  EXPECT_EQ(in.Warnings(), QStringList()) << in.Log();
  const QStringList original = Original();
  EXPECT_EQ(Difference(Generated(), original), QStringList());
  // Guards against two descriptions that agree because both lack something: the lines must be in
  // the original, and by the comparison above they are then in the generated database too. The
  // first one pins region as the key's first column.
  for (const char* line : {"index: customers | PRIMARY | 0 | 1 | region", "index: orders | ix_orders_placed",
                           "column: orders | note", "foreign key: orders | fk_orders_customers", "view: v_orders"})
    EXPECT_TRUE(std::any_of(original.cbegin(), original.cend(),
                            [line](const QString& row) { return row.startsWith(QLatin1StringView(line)); }))
        << line << "\n" << Text(original);
}

// A Firebird script as people write it for isql: bodies between SET TERM
// lines, computed columns, bare CHAR, blobs in their short form, and a
// trigger switched off afterwards.
const char* const kFirebirdScript = R"(CREATE GENERATOR G_ORDERS;
CREATE TABLE CUSTOMER (
  REGION CHAR(2) NOT NULL,
  ID INTEGER NOT NULL,
  FIRST_NAME VARCHAR(20),
  LAST_NAME VARCHAR(20) CHARACTER SET UTF8,
  FULL_NAME COMPUTED BY (FIRST_NAME || ' ' || LAST_NAME),
  KIND CHAR,
  NOTES BLOB(80,1),
  PHOTO BLOB SUB_TYPE 0 SEGMENT SIZE 100,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID, REGION)
);
CREATE TABLE ORDERS (
  ID INTEGER NOT NULL PRIMARY KEY,
  REGION CHAR(2) NOT NULL,
  CUSTOMER_ID INTEGER NOT NULL,
  QTY INTEGER DEFAULT 1 NOT NULL CHECK (QTY > 0)
);
ALTER TABLE ORDERS ADD NOTE VARCHAR(100);
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID, REGION)
  REFERENCES CUSTOMER (ID, REGION) ON DELETE CASCADE;
CREATE INDEX IX_ORDERS_QTY ON ORDERS (QTY, NOTE);

SET TERM ^ ;
CREATE TRIGGER ORDERS_BI FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_ORDERS, 1);
END^
CREATE PROCEDURE P_COUNT RETURNS (N INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM ORDERS INTO :N;
  SUSPEND;
END^
SET TERM ; ^

ALTER TRIGGER ORDERS_BI INACTIVE;
CREATE VIEW V_BIG AS SELECT ID, QTY FROM ORDERS WHERE QTY > 10;
COMMIT;
)";

// The script mixes forms that the server expands by itself: a CHAR without a length, a blob given
// as BLOB(80,1), and a CHECK and a primary key written at the column. The comparison is on what
// the catalogue holds, so the generated script may spell them differently.
TEST_F(SQLScriptRoundTripLiveTest, FirebirdScriptComesBackWhole) {
  const TScriptImport in = RoundTrip(TServerKind::Firebird, "interbase6", QString::fromUtf8(kFirebirdScript),
                                     [](const TServerAccess& access) {
                                       // SET TERM is understood by isql and not by the server, so
                                       // this script too has to go through the client.
                                       RunClientScript(TServerKind::Firebird, access, kFirebirdScript);
                                     });
  if (!m_access) GTEST_SKIP() << SkipHint(TServerKind::Firebird);
  EXPECT_EQ(in.Errors(), QStringList()) << in.Log();
  // The trigger's state has no place in the model.
  EXPECT_EQ(in.Warnings(), QStringList({"Warning : ALTER TRIGGER \"ORDERS_BI\" not kept: INACTIVE"})) << in.Log();
  const QStringList original = Original();
  // Holds although the original has ORDERS_BI switched off and the model does not keep that,
  // because Describe leaves the state out; the Warning checked above is what accounts for it.
  EXPECT_EQ(Difference(Generated(), original), QStringList());
  // KIND was declared as a bare CHAR: type 14 is CHAR, with sub type 0, length 4 in bytes, scale
  // 0, no precision and a length of 1 character. NOTES is type 261, a blob, with the sub type 1
  // from BLOB(80,1). In PK_CUSTOMER the ID is at 0 and REGION at 1, the reverse of their order in
  // the table.
  for (const char* line : {"column: CUSTOMER | FULL_NAME", "column: CUSTOMER | KIND | 14 | 0 | 4 | 0 | - | 1",
                           "column: CUSTOMER | NOTES | 261 | 1 |", "key: CUSTOMER | PRIMARY KEY | PK_CUSTOMER | 0 | ID",
                           "key: CUSTOMER | PRIMARY KEY | PK_CUSTOMER | 1 | REGION", "trigger: ORDERS_BI",
                           "procedure: P_COUNT", "view: V_BIG"})
    EXPECT_TRUE(std::any_of(original.cbegin(), original.cend(),
                            [line](const QString& row) { return row.startsWith(QLatin1StringView(line)); }))
        << line << "\n" << Text(original);
}

}  // namespace
