// "Generate database" driven as a user drives it, on real files: the dialog,
// the questions, the run on its own thread, the error box, the archived
// version and the list of generated files.

#include "ScriptedPrompt.h"
#include "engineering/zRestructureFixture.h"
#include "fixturetarget.h"
#include "generateuser.h"
#include "frmGenOptions.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModelCheck.h"
#include "testsupport.h"
#include "zApplication.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDBParamsPanel.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGenerateDatabase.h"
#include "zGenerator.h"
#include "zIndex.h"
#include "zLabeledControls.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zSelectObjects.h"
#include "zSequence.h"
#include "zSessionPasswords.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// Decodes the raw bytes as UTF-8 and leaves line ends as they are in the file.
QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

// Gives each test a new project in a temporary folder, with a small shop model on a file-based
// target and a host that records messages. The model starts with one unnamed constraint on
// purpose, so a run asks about names unless the test calls ApplyDefaultConstraintTemplates()
// first.
class GenerateDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The options and the session passwords are shared by the whole process, so they are reset
    // here and again in TearDown() to keep one test from changing the next.
    Options().Reset();
    ForgetSessionPasswords();
    ASSERT_TRUE(m_folder.isValid());
    Options().logFilesDirectory = Path(QStringLiteral("logs"));
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    // Stores each message as kind number, colon and text, for instance "2:The target DBMS ...", so
    // that a test can compare both in one string.
    host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      messages.append(QString::number(static_cast<int>(kind)) + u':' + text);
    };
    SetApplicationHost(&host);
    project = m_projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    // Fills the model; the tables belong to the model, and only their pointers are kept for the
    // tests.
    RestructureFixture::TShopModel shop(Model(), {});
    customer = shop.customer;
    orders = shop.orders;
    // The target wants the columns of a unique constraint not null.
    for (TKORNamedObject* column : orders->Attributes())
      if (column->GetName() == u"NOTE") static_cast<TKORAttribute*>(column)->SetNotNull(true);
    // A constraint without a name, for the question about naming them.
    customer->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint, QString())
        ->SetValue(QStringLiteral("CUST_ID > 0"));
    // The fixture target asks for a database folder too.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("db"))));
    SetParam("DATABASEDIRECTORY", Path(QStringLiteral("db/")));
  }
  void TearDown() override {
    if (HasFailure()) ADD_FAILURE() << "messages:\n" << messages.join(u'\n').toStdString();
    // Unregisters the host before the projects close, so closing them no longer goes through a
    // host that is about to be destroyed.
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    ForgetSessionPasswords();
    Options().Reset();
  }

  TKORDataDictionary& Model() { return project->DataDictionary(); }
  QString Path(const QString& name) const { return m_folder.filePath(name); }
  // The key is read as Latin-1, which fits the plain ASCII names used here.
  void SetParam(const char* key, const QString& value) { Model().DDSETTINGS().StoreValue(QLatin1StringView(key), value); }

  // A target of the fixture's definition with other lines in place of some.
  QString AddTarget(const QString& id, const QList<QPair<QByteArray, QByteArray>>& replaced) {
    // Starts from the fixture's own definition and replaces the given pieces of text wherever they
    // occur. The check before each replacement reports a piece that is no longer there; otherwise
    // the test would run on an unchanged target without anyone noticing.
    QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
    for (const auto& [from, to] : replaced) {
      EXPECT_TRUE(definition.contains(from)) << from.toStdString();
      definition.replace(from, to);
    }
    // A target consists of a definition and a type file with the same base name, so the types are
    // copied unchanged beside it.
    target.WriteProgramFile(id + QStringLiteral(".def"), definition);
    target.WriteProgramFile(id + QStringLiteral(".typ"),
                            TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.typ")));
    // Handed back so that the call can stand directly inside SetTargetDBMS().
    return id;
  }

  TFixtureTarget target;
  TKORApplicationHost host;
  QStringList messages;
  // These three point into the open project and must not be used once TearDown() has closed it.
  TKORProject* project = nullptr;
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;

private:
  // Declared before the projects, so it is destroyed after them and the folder outlasts the files
  // they work on.
  QTemporaryDir m_folder;
  TKORProjects m_projects;
};

TEST_F(GenerateDatabaseTest, ScriptsAreWrittenListedRememberedAndArchived) {
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("out"))));
  // An existing create file brings up the overwrite question, and its old text shows later whether
  // it was replaced.
  TestSupport::WriteBytes(Path(QStringLiteral("out/create.sql")), "old script\n");
  SetParam("SQLCREATEFILE", Path(QStringLiteral("out/create.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("out/drop.sql")));
  // Overrides the folder prepared in SetUp() with one that does not exist, to bring up the
  // question about creating it.
  SetParam("DATABASEDIRECTORY", Path(QStringLiteral("newdb/")));
  // Without an unnamed constraint the first question would not come and the answers below would go
  // to the wrong prompts.
  ASSERT_GT(Model().CountUnnamedConstraints(), 0);

  // The answers are used in the order of the questions: name the constraints, create the folder,
  // overwrite the create file.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::Yes, TKORModalResult::Yes});
  TGenerateUser user;
  user.edit = [](TFormGenerate& dialog) { dialog.CreateVersionBox()->setChecked(true); };
  DoGenerateDatabase(false);

  EXPECT_EQ(user.dialogs, 1);
  EXPECT_EQ(user.checkBoxes, 0);
  ASSERT_EQ(prompt.Messages().size(), 3);
  EXPECT_TRUE(prompt.Messages()[0].startsWith(QStringLiteral("Your model contains constraints without constraint names.")));
  EXPECT_EQ(prompt.Messages()[1],
            QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(Path(QStringLiteral("newdb/"))));
  EXPECT_EQ(prompt.Messages()[2],
            QStringLiteral("File \"%1\" already exists. Overwrite?").arg(Path(QStringLiteral("out/create.sql"))));

  ASSERT_TRUE(user.resultsShown);
  // Create script, drop script, database folder and log, in this order. The log's name has a
  // varying part, so only its beginning is checked.
  ASSERT_EQ(user.listedFiles.size(), 4);
  EXPECT_EQ(user.listedFiles.mid(0, 3), QStringList({Path(QStringLiteral("out/create.sql")),
                                                     Path(QStringLiteral("out/drop.sql")), Path(QStringLiteral("newdb/"))}));
  EXPECT_TRUE(QFileInfo(user.listedFiles[3]).fileName().startsWith(QStringLiteral("CreateDBLog_")));
  // The project remembers the same list as one text, joined with semicolons.
  EXPECT_EQ(project->GetLastGeneratedFiles(), user.listedFiles.join(u';'));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("newdb"))).isDir());

  const QString creation = ReadText(Path(QStringLiteral("out/create.sql")));
  // The file was replaced as a whole, not appended to.
  EXPECT_FALSE(creation.contains(QStringLiteral("old script")));
  EXPECT_TRUE(creation.contains(QStringLiteral("CREATE TABLE \"ORDERS\""))) << creation.toStdString();
  EXPECT_TRUE(ReadText(Path(QStringLiteral("out/drop.sql"))).contains(QStringLiteral("DROP TABLE \"CUSTOMER\"")));

  // The model keeps the choices and the names given to its constraints.
  EXPECT_EQ(Model().DDSETTINGS().GetValue(QStringLiteral("SQLCREATEFILE")), Path(QStringLiteral("out/create.sql")));
  EXPECT_EQ(Model().CountUnnamedConstraints(), 0);
  // The box checked in the dialog is remembered as an option for the next run.
  EXPECT_TRUE(Options().createNewVersion);
  // The target can alter databases: the generated model is a version of its own.
  ASSERT_EQ(project->Versions().Count(), 1);
  const TKORVersionInfo* version = project->Versions().Entry(0);
  EXPECT_EQ(version->VersionType(), TKORVersionType::DictionaryOnly);
  // The list of files names the very version that was archived by this run.
  EXPECT_EQ(user.listedVersion, version->VersionLabel());
}

TEST_F(GenerateDatabaseTest, FailedRunIsReportedWithItsCountAndLogAndNotArchived) {
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("create.sql"))));  // a folder: no script can be written there
  SetParam("SQLCREATEFILE", Path(QStringLiteral("create.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("drop.sql")));
  // Archiving is switched on, so the empty version list at the end is due to the failure and not
  // to the option.
  Options().createNewVersion = true;
  // Three prompts are expected: the question about names is declined, and the last answer closes
  // the error box.
  TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::Yes, TKORModalResult::OK});
  TGenerateUser user;
  DoGenerateDatabase(false);

  ASSERT_EQ(prompt.Asked().size(), 3);
  EXPECT_EQ(prompt.Asked()[2].kind, TKORDialogKind::Error);
  // The box gives the number of errors and ends with the path of the log, which must be the same
  // file as the only one listed.
  const QString message = prompt.Messages()[2];
  EXPECT_TRUE(message.startsWith(
      QStringLiteral("Database generation was not successful. The errors can be found in the logfile.\r\n\r\nErrors: 1\r\n")))
      << message.toStdString();
  ASSERT_EQ(user.listedFiles.size(), 1);
  EXPECT_TRUE(message.endsWith(QStringLiteral("Log file: ") + user.listedFiles[0]));
  EXPECT_TRUE(ReadText(user.listedFiles[0]).contains(QStringLiteral("Could not write the script file")));
  EXPECT_TRUE(user.listedVersion.isEmpty());
  EXPECT_EQ(project->Versions().Count(), 0);
  // The failure on the create script ends the run before the drop script is written.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("drop.sql"))));
}

TEST_F(GenerateDatabaseTest, ModelCheckReportsWithoutDeletingAndItsErrorsStopTheRun) {
  // A sequence the target cannot hold stays in the model and out of the script.
  Model().SetTargetDBMS(AddTarget(QStringLiteral("noseq"), {{"enablesequences=1", "enablesequences=0"}}));
  auto* sequence = Model().AddNewObject<TKORSequence>(KORObjectType::Sequence);
  sequence->SetName(QStringLiteral("GEN_KEPT"));
  // Names the constraints so that no question interrupts either run; the prompts in this test have
  // no scripted answers.
  Model().ApplyDefaultConstraintTemplates();
  SetParam("SQLCREATEFILE", Path(QStringLiteral("create.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("drop.sql")));
  {
    // The inner block ends the first prompt and user before the second pair is set up for the
    // failing run.
    TScriptedPrompt prompt;
    TGenerateUser user;
    DoGenerateDatabase(false);
    EXPECT_TRUE(user.resultsShown);
  }
  // Compares the pointer, so a sequence that was removed and added again under the same name would
  // not pass.
  EXPECT_EQ(Model().FindSequence(QStringLiteral("GEN_KEPT")), sequence);
  EXPECT_TRUE(messages.contains(
      QStringLiteral("2:The target DBMS does not support \"GEN_KEPT\"; it is kept in the model but not generated.")))
      << messages.join(u'\n').toStdString();
  EXPECT_FALSE(ReadText(Path(QStringLiteral("create.sql"))).contains(QStringLiteral("GEN_KEPT")));

  // An index without columns is an error: nothing is generated.
  QFile::remove(Path(QStringLiteral("create.sql")));
  // Only now does the model get its error, after the first run has shown that an unsupported
  // object alone does not stop the generation.
  orders->AddChild<TKORIndex>()->SetNameTemplate(QStringLiteral("IDX_EMPTY"));
  TScriptedPrompt prompt;
  TGenerateUser user;
  try {
    DoGenerateDatabase(false);
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"Model contains error(s). Please correct the errors first.");
  }
  // The check window came up once for the error, and the exception then ended the run before any
  // file was written. The script of the first run was deleted above, so its absence counts.
  EXPECT_EQ(user.checkBoxes, 1);
  EXPECT_FALSE(user.resultsShown);
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("create.sql"))));
}

TEST_F(GenerateDatabaseTest, CancelledDialogAndRefusedQuestionsEndSilently) {
  // The folder of the create file does not exist, which is what the second half of the test asks
  // about; the first half ends before that question.
  SetParam("SQLCREATEFILE", Path(QStringLiteral("missing/create.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("drop.sql")));
  Model().ApplyDefaultConstraintTemplates();
  // The whole settings text is kept, so a change to any parameter would show after the cancel.
  const QString before = Model().DDSETTINGS().GetText();
  {
    TScriptedPrompt prompt;
    TGenerateUser user;
    // Changes a field before cancelling: the typed name must be dropped with the dialog.
    user.edit = [](TFormGenerate& dialog) {
      qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLDROPFILE")))->setText(QStringLiteral("other.sql"));
    };
    user.cancelDialog = true;
    DoGenerateDatabase(false);
    EXPECT_EQ(user.dialogs, 1);
  }
  EXPECT_EQ(Model().DDSETTINGS().GetText(), before);
  // No to creating the folder of the create file: nothing written, nothing listed.
  TScriptedPrompt prompt({TKORModalResult::No});
  TGenerateUser user;
  DoGenerateDatabase(false);
  // The refusal ends the run at once, without a second question or an error box, and the project's
  // list of generated files stays empty.
  EXPECT_EQ(prompt.Messages().size(), 1);
  EXPECT_FALSE(user.resultsShown);
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing"))));
  EXPECT_TRUE(project->GetLastGeneratedFiles().isEmpty());
}

TEST_F(GenerateDatabaseTest, OldVersionOfTheDictionaryOnlyIsGeneratedAsArchived) {
  Model().ApplyDefaultConstraintTemplates();
  // Archives the model while the table is still called ORDERS; the label looked up next is what
  // the version picker gives back.
  const QString number = project->ArchiveDictionaryVersion(Model());
  const QString label = project->GetVersionLabel(number);
  // The current model changes afterwards; the old version is what is generated.
  orders->SetName(QStringLiteral("ORDERS_NOW"));
  // An index without columns would stop a run of the current model, so the run below can succeed
  // only if the archived version is the one that is checked.
  orders->AddChild<TKORIndex>();  // an error in the current model only
  QStringList offered;
  // Stands in for the selection list: it records the names on offer and picks the archived version
  // by its label.
  host.pickFromList = [&](const QStringList& names, const QString& title) {
    offered = names;
    EXPECT_EQ(title, u"Select an old version");
    return label;
  };
  // Set after the archiving, so the old version does not hold these names and they are typed into
  // the dialog again below.
  SetParam("SQLCREATEFILE", Path(QStringLiteral("old.sql")));
  SetParam("SQLDROPFILE", Path(QStringLiteral("olddrop.sql")));

  TScriptedPrompt prompt;
  TGenerateUser user;
  bool onlyGeneral = false;
  user.edit = [&](TFormGenerate& dialog) {
    // Noted while the dialog is open, as it is gone once the run returns. An old version offers
    // neither the options nor the selection.
    onlyGeneral = dialog.DictionaryOnly() && !dialog.IsOptionsOffered() && !dialog.IsSelectionOffered();
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLCREATEFILE")))
        ->setText(QStringLiteral("old.sql"));
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLDROPFILE")))
        ->setText(QStringLiteral("olddrop.sql"));
  };
  DoGenerateDatabase(true);
  EXPECT_EQ(offered, QStringList({label}));
  EXPECT_TRUE(onlyGeneral);
  EXPECT_EQ(user.checkBoxes, 0);
  EXPECT_TRUE(prompt.Asked().isEmpty());
  // The relative names lead into the project's folder.
  const QString script = ReadText(QFileInfo(project->FileName()).absoluteDir().filePath(QStringLiteral("old.sql")));
  // ORDERS is in the script and ORDERS_NOW is not, so the text comes from the version and not from
  // the current model.
  EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE \"ORDERS\""))) << script.toStdString();
  EXPECT_FALSE(script.contains(QStringLiteral("ORDERS_NOW")));
  // An old version is never archived again.
  EXPECT_EQ(project->Versions().Count(), 1);
  EXPECT_TRUE(user.listedVersion.isEmpty());
}

// ---- The dialog ----------------------------------------------------------------------

TEST_F(GenerateDatabaseTest, DialogOffersDefinitionDefaultsAndTheStoredSelection) {
  // Stores the ID of a real table next to 99999, which stands for a table that no longer exists.
  project->ProjectSettings().StoreValue(QStringLiteral("GenerateDatabaseSelection"),
                                        QString::number(orders->ID()) + QStringLiteral(",99999"));
  // The dialog works on a copy of its own. The empty version number loads the current model, with
  // the same object IDs, so the stored selection still fits.
  TKORDataDictionary work;
  project->LoadVersionDictionary(QString(), work);
  TFormGenerate dialog(work, QString());
  EXPECT_FALSE(dialog.DictionaryOnly());
  EXPECT_TRUE(dialog.IsOptionsOffered());
  EXPECT_TRUE(dialog.IsSelectionOffered());
  EXPECT_EQ(dialog.PageControl()->currentWidget()->objectName(), u"tsGeneral");
  EXPECT_EQ(dialog.OkButton()->text(), u"Generate");
  EXPECT_TRUE(dialog.CreateVersionBox()->isChecked()) << "checked by default";
  EXPECT_EQ(dialog.InfoLabel()->text(), u"The script is written in the folder of the create file.");
  EXPECT_FALSE(dialog.InfoLabel()->isHidden());
  // What the model does not hold yet comes from the target's definition.
  const QString folder = QFileInfo(project->FileName()).absolutePath();
  // The definition says just "create.sql"; the dialog shows it joined to the folder of the project
  // file.
  EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLCREATEFILE")))->text(),
            QDir(folder).filePath(QStringLiteral("create.sql")));
  // The stored selection names a vanished table too: only what exists is checked.
  EXPECT_EQ(dialog.SelectionPanel()->CheckedCount(), 1);
  TIntegersList selection;
  // The selection is given back without the vanished ID, so it does not live on through the
  // dialog.
  dialog.GetSelection(selection);
  EXPECT_EQ(selection.GetCommaText(), QString::number(orders->ID()));
}

TEST_F(GenerateDatabaseTest, DialogCommitWritesParametersOptionsAndSelection) {
  TKORDataDictionary work;
  project->LoadVersionDictionary(QString(), work);
  TFormGenerate dialog(work, QString());
  TFrameGenOptions* options = dialog.OptionsFrame();
  // Changes two options before the refused commit, so the checks after it can tell whether
  // something was written too early.
  qobject_cast<QCheckBox*>(options->Control(QStringLiteral("GenTriggers")))->setChecked(false);
  qobject_cast<QLineEdit*>(options->Control(QStringLiteral("GlobalPrefix")))->setText(QStringLiteral("APP_"));

  // Nothing checked, even with "General" on display: refused, nothing written.
  dialog.SelectionPanel()->CheckAll(false);
  try {
    dialog.Commit();
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"No objects to generate selected.");
  }
  // The refusal also brings the Selection page to the front, where the user can put it right.
  EXPECT_EQ(dialog.PageControl()->currentWidget()->objectName(), u"tsSelection");
  // The selection is checked before anything is written: the create file is still missing from the
  // settings and GenTriggers still has its old value 1.
  EXPECT_EQ(work.DDSETTINGS().IndexOf(QStringLiteral("SQLCREATEFILE")), -1);
  EXPECT_EQ(work.DDSETTINGS().GetValue(QStringLiteral("GenTriggers")), u"1");

  // One table on the Selection page: it is remembered with the project.
  dialog.SelectionPanel()->CheckIDs({customer->ID()});
  dialog.CreateVersionBox()->setChecked(true);
  // The same dialog is committed again. The option changes from before the refusal are still in
  // the controls and are written now, together with the one selected table. That the Selection
  // page is in front matters, as only then is the choice stored with the project.
  dialog.Commit();
  EXPECT_TRUE(work.DDSETTINGS().GetValue(QStringLiteral("SQLCREATEFILE")).endsWith(QStringLiteral("/create.sql")));
  EXPECT_EQ(work.DDSETTINGS().GetValue(QStringLiteral("GenTriggers")), u"0");
  EXPECT_EQ(work.DDSETTINGS().GetValue(QStringLiteral("GlobalPrefix")), u"APP_");
  // Only the customer table's ID is stored.
  EXPECT_EQ(project->ProjectSettings().GetValue(QStringLiteral("GenerateDatabaseSelection")),
            QString::number(customer->ID()));
  EXPECT_TRUE(Options().createNewVersion);
  // On another page the choice is used but not remembered.
  dialog.SelectionPanel()->CheckAll(true);
  dialog.PageControl()->setCurrentIndex(0);
  dialog.Commit();
  // Both tables are checked by now, but General was in front, so the project still holds the
  // customer table alone while GetSelection() returns two.
  EXPECT_EQ(project->ProjectSettings().GetValue(QStringLiteral("GenerateDatabaseSelection")),
            QString::number(customer->ID()));
  TIntegersList selection;
  dialog.GetSelection(selection);
  EXPECT_EQ(selection.Count(), 2);
}

// A server target that offers a create file: named, it writes scripts and
// needs no database; left empty, as the target's note says, the objects go
// into the database, which must then be named, and no script file is asked
// for. A target with nothing but script files always asks for the create file.
TEST_F(GenerateDatabaseTest, TheCreateFileChoosesBetweenScriptsAndTheDatabase) {
  // Swaps the script-only parameters for those of a server and replaces the note. The #13#10 in
  // the definition stands for a line break and appears as a single line feed in the label.
  Model().SetTargetDBMS(AddTarget(
      QStringLiteral("server"),
      {{"fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=",
        "fedbparams=HOST=localhost;PORT=;DATABASENAME=;USERNAME=;PASSWORD=;SQLCREATEFILE=;SQLDROPFILE="},
       {"feinfotext=The script is written in the folder of the create file.",
        "feinfotext=Name a create file to write a script;#13#10leave it empty to create the objects directly."}}));
  // One combination of the three fields, with the expected error and, for accepted input, the
  // expected mode; script is not looked at when an error is expected.
  struct Case {
    const char* name;
    const char* createFile;
    const char* dropFile;
    const char* database;
    QString error;  // empty: accepted
    bool script;
  };
  const Case cases[] = {
      {"script without a database", "create.sql", "drop.sql", "", QString(), true},
      {"script without a drop file", "create.sql", "", "", QStringLiteral("SQL drop file is required."), true},
      {"live without script files", "", "", "shop", QString(), false},
      {"live with a drop script", "", "drop.sql", "shop", QString(), false},
      {"live without a database", "", "", "", QStringLiteral("Database name is required."), false},
  };
  // Each case gets a new copy of the model and a new dialog, so nothing committed by one case
  // reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDataDictionary work;
    project->LoadVersionDictionary(QString(), work);
    TFormGenerate dialog(work, QString());
    EXPECT_EQ(dialog.InfoLabel()->text(), u"Name a create file to write a script;\nleave it empty to create the objects directly.");
    // Has to return nothing, because ASSERT_TRUE leaves a function with a plain return. An empty
    // text is passed on as empty; joined to the folder, it would count as a named file.
    const auto type = [this, &dialog](const char* key, const char* text) {
      auto* edit = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QLatin1StringView(key)));
      ASSERT_TRUE(edit) << key;
      edit->setText(*text ? Path(QLatin1String(text)) : QString());
    };
    type("SQLCREATEFILE", c.createFile);
    type("SQLDROPFILE", c.dropFile);
    // Set directly, as a database name is not a path and must not be joined to the folder.
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("DATABASENAME")))->setText(QLatin1String(c.database));
    // The definition leaves the port empty; a valid number keeps it from being the cause of an
    // error in any case.
    qobject_cast<TKORLabeledIntegerEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("PORT")))->setValue(3306);
    QString error;
    try {
      dialog.Commit();
    } catch (const EKORError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error);
    // After a refusal the settings were not written, so asking for the mode would say nothing.
    if (!error.isEmpty()) continue;
    // The mode follows from the committed settings: a named create file means scripts, an empty
    // one the database.
    EXPECT_EQ(TKORGenerator::ScriptMode(work), c.script);
  }

  // Only script files: the create file stays required.
  Model().SetTargetDBMS(AddTarget(QStringLiteral("scripts"), {{"fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=",
                                                               "fedbparams=SQLCREATEFILE=;SQLDROPFILE="}}));
  TKORDataDictionary work;
  project->LoadVersionDictionary(QString(), work);
  TFormGenerate dialog(work, QString());
  try {
    dialog.Commit();
    ADD_FAILURE() << "no error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), u"SQL create file is required.");
  }
  // Stays in script mode even with an empty create file, since this target has no database
  // parameters to fall back on. That is why the empty name is an error here and a choice for the
  // server target.
  EXPECT_TRUE(TKORGenerator::ScriptMode(work));
}

TEST_F(GenerateDatabaseTest, PasswordIsMaskedAndKeptInThisSessionOnly) {
  // Replaces the parameters by a server's, with a password field but no database folder or drop
  // file.
  Model().SetTargetDBMS(
      AddTarget(QStringLiteral("server"), {{"fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=",
                                            "fedbparams=HOST=localhost;USERNAME=;PASSWORD=;SQLCREATEFILE=create.sql"}}));
  const auto type = [](TFormGenerate& dialog, const char* key, const QString& text) {
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QLatin1StringView(key)))->setText(text);
  };
  {
    // This copy and its dialog end with the block, so the password can reach the next dialog only
    // through the session store.
    TKORDataDictionary work;
    project->LoadVersionDictionary(QString(), work);
    TFormGenerate dialog(work, QString());
    auto* password = qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("PASSWORD")));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    type(dialog, "USERNAME", QStringLiteral("designer"));
    type(dialog, "PASSWORD", QStringLiteral("s3cret"));
    dialog.Commit();
    // The working copy does hold the password, because the run takes its parameters from there;
    // the checks at the end are about the project's own model.
    EXPECT_EQ(work.DDSETTINGS().GetValue(QStringLiteral("PASSWORD")), u"s3cret");
  }
  // The next dialog for the same user of the same server has it again.
  TKORDataDictionary work;
  project->LoadVersionDictionary(QString(), work);
  // The first dialog wrote to its own copy only, so the user name has to be set again. Together
  // with the host it finds the remembered password.
  work.DDSETTINGS().StoreValue(QStringLiteral("USERNAME"), QStringLiteral("designer"));
  TFormGenerate dialog(work, QString());
  EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("PASSWORD")))->text(), u"s3cret");

  // A whole run: the model, the project file, its version and the log hold none of it.
  SetParam("USERNAME", QStringLiteral("designer"));
  // Archiving is on so that the version saved within the project file is covered by the search for
  // the password as well.
  Options().createNewVersion = true;
  // Declines to name the constraints; this is the only question expected in the run.
  TScriptedPrompt prompt({TKORModalResult::No});
  TGenerateUser user;
  user.edit = [&](TFormGenerate& generate) {
    // Differs from the first password, so a hit in a file can only come from this run.
    type(generate, "PASSWORD", QStringLiteral("an0ther-secret"));
    type(generate, "SQLCREATEFILE", Path(QStringLiteral("server.sql")));
  };
  DoGenerateDatabase(false);
  ASSERT_TRUE(user.resultsShown);
  EXPECT_EQ(Model().DDSETTINGS().IndexOf(QStringLiteral("PASSWORD")), -1);
  ASSERT_TRUE(project->SaveProject());
  // Reads the saved file as bytes, so the search covers all of it, including the archived version.
  const QByteArray file = TestSupport::ReadBytes(project->FileName());
  EXPECT_FALSE(file.contains("an0ther-secret"));
  EXPECT_EQ(project->Versions().Count(), 1);
  for (const QString& listed : user.listedFiles) EXPECT_FALSE(ReadText(listed).contains(QStringLiteral("an0ther")));
}

}  // namespace
