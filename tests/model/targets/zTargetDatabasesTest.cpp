/*
 * Checks how target definition files are gathered into a catalogue that can be searched by id,
 * name or index, and how one such file is found or chosen for writing. The tests that touch files
 * build a TFixtureTarget first, because TTargetDatabases takes no folder and picks up the files
 * the fixture has laid out. Two folders take part, the program's and the user's, and a file in the
 * user's folder hides the program's file of the same name. The catalogue is a snapshot that
 * Refresh renews.
 */
#include "zExceptions.h"
#include "zTargetDatabases.h"

#include "fixturetarget.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

using TestSupport::TFixtureTarget;

namespace {

// The defaults describe an SQL target without a native importer, so a test spells out just what
// differs.
QByteArray Definition(const char* name, const char* type = "SQL", const char* nativeImporter = "0") {
  return QByteArray("[General]\r\nDBMSName=") + name + "\r\nTargetType=" + type +
         "\r\n[ReverseEngineering]\r\nRENativeImporterAvailable=" + nativeImporter + "\r\n";
}

}  // namespace

TEST(TargetDatabases, CatalogueOfMixedCaseFilesSortedByName) {
  TFixtureTarget fixture;
  fixture.WriteProgramFile("ora9.DEF", Definition("Oracle 9i", "SQL", "1"));
  fixture.WriteProgramFile("access2000.Def", Definition("MS Access 2000", "ms access 2000"));
  fixture.WriteProgramFile("paradox7.def", Definition("paradox 7", "Paradox"));
  fixture.WriteProgramFile("nexusdb2.def", Definition("NexusDB 2", "NexusDB V1"));
  fixture.WriteProgramFile("AVeryLongTargetIdentifierOfMoreThan20Chars.def", Definition("A target with a rather long display name"));
  // An empty file still makes a target: it gets the name "default target", the type SQL and no
  // native importer.
  fixture.WriteProgramFile("nokeys.def", "");
  // The next three must not become targets: two have another extension, and the last is a folder
  // although its name ends in ".def".
  fixture.WriteProgramFile("readme.txt", "not a target");
  fixture.WriteProgramFile("ora9.typ", "");
  QDir().mkpath(fixture.ProgramFolder() + "folder.def");

  const TTargetDatabases targets;
  EXPECT_TRUE(targets.Messages().isEmpty()) << targets.Messages().join('\n').toStdString();
  // Sorting ignores case, so "default target" comes before "MS Access 2000". The seventh name,
  // "Test SQL 1", comes from the fixture.
  EXPECT_EQ(targets.GetNames(), QStringList({"A target with a rather long display name", "default target",
                                             "MS Access 2000", "NexusDB 2", "Oracle 9i", "paradox 7", "Test SQL 1"}));
  // A family is the name without its last word: "NexusDB 2" gives "NexusDB".
  EXPECT_EQ(targets.GetFamilies(),
            QStringList({"A target with a rather long display", "default", "MS Access", "NexusDB", "Oracle", "paradox",
                         "Test SQL"}));

  // Ids are kept whole, however long, and found without regard to case.
  const TTargetInfo& longId = targets.FindByID("averylongtargetidentifierofmorethan20chars");
  EXPECT_EQ(longId.ID, "AVeryLongTargetIdentifierOfMoreThan20Chars");
  EXPECT_EQ(longId.Name, "A target with a rather long display name");

  const TTargetInfo& oracle = targets.FindByID("ORA9");
  EXPECT_EQ(oracle.ID, "ora9");
  EXPECT_TRUE(oracle.NativeImporter);
  EXPECT_EQ(targets.FindByName("ms access 2000").TargetType, TKORTargetType::Access2000);
  EXPECT_EQ(targets.FindByName("paradox 7").TargetType, TKORTargetType::Paradox);
  const TTargetInfo& noKeys = targets.FindByID("nokeys");
  EXPECT_EQ(noKeys.Name, "default target");
  EXPECT_EQ(noKeys.TargetType, TKORTargetType::SQL);
  EXPECT_FALSE(noKeys.NativeImporter);
  // The index counts in the sorted list, 0 to 6 here. The whole name has to match, so "Oracle"
  // does not find "Oracle 9i".
  EXPECT_EQ(targets.IndexOfName("TEST SQL 1"), 6);
  EXPECT_EQ(targets.IndexOfName("Oracle"), -1);
  EXPECT_EQ(targets.GetByIndex(4).ID, "ora9");

  // SQL targets import scripts; others need a native importer.
  EXPECT_TRUE(targets.CanImport("Test SQL 1"));
  EXPECT_TRUE(targets.CanImport("Oracle 9i"));
  EXPECT_FALSE(targets.CanImport("paradox 7"));
  EXPECT_FALSE(targets.CanImport("NexusDB 2"));
  EXPECT_TRUE(targets.FamilyCanImport("oracle"));
  EXPECT_FALSE(targets.FamilyCanImport("Paradox"));
  // An unknown family answers false, whereas CanImport throws for an unknown name.
  EXPECT_FALSE(targets.FamilyCanImport("Sybase"));
}

TEST(TargetDatabases, LookupsThatFailSaySo) {
  TFixtureTarget fixture;
  const TTargetDatabases targets;
  struct Case {
    const char* name;
    std::function<void()> lookup;
    QString message;
  };
  // The fixture's single target has index 0, so index 1 is already the first one out of bounds.
  const Case cases[] = {
      {"id", [&] { targets.FindByID("oracle"); }, "Unable to find target DBMS with id \"oracle\"."},
      {"name", [&] { targets.FindByName("Oracle 9i"); }, "Unable to find target DBMS with name \"Oracle 9i\"."},
      {"index", [&] { targets.GetByIndex(1); }, "Target DBMS not found. Index out of bounds."},
      {"negative index", [&] { targets.GetByIndex(-1); }, "Target DBMS not found. Index out of bounds."},
      {"import", [&] { targets.CanImport("Oracle 9i"); }, "Unable to find target DBMS with name \"Oracle 9i\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.lookup();
      // A non-fatal failure lets the remaining cases run.
      ADD_FAILURE() << "expected an error";
    } catch (const EKORError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(TargetDatabases, TheUsersCopyWinsAndBadFilesAreLeftOutWithAMessage) {
  TFixtureTarget fixture;
  // The spelling differs from the program's testsql.def, yet both have the same id without regard
  // to case, so one entry remains and it shows the user's spelling.
  TestSupport::WriteBytes(fixture.UserFolder() + "TestSQL.def", Definition("Test SQL 1 (mine)"));
  // The content is a usable definition, so it is the file name that keeps this one out. The other
  // targets still load.
  fixture.WriteProgramFile("bad+id.def", Definition("Bad"));
  TTargetDatabases targets;
  EXPECT_EQ(targets.GetNames(), QStringList({"Test SQL 1 (mine)"}));
  EXPECT_EQ(targets.FindByID("testsql").ID, "TestSQL");
  ASSERT_EQ(targets.Messages().size(), 1);
  EXPECT_TRUE(targets.Messages()[0].contains("bad+id.def\" was left out: ")) << targets.Messages()[0].toStdString();

  // A refresh sees what was added since.
  TestSupport::WriteBytes(fixture.UserFolder() + "new.def", Definition("New 1"));
  targets.Refresh();
  EXPECT_EQ(targets.GetNames(), QStringList({"New 1", "Test SQL 1 (mine)"}));
}

TEST(TargetDatabases, FilesAreWrittenToTheUsersFolderUnderTheirSpelling) {
  TFixtureTarget fixture;
  EXPECT_EQ(FindTargetFile("TESTSQL.DEF"), fixture.ProgramFolder() + "testsql.def");
  EXPECT_EQ(TargetFileForWriting("TestSql.def"), fixture.UserFolder() + "TestSql.def");
  // Once the user has a copy under any spelling, both lookups return that file, so a write does
  // not create a second one that differs in case alone.
  TestSupport::WriteBytes(fixture.UserFolder() + "testSQL.DEF", "");
  EXPECT_EQ(TargetFileForWriting("TestSql.def"), fixture.UserFolder() + "testSQL.DEF");
  EXPECT_EQ(FindTargetFile("testsql.def"), fixture.UserFolder() + "testSQL.DEF");
  EXPECT_EQ(FindTargetFile("none.def"), "");
  // A name with a folder part is an error, unlike a name that is merely not found, which gives an
  // empty text.
  EXPECT_THROW(FindTargetFile("../testsql.def"), EKORNameError);
  EXPECT_THROW(TargetFileForWriting("sub/testsql.def"), EKORNameError);
}

TEST(TargetDatabases, FamilyAndTypeNames) {
  struct FamilyCase {
    QString name, family;
  };
  // A single word has nothing to drop and stays whole, so "MySQL" is its own family.
  const FamilyCase families[] = {{"Oracle 9i", "Oracle"}, {"MS SQL Server 2000", "MS SQL Server"}, {"MySQL", "MySQL"}, {"", ""}};
  for (const FamilyCase& c : families) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(TargetFamilyName(c.name), c.family);
  }
  struct TypeCase {
    QString text;
    TKORTargetType type;
  };
  // Type names match without regard to case, and an unknown or empty name falls back to SQL.
  const TypeCase types[] = {{"SQL", TKORTargetType::SQL},         {"dbase", TKORTargetType::dBase},
                            {"MS ACCESS 97", TKORTargetType::Access97}, {"DBISAM4", TKORTargetType::DBISAM4},
                            {"NexusDB V1", TKORTargetType::NexusDBV1}, {"Sybase", TKORTargetType::SQL},
                            {"", TKORTargetType::SQL}};
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(TargetTypeFromName(c.text), c.type);
  }
}
