// Hostile scripts end with an error, never with a crash or a hang: runaway
// loops, endless recursion, strings and arrays that would eat the memory,
// text nested beyond reason.

#include "scriptrun.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using ScriptTest::RunScript;

namespace {

// Small limits, so that each case ends in moments.
TScriptLimits SmallLimits() {
  // Fields not set here keep their defaults, among them the call depth of 1000 that the recursion
  // cases name in their messages.
  TScriptLimits limits;
  limits.maxLoopIterations = 100'000;
  // Ten times the limit of one loop, so a single runaway loop meets its own limit first and the
  // step budget is reached only by loops inside loops.
  limits.maxSteps = 1'000'000;
  limits.maxStringLength = 1'000'000;
  limits.maxArrayCells = 1'000'000;
  return limits;
}

}  // namespace

// Each case is built to meet one particular limit before the others. In the nested loops the inner
// one ends after 100 rounds and the outer is allowed its 100,000, yet together they would make
// 10,000,000 steps. Doubling a string passes 1,000,000 characters at the 20th round with
// 1,048,576. The local array takes 10,000 cells a level, so about 100 levels use up the cells long
// before 1000 calls are nested.
TEST(ScriptLimits, RunawayScriptsStopWithAnError) {
  const struct {
    const char* name;
    const char* source;
    const char* message;
  } cases[] = {
      {"while true", "while true do ;", "The loop stopped after 100000 iterations: it runs away."},
      {"repeat until false", "var i: Integer; repeat Inc(i) until false", "The loop stopped after 100000 iterations: it runs away."},
      {"a for loop too long", "var i: Integer; for i := 0 to 1000000000 do ;", "The loop stopped after 100000 iterations: it runs away."},
      {"nested loops over the run's budget",
       "var i, j: Integer; for i := 1 to 100000 do for j := 1 to 100 do ;",
       "The script stopped after 1000000 steps (loop iterations and calls): it runs away."},
      {"endless recursion", "procedure P; begin P end; P", "The calls nest too deep (more than 1000): a routine calls itself without end?"},
      {"mutual recursion", "procedure B; forward; procedure A; begin B end; procedure B; begin A end; A",
       "The calls nest too deep (more than 1000): a routine calls itself without end?"},
      {"a string doubled without end", "var s := 'x'; while true do s := s + s", "A string would be longer than 1000000 characters."},
      {"a string repeated too often", "Print(StringOfChar('ab', 600000))", "A string would be longer than 1000000 characters."},
      {"replacing that grows too far",
       "var s := StringOfChar('a', 1000); s := StringReplace(s, 'a', StringOfChar('b', 2000))",
       "A string would be longer than 1000000 characters."},
      {"printing too much", "while true do Print(StringOfChar('x', 1000))", "A string would be longer than 1000000 characters."},
      {"local arrays in deep recursion",
       "procedure P; var a: array[1..10000] of String; begin P end; P", "The arrays would take more than 1000000 cells."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither include folders nor an output folder are given; these scripts need no files.
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source), {}, {}, SmallLimits());
    // The sources are valid, so the error has to come from the run. A script refused by the
    // compiler would leave the limit untested.
    ASSERT_TRUE(result.compiled) << result.message.toStdString();
    EXPECT_FALSE(result.ran);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Run-time error in \"test.pas\", line 1")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.endsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
  }
}

TEST(ScriptLimits, TheDefaultLimitsStopDeepRecursionBeforeTheStack) {
  // Each level also evaluates an expression nested a hundred deep, so the
  // stack fills faster than the call count.
  QString deep = QStringLiteral("0");
  // Each pass wraps the text once more: 0, (1 + 0), (1 + (1 + 0)) and so on. A hundred levels stay
  // below the 200 that the compiler accepts, so the expression compiles and loads the stack only
  // when it is evaluated.
  for (int i = 0; i < 100; ++i) deep = QStringLiteral("(1 + %1)").arg(deep);
  // F has no end condition, and no limits are passed, so the defaults apply. They have to stop the
  // recursion while there is still stack left; otherwise the test program itself would crash
  // instead of failing.
  const ScriptTest::TResult result =
      RunScript(QStringLiteral("function F(n: Integer): Integer; begin Result := %1 + F(n + 1) end; Print(F(0))").arg(deep));
  ASSERT_TRUE(result.compiled) << result.message.toStdString();
  EXPECT_FALSE(result.ran);
  EXPECT_TRUE(result.message.contains(QStringLiteral("The calls nest too deep"))) << result.message.toStdString();
}

// These sizes are known from the text alone, so the script is refused before it runs and before
// memory is taken for an array.
TEST(ScriptLimits, OversizedDeclarationsAndNestingAreCompileErrors) {
  // 300 levels against a limit of 200, once with brackets and once with begin and end, because
  // both let the text nest without bound.
  QString parentheses = QString(300, u'(') + u'1' + QString(300, u')');
  QString blocks;
  for (int i = 0; i < 300; ++i) blocks += QStringLiteral("begin ");
  for (int i = 0; i < 300; ++i) blocks += QStringLiteral("end ");
  // The text has no brackets, but subtraction groups to the left, ((i - i) - i), so the expression
  // grows one level deeper with each sign. The nesting count of the text does not see this, and
  // the message is a different one.
  QString chain = QStringLiteral("var i: Integer; i := i");
  for (int i = 0; i < 2000; ++i) chain += QStringLiteral(" - i");
  // The bounds of the second array span 2^64 - 1 elements, which no signed 64-bit number holds.
  // The count must not wrap round to a small or negative value and so slip under the limit. The
  // first array is large only as a product: 100,000,001 times 101 cells.
  const struct {
    const char* name;
    QString source;
    const char* message;
  } cases[] = {
      {"a huge array", QStringLiteral("var a: array[0..100000000, 0..100] of String;"), "The array would have more than 1000000 cells."},
      {"bounds that overflow", QStringLiteral("var a: array[-9223372036854775807..9223372036854775807] of Integer;"),
       "The array would have more than 1000000 cells."},
      {"parentheses nested too deep", QStringLiteral("Print(%1)").arg(parentheses), "The text nests more than 200 levels deep."},
      {"blocks nested too deep", blocks, "The text nests more than 200 levels deep."},
      {"an operator chain too long", chain, "The expression is too complex."},
      {"an include of a path", QStringLiteral("{$I ../../etc/passwd}"),
       "The included file \"../../etc/passwd\" is no plain file name: a file is included only from the script folders."},
      {"an absolute include", QStringLiteral("{$INCLUDE '/etc/passwd'}"),
       "The included file \"/etc/passwd\" is no plain file name: a file is included only from the script folders."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(c.source, {}, {}, SmallLimits());
    EXPECT_FALSE(result.compiled);
    // Only the end is compared, so the position in front of the message is left open.
    EXPECT_TRUE(result.message.endsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
  }
}

// Templates that stay inside every limit of one loop, one string or one call,
// yet would take hours, all the memory or the whole disk: the run's budget ends
// each with an error that names what was spent. The limits are the defaults
// but where reaching them would make the test itself heavy.
TEST(ScriptLimits, HostileTemplatesEndWithTheirBudgetError) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString includes = folder.filePath(QStringLiteral("include"));
  const QString out = folder.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(includes) && QDir().mkpath(out));
  // Each of 15 files includes the next four times: 4^15 includes.
  for (int i = 1; i <= 15; ++i) {
    // The last file holds plain statements, so the chain does end and no file includes itself. A
    // check for circular includes would find nothing wrong; only counting the includes stops it.
    const QByteArray next = i < 15 ? QByteArray("{$I f") + QByteArray::number(i + 1) + ".inc}\n" : QByteArray("Inc(n);\n");
    TestSupport::WriteBytes(includes + QStringLiteral("/f%1.inc").arg(i), next + next + next + next);
  }

  TScriptLimits defaults;
  TScriptLimits lessMemory;
  // The string length limit allows a string of 100,000,000 characters, so the loop breaks no rule
  // in any single round. Only the sum over the array, or over the waiting calls of the recursion,
  // passes the 300 MB.
  lessMemory.maxHeldBytes = 300 * 1024 * 1024;
  TScriptLimits shortTime;
  // Half a second, which the message gives as 0.5 seconds. F(60) nests only about 60 calls deep
  // but would make more than 2^60 of them, so the depth limit does not help and the clock has to
  // end it.
  shortTime.maxMilliseconds = 500;
  TScriptLimits lessDisk;
  // Each append is small beside the limit, so what counts is the total written over the run, not
  // the size of one write.
  lessDisk.maxWrittenBytes = 8 * 1024 * 1024;
  TScriptLimits fewerFiles;
  fewerFiles.maxCreatedFiles = 100;
  const struct {
    const char* name;
    QString source;
    // A reference to one of the limit objects declared above, which therefore have to live as long
    // as the table.
    const TScriptLimits& limits;
    const char* message;
  } cases[] = {
      {"includes that multiply", QStringLiteral("var n: Integer;\n{$I f1.inc}"), defaults,
       "The script includes files more than 10000 times, the limit of a compile."},
      {"a thousand strings of 100 M characters",
       QStringLiteral("var a: array[1..1000] of String; i: Integer;\n"
                      "for i := 1 to 1000 do a[i] := StringOfChar('x', 100000000)"),
       lessMemory, "The strings and arrays of the script would take more than 300 MB of memory, the limit of a run."},
      {"strings held on the stack of a recursion",
       QStringLiteral("function F(n: Integer): String; begin Result := StringOfChar('x', 50000000) + F(n + 1) end;\n"
                      "Print(F(0))"),
       lessMemory, "The strings and arrays of the script would take more than 300 MB of memory, the limit of a run."},
      {"doubling recursion",
       QStringLiteral("function F(n: Integer): Integer; begin if n = 0 then Result := 1 else Result := F(n - 1) + F(n - 1) end;\n"
                      "Print(F(60))"),
       shortTime, "The script ran for more than 0.5 seconds, the time limit of a run."},
      {"folders nested 3,000 deep",
       QStringLiteral("var i: Integer;\nfor i := 1 to 3000 do begin CreateDir('d'); SetCurrentDir('d') end"), defaults,
       "folders deep in the output folder, the limit of a run."},
      {"appending gigabytes",
       QStringLiteral("var s := StringOfChar('x', 1000000);\nwhile true do AppendStringToFile('big.txt', s)"), lessDisk,
       "The script would write more than 8 MB to files, the limit of a run."},
      {"200,000 files",
       QStringLiteral("var i: Integer;\nfor i := 1 to 200000 do SaveStringToFile(IntToStr(i) + '.txt', 'x')"), fewerFiles,
       "The script would create more than 100 files and folders, the limit of a run."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the output folder, so the folders made by the nesting case are still there
    // for the checks after the loop.
    const ScriptTest::TResult result = RunScript(c.source, {includes}, out, c.limits);
    // Whether the script compiled is not asked, because the multiplying includes already fail in
    // the compiler while the other cases fail in the run.
    EXPECT_FALSE(result.ran);
    EXPECT_TRUE(result.message.endsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
    // The error has to carry a line, so that the author of a template can find the statement that
    // spent the budget.
    EXPECT_GT(result.line, 0) << result.message.toStdString();
  }
  // The nested folders stop at the limit's depth.
  EXPECT_TRUE(QFileInfo(out + QStringLiteral("/d").repeated(32)).isDir());
  // The default limit is 32 levels: d repeated 32 times exists, and the 33rd was refused before it
  // was made.
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/d").repeated(33)));
}

// Operations that were quadratic in their text take time that grows with it:
// a long string replaced in full, and a sum of many literals compiled.
TEST(ScriptLimits, LongTextsAreReplacedAndJoinedInOnePass) {
  QString sum = QStringLiteral("Print(Length(''");
  // Each piece added is 7 characters long, and the 32 more cover the start and the closing
  // brackets, so the text is built without being moved again and again.
  sum.reserve(300'000 * 7 + 32);
  for (int i = 0; i < 300'000; ++i) sum += QStringLiteral(" + 'ab'");
  sum += QStringLiteral("))");
  // The chain of 2000 subtractions above is refused as too complex, but a sum of 300,000 literals
  // has to compile. Each adds two characters, which makes 600,000.
  ScriptTest::TResult result = RunScript(sum);
  ASSERT_TRUE(result.ran) << result.message.toStdString();
  EXPECT_EQ(result.output, QStringLiteral("600000"));

  // Every a becomes two characters, so 32,000,000 of them and the 3 of "end" give 64,000,003. Copy
  // starts at the last replaced pair, positions 63,999,999 and 64,000,000, and finds only five
  // characters where ten were asked for: bcend. That shows the tail was kept in place.
  result = RunScript(QStringLiteral("var s := StringOfChar('a', 32000000) + 'end';\n"
                                    "s := StringReplace(s, 'a', 'bc');\n"
                                    "Print(Length(s)); Print(' '); Print(Copy(s, 63999999, 10))"));
  ASSERT_TRUE(result.ran) << result.message.toStdString();
  EXPECT_EQ(result.output, QStringLiteral("64000003 bcend"));
}

TEST(ScriptLimits, ACancelStopsCompileAndRunAndIsToldApart) {
  // Atomic, so that another thread may set the flag while a script runs. The engine is given its
  // address, so it is declared before the engine and outlives it.
  std::atomic<bool> cancel{true};
  TScriptEngine engine;
  engine.SetCancelFlag(&cancel);
  // The flag is already set, yet this short source still compiles; the cancel shows in Execute.
  // The loop has no end of its own, so the run could otherwise stop only with the message of a
  // limit.
  ASSERT_TRUE(engine.Compile("var i: Integer; while true do Inc(i);", QStringLiteral("test.pas")));
  EXPECT_FALSE(engine.Execute());
  // The cancel leaves exactly one message and nothing from a limit. The ASSERT also guards the
  // front() calls below, which need a list that is not empty.
  ASSERT_EQ(engine.ExecMessages().size(), 1);
  EXPECT_TRUE(engine.ExecMessages().front().text.endsWith(QStringLiteral("The run was cancelled.")))
      << engine.ExecMessages().front().text.toStdString();
  EXPECT_TRUE(engine.Cancelled());

  // An error of its own is no cancel.
  cancel = false;
  // The same engine is used again, so the cancelled state of the last run has to be cleared. The
  // variable z starts at 0, so the division compiles and fails only when it runs.
  ASSERT_TRUE(engine.Compile("var z: Integer; Print(1 div z)", QStringLiteral("test.pas")));
  EXPECT_FALSE(engine.Execute());
  EXPECT_FALSE(engine.Cancelled());
}
