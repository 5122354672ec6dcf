// The round trip a user makes with a database written by someone else: a
// schema written by hand is run through the server's own client (mariadb,
// isql-fb) into a scratch database, imported live (or the schema read by the
// script importer), generated back as a script, and that script is run as it
// stands through the same client into a second scratch database. The two
// catalogues must then say the same: tables with their kind; columns with
// types, nullability, defaults and ON UPDATE; keys with their column order and
// prefix lengths; indexes with the direction and prefix length of each column
// and their expressions; foreign keys; checks; triggers; procedures; views;
// Firebird's exceptions. What the model cannot hold is named in a Warning of
// the import log instead.

#include "liveimport.h"
#include "scriptimport.h"
#include "serverclients.h"
#include "zImporter.h"
#include "zShippedTargetsFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

using TestSupport::TServerKind;
using TestSupport::TServerAccess;

// Returns the errors the client reports for the script, so an empty string means the whole script
// went through. The callers compare it with "" for that reason, and a failure then prints the
// messages themselves.
QString RunClient(TServerKind kind, const TServerAccess& access, const QString& script) {
  return TestSupport::ClientScriptErrors(kind, access, script.toUtf8());
}

// A plain Qt connection for reading a catalogue, each row as one line.
class TCatalogueReader {
public:
  // The database name is kept beside the connection because Rows needs it twice: as the value
  // bound to the "?" and as the text to replace in what comes back.
  TCatalogueReader(TServerKind kind, const TServerAccess& access)
      : m_connection(kind, access), m_database(access.database) {}
  // The rows, each with its values joined by " | "; the database's own name
  // (inside view texts) reads as "db". The statement's "?" is bound to the
  // database name.
  QStringList Rows(const QString& sql) const {
    QSqlQuery query(m_connection.Database());
    // The rows are read once from first to last, so the driver need not keep earlier ones for
    // going back.
    query.setForwardOnly(true);
    query.prepare(sql);
    // The MariaDB statements each hold one "?", for the schema name. The Firebird ones hold none,
    // since a connection sees only its own database's system tables. The test is a plain search of
    // the text, so a statement passed here must not use a question mark for anything else, nor
    // hold a second placeholder.
    if (sql.contains(u'?')) query.addBindValue(m_database);
    // A statement that fails must not pass as one without rows: if it failed on both databases,
    // two empty lists would compare as equal. The exception ends the test and names the statement.
    if (!query.exec()) throw std::runtime_error("catalogue: " + sql.toStdString());
    QStringList rows;
    while (query.next()) {
      QStringList values;
      for (int i = 0; i < query.record().count(); ++i) {
        const QVariant value = query.value(i);
        // NULL gets a text of its own, so that it stays apart from an empty or zero value.
        // SUB_PART is an example: it is NULL for the index k_d on the whole column and 10 for
        // k_prefix on d(10).
        QString text = value.isNull() ? QStringLiteral("<null>")
                       : value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                                 : value.toString();
        // The two scratch databases have different names, and MariaDB writes the schema name into
        // a view's text. Without the replacement each view would differ between original and copy.
        // The replacement runs on every value, not on view texts alone. Trimming drops blanks and
        // line ends around a value, so a difference there does not show, while one inside a
        // trigger or procedure body does.
        values.append(text.replace(m_database, QStringLiteral("db")).trimmed());
      }
      // One text per row lets two catalogues be compared as lists of lines, where a single changed
      // value shows as one changed line.
      rows.append(values.join(QStringLiteral(" | ")));
    }
    return rows;
  }

private:
  TestSupport::TPlainConnection m_connection;
  QString m_database;
};

// The ORDER BY numbers are places in the select list, so a column added in front of them shifts
// the sort. The sort makes the result independent of the order in which the objects were created,
// which differs between a handwritten script and a generated one. The inner join with
// REFERENTIAL_CONSTRAINTS leaves only foreign keys, as primary and unique keys have no row there;
// those are covered by STATISTICS.
const char* const kMariaDBCatalogue[] = {
    "SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"
    " AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1",
    "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA,"
    " CHARACTER_SET_NAME, COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? ORDER BY 1, 3",
    "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, SUB_PART, COLLATION, INDEX_TYPE"
    " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? ORDER BY 1, 2, 4",
    "SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, k.COLUMN_NAME, k.ORDINAL_POSITION, k.REFERENCED_TABLE_NAME,"
    " k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE FROM information_schema.KEY_COLUMN_USAGE k"
    " JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.TABLE_SCHEMA"
    " AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME WHERE k.TABLE_SCHEMA = ? ORDER BY 1, 2, 4",
    "SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS"
    " WHERE CONSTRAINT_SCHEMA = ? ORDER BY 1, 2",
    "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT"
    " FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? ORDER BY 1",
    "SELECT ROUTINE_NAME, ROUTINE_TYPE, DTD_IDENTIFIER, IS_DETERMINISTIC, SQL_DATA_ACCESS, SECURITY_TYPE,"
    " ROUTINE_COMMENT, ROUTINE_DEFINITION"
    " FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ? ORDER BY 1",
    "SELECT SPECIFIC_NAME, ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER"
    " FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ? ORDER BY 1, 2",
    "SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, SECURITY_TYPE, ALGORITHM FROM information_schema.VIEWS"
    " WHERE TABLE_SCHEMA = ? ORDER BY 1",
};

// Names the server makes (RDB$PRIMARY12, the field RDB$34 of a column without
// a domain) differ from database to database: they read as "-".
const char* const kFirebirdCatalogue[] = {
    "select trim(f.rdb$relation_name), trim(f.rdb$field_name), f.rdb$field_position, fs.rdb$field_type,"
    " fs.rdb$field_sub_type, fs.rdb$character_length, fs.rdb$field_precision, fs.rdb$field_scale,"
    " fs.rdb$segment_length, coalesce(f.rdb$null_flag, 0), cast(f.rdb$default_source as varchar(200)),"
    " f.rdb$identity_type, fs.rdb$dimensions, fs.rdb$character_set_id,"
    " coalesce(f.rdb$collation_id, fs.rdb$collation_id),"
    " case when f.rdb$field_source starting with 'RDB$' then '-' else trim(f.rdb$field_source) end"
    " from rdb$relation_fields f join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source"
    " where coalesce(f.rdb$system_flag, 0) = 0 order by 1, 3",
    "select trim(f.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type, f.rdb$character_length,"
    " f.rdb$field_precision, f.rdb$field_scale, coalesce(f.rdb$null_flag, 0),"
    " cast(f.rdb$default_source as varchar(200)), cast(f.rdb$validation_source as varchar(200))"
    " from rdb$fields f where coalesce(f.rdb$system_flag, 0) = 0 and f.rdb$field_name not starting with 'RDB$'"
    " order by 1",
    "select trim(r.rdb$relation_name), coalesce(r.rdb$relation_type, 0) from rdb$relations r"
    " where coalesce(r.rdb$system_flag, 0) = 0 order by 1",
    // An index on an expression has no segments.
    "select trim(i.rdb$relation_name), case when i.rdb$index_name starting with 'RDB$' then '-'"
    " else trim(i.rdb$index_name) end, coalesce(i.rdb$unique_flag, 0), coalesce(i.rdb$index_type, 0),"
    " trim(s.rdb$field_name), s.rdb$field_position, trim(c.rdb$constraint_name), trim(c.rdb$constraint_type),"
    " cast(i.rdb$expression_source as varchar(500))"
    " from rdb$indices i left join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"
    " left join rdb$relation_constraints c on c.rdb$index_name = i.rdb$index_name"
    " where coalesce(i.rdb$system_flag, 0) = 0 order by 1, 7, 2, 6",
    "select trim(r.rdb$constraint_name), trim(r.rdb$update_rule), trim(r.rdb$delete_rule)"
    " from rdb$ref_constraints r order by 1",
    "select trim(c.rdb$relation_name), trim(c.rdb$constraint_name), cast(t.rdb$trigger_source as varchar(500))"
    " from rdb$relation_constraints c join rdb$check_constraints cc on cc.rdb$constraint_name = c.rdb$constraint_name"
    " join rdb$triggers t on t.rdb$trigger_name = cc.rdb$trigger_name"
    " where c.rdb$constraint_type = 'CHECK' and t.rdb$trigger_type = 1 order by 1, 2",
    "select trim(t.rdb$trigger_name), trim(t.rdb$relation_name), t.rdb$trigger_type, t.rdb$trigger_sequence,"
    " coalesce(t.rdb$trigger_inactive, 0), cast(t.rdb$trigger_source as varchar(2000)) from rdb$triggers t"
    " where coalesce(t.rdb$system_flag, 0) = 0"
    " and t.rdb$trigger_name not in (select cc.rdb$trigger_name from rdb$check_constraints cc) order by 1",
    "select trim(p.rdb$procedure_name), cast(p.rdb$procedure_source as varchar(2000)) from rdb$procedures p"
    " where coalesce(p.rdb$system_flag, 0) = 0 order by 1",
    "select trim(p.rdb$procedure_name), trim(p.rdb$parameter_name), p.rdb$parameter_type, p.rdb$parameter_number,"
    " f.rdb$field_type, f.rdb$field_precision, f.rdb$field_scale from rdb$procedure_parameters p"
    " join rdb$fields f on f.rdb$field_name = p.rdb$field_source where coalesce(p.rdb$system_flag, 0) = 0"
    " order by 1, 3, 4",
    "select trim(f.rdb$function_name), f.rdb$return_argument, coalesce(f.rdb$deterministic_flag, 0),"
    " cast(f.rdb$function_source as varchar(2000)) from rdb$functions f where coalesce(f.rdb$system_flag, 0) = 0"
    " order by 1",
    "select trim(a.rdb$function_name), trim(a.rdb$argument_name), a.rdb$argument_position, f.rdb$field_type,"
    " f.rdb$field_precision, f.rdb$field_scale, cast(a.rdb$default_source as varchar(200))"
    " from rdb$function_arguments a join rdb$fields f on f.rdb$field_name = a.rdb$field_source"
    " where coalesce(a.rdb$system_flag, 0) = 0 order by 1, 3",
    "select trim(r.rdb$relation_name), cast(r.rdb$view_source as varchar(2000)) from rdb$relations r"
    " where r.rdb$view_source is not null and coalesce(r.rdb$system_flag, 0) = 0 order by 1",
    "select trim(g.rdb$generator_name), g.rdb$initial_value, g.rdb$generator_increment from rdb$generators g"
    " where coalesce(g.rdb$system_flag, 0) = 0 order by 1",
};

// What the model keeps in its begin script, which a drop script leaves.
const char kFirebirdExceptions[] =
    "select trim(e.rdb$exception_name), e.rdb$message from rdb$exceptions e"
    " where coalesce(e.rdb$system_flag, 0) = 0 order by 1";

// Puts the rows of all statements for the server into one list, with nothing between the results
// of one statement and the next. Two lists can be compared because both come from the same
// statements in the same order. A database without objects of its own gives an empty list, which
// the check after the drop script relies on. Firebird's exceptions are not in it and are read
// separately.
QStringList Catalogue(TServerKind kind, const TServerAccess& access) {
  const TCatalogueReader reader(kind, access);
  QStringList rows;
  // Any kind other than MariaDB is read as Firebird, so a third server would need a branch and a
  // list of statements of its own.
  if (kind == TServerKind::MariaDB)
    for (const char* sql : kMariaDBCatalogue) rows += reader.Rows(QString::fromLatin1(sql));
  else
    for (const char* sql : kFirebirdCatalogue) rows += reader.Rows(QString::fromLatin1(sql));
  return rows;
}

// The parts are chosen so that a loss shows. The primary key is (b, a) while the columns stand as
// a, b, so a key rebuilt in column order would differ, and the foreign key (pb, pa) follows the
// same order. Column t of bin_table has a collation other than its table's, and child has a
// character set of its own. The raw string passes backslashes on unchanged: the server reads
// 'it''s a\\b' as it's a\b. DELIMITER is a command of the client, not of the server, so this text
// can only be run through the client.
const char kMariaDBSchema[] = R"(
CREATE TABLE parent (
  a INT NOT NULL,
  b INT NOT NULL,
  e VARCHAR(10) NOT NULL DEFAULT '',
  marker VARCHAR(10) DEFAULT '[none]',
  quoted VARCHAR(20) DEFAULT 'it''s a\\b',
  bn BINARY(4) DEFAULT 'ab',
  vb VARBINARY(8) DEFAULT 'xy',
  ts TIMESTAMP NOT NULL DEFAULT 0,
  ts6 TIMESTAMP(6) NULL DEFAULT NULL,
  dt DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3),
  cs VARCHAR(10) CHARACTER SET latin1,
  cb VARCHAR(10) COLLATE utf8mb4_bin,
  bin VARCHAR(10) CHARACTER SET latin1 BINARY,
  d VARCHAR(40),
  amount DECIMAL(9,2) DEFAULT 0.00,
  changed DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  touched TIMESTAMP(3) NULL ON UPDATE CURRENT_TIMESTAMP(3),
  PRIMARY KEY (b, a),
  KEY k_d (d),
  KEY k_desc (d DESC, e DESC),
  KEY k_mixed (a DESC, b),
  KEY k_prefix (d(10)),
  UNIQUE KEY u_prefix (e, d(5) DESC),
  CONSTRAINT ck_amount CHECK (amount >= 0)
) ENGINE=InnoDB;
CREATE TABLE child (
  id INT NOT NULL AUTO_INCREMENT,
  pb INT,
  pa INT,
  note VARCHAR(30),
  PRIMARY KEY (id),
  KEY ix_parent (pb, pa),
  CONSTRAINT fk_child_parent FOREIGN KEY (pb, pa) REFERENCES parent (b, a) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
DELIMITER $$
CREATE TRIGGER child_bi BEFORE INSERT ON child FOR EACH ROW
BEGIN
  IF NEW.note IS NULL THEN SET NEW.note = 'none'; END IF;
END$$
CREATE PROCEDURE count_children(IN wanted INT, OUT total INT) READS SQL DATA SQL SECURITY INVOKER
BEGIN
  SELECT COUNT(*) INTO total FROM child WHERE pb = wanted;
END$$
CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC NO SQL COMMENT 'doubles it'
BEGIN
  RETURN x * 2;
END$$
DELIMITER ;
CREATE VIEW v_child AS SELECT id, note FROM child;
CREATE ALGORITHM = MERGE SQL SECURITY INVOKER VIEW v_checked AS SELECT id, note FROM child WHERE id > 0
  WITH CASCADED CHECK OPTION;
CREATE TABLE keyed (s VARCHAR(400) NOT NULL, n INT NOT NULL, PRIMARY KEY (s(100), n));
CREATE TABLE mem (k INT NOT NULL, h INT, KEY k_b (k) USING BTREE, KEY k_h (h)) ENGINE=MEMORY;
CREATE TABLE bin_table (s VARCHAR(10), t VARCHAR(10) COLLATE utf8mb4_general_ci) DEFAULT CHARSET=utf8mb4
  COLLATE=utf8mb4_bin;
)";

// ARCHIVE comes first by name, and its check reads CUSTOMER; A_TOTAL comes
// first by name and calls B_COUNT and F_LINE_KEY. The exceptions that code raises, global
// temporary tables and indexes on an expression have no model object of
// their own.
const char kFirebirdSchema[] = R"(
CREATE EXCEPTION E_NO_ORDERS 'Customer has no orders';
CREATE EXCEPTION E_QTY 'Quantity can''t be below one';
CREATE DOMAIN D_AMOUNT AS DECIMAL(9,2) CHECK (VALUE >= 0);
CREATE DOMAIN D_FLAG AS BOOLEAN DEFAULT FALSE;
CREATE SEQUENCE G_ORDERS START WITH 100 INCREMENT BY 5;
CREATE TABLE CUSTOMER (
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,
  CODE BIGINT NOT NULL,
  NAME VARCHAR(40) DEFAULT '' NOT NULL,
  SORTNAME VARCHAR(40) CHARACTER SET UTF8 COLLATE UNICODE_CI,
  MARK VARCHAR(10) DEFAULT '[none]',
  ACTIVE BOOLEAN DEFAULT TRUE,
  FLAG D_FLAG,
  NOTE BLOB SUB_TYPE TEXT SEGMENT SIZE 80,
  PIC BLOB SUB_TYPE 0 SEGMENT SIZE 100,
  PRICE NUMERIC(9,2),
  AMOUNT D_AMOUNT,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID)
);
CREATE TABLE ORDERS (
  CUSTOMER_ID INTEGER NOT NULL,
  LINE_NO INTEGER NOT NULL,
  QTY DECIMAL(5,0) DEFAULT 1,
  CONSTRAINT PK_ORDERS PRIMARY KEY (LINE_NO, CUSTOMER_ID),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON DELETE CASCADE,
  CONSTRAINT CK_ORDERS_QTY CHECK (QTY > 0)
);
CREATE DESCENDING INDEX IX_ORDERS_QTY ON ORDERS (QTY);
CREATE INDEX IX_CUSTOMER_NAME ON CUSTOMER COMPUTED BY (UPPER(NAME));
CREATE UNIQUE DESCENDING INDEX IX_ORDERS_KEY ON ORDERS COMPUTED BY (CUSTOMER_ID * 1000 + LINE_NO);
CREATE GLOBAL TEMPORARY TABLE PICKED (ID INTEGER NOT NULL, NOTE VARCHAR(20)) ON COMMIT PRESERVE ROWS;
CREATE GLOBAL TEMPORARY TABLE SCRATCH (ID INTEGER);
CREATE TABLE ARCHIVE (
  CUSTOMER_ID INTEGER,
  CONSTRAINT CK_ARCHIVE_CUSTOMER CHECK (CUSTOMER_ID IN (SELECT ID FROM CUSTOMER))
);
SET TERM ^ ;
CREATE PROCEDURE B_COUNT (CUST INTEGER)
RETURNS (N INTEGER)
AS
BEGIN
  SELECT COUNT(*) FROM ORDERS WHERE CUSTOMER_ID = :CUST INTO :N;
  IF (N = 0) THEN EXCEPTION E_NO_ORDERS;
  SUSPEND;
END^
CREATE FUNCTION F_LINE_KEY (CUST INTEGER, LINE INTEGER = 0) RETURNS NUMERIC(12,2) DETERMINISTIC AS
BEGIN
  RETURN CUST * 1000 + LINE;
END^
CREATE PROCEDURE A_TOTAL (CUST INTEGER)
RETURNS (N INTEGER)
AS
BEGIN
  SELECT N FROM B_COUNT(:CUST) INTO :N;
  N = N + F_LINE_KEY(0);
  SUSPEND;
END^
CREATE TRIGGER ORDERS_BI FOR ORDERS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.QTY IS NULL) THEN NEW.QTY = 1;
  IF (NEW.QTY < 1) THEN EXCEPTION E_QTY;
END^
SET TERM ; ^
CREATE VIEW V_ORDERS AS SELECT LINE_NO, QTY FROM ORDERS;
)";

// Runs its test once for each server named at the end of the file. SetUp settles whether that
// server can be reached, and the test bodies then make their own scratch databases from m_access.
class LiveClientRoundTripTest : public ::testing::TestWithParam<TServerKind> {
protected:
  // A skip in SetUp keeps the test body from running, so a body can use m_access without checking
  // it. A machine without the server reports the test as skipped, not as failed.
  void SetUp() override {
    const auto access = TestSupport::ServerAccess(GetParam());
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(GetParam());
    m_access = *access;
  }
  bool IsMySQL() const { return GetParam() == TServerKind::MariaDB; }
  // The target a user picks; the import of a Firebird 3 server moves it on.
  QString ChosenTarget() const { return IsMySQL() ? QStringLiteral("mysql5") : QStringLiteral("interbase6"); }

  // The access the scratch databases are made from. Scripts and catalogue reads go through the
  // Access() of a scratch database instead, which points at that one database.
  TServerAccess m_access;
};

// Goes from the source database to a model, from the model to scripts, and from the creation
// script to the copy, and compares the two catalogues. It then drops everything in the copy and
// creates it again. Steps that later ones build on use ASSERT and end the test, while the
// comparisons use EXPECT, so that one run shows as many differences as it can.
TEST_P(LiveClientRoundTripTest, AHandWrittenSchemaComesBackTheSameThroughTheClient) {
  TestSupport::TScratchDatabase source(GetParam(), m_access);
  const QString schema = QString::fromUtf8(IsMySQL() ? kMariaDBSchema : kFirebirdSchema);
  // If the handwritten schema were only half loaded, the import would faithfully bring back that
  // half and the comparison would pass. The test therefore stops here on any message of the
  // client.
  ASSERT_EQ(RunClient(GetParam(), source.Access(), schema).toStdString(), "");

  TKORDataDictionary imported;
  const QStringList log = TestSupport::ImportLive(GetParam(), source.Access(), imported, ChosenTarget());
  // The import log is added to every failure reported below in this test, where a Warning often
  // tells why a part is absent from the copy.
  SCOPED_TRACE(log.join(u'\n').toStdString());
  // Warnings are let through at this point. A part that was lost still fails the test, because the
  // catalogue of the copy then lacks its line.
  for (const QString& line : log) EXPECT_FALSE(line.startsWith(QStringLiteral("Error"))) << line.toStdString();
  // For Firebird the import starts from interbase6 and must have moved on to firebird3 by what the
  // server is. For MariaDB the chosen target must stay as it was.
  EXPECT_EQ(imported.GetTargetDBMS(), IsMySQL() ? QStringLiteral("mysql5") : QStringLiteral("firebird3"));

  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(imported);
  EXPECT_EQ(scripts.errors.join(u'\n').toStdString(), "");
  SCOPED_TRACE(scripts.creation.toStdString());
  TestSupport::TScratchDatabase copy(GetParam(), m_access);
  ASSERT_EQ(RunClient(GetParam(), copy.Access(), scripts.creation).toStdString(), "");

  // Read once and kept, since the copy is compared with it a second time after it has been dropped
  // and created again.
  const QStringList expected = Catalogue(GetParam(), source.Access());
  const QStringList actual = Catalogue(GetParam(), copy.Access());
  // Joined into one string because gtest shows two unequal texts of several lines as a line by
  // line difference, which is far easier to read than two long lists.
  EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
  // The exceptions are compared on their own and not within Catalogue: the drop script leaves them
  // in place, and Catalogue must come back empty after it.
  if (!IsMySQL()) {
    const QString exceptions = QString::fromLatin1(kFirebirdExceptions);
    EXPECT_EQ(TCatalogueReader(GetParam(), copy.Access()).Rows(exceptions),
              TCatalogueReader(GetParam(), source.Access()).Rows(exceptions));
  }

  // The drop script, run the same way, leaves nothing behind: a stored
  // function goes as a function.
  EXPECT_EQ(RunClient(GetParam(), copy.Access(), scripts.drop).toStdString(), "") << scripts.drop.toStdString();
  // An empty text means that no statement of the catalogue found a row, so a domain, generator,
  // procedure or function that the drop script forgets fails here under its own name.
  EXPECT_EQ(Catalogue(GetParam(), copy.Access()).join(u'\n').toStdString(), "");
  // What the drop script leaves (Firebird's exceptions) does not stop the
  // creation script from running again.
  EXPECT_EQ(RunClient(GetParam(), copy.Access(), scripts.creation).toStdString(), "");
  // The comparison is again with the source and not with the first copy, so the second run has to
  // give the full schema and not merely run without a message.
  EXPECT_EQ(Catalogue(GetParam(), copy.Access()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The same schema as a script, read by the script importer instead of from
// the server's catalogue.
TEST(LiveClientScriptRoundTripTest, AFirebirdScriptComesBackTheSameThroughTheClient) {
  // This test has no fixture, so it checks for the server itself. The skip returns from the test,
  // and access is dereferenced only after it.
  const auto access = TestSupport::ServerAccess(TServerKind::Firebird);
  if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::Firebird);
  TestSupport::TScratchDatabase source(TServerKind::Firebird, *access);
  const QString schema = QString::fromUtf8(kFirebirdSchema);
  // The reference database is made by the client straight from the handwritten script, without the
  // importer, so a mistake of the importer cannot appear on both sides.
  ASSERT_EQ(RunClient(TServerKind::Firebird, source.Access(), schema).toStdString(), "");

  // The target is given as firebird3 from the start. The importer gets only the text here, with no
  // server whose version could move interbase6 on, as happens in the live import.
  const TestSupport::TScriptImport in = TestSupport::ImportScript(QStringLiteral("firebird3"), schema);
  SCOPED_TRACE(in.Log());
  EXPECT_EQ(in.Errors(), QStringList());
  // Stricter than the live test: for this schema the script importer must not even warn, so every
  // part of it is expected to be kept.
  EXPECT_EQ(in.Warnings(), QStringList());
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(*in.dictionary);
  EXPECT_EQ(scripts.errors.join(u'\n').toStdString(), "");
  SCOPED_TRACE(scripts.creation.toStdString());
  TestSupport::TScratchDatabase copy(TServerKind::Firebird, *access);
  // As the script file holds it: LF line ends, which the code read from the
  // script keeps as CR LF.
  const QString creation = QString(scripts.creation).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  ASSERT_EQ(RunClient(TServerKind::Firebird, copy.Access(), creation).toStdString(), "");

  EXPECT_EQ(Catalogue(TServerKind::Firebird, copy.Access()).join(u'\n').toStdString(),
            Catalogue(TServerKind::Firebird, source.Access()).join(u'\n').toStdString());
  const QString exceptions = QString::fromLatin1(kFirebirdExceptions);
  EXPECT_EQ(TCatalogueReader(TServerKind::Firebird, copy.Access()).Rows(exceptions),
            TCatalogueReader(TServerKind::Firebird, source.Access()).Rows(exceptions));
}

// InterBase 6 has no identity columns: the column read as one is filled by
// the generator and trigger made for it, on the server as before.
TEST(LiveClientScriptRoundTripTest, AnIdentityColumnOnInterBase6IsFilledByItsGenerator) {
  const auto access = TestSupport::ServerAccess(TServerKind::Firebird);
  if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::Firebird);
  // The statement is only imported and never run as it stands. No source database is needed, since
  // the rows expected at the end are known beforehand.
  const TestSupport::TScriptImport in = TestSupport::ImportScript(
      QStringLiteral("interbase6"),
      QStringLiteral("CREATE TABLE G (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY, N VARCHAR(5));\n"));
  SCOPED_TRACE(in.Log());
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(*in.dictionary);
  SCOPED_TRACE(scripts.creation.toStdString());
  TestSupport::TScratchDatabase copy(TServerKind::Firebird, *access);
  // The inserts leave out ID. As the column is NOT NULL, they succeed only if the generated
  // trigger fills it, and otherwise the client reports an error here. The newline in front keeps
  // the first INSERT off the last line of the creation script. COMMIT is needed because the rows
  // are read next over another connection, which does not see uncommitted work.
  ASSERT_EQ(RunClient(TServerKind::Firebird, copy.Access(),
                      scripts.creation + QStringLiteral("\nINSERT INTO G (N) VALUES ('a');\n"
                                                        "INSERT INTO G (N) VALUES ('b');\nCOMMIT;\n"))
                .toStdString(),
            "");
  // The generator has to start at 1 and go up by one: the first insert gives "1 | a" and the
  // second "2 | b". The statement has no "?", so nothing is bound.
  EXPECT_EQ(TCatalogueReader(TServerKind::Firebird, copy.Access()).Rows(QStringLiteral("SELECT ID, N FROM G ORDER BY ID")),
            QStringList({"1 | a", "2 | b"}));
}

// One schema holding parts the model has no place for, with the texts the import log must contain
// about them. The pointers refer to string literals, which live as long as the program, so cases
// can be copied freely.
struct TWarnedCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  TServerKind server;
  const char* schema;
  // Each entry is looked for as a part of the log, so it can leave out what stands before or after
  // it in the line. A case without entries would check only that the generated script runs.
  std::vector<const char*> warnings;
};

// gtest finds this function through the type of its argument and uses it to print a case. Without
// it a failure would show the bytes of the struct. It has to stay in the namespace of TWarnedCase
// to be found.
void PrintTo(const TWarnedCase& c, std::ostream* os) { *os << c.name; }

// What the model has no place for: each named in a Warning, and the script
// generated without it still runs.
const TWarnedCase kWarnedCases[] = {
    {"Firebird", TServerKind::Firebird,
     "CREATE DOMAIN D_CODE AS VARCHAR(5) NOT NULL;\n"
     "CREATE TABLE T (ID INTEGER NOT NULL, X VARCHAR(5)[3], C D_CODE, CONSTRAINT PK_T PRIMARY KEY (ID));\n",
     {"NOT NULL of domain \"D_CODE\" not kept", "Array dimensions of column \"T.X\" not kept: [1:3]"}},
};

class LiveClientWarnedTest : public ::testing::TestWithParam<TWarnedCase> {};

// The catalogues are not compared here, because the copy is bound to lack the parts the Warnings
// name. What counts is that each loss is named and that the script generated without those parts
// is still accepted by the server.
TEST_P(LiveClientWarnedTest, WhatTheModelCannotHoldIsWarnedAndTheScriptStillRuns) {
  const TWarnedCase& c = GetParam();
  const auto access = TestSupport::ServerAccess(c.server);
  if (!access) GTEST_SKIP() << TestSupport::SkipHint(c.server);
  TestSupport::TScratchDatabase source(c.server, *access);
  ASSERT_EQ(RunClient(c.server, source.Access(), QString::fromUtf8(c.schema)).toStdString(), "");

  TKORDataDictionary imported;
  // The same starting targets as in LiveClientRoundTripTest, chosen by the server of the case,
  // since this fixture's parameter is a whole case and not a server kind.
  const QString chosen = c.server == TServerKind::MariaDB ? QStringLiteral("mysql5") : QStringLiteral("interbase6");
  const QStringList log = TestSupport::ImportLive(c.server, source.Access(), imported, chosen);
  const QString text = log.join(u'\n');
  // Every expected text is checked even after one is absent. In the Firebird case the column is
  // declared as VARCHAR(5)[3]. An array dimension given by one number starts at 1 in Firebird,
  // which is why the log is expected to say [1:3].
  for (const char* warning : c.warnings)
    EXPECT_TRUE(text.contains(QString::fromUtf8(warning))) << warning << "\n" << text.toStdString();

  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(imported);
  TestSupport::TScratchDatabase copy(c.server, *access);
  EXPECT_EQ(RunClient(c.server, copy.Access(), scripts.creation).toStdString(), "")
      << scripts.creation.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveClientRoundTripTest,
                         ::testing::Values(TServerKind::MariaDB, TServerKind::Firebird),
                         [](const ::testing::TestParamInfo<TServerKind>& info) {
                           // Gives the tests readable names in place of the numbers gtest would
                           // use, so one server can be picked with a filter. The two names must
                           // differ, as gtest refuses duplicates within a suite.
                           return info.param == TServerKind::MariaDB ? std::string("MariaDB") : std::string("Firebird");
                         });
// The cases come from the array, so a new entry in kWarnedCases becomes a test without any change
// here.
INSTANTIATE_TEST_SUITE_P(Servers, LiveClientWarnedTest, ::testing::ValuesIn(kWarnedCases),
                         [](const ::testing::TestParamInfo<TWarnedCase>& info) { return std::string(info.param.name); });

}  // namespace
