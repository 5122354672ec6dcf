/*
 * Drives the main window's edit and dictionary commands through their actions and checks the
 * outcome in the active project's data dictionary and in the menu. The first test copies, pastes
 * and deletes what the canvas has selected; the second registers a dialog for a kind of object and
 * watches its menu item appear. Both store the settings of a later start before they open the
 * sample model.
 */
#include "main.h"

#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "shellfixture.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zProject.h"
#include "zProjects.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

int EntityCount(TFormMain& form) {
  return form.Projects().GetActiveProject()->DataDictionary().CountOfClass<TKOREntity>();
}

TEST_F(ShellTest, EditCommandsCopyPasteAndDeleteTheDiagramsSelection) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  const int entities = EntityCount(*form);

  canvas->SelectAll();
  QList<TKORNamedObject*> selected;
  canvas->GetSelectedObjects(selected);
  // Entities are counted apart from the other selected objects, so that the result can be compared
  // with EntityCount.
  const auto shown = std::count_if(selected.begin(), selected.end(),
                                   [](TKORNamedObject* object) { return dynamic_cast<TKOREntity*>(object); });
  ASSERT_GT(shown, 0);
  form->Action(QStringLiteral("sbCopy"))->trigger();
  form->Action(QStringLiteral("mnuPaste"))->trigger();
  EXPECT_EQ(EntityCount(*form), entities + shown);

  TCVControl* entitySymbol = nullptr;
  for (TCVControl* control : canvas->Controls())
    if (!entitySymbol && dynamic_cast<TKOREntity*>(control->ModelObject())) entitySymbol = control;
  ASSERT_NE(entitySymbol, nullptr);
  canvas->SelectControl(entitySymbol);
  prompt.AddAnswer(TKORModalResult::Yes);
  form->Action(QStringLiteral("sbDelete"))->trigger();
  EXPECT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(EntityCount(*form), entities + shown - 1);
  CopyBuffer().clear();
}

TEST_F(ShellTest, TheListsOfAKindAreOfferedOnceItsDialogIsThere) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  QAction* entities = form->Action(QStringLiteral("mnuEntities"));
  ASSERT_NE(entities, nullptr);
  auto* dictionary = form->Action(QStringLiteral("mnuDictionary"))->menu();
  // Emitting the signal by hand refreshes the items without opening the menu on screen.
  Q_EMIT dictionary->aboutToShow();
  EXPECT_FALSE(entities->isVisible());
  EXPECT_TRUE(form->Action(QStringLiteral("mnuUpdateIndexes"))->isVisible());
  RegisterObjectDialog(KORObjectType::Entity, [](const TKORObjectDialogRequest&) { return false; });
  Q_EMIT dictionary->aboutToShow();
  EXPECT_TRUE(entities->isVisible());
  // The registration is not tied to this form, so an empty function takes the handler back before
  // another test runs.
  RegisterObjectDialog(KORObjectType::Entity, {});
}

}  // namespace
