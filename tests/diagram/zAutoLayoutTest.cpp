#include "zAutoLayout.h"

#include "BenchDiagram.h"
#include "cvConnectors.h"
#include "cvSymbols.h"
#include "cvTestObjects.h"
#include "fixturetarget.h"
#include "zBenchModel.h"
#include "zDiagram.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <string>

namespace {

constexpr quint32 kSeed = 17;

TTestControl* AddEntity(TCVPanel& panel, int left, int top, int width, int height) {
  TTestControl* control = AddControl(panel, left, top, width, height);
  control->SetXMLTag(QStringLiteral("ENTC"));
  return control;
}

TCVConnector* Connect(TCVPanel& panel, TCVControl* from, TCVControl* to) {
  auto* connector = panel.CreateObject<TCVConnector>();
  connector->SetEnds(from, to);
  connector->Changed();
  return connector;
}

void Layout(TCVPanel& panel, const QList<TCVControl*>* symbols = nullptr) {
  TKORAutoLayout layout(&panel);
  layout.SetSeed(kSeed);
  layout.Layout(symbols);
}

// The first pair of laid-out symbols that overlap, as text; empty for none.
std::string FirstOverlap(const TCVPanel& panel) {
  QList<const TCVControl*> controls;
  for (const TCVControl* control : panel.Controls())
    if (TKORAutoLayout::IsLaidOut(control)) controls.append(control);
  std::sort(controls.begin(), controls.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
  for (qsizetype i = 0; i < controls.size(); ++i)
    for (qsizetype j = i + 1; j < controls.size() && controls[j]->Left() < controls[i]->GetRight(); ++j)
      if (controls[j]->Top() < controls[i]->GetBottom() && controls[i]->Top() < controls[j]->GetBottom())
        return QStringLiteral("(%1,%2) and (%3,%4)")
            .arg(controls[i]->Left())
            .arg(controls[i]->Top())
            .arg(controls[j]->Left())
            .arg(controls[j]->Top())
            .toStdString();
  return {};
}

// The first row starts at the top, with room above it for a self-reference.
TEST(AutoLayoutTest, PlacesOneEntityAtTheTop) {
  TCVPanel panel;
  TTestControl* entity = AddEntity(panel, 500, 700, 120, 80);
  TTestControl* note = AddControl(panel, 600, 900);
  Layout(panel);
  EXPECT_EQ(entity->Left(), 20);
  EXPECT_EQ(entity->Top(), 60);
  EXPECT_EQ(note->Left(), 600) << "a text area is not laid out";
}

// A neighbour goes beside its symbol, in its row, also beside a tall one.
TEST(AutoLayoutTest, PutsANeighbourBesideItsSymbol) {
  TCVPanel panel;
  TTestControl* tall = AddEntity(panel, 0, 0, 150, 450);
  TTestControl* other = AddEntity(panel, 400, 500, 100, 100);
  TCVConnector* connector = Connect(panel, tall, other);
  TKORAutoLayout layout(&panel);
  layout.SetSeed(kSeed);
  layout.Layout();
  EXPECT_EQ(layout.ColumnWidth(), 190);
  EXPECT_EQ(tall->LayoutRowSpan, 3);
  EXPECT_EQ(QPoint(tall->Left(), tall->Top()), QPoint(20, 60));
  EXPECT_EQ(QPoint(other->Left(), other->Top()), QPoint(210, 60));
  const QRect tallArea(tall->Left(), tall->Top(), tall->Width(), tall->Height());
  const QRect otherArea(other->Left(), other->Top(), other->Width(), other->Height());
  const TCVPoint first = connector->Points().first();
  const TCVPoint last = connector->Points().last();
  EXPECT_TRUE(tallArea.adjusted(-2, -2, 2, 2).contains(first.x, first.y)) << "the connector follows its ends";
  EXPECT_TRUE(otherArea.adjusted(-2, -2, 2, 2).contains(last.x, last.y));
}

// A chain fills horizontal rows from the left, as many symbols as the
// diagram is wide, and goes on at the start of the next row; a tall symbol
// takes its column in the rows it reaches down to. Whichever symbol the
// shuffle starts from, no row is left with room while a later one is begun.
TEST(AutoLayoutTest, FillsHorizontalRowsFromTheLeft) {
  for (const quint32 seed : {kSeed, kSeed + 1, kSeed + 2, kSeed + 3, kSeed + 4}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TCVPanel panel;
    ASSERT_TRUE(panel.SetDiagramWidth(400));  // three columns of 140: a fourth would start at 440
    QList<TTestControl*> chain;
    for (int i = 0; i < 9; ++i) {
      chain.append(AddEntity(panel, 0, 0, 100, i == 4 ? 450 : 100));
      if (i > 0) Connect(panel, chain[i - 1], chain[i]);
    }
    TKORAutoLayout layout(&panel);
    layout.SetSeed(seed);
    layout.Layout();
    ASSERT_EQ(layout.ColumnWidth(), 140);
    QMap<int, int> taken;  // cells taken per row
    for (const TTestControl* symbol : std::as_const(chain)) {
      EXPECT_LE(symbol->LayoutColumn, 2);
      EXPECT_EQ(symbol->Left(), 20 + 140 * symbol->LayoutColumn);
      EXPECT_EQ(symbol->Top(), 60 + 200 * symbol->LayoutRow);
      for (int row = symbol->LayoutRow; row < symbol->LayoutRow + symbol->LayoutRowSpan; ++row) ++taken[row];
    }
    // No symbol starts below a row that has room left.
    int firstWithRoom = 0;
    while (taken.value(firstWithRoom) == 3) ++firstWithRoom;
    EXPECT_GE(firstWithRoom, 2) << "eleven cells fill two rows at least";
    for (const TTestControl* symbol : std::as_const(chain)) EXPECT_LE(symbol->LayoutRow, firstWithRoom);
    EXPECT_EQ(FirstOverlap(panel), "");
  }
}

TEST(AutoLayoutTest, PlacesNewSymbolsBelowTheOthers) {
  TCVPanel panel;
  TTestControl* old = AddEntity(panel, 0, 700, 100, 200);
  TCVSubCategoryControl* subCategory = panel.CreateObject<TCVSubCategoryControl>();
  subCategory->SetBounds(300, 650, TCVSubCategoryControl::kWidth, TCVSubCategoryControl::kHeight);
  AddControl(panel, 600, 5000);  // a text area reaches further down and does not count
  TTestControl* first = AddEntity(panel, 0, 0, 100, 100);
  TTestControl* second = AddEntity(panel, 0, 0, 100, 100);
  const QList<TCVControl*> imported = {first, second, subCategory};
  Layout(panel, &imported);
  EXPECT_EQ(QPoint(old->Left(), old->Top()), QPoint(0, 700));
  const QList<int> tops = {first->Top(), second->Top(), subCategory->Top()};
  EXPECT_EQ(*std::min_element(tops.begin(), tops.end()), 900 + TKORAutoLayout::kTopGap);
  for (const int top : tops) EXPECT_EQ((top - 900 - TKORAutoLayout::kTopGap) % TKORAutoLayout::kRowHeight, 0);
  EXPECT_EQ(FirstOverlap(panel), "");
}

TEST(AutoLayoutTest, RoutesASelfReferenceRoundItsNewPlace) {
  TCVPanel panel;
  TTestControl* entity = AddEntity(panel, 300, 300, 100, 60);
  auto* loop = panel.CreateObject<TCVConnector>();
  loop->SetEnds(entity, entity);
  QString points;
  for (int i = 0; i < 5; ++i) points += QStringLiteral("<POINT><X>%1</X><Y>%2</Y></POINT>").arg(i * 37).arg(900 - i);
  loop->LoadFromXML(QStringLiteral("<POINTS>%1</POINTS>").arg(points));
  Layout(panel);
  ASSERT_EQ(QPoint(entity->Left(), entity->Top()), QPoint(20, 60));
  const QList<QPoint> expected = {{70, 59}, {70, 20}, {160, 20}, {160, 90}, {120, 90}};
  ASSERT_EQ(loop->Points().size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i)
    EXPECT_EQ(QPoint(loop->Points()[i].x, loop->Points()[i].y), expected[i]) << "point " << i;
}

// Columns 0 to 3 start left of the diagram's right edge (20 + 3 x 300 = 920
// of 1000); the search wraps to column 0 further down rather than use
// column 4, and the diagram grows to hold the last column whole.
TEST(AutoLayoutTest, WrapsAtTheDiagramsRightEdgeAndGrowsIt) {
  TCVPanel panel;
  ASSERT_TRUE(panel.SetDiagramWidth(1000));
  QList<TTestControl*> entities;
  for (int i = 0; i < 14; ++i) entities.append(AddEntity(panel, 0, 0, 260, 120));
  TKORDiagram stored;
  TKORAutoLayout layout(&panel);
  layout.SetSeed(kSeed);
  layout.SetStoredDiagram(&stored);
  layout.Layout();
  ASSERT_EQ(layout.ColumnWidth(), 300);
  int lowestRow = 0;
  for (const TTestControl* entity : std::as_const(entities)) {
    EXPECT_LE(entity->LayoutColumn, 3);
    lowestRow = std::max(lowestRow, entity->LayoutRow);
  }
  EXPECT_EQ(lowestRow, 3) << "fourteen symbols, four to a row";
  EXPECT_EQ(FirstOverlap(panel), "");
  EXPECT_EQ(panel.DiagramWidth(), 920 + 260 + TCVControl::kShadowOffset + TKORAutoLayout::kMargin);
  EXPECT_EQ(stored.Width(), panel.DiagramWidth());
  EXPECT_EQ(stored.Height(), panel.DiagramHeight());
}

// A chain of thousands of tables is walked without exhausting the call stack
// and needs far more than a hundred rows: the grid grows with it.
TEST(AutoLayoutTest, LaysOutALongChainOnAGrowingGrid) {
  TCVPanel panel;
  TCVControl* previous = AddEntity(panel, 0, 0, 100, 100);
  for (int i = 1; i < 5000; ++i) {
    TCVControl* next = AddEntity(panel, 0, 0, 100, 100);
    Connect(panel, previous, next);
    previous = next;
  }
  Layout(panel);
  int lowestRow = 0;
  for (const TCVControl* control : panel.Controls()) {
    lowestRow = std::max(lowestRow, control->LayoutRow);
    ASSERT_LE(control->GetBottom() + TCVControl::kShadowOffset, panel.DiagramHeight());
  }
  EXPECT_GT(lowestRow, 100);
  EXPECT_EQ(FirstOverlap(panel), "");
}

TEST(AutoLayoutTest, SortsConnectorsByTheirKeysAsTexts) {
  TKORRelationship hubLeaf(nullptr);
  TKORRelationship pair(nullptr);
  TKORRelationship self(nullptr);
  TCVPanel panel;
  // A hub with nine connectors: the key of its connector to a leaf is 10=4.
  TTestControl* hub = AddEntity(panel, 0, 0, 100, 100);
  QList<TCVConnectorBase*> busy;
  for (int i = 0; i < 9; ++i) busy.append(Connect(panel, hub, AddEntity(panel, 0, 0, 100, 100)));
  TTestControl* a = AddEntity(panel, 0, 0, 100, 100);
  TTestControl* b = AddEntity(panel, 0, 0, 100, 100);
  TCVConnector* quiet = Connect(panel, a, b);
  TCVConnector* loop = Connect(panel, a, a);
  hubLeaf.SetID(4);
  pair.SetID(7);
  self.SetID(3);
  busy.first()->SetModelObject(&hubLeaf);
  quiet->SetModelObject(&pair);
  loop->SetModelObject(&self);
  // Keys: 10=4, 3=7 (a has two connectors, b one), 4=3 (the loop counts a twice).
  QList<TCVConnectorBase*> list = {loop, quiet, busy.first()};
  TKORAutoLayout::SortConnectors(list);
  EXPECT_EQ(list, (QList<TCVConnectorBase*>{busy.first(), quiet, loop}));
}

// Every table of a generated model lands inside the grown diagram, as wide as
// its content needs, clear of every other; the stored diagram keeps the size.
TEST(AutoLayoutTest, PlacesEveryTableOfAGeneratedModelApart) {
  TestSupport::TFixtureTarget target;
  for (const int tables : {10, 500, 2000}) {
    SCOPED_TRACE(testing::Message() << tables << " tables");
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    GenerateBenchModel(dictionary, tables);
    const std::unique_ptr<TCVPanel> panel = MakeBenchDiagram(dictionary);
    TKORDiagram stored;
    for (const quint32 seed : {kSeed, kSeed + 1}) {
      TKORAutoLayout layout(panel.get());
      layout.SetSeed(seed);
      layout.SetStoredDiagram(&stored);
      layout.Layout();
      ASSERT_EQ(layout.Objects().size(), tables);
    }
    for (const TCVControl* control : panel->Controls()) {
      const auto* entity = static_cast<const TBenchEntityControl*>(control);
      ASSERT_EQ(entity->Width(), entity->natural);
      ASSERT_GE(entity->Left(), TKORAutoLayout::kMargin);
      ASSERT_GE(entity->Top(), TKORAutoLayout::kMargin);
      ASSERT_LE(entity->GetRight() + TCVControl::kShadowOffset, panel->DiagramWidth());
      ASSERT_LE(entity->GetBottom() + TCVControl::kShadowOffset, panel->DiagramHeight());
    }
    EXPECT_EQ(FirstOverlap(*panel), "");
    for (const TCVConnectorBase* connector : panel->Connectors())
      ASSERT_EQ(connector->Points().size(), connector->IsSelfConnector() ? 5 : 4);
    if (tables == 2000) {
      EXPECT_GT(panel->DiagramHeight(), TKORDiagram::kDefaultHeight);
    }

    TKORDiagram reread;
    qsizetype position = 0;
    reread.LoadFromXML(XmlReadElement(QStringLiteral("DIAGRAM"), position, stored.SaveToXML()));
    EXPECT_EQ(reread.Width(), panel->DiagramWidth());
    EXPECT_EQ(reread.Height(), panel->DiagramHeight());
  }
}

}  // namespace
