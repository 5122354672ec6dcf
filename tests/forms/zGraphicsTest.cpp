/*
 * Checks the text forms of pens, brushes, fonts and colours, the integer geometry of the diagram,
 * and the drawing of boxes and relationship ends. Text tests write a value and read it back, or
 * read damaged text over known start values to see which fields change. Drawing tests paint on a
 * small white TCanvas and probe single pixels, so their coordinates follow from the box, the zoom
 * and the scroll. The last tests cover text measuring, centring a control and stretching a bitmap.
 */
#include "zGraphics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

// Readable failures for the geometry types.
void PrintTo(const QPoint& point, std::ostream* os) { *os << "(" << point.x() << ", " << point.y() << ")"; }
// These overloads stay at global scope, outside the unnamed namespace, so that gtest finds them
// through the type of the argument.
void PrintTo(const TRect& rect, std::ostream* os) {
  *os << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}
// Includes the alpha value, so two colours that differ only in transparency print differently.
void PrintTo(const QColor& color, std::ostream* os) { *os << color.name(QColor::HexArgb).toStdString(); }

namespace {

// A white image to draw on, sharp edges so that single pixels can be probed.
struct TCanvas {
  // This format has no transparency, so probed pixels are opaque and compare equal to plain
  // colours.
  QImage image{80, 80, QImage::Format_RGB32};
  TCanvas() { image.fill(Qt::white); }

  // Drawing adds to what the image already holds. By default the pen is black and the brush blue,
  // so an outline and a filling can be told apart in the probes.
  template <typename Draw>
  void Paint(Draw draw, QColor penColor = Qt::black, QBrush brush = QBrush(Qt::blue)) {
    QPainter painter(&image);
    // With smoothing on, edge pixels would be blends and exact colour comparisons would fail.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(penColor, 1));
    painter.setBrush(brush);
    draw(painter);
  }
  QColor At(int x, int y) const { return image.pixelColor(x, y); }
  bool Blank() const {
    // Compares the whole image, so a stray pixel anywhere counts.
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    return image == white;
  }
};

}  // namespace

// ---------------------------------------------------------------- text forms

TEST(GraphicsTextFormTest, PenTexts) {
  // The fields are style, width, mode and colour, in that order.
  EXPECT_EQ(PenToText(TStoredPen{}), "0,1,4,0");
  // A system colour has the top bit set and is written as a signed number: 0x80000005 becomes
  // -2147483643.
  EXPECT_EQ(PenToText({TPenStyle::Dot, 3, TPenMode::Xor, clWindow}), "2,3,14,-2147483643");

  struct Case {
    const char* name;
    QString text;
    TStoredPen expected;
    bool ok;
  };
  // None of these values is a default, so a field that was kept can be told from one that was
  // reset.
  const TStoredPen start{TPenStyle::Dash, 5, TPenMode::Not, clGreen};
  // Fields are read one by one: a bad field keeps its start value and makes the result false, yet
  // the good ones after it still count. In "0,x,4,255" the width stays 5 while style, mode and
  // colour are taken. Fields missing at the end are no error, but an empty one between separators
  // is. Colours hold red in the lowest byte, so 255 is red and 16711680, 0xFF0000, is blue.
  const Case cases[] = {
      {"semicolons", "0;2;4;255", {TPenStyle::Solid, 2, TPenMode::Copy, clRed}, true},
      {"blanks around fields", " 3 , 1 ,14, 16711680 ", {TPenStyle::DashDot, 1, TPenMode::Xor, clBlue}, true},
      {"mixed separators", "0,2;4", {TPenStyle::Solid, 2, TPenMode::Copy, clGreen}, true},
      {"partial keeps the rest", "6", {TPenStyle::InsideFrame, 5, TPenMode::Not, clGreen}, true},
      {"empty text changes nothing", "", start, true},
      {"extra fields ignored", "0,1,4,0,77,abc", {TPenStyle::Solid, 1, TPenMode::Copy, clBlack}, true},
      {"system colour", "0,1,4,-2147483643", {TPenStyle::Solid, 1, TPenMode::Copy, clWindow}, true},
      {"hexadecimal colour", "0,1,4,$000000FF", {TPenStyle::Solid, 1, TPenMode::Copy, clRed}, true},
      {"bad width keeps width only", "0,x,4,255", {TPenStyle::Solid, 5, TPenMode::Copy, clRed}, false},
      {"style out of range", "9,2", {TPenStyle::Dash, 2, TPenMode::Not, clGreen}, false},
      {"mode out of range", "0,1,16", {TPenStyle::Solid, 1, TPenMode::Not, clGreen}, false},
      {"negative width", "0,-1", {TPenStyle::Solid, 5, TPenMode::Not, clGreen}, false},
      {"absurd width", "0,2000000000", {TPenStyle::Solid, 5, TPenMode::Not, clGreen}, false},
      {"number too large", "0,1,4,99999999999", {TPenStyle::Solid, 1, TPenMode::Copy, clGreen}, false},
      {"empty field", "0,,4", {TPenStyle::Solid, 5, TPenMode::Copy, clGreen}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts afresh for each case, so changes do not carry over.
    TStoredPen pen = start;
    EXPECT_EQ(TextToPen(c.text, pen), c.ok);
    EXPECT_EQ(pen, c.expected) << PenToText(pen).toStdString();
  }
}

TEST(GraphicsTextFormTest, EveryPenModeRoundTrips) {
  // Covers the whole valid range; 16 is refused in the table above.
  for (int mode = 0; mode <= 15; ++mode) {
    SCOPED_TRACE(mode);
    const TStoredPen written{TPenStyle::Solid, 1, static_cast<TPenMode>(mode), clBlack};
    TStoredPen read;
    ASSERT_TRUE(TextToPen(PenToText(written), read));
    EXPECT_EQ(read, written);
  }
}

TEST(GraphicsTextFormTest, BrushTexts) {
  EXPECT_EQ(BrushToText({TBrushStyle::Clear, clWindow}), "1,-2147483643");
  // One brush goes through all the steps below, so each expectation builds on the one before.
  TStoredBrush brush;
  EXPECT_TRUE(TextToBrush("1,-2147483643", brush));
  EXPECT_EQ(brush, (TStoredBrush{TBrushStyle::Clear, clWindow}));
  // Only the style is given, so the colour read before remains.
  EXPECT_TRUE(TextToBrush("7", brush));
  EXPECT_EQ(brush, (TStoredBrush{TBrushStyle::DiagCross, clWindow}));
  // The style is not a number and is kept, while the colour 255 after it is still taken.
  EXPECT_FALSE(TextToBrush("solid;255", brush));
  EXPECT_EQ(brush, (TStoredBrush{TBrushStyle::DiagCross, clRed}));
  // Style 7 is the last valid one, so 8 is the first to be refused.
  EXPECT_FALSE(TextToBrush("8,0", brush));
  EXPECT_EQ(brush.style, TBrushStyle::DiagCross);
}

TEST(GraphicsTextFormTest, FontTexts) {
  TStoredFont arial;
  arial.name = "Arial";
  arial.bold = true;
  arial.color = clBlack;
  // Name, size, style letters, pitch and colour come first; a colour with a name is written by
  // that name.
  EXPECT_EQ(FontToText(arial), "Arial,8,B,0,clBlack,0");

  TStoredFont tahoma{"Tahoma", 10, true, true, false, false, TFontPitch::Default, clWindowText};
  EXPECT_EQ(FontToText(tahoma), "Tahoma,10,BI,0,clWindowText,0");
  tahoma.underline = tahoma.strikeOut = true;
  tahoma.pitch = TFontPitch::Fixed;
  // A colour without a name is written as eight hexadecimal digits after a dollar sign.
  tahoma.color = 0x123456;
  EXPECT_EQ(FontToText(tahoma), "Tahoma,10,BIUS,2,$00123456,0");
  TStoredFont back;
  EXPECT_TRUE(TextToFont(FontToText(tahoma), back));
  EXPECT_EQ(back, tahoma);

  struct Case {
    const char* name;
    QString text;
    TStoredFont expected;
    bool ok;
  };
  // Underline is on and the pitch is Variable, so cases that should leave styles or pitch alone
  // can show it.
  const TStoredFont start{"Arial", 9, false, false, true, false, TFontPitch::Variable, clNavy};
  // A style field that is present but empty clears the styles, while a missing one keeps them:
  // "Arial,9,,1" loses the underline and ",11" does not. The decimal 65280 is 0x00FF00, which
  // reads as clLime. A bad field keeps its old value, as with pens.
  const Case cases[] = {
      {"bad size keeps size, letters any case", "Tahoma,x,bi",
       {"Tahoma", 9, true, true, false, false, TFontPitch::Variable, clNavy}, false},
      {"semicolons and blanks", " Courier New ; 12 ; s ; 2 ; clRed ; 0",
       {"Courier New", 12, false, false, false, true, TFontPitch::Fixed, clRed}, true},
      {"empty styles clear them", "Arial,9,,1", {"Arial", 9, false, false, false, false, TFontPitch::Variable, clNavy},
       true},
      {"colour by decimal number", "Arial,9,U,1,65280", {"Arial", 9, false, false, true, false, TFontPitch::Variable, clLime},
       true},
      {"colour name in any case", "Arial,9,U,1,CLWINDOW", {"Arial", 9, false, false, true, false, TFontPitch::Variable, clWindow},
       true},
      {"unknown colour name kept", "Arial,9,U,1,clMauve", start, false},
      {"bad pitch kept", "Arial,9,U,fixed", start, false},
      {"absurd size kept", "Arial,90000000", start, false},
      {"empty face name kept", ",11", {"Arial", 11, false, false, true, false, TFontPitch::Variable, clNavy}, false},
      {"empty text changes nothing", "", start, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStoredFont font = start;
    EXPECT_EQ(TextToFont(c.text, font), c.ok);
    EXPECT_EQ(font, c.expected) << FontToText(font).toStdString();
  }
}

TEST(GraphicsTextFormTest, ColourNamesAndValues) {
  // Every name reads back to the value that writes it.
  for (TColor color : {clBlack, clMaroon, clMedGray, clNone, clDefault, clScrollBar, clInfoBk, clHotLight, clMenuBar}) {
    // A value that none of the tested colours has, so a read that leaves it untouched is noticed.
    TColor read = 0x777777;
    ASSERT_TRUE(TextToColor(ColorToText(color), read)) << ColorToText(color).toStdString();
    EXPECT_EQ(read, color);
  }
  EXPECT_EQ(ColorToText(clSkyBlue), "clSkyBlue");
  // System colours carry their index in the low bits: 25 is 0x19, written with the top bit set.
  EXPECT_EQ(ColorToText(SystemColor(25)), "$80000019");  // index 25 has no name
  EXPECT_EQ(ColorToText(0x00FF8040), "$00FF8040");

  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  // The stored order is blue, green, red from the high byte down, the reverse of QColor's
  // arguments: 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF.
  EXPECT_EQ(ToQColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
  EXPECT_EQ(FromQColor(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
  // System colours follow the application's palette, so the expected value is looked up there
  // instead of written as a number.
  EXPECT_EQ(ToQColor(clWindow), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
  EXPECT_EQ(ToQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
  EXPECT_EQ(ToQColor(clNone).alpha(), 0);
  // clDefault has no colour of its own and yields the fallback passed as second argument.
  EXPECT_EQ(ToQColor(clDefault, Qt::darkCyan), QColor(Qt::darkCyan));
  // An index that stands for no system colour gives black.
  EXPECT_EQ(ToQColor(SystemColor(200)), QColor(Qt::black));
}

// ---------------------------------------------------------------- geometry

TEST(GraphicsGeometryTest, ScaleRoundsHalvesAwayFromZero) {
  struct Case {
    TRect in;
    int percent;
    TRect out;
  };
  const Case cases[] = {
      {{10, 10, 21, 21}, 150, {15, 15, 32, 32}},  // 31.5 -> 32
      {{-21, -3, 3, 21}, 150, {-32, -5, 5, 32}},  // -31.5 -> -32, -4.5 -> -5
      {{3, 5, 7, 1}, 50, {2, 3, 4, 1}},           // 1.5 -> 2, 2.5 -> 3, 3.5 -> 4, 0.5 -> 1
      {{-3, -5, 0, 0}, 50, {-2, -3, 0, 0}},
      {{7, 8, 9, 2147483}, 100, {7, 8, 9, 2147483}},
      {{100, 200, 300, 400}, 33, {33, 66, 99, 132}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    TRect rect = c.in;
    ScaleRect(rect, c.percent);
    EXPECT_EQ(rect, c.out);
  }
  TStoredPen pen;
  pen.width = 3;
  // Widths and font sizes round as rectangles do: 3 * 1.5 = 4.5 gives 5, and 9 * 1.5 = 13.5 gives
  // 14.
  ScalePen(pen, 150);
  EXPECT_EQ(pen.width, 5);
  TStoredFont font;
  font.size = 9;
  ScaleFont(font, 150);
  EXPECT_EQ(font.size, 14);
}

TEST(GraphicsGeometryTest, MidPointRoundsHalvesToEven) {
  struct Case {
    int a, b, mid;
  };
  // The values fit rounding half the distance to even and adding it to the smaller end. From -3 to
  // 0 that is -3 + 2 = -1, and from 1 to 2 it is 1 + 0 = 1. Swapping the ends changes nothing: 0
  // to 5 and 5 to 0 both give 2.
  const Case cases[] = {{0, 3, 2}, {0, 5, 2}, {5, 0, 2}, {0, 7, 4}, {0, 1, 0}, {1, 2, 1}, {-3, 0, -1}, {4, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
    // The varied pair is tried on x and then on y, with 10 to 20 on the other axis giving 15.
    EXPECT_EQ(MidPoint({c.a, 10}, {c.b, 20}), QPoint(c.mid, 15));
    EXPECT_EQ(MidPoint({10, c.a}, {20, c.b}), QPoint(15, c.mid));
  }
}

TEST(GraphicsGeometryTest, RectanglesAndPoints) {
  const TRect a{0, 0, 100, 50};
  // Near means a gap below 10: from 100 to 109 is 9 and counts, from 100 to 110 does not.
  EXPECT_TRUE(RectsNear(a, {109, 0, 150, 50}));
  EXPECT_FALSE(RectsNear(a, {110, 0, 150, 50}));
  EXPECT_TRUE(RectsNear(a, {0, 59, 100, 80}));
  EXPECT_FALSE(RectsNear(a, {0, 60, 100, 80}));
  // The limit holds for each axis by itself, so rectangles that are 9 apart both ways are still
  // near.
  EXPECT_TRUE(RectsNear(a, {109, 59, 150, 80}));
  EXPECT_TRUE(RectsNear(a, {20, 20, 30, 30}));

  EXPECT_TRUE(PointInRect({0, 0}, a));
  // The right and bottom edges belong to the rectangle here, although DrawBox leaves them outside.
  EXPECT_TRUE(PointInRect({100, 50}, a));
  EXPECT_FALSE(PointInRect({101, 25}, a));
  EXPECT_FALSE(PointInRect({50, -1}, a));

  EXPECT_EQ(NormalizeRect({30, 40, 10, 20}), (TRect{10, 20, 30, 40}));
  // Halves go to the even number: 79 / 2 = 39.5 becomes 40, giving 10 + 40 = 50, and 39 / 2 = 19.5
  // becomes 20, giving 40.
  EXPECT_EQ(CenterInRect({10, 20, 110, 70}, {21, 11}), QPoint(50, 40));
  // Here 5 / 2 = 2.5 becomes 2, so the result is -10 + 2 = -8.
  EXPECT_EQ(CenterInRect({-10, -10, -3, -3}, {2, 2}), QPoint(-8, -8));

  struct PenCase {
    int width;
    TRect inner;
  };
  // The insets are not a plain multiple of the width: width 3 takes 3 off the left and top but 4
  // off the right and bottom, and width 4 takes 5 off every side. Widths 0 and 5 leave the
  // rectangle as it is.
  const PenCase penCases[] = {{1, {11, 11, 49, 49}}, {2, {12, 12, 48, 48}}, {3, {13, 13, 46, 46}},
                              {4, {15, 15, 45, 45}}, {5, {10, 10, 50, 50}}, {0, {10, 10, 50, 50}}};
  for (const PenCase& c : penCases) {
    SCOPED_TRACE(c.width);
    TStoredPen pen;
    pen.width = c.width;
    EXPECT_EQ(AdjustRectForPen({10, 10, 50, 50}, pen), c.inner);
  }
  TStoredPen clear{TPenStyle::Clear, 3};
  // A clear pen draws no line, so its stored width does not count.
  EXPECT_EQ(PenDrawWidth(clear), 0);
  EXPECT_EQ(PenDrawWidth({TPenStyle::Dot, 3}), 3);

  // TRect stores the edges and QRect a size: 30 - 10 = 20 wide and 50 - 20 = 30 high.
  EXPECT_EQ(ToQRect({10, 20, 30, 50}), QRect(10, 20, 20, 30));
  EXPECT_EQ(FromQRect(QRect(10, 20, 20, 30)), (TRect{10, 20, 30, 50}));
}

// ---------------------------------------------------------------- drawing

TEST(GraphicsDrawTest, BarSitsSevenUnitsFromTheBoxSide) {
  // A box for a connector leaving downwards: 14 across, 22 along.
  const TRect box{10, 10, 24, 32};
  TCanvas at100;
  at100.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::Bar, TEndDirection::Bottom, {}, 100); });
  // The bottom side is at 32, so the bar lies at 32 - 7 = 25; it runs across the full box, both
  // sides included.
  for (int x : {10, 17, 24}) EXPECT_EQ(at100.At(x, 25), QColor(Qt::black)) << x;
  // White directly above and below shows that the bar is one pixel thick.
  EXPECT_EQ(at100.At(17, 24), QColor(Qt::white));
  EXPECT_EQ(at100.At(17, 26), QColor(Qt::white));
  EXPECT_EQ(at100.At(9, 25), QColor(Qt::white));

  // At 150 % the cut side is at 25 * 1.5 = 37.5 -> 38; the scroll moves it back.
  TCanvas at150;
  at150.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::Bar, TEndDirection::Bottom, {}, 150); });
  EXPECT_EQ(at150.At(25, 38), QColor(Qt::black));
  EXPECT_EQ(at150.At(25, 37), QColor(Qt::white));
  TCanvas scrolled;
  scrolled.Paint([&](QPainter& p) {
    DrawRelationshipEnd(p, box, TEndSymbol::Bar, TEndDirection::Bottom, QPoint(5, 3), 150);
  });
  // The scroll is taken off after zooming: (25, 38) less (5, 3) is (20, 35).
  EXPECT_EQ(scrolled.At(20, 35), QColor(Qt::black));
  EXPECT_EQ(scrolled.At(20, 38), QColor(Qt::white));

  // Direction 3 draws the bar across the top, 7 below the box's top side.
  TCanvas up;
  up.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::Bar, TEndDirection::Top, {}, 100); });
  // The top side is at 10, so the bar lies at 10 + 7 = 17.
  EXPECT_EQ(up.At(17, 17), QColor(Qt::black));
}

TEST(GraphicsDrawTest, CirclesCrowsFootAndDiamond) {
  // A box for a connector leaving to the right: 22 along, 14 across.
  const TRect box{0, 0, 22, 14};

  TCanvas filled;
  filled.Paint(
      [&](QPainter& p) {
        DrawRelationshipEnd(p, box, TEndSymbol::FilledCircle, TEndDirection::Right, {}, 100);
        // The painter's brush survives the symbol.
        EXPECT_EQ(p.brush(), QBrush(Qt::blue));
      },
      Qt::red);
  EXPECT_EQ(filled.At(3, 7), QColor(Qt::red));  // filled in the pen colour, next to the control
  EXPECT_EQ(filled.At(18, 7), QColor(Qt::white));

  TCanvas open;
  open.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::OpenCircle, TEndDirection::Right, {}, 100); });
  EXPECT_EQ(open.At(18, 7), QColor(Qt::white));  // not filled, although the brush is blue
  EXPECT_EQ(open.At(15, 7), QColor(Qt::black));  // its outline, 15 out
  EXPECT_EQ(open.At(3, 7), QColor(Qt::white));

  TCanvas foot;
  // The foot opens towards the control, at x = 0, and closes to a point at 22 - 7 = 15.
  foot.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::CrowsFoot, TEndDirection::Right, {}, 100); });
  EXPECT_EQ(foot.At(15, 7), QColor(Qt::black));  // the point, 15 out on the line
  EXPECT_EQ(foot.At(0, 0), QColor(Qt::black));   // the corners at the control
  EXPECT_EQ(foot.At(0, 14), QColor(Qt::black));
  EXPECT_EQ(foot.At(18, 7), QColor(Qt::white));

  // A diamond drawn after a circle on the same end is still filled.
  TCanvas diamond;
  // Both symbols share one painter: if the open circle left its empty brush behind, the diamond
  // would come out hollow.
  diamond.Paint([&](QPainter& p) {
    DrawRelationshipEnd(p, box, TEndSymbol::OpenCircle, TEndDirection::Right, {}, 100);
    DrawRelationshipEnd(p, box, TEndSymbol::Diamond, TEndDirection::Right, {}, 100);
  });
  EXPECT_EQ(diamond.At(9, 7), QColor(Qt::blue));
  EXPECT_EQ(diamond.At(18, 7), QColor(Qt::black));  // its right point (box cut by 4: 18)
  EXPECT_EQ(diamond.At(1, 1), QColor(Qt::white));

  // Left and top mirror right and bottom.
  TCanvas left;
  left.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::FilledCircle, TEndDirection::Left, {}, 100); });
  // The control is now at the right side of the box, so the filled part lies there; it is black
  // because the default pen is used.
  EXPECT_EQ(left.At(18, 7), QColor(Qt::black));
  EXPECT_EQ(left.At(3, 7), QColor(Qt::white));
  TCanvas top;
  top.Paint([&](QPainter& p) {
    // For a vertical connector the box is 14 across and 22 along; the point comes at 22 - 15 = 7.
    DrawRelationshipEnd(p, {0, 0, 14, 22}, TEndSymbol::CrowsFoot, TEndDirection::Top, {}, 100);
  });
  EXPECT_EQ(top.At(7, 7), QColor(Qt::black));
  EXPECT_EQ(top.At(0, 22), QColor(Qt::black));

  // At 150 % the filled circle covers 0..10 along and 4.5..16.5 across.
  TCanvas zoomed;
  zoomed.Paint([&](QPainter& p) { DrawRelationshipEnd(p, box, TEndSymbol::FilledCircle, TEndDirection::Right, {}, 150); },
               Qt::red);
  EXPECT_EQ(zoomed.At(5, 10), QColor(Qt::red));
  EXPECT_EQ(zoomed.At(13, 10), QColor(Qt::white));
}

TEST(GraphicsDrawTest, UnknownSymbolsDrawNothing) {
  // None of these numbers stands for a symbol; they must be passed over without a mark.
  for (int symbol : {0, 6, -1}) {
    SCOPED_TRACE(symbol);
    TCanvas canvas;
    canvas.Paint([&](QPainter& p) {
      DrawRelationshipEnd(p, {0, 0, 22, 14}, static_cast<TEndSymbol>(symbol), TEndDirection::Right, {}, 100);
    });
    EXPECT_TRUE(canvas.Blank());
  }
}

TEST(GraphicsDrawTest, DrawBox) {
  TCanvas box;
  box.Paint([&](QPainter& p) {
    DrawBox(p, {TPenStyle::Solid, 1, TPenMode::Copy, clRed}, {10, 10, 20, 20}, 0);
    // DrawBox takes its own pen as an argument, so the painter's pen must be back when it returns.
    EXPECT_EQ(p.pen().color(), QColor(Qt::black));  // the painter's pen is restored
  });
  // The right and bottom edges lie outside, as the rectangle says.
  EXPECT_EQ(box.At(10, 15), QColor(Qt::red));
  // The right side is given as 20, so 19 is the last column drawn.
  EXPECT_EQ(box.At(19, 15), QColor(Qt::red));
  EXPECT_EQ(box.At(15, 19), QColor(Qt::red));
  EXPECT_EQ(box.At(20, 15), QColor(Qt::white));
  EXPECT_EQ(box.At(15, 15), QColor(Qt::blue));  // filled with the painter's brush

  TCanvas clear;
  clear.Paint([&](QPainter& p) { DrawBox(p, {TPenStyle::Clear, 1, TPenMode::Copy, clRed}, {10, 10, 20, 20}, 0); });
  // A clear pen suppresses the filling as well: the canvas stays blank although its brush is blue.
  EXPECT_TRUE(clear.Blank());

  TCanvas rounded;
  rounded.Paint([&](QPainter& p) { DrawBox(p, {TPenStyle::Solid, 1, TPenMode::Copy, clRed}, {10, 10, 40, 40}, 12); });
  EXPECT_EQ(rounded.At(10, 10), QColor(Qt::white));  // the corner is cut
  EXPECT_EQ(rounded.At(10, 25), QColor(Qt::red));

  // Zoomed drawing: a 150 % box is the scaled rectangle.
  TCanvas zoomed;
  zoomed.Paint([&](QPainter& p) {
    TRect rect{10, 10, 20, 20};
    // Scaled to 15 and 30, so the last column drawn is 29 and 30 stays white.
    ScaleRect(rect, 150);
    DrawBox(p, {TPenStyle::Solid, 1, TPenMode::Copy, clRed}, rect, 0);
  });
  EXPECT_EQ(zoomed.At(29, 20), QColor(Qt::red));
  EXPECT_EQ(zoomed.At(30, 20), QColor(Qt::white));

  // Xor twice leaves the image as it was: the mode reaches the painter.
  TCanvas xored;
  xored.Paint([&](QPainter& p) {
    // Without a filling only the outline is combined with the image.
    p.setBrush(Qt::NoBrush);
    DrawBox(p, {TPenStyle::Solid, 1, TPenMode::Xor, clRed}, {10, 10, 20, 20}, 0);
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_SourceOver);
  });
  // White 0xFFFFFF xor red 0xFF0000 is 0x00FFFF, cyan.
  EXPECT_EQ(xored.At(10, 15), QColor(Qt::cyan));
  // The second pass works on the image the first one left: cyan xor red is white again.
  xored.Paint([&](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    DrawBox(p, {TPenStyle::Solid, 1, TPenMode::Xor, clRed}, {10, 10, 20, 20}, 0);
  });
  EXPECT_TRUE(xored.Blank());
}

// ---------------------------------------------------------------- measuring, windows, bitmaps

TEST(GraphicsMeasureTest, TextSizesInDiagramUnits) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(10);
  QImage device(1, 1, QImage::Format_RGB32);
  // 3780 dots per metre are 96 per inch, so the reference metrics do not depend on the screen.
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  const QFontMetrics expected(font, &device);
  EXPECT_EQ(GetTextHeight(font), expected.height());
  EXPECT_EQ(GetTextWidth(font, QStringLiteral("CUSTOMER")), expected.horizontalAdvance(QStringLiteral("CUSTOMER")));
  EXPECT_EQ(GetTextWidth(font, QString()), 0);
  font.setBold(true);
  EXPECT_GT(GetTextWidth(font, QStringLiteral("CUSTOMER")), expected.horizontalAdvance(QStringLiteral("CUSTOMER")));

  QImage image(200, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  const QFont before(QStringLiteral("DejaVu Serif"), 7);
  painter.setFont(before);
  // The width is that of the widest line, but the height is that of a single line, not of all
  // three.
  const QSize size = MeasureText(painter, font, QStringLiteral("ab\r\nwider line\nc"));
  EXPECT_EQ(size.width(), QFontMetrics(font, &image).horizontalAdvance(QStringLiteral("wider line")));
  EXPECT_EQ(size.height(), QFontMetrics(font, &image).height());
  // The ampersand is measured as a character, not taken as a shortcut mark.
  EXPECT_EQ(MeasureText(painter, font, QStringLiteral("&File")).width(),
            QFontMetrics(font, &image).horizontalAdvance(QStringLiteral("&File")));
  EXPECT_EQ(painter.font(), before);
}

TEST(GraphicsWindowTest, CenterControlInParent) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget child(&parent);
  child.resize(50, 20);
  CenterControl(&child);
  // (200 - 50) / 2 = 75 and (100 - 20) / 2 = 40.
  EXPECT_EQ(child.pos(), QPoint(75, 40));
  child.resize(300, 20);
  CenterControl(&child);
  // Centring would give (200 - 300) / 2 = -50; the position stops at 0 so that the left edge stays
  // visible, and the size is not touched.
  EXPECT_EQ(child.pos(), QPoint(0, 40));
  EXPECT_EQ(child.size(), QSize(300, 20));
}

TEST(GraphicsBitmapTest, StretchBitmap) {
  QImage source(2, 1, QImage::Format_RGB32);
  source.setPixelColor(0, 0, Qt::red);
  source.setPixelColor(1, 0, Qt::blue);
  QImage stretched;
  StretchBitmap(stretched, source, 6, 3);
  ASSERT_EQ(stretched.size(), QSize(6, 3));
  // Each source pixel becomes three columns: 0 to 2 are red and 3 to 5 blue, with no blending at
  // the border.
  EXPECT_EQ(stretched.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(stretched.pixelColor(3, 0), QColor(Qt::blue));
  // A width of 0 leaves no image, and the earlier result must not remain in the target.
  StretchBitmap(stretched, source, 0, 3);
  EXPECT_TRUE(stretched.isNull());
}
