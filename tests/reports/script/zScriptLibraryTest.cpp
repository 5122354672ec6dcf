// The built-in functions of the report script language, the comma lists of
// the model's include file, and the file functions confined to one folder.

#include "scriptrun.h"
#include "testsupport.h"

#include "zScriptLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ScriptTest::RunScript;

namespace {

// Each case prints one expression.
struct TCase {
  // Script source in UTF-8, set as it stands between the brackets of Print(...). The quotes inside
  // are the script's own, so a doubled '' stands for one apostrophe.
  const char* expression;
  // The whole output of the run, compared exactly, so stray blanks or line ends fail the case too.
  const char* printed;
};

// Runs each case as a script of its own, so no variable or error carries over to the next. The
// checks are EXPECTs: a failing case is reported under its expression and the remaining cases
// still run. No output folder is passed on, so an expression that needs a file function cannot be
// tested here.
void ExpectPrinted(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expression);
    const ScriptTest::TResult result = RunScript(QStringLiteral("Print(%1)").arg(QString::fromUtf8(c.expression)));
    EXPECT_TRUE(result.compiled && result.ran) << result.message.toStdString();
    EXPECT_EQ(result.output, QString::fromUtf8(c.printed));
  }
}

}  // namespace

// Positions count from 1, and 0 means not found. Out-of-range arguments are cut to what exists
// instead of failing: Copy('abc', 0, 2) starts at the first character and still takes two,
// Copy('abc', 3, 10) gives the one character left, and a negative repeat count gives an empty
// string.
TEST(ScriptLibrary, StringFunctions) {
  // Several cases pack more than one result into a line. IntToStr(-42) + IntToHex(255, 4) joins
  // "-42" and "00FF". StrToInt(' -17') + StrToInt('$10') adds numbers, -17 + 16 = -1, which shows
  // that a leading blank is skipped and $ marks hexadecimal. Ord('') counts as 0, so the sum with
  // Ord('A') stays 65.
  ExpectPrinted({
      {"Length('abc')", "3"},
      {"Copy('abcdef', 2, 3)", "bcd"},
      {"Copy('abc', 0, 2)", "ab"},
      {"Copy('abc', 3, 10)", "c"},
      {"Copy('abc', 5, 1) + '.'", "."},
      {"Copy('abcdef', 4)", "def"},
      {"Pos('cd', 'abcdcd')", "3"},
      {"Pos('x', 'abc')", "0"},
      {"Pos('', 'abc')", "0"},
      {"PosEx('cd', 'abcdcd', 4)", "5"},
      {"UpperCase('aBç') + LowerCase('AbÇ')", "ABÇabç"},
      {"'[' + Trim(#9' a b '#10) + ']'", "[a b]"},
      {"'[' + TrimLeft('  a ') + '][' + TrimRight('  a ') + ']'", "[a ][  a]"},
      {"LeftStr('abc', 2) + RightStr('abc', 2) + RightStr('abc', 9)", "abbcabc"},
      {"StringOfChar('-', 3) + StringOfChar('ab', 2) + StringOfChar('x', -1)", "---abab"},
      {"StringReplace('a.b.c', '.', '::')", "a::b::c"},
      {"StringReplace('abc', '', 'x')", "abc"},
      {"QuotedStr('it''s')", "'it''s'"},
      {"HtmlEncode('<a href=\"x\">Tom & Jerry''s</a>')", "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;"},
      // Control characters HTML text may not hold are left out; tab and line breaks stay.
      {"HtmlEncode('a'#0'b'#7#27'c'#9'd'#13#10'e')", "abc\td\r\ne"},
      {"UrlEncode('a b/ü#')", "a%20b%2F%C3%BC%23"},
      {"SameText('ABC', 'abc')", "True"},
      {"CompareText('a', 'B') < 0", "True"},
      {"CompareStr('a', 'B') > 0", "True"},
      {"Chr(65) + Chr(8364)", "A€"},
      {"Ord('A') + Ord('')", "65"},
      {"IntToStr(-42) + IntToHex(255, 4)", "-4200FF"},
      {"StrToInt(' -17') + StrToInt('$10')", "-1"},
      {"StrToIntDef('x', 7)", "7"},
      {"FloatToStr(0.1) + ' ' + FloatToStr(1e20) + ' ' + FloatToStr(-2.5)", "0.1 1E+20 -2.5"},
      {"StrToFloat('2.5') * 2", "5"},
      {"StrToFloatDef('abc', 1.5)", "1.5"},
      {"BoolToStr(1 = 1)", "True"},
  });
}

// These procedures write back into the variable they are given, so the statements share one script
// and each print shows the state the next step starts from.
TEST(ScriptLibrary, StringProceduresChangeTheirVariable) {
  // The string goes abcdef, adef after two characters are deleted from position 2, aXYdef after
  // the insert at 2, then aXY when cut to 3. Growing it to 5 pads with two blanks, which the bar
  // after it makes visible. The number goes 5, 6, 16, 14, 13.
  const ScriptTest::TResult result = RunScript(QStringLiteral(
      "var s := 'abcdef'; Delete(s, 2, 2); Print(s + ' ');"
      "Insert('XY', s, 2); Print(s + ' ');"
      "SetLength(s, 3); Print(s + '|'); SetLength(s, 5); Print(s + '|');"
      "var n := 5; Inc(n); Inc(n, 10); Dec(n, 2); Dec(n); Print(n)"));
  ASSERT_TRUE(result.ran) << result.message.toStdString();
  EXPECT_EQ(result.output, QStringLiteral("adef aXYdef aXY|aXY  |13"));
}

// Round takes a half to the even neighbour: 2.5 gives 2 and 3.5 gives 4, so with -1.6 giving -2
// the joined text is "24-2". Trunc cuts towards zero, -1.7 to -1. Exp(Ln(10)) and Pi are rounded
// before printing because their last digits are not exact.
TEST(ScriptLibrary, MathematicsFunctions) {
  ExpectPrinted({
      {"Abs(-3) + Abs(2)", "5"},
      {"Abs(-1.5)", "1.5"},
      {"Min(3, 2) * 10 + Max(3, 2)", "23"},
      {"Max(1.5, 2)", "2"},
      {"Sqr(4) + Sqr(0.5)", "16.25"},
      {"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-1.6))", "24-2"},
      {"Trunc(-1.7)", "-1"},
      {"Frac(2.25) + Int(3.75)", "3.25"},
      {"Sqrt(16)", "4"},
      {"Round(Exp(Ln(10)))", "10"},
      {"Power(2, 10)", "1024"},
      {"Odd(3) and not Odd(4)", "True"},
      {"Round(Pi * 1000)", "3142"},
  });
  // An error case cannot go through ExpectPrinted, which demands a completed run. Column 7 is
  // where Sqrt starts in the text, just behind "Print(", so the message points at the failing call
  // and not at the statement.
  const ScriptTest::TResult result = RunScript(QStringLiteral("Print(Sqrt(-1))"));
  EXPECT_EQ(result.message, QStringLiteral("Run-time error in \"test.pas\", line 1, column 7: Invalid floating point operation."));
}

// A date is a number of days with 1899-12-30 as day 0, and the time of day is its fraction, so
// adding 0.5 to a date gives noon. In a format, nn stands for minutes because mm is the month, and
// text in double quotes is copied as it is. DayOfWeek counts from Sunday as 1; 3 March 2024 was a
// Sunday. The clock functions are compared only by relations, since their values change between
// runs.
TEST(ScriptLibrary, DateFunctionsCountDaysFrom1899) {
  ExpectPrinted({
      {"EncodeDate(1899, 12, 30)", "0"},
      {"EncodeDate(2024, 2, 29)", "45351"},
      {"DateToStr(45351)", "2024-02-29"},
      {"TimeToStr(EncodeTime(13, 5, 9, 0))", "13:05:09"},
      {"DateTimeToStr(EncodeDate(2000, 1, 2) + EncodeTime(3, 4, 5, 0))", "2000-01-02 03:04:05"},
      {"FormatDateTime('dddd d mmmm yyyy, \"at\" hh:nn', EncodeDate(2024, 3, 1) + 0.5)", "Friday 1 March 2024, at 12:00"},
      {"FormatDateTime('ddd dd/mm/yy', EncodeDate(2024, 3, 1))", "Fri 01/03/24"},
      {"YearOf(45351) * 10000 + MonthOf(45351) * 100 + DayOf(45351)", "20240229"},
      {"DayOfWeek(EncodeDate(2024, 3, 3))", "1"},
      {"(Now >= Date) and (Time < 1) and (Date > 45000)", "True"},
  });
  // 2023 is no leap year, so the day that was valid for 2024 above is refused with an error
  // instead of rolling over to 1 March.
  const ScriptTest::TResult result = RunScript(QStringLiteral("Print(EncodeDate(2023, 2, 29))"));
  EXPECT_EQ(result.message, QStringLiteral("Run-time error in \"test.pas\", line 1, column 7: 2023-2-29 is no date."));
}

// The comma lists of the include file, with the edge cases of the three
// functions the templates use.
TEST(ScriptLibrary, CommaListsCountAndPickUntrimmedItems) {
  // Items count from 0, and the number of items is the number of commas plus one, so 'a,b,' has 3;
  // only the empty text has none. GetStringItem gives an empty string for an empty item and for an
  // index out of range alike, and GetListItem gives -1 for both. Quotes and blanks have no meaning
  // to the split: they stay part of the item.
  ExpectPrinted({
      {"CountItems('')", "0"},
      {"CountItems('a')", "1"},
      {"CountItems('a,b,')", "3"},
      {"CountItems(',')", "2"},
      {"'[' + GetStringItem('a,,c', 1) + ']'", "[]"},
      {"GetStringItem('a,,c', 2)", "c"},
      {"'[' + GetStringItem('a,,c', 5) + ']'", "[]"},
      {"'[' + GetStringItem(' a , b', 1) + ']'", "[ b]"},
      {"'[' + GetStringItem('a,b', -1) + ']'", "[]"},
      {"GetStringItem('''x'',y', 0)", "'x'"},
      {"GetListItem('10,x,30', 0)", "10"},
      {"GetListItem('10,x,30', 2)", "30"},
      {"GetListItem('10,x,30', 3)", "-1"},
      {"GetListItem('10,,30', 1)", "-1"},
  });
  // A missing or empty item is -1, but an item that is there and is no number ends the run, so bad
  // data is not mistaken for a missing entry.
  const ScriptTest::TResult result = RunScript(QStringLiteral("Print(GetListItem('10,x,30', 1))"));
  EXPECT_EQ(result.message, QStringLiteral("Run-time error in \"test.pas\", line 1, column 7: 'x' is not a valid integer value"));
  // The same rules hold for the C++ functions called directly. There the bad number arrives as a
  // thrown TScriptRuntimeError, where a script run reports a message with its position.
  EXPECT_EQ(CommaListCount(QStringLiteral("a,b,")), 3);
  EXPECT_EQ(CommaListItem(QStringLiteral("a,,c"), 2), QStringLiteral("c"));
  EXPECT_EQ(CommaListIntItem(QStringLiteral("10,x,30"), 3), -1);
  EXPECT_THROW(CommaListIntItem(QStringLiteral("10,x,30"), 1), TScriptRuntimeError);
}

// Print adds nothing after its value, which is why the blanks are printed on their own; PrintLn
// ends with a single line feed. Booleans print as True and False.
TEST(ScriptLibrary, PrintShowsEveryScalarType) {
  const ScriptTest::TResult result =
      RunScript(QStringLiteral("Print(1); Print(' '); Print(1.25); Print(' '); Print(true); PrintLn('!'); PrintLn(false)"));
  EXPECT_EQ(result.output, QStringLiteral("1 1.25 True!\nFalse\n"));
}

TEST(ScriptLibrary, FileFunctionsWorkInsideTheOutputFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString root = folder.path() + QStringLiteral("/out");
  ASSERT_TRUE(QDir().mkpath(root));
  // One script walks through the life of a few files, so each step depends on the ones before it.
  // Relative names follow the current folder: after SetCurrentDir('sub') the name c.txt means
  // sub/c.txt. The script has to change back to the root before RemoveDir('sub') finds the folder,
  // which by then is empty. C_ROOT is no script constant; it is replaced by the quoted path before
  // the script is compiled.
  const ScriptTest::TResult result = RunScript(
      QStringLiteral("SaveStringToFile('a.txt', 'één');"
                     "AppendStringToFile('a.txt', '+2');"
                     "Print(LoadStringFromFile('a.txt') + ' ');"
                     "Print(FileExists('a.txt') and not FileExists('b.txt'));"
                     "Print(CreateDir('sub') and DirectoryExists('sub'));"
                     "SaveStringToFile('sub/c.txt', 'c');"
                     "Print(RenameFile('a.txt', 'sub/d.txt') and FileExists('sub/d.txt'));"
                     "SetCurrentDir('sub'); Print(' ' + ExtractFileName(GetCurrentDir) + ' ');"
                     "Print(LoadStringFromFile('c.txt'));"
                     "Print(DeleteFile('c.txt') and DeleteFile('d.txt') and not DeleteFile('d.txt'));"
                     "ChDir(C_ROOT); Print(RemoveDir('sub'));"
                     "SaveStringToFile(C_ROOT + '/abs.txt', 'x'); Print(FileExists('abs.txt'))")
          .replace(QStringLiteral("C_ROOT"), u'\'' + root + u'\''),
      {}, root);
  ASSERT_TRUE(result.ran) << result.message.toStdString();
  // The second DeleteFile('d.txt') returns False instead of ending the run, so the "not" in front
  // of it makes that print True.
  EXPECT_EQ(result.output, QStringLiteral("één+2 TrueTrueTrue sub cTrueTrueTrue"));
  // Read back outside the interpreter, to prove that the absolute name inside the folder reached
  // the real file there.
  EXPECT_EQ(TestSupport::ReadBytes(root + QStringLiteral("/abs.txt")), QByteArray("x"));
  EXPECT_FALSE(QDir(root + QStringLiteral("/sub")).exists());
}

TEST(ScriptLibrary, FileFunctionsRefuseEveryNameOutsideTheOutputFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString root = folder.path() + QStringLiteral("/out");
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
  // This file lies beside the output folder, not in it, and is the target that several cases try
  // to read or delete.
  TestSupport::WriteBytes(folder.path() + QStringLiteral("/secret.txt"), "secret");
  // The link lies inside the folder and points to its parent, so the name up/secret.txt looks
  // harmless as text. It can be refused only by resolving links.
  ASSERT_TRUE(QFile::link(folder.path(), root + QStringLiteral("/up")));
  // The target does not exist yet. Writing through such a link would create a file outside, so a
  // check that looks only at existing targets would miss it.
  ASSERT_TRUE(QFile::link(folder.path() + QStringLiteral("/nothing-yet.txt"), root + QStringLiteral("/dangling")));
  const QString outside = folder.path() + QStringLiteral("/secret.txt");
  // The path of out2 begins with the same characters as the path of out, so a plain comparison of
  // prefixes would let it pass; the comparison has to end at a separator.
  const QString sibling = folder.path() + QStringLiteral("/out2/x.txt");
  const struct {
    const char* name;
    // A QString and not a literal, because two of the cases put the temporary folder's path into
    // their text.
    QString statement;
  } cases[] = {
      {"parent by ..", QStringLiteral("Print(LoadStringFromFile('../secret.txt'))")},
      {".. inside a longer name", QStringLiteral("SaveStringToFile('sub/../../x.txt', 'x')")},
      {"backslashes", QStringLiteral("DeleteFile('sub\\..\\..\\secret.txt')")},
      {"absolute outside", QStringLiteral("Print(FileExists('%1'))").arg(outside)},
      {"a sibling whose name starts like the folder", QStringLiteral("SaveStringToFile('%1', 'x')").arg(sibling)},
      {"/etc", QStringLiteral("Print(LoadStringFromFile('/etc/passwd'))")},
      {"a Windows drive", QStringLiteral("SaveStringToFile('C:\\x.txt', 'x')")},
      {"through a link", QStringLiteral("Print(LoadStringFromFile('up/secret.txt'))")},
      {"a dangling link", QStringLiteral("SaveStringToFile('dangling', 'x')")},
      {"rename out", QStringLiteral("SaveStringToFile('a', 'a'); RenameFile('a', '../a')")},
      {"current folder out", QStringLiteral("SetCurrentDir('..')")},
      {"empty name", QStringLiteral("SaveStringToFile('', 'x')")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(c.statement, {}, root);
    // The names are checked when the function is called, so each script has to compile first; a
    // compile error would prove nothing about the folder.
    ASSERT_TRUE(result.compiled) << result.message.toStdString();
    EXPECT_FALSE(result.ran);
    // Two messages are accepted because the empty name is refused for a reason of its own. The
    // check is for a part of the text, since the position and the name around it differ by case.
    EXPECT_TRUE(result.message.contains(QStringLiteral("leads outside the report's output folder")) ||
                result.message.contains(QStringLiteral("no file name")))
        << result.message.toStdString();
  }
  // The message alone does not prove that nothing happened, so the disk is looked at as well: the
  // file outside keeps its text, and none of the targets named for writing or renaming has
  // appeared.
  EXPECT_EQ(TestSupport::ReadBytes(outside), QByteArray("secret"));
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/x.txt")));
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/a")));
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/nothing-yet.txt")));
  EXPECT_FALSE(QFile::exists(sibling));

  // Without an output folder no file function works.
  const ScriptTest::TResult none = RunScript(QStringLiteral("Print(FileExists('a'))"));
  EXPECT_EQ(none.message, QStringLiteral("Run-time error in \"test.pas\", line 1, column 7: File functions are not "
                                         "available in this run: it has no output folder."));
}

// ExpectPrinted runs without an output folder, where file functions end with an error, so these
// cases pass only if the helpers work on the text alone. Both kinds of slash separate folders. A
// dot in a folder name is no extension: 'a.b/c' has none.
TEST(ScriptLibrary, FileNameHelpersTouchNoFile) {
  ExpectPrinted({
      {"ExtractFileName('a/b/c.txt') + '|' + ExtractFileName('c:\\d\\e.doc')", "c.txt|e.doc"},
      {"ExtractFilePath('a/b/c.txt')", "a/b/"},
      {"ExtractFileExt('a.b/c.txt') + '|' + ExtractFileExt('a.b/c') + '|'", ".txt||"},
      {"ChangeFileExt('r/model.doc', '.html')", "r/model.html"},
      {"IncludeTrailingPathDelimiter('a') + IncludeTrailingPathDelimiter('b/')", "a/b/"},
  });
}
