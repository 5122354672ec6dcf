/*
 * Checks how the project options dialog loads from and writes to a project, the settings list of
 * its dictionary and its entities. Accepting or calling SaveSettings() writes the controls back,
 * while applying the table options changes the entities at once, whatever happens to the dialog
 * afterwards. The flags of the target database decide which pages and edits are shown, and values
 * without a visible control must survive a save unchanged. The tests therefore set flags and
 * settings first, build a dialog on them and read the stored values again.
 */
#include "frmProjectProperties.h"

#include "diagramsfixture.h"
#include "zCodePanel.h"
#include "zDatabaseSettings.h"
#include "zLabeledControls.h"
#include "zSettingsList.h"

#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

class ProjectPropertiesTest : public DiagramsTest {
protected:
  // Gives the live settings list of the project's dictionary, so a value set here is what a dialog
  // built afterwards loads, and a value read here is what a dialog has saved.
  TKORSettingsList& Settings() { return *Dictionary().GetDictionarySettings(); }
  TKORDatabaseSettings& Target() { return Dictionary().DatabaseSettings(); }
};

TEST_F(ProjectPropertiesTest, OKWritesTheProjectAndModelSettingsAndUntouchedTextComesBackAsItWas) {
  project->SetAuthor(QStringLiteral("Ann"));
  // The line ends are CR LF on purpose. A plain text editor hands its text back with LF alone, so
  // writing an untouched memo back blindly would change the stored script.
  Settings().SetValue(QStringLiteral("BeginDatabaseScript"), QStringLiteral("SET NAMES utf8;\r\nSET x = 1;"));
  Settings().SetValue(QStringLiteral("DefTableOptions"), QStringLiteral("ENGINE=InnoDB\r\nROW_FORMAT=DYNAMIC"));
  TFormProjectProperties dialog(*project);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Project options"));
  EXPECT_EQ(dialog.Author()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(dialog.TargetDatabase()->text(), QString::fromLatin1(TestSupport::TFixtureTarget::kName));
  EXPECT_TRUE(dialog.TargetDatabase()->ReadOnlyEx());
  dialog.ProjectName()->setText(QStringLiteral("Shop"));
  dialog.CopyRight()->setText(QStringLiteral("(c) Ann"));
  dialog.Description()->setPlainText(QStringLiteral("The shop's tables"));
  dialog.TemplateEdit(QStringLiteral("RELNAMETEMPLATE"))->setText(QStringLiteral("R_%parent%"));
  dialog.EndScript()->SetCodeText(QStringLiteral("COMMIT;"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(project->GetProjectName(), QStringLiteral("Shop"));
  EXPECT_EQ(project->GetAuthor(), QStringLiteral("Ann"));
  EXPECT_EQ(project->GetCopyRight(), QStringLiteral("(c) Ann"));
  EXPECT_EQ(project->GetDescription(), QStringLiteral("The shop's tables"));
  EXPECT_EQ(Settings().GetValue(QStringLiteral("RELNAMETEMPLATE")), QStringLiteral("R_%parent%"));
  EXPECT_EQ(Settings().GetValue(QStringLiteral("EndDatabaseScript")), QStringLiteral("COMMIT;"));
  EXPECT_EQ(Settings().GetValue(QStringLiteral("BeginDatabaseScript")), QStringLiteral("SET NAMES utf8;\r\nSET x = 1;"));
  EXPECT_EQ(Settings().GetValue(QStringLiteral("DefTableOptions")), QStringLiteral("ENGINE=InnoDB\r\nROW_FORMAT=DYNAMIC"));
  // This template was set neither by the test nor in the dialog, so it reads as its default after
  // the save.
  EXPECT_EQ(Settings().GetValue(QStringLiteral("PKCONNAMETEMPLATE")), QStringLiteral("PK_%table%"));
}

TEST_F(ProjectPropertiesTest, ATargetWithoutBeginAndEndScriptsHasNoScriptPageAndKeepsTheScripts) {
  // The flag has to be set before the dialog is built, as the script page is already missing right
  // after construction.
  Target().enablebeginendscripts = false;
  Settings().SetValue(QStringLiteral("EndDatabaseScript"), QStringLiteral("DROP x;\r\n"));
  TFormProjectProperties dialog(*project);
  EXPECT_EQ(dialog.ScriptsPage(), nullptr);
  EXPECT_EQ(dialog.PageControl()->count(), 3);
  // Saves without accepting. No editor holds the end script here, and its text, trailing CR LF
  // included, must not be replaced by an empty one.
  dialog.SaveSettings();
  EXPECT_EQ(Settings().GetValue(QStringLiteral("EndDatabaseScript")), QStringLiteral("DROP x;\r\n"));

  Target().enablebeginendscripts = true;
  TFormProjectProperties withScripts(*project);
  ASSERT_NE(withScripts.ScriptsPage(), nullptr);
  // isVisible() is true only when all parents are visible too, so the dialog must be shown and the
  // script page be current before switching the tabs can make a difference to the two editors.
  withScripts.show();
  withScripts.PageControl()->setCurrentWidget(withScripts.ScriptsPage());
  EXPECT_TRUE(withScripts.BeginScript()->isVisible());
  EXPECT_FALSE(withScripts.EndScript()->isVisible());
  withScripts.ScriptTabs()->setCurrentIndex(1);
  EXPECT_FALSE(withScripts.BeginScript()->isVisible());
  EXPECT_TRUE(withScripts.EndScript()->isVisible());
}

// The page of the name templates, laid out as the user sees it.
void ShowNameTemplates(TFormProjectProperties& form) {
  // Positions are only worth reading once the page is current and its layout has run. activate()
  // runs it right away; otherwise y() and geometry() could still be the old ones until the event
  // loop handles the layout request.
  form.show();
  QWidget* page = form.RelationshipNameGroup()->parentWidget();
  form.PageControl()->setCurrentWidget(page);
  page->layout()->activate();
}

TEST_F(ProjectPropertiesTest, UnsupportedConstraintNamesAreHiddenAndTheRelationshipGroupMovesUp) {
  TFormProjectProperties all(*project);
  ShowNameTemplates(all);
  // The fixture target names primary keys, foreign keys, unique and check table constraints.
  EXPECT_FALSE(all.ConstraintsGroup()->isHidden());
  EXPECT_FALSE(all.TemplateEdit(QStringLiteral("PKCONNAMETEMPLATE"))->isHidden());
  EXPECT_TRUE(all.TemplateEdit(QStringLiteral("NOTNULLCONNAMETEMPLATE"))->isHidden());
  EXPECT_GT(all.RelationshipNameGroup()->y(), all.ConstraintsGroup()->geometry().bottom());

  // Clears the four flags through pointers to members. The name of the not null constraint was
  // already hidden in the first dialog, so with these off no template is left and the whole group
  // has to go.
  for (bool TKORDatabaseSettings::*flag :
       {&TKORDatabaseSettings::enablepkconstraintnames, &TKORDatabaseSettings::enablefkconstraintnames,
        &TKORDatabaseSettings::enableuniqueconstraintnames, &TKORDatabaseSettings::enablechecktableconstraintnames})
    Target().*flag = false;
  // Differs from the default, so the last check can tell a preserved value from one that was
  // reset. The dialog built earlier does not matter here, as only the new one is saved.
  Settings().SetValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("PKEY_%table%"));
  TFormProjectProperties none(*project);
  ShowNameTemplates(none);
  EXPECT_TRUE(none.ConstraintsGroup()->isHidden());
  EXPECT_LT(none.RelationshipNameGroup()->y(), all.RelationshipNameGroup()->y()) << "it moves up";
  // The index group must still lie below the relationship group, so the groups move up without
  // overlapping.
  EXPECT_GT(none.IndexNameGroup()->y(), none.RelationshipNameGroup()->geometry().bottom());
  // A hidden template is written back as it was.
  none.SaveSettings();
  EXPECT_EQ(Settings().GetValue(QStringLiteral("PKCONNAMETEMPLATE")), QStringLiteral("PKEY_%table%"));
}

TEST_F(ProjectPropertiesTest, ApplyingTableOptionsChangesTheEntitiesAtOnceAndCancelKeepsTheDefault) {
  Target().enabletableoptions = true;
  TKOREntity* customer = AddEntity(QStringLiteral("Customer"), 20, 20);
  TKOREntity* order = AddEntity(QStringLiteral("Order"), 300, 20);
  // The stored default differs from the text typed below, which lets the test tell the entities'
  // options from the default.
  Settings().SetValue(QStringLiteral("DefTableOptions"), QStringLiteral("ENGINE=MyISAM"));
  TFormProjectProperties dialog(*project);
  EXPECT_FALSE(dialog.TableOptions()->isHidden());
  dialog.TableOptions()->setPlainText(QStringLiteral("ENGINE=InnoDB"));
  {
    // Answers the message box with OK and records its text. It must exist before
    // ApplyTableOptions() is called, as nobody else would close the box.
    TScriptedPrompt prompt({TKORModalResult::OK});
    dialog.ApplyTableOptions();
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(
                                     "All entities now have the table options you filled out in the memo on tab "
                                     "\"general\".")});
  }
  // Cancel does not undo what was applied: both entities keep InnoDB, while the default for new
  // tables stays MyISAM because it is written on saving only.
  dialog.reject();
  EXPECT_EQ(customer->TableOptions(), QStringLiteral("ENGINE=InnoDB"));
  EXPECT_EQ(order->TableOptions(), QStringLiteral("ENGINE=InnoDB"));
  EXPECT_EQ(Settings().GetValue(QStringLiteral("DefTableOptions")), QStringLiteral("ENGINE=MyISAM"));

  Target().enabletableoptions = false;
  TFormProjectProperties without(*project);
  EXPECT_TRUE(without.TableOptions()->isHidden());
}

}  // namespace
