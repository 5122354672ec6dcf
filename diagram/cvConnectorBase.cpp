/*
 * Holds what the connector kinds share: the ties to two end controls, the bend points with the box
 * the scene indexes, and the stored XML body. A tie has two sides, the connector's end pointers
 * and the controls' m_attached lists, which SetEnds() and Detach() change together. Changes to the
 * points or the extra area pass through setters that announce them to the scene first. Loading
 * reads the points before it touches the connector, because a malformed coordinate throws.
 */
#include "cvConnectorBase.h"

#include "cvControl.h"
#include "cvPanel.h"

#include "zStrings.h"
#include "zXml.h"

#include <algorithm>

TCVConnectorBase::TCVConnectorBase(TCVPanel* diagram) : TCVObject(diagram) { diagram->AdoptConnector(this); }

TCVConnectorBase::~TCVConnectorBase() {
  // The item leaves the panel, its controls and the scene here, while the points and the extra
  // bounds that boundingRect() reads still exist. They are gone by the time the base class
  // destructors run.
  m_diagram->ForgetObject(this);
  Detach();
  m_diagram->m_connectors.removeOne(this);
  m_diagram->m_scene.removeItem(this);
}

void TCVConnectorBase::Detach() {
  if (m_from != nullptr) m_from->m_attached.removeOne(this);
  // A self-reference stands in its control's list once, so it is taken out once; SetEnds() adds it
  // under the same condition.
  if (m_to != nullptr && m_to != m_from) m_to->m_attached.removeOne(this);
  m_from = nullptr;
  m_to = nullptr;
}

// Leaves the old ends before joining the new ones, so no control keeps a pointer to a connector
// that has moved on. The points are not touched here.
void TCVConnectorBase::SetEnds(TCVControl* from, TCVControl* to) {
  if (from == m_from && to == m_to) return;
  Detach();
  m_from = from;
  m_to = to;
  if (from != nullptr) from->m_attached.append(this);
  if (to != nullptr && to != from) to->m_attached.append(this);
}

void TCVConnectorBase::Delete() { TCVObject::Delete(); }

QRectF TCVConnectorBase::boundingRect() const {
  if (m_points.isEmpty()) return QRectF();
  int left = m_points.first().x;
  int right = left;
  int top = m_points.first().y;
  int bottom = top;
  // An extra area without width or height counts as none; otherwise an empty rectangle at the
  // origin would stretch the box to 0,0.
  if (m_extraBounds.right > m_extraBounds.left && m_extraBounds.bottom > m_extraBounds.top) {
    left = std::min(left, m_extraBounds.left);
    right = std::max(right, m_extraBounds.right);
    top = std::min(top, m_extraBounds.top);
    bottom = std::max(bottom, m_extraBounds.bottom);
  }
  for (const TCVPoint& point : m_points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  // Leaves room for the pen's width on both sides and one unit more. Points 10,20 and 50,80 with a
  // pen of width 1 give a margin of 2 and the box 8,18 with size 44 x 64.
  const int margin = std::max(Pen().width, 0) + 1;
  return QRectF(left - margin, top - margin, right - left + 2.0 * margin, bottom - top + 2.0 * margin);
}

void TCVConnectorBase::SetPoints(QList<TCVPoint> points) {
  // The scene re-indexes a connector whose geometry changes, in every cell it
  // spans: a route that comes out the same leaves the index alone.
  if (points == m_points) return;
  // Must come before the assignment: the scene needs the old box, which boundingRect() computes
  // from the points still in place.
  prepareGeometryChange();
  m_points = std::move(points);
}

void TCVConnectorBase::SetExtraBounds(const TRect& rect) {
  if (rect == m_extraBounds) return;
  prepareGeometryChange();
  m_extraBounds = rect;
}

namespace {

// Indexed by the Anchor enum, for writing and for reading, so the order must match FromX, FromY,
// ToX, ToY.
const char16_t* const kAnchorTags[4] = {u"FROMRELATIVEX", u"FROMRELATIVEY", u"TORELATIVEX", u"TORELATIVEY"};

// The point coordinate; a missing element reads as 1. Read in place: every
// connector of an opened diagram has its points read here.
int ReadCoordinate(QStringView point, const QString& name) {
  qsizetype position = 0;
  const QStringView value = XmlReadElementView(name, position, point);
  // A position still at 0 means that the element was not found. One that is there but holds no
  // integer goes to the strict conversion and throws.
  return std::clamp(position == 0 ? 1 : StrToIntStrict(value), -TCVControl::kMaxExtent, TCVControl::kMaxExtent);
}

}  // namespace

void TCVConnectorBase::SetAnchorValue(Anchor anchor, int value) {
  m_anchors[anchor] = std::clamp(value, 0, kAnchorMax);
}

QString TCVConnectorBase::SaveToXML() const {
  QString out;
  XmlAppendElement(out, u"ID", GetObjectID());
  XmlAppendElement(out, u"DIAGRAMID", m_diagram->DiagramID());
  XmlAppendElement(out, u"FONT", FontToText(Font()));
  XmlAppendElement(out, u"PEN", PenToText(Pen()));
  for (int anchor = FromX; anchor <= ToY; ++anchor)
    XmlAppendElement(out, QStringView(kAnchorTags[anchor]), m_anchors[anchor]);
  XmlAppendBlockOpen(out, u"POINTS");
  // Just the coordinates are stored. The end point flags are set again in LoadFromXML(), and
  // orientations are left for the connector kind to derive.
  for (const TCVPoint& point : m_points) {
    XmlAppendBlockOpen(out, u"POINT");
    XmlAppendElement(out, u"X", point.x);
    XmlAppendElement(out, u"Y", point.y);
    XmlAppendBlockClose(out, u"POINT");
  }
  XmlAppendBlockClose(out, u"POINTS");
  return out;
}

namespace {

// The stored bend points; a coordinate that is not an integer throws.
QList<TCVPoint> ReadPoints(const QString& body) {
  QList<TCVPoint> points;
  qsizetype position = 0;
  const QStringView block = XmlReadElementView(QStringLiteral("POINTS"), position, body);
  const QString x = QStringLiteral("X");
  const QString y = QStringLiteral("Y");
  qsizetype next = 0;
  for (;;) {
    const qsizetype before = next;
    const QStringView point = XmlReadElementView(QStringLiteral("POINT"), next, block);
    // The reader moves the position past each element it finds, so an unchanged position means
    // there are no more points.
    if (next == before) break;
    points.append(TCVPoint{ReadCoordinate(point, x), ReadCoordinate(point, y)});
  }
  return points;
}

}  // namespace

// The point coordinates are the one strictly read part of the body, so reading them and dropping
// the result is the whole check.
void TCVConnectorBase::CheckXML(const QString& body) { ReadPoints(body); }

void TCVConnectorBase::LoadFromXML(const QString& body) {
  // The points first: a body that fails changes nothing.
  QList<TCVPoint> points = ReadPoints(body);
  qsizetype position = 0;
  if (!points.isEmpty()) {
    points.first().endPoint = true;
    points.last().endPoint = true;
  }
  static const QString anchorTags[4] = {QString::fromUtf16(kAnchorTags[FromX]), QString::fromUtf16(kAnchorTags[FromY]),
                                        QString::fromUtf16(kAnchorTags[ToX]), QString::fromUtf16(kAnchorTags[ToY])};
  for (int anchor = FromX; anchor <= ToY; ++anchor) {
    // Each search starts at the front again, so the elements may stand in any order and a position
    // of 0 afterwards means missing. A number outside the range is clamped by SetAnchorValue():
    // 12000 becomes 10000.
    position = 0;
    const QStringView value = XmlReadElementView(anchorTags[anchor], position, body);
    SetAnchorValue(static_cast<Anchor>(anchor), position == 0 ? kAnchorMiddle : StrToIntSafe(value.trimmed()));
  }
  TStoredPen pen = Pen();
  position = 0;
  TextToPen(XmlReadValue(QStringLiteral("PEN"), position, body), pen);
  TStoredFont font = Font();
  position = 0;
  TextToFont(XmlReadValue(QStringLiteral("FONT"), position, body), font);
  SetPoints(std::move(points));
  SetPen(pen);
  SetFont(font);
}
