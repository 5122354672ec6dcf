/*
 * Checks the text helpers that cut SQL scripts into tokens, search them, strip comments, take
 * literals out and put them back, read column types and write script comments. Most tests walk a
 * table of rows, each giving an input and its exact expected result, with the row's name or text
 * put into the failure trace. The harder functions are also run on random texts and compared with
 * the source text or with a slow, simple reference. Random generators have fixed seeds, so a
 * failing round comes back on the next run. Token indexes in the search tests are positions in the
 * list that TokenizeSQL returns, so a change in tokenizing moves them as well.
 */
#include "testsupport.h"
#include "zDataType.h"
#include "zSqlText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

const QString kBreak;  // the token of a line break

// A text and what a function makes of it.
struct TTextCase {
  // Goes only into the failure trace, so a failing row can be found without counting rows.
  const char* name;
  QString text;
  QString result;
};

// Takes any callable that accepts one QString, so a plain function such as UnquoteTypeName and a
// lambda with fixed extra arguments both fit.
template <class Function>
void ExpectEach(std::initializer_list<TTextCase> cases, Function function) {
  for (const TTextCase& c : cases) {
    // The trace lasts until the end of this pass of the loop. Since EXPECT_EQ does not stop, the
    // later rows still run after a failure.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(function(c.text), c.result);
  }
}

TEST(SqlTextTest, TokenizeSQL) {
  struct Case {
    const char* name;
    QString text;
    QStringList tokens;
  };
  // Every text ends in one break token, and a word still open at the end gets a break of its own
  // before it. So "a(b)" ends in one break, while "a b" ends in two. A closing "\r\n" counts as a
  // break too, so the CREATE TABLE row also ends in two.
  const Case cases[] = {
      {"parentheses", "a(b)", {"a", "(", "b", ")", kBreak}},
      {"word at the end", "a b", {"a", " ", "b", kBreak, kBreak}},
      {"line break", "x\r\ny", {"x", kBreak, "y", kBreak, kBreak}},
      {"empty", "", {kBreak}},
      {"blanks only", "  ", {" ", " ", kBreak}},
      {"statement with terminator and line break",
       "CREATE TABLE t (a INT);\r\n",
       {"CREATE", " ", "TABLE", " ", "t", " ", "(", "a", " ", "INT", ")", ";", kBreak, kBreak}},
      {"commas", "a,,b", {"a", ",", ",", "b", kBreak, kBreak}},
      {"lone CR, LF and tab stay in words", "a\tb\rc\nd", {"a\tb\rc\nd", kBreak, kBreak}},
      {"CR before the pair", "\r\r\n", {"\r", kBreak, kBreak}},
      {"quotes are not protected", "'a b'", {"'a", " ", "b'", kBreak, kBreak}},
      {"doubled quotes", "'it''s'", {"'it''s'", kBreak, kBreak}},
      {"multi-line statement",
       "SELECT a,\r\n  b\r\nFROM t;",
       {"SELECT", " ", "a", ",", kBreak, " ", " ", "b", kBreak, "FROM", " ", "t", ";", kBreak}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList tokens{QStringLiteral("kept")};
    TokenizeSQL(c.text, tokens);  // appends
    EXPECT_EQ(tokens, QStringList{QStringLiteral("kept")} + c.tokens);
  }
}

// The tokens give back the text they were cut from: every character lands in
// exactly one token, whatever the text.
TEST(SqlTextTest, TokensJoinBackToTheText) {
  // Holds the five delimiters and CR and LF as separate characters, so that whole pairs, lone
  // halves and reversed pairs all turn up by chance.
  const QString alphabet = QStringLiteral("ab (),;\r\n\t'\"-");
  QRandomGenerator random(4711);
  for (int round = 0; round < 500; ++round) {
    QString text;
    // The upper bound is exclusive: lengths run from 0 to 39, so empty texts are among them.
    const int length = random.bounded(40);
    for (int i = 0; i < length; ++i) text += alphabet.at(random.bounded(alphabet.size()));
    SCOPED_TRACE(text.toStdString());
    const QStringList tokens = TokenizeSQL(text);
    QString joined;
    // Stops before the last token, because the closing break stands for no characters of the text.
    // Every other empty token is turned back into "\r\n".
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i)
      joined += tokens[i].isEmpty() ? QStringLiteral("\r\n") : tokens[i];
    static const QString delimiters = QStringLiteral(" (),;");
    // The empty test comes first because back() must not be called on an empty string. A lone CR
    // or LF at the end is part of a word, so only the full pair counts here.
    const bool endsWithDelimiter =
        text.isEmpty() || text.endsWith(QStringLiteral("\r\n")) || delimiters.contains(text.back());
    // A text that ends in a word gains one "\r\n" from the break that closes the word: "a,b" comes
    // back as "a,b\r\n", while "a," comes back unchanged.
    EXPECT_EQ(joined, endsWithDelimiter ? text : text + QStringLiteral("\r\n"));
  }
}

// Tokens made through a word cache equal those made without, also when many
// different words compete for its slots and words repeat far apart.
TEST(SqlTextTest, WordCacheGivesTheSameTokens) {
  QString text;
  // The first word takes 7919 different values and returns only 7919 lines later. The word in
  // parentheses is 0 to 89 characters long, so every ninetieth line has "x()" with nothing
  // between.
  for (int i = 0; i < 20000; ++i)
    text += QStringLiteral("w%1 x(%2),Name;\r\n").arg(i % 7919).arg(QString(i % 90, u'y'));
  // One cache serves all pieces, so words stored while reading one piece can be met again in a
  // later one.
  TSQLWordCache words;
  QStringList cached;
  QStringList plain;
  // In pieces, as the importer reads a script; each piece ends after a line.
  for (qsizetype from = 0; from < text.size();) {
    // Looks for the first line end at least 1000 characters on. Near the end of the text there is
    // none, and the rest becomes the last piece.
    const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), from + 1000);
    // The 2 takes in both characters of the line break, so no piece starts with half a pair.
    const qsizetype to = lineEnd < 0 ? text.size() : lineEnd + 2;
    AppendSQLTokens(text, from, to, cached, &words);
    AppendSQLTokens(text, from, to, plain);
    from = to;
  }
  EXPECT_EQ(cached, plain);
}

TEST(SqlTextTest, SameSQLWordIgnoresCaseOnly) {
  // Several rows pair characters whose codes differ only by 0x20, the distance between an ASCII
  // capital and its small letter: @ and `, [ and {, _ and the DEL character. A comparison that
  // merely ignored that bit would call them equal.
  struct Case {
    QString a;
    QString b;
    bool same;
  };
  // ASCII first characters that differ in more than case answer at once;
  // ASCII letters are folded in place, only a text with other characters takes
  // the general case folding (the Kelvin sign is a k there).
  const Case cases[] = {
      {QStringLiteral("a@b"), QStringLiteral("A`B"), false},
      {QStringLiteral("x[1"), QStringLiteral("X{1"), false},
      {QStringLiteral("col_1$"), QStringLiteral("COL_1$"), true},
      {QString::fromUtf8("t\xC3\xA4x"), QString::fromUtf8("T\xC3\x84X"), true},
      {QStringLiteral("kelvin"), QString::fromUtf8("\xE2\x84\xAA" "ELVIN"), true},
      {QString::fromUtf8("O\xE2\x84\xAA"), QStringLiteral("ok"), true},
      {QStringLiteral("select"), QStringLiteral("SELECT"), true},
      {QStringLiteral("Key"), QStringLiteral("kEY"), true},
      {QStringLiteral("@x"), QStringLiteral("`x"), false},
      {QStringLiteral("_a"), QStringLiteral("\u007Fa"), false},
      {QStringLiteral("NOT"), QStringLiteral("INT"), false},
      {QStringLiteral("KEX"), QStringLiteral("KEY"), false},
      {QString::fromUtf8("\xC3\xA4nderung"), QString::fromUtf8("\xC3\x84NDERUNG"), true},
      {QString::fromUtf8("\xC3\xA4" "b"), QStringLiteral("ab"), false},
      {QString(), QStringLiteral(""), true},
      {QStringLiteral("a"), QStringLiteral("ab"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
    EXPECT_EQ(SameSQLWord(c.a, c.b), c.same);
    // The swapped call matters because the character outside ASCII may stand on either side, as
    // the two Kelvin sign rows show.
    EXPECT_EQ(SameSQLWord(c.b, c.a), c.same);
    // The size test keeps front() away from an empty string. Second texts that start outside ASCII
    // are left out, among them the one with the Kelvin sign, which Latin-1 cannot hold.
    if (c.b.size() == 0 || c.b.front().unicode() < 0x80) {
      // The view points into a temporary byte array, which lives until the comparison has been
      // evaluated.
      EXPECT_EQ(SameSQLWord(c.a, QLatin1StringView(c.b.toLatin1())), c.same);
    }
  }
}

TEST(SqlTextTest, TokenSearches) {
  const QStringList tokens = TokenizeSQL(QStringLiteral("CREATE TABLE \r\n orders (id INT)"));
  // CREATE, " ", TABLE, " ", "", " ", orders, " ", (, id, " ", INT, ), ""
  EXPECT_EQ(FindToken(QStringLiteral("table"), 0, tokens), 2);
  // The search begins at the given index, and the only TABLE stands at 2, just before it.
  EXPECT_EQ(FindToken(QStringLiteral("table"), 3, tokens), -1);
  // A start before the list counts as its beginning, while a start past the end finds nothing.
  // Neither may read outside the list.
  EXPECT_EQ(FindToken(QStringLiteral("create"), -5, tokens), 0);
  EXPECT_EQ(FindToken(QStringLiteral("create"), 100, tokens), -1);
  EXPECT_EQ(NextNonBlank(3, tokens), 6);  // blanks and the line break are skipped
  // Skips the given token itself, so index 2 leads to the same answer as NextNonBlank from 3.
  EXPECT_EQ(NextNonBlankAfter(2, tokens), 6);
  // Index 13 is the closing break, and no word follows it.
  EXPECT_EQ(NextNonBlank(13, tokens), -1);
  // The result is the index of the first non-blank token after the match, 6 for "orders", and not
  // the 2 of TABLE itself.
  EXPECT_EQ(FindTokenNext(QStringLiteral("TABLE"), 0, tokens), 6);
  EXPECT_EQ(FindTokenNext(QStringLiteral("VIEW"), 0, tokens), -1);
  EXPECT_EQ(FindTokenNext(QStringLiteral(")"), 0, tokens), -1);  // nothing after it
  EXPECT_EQ(NextTokenText(2, tokens), QStringLiteral("orders"));
  // After the closing parenthesis only the final break is left, so the text is empty where the
  // index searches give -1.
  EXPECT_EQ(NextTokenText(12, tokens), QString());
  EXPECT_TRUE(FirstWordIs(QStringLiteral("create"), TokenizeSQL(QStringLiteral("\r\n  Create x"))));
  EXPECT_FALSE(FirstWordIs(QStringLiteral("table"), tokens));
  EXPECT_FALSE(FirstWordIs(QStringLiteral("x"), TokenizeSQL(QString())));
}

TEST(SqlTextTest, CollectUntilSkipsTerminatorsInParentheses) {
  const QStringList tokens = TokenizeSQL(QStringLiteral("CREATE TABLE t (a INT; b INT); DROP x"));
  QStringList out{QStringLiteral("before")};
  const int end = CollectUntil(QStringLiteral(";"), 0, tokens, out);
  // The semicolon at index 10 lies between the parentheses at 6 and 15 and is passed over. The one
  // at 16 ends the statement; its index is returned, but the token itself is not collected.
  EXPECT_EQ(end, 16);
  EXPECT_EQ(tokens[end], QStringLiteral(";"));
  EXPECT_EQ(out.join(QString()), QStringLiteral("beforeCREATE TABLE t (a INT; b INT)"));

  out.clear();
  // Starting at 7, just behind the opening parenthesis, puts the search inside the body, so the
  // parenthesis at 15 closes it.
  EXPECT_EQ(CollectUntil(QStringLiteral(")"), 7, tokens, out), 15);  // the body of the table
  EXPECT_EQ(out.join(QString()), QStringLiteral("a INT; b INT"));

  // When the end token is not found the list is emptied, even of what it held before the call. On
  // success the collected tokens are added behind the earlier ones.
  out = QStringList{QStringLiteral("before")};
  EXPECT_EQ(CollectUntil(QStringLiteral(";"), end + 1, tokens, out), -1);
  EXPECT_TRUE(out.isEmpty());
}

// The removal exactly as written: remove the first section, then search again
// from the start. Quadratic, but plainly right.
QString RemoveTaggedSectionsSlowly(const QString& startTag, const QString& endTag, QString text) {
  // The loop ends because each pass that does not return makes the text shorter.
  for (;;) {
    const qsizetype start = text.indexOf(startTag);
    const qsizetype end = start < 0 ? -1 : text.indexOf(endTag, start);
    // Covers a text with no start tag and one whose first start tag is unclosed. In the second
    // case no later section can be closed either.
    if (end < 0) return text;
    text.remove(start, end + endTag.size() - start);
  }
}

TEST(SqlTextTest, RemoveTaggedSections) {
  ExpectEach(
      {
          {"one", "a/*x*/b", "ab"},
          {"two", "a/*x*/b/**/c", "abc"},
          {"shared asterisk", "a/*/b", "ab"},
          {"unclosed", "a/*b", "a/*b"},
          {"closed then unclosed", "a/*x*/b/*c", "ab/*c"},
          {"end before start", "a*/b/*c*/", "a*/b"},
          {"joined into a new start tag", "a//*x*/*b*/c", "ac"},
          {"multi-line", "a/* x\r\n y */b", "ab"},
      },
      [](const QString& text) { return RemoveTaggedSections(QStringLiteral("/*"), QStringLiteral("*/"), text); });
  // With three characters only, the tags, their overlaps and newly joined tags are frequent even
  // in texts of at most 15 characters.
  const QString alphabet = QStringLiteral("a/*");
  QRandomGenerator random(815);
  for (int round = 0; round < 3000; ++round) {
    QString text;
    const int length = random.bounded(16);
    for (int i = 0; i < length; ++i) text += alphabet.at(random.bounded(alphabet.size()));
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(RemoveTaggedSections(QStringLiteral("/*"), QStringLiteral("*/"), text),
              RemoveTaggedSectionsSlowly(QStringLiteral("/*"), QStringLiteral("*/"), text));
    // The random texts hold no angle brackets, so these tags cannot occur and the text must come
    // back as it was.
    EXPECT_EQ(RemoveTaggedSections(QStringLiteral("<*"), QStringLiteral("*>"), text), text);
  }
}

TEST(SqlTextTest, RemoveComments) {
  // Styles that are off unless asked for; the rows with 0 use neither. A hash at the start of a
  // line is a comment even then.
  constexpr TSQLCommentStyles kMySQL = SQLCommentStyle::HashAfterBlank;
  constexpr TSQLCommentStyles kBraces = SQLCommentStyle::Braces;
  struct Case {
    const char* name;
    QString text;
    TSQLCommentStyles styles;
    QString result;
  };
  // Each line that stays is ended with "\r\n", whatever ended it before. A line that is nothing
  // but a line comment goes completely, while code before a comment keeps its trailing blank. If a
  // closing brace comes before the first opening one, the braces stay, even a complete pair
  // further on.
  const Case cases[] = {
      {"REM line", "REM a note\r\nSELECT 1", 0, "SELECT 1\r\n"},
      {"rem in any case", "rem a note", 0, ""},
      {"REMARK is no comment", "REMARK X", 0, "REMARK X\r\n"},
      {"dash comment after code", "SELECT a -- note", 0, "SELECT a \r\n"},
      {"dash line", "-- note\r\nX", 0, "X\r\n"},
      {"two dashes without a blank", "SELECT a --note", 0, "SELECT a --note\r\n"},
      {"hash line", "# note\r\nX", 0, "X\r\n"},
      {"slash line", "// note\r\nX", 0, "X\r\n"},
      {"block comment", "a/* x\r\n y */b\r\nc", 0, "ab\r\nc\r\n"},
      // Comment words inside a line belong to names and code.
      {"name ending in REM", "CREATE TABLE LOREM (", 0, "CREATE TABLE LOREM (\r\n"},
      {"column named PREM", "  PREM INTEGER,", 0, "  PREM INTEGER,\r\n"},
      {"temporary table", "SELECT * FROM #temp", 0, "SELECT * FROM #temp\r\n"},
      {"hash in a literal", "SELECT '#1' FROM t", 0, "SELECT '#1' FROM t\r\n"},
      {"URL", "SELECT 'http://x' FROM t", 0, "SELECT 'http://x' FROM t\r\n"},
      {"MySQL hash comment", "SELECT a # note", kMySQL, "SELECT a \r\n"},
      {"MySQL hash after a tab", "SELECT a\t#note", kMySQL, "SELECT a\t\r\n"},
      {"MySQL hash inside a word", "SELECT a#b", kMySQL, "SELECT a#b\r\n"},
      {"braces kept", "x {note} y", 0, "x {note} y\r\n"},
      {"braces removed", "x {note} y {more}", kBraces, "x  y \r\n"},
      {"closing brace first", "} a { b }", kBraces, "} a { b }\r\n"},
      {"brace over lines", "a {x\r\ny} b", kBraces, "a  b\r\n"},
      {"line ends", "a\nb\rc\r\n", 0, "a\r\nb\r\nc\r\n"},
      {"empty", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveComments(c.text, c.styles), c.result);
  }
}

TEST(SqlTextTest, LiteralsOutAndBackIn) {
  struct Case {
    const char* name;
    QString text;
    QString extracted;
    QStringList literals;
  };
  // Quoted literals are numbered before bracketed names. In "[my col] = 'v'" the literal gets 0
  // although the name stands first. In "[a'b'c]" the stored name itself contains %s0%, so putting
  // it back has to resolve a placeholder inside a list entry.
  const Case cases[] = {
      {"two literals", "x = 'a''b' AND y = 'c'", "x = %s0% AND y = %s1%", {"'a''b'", "'c'"}},
      {"empty literal", "x = ''", "x = %s0%", {"''"}},
      {"unclosed", "x = 'abc", "x = 'abc", {}},
      {"closed then unclosed", "'a' 'b", "%s0% 'b", {"'a'"}},
      {"brackets after quotes", "[my col] = 'v'", "%s1% = %s0%", {"'v'", "[my col]"}},
      {"quote inside brackets", "[a'b'c]", "%s1%", {"'b'", "[a%s0%c]"}},
      {"unclosed bracket", "[a b", "[a b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList literals;
    EXPECT_EQ(ExtractLiterals(c.text, u'\'', literals), c.extracted);
    EXPECT_EQ(literals, c.literals);
    // The round trip must also hold for unclosed quotes and brackets, which are left in the text
    // and add nothing to the list.
    EXPECT_EQ(ResolveLiteralPlaceholders(c.extracted, literals), c.text);
  }
}

TEST(SqlTextTest, ResolveLiteralPlaceholders) {
  const QStringList literals{QStringLiteral("'a'"), QStringLiteral("'b'")};
  // A placeholder whose number is unreadable or outside the list disappears, while a lone percent
  // sign stays. The unclosed "%s12" at the end of the text gives entry 1, not entry 12.
  ExpectEach(
      {
          {"upper-case S", "x%S1%y", "x'b'y"},
          {"index outside the list", "x%s9%y", "xy"},
          {"no number", "x%sx%y", "xy"},
          {"negative", "x%s-1%y", "xy"},
          {"unclosed at the end", "x %s12", "x 'b'"},
          {"two", "%s0%,%s1%", "'a','b'"},
          {"no placeholder", "100%", "100%"},
      },
      [&literals](const QString& text) { return ResolveLiteralPlaceholders(text, literals); });
}

// Literals come from scripts and servers: one that reads like a placeholder
// must neither loop nor multiply.
TEST(SqlTextTest, PlaceholdersInsideLiteralsCannotExpandWithoutBound) {
  // An entry that names itself is put in once, and its inner placeholder stays as text.
  EXPECT_EQ(ResolveLiteralPlaceholders(QStringLiteral("%s0%"), {QStringLiteral("'%s0%'")}), QStringLiteral("'%s0%'"));
  // Entry 0 names entry 1, which comes after it, and this too stays text. In the bracket rows of
  // the test before, a name refers to an earlier literal, and that one is resolved.
  EXPECT_EQ(ResolveLiteralPlaceholders(QStringLiteral("%s0%"), {QStringLiteral("'%s1%'"), QStringLiteral("'%s0%'")}),
            QStringLiteral("'%s1%'"));
  QStringList doubling{QStringLiteral("'x'")};
  // Fills both %1 marks with the same number, so each of the 40 entries names the one before it
  // twice. Full expansion of the last would give 2 to the power of 39 copies of the first.
  for (int k = 1; k < 40; ++k) doubling.append(QStringLiteral("'%s%1%%s%1%'").arg(k - 1));
  const QString result = ResolveLiteralPlaceholders(QStringLiteral("%s39%"), doubling);
  // Entry 39 is put in, then both of its references to 38, and there it stops: the references to
  // 37 remain.
  EXPECT_EQ(result, QStringLiteral("''%s37%%s37%''%s37%%s37%''"));
}

TEST(SqlTextTest, UnquoteTypeName) {
  // Bracketed parts keep the dot between them, quoted parts do not. A single quote character with
  // no partner is left alone.
  ExpectEach(
      {
          {"double quotes", "\"int\"", "int"},
          {"single quotes", "'int'", "int"},
          {"double then single", "\"'int'\"", "int"},
          {"brackets", "[dbo].[money]", "dbo.money"},
          {"quoted parts", "\"dbo\".\"int\"", "dboint"},
          {"lone quote", "\"", "\""},
          {"plain", "varchar", "varchar"},
      },
      UnquoteTypeName);
}

TEST(SqlTextTest, ParseColumnType) {
  struct Case {
    const char* name;
    QString text;
    QString typeName;
    // A text and not a number, because "max" is kept as written. A type without a length gives
    // "0".
    QString length;
    int precision;
    // The items of an enum or set, joined again without the blanks between them. Commas and
    // doubled quotes inside an item stay.
    QString items;
    bool autoNumber, zeroFill, isUnsigned;
    // 3 and 4 are the values set before parsing, so they show that nothing was written. An
    // autonumber type without readable numbers gets 0 and 1.
    int seed, increment;
  };
  const Case cases[] = {
      {"length", "varchar(20)", "VARCHAR", "20", 0, "", false, false, false, 3, 4},
      {"leading blank", " varchar(20)", "VARCHAR", "20", 0, "", false, false, false, 3, 4},
      {"length and precision", "decimal(10,2)", "DECIMAL", "10", 2, "", false, false, false, 3, 4},
      {"blanks inside", "decimal( 10 , 2 )", "DECIMAL", "10", 2, "", false, false, false, 3, 4},
      {"unreadable precision", "decimal(10,x)", "DECIMAL", "10", 0, "", false, false, false, 3, 4},
      {"length as written", "nvarchar(max)", "NVARCHAR", "max", 0, "", false, false, false, 3, 4},
      {"no length", "text", "TEXT", "0", 0, "", false, false, false, 3, 4},
      {"enum", "enum('a','b')", "ENUM", "0", 0, "'a','b'", false, false, false, 3, 4},
      {"set with a comma inside an item", "set('x,y', 'it''s')", "SET", "0", 0, "'x,y','it''s'", false, false, false, 3,
       4},
      {"MySQL integer", "int(11) unsigned zerofill auto_increment", "INT", "11", 0, "", true, true, true, 0, 1},
      {"identity with seed and increment", "int identity(100, 5)", "INT", "0", 0, "", true, false, false, 100, 5},
      {"identity alone", "int IDENTITY", "INT", "0", 0, "", true, false, false, 0, 1},
      {"identity with unreadable numbers", "int identity(a,b)", "INT", "0", 0, "", true, false, false, 0, 1},
      {"quoted name", "\"int\"(4)", "INT", "4", 0, "", false, false, false, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDataType type(nullptr);
    // Values of an earlier type that the text must overwrite; seed and
    // increment change only for an autonumber type.
    type.SetPrecision(9);
    type.SetItems(QStringLiteral("'old'"));
    type.SetAutoNumber(true);
    type.SetZeroFill(true);
    type.SetUnsigned(true);
    type.SetSeed(3);
    type.SetIncrement(4);
    ParseColumnType(c.text, type);
    EXPECT_EQ(type.ListName(), c.typeName);
    EXPECT_EQ(type.Length(), c.length);
    EXPECT_EQ(type.Precision(), c.precision);
    EXPECT_EQ(type.Items(), c.items);
    EXPECT_EQ(type.AutoNumber(), c.autoNumber);
    EXPECT_EQ(type.ZeroFill(), c.zeroFill);
    EXPECT_EQ(type.Unsigned(), c.isUnsigned);
    EXPECT_EQ(type.Seed(), c.seed);
    EXPECT_EQ(type.Increment(), c.increment);
  }

  // A blank text must leave the type alone and not reset it to defaults.
  TKORDataType unchanged(nullptr);
  unchanged.SetTypeName(QStringLiteral("CHAR"));
  unchanged.SetLength(QStringLiteral("5"));
  ParseColumnType(QStringLiteral("  "), unchanged);
  EXPECT_EQ(unchanged.ListName(), QStringLiteral("CHAR"));
  EXPECT_EQ(unchanged.Length(), QStringLiteral("5"));
}

TEST(SqlTextTest, ScriptComments) {
  // The frame is 70 dashes wide. "Tables" has 6 characters and is therefore padded with 64 blanks.
  const QString rule = QStringLiteral("/* ") + QString(70, u'-') + QStringLiteral(" */");
  const QString longLine(80, u'x');
  // A line longer than the frame, here 80 characters, is neither cut nor wrapped. The block begins
  // with a line break but does not end with one.
  EXPECT_EQ(CommentBlock(QStringLiteral("Tables\r\n") + longLine, QStringLiteral("/*"), QStringLiteral("*/")),
            QStringLiteral("\r\n") + rule + QStringLiteral("\r\n/* Tables") + QString(64, u' ') +
                QStringLiteral(" */\r\n/* ") + longLine + QStringLiteral(" */\r\n") + rule);
  // An empty text gives no block at all, whereas CommentLine still writes its marks around
  // nothing.
  EXPECT_EQ(CommentBlock(QString(), QStringLiteral("/*"), QStringLiteral("*/")), QString());
  // The blank before the end mark is written even when that mark is empty.
  EXPECT_EQ(CommentLine(QStringLiteral("Table ORDERS"), QStringLiteral("--"), QString()),
            QStringLiteral("\r\n-- Table ORDERS "));
  EXPECT_EQ(CommentLine(QString(), QStringLiteral("/*"), QStringLiteral("*/")), QStringLiteral("\r\n/*  */"));
}

// Text never ends its comment early, opens a nested one or breaks the line of
// a line comment.
TEST(SqlTextTest, TextInScriptCommentsStaysInside) {
  struct Case {
    const char* name;
    QString text, begin, end, out;
  };
  const QString block[] = {QStringLiteral("/*"), QStringLiteral("*/")};
  const Case cases[] = {
      {"end mark", QStringLiteral("x*/ DROP TABLE victim; /*"), block[0], block[1],
       QStringLiteral("x* / DROP TABLE victim; / *")},
      {"marks that share a star", QStringLiteral("*/*/"), block[0], block[1], QStringLiteral("* / * /")},
      {"line breaks", QStringLiteral("a\r\nb\rc\nd"), block[0], block[1], QStringLiteral("a  b c d")},
      {"line comment keeps its marks", QStringLiteral("a -- b\n*/ DROP"), QStringLiteral("--"), QString(),
       QStringLiteral("a -- b */ DROP")},
      {"plain", QStringLiteral("Add table \"T\""), block[0], block[1], QStringLiteral("Add table \"T\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommentText(c.text, c.begin, c.end), c.out);
  }
  EXPECT_EQ(CommentLine(QStringLiteral("a*/b\nc"), block[0], block[1]), QStringLiteral("\r\n/* a* /b c */"));
  const QString framed = CommentBlock(QStringLiteral("x*/ y\r\nz /* w"), block[0], block[1]);
  // The block starts with a line break, which would give an empty first part; skipping empty parts
  // drops it.
  for (const QString& line : framed.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_TRUE(line.startsWith(QStringLiteral("/* ")) && line.endsWith(QStringLiteral(" */")));
    // One of each mark per line means that only the frame's own marks are left.
    EXPECT_EQ(line.count(QStringLiteral("*/")), 1);
    EXPECT_EQ(line.count(QStringLiteral("/*")), 1);
  }
}

}  // namespace
