#include "main.h"

#include "ScriptedPrompt.h"
#include "cvPanel.h"
#include "frmObjectBrowser.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zProjects.h"

#include <QAction>
#include <QTest>

namespace {

TBrowserNode* Child(TBrowserNode* node, const QString& text) {
  for (const auto& child : node->children)
    if (child->text == text) return child.get();
  return nullptr;
}

// The browser follows the opened project, and clicking an entity's node picks
// its symbol on the diagram the window shows.
TEST_F(ShellTest, ObjectBrowserFollowsTheProjectAndFindsObjectsOnTheDiagram) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TFormObjectBrowser* browser = form->ObjectBrowser();
  ASSERT_TRUE(browser->isVisible());
  TBrowserNode* entities = Child(browser->ModelTreeModel().Top(), QStringLiteral("Entities"));
  ASSERT_NE(entities, nullptr);
  TBrowserNode* customer = Child(entities, QStringLiteral("CUSTOMER"));
  ASSERT_NE(customer, nullptr);

  TBrowserTreeView* tree = browser->ModelTree();
  tree->expandAll();
  const auto click = [&](const TBrowserNode* node) {
    const QModelIndex index = browser->ModelTreeModel().IndexOf(node);
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  };
  const TBrowserNode* license = Child(entities, QStringLiteral("LICENSE"));
  ASSERT_NE(license, nullptr);
  // The project opens on its main diagram; the sub-diagram shows LICENSE but
  // not CUSTOMER.
  TKORDiagrams& diagrams = form->Projects().GetActiveProject()->Diagrams();
  for (int i = 0; i < diagrams.Count(); ++i)
    if (diagrams.GetItem(i) != diagrams.GetMainDiagram()) diagrams.SetActiveDiagram(diagrams.GetItem(i));
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  TCVObject* symbol = canvas->FindByObjectID(license->object->ID());
  ASSERT_NE(symbol, nullptr);
  click(license);
  EXPECT_EQ(canvas->Selection().GetControlCount(), 1);
  EXPECT_TRUE(canvas->Selection().Contains(symbol));
  // An object the diagram does not show leaves nothing selected.
  ASSERT_EQ(canvas->FindByObjectID(customer->object->ID()), nullptr);
  click(customer);
  EXPECT_EQ(canvas->Selection().GetControlCount(), 0);

  // A rename in the model reaches the tree through the project's events.
  customer->object->SetName(QStringLiteral("CLIENT"));
  EXPECT_NE(Child(entities, QStringLiteral("CLIENT")), nullptr);

  QAction* item = form->Action(QStringLiteral("mnuObjectBrowser"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(browser->isVisible());
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(Options().objectBrowser);
  item->trigger();
  EXPECT_TRUE(browser->isVisible());
}

}  // namespace
