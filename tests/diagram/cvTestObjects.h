/*
 * Supplies the canvas tests with a minimal control, connector and window. These override virtual
 * methods of the canvas base classes with very simple behaviour, and the connector and the window
 * also record calls for tests to read back. The two inline helpers create objects through the
 * panel and then place them; controls have to exist before a connector can be added between them.
 */
#pragma once

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvPanel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Stand-ins for the symbol and connector kinds of the diagrams, small enough
// to show what the canvas does with them.

// A control whose face is its filled outline.
class TTestControl : public TCVControl {
public:
  using TCVControl::TCVControl;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override { PaintShape(painter, rect); }
};

// A straight polyline through its points (units), hit within 3 pixels; counts
// its re-routes.
class TTestConnector : public TCVConnectorBase {
public:
  using TCVConnectorBase::TCVConnectorBase;

  int changes = 0;
  // Holds the segment found by the last HitSegment, or -1 after a miss. DragSegment works on this
  // value, so HitSegment has to come first.
  int draggedSegment = -1;

  void SetLine(QList<TCVPoint> points) { SetPoints(std::move(points)); }

  bool HitTest(int x, int y) const override { return SegmentAt(x, y) >= 0; }
  int HitSegment(int x, int y) override { return draggedSegment = SegmentAt(x, y); }
  bool SegmentIsHorizontal(int segment) const override {
    return Points()[segment].y == Points()[segment + 1].y;
  }
  void DragSegment(int x, int y) override {
    if (draggedSegment < 0) return;
    // Both ends of the segment move across its direction, so a horizontal one stays horizontal and
    // its neighbours stretch. At 100 %, dragging (100, 50)-(300, 50) to y = 70 gives (100,
    // 70)-(300, 70).
    QList<TCVPoint> points = Points();
    const int zoom = Diagram()->Zoom();
    if (SegmentIsHorizontal(draggedSegment))
      points[draggedSegment].y = points[draggedSegment + 1].y = PixelsToUnits(y, zoom);
    else
      points[draggedSegment].x = points[draggedSegment + 1].x = PixelsToUnits(x, zoom);
    SetPoints(points);
  }
  void MoveBy(int dx, int dy) override {
    QList<TCVPoint> points = Points();
    for (TCVPoint& point : points) {
      point.x += PixelsToUnits(dx, Diagram()->Zoom());
      point.y += PixelsToUnits(dy, Diagram()->Zoom());
    }
    SetPoints(points);
  }
  // The area to paint is ignored, so the line is drawn in full on each call. Save and restore keep
  // its pen from affecting what is painted next.
  void PaintIfVisible(QPainter& painter, const TRect&, int offsetX, int offsetY, int zoom, bool) override {
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    for (qsizetype i = 0; i + 1 < Points().size(); ++i)
      painter.drawLine(UnitsToPixels(Points()[i].x, zoom) - offsetX, UnitsToPixels(Points()[i].y, zoom) - offsetY,
                       UnitsToPixels(Points()[i + 1].x, zoom) - offsetX,
                       UnitsToPixels(Points()[i + 1].y, zoom) - offsetY);
    painter.restore();
  }
  // Only counts and works out no new route, so the points stay as they are until SetPoints
  // replaces them.
  void Changed() override { ++changes; }

private:
  int SegmentAt(int x, int y) const {
    const int zoom = Diagram()->Zoom();
    // Comparing in pixels keeps the margin of 3 the same at any zoom. At 100 %, (100, 50)-(300,
    // 50) is hit from x 97 to 303 and y 47 to 53. At a shared corner the earlier segment wins, and
    // a slanted one is hit anywhere in its bounding box.
    for (qsizetype i = 0; i + 1 < Points().size(); ++i) {
      const int x1 = UnitsToPixels(Points()[i].x, zoom), y1 = UnitsToPixels(Points()[i].y, zoom);
      const int x2 = UnitsToPixels(Points()[i + 1].x, zoom), y2 = UnitsToPixels(Points()[i + 1].y, zoom);
      if (x >= std::min(x1, x2) - 3 && x <= std::max(x1, x2) + 3 && y >= std::min(y1, y2) - 3 &&
          y <= std::max(y1, y2) + 3)
        return static_cast<int>(i);
    }
    return -1;
  }
};

// A window stand-in that records what the panel asks of it.
class TRecordingHost : public TCVPanelHost {
public:
  std::vector<TRect> invalidated;
  int invalidatedAll = 0;
  QPoint position;
  QSize size{800, 600};
  Qt::CursorShape cursor = Qt::ArrowCursor;

  void InvalidateRect(const TRect& rect) override { invalidated.push_back(rect); }
  void InvalidateAll() override { ++invalidatedAll; }
  void RepaintNow() override {}
  QSize CanvasSize() const override { return size; }
  QPoint ScrollPosition() const override { return position; }
  // Negative positions become 0, so (-5, 20) is kept as (0, 20); there is no upper limit.
  void SetScrollPosition(int x, int y) override { position = QPoint(std::max(0, x), std::max(0, y)); }
  void ScrollRangesChanged() override {}
  void SetCursorShape(Qt::CursorShape shape) override { cursor = shape; }
  void PanelDestroyed() override {}
};

// A control of the test kind at the place given in units.
inline TTestControl* AddControl(TCVPanel& panel, int left, int top, int width = 100, int height = 100) {
  TTestControl* control = panel.CreateObject<TTestControl>();
  control->SetBounds(left, top, width, height);
  return control;
}

// A connector between two controls along the points given.
inline TTestConnector* AddConnector(TCVPanel& panel, TCVControl* from, TCVControl* to, QList<TCVPoint> points) {
  TTestConnector* connector = panel.CreateObject<TTestConnector>();
  connector->SetEnds(from, to);
  connector->SetLine(std::move(points));
  return connector;
}
