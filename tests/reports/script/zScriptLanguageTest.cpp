// The statements and expressions of the report script language, and the
// errors it reports, each with the line and column where it stands.

#include "scriptrun.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using ScriptTest::RunScript;

namespace {

// One script and the exact text it must print. A case passes only if the script compiles and runs
// to its end, so a script that is expected to fail does not fit here; the two error tests keep
// tables of their own.
struct TOutputCase {
  const char* name;
  // Each source runs in an engine of its own, so nothing declared in one case is known in the
  // next. The text is read as UTF-8, which the cases with "€" and "ß" rely on.
  const char* source;
  const char* output;
};

// Hands each source to RunScript and compares the whole output, not a part of it. The checks are
// EXPECT, not ASSERT, so one failing case does not keep the later ones from running.
void ExpectOutputs(const std::vector<TOutputCase>& cases) {
  for (const TOutputCase& c : cases) {
    // All cases share the same check lines below, so the trace is what tells in a failure which
    // case it was.
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source));
    // RunScript executes only what compiled, and keeps the first message of whichever step failed;
    // that message is shown here as the cause.
    EXPECT_TRUE(result.compiled && result.ran) << result.message.toStdString();
    // After a compile error the output is still empty, so this check then fails as well; the
    // message of the check above is the one to read first.
    EXPECT_EQ(result.output, QString::fromUtf8(c.output));
  }
}

}  // namespace

// Several cases rest on variables that start without a value: an Integer counts from 0 ("while"
// prints 123, "repeat" prints 0) and a String cell joins as empty text. In "forward declaration",
// A(3) prints a, B(2) b, A(1) a and B(0) b, then stops: "abab". In "break and continue" the turn
// for 2 is skipped and the loop ends at 5, leaving "134".
TEST(ScriptLanguage, EachStatementFormDoesWhatPascalDoes) {
  ExpectOutputs({
      {"assignment and print", "var i: Integer; i := 4; Print(i); PrintLn; Print('x')", "4\nx"},
      {"var with a value", "var s := 'a'; var n: Integer := 2; Print(s + IntToStr(n))", "a2"},
      {"if then else", "if 1 < 2 then Print('y') else Print('n'); if 1 > 2 then Print('y') else Print('n')", "yn"},
      {"dangling else binds the nearest if", "if true then if false then Print('a') else Print('b')", "b"},
      {"for to and downto", "var i: Integer; for i := 1 to 3 do Print(i); for i := 3 downto 1 do Print(i)", "123321"},
      {"for with no turn", "var i: Integer; for i := 2 to 1 do Print(i); Print('-')", "-"},
      {"while", "var i: Integer; while i < 3 do begin Inc(i); Print(i) end", "123"},
      {"repeat runs once at least", "var i: Integer; repeat Print(i); Inc(i) until i >= 1", "0"},
      {"break and continue",
       "var i: Integer; for i := 1 to 6 do begin if i = 2 then continue; if i = 5 then break; Print(i) end", "134"},
      {"case of integers, ranges and else",
       "var i: Integer; for i := 1 to 5 do case i of 1: Print('a'); 2, 3: Print('b'); 4..4: Print('c') else Print('z') end",
       "abbcz"},
      {"case of strings", "case 'two' of 'one': Print(1); 'two': Print(2) end", "2"},
      {"procedure with a var parameter",
       "procedure Twice(var n: Integer); begin n := n * 2 end; var k: Integer; k := 5; Twice(k); Print(k)", "10"},
      {"function result by Result, by its name, by exit",
       "function A: Integer; begin Result := 1 end; function B: Integer; begin B := 2 end;"
       "function C(x: Integer): Integer; begin if x > 0 then exit(3); Result := 4 end;"
       "Print(A); Print(B); Print(C(1)); Print(C(0))",
       "1234"},
      {"recursion", "function F(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * F(n - 1) end; Print(F(10))",
       "3628800"},
      {"forward declaration",
       "procedure B(n: Integer); forward; procedure A(n: Integer); begin Print('a'); if n > 0 then B(n - 1) end;"
       "procedure B(n: Integer); begin Print('b'); if n > 0 then A(n - 1) end; A(3)",
       "abab"},
      {"locals hide globals", "var x := 1; procedure P; var x: Integer; begin x := 9 end; P; Print(x)", "1"},
      {"value parameters are copies, arrays too",
       "type TPair = array[0..1] of String; procedure P(a: TPair; s: String); begin a[0] := 'b'; s := 'b' end;"
       "var t: TPair; var u := 'a'; t[0] := 'a'; P(t, u); Print(t[0] + u)",
       "aa"},
      {"var array parameter", "type TPair = array[1..2] of Integer; procedure P(var a: TPair); begin a[2] := 7 end; var t: TPair; P(t); Print(t[2])",
       "7"},
      {"two-dimensional arrays, in one or two brackets",
       "var a: array[0..2, 1..2] of String; a[2, 1] := 'x'; a[0][2] := 'y'; Print(a[2][1] + a[0, 2] + a[1, 1] + '.')",
       "xy."},
      {"array of array is two dimensions", "var a: array[0..1] of array[0..1] of Integer; a[1, 1] := 3; Print(a[1][1])", "3"},
      {"whole array assignment", "var a, b: array[0..1] of Integer; a[1] := 5; b := a; a[1] := 6; Print(b[1])", "5"},
      {"Low, High, Length of an array", "var a: array[3..7] of Float; Print(Low(a)); Print(High(a)); Print(Length(a))", "375"},
      {"program header and end.", "program Report; begin Print('in') end. Print('never')", "in"},
      {"const sections with types", "const A = 2; B: Float = 1; C = 'x' + 'y'; Print(A); Print(B); Print(C)", "21xy"},
      {"top-level exit ends the script", "Print('a'); exit; Print('b')", "a"},
      {"comments of three kinds", "// line\n{ brace } (* paren *) Print('ok') // end", "ok"},
      {"names and keywords ignore case", "VAR Count: INTEGER; count := 2; PRINT(COUNT)", "2"},
  });
}

// Results printed without a separator run together: 2, 7, 5, 16, 16 and -1 give "2751616-1". The
// remainder takes the sign of the dividend, so -7 mod 3 is -1, and a Float without a fraction
// prints as a whole number, so 2.5 * 2 gives 5. Boom prints "!" when called, so a bare "ok" proves
// that neither condition evaluated its right side.
TEST(ScriptLanguage, ExpressionsFollowPascalPrecedenceAndTypes) {
  ExpectOutputs({
      {"precedence", "Print(1 + 2 * 3); Print(' '); Print((1 + 2) * 3); Print(' '); Print(-2 * -3)", "7 9 6"},
      {"div, mod and /", "Print(7 div 2); Print(' '); Print(-7 mod 3); Print(' '); Print(7 / 2)", "3 -1 3.5"},
      {"integer and float mix", "var f: Float; f := 1; Print(f + 1); Print(' '); Print(2.5 * 2)", "2 5"},
      {"bitwise on integers", "Print(6 and 3); Print(6 or 3); Print(6 xor 3); Print(1 shl 4); Print(256 shr 4); Print(not 0)",
       "2751616-1"},
      {"logic on booleans", "Print(true and not false); Print(' '); Print(false or (1 = 1)); Print(' '); Print(true xor true)",
       "True True False"},
      {"and, or stop early",
       "function Boom: Boolean; begin Print('!'); Result := true end; if false and Boom then ; if true or Boom then Print('ok')",
       "ok"},
      {"comparisons", "Print(('a' < 'b') and ('b' >= 'b') and (1.5 > 1) and (2 <> 3) and (true = true))", "True"},
      {"string joins", "var s := 'a'; s := s + 'b' + s; Print(s + '|' + 'c' + 'd')", "aba|cd"},
      {"string characters", "var s := 'abc'; Print(s[2] + 'xyz'[3])", "bz"},
      {"character codes and quotes", "Print('it''s'#33 + #$41)", "it's!A"},
      {"a string holding #13#10 as text", "Print(Length('a#13#10b'))", "8"},
      {"integer overflow wraps", "Print($7FFFFFFFFFFFFFFF + 1 = -9223372036854775807 - 1)", "True"},
      {"hexadecimal and floats", "Print($FF); Print(' '); Print(1.5E2); Print(' '); Print(2e-1)", "255 150 0.2"},
      {"UTF-8 text", "Print('Größe €'); Print(Length('€'))", "Größe €1"},
  });
}

// The position is that of the token where the error is noticed, which need not be where the
// mistake was made: a missing semicolon is reported at the next statement, and a missing "end" one
// column past the last character. An operator that does not fit its operands is reported at the
// operator, a value of the wrong type at the value.
TEST(ScriptLanguage, CompileErrorsNameTheLineAndColumnAndStopTheRun) {
  const struct {
    const char* name;
    const char* source;
    // Only the text after the position; the check below puts the file name, line and column in
    // front of it.
    const char* message;
    int line;
    // Counted from 1, in characters. In "Print('€€'); ?" the question mark stands at column 14;
    // counted in UTF-8 bytes it would be 18, since each "€" takes three.
    int column;
  } cases[] = {
      {"unknown name", "var i: Integer;\ni := j;", "Unknown name \"j\".", 2, 6},
      {"missing semicolon", "Print(1)\nPrint(2)", "\";\" expected, but \"Print\" found.", 2, 1},
      {"missing end", "begin\n  Print(1);", "\"end\" expected, but the end of the text found.", 2, 12},
      {"type mismatch in assignment", "var i: Integer;\n  i := 'x';", "An Integer cannot take a String.", 2, 8},
      {"string plus integer", "Print('a' + 1)", "\"+\" cannot stand between a String and an Integer.", 1, 11},
      {"condition not boolean", "if 1 then ;", "The condition is an Integer, not a Boolean.", 1, 4},
      {"wrong arguments of a built-in", "Print(Copy(1, 2, 3))", "\"Copy\" cannot be called with (Integer, Integer, Integer).", 1, 7},
      {"wrong argument count of a routine", "procedure P(a: Integer); begin end; P;", "\"P\" takes 1 arguments, not 0.", 1, 37},
      {"var parameter needs a variable", "procedure P(var a: Integer); begin end; P(1 + 2);",
       "The var parameter \"a\" takes a variable of type Integer.", 1, 45},
      {"procedure as a value", "procedure P; begin end; var i: Integer; i := P;", "This is a procedure call, which gives no value.", 1, 46},
      {"duplicate name", "var a: Integer;\nconst a = 1;", "\"a\" is already declared.", 2, 7},
      {"break outside a loop", "break;", "\"break\" stands only inside a loop.", 1, 1},
      {"constant index out of bounds", "var a: array[0..2] of String;\na[3] := 'x';", "The index 3 is outside the bounds 0..2 of the array.", 2, 1},
      {"constant division by zero", "const X = 1 div 0;", "Division by zero.", 1, 13},
      {"unterminated string", "Print('abc\n');", "The string is not closed on its line.", 1, 7},
      {"unterminated comment", "Print(1); { never\n closed", "The comment is not closed.", 1, 11},
      {"unexpected character", "Print(1) ? 2", "Unexpected character \"?\".", 1, 10},
      {"column counts characters, not bytes", "Print('€€'); ?", "Unexpected character \"?\".", 1, 14},
      {"unknown directive", "{$R+} Print(1)", "Unknown directive \"{$R+}\".", 1, 1},
      {"forward never defined", "procedure P; forward;\nP;", "The routine \"P\" is declared forward but never defined.", 1, 11},
      {"wrong index count", "var a: array[0..1, 0..1] of Integer; Print(a[1]);", "The array takes 2 indexes, not 1.", 1, 45},
      {"empty array bounds", "var a: array[2..1] of Integer;", "The array bounds 2..1 hold no index.", 1, 14},
      {"integer literal too large", "Print(99999999999999999999)", "The integer is too large.", 1, 7},
      {"nested routine", "procedure A; procedure B; begin end; begin end;", "A routine cannot be declared inside another.", 1, 14},
      {"assignment to a constant", "const C = 1; C := 2;", "This cannot be assigned to: only variables and array cells can.", 1, 14},
      {"type used as a value", "Print(Integer)", "\"Integer\" is a type, not a value.", 1, 7},
      {"case label of the wrong type", "case 1 of 'a': ; end", "The label is a String, the selector an Integer.", 1, 11},
      {"loop variable not integer", "var s: String; for s := 1 to 2 do ;", "The loop variable \"s\" must be an Integer variable.", 1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source));
    EXPECT_FALSE(result.compiled);
    EXPECT_FALSE(result.ran);
    // The name "test.pas" is the one RunScript gives to each source. The message goes in last, so
    // that nothing in its text could be taken for a place marker by a later arg call.
    EXPECT_EQ(result.message, QStringLiteral("Error in \"test.pas\", line %1, column %2: %3")
                                  .arg(c.line)
                                  .arg(c.column)
                                  .arg(QString::fromUtf8(c.message)));
  }
}

// The faulty values are mostly held in variables, because a constant index or divisor is already
// refused when compiling, as the test above shows. An unassigned z is 0, which makes the division
// fail.
TEST(ScriptLanguage, RunTimeErrorsStopTheRunAtTheirStatementKeepingWhatWasPrinted) {
  const struct {
    const char* name;
    const char* source;
    const char* message;
    int line;
    // Points into the failing expression, not at the start of its statement: for "a[i] := 'x'"
    // after "Print('a'); " it is 15, the index i. An error inside a routine is placed in the
    // routine's body, not at the call.
    int column;
  } cases[] = {
      {"index outside the array", "var a: array[0..2] of String; var i := 3;\nPrint('a'); a[i] := 'x'", "The index 3 is outside the bounds 0..2 of the array.", 2, 15},
      {"division by zero", "var z: Integer;\nPrint('a'); Print(1 div z)", "Division by zero.", 2, 21},
      {"float division by zero", "var z: Float;\nPrint('a'); Print(1 / z)", "Division by zero.", 2, 21},
      {"character outside the string", "var s := 'ab';\nPrint('a'); Print(s[3])", "The index 3 is outside the string of 2 characters.", 2, 21},
      {"conversion", "Print('a');\n  Print(StrToInt('x1'))", "'x1' is not a valid integer value", 2, 9},
      {"inside a routine", "procedure P;\nbegin\n  Print(StrToInt('q'))\nend;\nPrint('a'); P", "'q' is not a valid integer value", 3, 9},
      {"float to integer out of range", "Print('a'); Print(Round(1e300))", "The number 1E+300 is outside the range of an Integer.", 1, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source));
    // The run is what is tested here, so a source that does not compile ends the whole test at
    // once, with the compile message as the reason.
    ASSERT_TRUE(result.compiled) << result.message.toStdString();
    EXPECT_FALSE(result.ran);
    // Each source prints "a" before the statement that fails. Exactly "a" therefore shows both
    // that earlier output outlives the error and that the failing Print added nothing.
    EXPECT_EQ(result.output, QStringLiteral("a"));
    // The words "Run-time error" set this message apart from a compile error, which begins with
    // "Error in".
    EXPECT_EQ(result.message, QStringLiteral("Run-time error in \"test.pas\", line %1, column %2: %3")
                                  .arg(c.line)
                                  .arg(c.column)
                                  .arg(QString::fromUtf8(c.message)));
  }
}
