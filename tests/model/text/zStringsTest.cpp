/*
 * Pins down the behaviour of the text helpers, from case conversion and number reading to template
 * filling, searching, file reads and lists. A test usually holds a table of cases and loops over
 * it; SCOPED_TRACE adds the case to a failure message, and since EXPECT lets the test run on, one
 * bad case does not hide the next. The tests share no state, and files go into a temporary
 * directory of the test's own. Positions in texts count from 1 with 0 for not found, while file
 * offsets count from 0 with -1 for not found.
 */
#include "testsupport.h"
#include "zExceptions.h"
#include "zStrings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(Strings, SharedTextIsTheTextAndSharesEqualShortTexts) {
  // One character over the limit: texts of up to 48 characters are shared, so the list holds one
  // of exactly 48 and this one of 49.
  const QString longText(49, u'x');
  for (const QString& text : {QString(), QStringLiteral("VARCHAR"), QStringLiteral("1"), QString(48, u'y'), longText,
                              U("Größe")}) {
    SCOPED_TRACE(text.toStdString());
    const QString first = SharedText(text);
    EXPECT_EQ(first, text);
    // QString equality treats null and empty alike, so the null state has to be checked on its
    // own.
    EXPECT_EQ(first.isNull(), text.isEmpty());
    // The view carries characters but no QString to share with, so a shared result can only come
    // from finding the earlier text by its content.
    const QString second = SharedText(QStringView(text));
    EXPECT_EQ(second, text);
    // isSharedWith compares the data blocks, not the characters. The 49-character text must come
    // back equal but in a block of its own.
    EXPECT_EQ(first.isSharedWith(second), !text.isEmpty() && text.size() <= 48);
  }
  // A shared text changed through one holder leaves the others as they were.
  QString changed = SharedText(u"NAME");
  const QString kept = SharedText(u"NAME");
  // Appending detaches this holder from the common block, as QString copies on write. The last
  // check asks for the text once more, to see that the stored one is still NAME.
  changed += u'2';
  EXPECT_EQ(kept, QStringLiteral("NAME"));
  EXPECT_EQ(SharedText(u"NAME"), QStringLiteral("NAME"));
}

TEST(Strings, OneCaseTableForAsciiLatin1AndWindows1252Letters) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  // The partners do not all lie 32 apart as in ASCII: ÿ is U+00FF, but Ÿ is U+0178, outside
  // Latin-1 and inside Windows-1252, as are Š, Œ and Ž. Subtracting 32 from ÿ would give ß.
  const Case pairs[] = {{"a", "A"}, {"z", "Z"}, {"é", "É"}, {"à", "À"}, {"þ", "Þ"}, {"ÿ", "Ÿ"},
                        {"š", "Š"}, {"œ", "Œ"}, {"ž", "Ž"}};
  for (const Case& c : pairs) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(UpperText(U(c.lower)), U(c.upper));
    EXPECT_EQ(LowerText(U(c.upper)), U(c.lower));
  }
  // Not letters with a partner in the table: left alone both ways.
  for (const char* same : {"ß", "µ", "÷", "×", "1", "_", "Ω"}) {
    SCOPED_TRACE(same);
    // ÷ and × lie 32 apart like a letter pair and must still not be swapped. The general Unicode
    // rules would turn ß into SS and µ into a Greek capital, which this table must not do.
    EXPECT_EQ(UpperText(U(same)), U(same));
    EXPECT_EQ(LowerText(U(same)), U(same));
  }
  // Names that differ in case alone must fold to the same key; the ß stands unchanged on both
  // sides.
  EXPECT_EQ(FoldName(U("Größe_é")), FoldName(U("GRößE_É")));
  EXPECT_TRUE(SameText(U("Müller"), U("MÜLLER")));
  // Case is ignored, accents are not: ü and u remain different letters.
  EXPECT_FALSE(SameText(U("Müller"), U("Muller")));
  EXPECT_FALSE(SameText("abc", "abcd"));
}

TEST(Strings, ConvertCaseModes) {
  struct Case {
    const char* name;
    TCaseMode mode;
    QString in, out;
  };
  // FirstCharUpper also lowers everything after the first character, and a blank starts no new
  // word: ORDER ITEMS gives Order items. The underscore mode raises the first character and the
  // one behind an underscore and lowers the rest, so __x gives __X. Mixed hands the text back
  // untouched.
  const Case cases[] = {
      {"mixed unchanged", TCaseMode::Mixed, "oRdEr_Items", "oRdEr_Items"},
      {"upper", TCaseMode::Upper, "order_items", "ORDER_ITEMS"},
      {"lower", TCaseMode::Lower, "ORDER_ITEMS", "order_items"},
      {"first char", TCaseMode::FirstCharUpper, "ORDER ITEMS", "Order items"},
      {"after underscore", TCaseMode::FirstCharAfterUnderscoreUpper, "ORDER_ITEMS", "Order_Items"},
      {"after underscore 3", TCaseMode::FirstCharAfterUnderscoreUpper, "customer_order_id", "Customer_Order_Id"},
      {"leading underscores", TCaseMode::FirstCharAfterUnderscoreUpper, "__x", "__X"},
      {"trailing underscore", TCaseMode::FirstCharAfterUnderscoreUpper, "a_", "A_"},
      {"latin-1 upper", TCaseMode::Upper, U("crème_brûlée"), U("CRÈME_BRÛLÉE")},
      {"latin-1 after underscore", TCaseMode::FirstCharAfterUnderscoreUpper, U("ÉCOLE_ÉTÉ"), U("École_Été")},
      {"latin-1 first char", TCaseMode::FirstCharUpper, U("ÖL ÄNDERN"), U("Öl ändern")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertCase(c.mode, c.in), c.out);
  }
  // A null text must pass through each of the five mode numbers without the first character being
  // touched, as there is none.
  for (int mode = 0; mode <= 4; ++mode) EXPECT_EQ(ConvertCase(static_cast<TCaseMode>(mode), QString()), QString());
}

TEST(Strings, CaseModeNamesMatchExactly) {
  // ASSERT rather than EXPECT, because the next line reads index 4 and must not run on a shorter
  // list.
  ASSERT_EQ(CaseModeNames().size(), 5);
  EXPECT_EQ(CaseModeNames()[4], "First char after \"_\" upper case");
  EXPECT_EQ(CaseModeFromName("Upper case"), TCaseMode::Upper);
  EXPECT_EQ(CaseModeFromName("First char after \"_\" upper case"), TCaseMode::FirstCharAfterUnderscoreUpper);
  // Unlike the name comparisons above, this lookup respects case. A name that is not matched
  // exactly falls back to Mixed instead of failing.
  EXPECT_EQ(CaseModeFromName("upper case"), TCaseMode::Mixed);
  EXPECT_EQ(CaseModeFromName("UPPER CASE"), TCaseMode::Mixed);
  EXPECT_EQ(CaseModeFromName(""), TCaseMode::Mixed);
}

TEST(Strings, BooleanForms) {
  EXPECT_EQ(BoolToOneZero(true), "1");
  EXPECT_EQ(BoolToOneZero(false), "0");
  EXPECT_EQ(BoolToYesNo(true), "Yes");
  EXPECT_EQ(BoolToYesNo(false), "No");
  // Just the exact text 1 counts as true: there is no trimming and no reading as a number, so 01
  // is false.
  EXPECT_TRUE(OneZeroToBool("1"));
  for (const char* text : {"true", "0", "", " 1", "01", "Yes"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(OneZeroToBool(text));
  }
  // This form ignores case, but it does not trim either: Yes with a blank behind it is false
  // below.
  for (const char* text : {"Yes", "YES", "yes", "yEs"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(YesNoToBool(text));
  }
  for (const char* text : {"No", "1", "Y", "Yes ", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(YesNoToBool(text));
  }
}

TEST(Strings, IntegerTexts) {
  struct Case {
    const char* text;
    bool isInteger;
    int value;
    bool digitsOnly;
  };
  // IsIntegerText judges the form alone, an optional minus followed by digits, so a lone minus and
  // numbers too large for an int pass. StrToIntSafe then yields 0 for what it cannot represent, as
  // for 2147483648. IsDigitsOnly refuses the minus and the empty text. The smallest int is written
  // as a difference because 2147483648 is no int literal to negate.
  const Case cases[] = {
      {"", false, 0, false},          {"0", true, 0, true},
      {"123", true, 123, true},       {"-45", true, -45, false},
      {"-", true, 0, false},          {"007", true, 7, true},
      {"12a", false, 0, false},       {" 1", false, 0, false},
      {"+1", false, 0, false},        {"1.5", false, 0, false},
      {"2147483647", true, 2147483647, true},
      {"-2147483648", true, -2147483647 - 1, false},
      {"2147483648", true, 0, true},  {"99999999999999999999", true, 0, true},
      {"--1", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsIntegerText(c.text), c.isInteger);
    EXPECT_EQ(StrToIntSafe(c.text), c.value);
    EXPECT_EQ(IsDigitsOnly(c.text), c.digitsOnly);
  }
}

TEST(Strings, ShortDecimalsReadAsTheGeneralParse) {
  struct Case {
    const char* text;
    bool taken;
  };
  // Up to nine digits are taken, with or without a minus. Nine digits reach at most 999999999 and
  // cannot overflow an int; a tenth could, so 1234567890 is refused although it would fit.
  const Case cases[] = {{"0", true},          {"-0", true},         {"007", true},        {"123456789", true},
                        {"-123456789", true}, {"1234567890", false}, {"", false},          {"-", false},
                        {" 5", false},        {"5 ", false},         {"+5", false},        {"1e3", false},
                        {"--1", false},       {"0x1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A marker set anew for each case, to show that a refused text leaves the caller's variable as
    // it was.
    int value = 12345;
    EXPECT_EQ(TryParseShortDecimal(QString(c.text), value), c.taken);
    bool ok = false;
    // Qt's own parse is the reference, but for taken texts only: it also accepts forms such as +5
    // or a leading blank, which the short parse leaves to it.
    const int parsed = QString(c.text).toInt(&ok, 10);
    if (c.taken) EXPECT_EQ(value, parsed);
    else EXPECT_EQ(value, 12345);
  }
}

TEST(Strings, TextToDateTimeReadsTheStoredFormAndFallsBack) {
  struct Case {
    const char* text;
    QDateTime expected;
  };
  // Date and time fall back separately: a bad date becomes 1 January 1980 and keeps its time, a
  // bad time becomes midnight and keeps its date. So 2006-02-30 10:15 reads as 1980-01-01 10:15.
  // Seconds are dropped.
  const Case cases[] = {
      {"2006-01-05 10:15", QDateTime(QDate(2006, 1, 5), QTime(10, 15))},
      {"2006-02-30 10:15", QDateTime(QDate(1980, 1, 1), QTime(10, 15))},
      {"2006-1-5 7:05", QDateTime(QDate(2006, 1, 5), QTime(7, 5))},
      {"2006-01-05 25:00", QDateTime(QDate(2006, 1, 5), QTime(0, 0))},
      {"2006-01-05 10:15:59", QDateTime(QDate(2006, 1, 5), QTime(10, 15))},
      {"2006-01-05 x:15", QDateTime(QDate(2006, 1, 5), QTime(0, 0))},
      {"2006-01 10:15", QDateTime(QDate(1980, 1, 1), QTime(10, 15))},
      {"abc 10:15", QDateTime(QDate(1980, 1, 1), QTime(10, 15))},
      // A date alone is that day at midnight.
      {"2006-01-05", QDateTime(QDate(2006, 1, 5), QTime(0, 0))},
      {"2006-02-30", QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToDateTime(c.text), c.expected);
  }
  // Anything else (the empty text too) is the current date and time.
  for (const char* text : {"", "garbage", "2006-01-05  10:15", "a b c"}) {
    SCOPED_TRACE(text);
    // The clock moves during the test, so the result is held between two readings, with a second
    // of slack on either side for a result without milliseconds.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime read = TextToDateTime(text);
    EXPECT_GE(read, before.addSecs(-1));
    EXPECT_LE(read, QDateTime::currentDateTime().addSecs(1));
  }
}

TEST(Strings, SmallTextOperations) {
  // Prefix and suffix tests ignore case, accented letters included. The empty prefix matches, and
  // a text shorter than the prefix simply does not.
  EXPECT_TRUE(TextStartsWith("Customer", "CUST"));
  EXPECT_TRUE(TextStartsWith("Customer", ""));
  EXPECT_TRUE(TextStartsWith(U("Éclair"), U("é")));
  EXPECT_FALSE(TextStartsWith("Cu", "Cust"));
  EXPECT_TRUE(TextEndsWith("file.DEF", ".def"));
  EXPECT_FALSE(TextEndsWith("def", ".def"));
  // Despite the name a forward slash is appended. A text ending in either kind of slash stays as
  // it is, and the empty text stays empty, so it does not turn into the root folder.
  EXPECT_EQ(AddTrailingBackslash("/data"), "/data/");
  EXPECT_EQ(AddTrailingBackslash("/data/"), "/data/");
  EXPECT_EQ(AddTrailingBackslash("C:\\data\\"), "C:\\data\\");
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(DropLastChar("abc"), "ab");
  EXPECT_EQ(DropLastChar(""), "");
  EXPECT_EQ(UpperFirstChar(U("élan vital")), U("Élan vital"));
  EXPECT_EQ(UpperFirstChar(""), "");
  // Padding fills up to the width but does not cut a text that is already longer.
  EXPECT_EQ(PadRight("ab", u'.', 5), "ab...");
  EXPECT_EQ(PadRight("abcdef", u'.', 5), "abcdef");
  // Empty items keep their separators, so the number of items can still be told from the result.
  EXPECT_EQ(JoinStrings({"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(JoinStrings({}, ","), "");
  // Blanks, CR and LF go from both ends; a tab is content and stops the trimming.
  EXPECT_EQ(TrimBlanksAndLineBreaks("\r\n  \r\n "), "");
  EXPECT_EQ(TrimBlanksAndLineBreaks(" \r\n a\tb \n"), "a\tb");
  EXPECT_EQ(TrimBlanksAndLineBreaks("\ta\t"), "\ta\t");
  // One tab goes per line, so deeper indentation keeps the rest, and a bare LF becomes CR LF. The
  // last line gets a line break if it has none, which is why a lone tab turns into an empty line.
  EXPECT_EQ(RemoveLeadingTabs("\tone\n\t\ttwo\r\nthree\r\n"), "one\r\n\ttwo\r\nthree\r\n");
  EXPECT_EQ(RemoveLeadingTabs("\t"), "\r\n");
  EXPECT_EQ(RemoveLeadingTabs(""), "");
  // Start counts from 1 and is followed by a length: 2 and 3 take characters 2 to 4. A length past
  // the end is cut, but a start of 0 gives nothing instead of being moved to 1.
  EXPECT_EQ(SubText("abcdef", 2, 3), "bcd");
  EXPECT_EQ(SubText("abcdef", 5, 10), "ef");
  EXPECT_EQ(SubText("abcdef", 7, 1), "");
  EXPECT_EQ(SubText("abcdef", 0, 2), "");
  EXPECT_EQ(SubText("abcdef", 1, 0), "");
  EXPECT_EQ(LeftText("abc", 2), "ab");
  EXPECT_EQ(LeftText("abc", 9), "abc");
  EXPECT_EQ(LeftText("abc", -1), "");
  EXPECT_EQ(MaxInteger(3, -4), 3);
  EXPECT_EQ(MinInteger(3, -4), -4);
}

TEST(Strings, ReplaceTemplateValueWithOptionalSections) {
  const QString comment = "CREATE TABLE t (a int){ COMMENT '%comment%'}";
  struct Case {
    const char* name;
    QString text, placeholder, value, out;
  };
  // Braces around the placeholder mark an optional section: an empty value removes it whole, any
  // other value removes just the two braces. Only the first occurrence has its section treated, so
  // with an empty value {A %a%} {B %a%} becomes a blank followed by {B }.
  const Case cases[] = {
      {"empty value drops the section", comment, "%comment%", "", "CREATE TABLE t (a int)"},
      {"value keeps the section, not the braces", comment, "%comment%", "x", "CREATE TABLE t (a int) COMMENT 'x'"},
      {"placeholder in another case", "DROP TABLE %TABLENAME%;", "%tablename%", "Orders", "DROP TABLE Orders;"},
      {"every occurrence", "%a%,%A%,%a%", "%a%", "1", "1,1,1"},
      {"no section without an opening brace", "x} %a% {y}", "%a%", "", "x}  {y}"},
      {"no section without a closing brace", "{x %a% {y}", "%a%", "", "{x  {y}"},
      {"only the first occurrence's section", "{A %a%} {B %a%}", "%a%", "", " {B }"},
      {"other sections stay", "{A %b%} {B %a%}", "%a%", "1", "{A %b%} B 1"},
      {"no placeholder", "{x}", "%a%", "", "{x}"},
      // A value is never scanned again: placeholders, braces and the marker in it stay.
      {"value holding the placeholder", "{ COMMENT %a%}", "%a%", "%a%", " COMMENT %a%"},
      {"value holding braces", "{ DEFAULT %a%}", "%a%", "}{", " DEFAULT }{"},
      {"value holding the marker", "X %a% Y", "%a%", "&^z&^", "X &^z&^ Y"},
      {"template holding the marker", "&^ %a%", "%a%", "1", "&^ 1"},
      {"value holding a closing brace, empty section after", "{%a%} {C %a%}", "%a%", "}", "} {C }}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceTemplateValue(c.text, c.placeholder, c.value), c.out);
  }
}

TEST(Strings, ReplaceTemplateValuesFillsAWholeTemplateInOnePass) {
  const QString tpl = "CREATE TABLE %tablename% (%columns%){ COMMENT '%comment%'}{ TABLESPACE %space%}";
  // Values go in as they are: the %comment% inside the table name is not filled, and the brace
  // after a int opens no section. The comment keeps its section without braces; the empty
  // tablespace loses its own.
  EXPECT_EQ(ReplaceTemplateValues(tpl, {{"%tablename%", "T%comment%"},
                                        {"%columns%", "a int{"},
                                        {"%comment%", "hi"},
                                        {"%space%", ""}}),
            "CREATE TABLE T%comment% (a int{) COMMENT 'hi'");
  // Same result as one call after the other when no value holds template text.
  const QList<QPair<QString, QString>> values = {{"%tablename%", "T"}, {"%comment%", ""}, {"%space%", "S"}};
  QString stepwise = tpl;
  for (const auto& [placeholder, value] : values) stepwise = ReplaceTemplateValue(stepwise, placeholder, value);
  EXPECT_EQ(ReplaceTemplateValues(tpl, values), stepwise);
  // The %columns% placeholder was not given and therefore stays as text.
  EXPECT_EQ(stepwise, "CREATE TABLE T (%columns%) TABLESPACE S");
  // Without sections braces are text like any other.
  EXPECT_EQ(ReplaceTemplateValues(tpl, values, TTemplateSections::None),
            "CREATE TABLE T (%columns%){ COMMENT ''}{ TABLESPACE S}");
}

TEST(Strings, ReplaceTemplateValuesWithPlainReplacements) {
  // These pairs let a template contain a literal brace or line break that must not be taken for
  // section syntax.
  const QList<QPair<QString, QString>> escapes = {{"#13#10", "\r\n"}, {"<#", "{"}, {"#>", "}"}};
  struct Case {
    const char* name;
    QString text, value, out;
  };
  // Traced for the kept section: in X{ <#%a%#>}#13#10 with value 1 the outer braces mark the
  // section and vanish, and the escapes inside become literal braces, giving X {1} and a line
  // break.
  const Case cases[] = {
      {"escapes in the template", "A%a%#13#10<#B#>", "1", "A1\r\n{B}"},
      // An escape is not a brace: it neither opens a section nor is dropped with one's braces.
      {"section kept", "X{ <#%a%#>}#13#10", "1", "X {1}\r\n"},
      {"section dropped with its escapes", "X{ #13#10%a%}Y", "", "XY"},
      {"escape around an empty placeholder is no section", "X<#%a%#>Y", "", "X{}Y"},
      // What goes in is never scanned: neither the value nor an escape's text.
      {"value holding escapes", "%a%#13#10", "#13#10<#{%a%}", "#13#10<#{%a%}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceTemplateValues(c.text, {{"%a%", c.value}}, escapes, TTemplateSections::Optional), c.out);
  }
  EXPECT_EQ(ReplaceTemplateValues("{%a%}", {{"%a%", ""}}, escapes, TTemplateSections::None), "{}");
  // Plain replacements find their text in any case too, and they work without a single placeholder
  // given.
  EXPECT_EQ(ReplaceTemplateValues("%a%", {}, {{"%A%", "x"}}, TTemplateSections::Optional), "x");
}

TEST(Strings, ReplaceTemplateValuesGivesEachFillItsOwnSections) {
  // One template filled again and again, as for every column of a model: each
  // fill keeps or drops its sections by its own values, and a long template
  // fills as a short one does.
  const QString tpl = "%name% %type%{ DEFAULT %default%}{ NOT NULL%notnull%}";
  // 3000 characters without a placeholder in front, which must come through unchanged and shift
  // the sections without disturbing them.
  const QString padding(3000, u'x');
  struct Case {
    const char* name;
    QString type, defaultValue, notNull, out;
  };
  const Case cases[] = {
      {"both sections", "INT", "0", "!", "A INT DEFAULT 0 NOT NULL!"},
      {"default dropped", "INT", "", "!", "A INT NOT NULL!"},
      {"both dropped", "CHAR", "", "", "A CHAR"},
      {"both again", "CHAR", "'x'", "!", "A CHAR DEFAULT 'x' NOT NULL!"},
      {"not null dropped", "", "1", "", "A  DEFAULT 1"},
  };
  for (const QString& prefix : {QString(), padding}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const QList<QPair<QString, QString>> values = {
          {"%name%", "A"}, {"%type%", c.type}, {"%default%", c.defaultValue}, {"%notnull%", c.notNull}};
      EXPECT_EQ(ReplaceTemplateValues(prefix + tpl, values), prefix + c.out);
    }
  }
  // The same template with fewer placeholders given leaves the others as text.
  EXPECT_EQ(ReplaceTemplateValues(tpl, {{"%name%", "A"}, {"%default%", ""}}), "A %type%{ NOT NULL%notnull%}");
  // The key is matched in any case here as well; the sections of placeholders that were not given
  // keep their braces.
  EXPECT_EQ(ReplaceTemplateValues(tpl, {{"%NAME%", "A"}}), "A %type%{ DEFAULT %default%}{ NOT NULL%notnull%}");
}

TEST(Strings, SplittingAndCounting) {
  struct Case {
    const char* name;
    QString text, delimiter;
    QStringList parts;
  };
  // A delimiter at either end yields an empty part there, so n delimiters give n + 1 parts. The
  // empty text is the exception and gives no parts at all.
  const Case cases[] = {
      {"two", "a,b", ",", {"a", "b"}},
      {"empty middle", "a,,b", ",", {"a", "", "b"}},
      {"trailing delimiter", "a,b,", ",", {"a", "b", ""}},
      {"leading delimiter", ",a", ",", {"", "a"}},
      {"empty text", "", ",", {}},
      {"long delimiter", "a::b:c", "::", {"a", "b:c"}},
      {"no delimiter in text", "abc", ";", {"abc"}},
      {"delimiter only", ";", ";", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitString(c.text, c.delimiter), c.parts);
  }
  // Blanks and line breaks both separate words, with CR LF counting as one separator. Two blanks
  // in a row give an empty word.
  EXPECT_EQ(SplitWords("one  two"), QStringList({"one", "", "two"}));
  EXPECT_EQ(SplitWords("one\r\ntwo three"), QStringList({"one", "two", "three"}));
  // Differs from SplitString at the end: the empty part behind a trailing delimiter is dropped,
  // while empty parts in front and in the middle stay.
  EXPECT_EQ(SplitByChar("a,,b,", u','), QStringList({"a", "", "b"}));
  EXPECT_EQ(SplitByChar(",a", u','), QStringList({"", "a"}));
  EXPECT_EQ(SplitByChar("", u','), QStringList());

  // Overlapping places count here, at 1, 2 and 3. CountPatternMatches goes on behind each match
  // and finds two.
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 3);
  EXPECT_EQ(CountPatternMatches("aaaa", "aa", true), 2);
  EXPECT_EQ(CountOccurrences("abc", ""), 0);
  EXPECT_EQ(CountPatternMatches("abc", "", true), 0);
  // The flag asks for matching case: without it all three spellings count, with it just the
  // second.
  EXPECT_EQ(CountPatternMatches(U("Été été ÉTÉ"), U("été"), false), 3);
  EXPECT_EQ(CountPatternMatches(U("Été été ÉTÉ"), U("été"), true), 1);
}

TEST(Strings, SearchPositionsAreOneBased) {
  // A start of 0 is taken as 1. A start behind the end finds nothing, nor does an empty search
  // text.
  EXPECT_EQ(PosFrom("b", "abab", 0), 2);
  EXPECT_EQ(PosFrom("b", "abab", 1), 2);
  EXPECT_EQ(PosFrom("b", "abab", 3), 4);
  EXPECT_EQ(PosFrom("b", "abab", 5), 0);
  EXPECT_EQ(PosFrom("", "abab", 1), 0);
  EXPECT_EQ(PosFrom("a", "", 1), 0);
  // The limit is the last character a match may cover: with 3 the match at 3 would need character
  // 4, so the one at 1 is the answer. A limit beyond the text is cut to its length.
  EXPECT_EQ(LastPosWithin("ab", "abab", 4), 3);
  EXPECT_EQ(LastPosWithin("ab", "abab", 3), 1);
  EXPECT_EQ(LastPosWithin("ab", "abab", 1), 0);
  EXPECT_EQ(LastPosWithin("ab", "abab", 99), 3);
  EXPECT_EQ(FindCharFrom("a.b.c", u'.', 1), 2);
  EXPECT_EQ(FindCharFrom("a.b.c", u'.', 3), 4);
  EXPECT_EQ(FindCharFrom("a.b.c", u'.', 6), 0);
  EXPECT_EQ(FindPattern("select from", "from", 1), 8);
  EXPECT_EQ(FindPattern("select from", "FROM", 1), 0);
  EXPECT_EQ(FindPattern("ab", "abc", 1), 0);
  EXPECT_EQ(FindPatternNoCase("select FROM", "from", 1), 8);
  // Starting at 2 skips the match at 1, and the capitals at 6 count.
  EXPECT_EQ(FindPatternNoCase(U("rôle RÔLE"), U("rôle"), 2), 6);
  // A limit of 0 means the whole text. The two letters stand at 2 and 4, so a limit of 3 gives 2
  // and a limit of 1 gives none.
  EXPECT_EQ(FindLastNoCase("aXbxc", "x", 0), 4);
  EXPECT_EQ(FindLastNoCase("aXbxc", "x", 3), 2);
  EXPECT_EQ(FindLastNoCase("aXbxc", "x", 1), 0);
  EXPECT_EQ(FindLastNoCase("abc", "", 0), 0);
}

TEST(Strings, ReplaceAllAndTaggedSections) {
  // Matches are taken from the left without overlap: the first two letters become b and the third
  // is left over.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b", true), "ba");
  EXPECT_EQ(ReplaceAll("Name NAME name", "name", "x", false), "x x x");
  EXPECT_EQ(ReplaceAll("Name NAME name", "name", "x", true), "Name NAME x");
  EXPECT_EQ(ReplaceAll(U("Ärger ärger"), U("ärger"), "-", false), "- -");
  EXPECT_EQ(ReplaceAll("abc", "", "x", true), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "x", true), "");
  // The replacement is not scanned again.
  EXPECT_EQ(ReplaceAll("a", "a", "aa", false), "aa");

  // The callback receives the text between the tags, and its result replaces the tags as well. An
  // unclosed tag is copied as it stands, and an empty section still calls back.
  const auto upper = [](const QString& inner) { return inner.toUpper(); };
  EXPECT_EQ(ReplaceTaggedSections("x<%a%>y<%bc%>z", "<%", "%>", upper), "xAyBCz");
  EXPECT_EQ(ReplaceTaggedSections("x<%a%>y<%open", "<%", "%>", upper), "xAy<%open");
  EXPECT_EQ(ReplaceTaggedSections("<%%>", "<%", "%>", [](const QString&) { return QString("e"); }), "e");
}

TEST(Strings, TextSimilarity) {
  struct Case {
    const char* a;
    const char* b;
    int percent;
  };
  // The figures fit the matching characters over the longer length, cut to a whole percent: 10 of
  // 11 gives 90, 7 of 8 gives 87, 2 of 9 gives 22. Case counts as a difference, and an empty side
  // gives 0, even against another empty text.
  const Case cases[] = {
      {"CUSTOMER_ID", "CUSTOMERID", 90}, {"ORDERID", "ORDER_ID", 87}, {"CUSTOMER", "CUSTOMERS", 88},
      {"ABC", "CBA", 33},                {"ID", "PERSON_ID", 22},     {"ORDER_ID", "ORDER_ID", 100},
      {"", "A", 0},                      {"A", "", 0},                {"abc", "ABC", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 / %2").arg(c.a, c.b).toStdString());
    EXPECT_EQ(TextSimilarity(c.a, c.b), c.percent);
    // The measure does not depend on the order of its arguments.
    EXPECT_EQ(TextSimilarity(c.b, c.a), c.percent);
  }
  // Longer than a name may be: still a percentage, no overrun.
  const QString longText(1000, u'x');
  EXPECT_EQ(TextSimilarity(longText, longText), 100);
  EXPECT_EQ(TextSimilarity(longText, QString(600, u'x') + QString(400, u'y')), 60);
}

TEST(Strings, ReadFileRangeIsClampedToTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("range.bin");
  // Each digit stands at the offset it names, so expected ranges can be read off directly. The
  // length of 12 is given because the data is bytes, not text.
  TestSupport::WriteBytes(path, QByteArray("0123456789\x80\xE9", 12));
  // Both ends are inclusive: 2 to 4 is three bytes. Ends outside the file are pulled in, and a
  // reversed range or one starting at the size of 12 is empty.
  EXPECT_EQ(ReadFileBytes(path, 2, 4), "234");
  EXPECT_EQ(ReadFileBytes(path, 8, 1000), QByteArray("89\x80\xE9", 4));
  EXPECT_EQ(ReadFileBytes(path, -5, 1), "01");
  EXPECT_EQ(ReadFileBytes(path, 4, 3), "");
  EXPECT_EQ(ReadFileBytes(path, 12, 20), "");
  // Stored files are Windows-1252: 0x80 is the euro sign.
  EXPECT_EQ(ReadFileRange(path, 10, 11), U("€é"));
  // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
  try {
    ReadFileRange(dir.filePath("missing.qtr"), 0, 1);
    FAIL() << "expected an error";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(), "File \"" + dir.filePath("missing.qtr") + "\" does not exist.");
  }
}

TEST(Strings, FindTextInFileAcrossBlockBoundaries) {
  QTemporaryDir dir;
  const QString path = dir.filePath("find.txt");
  // "aab" starts inside a failed partial match ("aaab") that straddles the
  // first block boundary; the high bytes must compare as bytes.
  QByteArray bytes(2046, '.');
  bytes += "aaab";
  bytes += QByteArray(3000, '-');
  bytes += QByteArray("\xE9\xFF\x80", 3);
  TestSupport::WriteBytes(path, bytes);
  // The run of dots fills offsets 0 to 2045, so aaab starts at 2046 and the match at 2047, with
  // its last two bytes behind the boundary at 2048. Starting at 2048 therefore misses it.
  EXPECT_EQ(FindTextInFile(path, "aab", 0), 2047);
  EXPECT_EQ(FindTextInFile(path, "aab", 2048), -1);
  EXPECT_EQ(FindTextInFile(path, QByteArray("\xFF\x80", 2), 0), bytes.size() - 2);
  // A match at the start offset itself counts.
  EXPECT_EQ(FindTextInFile(path, "....", 2000), 2000);
  EXPECT_EQ(FindTextInFile(path, "", 0), -1);
  EXPECT_EQ(FindTextInFile(path, "-", 1000000), -1);
  EXPECT_THROW(FindTextInFile(dir.filePath("none"), "x", 0), EKORFileError);
}

TEST(Strings, ListAndProgramHelpers) {
  QList<int> destination = {1, 2};
  // With false, items already in the list are skipped, including one just added: the second 3 does
  // not go in. With true they are appended regardless.
  AppendListItems(destination, {2, 3, 3}, false);
  EXPECT_EQ(destination, QList<int>({1, 2, 3}));
  AppendListItems(destination, {1}, true);
  EXPECT_EQ(destination, QList<int>({1, 2, 3, 1}));
  QList<int> copy = {9};
  // The old content of the target, here 9, is replaced rather than extended.
  CopyList(destination, copy);
  EXPECT_TRUE(ListsEqual(copy, destination));
  EXPECT_FALSE(ListsEqual(copy, QList<int>({1, 2, 3})));

  int deleted = 0;
  // Counts its own destruction, as a deleted object cannot be asked afterwards. The counter must
  // outlive the objects.
  struct Counted {
    int* counter;
    ~Counted() { ++*counter; }
  };
  QList<Counted*> owned = {new Counted{&deleted}, new Counted{&deleted}};
  // The list holds plain pointers and would not delete them itself. Emptying it afterwards leaves
  // no pointer to a deleted object.
  FreeListObjects(owned);
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(owned.isEmpty());

  // The form owns the panel and the panel owns the edit, so both are deleted with it. The extra
  // level shows that the search goes below direct children.
  QObject form;
  auto* panel = new QObject(&form);
  auto* edit = new QObject(panel);
  edit->setObjectName("EditName");
  EXPECT_EQ(FindComponentByName(&form, "editNAME"), edit);
  EXPECT_EQ(FindComponentByName(&form, "other"), nullptr);

  EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath() + "/");
}
