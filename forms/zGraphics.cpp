#include "zGraphics.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- colour table

struct TColorName {
  const char* name;
  TColor value;
};

// No value has two names, so writing by value and reading by name round-trip.
const TColorName kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
};

// Windows system-colour index -> the palette colour that plays its part here.
struct TSystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

const std::array<TSystemRole, 31> kSystemRoles = {{
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop background
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},      // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application work space
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},// 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
    {QPalette::Active, QPalette::Window},           // 25 (not used by Windows)
    {QPalette::Active, QPalette::Link},             // 26 hot light
    {QPalette::Active, QPalette::Highlight},        // 27 gradient of the active caption
    {QPalette::Inactive, QPalette::Highlight},      // 28 gradient of the inactive caption
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
}};

// A whole signed 32-bit number: decimal with an optional sign, or "$" and
// hexadecimal digits (the bits of the value, so "$80000005" is negative).
bool ReadInteger(const QString& text, qint32& value) {
  bool ok = false;
  if (text.startsWith(QLatin1Char('$'))) {
    const QStringView digits = QStringView(text).mid(1);
    if (digits.isEmpty() || digits.size() > 8) return false;
    const quint32 bits = digits.toUInt(&ok, 16);
    if (!ok) return false;
    value = static_cast<qint32>(bits);
    return true;
  }
  const qint32 number = text.toInt(&ok, 10);
  if (!ok) return false;
  value = number;
  return true;
}

// A damaged file must not make every paint stroke a mile-wide pen or lay out
// letters a mile high; no diagram uses anything near these.
constexpr int kLargestPenWidth = 1000;
constexpr int kLargestFontSize = 1000;

// Splits a stored text form into trimmed fields; an empty text has none.
QStringList SplitFields(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  QStringList fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == QLatin1Char(',') || text[i] == QLatin1Char(';')) {
      fields.append(text.mid(start, i - start).trimmed());
      start = i + 1;
    }
  }
  return fields;
}

// Applies an integer field in [low, high] to `target`; a field that is not such
// a number leaves the target alone and clears `ok`.
template <typename T>
void ApplyIntField(const QStringList& fields, int index, int low, int high, T& target, bool& ok) {
  if (index >= fields.size()) return;
  qint32 value = 0;
  if (ReadInteger(fields[index], value) && value >= low && value <= high)
    target = static_cast<T>(value);
  else
    ok = false;
}

void ApplyColorField(const QStringList& fields, int index, TColor& color, bool& ok) {
  if (index >= fields.size()) return;
  if (!TextToColor(fields[index], color)) ok = false;
}

// A GDI rectangle leaves out its right and bottom edges; Qt strokes both ends.
QRectF GdiShape(const TRect& rect) {
  return QRectF(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
}

// The painter state DrawRelationshipEnd and DrawBox change, put back on exit.
class TPainterToolsGuard {
public:
  explicit TPainterToolsGuard(QPainter& painter)
      : m_painter(painter), m_pen(painter.pen()), m_brush(painter.brush()), m_mode(painter.compositionMode()) {}
  ~TPainterToolsGuard() {
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    m_painter.setCompositionMode(m_mode);
  }
  TPainterToolsGuard(const TPainterToolsGuard&) = delete;
  TPainterToolsGuard& operator=(const TPainterToolsGuard&) = delete;

private:
  QPainter& m_painter;
  QPen m_pen;
  QBrush m_brush;
  QPainter::CompositionMode m_mode;
};

// ---------------------------------------------------------------- font metrics

// Diagram units are pixels at 96 dots per inch; measuring on a device of that
// resolution keeps sizes the same on every screen.
const QPaintDevice* MeasureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return &device;
}

const QFontMetrics& MetricsFor(const QFont& font) {
  static QHash<QString, QFontMetrics> cache;
  const QString key = font.key();
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  // A diagram uses a handful of fonts; the bound only guards against a caller
  // that zooms through every size.
  if (cache.size() >= 256) cache.clear();
  return *cache.insert(key, QFontMetrics(font, MeasureDevice()));
}

int WidestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == QLatin1Char('\n')) {
      qsizetype end = i;
      if (end > start && text[end - 1] == QLatin1Char('\r')) --end;
      widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start)));
      start = i + 1;
    }
  }
  return widest;
}

QPointer<QWidget>& MainFormPointer() {
  static QPointer<QWidget> mainForm;
  return mainForm;
}

}  // namespace

// ---------------------------------------------------------------- colours

QString ColorToText(TColor color) {
  for (const TColorName& entry : kColorNames)
    if (entry.value == color) return QLatin1String(entry.name);
  return QLatin1Char('$') + QString::number(static_cast<quint32>(color), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool TextToColor(const QString& text, TColor& color) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
    for (const TColorName& entry : kColorNames) {
      if (trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
        color = entry.value;
        return true;
      }
    }
    return false;
  }
  return ReadInteger(trimmed, color);
}

QColor ToQColor(TColor color, const QColor& defaultColor) {
  if (color == clNone) return Qt::transparent;
  if (color == clDefault) return defaultColor;
  if (IsSystemColor(color)) {
    const quint32 index = static_cast<quint32>(color) & 0xFFu;
    if ((static_cast<quint32>(color) & 0x7FFFFF00u) != 0 || index >= kSystemRoles.size()) return Qt::black;
    const TSystemRole& entry = kSystemRoles[index];
    return QGuiApplication::palette().color(entry.group, entry.role);
  }
  const auto bits = static_cast<quint32>(color);
  return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<TColor>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

// ---------------------------------------------------------------- pens, brushes, fonts

QPen TStoredPen::ToQPen() const {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  const auto index = static_cast<std::size_t>(style);
  QPen pen(ToQColor(color), std::max(width, 0));
  pen.setStyle(index < std::size(kStyles) ? kStyles[index] : Qt::SolidLine);
  // GDI's wide pens have round ends and joins.
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QPainter::CompositionMode TStoredPen::CompositionMode() const {
  switch (mode) {
    case TPenMode::Black: return QPainter::RasterOp_ClearDestination;
    case TPenMode::White: return QPainter::RasterOp_SetDestination;
    case TPenMode::Nop: return QPainter::CompositionMode_Destination;
    case TPenMode::Not: return QPainter::RasterOp_NotDestination;
    case TPenMode::Copy: return QPainter::CompositionMode_SourceOver;
    case TPenMode::NotCopy: return QPainter::RasterOp_NotSource;
    case TPenMode::MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case TPenMode::MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case TPenMode::MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case TPenMode::MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case TPenMode::Merge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::NotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case TPenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::NotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case TPenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
  }
  return QPainter::CompositionMode_SourceOver;
}

QBrush TStoredBrush::ToQBrush() const {
  static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                               Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  const auto index = static_cast<std::size_t>(this->style);
  return QBrush(ToQColor(color), index < std::size(kStyles) ? kStyles[index] : Qt::SolidPattern);
}

QFont TStoredFont::ToQFont() const {
  QFont font(name);
  // A negative size is a height in pixels.
  if (size > 0)
    font.setPointSize(size);
  else if (size < 0)
    font.setPixelSize(-size);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  if (pitch == TFontPitch::Fixed) font.setFixedPitch(true);
  return font;
}

QString PenToText(const TStoredPen& pen) {
  return QString::number(static_cast<int>(pen.style)) % QLatin1Char(',') % QString::number(pen.width) %
         QLatin1Char(',') % QString::number(static_cast<int>(pen.mode)) % QLatin1Char(',') %
         QString::number(pen.color);
}

bool TextToPen(const QString& text, TStoredPen& pen) {
  const QStringList fields = SplitFields(text);
  bool ok = true;
  ApplyIntField(fields, 0, 0, static_cast<int>(TPenStyle::InsideFrame), pen.style, ok);
  ApplyIntField(fields, 1, 0, kLargestPenWidth, pen.width, ok);
  ApplyIntField(fields, 2, 0, static_cast<int>(TPenMode::NotXor), pen.mode, ok);
  ApplyColorField(fields, 3, pen.color, ok);
  return ok;
}

QString BrushToText(const TStoredBrush& brush) {
  return QString::number(static_cast<int>(brush.style)) % QLatin1Char(',') % QString::number(brush.color);
}

bool TextToBrush(const QString& text, TStoredBrush& brush) {
  const QStringList fields = SplitFields(text);
  bool ok = true;
  ApplyIntField(fields, 0, 0, static_cast<int>(TBrushStyle::DiagCross), brush.style, ok);
  ApplyColorField(fields, 1, brush.color, ok);
  return ok;
}

QString FontToText(const TStoredFont& font) {
  QString styles;
  if (font.bold) styles += QLatin1Char('B');
  if (font.italic) styles += QLatin1Char('I');
  if (font.underline) styles += QLatin1Char('U');
  if (font.strikeOut) styles += QLatin1Char('S');
  return font.name % QLatin1Char(',') % QString::number(font.size) % QLatin1Char(',') % styles % QLatin1Char(',') %
         QString::number(static_cast<int>(font.pitch)) % QLatin1Char(',') % ColorToText(font.color) %
         QLatin1String(",0");
}

namespace {

bool ParseFont(const QString& text, TStoredFont& font);

}  // namespace

bool TextToFont(const QString& text, TStoredFont& font) {
  // Every symbol read takes its fonts from the same few preference texts:
  // the last ones read are kept with the font they were read into.
  struct TRead {
    QString text;
    TStoredFont before;
    TStoredFont after;
    bool ok = false;
  };
  thread_local std::array<TRead, 8> recent;
  thread_local size_t next = 0;
  for (const TRead& read : recent) {
    if (read.text == text && read.before == font && !read.text.isNull()) {
      font = read.after;
      return read.ok;
    }
  }
  TRead& read = recent[next];
  next = (next + 1) % recent.size();
  read.text = text;
  read.before = font;
  read.ok = ParseFont(text, font);
  read.after = font;
  return read.ok;
}

namespace {

bool ParseFont(const QString& text, TStoredFont& font) {
  const QStringList fields = SplitFields(text);
  bool ok = true;
  // An empty face name names no font at all; keep the one there is.
  if (!fields.isEmpty()) {
    if (fields[0].isEmpty())
      ok = false;
    else
      font.name = fields[0];
  }
  ApplyIntField(fields, 1, -kLargestFontSize, kLargestFontSize, font.size, ok);
  if (fields.size() > 2) {
    const QString& styles = fields[2];
    font.bold = styles.contains(QLatin1Char('B'), Qt::CaseInsensitive);
    font.italic = styles.contains(QLatin1Char('I'), Qt::CaseInsensitive);
    font.underline = styles.contains(QLatin1Char('U'), Qt::CaseInsensitive);
    font.strikeOut = styles.contains(QLatin1Char('S'), Qt::CaseInsensitive);
  }
  ApplyIntField(fields, 3, 0, static_cast<int>(TFontPitch::Fixed), font.pitch, ok);
  ApplyColorField(fields, 4, font.color, ok);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- geometry

QRect ToQRect(const TRect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

TRect FromQRect(const QRect& rect) {
  return TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

int ScaleValue(int value, int percent) {
  if (percent == 100) return value;
  const qint64 product = static_cast<qint64>(value) * percent;
  const qint64 magnitude = (std::llabs(product) + 50) / 100;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void ScaleRect(TRect& rect, int percent) {
  rect.left = ScaleValue(rect.left, percent);
  rect.top = ScaleValue(rect.top, percent);
  rect.right = ScaleValue(rect.right, percent);
  rect.bottom = ScaleValue(rect.bottom, percent);
}

void ScaleFont(TStoredFont& font, int percent) { font.size = ScaleValue(font.size, percent); }

void ScalePen(TStoredPen& pen, int percent) { pen.width = ScaleValue(pen.width, percent); }

int PenDrawWidth(const TStoredPen& pen) { return pen.style == TPenStyle::Clear ? 0 : pen.width; }

TRect AdjustRectForPen(const TRect& rect, const TStoredPen& pen) {
  int inLeftTop = 0;
  int inRightBottom = 0;
  switch (pen.width) {
    case 1: inLeftTop = inRightBottom = 1; break;
    case 2: inLeftTop = inRightBottom = 2; break;
    case 3: inLeftTop = 3; inRightBottom = 4; break;
    case 4: inLeftTop = inRightBottom = 5; break;
    default: break;
  }
  return TRect{rect.left + inLeftTop, rect.top + inLeftTop, rect.right - inRightBottom, rect.bottom - inRightBottom};
}

TRect NormalizeRect(const TRect& rect) {
  return TRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
               std::max(rect.top, rect.bottom)};
}

bool PointInRect(QPoint point, const TRect& rect) {
  return point.x() >= rect.left && point.x() <= rect.right && point.y() >= rect.top && point.y() <= rect.bottom;
}

bool RectsNear(const TRect& a, const TRect& b) {
  constexpr int kMargin = 5;
  const int left = std::max(a.left, b.left) - kMargin;
  const int right = std::min(a.right, b.right) + kMargin;
  const int top = std::max(a.top, b.top) - kMargin;
  const int bottom = std::min(a.bottom, b.bottom) + kMargin;
  return left < right && top < bottom;
}

namespace {
// min + |a - b| / 2, a half going to the even neighbour.
int MidCoordinate(int a, int b) {
  const qint64 distance = std::llabs(static_cast<qint64>(a) - b);
  qint64 half = distance / 2;
  if (distance % 2 != 0 && half % 2 != 0) ++half;
  return static_cast<int>(std::min(a, b) + half);
}
}  // namespace

QPoint MidPoint(QPoint a, QPoint b) { return QPoint(MidCoordinate(a.x(), b.x()), MidCoordinate(a.y(), b.y())); }

QPoint CenterInRect(const TRect& rect, QSize size) {
  return QPoint(rect.left + (rect.right - rect.left) / 2 - size.width() / 2,
                rect.top + (rect.bottom - rect.top) / 2 - size.height() / 2);
}

// ---------------------------------------------------------------- drawing

void DrawBox(QPainter& painter, const TStoredPen& pen, const TRect& rect, int cornerSize) {
  if (PenDrawWidth(pen) == 0) return;
  TPainterToolsGuard guard(painter);
  TRect box = rect;
  if (pen.width == 3) {
    box.right -= 1;
    box.bottom -= 1;
  } else if (pen.width == 4) {
    box = TRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  }
  painter.setPen(pen.ToQPen());
  painter.setCompositionMode(pen.CompositionMode());
  if (cornerSize != 0)
    painter.drawRoundedRect(GdiShape(box), cornerSize / 2.0, cornerSize / 2.0);
  else
    painter.drawRect(GdiShape(box));
}

namespace {

// The box with `cut` units taken off the side the symbol points to.
TRect CutSide(const TRect& box, TEndDirection direction, int cut) {
  TRect rect = box;
  switch (direction) {
    case TEndDirection::Right: rect.right -= cut; break;
    case TEndDirection::Left: rect.left += cut; break;
    case TEndDirection::Bottom: rect.bottom -= cut; break;
    case TEndDirection::Top: rect.top += cut; break;
  }
  return rect;
}

// The circle of an end symbol: 3 units in from both long sides of the box and
// 15 units off the end away from the circle. The control the connector starts
// at lies on the side opposite `direction`; the filled circle sits next to it,
// the open circle at the far end.
TRect CircleRect(const TRect& box, TEndDirection direction, bool nearControl) {
  TRect rect = box;
  const bool horizontal = direction == TEndDirection::Right || direction == TEndDirection::Left;
  const bool controlAtLowEnd = direction == TEndDirection::Right || direction == TEndDirection::Bottom;
  const bool circleAtLowEnd = controlAtLowEnd == nearControl;
  if (horizontal) {
    rect.top += 3;
    rect.bottom -= 3;
    if (circleAtLowEnd)
      rect.right -= 15;
    else
      rect.left += 15;
  } else {
    rect.left += 3;
    rect.right -= 3;
    if (circleAtLowEnd)
      rect.bottom -= 15;
    else
      rect.top += 15;
  }
  return rect;
}

}  // namespace

void DrawRelationshipEnd(QPainter& painter, const TRect& box, TEndSymbol symbol, TEndDirection direction,
                         QPoint scroll, int zoom) {
  const auto place = [&](TRect rect) {
    ScaleRect(rect, zoom);
    return TRect{rect.left - scroll.x(), rect.top - scroll.y(), rect.right - scroll.x(), rect.bottom - scroll.y()};
  };
  const auto midX = [](const TRect& r) { return r.left + (r.right - r.left) / 2; };
  const auto midY = [](const TRect& r) { return r.top + (r.bottom - r.top) / 2; };

  TPainterToolsGuard guard(painter);
  switch (symbol) {
    case TEndSymbol::CrowsFoot: {
      const TRect r = place(CutSide(box, direction, 7));
      QPoint tip;
      QPoint corner1;
      QPoint corner2;
      switch (direction) {
        case TEndDirection::Right:
          tip = {r.right, midY(r)}, corner1 = {r.left, r.bottom}, corner2 = {r.left, r.top};
          break;
        case TEndDirection::Left:
          tip = {r.left, midY(r)}, corner1 = {r.right, r.bottom}, corner2 = {r.right, r.top};
          break;
        case TEndDirection::Bottom:
          tip = {midX(r), r.bottom}, corner1 = {r.left, r.top}, corner2 = {r.right, r.top};
          break;
        case TEndDirection::Top:
          tip = {midX(r), r.top}, corner1 = {r.left, r.bottom}, corner2 = {r.right, r.bottom};
          break;
      }
      painter.drawLine(tip, corner1);
      painter.drawLine(tip, corner2);
      break;
    }
    case TEndSymbol::Bar: {
      const TRect r = place(CutSide(box, direction, 7));
      switch (direction) {
        case TEndDirection::Right: painter.drawLine(r.right, r.top, r.right, r.bottom); break;
        case TEndDirection::Left: painter.drawLine(r.left, r.top, r.left, r.bottom); break;
        case TEndDirection::Bottom: painter.drawLine(r.left, r.bottom, r.right, r.bottom); break;
        case TEndDirection::Top: painter.drawLine(r.left, r.top, r.right, r.top); break;
      }
      break;
    }
    case TEndSymbol::OpenCircle:
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(GdiShape(place(CircleRect(box, direction, false))));
      break;
    case TEndSymbol::FilledCircle:
      painter.setBrush(QBrush(painter.pen().color(), Qt::SolidPattern));
      painter.drawEllipse(GdiShape(place(CircleRect(box, direction, true))));
      break;
    case TEndSymbol::Diamond: {
      const TRect r = place(CutSide(box, direction, 4));
      const int w = (r.right - r.left + 1) / 2;
      const int h = (r.bottom - r.top + 1) / 2;
      const QPoint corners[] = {{r.right, r.top + h}, {r.left + w, r.bottom}, {r.left, r.top + h}, {r.left + w, r.top}};
      painter.drawPolygon(corners, 4);
      break;
    }
    case TEndSymbol::None: break;
  }
}

// ---------------------------------------------------------------- measuring

int GetTextWidth(const QFont& font, const QString& text) { return MetricsFor(font).horizontalAdvance(text); }

int GetTextHeight(const QFont& font) { return MetricsFor(font).height(); }

QFontMetrics GetUnitFontMetrics(const QFont& font) { return MetricsFor(font); }

TUnitTextWidths::TUnitTextWidths(const QFont& font) : m_metrics(MetricsFor(font)) {}

int TUnitTextWidths::Width(const QString& text) const {
  auto found = m_widths.constFind(text);
  if (found != m_widths.constEnd()) return *found;
  // Bounded: a model's distinct names are many but not without end.
  if (m_widths.size() >= (1 << 18)) m_widths.clear();
  const int width = m_metrics.horizontalAdvance(text);
  m_widths.insert(text, width);
  return width;
}

std::shared_ptr<const TUnitTextWidths> GetUnitTextWidths(const QFont& font) {
  static QHash<QString, std::shared_ptr<const TUnitTextWidths>> cache;
  const QString key = font.key();
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  if (cache.size() >= 256) cache.clear();
  auto widths = std::make_shared<const TUnitTextWidths>(font);
  cache.insert(key, widths);
  return widths;
}

std::shared_ptr<const TUnitTextWidths> GetUnitTextWidths(const TStoredFont& font) {
  // A diagram draws in a handful of fonts: a short list searched in order of
  // last use beats hashing the name.
  static std::vector<std::pair<TStoredFont, std::shared_ptr<const TUnitTextWidths>>> recent;
  for (size_t i = 0; i < recent.size(); ++i) {
    if (recent[i].first == font) {
      if (i > 0) std::swap(recent[i], recent[i - 1]);
      return recent[i > 0 ? i - 1 : 0].second;
    }
  }
  if (recent.size() >= 16) recent.pop_back();
  recent.emplace_back(font, GetUnitTextWidths(font.ToQFont()));
  return recent.back().second;
}

QSize MeasureText(QPainter& painter, const QFont& font, const QString& text) {
  const QFont saved = painter.font();
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const QSize size(WidestLine(metrics, text), metrics.height());
  painter.setFont(saved);
  return size;
}

// ---------------------------------------------------------------- windows and bitmaps

QWidget* MainForm() { return MainFormPointer().data(); }

void SetMainForm(QWidget* mainForm) { MainFormPointer() = mainForm; }

namespace {
void PlaceCentred(QWidget* control, const QRect& area, QPoint origin) {
  const int left = std::max(0, (area.width() - control->width()) / 2);
  const int top = std::max(0, (area.height() - control->height()) / 2);
  control->move(origin.x() + left, origin.y() + top);
}
}  // namespace

void CenterControl(QWidget* control) {
  if (control == nullptr) return;
  if (control->isWindow()) {
    QScreen* screen = control->screen() != nullptr ? control->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    PlaceCentred(control, area, area.topLeft());
    return;
  }
  QWidget* parent = control->parentWidget();
  if (parent == nullptr) return;
  PlaceCentred(control, parent->contentsRect(), QPoint(0, 0));
}

void CenterWindowOn(QWidget* window, const QWidget* host) {
  if (window == nullptr) return;
  if (host == nullptr) {
    CenterControl(window);
    return;
  }
  const QRect frame = host->frameGeometry();
  window->move(frame.left() + (frame.width() - window->width()) / 2,
               frame.top() + (frame.height() - window->height()) / 2);
}

void SetDialogButtonSize(QPushButton* button) {
  constexpr int kWidth = 75;
  constexpr int kHeight = 25;
  QString caption = button->text();
  caption.remove(QLatin1Char('&'));
  const int needed = button->fontMetrics().horizontalAdvance(caption) + 2 * button->fontMetrics().averageCharWidth();
  button->setFixedSize(std::max(kWidth, needed), kHeight);
}

void StretchBitmap(QImage& destination, const QImage& source, int width, int height) {
  if (source.isNull() || width <= 0 || height <= 0) {
    destination = QImage();
    return;
  }
  destination = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
