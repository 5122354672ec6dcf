/*
 * Turns QPainter calls into the records of an enhanced metafile held in memory. The device reports
 * its size and resolution to Qt and owns the paint engine, which does the writing. begin writes
 * the header, updateState keeps pen, brush and transform until a drawing call needs them, and end
 * closes the file and patches the totals, after which the device hands out the bytes. Coordinates
 * are mapped to device pixels here, so the records carry no transform. Pen, brush and font each
 * have one handle slot, and a new object replaces the old one in its slot.
 */
#include "zEmfWriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QTextItem>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kDpi = 96;
// The reference device of the header: 3840 x 2400 pixels at 96 dpi are
// exactly 1016 x 635 millimetres, so readers find the same scale either way.
constexpr int kDevicePixelsX = 3840;
constexpr int kDevicePixelsY = 2400;
constexpr int kDeviceMillimetresX = 1016;
constexpr int kDeviceMillimetresY = 635;
// Bytes in the header record, checked after writing: 8 for type and size, 32 for bounds and frame,
// 16 for signature, version and totals, 4 for the handle count and 48 for the rest.
constexpr int kHeaderSize = 108;

// Object handles: slot 0 belongs to the metafile itself.
constexpr quint32 kPenHandle = 1;
constexpr quint32 kBrushHandle = 2;
constexpr quint32 kFontHandle = 3;
// Slot 0 plus pen, brush and font. The header announces this number, so a further kind of object
// must raise it.
constexpr quint32 kHandleCount = 4;

// Stock objects selected while one of ours is replaced or at the end.
constexpr quint32 kStockWhiteBrush = 0x80000000;
constexpr quint32 kStockBlackPen = 0x80000007;
constexpr quint32 kStockSystemFont = 0x8000000D;

constexpr quint32 kTransparent = 1;
constexpr quint32 kWinding = 2;
constexpr quint32 kTextAlignBaseline = 24;
constexpr quint32 kGraphicsModeCompatible = 1;
constexpr quint32 kSrcCopy = 0x00CC0020;

enum : quint32 { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5 };
enum : quint32 { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2 };

quint32 ColorRef(const QColor& color) {
  // Red goes in the lowest byte and blue in the third, the reverse of QRgb: red 255, green 128,
  // blue 0 gives 0x000080FF. Alpha is dropped.
  const QRgb rgb = color.rgb();
  return static_cast<quint32>(qRed(rgb)) | (static_cast<quint32>(qGreen(rgb)) << 8) |
         (static_cast<quint32>(qBlue(rgb)) << 16);
}

qint32 Round(qreal value) {
  // Clamped before the cast, because converting a value outside the int range is undefined. Halves
  // round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<qint32>(std::clamp<qreal>(std::round(value), -2147483647.0, 2147483647.0));
}

}  // namespace

// Records go into one growing buffer; the header is patched with the totals
// when the painter ends.
class TEmfPaintEngine : public QPaintEngine {
public:
  // Claiming all features makes QPainter pass transforms, clips, gradients and alpha on as they
  // are; the code below maps or simplifies them itself.
  explicit TEmfPaintEngine(TEmfDevice* device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

  const QByteArray& Data() const { return m_data; }
  bool Finished() const { return m_finished; }

  bool begin(QPaintDevice*) override {
    m_data.clear();
    m_records = 0;
    m_finished = false;
    // A new metafile starts with an empty handle table, so nothing selected in an earlier painting
    // may count as current.
    m_penValid = m_brushValid = m_fontValid = m_textColorValid = false;
    m_penCreated = m_brushCreated = m_fontCreated = false;
    m_clip = QRegion();
    m_clipped = false;
    m_transform = QTransform();
    WriteHeader();
    // With a transparent background, the gaps in dashed lines and hatches and the area behind text
    // keep what was drawn before.
    Record(EmfRecord::SetBkMode, {kTransparent});
    Record(EmfRecord::SetPolyFillMode, {kWinding});
    // Text is placed by its baseline, which is the point Qt passes to drawTextItem.
    Record(EmfRecord::SetTextAlign, {kTextAlignBaseline});
    return true;
  }

  bool end() override {
    // Nothing of ours stays selected when the handles go.
    if (m_penCreated) Replace(kPenHandle, kStockBlackPen);
    if (m_brushCreated) Replace(kBrushHandle, kStockWhiteBrush);
    if (m_fontCreated) Replace(kFontHandle, kStockSystemFont);
    // No palette entries, then the offset where they would start, then the record's own size
    // again: 8 + 12 = 20 bytes.
    Record(EmfRecord::Eof, {0, 16, 20});
    // The totals include the end record, so they can be patched no earlier than here.
    PatchHeader();
    m_finished = true;
    return true;
  }

  Type type() const override { return QPaintEngine::User; }

  // Pen and brush changes are just remembered; their records are written by the next drawing call
  // that needs them. A clip change is written at once.
  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen) m_pen = state.pen();
    if (dirty & DirtyBrush) m_brush = state.brush();
    if (dirty & DirtyFont) m_font = state.font();
    // Must be taken over before UpdateClip runs below, which maps the new clip through it.
    if (dirty & DirtyTransform) m_transform = state.transform();
    // A new transform also outdates the pen, whose width is scaled by it. The font needs no flag
    // here because SelectFont compares the scaled height itself.
    m_penValid = m_penValid && !(dirty & (DirtyPen | DirtyTransform));
    m_brushValid = m_brushValid && !(dirty & DirtyBrush);
    if (dirty & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) UpdateClip(state, dirty);
  }

  void drawRects(const QRectF* rects, int count) override {
    // Writes records of its own when something changed, so it has to come before BeginRecord;
    // records cannot nest.
    SelectPenAndBrush();
    for (int i = 0; i < count; ++i) {
      // A GDI rectangle leaves out its right and bottom edge; Qt's covers them.
      const QRectF box = m_transform.mapRect(rects[i]);
      BeginRecord(EmfRecord::Rectangle);
      // A box from 10, 10 that is 20 wide and 30 high is written as 10, 10, 31, 41.
      PutBox(box, 1);
      EndRecord();
    }
  }

  void drawEllipse(const QRectF& rect) override {
    // An ellipse record can describe axis-parallel ellipses alone, so a rotated or sheared one
    // goes out as a path. The rectangle is passed unmapped because drawPath applies the transform.
    if (m_transform.isRotating()) {
      QPainterPath path;
      path.addEllipse(rect);
      drawPath(path);
      return;
    }
    SelectPenAndBrush();
    BeginRecord(EmfRecord::Ellipse);
    PutBox(m_transform.mapRect(rect), 1);
    EndRecord();
  }

  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF points[2] = {lines[i].p1(), lines[i].p2()};
      drawPolygon(points, 2, PolylineMode);
    }
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count < 2) return;
    QPolygonF polygon(count);
    // Poly expects device coordinates, so the mapping is done here, once.
    for (int i = 0; i < count; ++i) polygon[i] = m_transform.map(points[i]);
    Poly(polygon, mode != PolylineMode);
  }

  void drawPath(const QPainterPath& path) override {
    // Mapped before the curves are broken into line segments, so that the segments suit the final
    // size and an enlarged curve stays smooth.
    const QPainterPath mapped = m_transform.map(path);
    const bool fill = m_brush.style() != Qt::NoBrush;
    for (const QPolygonF& polygon : mapped.toSubpathPolygons()) {
      const bool closed = polygon.size() > 2 && polygon.isClosed();
      // An open subpath is never filled, so without a pen it would leave no trace. A closed one
      // without a brush goes out as a polyline.
      if (!closed && m_pen.style() == Qt::NoPen) continue;
      Poly(polygon, closed && fill);
    }
  }

  void drawTextItem(const QPointF& origin, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty()) return;
    SelectFont(item.font());
    const QColor color = m_pen.color();
    // Text takes the pen's colour, but in a metafile this is a separate setting from the pen
    // object, so it is tracked on its own.
    if (!m_textColorValid || color != m_textColor) {
      Record(EmfRecord::SetTextColor, {ColorRef(color)});
      m_textColor = color;
      m_textColorValid = true;
    }
    // Every character at the place Qt laid it out: the reader's own font
    // metrics would drift from ours over a line.
    const QFontMetricsF metrics(item.font(), m_device);
    // The record wants one advance per UTF-16 unit. For a surrogate pair the first unit carries
    // the whole width and the second keeps 0.
    std::vector<qreal> advances(text.size(), 0.0);
    qreal sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isLowSurrogate()) continue;
      const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
      advances[i] = metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1));
      sum += advances[i];
    }
    const qreal scaleX = std::hypot(m_transform.m11(), m_transform.m12());
    // Characters measured one by one may not add up to the width Qt gave the whole item, for
    // example with kerning. The factor spreads the difference evenly and applies the horizontal
    // scale.
    const qreal factor = (sum > 0 ? item.width() / sum : 1.0) * scaleX;
    const QPointF reference = m_transform.map(origin);
    const QRectF box = m_transform.mapRect(
        QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));

    BeginRecord(EmfRecord::ExtTextOutW);
    PutBox(box, 0);
    Put({kGraphicsModeCompatible});
    PutFloat(1.0f);
    PutFloat(1.0f);
    Put({static_cast<quint32>(Round(reference.x())), static_cast<quint32>(Round(reference.y()))});
    // Bytes before the string: 8 for type and size, 16 for the bounds, 12 for mode and scales, 8
    // for the reference point, 12 for count, offset and options, 16 for the rectangle and 4 for
    // the offset of the advances.
    const quint32 stringOffset = 76;
    // Padded to a multiple of four, since the advances follow directly: three characters take 6
    // bytes, rounded up to 8, which puts the advances at 84. The padding loop below has to agree
    // with this.
    const quint32 stringBytes = static_cast<quint32>(text.size() * 2 + 3) & ~3u;
    Put({static_cast<quint32>(text.size()), stringOffset, 0});
    PutBox(box, 0);
    Put({stringOffset + stringBytes});
    for (const QChar ch : text) PutU16(ch.unicode());
    while ((m_data.size() - m_recordStart) % 4 != 0) m_data.append('\0');
    qreal position = 0;
    qint32 placed = 0;
    for (const qreal advance : advances) {
      // Rounded as a running sum, so a line ends where Qt ends it.
      position += advance * factor;
      const qint32 next = Round(position);
      Put({static_cast<quint32>(next - placed)});
      placed = next;
    }
    EndRecord();
  }

  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags) override {
    // The source is widened to whole pixels and cut to the image. A null image or a source outside
    // it leaves nothing, and no record is written.
    const QRect area = source.toAlignedRect() & image.rect();
    if (area.isEmpty()) return;
    // Transparent parts over white: the DIB has no alpha a reader would honour.
    QImage bits(area.size(), QImage::Format_RGB32);
    bits.fill(Qt::white);
    {
      // The painter lives in its own block so that it has finished before the pixels are read.
      QPainter painter(&bits);
      painter.drawImage(QPoint(0, 0), image, area);
    }
    const QRectF box = m_transform.mapRect(target);
    const int width = bits.width();
    const int height = bits.height();
    // Rows of a DIB are padded to four bytes: 5 pixels take 15 bytes and are stored in 16.
    const quint32 rowBytes = static_cast<quint32>(width * 3 + 3) & ~3u;
    const quint32 bitsBytes = rowBytes * static_cast<quint32>(height);

    BeginRecord(EmfRecord::StretchDIBits);
    PutBox(box, 0);
    Put({static_cast<quint32>(Round(box.left())), static_cast<quint32>(Round(box.top())), 0, 0,
         static_cast<quint32>(width), static_cast<quint32>(height)});
    // The fixed part is 8 + 16 + 24 + 32 = 80 bytes. The 40-byte bitmap header follows, so the
    // pixels start at 120.
    const quint32 headerOffset = 80;
    Put({headerOffset, 40, headerOffset + 40, bitsBytes, 0, kSrcCopy, static_cast<quint32>(Round(box.width())),
         static_cast<quint32>(Round(box.height()))});
    // BITMAPINFOHEADER of a bottom-up 24-bit image.
    Put({40, static_cast<quint32>(width), static_cast<quint32>(height)});
    PutU16(1);
    PutU16(24);
    Put({0, bitsBytes, 0, 0, 0, 0});
    // A positive height means that the last row comes first. Each pixel is stored as blue, green,
    // red.
    for (int y = height - 1; y >= 0; --y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(bits.constScanLine(y));
      const qsizetype rowStart = m_data.size();
      for (int x = 0; x < width; ++x) {
        m_data.append(static_cast<char>(qBlue(line[x])));
        m_data.append(static_cast<char>(qGreen(line[x])));
        m_data.append(static_cast<char>(qRed(line[x])));
      }
      while (static_cast<quint32>(m_data.size() - rowStart) < rowBytes) m_data.append('\0');
    }
    EndRecord();
  }

  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
  }

private:
  // The clip as device rectangles (a path by its filled outline). Qt
  // intersects a new clip with the one before or replaces it; GDI takes the
  // result whole, or no clip at all.
  void UpdateClip(const QPaintEngineState& state, DirtyFlags dirty) {
    const bool enabled = state.isClipEnabled() && state.clipOperation() != Qt::NoClip;
    if (enabled && (dirty & (DirtyClipRegion | DirtyClipPath))) {
      const QRegion region = (dirty & DirtyClipPath)
                                 ? QRegion(m_transform.map(state.clipPath()).toFillPolygon().toPolygon())
                                 : m_transform.map(state.clipRegion());
      // m_clipped still holds the state before this change, which is why it is updated afterwards.
      // A clip from 0 to 100 intersected with one from 50 to 150 leaves 50 to 100; with no active
      // clip the new region is taken as it is.
      m_clip = (state.clipOperation() == Qt::IntersectClip && m_clipped) ? m_clip.intersected(region) : region;
    }
    m_clipped = enabled;
    BeginRecord(EmfRecord::ExtSelectClipRgn);
    constexpr quint32 kRegionCopy = 5;
    if (!m_clipped) {
      // Copy mode with no region data removes the clip.
      Put({0, kRegionCopy});
    } else {
      const quint32 count = static_cast<quint32>(m_clip.rectCount());
      const QRect bound = m_clip.boundingRect();
      // A header of 32 bytes plus 16 per rectangle, so two rectangles give 64. An empty clip still
      // has its 32 bytes, which tells it apart from no clip.
      Put({32 + 16 * count, kRegionCopy});
      // RGNDATAHEADER, then the rectangles (right and bottom exclusive).
      Put({32, 1, count, 16 * count});
      // QRect's right and bottom name the last pixel inside, hence the added one.
      Put({static_cast<quint32>(bound.left()), static_cast<quint32>(bound.top()),
           static_cast<quint32>(bound.right() + 1), static_cast<quint32>(bound.bottom() + 1)});
      for (const QRect& rect : m_clip)
        Put({static_cast<quint32>(rect.left()), static_cast<quint32>(rect.top()),
             static_cast<quint32>(rect.right() + 1), static_cast<quint32>(rect.bottom() + 1)});
    }
    EndRecord();
  }

  void WriteHeader() {
    BeginRecord(EmfRecord::Header);
    // The bounds come from the device size and not from what is drawn, so empty margins stay part
    // of the picture.
    const quint32 right = static_cast<quint32>(m_device->Width() - 1);
    const quint32 bottom = static_cast<quint32>(m_device->Height() - 1);
    // Bounds in pixels, frame in hundredths of a millimetre, both inclusive.
    Put({0, 0, right, bottom});
    // There are 2540 hundredths of a millimetre to the inch: a device 961 wide has right = 960 and
    // a frame edge at 25400, which is 254 mm.
    Put({0, 0, static_cast<quint32>(Round(right * 2540.0 / kDpi)), static_cast<quint32>(Round(bottom * 2540.0 / kDpi))});
    Put({kEmfSignature, 0x10000, 0, 0});  // size and record count are patched at the end
    PutU16(static_cast<quint16>(kHandleCount));
    PutU16(0);
    Put({0, 0, 0, kDevicePixelsX, kDevicePixelsY, kDeviceMillimetresX, kDeviceMillimetresY, 0, 0, 0,
         kDeviceMillimetresX * 1000, kDeviceMillimetresY * 1000});
    EndRecord();
    Q_ASSERT(m_data.size() == kHeaderSize);
  }

  void PatchHeader() {
    // Offsets 48 and 52 are the size and record count fields left at 0 by WriteHeader; a change in
    // the layout of the header moves them.
    qToLittleEndian<quint32>(static_cast<quint32>(m_data.size()), m_data.data() + 48);
    qToLittleEndian<quint32>(m_records, m_data.data() + 52);
  }

  void BeginRecord(quint32 type) {
    // There is one start position, so a record must be ended before the next begins. Calls that
    // select objects belong before this one. The size stays 0 until EndRecord.
    m_recordStart = m_data.size();
    Put({type, 0});
  }

  void EndRecord() {
    while ((m_data.size() - m_recordStart) % 4 != 0) m_data.append('\0');
    // The size includes the padding and the 8 bytes of type and size; readers step from record to
    // record by it.
    qToLittleEndian<quint32>(static_cast<quint32>(m_data.size() - m_recordStart), m_data.data() + m_recordStart + 4);
    ++m_records;
  }

  void Record(quint32 type, std::initializer_list<quint32> values) {
    BeginRecord(type);
    Put(values);
    EndRecord();
  }

  void Put(std::initializer_list<quint32> values) {
    for (const quint32 value : values) {
      char bytes[4];
      // The format is little-endian, whatever the byte order of the machine that writes it.
      qToLittleEndian<quint32>(value, bytes);
      m_data.append(bytes, 4);
    }
  }

  void PutU16(quint16 value) {
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    m_data.append(bytes, 2);
  }

  void PutFloat(float value) {
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    Put({bits});
  }

  // A rectangle as left, top, right, bottom, the far edges moved out by `grow`.
  void PutBox(const QRectF& box, int grow) {
    // The far edges grow after rounding, so the added pixel is exact.
    Put({static_cast<quint32>(Round(box.left())), static_cast<quint32>(Round(box.top())),
         static_cast<quint32>(Round(box.right()) + grow), static_cast<quint32>(Round(box.bottom()) + grow)});
  }

  // A polygon (filled with the brush and outlined with the pen) or a polyline
  // (the pen only), in device coordinates.
  void Poly(const QPolygonF& points, bool filled) {
    if (filled)
      SelectPenAndBrush();
    else
      SelectPen();
    // Qt hands rectangles over as closed paths; a reader keeps a rectangle
    // record as one shape.
    if (filled && IsRectangle(points)) {
      BeginRecord(EmfRecord::Rectangle);
      PutBox(points.boundingRect(), 1);
      EndRecord();
      return;
    }
    // A reader joins the last point of a polygon to the first; a polyline stays open unless its
    // points close it.
    BeginRecord(filled ? EmfRecord::Polygon : EmfRecord::Polyline);
    PutBox(points.boundingRect(), 0);
    Put({static_cast<quint32>(points.size())});
    for (const QPointF& point : points)
      Put({static_cast<quint32>(Round(point.x())), static_cast<quint32>(Round(point.y()))});
    EndRecord();
  }

  // Four axis-parallel sides, turning at every corner.
  static bool IsRectangle(const QPolygonF& points) {
    if (points.size() != 5 || points.first() != points.last()) return false;
    // Starts with the closing side, so that the corner at the first point is checked as well.
    bool previousHorizontal = points[3].y() == points[4].y();
    for (int i = 0; i < 4; ++i) {
      const bool horizontal = points[i].y() == points[i + 1].y();
      const bool vertical = points[i].x() == points[i + 1].x();
      // Equal flags mean a slanted side or one of no length; the same direction twice means no
      // turn. For 0,0 10,0 10,5 0,5 0,0 the sides alternate and the test passes. The comparison is
      // exact, so a slightly skewed shape becomes a polygon.
      if (horizontal == vertical || horizontal == previousHorizontal) return false;
      previousHorizontal = horizontal;
    }
    return true;
  }

  // Our object in the slot gives way to the stock one and is deleted.
  void Replace(quint32 handle, quint32 stock) {
    // The stock object is selected first because GDI should not delete an object that is still
    // selected. After this the slot is free for a new one.
    Record(EmfRecord::SelectObject, {stock});
    Record(EmfRecord::DeleteObject, {handle});
  }

  void SelectPenAndBrush() {
    SelectPen();
    SelectBrush();
  }

  void SelectPen() {
    if (m_penValid) return;
    quint32 style = kPenSolid;
    switch (m_pen.style()) {
      case Qt::NoPen: style = kPenNull; break;
      case Qt::DashLine: style = kPenDash; break;
      case Qt::DotLine: style = kPenDot; break;
      case Qt::DashDotLine: style = kPenDashDot; break;
      case Qt::DashDotDotLine: style = kPenDashDotDot; break;
      default: break;
    }
    // GDI pens have no alpha: a fully transparent colour becomes no pen, a partly transparent one
    // is drawn opaque.
    if (m_pen.color().alpha() == 0) style = kPenNull;
    // The square root of the area scale serves as one width factor for both directions: scaling by
    // 2 across and 8 down widens the pen by 4. Cosmetic pens keep their width.
    const qreal scale = m_pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(m_transform.determinant()));
    const quint32 width = static_cast<quint32>(std::max(0, Round(m_pen.widthF() * scale)));
    if (m_penCreated) Replace(kPenHandle, kStockBlackPen);
    Record(EmfRecord::CreatePen, {kPenHandle, style, width, 0, ColorRef(m_pen.color())});
    Record(EmfRecord::SelectObject, {kPenHandle});
    m_penCreated = true;
    m_penValid = true;
  }

  void SelectBrush() {
    if (m_brushValid) return;
    quint32 style = kBrushSolid;
    quint32 hatch = 0;
    QColor color = m_brush.color();
    switch (m_brush.style()) {
      case Qt::NoBrush: style = kBrushNull; break;
      case Qt::HorPattern: style = kBrushHatched, hatch = 0; break;
      case Qt::VerPattern: style = kBrushHatched, hatch = 1; break;
      case Qt::FDiagPattern: style = kBrushHatched, hatch = 2; break;
      case Qt::BDiagPattern: style = kBrushHatched, hatch = 3; break;
      case Qt::CrossPattern: style = kBrushHatched, hatch = 4; break;
      case Qt::DiagCrossPattern: style = kBrushHatched, hatch = 5; break;
      case Qt::LinearGradientPattern:
      case Qt::RadialGradientPattern:
      case Qt::ConicalGradientPattern:
        // A gradient is reduced to the colour of its first stop; without stops the brush's own
        // colour stays.
        if (m_brush.gradient() != nullptr && !m_brush.gradient()->stops().isEmpty())
          color = m_brush.gradient()->stops().constFirst().second;
        break;
      // Dense patterns and textures end up as a solid fill in the brush colour.
      default: break;
    }
    if (color.alpha() == 0) style = kBrushNull;
    if (m_brushCreated) Replace(kBrushHandle, kStockWhiteBrush);
    Record(EmfRecord::CreateBrushIndirect, {kBrushHandle, style, ColorRef(color), hatch});
    Record(EmfRecord::SelectObject, {kBrushHandle});
    m_brushCreated = true;
    m_brushValid = true;
  }

  void SelectFont(const QFont& font) {
    const qreal scaleY = std::hypot(m_transform.m21(), m_transform.m22());
    // A font sized in points reports no pixel size, so it is converted: 12 points are 12 * 96 / 72
    // = 16 pixels, or 24 under a vertical scale of 1.5.
    const qreal pixels = (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0) * scaleY;
    // A negative height asks for the character height without internal leading, which matches a
    // font size. At least 1, because 0 would select a default size.
    const qint32 height = -std::max(1, Round(pixels));
    // The height is compared along with the font, since the same font under another scale needs a
    // new object.
    if (m_fontValid && font == m_lastFont && height == m_lastFontHeight) return;
    if (m_fontCreated) Replace(kFontHandle, kStockSystemFont);
    BeginRecord(EmfRecord::ExtCreateFontIndirectW);
    Put({kFontHandle, static_cast<quint32>(height), 0, 0, 0, static_cast<quint32>(font.weight())});
    const char flags[8] = {static_cast<char>(font.italic() ? 1 : 0), static_cast<char>(font.underline() ? 1 : 0),
                           static_cast<char>(font.strikeOut() ? 1 : 0), 1 /* default character set */, 0, 0, 0, 0};
    m_data.append(flags, 8);
    // The name field holds 32 units including the closing zero, so a longer family name is cut at
    // 31.
    const QString face = font.family().left(31);
    for (int i = 0; i < 32; ++i) PutU16(i < face.size() ? face[i].unicode() : 0);
    EndRecord();
    Record(EmfRecord::SelectObject, {kFontHandle});
    m_fontCreated = true;
    m_fontValid = true;
    m_lastFont = font;
    m_lastFontHeight = height;
  }

  TEmfDevice* m_device;
  QByteArray m_data;
  quint32 m_records = 0;
  // Where the current record begins in m_data; its padding and its size are counted from here.
  qsizetype m_recordStart = 0;
  bool m_finished = false;
  QPen m_pen;
  QBrush m_brush;
  QFont m_font;
  QTransform m_transform;
  // Valid means that the selected object matches the current state, created that the slot holds an
  // object to be replaced. State changes clear the former and leave the latter.
  bool m_penValid = false;
  bool m_brushValid = false;
  bool m_fontValid = false;
  bool m_penCreated = false;
  bool m_brushCreated = false;
  bool m_fontCreated = false;
  QFont m_lastFont;
  qint32 m_lastFontHeight = 0;
  QColor m_textColor;
  bool m_textColorValid = false;
  // In device coordinates. Kept while clipping is switched off, so that switching it on again
  // restores the same region.
  QRegion m_clip;
  bool m_clipped = false;
};

// At least one pixel each way, so the inclusive right and bottom edges in the header do not fall
// below zero.
TEmfDevice::TEmfDevice(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_engine(std::make_unique<TEmfPaintEngine>(this)) {}

// Defined here because destroying the engine needs its complete type, which exists in this source
// file alone.
TEmfDevice::~TEmfDevice() = default;

QPaintEngine* TEmfDevice::paintEngine() const { return m_engine.get(); }

// Empty until the painter has ended: before that the totals in the header are still 0. Painting
// again empties it until the new end.
QByteArray TEmfDevice::Data() const { return m_engine->Finished() ? m_engine->Data() : QByteArray(); }

int TEmfDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return m_width;
    case PdmHeight: return m_height;
    // The same resolution as in the header's frame, so sizes in points or millimetres agree with
    // what a reader shows: 960 pixels are 254 mm.
    case PdmWidthMM: return Round(m_width * 25.4 / kDpi);
    case PdmHeightMM: return Round(m_height * 25.4 / kDpi);
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return kDpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return 0;
  }
}
