// The import entry point: its three routes (SQL script, target library,
// built-in connection), the choice of connection by driver name and the
// target-library contract, driven through the test libraries built beside the
// test programs (libFakeImport.so, libFakeNoExport.so and libFakeBroken.so,
// which is no library).

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConnectionClasses.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zImporter.h"
#include "zSettingsList.h"
#include "zTargetLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// Imports through an SQL script, a built-in connection and a target library, and checks the error
// text, the log, the progress messages and the dictionary that results. The base fixture writes
// targets that differ in driver name and turns a thrown EKORError into a string, so that success
// compares as an empty one. The derived fixture adds an importer already set up for the test
// library. An importer needs its database id before Import. The last tests go below the importer
// and call the library's exports directly, passing text blocks whose ownership moves with the
// call.
std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

class ImporterTest : public ::testing::Test {
protected:
  // A target of the fixture's definition whose driver name is replaced.
  QString AddTarget(const QString& id, const QString& driverName) {
    // Copies the fixture's definition and swaps the driver by text replacement. If the line
    // drivername=sql were no longer in testsql.def, nothing would be replaced and the new target
    // would quietly keep the script-only driver.
    QByteArray definition = TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.def"));
    QByteArray driverLine("drivername=");
    driverLine += driverName.toLatin1();
    definition.replace(QByteArray("drivername=sql"), driverLine);
    m_target.WriteProgramFile(id + QStringLiteral(".def"), definition);
    m_target.WriteProgramFile(id + QStringLiteral(".typ"),
                              TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.typ")));
    return id;
  }

  // The message of the EKORError that the import throws; empty when none.
  static QString ImportError(TKORImporter& importer, TKORDataDictionary& dictionary) {
    // Catches EKORError alone; an exception of another type goes through and fails the test.
    try {
      importer.Import(dictionary);
    } catch (const EKORError& error) {
      return error.Message();
    }
    return {};
  }

  TFixtureTarget m_target;
};

TEST_F(ImporterTest, CreateConnectionKnowsTheDriverNamesExactly) {
  for (const char* name : {"oracle", "mssqlserver", "msaccess97", "msaccess2000", "msaccess2003", "interbase", "mysql",
                           "paradox", "dbase", "clipper", "foxpro", "sql"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CreateConnection(QLatin1StringView(name)));
  }
  try {
    // Differs from the accepted "oracle" in its capital letter only, so the lookup must compare
    // case.
    CreateConnection(QStringLiteral("Oracle"));
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"Invalid database driver. Database driver \"Oracle\" not found.");
  }
}

TEST_F(ImporterTest, SqlFileRoute) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dump.sql"));
  TestSupport::WriteBytes(file, "CREATE TABLE t (a INT);\nCREATE TABLE u (b INT REFERENCES t);\n");
  TKORImporter importer;
  QStringList progress;
  importer.SetOnProgress([&progress](TKORImporter*, const QString& text) { progress.append(text); });
  TKORDataDictionary dictionary;
  // No id has been set yet, and the import is refused for that reason first. The same importer is
  // then set up and used again.
  EXPECT_EQ(ImportError(importer, dictionary), u"No DBID (database id) available.");

  importer.SetDBID(QLatin1StringView(TFixtureTarget::kId));
  // The blanks around the path must be trimmed, or the file would not be found.
  importer.SetSQLFileName(QStringLiteral("  ") + file + QStringLiteral(" "));
  EXPECT_EQ(ImportError(importer, dictionary), QString());
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("t")));
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("u")));
  // The log puts the object's name in front, "t : ", while the progress handler gets the message
  // without it.
  EXPECT_TRUE(importer.Log().contains(QStringLiteral("t : Adding table \"t\"."))) << Joined(importer.Log());
  EXPECT_TRUE(progress.contains(QStringLiteral("Adding table \"u\".")));

  // A fresh dictionary, so the tables of the first import play no part in the failing one.
  TKORDataDictionary other;
  importer.SetSQLFileName(dir.filePath(QStringLiteral("missing.sql")));
  EXPECT_EQ(ImportError(importer, other),
            QStringLiteral("Database structure dump file (sql file) \"%1\" does not exist.")
                .arg(dir.filePath(QStringLiteral("missing.sql"))));
}

TEST_F(ImporterTest, BuiltInRoute) {
  TKORImporter importer;
  TKORDataDictionary dictionary;
  // No SQL file name is set, so the import goes to a connection. The capital letter has to survive
  // the reading of the definition to produce this message.
  importer.SetDBID(AddTarget(QStringLiteral("capital"), QStringLiteral("Oracle")));
  EXPECT_EQ(ImportError(importer, dictionary), u"Invalid database driver. Database driver \"Oracle\" not found.");

  // The script-only connection connects to nothing and adds nothing.
  importer.SetDBID(QLatin1StringView(TFixtureTarget::kId));
  EXPECT_EQ(ImportError(importer, dictionary), QString());
  EXPECT_EQ(dictionary.Count(), 0);
  // An import that adds nothing still leaves lines in the log.
  EXPECT_FALSE(importer.Log().isEmpty());
}

TEST_F(ImporterTest, ReportObjectAddedNamesTypeAndFullName) {
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
  auto* table = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  table->SetName(QStringLiteral("ORDERS"));
  auto* column = table->AddChild<TKORAttribute>();
  column->SetName(QStringLiteral("QTY"));
  TKORImporter importer;
  QStringList progress;
  importer.SetOnProgress([&progress](TKORImporter*, const QString& text) { progress.append(text); });
  importer.ReportObjectAdded(column);
  importer.ReportObjectAdded(table);
  // A null object is ignored: the list compared below holds the two earlier messages and no third.
  importer.ReportObjectAdded(nullptr);
  // The column is reported with its table's name in front, the table by its own name alone.
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Adding column \"ORDERS.QTY\""),
                                   QStringLiteral("Adding table \"ORDERS\"")}));
}

// Prepares an importer whose target names the test library as its driver. The base fixture's
// program folder already exists when this constructor runs, so AddTarget can write into it. In the
// tests below, DATABASENAME selects how the library behaves: "fail", "crash", "garbage" or
// "empty".
class LibraryImportTest : public ImporterTest {
protected:
  LibraryImportTest() {
    m_importer.SetDBID(AddTarget(QStringLiteral("fakelib"), QStringLiteral("FakeImport.DLL")));
    // The library finds the definitions of the fixture in this folder.
    QDir folder(m_target.ProgramFolder());
    folder.cdUp();
    m_importer.Params().StoreValue(QStringLiteral("DATABASEDIRECTORY"), folder.absolutePath());
    m_importer.Params().StoreValue(QStringLiteral("PASSWORD"), QStringLiteral("secret"));
    m_importer.SetOnProgress([this](TKORImporter* sender, const QString& text) {
      // The handler must be given the importer that the caller created, even though the work is
      // done inside the library.
      EXPECT_EQ(sender, &m_importer);
      m_progress.append(text);
    });
  }

  TKORImporter m_importer;
  QStringList m_progress;
};

TEST_F(LibraryImportTest, LoadsTheModelTheLibraryBuilds) {
  TKORDataDictionary dictionary;
  EXPECT_EQ(ImportError(m_importer, dictionary), QString());
  // ASSERT ends the test here if a table is missing; T2 is dereferenced just below.
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("T1")));
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("T2")));
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("T2"))->Attributes().Count(), 1);
  // The dictionary had no target before the import; afterwards it carries the importer's id.
  EXPECT_EQ(dictionary.GetTargetDBMS(), u"fakelib");
  EXPECT_TRUE(m_progress.contains(QStringLiteral("Adding table \"T1\""))) << Joined(m_progress);
  EXPECT_TRUE(m_progress.contains(QStringLiteral("Adding column \"T2.ID\"")));
  // The log is written on the library's side and must be handed over to the importer.
  EXPECT_TRUE(m_importer.Log().contains(QStringLiteral("Table read."))) << Joined(m_importer.Log());
}

TEST_F(LibraryImportTest, FailuresAreErrorsWithTheLibrarysLog) {
  TKORDataDictionary dictionary;
  m_importer.Params().StoreValue(QStringLiteral("DATABASENAME"), QStringLiteral("fail"));
  EXPECT_EQ(ImportError(m_importer, dictionary), u"The database \"fail\" cannot be opened.");
  // The library's log has to arrive along with the error, as it shows how far the import came.
  EXPECT_TRUE(m_importer.Log().contains(QStringLiteral("Opening the database."))) << Joined(m_importer.Log());
  EXPECT_EQ(dictionary.Count(), 0);

  // A failure that is no EKORError inside the library is a failure too, never
  // an empty model passed for a success.
  m_importer.Params().StoreValue(QStringLiteral("DATABASENAME"), QStringLiteral("crash"));
  // The text of the foreign exception, "engine stopped", is kept behind a fixed prefix, and the
  // same line also goes to the progress handler.
  EXPECT_EQ(ImportError(m_importer, dictionary), u"Error while importing. engine stopped");
  EXPECT_TRUE(m_progress.contains(QStringLiteral("Error while importing. engine stopped")));

  // A model text that cannot be read leaves the dictionary as it was.
  auto* kept = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  kept->SetName(QStringLiteral("KEPT"));
  m_importer.Params().StoreValue(QStringLiteral("DATABASENAME"), QStringLiteral("garbage"));
  // Asks for some error without fixing its text; what counts is that the table added above is
  // still there.
  EXPECT_FALSE(ImportError(m_importer, dictionary).isEmpty());
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("KEPT")));
}

TEST_F(LibraryImportTest, AProgressHandlerThatThrowsDoesNotUnwindIntoTheLibrary) {
  // Replaces the fixture's handler. The exception is swallowed on the way and the import runs to
  // its end, so throwing from a handler is no way to stop an import.
  m_importer.SetOnProgress([](TKORImporter*, const QString&) { throw EKORError(QStringLiteral("stop")); });
  TKORDataDictionary dictionary;
  EXPECT_EQ(ImportError(m_importer, dictionary), QString());
  EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("T1")));
}

TEST_F(LibraryImportTest, LibrariesThatCannotServe) {
  struct Case {
    const char* driver;
    const char* message;
  };
  // The first library opens but lacks the export, which gives the message about the format. The
  // other three cannot be opened at all.
  const Case cases[] = {
      {"FakeNoExport.DLL", "The file FakeNoExport.DLL does not have the correct format."},
      {"FakeBroken.dll", "The file FakeBroken.dll could not be opened."},
      {"Missing.DLL", "The file Missing.DLL could not be opened."},
      {"Fake-Import.DLL", "The file Fake-Import.DLL could not be opened."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    // The counter gives each driver its own target, lib1 to lib4, so no case depends on a
    // definition being replaced.
    m_importer.SetDBID(AddTarget(QStringLiteral("lib%1").arg(++n), QLatin1StringView(c.driver)));
    TKORDataDictionary dictionary;
    EXPECT_EQ(ImportError(m_importer, dictionary), QLatin1StringView(c.message));
  }
  // A driver name with a path is refused when the definition is read, so no
  // library outside the program's folder is ever loaded.
  m_importer.SetDBID(AddTarget(QStringLiteral("libpath"), QStringLiteral("../FakeImport.DLL")));
  TKORDataDictionary dictionary;
  // The quotes are empty because the name with a path was dropped on reading; the import then
  // fails as for an unknown driver.
  EXPECT_EQ(ImportError(m_importer, dictionary), u"Invalid database driver. Database driver \"\" not found.");
  // Nor does the loader itself take anything but a bare name.
  for (const char* name : {"../FakeImport.DLL", "/tmp/FakeImport.DLL", "FakeImport.so", "FakeImport"}) {
    SCOPED_TRACE(name);
    try {
      // Calls the loader directly, without a definition that could drop the name first. Even
      // "FakeImport" and "FakeImport.so" are refused, although the same library loads as
      // "FakeImport.DLL".
      TTargetLibrary library(QLatin1StringView(name), kImportDatabaseExport);
      ADD_FAILURE() << "loaded";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("The file %1 could not be opened.").arg(QLatin1StringView(name)));
    }
  }
}

TEST_F(LibraryImportTest, AnEmptyDatabaseIsAModelWithoutTables) {
  TKORDataDictionary dictionary;
  m_importer.Params().StoreValue(QStringLiteral("DATABASENAME"), QStringLiteral("empty"));
  EXPECT_EQ(ImportError(m_importer, dictionary), QString());
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  EXPECT_TRUE(entities.isEmpty());
  // The target is set and the log is filled, which tells an empty database from an import that did
  // nothing.
  EXPECT_EQ(dictionary.GetTargetDBMS(), u"fakelib");
  EXPECT_FALSE(m_importer.Log().isEmpty());
}

TEST_F(LibraryImportTest, WithoutAProgressFunctionTheExportStillHandsBackItsBlocks) {
  // Must stay alive for as long as the function taken from it is in use.
  const TTargetLibrary library(QStringLiteral("FakeImport.DLL"), kImportDatabaseExport);
  // The cast is unchecked: the function type has to match the export's real signature, or the call
  // is undefined.
  auto importDatabase = reinterpret_cast<TQuintorImportDatabase>(library.Function());
  char* log = nullptr;
  char* result = nullptr;
  // The text blocks passed in are not freed here, since the receiver frees them. A result of 0
  // means success.
  EXPECT_EQ(importDatabase(nullptr, QuintorAllocText(QStringLiteral("fakelib")),
                           QuintorAllocText(m_importer.Params().SaveToXML(QStringLiteral("DBPARAMS"))), nullptr, &log,
                           &result),
            0);
  // Taking a block also frees it, so each pointer may be taken once.
  EXPECT_TRUE(QuintorTakeText(result).contains(QStringLiteral("T2")));
  EXPECT_TRUE(QuintorTakeText(log).contains(QStringLiteral("Table read.")));
}

// GenerateDatabase called as the program calls it: the model's own target
// wins over the id argument, and without a log folder the path block still
// comes back, empty.
TEST_F(LibraryImportTest, GenerateTakesTheModelsTargetAndAlwaysAnswersWithAPath) {
  TKORDataDictionary model;
  model.SetTargetDBMS(QStringLiteral("fakelib"));
  auto* entity = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("T1"));
  entity->AddChild<TKORAttribute>()->SetName(QStringLiteral("ID"));
  // Copies the fixture's parameters, among them the folder where the library finds the
  // definitions.
  model.DDSETTINGS().Assign(m_importer.Params());
  const TTargetLibrary library(QStringLiteral("FakeImport.DLL"), kGenerateDatabaseExport);
  auto generateDatabase = reinterpret_cast<TQuintorGenerateDatabase>(library.Function());
  char* path = nullptr;
  // The id names a target that does not exist, so a result of 0 shows that the one in the model
  // was used.
  EXPECT_EQ(generateDatabase(nullptr, QuintorAllocText(QStringLiteral("nosuchtarget")),
                             QuintorAllocText(model.DDSETTINGS().SaveToXML(QStringLiteral("DBPARAMS"))),
                             QuintorAllocText(model.SaveToXML()), &path),
            0);
  ASSERT_TRUE(path);
  EXPECT_STREQ(path, "");
  // Called for its freeing alone; the text has been compared already.
  QuintorTakeText(path);
}

TEST(TargetLibraryText, BlocksCrossAsUtf8AndAreFreedByTheReceiver) {
  char* block = QuintorAllocText(QStringLiteral("größe €"));
  ASSERT_TRUE(block);
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, and \x9Fe would be read as one character. The seven characters become 11 bytes: two
  // each for ö and ß, three for the euro sign.
  EXPECT_STREQ(block, "gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(QuintorTakeText(block), u"größe €");
  // A null block counts as empty text, so a caller may take a result that was not filled in.
  EXPECT_EQ(QuintorTakeText(nullptr), QString());
}

}  // namespace
