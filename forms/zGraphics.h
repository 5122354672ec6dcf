#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QPushButton;
class QWidget;

// Drawing and measuring helpers shared by the diagrams, the reports and the
// dialogs. Pens, brushes and fonts are kept as the values that project files
// and settings store; they turn into Qt objects only at painting time, so any
// QPainter (screen, image, printer, metafile) draws them the same way.
// Coordinates are diagram units; the zoom is a percentage applied here.

// ---------------------------------------------------------------- colours

// A colour as project files store it: 0x00BBGGRR for an RGB colour,
// 0x80000000 + index for a system colour, or one of the two special values.
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The system colour with the given index (the Windows system-colour numbers).
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u + static_cast<quint32>(index)); }
constexpr bool IsSystemColor(TColor color) { return color < 0; }

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

// The colour's name from the colour table ("clWindowText"), or "$" and eight
// upper-case hexadecimal digits for a colour without a name.
QString ColorToText(TColor color);

// Reads a colour name of the table (any case), "$" and hexadecimal digits, or
// a signed decimal number. Returns false and leaves `color` alone otherwise.
bool TextToColor(const QString& text, TColor& color);

// The colour to paint with. System colours come from the application's
// palette; clNone is transparent; clDefault gives `defaultColor`.
QColor ToQColor(TColor color, const QColor& defaultColor = Qt::black);

// The stored form of an opaque Qt colour.
TColor FromQColor(const QColor& color);

// ---------------------------------------------------------------- pens, brushes, fonts

enum class TPenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5, InsideFrame = 6 };

// The raster operations a stored pen may carry. They take effect only on
// raster devices (images and the screen); printers and metafiles draw Copy.
enum class TPenMode {
  Black = 0, White, Nop, Not, Copy, NotCopy, MergePenNot, MaskPenNot,
  MergeNotPen, MaskNotPen, Merge, NotMerge, Mask, NotMask, Xor, NotXor
};

enum class TBrushStyle { Solid = 0, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

enum class TFontPitch { Default = 0, Variable = 1, Fixed = 2 };

struct TStoredPen {
  TPenStyle style = TPenStyle::Solid;
  int width = 1;
  TPenMode mode = TPenMode::Copy;
  TColor color = clBlack;

  QPen ToQPen() const;
  QPainter::CompositionMode CompositionMode() const;
  bool operator==(const TStoredPen&) const = default;
};

struct TStoredBrush {
  TBrushStyle style = TBrushStyle::Solid;
  TColor color = clWhite;

  QBrush ToQBrush() const;
  bool operator==(const TStoredBrush&) const = default;
};

struct TStoredFont {
  QString name = QStringLiteral("MS Sans Serif");
  int size = 8;  // points; a negative size is a height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  TFontPitch pitch = TFontPitch::Default;
  TColor color = clWindowText;

  QFont ToQFont() const;
  bool operator==(const TStoredFont&) const = default;
};

// Text forms: fields separated by commas when written; "," or ";" when read,
// each field trimmed. Missing trailing fields leave the value as it was and
// fields past the last one are ignored.
//
// A field that does not read as a valid value keeps the current value while
// the other fields still apply: one damaged pen in a project file must not
// stop the whole diagram from loading. The reading functions return false
// when they passed over such a field, so a loader can mention it.
QString PenToText(const TStoredPen& pen);
bool TextToPen(const QString& text, TStoredPen& pen);
QString BrushToText(const TStoredBrush& brush);
bool TextToBrush(const QString& text, TStoredBrush& brush);
QString FontToText(const TStoredFont& font);
bool TextToFont(const QString& text, TStoredFont& font);

// ---------------------------------------------------------------- geometry

// A rectangle in diagram units as the diagrams keep it: the right and bottom
// edges lie just outside the area, so width = right - left. (QRect puts them
// inside; convert with ToQRect/FromQRect, never by hand.)
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};

QRect ToQRect(const TRect& rect);
TRect FromQRect(const QRect& rect);

// value x percent / 100, halves rounded away from zero.
int ScaleValue(int value, int percent);

void ScaleRect(TRect& rect, int percent);
void ScaleFont(TStoredFont& font, int percent);
void ScalePen(TStoredPen& pen, int percent);

// The width the pen really draws: 0 for a clear pen.
int PenDrawWidth(const TStoredPen& pen);

// The area left inside a frame drawn by DrawBox with this pen.
TRect AdjustRectForPen(const TRect& rect, const TStoredPen& pen);

TRect NormalizeRect(const TRect& rect);

// Edges count as inside.
bool PointInRect(QPoint point, const TRect& rect);

// True when the rectangles, each enlarged by 5 units on every side, overlap.
bool RectsNear(const TRect& a, const TRect& b);

// The middle between two points; a half is rounded to the even neighbour.
QPoint MidPoint(QPoint a, QPoint b);

// The top-left corner that centres a box of `size` in the rectangle.
QPoint CenterInRect(const TRect& rect, QSize size);

// ---------------------------------------------------------------- drawing

// Draws a frame with the pen (rounded when `cornerSize` is not 0), filled with
// the painter's current brush. A clear pen draws nothing, not even the fill.
// The painter's pen and composition mode are left as they were.
void DrawBox(QPainter& painter, const TStoredPen& pen, const TRect& rect, int cornerSize);

// The end symbols of a relationship connector.
enum class TEndSymbol { None = 0, CrowsFoot = 1, OpenCircle = 2, Bar = 3, FilledCircle = 4, Diamond = 5 };

// The side of the symbol box towards which the symbol points.
enum class TEndDirection { Right = 0, Left = 1, Bottom = 2, Top = 3 };

// Draws one end symbol inside `box` (diagram units) with the painter's pen.
// Every rectangle is scaled by `zoom` percent and then moved by minus
// `scroll`. The painter's brush is the same afterwards as before.
void DrawRelationshipEnd(QPainter& painter, const TRect& box, TEndSymbol symbol, TEndDirection direction,
                         QPoint scroll, int zoom);

// ---------------------------------------------------------------- measuring

// Text sizes in diagram units: pixels at 96 dots per inch, whatever the screen.
// Metrics are kept per font, so these are cheap to call on every paint.
int GetTextWidth(const QFont& font, const QString& text);
int GetTextHeight(const QFont& font);  // the font's line height
// The metrics these take, for a caller that measures many texts in one font.
QFontMetrics GetUnitFontMetrics(const QFont& font);

// Text widths in one font in diagram units, each text shaped once: type names
// and many column names recur in table after table, and shaping is most of
// what measuring a symbol costs. A width is the same as GetTextWidth's.
class TUnitTextWidths {
public:
  explicit TUnitTextWidths(const QFont& font);
  int Width(const QString& text) const;
  const QFontMetrics& Metrics() const { return m_metrics; }

private:
  QFontMetrics m_metrics;
  mutable QHash<QString, int> m_widths;
};
// The shared widths of a font; the pointer stays valid while it is held. The
// stored form is found without building a QFont and its key, which costs
// more than a remembered width.
std::shared_ptr<const TUnitTextWidths> GetUnitTextWidths(const QFont& font);
std::shared_ptr<const TUnitTextWidths> GetUnitTextWidths(const TStoredFont& font);

// The size of the text drawn with `font` on the painter's device: the widest
// line (no "&" mnemonics) and the font's line height. The painter's font is
// left as it was.
QSize MeasureText(QPainter& painter, const QFont& font, const QString& text);

// ---------------------------------------------------------------- windows and bitmaps

// The program's main window, which the shell sets once it exists. Dialogs are
// owned by it and centred on it.
QWidget* MainForm();
void SetMainForm(QWidget* mainForm);

// Centres a widget without changing its size: a window on its screen's free
// area, any other widget in its parent. Positions never go negative. A widget
// with neither keeps its place.
void CenterControl(QWidget* control);

// Centres a window on another window (the main form, typically).
void CenterWindowOn(QWidget* window, const QWidget* host);

// Gives a dialog button the program's size: 75 x 25, wider only when its
// caption needs more.
void SetDialogButtonSize(QPushButton* button);

// Makes `destination` a copy of `source` stretched to width x height.
void StretchBitmap(QImage& destination, const QImage& source, int width, int height);
