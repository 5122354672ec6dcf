// Hostile scripts end with an error, never with a crash or a hang: runaway
// loops, endless recursion, strings and arrays that would eat the memory,
// text nested beyond reason.

#include "scriptrun.h"

#include <gtest/gtest.h>

using ScriptTest::RunScript;

namespace {

// Small limits, so that each case ends in moments.
TScriptLimits SmallLimits() {
  TScriptLimits limits;
  limits.maxLoopIterations = 100'000;
  limits.maxSteps = 1'000'000;
  limits.maxStringLength = 1'000'000;
  limits.maxArrayCells = 1'000'000;
  return limits;
}

}  // namespace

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
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source), {}, {}, SmallLimits());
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
  for (int i = 0; i < 100; ++i) deep = QStringLiteral("(1 + %1)").arg(deep);
  const ScriptTest::TResult result =
      RunScript(QStringLiteral("function F(n: Integer): Integer; begin Result := %1 + F(n + 1) end; Print(F(0))").arg(deep));
  ASSERT_TRUE(result.compiled) << result.message.toStdString();
  EXPECT_FALSE(result.ran);
  EXPECT_TRUE(result.message.contains(QStringLiteral("The calls nest too deep"))) << result.message.toStdString();
}

TEST(ScriptLimits, OversizedDeclarationsAndNestingAreCompileErrors) {
  QString parentheses = QString(300, u'(') + u'1' + QString(300, u')');
  QString blocks;
  for (int i = 0; i < 300; ++i) blocks += QStringLiteral("begin ");
  for (int i = 0; i < 300; ++i) blocks += QStringLiteral("end ");
  QString chain = QStringLiteral("var i: Integer; i := i");
  for (int i = 0; i < 2000; ++i) chain += QStringLiteral(" - i");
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
    EXPECT_TRUE(result.message.endsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
  }
}
