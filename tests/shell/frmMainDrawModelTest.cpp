#include "frmMain.h"

#include "ScriptedPrompt.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmEntity.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "zMessagesPanel.h"
#include "frmObjectBrowser.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zDiagramInteraction.h"
#include "zAttribute.h"
#include "zAttributesSelector.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zIndex.h"
#include "zProject.h"
#include "zProjects.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>

namespace {

using Tool = TDiagramInteraction::Tool;

// The item of a menu-bar menu, as the user finds it there: none when the menu
// does not hold it.
QAction* MenuItem(TFormMain& form, const char* menuName, const char* itemName) {
  for (QAction* top : form.menuBar()->actions())
    if (top->objectName() == QLatin1String(menuName) && top->menu())
      for (QAction* item : top->menu()->actions())
        if (item->objectName() == QLatin1String(itemName)) return item;
  return nullptr;
}

void ClickToolButton(TFormMain& form, Tool tool) {
  QAction* action = form.DiagramInteraction().ToolButton(tool);
  ASSERT_NE(action, nullptr);
  auto* toolBar = form.findChild<QToolBar*>(QStringLiteral("ToolBarDrawingTools"));
  QWidget* button = toolBar ? toolBar->widgetForAction(action) : nullptr;
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(form.DiagramInteraction().CurrentTool(), tool);
}

QWidget* Viewport(TFormMain& form) {
  auto* view = form.findChild<TCVPanelView*>(QStringLiteral("DiagramView"));
  return view ? view->viewport() : nullptr;
}

// The middle of the entity's symbol in the view's pixels.
QPoint Middle(TFormMain& form, const QString& entity) {
  TKORNamedObject* object = form.Projects().GetActiveProject()->DataDictionary().FindByName(entity);
  TCVObject* symbol = object ? form.ActiveCanvas()->FindByObjectID(object->ID()) : nullptr;
  if (!symbol || !symbol->AsControl()) {
    ADD_FAILURE() << "no symbol of " << entity.toStdString();
    return {};
  }
  const TRect rect = symbol->AsControl()->GetZoomedRect();
  return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) - form.ActiveCanvas()->ScrollOffset();
}

// The relationship tool, then a press on the parent's symbol, a move and a
// release on the child's.
void DrawRelationship(TFormMain& form, Tool tool, const QString& parent, const QString& child) {
  ClickToolButton(form, tool);
  QWidget* viewport = Viewport(form);
  const QPoint start = Middle(form, parent);
  const QPoint end = Middle(form, child);
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  QTest::mouseMove(viewport, (start + end) / 2);
  QTest::mouseMove(viewport, end);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

// A right click on the node of the object browser, then a click on the item
// of the pop-up menu that opens; false when the menu did not offer it.
bool PickFromBrowserPopup(TFormMain& form, TKORNamedObject* object, const char* itemName) {
  TFormObjectBrowser* browser = form.ObjectBrowser();
  TBrowserTreeView* tree = browser->ModelTree();
  const QModelIndex index = browser->ModelTreeModel().IndexOf(browser->FindNodeByObject(object));
  if (!index.isValid()) return false;
  tree->scrollTo(index);
  const QPoint at = tree->visualRect(index).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  bool picked = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer.stop();
    QAction* item = menu->findChild<QAction*>(QLatin1String(itemName));
    if (item && item->isVisible()) {
      picked = true;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
      menu->close();
    }
  });
  timer.start(10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &event);
  return picked;
}

QString ReadFixture(const QString& name) {
  QFile file(QStringLiteral(QUINTOR_TEST_DATA "/") + name);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << name.toStdString();
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

// A model made the way a user makes one, through the window alone: a new
// project, three entities drawn, a column added in the object browser and
// named and indexed in the entity dialog, two relationships connected, the
// check, Save as, a close and the file opened again. What was read back is the
// expected model text.
TEST_F(ShellTest, AModelDrawnInTheWindowIsSavedAndReadBackWhole) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start();
  form->resize(1200, 800);
  ASSERT_EQ(form->Projects().Count(), 0);

  {
    TModalAnswer chooseTarget([](QWidget* modal) {
      if (modal->objectName() != QLatin1String("FormSelectTarget")) return false;
      auto* list = modal->findChild<QListWidget*>(QStringLiteral("lbTargets"));
      QListWidgetItem* item = list->findItems(QStringLiteral("MySQL 5"), Qt::MatchExactly).value(0);
      if (!item) return false;
      list->scrollToItem(item);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
      QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("bOK")), Qt::LeftButton);
      return true;
    });
    QAction* newProject = MenuItem(*form, "mnuFile", "mnuNewProject");
    ASSERT_NE(newProject, nullptr);
    newProject->trigger();
    EXPECT_EQ(chooseTarget.Count(), 1);
  }
  TKORProject* project = form->Projects().GetActiveProject();
  ASSERT_NE(project, nullptr);
  ASSERT_EQ(project->DataDictionary().GetTargetDBMS(), QStringLiteral("mysql5"));
  QWidget* viewport = Viewport(*form);
  ASSERT_NE(viewport, nullptr);

  {
    // Each new entity opens its dialog, which the user confirms as it is.
    TModalAnswer confirm = ConfirmEntityDialogs();
    for (const QPoint at : {QPoint(40, 40), QPoint(340, 40), QPoint(340, 260)}) {
      ClickToolButton(*form, Tool::Entity);
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(confirm.Count(), 3);
  }
  QList<TKOREntity*> entities;
  project->DataDictionary().GetEntities(entities);
  ASSERT_EQ(entities.size(), 3);
  QStringList names;
  for (const TKOREntity* entity : entities) names.append(entity->GetName());

  // The new column opens in the entity dialog with its name cell ready: the
  // user names it, adds an index on it and confirms.
  {
    bool driven = false;
    TModalAnswer entityDialog([&](QWidget* modal) {
      auto* dialog = qobject_cast<TFormEntity*>(modal);
      // The clicks below run the event loop, and with it this answer again.
      if (!dialog || driven) return false;
      driven = true;
      TKORGrid* columns = dialog->AttributeGrid();
      QApplication::setActiveWindow(dialog);
      EXPECT_TRUE(WaitUntil([&] { return columns->IsEditing(); }));
      QLineEdit* name = nullptr;
      for (QLineEdit* editor : columns->View()->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) name = editor;
      if (!name) {
        ADD_FAILURE() << "no name cell open";
        dialog->reject();
        return true;
      }
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("CustomerNo"));
      QTest::keyClick(name, Qt::Key_Tab);
      QTabBar* tabs = dialog->PageControl()->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormEntity::Indexes).center());
      QTest::mouseClick(dialog->IndexGrid()->Button(GridButton::Add), Qt::LeftButton);
      TKORAttributesSelector* selector = dialog->IndexSelector();
      QListWidget* available = selector->AvailableList();
      QListWidgetItem* column = available->findItems(QStringLiteral("CustomerNo"), Qt::MatchExactly).value(0);
      EXPECT_NE(column, nullptr);
      if (column) QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, available->visualItemRect(column).center());
      QTest::mouseClick(selector->ToChosenButton(), Qt::LeftButton);
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
      return true;
    });
    ASSERT_TRUE(PickFromBrowserPopup(*form, entities[0], "putvNewAttribute"));
    EXPECT_TRUE(WaitUntil([&] { return entityDialog.Count() == 1 && !QApplication::activeModalWidget(); }));
  }
  ASSERT_EQ(entities[0]->Attributes().Count(), 1);
  EXPECT_EQ(entities[0]->GetAttribute(0)->GetName(), QStringLiteral("CustomerNo"));
  ASSERT_EQ(entities[0]->Indexes().Count(), 1);
  EXPECT_EQ(entities[0]->GetIndex(0)->AttributeIDs(), QStringList{QString::number(entities[0]->GetAttribute(0)->ID())});

  DrawRelationship(*form, Tool::IdentifyingRelationship, names[0], names[1]);
  DrawRelationship(*form, Tool::NonIdentifyingRelationship, names[1], names[2]);

  {
    int errors = -1;
    int warnings = -1;
    TModalAnswer checkResult([&](QWidget* modal) {
      auto* check = qobject_cast<TFormModelCheck*>(modal);
      if (!check) return false;
      errors = check->Errors();
      warnings = check->Warnings();
      check->accept();
      return true;
    });
    QAction* checkModel = MenuItem(*form, "mnuDatabase", "mnuCheckModel");
    ASSERT_NE(checkModel, nullptr);
    checkModel->trigger();
    // The window shows the check's progress too; on a slow build the answer
    // may also catch it then. The last answer is the result's.
    EXPECT_GE(checkResult.Count(), 1);
    // Keyless entities and relationships are warned about, each warning in
    // the messages window.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(warnings, 7);
    EXPECT_EQ(form->MessagesWindow()->Panel()->Count(), warnings);
  }

  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("drawn.qtr"));
  {
    TModalAnswer saveAs = AnswerFileDialog(QStringLiteral("SaveProjectDialog"), saved);
    MenuItem(*form, "mnuFile", "mnuSaveProjectAs")->trigger();
    EXPECT_EQ(saveAs.Count(), 1);
  }
  ASSERT_TRUE(QFile::exists(saved));
  const QString drawn = project->DataDictionary().SaveToXML();

  MenuItem(*form, "mnuFile", "mnuCloseProject")->trigger();
  EXPECT_EQ(form->Projects().Count(), 0);
  {
    TModalAnswer open = AnswerFileDialog(QStringLiteral("OpenProjectDialog"), saved);
    MenuItem(*form, "mnuFile", "mnuOpenProject")->trigger();
    EXPECT_EQ(open.Count(), 1);
  }
  TKORProject* reopened = form->Projects().GetActiveProject();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->FileName(), saved);
  const QString read = reopened->DataDictionary().SaveToXML();
  EXPECT_EQ(read, drawn);
  EXPECT_EQ(read, ReadFixture(QStringLiteral("drawnmodel.xml")));
  // Every symbol and line came back on the diagram the window shows, and each
  // entity in the object browser's tree.
  ASSERT_NE(form->ActiveCanvas(), nullptr);
  EXPECT_EQ(form->ActiveCanvas()->Controls().size(), 3);
  EXPECT_EQ(form->ActiveCanvas()->Connectors().size(), 2);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    TKORNamedObject* entity = reopened->DataDictionary().FindByName(name);
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(form->ObjectBrowser()->FindNodeByObject(entity), nullptr);
  }
  EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'\n').toStdString();
}

}  // namespace
