/*
 * Sends real Qt mouse, key, resize and paint events through a shown TCVPanelView and checks what
 * arrives in the panel behind it. TShownPanel sets up a panel with two controls and waits for the
 * window, so events and grabs find it ready. Results are read from the panel's selection and
 * positions, from the scroll bars and from pixels of the grabbed viewport. The last tests cover a
 * handler that throws and a panel destroyed before its view.
 */
#include "cvPanelView.h"
#include "cvTestObjects.h"
#include "zExceptions.h"
#include "zGuarded.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// A view of a small diagram on the offscreen platform, driven by QTest's
// mouse and key events as a user would drive it.
struct TShownPanel {
  // Declared before the view, so the view, which holds a pointer to the panel, is destroyed first.
  TCVPanel panel;
  TCVPanelView view{&panel};
  TTestControl* a;
  TTestControl* b;

  TShownPanel() {
    panel.SetShowPageDividers(false);
    a = AddControl(panel, 40, 40, 80, 48);
    b = AddControl(panel, 200, 40, 80, 48);
    view.resize(400, 300);
    view.show();
    // Expected, not asserted: the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, 30000));
  }
  // A scroll area receives its mouse events on the viewport, while the tests send keys to the view
  // itself.
  QWidget* Canvas() { return view.viewport(); }
};

TEST(CanvasPanelView, ClicksDragsAndKeysReachThePanel) {
  TShownPanel shown;
  QStringList events;
  shown.panel.OnObjectDblClick = [&](TCVObject* object) { events << (object == shown.b ? "dbl:B" : "dbl:?"); };

  QTest::mouseClick(shown.Canvas(), Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(shown.panel.Selection().Objects(), QList<TCVObject*>{shown.a});
  QTest::mouseClick(shown.Canvas(), Qt::LeftButton, Qt::ShiftModifier, QPoint(220, 60));
  EXPECT_EQ(shown.panel.Selection().Count(), 2);

  // Ctrl+Right: one grid step of 8 units, with and without snapping.
  QTest::keyClick(&shown.view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(shown.a->Left(), 48);
  shown.panel.SetSnapToGrid(false);
  QTest::keyClick(&shown.view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(shown.a->Left(), 56);
  QTest::keyClick(&shown.view, Qt::Key_Left);
  EXPECT_EQ(shown.a->Left(), 55);
  // Two steps of 8 and one unit back: 200 + 16 - 1 = 215. Both selected controls move alike.
  EXPECT_EQ(shown.b->Left(), 215);

  // A drag of a selected control moves the whole selection.
  QTest::mousePress(shown.Canvas(), Qt::LeftButton, {}, QPoint(60, 60));
  QTest::mouseMove(shown.Canvas(), QPoint(80, 90));
  QTest::mouseRelease(shown.Canvas(), Qt::LeftButton, {}, QPoint(80, 90));
  // The drag is 20 right and 30 down: 55 + 20 = 75 and 40 + 30 = 70. Neither is a multiple of 8,
  // as snapping is off.
  EXPECT_EQ(QPoint(shown.a->Left(), shown.a->Top()), QPoint(75, 70));
  EXPECT_EQ(QPoint(shown.b->Left(), shown.b->Top()), QPoint(235, 70));

  QTest::mouseDClick(shown.Canvas(), Qt::LeftButton, {}, QPoint(250, 80));
  EXPECT_EQ(events, QStringList{"dbl:B"});
}

TEST(CanvasPanelView, ZoomScrollAndPaintFollowThePanel) {
  TShownPanel shown;
  QScrollBar* horizontal = shown.view.horizontalScrollBar();
  // The range is the diagram's width in pixels at the zoom less the visible width, so the last
  // position shows the right edge.
  EXPECT_EQ(horizontal->maximum(), 9900 - shown.Canvas()->width());
  EXPECT_EQ(horizontal->singleStep(), 10);
  shown.panel.SetZoom(50);
  EXPECT_EQ(horizontal->maximum(), 4950 - shown.Canvas()->width());
  EXPECT_EQ(horizontal->singleStep(), 5);

  // Scrolled: a press in the window lands on scrolled pixels.
  shown.panel.SetZoom(100);
  horizontal->setValue(100);
  EXPECT_EQ(shown.panel.ScrollOffset(), QPoint(100, 0));
  // 130 + 100 = 230 is inside b, which covers 200 to 279. Without the offset, 130 would fall
  // between the two controls.
  QTest::mouseClick(shown.Canvas(), Qt::LeftButton, {}, QPoint(130, 60));
  EXPECT_EQ(shown.panel.Selection().Objects(), QList<TCVObject*>{shown.b});

  // The window shows the background, the symbols and their handles.
  const QImage image = shown.Canvas()->grab().toImage();
  EXPECT_EQ(image.pixelColor(10, 200), ToQColor(clTeal));
  EXPECT_EQ(image.pixelColor(150, 60), ToQColor(clSilver));  // b at 200 - 100
  EXPECT_EQ(image.pixelColor(94, 34), QColor(Qt::black));    // its top-left handle at 192 - 100, 32

  // At zoom 50 the view's transform halves everything: b covers 100..139.
  shown.panel.SetZoom(50);
  // Back to the left edge, so that a window pixel is simply half a unit.
  horizontal->setValue(0);
  const QImage half = shown.Canvas()->grab().toImage();
  EXPECT_EQ(half.pixelColor(101, 30), ToQColor(clSilver));
  EXPECT_EQ(half.pixelColor(139, 30), ToQColor(clSilver));
  EXPECT_NE(half.pixelColor(145, 30), ToQColor(clSilver));
}

TEST(CanvasPanelView, AnErrorInAnEventHandlerReachesTheErrorHandlerNotQt) {
  TShownPanel shown;
  QStringList errors;
  // The handler outlives the test unless it is reset, and it refers to a local list, hence the
  // reset right after the click.
  SetGuardHandler([&](QWidget*, const QString& message, const QString&) { errors << message; });
  shown.panel.OnObjectClick = [](TCVObject*) { throw EKORError("Object is locked."); };
  QTest::mouseClick(shown.Canvas(), Qt::LeftButton, {}, QPoint(60, 60));
  SetGuardHandler({});
  // Exactly one message: the release after the failing press adds none.
  EXPECT_EQ(errors, QStringList{"Object is locked."});
}

}  // namespace

namespace {

TEST(CanvasPanelView, AViewThatOutlivesItsPanelShowsNothingAndTakesNoInput) {
  // Held by pointer so that the panel can be destroyed while the view is still shown.
  auto panel = std::make_unique<TCVPanel>();
  AddControl(*panel, 40, 40);
  TCVPanelView view(panel.get());
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 30000));
  panel.reset();
  EXPECT_EQ(view.Panel(), nullptr);
  // The remaining calls send a press, a key, a resize and a paint to the view without its panel.
  // They expect no result; the test passes if none of them touches the destroyed panel and
  // crashes.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(60, 60));
  QTest::keyClick(&view, Qt::Key_Right);
  view.resize(300, 250);
  view.viewport()->grab();
}

}  // namespace
