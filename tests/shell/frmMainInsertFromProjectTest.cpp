/*
 * Inserts entities from a project file into the open project through the window's menu and checks
 * which objects the inserted relationships link. The model is listed before and after the command,
 * and objects are told apart by pointer, since names and IDs of the file also occur in the
 * project. A second test checks that the menu items for the inserts and for the attribute packages
 * are visible and enabled.
 */
#include "frmMain.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "frmInsertFromFile.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationshipBase.h"

#include <QAction>
#include <QCheckBox>
#include <QSet>

namespace {

// The sample model inserted into itself: every ID of the file names an
// object of the project, yet the copies link only to each other.
TEST_F(ShellTest, InsertEntitiesFromAProjectLinksTheCopiesToEachOtherOnly) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  // The original entities by address. A relationship copy that has one of these at either end was
  // linked to the project's own object instead of to the inserted copy.
  const QSet<const TKORNamedObject*> before(entities.begin(), entities.end());

  QAction* item = form->Action(QStringLiteral("mnuInsertEntitiesfromExistingProject"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  TScriptedPrompt prompt({TKORModalResult::OK});
  // Two modal windows are expected, the file dialog and then the insert dialog, so both answers
  // must exist before the trigger. Each handler takes only its own window.
  TModalAnswer file = AnswerFileDialog(QStringLiteral("InsertFromProjectDialog"), SampleModel());
  TModalAnswer insert([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormInsertFromFile*>(modal);
    if (!dialog) return false;
    dialog->PreserveRelationships()->setChecked(true);
    dialog->accept();
    return true;
  });
  item->trigger();
  ASSERT_EQ(insert.Count(), 1);
  EXPECT_EQ(prompt.Messages(), QStringList({"Selected objects added to the current project."}));

  QList<TKOREntity*> entitiesAfter;
  dictionary.GetEntities(entitiesAfter);
  QList<TKORRelationshipBase*> relationshipsAfter;
  dictionary.GetRelationships(relationshipsAfter);
  EXPECT_EQ(entitiesAfter.size(), 2 * entities.size());
  // The file is the sample itself, so everything must be there twice: 4 relationships become 8. It
  // is an ASSERT because the loop below would check nothing if no copies had been made.
  ASSERT_EQ(relationshipsAfter.size(), 2 * relationships.size());
  for (TKORRelationshipBase* relationship : relationshipsAfter) {
    if (relationships.contains(relationship)) continue;
    SCOPED_TRACE(relationship->GetName().toStdString());
    // Both ends must be set before they are looked up, as a null pointer is not in the set and
    // would pass the checks below.
    ASSERT_TRUE(relationship->GetParentEntity() && relationship->GetChildEntity());
    EXPECT_FALSE(before.contains(relationship->GetParentEntity()));
    EXPECT_FALSE(before.contains(relationship->GetChildEntity()));
  }
}

TEST_F(ShellTest, TheDictionaryMenuOffersTheInsertsAndTheAttributePackages) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  for (const char* name : {"mnuInsertEntitiesfromExistingProject", "mnuInsertDomainsfromExistingProject",
                           "mnuAttributePackages"}) {
    SCOPED_TRACE(name);
    QAction* item = form->Action(QLatin1String(name));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
  }
}

}  // namespace
