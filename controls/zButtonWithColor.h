#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QSize>

#include <array>

// The side of the glyph relative to the caption.
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// Kept for forms that set it; drawing does not depend on it.
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };
// Preset roles: each sets Default, Cancel and ModalResult.
enum class TBitBtnWithColorKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
// The glyph images of a button, in the order they stand side by side in Glyph.
enum class TButtonState { Up = 0, Disabled = 1, Down = 2, Exclusive = 3 };

// Modal results a button hands to its dialog's done().
namespace KORModalResult {
constexpr int None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8;
}

// Where glyph and caption stand inside an area of the given size, relative to
// its top-left corner. An empty glyph or caption size means there is none;
// margin -1 centres the group, spacing -1 spreads glyph and caption evenly.
struct TGlyphCaptionPlace {
  QPoint glyph;
  QPoint caption;
};
TGlyphCaptionPlace LayoutGlyphAndCaption(QSize area, QSize glyph, QSize caption, TButtonLayout layout, int margin,
                                         int spacing);

// A push button painted by itself on a face colour of its own, with an
// optional glyph of up to four state images side by side (up, disabled, down,
// exclusive). The glyph's transparent colour (its bottom-left pixel) becomes
// the face colour, so a glyph blends into any face.
class TBitBtnWithColor : public QPushButton {
  Q_OBJECT

public:
  explicit TBitBtnWithColor(QWidget* parent = nullptr);

  QColor Color() const { return m_color; }
  // A change rebuilds every glyph image on the new face and repaints.
  void SetColor(const QColor& color);
  const QPixmap& Glyph() const { return m_glyph; }
  // When the width is a whole multiple of the height, NumGlyphs becomes
  // width / height if that is below 5; otherwise NumGlyphs stays.
  void SetGlyph(const QPixmap& glyph);
  int NumGlyphs() const { return m_numGlyphs; }
  // Values above 4 become 4; 0 and below are ignored.
  void SetNumGlyphs(int value);
  TButtonLayout Layout() const { return m_layout; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return m_margin; }
  // Values below -1 are ignored.
  void SetMargin(int value);
  int Spacing() const { return m_spacing; }
  void SetSpacing(int value);
  TButtonStyle Style() const { return m_style; }
  void SetStyle(TButtonStyle value) { m_style = value; }
  bool Cancel() const { return m_cancel; }
  void SetCancel(bool value) { m_cancel = value; }
  int ModalResult() const { return m_modalResult; }
  void SetModalResult(int value) { m_modalResult = value; }
  // The stored kind while Default, Cancel, ModalResult and the glyph are still
  // the kind's own; bkCustom (from then on) once any of them was changed.
  TBitBtnWithColorKind Kind();
  void SetKind(TBitBtnWithColorKind kind);

  // The image shown for a state, built on the face colour; null without glyph.
  QImage GlyphImage(TButtonState state) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void FreeImages();
  QImage BuildImage(TButtonState state) const;
  void HandleClick();

  QColor m_color;
  QPixmap m_glyph;
  int m_numGlyphs = 1;
  TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
  int m_margin = -1;
  int m_spacing = 4;
  TButtonStyle m_style = TButtonStyle::bsAutoDetect;
  TBitBtnWithColorKind m_kind = TBitBtnWithColorKind::bkCustom;
  bool m_cancel = false;
  int m_modalResult = KORModalResult::None;
  bool m_handSetGlyph = false;
  mutable std::array<QImage, 4> m_images;
  mutable std::array<bool, 4> m_built{};
};
