/*
 * Checks an INI reader and writer that treats the file as lines to preserve rather than as a plain
 * map of values. Text comes in through SetText or LoadFromFile, is looked up and changed by
 * section and key without regard to case, and goes out through GetText or SaveToFile with CR LF
 * line ends. Lines that were not changed keep their text, comments and order. Files are read as
 * Windows-1252 but written as ISO-8859-1, so some content that loads cannot be saved.
 */
#include "zExceptions.h"
#include "zIniFile.h"

#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds what a careless parser would spoil: blanks around an equals sign, a semicolon and a second
// equals sign inside a value, quotes, backslashes, and "#13#10" as plain characters.
const QByteArray kSample =
    "; Sample target\r\n"
    "[General]\r\n"
    "dbmsname=Sample SQL 1\r\n"
    "DriverName = sql \r\n"
    "\r\n"
    "; the statements\r\n"
    "[SQLCommands]\r\n"
    "SQLCreateTable=CREATE TABLE %table% (%columns%{, %pkconstraint%})%terminator%\r\n"
    "SQLCreateColumn=%column% %datatype%{ DEFAULT %default%}{ COMMENT '%comment%'}\r\n"
    "SQLCreateView=CREATE VIEW %view% AS#13#10%code%\r\n"
    "SQLRenameTable=ALTER TABLE \"%oldtable%\" RENAME TO \"%table%\"; -- a=b\r\n"
    "Path=C:\\data\\%id%\r\n";

}  // namespace

// Blanks around key and value are trimmed: "DriverName = sql " reads as "sql". Nothing else in a
// value is interpreted, so "; -- a=b" stays part of the SQL text.
TEST(IniFile, ValuesAreTheRawTextAfterTheFirstEquals) {
  TKORIniFile ini;
  ini.SetText(QString::fromLatin1(kSample));
  struct Case {
    const char* section;
    const char* key;
    QString value;
  };
  const Case cases[] = {
      {"general", "DBMSNAME", "Sample SQL 1"},
      {"GENERAL", "drivername", "sql"},
      {"sqlcommands", "sqlcreatetable", "CREATE TABLE %table% (%columns%{, %pkconstraint%})%terminator%"},
      {"SQLCommands", "SQLCreateColumn", "%column% %datatype%{ DEFAULT %default%}{ COMMENT '%comment%'}"},
      {"SQLCommands", "SQLCreateView", "CREATE VIEW %view% AS#13#10%code%"},
      {"SQLCommands", "SQLRenameTable", "ALTER TABLE \"%oldtable%\" RENAME TO \"%table%\"; -- a=b"},
      {"SQLCommands", "Path", "C:\\data\\%id%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(ini.ValueExists(c.section, c.key));
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.value);
  }
  EXPECT_EQ(ini.ReadString("general", "missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("missing", "dbmsname", "default"), "default");
  // A comment line is not a key, so it is missing from KeyNames as well.
  EXPECT_FALSE(ini.ValueExists("General", "; Sample target"));
  EXPECT_EQ(ini.SectionNames(), QStringList({"General", "SQLCommands"}));
  EXPECT_EQ(ini.KeyNames("sqlcommands").size(), 5);
}

TEST(IniFile, RewriteKeepsOrderCommentsAndSpelling) {
  TKORIniFile ini;
  ini.SetText(QString::fromLatin1(kSample));
  // The key is found under another spelling, and the rewritten line keeps the file's "dbmsname".
  ini.WriteString("GENERAL", "DBMSNAME", "Renamed");
  // A new key goes after the last line of its section that is not blank, so the blank line before
  // the next section stays a separator.
  ini.WriteString("general", "targettype", "SQL");
  ini.WriteString("SQLCommands", "SQLDropTable", "DROP TABLE %table%");
  // A missing section is added at the end after a blank line. The second write then finds it, and
  // its empty value is stored as "refintonupdate=".
  ini.WriteString("refint", "refintondelete", "RC");
  ini.WriteString("refint", "refintonupdate", "");
  EXPECT_EQ(ini.GetText(),
            "; Sample target\r\n"
            "[General]\r\n"
            "dbmsname=Renamed\r\n"
            "DriverName = sql \r\n"
            "targettype=SQL\r\n"
            "\r\n"
            "; the statements\r\n"
            "[SQLCommands]\r\n"
            "SQLCreateTable=CREATE TABLE %table% (%columns%{, %pkconstraint%})%terminator%\r\n"
            "SQLCreateColumn=%column% %datatype%{ DEFAULT %default%}{ COMMENT '%comment%'}\r\n"
            "SQLCreateView=CREATE VIEW %view% AS#13#10%code%\r\n"
            "SQLRenameTable=ALTER TABLE \"%oldtable%\" RENAME TO \"%table%\"; -- a=b\r\n"
            "Path=C:\\data\\%id%\r\n"
            "SQLDropTable=DROP TABLE %table%\r\n"
            "\r\n"
            "[refint]\r\n"
            "refintondelete=RC\r\n"
            "refintonupdate=\r\n");
}

TEST(IniFile, FirstOccurrenceOfASectionOrKeyIsTheOneUsed) {
  TKORIniFile ini;
  ini.SetText("[a]\nx=1\nX=2\n[A]\nx=3\ny=4\n");
  EXPECT_EQ(ini.ReadString("a", "x"), "1");
  // The key y stands in the second section alone, which lookups do not reach. Writing it therefore
  // adds a line to the first section and leaves y=4 untouched.
  EXPECT_FALSE(ini.ValueExists("a", "y"));
  ini.WriteString("a", "x", "5");
  ini.WriteString("a", "y", "6");
  EXPECT_EQ(ini.GetText(), "[a]\r\nx=5\r\nX=2\r\ny=6\r\n[A]\r\nx=3\r\ny=4\r\n");
}

TEST(IniFile, WritingIntoAnEmptyFileAndAKeylessSection) {
  TKORIniFile ini;
  // The first section of an empty text gets no blank line before it.
  ini.WriteString("general", "dbmsname", "New");
  EXPECT_EQ(ini.GetText(), "[general]\r\ndbmsname=New\r\n");

  // The comment counts as content of the section, so the new key follows it and still comes before
  // the blank line.
  ini.SetText("[empty]\n; nothing yet\n\n[next]\nk=v\n");
  ini.WriteString("empty", "k", "v");
  EXPECT_EQ(ini.GetText(), "[empty]\r\n; nothing yet\r\nk=v\r\n\r\n[next]\r\nk=v\r\n");
}

TEST(IniFile, WritesThatWouldCorruptTheFileAreRefused) {
  TKORIniFile ini;
  ini.SetText("[a]\nk=v\n");
  struct Case {
    const char* name;
    QString section, key, value;
  };
  const Case cases[] = {
      {"CR LF in value", "a", "k", "line1\r\nline2"},
      {"LF in value", "a", "k", "line1\nline2"},
      {"equals in key", "a", "k=x", "v"},
      {"empty key", "a", "", "v"},
      {"comment key", "a", ";k", "v"},
      {"bracket in section", "a]b", "k", "v"},
      {"empty section", "", "k", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EKORFormatError);
    // A refused write must leave the text as it was, so the checks come before any change.
    EXPECT_EQ(ini.GetText(), "[a]\r\nk=v\r\n");
  }
  try {
    ini.WriteString("a", "k", "x\ny");
    FAIL() << "expected an error";
  } catch (const EKORFormatError& e) {
    EXPECT_EQ(e.Message(), "The value of \"k\" in section \"a\" holds a line break, which an INI file cannot store.");
  }
}

TEST(IniFile, FileRoundTripInWindows1252AndLatin1) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.def");
  // LF line ends, a Windows-1252 quote and a Latin-1 letter.
  TestSupport::WriteBytes(path, "[general]\ndbmsname=Caf\xE9 \x93Q\x94\nx=1\n");
  TKORIniFile ini;
  ini.LoadFromFile(path);
  EXPECT_EQ(ini.ReadString("general", "dbmsname"), QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x9CQ\xE2\x80\x9D"));

  // A character ISO-8859-1 cannot hold is refused and the file stays as it was.
  try {
    // The curly quotes were readable as Windows-1252 bytes 0x93 and 0x94 but have no place in
    // ISO-8859-1. Encoding has to succeed before the file is opened for writing, or the old
    // content would be lost.
    ini.SaveToFile(path);
    FAIL() << "expected an error";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().contains("t.def")) << e.what();
  }
  EXPECT_EQ(TestSupport::ReadBytes(path), "[general]\ndbmsname=Caf\xE9 \x93Q\x94\nx=1\n");

  // Replacing the value removes the quotes. The é fits, so the save succeeds and also turns the LF
  // line ends into CR LF.
  ini.WriteString("general", "dbmsname", QString::fromUtf8("Caf\xC3\xA9"));
  ini.SaveToFile(path);
  EXPECT_EQ(TestSupport::ReadBytes(path), "[general]\r\ndbmsname=Caf\xE9\r\nx=1\r\n");
}

TEST(IniFile, MissingOrUnwritableFilesGiveClearErrors) {
  QTemporaryDir dir;
  TKORIniFile ini;
  ini.SetText("[a]\nk=v\n");
  try {
    ini.LoadFromFile(dir.filePath("none.def"));
    FAIL() << "expected an error";
  } catch (const EKORFileError& e) {
    EXPECT_TRUE(e.Message().startsWith("The file \"")) << e.what();
    EXPECT_TRUE(e.Message().endsWith("none.def\" does not exist.")) << e.what();
  }
  EXPECT_EQ(ini.ReadString("a", "k"), "v");  // the content held before stays
  EXPECT_THROW(ini.SaveToFile(dir.filePath("no/such/folder/x.def")), EKORFileError);
}
