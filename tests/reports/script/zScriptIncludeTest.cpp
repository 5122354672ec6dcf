// Include directives: found along the script folders in order, named in the
// messages of what they hold; the stores that fill the model's arrays give
// the same values whichever way they are read.

#include "scriptrun.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ScriptTest::RunScript;
using TestSupport::WriteBytes;

class ScriptInclude : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    ASSERT_TRUE(QDir().mkpath(First()));
    ASSERT_TRUE(QDir().mkpath(Second()));
  }
  QString First() const { return m_folder.path() + QStringLiteral("/data"); }
  QString Second() const { return m_folder.path() + QStringLiteral("/reporttemplates"); }
  QStringList Paths() const { return {First(), Second()}; }

  QTemporaryDir m_folder;
};

TEST_F(ScriptInclude, TheFirstScriptFolderHoldingTheFileWinsAndCaseDoesNotMatter) {
  WriteBytes(First() + QStringLiteral("/datadict.inc"), "const WHERE = 'data folder';");
  WriteBytes(Second() + QStringLiteral("/datadict.inc"), "const WHERE = 'report templates';");
  WriteBytes(Second() + QStringLiteral("/Helpers.INC"), "procedure Hello; begin Print('hello ') end;");
  const ScriptTest::TResult result =
      RunScript(QStringLiteral("{$I helpers.inc}\n{$INCLUDE 'DataDict.inc'}\nHello; Print(WHERE)"), Paths());
  ASSERT_TRUE(result.ran) << result.message.toStdString();
  EXPECT_EQ(result.output, QStringLiteral("hello data folder"));
}

TEST_F(ScriptInclude, ErrorsNameTheIncludedFileAndTheDirective) {
  WriteBytes(First() + QStringLiteral("/broken.inc"), "const A = 1;\nconst B = ;\n");
  WriteBytes(First() + QStringLiteral("/fails.inc"), "procedure Fail;\nbegin\n  Print(1 div (A - 1))\nend;\n");
  WriteBytes(First() + QStringLiteral("/self.inc"), "{$I self.inc}");
  const struct {
    const char* name;
    const char* source;
    const char* message;
  } cases[] = {
      {"compile error inside", "Print(0);\n{$I broken.inc}", "Error in \"broken.inc\", line 2, column 11: A value expected, but \";\" found."},
      {"run-time error inside", "var A := 1;\n{$I fails.inc}\nFail",
       "Run-time error in \"fails.inc\", line 3, column 11: Division by zero."},
      {"missing file", "Print(0);\n  {$I nowhere.inc}",
       "Error in \"test.pas\", line 2, column 3: The included file \"nowhere.inc\" is in none of the script folders."},
      {"includes itself", "{$I self.inc}", "Error in \"self.inc\", line 1, column 1: Included files nest more than 16 deep."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptTest::TResult result = RunScript(QString::fromUtf8(c.source), Paths());
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(result.message, QString::fromUtf8(c.message));
  }
}

// A link in a script folder is followed only to a file inside the folder:
// one that leads outside is refused before anything of its target is read,
// so no word of it reaches the message.
TEST_F(ScriptInclude, ALinkLeadingOutsideTheScriptFoldersIsRefused) {
  const QString outside = m_folder.path() + QStringLiteral("/outside.txt");
  WriteBytes(outside, "SecretFirstWord is never quoted");
  WriteBytes(Second() + QStringLiteral("/inside.inc"), "Print('inside')");
  ASSERT_TRUE(QFile::link(outside, First() + QStringLiteral("/out.inc")));
  ASSERT_TRUE(QFile::link(QStringLiteral("../reporttemplates/inside.inc"), First() + QStringLiteral("/other.inc")));
  ASSERT_TRUE(QFile::link(QStringLiteral("inside.inc"), Second() + QStringLiteral("/same.inc")));

  const ScriptTest::TResult refused = RunScript(QStringLiteral("Print(0);\n{$I out.inc}"), Paths());
  EXPECT_FALSE(refused.ran);
  EXPECT_EQ(refused.message, QStringLiteral("Error in \"test.pas\", line 2, column 1: The included file \"out.inc\" "
                                            "leads outside the script folders: a file is included only from them."));
  // Into another script folder is outside the folder that holds the link.
  EXPECT_FALSE(RunScript(QStringLiteral("{$I other.inc}"), Paths()).ran);
  const ScriptTest::TResult same = RunScript(QStringLiteral("{$I same.inc}"), Paths());
  ASSERT_TRUE(same.ran) << same.message.toStdString();
  EXPECT_EQ(same.output, QStringLiteral("inside"));
}

// The include file's one-line stores are taken in one step; the same lines
// broken up or commented are read as ordinary statements. Both must fill the
// same cells with the same texts.
TEST_F(ScriptInclude, StoresIntoTheModelArraysReadTheSameEitherWay) {
  const QByteArray declarations =
      "const arCount = 2;\nconst arName = 1;\ntype TRows=array[0..arCount,0..2] of string;\nvar Rows:TRows;\n";
  const QByteArray stores =
      "Rows[0, arName] := 'O''Brien';\n"
      "Rows[1, 0] := 'first#13#10second';\n"
      "Rows[1, 2] := 'line'#13#10'break';\n"
      "Rows[arCount, arName] := '€ ünïcode';\n";
  QByteArray broken = stores;
  broken.replace(";\n", "; // comment\n").replace(":=", "\n  :=");
  const QString print = QStringLiteral(
      "{$I model.inc}\nvar i, j: Integer;\nfor i := 0 to arCount do for j := 0 to 2 do Print('[' + Rows[i, j] + ']')");
  QString outputs[2];
  for (int way = 0; way < 2; ++way) {
    WriteBytes(First() + QStringLiteral("/model.inc"), declarations + "\n" + (way == 0 ? stores : broken));
    const ScriptTest::TResult result = RunScript(print, Paths());
    ASSERT_TRUE(result.ran) << result.message.toStdString();
    outputs[way] = result.output;
  }
  EXPECT_EQ(outputs[0], QStringLiteral("[][O'Brien][][first#13#10second][][line\r\nbreak][][€ ünïcode][]"));
  EXPECT_EQ(outputs[1], outputs[0]);

  // Out of bounds either way is a compile error at the store.
  WriteBytes(First() + QStringLiteral("/model.inc"), declarations + "Rows[3, 0] := 'x';\n");
  EXPECT_EQ(RunScript(print, Paths()).message,
            QStringLiteral("Error in \"model.inc\", line 5, column 1: The index 3 is outside the bounds 0..2 of the array."));
}
