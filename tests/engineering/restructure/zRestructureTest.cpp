/*
 * Checks how TDBRestructure turns a data dictionary into a creation or drop script, or runs the
 * statements on a live connection. A shared fixture template ties a connection, a dictionary and a
 * test target together; TShopModel then fills the dictionary, BuildDatabase walks it, and the
 * tests read the outcome from ScriptText(), Lines() and ErrorCount(). Script tests use
 * TSQLConnection and compare text, while live tests use a recording connection that can refuse,
 * crash or lose its link. The target, the model and any failure switch must be set before
 * BuildDatabase is called. Options() is shared between tests and therefore reset around each one.
 */
#include "zRestructure.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zConnectionClasses.h"
#include "zExceptions.h"
#include "zOptions.h"
#include "zRestructureFixture.h"
#include "zSettingsList.h"

#include <QDir>
#include <QTemporaryDir>

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using RestructureFixture::TCode;
using RestructureFixture::TShopModel;

// Fixed so that the logged date stays the same from run to run; it must come out as 2026-01-02
// 03:04.
const QDateTime kFixedTime(QDate(2026, 1, 2), QTime(3, 4));

// The expected files must hold bare LF line ends, because each LF becomes CRLF here to match
// ScriptText(). A file stored with CRLF would come out with a doubled carriage return and match
// nothing.
QString GoldenText(const char* name) {
  QString text = QString::fromUtf8(TestSupport::ReadBytes(QStringLiteral(QUINTOR_TEST_DATA "/") + name));
  return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Shows where two scripts part, line by line.
void ExpectSameScript(const QString& actual, const QString& expected) {
  const QStringList a = actual.split(QStringLiteral("\r\n"));
  const QStringList e = expected.split(QStringLiteral("\r\n"));
  // Compares the common length first, so the first differing line is reported before any
  // difference in line count. ASSERT leaves this helper only, and the calling test goes on with
  // its next check.
  for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i) ASSERT_EQ(a[i], e[i]) << "line " << i + 1;
  EXPECT_EQ(a.size(), e.size());
}

// The view and procedure bodies carry placeholders for their own names, so %viewname% becomes
// "V_OPEN" in quotes. The trigger text starts at its event; the CREATE TRIGGER heading is added
// when the statement is built. Tests that pass {} instead do without this code.
const TCode kFixtureCode{QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT * FROM ORDERS WHERE STATUS = 'N'"),
                         QStringLiteral("CREATE PROCEDURE %procname% AS BEGIN END"),
                         QStringLiteral("AFTER INSERT AS BEGIN END")};

// A connection of the class on the fixture target "testsql", a model on the
// same target and a fixed clock.
template <class TConnection>
class TRestructureFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    // Connection and dictionary must name the same target, since the templates come from the
    // connection's settings and the model is written for the dictionary's.
    connection.SetDBID(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    restructure().SetClock([] { return kFixedTime; });
    restructure().SetProjectFile(QStringLiteral("shop.qpr"));
    restructure().SetProjectName(QStringLiteral("Shop"));
    restructure().SetAuthor(QStringLiteral("R. Tester"));
  }
  void TearDown() override { Options().Reset(); }

  TDBRestructure& restructure() { return *connection.Restructure(); }
  TKORDatabaseSettings& target() { return connection.DatabaseSettings(); }
  // Gives the first log entry that starts with the text, or -1. One entry may span several lines,
  // as an error carries its statement after a CRLF, so a start can be given across that break.
  qsizetype IndexOfLineStarting(const QString& start) {
    const QStringList& lines = restructure().Lines();
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(start)) return i;
    return -1;
  }

  // Declared first, so it is constructed before the connection and the dictionary and destroyed
  // after them; both refer to this target by its id.
  TestSupport::TFixtureTarget fixture;
  TConnection connection;
  TKORDataDictionary dictionary;
};

// Script mode on the generic SQL connection.
using RestructureTest = TRestructureFixture<TSQLConnection>;

// ---- Scripts -----------------------------------------------------------------------------

TEST_F(RestructureTest, CreateAndDropScriptsOfEveryObjectKind) {
  TShopModel model(dictionary, kFixtureCode);
  // Braces mark an optional section in the target's templates, but in a database script they are
  // plain text and have to survive.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"),
                                     QStringLiteral("SET NAMES {UTF8}%terminator%"));
  // The characters #13#10 in a stored script stand for a line break, so this end script gives two
  // lines: the COMMIT and the remark.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("EndDatabaseScript"),
                                     QStringLiteral("COMMIT%terminator%#13#10-- done"));

  // The second argument chooses the mode: true collects the statements as a script, false runs
  // them on the connection.
  EXPECT_TRUE(restructure().BuildDatabase(&dictionary, true));
  ExpectSameScript(restructure().ScriptText(), GoldenText("create_testsql.sql"));
  EXPECT_EQ(restructure().ErrorCount(), 0);
  EXPECT_EQ(restructure().Lines().first(), "Generate a Test SQL 1 database.");
  EXPECT_EQ(restructure().Lines().at(1), "Date/time: 2026-01-02 03:04");
  EXPECT_TRUE(restructure().Lines().contains(QStringLiteral("Table \"ORDERS\" added.")));
  // A foreign key is named on its table, as the database knows it.
  EXPECT_TRUE(restructure().Lines().contains(QStringLiteral("Constraint \"ORDERS.FK_ORDERS_CUSTOMER\" added.")));
  // A script creates nothing until the user runs it.
  EXPECT_FALSE(restructure().Lines().contains(QStringLiteral("Database created.")));

  // The same connection's restructure builds the drop script afresh.
  EXPECT_TRUE(restructure().GenerateDropScript(&dictionary));
  ExpectSameScript(restructure().ScriptText(), GoldenText("drop_testsql.sql"));
  EXPECT_EQ(restructure().ErrorCount(), 0);
}

TEST_F(RestructureTest, ScriptIsSavedWithUnixLineEnds) {
  TShopModel model(dictionary, {});
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("create.sql"));
  restructure().SaveScriptToFile(path);
  const QByteArray bytes = TestSupport::ReadBytes(path);
  EXPECT_FALSE(bytes.contains('\r'));
  // Splitting on LF gives one empty string more than Script() holds, because the file ends with a
  // line break after its last line.
  EXPECT_EQ(QString::fromUtf8(bytes).split(u'\n'), restructure().Script() << QString());
  // Saving does not create a missing folder; the failure reaches the caller as an exception and is
  // not merely logged.
  EXPECT_THROW(restructure().SaveScriptToFile(dir.filePath(QStringLiteral("missing/create.sql"))), EKORFileError);
}

// The script goes out piece by piece; no piece boundary may split a line
// break or a character, whatever the size of the pieces; a lone high surrogate
// before a line break holds no pair to keep whole.
TEST(RestructureScriptFile, WrittenInPiecesAsWhole) {
  // Mixes CRLF pairs, lone CRs and lone LFs with a character that takes two UTF-16 units, and ends
  // in a lone CR, which has no following piece to decide whether it belongs to a pair.
  const QString text = QStringLiteral("A\r\nB\rC\n\r\r\nD") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                       QStringLiteral("\u00e9\r\n\r\nend") + QChar(0xD800) + QStringLiteral("\r\nx\r");
  QString whole = text;
  // Only CRLF pairs shrink to LF, in a single pass. The stretch LF CR CR LF becomes LF CR LF: the
  // CR left over now stands before an LF, yet it must not be folded a second time.
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // With pieces of one unit, each CR and each high surrogate falls on a boundary; the larger sizes
  // move the boundaries about, and 1000 takes the whole text at once.
  for (const qsizetype chunk : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(4), qsizetype(5), qsizetype(7),
                                qsizetype(1000)}) {
    SCOPED_TRACE(chunk);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TDBRestructure::WriteScriptText(buffer, text, chunk));
    EXPECT_EQ(buffer.data(), whole.toUtf8());
  }
  // A buffer that was not opened refuses the write, which has to come back as false.
  QBuffer closed;
  EXPECT_FALSE(TDBRestructure::WriteScriptText(closed, text));
}

TEST_F(RestructureTest, ModelOfTablesOnlyHasOnlyTheTablesHeading) {
  TKOREntity* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("T1"));
  TShopModel::Column(*entity, QStringLiteral("A"), QStringLiteral("INTEGER"));
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  const QStringList lines = restructure().Script();
  QStringList headings;
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("/* ")) && !line.contains(QStringLiteral("---")) &&
        !line.contains(QStringLiteral(":")))
      headings << line.mid(3, line.size() - 6).trimmed();
  EXPECT_EQ(headings, (QStringList{QStringLiteral("Tables"), QStringLiteral("Add table \"T1\"")}));
  EXPECT_TRUE(lines.contains(QStringLiteral("CREATE TABLE \"T1\" (")));
}

TEST_F(RestructureTest, HeaderValueLongerThanItsColumnIsWrittenWhole) {
  const QString longName = QString(60, u'x');
  // The value column is 48 characters wide: the program name and version below take 28 and are
  // padded with 20 blanks. A name of 60 characters overflows it and must push the closing mark to
  // the right, not be cut.
  restructure().SetProjectName(longName);
  restructure().WriteScriptHeader(QStringLiteral("Database creation script"));
  const QStringList lines = restructure().Script();
  // Nine comment lines and one empty line. Asserted, not just expected, because the checks below
  // index into the list.
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[4], QStringLiteral("/* Project name:          ") + longName + QStringLiteral("*/"));
  EXPECT_EQ(lines[1], QStringLiteral("/* Script generated with: Quintor for Databases v4.1.3") +
                          QString(20, u' ') + QStringLiteral("*/"));
  EXPECT_EQ(lines[9], QString());
}

// A table template that embeds its key and constraints marks them, so that no
// later step adds them again; an empty foreign-key template adds nothing and
// logs nothing, and the run still succeeds.
TEST_F(RestructureTest, EmbeddedConstraintsAndMissingTemplatesAreSkipped) {
  TShopModel model(dictionary, {});
  // Only the foreign key loses its template; the primary keys are still written inside the two
  // CREATE TABLE statements, hence the count of 2 below.
  target().SQLAddFKConstraint.clear();
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  const QString script = restructure().ScriptText();
  EXPECT_FALSE(script.contains(QStringLiteral("FOREIGN KEY")));
  EXPECT_FALSE(script.contains(QStringLiteral("ADD CONSTRAINT")));
  EXPECT_EQ(script.count(QStringLiteral("PRIMARY KEY")), 2);
  for (const QString& line : restructure().Lines()) EXPECT_FALSE(line.contains(QStringLiteral("FK_ORDERS")));
  // The mark stays 0 since no statement was made for the foreign key, so it does not pass for one
  // that was generated.
  EXPECT_EQ(model.relationship->FKConstraint().GeneratedMark(), 0);
}

// Without the embedding, each constraint gets its own statement once.
TEST_F(RestructureTest, ConstraintsNotEmbeddedAreAddedAfterTheTable) {
  TShopModel model(dictionary, {});
  // These two templates name neither keys, checks, defaults nor NOT NULL, so nothing is marked as
  // embedded and the later steps have to write each of them.
  target().SQLCreateTable = QStringLiteral("CREATE TABLE %tablename% (%tablecolumns%)%terminator%");
  target().SQLCreateColumn = QStringLiteral("%columnname% %datatype%");
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  const QString script = restructure().ScriptText();
  // Each count must be exactly 1: 0 would mean a lost constraint, 2 one that was written by two
  // steps.
  EXPECT_EQ(script.count(QStringLiteral("ADD CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ORDER_ID\");")), 1);
  EXPECT_EQ(script.count(QStringLiteral("ADD CONSTRAINT \"TC_QTY\" CHECK (QTY < 1000);")), 1);
  EXPECT_EQ(script.count(QStringLiteral("ALTER COLUMN \"STATUS\" SET DEFAULT 'N';")), 1);
  EXPECT_EQ(script.count(QStringLiteral("ALTER COLUMN \"STATUS\" SET NOT NULL;")), 1);
  EXPECT_EQ(script.count(QStringLiteral("FOREIGN KEY")), 1);
  // The foreign key comes after both tables.
  EXPECT_GT(script.indexOf(QStringLiteral("FOREIGN KEY")), script.lastIndexOf(QStringLiteral("CREATE TABLE")));
}

TEST(RestructureStatic, StripTerminator) {
  struct Case {
    const char* name;
    QString statement, terminator, result;
  };
  // White space after the terminator is ignored, but a blank before it is kept. In the second case
  // #13#10 is read as a line break and the terminator still matches a bare semicolon. Letter case
  // does not matter, so GO removes go and leaves the line break before it. With an empty
  // terminator the statement is just trimmed at both ends.
  const Case cases[] = {
      {"blank before the terminator stays", "DROP TABLE A ;\r\n", ";", "DROP TABLE A "},
      {"terminator with a line break", "DROP TABLE A;", ";#13#10", "DROP TABLE A"},
      {"case of a word terminator", "CREATE X\r\ngo", "GO", "CREATE X\r\n"},
      {"no terminator at the end", "SELECT 1", ";", "SELECT 1"},
      {"empty terminator", "  SELECT 1;  ", "", "SELECT 1;"},
      {"statement shorter than the terminator", " ; ", "END;", ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TDBRestructure::StripTerminator(c.statement, c.terminator), c.result);
  }
}

TEST_F(RestructureTest, StripStatementTerminatorAppliesToEveryStatement) {
  // ExecuteStatement is called directly here, without BuildDatabase to choose the mode, so script
  // mode must be set by hand or the statement would go to the connection.
  restructure().SetScriptOnly(true);
  restructure().SetStripStatementTerminator(true);
  EXPECT_TRUE(restructure().ExecuteStatement(QStringLiteral("DROP TABLE A ;\r\n")));
  // Once its terminator is stripped nothing is left of this statement, so it is not written and
  // the result is false, just as for the one of white space alone.
  EXPECT_FALSE(restructure().ExecuteStatement(QStringLiteral(" ;\r\n")));
  EXPECT_FALSE(restructure().ExecuteStatement(QStringLiteral("\t\r\n")));
  // A written statement gets an empty line before it and a line break after it. The two blank
  // statements left no trace, not even their empty line.
  EXPECT_EQ(restructure().ScriptText(), QStringLiteral("\r\nDROP TABLE A \r\n"));
}

TEST_F(RestructureTest, UnnamedConstraintIsDroppedOnlyWhenItsTemplateCanDoWithoutTheName) {
  TShopModel model(dictionary, {});
  restructure().SetScriptOnly(true);
  TKORConstraint& unnamed = *model.unique;
  // An empty name template makes GetName() empty; the assertion below guards that, as the cases
  // mean nothing for a constraint with a name.
  unnamed.SetNameTemplate(QString());
  ASSERT_TRUE(unnamed.GetName().isEmpty());
  struct Case {
    const char* name;
    QString statementTemplate;
    bool produced;
    QString statement;
  };
  // An empty name blocks the statement only where the template needs it, and the placeholder is
  // recognised in either letter case. In the third case it stands in braces, so the whole section
  // goes, its leading blank included, and "DROP UNIQUE" remains. The last template identifies the
  // constraint by its columns.
  const Case cases[] = {
      {"name required", "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%", false, ""},
      {"name required, other case", "ALTER TABLE %tablename% DROP CONSTRAINT %CONSTRAINTNAME%", false, ""},
      {"name at the end of an optional section", "ALTER TABLE %tablename% DROP UNIQUE{ %constraintname%}", true,
       "ALTER TABLE \"ORDERS\" DROP UNIQUE"},
      {"no name in the template", "ALTER TABLE %tablename% DROP UNIQUE (%constraintcolumns%)", true,
       "ALTER TABLE \"ORDERS\" DROP UNIQUE (\"NOTE\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Statements add up in the script, so without this each case would also see those of the cases
    // before it.
    restructure().ClearScript();
    EXPECT_EQ(restructure().DropConstraint(unnamed, c.statementTemplate), c.produced);
    EXPECT_EQ(restructure().ScriptText(), c.produced ? QStringLiteral("\r\n") + c.statement + QStringLiteral("\r\n")
                                                     : QString());
  }
}

// A constraint without a name is logged by its kind and the column or table
// it is on, never as a name with nothing after its dot.
TEST_F(RestructureTest, TheLogNamesAnUnnamedConstraintByWhatItIsOn) {
  TShopModel model(dictionary, {});
  restructure().SetScriptOnly(true);
  model.unique->SetNameTemplate(QString());
  // The drop has to succeed to be logged as dropped, and a template that needs the name would
  // produce no statement for this constraint.
  target().SQLDropUniqueConstraint = QStringLiteral("ALTER TABLE %tablename% DROP UNIQUE (%constraintcolumns%)");
  restructure().DropObject(model.unique);
  auto* name = static_cast<TKORAttribute*>(model.customer->Attributes().FindByName(QStringLiteral("NAME")));
  // The NOT NULL constraint belongs to a column, so the log must name table and column, where the
  // unique constraint above gets its table alone.
  restructure().DropObject(&name->NotNullConstraint());
  const QStringList& lines = restructure().Lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("Unique constraint of table \"ORDERS\" dropped.")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Not null constraint of column \"CUSTOMER.NAME\" dropped.")))
      << lines.join(u'\n').toStdString();
}

TEST_F(RestructureTest, DescriptionsAreWrittenOnce) {
  TShopModel model(dictionary, {});
  // Using %tabledescription% in the table's own template is what keeps the separate COMMENT ON
  // TABLE from following. The placeholder brings its own quotes, so the template has none.
  target().SQLCreateTable = QStringLiteral("CREATE TABLE %tablename% (%tablecolumns%){ COMMENT %tabledescription%}");
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  const QString script = restructure().ScriptText();
  // The table's description went into its statement; the column's has its own.
  EXPECT_TRUE(script.contains(QStringLiteral(") COMMENT 'Who orders'")));
  EXPECT_FALSE(script.contains(QStringLiteral("COMMENT ON TABLE")));
  // The apostrophe in the description is doubled, since the text is written as an SQL string.
  EXPECT_EQ(script.count(QStringLiteral("COMMENT ON COLUMN \"CUSTOMER\".\"NAME\" IS 'The customer''s name';")), 1);
  EXPECT_TRUE(restructure().Lines().contains(
      QStringLiteral("Added/modified description for object \"NAME\".")));
}

TEST_F(RestructureTest, BeginScriptBracesAndLineBreaksComeOutAsWritten) {
  target().TERMINATOR = QStringLiteral(";");
  // The placeholder is replaced in capitals too, and inside a quoted text, while the braces around
  // it stay: '{%TERMINATOR%}' becomes '{;}'. The #13#10 then starts the second line, SELECT 2.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"),
                                     QStringLiteral("SELECT '{%TERMINATOR%}' FROM X%terminator%#13#10SELECT 2"));
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("EndDatabaseScript"), QStringLiteral("  "));
  ASSERT_TRUE(restructure().BuildDatabase(&dictionary, true));
  const QStringList lines = restructure().Script();
  const qsizetype at = lines.indexOf(QStringLiteral("SELECT '{;}' FROM X;"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines[at + 1], "SELECT 2");
  // A blank end script adds nothing after the last heading.
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("/* ---")));
}

// ---- Live runs on a connection of our own ------------------------------------------------

// A connection whose server refuses the statements that contain a given text
// and records the others; Connect fails on request.
class TRecordingDataSet : public TDBDataSet {
public:
  // Hands out a pointer to the data set's own list, so the lines a caller adds are the ones the
  // query later joins and runs. There are no rows: the set is inactive and at its end from the
  // start.
  QStringList* SQL() override { return &sql; }
  void Open() override {}
  void Close() override {}
  bool Active() const override { return false; }
  void First() override {}
  void Next() override {}
  bool Eof() const override { return true; }
  QStringList sql;
};

// Passes the SQL text to a callback in place of a driver. The lines are joined with LF into one
// string, so a single call to ExecQuery gives a single entry in the recorded list.
class TRecordingQuery : public TDBQuery {
public:
  TRecordingQuery(TDBConnection* connection, std::function<void(const QString&)> run)
      : TDBQuery(connection), m_run(std::move(run)) {
    SetDataSet(std::make_unique<TRecordingDataSet>());
  }
  void ExecQuery() override { m_run(GetSQL()->join(u'\n')); }

private:
  std::function<void(const QString&)> m_run;
};

class TRecordingConnection : public TDBConnection {
public:
  TRecordingConnection() {
    // The callback holds a pointer to this connection, so the object has to stay where it was
    // constructed for as long as its query is used.
    SetQuery(std::make_unique<TRecordingQuery>(this, [this](const QString& statement) { Run(statement); }));
    SetRestructure(std::make_unique<TDBRestructure>(this));
  }
  void Connect() override {
    // Thrown before the flag is set, so a refused connection stays closed and its text ends up in
    // the log.
    if (refuseConnect) throw EDatabaseError(QStringLiteral("Could not connect to database shop: refused"));
    connected = true;
  }
  void Disconnect() override { connected = false; }
  // The checks come before the recording, so executed holds just the statements that were
  // accepted. The failures differ on purpose: EDatabaseError is the ordinary error a run survives,
  // std::runtime_error one that ends it.
  void Run(const QString& statement) {
    if (!connected) throw EDatabaseError(QStringLiteral("Not connected"));
    // The isEmpty() test is needed because every string contains the empty one; without it an
    // unset refuse would reject all statements.
    if (!refuse.isEmpty() && statement.contains(refuse)) throw EDatabaseError(QStringLiteral("Table unknown"));
    if (!crash.isEmpty() && statement.contains(crash)) throw std::runtime_error("driver fault");
    executed << statement;
  }

  bool refuseConnect = false;
  bool connected = false;
  QString refuse;
  QString crash;
  QStringList executed;
};

using RestructureLiveTest = TRestructureFixture<TRecordingConnection>;

TEST_F(RestructureLiveTest, FailingStatementIsAnErrorAndTheRunGoesOn) {
  TShopModel model(dictionary, kFixtureCode);
  connection.refuse = QStringLiteral("CREATE VIEW");
  // The result is false as soon as one statement failed, although the run went through to its end
  // and closed the connection.
  EXPECT_FALSE(restructure().BuildDatabase(&dictionary, false));
  EXPECT_EQ(restructure().ErrorCount(), 1);
  EXPECT_FALSE(connection.connected);

  // The error line names the statement; the view is not reported as added.
  const qsizetype error = IndexOfLineStarting(QStringLiteral("Error : Table unknown\r\nCREATE VIEW \"V_OPEN\" AS"));
  ASSERT_GE(error, 0);
  EXPECT_TRUE(restructure().Lines()[error].endsWith(QStringLiteral("\r\n?")));
  EXPECT_EQ(IndexOfLineStarting(QStringLiteral("View ")), -1);
  // The mark is set although the server refused the view, so it tells that the statement was
  // generated, not that the object exists.
  EXPECT_EQ(model.view->GeneratedMark(), 2);

  // What comes after the view is still created, and every statement ran.
  EXPECT_TRUE(connection.executed.last().startsWith(QStringLiteral("CREATE TRIGGER \"TRG_NOTE\"")));
  EXPECT_GE(IndexOfLineStarting(QStringLiteral("Procedure \"P_CLOSE\" added.")), 0);
  EXPECT_GE(IndexOfLineStarting(QStringLiteral("SQL executed: \r\nCREATE TABLE \"ORDERS\"")), 0);
  EXPECT_GE(IndexOfLineStarting(QStringLiteral("Database created.")), 0);
  // Headings go to the script in live mode too; statements do not.
  EXPECT_TRUE(restructure().ScriptText().contains(QStringLiteral("/* Views")));
  EXPECT_FALSE(restructure().ScriptText().contains(QStringLiteral("CREATE TABLE")));
}

// The database scripts are statements for the server's client: a live run
// leaves them out and says so.
TEST_F(RestructureLiveTest, DatabaseScriptsAreNamedNotRun) {
  TShopModel model(dictionary, {});
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"),
                                     QStringLiteral("CREATE EXCEPTION E_BAD 'bad'%terminator%"));
  // Once #13#10 is read as a line break this end script is nothing but white space, so the log
  // must not mention it.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("EndDatabaseScript"), QStringLiteral(" #13#10 "));
  EXPECT_TRUE(restructure().BuildDatabase(&dictionary, false));
  EXPECT_TRUE(connection.executed.filter(QStringLiteral("E_BAD")).isEmpty());
  EXPECT_GE(IndexOfLineStarting(QStringLiteral("The begin script of the database is not run on a live "
                                               "database; generate a script to run it.")),
            0);
  EXPECT_EQ(IndexOfLineStarting(QStringLiteral("The end script")), -1);
}

TEST_F(RestructureLiveTest, RefusedConnectionIsALoggedErrorAndTheLogIsSaved) {
  TShopModel model(dictionary, {});
  connection.refuseConnect = true;
  EXPECT_FALSE(restructure().BuildDatabase(&dictionary, false));
  EXPECT_EQ(restructure().ErrorCount(), 1);
  EXPECT_EQ(restructure().Lines().last(), "Error : Could not connect to database shop: refused");
  EXPECT_TRUE(connection.executed.isEmpty());
  QTemporaryDir dir;
  // The returned path is the file that was written, and the log can be saved although the run
  // never got a connection.
  const QString path = restructure().SaveLogToFile(dir.path(), QString::fromLatin1(kCreateDBLogName));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(TestSupport::ReadBytes(path).contains("Could not connect to database shop: refused"));
}

TEST_F(RestructureLiveTest, ServerGoneMidRunGivesAnErrorPerStatement) {
  TShopModel model(dictionary, {});
  // Called after a table is done. Clearing the flag directly plays a server that vanishes without
  // Disconnect, so CUSTOMER is through and the first statement for ORDERS already fails.
  restructure().SetOnAfterTable([this](TKOREntity*) { connection.connected = false; });
  EXPECT_FALSE(restructure().BuildDatabase(&dictionary, false));
  // Only the first table's statements reached the server.
  EXPECT_EQ(connection.executed.filter(QStringLiteral("CREATE TABLE \"CUSTOMER\"")).size(), 1);
  EXPECT_EQ(connection.executed.filter(QStringLiteral("\"ORDERS\"")).size(), 0);
  // More than one error shows that the run tries the remaining statements and does not give up at
  // the first lost one.
  EXPECT_GT(restructure().ErrorCount(), 1);
  EXPECT_GE(IndexOfLineStarting(QStringLiteral("Error : Not connected\r\nCREATE TABLE \"ORDERS\"")), 0);
}

TEST_F(RestructureLiveTest, FaultOutsideTheOrdinaryErrorsEndsTheRun) {
  TShopModel model(dictionary, {});
  connection.crash = QStringLiteral("CREATE TABLE \"ORDERS\"");
  // The exception passes through BuildDatabase to the caller; it is not turned into a log entry
  // and a false result as an EDatabaseError is.
  EXPECT_THROW(restructure().BuildDatabase(&dictionary, false), std::runtime_error);
}

TEST_F(RestructureLiveTest, FailingCreateDatabaseStopsTheRun) {
  class TFailingRestructure : public TDBRestructure {
  public:
    using TDBRestructure::TDBRestructure;
    // Failing to create the database ends the run at once, unlike a failing object, because
    // nothing could be put into it; no statement may reach the server.
    bool CreateDatabase() override { throw EKORError(QStringLiteral("No room on the disk")); }
  };
  // A second restructure on the same connection, with its own log. The checks must read
  // failing.Lines(), as IndexOfLineStarting looks at the one the connection owns.
  TFailingRestructure failing(&connection);
  TShopModel model(dictionary, {});
  EXPECT_FALSE(failing.BuildDatabase(&dictionary, false));
  EXPECT_EQ(failing.Lines().last(), "Error : Problem creating database.\r\nNo room on the disk\r\n?");
  EXPECT_FALSE(connection.connected);
  EXPECT_TRUE(connection.executed.isEmpty());
}

// A failing object operation is logged with the object and the run goes on.
TEST_F(RestructureLiveTest, FailingObjectOperationIsLoggedAndTheRunGoesOn) {
  class TPickyRestructure : public TDBRestructure {
  public:
    using TDBRestructure::TDBRestructure;
    // Throws from the operation itself, before any SQL exists, so the log entry names the index
    // and the problem but carries no statement.
    bool CreateIndex(TKORIndex& index) override { throw EKORError(QStringLiteral("Index type unknown")); }
  };
  TPickyRestructure picky(&connection);
  TShopModel model(dictionary, {});
  EXPECT_FALSE(picky.BuildDatabase(&dictionary, false));
  EXPECT_EQ(picky.ErrorCount(), 1);
  EXPECT_TRUE(picky.Lines().contains(
      QStringLiteral("Error : ORDERS.IDX_STATUS : Problem adding index \"ORDERS.IDX_STATUS\". \r\nIndex type "
                     "unknown\r\n?")));
  // The foreign key still reached the server, once, despite the index that failed.
  EXPECT_EQ(connection.executed.filter(QStringLiteral("FOREIGN KEY")).size(), 1);
}

}  // namespace
