// Imports through the main window's File, Import menu, with the window's own
// hooks in place: what the window shows afterwards.

#include "ScriptedPrompt.h"
#include "cvDiagramCanvas.h"
#include "frmImportSQLFile.h"
#include "shellfixture.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zLabeledPickers.h"
#include "zProject.h"
#include "zProjects.h"

#include <QMenu>

namespace {

// The item of that text anywhere under the menu.
QAction* MenuItem(QMenu* menu, const QString& text) {
  // Sent before the items are read, so that a menu which fills or updates itself on showing is in
  // the state a user would see. The recursion does the same for each sub-menu it enters.
  Q_EMIT menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    // The mnemonic marker is taken out first, so an item written as "&Import" is found as
    // "Import". The search goes depth first and returns the first match, or null if there is none.
    if (action->text().remove(u'&') == text) return action;
    if (action->menu())
      if (QAction* found = MenuItem(action->menu(), text)) return found;
  }
  return nullptr;
}

TEST_F(ShellTest, AScriptImportedOntoANewSubdiagramIsShownThere) {
  auto form = StartWithSample();
  TKORProject* project = form->Projects().GetActiveProject();
  ASSERT_NE(project, nullptr);
  TKORDiagram* main = project->GetActiveDiagramControl();
  ASSERT_NE(main, nullptr);
  // Taken before the import; it serves as the expected growth and as the index of the new diagram.
  // With 2 diagrams before, there must be 3 after, and the new one is item 2.
  const int diagrams = project->Diagrams().Count();

  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("import.sql"));
  TestSupport::WriteBytes(script, "CREATE TABLE IMPORTED_A (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n"
                                  "CREATE TABLE IMPORTED_B (ID INTEGER NOT NULL, A_ID INTEGER, PRIMARY KEY (ID),\n"
                                  "  FOREIGN KEY (A_ID) REFERENCES IMPORTED_A (ID));\n");
  // Into the open project; the log is not viewed.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
  int dialogs = 0;
  TModalAnswer user([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFormImportSQLFile*>(modal);
    // A dialog that is not yet visible is declined, so that the mouse click below reaches a button
    // that is on screen.
    if (!dialog || !dialog->isVisible()) return false;
    ++dialogs;
    dialog->FileEdit()->setText(script);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    return true;
  });
  QAction* item = MenuItem(form->Action(QStringLiteral("mnuDatabaseImport"))->menu(),
                           QStringLiteral("Import Oracle 9i SQL file..."));
  ASSERT_NE(item, nullptr);
  item->trigger();

  EXPECT_EQ(dialogs, 1);
  // Both answers must have been asked for; one left over would mean that a question did not come
  // up.
  EXPECT_TRUE(prompt.ScriptUsedUp()) << prompt.Messages().join(u'\n').toStdString();
  ASSERT_EQ(project->Diagrams().Count(), diagrams + 1);
  TKORDiagram* added = project->Diagrams().GetItem(diagrams);
  EXPECT_EQ(project->GetActiveDiagramControl(), added);
  // On screen: the window's canvas is the new diagram's, with the tables on it.
  auto* canvas = dynamic_cast<TCVDiagramCanvas*>(added->Canvas());
  ASSERT_NE(canvas, nullptr);
  // Compares addresses: the window must show the very panel that belongs to the new diagram, and
  // not that of the main diagram.
  EXPECT_EQ(form->ActiveCanvas(), &canvas->Panel());
  EXPECT_NE(form->ActiveCanvas(), &dynamic_cast<TCVDiagramCanvas*>(main->Canvas())->Panel());
  for (const char* name : {"IMPORTED_A", "IMPORTED_B"}) {
    SCOPED_TRACE(name);
    auto* entity = dynamic_cast<TKOREntity*>(project->DataDictionary().FindByName(QLatin1String(name)));
    ASSERT_NE(entity, nullptr);
    // Being in the dictionary is not enough: each table also needs a symbol on the new diagram.
    EXPECT_NE(canvas->SymbolOf(entity), nullptr);
  }
}

}  // namespace
