/*
 * Checks the coloured button by its pixels, its glyph images and its properties, and the placing
 * of glyph and caption by calling the layout function directly. Glyph draws bitmaps with known
 * pixel positions, so single pixels can tell background from shape.
 */
#include "zButtonWithColor.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPainter>

namespace {

// A glyph of `count` square images side by side, each a black square on the
// olive transparent colour (bottom-left pixel).
QPixmap Glyph(int width, int height) {
  // For a height of 16 each black square covers 4 to 11 in both directions, which leaves a border
  // of 4 pixels in the background colour.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x80, 0x80, 0x00));
  QPainter painter(&image);
  // Only whole images get a square. A width of 40 with height 16 gives squares in the images at 0
  // and 16, and the last 8 columns stay plain.
  for (int x = 0; x + height <= width; x += height) painter.fillRect(x + 4, 4, height - 8, height - 8, Qt::black);
  painter.end();
  return QPixmap::fromImage(image);
}

TEST(ButtonWithColorTest, FaceShowsOnlyTheNewColour) {
  TBitBtnWithColor button;
  button.resize(60, 30);
  button.SetGlyph(Glyph(16, 16));
  button.SetColor(QColor(0xFF, 0x00, 0x00));
  (void)button.grab();
  // The button has been drawn once in red by now, so anything kept from that drawing would show up
  // in the next one.
  button.SetColor(QColor(0x00, 0x80, 0xFF));
  const QImage face = button.grab().toImage();
  int newColour = 0;
  for (int y = 0; y < face.height(); ++y) {
    for (int x = 0; x < face.width(); ++x) {
      const QColor pixel = face.pixelColor(x, y);
      // The limits are loose so that a shaded or blended red is caught as well.
      ASSERT_FALSE(pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) << "old face at " << x << "," << y;
      if (pixel == QColor(0x00, 0x80, 0xFF)) ++newColour;
    }
  }
  // More than 900 of the 1800 pixels must have the new colour. The rest is left for the border and
  // the glyph.
  EXPECT_GT(newColour, 60 * 30 / 2);
  const QImage up = button.GlyphImage(TButtonState::Up);
  EXPECT_EQ(up.pixelColor(0, 0), QColor(0x00, 0x80, 0xFF)) << "the glyph's background is the face";
  EXPECT_EQ(up.pixelColor(8, 8), QColor(Qt::black));
}

TEST(ButtonWithColorTest, GlyphCountFollowsTheBitmap) {
  TBitBtnWithColor button;
  // The count is width divided by height: 64 / 16 gives 4, while 40 / 16 is not whole and 80 / 16
  // gives 5.
  button.SetGlyph(Glyph(64, 16));
  EXPECT_EQ(button.NumGlyphs(), 4);
  button.SetGlyph(Glyph(40, 16));
  EXPECT_EQ(button.NumGlyphs(), 4) << "a width that is no multiple of the height leaves NumGlyphs";
  button.SetGlyph(Glyph(80, 16));
  EXPECT_EQ(button.NumGlyphs(), 1) << "five or more images count as one";
  // A count of 9 comes down to 4, and setting 0 afterwards still reads 4. A margin of -5 reads
  // back as -1, the value that stands for centring in the layout cases.
  button.SetNumGlyphs(9);
  EXPECT_EQ(button.NumGlyphs(), 4);
  button.SetNumGlyphs(0);
  EXPECT_EQ(button.NumGlyphs(), 4);
  button.SetMargin(-5);
  EXPECT_EQ(button.Margin(), -1);
}

TEST(ButtonWithColorTest, DisabledSingleGlyphIsEmbossed) {
  TBitBtnWithColor button;
  button.SetColor(QColor(0xE0, 0xE0, 0xE0));
  button.SetGlyph(Glyph(16, 16));
  const QImage disabled = button.GlyphImage(TButtonState::Disabled);
  const QPalette& colors = button.palette();
  // The shadow covers 4 to 11 and the highlight, moved by one, 5 to 12. So (4, 4) lies in the
  // shadow alone, (12, 12) in the highlight alone, and (1, 1) outside both.
  EXPECT_EQ(disabled.pixel(4, 4), colors.color(QPalette::Dark).rgb()) << "the shape in the shadow colour";
  EXPECT_EQ(disabled.pixel(12, 12), colors.color(QPalette::Light).rgb()) << "one pixel down and right, highlighted";
  EXPECT_EQ(disabled.pixel(1, 1), QColor(0xE0, 0xE0, 0xE0).rgb());
}

TEST(ButtonWithColorTest, KindReadsBackAsCustomAfterAChange) {
  TBitBtnWithColor button;
  // Setting a kind also sets the default flag, the modal result and a glyph of two images.
  // Changing one of them later turns the kind into custom.
  button.SetKind(TBitBtnWithColorKind::bkOK);
  EXPECT_EQ(button.Kind(), TBitBtnWithColorKind::bkOK);
  EXPECT_TRUE(button.isDefault());
  EXPECT_EQ(button.ModalResult(), KORModalResult::OK);
  EXPECT_EQ(button.NumGlyphs(), 2);
  button.SetModalResult(KORModalResult::Cancel);
  EXPECT_EQ(button.Kind(), TBitBtnWithColorKind::bkCustom);
  button.SetModalResult(KORModalResult::OK);
  EXPECT_EQ(button.Kind(), TBitBtnWithColorKind::bkCustom) << "once custom, it stays custom";

  button.SetKind(TBitBtnWithColorKind::bkCancel);
  EXPECT_TRUE(button.Cancel());
  button.SetGlyph(Glyph(16, 16));
  EXPECT_EQ(button.Kind(), TBitBtnWithColorKind::bkCustom) << "a glyph of its own makes it custom";
}

TEST(ButtonWithColorTest, ModalResultClosesTheDialog) {
  QDialog dialog;
  auto* button = new TBitBtnWithColor(&dialog);
  button->SetKind(TBitBtnWithColorKind::bkYes);
  dialog.show();
  // The dialog was shown without exec, so the click alone has to hide it and set its result.
  button->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), KORModalResult::Yes);
}

TEST(ButtonWithColorTest, GlyphAndCaptionLayout) {
  struct Case {
    const char* name;
    TButtonLayout layout;
    // A margin of -1 centres the pair: 16 + 4 + 30 is 50, so the glyph starts at 25 and the
    // caption at 45. With spacing -1 as well, the free 54 pixels are split into three gaps of 18.
    int margin, spacing;
    // With margin 5 and spacing -1 the caption is centred in the 79 pixels right of the glyph: 21
    // + 24 is 45. Positions may leave the area, as in the last case, where 12 - 14 puts the
    // caption at -2.
    QPoint glyph, caption;
  };
  // Area 100 x 30, glyph 16 x 16, caption 30 x 14.
  const Case cases[] = {
      {"left, centred", TButtonLayout::blGlyphLeft, -1, 4, {25, 7}, {45, 8}},
      {"left, spread", TButtonLayout::blGlyphLeft, -1, -1, {18, 7}, {52, 8}},
      {"left, margin 5", TButtonLayout::blGlyphLeft, 5, 4, {5, 7}, {25, 8}},
      {"left, margin 5, spread", TButtonLayout::blGlyphLeft, 5, -1, {5, 7}, {45, 8}},
      {"right, margin 5", TButtonLayout::blGlyphRight, 5, 4, {79, 7}, {45, 8}},
      {"top, centred", TButtonLayout::blGlyphTop, -1, 0, {42, 0}, {35, 16}},
      {"bottom, margin 2", TButtonLayout::blGlyphBottom, 2, 0, {42, 12}, {35, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGlyphCaptionPlace place =
        LayoutGlyphAndCaption(QSize(100, 30), QSize(16, 16), QSize(30, 14), c.layout, c.margin, c.spacing);
    EXPECT_EQ(place.glyph, c.glyph);
    EXPECT_EQ(place.caption, c.caption);
  }
  // An empty size means no glyph. The caption starts at (100 - 30) / 2 = 35; counting the spacing
  // of 4 would move it to 37.
  const TGlyphCaptionPlace captionOnly =
      LayoutGlyphAndCaption(QSize(100, 30), QSize(), QSize(30, 14), TButtonLayout::blGlyphLeft, -1, 4);
  EXPECT_EQ(captionOnly.caption, QPoint(35, 8)) << "without glyph the caption is centred, no spacing";
}

}  // namespace
