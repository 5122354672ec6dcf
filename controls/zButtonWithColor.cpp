/*
 * Draws a push button on a face colour of its own and, when clicked, ends the dialog it stands in
 * with its modal result. Setters change the fields and ask for a repaint; paintEvent then picks a
 * state, takes that state's image from a cache and places it with the caption by
 * LayoutGlyphAndCaption. Cached images have the face and palette colours baked in, so whatever
 * changes those colours, the glyph or the number of images must call FreeImages.
 */
#include "zButtonWithColor.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

// The values SetKind applies for a kind and Kind later compares with the button's own.
struct TKindPreset {
  bool isDefault;
  bool cancel;
  int modalResult;
};

TKindPreset KindPreset(TBitBtnWithColorKind kind) {
  using K = TBitBtnWithColorKind;
  switch (kind) {
    case K::bkOK: return {true, false, KORModalResult::OK};
    case K::bkCancel: return {false, true, KORModalResult::Cancel};
    case K::bkYes: return {true, false, KORModalResult::Yes};
    case K::bkNo: return {false, true, KORModalResult::No};
    case K::bkAbort: return {false, false, KORModalResult::Abort};
    case K::bkRetry: return {false, false, KORModalResult::Retry};
    case K::bkIgnore: return {false, false, KORModalResult::Ignore};
    case K::bkAll: return {false, false, KORModalResult::All};
    // Custom, help and close carry no modal result; closing is done by HandleClick.
    default: return {false, false, KORModalResult::None};
  }
}

// The glyph's shape: every pixel that is not the transparent colour (compared
// with its alpha, so that a glyph with a clear background keeps its black).
QImage ShapeOf(const QImage& source, QRgb transparent, const QColor& color) {
  // Pixels outside the shape stay clear, so two shapes can be drawn over each other without hiding
  // what lies between.
  QImage shape(source.size(), QImage::Format_ARGB32);
  shape.fill(Qt::transparent);
  const QRgb ink = color.rgba();
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x)
      if (source.pixel(x, y) != transparent) shape.setPixel(x, y, ink);
  return shape;
}

}  // namespace

TGlyphCaptionPlace LayoutGlyphAndCaption(QSize area, QSize glyph, QSize caption, TButtonLayout layout, int margin,
                                         int spacing) {
  const bool horizontal = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
  const bool hasGlyph = !glyph.isEmpty();
  const bool hasCaption = !caption.isEmpty();
  // A default QSize is -1 by -1, which would distort the sums below.
  if (!hasGlyph) glyph = QSize(0, 0);
  if (!hasCaption) caption = QSize(0, 0);
  const int W = area.width(), H = area.height();
  TGlyphCaptionPlace place;
  if (horizontal) {
    // Adding 1 rounds an odd remainder up: a height of 20 with a glyph of 15 gives (20 - 15 + 1) /
    // 2 = 3.
    place.glyph.setY((H - glyph.height() + 1) / 2);
    place.caption.setY((H - caption.height() + 1) / 2);
  } else {
    place.glyph.setX((W - glyph.width() + 1) / 2);
    place.caption.setX((W - caption.width() + 1) / 2);
  }
  // A lone glyph or caption needs no gap, and with spacing 0 a margin of -1 centres it instead of
  // taking the split into thirds.
  if (!hasGlyph || !hasCaption) spacing = 0;
  const int length = horizontal ? W : H;
  const int glyphLength = horizontal ? glyph.width() : glyph.height();
  const int captionLength = horizontal ? caption.width() : caption.height();
  // With length 100, glyph 16 and caption 40: margin -1 and spacing 4 give a margin of 41 / 2 =
  // 20, so the caption starts at 40. Both at -1 give 44 / 3 = 14 for margin and gap. Margin 10
  // with spacing -1 gives a gap of 34 / 2 = 17, the same as is left after the caption.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (length - glyphLength - captionLength) / 3;
      spacing = margin;
    } else {
      margin = (length - glyphLength - spacing - captionLength + 1) / 2;
    }
  } else if (spacing == -1) {
    spacing = (length - margin - glyphLength - captionLength) / 2;
  }
  switch (layout) {
    case TButtonLayout::blGlyphLeft:
      place.glyph.setX(margin);
      place.caption.setX(margin + glyph.width() + spacing);
      break;
    case TButtonLayout::blGlyphRight:
      // For the right and bottom layouts the margin counts from the far edge, and the caption is
      // placed back from the glyph.
      place.glyph.setX(W - margin - glyph.width());
      place.caption.setX(place.glyph.x() - spacing - caption.width());
      break;
    case TButtonLayout::blGlyphTop:
      place.glyph.setY(margin);
      place.caption.setY(margin + glyph.height() + spacing);
      break;
    case TButtonLayout::blGlyphBottom:
      place.glyph.setY(H - margin - glyph.height());
      place.caption.setY(place.glyph.y() - spacing - caption.height());
      break;
  }
  return place;
}

TBitBtnWithColor::TBitBtnWithColor(QWidget* parent) : QPushButton(parent) {
  m_color = palette().color(QPalette::Button);
  // Connected first, so HandleClick runs before the slots that owners connect to clicked later.
  connect(this, &QPushButton::clicked, this, &TBitBtnWithColor::HandleClick);
}

void TBitBtnWithColor::SetColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  FreeImages();
  update();
}

void TBitBtnWithColor::SetGlyph(const QPixmap& glyph) {
  m_glyph = glyph;
  FreeImages();
  // A 48 by 16 glyph holds 3 images, while 80 by 16 would be 5 and is taken as one. At 40 by 16
  // the width is no multiple of the height and the number set before stays. Call SetNumGlyphs
  // after SetGlyph, since this may overwrite it.
  if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
    const int count = glyph.width() / glyph.height();
    m_numGlyphs = count < 5 ? count : 1;
  }
  // Makes Kind report bkCustom from now on, even if the glyph set is a null one.
  m_handSetGlyph = true;
  update();
}

void TBitBtnWithColor::SetNumGlyphs(int value) {
  if (value <= 0) return;
  value = std::min(value, 4);
  if (value == m_numGlyphs) return;
  m_numGlyphs = value;
  FreeImages();
  update();
}

void TBitBtnWithColor::SetLayout(TButtonLayout value) {
  if (value == m_layout) return;
  m_layout = value;
  update();
}

void TBitBtnWithColor::SetMargin(int value) {
  if (value < -1 || value == m_margin) return;
  m_margin = value;
  update();
}

void TBitBtnWithColor::SetSpacing(int value) {
  if (value == m_spacing) return;
  m_spacing = value;
  update();
}

TBitBtnWithColorKind TBitBtnWithColor::Kind() {
  if (m_kind != TBitBtnWithColorKind::bkCustom) {
    const TKindPreset preset = KindPreset(m_kind);
    // Checked when asked, not when a property changes: a value changed and set back between two
    // calls goes unnoticed, but once bkCustom is stored the old kind does not return.
    if (isDefault() != preset.isDefault || m_cancel != preset.cancel || m_modalResult != preset.modalResult ||
        m_handSetGlyph)
      m_kind = TBitBtnWithColorKind::bkCustom;
  }
  return m_kind;
}

void TBitBtnWithColor::SetKind(TBitBtnWithColorKind kind) {
  // Setting bkCustom changes nothing but the stored kind; the button keeps its default, cancel,
  // result and glyph.
  if (kind != TBitBtnWithColorKind::bkCustom) {
    const TKindPreset preset = KindPreset(kind);
    setDefault(preset.isDefault);
    m_cancel = preset.cancel;
    m_modalResult = preset.modalResult;
    // The kinds bring no pictures of their own: their glyph is empty, in the
    // two-image form every kind glyph has.
    m_glyph = QPixmap();
    // The fields are written directly because SetGlyph would mark the glyph as set by hand, and
    // Kind would at once fall back to bkCustom.
    m_numGlyphs = 2;
    FreeImages();
    m_handSetGlyph = false;
  }
  m_kind = kind;
  update();
}

void TBitBtnWithColor::FreeImages() {
  // The flags are kept apart from the images because a null image is a valid result and must not
  // be built again on each paint.
  m_built.fill(false);
  for (QImage& image : m_images) image = QImage();
}

QImage TBitBtnWithColor::GlyphImage(TButtonState state) const {
  // With fewer than three images there is none for the pressed state, so it shares the cache slot
  // of Up.
  if (state == TButtonState::Down && m_numGlyphs < 3) state = TButtonState::Up;
  const int slot = static_cast<int>(state);
  if (!m_built[slot]) {
    m_images[slot] = BuildImage(state);
    m_built[slot] = true;
  }
  return m_images[slot];
}

QImage TBitBtnWithColor::BuildImage(TButtonState state) const {
  if (m_glyph.isNull()) return {};
  const QImage bitmap = m_glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  // In a strip 64 wide with 4 images each is 16 wide, and Down, index 2, is cut from x = 32.
  const int width = bitmap.width() / m_numGlyphs;
  // A strip narrower than its number of images has no whole column for each, so nothing is drawn.
  if (width <= 0) return {};
  int index = static_cast<int>(state);
  // A state without an image of its own uses the first one.
  if (index >= m_numGlyphs) index = 0;
  const QImage source = bitmap.copy(index * width, 0, width, bitmap.height());
  // Read from the whole strip, so the first image's corner decides for the images of the other
  // states too.
  const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
  const QPalette& colors = palette();
  QImage image(source.size(), QImage::Format_ARGB32);
  if (state == TButtonState::Disabled && m_numGlyphs < 2) {
    // Embossed: the glyph's shape once in the highlight colour one pixel down
    // and right, once in the shadow colour in place.
    image.fill(m_color);
    QPainter painter(&image);
    // The highlight goes first, so that the shadow drawn next covers it where they overlap and it
    // shows just along the lower right edges.
    painter.drawImage(1, 1, ShapeOf(source, transparent, colors.color(QPalette::Light)));
    painter.drawImage(0, 0, ShapeOf(source, transparent, colors.color(QPalette::Dark)));
    return image;
  }
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      QRgb pixel = source.pixel(x, y);
      const QRgb rgb = pixel & 0xFFFFFF;
      if (pixel == transparent) {
        // The exclusive image keeps a clear background instead of the face colour.
        pixel = state == TButtonState::Exclusive ? qRgba(0, 0, 0, 0) : m_color.rgba();
      } else if (state == TButtonState::Disabled) {
        // A disabled image supplied with the glyph has pure white and mid grey swapped for the
        // palette's light and dark; its other colours stay. Alpha is left out of the comparison.
        if (rgb == 0xFFFFFF) pixel = colors.color(QPalette::Light).rgba();
        else if (rgb == 0x808080) pixel = colors.color(QPalette::Dark).rgba();
      }
      image.setPixel(x, y, pixel);
    }
  }
  return image;
}

void TBitBtnWithColor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  QRect area = rect();
  const bool pressed = isDown();
  // Disabled wins over pressed. The exclusive image is not used in painting; it is available
  // through GlyphImage.
  const TButtonState state = !isEnabled() ? TButtonState::Disabled : pressed ? TButtonState::Down : TButtonState::Up;
  const bool focused = hasFocus() || isDefault();
  if (focused) {
    painter.setPen(colors.color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    // An outline of one pixel reaches one past the rectangle's width and height, hence the -1.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    area.adjust(1, 1, -1, -1);
  }
  if (!pressed) {
    qDrawWinButton(&painter, area, colors, false, nullptr);
    area.adjust(2, 2, -2, -2);
    painter.fillRect(area, m_color);
    area.adjust(1, 1, -1, -1);
  } else {
    painter.setPen(colors.color(QPalette::Dark));
    painter.setBrush(m_color);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    area.adjust(1, 1, -1, -1);
  }
  // The content area no longer depends on the edges drawn, yet a centred caption does not move
  // with the focus: on a button 75 wide, a caption of 30 starts at 3 + (69 - 30 + 1) / 2 = 23
  // without the frame and at 1 + (73 - 30 + 1) / 2 = 23 with it.
  if (focused) area = rect().adjusted(1, 1, -1, -1);
  painter.setFont(font());
  // Glyph and caption move one pixel down and right while the button is held.
  if (pressed) area.translate(1, 1);

  const QImage image = GlyphImage(state);
  const QString caption = text();
  // Measuring and drawing share these flags, so the mnemonic's ampersand takes up no room in
  // either.
  const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  const QSize captionSize =
      caption.isEmpty() ? QSize() : painter.fontMetrics().boundingRect(QRect(0, 0, area.width(), 0), flags, caption).size();
  const TGlyphCaptionPlace place =
      LayoutGlyphAndCaption(area.size(), image.size(), captionSize, m_layout, m_margin, m_spacing);
  if (!image.isNull()) painter.drawImage(area.topLeft() + place.glyph, image);
  if (!caption.isEmpty()) {
    const QRect captionRect(area.topLeft() + place.caption, captionSize);
    if (isEnabled()) {
      painter.setPen(colors.color(QPalette::ButtonText));
      painter.drawText(captionRect, flags, caption);
    } else {
      // White one pixel down and right, then grey on top, makes the caption look engraved; the
      // order matters.
      painter.setPen(Qt::white);
      painter.drawText(captionRect.translated(1, 1), flags, caption);
      painter.setPen(QColor(0x80, 0x80, 0x80));
      painter.drawText(captionRect, flags, caption);
    }
  }
  // Needs the real focus; a default button without it gets just the outer frame.
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(4, 4, -4, -4);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void TBitBtnWithColor::changeEvent(QEvent* event) {
  // The images hold palette colours. Font and enabled state do not enter a cached image, so those
  // changes need just a repaint.
  if (event->type() == QEvent::PaletteChange) FreeImages();
  if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) update();
  QPushButton::changeEvent(event);
}

void TBitBtnWithColor::mouseDoubleClickEvent(QMouseEvent* event) {
  // Quick clicks all count: the second click of a double-click presses again.
  mousePressEvent(event);
}

void TBitBtnWithColor::HandleClick() {
  // Must come before the modal result, which is None for this kind and would leave the click
  // without effect.
  if (m_kind == TBitBtnWithColorKind::bkClose) {
    window()->close();
    return;
  }
  // In a window that is not a dialog the result has no effect, and the click just reaches the
  // other slots.
  if (m_modalResult != KORModalResult::None)
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(m_modalResult);
}
