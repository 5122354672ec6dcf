/*
 * Builds, measures and paints the symbol of an entity: a caption and one line for each attribute
 * shown. Changed reads the model into m_lines and m_typeTexts, then Measure turns these and the
 * fonts into column widths and line heights in unzoomed units, from which the bounds are set.
 * Painting scales the stored measures to the zoom, so a setting that affects them has to reach
 * Changed before the next paint. m_lines, m_typeTexts and m_lineHeights share one index.
 */
#include "cvEntity.h"

#include "cvPanel.h"
#include "zAttribute.h"
#include "zEntity.h"
#include "zModelGraph.h"
#include "zModelLinks.h"
#include "zOptions.h"
#include "zProjectSettings.h"
#include "zRelationshipBase.h"

#include <QHash>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TStoredFont ArialFont() {
  TStoredFont font;
  font.name = QStringLiteral("Arial");
  return font;
}

// Scales a copy, so the stored font keeps its unzoomed size for measuring.
QFont ZoomedFont(const TStoredFont& font, int zoom) {
  TStoredFont zoomed = font;
  ScaleFont(zoomed, zoom);
  return zoomed.ToQFont();
}

// ---------------------------------------------------------------- indicator pictures

// The pictures are drawn here, once, on a background of a colour they never
// use; as for any picture of the program, the colour of the bottom-left pixel
// is the transparent one.
const QColor kPictureKey(255, 0, 255);

// The key is read by value before the loop, because the loop clears that very pixel in the last
// row. The first conversion guarantees 32 bits a pixel, which the cast of the scan line to QRgb
// relies on.
QImage TransparentByBottomLeft(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == key) row[x] = qRgba(0, 0, 0, 0);
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QColor kKeyGold(212, 160, 23);
const QColor kKeyBlue(46, 99, 180);
const QColor kOutline(60, 45, 20);

// A key lying on its side: a ring on the left, the shaft to the right with two
// teeth. `shaft` colours shaft and teeth, so a picture can show two kinds.
void DrawKey(QPainter& painter, const QColor& ring, const QColor& shaft) {
  painter.setPen(kOutline);
  painter.setBrush(ring);
  painter.drawEllipse(QRect(1, 4, 6, 6));
  // The hole of the ring is filled with the key colour, so the background shows through it later.
  painter.fillRect(QRect(3, 6, 2, 2), kPictureKey);
  painter.fillRect(QRect(7, 6, 8, 2), shaft);
  painter.fillRect(QRect(11, 8, 2, 3), shaft);
  painter.fillRect(QRect(14, 8, 1, 2), shaft);
}

// A badge: a filled rounded square in the colour, with a white mark.
void DrawBadge(QPainter& painter, const QRect& box, const QColor& fill, bool arrow) {
  painter.setPen(kOutline);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 2, 2);
  painter.setPen(Qt::white);
  const QPoint c = box.center();
  if (arrow) {
    painter.drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    painter.drawLine(c.x() + 1, c.y() - 1, c.x() + 1, c.y() + 1);
  } else {
    // The white outline surrounds one pixel of the fill. In a box at 3 that is 10 wide the centre
    // is 7, so the rectangle starts at 6 and its outline covers 6 to 8.
    painter.drawRect(QRect(c.x() - 1, c.y() - 1, 2, 2));
  }
}

// Draws on the key colour and then clears that colour. A name that matches no branch leaves only
// background, which ends up as a wholly transparent picture.
QImage DrawIndicatorPicture(const QString& name) {
  QImage image(TCVEntityControl::kIndicatorBitmapSize, TCVEntityControl::kIndicatorBitmapSize,
               QImage::Format_RGB32);
  image.fill(kPictureKey);
  // Antialiasing keeps QPainter's default of off: a blended edge pixel would differ from the key
  // colour and stay visible as a tinted fringe.
  QPainter painter(&image);
  if (name == QLatin1String("PK"))
    DrawKey(painter, kKeyGold, kKeyGold);
  else if (name == QLatin1String("FK"))
    DrawKey(painter, kKeyBlue, kKeyBlue);
  else if (name == QLatin1String("PF"))
    DrawKey(painter, kKeyGold, kKeyBlue);
  else if (name == QLatin1String("PK2"))
    DrawBadge(painter, QRect(3, 3, 10, 10), kKeyGold, false);
  else if (name == QLatin1String("FK2"))
    DrawBadge(painter, QRect(3, 3, 10, 10), kKeyBlue, true);
  else if (name == QLatin1String("PF2")) {
    DrawBadge(painter, QRect(1, 1, 9, 9), kKeyGold, false);
    // Drawn second so that it overlaps the lower right part of the first badge.
    DrawBadge(painter, QRect(6, 5, 9, 9), kKeyBlue, true);
  }
  painter.end();
  return TransparentByBottomLeft(image);
}

// Makes each picture on its first use and keeps it for later calls. A later insertion may move the
// stored images, so the reference should be copied before another name is asked for, as
// LoadIndicatorBitmap does by returning a value.
const QImage& IndicatorPicture(const QString& name) {
  static QHash<QString, QImage> pictures;
  auto found = pictures.constFind(name);
  if (found == pictures.constEnd()) found = pictures.insert(name, DrawIndicatorPicture(name));
  return *found;
}

// Draws a text left-aligned and top-aligned, clipped to the rectangle, in the font's colour.
void DrawClippedText(QPainter& painter, const TRect& rect, const QColor& color, const QString& text) {
  // Callers cut the bottom of a line to the box, so a line that starts below the box arrives with
  // no height and is dropped here.
  if (rect.Width() <= 0 || rect.Height() <= 0 || text.isEmpty()) return;
  painter.setPen(color);
  painter.drawText(ToQRect(rect), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

// ---------------------------------------------------------------- settings

TCVEntityControl::TCVEntityControl(TCVPanel* diagram) : TCVControl(diagram) {
  // Keeps Changed from building and measuring while the fonts and the pen are still being set.
  TCVUpdatesOff off(this);
  SetXMLTag(QStringLiteral("ENTC"));
  m_nameFont = ArialFont();
  m_pkFont = ArialFont();
  m_fkFont = ArialFont();
  SetAutoSize(true);
  TStoredPen pen = Pen();
  pen.width = 1;
  SetPen(pen);
  SetCornerRadius(15);
}

// An equal value returns early and costs no measuring. While updates are off the field is still
// stored but Changed does nothing, so a later call of Changed has to bring the lines and bounds up
// to date.
template <typename T>
void TCVEntityControl::SetAndChange(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Changed();
}

void TCVEntityControl::SetNameFont(const TStoredFont& font) { SetAndChange(m_nameFont, font); }
void TCVEntityControl::SetPKFont(const TStoredFont& font) { SetAndChange(m_pkFont, font); }
void TCVEntityControl::SetFKFont(const TStoredFont& font) { SetAndChange(m_fkFont, font); }
void TCVEntityControl::SetShowPKIndicator(bool on) { SetAndChange(m_showPKIndicator, on); }
void TCVEntityControl::SetShowFKIndicator(bool on) { SetAndChange(m_showFKIndicator, on); }
void TCVEntityControl::SetShowNotNullIndicator(bool on) { SetAndChange(m_showNotNullIndicator, on); }
void TCVEntityControl::SetIndicatorLine(bool on) { SetAndChange(m_indicatorLine, on); }
void TCVEntityControl::SetIndicatorStyle(int style) { SetAndChange(m_indicatorStyle, style); }
void TCVEntityControl::SetPKText(const QString& text) { SetAndChange(m_pkText, text); }
void TCVEntityControl::SetFKText(const QString& text) { SetAndChange(m_fkText, text); }
void TCVEntityControl::SetPFText(const QString& text) { SetAndChange(m_pfText, text); }
void TCVEntityControl::SetNotNullText(const QString& text) { SetAndChange(m_notNullText, text); }
void TCVEntityControl::SetIndicatorPosition(int position) { SetAndChange(m_indicatorPosition, position); }
void TCVEntityControl::SetVisibleAttributeInfo(int info) { SetAndChange(m_visibleAttributeInfo, info); }
void TCVEntityControl::SetDisplayLevel(int level) { SetAndChange(m_displayLevel, level); }

// The option governs the width alone. Changed derives the height from the lines in either case, so
// resizing the height stays disabled even when `on` is false.
void TCVEntityControl::SetAutoSize(bool on) {
  TCVControl::SetAutoSize(on);
  SetCanResizeHeight(false);
}

// ---------------------------------------------------------------- content

TKOREntity* TCVEntityControl::Entity() const { return dynamic_cast<TKOREntity*>(ModelObject()); }

// Settings 2 and 4 show the domain's name where the attribute has one, and otherwise the same type
// text as 1 and 3. For example, setting 2 with a domain ID of -1 gives ListName, just as setting 1
// does. Any other setting gives an empty text, which closes the type column in MeasureTypeColumn.
QString TCVEntityControl::GetTypeText(const TKORAttribute& attribute) const {
  const bool domain = (m_visibleAttributeInfo == 2 || m_visibleAttributeInfo == 4) && attribute.GetDomainID() != -1;
  switch (m_visibleAttributeInfo) {
    case 1:
    case 2: return domain ? attribute.GetDomainName() : attribute.GetDataType().ListName();
    case 3:
    case 4: return domain ? attribute.GetDomainName() : attribute.GetDataType().ExpandedPhysName();
    default: return {};
  }
}

// Rebuilds the lines from the model, measures them and then fits the bounds. With updates off it
// returns before clearing anything, so the earlier lines and measures stay in use.
void TCVEntityControl::Changed() {
  if (!UpdatesOn()) return;
  m_lines.clear();
  m_typeTexts.clear();
  m_identifyingChild = false;
  TKOREntity* entity = Entity();
  const TKORModelRoot* root = entity != nullptr ? GetModelRoot(entity) : nullptr;
  // Level 3 leaves the lines empty, which reduces the symbol to its caption in measuring and
  // painting alike.
  if (entity != nullptr && m_displayLevel != 3) {
    // The entity's foreign key columns, from its connections read once: asked
    // column by column, every column would look the connections up again.
    QVarLengthArray<int, 16> foreignKeys;
    if (root != nullptr)
      for (const TKORConnection* connection : root->ConnectionsByChild(entity->ID()))
        if (const auto* keyConnection = dynamic_cast<const TKORKeyConnection*>(connection))
          for (const auto& pair : keyConnection->GetKeyPairIDs()) foreignKeys.append(pair.second);
    for (TKORNamedObject* child : entity->Attributes()) {
      const auto* attribute = static_cast<const TKORAttribute*>(child);
      const bool primary = attribute->IsPrimaryKey();
      // Level 1 keeps the key attributes and level 2 only those of the primary key; other levels
      // that get here keep them all.
      if ((m_displayLevel == 1 && !attribute->IsKeyAttribute()) || (m_displayLevel == 2 && !primary)) continue;
      QString line;
      line.reserve(3 + attribute->GetName().size());
      // Three flag characters precede the name, with a blank for a flag that is not set. A primary
      // and foreign key column ID that is not null becomes "PFRID", and a plain nullable Note
      // becomes "   Note". The line queries read these positions, so the order and the number of
      // flags must stay as they are.
      line += primary ? QLatin1Char('P') : QLatin1Char(' ');
      line += foreignKeys.contains(attribute->ID()) ? QLatin1Char('F') : QLatin1Char(' ');
      line += attribute->IsNotNull() ? QLatin1Char('R') : QLatin1Char(' ');
      line += attribute->GetName();
      // The handler gets the line with its flags in front. If it alters the text, the three flags
      // must stay in place, since GetLineName cuts them off by count.
      if (m_onGetAttributeText) m_onGetAttributeText(this, line);
      m_lines.append(line);
      m_typeTexts.append(GetTypeText(*attribute));
    }
  }
  // Kept here so that painting never walks the relationships.
  if (entity != nullptr) {
    if (root != nullptr) {
      QList<TKORRelationshipBase*> relationships;
      GetRelationshipsByChild(entity->ID(), *root, relationships);
      // One identifying relationship to a parent is enough; PaintIDEF1X rounds the corners of the
      // box by this flag.
      m_identifyingChild = std::any_of(relationships.cbegin(), relationships.cend(), [](const TKORRelationshipBase* r) {
        return r->RelationshipType() == TKORRelationshipKind::Identifying;
      });
    }
  }
  const TRect before = GetUnitRect();
  Measure();
  // Without automatic sizing the present width is kept, while the height follows the lines in both
  // cases.
  SetBounds(Left(), Top(), AutoSize() ? GetNaturalWidth() : Width(), GetNaturalHeight());
  // The rectangle is compared so that a change which leaves the bounds alone does not refresh the
  // connectors.
  if (GetUnitRect() != before) RefreshConnectors();
  TCVControl::Changed();
}

// Takes the natural width even when automatic sizing is off. Measure works on the lines of the
// last Changed; the Changed that follows then keeps the width set here if automatic sizing is off,
// or computes it anew if it is on.
void TCVEntityControl::FitWidth() {
  Measure();
  SetBounds(Left(), Top(), GetNaturalWidth(), Height());
  Changed();
}

void FitEntityControls(TKOREntity& entity) {
  const TKORControlList controls = entity.Controls();
  for (qsizetype i = controls.size() - 1; i >= 0; --i)
    if (auto* symbol = dynamic_cast<TCVEntityControl*>(controls[i])) symbol->FitWidth();
}

// ---------------------------------------------------------------- line queries

bool TCVEntityControl::IsPrimaryKeyLine(int i) const {
  // An index out of range counts as no key, so callers need no check of their own.
  return i >= 0 && i < m_lines.size() && m_lines[i].startsWith(QLatin1Char('P'));
}

bool TCVEntityControl::IsForeignKeyLine(int i) const {
  return i >= 0 && i < m_lines.size() && m_lines[i].size() > 1 && m_lines[i][1] == QLatin1Char('F');
}

QString TCVEntityControl::GetLineName(int i) const {
  return i >= 0 && i < m_lines.size() ? m_lines[i].mid(3) : QString();
}

// Notation 1 uses one font for all lines; otherwise the primary key font wins over the foreign key
// font when a line is both. TLineMetrics::Of and PaintRelational make the same choice, and the
// three must agree or the text would not fit its measured column.
const TStoredFont& TCVEntityControl::GetLineFont(int i) const {
  if (Notation() == 1) return Font();
  if (IsPrimaryKeyLine(i)) return m_pkFont;
  if (IsForeignKeyLine(i)) return m_fkFont;
  return Font();
}

// A line that is both keys falls back to the single indicator that is switched on: with only the
// FK indicator showing, it gets FK instead of PF. GetIndicatorText and LoadIndicatorBitmap both go
// by this result.
TCVEntityControl::Indicator TCVEntityControl::LineIndicator(int i) const {
  const bool primary = IsPrimaryKeyLine(i);
  const bool foreign = IsForeignKeyLine(i);
  if (primary && foreign) {
    if (m_showPKIndicator && m_showFKIndicator) return Indicator::PF;
    if (m_showPKIndicator) return Indicator::PK;
    if (m_showFKIndicator) return Indicator::FK;
    return Indicator::None;
  }
  if (primary && m_showPKIndicator) return Indicator::PK;
  if (foreign && m_showFKIndicator) return Indicator::FK;
  return Indicator::None;
}

QString TCVEntityControl::GetIndicatorText(int i) const {
  switch (LineIndicator(i)) {
    case Indicator::PK: return m_pkText;
    case Indicator::FK: return m_fkText;
    case Indicator::PF: return m_pfText;
    case Indicator::None: break;
  }
  return {};
}

// Only styles 1 and 2 have pictures; for other styles, or a line without an indicator, the image
// is null. Style 2 picks the second set by its suffix, so PF becomes "PF2".
QImage TCVEntityControl::LoadIndicatorBitmap(int i) const {
  if (m_indicatorStyle != 1 && m_indicatorStyle != 2) return {};
  QString name;
  switch (LineIndicator(i)) {
    case Indicator::PK: name = QStringLiteral("PK"); break;
    case Indicator::FK: name = QStringLiteral("FK"); break;
    case Indicator::PF: name = QStringLiteral("PF"); break;
    case Indicator::None: return {};
  }
  if (m_indicatorStyle == 2) name += QLatin1Char('2');
  return IndicatorPicture(name);
}

// The index must be valid, as the flag is read from the line directly. Column widths are measured
// with this same text, so the added mark has its room when painted.
QString TCVEntityControl::NameWithNotNull(int i) const {
  QString name = GetLineName(i);
  if (m_showNotNullIndicator && Notation() != 1 && m_lines[i].size() > 2 && m_lines[i][2] != QLatin1Char(' '))
    name += m_notNullText;
  return name;
}

// ---------------------------------------------------------------- measuring

int TCVEntityControl::GetLineHeight(const TStoredFont& font) const {
  // A line is at least as tall as the picture in it when the style uses pictures.
  // MeasureNameColumn applies the same rule.
  const int height = GetTextHeight(font.ToQFont());
  return m_indicatorStyle == 1 || m_indicatorStyle == 2 ? std::max(height, kIndicatorBitmapSize) : height;
}

// The metrics of the line fonts, made once per measuring: a symbol measures
// every line in one of three fonts.
struct TCVEntityControl::TLineMetrics {
  std::shared_ptr<const TUnitTextWidths> attribute;
  std::shared_ptr<const TUnitTextWidths> pk;
  std::shared_ptr<const TUnitTextWidths> fk;

  const TUnitTextWidths& Of(const TCVEntityControl& symbol, int i) const {
    if (symbol.Notation() == 1) return *attribute;
    if (symbol.IsPrimaryKeyLine(i)) return *pk;
    if (symbol.IsForeignKeyLine(i)) return *fk;
    return *attribute;
  }
};

int TCVEntityControl::GetIndicatorWidth(int i, const TLineMetrics& metrics) const {
  // In notation 1 the room is for the suffix that PaintIDEF1X writes after the name, whatever the
  // indicator settings say.
  if (Notation() == 1) return metrics.Of(*this, i).Width(QStringLiteral("(FK)"));
  if (m_indicatorStyle == 1 || m_indicatorStyle == 2)
    return LineIndicator(i) != Indicator::None ? kIndicatorBitmapSize : 0;
  const QString text = GetIndicatorText(i);
  return text.isEmpty() ? 0 : metrics.Of(*this, i).Width(text);
}

// Lines whose three flags are all blank take no part. When nothing needs room the width is 0
// without margins, so the names start at the left edge.
void TCVEntityControl::MeasureIndicatorColumn(const TLineMetrics& metrics) {
  int widest = 0;
  for (int i = 0; i < m_lines.size(); ++i)
    if (!m_lines[i].startsWith(QLatin1String("   "))) widest = std::max(widest, GetIndicatorWidth(i, metrics));
  m_indicatorColumnWidth = widest > 0 ? widest + 2 * kTextMargin : 0;
}

void TCVEntityControl::MeasureTypeColumn(const TLineMetrics& metrics) {
  // With no lines the loop below has nothing to run over, and the emptiness test also keeps
  // first() from being called on an empty list. A width of 0 tells both painters to leave the
  // types out.
  int widest = 0;
  // The first line decides whether types show at all.
  if (m_lines.isEmpty() || !m_typeTexts.first().isEmpty())
    for (int i = 0; i < m_typeTexts.size(); ++i)
      if (!m_typeTexts[i].isEmpty()) widest = std::max(widest, metrics.Of(*this, i).Width(m_typeTexts[i]));
  m_typeColumnWidth = widest > 0 ? widest + 2 * kTextMargin : 0;
}

void TCVEntityControl::MeasureNameColumn(const TLineMetrics& metrics) {
  int widest = 0;
  m_linesHeight = 0;
  m_lineHeights.assign(static_cast<size_t>(m_lines.size()), 0);
  const bool pictures = m_indicatorStyle == 1 || m_indicatorStyle == 2;
  for (int i = 0; i < m_lines.size(); ++i) {
    const TUnitTextWidths& lineWidths = metrics.Of(*this, i);
    const int lineHeight = lineWidths.Metrics().height();
    const int height = pictures ? std::max(lineHeight, kIndicatorBitmapSize) : lineHeight;
    m_lineHeights[static_cast<size_t>(i)] = height;
    // One unit of space follows each line, as in the painters, which advance by height + 1. Two
    // lines of 12 therefore take 26 before the margins.
    m_linesHeight += height + 1;
    widest = std::max(widest, lineWidths.Width(NameWithNotNull(i)));
  }
  m_nameColumnWidth = widest + 2 * kTextMargin;
  // These are the three margins PaintIDEF1X uses: one above the first line and one on each side of
  // its separator.
  m_linesHeight += 3 * kTextMargin;
}

void TCVEntityControl::Measure() {
  // Held until the method ends, because `name` refers into the object it owns.
  const std::shared_ptr<const TUnitTextWidths> nameWidths = GetUnitTextWidths(m_nameFont);
  const QFontMetrics& name = nameWidths->Metrics();
  const std::shared_ptr<const TUnitTextWidths> attribute = GetUnitTextWidths(Font());
  // In notation 1 all three entries share the attribute font's metrics, so the key fonts are not
  // looked up.
  const TLineMetrics metrics{attribute, Notation() == 1 ? attribute : GetUnitTextWidths(m_pkFont),
                             Notation() == 1 ? attribute : GetUnitTextWidths(m_fkFont)};
  // Table names are each measured once: remembering them would only fill the cache.
  m_captionWidth = name.horizontalAdvance(ModelObject() != nullptr ? ModelObject()->GetName() : QString()) +
                   2 * kTextMargin;
  m_captionHeight = name.height() + 2 * kTextMargin;
  m_separatorThickness = PenDrawWidth(Pen());
  MeasureIndicatorColumn(metrics);
  MeasureTypeColumn(metrics);
  MeasureNameColumn(metrics);
}

// The wider of the caption and the three columns together, plus the frame on both sides. A caption
// of 90 over columns of 20, 70 and 40 with a frame drawn 1 wide gives 130 + 2 = 132.
int TCVEntityControl::GetNaturalWidth() const {
  return std::max(m_captionWidth, m_indicatorColumnWidth + m_nameColumnWidth + m_typeColumnWidth) +
         2 * PenDrawWidth(Pen());
}

// Without lines there is no separator either. With a caption of 20, a frame and separator of 1 and
// lines of 32 in all, the height is 2 + 20 + 1 + 32 = 55.
int TCVEntityControl::GetNaturalHeight() const {
  const int frame = 2 * PenDrawWidth(Pen()) + m_captionHeight;
  return m_lines.isEmpty() ? frame : frame + m_separatorThickness + m_linesHeight;
}

// ---------------------------------------------------------------- reading

void TCVEntityControl::LoadFromXML(const QString& body) {
  {
    // The name and key fonts are written below without their setters, and the guard holds back
    // measuring until all the settings are in.
    TCVUpdatesOff off(this);
    TCVControl::LoadFromXML(body);
    // Without preferences the fonts stay as they were before this step.
    if (const TKORDisplayPreferences* preferences = m_diagram->DisplayPreferences()) {
      TStoredFont font = Font();
      TextToFont(preferences->GetValue(QStringLiteral("EntAttrFont")), font);
      SetFont(font);
      TextToFont(preferences->GetValue(QStringLiteral("EntNameFont")), m_nameFont);
      TextToFont(preferences->GetValue(QStringLiteral("EntPKFont")), m_pkFont);
      TextToFont(preferences->GetValue(QStringLiteral("EntFKFont")), m_fkFont);
    }
    // Set after the body is read, so the program's option has the last word on automatic sizing.
    SetAutoSize(Options().autoSizeEntities);
  }
  // Called outside the block, once the guard has ended.
  FireLoaded();
}

// ---------------------------------------------------------------- painting

void TCVEntityControl::PaintContents(QPainter& painter, const TRect& rect, int zoom) {
  if (Notation() == 1)
    PaintIDEF1X(painter, rect, zoom);
  else
    PaintRelational(painter, rect, zoom);
}

void TCVEntityControl::PaintRelational(QPainter& painter, const TRect& rect, int zoom) {
  TStoredPen pen = Pen();
  ScalePen(pen, zoom);
  DrawBox(painter, pen, rect, CornerRadius());
  const TRect inner = AdjustRectForPen(rect, pen);
  const int s = UnitsToPixels(kTextMargin, zoom);
  const int captionBottom = inner.top + UnitsToPixels(m_captionHeight, zoom);
  const QPen linePen(ToQColor(Pen().color), 1);
  if (!m_lines.isEmpty()) {
    painter.setPen(linePen);
    // drawLine includes its end point, while inner.right is one past the last pixel, hence the -
    // 1.
    for (int k = 0; k < m_separatorThickness; ++k)
      painter.drawLine(inner.left, captionBottom + k, inner.right - 1, captionBottom + k);
  }
  painter.setFont(ZoomedFont(m_nameFont, zoom));
  painter.setPen(ToQColor(m_nameFont.color));
  painter.drawText(ToQRect(TRect{inner.left + s, inner.top + s, inner.right - s, captionBottom}),
                   Qt::AlignHCenter | Qt::AlignTop, ModelObject() != nullptr ? ModelObject()->GetName() : QString());
  if (m_lines.isEmpty()) return;

  const QFont attributeFont = ZoomedFont(Font(), zoom);
  const QFont pkFont = ZoomedFont(m_pkFont, zoom);
  const QFont fkFont = ZoomedFont(m_fkFont, zoom);
  const bool pictures = m_indicatorStyle == 1 || m_indicatorStyle == 2;
  const bool left = m_indicatorPosition == 0;
  auto drawIndicator = [&](int i, int x, int top, const TRect& textRect, const QColor& color) {
    if (!pictures) {
      DrawClippedText(painter, textRect, color, GetIndicatorText(i));
      return;
    }
    const QImage picture = LoadIndicatorBitmap(i);
    // A line without an indicator has no picture to draw.
    if (picture.isNull()) return;
    const int size = UnitsToPixels(kIndicatorBitmapSize, zoom);
    painter.drawImage(QRect(inner.left + UnitsToPixels(x, zoom) + s, top, size, size), picture);
  };
  // This leaves the painter with the line pen, which is harmless to the texts because
  // DrawClippedText sets its own pen each time.
  auto verticalLine = [&](int x) {
    if (!m_indicatorLine) return;
    painter.setPen(linePen);
    const int px = inner.left + UnitsToPixels(x, zoom);
    painter.drawLine(px, captionBottom, px, inner.bottom - 1);
  };
  if (left) verticalLine(m_indicatorColumnWidth);
  // Positions are the measured units at the zoom, so the lines keep to the
  // box at any zoom.
  int y = m_captionHeight + m_separatorThickness + kTextMargin;
  for (int i = 0; i < m_lines.size(); ++i) {
    const int height = m_lineHeights[static_cast<size_t>(i)];
    const int top = inner.top + UnitsToPixels(y, zoom);
    const int bottom = std::min(top + UnitsToPixels(height, zoom), inner.bottom);
    const QFont& font = IsPrimaryKeyLine(i) ? pkFont : IsForeignKeyLine(i) ? fkFont : attributeFont;
    const QColor color = ToQColor(GetLineFont(i).color);
    painter.setFont(font);
    // The text runs to the inner right edge, not to the end of its column, so in a symbol made
    // narrower the frame does the cutting.
    auto textRect = [&](int x) { return TRect{inner.left + UnitsToPixels(x, zoom) + s, top, inner.right, bottom}; };
    int x = 0;
    // The indicator column comes first or last. With an indicator of 20, names of 70 and types of
    // 40, names start at 20 and types at 90 when it is on the left; on the right, types start at
    // 70 and the indicator at 110.
    if (left) {
      drawIndicator(i, x, top, textRect(x), color);
      x = m_indicatorColumnWidth;
    }
    DrawClippedText(painter, textRect(x), color, NameWithNotNull(i));
    x += m_nameColumnWidth;
    if (!m_typeTexts[i].isEmpty() && m_typeColumnWidth > 0) DrawClippedText(painter, textRect(x), color, m_typeTexts[i]);
    x += m_typeColumnWidth;
    if (!left) {
      // The position is the same for all lines, so the first pass draws the line once for the full
      // height.
      if (i == 0) verticalLine(x);
      painter.setFont(font);
      drawIndicator(i, x, top, textRect(x), color);
    }
    y += height + 1;
  }
}

void TCVEntityControl::PaintIDEF1X(QPainter& painter, const TRect& rect, int zoom) {
  const int s = UnitsToPixels(kTextMargin, zoom);
  const int captionBottom = rect.top + UnitsToPixels(m_captionHeight, zoom);
  painter.setFont(ZoomedFont(m_nameFont, zoom));
  painter.setPen(ToQColor(m_nameFont.color));
  painter.drawText(ToQRect(TRect{rect.left + s, rect.top + s, rect.right - 2 * s, captionBottom}),
                   Qt::AlignLeft | Qt::AlignTop, ModelObject() != nullptr ? ModelObject()->GetName() : QString());
  TStoredPen pen = Pen();
  ScalePen(pen, zoom);
  // The caption stands above the frame in this notation, so the box begins below it.
  const TRect box{rect.left, captionBottom, rect.right, rect.bottom};
  DrawBox(painter, pen, box, m_identifyingChild ? kIdentifyingCorner : 0);
  const TRect inner = AdjustRectForPen(box, pen);
  if (m_lines.isEmpty()) return;

  painter.setFont(ZoomedFont(Font(), zoom));
  const QColor color = ToQColor(Font().color);
  const QString foreign = QStringLiteral(" (FK)");
  int y = kTextMargin;
  // Paints one line at the current y and moves y on. Both passes below share y, so the order of
  // the calls decides where each line lands.
  auto paintLine = [&](int i) {
    const int height = m_lineHeights[static_cast<size_t>(i)];
    const int top = inner.top + UnitsToPixels(y, zoom);
    const int bottom = std::min(top + UnitsToPixels(height, zoom), inner.bottom);
    DrawClippedText(painter, TRect{inner.left + s, top, inner.right, bottom}, color,
                    IsForeignKeyLine(i) ? GetLineName(i) + foreign : GetLineName(i));
    if (!m_typeTexts[i].isEmpty() && m_typeColumnWidth > 0)
      DrawClippedText(painter,
                      TRect{inner.left + UnitsToPixels(m_nameColumnWidth + m_indicatorColumnWidth, zoom) + s, top,
                            inner.right, bottom},
                      color, m_typeTexts[i]);
    y += height + 1;
  };
  // Primary key lines go above the separator and the others below it, each group in the order of
  // m_lines. With a margin of 4 and one key line of 12, y runs 4, then 17, the separator is placed
  // from 21 and the remaining lines start at 25. Without a key line the separator is still drawn.
  for (int i = 0; i < m_lines.size(); ++i)
    if (IsPrimaryKeyLine(i)) paintLine(i);
  y += kTextMargin;
  const int separator = inner.top + UnitsToPixels(y, zoom) - 1;
  painter.setPen(QPen(ToQColor(Pen().color), 1));
  painter.drawLine(inner.left - 1, separator, inner.right - 1, separator);
  y += kTextMargin;
  for (int i = 0; i < m_lines.size(); ++i)
    if (!IsPrimaryKeyLine(i)) paintLine(i);
}
