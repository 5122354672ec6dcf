// Every item the main window offers, on the sample model: the menus, the tool
// bars and the pop-up menus of the diagram, the object browser and the
// messages window. Each item shown does something (a command is connected to
// it, or it opens a sub-menu), and every item is shown somewhere: in its menu,
// or in its pop-up menu for one of the symbols or tree nodes the sample has.

#include "ScriptedPrompt.h"
#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvObject.h"
#include "cvPanel.h"
#include "frmMessageList.h"
#include "frmObjectBrowser.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagramInteraction.h"
#include "zProject.h"
#include "zProjects.h"

#include <QMenuBar>
#include <QMetaMethod>
#include <QSet>
#include <QToolBar>
#include <QTreeView>
#include <QWidgetAction>

#include <functional>

namespace {

// QObject::isSignalConnected is protected; a member pointer named through a
// class that makes it public reaches it without a cast.
struct TSignalPeek : QObject {
  using QObject::isSignalConnected;
};

bool DoesSomething(const QAction* action) {
  if (action->menu() || qobject_cast<const QWidgetAction*>(action)) return true;
  const auto connected = &TSignalPeek::isSignalConnected;
  return (action->*connected)(QMetaMethod::fromSignal(&QAction::triggered)) ||
         (action->*connected)(QMetaMethod::fromSignal(&QAction::toggled));
}

QString Describe(const QAction* action) {
  return action->objectName() + QStringLiteral(" \"") + action->text().remove(u'&') + u'"';
}

// The leaf items of the menu and its sub-menus, each menu prepared as it is
// before it shows.
void CollectItems(QMenu* menu, QList<QAction*>& items) {
  Q_EMIT menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    items.append(action);
    if (action->menu()) CollectItems(action->menu(), items);
  }
}

TEST_F(ShellTest, EveryItemOfTheWindowIsOfferedAndDoesSomething) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  ASSERT_NE(form->ActiveCanvas(), nullptr);
  QList<QAction*> items;
  for (QAction* top : form->menuBar()->actions())
    if (top->menu()) CollectItems(top->menu(), items);
  for (QToolBar* toolBar : form->ToolBars())
    for (QAction* action : toolBar->actions())
      if (!action->isSeparator()) items.append(action);

  QStringList inert;
  QStringList hidden;
  for (QAction* action : std::as_const(items)) {
    if (!action->isVisible())
      hidden << Describe(action);
    else if (!DoesSomething(action))
      inert << Describe(action);
  }
  EXPECT_TRUE(inert.isEmpty()) << inert.join(u'\n').toStdString();
  // Hidden by the sample's target only: it has no sequences.
  const TKORDatabaseSettings& settings =
      form->Projects().GetActiveProject()->DataDictionary().DatabaseSettings();
  QStringList expectedHidden;
  if (!settings.enablesequences) expectedHidden << QStringLiteral("mnuViewSequences \"Sequences...\"");
  if (!settings.enableprocedures) expectedHidden << QStringLiteral("mnuViewProcedures \"Procedures...\"");
  if (!settings.enableviews) expectedHidden << QStringLiteral("mnuViewViews \"Views...\"");
  for (QString& name : hidden)
    if (name.startsWith(QStringLiteral("mnuViewSequences"))) name = QStringLiteral("mnuViewSequences \"Sequences...\"");
  EXPECT_EQ(hidden, expectedHidden);

  // The pop-up menus: each item shown for some symbol or node of the sample.
  struct TPopup {
    QMenu* menu;
    std::function<void(const std::function<void()>& seen)> prepare;
  };
  TDiagramInteraction* interaction = form->findChild<TDiagramInteraction*>();
  ASSERT_NE(interaction, nullptr);
  TFormObjectBrowser* browser = form->ObjectBrowser();
  const QList<TPopup> popups = {
      {interaction->PopupMenu(),
       [&](const std::function<void()>& seen) {
         QList<TCVObject*> symbols;
         for (TCVControl* control : form->ActiveCanvas()->Controls()) symbols.append(control);
         for (TCVConnectorBase* connector : form->ActiveCanvas()->Connectors()) symbols.append(connector);
         for (TCVObject* symbol : std::as_const(symbols)) {
           interaction->ShowObjectPopup(symbol);
           seen();
           interaction->PopupMenu()->close();
         }
       }},
      {interaction->DiagramPopupMenu(),
       [&](const std::function<void()>& seen) {
         interaction->ShowObjectPopup(nullptr);
         seen();
         interaction->DiagramPopupMenu()->close();
       }},
      {browser->TreePopup(),
       [&](const std::function<void()>& seen) {
         const QAbstractItemModel* tree = browser->ModelTree()->model();
         std::function<void(const QModelIndex&)> each = [&](const QModelIndex& parent) {
           for (int row = 0; row < tree->rowCount(parent); ++row) {
             const QModelIndex index = tree->index(row, 0, parent);
             browser->ModelTree()->setCurrentIndex(index);
             browser->PrepareTreePopup();
             seen();
             each(index);
           }
         };
         each(QModelIndex());
       }},
      {form->findChild<TFormMessageList*>()->PopupMenu(), [](const std::function<void()>& seen) { seen(); }},
  };
  for (const TPopup& popup : popups) {
    SCOPED_TRACE(popup.menu->objectName().toStdString());
    QList<QAction*> popupItems;
    CollectItems(popup.menu, popupItems);
    QSet<QAction*> shown;
    popup.prepare([&] {
      for (QAction* action : std::as_const(popupItems))
        if (action->isVisible()) shown.insert(action);
    });
    QStringList neverShown;
    QStringList popupInert;
    for (QAction* action : std::as_const(popupItems)) {
      if (!shown.contains(action))
        neverShown << Describe(action);
      else if (!DoesSomething(action))
        popupInert << Describe(action);
    }
    EXPECT_TRUE(popupInert.isEmpty()) << popupInert.join(u'\n').toStdString();
    // Items for what the sample does not have: a group box, a symbol sized by hand.
    neverShown.removeAll(QStringLiteral("puAlignmentGroupbox \"Alignment\""));
    neverShown.removeAll(QStringLiteral("puRecalculateSize \"Recalculate size\""));
    EXPECT_TRUE(neverShown.isEmpty()) << neverShown.join(u'\n').toStdString();
  }
  EXPECT_TRUE(form->close());
}

}  // namespace
