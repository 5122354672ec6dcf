// The target libraries as the program uses them: the real shared objects
// beside the test program, loaded through the generate and import entry
// points with the shipped target definitions.

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zImporter.h"
#include "zIndex.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The tests build a model in memory, have the generator write it as a database into a temporary
// folder, and import that folder into a second, empty dictionary for comparison. Generate and
// Import wrap the two directions, and both pass the folder as DATABASEDIRECTORY, one in the
// model's settings and the other in the importer's parameters. The model's target or the
// importer's DBID selects the library. Failures come back as values, a false result with a log or
// an error text, so that tests can check them too.
struct TColumn {
  const char* name;
  const char* type;
  const char* length;
  int precision;
  bool key;
};

// The columns become attributes in the order given, and the tests rely on this when they fetch
// them by position with GetAttribute.
void AddTable(TKORDataDictionary& model, const char* name, std::initializer_list<TColumn> columns) {
  auto* entity = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QLatin1StringView(name));
  for (const TColumn& c : columns) {
    auto* attribute = entity->AddChild<TKORAttribute>();
    attribute->SetName(QLatin1StringView(c.name));
    attribute->GetDataType().SetTypeAndSize(QLatin1StringView(c.type), QLatin1StringView(c.length), c.precision);
    if (c.key) attribute->SetPrimaryKey(true);
  }
}

class TargetLibrariesTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with an invalid
  // folder.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  QString Path(const QString& name) const { return m_dir.filePath(name); }

  // Generates the model into the folder; true on success.
  bool Generate(TKORDataDictionary& model, const QString& folder, QStringList& files, QString* log = nullptr) {
    // The folder is stored in the model itself, so this call changes the model it is given and a
    // later call replaces the value.
    model.DDSETTINGS().StoreValue(QStringLiteral("DATABASEDIRECTORY"), folder);
    TKORGenerator generator;
    // The logs get a folder of their own inside the temporary one, apart from the databases and
    // removed with them.
    generator.SetLogFolder(Path(QStringLiteral("logs")));
    const bool done = generator.Run(model, files);
    // The log is read whatever the result, because the failure tests look for the engine's message
    // in it. If the file cannot be opened, the caller's text stays as it was.
    if (log) {
      QFile file(generator.LogFile());
      if (file.open(QIODevice::ReadOnly)) *log = QString::fromUtf8(file.readAll());
    }
    return done;
  }

  // The import's error message; empty on success.
  static QString Import(const QString& target, const QString& folder, TKORDataDictionary& dictionary,
                        QStringList* progress = nullptr) {
    TKORImporter importer;
    importer.SetDBID(target);
    importer.Params().StoreValue(QStringLiteral("DATABASEDIRECTORY"), folder);
    // The callback holds only the pointer, so the caller's list has to outlive the import.
    if (progress) importer.SetOnProgress([progress](TKORImporter*, const QString& text) { progress->append(text); });
    try {
      importer.Import(dictionary);
    } catch (const EKORError& error) {
      // Only errors of the EKORError family become text. Any other exception leaves this method
      // and fails the test.
      return error.Message();
    }
    return {};
  }

  // GoogleTest makes a new fixture for each test, so every test starts with an empty folder,
  // deleted when the fixture goes.
  QTemporaryDir m_dir;
};

TEST_F(TargetLibrariesTest, NexusDB2RoundTripThroughTheLibrary) {
  TKORDataDictionary model;
  model.SetTargetDBMS(QStringLiteral("nexusdb2"));
  AddTable(model, "CUSTOMER", {{"CUST_ID", "INT", "0", 0, true}, {"NAME", "VARCHAR", "40", 0, false}});
  AddTable(model, "ORDERS",
           {{"ORDER_ID", "AUTOINC", "0", 0, true}, {"QTY", "NUMERIC", "10", 2, false}, {"CUST_ID", "INT", "0", 0, false}});
  TKOREntity* orders = model.FindEntity(QStringLiteral("ORDERS"));
  auto* index = orders->AddChild<TKORIndex>();
  // The index gets a name template here, and the import must return it as the plain name IX_QTY.
  index->SetNameTemplate(QStringLiteral("IX_QTY"));
  index->SetSortOption(QStringLiteral("DESC"));
  index->AttributeIDs().AddAttribute(*orders->GetAttribute(1));

  // "&" and "<" in the folder cross the boundary escaped and arrive intact;
  // the folder goes without a trailing separator both ways.
  const QString folder = Path(QStringLiteral("db & <one>"));
  QStringList files;
  QString log;
  ASSERT_TRUE(Generate(model, folder, files, &log)) << log.toStdString();
  // On success the list of files holds the database folder itself. After a failure it must not, as
  // the second run below shows.
  EXPECT_TRUE(files.contains(folder)) << files.join(u' ').toStdString();
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ORDERS.nx1")));
  // Calling last() on an empty list is not allowed, so this has to stop the test first.
  ASSERT_FALSE(files.isEmpty());
  EXPECT_TRUE(files.last().contains(QStringLiteral("CreateDBLog_")));

  TKORDataDictionary imported;
  QStringList progress;
  ASSERT_EQ(Import(QStringLiteral("nexusdb2"), folder, imported, &progress), QString());
  EXPECT_TRUE(progress.contains(QStringLiteral("Adding table \"ORDERS\""))) << progress.join(u'\n').toStdString();
  TKOREntity* back = imported.FindEntity(QStringLiteral("ORDERS"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Attributes().Count(), 3);
  EXPECT_TRUE(back->GetAttribute(0)->IsPrimaryKey());
  // The self-numbering type has to come back as AUTOINC and not as a plain integer type.
  EXPECT_EQ(back->GetAttribute(0)->GetDataType().ListName(), u"AUTOINC");
  EXPECT_EQ(back->GetAttribute(1)->GetDataType().ListName(), u"NUMERIC");
  EXPECT_EQ(back->GetAttribute(1)->GetDataType().Length(), u"10");
  EXPECT_EQ(back->GetAttribute(1)->GetDataType().Precision(), 2);
  ASSERT_EQ(back->Indexes().Count(), 1);
  EXPECT_EQ(back->GetIndex(0)->GetName(), u"IX_QTY");
  EXPECT_EQ(back->GetIndex(0)->SortOption(), u"DESC");
  TKOREntity* customer = imported.FindEntity(QStringLiteral("CUSTOMER"));
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->GetAttribute(1)->GetDataType().ListName(), u"VARCHAR");
  EXPECT_EQ(customer->GetAttribute(1)->GetDataType().Length(), u"40");

  // Generating the same model again fails on tables that exist, and says so.
  files.clear();
  // The list was emptied just before, so a folder entry left from the first run cannot disturb the
  // check that follows.
  EXPECT_FALSE(Generate(model, folder, files, &log));
  EXPECT_TRUE(log.contains(QStringLiteral("already exists"))) << log.toStdString();
  EXPECT_FALSE(files.contains(folder));
}

// Every library builds a table with a key, a text column, an index and a
// description, from the working copy the generate command makes, and reads it
// back; a model of its own target names the types as it does.
TEST_F(TargetLibrariesTest, EveryLibraryReadsBackWhatItBuilt) {
  struct Case {
    const char* target;
    const char* tableFile;
    const char* textType;
  };
  // Both NexusDB targets write T.nx1 and both DBISAM targets T.dat. Only nexusdb1 names the text
  // type differently: the model's VARCHAR of 40 comes back as NullString of 40.
  const Case cases[] = {{"nexusdb1", "T.nx1", "NullString"},
                        {"nexusdb2", "T.nx1", "VARCHAR"},
                        {"dbisam3", "T.dat", "VARCHAR"},
                        {"dbisam4", "T.dat", "VARCHAR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TKORDataDictionary model;
    model.SetTargetDBMS(QLatin1StringView(c.target));
    AddTable(model, "T", {{"ID", "INTEGER", "0", 0, true}, {"NAME", "VARCHAR", "40", 0, false}});
    TKOREntity* table = model.FindEntity(QStringLiteral("T"));
    table->SetDescription(QStringLiteral("Things"));
    auto* index = table->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IX_NAME"));
    index->AttributeIDs().AddAttribute(*table->GetAttribute(1));
    // Each target has its own folder. In a shared one the second NexusDB run would meet the T.nx1
    // of the first and fail on an existing table.
    const QString folder = Path(QLatin1StringView(c.target));
    // The copy is a dictionary of its own, and the unique_ptr keeps it alive until the end of the
    // loop pass. Generate stores the folder in this copy, not in the model.
    const std::unique_ptr<TKORDataDictionary> work = model.PrepareForGeneration(false);
    QStringList files;
    QString log;
    ASSERT_TRUE(Generate(*work, folder, files, &log)) << log.toStdString();
    EXPECT_TRUE(QFile::exists(folder + u'/' + QLatin1StringView(c.tableFile)));

    TKORDataDictionary imported;
    // The folder was generated without a trailing separator and is imported with one, so both
    // spellings must lead to the same files.
    ASSERT_EQ(Import(QLatin1StringView(c.target), folder + u'/', imported), QString());
    TKOREntity* back = imported.FindEntity(QStringLiteral("T"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Attributes().Count(), 2);
    EXPECT_TRUE(back->GetAttribute(0)->IsPrimaryKey());
    EXPECT_EQ(back->GetAttribute(1)->GetDataType().ListName(), QLatin1StringView(c.textType));
    EXPECT_EQ(back->GetAttribute(1)->GetDataType().Length(), u"40");
    ASSERT_EQ(back->Indexes().Count(), 1);
    EXPECT_EQ(back->GetIndex(0)->GetName(), u"IX_NAME");
    EXPECT_EQ(back->Description(), u"Things");
  }
}

TEST_F(TargetLibrariesTest, FailuresAreErrorsAndAnEmptyFolderIsAnEmptyModel) {
  TKORDataDictionary dictionary;
  const QString missing = Path(QStringLiteral("missing"));
  // The library's failure arrives as the complete message, with the folder already filled in.
  EXPECT_EQ(Import(QStringLiteral("nexusdb2"), missing, dictionary),
            QStringLiteral("The database folder \"%1\" does not exist.").arg(missing));

  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("empty"))));
  TKORDataDictionary empty;
  // An empty folder, unlike a missing one, is a valid database without tables, so no error text is
  // expected.
  EXPECT_EQ(Import(QStringLiteral("nexusdb2"), Path(QStringLiteral("empty")), empty), QString());
  QList<TKOREntity*> entities;
  empty.GetEntities(entities);
  EXPECT_TRUE(entities.isEmpty());
  // The target is set on the dictionary even when there was no table to read.
  EXPECT_EQ(empty.GetTargetDBMS(), u"nexusdb2");

  // A statement the engine refuses fails the whole generation.
  TKORDataDictionary model;
  model.SetTargetDBMS(QStringLiteral("nexusdb2"));
  AddTable(model, "GOOD", {{"ID", "INT", "0", 0, true}});
  // ID and id differ only in case, which the engine treats as the same column given twice.
  AddTable(model, "BAD", {{"ID", "INT", "0", 0, true}, {"id", "INT", "0", 0, false}});
  QStringList files;
  QString log;
  EXPECT_FALSE(Generate(model, Path(QStringLiteral("failed")), files, &log));
  EXPECT_TRUE(log.contains(QStringLiteral("appears twice"))) << log.toStdString();
  // GOOD was created before BAD was refused, and its file stays: a failed generation does not take
  // back the tables already built.
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("failed/GOOD.nx1"))));
}

}  // namespace
