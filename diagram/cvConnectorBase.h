#pragma once

#include "cvObject.h"

#include <QList>

// What the panel and the selection need of a connector: its two end
// controls, its bend points, hit testing, segment dragging and painting. The
// connector kinds route, draw and store themselves.
//
// A connector whose points change calls prepareGeometryChange() first, so the
// scene's index finds it where it now is.
class TCVConnectorBase : public TCVObject {
public:
  explicit TCVConnectorBase(TCVPanel* diagram);
  ~TCVConnectorBase() override;

  TCVConnectorBase* AsConnector() override { return this; }

  TCVControl* FromControl() const { return m_from; }
  TCVControl* ToControl() const { return m_to; }
  // Attaches the connector to its two ends (the same control for a
  // self-reference); either may be none.
  void SetEnds(TCVControl* from, TCVControl* to);
  bool IsSelfConnector() const { return m_from != nullptr && m_from == m_to; }

  const QList<TCVPoint>& Points() const { return m_points; }

  // Where the connector meets its ends: 0..10000 across each end control's
  // width (X) or height (Y); 5000 is the middle.
  enum Anchor { FromX = 0, FromY, ToX, ToY };
  static constexpr int kAnchorMiddle = 5000;
  static constexpr int kAnchorMax = 10000;
  int AnchorValue(Anchor anchor) const { return m_anchors[anchor]; }
  // Kept within 0..10000.
  void SetAnchorValue(Anchor anchor, int value);

  // The body every connector stores: ID, DIAGRAMID, FONT, PEN, the four
  // anchors and the POINTS block (a POINT with X and Y per bend point).
  QString SaveToXML() const override;
  // Reads that body. Anchors that are missing read as 5000, anchors that are
  // no integers as 0. Point coordinates are strict integers (default 1):
  // anything else throws EKORError with the conversion message and nothing
  // is changed. The first and the last point become end points.
  void LoadFromXML(const QString& body) override;
  // Throws as LoadFromXML would for the body, changing nothing.
  static void CheckXML(const QString& body);

  // The point (scrolled pixels) is on the connector's hit region.
  virtual bool HitTest(int x, int y) const = 0;
  // Picks the segment under the point (scrolled pixels) for a drag; -1 none.
  virtual int HitSegment(int x, int y) = 0;
  virtual bool SegmentIsHorizontal(int segment) const = 0;
  // Drags the segment picked last by HitSegment to the point.
  virtual void DragSegment(int x, int y) = 0;
  // Shifts the bend points by a pixel offset at the panel's zoom.
  virtual void MoveBy(int dx, int dy) = 0;
  virtual void PaintIfVisible(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                              bool clip) = 0;

  void Delete() override;
  // QGraphicsItem: the box around the points and the extra area (units).
  QRectF boundingRect() const final;

protected:
  // Replaces the points; the index follows.
  void SetPoints(QList<TCVPoint> points);
  // An area beyond the points the connector paints and is hit on (its end
  // symbols and texts), in units; the index follows. Empty for none.
  void SetExtraBounds(const TRect& rect);

private:
  friend class TCVControl;

  void Detach();

  TCVControl* m_from = nullptr;
  TCVControl* m_to = nullptr;
  QList<TCVPoint> m_points;
  TRect m_extraBounds;
  int m_anchors[4] = {kAnchorMiddle, kAnchorMiddle, kAnchorMiddle, kAnchorMiddle};
};
