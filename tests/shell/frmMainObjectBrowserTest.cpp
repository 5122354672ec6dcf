#include "frmMain.h"

#include "ScriptedPrompt.h"
#include "cvPanel.h"
#include "frmObjectBrowser.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zAttribute.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zProject.h"
#include "zProjects.h"

#include <QAction>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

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

// Columns added in the entity dialog get nodes in the tree at once; Cancel
// frees them, and the tree lets go of them first: no node is left that shows
// a freed column.
TEST_F(ShellTest, ACancelledEntityDialogLeavesNoNodeOfAFreedColumn) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TFormObjectBrowser* browser = form->ObjectBrowser();
  // An entity without columns: nothing read back on Cancel refreshes its folder.
  TKORProject* project = form->Projects().GetActiveProject();
  auto* customer = static_cast<TKOREntity*>(project->AddObjectToDiagram(
      KORObjectType::Entity, project->Diagrams().GetMainDiagram(), 10, 10, 0, 0));
  TBrowserNode* customerNode = browser->FindNodeByObject(customer);
  ASSERT_NE(customerNode, nullptr);
  TBrowserNode* folder = Child(customerNode, QStringLiteral("Attributes"));
  ASSERT_NE(folder, nullptr);
  const int columns = customer->Attributes().Count();

  int nodesWhileOpen = -1;
  TModalAnswer addThenCancel([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFormEntity*>(modal);
    if (!dialog || nodesWhileOpen >= 0) return false;
    nodesWhileOpen = 0;
    QTabBar* tabs = dialog->PageControl()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormEntity::Attributes).center());
    for (int i = 0; i < 2; ++i) QTest::mouseClick(dialog->AttributeGrid()->Button(GridButton::Add), Qt::LeftButton);
    nodesWhileOpen = static_cast<int>(folder->children.size());
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    return true;
  });
  const QModelIndex index = browser->ModelTreeModel().IndexOf(customerNode);
  browser->ModelTree()->scrollTo(index);
  const QPoint at = browser->ModelTree()->visualRect(index).center();
  QTest::mouseClick(browser->ModelTree()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(browser->ModelTree()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(WaitUntil([&] { return addThenCancel.Count() == 1 && !QApplication::activeModalWidget(); }));

  EXPECT_EQ(nodesWhileOpen, columns + 2);
  ASSERT_EQ(customer->Attributes().Count(), columns);
  folder = Child(customerNode, QStringLiteral("Attributes"));
  ASSERT_NE(folder, nullptr);
  QSet<const TKORNamedObject*> alive;
  for (const TKORNamedObject* column : customer->Attributes()) alive.insert(column);
  ASSERT_EQ(static_cast<int>(folder->children.size()), columns);
  for (const auto& node : folder->children) EXPECT_TRUE(alive.contains(node->object)) << node->text.toStdString();
  EXPECT_TRUE(prompt.Messages().isEmpty());
}

}  // namespace
