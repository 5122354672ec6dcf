/*
 * Keeps a diagram box: its place and size, brush, shadow, corners and the lines attached to it.
 * The geometry is stored in units; painting, hit tests and repaint requests derive pixel
 * rectangles from it at a zoom and, where needed, a scroll offset. The constructor enters the
 * control in its panel and the destructor takes it out again. Loading reads the four numbers
 * first, then goes through the setters, and sets the bounds last.
 */
#include "cvControl.h"

#include "cvConnectorBase.h"
#include "cvPanel.h"
#include "zExceptions.h"
#include "zStrings.h"
#include "zXml.h"

#include <QPainter>

#include <algorithm>

TCVControl::TCVControl(TCVPanel* diagram) : TCVObject(diagram) {
  m_brush.style = TBrushStyle::Solid;
  m_brush.color = clSilver;
  diagram->AdoptControl(this);
}

TCVControl::~TCVControl() {
  m_diagram->ForgetObject(this);
  // The two ends are tested separately because a self-reference has this control at both.
  // Connectors outlive the control here with a null end; Delete is the path that removes them too.
  for (TCVConnectorBase* connector : std::as_const(m_attached)) {
    if (connector->m_from == this) connector->m_from = nullptr;
    if (connector->m_to == this) connector->m_to = nullptr;
  }
  m_diagram->m_controls.removeOne(this);
  m_diagram->m_scene.removeItem(this);
}

void TCVControl::SetBrush(const TStoredBrush& brush) {
  if (brush == m_brush) return;
  m_brush = brush;
  BrushChanged();
}

void TCVControl::SetCornerRadius(int radius) {
  if (radius == m_cornerRadius) return;
  m_cornerRadius = radius;
  Invalidate();
}

void TCVControl::SetAutoSize(bool on) {
  if (on == m_autoSize) return;
  m_autoSize = on;
  // Automatic sizing and resizing by hand exclude each other, so both flags take the opposite of
  // the switch.
  m_canResizeWidth = !on;
  m_canResizeHeight = !on;
  Changed();
}

// Only the style changes: the colour stays in the brush and shows again when transparency goes
// off. Switching off sets Solid whatever the style was before.
void TCVControl::SetTransparent(bool on) {
  const TBrushStyle style = on ? TBrushStyle::Clear : TBrushStyle::Solid;
  if (style == m_brush.style) return;
  m_brush.style = style;
  Changed();
}

// Invalidate works from the stored bounds, so the first call covers the old rectangle and the
// second the new one. Without the first, the old picture would stay in the window.
void TCVControl::SetBounds(int left, int top, int width, int height) {
  if (left == m_left && top == m_top && width == m_width && height == m_height) return;
  Invalidate();
  StoreBounds(left, top, width, height);
  Invalidate();
}

void TCVControl::StoreBounds(int left, int top, int width, int height) {
  // Qt needs this call before boundingRect starts to give a new answer, or the scene's index keeps
  // the old place.
  prepareGeometryChange();
  m_left = left;
  m_top = top;
  m_width = width;
  m_height = height;
}

QRectF TCVControl::boundingRect() const {
  // With a pen of width 1 the margin is 2, so a box 100 wide reports 104 plus the shadow offset.
  // The shadow's room is counted even when the shadow is off.
  const int margin = std::max(Pen().width, 0) + 1;
  return QRectF(m_left - margin, m_top - margin, m_width + 2.0 * margin + kShadowOffset,
                m_height + 2.0 * margin + kShadowOffset);
}

// SetBounds and MoveByUnits store the box without calling this, so the lines follow a move only
// once it is called.
void TCVControl::RefreshConnectors() {
  // A re-route may not change the list, but a copy costs nothing here.
  const QList<TCVConnectorBase*> connectors = m_attached;
  for (TCVConnectorBase* connector : connectors) connector->Changed();
}

// Takes scrolled pixels: the scroll offset is not subtracted here, so a window position needs it
// added first. All four edges count as inside.
bool TCVControl::ContainsPoint(int x, int y) const {
  const int zoom = m_diagram->Zoom();
  const int left = UnitsToPixels(m_left, zoom);
  const int top = UnitsToPixels(m_top, zoom);
  return x >= left && x <= left + UnitsToPixels(m_width, zoom) && y >= top && y <= top + UnitsToPixels(m_height, zoom);
}

TRect TCVControl::GetUnitRect() const {
  return NormalizeRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
}

TRect TCVControl::GetZoomedRect() const {
  TRect rect = GetUnitRect();
  ScaleRect(rect, m_diagram->Zoom());
  return rect;
}

TRect TCVControl::PaintRectAt(int offsetX, int offsetY, int zoom) const {
  TRect rect = GetUnitRect();
  ScaleRect(rect, zoom);
  if (m_shadow) {
    const int shadow = UnitsToPixels(kShadowOffset, zoom);
    rect.right += shadow;
    rect.bottom += shadow;
  }
  return Offset(rect, -offsetX, -offsetY);
}

TRect TCVControl::GetPaintRect() const {
  const QPoint offset = m_diagram->ScrollOffset();
  return PaintRectAt(offset.x(), offset.y(), m_diagram->Zoom());
}

bool TCVControl::IsNearRect(const TRect& rect, bool clip) const { return !clip || RectsNear(GetPaintRect(), rect); }

namespace {

// The unit rectangle at the zoom, moved by minus the offset; false when it is
// too small to paint (1 pixel or less either way).
bool PaintableRect(const TRect& unitRect, int offsetX, int offsetY, int zoom, TRect& rect) {
  rect = unitRect;
  ScaleRect(rect, zoom);
  // The size is tested after scaling, so a control can vanish at a small zoom and come back at a
  // larger one.
  if (rect.Width() <= 1 || rect.Height() <= 1) return false;
  rect = Offset(rect, -offsetX, -offsetY);
  return true;
}

}  // namespace

// The pen and font are scaled as copies, which leaves the stored ones in units. The save and
// restore matter to the objects painted next, because PaintShadow reads the diagram's background
// from the painter's brush.
void TCVControl::Paint(QPainter& painter, int offsetX, int offsetY, int zoom) {
  TRect rect;
  if (!PaintableRect(GetUnitRect(), offsetX, offsetY, zoom, rect)) return;
  TStoredPen pen = Pen();
  ScalePen(pen, zoom);
  TStoredFont font = Font();
  ScaleFont(font, zoom);
  painter.save();
  painter.setPen(pen.ToQPen());
  painter.setBrush(m_brush.ToQBrush());
  painter.setFont(font.ToQFont());
  PaintContents(painter, rect, zoom);
  painter.restore();
}

void TCVControl::PaintShadow(QPainter& painter, int offsetX, int offsetY, int zoom) {
  if (!m_shadow || Notation() == 1) return;
  TRect rect;
  if (!PaintableRect(GetUnitRect(), offsetX, offsetY, zoom, rect)) return;
  // A darker shade of what is under the shadow: the painter's brush holds the
  // diagram's background while the objects are painted.
  QColor shade;
  // Qt's darker(150) divides the colour's brightness by 1.5, so a value of 240 becomes 160. The
  // brush has to be read here, before the shade replaces it below.
  if (m_diagram->BackgroundColor() == clBtnFace)
    shade = ToQColor(clBtnShadow);
  else if (painter.brush().style() != Qt::NoBrush)
    shade = painter.brush().color().darker(150);
  else
    shade = ToQColor(m_diagram->BackgroundColor()).darker(150);
  const int shift = UnitsToPixels(kShadowOffset, zoom);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  PaintShape(painter, Offset(rect, shift, shift));
  painter.restore();
}

// Works with the offset and zoom it is given, whereas IsNearRect takes the panel's own.
void TCVControl::PaintIfVisible(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                                bool clip) {
  if (!clip || RectsNear(PaintRectAt(offsetX, offsetY, zoom), updateRect)) Paint(painter, offsetX, offsetY, zoom);
}

void TCVControl::PaintShape(QPainter& painter, const TRect& rect) {
  if (m_cornerRadius != 0) {
    // The corner sizes are diameters; the outline's right and bottom edges lie
    // inside the rectangle.
    const bool outlined = painter.pen().style() != Qt::NoPen;
    // A pen adds its stroke outside the geometry, so a 100 pixel wide shape is drawn 99 wide. A
    // corner size of 20 becomes a radius of 10.
    const QRectF shape(rect.left, rect.top, rect.Width() - (outlined ? 1 : 0), rect.Height() - (outlined ? 1 : 0));
    painter.drawRoundedRect(shape, m_cornerRadius / 2.0, m_cornerRadius / 2.0);
  } else {
    // With square corners the shape is only filled; the pen draws no outline.
    painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), painter.brush());
  }
}

void TCVControl::MoveBy(int dx, int dy) {
  const int zoom = m_diagram->Zoom();
  MoveByUnits(PixelsToUnits(dx, zoom), PixelsToUnits(dy, zoom));
}

void TCVControl::MoveByUnits(int dx, int dy) {
  // A zero move ends before the snap, so it cannot shift a control.
  if (dx == 0 && dy == 0) return;
  Invalidate();
  // Inside the diagram; a control wider than the diagram keeps Left at 0.
  qint64 left = static_cast<qint64>(m_left) + dx;
  qint64 top = static_cast<qint64>(m_top) + dy;
  // The upper limit is applied first so that 0 wins. In a diagram 1000 wide, a control 300 wide
  // sent to 750 stops at 700; one 1200 wide gets the limit -200 and then 0. The 64-bit sums cannot
  // overflow on a large step.
  left = std::max<qint64>(0, std::min<qint64>(left, static_cast<qint64>(m_diagram->DiagramWidth()) - m_width));
  top = std::max<qint64>(0, std::min<qint64>(top, static_cast<qint64>(m_diagram->DiagramHeight()) - m_height));
  const QPoint snapped = m_diagram->SnapPoint(static_cast<int>(left), static_cast<int>(top));
  StoreBounds(snapped.x(), snapped.y(), m_width, m_height);
  Invalidate();
}

void TCVControl::Invalidate() {
  if (m_diagram->Host() == nullptr) return;
  // The paint rectangle includes the shadow but not the outline, so it grows by the pen's width,
  // at least one pixel.
  const int pen = std::max(1, UnitsToPixels(Pen().width, m_diagram->Zoom()));
  m_diagram->InvalidateWindowRect(Inflate(GetPaintRect(), pen));
}

void TCVControl::Changed() {
  if (!UpdatesOn()) return;
  TCVSelection& selection = m_diagram->Selection();
  // Only a control that is already selected leaves and re-enters the selection, so a change never
  // selects one.
  if (selection.Contains(this)) {
    selection.Remove(this);
    selection.Add(this);
  }
}

// Only the pages under the corners are entered, not those lying between them. With pages 800 wide,
// a box from 700 to 900 gives columns 0 and 1; a right edge at exactly 800 already counts as
// column 1.
void TCVControl::GetCornerPages(TPageCells& cells, int pageWidth, int pageHeight) const {
  if (pageWidth <= 0 || pageHeight <= 0) return;
  const int right = m_left + m_width;
  const int bottom = m_top + m_height;
  cells.insert(PageCell(m_left / pageWidth, m_top / pageHeight));
  cells.insert(PageCell(right / pageWidth, m_top / pageHeight));
  cells.insert(PageCell(right / pageWidth, bottom / pageHeight));
  cells.insert(PageCell(m_left / pageWidth, bottom / pageHeight));
}

void TCVControl::AppendCommonXML(QString& out) const {
  XmlAppendElement(out, u"ID", GetObjectID());
  XmlAppendElement(out, u"DIAGRAMID", m_diagram->DiagramID());
  XmlAppendElement(out, u"W", m_width);
  XmlAppendElement(out, u"H", m_height);
  XmlAppendElement(out, u"L", m_left);
  XmlAppendElement(out, u"T", m_top);
  XmlAppendElement(out, u"BRUSH", BrushToText(m_brush));
  XmlAppendElement(out, u"PEN", PenToText(Pen()));
  XmlAppendElement(out, u"FONT", FontToText(Font()));
  XmlAppendElement(out, u"TR", BoolToOneZero(GetTransparent()));
  XmlAppendElement(out, u"AS", BoolToOneZero(m_autoSize));
}

QString TCVControl::SaveToXML() const {
  QString out;
  AppendCommonXML(out);
  return out;
}

namespace {

// The first element of the name anywhere in the body, as stored.
QString ReadElement(const QString& body, const QString& name, const QString& defaultValue) {
  // Each read starts at the beginning of the body, so the order of the elements does not matter.
  qsizetype position = 0;
  return XmlReadElement(name, position, body, defaultValue);
}

QString ReadValue(const QString& body, const QString& name) {
  qsizetype position = 0;
  return XmlReadValue(name, position, body);
}

// A missing element counts as 100 and a number out of range is clamped, so a height of -5 becomes
// 0. Only text that is not a number fails.
int ReadExtent(const QString& body, const QString& name, int low) {
  const int value = StrToIntStrict(ReadElement(body, name, QStringLiteral("100")));
  return std::clamp(value, low, TCVControl::kMaxExtent);
}

}  // namespace

// The values are thrown away; the call matters for the failure it raises, on the same numbers
// LoadFromXML reads, without touching the control.
void TCVControl::CheckXML(const QString& body) {
  for (const char* name : {"W", "H", "L", "T"}) ReadExtent(body, QLatin1String(name), -kMaxExtent);
}

void TCVControl::LoadFromXML(const QString& body) {
  // All four numbers first: a body that fails changes nothing.
  const int width = ReadExtent(body, QStringLiteral("W"), 0);
  const int height = ReadExtent(body, QStringLiteral("H"), 0);
  int left = ReadExtent(body, QStringLiteral("L"), -kMaxExtent);
  int top = ReadExtent(body, QStringLiteral("T"), -kMaxExtent);
  TStoredBrush brush = m_brush;
  TextToBrush(ReadValue(body, QStringLiteral("BRUSH")), brush);
  TStoredPen pen = Pen();
  TextToPen(ReadValue(body, QStringLiteral("PEN")), pen);
  TStoredFont font = Font();
  TextToFont(ReadValue(body, QStringLiteral("FONT")), font);
  // The brush goes in before the transparency, so SetTransparent has the last word on its style.
  SetBrush(brush);
  SetPen(pen);
  SetFont(font);
  // A body without the element (a symbol just placed) keeps the transparency
  // its kind's default gave it.
  SetTransparent(OneZeroToBool(ReadElement(body, QStringLiteral("TR"), GetTransparent() ? QStringLiteral("1") : QStringLiteral("0"))));
  SetAutoSize(OneZeroToBool(ReadElement(body, QStringLiteral("AS"), QStringLiteral("0"))));
  // The same limits as in MoveByUnits, without the snap: a box past the right edge is pulled back,
  // and 0 wins when it is wider than the diagram.
  if (left + width > m_diagram->DiagramWidth()) left = m_diagram->DiagramWidth() - width;
  if (left < 0) left = 0;
  if (top + height > m_diagram->DiagramHeight()) top = m_diagram->DiagramHeight() - height;
  if (top < 0) top = 0;
  SetBounds(left, top, width, height);
}

// Each connector's Delete has to take it off the attached list, or the loop would not end. Taking
// the last one anew each time avoids iterating over a list that shrinks.
void TCVControl::Delete() {
  // Connectors without this end would point at a freed control.
  while (!m_attached.isEmpty()) m_attached.last()->Delete();
  TCVObject::Delete();
}
