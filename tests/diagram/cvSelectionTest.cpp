#include "cvTestObjects.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(CanvasSelection, HoldsControlsOrConnectorsNeverBoth) {
  TCVPanel panel;
  TTestControl* a = AddControl(panel, 0, 0);
  TTestControl* b = AddControl(panel, 300, 0);
  TTestConnector* line = AddConnector(panel, a, b, {{100, 50}, {300, 50}});
  TCVSelection& selection = panel.Selection();
  selection.Add(line);
  EXPECT_EQ(selection.Handles(line).size(), 2u);
  selection.Add(a);
  EXPECT_EQ(selection.Objects(), QList<TCVObject*>{a});
  EXPECT_TRUE(selection.Handles(line).empty());
  EXPECT_EQ(selection.Handles(a).size(), 8u);
  EXPECT_EQ(selection.GetControlCount(), 1);
  selection.Remove(a);
  EXPECT_TRUE(selection.Handles(a).empty());
}

TEST(CanvasSelection, ADragMovesTheSelectionInGridStepsAndADragBackToTheStartMovesNothing) {
  TCVPanel panel;
  TTestControl* a = AddControl(panel, 160, 160);
  TTestControl* b = AddControl(panel, 400, 160);
  TTestControl* c = AddControl(panel, 800, 160);
  TTestConnector* inside = AddConnector(panel, a, b, {{260, 200}, {400, 200}});
  TTestConnector* outside = AddConnector(panel, b, c, {{500, 200}, {800, 200}});
  panel.Selection().AddAll({a, b});
  const auto handles = panel.Selection().Handles(a);
  int changes = 0;
  panel.OnSelectionChange = [&](TCVSelection*) { ++changes; };

  panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 170, 170);
  panel.MouseMove(Qt::NoModifier, 175, 173);
  // The outlines jump in grid steps while the pointer moves freely.
  EXPECT_EQ(panel.Selection().MoveOffset(), QPoint(5, 3));
  QImage image(300, 300, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    panel.PaintArea(painter, TRect{0, 0, 300, 300});
  }
  EXPECT_EQ(image.pixelColor(160, 180), QColor(Qt::white));  // snapped back to 160
  EXPECT_NE(image.pixelColor(165, 180), QColor(Qt::white));
  // The release lands where the press was, so the offset is zero: no control moves, no change is
  // reported and the connector is not re-routed.
  panel.MouseMove(Qt::NoModifier, 170, 170);
  panel.MouseUp(Qt::LeftButton, Qt::NoModifier, 170, 170);
  EXPECT_EQ(a->Left(), 160);
  EXPECT_EQ(panel.Selection().Handles(a).size(), handles.size());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(inside->changes, 0);

  // The offset is (25, 15) and controls land on multiples of 8, rounded down: 160 + 25 = 185
  // becomes 184, 160 + 15 = 175 becomes 168, and 400 + 25 = 425 becomes 424.
  panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 170, 170);
  panel.MouseMove(Qt::NoModifier, 195, 185);
  panel.MouseUp(Qt::LeftButton, Qt::NoModifier, 195, 185);
  EXPECT_EQ(QPoint(a->Left(), a->Top()), QPoint(184, 168));
  EXPECT_EQ(QPoint(b->Left(), b->Top()), QPoint(424, 168));
  EXPECT_EQ(changes, 1);
  // The points take the raw offset without snapping: 260 + 25 = 285.
  EXPECT_EQ(inside->Points().first().x, 285);  // shifted with both its ends
  EXPECT_EQ(outside->Points().first().x, 500);
  EXPECT_GE(inside->changes, 1);
  EXPECT_EQ(outside->changes, 1);
  EXPECT_EQ(panel.Selection().Handles(a).front().x, 184 - 8);
  EXPECT_FALSE(panel.Selection().Moving());
}

TEST(CanvasSelection, AnEntityWidensByItsMiddleHandlesOnly) {
  TCVPanel panel;
  TRecordingHost host;
  panel.SetHost(&host);
  TTestControl* entity = AddControl(panel, 100, 100, 200, 80);
  entity->SetCanResizeHeight(false);
  panel.Selection().Add(entity);
  // Handle centres: middle-right at (300 + 8 - 3, 140); bottom-right at (305, 185).
  struct Case {
    QPoint at;
    int type;
  };
  // Type 7 is the middle-right handle, 2 the middle-left and 0 none. The corner and the top-middle
  // handle answer 0 because they would change the locked height.
  for (const Case& c : {Case{{305, 138}, 7}, Case{{93, 138}, 2}, Case{{305, 185}, 0}, Case{{200, 93}, 0}}) {
    panel.MouseMove(Qt::NoModifier, c.at.x(), c.at.y());
    EXPECT_EQ(panel.Selection().HandleType(), c.type) << c.at.x() << "," << c.at.y();
  }
  panel.MouseMove(Qt::NoModifier, 305, 138);
  EXPECT_EQ(host.cursor, Qt::SizeHorCursor);
  panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 305, 138);
  // The two moves add up, 15 + 15, and take the right edge from 300 to 330; the 22 units downward
  // have no effect.
  panel.MouseMove(Qt::NoModifier, 320, 150);
  panel.MouseMove(Qt::NoModifier, 335, 160);
  panel.MouseUp(Qt::LeftButton, Qt::NoModifier, 335, 160);
  EXPECT_EQ(entity->GetUnitRect(), (TRect{100, 100, 330, 180}));
  EXPECT_EQ(panel.Selection().Handles(entity)[4].x, 330 + 8 - 5);
  // An autosized symbol offers no handle.
  entity->SetAutoSize(true);
  panel.MouseMove(Qt::NoModifier, 335, 138);
  EXPECT_EQ(panel.Selection().HandleType(), 0);
  // The host is declared after the panel and is destroyed first, so the panel has to let go of it
  // here.
  panel.SetHost(nullptr);
}

TEST(CanvasSelection, ResizingStopsAtTwoUnitsAndAtTheDiagramsEdges) {
  TCVPanel panel;
  TTestControl* control = AddControl(panel, 100, 100, 50, 50);
  TCVSelection& selection = panel.Selection();
  selection.Add(control);
  selection.SetHandleType(7);  // middle-right
  selection.SetLastResizePoint(QPoint(150, 125));
  // Dragging from 150 to 102 leaves 50 - 48 = 2 units, the least width. One more unit inward would
  // give 1 and is refused.
  selection.ResizeTo(102, 125);
  EXPECT_EQ(control->Width(), 2);
  selection.SetLastResizePoint(QPoint(102, 125));
  selection.ResizeTo(101, 125);
  EXPECT_EQ(control->Width(), 2);
  selection.SetHandleType(1);  // top-left, dragged far beyond the origin
  selection.SetLastResizePoint(QPoint(100, 100));
  // Left and top stop at 0 while the opposite edges stay at 102 and 150, so the control grows
  // rather than moves.
  selection.ResizeTo(-500, -500);
  EXPECT_EQ(control->GetUnitRect(), (TRect{0, 0, 102, 150}));
}

TEST(CanvasSelection, AlignsOnTheControlsOwnEdges) {
  TCVPanel panel;
  TTestControl* a = AddControl(panel, 100, 100, 100, 50);
  TTestControl* b = AddControl(panel, 300, 40, 60, 80);
  TTestControl* c = AddControl(panel, 50, 300, 200, 20);
  // The loop reaches out to x = 20, left of the three controls, and must not count as part of a's
  // edges.
  AddConnector(panel, a, a, {{150, 100}, {150, 60}, {20, 60}, {20, 120}, {100, 120}});
  TCVSelection& selection = panel.Selection();
  selection.Add(a);
  selection.Align(2, 2);
  EXPECT_EQ(a->GetUnitRect(), (TRect{100, 100, 200, 150}));  // one control: nothing

  selection.AddAll({b, c});
  // The largest right edge counts, b's 300 + 60 = 360, which puts a's left at 260 and c's at 160.
  // An argument of 0 leaves that direction alone.
  selection.Align(2, 0);
  for (TCVControl* control : {a, b, c}) EXPECT_EQ(control->GetRight(), 360);
  selection.Align(2, 0);  // again: the same
  for (TCVControl* control : {a, b, c}) EXPECT_EQ(control->GetRight(), 360);
  selection.Align(0, 1);
  for (TCVControl* control : {a, b, c}) EXPECT_EQ(control->Top(), 40);
  // Centres: on the leftmost (c: 160 + 100) and the topmost, the later one on ties (c).
  selection.Align(3, 3);
  EXPECT_EQ(a->Left(), 260 - 50);
  EXPECT_EQ(b->Left(), 260 - 30);
  EXPECT_EQ(a->Top(), 50 - 25);
  EXPECT_EQ(b->Top(), 50 - 40);
  EXPECT_EQ(selection.Handles(b).size(), 8u);
}

}  // namespace
