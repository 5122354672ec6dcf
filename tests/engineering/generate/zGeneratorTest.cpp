// The generation entry point on real files: the script route writes the
// creation script, its log and the drop script and lists them; a run that
// fails or is cancelled says so and still leaves its log; the routes it cannot
// take are refused before anything is written.

#include "fixturetarget.h"
#include "testsupport.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zRestructureFixture.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// Runs a generator over a small shop model and checks its return value, error count, file list,
// scripts and log. The fixture sets a target, fills the model and points the log into a temporary
// folder. Each test then puts its parameters into a model's settings and calls Run, which picks
// its route from the driver name in the target's definition. A test for another route therefore
// writes a target of its own with AddTarget and selects it before the run.
QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

class GeneratorTest : public ::testing::Test {
protected:
  // The model has its target before the tables are added. The shop helper ends with this method,
  // but its tables stay in m_model. The log folder is named here without being made, which lets a
  // later test prove that a refused run leaves none.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_model.SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
    RestructureFixture::TShopModel shop(m_model, {});
    m_generator.SetLogFolder(Path(QStringLiteral("logs")));
  }

  QString Path(const QString& name) const { return m_dir.filePath(name); }

  // A target of the fixture's definition with other forward-engineering
  // parameters and driver name.
  QString AddTarget(const QString& id, const QByteArray& fedbparams, const QByteArray& driverName = "sql") {
    // Works by text replacement on the fixture's own definition. QByteArray::replace changes
    // nothing when the text is not found, so an edit to that line of testsql.def must be repeated
    // here, or the new target silently keeps the old parameters.
    QByteArray definition = TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.def"));
    definition.replace("fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=",
                       QByteArray("fedbparams=").append(fedbparams));
    // With "nosuchdriver" the line becomes drivername=nosuchdriver; with the default "sql" it
    // stays as it was.
    definition.replace("drivername=sql", QByteArray("drivername=").append(driverName));
    m_target.WriteProgramFile(id + QStringLiteral(".def"), definition);
    // The data types are copied unchanged under the same id, so that the new definition has its
    // matching type file.
    m_target.WriteProgramFile(id + QStringLiteral(".typ"),
                              TestSupport::ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql.typ")));
    return id;
  }

  // Values go into the model, not the generator, so they stay for later runs in the same test
  // until they are stored again.
  void SetParam(const char* key, const QString& value) { m_model.DDSETTINGS().StoreValue(QLatin1StringView(key), value); }

  // Members are destroyed in reverse order, so the target's files and the temporary folder outlive
  // the model and the generator that work with them.
  TFixtureTarget m_target;
  QTemporaryDir m_dir;
  TKORDataDictionary m_model;
  TKORGenerator m_generator;
};

TEST_F(GeneratorTest, ScriptRouteWritesCreationScriptLogAndDropScript) {
  SetParam("SQLCREATEFILE", Path(QStringLiteral("out/create.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("out/drop.sql")));
  SetParam("DATABASEDIRECTORY", Path(QStringLiteral("out/")));
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("out"))));
  ASSERT_TRUE(TKORGenerator::ScriptMode(m_model));
  QList<int> progress;
  // Packs both numbers into one: 0 of 2 gives 2, 1 of 2 gives 12 and 2 of 2 gives 22. That stays
  // unambiguous while the total is below 10.
  m_generator.SetOnProgress([&progress](int done, int total) { progress.append(done * 10 + total); });

  QStringList files;
  ASSERT_TRUE(m_generator.Run(m_model, files)) << ReadText(m_generator.LogFile()).toStdString();
  EXPECT_EQ(m_generator.ErrorCount(), 0);
  EXPECT_FALSE(m_generator.Cancelled());
  EXPECT_EQ(progress, QList<int>({2, 12, 22}));
  // The parameters' files in their definition order, the folder, then the log.
  ASSERT_EQ(files.size(), 4);
  EXPECT_EQ(files.mid(0, 3), QStringList({Path(QStringLiteral("out/create.sql")), Path(QStringLiteral("out/drop.sql")),
                                          Path(QStringLiteral("out/"))}));
  EXPECT_EQ(files[3], m_generator.LogFile());
  // The log folder is new for each test, so the number after the date is 1.
  const QString logName = QStringLiteral("CreateDBLog_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                          QStringLiteral("1.txt");
  EXPECT_EQ(QFileInfo(m_generator.LogFile()).fileName(), logName);
  EXPECT_EQ(QFileInfo(m_generator.LogFile()).absolutePath(), QFileInfo(Path(QStringLiteral("logs"))).absoluteFilePath());

  const QString creation = ReadText(Path(QStringLiteral("out/create.sql")));
  EXPECT_TRUE(creation.contains(QStringLiteral("CREATE TABLE \"ORDERS\""))) << creation.toStdString();
  // The text is decoded from the file's bytes, so a carriage return would show up here; lines must
  // end in a bare line feed.
  EXPECT_FALSE(creation.contains(u'\r'));
  const QString drop = ReadText(Path(QStringLiteral("out/drop.sql")));
  EXPECT_TRUE(drop.contains(QStringLiteral("DROP TABLE \"ORDERS\""))) << drop.toStdString();
  // The log is the creation's: the drop script's messages are not in it.
  const QString log = ReadText(m_generator.LogFile());
  EXPECT_TRUE(log.contains(QStringLiteral("Table \"ORDERS\" added."))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("dropped"))) << log.toStdString();
}

TEST_F(GeneratorTest, FailedOrCancelledRunKeepsItsLogAndListsNoScript) {
  // A folder where the create file should be: the script cannot be written.
  const QString blocked = Path(QStringLiteral("create.sql"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  SetParam("SQLCREATEFILE", blocked);
  SetParam("SQLDROPFILE", Path(QStringLiteral("drop.sql")));
  QStringList files;
  EXPECT_FALSE(m_generator.Run(m_model, files));
  // The failed write is the one error, and the run ends with it: the drop script is not made
  // although its path is free.
  EXPECT_EQ(m_generator.ErrorCount(), 1);
  EXPECT_EQ(files, QStringList({m_generator.LogFile()}));
  EXPECT_TRUE(ReadText(m_generator.LogFile()).contains(QStringLiteral("Could not write the script file")));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("drop.sql"))));

  // This path can be written, so if the file is absent afterwards, the cancellation is the reason.
  // SQLDROPFILE keeps its value from above.
  SetParam("SQLCREATEFILE", Path(QStringLiteral("create2.sql")));
  // A second generator leaves the first one's LogFile intact for the comparison below.
  TKORGenerator cancelled;
  cancelled.SetLogFolder(Path(QStringLiteral("logs")));
  // Cancel comes before Run, so Run must not clear the request when it starts.
  cancelled.Cancel();
  files.clear();
  EXPECT_FALSE(cancelled.Run(m_model, files));
  EXPECT_TRUE(cancelled.Cancelled());
  EXPECT_EQ(files, QStringList({cancelled.LogFile()}));
  // Both logs go to the same folder, so the second needs a name of its own or it would replace the
  // first.
  EXPECT_NE(cancelled.LogFile(), m_generator.LogFile());
  EXPECT_TRUE(ReadText(cancelled.LogFile()).contains(QStringLiteral("Error : Generation cancelled by the user.")));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("create2.sql"))));
}

TEST_F(GeneratorTest, RoutesItCannotTakeAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* name;
    QByteArray driver;
    QString message;
  };
  const Case cases[] = {
      {"unknown driver", "nosuchdriver", QStringLiteral("Invalid database driver. Database driver \"nosuchdriver\" not found.")},
      {"missing target library", "dbtest.dll", QStringLiteral("The file dbtest.dll could not be opened.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the id "route", so the second definition has to take the place of the first.
    m_model.SetTargetDBMS(AddTarget(QStringLiteral("route"), "SQLCREATEFILE=", c.driver));
    SetParam("SQLCREATEFILE", Path(QStringLiteral("route.sql")));
    QStringList files;
    try {
      // A refusal is an exception, unlike a failed run, which returns false and lists its log.
      // Reaching the next line means that the route was accepted.
      m_generator.Run(m_model, files);
      ADD_FAILURE() << "no exception";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_TRUE(files.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("logs"))));
  }
}

// The target-library route through the test library libFakeImport.so beside
// the test program: its engine writes the statements to "built.sql" in the
// database folder and refuses those that name "REFUSED".
TEST_F(GeneratorTest, TargetLibraryRouteFailsWhenAnyStatementFailed) {
  // The parent of the program folder serves as the database folder, which is where built.sql is
  // looked for.
  QDir programFolder(m_target.ProgramFolder());
  programFolder.cdUp();
  const QString database = programFolder.absolutePath();
  struct Case {
    const char* name;
    const char* table;     // an extra table, or none
    const char* mode;      // DATABASENAME
    const char* logFolder;
    bool succeeds;
    const char* logText;   // in the log, when it is written
  };
  const Case cases[] = {
      {"all statements done", nullptr, "", "logs & <more>", true, "CREATE TABLE"},
      {"a refused statement", "REFUSED", "", "logs", false, "The engine refuses it."},
      {"the engine throws", nullptr, "crash", "logs", false, "Error while creating the database. engine stopped"},
      {"no log folder", nullptr, "", nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model and generator for each case keep the extra table and the error count from
    // reaching the next one.
    TKORDataDictionary model;
    model.SetTargetDBMS(AddTarget(QStringLiteral("fakelib"), "DATABASEDIRECTORY=;DATABASENAME=", "FakeImport.DLL"));
    RestructureFixture::TShopModel shop(model, {});
    if (c.table) shop.NewEntity(QLatin1StringView(c.table));
    model.DDSETTINGS().StoreValue(QStringLiteral("DATABASEDIRECTORY"), database);
    model.DDSETTINGS().StoreValue(QStringLiteral("DATABASENAME"), QLatin1StringView(c.mode));
    // Removed before each case, so the file read after the loop can come from the last case alone.
    QFile::remove(database + QStringLiteral("/built.sql"));
    TKORGenerator generator;
    // A file where the folder should be: no log can be written there.
    const QString blocked = Path(QStringLiteral("blocked"));
    TestSupport::WriteBytes(blocked, "x");
    generator.SetLogFolder(c.logFolder ? Path(QLatin1StringView(c.logFolder)) : blocked);
    QStringList files;
    EXPECT_EQ(generator.Run(model, files), c.succeeds);
    // Each failing case counts one error, whether a statement was refused or the engine threw.
    EXPECT_EQ(generator.ErrorCount(), c.succeeds ? 0 : 1);
    EXPECT_EQ(files.contains(database), c.succeeds) << files.join(u' ').toStdString();
    if (!c.logText) {
      // A log that cannot be written does not fail the run; it leaves LogFile empty, and there is
      // no text to check.
      EXPECT_TRUE(generator.LogFile().isEmpty());
      continue;
    }
    // The folder's "&" and "<" cross the boundary escaped and arrive intact.
    ASSERT_TRUE(generator.LogFile().startsWith(Path(QLatin1StringView(c.logFolder)) + u'/')) << generator.LogFile().toStdString();
    EXPECT_TRUE(QFileInfo(generator.LogFile()).fileName().startsWith(QStringLiteral("CreateDBLog_")));
    EXPECT_EQ(files.last(), generator.LogFile());
    const QString log = ReadText(generator.LogFile());
    EXPECT_TRUE(log.contains(QLatin1StringView(c.logText))) << log.toStdString();
  }
  // The last case is the one without a log folder, so this also proves that the statements reach
  // the engine when no log can be written.
  const QString built = ReadText(database + QStringLiteral("/built.sql"));
  EXPECT_TRUE(built.contains(QStringLiteral("CREATE TABLE")) && built.contains(QStringLiteral("CUSTOMER")))
      << built.toStdString();
}

TEST_F(GeneratorTest, LiveRouteReportsARefusedServerWithItsReason) {
  const quint16 port = TestSupport::UnusedLocalPort();
  m_model.SetTargetDBMS(AddTarget(QStringLiteral("livemysql"), "HOST=;PORT=;DATABASENAME=;USERNAME=;PASSWORD=", "mysql"));
  // Makes sure that the driver name leads away from the script route, as the rest of the test
  // would otherwise prove nothing about connecting.
  ASSERT_FALSE(TKORGenerator::ScriptMode(m_model));
  SetParam("HOST", QStringLiteral("127.0.0.1"));
  SetParam("PORT", QString::number(port));
  SetParam("DATABASENAME", QStringLiteral("nothing"));
  SetParam("USERNAME", QStringLiteral("nobody"));
  // A distinctive word, so that finding it in the log could mean nothing but the password.
  SetParam("PASSWORD", QStringLiteral("secret-word"));
  QStringList files;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(m_generator.Run(m_model, files));
  // Nothing listens on the port, so the refusal should come back quickly; the limit catches a run
  // that waits instead.
  EXPECT_LT(timer.elapsed(), 15000);
  EXPECT_EQ(files, QStringList({m_generator.LogFile()}));
  const QString log = ReadText(m_generator.LogFile());
  EXPECT_TRUE(log.contains(QStringLiteral("Could not connect to database nothing on 127.0.0.1"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("secret-word")));
}

}  // namespace
