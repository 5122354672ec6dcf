/*
 * Runs the diagram commands and checks what they do to the project, to the panels and to the
 * application host. Several commands take no diagram or project and work on the active one, so the
 * tests first set up the selection, the active diagram or the host's hooks. Dialogs and questions
 * are answered by a registered handler, a scripted prompt or a modal answer, which must be in
 * place before the command is called. The custom colour tests at the end need no project but share
 * state with the whole process, and so have a fixture of their own.
 */
#include "zDiagramCommands.h"

#include "ModalAnswer.h"
#include "cvConnectorBase.h"
#include "cvEntity.h"
#include "diagramsfixture.h"
#include "zRegistry.h"
#include "zVersions.h"

#include <QAction>
#include <QColorDialog>
#include <QWidget>

namespace {

using DiagramCommandsTest = DiagramsTest;

// The new diagram already exists and is active while its dialog is open. Cancel has to undo both:
// the count returns to its old value, the command gives null and the main diagram is active again.
TEST_F(DiagramCommandsTest, ANewSubDiagramIsKeptOnlyWhenItsDialogClosesWithOK) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QList<TKORDiagram*> shown;
    // The handler refers to locals of this round. The next round registers a new one for the same
    // type, and TearDown replaces the last with an empty one.
    RegisterObjectDialog(KORObjectType::Diagram, [&](const TKORObjectDialogRequest& request) {
      shown.append(request.diagram);
      EXPECT_EQ(request.page, 0);
      EXPECT_EQ(project->GetActiveDiagramControl(), request.diagram);
      return ok;
    });
    const int before = project->Diagrams().Count();
    TKORDiagram* made = NewSubDiagram();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(project->Diagrams().Count(), before + (ok ? 1 : 0));
    EXPECT_EQ(made, ok ? shown.front() : nullptr);
    EXPECT_EQ(project->GetActiveDiagramControl(), ok ? made : main);
  }
}

// The corner is the smallest left and the smallest top of the selected symbols, which may come
// from different ones. Here they are 300 from Customer and 250 from Order, so everything shifts by
// 10 - 300 = -290 and 10 - 250 = -240. Customer goes from (300, 400) to (10, 160) and Order from
// (600, 250) to (310, 10).
TEST_F(DiagramCommandsTest, ANewDiagramFromTheSelectionMovesItsTopLeftSymbolTo10And10) {
  TKOREntity* customer = AddEntity(QStringLiteral("Customer"), 300, 400);
  TKOREntity* order = AddEntity(QStringLiteral("Order"), 600, 250);
  // Lies further up and left than the selected two. If it were counted, the shift would be -10 in
  // both directions and the positions below would not fit.
  TKOREntity* left = AddEntity(QStringLiteral("Unselected"), 20, 20);
  Relate(*customer, *order);
  TCVPanel& source = PanelOf(main);
  source.SelectControl(SymbolOn(main, customer));
  source.Selection().Add(SymbolOn(main, order));
  const QList<TCVPoint> sourcePoints = source.Connectors().front()->Points();

  TKORDiagram* made = NewDiagramFromSelection();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(project->GetActiveDiagramControl(), made);
  TCVPanel& panel = PanelOf(made);
  EXPECT_EQ(panel.Selection().Count(), 0);
  EXPECT_FALSE(made->HasObject(left->ID()));
  ASSERT_EQ(panel.Controls().size(), 2);
  EXPECT_EQ(SymbolOn(made, customer)->Left(), 10);
  EXPECT_EQ(SymbolOn(made, customer)->Top(), 160);
  EXPECT_EQ(SymbolOn(made, order)->Left(), 310);
  EXPECT_EQ(SymbolOn(made, order)->Top(), 10);
  // The connector came along and its bends moved by (-290, -240) with the symbols.
  ASSERT_EQ(panel.Connectors().size(), 1);
  const QList<TCVPoint> points = panel.Connectors().front()->Points();
  // The sizes must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(points.size(), sourcePoints.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, sourcePoints[i].x - 290);
    EXPECT_EQ(points[i].y, sourcePoints[i].y - 240);
  }
  // The source diagram is as it was.
  EXPECT_EQ(SymbolOn(main, customer)->Left(), 300);
}

// The pile is counted at one exact position. Four entities at (10, 10) and one at (10, 11) make
// five on the diagram but only four in one place, which is not enough; the next one at (10, 10) is
// the fifth there.
TEST_F(DiagramCommandsTest, AProjectNeedsALayoutWhenMoreThanFourEntitiesPileUpOnItsOnlyDiagram) {
  EXPECT_FALSE(NeedsAutoLayout(nullptr));
  for (int i = 0; i < 4; ++i) AddEntity(QStringLiteral("T%1").arg(i), 10, 10);
  AddEntity(QStringLiteral("Elsewhere"), 10, 11);
  EXPECT_FALSE(NeedsAutoLayout(project));
  AddEntity(QStringLiteral("Fifth"), 10, 10);
  EXPECT_TRUE(NeedsAutoLayout(project));
  // The pile is still there, but an empty second diagram is enough to make the answer false.
  project->Diagrams().NewDiagram();
  EXPECT_FALSE(NeedsAutoLayout(project));
}

TEST_F(DiagramCommandsTest, AutoLayoutAsksFirstAndNoLeavesTheSymbolsWhereTheyAre) {
  for (int i = 0; i < 6; ++i) AddEntity(QStringLiteral("T%1").arg(i), 10, 10);
  {
    // The block ends this prompt before the next one with the other answer is created.
    TScriptedPrompt prompt({TKORModalResult::No});
    EXPECT_FALSE(AutoLayout(true));
    ASSERT_EQ(prompt.Asked().size(), 1);
    EXPECT_EQ(prompt.Asked().front().message,
              QStringLiteral("The auto-layout function automatically rearranges symbols in the active diagram. You "
                             "cannot \"undo\" an auto-layout. The symbols are arranged in horizontal rows from left to "
                             "right. Continue?"));
    // Serves as the probe for unmoved symbols: all six must still be piled up, as more than four
    // in one place are needed for true.
    EXPECT_TRUE(NeedsAutoLayout(project));
  }
  TScriptedPrompt prompt({TKORModalResult::Yes});
  EXPECT_TRUE(AutoLayout(true));
  EXPECT_FALSE(NeedsAutoLayout(project));
}

TEST_F(DiagramCommandsTest, DisplaySettersStoreTheValueAndEverySymbolDrawsByIt) {
  TKOREntity* customer = AddEntity(QStringLiteral("Customer"), 20, 20);
  Relate(*customer, *AddEntity(QStringLiteral("Order"), 300, 20));
  auto* symbol = static_cast<TCVEntityControl*>(SymbolOn(main, customer));
  SetDisplayLevel(main, 2);
  SetVisibleAttributes(main, 3);
  SetNotation(main, 1);
  SetCaptionStyle(main, 2);
  EXPECT_EQ(main->DisplayLevel(), 2);
  EXPECT_EQ(main->VisibleAttributeInfo(), 3);
  EXPECT_EQ(main->Notation(), 1);
  EXPECT_EQ(main->CaptionStyle(), 2);
  EXPECT_EQ(symbol->DisplayLevel(), 2);
  EXPECT_EQ(symbol->VisibleAttributeInfo(), 3);
  EXPECT_EQ(symbol->Notation(), 1);
  EXPECT_EQ(PanelOf(main).Connectors().front()->Notation(), 1);
  // The settings are the diagram's: they are saved with it.
  const QString block = main->SaveToXML();
  // This diagram belongs to no project, so its settings have to come from the saved block.
  TKORDiagram copy;
  copy.LoadFromXML(XmlReadOwnElement(QStringLiteral("DIAGRAM"), block));
  EXPECT_EQ(copy.Notation(), 1);
  EXPECT_EQ(copy.CaptionStyle(), 2);
  SetNotation(nullptr, 0);  // no diagram: nothing
}

// The command is enabled only while the grid is shown and snapping is off. ApplyDiagramOptions has
// to reach the menu action and the panels of both diagrams in the same call.
TEST_F(DiagramCommandsTest, DiagramOptionsReachEveryDiagramAndAlignToGridFollowsGridAndSnapping) {
  TKORDiagram* second = project->Diagrams().NewDiagram();
  QWidget window;
  // The action is a child of the window and known by its object name; the command gets no pointer
  // to it, just the window through the host.
  auto* alignToGrid = new QAction(&window);
  alignToGrid->setObjectName(QStringLiteral("mnuAligntoGrid"));
  host.window = &window;
  struct Case {
    bool grid, snap, enabled;
  };
  for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.grid << c.snap);
    Options().displayGrid = c.grid;
    Options().snapToGrid = c.snap;
    Options().gridSize = 40;
    // Set to the opposite of the grid, so that mixing up the two flags would show in every case.
    Options().displayPageDividers = !c.grid;
    ApplyDiagramOptions();
    EXPECT_EQ(alignToGrid->isEnabled(), c.enabled);
    for (const TKORDiagram* diagram : {main, second}) {
      EXPECT_EQ(PanelOf(diagram).ShowGrid(), c.grid);
      EXPECT_EQ(PanelOf(diagram).SnapToGrid(), c.snap);
      EXPECT_EQ(PanelOf(diagram).GridSize(), 40);
      EXPECT_EQ(PanelOf(diagram).ShowPageDividers(), !c.grid);
    }
  }
  // The window is a local and is destroyed before TearDown runs, so the host must let go of its
  // pointer here.
  host.window = nullptr;
}

// Rounding goes to the nearest point and not always down: with a grid of 10, 23 becomes 20 while
// 47 becomes 50. Kept would move from 301 to 300 if the selection were ignored.
TEST_F(DiagramCommandsTest, AlignToGridPutsTheSelectedSymbolsOnTheNearestGridPoints) {
  TKOREntity* moved = AddEntity(QStringLiteral("Moved"), 23, 47);
  TKOREntity* kept = AddEntity(QStringLiteral("Kept"), 301, 302);
  TCVPanel& panel = PanelOf(main);
  panel.SetGridSize(10);
  panel.SelectControl(SymbolOn(main, moved));
  AlignSelectionToGrid(panel);
  EXPECT_EQ(SymbolOn(main, moved)->Left(), 20);
  EXPECT_EQ(SymbolOn(main, moved)->Top(), 50);
  EXPECT_EQ(SymbolOn(main, kept)->Left(), 301);
}

TEST_F(DiagramCommandsTest, TheDiagramListAndTheOldVersionsArePickedByName) {
  TKORDiagram* second = project->Diagrams().NewDiagram();
  // The main diagram is made active first, so that picking the second one is a visible change.
  project->Diagrams().SetActiveDiagram(main);
  QStringList offered;
  QString title;
  QString answer;
  // Captures by reference: assigning answer later decides what the next command gets, while
  // offered and title keep what the last one showed.
  host.pickFromList = [&](const QStringList& names, const QString& caption) {
    offered = names;
    title = caption;
    return answer;
  };
  answer = second->Name();
  SelectDiagram();
  EXPECT_EQ(title, QStringLiteral("Select a Diagram"));
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Main Diagram"), second->Name()}));
  EXPECT_EQ(project->GetActiveDiagramControl(), second);
  EXPECT_EQ(FindDiagramByName(second->Name()), second);
  // The search by name is case-sensitive, and a name that is not found gives null.
  EXPECT_EQ(FindDiagramByName(second->Name().toLower()), nullptr);

  for (const char* label : {"First", "Second", "First", "Gone"}) {
    std::unique_ptr<TKORVersionInfo> entry = project->Versions().NewVersionInfo();
    entry->SetVersionLabel(QLatin1String(label));
    // The entry is handed over to the project, so the deleted mark must go on the version that
    // ArchiveVersion returns. A deleted version is left out of the list offered below.
    TKORVersionInfo* archived = project->ArchiveVersion(std::move(entry));
    if (QLatin1String(label) == QLatin1String("Gone")) archived->SetDeleted(true);
  }
  answer = QStringLiteral("First");
  EXPECT_EQ(SelectOldVersion(), QStringLiteral("3"));  // of two alike, the one listed first
  EXPECT_EQ(title, QStringLiteral("Select an old version"));
  EXPECT_EQ(offered, (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("First")}));
  answer.clear();
  EXPECT_EQ(SelectOldVersion(), QString());
}

// Custom colours live in two places that outlast a test: the static slots of QColorDialog and the
// registry key. The key is deleted before and after each test, and the slots are set back to white
// at the end.
class CustomColorsTest : public ::testing::Test {
protected:
  void SetUp() override { TKORRegistryKey(CustomColorsKey).DeleteKey(); }
  void TearDown() override {
    TKORRegistryKey(CustomColorsKey).DeleteKey();
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
  }
};

// The slots 0 to 15 are stored under letters from A to P: slot 2 is "ColorC" and slot 15 is
// "ColorP". The digits are in upper case with red first, so 0x12, 0xAB, 0xEF gives "12ABEF".
TEST_F(CustomColorsTest, CustomColoursAreKeptAsSixHexDigitsAndReadBackByANewStore) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
  QColorDialog::setCustomColor(2, QColor(0x12, 0xAB, 0xEF));
  SaveCustomColors();
  EXPECT_EQ(ReadRegistryString(CustomColorsKey, QStringLiteral("ColorC"), QString()), QStringLiteral("12ABEF"));
  EXPECT_EQ(ReadRegistryString(CustomColorsKey, QStringLiteral("ColorP"), QString()), QStringLiteral("FFFFFF"));
  WriteRegistryString(CustomColorsKey, QStringLiteral("ColorD"), QStringLiteral("not a colour"));
  TKORRegistryKey(CustomColorsKey).DeleteValue(QStringLiteral("ColorE"));
  // Fills the slots with a colour that is not expected anywhere below, so a slot that loading
  // skipped would show up as red.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::red);
  LoadCustomColors();
  EXPECT_EQ(QColorDialog::customColor(2), QColor(0x12, 0xAB, 0xEF));
  EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::white));
  EXPECT_EQ(QColorDialog::customColor(3), QColor(Qt::black));  // unreadable
  EXPECT_EQ(QColorDialog::customColor(4), QColor(Qt::black));  // absent
}

TEST_F(CustomColorsTest, TheColourDialogGivesTheChosenColourAndKeepsNewCustomColoursOnlyOnOK) {
  // Cancel comes first on purpose: the key is not cleared between the rounds, so a value saved by
  // the OK round would spoil the check for an absent one.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TModalAnswer answer([ok](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      // Returning false leaves a window that is not the colour dialog unanswered.
      if (!dialog) return false;
      // The slot is changed in both rounds, before the dialog closes, so only the way of closing
      // decides whether it reaches the registry. Slot 5 is stored as "ColorF", and 1, 2, 3 is
      // padded to "010203".
      QColorDialog::setCustomColor(5, QColor(1, 2, 3));
      dialog->setCurrentColor(QColor(0x20, 0x40, 0x60));
      ok ? dialog->accept() : dialog->reject();
      return true;
    });
    const TColor chosen = SelectColor(clRed);
    EXPECT_EQ(answer.Count(), 1);
    // After Cancel the result is the colour that was passed in.
    EXPECT_EQ(chosen, ok ? FromQColor(QColor(0x20, 0x40, 0x60)) : clRed);
    EXPECT_EQ(ReadRegistryString(CustomColorsKey, QStringLiteral("ColorF"), QString()),
              ok ? QStringLiteral("010203") : QString());
  }
}

}  // namespace
