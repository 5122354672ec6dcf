// "Alter database" driven as a user drives it: the alter dialog, the
// questions, the run, the script and log written to real files, the archived
// version and the list of produced files.

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "engineering/zRestructureFixture.h"
#include "fixturetarget.h"
#include "frmGeneratedFiles.h"
#include "frmModifyDatabase.h"
#include "frmProgress.h"
#include "frmReportDifferences.h"
#include "testsupport.h"
#include "zApplication.h"
#include "zDiagrams.h"
#include "zDBParamsPanel.h"
#include "zExceptions.h"
#include "zGenerateDatabase.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zSessionPasswords.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

// Each fragment must appear, in this order.
void ExpectInOrder(const QString& text, const QStringList& fragments) {
  // The search for a fragment starts behind the end of the one before, so text that occurs too
  // early does not count and a fragment listed twice must occur twice. A missing fragment leaves
  // the position alone, and the rest are still looked for.
  qsizetype from = 0;
  for (const QString& fragment : fragments) {
    const qsizetype at = text.indexOf(fragment, from);
    EXPECT_GE(at, 0) << "missing or out of order: " << fragment.toStdString() << "\n" << text.toStdString();
    if (at >= 0) from = at + fragment.size();
  }
}

// The user of the command: edits and accepts (or cancels) the alter dialog,
// leaves the progress window to the run and takes the list of files.
class TAlterUser {
public:
  // Called with the open dialog before it is accepted or cancelled; may be left unset.
  std::function<void(TFormModifyDatabase&)> edit;
  bool cancelDialog = false;
  int dialogs = 0;
  QStringList listedFiles;
  // Stays empty when the list of files shows no versioning panel, which the tests read as nothing
  // archived.
  QString listedVersion;

private:
  // Answers the modal windows while the command runs, so a TAlterUser must exist before
  // DoAlterDatabase is called. The handler returns true for a window it has dealt with and false
  // for one it leaves alone. It is declared after the fields it uses, so they are built before it
  // and destroyed after it.
  TModalAnswer m_answer{[this](QWidget* modal) {
    if (auto* alter = qobject_cast<TFormModifyDatabase*>(modal)) {
      // Meeting the dialog a second time means that OK did not close it. Rejecting it ends the
      // command with a failure, where clicking again could go on without end.
      if (++dialogs > 1) {
        ADD_FAILURE() << "the alter dialog stayed open";
        alter->reject();
        return true;
      }
      if (edit) edit(*alter);
      if (cancelDialog)
        alter->reject();
      else
        alter->OkButton()->click();
      return true;
    }
    if (qobject_cast<TFormProgress*>(modal)) return false;
    if (auto* results = qobject_cast<TFormGeneratedFiles*>(modal)) {
      for (int i = 0; i < results->FileList()->count(); ++i) listedFiles.append(results->FileList()->item(i)->text());
      // The panel's visibility is read before accept, since closing the window hides its children
      // and the version would be lost.
      listedVersion = results->VersioningPanel()->isVisible() ? results->ArchivedVersionEdit()->text() : QString();
      results->accept();
      return true;
    }
    return RejectUnexpected(modal);
  }};
};

// An empty number selects the current model.
void SelectVersion(QComboBox* combo, const QString& number) { TFormReportDifferences::SelectNumber(combo, number); }

// Starts each test with version 1 in the archive and a current model that differs from it by an
// added column, a renamed table and a dropped index. No server is involved: the alter is written
// to a script, and the tests read that file, the version list and the messages collected in
// errors.
class AlterDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    ForgetSessionPasswords();
    ASSERT_TRUE(m_folder.isValid());
    // Must come after the reset above, which would otherwise undo it.
    Options().logFilesDirectory = Path(QStringLiteral("logs"));
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    // Takes the place of the model check: it lets the model pass and counts the calls, so a test
    // can tell whether the command asked for a check at all.
    host.checkModelForGeneration = [this] {
      ++checks;
      return true;
    };
    SetApplicationHost(&host);
    // The messages are collected and no box is shown. Unlike in the live tests, TearDown does not
    // look at them, so a test that cares must read errors itself.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    project = m_projects.NewProject();
    Model().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    RestructureFixture::TShopModel shop(Model(), {});
    orders = shop.orders;
    customer = shop.customer;
    project->ArchiveVersion(project->Versions().NewVersionInfo());  // version 1: what the database holds
    // The current model: a new column, a renamed table and a dropped index.
    RestructureFixture::TShopModel::Column(*customer, QStringLiteral("EMAIL"), QStringLiteral("VARCHAR"),
                                           QStringLiteral("80"));
    // The table keeps its identity and changes only its name, so the script must rename it and not
    // drop and create it.
    orders->SetName(QStringLiteral("PURCHASES"));
    orders->Indexes().DeleteObject(shop.index);
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("out"))));
  }
  void TearDown() override {
    // The handler captures this fixture and the host is a member of it, so both are unhooked
    // before the fixture goes away.
    SetGuardHandler({});
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    ForgetSessionPasswords();
    Options().Reset();
  }

  TKORDataDictionary& Model() { return project->DataDictionary(); }
  QString Path(const QString& name) const { return m_folder.filePath(name); }
  void SetModifyFile(TFormModifyDatabase& dialog, const QString& file) {
    auto* editor = dialog.ParamsPanel()->Editor(QStringLiteral("SQLMODIFYFILE"));
    ASSERT_NE(editor, nullptr);
    // The editor may be a line edit itself or a widget that contains one, and both are accepted.
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(file);
  }

  TFixtureTarget target;
  TKORApplicationHost host;
  TKORProject* project = nullptr;
  TKOREntity* orders = nullptr;
  TKOREntity* customer = nullptr;
  int checks = 0;
  QStringList errors;

private:
  // Declared before the projects, so the folder is removed after they are destroyed.
  QTemporaryDir m_folder;
  TKORProjects m_projects;
};

// Follows a whole run to its results: the statements in the script, the two listed files, the new
// version and the remembered file name.
TEST_F(AlterDatabaseTest, AScriptFromAnArchivedVersionToTheCurrentModelIsWrittenLoggedAndArchived) {
  const QString script = Path(QStringLiteral("out/modify.sql"));
  TScriptedPrompt prompt;
  TAlterUser user;
  user.edit = [&](TFormModifyDatabase& dialog) {
    EXPECT_EQ(dialog.FromVersion(), u"1");
    EXPECT_EQ(dialog.ToVersion(), u"");
    SetModifyFile(dialog, script);
  };
  DoAlterDatabase();

  EXPECT_EQ(user.dialogs, 1);
  // The target side is the current model, so it is checked, and just once.
  EXPECT_EQ(checks, 1);
  const QString text = ReadText(script);
  // The order matters to the database: the foreign key is dropped while the table is still called
  // ORDERS, and comes back after the rename, on PURCHASES. The column and index changes lie
  // between the two.
  ExpectInOrder(text, {"ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"FK_ORDERS_CUSTOMER\"",
                       "ALTER TABLE \"CUSTOMER\" ADD \"EMAIL\" VARCHAR(80)", "DROP INDEX \"IDX_STATUS\"",
                       "ALTER TABLE \"ORDERS\" RENAME TO \"PURCHASES\"",
                       "ALTER TABLE \"PURCHASES\" ADD CONSTRAINT \"FK_ORDERS_CUSTOMER\""});
  ASSERT_EQ(user.listedFiles.size(), 2);
  EXPECT_EQ(user.listedFiles[0], script);
  EXPECT_TRUE(user.listedFiles[1].contains(u"AlterDBLog"));
  EXPECT_TRUE(QFile::exists(user.listedFiles[1]));
  // The result is archived as a version of the data dictionary only.
  ASSERT_NE(project->Versions().FindByNumber(QStringLiteral("2")), nullptr);
  EXPECT_EQ(project->Versions().FindByNumber(QStringLiteral("2"))->VersionType(), TKORVersionType::DictionaryOnly);
  EXPECT_EQ(user.listedVersion, project->GetVersionLabel(QStringLiteral("2")));
  EXPECT_EQ(Model().DDSETTINGS().GetValue(QStringLiteral("SQLMODIFYFILE")), script) << "the choice is remembered";
}

TEST_F(AlterDatabaseTest, BetweenTwoArchivedVersionsTheCurrentModelIsLeftAlone) {
  // Version 2 has the same content as the current model, so the script still shows the rename, but
  // choosing it by number makes both sides archived.
  project->ArchiveVersion(project->Versions().NewVersionInfo());  // version 2: the current model
  const QString script = Path(QStringLiteral("out/between.sql"));
  // Kept to show below that the file typed into the dialog is not stored in the current model this
  // time.
  const QString before = Model().DDSETTINGS().GetValue(QStringLiteral("SQLMODIFYFILE"));
  TScriptedPrompt prompt;
  TAlterUser user;
  user.edit = [&](TFormModifyDatabase& dialog) {
    SelectVersion(dialog.FromVersionBox(), QStringLiteral("1"));
    SelectVersion(dialog.ToVersionBox(), QStringLiteral("2"));
    SetModifyFile(dialog, script);
  };
  DoAlterDatabase();
  EXPECT_EQ(checks, 0) << "no model check between archived versions";
  EXPECT_TRUE(ReadText(script).contains(u"RENAME TO \"PURCHASES\""));
  EXPECT_EQ(Model().DDSETTINGS().GetValue(QStringLiteral("SQLMODIFYFILE")), before) << "settings untouched";
  EXPECT_EQ(project->Versions().FindByNumber(QStringLiteral("3")), nullptr) << "nothing archived";
  EXPECT_TRUE(user.listedVersion.isEmpty());
}

// Each case edits the dialog into a state that OK must refuse. The refusal leaves a message in
// errors and the dialog open, and the test then cancels it.
TEST_F(AlterDatabaseTest, RefusalsEndTheCommandWithTheirMessage) {
  struct TCase {
    const char* name;
    std::function<void(AlterDatabaseTest&, TFormModifyDatabase&)> edit;
    QString error;
  } cases[] = {
      {"identical versions",
       [](AlterDatabaseTest&, TFormModifyDatabase& d) { SelectVersion(d.FromVersionBox(), QString()); },
       "Selected versions are identical."},
  };
  for (const TCase& c : cases) {
    // Leaves the list empty for this case, so that value(0) below is its own first message. With
    // no message at all, value(0) is an empty string and the comparison fails.
    errors.clear();
    TAlterUser user;
    user.edit = [&](TFormModifyDatabase& dialog) {
      c.edit(*this, dialog);
      dialog.OkButton()->click();  // refused: the dialog stays open
      EXPECT_EQ(errors.value(0), c.error) << c.name;
      dialog.reject();
    };
    // Without this, the answer would click OK again after edit returns and cause a second refusal.
    user.cancelDialog = true;
    DoAlterDatabase();
  }
  EXPECT_EQ(project->Versions().Count(), 1) << "nothing archived";
}

// Works on a dialog that is built but not run, and watches its controls while the versions change.
TEST_F(AlterDatabaseTest, TheDialogEnablesTheOptionsByTheVersionTypes) {
  // These two versions hold the data dictionary only, while version 1 from SetUp also has
  // diagrams. The checks below depend on that difference.
  project->ArchiveDictionaryVersion(Model());  // 2
  project->ArchiveDictionaryVersion(Model());  // 3
  TFormModifyDatabase dialog(*project);
  EXPECT_EQ(dialog.FromVersion(), u"3") << "the newest archived version first";
  // Checked first, so that finding it unchecked later shows that the dialog cleared it.
  dialog.AutoIndexesBox()->setChecked(true);
  SelectVersion(dialog.FromVersionBox(), QStringLiteral("2"));
  SelectVersion(dialog.ToVersionBox(), QStringLiteral("3"));
  // From 2 to 3 there are no diagrams on the From side and no current model on the To side, so
  // both the prefix and the automatic indexes are off.
  EXPECT_TRUE(dialog.PrefixEdit()->isReadOnly());
  EXPECT_FALSE(dialog.AutoIndexesBox()->isEnabled());
  EXPECT_FALSE(dialog.AutoIndexesBox()->isChecked());
  SelectVersion(dialog.FromVersionBox(), QStringLiteral("1"));
  EXPECT_FALSE(dialog.PrefixEdit()->isReadOnly()) << "version 1 has diagrams";
  // Back to the current model as the To side, which makes the box available again.
  SelectVersion(dialog.ToVersionBox(), QString());
  EXPECT_TRUE(dialog.AutoIndexesBox()->isEnabled());
  EXPECT_FALSE(dialog.AutoIndexesBox()->isChecked()) << "re-enabled, not re-checked";
}

TEST_F(AlterDatabaseTest, ATargetThatCannotAlterIsRefused) {
  const QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
  QByteArray changed = definition;
  // If this text were not in the definition, replace would change nothing, the target could still
  // alter, and the test would fail at the missing refusal.
  changed.replace("enablemodifydatabase=1", "enablemodifydatabase=0");
  target.WriteProgramFile(QStringLiteral("noalter.def"), changed);
  target.WriteProgramFile(QStringLiteral("noalter.typ"),
                          TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.typ")));
  // The definition and type files are written under the new id before the project is pointed at
  // it.
  Model().SetTargetDBMS(QStringLiteral("noalter"));
  // The refusal arrives as an exception and not through the guard handler, so it is caught here.
  // It must come before the dialog opens, as this test sets up no user to answer one.
  try {
    DoAlterDatabase();
    ADD_FAILURE() << "not refused";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"Modify database not supported for this target dbms.");
  }
}

}  // namespace
