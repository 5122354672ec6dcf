// The formatting and selection commands of a diagram, and copying symbols
// from one diagram onto another.

#include "../projects/zProjectFixture.h"
#include "cvConnectorBase.h"
#include "cvDiagramCanvas.h"
#include "cvDiagramCommands.h"
#include "cvEntity.h"
#include "cvSymbols.h"

#include <gtest/gtest.h>

namespace {

using namespace TestSupport;

// The fixture gives each test a project on the fixture target with one empty main diagram. Objects
// go in through the project, and the tests then look up the symbols that the canvas keeps for
// them.
class DiagramCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory is registered before the first diagram is made, because PanelOf and SymbolOf
    // cast Canvas() to TCVDiagramCanvas without a check.
    RegisterDiagramCanvas();
    m_project.DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    m_main = m_project.Diagrams().NewMainDiagram();
  }
  // An empty factory takes the registration back, so it does not outlast the test that made it.
  void TearDown() override { SetDiagramCanvasFactory({}); }

  TCVPanel& PanelOf(TKORDiagram* diagram) { return static_cast<TCVDiagramCanvas*>(diagram->Canvas())->Panel(); }
  TCVObject* SymbolOf(TKORDiagram* diagram, const TKORNamedObject* object) {
    return static_cast<TCVDiagramCanvas*>(diagram->Canvas())->SymbolOf(object);
  }
  // The last two arguments are the ids of a relationship's ends; other kinds of object pass 0 for
  // both.
  TKORNamedObject* Add(TKORObjectType type, int left, int top) {
    return m_project.AddObjectToDiagram(type, m_main, left, top, 0, 0);
  }
  // Both ends must have been added before, since their ids are read here. The position is 0, 0
  // because a connector runs between its ends.
  TKORNamedObject* Relate(const TKORNamedObject* parent, const TKORNamedObject* child) {
    return m_project.AddObjectToDiagram(KORObjectType::Relationship, m_main, 0, 0, parent->ID(), child->ID());
  }

  TFixtureTarget m_target;
  TKORProject m_project;
  TKORDiagram* m_main = nullptr;
};

TEST_F(DiagramCommandsTest, FormatSettersOnTheSelectionChangeOnlyTheKindsTheyApplyTo) {
  TKORNamedObject* entity = Add(KORObjectType::Entity, 100, 100);
  TKORNamedObject* note = Add(KORObjectType::TextArea, 400, 100);
  TKORNamedObject* box = Add(KORObjectType::Groupbox, 600, 400);
  TCVPanel& panel = PanelOf(m_main);
  TCVObject* entitySymbol = SymbolOf(m_main, entity);
  TCVObject* noteSymbol = SymbolOf(m_main, note);
  TCVObject* boxSymbol = SymbolOf(m_main, box);
  // The box stays out of the selection, so it shows later that the setters leave other symbols
  // alone.
  panel.Selection().AddAll({entitySymbol, noteSymbol});

  // With nullptr as the object, a setter works on the whole selection.
  SetLineWidth(panel, nullptr, 3);
  SetLineStyle(panel, nullptr, 2);
  SetTransparent(panel, nullptr, true);
  SetFillColor(panel, nullptr, 0x0000ff);
  SetLineColor(panel, nullptr, 0x00ff00);
  // The entity takes colours only.
  EXPECT_EQ(entitySymbol->Pen().width, 1);
  EXPECT_EQ(entitySymbol->Pen().style, TPenStyle::Solid);
  EXPECT_FALSE(entitySymbol->AsControl()->GetTransparent());
  EXPECT_EQ(entitySymbol->AsControl()->Brush().color, 0x0000ff);
  EXPECT_EQ(entitySymbol->Pen().color, 0x00ff00);
  EXPECT_EQ(noteSymbol->Pen().width, 3);
  EXPECT_EQ(noteSymbol->Pen().style, TPenStyle::Dot);
  EXPECT_TRUE(noteSymbol->AsControl()->GetTransparent());
  EXPECT_EQ(noteSymbol->Pen().color, 0x00ff00);
  // Not selected: untouched; given by itself: changed alone.
  EXPECT_NE(boxSymbol->Pen().width, 3);
  // A symbol passed by itself takes the place of the selection: the box gets 4 while the selected
  // note keeps its 3.
  SetLineWidth(panel, boxSymbol, 4);
  EXPECT_EQ(boxSymbol->Pen().width, 4);
  EXPECT_EQ(noteSymbol->Pen().width, 3);
}

TEST_F(DiagramCommandsTest, SelectSiblingsFollowsRelationshipsDownOnceThroughACycle) {
  TKORNamedObject* a = Add(KORObjectType::Entity, 100, 100);
  TKORNamedObject* b = Add(KORObjectType::Entity, 400, 100);
  TKORNamedObject* c = Add(KORObjectType::Entity, 700, 100);
  TKORNamedObject* other = Add(KORObjectType::Entity, 100, 500);
  TKORNamedObject* parentOfA = Add(KORObjectType::Entity, 400, 500);
  Relate(a, b);
  Relate(b, c);
  Relate(c, a);  // back to the start
  Relate(parentOfA, a);
  TCVPanel& panel = PanelOf(m_main);
  // A symbol selected beforehand must survive the command, which adds to the selection and does
  // not replace it.
  panel.Selection().Add(SymbolOf(m_main, other));

  // From b the way down leads to c, then a, then back to b, where it has to stop. With "other"
  // that makes 4.
  SelectSiblings(panel, SymbolOf(m_main, b));
  EXPECT_EQ(panel.Selection().Count(), 4);
  for (const TKORNamedObject* selected : {a, b, c, other}) EXPECT_TRUE(panel.Selection().Contains(SymbolOf(m_main, selected)));
  // parentOfA touches the cycle only as a parent of a, and the command never goes up.
  EXPECT_FALSE(panel.Selection().Contains(SymbolOf(m_main, parentOfA)));
}

TEST_F(DiagramCommandsTest, CopyControlsToDiagramCopiesSymbolsAsTheyStandOnce) {
  TKORNamedObject* a = Add(KORObjectType::Entity, 120, 240);
  TKORNamedObject* b = Add(KORObjectType::Entity, 420, 240);
  TKORNamedObject* relationship = Relate(a, b);
  TKORNamedObject* note = Add(KORObjectType::TextArea, 30, 40);
  TKORDiagram* sub = m_project.Diagrams().NewDiagram();
  TCVControl* original = SymbolOf(m_main, a)->AsControl();
  // The original is moved away from where it was added (120, 240), so the copy can match only if
  // it takes the symbol's present bounds.
  original->SetBounds(150, 260, original->Width(), original->Height());

  // The connector needs its ends there first: in list order it comes last.
  EXPECT_EQ(m_project.Diagrams().CopyControlsToDiagram({relationship, a, b, note}, m_main, sub), 3);
  const TCVControl* copied = SymbolOf(sub, a)->AsControl();
  EXPECT_EQ(copied->GetUnitRect(), SymbolOf(m_main, a)->AsControl()->GetUnitRect());
  EXPECT_EQ(QPoint(copied->Left(), copied->Top()), QPoint(150, 260));
  EXPECT_EQ(SymbolOf(sub, relationship), nullptr);
  // Now a and b are on the sub diagram already and are not counted again; the relationship finds
  // both its ends, so the result is 1.
  EXPECT_EQ(m_project.Diagrams().CopyControlsToDiagram({a, b, relationship}, m_main, sub), 1);
  ASSERT_NE(SymbolOf(sub, relationship), nullptr);
  EXPECT_EQ(SymbolOf(sub, relationship)->AsConnector()->FromControl(), copied);
  // Copying back adds nothing, as the main diagram already shows both objects.
  EXPECT_EQ(m_project.Diagrams().CopyControlsToDiagram({a, note}, sub, m_main), 0);
}

}  // namespace
