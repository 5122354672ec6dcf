/*
 * Routes, measures, hit-tests and paints the right-angled connectors of a diagram. Route() is the
 * centre: it completes the points, picks the directions of the segments, puts the ends on the
 * controls' edges, repairs cramped bends and hands over to PlaceBoxes(), which lays out symbols
 * and texts and rebuilds the hit region. A point's horizontal flag describes the segment that ends
 * at it, and neighbouring segments alternate. Points, bands and boxes are kept in units and zoomed
 * when used. Dragging and straightening write the new place back into the anchors, because the
 * next Route() computes the ends from them.
 */
#include "cvConnectors.h"

#include "cvControl.h"
#include "cvPanel.h"
#include "zRelationship.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Hit bands are this much wider than their units at any zoom.
constexpr int kBandPixels = 2;
// A first or last segment this short (units) sends the middle points back
// between the controls.
constexpr int kShortSegment = 10;
// Symbol boxes: along the line, across it.
constexpr int kSymbolLength = 22;
constexpr int kSymbolHalfWidth = 7;

// extent * anchor / 10000, a half going to the even neighbour.
int AnchorOffset(int extent, int anchor) {
  // The product is taken in 64 bits, since an extent above 214748 times 10000 no longer fits an
  // int. Extent 101 at anchor 5000 gives 50 and a remainder of exactly half: 50 is even and stays.
  // Extent 103 gives 51 and a half, and the odd 51 goes up to 52.
  const qint64 product = static_cast<qint64>(extent) * anchor;
  qint64 quotient = product / TCVConnectorBase::kAnchorMax;
  const qint64 remainder = std::llabs(product % TCVConnectorBase::kAnchorMax);
  const int sign = product < 0 ? -1 : 1;
  if (remainder * 2 > TCVConnectorBase::kAnchorMax ||
      (remainder * 2 == TCVConnectorBase::kAnchorMax && quotient % 2 != 0))
    quotient += sign;
  return static_cast<int>(quotient);
}

// Flags alternate along the list. Four points starting with true get true, false, true, false; the
// first flag belongs to no segment, so the segments run vertical, horizontal, vertical.
void SetOrientations(QList<TCVPoint>& points, bool firstHorizontal) {
  bool horizontal = firstHorizontal;
  for (TCVPoint& point : points) {
    point.horizontal = horizontal;
    horizontal = !horizontal;
  }
}

// Along the later point's orientation.
int SegmentLength(const TCVPoint& from, const TCVPoint& to) {
  return to.horizontal ? std::abs(to.x - from.x) : std::abs(to.y - from.y);
}

// A value equal to either end is not between them.
bool StrictlyBetween(int value, int a, int b) { return value > std::min(a, b) && value < std::max(a, b); }

TRect ZoomRect(TRect rect, int zoom) {
  ScaleRect(rect, zoom);
  return rect;
}

// The right and bottom edges lie outside, so rectangles that share an edge do not both claim a
// point on it.
bool Contains(const TRect& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool Meets(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An empty rectangle gets no special treatment: uniting with one at 0,0 pulls the result to the
// origin. Callers start from a real rectangle.
TRect Unite(const TRect& a, const TRect& b) {
  return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

// The band round the segment that ends at `to`, in units.
TRect SegmentBand(const TCVPoint& from, const TCVPoint& to) {
  // The band is widened across the line but not beyond its ends. A segment of no length thus has a
  // band without area until the callers add kBandPixels on each side.
  const int half = TCVConnector::kBandHalfWidth;
  if (to.horizontal)
    return NormalizeRect(TRect{from.x, to.y - half, to.x, to.y + half});
  return NormalizeRect(TRect{to.x - half, from.y, to.x + half, to.y});
}

// The box of the end symbols at P (the end point), Q its neighbour.
TRect SymbolBox(const TCVPoint& p, const TCVPoint& q, TEndDirection& direction) {
  // The box reaches from the end point towards its neighbour, and the direction names the side the
  // neighbour is on. P 100,50 with Q 40,50 on a horizontal segment gives Left and the box 78..100
  // by 43..57. The flag is taken from Q, so the caller must pass a Q whose flag describes the
  // segment between the two.
  if (q.horizontal) {
    direction = p.x >= q.x ? TEndDirection::Left : TEndDirection::Right;
    const int far = direction == TEndDirection::Left ? p.x - kSymbolLength : p.x + kSymbolLength;
    return NormalizeRect(TRect{p.x, p.y - kSymbolHalfWidth, far, p.y + kSymbolHalfWidth});
  }
  direction = p.y >= q.y ? TEndDirection::Top : TEndDirection::Bottom;
  const int far = direction == TEndDirection::Top ? p.y - kSymbolLength : p.y + kSymbolLength;
  return NormalizeRect(TRect{p.x - kSymbolHalfWidth, p.y, p.x + kSymbolHalfWidth, far});
}

// A caption box of w x h centred on the segment from a to b, on top of a
// horizontal line, inflated by 2.
TRect CaptionBox(const TCVPoint& a, const TCVPoint& b, int w, int h) {
  // For a horizontal segment from 0,40 to 100,40 and a text of 30 x 12, left is 50 - 15 = 35 and
  // top 40 - 12 = 28; the inflated box is 33,26 to 67,42. On a vertical segment the box is centred
  // both ways and lies over the line.
  int left = 0;
  int top = 0;
  if (b.horizontal) {
    left = std::min(a.x, b.x) + std::abs(b.x - a.x) / 2 - w / 2;
    top = b.y - h;
  } else {
    left = b.x - w / 2;
    top = std::min(a.y, b.y) + std::abs(b.y - a.y) / 2 - h / 2;
  }
  return Inflate(TRect{left, top, left + w, top + h}, 2);
}

}  // namespace

// ---------------------------------------------------------------- TCVConnector

TCVConnector::TCVConnector(TCVPanel* diagram) : TCVConnectorBase(diagram) {
  TStoredPen pen;
  pen.color = clBlack;
  pen.width = 1;
  pen.style = TPenStyle::Solid;
  // Setting the pen counts as a change that would start a routing pass, so updates are off while
  // the default pen goes in.
  SetUpdatesOn(false);
  SetPen(pen);
  SetUpdatesOn(true);
}

// Stores the style and repaints. The texts themselves change when a kind that uses the style next
// runs its Changed().
void TCVConnector::SetCaptionStyle(int style) {
  if (style == m_captionStyle) return;
  Invalidate();
  m_captionStyle = style;
  Invalidate();
}

// The boxes keep their old sizes until PlaceBoxes() measures the new texts, so a Route() has to
// follow, as it does in TCVRelationshipConnector::Changed().
void TCVConnector::SetTexts(const QString& first, const QString& second, const QString& middle) {
  if (first == m_firstCaption && second == m_secondCaption && middle == m_middleCaption) return;
  Invalidate();
  m_firstCaption = first;
  m_secondCaption = second;
  m_middleCaption = middle;
  Invalidate();
}

void TCVConnector::Changed() { Route(); }

void TCVConnector::Route() {
  if (!UpdatesOn() || FromControl() == nullptr || ToControl() == nullptr) return;
  // Repaints the region of the old route, which PlaceBoxes() is about to replace; the call at the
  // end covers the new one.
  Invalidate();
  QList<TCVPoint> points = Points();
  const bool self = IsSelfConnector();
  const qsizetype before = points.size();
  EnsurePoints(points);
  // The standard loop is laid only when points had to be added, so a self-reference that already
  // has its five keeps the bends the user dragged. The points are stored first because
  // RouteSelfReference() works on the stored list and insists on five.
  if (self && points.size() != before) {
    SetPoints(points);
    RouteSelfReference();
    points = Points();
  }
  ChooseOrientation(points);
  AnchorEnds(points);
  RerouteIfShort(points);
  SetPoints(std::move(points));
  PlaceBoxes();
  Invalidate();
}

void TCVConnector::EnsurePoints(QList<TCVPoint>& points) const {
  // Four points make three segments between two controls, five make the four of a loop. Longer
  // lists are kept as they are. The end flags are set afresh, since a former last point may now be
  // an inner one and AnchorEnds() treats the two differently.
  const qsizetype wanted = IsSelfConnector() ? 5 : 4;
  while (points.size() < wanted) points.append(TCVPoint{});
  for (qsizetype i = 0; i < points.size(); ++i) points[i].endPoint = i == 0 || i == points.size() - 1;
}

void TCVConnector::RouteSelfReference() {
  const TCVControl* control = FromControl();
  if (control == nullptr || Points().size() != 5) return;
  const int left = control->Left();
  const int top = control->Top();
  const int right = control->GetRight();
  const int cx = left + control->Width() / 2;
  const int cy = top + control->Height() / 2;
  QList<TCVPoint> points = Points();
  // From the middle of the top edge up, right past the control, down to mid height and back into
  // the right edge. AnchorEnds() later places the two ends by their anchors.
  const QPoint loop[5] = {{cx, top},
                          {cx, top - kLoopDistance},
                          {right + kLoopDistance, top - kLoopDistance},
                          {right + kLoopDistance, cy},
                          {right, cy}};
  for (int i = 0; i < 5; ++i) {
    points[i].x = loop[i].x();
    points[i].y = loop[i].y();
  }
  SetPoints(std::move(points));
  PlaceBoxes();
}

void TCVConnector::ChooseOrientation(QList<TCVPoint>& points) const {
  if (IsSelfConnector()) {
    // Up, right, down, left: the first point's flag belongs to no segment.
    SetOrientations(points, true);
    return;
  }
  const TCVControl* from = FromControl();
  const TCVControl* to = ToControl();
  // Upper is the control with the smaller top; with equal tops it is the to control.
  const TCVControl* upper = from->Top() < to->Top() ? from : to;
  const TCVControl* other = upper == from ? to : from;
  // Overlapping vertical ranges: the route leaves sideways.
  const bool overlap = PointInRect(QPoint(upper->Left(), other->Top()), upper->GetUnitRect());
  SetOrientations(points, !overlap);
}

bool TCVConnector::StartsHorizontal() const { return Points().size() > 1 && Points()[1].horizontal; }

// Needs the orientation flags and end flags already set. Both ends first go to their anchors, then
// the coordinate along the leaving segment is replaced by the control's edge, while the other one
// keeps the anchored place.
void TCVConnector::AnchorEnds(QList<TCVPoint>& points) const {
  const qsizetype n = points.size();
  if (n < 2) return;
  const TCVControl* from = FromControl();
  const TCVControl* to = ToControl();
  TCVPoint& first = points[0];
  TCVPoint& last = points[n - 1];
  first.x = from->Left() + AnchorOffset(from->Width(), AnchorValue(FromX));
  first.y = from->Top() + AnchorOffset(from->Height(), AnchorValue(FromY));
  last.x = to->Left() + AnchorOffset(to->Width(), AnchorValue(ToX));
  last.y = to->Top() + AnchorOffset(to->Height(), AnchorValue(ToY));

  // Each end on the side of its control that faces the other end: the right
  // and bottom edges themselves, one unit outside the left and top edges.
  const TRect a = Inflate(from->GetUnitRect(), 1);
  if (IsSelfConnector())
    first.y = from->Top() < points[1].y ? a.bottom - 1 : a.top;
  else if (points[1].horizontal)
    first.x = first.x < last.x ? a.right - 1 : a.left;
  else
    first.y = first.y < last.y ? a.bottom - 1 : a.top;

  const TRect b = Inflate(to->GetUnitRect(), 1);
  if (IsSelfConnector())
    last.x = to->GetRight() < points[n - 2].x ? b.right - 1 : b.left;
  else if (last.horizontal)
    last.x = last.x < first.x ? b.right - 1 : b.left;
  else
    last.y = last.y < first.y ? b.bottom - 1 : b.top;

  // Align each point with its neighbour: an end point stays where it is and
  // pulls its neighbour; an inner point follows its predecessor.
  for (qsizetype i = 1; i < n; ++i) {
    // With ends 200,50 and 400,150, a horizontal start and a first bend at x 300, the first bend
    // takes y 50, the second takes x 300 from it, and the last point gives the second y 150. The
    // route is 200,50 - 300,50 - 300,150 - 400,150. The x of the middle segment is the one value
    // the bends themselves decide.
    TCVPoint& previous = points[i - 1];
    TCVPoint& point = points[i];
    if (point.endPoint) {
      if (point.horizontal)
        previous.y = point.y;
      else
        previous.x = point.x;
    } else if (point.horizontal) {
      point.y = previous.y;
    } else {
      point.x = previous.x;
    }
  }
}

// Covers the plain route of three segments; loops and longer routes are left alone.
void TCVConnector::RerouteIfShort(QList<TCVPoint>& points) const {
  if (points.size() != 4) return;
  const TCVPoint& p0 = points[0];
  const TCVPoint& p1 = points[1];
  const TCVPoint& p3 = points[3];
  // With ends at x 200 and 400, a middle segment at 205 leaves a first segment of 5, which is too
  // short, and one at 450 lies beyond the far end; both are sent back. The tests against p0 skip
  // the axis on which the first bend is level with the start, as it is for one of the two axes
  // after AnchorEnds().
  const bool reset = SegmentLength(p0, p1) <= kShortSegment || SegmentLength(points[2], p3) <= kShortSegment ||
                     (p1.x != p0.x && !StrictlyBetween(p1.x, p0.x, p3.x)) ||
                     (p1.y != p0.y && !StrictlyBetween(p1.y, p0.y, p3.y));
  if (!reset) return;
  // Both bends go to the same point, and AnchorEnds() then corrects the coordinate that must match
  // each end. The result is not tested again, so controls that stand very close keep short
  // segments instead of being rerouted endlessly.
  const QPoint middle = GetMidpoint();
  for (int i = 1; i <= 2; ++i) {
    points[i].x = middle.x();
    points[i].y = middle.y();
  }
  AnchorEnds(points);
}

QPoint TCVConnector::GetMidpoint() const {
  const TCVControl* from = FromControl();
  const TCVControl* to = ToControl();
  // One axis: the middle of the gap, or of the two centres when they overlap.
  const auto middle = [](int fromLow, int fromHigh, int toLow, int toHigh, int fromCentre, int toCentre) {
    // Ranges that touch count as overlapping. For ranges 100..200 and 260..300 the gap is 60 and
    // the middle 230; the last line handles the same case with the to control on the lower side.
    // The two axes are decided separately.
    if (fromHigh >= toLow && toHigh >= fromLow) return MidPoint(QPoint(fromCentre, 0), QPoint(toCentre, 0)).x();
    if (fromHigh < toLow) return fromHigh + (toLow - fromHigh) / 2;
    return toHigh + (fromLow - toHigh) / 2;
  };
  const QPoint fromCentre = from->GetCenter();
  const QPoint toCentre = to->GetCenter();
  return QPoint(middle(from->Left(), from->GetRight(), to->Left(), to->GetRight(), fromCentre.x(), toCentre.x()),
                middle(from->Top(), from->GetBottom(), to->Top(), to->GetBottom(), fromCentre.y(), toCentre.y()));
}

// Recomputes what depends on the points, texts or font, so it has to run after a change to them.
// Without two points there is nothing to place, and UpdateRegion() merely empties the region.
void TCVConnector::PlaceBoxes() {
  const QList<TCVPoint>& points = Points();
  const qsizetype n = points.size();
  if (n < 2) {
    UpdateRegion();
    return;
  }
  m_fromSymbolBox = SymbolBox(points[0], points[1], m_fromDirection);
  m_toSymbolBox = SymbolBox(points[n - 1], TCVPoint{points[n - 2].x, points[n - 2].y, false, points[n - 1].horizontal},
                            m_toDirection);

  // One metrics lookup for the five measures: every connector of a diagram
  // being read passes here.
  const std::shared_ptr<const TUnitTextWidths> widths = GetUnitTextWidths(Font());
  const int h = widths->Metrics().height();
  const int w = widths->Width(m_cardinalityText);
  const TCVPoint& p = points[n - 1];
  const TCVPoint& q = points[n - 2];
  if (p.horizontal) {
    // The text sits 8 units away from the end, on the neighbour's side, and 4 below the line. With
    // the end at 400,150, its neighbour to the left and a text of 6 x 12, the box is 386,154 to
    // 392,166.
    m_cardinalityBox = p.x < q.x ? TRect{p.x + 8, p.y + 4, p.x + 8 + w, p.y + 4 + h}
                                 : TRect{p.x - w - 8, p.y + 4, p.x - 8, p.y + 4 + h};
  } else {
    m_cardinalityBox = p.y < q.y ? TRect{p.x + 8, p.y + 2, p.x + 8 + w, p.y + 2 + h}
                                 : TRect{p.x + 8, p.y - h - 2, p.x + 8 + w, p.y - 2};
  }
  m_firstCaptionBox = CaptionBox(points[0], points[1], widths->Width(m_firstCaption), h);
  m_secondCaptionBox = CaptionBox(points[n - 2], points[n - 1], widths->Width(m_secondCaption), h);
  // Takes the segment between points 1 and 2 for a route of four points and for a loop of five:
  // the middle segment of the one, the top of the other.
  m_middleCaptionBox = CaptionBox(points[n / 2 - 1], points[n / 2], widths->Width(m_middleCaption), h);
  UpdateRegion();
}

// Bands and boxes are kept in units, so a change of zoom needs no rebuild. The six boxes go in
// even where a text or symbol is absent, so the areas near the ends remain part of the hit region.
void TCVConnector::UpdateRegion() {
  m_bands.clear();
  m_boxes.clear();
  const QList<TCVPoint>& points = Points();
  for (qsizetype i = 1; i < points.size(); ++i) m_bands.push_back(SegmentBand(points[i - 1], points[i]));
  if (points.size() >= 2)
    m_boxes = {m_fromSymbolBox,    m_toSymbolBox,      m_cardinalityBox,
               m_firstCaptionBox,  m_secondCaptionBox, m_middleCaptionBox};
  m_regionBounds = TRect{};
  // Marks whether a first rectangle has been taken; uniting with the empty start value would
  // stretch the bounds to 0,0.
  bool any = false;
  for (const std::vector<TRect>* rects : {&m_bands, &m_boxes})
    for (const TRect& rect : *rects) {
      m_regionBounds = any ? Unite(m_regionBounds, rect) : rect;
      any = true;
    }
  // The scene's index finds the connector wherever it paints or is hit.
  SetExtraBounds(m_regionBounds);
}

// The region in pixels of the whole zoomed diagram, before the scroll offset is taken off. The
// widening comes after the zoom, so it stays 2 pixels on each side.
std::vector<TRect> TCVConnector::GetRegion() const {
  const int zoom = m_diagram->Zoom();
  std::vector<TRect> region;
  region.reserve(m_bands.size() + m_boxes.size());
  for (const TRect& band : m_bands) region.push_back(Inflate(ZoomRect(band, zoom), kBandPixels));
  for (const TRect& box : m_boxes) region.push_back(ZoomRect(box, zoom));
  return region;
}

bool TCVConnector::HitTest(int x, int y) const {
  const int zoom = m_diagram->Zoom();
  // The bounds reject most points with a single test. They are widened like the bands, otherwise
  // the outer pixels of a band would be lost.
  if (m_bands.empty() || !Contains(Inflate(ZoomRect(m_regionBounds, zoom), kBandPixels), x, y)) return false;
  for (const TRect& band : m_bands)
    if (Contains(Inflate(ZoomRect(band, zoom), kBandPixels), x, y)) return true;
  for (const TRect& box : m_boxes)
    if (Contains(ZoomRect(box, zoom), x, y)) return true;
  return false;
}

bool TCVConnector::IsNearRect(const TRect& rect, int offsetX, int offsetY, int zoom, bool clip) const {
  if (!clip) return true;
  if (m_bands.empty()) return false;
  // The update rectangle is in window pixels and the region in scrolled ones, so it is shifted by
  // the scroll offset, after growing by 3 pixels to include lines that just touch it.
  const TRect near = Offset(Inflate(rect, 3), offsetX, offsetY);
  if (!Meets(Inflate(ZoomRect(m_regionBounds, zoom), kBandPixels), near)) return false;
  for (const TRect& band : m_bands)
    if (Meets(Inflate(ZoomRect(band, zoom), kBandPixels), near)) return true;
  for (const TRect& box : m_boxes)
    if (Meets(ZoomRect(box, zoom), near)) return true;
  return false;
}

// Marks the region as it is at the moment of the call, which is why methods that move something
// call it before and again after the change. A rectangle at x 500 with the view scrolled by 120 is
// repainted at 380.
void TCVConnector::Invalidate() {
  if (m_diagram->Host() == nullptr) return;
  const QPoint offset = m_diagram->ScrollOffset();
  for (const TRect& rect : GetRegion()) m_diagram->InvalidateWindowRect(Offset(rect, -offset.x(), -offset.y()));
}

// Forgets the previous pick first, so a miss also ends the earlier drag. Where bands overlap at a
// corner the earlier segment wins. Boxes are not looked at, so a point on a caption can pass
// HitTest() and still give -1 here.
int TCVConnector::HitSegment(int x, int y) {
  m_dragDirection = 0;
  m_grabbed = -1;
  const QList<TCVPoint>& points = Points();
  const int zoom = m_diagram->Zoom();
  for (qsizetype i = 1; i < points.size(); ++i) {
    if (!Contains(Inflate(ZoomRect(SegmentBand(points[i - 1], points[i]), zoom), kBandPixels), x, y)) continue;
    // Holds the index of the segment's later point, one more than the segment number returned.
    // Direction 1 marks a horizontal segment, which moves up and down, and 2 a vertical one, which
    // moves sideways.
    m_grabbed = static_cast<int>(i);
    m_dragDirection = points[i].horizontal ? 1 : 2;
    return m_grabbed - 1;
  }
  return -1;
}

bool TCVConnector::SegmentIsHorizontal(int segment) const {
  return segment >= 0 && segment + 1 < Points().size() && Points()[segment + 1].horizontal;
}

void TCVConnector::AnchorFromPoint(Anchor anchor, int coordinate, int origin, int extent) {
  // A control without extent keeps its anchor: there is no fraction of nothing.
  if (extent == 0) return;
  // The reverse of AnchorOffset(): coordinate 150 on a control that starts at 100 and is 200 wide
  // gives 0.25, so 2500. A point dragged past the edge is clamped to 0 or 10000, before the cast
  // to int.
  const double fraction = static_cast<double>(coordinate - origin) / extent * kAnchorMax;
  SetAnchorValue(anchor, static_cast<int>(std::clamp(std::nearbyint(fraction), 0.0, double(kAnchorMax))));
}

void TCVConnector::DragSegment(int x, int y) {
  if (m_dragDirection == 0 || m_grabbed < 1 || m_grabbed >= Points().size()) return;
  Invalidate();
  QList<TCVPoint> points = Points();
  const qsizetype last = points.size() - 1;
  const int zoom = m_diagram->Zoom();
  // Both points of the segment get the same new coordinate, so it stays parallel to its axis and
  // the neighbouring segments stretch or shrink.
  const qsizetype ends[2] = {m_grabbed - 1, m_grabbed};
  const TCVControl* from = FromControl();
  const TCVControl* to = ToControl();
  if (m_dragDirection == 1) {
    const int unitY = PixelsToUnits(y, zoom);
    for (const qsizetype i : ends) points[i].y = unitY;
    SetPoints(points);
    // The first or last segment takes its end along the control's edge. That place has to go into
    // the anchor, because AnchorEnds() would otherwise put the end back in the Changed() below. A
    // drag of the middle segment of a four-point route touches no anchor.
    if (ends[0] == 0 && from != nullptr) AnchorFromPoint(FromY, points[0].y, from->Top(), from->Height());
    if (ends[1] == last && to != nullptr) AnchorFromPoint(ToY, points[last].y, to->Top(), to->Height());
  } else {
    const int unitX = PixelsToUnits(x, zoom);
    for (const qsizetype i : ends) points[i].x = unitX;
    SetPoints(points);
    if (ends[0] == 0 && from != nullptr) AnchorFromPoint(FromX, points[0].x, from->Left(), from->Width());
    if (ends[1] == last && to != nullptr) AnchorFromPoint(ToX, points[last].x, to->Left(), to->Width());
  }
  // Done here as well as in Route(), which returns early while updates are off or an end is
  // missing.
  PlaceBoxes();
  Invalidate();
  Changed();
}

void TCVConnector::MoveBy(int dx, int dy) {
  const int zoom = m_diagram->Zoom();
  const int ux = PixelsToUnits(dx, zoom);
  const int uy = PixelsToUnits(dy, zoom);
  // A pixel offset that comes to 0 units on both axes changes nothing and costs no repaint.
  if (ux == 0 && uy == 0) return;
  Invalidate();
  QList<TCVPoint> points = Points();
  for (TCVPoint& point : points) {
    point.x += ux;
    point.y += uy;
  }
  // The whole route shifts, so orientations stay valid. Anchors are left alone and no routing is
  // started; the next Route() places the ends by their controls again.
  SetPoints(std::move(points));
  PlaceBoxes();
  Invalidate();
}

// Lays the four points on one line through the middle of the range both controls share, across the
// starting direction. Without a shared range nothing changes.
void TCVConnector::Straighten() {
  const QList<TCVPoint>& current = Points();
  const TCVControl* from = FromControl();
  const TCVControl* to = ToControl();
  if (current.size() != 4 || from == nullptr || to == nullptr) return;
  QList<TCVPoint> points = current;
  const bool horizontal = StartsHorizontal();
  const int low = horizontal ? std::max(from->Top(), to->Top()) : std::max(from->Left(), to->Left());
  const int high = horizontal ? std::min(from->GetBottom(), to->GetBottom()) : std::min(from->GetRight(), to->GetRight());
  if (high < low) return;
  // For a horizontal start, controls spanning 100..200 and 160..300 share 160..200, so the line
  // goes to y 180. With a height of 100 the from anchor becomes 8000, and the Route() that follows
  // finds the end at the same place.
  const int middle = low + (high - low) / 2;
  for (TCVPoint& point : points) (horizontal ? point.y : point.x) = middle;
  SetPoints(points);
  if (horizontal) {
    AnchorFromPoint(FromY, points[0].y, from->Top(), from->Height());
    AnchorFromPoint(ToY, points[3].y, to->Top(), to->Height());
  } else {
    AnchorFromPoint(FromX, points[0].x, from->Left(), from->Width());
    AnchorFromPoint(ToX, points[3].x, to->Left(), to->Width());
  }
  PlaceBoxes();
  Invalidate();
  Changed();
  // The grab handles sit on the points.
  m_diagram->Selection().UpdateConnectorHandles(this);
}

namespace {

// The smallest or largest coordinate of the points along one axis; 0 without points.
int Extreme(const QList<TCVPoint>& points, int TCVPoint::*axis, bool largest) {
  // Starts from a real point rather than from 0, which would win over coordinates that all lie on
  // one side of it.
  int value = points.isEmpty() ? 0 : points.first().*axis;
  for (const TCVPoint& point : points) value = largest ? std::max(value, point.*axis) : std::min(value, point.*axis);
  return value;
}

}  // namespace

int TCVConnector::GetMinX() const { return Extreme(Points(), &TCVPoint::x, false); }
int TCVConnector::GetMaxX() const { return Extreme(Points(), &TCVPoint::x, true); }
int TCVConnector::GetMinY() const { return Extreme(Points(), &TCVPoint::y, false); }
int TCVConnector::GetMaxY() const { return Extreme(Points(), &TCVPoint::y, true); }

void TCVConnector::PaintIfVisible(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                                  bool clip) {
  if (IsNearRect(updateRect, offsetX, offsetY, zoom, clip)) Paint(painter, offsetX, offsetY, zoom);
}

void TCVConnector::Paint(QPainter& painter, int offsetX, int offsetY, int zoom) {
  const QList<TCVPoint>& points = Points();
  if (points.size() < 2) return;
  painter.save();
  const TStoredPen& pen = Pen();
  painter.setPen(pen.ToQPen());
  painter.setCompositionMode(pen.CompositionMode());
  // Both ends of a segment are drawn with the later point's cross coordinate, so each line is
  // exactly horizontal or vertical.
  for (qsizetype i = 1; i < points.size(); ++i) {
    const TCVPoint& a = points[i - 1];
    const TCVPoint& b = points[i];
    // Both end pixels belong to the line.
    const int x1 = UnitsToPixels(std::min(a.x, b.x), zoom) - offsetX;
    const int x2 = UnitsToPixels(std::max(a.x, b.x), zoom) - offsetX;
    const int y1 = UnitsToPixels(std::min(a.y, b.y), zoom) - offsetY;
    const int y2 = UnitsToPixels(std::max(a.y, b.y), zoom) - offsetY;
    if (b.horizontal)
      painter.drawLine(x1, UnitsToPixels(b.y, zoom) - offsetY, x2, UnitsToPixels(b.y, zoom) - offsetY);
    else
      painter.drawLine(UnitsToPixels(b.x, zoom) - offsetX, y1, UnitsToPixels(b.x, zoom) - offsetX, y2);
  }
  // The symbols go over the line and the texts come last, because their background fill would
  // otherwise cover what is drawn after it.
  PaintEndSymbols(painter, offsetX, offsetY, zoom);
  PaintTexts(painter, offsetX, offsetY, zoom);
  painter.restore();
}

void TCVConnector::PaintEndSymbols(QPainter& painter, int offsetX, int offsetY, int zoom) const {
  if (m_fromSymbols == 0 && m_toSymbols == 0) return;
  // The symbols are drawn whole whatever the line's style.
  QPen pen = painter.pen();
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  // An end may carry several bits, such as a crow's foot with an open circle. They are drawn in
  // this order, so later symbols lie over earlier ones.
  static constexpr std::pair<int, TEndSymbol> kOrder[] = {{kCrowsFoot, TEndSymbol::CrowsFoot},
                                                          {kBar, TEndSymbol::Bar},
                                                          {kOpenCircle, TEndSymbol::OpenCircle},
                                                          {kFilledCircle, TEndSymbol::FilledCircle},
                                                          {kDiamond, TEndSymbol::Diamond}};
  const QPoint scroll(offsetX, offsetY);
  for (const auto& [bit, symbol] : kOrder)
    if ((m_fromSymbols & bit) != 0) DrawRelationshipEnd(painter, m_fromSymbolBox, symbol, m_fromDirection, scroll, zoom);
  for (const auto& [bit, symbol] : kOrder)
    if ((m_toSymbols & bit) != 0) DrawRelationshipEnd(painter, m_toSymbolBox, symbol, m_toDirection, scroll, zoom);
}

void TCVConnector::PaintTexts(QPainter& painter, int offsetX, int offsetY, int zoom) const {
  const std::pair<const QString*, const TRect*> texts[] = {{&m_firstCaption, &m_firstCaptionBox},
                                                           {&m_secondCaption, &m_secondCaptionBox},
                                                           {&m_middleCaption, &m_middleCaptionBox},
                                                           {&m_cardinalityText, &m_cardinalityBox}};
  bool any = false;
  for (const auto& [text, box] : texts) any = any || !text->isEmpty();
  if (!any) return;
  TStoredFont font = Font();
  // The font is scaled on a copy; the boxes were measured with the unscaled font and are zoomed
  // separately below.
  ScaleFont(font, zoom);
  painter.setFont(font.ToQFont());
  QPen pen = painter.pen();
  pen.setColor(ToQColor(Font().color));
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  for (const auto& [text, box] : texts) {
    if (text->isEmpty()) continue;
    const TRect rect = Offset(ZoomRect(*box, zoom), -offsetX, -offsetY);
    const QRect area(rect.left, rect.top, rect.Width(), rect.Height());
    // Texts stand on the diagram's background, as the painter's brush holds it.
    if (painter.brush().style() != Qt::NoBrush) painter.fillRect(area, painter.brush());
    // Zoomed letters need not come out exactly as wide as the zoomed box, so a text may run over
    // its edge instead of being cut.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, *text);
  }
}

// Keeps the stored bends: nothing is routed here, only the orientations are derived and the boxes
// placed.
void TCVConnector::LoadFromXML(const QString& body) {
  SetUpdatesOn(false);
  try {
    TCVConnectorBase::LoadFromXML(body);
  } catch (...) {
    // Updates are switched on again before the error goes on to the caller; otherwise the
    // connector would ignore later changes.
    SetUpdatesOn(true);
    throw;
  }
  SetUpdatesOn(true);
  QList<TCVPoint> points = Points();
  // A segment is horizontal when its two points share the same y. For 0,0 - 0,50 - 80,50 - 80,90
  // the flags from the second point on are false, true, false, and the first point gets true to
  // keep them alternating. A segment of no length counts as horizontal.
  for (qsizetype i = 1; i < points.size(); ++i) points[i].horizontal = points[i].y == points[i - 1].y;
  if (points.size() > 1) points[0].horizontal = !points[1].horizontal;
  SetPoints(std::move(points));
  PlaceBoxes();
}

// ---------------------------------------------------------------- TCVRelationshipConnector

TCVRelationshipConnector::TCVRelationshipConnector(TCVPanel* diagram) : TCVConnector(diagram) {
  SetXMLTag(QStringLiteral("RELC"));
}

// Copies the relationship's state into texts, pen and symbols before it routes, because the
// routing pass measures the texts and repaints the result. With updates off or another kind of
// model object it only routes.
void TCVRelationshipConnector::Changed() {
  const auto* relationship = dynamic_cast<const TKORRelationship*>(ModelObject());
  if (!UpdatesOn() || relationship == nullptr) {
    Route();
    return;
  }
  QString first;
  QString second;
  QString middle;
  if (CaptionStyle() == 2) {
    middle = relationship->GetName();
  } else if (CaptionStyle() == 1) {
    first = relationship->ParentPhrase();
    second = relationship->ChildPhrase();
  }
  SetTexts(first, second, middle);
  // Cleared in each pass, since just one of the notations below sets a letter and an old one would
  // otherwise remain.
  SetCardinalityText(QString());

  const TKORRelationshipKind kind = relationship->RelationshipType();
  TStoredPen pen = Pen();
  pen.style = kind == TKORRelationshipKind::NonIdentifying ? TPenStyle::Dash : TPenStyle::Solid;
  if (!(pen == Pen())) {
    // The pen is part of this pass, not a change that starts another.
    SetUpdatesOn(false);
    SetPen(pen);
    SetUpdatesOn(true);
  }

  // A subcategory keeps the end symbols it has; the branches below set both ends for the other
  // kinds.
  if (kind != TKORRelationshipKind::SubCategory) {
    const int cardinality = static_cast<int>(relationship->Cardinality());
    if (Notation() == 1) {
      SetFromSymbols(kind == TKORRelationshipKind::NonIdentifying && !relationship->MandatoryParent() ? kDiamond : 0);
      // In this notation values 0 to 3 get the filled circle, and 1, 2 and 3 add the letter P, Z
      // or 1. Value 4 has neither.
      SetToSymbols(cardinality <= 3 ? kFilledCircle : 0);
      static const char* const kLetters[] = {"", "P", "Z", "1", ""};
      SetCardinalityText(QString::fromLatin1(kLetters[std::clamp(cardinality, 0, 4)]));
    } else {
      // Here the from end tells whether a parent is mandatory, and the to end shows the
      // cardinality by symbols alone: value 1 is a crow's foot with a bar, value 4 nothing. The
      // clamp keeps the index within the five entries.
      SetFromSymbols(relationship->MandatoryParent() ? kBar : kOpenCircle);
      static constexpr int kChildSymbols[] = {kCrowsFoot | kOpenCircle, kCrowsFoot | kBar, kOpenCircle, kBar, 0};
      SetToSymbols(kChildSymbols[std::clamp(cardinality, 0, 4)]);
    }
  }
  Route();
}

// ---------------------------------------------------------------- TCVSubCategoryConnector

TCVSubCategoryConnector::TCVSubCategoryConnector(TCVPanel* diagram) : TCVConnector(diagram) {
  SetXMLTag(QStringLiteral("SUBCATEGORYCONNECTOR"));
}
