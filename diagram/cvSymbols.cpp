/*
 * Implements the diagram symbols for subcategories, text areas, group boxes and stamps, with the
 * framed text drawing that text areas and group boxes share. Constructors set their defaults with
 * updates off, and during that time each Changed returns at once. With updates on, Changed first
 * settles the bounds (a fixed size, the size of the text or a minimum) and then hands on to
 * TCVControl. Texts are measured in units on a fixed-resolution device, while painting gets a
 * zoomed rectangle and scales its pens to match.
 */
#include "cvSymbols.h"

#include "cvPanel.h"
#include "zGroupbox.h"
#include "zStamp.h"
#include "zStrings.h"
#include "zTextArea.h"
#include "zXml.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

QString ReadElement(const QString& body, const QString& name, const QString& defaultValue) {
  // Each lookup starts at the front of the body, so the order in which the elements were written
  // does not matter.
  qsizetype position = 0;
  return XmlReadElement(name, position, body, defaultValue);
}

int ReadStrictInt(const QString& body, const QString& name) {
  // A missing element reads as 0 and is no failure.
  return StrToIntStrict(ReadElement(body, name, QStringLiteral("0")));
}

bool ReadFlag(const QString& body, const QString& name) {
  qsizetype position = 0;
  // Only the exact text 1 means on; a missing element or any other text means off.
  return XmlReadValue(name, position, body, QStringLiteral("0")) == QLatin1String("1");
}

// The text-drawing flag of an alignment index; an index a file brought from
// outside the table draws left-aligned.
int AlignmentFlag(int alignment) {
  static constexpr int kFlags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  return alignment >= 0 && alignment < 3 ? kFlags[alignment] : Qt::AlignLeft;
}

// Texts measured in units: on a device of 96 dots per inch, whatever the screen.
const QPaintDevice* UnitDevice() {
  static const QImage device = [] {
    // The single pixel is never drawn on; the image only carries the resolution: 3780 dots per
    // metre times 0.0254 is about 96 per inch.
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return &device;
}

QSize MeasureTextRect(const TStoredFont& font, const QString& text, int flags) {
  const QFontMetrics metrics(font.ToQFont(), UnitDevice());
  // The empty rectangle sets no limit: without a wrap flag, lines break only at the line breaks in
  // the text.
  return metrics.boundingRect(QRect(0, 0, 0, 0), flags, text).size();
}

int HeightOfW(const QFont& font) { return QFontMetrics(font, UnitDevice()).height(); }

TStoredPen SolidPen(TColor color, int width) {
  TStoredPen pen;
  pen.style = TPenStyle::Solid;
  pen.color = color;
  pen.width = width;
  return pen;
}

TStoredFont ArialFont() {
  TStoredFont font;
  font.name = QStringLiteral("Arial");
  return font;
}

}  // namespace

// ---------------------------------------------------------------- framed text

void TCVFramedTextControl::SetAlignment(int alignment) {
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  Invalidate();
}

void TCVFramedTextControl::SetWordWrap(bool on) {
  if (on == m_wordWrap) return;
  m_wordWrap = on;
  Invalidate();
}

void TCVFramedTextControl::PaintFramedText(QPainter& painter, const TRect& rect, int zoom, const QString& text,
                                           int flags) {
  // A copy is scaled, so the stored pen keeps its width in units.
  TStoredPen pen = Pen();
  ScalePen(pen, zoom);
  const bool framed = pen.style != TPenStyle::Clear && pen.width > 0;
  // Keeps the text off the frame: with a scaled pen of 2, a rectangle from 0 to 100 leaves 2 to
  // 98.
  const TRect textRect = framed ? Inflate(rect, -pen.width) : rect;
  // Filled before the frame is drawn, or the background would cover it.
  if (!GetTransparent()) painter.fillRect(ToQRect(rect), painter.brush());
  if (framed) {
    painter.save();
    // Without this the box would be filled with the painter's brush, even for a transparent
    // symbol.
    painter.setBrush(Qt::NoBrush);
    DrawBox(painter, pen, rect, 0);
    painter.restore();
  }
  // The text takes the font's colour, as the pen is the frame's.
  painter.setPen(ToQColor(Font().color));
  painter.drawText(ToQRect(textRect), AlignmentFlag(m_alignment) | flags, text);
}

// ---------------------------------------------------------------- subcategory

TCVSubCategoryControl::TCVSubCategoryControl(TCVPanel* diagram) : TCVControl(diagram) {
  TCVUpdatesOff off(this);
  SetXMLTag(QStringLiteral("SUBCATC"));
  SetPen(SolidPen(clBlack, 1));
  SetFont(ArialFont());
  SetTransparent(true);
  SetAutoSize(true);
  SetShadow(false);
  SetBounds(Left(), Top(), kWidth, kHeight);
}

void TCVSubCategoryControl::Changed() {
  if (!UpdatesOn()) return;
  // The size is put back to the fixed one at every change; only the position can differ between
  // two of these symbols.
  SetBounds(Left(), Top(), kWidth, kHeight);
  TCVControl::Changed();
}

void TCVSubCategoryControl::LoadFromXML(const QString& body) {
  TCVUpdatesOff off(this);
  TCVControl::LoadFromXML(body);
}

void TCVSubCategoryControl::PaintContents(QPainter& painter, const TRect& rect, int zoom) {
  if (ModelObject() == nullptr) return;
  // The offsets are pixels at every zoom.
  painter.drawEllipse(ToQRect(TRect{rect.left, rect.top, rect.right, rect.bottom - 10}));
  // With the bottom at 40, the ellipse's rectangle ends at 30 and the two lines run at 34 and 39.
  // The last is at bottom - 1 because the bottom edge itself lies just outside the rectangle.
  painter.drawLine(rect.left, rect.bottom - 6, rect.right, rect.bottom - 6);
  painter.drawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
}

// ---------------------------------------------------------------- text area

TCVTextAreaControl::TCVTextAreaControl(TCVPanel* diagram) : TCVFramedTextControl(diagram) {
  TCVUpdatesOff off(this);
  m_alignment = kAlignCenter;
  SetXMLTag(QStringLiteral("TEXTC"));
  SetConnectable(false);
  SetPen(SolidPen(clRed, 2));
  SetFont(ArialFont());
  SetTransparent(true);
  SetAutoSize(true);
  SetShadow(false);
}

void TCVTextAreaControl::SetWordWrap(bool on) {
  // Wrapping needs a width that does not follow the text, so it excludes auto size. Going to the
  // base class sets the property without passing through the override below.
  if (on) TCVControl::SetAutoSize(false);
  TCVFramedTextControl::SetWordWrap(on);
}

void TCVTextAreaControl::SetAutoSize(bool on) {
  // The counterpart of SetWordWrap: a symbol sized to its unwrapped lines has nothing to wrap, so
  // the later of the two settings wins.
  if (on) m_wordWrap = false;
  TCVControl::SetAutoSize(on);
}

QSize TCVTextAreaControl::NaturalSize() const {
  const auto* area = dynamic_cast<const TKORTextArea*>(ModelObject());
  if (area == nullptr) return QSize(0, 0);
  // Blank text is measured as one space, so an empty text area keeps the height of a line and can
  // still be seen and grabbed.
  const QString text = area->Text().trimmed().isEmpty() ? QStringLiteral(" ") : area->Text();
  const QSize size = MeasureTextRect(Font(), text, AlignmentFlag(m_alignment));
  // The frame takes its width on both sides: a text of 80 by 16 with a drawn pen width of 2 needs
  // 84 by 20.
  const int pen = PenDrawWidth(Pen());
  return QSize(size.width() + 2 * pen, size.height() + 2 * pen);
}

int TCVTextAreaControl::GetNaturalWidth() const { return NaturalSize().width(); }

int TCVTextAreaControl::GetNaturalHeight() const { return NaturalSize().height(); }

void TCVTextAreaControl::Changed() {
  if (!UpdatesOn()) return;
  // Without auto size the bounds stay as they were set.
  if (AutoSize()) {
    const QSize size = NaturalSize();
    SetBounds(Left(), Top(), size.width(), size.height());
  }
  TCVControl::Changed();
}

QString TCVTextAreaControl::SaveToXML() const {
  QString out;
  AppendCommonXML(out);
  XmlAppendElement(out, u"ALIGNMENT", m_alignment);
  XmlAppendElement(out, u"WORDWRAP", BoolToOneZero(m_wordWrap));
  return out;
}

void TCVTextAreaControl::CheckXML(const QString& body) {
  // The value is dropped; the call matters only for failing on a bad number. A number that
  // LoadFromXML reads strictly has to be tried here too.
  ReadStrictInt(body, QStringLiteral("ALIGNMENT"));
  TCVControl::CheckXML(body);
}

void TCVTextAreaControl::LoadFromXML(const QString& body) {
  TCVUpdatesOff off(this);
  // Checked before anything changes: a body that fails changes nothing.
  const int alignment = ReadStrictInt(body, QStringLiteral("ALIGNMENT"));
  TCVControl::LoadFromXML(body);
  m_alignment = alignment;
  // After the base class has loaded, so that a stored wrap flag switches auto size off, whatever
  // the load left it at.
  SetWordWrap(ReadFlag(body, QStringLiteral("WORDWRAP")));
}

void TCVTextAreaControl::PaintContents(QPainter& painter, const TRect& rect, int zoom) {
  const auto* area = dynamic_cast<const TKORTextArea*>(ModelObject());
  if (area == nullptr) return;
  PaintFramedText(painter, rect, zoom, area->Text(), Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : 0));
}

// ---------------------------------------------------------------- group box

TCVGroupBoxControl::TCVGroupBoxControl(TCVPanel* diagram) : TCVFramedTextControl(diagram) {
  TCVUpdatesOff off(this);
  SetXMLTag(QStringLiteral("GROUPBOXC"));
  SetConnectable(false);
  SetPen(SolidPen(clBlack, 0));
  SetFont(ArialFont());
  SetBrush(TStoredBrush{TBrushStyle::Solid, clSilver});
  SetAutoSize(false);
  SetShadow(false);
  SetBackground(true);
  SetBounds(Left(), Top(), 200, 200);
}

void TCVGroupBoxControl::SetAlignmentType(int type) {
  if (type == m_alignmentType) return;
  // Type 1 puts the caption at the bottom; any other value puts it at the top, so an unexpected
  // number from a file still paints.
  m_alignmentType = type;
  Invalidate();
}

QList<TCVControl*> TCVGroupBoxControl::Contents() const {
  const TRect r = GetUnitRect();
  QList<TCVControl*> contents;
  for (TCVControl* control : m_diagram->Controls()) {
    if (control == this) continue;
    const TRect c = control->GetUnitRect();
    // Edges count as inside: a box from 0 to 200 holds a control from 150 to 200 but not one
    // ending at 201. Two boxes on the same rectangle therefore hold each other.
    if (c.left >= r.left && c.right <= r.right && c.top >= r.top && c.bottom <= r.bottom) contents.append(control);
  }
  return contents;
}

void TCVGroupBoxControl::MoveByUnits(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  const TRect r = GetUnitRect();
  // Collected before anything moves, boxes inside included, so each symbol
  // moves once; and by the offset the box really made, so that a box stopped
  // at the diagram's edge keeps its contents inside.
  const QList<TCVControl*> contents = Contents();
  TCVControl::MoveByUnits(dx, dy);
  // If a box at 5 is asked to move by -20 and stops at 0, movedX is -5 and its contents also move
  // by -5.
  const int movedX = Left() - r.left;
  const int movedY = Top() - r.top;
  // The qualified call bypasses the override, so a box inside does not move its own contents a
  // second time; they are already in this list.
  for (TCVControl* control : std::as_const(contents)) control->TCVControl::MoveByUnits(movedX, movedY);
  // A symbol carried along takes its connectors along too: nothing else
  // re-routes them when it is not selected itself.
  for (TCVControl* control : std::as_const(contents)) {
    // In a loop of its own, so that re-routing finds all the contents at their final places.
    control->Changed();
    control->RefreshConnectors();
  }
}

void TCVGroupBoxControl::Changed() {
  if (!UpdatesOn()) return;
  // A lower limit only: smaller sides are raised to kMinSize, larger ones stay.
  SetBounds(Left(), Top(), std::max(Width(), kMinSize), std::max(Height(), kMinSize));
  TCVControl::Changed();
}

QString TCVGroupBoxControl::SaveToXML() const {
  QString out;
  AppendCommonXML(out);
  XmlAppendElement(out, u"ALIGNMENT", m_alignment);
  XmlAppendElement(out, u"ALIGNMENTTYPE", m_alignmentType);
  // Word wrap can be switched on for a group box too; without it here it
  // would be lost on reload.
  XmlAppendElement(out, u"WORDWRAP", BoolToOneZero(m_wordWrap));
  return out;
}

void TCVGroupBoxControl::CheckXML(const QString& body) {
  ReadStrictInt(body, QStringLiteral("ALIGNMENT"));
  ReadStrictInt(body, QStringLiteral("ALIGNMENTTYPE"));
  TCVControl::CheckXML(body);
}

void TCVGroupBoxControl::LoadFromXML(const QString& body) {
  TCVUpdatesOff off(this);
  // Both numbers are parsed before the base class loads, so a bad second one also leaves the
  // symbol as it was.
  const int alignment = ReadStrictInt(body, QStringLiteral("ALIGNMENT"));
  const int alignmentType = ReadStrictInt(body, QStringLiteral("ALIGNMENTTYPE"));
  TCVControl::LoadFromXML(body);
  m_alignment = alignment;
  m_alignmentType = alignmentType;
  // Set directly, as a group box has no auto size rule to settle as the text area does.
  m_wordWrap = ReadFlag(body, QStringLiteral("WORDWRAP"));
}

void TCVGroupBoxControl::PaintContents(QPainter& painter, const TRect& rect, int zoom) {
  if (ModelObject() == nullptr) return;
  // A caption at the bottom is one line, whatever word wrap says.
  const int flags = m_alignmentType == 1 ? int(Qt::TextSingleLine | Qt::AlignBottom)
                                         : int(Qt::AlignTop) | (m_wordWrap ? int(Qt::TextWordWrap) : 0);
  PaintFramedText(painter, rect, zoom, ModelObject()->GetName(), flags);
}

// ---------------------------------------------------------------- stamp

TCVStampControl::TCVStampControl(TCVPanel* diagram) : TCVControl(diagram) {
  TCVUpdatesOff off(this);
  SetXMLTag(QStringLiteral("STAMPC"));
  SetConnectable(false);
  SetPen(SolidPen(clBlack, 1));
  SetBrush(TStoredBrush{TBrushStyle::Solid, clWhite});
  SetAutoSize(true);
  SetShadow(false);
  SetCornerRadius(10);
}

QStringList TCVStampControl::GetLines() const {
  QStringList lines;
  const auto* stamp = dynamic_cast<const TKORStamp*>(ModelObject());
  if (stamp == nullptr) return lines;
  // Lines follow the order of the stamp's own list. A name that matches none of those below still
  // gets its line, with nothing after the colon.
  for (const QString& name : stamp->Properties()) {
    QString value;
    if (name == QLatin1String("Project Name"))
      value = stamp->ProjectName();
    else if (name == QLatin1String("Created"))
      value = stamp->Created();
    else if (name == QLatin1String("Modified"))
      value = stamp->Modified();
    else if (name == QLatin1String("Author"))
      value = stamp->Author();
    else if (name == QLatin1String("Copyright"))
      value = stamp->Copyright();
    else if (name == QLatin1String("Target DBMS"))
      value = stamp->DbmsName();
    else if (name == QLatin1String("Diagram Name"))
      value = m_diagram->DiagramName();
    lines.append(name + QStringLiteral(": ") + value);
  }
  return lines;
}

int TCVStampControl::GetNaturalWidth() const {
  if (ModelObject() == nullptr) return 0;
  // Joined by line breaks, the lines are measured as one block, whose width is that of the widest
  // line.
  const int textWidth = MeasureTextRect(Font(), GetLines().join(QLatin1Char('\n')), Qt::AlignLeft).width();
  // The 6 is 3 units on each side; PaintContents indents the text by the same 3. A text of 120
  // with a pen of 1 gives 120 + 2 + 6 = 128.
  return textWidth + 2 * PenDrawWidth(Pen()) + 6;
}

int TCVStampControl::GetNaturalHeight() const {
  if (ModelObject() == nullptr) return 0;
  const int pen = PenDrawWidth(Pen());
  const qsizetype count = GetLines().size();
  // The 5 is the space PaintContents leaves above the first line (3 to the rule, 2 below it), and
  // each line adds 3 for its own rule. Four lines of height 15 with a pen of 1 give 1 + 5 + 4 * 18
  // + 1 + 3 = 82. Change these numbers and the painting together.
  return pen + 5 + static_cast<int>(count) * (HeightOfW(Font().ToQFont()) + 3) + pen + 3;
}

void TCVStampControl::Changed() {
  if (!UpdatesOn()) return;
  // The size follows the content even when auto size is off, so a stamp resized by hand returns to
  // its natural size at the next change.
  SetBounds(Left(), Top(), GetNaturalWidth(), GetNaturalHeight());
  TCVControl::Changed();
}

void TCVStampControl::PaintContents(QPainter& painter, const TRect& rect, int zoom) {
  TStoredPen pen = Pen();
  ScalePen(pen, zoom);
  DrawBox(painter, pen, rect, CornerRadius());
  // The frame is already drawn at this point, so a stamp without a model object shows as an empty
  // box.
  if (ModelObject() == nullptr) return;
  const TRect inner = AdjustRectForPen(rect, pen);
  // Taken from the font already set on the painter; this method sets none, so the caller must have
  // chosen it.
  const int lineHeight = painter.fontMetrics().height();
  int y = inner.top + UnitsToPixels(3, zoom);
  painter.drawLine(inner.left, y, inner.right, y);
  y += UnitsToPixels(2, zoom);
  // The pen in force after the frame is kept for the rules, as the loop switches between it and
  // the text colour.
  const QPen linePen = painter.pen();
  const QPen textPen(ToQColor(Font().color));
  for (const QString& line : GetLines()) {
    painter.setPen(textPen);
    painter.drawText(ToQRect(TRect{inner.left + UnitsToPixels(3, zoom), y, inner.right, inner.bottom}),
                     Qt::AlignLeft | Qt::AlignTop, line);
    y += lineHeight;
    painter.setPen(linePen);
    // With a line height of 15 and y at 10, the text is followed by a rule at 26 and the next line
    // at 28. A rule that would reach the inner bottom is left out, so it does not run into the
    // frame.
    if (y + 1 < inner.bottom) painter.drawLine(inner.left, y + 1, inner.right, y + 1);
    y += 3;
  }
}
