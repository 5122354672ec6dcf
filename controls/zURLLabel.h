#pragma once

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QShortcut;

// The maker's web address, shown in the about window.
inline constexpr QLatin1String MakerWebAddress("https://www.korvanta.example/quintor");

enum class TURLType { utFile, utFtp, utGopher, utHttp, utHttps, utMailto, utNews, utTelnet, utWais };
enum class TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// "http://", "mailto:", ... for the type.
QString URLTypePrefix(TURLType type);

// What opens a link; the desktop's opener unless a test installs another.
using TURLOpener = std::function<bool(const QUrl& url)>;
// An empty opener restores the desktop's.
void SetURLOpener(TURLOpener opener);
// Opens the link with the installed opener. Only web and mail links leave the
// program: anything else (a local file, a desktop entry) is refused with false.
bool ShellOpen(const QString& link);

// A label that opens its caption as a link when clicked, optionally prefixed by
// the scheme of its URL type. It draws its text with a shadow, takes the link
// colour while the mouse is over it, sizes itself to its text and passes its
// accelerator key to its focus control.
class TKORURLLabel : public QWidget {
  Q_OBJECT

public:
  explicit TKORURLLabel(QWidget* parent = nullptr);

  const QString& Caption() const { return m_caption; }
  void SetCaption(const QString& caption);
  Qt::Alignment Alignment() const { return m_alignment; }
  void SetAlignment(Qt::Alignment alignment);
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool value);
  TTextLayout Layout() const { return m_layout; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return m_wordWrap; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return m_showAccelChar; }
  void SetShowAccelChar(bool value);
  QWidget* FocusControl() const { return m_focusControl; }
  void SetFocusControl(QWidget* control);
  QColor ShadowColor() const { return m_shadowColor; }
  void SetShadowColor(const QColor& color);
  int ShadowSize() const { return m_shadowSize; }
  void SetShadowSize(int size);
  TShadowPosition ShadowPos() const { return m_shadowPos; }
  void SetShadowPos(TShadowPosition position);
  bool Transparent() const { return m_transparent; }
  void SetTransparent(bool value);
  QColor LinkColor() const { return m_linkColor; }
  void SetLinkColor(const QColor& color) { m_linkColor = color; }
  bool URLEnabled() const { return m_urlEnabled; }
  void SetURLEnabled(bool value) { m_urlEnabled = value; }
  bool URLTypeAdd() const { return m_urlTypeAdd; }
  void SetURLTypeAdd(bool value) { m_urlTypeAdd = value; }
  TURLType URLType() const { return m_urlType; }
  void SetURLType(TURLType type) { m_urlType = type; }
  // The text colour (the link colour while the mouse is over the label).
  QColor FontColor() const;
  void SetFontColor(const QColor& color);

  // The link a click opens: the scheme's prefix and the caption, or the
  // caption alone.
  QString Link() const;
  // Opens the link; false, opening nothing, for an empty caption or with
  // URLEnabled off.
  bool OpenURL();
  // Fits the size to the text (with AutoSize on); a right-aligned label keeps
  // its right edge.
  void AdjustBounds();

Q_SIGNALS:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  int DrawFlags() const;
  // The drawn (or with `measure` only measured) rectangle of the text.
  QRect DrawLabelText(QPainter* painter, QRect area, int flags, bool measure) const;
  void UpdateShortcut();
  void FocusByAccelerator();

  QString m_caption;
  Qt::Alignment m_alignment = Qt::AlignLeft;
  bool m_autoSize = true;
  TTextLayout m_layout = TTextLayout::tlTop;
  bool m_wordWrap = false;
  bool m_showAccelChar = true;
  QPointer<QWidget> m_focusControl;
  QColor m_shadowColor;
  int m_shadowSize = 1;
  TShadowPosition m_shadowPos = TShadowPosition::spLeftTop;
  bool m_transparent = true;
  QColor m_linkColor = Qt::blue;
  bool m_urlEnabled = true;
  bool m_urlTypeAdd = true;
  TURLType m_urlType = TURLType::utMailto;
  QColor m_savedFontColor;
  bool m_hovered = false;
  bool m_pressed = false;
  QShortcut* m_shortcut = nullptr;
};
