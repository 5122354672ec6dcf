/*
 * Opens two windows from the main window's menus and checks what the user gets from them. Each
 * test fetches the action by its name, checks its caption, menu and enabled state, then triggers
 * it. The TModalAnswer has to exist before the trigger, because its callback is what reads or
 * fills the dialog and presses the button that ends it. Its count afterwards shows that one window
 * was answered.
 */
#include "shellfixture.h"

#include "fixturetarget.h"
#include "frmCreateNewTarget.h"
#include "ScriptedPrompt.h"
#include "frmToDoList.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zLabeledControls.h"
#include "zProject.h"
#include "zProjects.h"
#include "zXMLGrid.h"

#include <QAction>
#include <QMenu>

namespace {

TEST_F(ShellTest, TheViewMenusToDoListShowsTheOpenModelsTexts) {
  auto form = StartWithSample();
  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  ASSERT_FALSE(entities.isEmpty());
  entities.front()->SetToDo(QStringLiteral("Ask the client"));
  form->UpdateCommandStates();

  QAction* item = form->Action(QStringLiteral("mnuToDoList"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("To Do list..."));
  EXPECT_TRUE(form->Action(QStringLiteral("mnuView"))->menu()->actions().contains(item));
  EXPECT_TRUE(item->isEnabled());
  QStringList rows;
  // The callback fills rows by reference, so the texts can still be compared once trigger() has
  // returned. A modal window of another type goes to RejectUnexpected instead of being read as a
  // list.
  TModalAnswer answer([&rows](QWidget* modal) {
    auto* list = qobject_cast<TFormToDoList*>(modal);
    if (!list) return RejectUnexpected(modal);
    for (int row = 0; row < list->Grid()->RowCount(); ++row)
      rows.append(list->Grid()->CellText(list->Grid()->Row(row), 1));
    list->CancelButton()->click();
    return true;
  });
  item->trigger();
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_TRUE(rows.contains(entities.front()->GetName() + QLatin1String(" [Entity]"))) << rows.join(u',').toStdString();
}

TEST_F(ShellTest, ANewTargetFromTheResourcesMenuIsOfferedAtOnce) {
  TestSupport::TFixtureTarget target;
  StoreLaterStart();
  auto form = Start();
  QAction* item = form->Action(QStringLiteral("mnuCreateNewDatabaseDefinitionFile"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("Create new database definition file..."));
  EXPECT_TRUE(form->Action(QStringLiteral("mnuResources"))->menu()->actions().contains(item));
  // Usable without a project, as the rest of the Resources menu.
  EXPECT_TRUE(item->isEnabled());
  // One OK is scripted for the one message expected after the dialog's own OK button; its text is
  // checked below.
  TScriptedPrompt prompt({TKORModalResult::OK});
  TModalAnswer answer([](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFormCreateNewTarget*>(modal)) {
      dialog->IDEdit()->setText(QStringLiteral("mine"));
      dialog->NameEdit()->setText(QStringLiteral("My SQL target"));
      dialog->BasedOnCombo()->setCurrentIndex(0);
      dialog->OkButton()->click();
      return true;
    }
    return RejectUnexpected(modal);
  });
  item->trigger();
  EXPECT_EQ(answer.Count(), 1);
  ASSERT_EQ(prompt.Messages().size(), 1);
  EXPECT_TRUE(prompt.Messages().front().startsWith(QLatin1String("New target DBMS has been added.")));
  EXPECT_TRUE(QFile::exists(target.UserFolder() + QLatin1String("mine.def")));
  QStringList captions;
  for (QAction* entry : form->ManageDataTypesMenu()->actions()) captions.append(entry->text());
  // The whole list is compared, so the new target must come before the fixture's, and a missing or
  // repeated entry fails too.
  EXPECT_EQ(captions, (QStringList{"My SQL target", QString::fromLatin1(TestSupport::TFixtureTarget::kName)}));
}

}  // namespace
