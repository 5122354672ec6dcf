#include "ScriptedPrompt.h"
#include "WidgetLook.h"
#include "shellfixture.h"

#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmGenerate.h"
#include "frmObjectBrowser.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zProject.h"
#include "zProjects.h"

#include <gmock/gmock.h>

#include <functional>

using testing::IsEmpty;

// The main window on the sample model as a user first sees it: readable
// controls, the diagram's symbols in view and the model's tables in the object
// browser. The picture is saved for a reviewer when QUINTOR_SCREENSHOT_DIR
// names a folder (tests/screenshots.sh).
TEST_F(ShellTest, TheMainWindowShowsTheSampleModelReadably) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  form->resize(1148, 836);
  ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(1148, 836); })) << "the window keeps its size";
  EXPECT_THAT(WidgetLook::Look(form.get(), "main-window"), IsEmpty());

  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  auto* view = dynamic_cast<TCVPanelView*>(canvas->Host());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(WidgetLook::ShowsSomething(view->viewport()->grab().toImage()));
  QStringList shownEntities;
  for (TCVControl* control : canvas->Controls())
    if (dynamic_cast<TCVEntityControl*>(control) && canvas->IsFullyVisible(control))
      shownEntities << control->ModelObject()->GetName();
  EXPECT_FALSE(shownEntities.isEmpty());

  // Each table shown on the diagram has its row in the browser.
  QStringList rows;
  const QAbstractItemModel* tree = form->ObjectBrowser()->ModelTree()->model();
  std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
    for (int row = 0; row < tree->rowCount(parent); ++row) {
      const QModelIndex index = tree->index(row, 0, parent);
      rows << index.data().toString();
      collect(index);
    }
  };
  collect(QModelIndex());
  for (const QString& name : shownEntities) EXPECT_TRUE(rows.contains(name)) << name.toStdString();
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();
}

// The entity dialog on a table of the sample, opened as a double click on its
// symbol opens it, and the generate dialog from the Database menu: readable,
// their pictures saved like the main window's (the README's tour shows all
// three).
TEST_F(ShellTest, TheEntityAndGenerateDialogsShowTheSampleReadably) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TKORDataDictionary& model = form->Projects().GetActiveProject()->DataDictionary();
  TKOREntity* customer = dynamic_cast<TKOREntity*>(model.FindByName(QStringLiteral("CUSTOMER")));
  ASSERT_NE(customer, nullptr);
  QStringList shown;
  TModalAnswer look([&](QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog || !dialog->isVisible()) return false;
    const QString name = qobject_cast<TFormEntity*>(dialog)     ? QStringLiteral("entity-dialog")
                         : qobject_cast<TFormGenerate*>(dialog) ? QStringLiteral("generate-dialog")
                                                                : QString();
    if (name.isEmpty()) return false;
    EXPECT_THAT(WidgetLook::Look(dialog, name), IsEmpty());
    shown << name;
    dialog->reject();
    return true;
  });
  EXPECT_FALSE(EditObjectProperties(customer, TFormEntity::Attributes));
  form->Action(QStringLiteral("mnuGenerateDatabase"))->trigger();
  EXPECT_EQ(shown, QStringList({"entity-dialog", "generate-dialog"}));
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();
}
