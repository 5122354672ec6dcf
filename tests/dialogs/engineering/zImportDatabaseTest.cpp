// Importing through the window, as a user does: live MariaDB and Firebird
// scratch databases and SQL scripts, into a new project or the open one. What
// goes wrong (a refused connection, a script without tables, a cancelled
// dialog) leaves the open project as it was and loads no empty model.

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "engineering/liveimport.h"
#include "engineering/silentproxy.h"
#include "fixturetarget.h"
#include "frmEditor.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "frmImportSQLFile.h"
#include "frmProgress.h"
#include "frmSmartRelationshipFinder.h"
#include "scratchdatabase.h"
#include "testsupport.h"
#include "typeparameters.h"
#include "zApplication.h"
#include "zAttributesSelector.h"
#include "zCodeMemo.h"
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
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zRegistry.h"
#include "zSessionPasswords.h"
#include "zTargetDatabases.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;
using TestSupport::TServerKind;

namespace {

// Takes its list by value, so the caller's list keeps its order. The default sort is case
// sensitive and puts capitals before small letters, so both sides of a comparison have to go
// through it or be written down in that order.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Gives the names in sorted order, so tests can compare them without depending on the order in
// which the dictionary returns its entities. Duplicates are kept, which is why the size of the
// result also serves as an entity count.
QStringList EntityNames(const TKORDataDictionary& dictionary) {
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QStringList names;
  for (const TKOREntity* entity : std::as_const(entities)) names.append(entity->GetName());
  return Sorted(names);
}

class ImportDatabaseTest : public ::testing::Test {
protected:
  // The order matters: options and session passwords are reset before anything else, and the host
  // gets its projects, targets and message handler before it is published. If the folder assertion
  // fails, GoogleTest skips the test body but still runs TearDown.
  void SetUp() override {
    Options().Reset();
    ForgetSessionPasswords();
    ASSERT_TRUE(m_folder.isValid());
    const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/");
    for (const char* id : {"mysql5", "firebird3", "msaccess97", "paradox7", "foxpro", "nexusdb2"})
      for (const char* ext : {".def", ".typ"}) {
        // Each of the six ids is joined with both extensions, so twelve files are copied under
        // their own names; "mysql5" gives mysql5.def and mysql5.typ. A test that imports with
        // another target from the source folder needs its id added here.
        const QString name = QLatin1StringView(id) + QLatin1StringView(ext);
        m_target.WriteProgramFile(name, TestSupport::ReadBytes(source + name));
      }
    for (const QString& name : QDir(source).entryList({QStringLiteral("*_reserved.txt")}))
      m_target.WriteProgramFile(name, TestSupport::ReadBytes(source + name));
    m_projects.SetNewProjectFolder(m_folder.path());
    // Held by pointer so that it can be built at this point. A plain member would be constructed
    // before SetUp runs, and so before the definition files above have been written.
    m_targets = std::make_unique<TTargetDatabases>();
    host.projects = &m_projects;
    host.targets = m_targets.get();
    host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      if (kind == MessageKind::Warning) warnings.append(text);
    };
    SetApplicationHost(&host);
    RegisterDiagramCanvas();
  }
  // Runs after a skipped or failed SetUp too, so it must cope with a fixture that was only partly
  // set up. The application host is withdrawn first, and the projects are then closed without it.
  void TearDown() override {
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    // Remembered parameters are kept in the registry and not in the fixture, so they would
    // otherwise fill in the dialog of a later test. A target whose dialog is committed by a new
    // test belongs in this list as well.
    for (const char* id : {"mysql5", "firebird3", "testsql", "msaccess97", "paradox7", "foxpro", "nexusdb2"}) TKORRegistryKey(TFormImportDatabase::RememberedParamsKey(QLatin1StringView(id))).DeleteKey();
    SetDiagramCanvasFactory({});
    ForgetSessionPasswords();
    Options().Reset();
  }

  // An open project of the fixture target with one entity on its main diagram.
  TKORProject* OpenProjectWithEntity() {
    // The project stays with m_projects and is closed in TearDown, so callers must not delete it.
    // The main diagram has to be created before the entity is added, because the entity is placed
    // on the active diagram.
    TKORProject* project = m_projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QLatin1StringView(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    project->AddObjectToDiagram(KORObjectType::Entity, project->GetActiveDiagramControl(), 300, 40, 0, 0);
    return project;
  }

  QString WriteScript(const QByteArray& text) {
    // Every call uses the same file name, so a test has one script at a time: write the next one
    // only after the import of the previous one has ended.
    const QString path = m_folder.filePath(QStringLiteral("script.sql"));
    TestSupport::WriteBytes(path, text);
    return path;
  }

  // Open to derived fixtures and tests, which add to it or read from it: the file tests attach a
  // message panel, and the menu test takes the target list from it.
  TKORApplicationHost host;
  QStringList warnings;

private:
  // Members are destroyed in reverse order: the target list goes first, then the projects, and
  // only then the temporary folder they were given for new projects. Keep the folder declared
  // above the projects.
  TFixtureTarget m_target;
  QTemporaryDir m_folder;
  TKORProjects m_projects;
  std::unique_ptr<TTargetDatabases> m_targets;
};

// The user of the import dialogs: fills and accepts the database dialog (or
// the SQL file dialog), moves the tables named in `leaveOut` back in the
// table selection, and cancels wherever asked to.
struct TImportUser {
  // Called on the database dialog just before it is accepted or cancelled. When left empty, the
  // dialog is answered with whatever it contains on opening.
  std::function<void(TFormImportDatabase&)> fill;
  QString sqlFile;
  QStringList leaveOut;
  // Applies to the database dialog and the SQL file dialog only. The table selection is accepted
  // regardless of it.
  bool cancelDialog = false;
  // The smart relationship finder's answer: ticks rows, Continue or Cancel.
  std::function<void(TFormSmartRelationshipFinder&)> finder;
  // Names as they were offered, recorded before anything in leaveOut is moved away, so a test can
  // derive the expected entities from them. They accumulate if the selection comes up more than
  // once.
  QStringList listedTables;
  // Counts appearances, which lets a test prove that an import ended before the table selection or
  // went without one.
  int tableDialogs = 0;
  int finderDialogs = 0;
  // The log viewer as it came up: its caption, whether it took edits, its text.
  QString viewerTitle;
  bool viewerReadOnly = false;
  QString viewerText;

  // Declared last so that every field it touches is constructed before it and destroyed after it.
  // The lambda captures this object's address, so a TImportUser has to stay where it was created
  // and be alive for the whole import. Each branch recognises one dialog class and returns true
  // once it has answered it.
  TModalAnswer answer{[this](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFormImportDatabase*>(modal)) {
      if (fill) fill(*dialog);
      // Goes through the OK button instead of calling accept(), so the handling attached to the
      // button runs as it does for a user. In Qt, click() does nothing on a disabled button.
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
        // MatchFixedString ignores case, so "employees" also finds "EMPLOYEES". The row is looked
        // up afresh for each name because earlier moves shift the rows below them. A name that is
        // not found is passed over here, so a test that depends on it has to check listedTables.
        const QList<QListWidgetItem*> found = chosen->findItems(name, Qt::MatchFixedString);
        if (!found.isEmpty()) dialog->DualList()->MoveToAvailable(chosen->row(found.first()));
      }
      dialog->OkButton()->click();
      return true;
    }
    if (auto* dialog = qobject_cast<TFormSmartRelationshipFinder*>(modal)) {
      ++finderDialogs;
      // Without a callback the finder is cancelled, but it has already been counted. A callback
      // must close the dialog itself, by accept() or reject().
      if (finder)
        finder(*dialog);
      else
        dialog->reject();
      return true;
    }
    if (auto* editor = qobject_cast<TFormEditor*>(modal)) {
      // The title, edit state and text are copied out while the viewer is open, because the test
      // can look at them only after the import has returned.
      viewerTitle = editor->windowTitle();
      viewerReadOnly = editor->Memo()->isReadOnly();
      viewerText = editor->Memo()->text();
      editor->reject();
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

// GoogleTest finds this by overload and prints the target id for a failing parameter; otherwise it
// would fall back to dumping the bytes of the struct.
void PrintTo(const TLiveCase& live, std::ostream* os) { *os << live.target; }

class ImportLiveTest : public ImportDatabaseTest, public ::testing::WithParamInterface<TLiveCase> {
protected:
  // The base fixture is set up first, because TearDown undoes its work even when the test is
  // skipped. GTEST_SKIP returns from here and keeps the test body from running, so without a
  // configured server the scratch database is not created and no test reaches for it.
  void SetUp() override {
    ImportDatabaseTest::SetUp();
    m_access = TestSupport::ServerAccess(GetParam().server);
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam().server, *m_access);
  }
  // Dereferences the scratch database, so it may be called only after SetUp has got past the skip.
  const TestSupport::TServerAccess& Access() const { return m_scratch->Access(); }
  // CUSTOMER must be created before ORDERS, whose foreign key refers to it. NOTES has no link to
  // either, so leaving it out costs no relationship. The connection is closed before the import
  // opens its own.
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

// Three tables are offered and NOTES is moved back, which leaves two entities and the one declared
// foreign key between them. No project is open and a relationship exists, so the only question
// left is the one about the log, and a single No answers it.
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
    // Fails only when both coordinates are 100: a symbol at (100, 250) counts as laid out, one at
    // (100, 100) does not.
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
  // The tables exist, so the failure can only come from the login and not from an empty database.
  CreateTables();
  TKORProject* project = OpenProjectWithEntity();
  const QStringList before = EntityNames(project->DataDictionary());
  TScriptedPrompt prompt({TKORModalResult::No});  // not into the open project
  TImportUser user;
  // Appending a character guarantees a password that differs from the real one, whatever that is.
  user.fill = [this](TFormImportDatabase& dialog) { Type(dialog, Access().password + QStringLiteral("x")); };
  // The failed login leaves DoImport as an exception and not as a message box, which is why the
  // script holds no answer for one. With no table selection counted below, the import stopped
  // before it listed any tables.
  EXPECT_THROW(DoImport(TargetID(), false), EKORError);
  EXPECT_EQ(ActiveProject(), project);
  EXPECT_EQ(EntityNames(project->DataDictionary()), before);
  EXPECT_EQ(user.tableDialogs, 0);
  EXPECT_TRUE(prompt.ScriptUsedUp());
}

TEST_P(ImportLiveTest, ADatabaseWithoutTablesSaysSoAndLoadsNothing) {
  // CreateTables is deliberately not called, so the scratch database is empty. OK answers the
  // single message, and the exact comparison of the messages at the end also shows that no other
  // question was asked.
  TScriptedPrompt prompt({TKORModalResult::OK});
  TImportUser user;
  user.fill = [this](TFormImportDatabase& dialog) { Type(dialog, Access().password); };
  DoImport(TargetID(), false);
  EXPECT_EQ(user.tableDialogs, 0);
  EXPECT_EQ(ActiveProject(), nullptr);
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("No tables were found in the database. Nothing was imported.")});
}

// A window that counts its paintings.
class TPaintCounter : public QWidget {
public:
  int paints = 0;

protected:
  // Draws nothing and only counts. Paint events are delivered by the event loop, so a rising count
  // shows that events are still being processed while the import waits.
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_P(ImportLiveTest, ASilentServerLeavesTheWindowsPaintedAndCancelEndsTheImportAtOnce) {
  CreateTables();
  // The tables are listed in full; the import's connection falls silent after
  // its login. Firebird's connect asks the server once on a connection of its
  // own first.
  const int listing = GetParam().server == TServerKind::Firebird ? 2 : 1;
  const TestSupport::TSilentProxy proxy(Access().port.toInt(),
                                        [listing](int connection) { return connection < listing ? -1 : 8; });
  ASSERT_GT(proxy.Port(), 0);
  TPaintCounter window;
  window.resize(200, 100);
  // The window has to be shown, because Qt sends no paint events to a hidden widget and the wait
  // for a repaint would not end.
  window.show();
  // An empty script: cancelling must raise no question, neither about the log nor about the
  // finder, and the last check confirms it.
  TScriptedPrompt prompt;
  TImportUser user;
  user.fill = [&](TFormImportDatabase& dialog) {
    // Only the port differs from the scratch database's own parameters, which is what leads the
    // import through the proxy.
    TypeServerParameters(*dialog.ParamsPanel(), Access(), Access().password, QString::number(proxy.Port()));
  };
  // While the import waits on the silent server: the other window is asked to
  // paint and does, then Cancel is pressed.
  int paintsBefore = -1;
  bool repainted = false;
  QElapsedTimer sinceCancel;
  // Works as a small state machine over repeated calls. The first call that finds the import stuck
  // asks for a repaint, later ones wait until the count has risen, and the last one presses
  // Cancel. It returns false until then, so that the import goes on waiting in between.
  TModalAnswer progressUser([&](QWidget* modal) {
    auto* progress = qobject_cast<TFormProgress*>(modal);
    // Leaves the progress window alone while the tables are still being listed: the table
    // selection must have been answered and the proxy must have begun to drop data. A valid timer
    // means Cancel was already pressed, which prevents a second click.
    if (!progress || user.tableDialogs == 0 || proxy.Dropped() == 0 || sinceCancel.isValid()) return false;
    if (paintsBefore < 0) {
      paintsBefore = window.paints;
      // update() only schedules a repaint, so the result cannot be checked in the same call.
      // Returning false lets the event loop deliver it; if the count was 3, a later call goes on
      // once it is no longer 3.
      window.update();
      return false;
    }
    if (window.paints == paintsBefore) return false;
    repainted = true;
    auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("bCancel"));
    if (!cancel || !cancel->isVisible()) return false;
    // Started just before the click, so the measured time covers the whole way from Cancel until
    // DoImport has returned.
    sinceCancel.start();
    cancel->click();
    return true;
  });
  QString error;
  // Caught by hand because the message is compared as well. If nothing is thrown, the text stays
  // empty and the comparison below fails.
  try {
    DoImport(TargetID(), false);
  } catch (const EKORError& failure) {
    error = failure.Message();
  }
  EXPECT_EQ(user.tableDialogs, 1);
  EXPECT_TRUE(repainted);
  EXPECT_EQ(error, QStringLiteral("The import was cancelled."));
  // Must hold before elapsed() is read, since an unstarted QElapsedTimer gives no meaningful time.
  // It fails when Cancel was not reached at all.
  ASSERT_TRUE(sinceCancel.isValid());
  // The server would have been given up on only after 20 seconds.
  EXPECT_LT(sinceCancel.elapsed(), 3000);
  EXPECT_EQ(ActiveProject(), nullptr);
  EXPECT_TRUE(prompt.Asked().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, ImportLiveTest,
                         ::testing::Values(TLiveCase{"mysql5", TServerKind::MariaDB},
                                           TLiveCase{"firebird3", TServerKind::Firebird}));

// ---- Folders and files of database files ------------------------------------------------

// The shared files other programs made: an Access database, a folder of
// Paradox tables and one of FoxPro tables.
struct TFileCase {
  const char* target;
  const char* key;   // the parameter that names the file or folder
  const char* path;  // below the shared test data
  // A table to move back in the selection. It has to be among the tables offered, and its spelling
  // must match the offered name exactly.
  const char* leaveOut;
  // Whether the import is expected to find relationships. It also sets the number of questions:
  // without any, the finder is offered before the log.
  bool relationships;
  // A Warning the import gives, and the full name of the column it is about
  // (empty: about no object of the model).
  const char* warning;
  const char* warnedObject;
};

void PrintTo(const TFileCase& file, std::ostream* os) { *os << file.target << ' ' << file.path; }

class ImportFileTest : public ImportDatabaseTest, public ::testing::WithParamInterface<TFileCase> {
protected:
  void SetUp() override {
    ImportDatabaseTest::SetUp();
    // exists() is true for folders as well as files, so one check serves the Access file and the
    // two table folders. A missing path skips the test instead of failing it.
    if (!QFileInfo::exists(Path())) GTEST_SKIP() << "The shared test data are missing: " << Path().toStdString();
    host.messages = &messages;
  }
  QString Path() const { return QStringLiteral(QUINTOR_SHARED_TESTDATA "/") + QLatin1StringView(GetParam().path); }
  // Types the file or folder into its picker, as the user does.
  static void TypePath(TFormImportDatabase& dialog, const char* key, const QString& path) {
    // The cast gives null when the key is unknown to the panel or its editor is of another class.
    // The assertion then leaves only this function: the dialog is still accepted, and the test is
    // reported as failed.
    auto* edit = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QLatin1StringView(key)));
    ASSERT_TRUE(edit) << key;
    edit->setText(path);
  }

  // Destroyed before the members of the base fixture, but after TearDown has withdrawn the host
  // that points to it.
  TKORMessagesPanel messages;
};

TEST_P(ImportFileTest, TheChosenTablesAreImportedAndEveryWarningLeadsToItsObject) {
  const TFileCase& file = GetParam();
  // No relationships: the finder is offered, and declined.
  QList<TKORModalResult> answers;
  // The answers are used in order, so the one that declines the finder must come before the one
  // that declines the log. The Access case needs one No, the Paradox and FoxPro cases need two.
  if (!file.relationships) answers.append(TKORModalResult::No);
  answers.append(TKORModalResult::No);
  TScriptedPrompt prompt(answers);
  TImportUser user;
  user.fill = [&](TFormImportDatabase& dialog) { TypePath(dialog, file.key, Path()); };
  user.leaveOut = {QLatin1StringView(file.leaveOut)};
  DoImport(QLatin1StringView(file.target), false);

  ASSERT_EQ(user.tableDialogs, 1);
  ASSERT_TRUE(user.listedTables.contains(QLatin1StringView(file.leaveOut), Qt::CaseInsensitive));
  TKORProject* project = ActiveProject();
  ASSERT_TRUE(project);
  TKORDataDictionary& model = project->DataDictionary();
  QStringList expected = user.listedTables;
  // Compares with case, although the check above and the move in the dialog do not. A leaveOut
  // value that differs from the listed name only in case would stay in the expected list and fail
  // the next comparison.
  expected.removeAll(QLatin1StringView(file.leaveOut));
  EXPECT_EQ(EntityNames(model), Sorted(expected));
  // Checks both directions: a case marked false must end with no relationship at all.
  EXPECT_EQ(model.RelationshipCount() > 0, file.relationships);
  EXPECT_EQ(prompt.Asked().size(), answers.size());
  EXPECT_TRUE(prompt.ScriptUsedUp());
  EXPECT_EQ(prompt.Messages().last(), QStringLiteral("Database imported. Do you want to view the log file?"));

  // Every Warning is listed; one about an object leads to it in the project's
  // model, as a double-click on the row does.
  bool found = false;
  for (int row = 0; row < messages.Count(); ++row) {
    const TKORMessage& message = messages.Message(row);
    EXPECT_EQ(message.Kind, MessageKind::Warning);
    TKORNamedObject* object = messages.MessageObject(row, &model);
    // The two sides must agree: a message that names an object has to resolve to one in this
    // model, and a message without one must resolve to nothing.
    EXPECT_EQ(object != nullptr, !message.Obj.IsEmpty()) << message.Text.toStdString();
    if (!message.Text.contains(QLatin1StringView(file.warning))) continue;
    found = true;
    // An empty string marks a warning about something that is not in the model, such as the Access
    // query "Catalog". For the Paradox case the object found must have the full name
    // "AREACODE.Area Code", table first and then column.
    if (*file.warnedObject == 0) {
      EXPECT_FALSE(object) << message.Text.toStdString();
    } else {
      ASSERT_TRUE(object) << message.Text.toStdString();
      EXPECT_EQ(object->GetFullName(), QLatin1StringView(file.warnedObject));
    }
  }
  // Without this the loop would also pass on an empty list, or on one that lacks the expected
  // warning.
  EXPECT_TRUE(found) << file.warning;
}

INSTANTIATE_TEST_SUITE_P(
    SharedFiles, ImportFileTest,
    ::testing::Values(TFileCase{"msaccess97", "DATABASEFILE", "access/jet3/nwind.mdb", "Employees", true,
                                "Query \"Catalog\" is not imported", ""},
                      TFileCase{"paradox7", "DATABASEDIRECTORY", "paradox/db", "HERCULES", false,
                                "has the picture \"###\"", "AREACODE.Area Code"},
                      TFileCase{"foxpro", "DATABASEDIRECTORY", "xbase/foxpro/go-dbase/database", "employees", false,
                                "\"expense reports.ADVANCEAMO\" has the field type Y", "expense reports.ADVANCEAMO"}));

// What cannot be imported never becomes a model: a folder without tables says
// so, a missing folder or a file that is no database fails; the open project
// stays as it was each time.
TEST_F(ImportDatabaseTest, AFolderWithoutTablesOrAnUnreadableFileLoadsNoModel) {
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  const QString empty = files.filePath(QStringLiteral("empty"));
  ASSERT_TRUE(QDir().mkpath(empty));
  const QString garbage = files.filePath(QStringLiteral("garbage.mdb"));
  // The file exists and is not empty, so the import has to fail on its content and not on a
  // missing or empty file.
  TestSupport::WriteBytes(garbage, QByteArray(4096, 'x'));
  const struct {
    const char* target;
    const char* key;
    QString path;
    const char* message;  // none: the import fails
  } cases[] = {
      {"paradox7", "DATABASEDIRECTORY", empty, "No tables were found in the database. Nothing was imported."},
      {"foxpro", "DATABASEDIRECTORY", empty, "No tables were found in the database. Nothing was imported."},
      {"paradox7", "DATABASEDIRECTORY", files.filePath(QStringLiteral("missing")), nullptr},
      {"msaccess97", "DATABASEFILE", garbage, nullptr},
  };
  TKORProject* project = OpenProjectWithEntity();
  const QStringList before = EntityNames(project->DataDictionary());
  // All four cases run against the same open project, so a change left behind by one of them also
  // shows in the checks of the next.
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.target) + " " + test.path.toStdString());
    // The empty folders need two answers, No and then OK for the message. The missing folder and
    // the garbage file need only the No, because they end in an exception instead of a message.
    QList<TKORModalResult> answers{TKORModalResult::No};  // not into the open project
    if (test.message) answers.append(TKORModalResult::OK);
    TScriptedPrompt prompt(answers);
    TImportUser user;
    user.fill = [&test](TFormImportDatabase& dialog) {
      auto* edit = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QLatin1StringView(test.key)));
      ASSERT_TRUE(edit);
      edit->setText(test.path);
    };
    if (test.message) {
      DoImport(QLatin1StringView(test.target), false);
      EXPECT_EQ(prompt.Messages().last(), QLatin1StringView(test.message));
    } else {
      EXPECT_THROW(DoImport(QLatin1StringView(test.target), false), EKORError);
    }
    EXPECT_TRUE(prompt.ScriptUsedUp());
    EXPECT_EQ(user.tableDialogs, 0);
    EXPECT_EQ(ActiveProject(), project);
    EXPECT_EQ(EntityNames(project->DataDictionary()), before);
    EXPECT_EQ(project->Diagrams().Count(), 1);
  }
}

// ---- Target libraries -----------------------------------------------------------------------

// The NexusDB V2 library beside the test program reads a database folder of
// its engine: made by generating a model, then imported through the window.
TEST_F(ImportDatabaseTest, ATargetLibraryFolderBecomesANewProjectAndAMissingOneIsAnError) {
  QTemporaryDir database;
  ASSERT_TRUE(database.isValid());
  {
    // The model lives only in this block, so the import further down can get CUSTOMER only from
    // the files the generator wrote.
    TKORDataDictionary model;
    model.SetTargetDBMS(QStringLiteral("nexusdb2"));
    auto* customer = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
    customer->SetName(QStringLiteral("CUSTOMER"));
    auto* id = customer->AddChild<TKORAttribute>();
    id->SetName(QStringLiteral("ID"));
    id->GetDataType().SetTypeName(QStringLiteral("INT"));
    id->SetPrimaryKey(true);
    // The generator takes its output folder from this setting; the first import types the same
    // "shop" path.
    model.DDSETTINGS().StoreValue(QStringLiteral("DATABASEDIRECTORY"), database.filePath(QStringLiteral("shop")));
    TKORGenerator generator;
    generator.SetLogFolder(database.filePath(QStringLiteral("logs")));
    QStringList files;
    ASSERT_TRUE(generator.Run(model, files));
  }
  const auto typeFolder = [](const QString& folder) {
    // The inner lambda holds its own copy of the folder name, so it stays valid after the
    // temporary string passed in is gone.
    return [folder](TFormImportDatabase& dialog) {
      auto* edit = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("DATABASEDIRECTORY")));
      ASSERT_TRUE(edit);
      edit->setText(folder);
    };
  };
  {
    // No relationships: the finder is offered, and declined.
    TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::No});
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
  // Copied as plain numbers before the import, because the symbol itself would report its new
  // place if the layout moved it.
  const QPoint oldPlace(oldSymbol->Left(), oldSymbol->Top());

  // Yes puts the tables into the open project and No declines the log. The finder is not offered,
  // because B's foreign key to A already gives a relationship.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
  TImportUser user;
  user.sqlFile = WriteScript("CREATE TABLE A (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n"
                             "CREATE TABLE B (ID INTEGER NOT NULL, A_ID INTEGER, PRIMARY KEY (ID),\n"
                             "  FOREIGN KEY (A_ID) REFERENCES A (ID));\n");
  DoImport(QLatin1StringView(TFixtureTarget::kId), true);

  ASSERT_EQ(ActiveProject(), project);
  // One entity from before plus A and B. The diagrams likewise go from one to two.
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
  // Joining an open project archives no version, unlike an import that creates a new project.
  EXPECT_TRUE(labels.isEmpty());
  EXPECT_TRUE(prompt.ScriptUsedUp());
}

// The import's log lands in the log-file folder, as the logs of generate and
// alter do, and the viewer shows it without taking edits.
TEST_F(ImportDatabaseTest, TheImportLogIsSavedAndShownReadOnly) {
  const QTemporaryDir logs;
  // TearDown resets the options, so this folder does not carry over to other tests.
  Options().logFilesDirectory = logs.path();
  // With no project open and a foreign key in the script, the log question is the only one. Yes
  // opens the viewer, whose content TImportUser records before closing it.
  TScriptedPrompt prompt({TKORModalResult::Yes});
  TImportUser user;
  user.sqlFile = WriteScript("CREATE TABLE A (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n"
                             "CREATE TABLE B (ID INTEGER NOT NULL, A_ID INTEGER, PRIMARY KEY (ID),\n"
                             "  FOREIGN KEY (A_ID) REFERENCES A (ID));\n");
  DoImport(QLatin1StringView(TFixtureTarget::kId), true);

  EXPECT_TRUE(prompt.ScriptUsedUp());
  EXPECT_EQ(prompt.Messages().last(), QStringLiteral("Database imported. Do you want to view the log file?"));
  EXPECT_EQ(user.viewerTitle, QStringLiteral("Import log file"));
  EXPECT_TRUE(user.viewerReadOnly);
  const QStringList files = QDir(logs.path()).entryList({QStringLiteral("ImportDBLog_*.txt")}, QDir::Files);
  ASSERT_EQ(files.size(), 1) << QDir(logs.path()).entryList().join(u' ').toStdString();
  QFile file(QDir(logs.path()).filePath(files.first()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(file.readAll());
  EXPECT_FALSE(saved.isEmpty());
  // The file is read without newline translation, while the viewer's text may hold CRLF, so that
  // side is brought to LF first. A copy is made because replace() changes the string in place, and
  // trimming both sides ignores blank space at the ends.
  EXPECT_EQ(saved.trimmed(), QString(user.viewerText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
}

TEST_F(ImportDatabaseTest, AScriptWithoutTablesOrACancelLeaveTheProjectAsItWas) {
  TKORProject* project = OpenProjectWithEntity();
  const QStringList before = EntityNames(project->DataDictionary());
  {
    TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::OK});
    TImportUser user;
    // Holds nothing but an SQL comment, so the file is readable and not empty yet yields no table.
    user.sqlFile = WriteScript("-- nothing here\n");
    DoImport(QLatin1StringView(TFixtureTarget::kId), true);
    EXPECT_EQ(prompt.Messages().last(), QStringLiteral("No tables were found in the SQL file. Nothing was imported."));
  }
  {
    // The single answer is for the question about the open project, which is asked even though the
    // dialog is cancelled. No message follows the cancel.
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

// Foreign keys that were never declared: the finder is offered and finds them
// by their names; with nothing to propose it says so.
TEST_F(ImportDatabaseTest, WithoutRelationshipsTheFinderIsOfferedAndAddsTheTickedOnes) {
  // No foreign key is declared, but two columns repeat another table's primary key:
  // ORDERS.CUSTOMER_ID that of CUSTOMER, and ITEM.ORDER_NO that of ORDERS. These are the two rows
  // the finder shows.
  const QByteArray shop = "CREATE TABLE CUSTOMER (CUSTOMER_ID INTEGER NOT NULL, NAME VARCHAR(40), PRIMARY KEY (CUSTOMER_ID));\n"
                          "CREATE TABLE ORDERS (ORDER_NO INTEGER NOT NULL, CUSTOMER_ID INTEGER, PRIMARY KEY (ORDER_NO));\n"
                          "CREATE TABLE ITEM (ITEM_ID INTEGER NOT NULL, ORDER_NO INTEGER, PRIMARY KEY (ITEM_ID));\n";
  const QString finderQuestion = QStringLiteral(
      "No relationships were found while importing the database. Would you like to start the Smart Relationship "
      "Finder now?");
  {
    TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
    TImportUser user;
    user.sqlFile = WriteScript(shop);
    user.finder = [](TFormSmartRelationshipFinder& dialog) {
      EXPECT_EQ(dialog.Grid()->rowCount(), 2);
      // Only the first of the two proposals is ticked, so exactly one relationship may result,
      // CUSTOMER to ORDERS. The checks below therefore depend on the order of the rows.
      dialog.ToggleRow(0);
      dialog.accept();
    };
    DoImport(QLatin1StringView(TFixtureTarget::kId), true);
    EXPECT_EQ(user.finderDialogs, 1);
    EXPECT_EQ(prompt.Messages(), QStringList({finderQuestion, QStringLiteral("Database imported. Do you want to view the log file?")}));
    TKORProject* project = ActiveProject();
    ASSERT_TRUE(project);
    QList<TKORRelationshipBase*> relationships;
    project->DataDictionary().GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    auto* found = dynamic_cast<TKORRelationship*>(relationships.first());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetParentEntity()->GetName(), u"CUSTOMER");
    EXPECT_EQ(found->GetChildEntity()->GetName(), u"ORDERS");
    // It came with the model: drawn on the new project's diagram.
    EXPECT_TRUE(project->GetActiveDiagramControl()->HasObject(found->ID()));
    // The next block must start without an open project; otherwise the question whether to import
    // into it would use up the first answer and shift the rest.
    project->Close();
  }
  {
    // Yes starts the finder, OK closes its message that nothing was found, and No declines the
    // log. The finder's dialog does not come up at all.
    TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::OK, TKORModalResult::No});
    TImportUser user;
    user.sqlFile = WriteScript("CREATE TABLE COLOUR (COLOUR_ID INTEGER NOT NULL, RGB INTEGER, PRIMARY KEY (COLOUR_ID));\n");
    DoImport(QLatin1StringView(TFixtureTarget::kId), true);
    EXPECT_EQ(user.finderDialogs, 0);
    EXPECT_EQ(prompt.Messages().value(1), QStringLiteral("Smart Relationship Finder did not find any potential relationship."));
    EXPECT_TRUE(prompt.ScriptUsedUp());
    ASSERT_TRUE(ActiveProject());
    EXPECT_EQ(EntityNames(ActiveProject()->DataDictionary()), QStringList{QStringLiteral("COLOUR")});
  }
}

TEST_F(ImportDatabaseTest, TheSQLFileDialogRefusesAMissingFile) {
  TFormImportSQLFile dialog(true, nullptr);
  // isHidden() tells whether the group itself was hidden. isVisible() would be false for every
  // child here, because the dialog is not shown.
  EXPECT_TRUE(dialog.DiagramGroup()->isHidden());
  const struct {
    QString name;
    const char* message;
  } cases[] = {{QString(), "SQL file is required."},
               {QStringLiteral("/nonexistent/x.sql"), "Selected SQL file does not exist."}};
  for (const auto& test : cases) {
    dialog.FileEdit()->setText(test.name);
    try {
      // Called directly and not through the OK button, so that the exception reaches the test. The
      // line after it is reached only when the input was wrongly accepted.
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
    // Written and flushed in a block of its own, so the values are in place and the key is
    // released before the dialog is constructed and reads them.
    TKORRegistryKey key(TFormImportDatabase::RememberedParamsKey(QStringLiteral("mysql5")));
    key.WriteString(QStringLiteral("DATABASENAME"), QStringLiteral("shop"));
    key.WriteString(QStringLiteral("HOST"), QString());  // empty: the default stays
    // Not a parameter of this target, so it must not find its way into the dialog's list.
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
  // The first box is the one for relationships; clearing it must arrive in the import options as
  // "0".
  dialog.ObjectBoxes().first()->setChecked(false);
  dialog.Commit();
  EXPECT_EQ(dialog.ImportOptions().GetValue(QStringLiteral("RevEngRelationships")), u"0");
  // The password goes to the connection parameters but not to the registry, where the user name
  // committed with it is found.
  EXPECT_EQ(dialog.GetConnectionParams().GetValue(QStringLiteral("PASSWORD")), u"secret");
  const TKORRegistryKey key(TFormImportDatabase::RememberedParamsKey(QStringLiteral("mysql5")));
  EXPECT_EQ(key.ReadString(QStringLiteral("USERNAME"), QString()), u"me");
  EXPECT_FALSE(key.ValueExists(QStringLiteral("PASSWORD")));
}

TEST_F(ImportDatabaseTest, TheImportMenuOffersWhatEachTargetCanImport) {
  QMenu menu;
  QStringList chosen;
  BuildImportMenu(menu, *host.targets, [&](const QString& id, bool sql) {
    // Records which callback arguments each item leads to, such as "mysql5:db" for a database
    // import and "firebird3:sql" for a script.
    chosen.append(id + (sql ? QStringLiteral(":sql") : QStringLiteral(":db")));
  });
  QStringList items;
  // The menu has three levels: family, target and import item. The loops rely on every action of
  // the upper two having a submenu, as QAction::menu() returns null otherwise. Each item is
  // triggered as well as listed, so its text and its callback are both covered.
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
