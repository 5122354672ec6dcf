// Importing through the window, as a user does: live MariaDB and Firebird
// scratch databases and SQL scripts, into a new project or the open one. What
// goes wrong (a refused connection, a script without tables, a cancelled
// dialog) leaves the open project as it was and loads no empty model.

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "engineering/liveimport.h"
#include "fixturetarget.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "frmImportSQLFile.h"
#include "scratchdatabase.h"
#include "testsupport.h"
#include "typeparameters.h"
#include "zApplication.h"
#include "zAttributesSelector.h"
#include "zDBParamsPanel.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagramCanvas.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zAttribute.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zImportDatabase.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zSessionPasswords.h"
#include "zTargetDatabases.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;
using TestSupport::TServerKind;

namespace {

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

QStringList EntityNames(const TKORDataDictionary& dictionary) {
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QStringList names;
  for (const TKOREntity* entity : std::as_const(entities)) names.append(entity->GetName());
  return Sorted(names);
}

class ImportDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    ForgetSessionPasswords();
    ASSERT_TRUE(m_folder.isValid());
    const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/");
    for (const char* id : {"mysql5", "firebird3", "nexusdb2"})
      for (const char* ext : {".def", ".typ"}) {
        const QString name = QLatin1StringView(id) + QLatin1StringView(ext);
        m_target.WriteProgramFile(name, TestSupport::ReadBytes(source + name));
      }
    for (const QString& name : QDir(source).entryList({QStringLiteral("*_reserved.txt")}))
      m_target.WriteProgramFile(name, TestSupport::ReadBytes(source + name));
    m_projects.SetNewProjectFolder(m_folder.path());
    m_targets = std::make_unique<TTargetDatabases>();
    host.projects = &m_projects;
    host.targets = m_targets.get();
    host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      if (kind == MessageKind::Warning) warnings.append(text);
    };
    SetApplicationHost(&host);
    RegisterDiagramCanvas();
  }
  void TearDown() override {
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    for (const char* id : {"mysql5", "firebird3", "nexusdb2", "testsql"}) TKORRegistryKey(TFormImportDatabase::RememberedParamsKey(QLatin1StringView(id))).DeleteKey();
    SetDiagramCanvasFactory({});
    ForgetSessionPasswords();
    Options().Reset();
  }

  // An open project of the fixture target with one entity on its main diagram.
  TKORProject* OpenProjectWithEntity() {
    TKORProject* project = m_projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    project->AddObjectToDiagram(KORObjectType::Entity, project->GetActiveDiagramControl(), 300, 40, 0, 0);
    return project;
  }

  QString WriteScript(const QByteArray& text) {
    const QString path = m_folder.filePath(QStringLiteral("script.sql"));
    TestSupport::WriteBytes(path, text);
    return path;
  }

  TKORApplicationHost host;
  QStringList warnings;

private:
  TFixtureTarget m_target;
  QTemporaryDir m_folder;
  TKORProjects m_projects;
  std::unique_ptr<TTargetDatabases> m_targets;
};

// The user of the import dialogs: fills and accepts the database dialog (or
// the SQL file dialog), moves the tables named in `leaveOut` back in the
// table selection, and cancels wherever asked to.
struct TImportUser {
  std::function<void(TFormImportDatabase&)> fill;
  QString sqlFile;
  QStringList leaveOut;
  bool cancelDialog = false;
  QStringList listedTables;
  int tableDialogs = 0;

  TModalAnswer answer{[this](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFormImportDatabase*>(modal)) {
      if (fill) fill(*dialog);
      cancelDialog ? dialog->reject() : dialog->OkButton()->click();
      return true;
    }
    if (auto* dialog = qobject_cast<TFormImportSQLFile*>(modal)) {
      dialog->FileEdit()->setText(sqlFile);
      cancelDialog ? dialog->reject() : dialog->OkButton()->click();
      return true;
    }
    if (auto* dialog = qobject_cast<TFormImportOptions*>(modal)) {
      ++tableDialogs;
      QListWidget* chosen = dialog->DualList()->ChosenList();
      for (int i = 0; i < chosen->count(); ++i) listedTables.append(chosen->item(i)->text());
      for (const QString& name : std::as_const(leaveOut)) {
        const QList<QListWidgetItem*> found = chosen->findItems(name, Qt::MatchFixedString);
        if (!found.isEmpty()) dialog->DualList()->MoveToAvailable(chosen->row(found.first()));
      }
      dialog->OkButton()->click();
      return true;
    }
    return RejectUnexpected(modal);
  }};
};

// ---- Live databases -----------------------------------------------------------------------

struct TLiveCase {
  const char* target;
  TServerKind server;
};

void PrintTo(const TLiveCase& live, std::ostream* os) { *os << live.target; }

class ImportLiveTest : public ImportDatabaseTest, public ::testing::WithParamInterface<TLiveCase> {
protected:
  void SetUp() override {
    ImportDatabaseTest::SetUp();
    m_access = TestSupport::ServerAccess(GetParam().server);
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam().server, *m_access);
  }
  const TestSupport::TServerAccess& Access() const { return m_scratch->Access(); }
  void CreateTables() {
    auto connection = TestSupport::ConnectTo(GetParam().server, Access(), QString());
    TestSupport::RunStatements(
        *connection,
        {QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))"),
         QStringLiteral("CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER NOT NULL, "
                        "CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID))"),
         QStringLiteral("CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, BODY VARCHAR(200))")});
    connection->Disconnect();
  }
  // Types the parameters into the dialog, as the user does.
  void Type(TFormImportDatabase& dialog, const QString& password) const {
    TypeServerParameters(*dialog.ParamsPanel(), Access(), password, Access().port);
  }
  QString TargetID() const { return QLatin1StringView(GetParam().target); }

private:
  std::optional<TestSupport::TServerAccess> m_access;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
};

TEST_P(ImportLiveTest, TheChosenTablesBecomeANewLaidOutArchivedProject) {
  CreateTables();
  TScriptedPrompt prompt({TKORModalResult::No});
  TImportUser user;
  user.fill = [this](TFormImportDatabase& dialog) { Type(dialog, Access().password); };
  user.leaveOut = {QStringLiteral("NOTES")};
  DoImport(TargetID(), false);

  EXPECT_EQ(Sorted(user.listedTables), Sorted({"CUSTOMER", "NOTES", "ORDERS"}));
  TKORProject* project = ActiveProject();
  ASSERT_TRUE(project);
  TKORDataDictionary& model = project->DataDictionary();
  EXPECT_EQ(EntityNames(model), QStringList({"CUSTOMER", "ORDERS"}));
  EXPECT_EQ(model.RelationshipCount(), 1);
  QStringList labels;
  project->Versions().GetVersionLabels(labels, 2, false);
  EXPECT_EQ(labels, QStringList{QStringLiteral("Archived imported model ") +
                                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
  // Laid out: no symbol left where new symbols are put.
  QList<TKOREntity*> entities;
  model.GetEntities(entities);
  auto* canvas = dynamic_cast<TCVDiagramCanvas*>(project->GetActiveDiagramControl()->Canvas());
  ASSERT_TRUE(canvas);
  for (const TKOREntity* entity : std::as_const(entities)) {
    auto* symbol = dynamic_cast<TCVControl*>(canvas->SymbolOf(entity));
    ASSERT_TRUE(symbol) << entity->GetName().toStdString();
    EXPECT_FALSE(symbol->Left() == 100 && symbol->Top() == 100) << entity->GetName().toStdString();
  }
  ASSERT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(prompt.Asked().last().message, QStringLiteral("Database imported. Do you want to view the log file?"));
  // The password was used, not stored.
  const TKORRegistryKey remembered(TFormImportDatabase::RememberedParamsKey(TargetID()));
  EXPECT_EQ(remembered.ReadString(QStringLiteral("DATABASENAME"), QString()), Access().database);
  EXPECT_FALSE(remembered.ValueExists(QStringLiteral("PASSWORD")));
}

TEST_P(ImportLiveTest, AWrongPasswordLeavesTheOpenProjectAsItWas) {
  CreateTables();
  TKORProject* project = OpenProjectWithEntity();
  const QStringList before = EntityNames(project->DataDictionary());
  TScriptedPrompt prompt({TKORModalResult::No});  // not into the open project
  TImportUser user;
  user.fill = [this](TFormImportDatabase& dialog) { Type(dialog, Access().password + QStringLiteral("x")); };
  EXPECT_THROW(DoImport(TargetID(), false), EKORError);
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_EQ(EntityNames(project->DataDictionary()), before);
  EXPECT_EQ(user.tableDialogs, 0);
  EXPECT_TRUE(prompt.ScriptUsedUp());
}

TEST_P(ImportLiveTest, ADatabaseWithoutTablesSaysSoAndLoadsNothing) {
  TScriptedPrompt prompt({TKORModalResult::OK});
  TImportUser user;
  user.fill = [this](TFormImportDatabase& dialog) { Type(dialog, Access().password); };
  DoImport(TargetID(), false);
  EXPECT_EQ(user.tableDialogs, 0);
  EXPECT_EQ(ActiveProject(), nullptr);
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("No tables were found in the database. Nothing was imported.")});
}

INSTANTIATE_TEST_SUITE_P(Servers, ImportLiveTest,
                         ::testing::Values(TLiveCase{"mysql5", TServerKind::MariaDB},
                                           TLiveCase{"firebird3", TServerKind::Firebird}));

// ---- Target libraries -----------------------------------------------------------------------

// The NexusDB V2 library beside the test program reads a database folder of
// its engine: made by generating a model, then imported through the window.
TEST_F(ImportDatabaseTest, ATargetLibraryFolderBecomesANewProjectAndAMissingOneIsAnError) {
  QTemporaryDir database;
  ASSERT_TRUE(database.isValid());
  {
    TKORDataDictionary model;
    model.SetTargetDBMS(QStringLiteral("nexusdb2"));
    auto* customer = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
    customer->SetName(QStringLiteral("CUSTOMER"));
    auto* id = customer->AddChild<TKORAttribute>();
    id->SetName(QStringLiteral("ID"));
    id->GetDataType().SetTypeName(QStringLiteral("INT"));
    id->SetPrimaryKey(true);
    model.DDSETTINGS().StoreValue(QStringLiteral("DATABASEDIRECTORY"), database.filePath(QStringLiteral("shop")));
    TKORGenerator generator;
    generator.SetLogFolder(database.filePath(QStringLiteral("logs")));
    QStringList files;
    ASSERT_TRUE(generator.Run(model, files));
  }
  const auto typeFolder = [](const QString& folder) {
    return [folder](TFormImportDatabase& dialog) {
      auto* edit = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("DATABASEDIRECTORY")));
      ASSERT_TRUE(edit);
      edit->setText(folder);
    };
  };
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    TImportUser user;
    user.fill = typeFolder(database.filePath(QStringLiteral("shop")));
    DoImport(QStringLiteral("nexusdb2"), false);
    // The library imports every table: no table selection is shown.
    EXPECT_EQ(user.tableDialogs, 0);
  }
  TKORProject* project = ActiveProject();
  ASSERT_TRUE(project);
  EXPECT_EQ(EntityNames(project->DataDictionary()), QStringList{QStringLiteral("CUSTOMER")});
  EXPECT_EQ(project->DataDictionary().GetTargetDBMS(), u"nexusdb2");

  // A folder that is not there fails the import: no empty model is loaded.
  TScriptedPrompt prompt({TKORModalResult::No});
  TImportUser user;
  user.fill = typeFolder(database.filePath(QStringLiteral("gone")));
  EXPECT_THROW(DoImport(QStringLiteral("nexusdb2"), false), EKORError);
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_EQ(EntityNames(project->DataDictionary()), QStringList{QStringLiteral("CUSTOMER")});
}

// ---- SQL scripts ----------------------------------------------------------------------------

TEST_F(ImportDatabaseTest, AScriptJoinsTheOpenProjectOnANewSubdiagram) {
  TKORProject* project = OpenProjectWithEntity();
  TKORDiagram* main = project->GetActiveDiagramControl();
  auto* mainCanvas = dynamic_cast<TCVDiagramCanvas*>(main->Canvas());
  ASSERT_TRUE(mainCanvas);
  QList<TKOREntity*> old;
  project->DataDictionary().GetEntities(old);
  ASSERT_EQ(old.size(), 1);
  auto* oldSymbol = dynamic_cast<TCVControl*>(mainCanvas->SymbolOf(old.first()));
  ASSERT_TRUE(oldSymbol);
  const QPoint oldPlace(oldSymbol->Left(), oldSymbol->Top());

  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
  TImportUser user;
  user.sqlFile = WriteScript("CREATE TABLE A (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n"
                             "CREATE TABLE B (ID INTEGER NOT NULL, A_ID INTEGER, PRIMARY KEY (ID),\n"
                             "  FOREIGN KEY (A_ID) REFERENCES A (ID));\n");
  DoImport(QLatin1StringView(TFixtureTarget::kId), true);

  ASSERT_EQ(ActiveProject(), project);
  EXPECT_EQ(EntityNames(project->DataDictionary()).size(), 3);
  EXPECT_EQ(project->Diagrams().Count(), 2);
  TKORDiagram* added = project->GetActiveDiagramControl();
  EXPECT_NE(added, main);
  EXPECT_EQ(QPoint(oldSymbol->Left(), oldSymbol->Top()), oldPlace);
  auto* canvas = dynamic_cast<TCVDiagramCanvas*>(added->Canvas());
  ASSERT_TRUE(canvas);
  EXPECT_FALSE(canvas->SymbolOf(old.first()));
  QList<TKOREntity*> entities;
  project->DataDictionary().GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities)) {
    if (entity == old.first()) continue;
    auto* symbol = dynamic_cast<TCVControl*>(canvas->SymbolOf(entity));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->Left() == 100 && symbol->Top() == 100);
  }
  QStringList labels;
  project->Versions().GetVersionLabels(labels, 2, false);
  EXPECT_TRUE(labels.isEmpty());
  EXPECT_TRUE(prompt.ScriptUsedUp());
}

TEST_F(ImportDatabaseTest, AScriptWithoutTablesOrACancelLeaveTheProjectAsItWas) {
  TKORProject* project = OpenProjectWithEntity();
  const QStringList before = EntityNames(project->DataDictionary());
  {
    TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::OK});
    TImportUser user;
    user.sqlFile = WriteScript("-- nothing here\n");
    DoImport(QLatin1StringView(TFixtureTarget::kId), true);
    EXPECT_EQ(prompt.Messages().last(), QStringLiteral("No tables were found in the SQL file. Nothing was imported."));
  }
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    TImportUser user;
    user.cancelDialog = true;
    DoImport(QLatin1StringView(TFixtureTarget::kId), true);
    EXPECT_TRUE(prompt.ScriptUsedUp());
  }
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_EQ(EntityNames(project->DataDictionary()), before);
  EXPECT_EQ(project->Diagrams().Count(), 1);
}

TEST_F(ImportDatabaseTest, TheSQLFileDialogRefusesAMissingFile) {
  TFormImportSQLFile dialog(true, nullptr);
  EXPECT_TRUE(dialog.DiagramGroup()->isHidden());
  const struct {
    QString name;
    const char* message;
  } cases[] = {{QString(), "SQL file is required."},
               {QStringLiteral("/nonexistent/x.sql"), "Selected SQL file does not exist."}};
  for (const auto& test : cases) {
    dialog.FileEdit()->setText(test.name);
    try {
      dialog.Commit();
      ADD_FAILURE() << test.message;
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), QLatin1StringView(test.message));
    }
  }
}

// ---- The dialog and the menu ----------------------------------------------------------------

TEST_F(ImportDatabaseTest, TheDialogTakesBackRememberedParametersButNeverThePassword) {
  {
    TKORRegistryKey key(TFormImportDatabase::RememberedParamsKey(QStringLiteral("mysql5")));
    key.WriteString(QStringLiteral("DATABASENAME"), QStringLiteral("shop"));
    key.WriteString(QStringLiteral("HOST"), QString());  // empty: the default stays
    key.WriteString(QStringLiteral("STALE"), QStringLiteral("x"));
    key.Flush();
  }
  TFormImportDatabase dialog(QStringLiteral("mysql5"), false, nullptr);
  const TKORSettingsList& params = dialog.ParamsPanel()->Parameters();
  EXPECT_EQ(params.GetValue(QStringLiteral("DATABASENAME")), u"shop");
  EXPECT_EQ(params.GetValue(QStringLiteral("HOST")), u"localhost");
  EXPECT_EQ(params.IndexOf(QStringLiteral("STALE")), -1);
  EXPECT_FALSE(dialog.DiagramGroup()->isHidden());
  EXPECT_EQ(dialog.windowTitle(), u"Import a MySQL 5 database");
  qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("USERNAME")))->setText(QStringLiteral("me"));
  qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("PASSWORD")))->setText(QStringLiteral("secret"));
  dialog.ObjectBoxes().first()->setChecked(false);
  dialog.Commit();
  EXPECT_EQ(dialog.ImportOptions().GetValue(QStringLiteral("RevEngRelationships")), u"0");
  EXPECT_EQ(dialog.GetConnectionParams().GetValue(QStringLiteral("PASSWORD")), u"secret");
  const TKORRegistryKey key(TFormImportDatabase::RememberedParamsKey(QStringLiteral("mysql5")));
  EXPECT_EQ(key.ReadString(QStringLiteral("USERNAME"), QString()), u"me");
  EXPECT_FALSE(key.ValueExists(QStringLiteral("PASSWORD")));
}

TEST_F(ImportDatabaseTest, TheImportMenuOffersWhatEachTargetCanImport) {
  QMenu menu;
  QStringList chosen;
  BuildImportMenu(menu, *host.targets, [&](const QString& id, bool sql) {
    chosen.append(id + (sql ? QStringLiteral(":sql") : QStringLiteral(":db")));
  });
  QStringList items;
  for (QAction* family : menu.actions())
    for (QAction* target : family->menu()->actions())
      for (QAction* item : target->menu()->actions()) {
        items.append(family->text() + u'/' + target->text() + u'/' + item->text());
        item->trigger();
      }
  EXPECT_TRUE(items.contains(QStringLiteral("MySQL/MySQL 5/Import MySQL 5 from database..."))) << items.join(u'\n').toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("MySQL/MySQL 5/Import MySQL 5 SQL file...")));
  EXPECT_TRUE(chosen.contains(QStringLiteral("mysql5:db")));
  EXPECT_TRUE(chosen.contains(QStringLiteral("firebird3:sql")));
}

}  // namespace
