// What Firebird and InterBase scripts hold beside tables: exceptions and
// outside functions, global temporary tables, indexes on an expression,
// array columns, identity columns on a target without them. Each is kept
// where the target can write it back, or a Warning names it; the generated
// script never holds a statement the server would refuse in its place.

#include "scriptimport.h"
#include "zDataDictionary.h"
#include "zIndex.h"
#include "zSequence.h"
#include "zShippedTargetsFixture.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::ImportScript;
using TestSupport::TScriptImport;

// A script on a target, what its creation script holds (in this order) and
// must not hold, and the texts of some lines of the import's log each (a
// Warning line starts "Warning : " and the object's name).
struct TFirebirdCase {
  // Shown by SCOPED_TRACE when a check fails, so it should tell the cases apart.
  const char* name;
  const char* target;
  const char* script;
  // The order counts: each text is searched from the end of the one before, so a text that is
  // listed too early makes the next one fail.
  QStringList generated;
  // Searched in the whole script after its header, wherever the text may stand, so a short text
  // such as "[" forbids the character throughout.
  QStringList notGenerated;
  QStringList logged;
};

// The Errors the model check reports on a copy of the model.
QStringList CheckErrors(const TKORDataDictionary& dictionary) {
  // The check runs on a copy, which leaves the caller's dictionary and its message handler as they
  // were.
  TKORDataDictionary copy;
  copy.CopyFrom(dictionary);
  QStringList errors;
  // A message may come without an object; then the text stands alone instead of following a name.
  copy.SetOnMessage([&errors](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    if (kind == MessageKind::Error) errors.append((object ? object->GetName() + u' ' : QString()) + text);
  });
  copy.ModelCheck();
  return errors;
}

// Each case goes through import, generation and model check. What a target cannot hold must show
// up as a Warning or a note, so the three error lists have to be empty in all cases, even where
// something is lost.
TEST(FirebirdScriptKeepsTest, EachShapeIsKeptOrNamed) {
  // The outcome depends on the target as much as on the script. An exception is kept for firebird3
  // but only named for paradox7, which has no begin script. An identity column stays one on
  // firebird3, while interbase6 gets the generator GEN_G_ID and the trigger BI_G_ID. For MySQL,
  // BINARY becomes a collation of the character set in force: latin1_bin from the table's default,
  // utf8mb4_bin from the column's own. Table d states no character set, so BINARY is dropped with
  // a Warning.
  const TFirebirdCase cases[] = {
      {"an exception a procedure raises", "firebird3",
       "CREATE EXCEPTION E_BAD 'it''s bad';\n"
       "DECLARE EXTERNAL FUNCTION F_TWICE INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'twice' MODULE_NAME 'udf';\n"
       "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE P_CHECK (N INTEGER) AS\nBEGIN\n  IF (N < 0) THEN EXCEPTION E_BAD;\nEND^\n"
       "SET TERM ; ^\n"
       "CREATE OR ALTER EXCEPTION E_LATE 'late';\n",
       {"CREATE EXCEPTION E_BAD 'it''s bad';",
        "DECLARE EXTERNAL FUNCTION F_TWICE INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'twice' MODULE_NAME 'udf';",
        "CREATE OR ALTER EXCEPTION E_LATE 'late';", "CREATE TABLE \"T\"", "EXCEPTION E_BAD;"},
       {},
       {"Kept in the model's begin script, as the model has no object for it: CREATE EXCEPTION E_BAD"}},
      {"an exception on a target without a begin script", "paradox7",
       "CREATE EXCEPTION E_BAD 'bad';\nCREATE TABLE T (ID INTEGER);\n",
       {},
       {"E_BAD"},
       {"Warning : Statement not kept: the model has no object for it and the target no begin script: CREATE "
        "EXCEPTION"}},
      {"array columns", "firebird3",
       "CREATE DOMAIN D_ARR AS INTEGER[4];\n"
       "CREATE TABLE T (ID INTEGER NOT NULL, X VARCHAR(5)[3], Y INTEGER[1:4, 0:2], Z CHAR(2) [2]);\n",
       {"CREATE DOMAIN \"D_ARR\" AS INTEGER;", "\"X\" VARCHAR(5)", "\"Y\" INTEGER", "\"Z\" CHAR(2)"},
       {"VARCHAR(50)", "["},
       {"Warning : T.X : Array dimensions of column \"T.X\" not kept: [3]",
        "Warning : T.Y : Array dimensions of column \"T.Y\" not kept: [1:4, 0:2]",
        "Warning : T.Z : Array dimensions of column \"T.Z\" not kept: [2]",
        "Warning : D_ARR : Array dimensions of domain \"D_ARR\" not kept: [4]"}},
      {"global temporary tables", "firebird3",
       "CREATE GLOBAL TEMPORARY TABLE G1 (A INTEGER) ON COMMIT PRESERVE ROWS;\n"
       "CREATE GLOBAL TEMPORARY TABLE G2 (A INTEGER);\n"
       "CREATE TABLE T (A INTEGER);\n",
       {"CREATE GLOBAL TEMPORARY TABLE \"G1\" (\n  \"A\" INTEGER\n) ON COMMIT PRESERVE ROWS;",
        "CREATE GLOBAL TEMPORARY TABLE \"G2\" (\n  \"A\" INTEGER\n) ON COMMIT DELETE ROWS;",
        "CREATE TABLE \"T\" (\n  \"A\" INTEGER\n);"},
       {},
       {}},
      {"a global temporary table on a target without them", "sql92",
       "CREATE GLOBAL TEMPORARY TABLE G (A INTEGER) ON COMMIT PRESERVE ROWS;\n"
       "CREATE TEMPORARY TABLE S (A INTEGER);\n",
       {"CREATE TABLE \"G\""},
       {"ON COMMIT", "TEMPORARY", "TABLE S"},
       {"Warning : G : Table \"G\" is a global temporary table (ON COMMIT PRESERVE ROWS), which the target cannot "
        "create; it is kept as an ordinary table."}},
      {"indexes on an expression", "firebird3",
       "CREATE TABLE Q (ID INTEGER NOT NULL, NAME VARCHAR(20));\n"
       "CREATE INDEX Q1 ON Q COMPUTED BY (UPPER(NAME));\n"
       "CREATE UNIQUE DESCENDING INDEX Q2 ON Q COMPUTED (NAME || ')' || ID);\n"
       "CREATE ASC INDEX Q3 ON Q (NAME);\n",
       {"CREATE INDEX \"Q1\" ON \"Q\" COMPUTED BY (UPPER(NAME));",
        "CREATE UNIQUE DESCENDING INDEX \"Q2\" ON \"Q\" COMPUTED BY (NAME || ')' || ID);",
        "CREATE ASCENDING INDEX \"Q3\" ON \"Q\" (\"NAME\");"},
       {"()"},
       {}},
      {"an index on an expression where the target has none", "mysql5",
       "CREATE TABLE q (id INT NOT NULL, name VARCHAR(20));\nCREATE INDEX q1 ON q COMPUTED BY (UPPER(name));\n",
       {},
       {"q1", "()"},
       {"Warning : Index \"q1\" of table \"q\" not kept: it indexes the expression UPPER(name)"}},
      {"an identity column where the target fills it from a generator", "interbase6",
       "CREATE TABLE G (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, D DECIMAL(9,2), N NUMERIC(9,2), "
       "PRIMARY KEY (ID));\n",
       {"CREATE GENERATOR \"GEN_G_ID\";", "\"D\" DECIMAL(9,2)", "\"N\" NUMERIC(9,2)",
        "CREATE TRIGGER \"BI_G_ID\" FOR \"G\" ACTIVE BEFORE INSERT POSITION 0 AS",
        "IF (NEW.\"ID\" IS NULL) THEN NEW.\"ID\" = GEN_ID(\"GEN_G_ID\", 1);"},
       {"IDENTITY"},
       {"Identity column \"G.ID\" is filled by the generator \"GEN_G_ID\" and the trigger \"BI_G_ID\""}},
      {"an identity column where the target has them", "firebird3",
       "CREATE TABLE G (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, D DECIMAL(9,2), PRIMARY KEY (ID));\n",
       {"\"ID\" INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL", "\"D\" DECIMAL(9,2)"},
       {"GENERATOR", "TRIGGER"},
       {}},
      {"MySQL's BINARY on a column", "mysql5",
       "CREATE TABLE c (a VARCHAR(10) BINARY, b VARCHAR(10) CHARACTER SET utf8mb4 BINARY) DEFAULT CHARSET=latin1;\n"
       "CREATE TABLE d (a VARCHAR(10) BINARY);\n",
       {"`a` VARCHAR(10) COLLATE latin1_bin", "`b` VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"},
       {},
       {"Warning : d.a : BINARY of type \"VARCHAR\" not kept"}},
  };
  for (const TFirebirdCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScriptImport in = ImportScript(QString::fromUtf8(c.target), QString::fromUtf8(c.script));
    const ShippedTargets::TScripts out = ShippedTargets::GenerateScripts(*in.dictionary);
    // After the header, with LF line ends.
    const QString creation = QString(out.creation).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).section(
        QStringLiteral("*/"), 9);
    // Import log and generated script together, added to the failure messages so that a broken
    // case can be read without running it by hand.
    const std::string trace = in.Log() + "\n----\n" + creation.toStdString();
    EXPECT_EQ(in.Errors(), QStringList()) << trace;
    EXPECT_EQ(CheckErrors(*in.dictionary), QStringList()) << trace;
    EXPECT_EQ(out.errors, QStringList()) << trace;
    // Start of the next search. In the first case E_LATE comes last in the source, yet it must be
    // found before CREATE TABLE, because the begin script goes out ahead of the tables. The final
    // "EXCEPTION E_BAD;" can then match only after the table, in the procedure's body.
    qsizetype at = 0;
    for (const QString& text : c.generated) {
      const qsizetype found = creation.indexOf(text, at);
      EXPECT_GE(found, 0) << text.toStdString() << "\n" << trace;
      // A missing text leaves the position alone, so the texts after it are still searched from
      // the last match and one gap does not cause further failures.
      if (found >= 0) at = found + text.size();
    }
    for (const QString& text : c.notGenerated)
      EXPECT_FALSE(creation.contains(text)) << text.toStdString() << trace;
    // Log texts may appear in any order and as part of a longer line.
    for (const QString& text : c.logged)
      EXPECT_TRUE(std::any_of(in.lines.cbegin(), in.lines.cend(), [&](const QString& line) { return line.contains(text); }))
          << text.toStdString() << trace;
  }
}

// The model read back from its own script is the model it was: what the begin
// script keeps is not kept twice, and the options of a global temporary
// table and of an index on an expression read back as they were.
TEST(FirebirdScriptKeepsTest, AGeneratedScriptReadsBackTheSame) {
  // Holds one thing of each kind that has no plain place in the model: an exception, a temporary
  // table that keeps its rows, and a descending index on an expression.
  const TScriptImport first = ImportScript(
      QStringLiteral("firebird3"),
      QStringLiteral("CREATE EXCEPTION E_BAD 'bad';\n"
                     "CREATE GLOBAL TEMPORARY TABLE G (A INTEGER NOT NULL, B VARCHAR(10)) ON COMMIT PRESERVE ROWS;\n"
                     "CREATE DESCENDING INDEX G1 ON G COMPUTED BY (A + 1);\n"));
  const QString once = ShippedTargets::GenerateScripts(*first.dictionary).creation;
  // The second import reads the generated script, header and headings included, so those comments
  // must not disturb it or give a Warning.
  const TScriptImport second = ImportScript(QStringLiteral("firebird3"), once);
  const QString twice = ShippedTargets::GenerateScripts(*second.dictionary).creation;
  EXPECT_EQ(second.Warnings(), QStringList()) << second.Log();
  // Section 9 is what follows the ninth comment end, which leaves out the header with its nine
  // comment lines. Had the exception been kept twice, it would stand twice in the later script and
  // the two would differ.
  EXPECT_EQ(twice.section(QStringLiteral("*/"), 9), once.section(QStringLiteral("*/"), 9)) << once.toStdString();
  // The statement is stored with the placeholder in place of its semicolon, so the terminator is
  // filled in anew when a script is generated.
  EXPECT_EQ(first.dictionary->DDSETTINGS().GetValue(QStringLiteral("BeginDatabaseScript")),
            QStringLiteral("CREATE EXCEPTION E_BAD 'bad'%terminator%"));
  const TKOREntity* table = second.Table(QStringLiteral("G"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->TableOptions(), QStringLiteral("ON COMMIT PRESERVE ROWS"));
  // Asserted because GetItem(0) below needs an index to be there.
  ASSERT_EQ(table->Indexes().Count(), 1);
  const auto* index = static_cast<const TKORIndex*>(table->Indexes().GetItem(0));
  // The expression is kept as option text and the direction apart from it. The column list stays
  // empty, so the A inside the expression is plain text and not a link to the column.
  EXPECT_EQ(index->IndexOptions(), QStringLiteral("COMPUTED BY (A + 1)"));
  EXPECT_EQ(index->SortOption(), QStringLiteral("DESCENDING"));
  EXPECT_TRUE(index->AttributeIDs().isEmpty());
}

// A model moved from Firebird 3 to InterBase 6 keeps the identity flag of a
// column, which InterBase 6 cannot write without a generator: the check says so.
TEST(FirebirdScriptKeepsTest, AnIdentityColumnWithoutAGeneratorIsNamed) {
  const TScriptImport in = ImportScript(
      QStringLiteral("firebird3"), QStringLiteral("CREATE TABLE G (ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL);\n"));
  // The target changes after the import on purpose. Importing straight to interbase6 would have
  // made a generator and a trigger for the column, and there would be nothing to warn about.
  in.dictionary->SetTargetDBMS(QStringLiteral("interbase6"));
  QStringList warnings;
  in.dictionary->SetOnMessage([&warnings](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    // Messages without an object are passed over; the rest get the object's name in front, so the
    // expected text starts with the column name ID.
    if (kind == MessageKind::Warning && object) warnings.append(object->GetName() + u' ' + text);
  });
  in.dictionary->ModelCheck();
  EXPECT_TRUE(warnings.contains(QStringLiteral("ID Identity attribute has no sequence/generator to fill it and is "
                                               "created as an ordinary column; choose its sequence.")))
      << warnings.join(u'\n').toStdString();
}

}  // namespace
