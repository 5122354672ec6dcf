/*
 * Paints a caption with an optional shadow and opens it as a link on a click. Link puts a prefix
 * before the caption if asked to, and ShellOpen checks the scheme before passing the address to
 * the installed opener or, without one, to the desktop. DrawLabelText serves both painting and
 * measuring, so AdjustBounds and the vertical placement in paintEvent rest on the same text and
 * font as the drawing. Hovering replaces the palette's text colour until the mouse leaves.
 */
#include "zURLLabel.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace {

// Made on first use, so an opener can be installed at any time, even while other static objects
// are being set up.
TURLOpener& InstalledOpener() {
  static TURLOpener opener;
  return opener;
}

}  // namespace

QString URLTypePrefix(TURLType type) {
  switch (type) {
    case TURLType::utFile: return QStringLiteral("file://");
    case TURLType::utFtp: return QStringLiteral("ftp://");
    case TURLType::utGopher: return QStringLiteral("gopher://");
    case TURLType::utHttp: return QStringLiteral("http://");
    case TURLType::utHttps: return QStringLiteral("https://");
    case TURLType::utMailto: return QStringLiteral("mailto:");
    case TURLType::utNews: return QStringLiteral("news:");
    case TURLType::utTelnet: return QStringLiteral("telnet:");
    case TURLType::utWais: return QStringLiteral("wais:");
  }
  return {};
}

void SetURLOpener(TURLOpener opener) { InstalledOpener() = std::move(opener); }

bool ShellOpen(const QString& link) {
  // Strict mode makes an address with illegal characters invalid instead of repairing it.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  // Of the prefixes URLTypePrefix can give, only those for http, https and mailto pass; an ftp
  // link, or a text without a scheme, returns false and reaches no opener.
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto")))
    return false;
  const TURLOpener& opener = InstalledOpener();
  return opener ? opener(url) : QDesktopServices::openUrl(url);
}

TKORURLLabel::TKORURLLabel(QWidget* parent) : QWidget(parent) {
  resize(65, 17);
  setCursor(Qt::PointingHandCursor);
  // Copied once: a later change of the palette does not alter the shadow's colour.
  m_shadowColor = palette().color(QPalette::Light);
}

void TKORURLLabel::SetCaption(const QString& caption) {
  if (caption == m_caption) return;
  m_caption = caption;
  // Reads m_caption, so it has to follow the assignment.
  UpdateShortcut();
  update();
  AdjustBounds();
}

void TKORURLLabel::SetAlignment(Qt::Alignment alignment) {
  // Vertical flags are dropped, because m_layout decides the vertical position and paintEvent
  // applies it as an offset.
  alignment &= Qt::AlignHorizontal_Mask;
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  update();
}

void TKORURLLabel::SetAutoSize(bool value) {
  m_autoSize = value;
  AdjustBounds();
}

void TKORURLLabel::SetLayout(TTextLayout layout) {
  if (layout == m_layout) return;
  m_layout = layout;
  update();
}

void TKORURLLabel::SetWordWrap(bool value) {
  m_wordWrap = value;
  AdjustBounds();
}

void TKORURLLabel::SetShowAccelChar(bool value) {
  if (value == m_showAccelChar) return;
  m_showAccelChar = value;
  UpdateShortcut();
  update();
}

void TKORURLLabel::SetFocusControl(QWidget* control) { m_focusControl = control; }

void TKORURLLabel::SetShadowColor(const QColor& color) {
  if (color == m_shadowColor) return;
  m_shadowColor = color;
  update();
}

void TKORURLLabel::SetShadowSize(int size) {
  m_shadowSize = std::clamp(size, 0, 255);
  AdjustBounds();
  update();
}

void TKORURLLabel::SetShadowPos(TShadowPosition position) {
  if (position == m_shadowPos) return;
  m_shadowPos = position;
  update();
}

void TKORURLLabel::SetTransparent(bool value) {
  if (value == m_transparent) return;
  m_transparent = value;
  update();
}

QColor TKORURLLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void TKORURLLabel::SetFontColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, color);
  setPalette(colors);
  update();
}

QString TKORURLLabel::Link() const { return m_urlTypeAdd ? URLTypePrefix(m_urlType) + m_caption : m_caption; }

bool TKORURLLabel::OpenURL() {
  if (m_caption.isEmpty() || !m_urlEnabled) return false;
  return ShellOpen(Link());
}

int TKORURLLabel::DrawFlags() const {
  int flags = Qt::TextExpandTabs | static_cast<int>(m_alignment);
  if (m_wordWrap) flags |= Qt::TextWordWrap;
  if (m_showAccelChar) flags |= Qt::TextShowMnemonic;
  return flags;
}

QRect TKORURLLabel::DrawLabelText(QPainter* painter, QRect area, int flags, bool measure) const {
  QString text = m_caption;
  // An empty label still measures one line high.
  if (measure && (text.isEmpty() || (m_showAccelChar && text == QLatin1String("&")))) text += QLatin1Char(' ');
  const QFontMetrics metrics(font());
  // Measuring ends here, before the painter is touched, which is why AdjustBounds may pass null
  // for it.
  if (measure) return metrics.boundingRect(area, flags, text);

  TShadowPosition position = m_shadowPos;
  int size = m_shadowSize;
  QColor shadow = m_shadowColor;
  QColor ink = FontColor();
  if (!isEnabled()) {
    // A disabled label gets a shadow of at least one pixel in the palette's light colour, which
    // makes it look engraved.
    if (size == 0) {
      size = 1;
      position = TShadowPosition::spRightBottom;
    }
    ink = palette().color(QPalette::Disabled, QPalette::WindowText);
    shadow = palette().color(QPalette::Light);
  }
  // Text and shadow are moved only right or down, never out of the area at its left or top. With
  // size 2, spLeftTop moves the text by (2, 2) and leaves the shadow; spRightTop moves the text
  // down 2 and the shadow right 2.
  QRect textRect = area, shadowRect = area;
  switch (position) {
    case TShadowPosition::spLeftTop: textRect.translate(size, size); break;
    case TShadowPosition::spLeftBottom:
      textRect.translate(size, 0);
      shadowRect.translate(0, size);
      break;
    case TShadowPosition::spRightBottom: shadowRect.translate(size, size); break;
    case TShadowPosition::spRightTop:
      textRect.translate(0, size);
      shadowRect.translate(size, 0);
      break;
  }
  painter->setFont(font());
  QRect drawn;
  // Drawn before the text, so that the text covers it where they overlap.
  if (size > 0) {
    painter->setPen(shadow);
    painter->drawText(shadowRect, flags, text, &drawn);
  }
  painter->setPen(ink);
  QRect drawnText;
  painter->drawText(textRect, flags, text, &drawnText);
  return drawn.united(drawnText);
}

void TKORURLLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_transparent) painter.fillRect(rect(), palette().color(QPalette::Window));
  // One pixel stays free on the left and the right; AdjustBounds adds the same 2 to the width it
  // measures.
  QRect area = rect().adjusted(1, 0, -1, 0);
  const int flags = DrawFlags();
  if (m_layout != TTextLayout::tlTop) {
    // Measured with the same area and flags as the drawing below, so wrapped lines count. In a
    // label 40 high, text of 16 is moved down 12 when centred and 24 at the bottom.
    const int textHeight = DrawLabelText(&painter, area, flags, true).height();
    const int offset = m_layout == TTextLayout::tlCenter ? (height() - textHeight) / 2 : height() - textHeight;
    area.translate(0, offset);
  }
  DrawLabelText(&painter, area, flags, false);
}

void TKORURLLabel::AdjustBounds() {
  if (!m_autoSize) return;
  int flags = Qt::TextExpandTabs | (m_showAccelChar ? Qt::TextShowMnemonic : 0);
  if (m_wordWrap) flags |= Qt::TextWordWrap;
  // Unwrapped text is measured in an area too large to limit it. Wrapped text must fit the present
  // width less the two margin pixels, and at least 1.
  const QRect area(0, 0, m_wordWrap ? std::max(1, width() - 2) : 0x7FFF, 0x7FFF);
  const QRect text = DrawLabelText(nullptr, area, flags, true);
  const int newWidth = text.width() + 2;
  // For instance, a right-aligned label at 100 that is 50 wide and needs 80 moves to 70, and its
  // right edge stays at 150.
  int left = x();
  // A right-aligned label grows to the left: its right edge stays in place.
  if (m_alignment & Qt::AlignRight) left = x() + width() - newWidth;
  setGeometry(left, y(), newWidth, text.height());
}

void TKORURLLabel::enterEvent(QEnterEvent* event) {
  // Has to be read before SetFontColor below overwrites it in the palette.
  m_savedFontColor = FontColor();
  m_hovered = true;
  SetFontColor(m_linkColor);
  QWidget::enterEvent(event);
}

void TKORURLLabel::leaveEvent(QEvent* event) {
  // Without an enter before it there is no saved colour to put back. A font colour set during the
  // hover is replaced here by the saved one.
  if (m_hovered) SetFontColor(m_savedFontColor);
  m_hovered = false;
  QWidget::leaveEvent(event);
}

void TKORURLLabel::mousePressEvent(QMouseEvent* event) {
  // Pressing another button before the left one is released clears the mark, so that release is no
  // click.
  m_pressed = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void TKORURLLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (click) {
    // Sent before OpenURL reads the caption, so a handler can still change the link that is
    // opened.
    Q_EMIT Clicked();
    OpenURL();
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

void TKORURLLabel::changeEvent(QEvent* event) {
  // A new font changes the text's extent, so an auto-sized label must be measured again.
  if (event->type() == QEvent::FontChange) AdjustBounds();
  QWidget::changeEvent(event);
}

// Rebuilds the shortcut from the caption: "&File" gives Alt+F. A caption without a marked letter,
// or with marking switched off, leaves m_shortcut null.
void TKORURLLabel::UpdateShortcut() {
  delete m_shortcut;
  m_shortcut = nullptr;
  if (!m_showAccelChar) return;
  const QKeySequence key = QKeySequence::mnemonic(m_caption);
  if (key.isEmpty()) return;
  m_shortcut = new QShortcut(key, this);
  connect(m_shortcut, &QShortcut::activated, this, &TKORURLLabel::FocusByAccelerator);
}

void TKORURLLabel::FocusByAccelerator() {
  if (m_focusControl == nullptr || !isEnabled() || !m_showAccelChar) return;
  if (m_focusControl->isEnabled() && m_focusControl->isVisible() && m_focusControl->focusPolicy() != Qt::NoFocus)
    m_focusControl->setFocus(Qt::ShortcutFocusReason);
}
