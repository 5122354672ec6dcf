// Small scripts in the forms other tools and people write, imported on the
// shipped targets: what the model has a place for comes back as written, what
// it has none for is named in a Warning, and nothing is lost without a word.

#include "scriptimport.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zShippedTargetsFixture.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TestSupport::ImportScript;
using TestSupport::TScriptImport;

// The names come in the order GetPrimaryKeyAttributes delivers the key, not in table order, so
// comparing with a list also checks the key order. For a table declared a, b, c with PRIMARY KEY
// (b, a) the expected result is b, a.
QStringList KeyColumns(const TKOREntity& entity) {
  QList<TKORAttribute*> key;
  entity.GetPrimaryKeyAttributes(key);
  QStringList names;
  for (const TKORAttribute* attribute : std::as_const(key)) names.append(attribute->GetName());
  return names;
}

// Names follow the table's attribute list, so an equality check fixes the set of columns and their
// order, and a column added twice would show as a repeated name.
QStringList ColumnNames(const TKOREntity& entity) {
  QStringList names;
  for (const TKORNamedObject* column : entity.Attributes()) names.append(column->GetName());
  return names;
}

// A missing column gives the text "(no column)" instead of a null dereference, so the comparison
// in the calling check fails with a readable value and the remaining checks still run.
QString TypeText(const TScriptImport& in, const char* table, const char* column) {
  const TKORAttribute* attribute = in.Column(QString::fromUtf8(table), QString::fromUtf8(column));
  return attribute ? attribute->GetDataType().GetTypeText() : QStringLiteral("(no column)");
}

// Compares whole lines, not parts of them, so the expected text has to match the importer's
// wording exactly, prefix included.
bool HasLine(const TScriptImport& in, const QString& line) { return in.lines.contains(line); }

// One row of the table test below. The name is printed with each failure and also serves as a key:
// the loop recognises the one case that expects an error by it.
struct Case {
  const char* name;
  const char* target;
  const char* script;
  // Runs before the checks common to all cases. An ASSERT that fails in here leaves just this
  // function, so the loop still makes the common checks and goes on to the next case.
  std::function<void(const TScriptImport&)> check;
  // The exact number of warnings the import must give. A row that leaves it out demands none, so a
  // construct that newly starts to warn fails its case.
  int warnings = 0;
};

// Tables a and b and the index ix_b, whichever way the statements are closed.
void CheckGoScript(const TScriptImport& in) {
  // Both tables are dereferenced below, so the check stops here with the import log if either is
  // missing.
  ASSERT_TRUE(in.Table(QStringLiteral("a")) && in.Table(QStringLiteral("b"))) << in.Log();
  // Table a has no semicolon, so GO alone must end it; z, on the last line before GO, must come
  // through as a plain column.
  EXPECT_EQ(ColumnNames(*in.Table(QStringLiteral("a"))), QStringList({"x", "z"}));
  const TKOREntity& b = *in.Table(QStringLiteral("b"));
  ASSERT_EQ(b.Indexes().Count(), 1) << in.Log();
  EXPECT_EQ(b.GetIndex(0)->NameTemplate(), u"ix_b");
  // The lower-case go follows a semicolon here. Empty options show that neither it nor the text
  // after it was taken as a trailing clause of table b.
  EXPECT_EQ(b.TableOptions(), QString());
  TKORProcedure* procedure = in.dictionary->FindProcedure(QStringLiteral("p_all"));
  ASSERT_TRUE(procedure) << in.Log();
  // The semicolon inside the body must not end the procedure; the text up to the GO line belongs
  // to it.
  EXPECT_TRUE(procedure->Code().contains(QStringLiteral("SELECT y FROM b;"))) << procedure->Code().toStdString();
  // GO closes the procedure but is no part of its code.
  EXPECT_FALSE(procedure->Code().contains(QStringLiteral("GO"))) << procedure->Code().toStdString();
}

// Each statement meets GO in another form: with no semicolon before it, in lower case after a
// semicolon, after an indented line with trailing blanks, and after a body that has semicolons of
// its own.
const char* const kGoScript =
    "CREATE TABLE a (x INT NOT NULL,\n  z INT)\nGO\n"
    "CREATE TABLE b (y INT);\ngo\n"
    "  CREATE INDEX ix_b ON b (y)  \nGO\n"
    "CREATE PROCEDURE p_all AS\nBEGIN\n  SELECT y FROM b;\nEND\nGO\n";

TEST(SQLScriptCasesTest, ScriptsOfOtherToolsImportWhole) {
  const Case cases[] = {
      // A line holding only GO ends a statement on every target.
      {"GO on SQL Server", "mssqlserver2000", kGoScript, CheckGoScript},
      {"GO on MySQL", "mysql5", kGoScript, CheckGoScript},
      {"GO on SQL-92", "sql92", kGoScript, CheckGoScript},
      {"GO on InterBase", "interbase6", kGoScript, CheckGoScript},

      {"script as SQL Server's tools write it", "mssqlserver2000",
       "SET ANSI_NULLS ON\nGO\nSET QUOTED_IDENTIFIER ON\nGO\n"
       "CREATE TABLE [dbo].[orders](\n"
       "\t[id] [int] IDENTITY(1,1) NOT NULL,\n"
       "\t[customer_id] [int] NOT NULL,\n"
       "\t[note] [nvarchar](200) NULL,\n"
       " CONSTRAINT [PK_orders] PRIMARY KEY CLUSTERED \n(\n\t[customer_id] ASC,\n\t[id] ASC\n)"
       "WITH (PAD_INDEX = OFF, IGNORE_DUP_KEY = OFF) ON [PRIMARY]\n) ON [PRIMARY]\nGO\n"
       "ALTER TABLE [dbo].[orders] ADD  CONSTRAINT [DF_orders_note]  DEFAULT (N'none') FOR [note]\nGO\n"
       "CREATE NONCLUSTERED INDEX [ix_note] ON [dbo].[orders]\n(\n\t[note] ASC\n)\nGO\n",
       [](const TScriptImport& in) {
         ASSERT_TRUE(in.Table(QStringLiteral("orders"))) << in.Log();
         const TKOREntity& orders = *in.Table(QStringLiteral("orders"));
         EXPECT_EQ(ColumnNames(orders), QStringList({"id", "customer_id", "note"}));
         // The constraint lists customer_id before id while the table declares id first, so the
         // key must follow the constraint.
         EXPECT_EQ(KeyColumns(orders), QStringList({"customer_id", "id"}));
         EXPECT_EQ(orders.PKConstraint().NameTemplate(), u"PK_orders");
         EXPECT_TRUE(in.Column(QStringLiteral("orders"), QStringLiteral("id"))->GetDataType().AutoNumber());
         // Written back as it stands: an expression of the model.
         EXPECT_EQ(in.Column(QStringLiteral("orders"), QStringLiteral("note"))->GetDefaultValue(), u"[N'none']");
         // The clustered primary key must not count as an index of its own; ix_note is the one
         // expected. The row allows no warnings, so the SET lines, the WITH options and ON
         // [PRIMARY] have to pass without one.
         ASSERT_EQ(orders.Indexes().Count(), 1) << in.Log();
         EXPECT_EQ(orders.GetIndex(0)->NameTemplate(), u"ix_note");
       }},

      {"ALTER TABLE adds columns and names what it does not read", "mysql5",
       "CREATE TABLE t (a INT NOT NULL);\n"
       "ALTER TABLE t ADD COLUMN d VARCHAR(10) DEFAULT NULL;\n"
       "ALTER TABLE t ADD e INT NOT NULL DEFAULT 5, ADD CONSTRAINT u_e UNIQUE (e), DROP COLUMN old_c;\n"
       "ALTER TABLE t ADD (f CHAR(2), g DATE);\n"
       "ALTER TABLE t MODIFY a BIGINT;\n",
       [](const TScriptImport& in) {
         ASSERT_TRUE(in.Table(QStringLiteral("t"))) << in.Log();
         const TKOREntity& t = *in.Table(QStringLiteral("t"));
         // Covers ADD COLUMN, plain ADD and ADD with a list in parentheses; the new columns are
         // appended in script order after a.
         EXPECT_EQ(ColumnNames(t), QStringList({"a", "d", "e", "f", "g"}));
         EXPECT_EQ(TypeText(in, "t", "d"), u"VARCHAR(10)");
         // DEFAULT NULL reads as no default at all, whereas DEFAULT 5 on column e is kept as text.
         EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("d"))->GetDefaultValue(), QString());
         EXPECT_TRUE(in.Column(QStringLiteral("t"), QStringLiteral("e"))->IsNotNull());
         EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("e"))->GetDefaultValue(), u"5");
         EXPECT_EQ(TypeText(in, "t", "f"), u"CHAR(2)");
         ASSERT_EQ(t.TableConstraints().Count(), 1);
         EXPECT_EQ(t.TableConstraints().GetItem(0)->NameTemplate(), u"u_e");
         // A clause that is not read costs just itself: e and u_e from the same statement are in
         // the model. These lines carry no Warning prefix, and the row expects zero warnings, so
         // they are looked up among all lines.
         EXPECT_TRUE(HasLine(in, QStringLiteral("t : ALTER TABLE clause not read: DROP COLUMN old_c"))) << in.Log();
         EXPECT_TRUE(HasLine(in, QStringLiteral("t : ALTER TABLE clause not read: MODIFY a BIGINT"))) << in.Log();
       }},
      {"ALTER TABLE adding a column twice", "mysql5",
       "CREATE TABLE t (a INT);\nALTER TABLE t ADD a VARCHAR(5);\n",
       [](const TScriptImport& in) {
         EXPECT_EQ(ColumnNames(*in.Table(QStringLiteral("t"))), QStringList({"a"}));
         // The first definition stands: a stays INT although the second one says VARCHAR(5).
         EXPECT_EQ(TypeText(in, "t", "a"), u"INT");
         EXPECT_EQ(in.Errors(),
                   QStringList({"Error : t : Column \"a\" is added a second time; the second definition is passed over."}));
       }},

      {"DROP ... IF EXISTS before the code object in a DELIMITER block", "mysql5",
       "CREATE TABLE t (a INT);\n"
       "DELIMITER $$\n"
       "DROP PROCEDURE IF EXISTS p1;\n"
       "CREATE PROCEDURE p1() BEGIN SELECT 1; END$$\n"
       "DROP TRIGGER IF EXISTS t1;\n"
       "CREATE TRIGGER t1 BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.a = 1; END$$\n"
       "DELIMITER ;\n"
       "CREATE TABLE u (b INT);\n",
       [](const TScriptImport& in) {
         TKORProcedure* p1 = in.dictionary->FindProcedure(QStringLiteral("p1"));
         ASSERT_TRUE(p1) << in.Log();
         // The DROP ends with a semicolon while the delimiter is $$, so DROP and CREATE reach the
         // importer before the same $$. The procedure must still be found and its body kept whole.
         EXPECT_TRUE(p1->Code().contains(QStringLiteral("BEGIN SELECT 1; END"))) << p1->Code().toStdString();
         EXPECT_FALSE(p1->Code().contains(QStringLiteral("DROP")));
         const TKOREntity& t = *in.Table(QStringLiteral("t"));
         ASSERT_EQ(t.Triggers().Count(), 1) << in.Log();
         EXPECT_EQ(t.Triggers().GetItem(0)->GetName(), u"t1");
         // Table u comes after the delimiter is set back, so finding it shows that plain
         // semicolons end statements again.
         EXPECT_TRUE(in.Table(QStringLiteral("u")));
       }},
      {"DROP before the code object between SET TERM lines", "interbase6",
       "CREATE TABLE t (a INTEGER);\n"
       "SET TERM ^ ;\n"
       "DROP PROCEDURE p1;\n"
       "CREATE PROCEDURE p1 AS BEGIN EXIT; END^\n"
       "SET TERM ; ^\n",
       [](const TScriptImport& in) { EXPECT_TRUE(in.dictionary->FindProcedure(QStringLiteral("p1"))) << in.Log(); }},

      {"key columns in the order written", "mysql5",
       "CREATE TABLE t (a INT NOT NULL, b INT NOT NULL, c INT NOT NULL, PRIMARY KEY (b, a));\n"
       "CREATE TABLE u (a INT NOT NULL, b INT NOT NULL, c INT NOT NULL);\n"
       "ALTER TABLE u ADD CONSTRAINT pk_u PRIMARY KEY (c, a, b);\n",
       [](const TScriptImport& in) {
         // Covers both ways to declare a key, inside CREATE TABLE and by a later ALTER TABLE, with
         // orders that differ from the column order.
         EXPECT_EQ(KeyColumns(*in.Table(QStringLiteral("t"))), QStringList({"b", "a"}));
         EXPECT_EQ(KeyColumns(*in.Table(QStringLiteral("u"))), QStringList({"c", "a", "b"}));
       }},

      {"Firebird computed columns, bare CHAR, blob sub types, ALTER TRIGGER", "interbase6",
       "CREATE TABLE t (a VARCHAR(10), b VARCHAR(10) CHARACTER SET UTF8,\n"
       "  c COMPUTED BY (a || ' ' || (b)),\n"
       "  d CHAR, e BLOB(80,1), f BLOB SUB_TYPE 1 SEGMENT SIZE 100, g BLOB SUB_TYPE 0,\n"
       "  h BLOB SUB_TYPE TEXT SEGMENT SIZE 80, k VARCHAR(20) COMPUTED BY (a));\n"
       "SET TERM ^ ;\n"
       "CREATE TRIGGER x FOR t ACTIVE BEFORE INSERT AS BEGIN NEW.a = 'x'; END^\n"
       "SET TERM ; ^\n"
       "ALTER TRIGGER x INACTIVE;\n",
       [](const TScriptImport& in) {
         EXPECT_EQ(TypeText(in, "t", "b"), u"VARCHAR(10) CHARACTER SET UTF8");
         // The expression holds parentheses of its own, so it must be read to the matching bracket
         // and not to the first closing one.
         EXPECT_EQ(TypeText(in, "t", "c"), u"COMPUTED BY (a || ' ' || (b))");
         EXPECT_EQ(TypeText(in, "t", "d"), u"CHAR(1)");
         // In the short form BLOB(80,1) the first number is the segment size and the second the
         // sub type, so it comes back the same as the long form of column h.
         EXPECT_EQ(TypeText(in, "t", "e"), u"BLOB SUB_TYPE TEXT SEGMENT SIZE 80");
         EXPECT_EQ(TypeText(in, "t", "f"), u"BLOB SUB_TYPE TEXT SEGMENT SIZE 100");
         EXPECT_EQ(TypeText(in, "t", "g"), u"BLOB SUB_TYPE 0");
         EXPECT_EQ(TypeText(in, "t", "h"), u"BLOB SUB_TYPE TEXT SEGMENT SIZE 80");
         // The declared VARCHAR(20) gives way to the expression, which is why k gets a warning; c
         // declares no type and gets none.
         EXPECT_EQ(TypeText(in, "t", "k"), u"COMPUTED BY (a)");
         // ALTER TRIGGER must not add a second trigger; its INACTIVE is reported below instead.
         EXPECT_EQ(in.Table(QStringLiteral("t"))->Triggers().Count(), 1);
         EXPECT_EQ(in.Warnings(),
                   QStringList({"Warning : t.k : Data type \"VARCHAR\" of a computed column not kept: the server "
                                "derives it from the expression.",
                                "Warning : ALTER TRIGGER \"x\" not kept: INACTIVE"}));
       },
       2},
      {"computed column on a target without them", "sql92", "CREATE TABLE t (a INTEGER, c COMPUTED BY (a + 1));\n",
       [](const TScriptImport& in) {
         // One column gives two warnings: first the expression is dropped, then the type left
         // without it is replaced by the fallback VARCHAR(50).
         EXPECT_EQ(TypeText(in, "t", "c"), u"VARCHAR(50)");
         EXPECT_EQ(in.Warnings(),
                   QStringList({"Warning : t.c : COMPUTED BY (a + 1) not kept: the target has no computed columns.",
                                "Warning : t.c : Data type \"COMPUTED BY\" not kept: the target has no such type; "
                                "\"VARCHAR(50)\" is used."}));
       },
       2},

      {"types the target does not know", "sql92",
       "CREATE TABLE t (a TEXT, b SERIAL, c INET, d BIGINT, e BLOB, f VARCHAR, g CHAR(3));\n",
       [](const TScriptImport& in) {
         EXPECT_EQ(TypeText(in, "t", "a"), u"VARCHAR(50)");
         EXPECT_EQ(TypeText(in, "t", "b"), u"INTEGER");
         EXPECT_EQ(TypeText(in, "t", "c"), u"VARCHAR(50)");
         EXPECT_EQ(TypeText(in, "t", "d"), u"INTEGER");
         EXPECT_EQ(TypeText(in, "t", "e"), u"VARCHAR(50)");
         // VARCHAR is known to the target and merely lacks a length, so it gets 50 without a
         // warning. That is why seven columns give five warnings.
         EXPECT_EQ(TypeText(in, "t", "f"), u"VARCHAR(50)");
         EXPECT_EQ(TypeText(in, "t", "g"), u"CHAR(3)");
         const QStringList warnings = in.Warnings();
         // Must be an ASSERT, because first() and at() below need the entries to exist.
         ASSERT_EQ(warnings.size(), 5) << in.Log();
         EXPECT_EQ(warnings.first(),
                   u"Warning : t.a : Data type \"TEXT\" not kept: the target has no such type; \"VARCHAR(50)\" is used.");
         int i = 0;
         // The types stand in column order, so this also checks that warnings come in the order of
         // the script.
         for (const char* type : {"TEXT", "SERIAL", "INET", "BIGINT", "BLOB"})
           EXPECT_TRUE(warnings.at(i++).contains(QStringLiteral("Data type \"%1\" not kept").arg(QLatin1StringView(type))));
       },
       5},
      {"SERIAL on a target with autonumber columns", "interbase6", "CREATE TABLE t (b SERIAL, c BIGSERIAL);\n",
       [](const TScriptImport& in) {
         for (const char* column : {"b", "c"}) {
           const TKORDataType& type = in.Column(QStringLiteral("t"), QString::fromUtf8(column))->GetDataType();
           // SERIAL and BIGSERIAL both become INTEGER with autonumber on; the replaced type names
           // account for the two warnings of this row.
           EXPECT_EQ(type.ListName(), u"INTEGER") << column;
           EXPECT_TRUE(type.AutoNumber()) << column;
         }
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TScriptImport in = ImportScript(QString::fromUtf8(c.target), QString::fromUtf8(c.script));
    EXPECT_EQ(in.dictionary->DatabaseSettings().LoadMessages(), QStringList());
    c.check(in);
    // The std::string makes this a comparison of text rather than of pointers. Renaming that case
    // means changing the name here too; its own check compares the error it expects.
    if (c.name != std::string("ALTER TABLE adding a column twice")) {
      EXPECT_EQ(in.Errors(), QStringList()) << in.Log();
    }
    EXPECT_EQ(in.Warnings().size(), c.warnings) << in.Log();
  }
}

// A model imported from a script in another dialect generates every column
// with a type the target knows.
TEST(SQLScriptCasesTest, ForeignTypesAreGeneratedWithTheTargetsTypes) {
  const TScriptImport in = ImportScript(
      QStringLiteral("sql92"),
      QStringLiteral("CREATE TABLE t (id SERIAL PRIMARY KEY, a TEXT, c INET, d BIGINT NOT NULL, e BLOB, f CHAR);\n"));
  const ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(*in.dictionary);
  EXPECT_EQ(scripts.errors, QStringList());
  const QString script = scripts.creation;
  // The comma after each type shows that nothing else was written behind it. ID is NOT NULL
  // through PRIMARY KEY alone, and the bare CHAR of f is written as CHAR(1).
  for (const char* column : {"\"ID\" INTEGER NOT NULL,", "\"A\" VARCHAR(50),", "\"C\" VARCHAR(50),",
                             "\"D\" INTEGER NOT NULL,", "\"E\" VARCHAR(50),", "\"F\" CHAR(1),"})
    EXPECT_TRUE(script.contains(QLatin1StringView(column))) << column << "\n" << script.toStdString();

  // A model whose types were set by hand, or kept from another target, the
  // same: the generation copy writes the nearest type.
  TKORDataDictionary model;
  model.SetTargetDBMS(QStringLiteral("sql92"));
  auto* table = model.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("T"));
  for (const char* type : {"INET", "SERIAL"}) {
    auto* column = table->AddChild<TKORAttribute>();
    column->SetName(QLatin1StringView(type) + QStringLiteral("_C"));
    // Sets the type name directly, without the importer, so the replacement has to happen during
    // generation.
    column->GetDataType().SetTypeName(QLatin1StringView(type));
  }
  const QString generated = ShippedTargets::GenerateScripts(model).creation;
  EXPECT_TRUE(generated.contains(QStringLiteral("\"INET_C\" VARCHAR(50),"))) << generated.toStdString();
  // No comma is expected here, since SERIAL_C is the last column added.
  EXPECT_TRUE(generated.contains(QStringLiteral("\"SERIAL_C\" INTEGER"))) << generated.toStdString();
  EXPECT_EQ(table->GetAttribute(0)->GetDataType().ListName(), u"INET") << "the model itself is left alone";
}

}  // namespace
