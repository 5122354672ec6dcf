/*
 * Drives the main window through its own actions and checks the model, the diagram and the side
 * windows afterwards. The tests start the window on the sample model, take counts, positions or
 * lists as a baseline, run a command and compare what they find with that baseline, so they do not
 * depend on how large the sample is. The copy and duplicate buffers and the dialog registrations
 * are reached through free functions, not through the window, so a test that fills or changes them
 * cleans up after itself.
 */
#include "frmMain.h"

#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "shellfixture.h"
#include "zApplication.h"
#include "zObjectDialogKinds.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationshipBase.h"
#include "frmMessageList.h"
#include "zMessagesBox.h"
#include "zMessagesPanel.h"
#include "frmObjectBrowser.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QSet>

#include <algorithm>

namespace {

// Counts the entities of the active project's dictionary, not the symbols on a diagram, so a
// change in the result proves that the model itself changed. The project is looked up again on
// each call.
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
  // The selection can hold objects other than entities, so the cast picks out the entities.
  // Entities the active diagram does not show are not in it: with 5 in the model and 3 shown, the
  // paste gives 8 and the deletion then leaves 7.
  const auto shown = std::count_if(selected.begin(), selected.end(),
                                   [](TKORNamedObject* object) { return dynamic_cast<TKOREntity*>(object); });
  // With no entity selected, the count after the paste would match even if nothing had been
  // pasted.
  ASSERT_GT(shown, 0);
  form->Action(QStringLiteral("sbCopy"))->trigger();
  form->Action(QStringLiteral("mnuPaste"))->trigger();
  EXPECT_EQ(EntityCount(*form), entities + shown);

  TCVControl* entitySymbol = nullptr;
  // The null check keeps the first match, since the loop runs on to the end. It may be an original
  // or a pasted copy; the count drops by one either way.
  for (TCVControl* control : canvas->Controls())
    if (!entitySymbol && dynamic_cast<TKOREntity*>(control->ModelObject())) entitySymbol = control;
  ASSERT_NE(entitySymbol, nullptr);
  canvas->SelectControl(entitySymbol);
  // Queued before the trigger, because the question is asked while the delete command runs.
  prompt.AddAnswer(TKORModalResult::Yes);
  form->Action(QStringLiteral("sbDelete"))->trigger();
  EXPECT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(EntityCount(*form), entities + shown - 1);
  CopyBuffer().clear();
}

// Duplicate: the copies do not hide under their originals, and the object
// browser shows the names the copied relationships have after the copy.
TEST_F(ShellTest, DuplicatedCopiesStandApartAndTheBrowserShowsTheirNames) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  QSet<std::pair<int, int>> places;
  for (const TCVControl* control : canvas->Controls()) places.insert({control->Left(), control->Top()});
  // A list of its own, taken before the command, so it still tells the originals from the copies
  // once the canvas has gained controls.
  const QList<TCVControl*> originals = canvas->Controls();
  canvas->SelectAll();
  form->Action(QStringLiteral("mnuDuplicate"))->trigger();
  ASSERT_GT(canvas->Controls().size(), originals.size());
  int copies = 0;
  for (const TCVControl* control : canvas->Controls()) {
    if (originals.contains(control)) continue;
    ++copies;
    // Fails only for a copy with exactly the left and top of an original: with an original at (10,
    // 10), a copy at (10, 10) fails and one at (11, 10) passes.
    EXPECT_FALSE(places.contains({control->Left(), control->Top()})) << control->ModelObject()->GetName().toStdString();
    EXPECT_TRUE(canvas->Selection().Contains(control)) << "the copies end selected";
  }
  EXPECT_EQ(copies, originals.size());

  QStringList inModel;
  QList<TKORRelationshipBase*> relationships;
  form->Projects().GetActiveProject()->DataDictionary().GetRelationships(relationships);
  for (const TKORRelationshipBase* relationship : relationships) inModel.append(relationship->GetName());
  QStringList inTree;
  for (const auto& root : form->ObjectBrowser()->ModelTreeModel().Top()->children)
    if (root->text == QLatin1String("Relationships"))
      for (const auto& node : root->children) inTree.append(node->text);
  // Sorted because the tree and the dictionary may list in different orders. As lists rather than
  // sets they also differ when a name occurs a different number of times.
  inModel.sort();
  inTree.sort();
  EXPECT_EQ(inTree, inModel);
  DuplicateBuffer().clear();
}

// Search lists each hit once; a double click on a hit, or "View object",
// picks the object on the diagram and opens its dialog.
TEST_F(ShellTest, SearchHitsAreListedOnceAndLeadToTheirObject) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TKORMessagesPanel* messages = form->MessagesWindow()->Panel();
  messages->Clear();
  {
    // Has to exist before the trigger, as the search dialog is modal and is answered while the
    // command runs. Other modal widgets are declined with false.
    TModalAnswer search([](QWidget* modal) {
      if (modal->objectName() != QLatin1String("FormSearch")) return false;
      modal->findChild<QLineEdit*>(QStringLiteral("eText"))->setText(QStringLiteral("CUSTOMER"));
      static_cast<QDialog*>(modal)->accept();
      return true;
    });
    form->Action(QStringLiteral("mnuSearch"))->trigger();
    EXPECT_EQ(search.Count(), 1);
  }
  ASSERT_GT(messages->Count(), 0);
  QStringList rows;
  for (int row = 0; row < messages->Count(); ++row)
    rows.append(messages->Messages()->index(row, 0).data().toString());
  // Removing duplicates keeps the first of equal texts in order, so A, B, A becomes A, B and the
  // comparison fails, while a list without repeats stays equal.
  QStringList once = rows;
  once.removeDuplicates();
  EXPECT_EQ(rows, once);

  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  const TKOREntity* customer = dictionary.FindEntity(QStringLiteral("CUSTOMER"));
  ASSERT_NE(customer, nullptr);
  int hit = -1;
  for (int row = 0; row < messages->Count() && hit < 0; ++row)
    if (messages->MessageObject(row, &dictionary) == customer) hit = row;
  ASSERT_GE(hit, 0);
  QList<TKORNamedObject*> opened;
  RegisterObjectDialog(KORObjectType::Entity, [&opened](const TKORObjectDialogRequest& request) {
    opened.append(request.object);
    return false;
  });
  // The registered handler refers to the local list of opened objects. Declared after that list,
  // this guard is destroyed before it, also when an ASSERT leaves the test early, so no handler is
  // left with a dangling reference.
  struct TUnregister {
    ~TUnregister() { RegisterObjectDialog(KORObjectType::Entity, {}); }
  } unregister;
  TCVPanel* canvas = form->ActiveCanvas();
  canvas->Selection().Clear();
  TKORMessagesBox* list = messages->ListBox();
  const QModelIndex index = messages->Messages()->index(hit, 0);
  // The row must be scrolled into view first, or its rectangle could lie outside the viewport and
  // the clicks would miss it.
  list->scrollTo(index);
  const QPoint at = list->visualRect(index).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(canvas->Selection().Objects().size(), 1);
  EXPECT_EQ(canvas->Selection().Objects().first()->ModelObject(), customer);
  EXPECT_EQ(opened, QList<TKORNamedObject*>{const_cast<TKOREntity*>(customer)});

  QAction* view = form->MessagesWindow()->PopupMenu()->findChild<QAction*>(QStringLiteral("popupViewObject"));
  ASSERT_NE(view, nullptr);
  view->trigger();
  EXPECT_EQ(opened.size(), 2);
}

TEST_F(ShellTest, TheListsOfAKindAreOfferedOnceItsDialogIsThere) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  QAction* entities = form->Action(QStringLiteral("mnuEntities"));
  QAction* relationships = form->Action(QStringLiteral("mnuRelationships"));
  ASSERT_NE(entities, nullptr);
  ASSERT_NE(relationships, nullptr);
  auto* dictionary = form->Action(QStringLiteral("mnuDictionary"))->menu();
  // Emitted by hand because the menu never really opens here; its items are brought up to date on
  // this signal, which is why it is sent again after the registration changes.
  Q_EMIT dictionary->aboutToShow();
  EXPECT_TRUE(entities->isVisible()) << "the window registers the entity dialog";
  EXPECT_TRUE(relationships->isVisible()) << "and the relationship dialog";
  EXPECT_TRUE(form->Action(QStringLiteral("mnuUpdateIndexes"))->isVisible());
  RegisterObjectDialog(KORObjectType::Relationship, {});
  Q_EMIT dictionary->aboutToShow();
  EXPECT_FALSE(relationships->isVisible()) << "a kind without its dialog offers no list";
  // Puts the relationship dialog back, since the registration is not tied to this window and would
  // otherwise stay empty for later tests.
  RegisterObjectDialogKinds();
}

}  // namespace
