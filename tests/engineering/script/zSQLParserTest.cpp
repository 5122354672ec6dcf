// The SQL script importer on scripts written here: tables, columns, types,
// defaults, keys, constraints, relationships, indexes, domains, views,
// sequences, descriptions, triggers and procedures, and bad input.

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSQLParser.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using TestSupport::TFixtureTarget;

namespace {

// What one import leaves behind: the filled dictionary and a copy of the parser's log. The
// dictionary is owned here, so every entity, column or relationship pointer a test takes from it
// is valid only as long as this object lives.
struct TImported {
  std::unique_ptr<TKORDataDictionary> dictionary;
  QStringList lines;

  TKOREntity* Table(const QString& name) const { return dictionary->FindEntity(name); }
  // Gives null when the table is missing, when it has no such column, and when the object found is
  // not a TKORAttribute. Tests that want a clear failure therefore assert on the result before
  // using it.
  TKORAttribute* Column(const QString& table, const QString& column) const {
    TKOREntity* entity = Table(table);
    return entity ? dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(column)) : nullptr;
  }
  // The element type of the list selects what GetObjectsOfClass collects. Tests read the result by
  // position, so they depend on relationships coming in the order the script defines them.
  QList<TKORRelationship*> Relationships() const {
    QList<TKORRelationship*> list;
    dictionary->GetObjectsOfClass(list);
    return list;
  }
  bool HasLine(const QString& line) const { return lines.contains(line); }
  // Counts lines by their prefix, so a line that mentions an error further in, after an object's
  // name for example, does not count.
  int Errors() const {
    int count = 0;
    for (const QString& line : lines)
      if (line.startsWith(QLatin1StringView("Error : "))) ++count;
    return count;
  }
};

// The log as one text for gtest's failure messages, converted to std::string because gtest can
// stream that.
std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// Shared ground for the importer tests: most call Read with a script and examine the dictionary
// and log it returns. Tests that need a listener, a file, another target or the parser's own
// tables build a TKORSQLParser themselves.
class SQLParserTest : public ::testing::Test {
protected:
  // The script read into a new dictionary of the fixture target, whose
  // TERMINATOR may be replaced first.
  TImported Read(const QString& script, const QString& terminator = QString()) {
    TImported result;
    // The target must be chosen before the terminator is replaced and before the parser runs,
    // since types and settings are those of the target DBMS.
    result.dictionary = std::make_unique<TKORDataDictionary>();
    result.dictionary->SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
    // Tests for null, not for empty: the default argument is a null QString and leaves the
    // target's own terminator in place, while an empty but non-null text would be stored as the
    // terminator.
    if (!terminator.isNull()) result.dictionary->DatabaseSettings().TERMINATOR = terminator;
    TKORSQLParser parser;
    parser.SetDictionary(result.dictionary.get());
    // Script gives a modifiable reference to the lines. Splitting at the line feed takes it out of
    // them, so each entry is one line without its end, just as a loaded file would give.
    parser.Script() = script.split(u'\n');
    // Prepare has to come between setting the script and Parse; it sets up the text and the string
    // table that Parse works from.
    parser.Prepare();
    parser.Parse();
    // The log is copied out because the parser ends with this function, while the dictionary moves
    // on to the caller.
    result.lines = parser.Lines();
    return result;
  }

  // gtest builds a new fixture object for each test, so this target is set up before the body runs
  // and before Read selects it by kId.
  TFixtureTarget m_target;
};

TEST_F(SQLParserTest, ReadsATableWithColumnsTypesDefaultsAndKey) {
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE orders (id INTEGER NOT NULL, note VARCHAR(40) DEFAULT 'x', amount NUMERIC(10,2),\n"
      "  ratio double precision, PRIMARY KEY (id)) ;"));
  TKOREntity* orders = in.Table(QStringLiteral("orders"));
  // ASSERT leaves the test at once, so the pointers below are not used when null; EXPECT would
  // record the failure and go on.
  ASSERT_TRUE(orders);
  TKORAttribute* id = in.Column(QStringLiteral("orders"), QStringLiteral("id"));
  TKORAttribute* note = in.Column(QStringLiteral("orders"), QStringLiteral("note"));
  TKORAttribute* amount = in.Column(QStringLiteral("orders"), QStringLiteral("amount"));
  TKORAttribute* ratio = in.Column(QStringLiteral("orders"), QStringLiteral("ratio"));
  ASSERT_TRUE(id && note && amount && ratio);
  EXPECT_EQ(id->GetDataType().ListName(), u"INTEGER");
  EXPECT_TRUE(id->IsNotNull());
  EXPECT_TRUE(id->IsPrimaryKey());
  EXPECT_EQ(note->GetDataType().ListName(), u"VARCHAR");
  // Length is compared as text because it may hold a word such as MAX; Precision is a plain
  // number.
  EXPECT_EQ(note->GetDataType().Length(), u"40");
  EXPECT_EQ(note->GetDefaultValue(), u"'x'");
  EXPECT_FALSE(note->IsNotNull());
  EXPECT_EQ(amount->GetDataType().ListName(), u"DECIMAL");  // NUMERIC is its synonym
  EXPECT_EQ(amount->GetDataType().Length(), u"10");
  EXPECT_EQ(amount->GetDataType().Precision(), 2);
  EXPECT_EQ(ratio->GetDataType().ListName(), u"DOUBLE PRECISION");
  EXPECT_TRUE(in.HasLine(QStringLiteral("orders : Adding table \"orders\".")));
  EXPECT_EQ(in.Errors(), 0) << in.lines.join(u'\n').toStdString();
}

TEST_F(SQLParserTest, ColumnEdgeCases) {
  // One column definition and what the importer should make of it. A type written without a length
  // is expected to report "0", and a missing precision 0; an empty defaultValue means the column
  // has no default.
  struct Case {
    const char* name;
    const char* column;  // the definition of column c in table t
    const char* typeName;
    const char* length;
    int precision;
    bool notNull;
    const char* defaultValue;
  };
  // The defaults show three forms. A plain value loses its outer parentheses, so ((12)) gives 12.
  // A function or keyword comes back in brackets, as in [getdate()], which marks it as an
  // expression. DEFAULT NULL gives empty text, but a bare DEFAULT at the end gives the two quotes
  // of an empty literal, so those two cases must not be mixed up.
  const Case cases[] = {
      {"precision not a number", "c NUMERIC(10,x)", "DECIMAL", "10", 0, false, ""},
      {"length MAX stays", "c VARCHAR(MAX)", "VARCHAR", "MAX", 0, false, ""},
      {"default in parentheses keeps its value", "c INTEGER DEFAULT (0)", "INTEGER", "0", 0, false, "0"},
      {"doubled parentheses", "c INTEGER DEFAULT ((12))", "INTEGER", "0", 0, false, "12"},
      {"function default is an expression", "c TIMESTAMP DEFAULT getdate()", "TIMESTAMP", "0", 0, false,
       "[getdate()]"},
      {"keyword default is an expression", "c TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL", "TIMESTAMP", "0", 0, true,
       "[CURRENT_TIMESTAMP]"},
      {"DEFAULT NULL is no default", "c VARCHAR(5) DEFAULT NULL", "VARCHAR", "5", 0, false, ""},
      {"DEFAULT as the last word", "c INTEGER DEFAULT", "INTEGER", "0", 0, false, "''"},
      {"doubled quote kept", "c VARCHAR(9) DEFAULT 'it''s'", "VARCHAR", "9", 0, false, "'it''s'"},
      {"negative number", "c INTEGER DEFAULT -1", "INTEGER", "0", 0, false, "-1"},
      {"NOT NULL after DEFAULT NULL", "c INTEGER DEFAULT NULL NOT NULL", "INTEGER", "0", 0, true, ""},
      {"two blanks in NOT  NULL", "c INTEGER NOT  NULL", "INTEGER", "0", 0, true, ""},
      {"IS NOT NULL in a check is no column rule", "c INTEGER CHECK (c IS NOT NULL)", "INTEGER", "0", 0, false, ""},
      {"unknown type takes the target's nearest", "c GEOMETRY", "VARCHAR", "50", 0, false, ""},
      {"backquoted name and type", "`c` int", "INTEGER", "0", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The definition is set into a table of one column, so the closing parenthesis right after it
    // also tests words that end the column, such as the bare DEFAULT.
    const TImported in = Read(QStringLiteral("CREATE TABLE t (%1);").arg(QLatin1StringView(c.column)));
    TKORAttribute* column = in.Column(QStringLiteral("t"), QStringLiteral("c"));
    // A failure here ends the whole loop, not just this case; the trace above names the case that
    // stopped it.
    ASSERT_TRUE(column) << Joined(in.lines);
    EXPECT_EQ(column->GetDataType().ListName(), QLatin1StringView(c.typeName));
    EXPECT_EQ(column->GetDataType().Length(), QLatin1StringView(c.length));
    EXPECT_EQ(column->GetDataType().Precision(), c.precision);
    EXPECT_EQ(column->IsNotNull(), c.notNull);
    EXPECT_EQ(column->GetDefaultValue(), QLatin1StringView(c.defaultValue));
  }
  // A column whose type is not read holds the type a new column has: the
  // default one when none is written, the domain's when it names a domain.
  const TImported untyped = Read(QStringLiteral("CREATE DOMAIN d NUMERIC(9,3);\nCREATE TABLE t (c, e d);"));
  TKOREntity* t = untyped.Table(QStringLiteral("t"));
  TKORAttribute* noType = untyped.Column(QStringLiteral("t"), QStringLiteral("c"));
  TKORAttribute* domainTyped = untyped.Column(QStringLiteral("t"), QStringLiteral("e"));
  ASSERT_TRUE(t && noType && domainTyped) << Joined(untyped.lines);
  // A column made through the model itself serves as the yardstick, so the test needs no fixed
  // text for the default type.
  TKORAttribute* made = t->AddNamedAttribute(QStringLiteral("x"));
  // Must run before SetDomainID below, because from then on the yardstick carries the domain's
  // type and no longer the default one.
  EXPECT_EQ(noType->GetDataType().WriteElement(QString()), made->GetDataType().WriteElement(QString()));
  made->SetDomainID(domainTyped->GetDomainID());
  // Without this check the next one could pass for the wrong reason: if the script's column had no
  // domain, the yardstick would have been given the same -1 and both would show the same type.
  EXPECT_NE(domainTyped->GetDomainID(), -1);
  EXPECT_EQ(domainTyped->GetDataType().WriteElement(QString()), made->GetDataType().WriteElement(QString()));
  // The bad precision costs a message but not the column: the first case above shows that it still
  // becomes DECIMAL with length 10. The message names the type as the script wrote it, NUMERIC,
  // and not the name it is stored under.
  const TImported bad = Read(QStringLiteral("CREATE TABLE t (c NUMERIC(10,x));"));
  EXPECT_TRUE(bad.HasLine(QStringLiteral("Error : Precision expected but no valid value found for data type \"NUMERIC\".")));
}

// Properties that stand beside the type: numbering, enum items, flags, and a NOT NULL that has a
// name.
TEST_F(SQLParserTest, AutonumberEnumAndNamedNotNull) {
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE t (a INTEGER IDENTITY(100,5), b INT AUTO_INCREMENT, e ENUM('x','y'), "
      "n INT CONSTRAINT nn_n NOT NULL, u TINYINT UNSIGNED ZEROFILL);"));
  const TKORDataType& a = in.Column(QStringLiteral("t"), QStringLiteral("a"))->GetDataType();
  EXPECT_TRUE(a.AutoNumber());
  // In IDENTITY(100,5) the first number is the seed and the second the increment.
  EXPECT_EQ(a.Seed(), 100);
  EXPECT_EQ(a.Increment(), 5);
  const TKORDataType& b = in.Column(QStringLiteral("t"), QStringLiteral("b"))->GetDataType();
  EXPECT_TRUE(b.AutoNumber());
  // AUTO_INCREMENT carries no numbers, so the seed stays 0 and the increment is 1.
  EXPECT_EQ(b.Seed(), 0);
  EXPECT_EQ(b.Increment(), 1);
  // The items stay one text with their quotes and comma, not a list of bare words.
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("e"))->GetDataType().Items(), u"'x','y'");
  TKORAttribute* n = in.Column(QStringLiteral("t"), QStringLiteral("n"));
  EXPECT_TRUE(n->IsNotNull());
  // The name belongs to the column's own NOT NULL constraint. The rule must take effect too:
  // reading CONSTRAINT nn_n as something for the table would leave the column nullable.
  EXPECT_EQ(n->NotNullConstraint().NameTemplate(), u"nn_n");
  const TKORDataType& u = in.Column(QStringLiteral("t"), QStringLiteral("u"))->GetDataType();
  EXPECT_TRUE(u.Unsigned());
  EXPECT_TRUE(u.ZeroFill());
}

TEST_F(SQLParserTest, TableNames) {
  // A CREATE TABLE statement and the bare name the table should get, without schema, quotes or
  // extra blanks.
  struct Case {
    const char* name;
    const char* statement;
    const char* table;
  };
  const Case cases[] = {
      {"brackets", "CREATE TABLE [order details] (a INT);", "order details"},
      {"schema", "CREATE TABLE dbo.customers (a INT);", "customers"},
      {"schema then brackets", "CREATE TABLE dbo.[order lines] (a INT);", "order lines"},
      {"schema then quotes", "CREATE TABLE public.\"Orders\" (a INT);", "Orders"},
      {"quoted schema with a dot", "CREATE TABLE \"my.schema\".\"T\" (a INT);", "T"},
      {"backquotes", "CREATE TABLE `shop items` (a INT);", "shop items"},
      {"if not exists", "CREATE TABLE IF NOT EXISTS `t2` (a INT);", "t2"},
      {"two blanks", "CREATE  TABLE  t3 (a INT);", "t3"},
      {"recreate", "RECREATE TABLE t4 (a INT);", "t4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TImported in = Read(QLatin1StringView(c.statement));
    EXPECT_TRUE(in.Table(QLatin1StringView(c.table))) << Joined(in.lines);
    // Looking up the expected name is not enough: a schema or a leftover word read as a table of
    // its own would show only in the count.
    EXPECT_EQ(in.dictionary->CountOfClass<TKOREntity>(), 1);
  }
}

TEST_F(SQLParserTest, NamesUnquotedAgainComeOutTheSame) {
  // A name unquoted before is handed out again: the same text held anywhere
  // gives the same name, and a slot another text took gives that text's own.
  TKORSQLParser parser;
  // A quoted name and what it stands for. A doubled closing quote inside stands for one, so [a]]b]
  // gives a]b; a name whose quote is never closed comes back unchanged, its opening quote
  // included.
  struct Case {
    QString quoted;
    QString name;
  };
  QList<Case> cases = {
      {QStringLiteral("\"Order \"\"x\"\"\""), QStringLiteral("Order \"x\"")},
      {QStringLiteral("'it''s'"), QStringLiteral("it's")},
      {QStringLiteral("`a``b`"), QStringLiteral("a`b")},
      {QStringLiteral("[a]]b]"), QStringLiteral("a]b")},
      {QStringLiteral("\"\""), QString()},
      {QStringLiteral("\"unclosed"), QStringLiteral("\"unclosed")},
  };
  // Thousands of further names lie between the two times a name from the start of the list is
  // asked for, so it is also looked up after many other texts have passed through.
  for (int n = 0; n < 3000; ++n) cases.append({u'"' + QString::number(n) + u'"', QString::number(n)});
  // The first round asks for names the parser has not met, the second asks for the same names
  // again.
  for (int round = 0; round < 2; ++round) {
    // as_const keeps the range loop from detaching the list, which a loop over a non-const Qt
    // container may do.
    for (const Case& c : std::as_const(cases)) {
      SCOPED_TRACE(c.quoted.toStdString());
      // A copy of its own: the same text held elsewhere.
      const QString text = round == 0 ? c.quoted : QString(c.quoted.constData(), c.quoted.size());
      // In the second round the text has the same characters at another address: a QString built
      // from a character pointer copies them, whereas plain assignment shares the buffer. An
      // answer that depended on the address instead of the characters would differ between this
      // call and the next.
      EXPECT_EQ(parser.UnquoteName(text), c.name);
      EXPECT_EQ(parser.UnquoteName(c.quoted), c.name);
    }
  }
}

TEST_F(SQLParserTest, LiteralsAndCommentsProtectEachOther) {
  // Each line sets a trap for the next: apostrophes in line comments must not open a literal, and
  // a semicolon or comment sign inside a literal or a quoted name must not end the statement or
  // start a comment.
  const TImported in = Read(QStringLiteral(
      "-- the customer's orders; don't split here\n"
      "CREATE TABLE t (a VARCHAR(9) DEFAULT ';--x', /* b INT, */ \"c;d\" INT, -- c's note\n"
      "  e VARCHAR(3) DEFAULT '/*');\n# a comment line\n"
      "CREATE TABLE u (x INT) /* unclosed"));
  ASSERT_TRUE(in.Table(QStringLiteral("t"))) << Joined(in.lines);
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("a"))->GetDefaultValue(), u"';--x'");
  // Column b stands inside a block comment between two real columns, so its comma has to go with
  // it.
  EXPECT_FALSE(in.Column(QStringLiteral("t"), QStringLiteral("b")));
  EXPECT_TRUE(in.Column(QStringLiteral("t"), QStringLiteral("c;d")));
  // Nothing after this literal closes a block comment, so if its content were taken for a
  // comment's start, the rest of the script and table u would be lost.
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("e"))->GetDefaultValue(), u"'/*'");
  // The last statement needs no terminator.
  EXPECT_TRUE(in.Table(QStringLiteral("u")));
}

TEST_F(SQLParserTest, PlaceholdersResolveToTheirEntries) {
  // A token that is one placeholder is looked up at once; anything else
  // takes the general pass. Both give what the marks stand for.
  TKORSQLParser parser;
  // No dictionary is set: Prepare alone fills the string table, and resolving needs nothing more.
  parser.Script() = QStringList{QStringLiteral("'a' \"b\"")};
  parser.Prepare();
  // Strings and quoted names share one table, in script order and with their quotes. Their
  // positions here, 0 and 1, are the numbers used in the placeholders below.
  ASSERT_EQ(parser.StringTable(), (QStringList{QStringLiteral("'a'"), QStringLiteral("\"b\"")}));
  // Two characters from Unicode's private use area enclose a decimal index into the string table,
  // so begin, "1", end stands for entry 1.
  const QChar begin(0xE000);
  const QChar end(0xE001);
  // The null flag is held apart because QString's == treats null and empty as equal. A closed
  // placeholder with no valid entry (index 2 of a table of two, no digits, or a letter) gives
  // null, while one that is never closed gives an empty text that is not null.
  const struct {
    QString text;
    QString resolved;
    bool null;
  } cases[] = {
      {begin + QStringLiteral("0") + end, QStringLiteral("'a'"), false},
      {begin + QStringLiteral("1") + end, QStringLiteral("\"b\""), false},
      {begin + QStringLiteral("2") + end, QString(), true},
      {QString(begin) + end, QString(), true},
      {begin + QStringLiteral("x") + end, QString(), true},
      {begin + QStringLiteral("0") + end + begin + QStringLiteral("1") + end, QStringLiteral("'a'\"b\""), false},
      {QStringLiteral("x") + begin + QStringLiteral("0") + end + QStringLiteral("y"), QStringLiteral("x'a'y"), false},
      {begin + QStringLiteral("0"), QString(), false},
      {QStringLiteral("plain"), QStringLiteral("plain"), false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text.toStdString());
    const QString resolved = parser.ResolveStrings(test.text);
    EXPECT_EQ(resolved, test.resolved);
    EXPECT_EQ(resolved.isNull(), test.null);
  }
}

// Script text is normalised even inside literals: the tab in 'a\tb' comes out as a blank. A
// literal that merely resembles a numbered placeholder, '%s0%', must come through unchanged.
TEST_F(SQLParserTest, TabsBecomeBlanksAndPlaceholderLookalikesStay) {
  const TImported in = Read(QStringLiteral("CREATE TABLE t (a\tVARCHAR(9)\tDEFAULT 'a\tb', b VARCHAR(9) DEFAULT '%s0%');"));
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("a"))->GetDefaultValue(), u"'a b'");
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("b"))->GetDefaultValue(), u"'%s0%'");
}

TEST_F(SQLParserTest, KeysConstraintsAndRelationships) {
  // The tables come in an awkward order on purpose: lines refers to orders and orders to customers
  // before either is defined. The last table names two child columns for a parent key of one.
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE lines (order_id INT NOT NULL, pos INT NOT NULL, qty INT CHECK (qty > 0), code VARCHAR(5) UNIQUE,\n"
      "  CONSTRAINT pk_lines PRIMARY KEY (order_id, pos),\n"
      "  CONSTRAINT fk_lines_orders FOREIGN KEY (order_id) REFERENCES orders ON DELETE CASCADE ON UPDATE SET NULL,\n"
      "  CONSTRAINT ck_pos CHECK (pos > 0\nAND pos < 1000),\n"
      "  UNIQUE (qty, code));\n"
      "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer INT REFERENCES customers (nr) ON DELETE NO ACTION);\n"
      "CREATE TABLE customers (nr INT NOT NULL, CONSTRAINT pk_c PRIMARY KEY (nr));\n"
      "CREATE TABLE wrong (a INT, b INT, FOREIGN KEY (a, b) REFERENCES orders);\n"));
  TKOREntity* lines = in.Table(QStringLiteral("lines"));
  ASSERT_TRUE(lines);
  EXPECT_TRUE(in.Column(QStringLiteral("lines"), QStringLiteral("order_id"))->IsPrimaryKey());
  EXPECT_TRUE(in.Column(QStringLiteral("lines"), QStringLiteral("pos"))->IsPrimaryKey());
  EXPECT_EQ(lines->PKConstraint().NameTemplate(), u"pk_lines");
  // A check written with the column stays with that column and is not repeated among the table's
  // constraints, as the list of checks below shows.
  EXPECT_EQ(in.Column(QStringLiteral("lines"), QStringLiteral("qty"))->GetCheckConstraint(), u"qty > 0");

  // A column-level UNIQUE is a table constraint of one column; a line break
  // inside a check is a blank.
  QStringList uniques;
  QStringList checks;
  for (TKORNamedObject* object : lines->TableConstraints()) {
    // The list hands out its members as named objects; the cast relies on a table's constraint
    // list holding nothing but TKORConstraint objects.
    auto* constraint = static_cast<TKORConstraint*>(object);
    if (constraint->Type() == ConstraintType::Unique) uniques.append(constraint->GetAttributeIDs().GetNamesText());
    if (constraint->Type() == ConstraintType::Check) checks.append(constraint->Value());
  }
  // The order is that of the script: UNIQUE on the code column is met before the table-level
  // UNIQUE (qty, code).
  EXPECT_EQ(uniques, (QStringList{QStringLiteral("code"), QStringLiteral("qty, code")}));
  EXPECT_EQ(checks, QStringList{QStringLiteral("pos > 0 AND pos < 1000")});

  // Parents defined later in the script are found.
  const QList<TKORRelationship*> relationships = in.Relationships();
  // Four references would be one too many to expect: only the two that match their parents remain.
  // The one from table wrong is rejected with a message and leaves no relationship behind.
  ASSERT_EQ(relationships.size(), 2) << Joined(in.lines);
  TKORRelationship* toOrders = relationships.at(0);
  EXPECT_EQ(toOrders->GetParentEntity(), in.Table(QStringLiteral("orders")));
  EXPECT_EQ(toOrders->GetChildEntity(), lines);
  EXPECT_EQ(toOrders->GetForeignKeyNames(), u"order_id");
  // REFERENCES orders gives no column list, so the parent's primary key is used, which is id.
  EXPECT_EQ(toOrders->GetParentKeyNames(false), u"id");
  EXPECT_EQ(toOrders->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(toOrders->UpdateRule(), TKORReferentialAction::SetNull);
  EXPECT_EQ(toOrders->FKConstraint().NameTemplate(), u"fk_lines_orders");
  // The foreign key column order_id is part of the primary key of lines, which makes the
  // relationship identifying. In orders, customer is outside the key, so the second one is not.
  EXPECT_EQ(toOrders->RelationshipType(), TKORRelationshipKind::Identifying);
  TKORRelationship* toCustomers = relationships.at(1);
  EXPECT_EQ(toCustomers->GetParentEntity(), in.Table(QStringLiteral("customers")));
  // NO ACTION and no rule at all are one and the same to the model: None.
  EXPECT_EQ(toCustomers->DeleteRule(), TKORReferentialAction::None);
  EXPECT_EQ(toCustomers->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  // The foreign key has no CONSTRAINT name, so the message shows an empty one; the two table names
  // are what lets a user find it.
  EXPECT_TRUE(in.HasLine(QStringLiteral("Error : Invalid relationship \"\" between \"orders\" and \"wrong\". Number "
                                        "of parent columns and child columns differ.")))
      << Joined(in.lines);
}

// Two ways a foreign key fails: its parent table does not exist, or none of its child columns do.
// Each gives its own message and neither leaves a half-made relationship.
TEST_F(SQLParserTest, RelationshipErrors) {
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE p (id INT PRIMARY KEY);\n"
      "CREATE TABLE c (a INT, CONSTRAINT f1 FOREIGN KEY (a) REFERENCES nowhere (id),\n"
      "  CONSTRAINT f2 FOREIGN KEY (zz) REFERENCES p (id));"));
  EXPECT_TRUE(in.HasLine(QStringLiteral("Error : Invalid relationship \"f1\". Parent entity (\"nowhere\") not found.")));
  EXPECT_TRUE(in.HasLine(
      QStringLiteral("Error : Invalid relationship \"f2\" between \"p\" and \"c\". None of its columns were found.")));
  EXPECT_TRUE(in.Relationships().isEmpty());
}

TEST_F(SQLParserTest, ColumnsOfNarrowAndWideTablesAreFoundWhateverTheirCase) {
  // A wide table's columns are looked up through the list's name index, a
  // narrow one's in place: both ignore case and take the first of a name.
  for (const int width : {3, 40}) {
    SCOPED_TRACE(width);
    QString columns;
    // Each column ends in a comma and a blank, because PRIMARY KEY follows directly in the script
    // below.
    for (int c = 0; c < width; ++c) columns += QStringLiteral("Col%1 INT NOT NULL, ").arg(c);
    // The first arg call fills %1 with the column list; the second then replaces every %2 with the
    // last column's number. For width 3 the key becomes (COL0, col2), for width 40 (COL0, col39),
    // always in a different case from the definition.
    const TImported in = Read(QStringLiteral("CREATE TABLE wide (%1PRIMARY KEY (COL0, col%2));\n"
                                             "CREATE TABLE child (a INT NOT NULL, b INT NOT NULL,\n"
                                             "  FOREIGN KEY (A, B) REFERENCES wide (col0, COL%2),\n"
                                             "  FOREIGN KEY (a, zz) REFERENCES wide (col0, nowhere));\n"
                                             "CREATE INDEX ix ON wide (COL%2, col1);")
                                  .arg(columns)
                                  .arg(width - 1));
    const QString last = QStringLiteral("Col%1").arg(width - 1);
    EXPECT_TRUE(in.Column(QStringLiteral("wide"), QStringLiteral("Col0"))->IsPrimaryKey());
    EXPECT_TRUE(in.Column(QStringLiteral("wide"), last)->IsPrimaryKey());
    const QList<TKORRelationship*> relationships = in.Relationships();
    ASSERT_EQ(relationships.size(), 2) << Joined(in.lines);
    EXPECT_EQ(relationships.at(0)->GetForeignKeyNames(), u"a,b");
    // The names come back as the table defines them, not as the reference spells them: for width
    // 3, "Col0,Col2".
    EXPECT_EQ(relationships.at(0)->GetParentKeyNames(false), QStringLiteral("Col0,") + last);
    // In the second foreign key the pair zz and nowhere is dropped, but the pair a and col0 is
    // sound, so the relationship is kept with that one column.
    EXPECT_EQ(relationships.at(1)->GetForeignKeyNames(), u"a");
    // Exactly one such line, from the second foreign key; the first, though in the wrong case,
    // must not report anything. The filter matches part of a line, so the text before it may be
    // anything.
    EXPECT_EQ(in.lines.filter(QStringLiteral(" : Columns not found, their key pairs are left out: nowhere")).size(), 1)
        << Joined(in.lines);
    TKOREntity* wide = in.Table(QStringLiteral("wide"));
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->Indexes().Count(), 1);
    auto* index = static_cast<TKORIndex*>(*wide->Indexes().begin());
    // An index keeps the order in which its statement lists the columns, here the last one before
    // Col1, not the order of the table.
    EXPECT_EQ(index->AttributeIDs().GetNamesText(), last + QStringLiteral(", Col1"));
  }
}

TEST_F(SQLParserTest, Indexes) {
  // Seven indexes come from three places: three inside CREATE TABLE, two from CREATE INDEX and two
  // from one ALTER TABLE. The last two statements name a missing table and no columns, and must
  // add none.
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE orders (a INT, b INT, KEY idx_ab (a, b) USING BTREE, UNIQUE KEY u_a (a), FULLTEXT KEY ft (b));\n"
      "CREATE INDEX ix ON dbo.orders (a DESC);\n"
      "CREATE UNIQUE INDEX ux ON orders (b);\n"
      "ALTER TABLE orders ADD INDEX ix_alter (b), ADD UNIQUE KEY uk_alter (a, b);\n"
      "CREATE INDEX ix_none ON missing (a);\n"
      "CREATE INDEX ix_nocols ON orders;\n"));
  TKOREntity* orders = in.Table(QStringLiteral("orders"));
  ASSERT_TRUE(orders);
  // One index as the model should hold it. An empty type means a plain index and an empty sort
  // that no direction was written.
  struct Expected {
    const char* name;
    const char* columns;
    const char* type;
    const char* sort;
    const char* options;
  };
  const Expected expected[] = {
      {"idx_ab", "a, b", "", "", "USING BTREE"}, {"u_a", "a", "UNIQUE", "", ""},     {"ft", "b", "FULLTEXT", "", ""},
      {"ix", "a", "", "DESC", ""},               {"ux", "b", "UNIQUE", "", ""},       {"ix_alter", "b", "", "", ""},
      {"uk_alter", "a, b", "UNIQUE", "", ""},
  };
  // An ASSERT, because the loop fetches indexes by number and needs all seven to exist.
  ASSERT_EQ(orders->Indexes().Count(), 7) << Joined(in.lines);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(expected[i].name);
    TKORIndex* index = orders->GetIndex(i);
    EXPECT_EQ(index->NameTemplate(), QLatin1StringView(expected[i].name));
    EXPECT_EQ(index->AttributeIDs().GetNamesText(), QLatin1StringView(expected[i].columns));
    EXPECT_EQ(index->IndexType(), QLatin1StringView(expected[i].type));
    EXPECT_EQ(index->SortOption(), QLatin1StringView(expected[i].sort));
    EXPECT_EQ(index->IndexOptions(), QLatin1StringView(expected[i].options));
  }
  // UNIQUE KEY with a name makes a unique index, unlike the UNIQUE (qty, code) of the earlier
  // test, which became a table constraint. If both were made, the uniqueness would be in the model
  // twice.
  EXPECT_EQ(orders->TableConstraints().Count(), 0);
  EXPECT_TRUE(in.HasLine(
      QStringLiteral("Error : Invalid index \"ix_none\". Table \"missing\" not found in list of tables.")));
  EXPECT_TRUE(in.HasLine(QStringLiteral("Error : Index columns for index \"ix_nocols\" not found.")));
}

TEST_F(SQLParserTest, AlterTable) {
  // ONLY and the schema are skipped to reach the table name, and one ALTER TABLE may hold several
  // additions. The unfinished ADD and the CHECK without a clause must pass without harm to what
  // was read before.
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE t (id INT NOT NULL, qty INT);\n"
      "ALTER TABLE ONLY public.t ADD CONSTRAINT t_pk PRIMARY KEY (id);\n"
      "ALTER TABLE t ADD CONSTRAINT df DEFAULT (0) FOR qty;\n"
      "ALTER TABLE t ADD CONSTRAINT ck CHECK (qty >= 0), ADD CONSTRAINT uq UNIQUE (qty);\n"
      "ALTER TABLE x ADD CONSTRAINT x_pk PRIMARY KEY (id);\n"
      "ALTER TABLE t ADD;\n"
      "ALTER TABLE t ADD CONSTRAINT ck2 CHECK;\n"));
  TKOREntity* t = in.Table(QStringLiteral("t"));
  ASSERT_TRUE(t);
  EXPECT_TRUE(in.Column(QStringLiteral("t"), QStringLiteral("id"))->IsPrimaryKey());
  EXPECT_EQ(t->PKConstraint().NameTemplate(), u"t_pk");
  // The DEFAULT constraint ends up as the default of the column named after FOR, with its
  // parentheses taken off.
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("qty"))->GetDefaultValue(), u"0");
  // Just ck and uq count: the primary key is held apart, the default belongs to its column, and
  // ck2 has no clause and is not added.
  EXPECT_EQ(t->TableConstraints().Count(), 2);
  EXPECT_TRUE(in.HasLine(QStringLiteral(
      "Error : Unable to add constraint defined in alter table statement because table \"x\" can't be found.")));
}

TEST_F(SQLParserTest, DomainsUserTypesViewsAndSequences) {
  // The objects come before their users: both domains are defined before table t names them as
  // types, and sequence s before the default that calls nextval on it.
  const TImported in = Read(QStringLiteral(
      "CREATE DOMAIN d_amount AS NUMERIC(12,2) DEFAULT 0 CHECK (VALUE >= 0);\n"
      "CREATE DOMAIN d_zero INTEGER DEFAULT (0);\n"
      "CREATE DOMAIN d_flag;\n"
      "EXEC sp_addtype N'Phone', N'varchar(20)', N'NULL';\n"
      "EXEC sp_addtype 'NewType', 'NUMERIC(10,2)';\n"
      "CREATE TABLE t (a d_amount, b Phone);\n"
      "CREATE VIEW v_orders AS SELECT * FROM v_orders_base, \"v_orders\" WHERE x = 'v_orders';\n"
      "CREATE SEQUENCE s START WITH 100 INCREMENT BY 10 MAXVALUE 999;\n"
      "CREATE SEQUENCE s5 INCREMENT 5;\n"
      "CREATE GENERATOR g;\n"
      "SET GENERATOR g TO 42;\n"
      "CREATE TABLE n (id INT DEFAULT nextval('s'));\n"));
  auto* amount = in.dictionary->FindDomain(QStringLiteral("d_amount"));
  ASSERT_TRUE(amount) << Joined(in.lines);
  EXPECT_EQ(amount->DataType().ListName(), u"DECIMAL");
  EXPECT_EQ(amount->DataType().Length(), u"12");
  EXPECT_EQ(amount->DataType().Precision(), 2);
  EXPECT_EQ(amount->GetDefaultValue(), u"0");
  EXPECT_EQ(amount->GetCheckConstraint(), u"VALUE >= 0");
  EXPECT_EQ(in.dictionary->FindDomain(QStringLiteral("d_zero"))->GetDefaultValue(), u"0");
  // A domain without a type is reported and not created, so FindDomain gives null.
  EXPECT_FALSE(in.dictionary->FindDomain(QStringLiteral("d_flag")));
  EXPECT_TRUE(in.HasLine(QStringLiteral("Error : Invalid CREATE DOMAIN statement for domain \"d_flag\".")));
  // sp_addtype takes its arguments as string literals, with or without the N prefix; name and type
  // are read from what the quotes enclose, so varchar(20) becomes VARCHAR with length 20.
  auto* phone = in.dictionary->FindDomain(QStringLiteral("Phone"));
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->DataType().ListName(), u"VARCHAR");
  EXPECT_EQ(phone->DataType().Length(), u"20");
  auto* newType = in.dictionary->FindDomain(QStringLiteral("NewType"));
  ASSERT_TRUE(newType);
  EXPECT_EQ(newType->DataType().ListName(), u"DECIMAL");
  // A column whose type is a domain's name is tied to the domain by its ID.
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("a"))->GetDomainID(), amount->ID());
  EXPECT_EQ(in.Column(QStringLiteral("t"), QStringLiteral("b"))->GetDomainID(), phone->ID());

  TKORView* view = in.dictionary->FindView(QStringLiteral("v_orders"));
  ASSERT_TRUE(view);
  // The view's own name becomes %viewname%, in quotes or not, so the code no longer depends on the
  // name. The longer v_orders_base and the literal 'v_orders' stay, since a plain text replacement
  // would spoil both. The terminator is not part of the code.
  EXPECT_EQ(view->Code(),
            u"CREATE VIEW %viewname% AS SELECT * FROM v_orders_base, %viewname% WHERE x = 'v_orders'");
  EXPECT_TRUE(in.HasLine(QStringLiteral("View \"v_orders\" successfully imported.")));

  TKORSequence* s = in.dictionary->FindSequence(QStringLiteral("s"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Seed(), 100);
  EXPECT_EQ(s->Increment(), 10);
  // Limits are text, because a sequence without one holds the word NOMINVALUE or NOMAXVALUE in
  // place of a number.
  EXPECT_EQ(s->Max(), u"999");
  EXPECT_EQ(s->Min(), u"NOMINVALUE");
  // BY may be left out after INCREMENT.
  EXPECT_EQ(in.dictionary->FindSequence(QStringLiteral("s5"))->Increment(), 5);
  TKORSequence* g = in.dictionary->FindSequence(QStringLiteral("g"));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Increment(), 1);
  EXPECT_EQ(g->Seed(), 42) << "InterBase sets a generator's start apart";
  EXPECT_EQ(g->Max(), u"NOMAXVALUE");
  TKORAttribute* id = in.Column(QStringLiteral("n"), QStringLiteral("id"));
  // A default that calls nextval is turned into a link to that sequence, and the column counts as
  // autonumbered from then on.
  EXPECT_EQ(id->StoredSequenceID(), s->ID());
  EXPECT_TRUE(id->GetDataType().AutoNumber());
  EXPECT_TRUE(in.HasLine(QStringLiteral("Sequence \"s\" associated with attribute \"id\".")));
}

TEST_F(SQLParserTest, Descriptions) {
  // The terminator is a GO line, yet the first four statements end in semicolons and are still
  // read one by one. The two procedure calls have no semicolon and end at GO.
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE orders (note VARCHAR(9) COMMENT 'inline');\n"
      "CREATE TABLE lines (qty INT);\n"
      "COMMENT ON COLUMN orders.note IS 'free text';\n"
      "COMMENT ON TABLE sales.orders IS 'the orders';\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Order lines', 'user', 'dbo', 'table', 'lines', 'column', 'qty'\n"
      "GO\n"
      "EXEC sp_addextendedproperty N'MS_Description', N'All lines', 'user', 'dbo', 'table', 'lines'\n"
      "GO\n"),
      QStringLiteral("\r\nGO"));
  // The column was given 'inline' where it was defined; the later COMMENT ON COLUMN replaces it.
  EXPECT_EQ(in.Column(QStringLiteral("orders"), QStringLiteral("note"))->Description(), u"free text");
  EXPECT_EQ(in.Table(QStringLiteral("orders"))->Description(), u"the orders");
  // The arguments after the text name the path to the object. With a 'column' pair the description
  // goes to the column; without it, as in the second call, to the table.
  EXPECT_EQ(in.Column(QStringLiteral("lines"), QStringLiteral("qty"))->Description(), u"Order lines");
  EXPECT_EQ(in.Table(QStringLiteral("lines"))->Description(), u"All lines");
}

TEST_F(SQLParserTest, TriggersAndProcedures) {
  // Semicolons do not end a statement inside a code body, so the importer has to find the END that
  // matches the first BEGIN. Things that may mislead it are a nested block, the END of a CASE, END
  // in a literal or a comment, and the names APPEND and BACKEND, which merely finish in those
  // letters.
  const TImported in = Read(QStringLiteral(
      "CREATE TABLE orders (id INT, state INT);\n"
      "CREATE TRIGGER t_ins FOR orders ACTIVE BEFORE INSERT AS\n"
      "BEGIN\n"
      "  IF (NEW.id IS NULL) THEN BEGIN NEW.id = 1; END\n"
      "  NEW.state = CASE WHEN NEW.id > 0 THEN 1 ELSE 0 END;\n"
      "END;\n"
      "CREATE TRIGGER trg ON dbo.orders AFTER INSERT AS BEGIN SELECT 1; END;\n"
      "CREATE TRIGGER t_lost ON nowhere FOR EACH ROW EXECUTE PROCEDURE p_audit();\n"
      "CREATE PROCEDURE p_append AS BEGIN\n"
      "  SELECT 'END;' FROM orders; -- END;\n"
      "  BEGIN UPDATE orders SET state = 2; END;\n"
      "  CALL APPEND; CALL BACKEND;\n"
      "END;\n"
      "CREATE OR REPLACE FUNCTION f (a INT) RETURNS INT AS $$ BEGIN RETURN a; END; $$ LANGUAGE plpgsql;\n"
      "CREATE TABLE after_code (x INT);\n"));
  TKOREntity* orders = in.Table(QStringLiteral("orders"));
  ASSERT_TRUE(orders);
  // Both spellings, FOR orders and ON dbo.orders, attach the trigger to the same table; t_lost has
  // no table to belong to.
  ASSERT_EQ(orders->Triggers().Count(), 2) << Joined(in.lines);
  auto* insert = static_cast<TKORTrigger*>(orders->Triggers().FindByName(QStringLiteral("t_ins")));
  ASSERT_TRUE(insert);
  EXPECT_TRUE(insert->Code().startsWith(QStringLiteral("CREATE TRIGGER %triggername% FOR orders")));
  // Lines of code are joined with a carriage return and line feed whatever the script used, and
  // the last semicolon is left off. The text before END shows that the END of CASE did not cut the
  // body short.
  EXPECT_TRUE(insert->Code().endsWith(QStringLiteral("ELSE 0 END;\r\nEND"))) << insert->Code().toStdString();
  EXPECT_TRUE(orders->Triggers().FindByName(QStringLiteral("trg")));
  EXPECT_TRUE(in.HasLine(QStringLiteral("Error : Invalid trigger \"t_lost\". Table \"nowhere\" not found in list of tables.")));
  // EXECUTE PROCEDURE inside the lost trigger is a call and must not be mistaken for a definition.
  EXPECT_FALSE(in.dictionary->FindProcedure(QStringLiteral("p_audit")));

  TKORProcedure* append = in.dictionary->FindProcedure(QStringLiteral("p_append"));
  ASSERT_TRUE(append) << Joined(in.lines);
  EXPECT_TRUE(append->Code().contains(QStringLiteral("CALL BACKEND;\r\nEND")));
  EXPECT_TRUE(append->Code().contains(QStringLiteral("SELECT 'END;' FROM orders;")));
  TKORProcedure* f = in.dictionary->FindProcedure(QStringLiteral("f"));
  ASSERT_TRUE(f);
  // A body between $$ marks is followed by more of the same statement, so the code must run on to
  // the language clause, past the END inside it.
  EXPECT_TRUE(f->Code().endsWith(QStringLiteral("LANGUAGE plpgsql")));
  // If a body above were ended too late, it would swallow this table.
  EXPECT_TRUE(in.Table(QStringLiteral("after_code")));
  // An UPDATE inside a body is no statement of its own.
  EXPECT_EQ(in.dictionary->CountOfClass<TKOREntity>(), 2);
  EXPECT_TRUE(in.HasLine(QStringLiteral("Procedure \"p_append\" successfully imported.")));
}

TEST_F(SQLParserTest, TerminatorsSetTermDelimiterGoAndOracleSlash) {
  // SET TERM names the new terminator first and the old one last as its own end. While ^ is in
  // force a semicolon is ordinary text, and the second SET TERM, ended by ^, brings it back.
  const TImported fb = Read(QStringLiteral(
      "CREATE TABLE t (a INT);\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE p1 AS BEGIN EXIT; END^\n"
      "CREATE TRIGGER t1 FOR t BEFORE INSERT AS BEGIN NEW.a = 1; END ^\n"
      "SET TERM ; ^\n"
      "CREATE TABLE u (b INT);\n"));
  EXPECT_TRUE(fb.dictionary->FindProcedure(QStringLiteral("p1"))) << Joined(fb.lines);
  // The code stops before the ^, although no blank separates it from END; the trigger below has
  // one before its terminator, and both must work.
  EXPECT_EQ(fb.dictionary->FindProcedure(QStringLiteral("p1"))->Code(), u"CREATE PROCEDURE %procname% AS BEGIN EXIT; END");
  EXPECT_EQ(fb.Table(QStringLiteral("t"))->Triggers().Count(), 1);
  EXPECT_TRUE(fb.Table(QStringLiteral("u")));

  // DELIMITER has no terminator of its own, its line end closes it. With ;; in force, the single
  // semicolons stay in the procedure's body.
  const TImported my = Read(QStringLiteral(
      "DELIMITER ;;\n"
      "CREATE PROCEDURE p2() BEGIN SELECT 1; SELECT 2; END ;;\n"
      "DELIMITER ;\n"
      "CREATE TABLE v (c INT);\n"));
  EXPECT_TRUE(my.dictionary->FindProcedure(QStringLiteral("p2"))) << Joined(my.lines);
  EXPECT_TRUE(my.Table(QStringLiteral("v")));

  // A DELIMITER line ends a statement left open; the word elsewhere is a name.
  const TImported open = Read(QStringLiteral(
      "CREATE TABLE x (c INT)\n"
      "DELIMITER //\n"
      "CREATE TABLE y (d INT)//\n"
      "DELIMITER ;\n"
      "CREATE TABLE z (delimiter INT, e INT);\n"));
  EXPECT_TRUE(open.Table(QStringLiteral("x"))) << Joined(open.lines);
  EXPECT_TRUE(open.Table(QStringLiteral("y"))) << Joined(open.lines);
  ASSERT_TRUE(open.Table(QStringLiteral("z"))) << Joined(open.lines);
  // Two columns show that delimiter, as a column name within the parentheses, did not change the
  // terminator or break up the table.
  EXPECT_EQ(open.Table(QStringLiteral("z"))->Attributes().Count(), 2);

  // GO counts as a terminator only when alone on its line, in either case, and the last one needs
  // no line break after it. The names gone and going begin with the same letters, and a semicolon
  // still parts two tables on one line.
  const TImported go = Read(QStringLiteral(
                                "CREATE TABLE w (d INT)\nGO\n"
                                "CREATE PROCEDURE p3 AS\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND\nGO\n"
                                "CREATE TABLE gone (e INT); CREATE TABLE going (f INT)\ngo"),
                            QStringLiteral("\r\nGO"));
  EXPECT_TRUE(go.Table(QStringLiteral("w")));
  EXPECT_TRUE(go.Table(QStringLiteral("gone")));
  EXPECT_TRUE(go.Table(QStringLiteral("going")));
  ASSERT_TRUE(go.dictionary->FindProcedure(QStringLiteral("p3"))) << Joined(go.lines);
  // Under GO the semicolons between the procedure's statements belong to its code.
  EXPECT_TRUE(go.dictionary->FindProcedure(QStringLiteral("p3"))->Code().endsWith(QStringLiteral("SELECT 2;\r\nEND")));
}

TEST_F(SQLParserTest, LongScriptsReadAsShortOnes) {
  // The importer makes the tokens of a long script a piece at a time: tables,
  // GO lines and code bodies that straddle the end of a piece read as they
  // would anywhere else.
  for (const bool go : {false, true}) {
    SCOPED_TRACE(go ? "GO" : ";");
    // Each table takes close to 100 characters, so 1500 of them come to well over the 131072 the
    // check below demands.
    const int tables = 1500;
    QString script;
    for (int n = 0; n < tables; ++n) {
      script += QStringLiteral("CREATE TABLE t%1 (\n  id INTEGER NOT NULL,\n  name VARCHAR(40) DEFAULT 'x',\n"
                               "  PRIMARY KEY (id))")
                    .arg(n);
      // The GO lines have blanks on both sides, which must not keep them from being recognised.
      script += go ? QStringLiteral("\n  GO  \n") : QStringLiteral(";\n");
      // Every hundredth table is followed by a procedure, 15 in all, so code bodies lie scattered
      // over the script and some may meet the end of a piece.
      if (n % 100 == 0) {
        script += QStringLiteral("CREATE PROCEDURE p%1 AS\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND").arg(n);
        script += go ? QStringLiteral("\nGO\n") : QStringLiteral(";\n");
      }
    }
    // Guards the test itself: should someone shorten the script, it would go on passing without
    // ever reaching the long-script case.
    ASSERT_GT(script.size(), 2 * 65536);
    const TImported in = Read(script, go ? QStringLiteral("\r\nGO") : QString());
    EXPECT_EQ(in.dictionary->CountOfClass<TKOREntity>(), tables);
    EXPECT_EQ(in.Errors(), 0) << Joined(in.lines);
    for (int n = 0; n < tables; ++n) {
      const TKOREntity* table = in.Table(QStringLiteral("t%1").arg(n));
      // ASSERT keeps a broken import from printing a failure for each of the remaining tables.
      ASSERT_TRUE(table) << n;
      ASSERT_EQ(table->Attributes().Count(), 2) << n;
      const TKORAttribute* name = in.Column(QStringLiteral("t%1").arg(n), QStringLiteral("name"));
      ASSERT_TRUE(name) << n;
      EXPECT_EQ(name->GetDefaultValue(), u"'x'") << n;
      if (n % 100 != 0) continue;
      const TKORProcedure* procedure = in.dictionary->FindProcedure(QStringLiteral("p%1").arg(n));
      ASSERT_TRUE(procedure) << n;
      // Compares the whole code, since a body split in the wrong place could lose or double a line
      // and still begin and end correctly.
      EXPECT_EQ(procedure->Code(),
                u"CREATE PROCEDURE %procname% AS\r\nBEGIN\r\n  SELECT 1;\r\n  SELECT 2;\r\nEND") << n;
    }
  }
}

TEST_F(SQLParserTest, OracleSlashEndsOnlyALineOfItsOwn) {
  // The slash rule is tried under a target named testora, made from copies of the fixture's
  // definition and type files. They have to be written before SetTargetDBMS asks for that name.
  m_target.WriteProgramFile(QStringLiteral("testora.def"),
                            TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.def")));
  m_target.WriteProgramFile(QStringLiteral("testora.typ"),
                            TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.typ")));
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("testora"));
  TKORSQLParser parser;
  parser.SetDictionary(&dictionary);
  // Four kinds of slash: a division inside a check, one alone on its line, the start of a comment,
  // and one alone with blanks around it. The second and the fourth end a statement.
  parser.Script() = QStringList{QStringLiteral("CREATE TABLE t (a NUMBER CHECK (a / 2 > 1))"), QStringLiteral("/"),
                                QStringLiteral("/* a comment */"), QStringLiteral("CREATE TABLE u (b INT)"),
                                QStringLiteral("  /  ")};
  parser.Prepare();
  parser.Parse();
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("t")));
  auto* a = dynamic_cast<TKORAttribute*>(dictionary.FindEntity(QStringLiteral("t"))->Attributes().FindByName(QStringLiteral("a")));
  // The check has come through whole, so its division did not end the statement.
  EXPECT_EQ(a->GetCheckConstraint(), u"a / 2 > 1");
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("u")));
}

TEST_F(SQLParserTest, LogLinesAreTheSameWhoeverListens) {
  // Without a listener the lines of tables and indexes are made in one piece;
  // with one, from the message texts it is told. Both give the same lines,
  // and a listener is told each text once.
  const QString script = QStringLiteral(
      "CREATE TABLE orders (id INT PRIMARY KEY);\n"
      "CREATE TABLE \"Odd %1 name\" (a INT);\n"
      "CREATE INDEX ix_orders ON orders (id);\n"
      "CREATE INDEX ix_missing ON nowhere (id);\n");
  // Runs the same import with or without listeners and gives back the log and what the listeners
  // heard. The listeners write to a local list by reference, which works because the parser ends
  // before that list does.
  auto import = [&](bool listen) {
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
    TKORSQLParser parser;
    parser.SetDictionary(&dictionary);
    QStringList told;
    if (listen) {
      parser.SetOnLog([&told](TKORSQLParser*, MessageKind, TKORNamedObject*, const QString& text) { told += text; });
      // Progress texts get a prefix so that they can be told from log texts in the same list; the
      // count at the end would otherwise include both.
      parser.SetOnProgress([&told](TKORSQLParser*, const QString& text) { told += QString(u"progress: " + text); });
    }
    parser.Script() = script.split(u'\n');
    parser.Prepare();
    parser.Parse();
    // The line with the date and time is left out, as it may differ between two runs that are
    // otherwise alike.
    return std::pair{parser.Lines().filter(QRegularExpression(QStringLiteral("^(?!Date/time: )"))), told};
  };
  const auto [quiet, none] = import(false);
  const auto [listened, told] = import(true);
  EXPECT_EQ(quiet, listened);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(quiet.contains(QStringLiteral("orders : Adding table \"orders\"."))) << Joined(quiet);
  // The table's name holds %1, which is also QString's mark for an argument. A line built by
  // filling in names one after another could put a later value into it, so the name must appear
  // unaltered.
  EXPECT_TRUE(quiet.contains(QStringLiteral("Odd %1 name : Adding table \"Odd %1 name\"."))) << Joined(quiet);
  EXPECT_TRUE(quiet.contains(QStringLiteral("Index \"ix_orders\" successfully imported."))) << Joined(quiet);
  EXPECT_TRUE(told.contains(QStringLiteral("Adding table \"orders\"."))) << Joined(told);
  EXPECT_TRUE(told.contains(QStringLiteral("progress: Adding table \"Odd %1 name\"."))) << Joined(told);
  EXPECT_EQ(told.count(QStringLiteral("Index \"ix_orders\" successfully imported.")), 1);
}

TEST_F(SQLParserTest, BadInputIsPassedOverWithAMessage) {
  // The text starts with a zero byte, so its length has to come from sizeof, less one for the
  // closing zero; anything that stops at the first zero would see an empty script.
  static const char kGarbage[] = "\x00\xff(((;;'\"`[$$\x01\xe0\x80 CREATE TABLE ( ) ;;";
  // A script the importer cannot fully read and, where it matters, the exact line the log must
  // hold for it.
  struct Case {
    const char* name;
    QString script;
    const char* line;  // a line the log holds; empty: no condition
  };
  const Case cases[] = {
      {"no column list", QStringLiteral("CREATE TABLE t;"),
       "Error : Table \"t\" has no column list; the statement is passed over."},
      {"no name", QStringLiteral("CREATE TABLE (a INT);"), "Error : CREATE TABLE statement without a table name passed over."},
      {"unbalanced parentheses", QStringLiteral("CREATE TABLE t (a INT;\nCREATE TABLE u (b INT);"),
       "Error : Statement with unbalanced parentheses passed over: CREATE TABLE t (a INT"},
      {"unclosed quote", QStringLiteral("CREATE TABLE t (a VARCHAR(3) DEFAULT 'x);"), ""},
      {"unknown statement", QStringLiteral("FROBNICATE everything;"), "Statement not read: FROBNICATE everything"},
      {"truncated", QStringLiteral("CREATE TABLE t (a INT, b VARCHAR(1"), ""},
      {"unclosed code", QStringLiteral("CREATE PROCEDURE p AS BEGIN SELECT 1;"), ""},
      {"check without clause", QStringLiteral("CREATE TABLE t (a INT, CHECK a > 0);"),
       "Error : Missing check clause in check constraint \"\"."},
      {"garbage", QString::fromLatin1(QByteArray(kGarbage, sizeof(kGarbage) - 1)), ""},
      {"placeholder marks", QStringLiteral("CREATE TABLE t (a VARCHAR(9) DEFAULT '") + QChar(0xE000) + u"0" +
                                QChar(0xE001) + QStringLiteral("');"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TImported in = Read(c.script);
    // An empty expected line ends the check here: such a case passes when the import returns at
    // all.
    if (*c.line) {
      EXPECT_TRUE(in.HasLine(QLatin1StringView(c.line))) << Joined(in.lines);
    }
  }
  // Table names are compared without regard to case, so T is the same table as t and no second one
  // is made.
  const TImported duplicate = Read(QStringLiteral("CREATE TABLE t (a INT); CREATE TABLE T (b INT);"));
  EXPECT_EQ(duplicate.dictionary->CountOfClass<TKOREntity>(), 1);
}

TEST_F(SQLParserTest, LoadsUtf8WithBomAndLatin1) {
  QTemporaryDir dir;
  const QString utf8 = dir.filePath(QStringLiteral("utf8.sql"));
  // The byte-order mark must not end up in the first line, and all three line ends used here, or a
  // last line without one, must split the text alike.
  TestSupport::WriteBytes(utf8, QByteArray("\xEF\xBB\xBF") + QStringLiteral("CREATE TABLE größe (a INT);\r\nX;\rY;").toUtf8());
  TKORSQLParser parser;
  parser.LoadScriptFromFile(utf8);
  EXPECT_EQ(parser.Script(), (QStringList{QStringLiteral("CREATE TABLE größe (a INT);"), QStringLiteral("X;"),
                                          QStringLiteral("Y;")}));
  const QString latin = dir.filePath(QStringLiteral("latin.sql"));
  // The literal is broken before the e because a hex escape takes as many hex digits as follow,
  // and e is one of them. The bytes F6 and DF are not valid UTF-8 here, which makes the loader
  // read the file in a one-byte encoding.
  TestSupport::WriteBytes(latin, QByteArray("CREATE TABLE gr\xF6\xDF" "e (a INT);"));
  // The same parser loads a second file: its lines replace the earlier script instead of being
  // added to it.
  parser.LoadScriptFromFile(latin);
  EXPECT_EQ(parser.Script(), QStringList{QStringLiteral("CREATE TABLE größe (a INT);")});
  EXPECT_THROW(parser.LoadScriptFromFile(dir.filePath(QStringLiteral("missing.sql"))), EKORFileError);
}

TEST_F(SQLParserTest, ALargeFileDecodesAsAWhole) {
  // A large file is decoded a piece at a time: characters, line ends and a
  // byte-order mark at a piece's start come out as a whole decoding gives
  // them, and one invalid byte anywhere makes the whole file Windows-1252.
  QTemporaryDir dir;
  // Over 300000 bytes of lines whose ends take turns by n modulo 3: carriage return and line feed,
  // line feed, carriage return. As the numbers in the names grow, the line lengths shift, so
  // pieces may end at different places in a line.
  QByteArray large;
  for (int n = 0; large.size() < 300000; ++n)
    large += QStringLiteral("CREATE TABLE größe%1 (a INT);%2").arg(n).arg(n % 3 == 0 ? u"\r\n" : n % 3 == 1 ? u"\n" : u"\r").toUtf8();
  // The mark U+FEFF stands here at the start of a line but not of the file, so it is a character
  // of the text and must be kept.
  const QByteArray longLine = QByteArray(70000, 'a') + "\n" + QStringLiteral("\uFEFFx é\r\n").toUtf8();
  struct Case {
    const char* name;
    QByteArray bytes;
    bool utf8;
  };
  // The last two cases are valid UTF-8 up to their final byte: E9 and C3 both announce further
  // bytes that never come. All that was decoded before has to be read again as Windows-1252.
  const Case cases[] = {
      {"mixed line ends", large, true},
      {"a mark after a long line", longLine + large, true},
      {"no line end at the end", large + QStringLiteral("CREATE TABLE ä").toUtf8(), true},
      {"an invalid byte at the end", large + "\xE9", false},
      {"a sequence cut at the end", large + QByteArray("\xC3"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QStringLiteral("large.sql"));
    TestSupport::WriteBytes(file, c.bytes);
    TKORSQLParser parser;
    parser.LoadScriptFromFile(file);
    // The expected lines come from decoding all bytes in one call, which knows no pieces, and
    // splitting them with TextLines.
    EXPECT_EQ(parser.Script(), TextLines(c.utf8 ? QString::fromUtf8(c.bytes) : DecodeWindows1252(c.bytes)));
  }
}

TEST_F(SQLParserTest, ALoadedFileReadsAsItsLines) {
  // A loaded script is prepared from its text as it stands; the same lines
  // set by hand give the same prepared script, strings, log and model. Lines
  // are read a window at a time: comments, literals and bodies that run on
  // past a window's end read as they do in the whole text.
  const QTemporaryDir dir;
  // A small script with every kind of line end, and with a literal and a comment that each run
  // across one.
  const QByteArray bytes(
      "CREATE TABLE a (x INT DEFAULT 'multi\r\nline', -- note\n y INT);\r"
      "/* a comment\r\n over lines */ CREATE TABLE b (z INT REFERENCES a (x));\n\n\r\n"
      "CREATE INDEX ix ON b (z)");
  QByteArray tables;
  // Each table refers to the one before it; qMax makes the first refer to itself instead of to
  // t-1.
  for (int n = 0; tables.size() < 70000; ++n)
    tables += QStringLiteral("CREATE TABLE t%1 (id INT DEFAULT 'x%1', p INT REFERENCES t%2 (id)); -- c\n")
                  .arg(n)
                  .arg(qMax(n - 1, 0))
                  .toUtf8();
  QByteArray manyLines;
  for (int n = 0; n < 8000; ++n) manyLines += "line " + QByteArray::number(n) + "\n";
  // After the plain and empty texts, each case puts 8000 lines inside a construct that began
  // earlier: a comment, a literal, a function body, or a quote or comment that is never closed.
  const QByteArray contents[] = {
      bytes,
      bytes + "\r\n",
      QByteArray(),
      "\n",
      tables,
      tables + "/* " + manyLines + " */ CREATE TABLE after_comment (a INT);\n",
      tables + "CREATE TABLE q (a VARCHAR(9) DEFAULT '" + manyLines + "', [b c] INT, \"d\" INT);\n",
      tables + "CREATE FUNCTION f() RETURNS INT AS $body$\n" + manyLines + "$body$;\nCREATE TABLE r (a INT);\n",
      tables + "CREATE TABLE [s] ([x y] INT, [z INT, w INT);\nCREATE TABLE u (a INT DEFAULT 'open);\n" + manyLines,
      tables + "/* never closed\n" + manyLines,
  };
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.right(200).toStdString());
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    TestSupport::WriteBytes(file, content);
    // Loads and imports the file, and flattens all that can be compared into one list: the log,
    // the prepared script, the string table and the model as XML. One comparison then covers them
    // all.
    auto import = [&](bool asLines) {
      TImported result;
      result.dictionary = std::make_unique<TKORDataDictionary>();
      result.dictionary->SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
      TKORSQLParser parser;
      parser.SetDictionary(result.dictionary.get());
      parser.LoadScriptFromFile(file);
      // Assigns the script its own lines, which makes it a script set by hand in place of a loaded
      // one; this is the sole difference between the two runs.
      if (asLines) parser.Script() = QStringList(parser.Script());
      parser.Prepare();
      parser.Parse();
      result.lines = parser.Lines().filter(QRegularExpression(QStringLiteral("^(?!Date/time: )")));
      result.lines += parser.Script();
      result.lines += parser.StringTable();
      result.lines += result.dictionary->SaveToXML();
      return result;
    };
    const TImported direct = import(false);
    const TImported lines = import(true);
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both lists, many thousands
    // of lines, on a failure.
    EXPECT_TRUE(direct.lines == lines.lines);
    EXPECT_EQ(direct.Relationships().size(), lines.Relationships().size());
  }
  TKORSQLParser parser;
  // Two carriage returns are two line ends, with an empty line between them; they must not be
  // merged into one.
  TestSupport::WriteBytes(dir.filePath(QStringLiteral("two.sql")), QByteArray("a\r\rb"));
  parser.LoadScriptFromFile(dir.filePath(QStringLiteral("two.sql")));
  EXPECT_EQ(parser.Script(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST_F(SQLParserTest, PreparedScriptIsTheSameReadBeforeOrAfterParse) {
  // Parse prepares the script piece by piece while it reads it; asked for
  // first, the prepared text is made whole and Parse reads that; asked for by
  // a listener while Parse runs, the text is made whole beside the read. All
  // give the same model, log, prepared lines and strings, also where a
  // literal, a comment or an unclosed quote spans the pieces of a long script.
  QString large;
  for (int n = 0; large.size() < 200000; ++n)
    large += QStringLiteral("CREATE TABLE t%1 (id INT DEFAULT 'x%1', p INT REFERENCES t%2 (id)); -- c\n")
                 .arg(n)
                 .arg(qMax(n - 1, 0));
  // The literal and the comment each hold 70000 characters in one line, and the literal also
  // crosses a line break. The view after them shows that reading goes on properly once both are
  // closed.
  const QString across = large + QStringLiteral("CREATE TABLE m (a VARCHAR(9) DEFAULT '") +
                         QString(70000, u'y') + QStringLiteral("\nz');\n/* ") + QString(70000, u'w') +
                         QStringLiteral(" */ CREATE VIEW v AS SELECT a FROM m;");
  const QString cases[] = {
      QString(),
      QStringLiteral("CREATE TABLE a (x INT DEFAULT 'it''s', \"y z\" INT); -- note"),
      large,
      across,
      across + QStringLiteral("\nCREATE TABLE q (a INT DEFAULT 'never closed);"),
  };
  for (const QString& script : cases) {
    SCOPED_TRACE(script.left(60).toStdString());
    // When the prepared text is asked for: between Prepare and Parse, by a log listener in the
    // middle of Parse, or after it.
    enum class Asked { First, During, After };
    auto import = [&](Asked asked) {
      TKORDataDictionary dictionary;
      dictionary.SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
      TKORSQLParser parser;
      parser.SetDictionary(&dictionary);
      int during = 0;
      if (asked == Asked::During)
        parser.SetOnLog([&during](TKORSQLParser* self, MessageKind, TKORNamedObject*, const QString& text) {
          // Asks at the first "Adding table" message and not again, so the text is made whole
          // while most of a long script is still unread. The result is dropped, as asking is what
          // matters.
          if (text.startsWith(QStringLiteral("Adding table")) && during++ == 0) (void)self->Script();
        });
      parser.Script() = script.split(u'\n');
      parser.Prepare();
      QStringList read;
      // Both branches read the string table and then the script, so the lists agree in order and
      // differ just in the moment of asking.
      if (asked == Asked::First) read = parser.StringTable() + parser.Script();
      parser.Parse();
      if (asked != Asked::First) read = parser.StringTable() + parser.Script();
      return parser.Lines().filter(QRegularExpression(QStringLiteral("^(?!Date/time: )"))) + read +
             QStringList{dictionary.SaveToXML()};
    };
    const QStringList first = import(Asked::First);
    const QStringList streamed = import(Asked::After);
    const QStringList during = import(Asked::During);
    // The sizes are compared first because they give a readable hint; the list comparison after
    // them can merely say true or false.
    EXPECT_EQ(first.size(), streamed.size());
    EXPECT_TRUE(first == streamed);
    EXPECT_EQ(first.size(), during.size());
    EXPECT_TRUE(first == during);
  }
}

// The corpus the fuzzer found interesting, replayed on every test run.
TEST_F(SQLParserTest, FuzzCorpusReplays) {
  const QDir corpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus"));
  const QStringList files = corpus.entryList(QDir::Files);
  // A wrong path lists no files, and without this check the loop would then do nothing and the
  // test would pass.
  EXPECT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = TestSupport::ReadBytes(corpus.filePath(name));
    // The first byte is needed below to choose the terminator, so an empty file has nothing to
    // replay.
    if (bytes.isEmpty()) continue;
    // A corpus file is one byte that selects the terminator, modulo 4, followed by the script. A
    // first byte of 65 gives 1 and so the GO line; the table and the 4 below must change together.
    static const char* const terminators[] = {";", "\r\nGO", "^", ";;"};
    const QString text = QString::fromUtf8(bytes.mid(1));
    // The cast matters where char is signed: a byte of 0xFF would be -1, and -1 % 4 is -1, an
    // index before the table. The result is ignored, since the test asks no more than that the
    // import comes to an end.
    Read(text, QString::fromLatin1(terminators[static_cast<unsigned char>(bytes.at(0)) % 4]));
  }
}

}  // namespace
