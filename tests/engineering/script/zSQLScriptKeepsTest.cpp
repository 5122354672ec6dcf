// What scripts of other tools hold and the model cannot lose without a word:
// each script is imported and generated again on its target; what it held is
// in the generated script, or a Warning names it, and no statement the
// server would refuse is written in its place.

#include "scriptimport.h"
#include "zShippedTargetsFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::ImportScript;
using TestSupport::TScriptImport;

// One row of the table below. The test imports the script on the target, generates a creation
// script from the dictionary that results, and searches it for these texts. They are plain,
// case-sensitive substrings, so quotes, spaces and case must be exactly what the generator writes.
// An empty list checks nothing: a case without warnings does not claim that none was raised.
struct TKeepCase {
  // All cases share one test, so this is what tells them apart in a failure message.
  const char* name;
  // The target also decides how the expected texts are quoted: backquotes for mysql5, brackets for
  // mssqlserver2000, double quotes for sql92 and firebird3. On sql92 the generated names are in
  // upper case too, so k1 is expected as "K1", while the Warning still names it "k1" as the script
  // did.
  const char* target;
  const char* script;
  // Each text must occur somewhere; their order and how often they occur are not checked.
  QStringList generated;     // texts the generated script holds
  // A short text forbids a whole kind of mistake: "()" finds an index written with no columns
  // left, "q1" finds the name in whatever statement it appears.
  QStringList notGenerated;  // texts it must not hold
  // One Warning may satisfy several texts, and a Warning that matches none of them does not fail
  // the case.
  QStringList warnings;      // texts some Warning holds
};

TEST(SQLScriptKeepsTest, EachPointIsKeptOrNamed) {
  // Each script stands alone, so cases can be added or moved freely. Where a part is lost, the
  // rest must still come through: q1 on LOWER(name) goes with a Warning, q2 stays. The unnamed
  // MySQL indexes show how names are made from the first column: INDEX (o) becomes o, KEY (o,
  // u(5)) finds that name taken and becomes o_2, and UNIQUE (u(255), o) becomes u.
  const TKeepCase cases[] = {
      {"an index on an expression", "mysql5",
       "CREATE TABLE q (id INT NOT NULL, name VARCHAR(20), PRIMARY KEY (id));\n"
       "CREATE UNIQUE INDEX q1 ON q (LOWER(name));\nCREATE INDEX q2 ON q (name DESC);\n",
       {"INDEX `q2` ON `q` (`name` DESC)"},
       {"q1", "()"},
       {"Index \"q1\" of table \"q\" not kept: it indexes the expression LOWER(name)"}},
      {"SQL Server's list of added constraints", "mssqlserver2000",
       "CREATE TABLE [t] ([a] int NOT NULL, [b] varchar(10) NULL)\nGO\n"
       "ALTER TABLE [t] WITH NOCHECK ADD CONSTRAINT [DF_t_b] DEFAULT ('') FOR [b], "
       "CONSTRAINT [PK_t] PRIMARY KEY NONCLUSTERED ([a])\nGO\n",
       {"PK_t", "PRIMARY KEY"},
       {},
       {}},
      {"an index and a key by prefix", "mysql5",
       "CREATE TABLE k (id INT NOT NULL, b VARCHAR(1000), c VARCHAR(1000), PRIMARY KEY (id, c(20)), "
       "KEY k1 (id, b(40)), KEY k2 (b), UNIQUE KEY u_s (c(20)));\n",
       {"PRIMARY KEY (`id`, `c`(20))", "INDEX `k1` ON `k` (`id`,`b`(40))", "UNIQUE INDEX `u_s` ON `k` (`c`(20))",
        "INDEX `k2` ON `k` (`b`)"},
       {},
       {}},
      {"a prefix where the target has none", "sql92",
       "CREATE TABLE k (id INT NOT NULL, c VARCHAR(1000), PRIMARY KEY (id, c(20)), KEY k1 (id, c(40)));\n",
       {"PRIMARY KEY (\"ID\", \"C\")", "INDEX \"K1\" ON \"K\" (\"ID\",\"C\")"},
       {"(20)", "(40)"},
       {"The primary key of table \"k\" indexes columns by prefix (c(20)); the target keys whole columns",
        "Index \"k1\" of table \"k\" indexes columns by prefix (c(40)); the target indexes whole columns."}},
      {"MySQL's unique constraint by prefix, unnamed indexes", "mysql5",
       "CREATE TABLE f (u TEXT NOT NULL, o INT, INDEX (o), KEY (o, u(5)), UNIQUE (u(255), o));\n",
       {"INDEX `o` ON `f` (`o`)", "INDEX `o_2` ON `f` (`o`,`u`(5))", "UNIQUE INDEX `u` ON `f` (`u`(255),`o`)"},
       {"IDX_"},
       {}},
      {"columns of mixed directions", "mysql5",
       "CREATE TABLE m (a INT, b INT, c INT);\nCREATE INDEX m1 ON m (a, b DESC);\n"
       "CREATE INDEX m2 ON m (a ASC, c DESC);\nCREATE INDEX m3 ON m (b DESC, c DESC);\n",
       {"INDEX `m1` ON `m` (`a`,`b` DESC)", "INDEX `m2` ON `m` (`a` ASC,`c` DESC)",
        "INDEX `m3` ON `m` (`b` DESC,`c` DESC)"},
       {"`a` DESC"},
       {}},
      {"columns of mixed directions where the target has one for the index", "firebird3",
       "CREATE TABLE M (A INTEGER, B INTEGER);\nCREATE INDEX M1 ON M (A, B DESC);\n",
       {"INDEX \"M1\" ON \"M\""},
       {},
       {"Column directions of index \"M1\" of table \"M\" not kept: the target indexes all columns in one "
        "direction: A, B DESC"}},
      {"ON UPDATE", "mysql5",
       "CREATE TABLE t (u TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
       "v DATETIME(3) NULL ON UPDATE CURRENT_TIMESTAMP(3), p INT REFERENCES t2 (id) ON UPDATE CASCADE);\n"
       "CREATE TABLE t2 (id INT NOT NULL PRIMARY KEY);\n",
       {"`u` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP",
        "`v` DATETIME(3) ON UPDATE CURRENT_TIMESTAMP(3)", "ON UPDATE CASCADE"},
       {"`p` INT ON UPDATE"},
       {}},
      {"ON UPDATE where the target has none", "sql92",
       "CREATE TABLE t (u TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP);\n",
       {"DEFAULT CURRENT_TIMESTAMP"},
       {"ON UPDATE"},
       {"ON UPDATE of column \"t.u\" not kept: CURRENT_TIMESTAMP"}},
      {"an operator class", "sql92",
       "CREATE TABLE r (d VARCHAR(10), o VARCHAR(10));\nCREATE INDEX ro ON r (d, o text_pattern_ops);\n",
       {"INDEX \"RO\" ON \"R\" (\"D\",\"O\")"},
       {"text_pattern_ops"},
       {"Operator classes of index \"ro\" of table \"r\" not kept: o text_pattern_ops"}},
      {"SQL Server's clustered keys and indexes", "mssqlserver2000",
       "CREATE TABLE [dbo].[p] ([id] [int] NOT NULL, [n] [varchar] (10) NULL,\n"
       " CONSTRAINT [p_PK] PRIMARY KEY NONCLUSTERED ([id] ASC) WITH (PAD_INDEX = OFF))\nGO\n"
       "CREATE UNIQUE CLUSTERED INDEX [p_n] ON [p] (n)\nGO\n"
       "CREATE TABLE [dbo].[c] ([pid] [int] NOT NULL)\nGO\n"
       "ALTER TABLE [dbo].[c] WITH CHECK ADD CONSTRAINT [c_fk] FOREIGN KEY([pid])\nREFERENCES [dbo].[p] ([id])\nGO\n",
       {"CONSTRAINT [p_PK] PRIMARY KEY NONCLUSTERED ([id]) WITH (PAD_INDEX = OFF)",
        "CREATE UNIQUE CLUSTERED INDEX [p_n] ON [p] ([n])", "REFERENCES [p] ([id])"},
       {},
       {}},
      {"SQL Server's clustered key where the target has none", "mysql5",
       "CREATE TABLE p (id INT NOT NULL, CONSTRAINT p_PK PRIMARY KEY CLUSTERED (id));\n",
       {"PRIMARY KEY (`id`)"},
       {"CLUSTERED"},
       {"The primary key of table \"p\" is CLUSTERED, which the target cannot write"}},
      {"numeric defaults", "mysql5",
       "CREATE TABLE d (t TIMESTAMP NOT NULL DEFAULT 0, i INT DEFAULT '0', s VARCHAR(5) DEFAULT '0', n INT "
       "DEFAULT 0, z CHAR(2) DEFAULT '00');\n",
       {"`t` TIMESTAMP NOT NULL DEFAULT 0", "`n` INT DEFAULT 0", "`s` VARCHAR(5) DEFAULT '0'", "DEFAULT '00'"},
       {"'0'0", "''0''"},
       {}},
      {"an identity column", "firebird3",
       "CREATE TABLE g (id INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, n INTEGER DEFAULT 5, "
       "PRIMARY KEY (id));\n",
       {"GENERATED BY DEFAULT AS IDENTITY", "DEFAULT 5"},
       {"IDENTITY DEFAULT", "DEFAULT AS NOT NULL"},
       {}},
      {"collations and BINARY", "mysql5",
       "CREATE TABLE c (a VARCHAR(10) COLLATE utf8mb4_bin, b VARCHAR(10) CHARACTER SET latin1 BINARY, "
       "d VARCHAR(10) BINARY);\n",
       {"COLLATE utf8mb4_bin", "COLLATE latin1_bin"},
       {},
       {"BINARY of type \"VARCHAR\" not kept"}},
      {"a Firebird collation", "firebird3",
       "CREATE TABLE f (a VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);\n",
       {"COLLATE UNICODE_CI"},
       {},
       {}},
  };
  for (const TKeepCase& c : cases) {
    // The expectations below do not stop the loop, so several cases can fail in one run; the trace
    // lasts until the end of this pass.
    SCOPED_TRACE(c.name);
    const TScriptImport in = ImportScript(QString::fromUtf8(c.target), QString::fromUtf8(c.script));
    // Works on the dictionary the import filled, so a text lost by either the import or the
    // generator is missed below.
    const ShippedTargets::TScripts out = ShippedTargets::GenerateScripts(*in.dictionary);
    // Put together before the checks, so that each failure shows the import's log beside the
    // script that came of it.
    const std::string trace = in.Log() + "\n----\n" + out.creation.toStdString();
    // A part that was dropped is a Warning and not an Error, so it passes here and has to be
    // matched by the case's warnings.
    EXPECT_TRUE(in.Errors().isEmpty()) << trace;
    EXPECT_TRUE(out.errors.isEmpty()) << trace;
    for (const QString& text : c.generated) EXPECT_TRUE(out.creation.contains(text)) << text.toStdString() << trace;
    // These checks would also pass on an empty script; it is the texts in generated that prove
    // something was written.
    for (const QString& text : c.notGenerated)
      EXPECT_FALSE(out.creation.contains(text)) << text.toStdString() << trace;
    for (const QString& text : c.warnings) {
      // Kept in a local because both iterators must come from the same list.
      const QStringList warnings = in.Warnings();
      EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString& w) { return w.contains(text); }))
          << text.toStdString() << trace;
    }
  }
}

// Our own Firebird script reads back as it was written.
TEST(SQLScriptKeepsTest, AFirebirdIdentityColumnSurvivesTwoRoundTrips) {
  // The first pass starts from a handwritten script, the second from the generator's own output,
  // so the importer also has to understand what the generator writes.
  const TScriptImport first = ImportScript(
      QStringLiteral("firebird3"),
      QStringLiteral("CREATE TABLE g (id INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, PRIMARY KEY (id));\n"));
  const QString once = ShippedTargets::GenerateScripts(*first.dictionary).creation;
  const TScriptImport second = ImportScript(QStringLiteral("firebird3"), once);
  const QString twice = ShippedTargets::GenerateScripts(*second.dictionary).creation;
  // Comparing the two scripts is not enough: had the first pass already lost the identity clause,
  // the second would have nothing more to lose and both would be equal.
  EXPECT_TRUE(once.contains(QStringLiteral("GENERATED BY DEFAULT AS IDENTITY"))) << once.toStdString();
  // Section 1 onwards is all that follows the first CREATE TABLE, so whatever stands before it in
  // either script is left out of the comparison.
  EXPECT_EQ(twice.section(QStringLiteral("CREATE TABLE"), 1), once.section(QStringLiteral("CREATE TABLE"), 1));
}

}  // namespace
