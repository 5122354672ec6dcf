/*
 * Checks four kinds of symbol, sub-category, text area, group box and stamp, on a panel and mostly
 * with a model object that supplies what they show. Sizes and settings are tested by loading XML
 * or calling setters and reading the symbol back; painting is tested by drawing the panel into an
 * image and counting rows with dark or coloured pixels. Model objects are declared before the
 * panel that shows them, so they are destroyed after it. The last test compares a sheet of the
 * four kinds with a stored picture.
 */
#include "cvSymbols.h"
#include "cvTestObjects.h"
#include "cvTestPictures.h"
#include "zExceptions.h"
#include "zGroupbox.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zTextArea.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Text sizes as the symbols measure them: units are pixels at 96 dpi, with
// the alignment the symbol draws by (centred text may round to another
// width, by font).
QSize UnitTextSize(const TStoredFont& font, const QString& text, int flags = Qt::AlignLeft) {
  // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01), so the result does not depend on the
  // screen. The empty rectangle sets no limit: without a word-wrap flag, lines break only at line
  // feeds.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  return QFontMetrics(font.ToQFont(), &device).boundingRect(QRect(0, 0, 0, 0), flags, text).size();
}

int UnitLineHeight(const TStoredFont& font) { return UnitTextSize(font, "W").height(); }

// The panel painted at 100 % on a white image of the diagram's top-left part.
QImage PaintPanel(TCVPanel& panel, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, which the row counters would otherwise take for drawing.
  image.fill(Qt::white);
  QPainter painter(&image);
  panel.PaintObjects(painter, TRect{0, 0, width, height}, 0, 0, 100, false, true, false);
  return image;
}

// Rows of the image between top and bottom (exclusive) that hold dark pixels:
// text drawn in black, anti-aliased by whichever font stands in.
int RowsWithText(const QImage& image, int left, int right, int top, int bottom) {
  int rows = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Grey below 96 of 255 counts as dark, which leaves out faint anti-aliased edges and a
      // silver background. The break counts a row once, however many dark pixels it has.
      if (qGray(image.pixel(x, y)) < 96) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// Rows of the image between top and bottom (exclusive) that hold a pixel of the colour.
int RowsWithColour(const QImage& image, int left, int right, int top, int bottom, QRgb colour) {
  int rows = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // The match is exact, so this suits solid lines rather than anti-aliased text. Pixels of an
      // RGB32 image read with full alpha, just as qRgb makes them, so the two can be equal.
      if (image.pixel(x, y) == colour) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST(SubCategorySymbol, IsAlways30By40OnceChangedAndPaintsACircleOverTwoBars) {
  TKORSubCategory subCategory(nullptr);
  TCVPanel panel;
  panel.SetShowGrid(false);
  auto* symbol = panel.CreateObject<TCVSubCategoryControl>();
  symbol->SetModelObject(&subCategory);
  EXPECT_EQ(symbol->XMLTag(), "SUBCATC");
  EXPECT_TRUE(symbol->Connectable());
  EXPECT_TRUE(symbol->GetTransparent());
  EXPECT_FALSE(symbol->Shadow());
  EXPECT_EQ(symbol->Font().name, "Arial");

  // Loading keeps the stored 300 by 5. Changed then imposes 30 by 40 and leaves the top-left
  // corner alone, so the right edge is 20 + 30 = 50 and the bottom 30 + 40 = 70.
  symbol->LoadFromXML("<W>300</W><H>5</H><L>20</L><T>30</T>");
  EXPECT_EQ(symbol->Width(), 300);  // as read, until it changes
  symbol->Changed();
  EXPECT_EQ(symbol->GetUnitRect(), (TRect{20, 30, 50, 70}));

  const QImage image = PaintPanel(panel, 100, 100);
  const QRgb black = qRgb(0, 0, 0);
  // The bars at 6 and 1 pixels above the bottom run across the whole width.
  for (int y : {70 - 6, 70 - 1}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(image.pixel(21, y), black);
    EXPECT_EQ(image.pixel(48, y), black);
  }
  // The circle touches the top in the middle and leaves the corners empty.
  EXPECT_EQ(RowsWithColour(image, 33, 37, 30, 31, black), 1);
  EXPECT_NE(image.pixel(20, 30), black);
  EXPECT_EQ(RowsWithColour(image, 20, 50, 71, 90, black), 0);
}

TEST(TextAreaSymbol, AutosizesToItsTextWithThePenAndOneBlankWhenEmpty) {
  TKORTextArea area(nullptr);
  TCVPanel panel;
  auto* symbol = panel.CreateObject<TCVTextAreaControl>();
  EXPECT_EQ(symbol->XMLTag(), "TEXTC");
  EXPECT_FALSE(symbol->Connectable());
  EXPECT_EQ(symbol->Pen().width, 2);
  EXPECT_EQ(symbol->Alignment(), kAlignCenter);
  EXPECT_TRUE(symbol->AutoSize());
  EXPECT_EQ(symbol->GetNaturalWidth(), 0);  // no model object
  symbol->SetModelObject(&area);

  struct Case {
    const char* name;
    QString text;
    QString measured;
  };
  // Blank text is measured as one space, so an empty symbol keeps the height of a line instead of
  // shrinking to its pen.
  const Case cases[] = {
      {"empty", "", " "},
      {"blanks only", "   ", " "},
      {"one line", "A note", "A note"},
      {"two lines, the wider counts", "short\nthe much longer line", "short\nthe much longer line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area.SetText(c.text);
    symbol->Changed();
    // Measured centred because that is the symbol's default alignment. The 4 added below is the
    // pen width of 2 on both sides.
    const QSize text = UnitTextSize(symbol->Font(), c.measured, Qt::AlignHCenter);
    EXPECT_EQ(symbol->Width(), text.width() + 4);
    EXPECT_EQ(symbol->Height(), text.height() + 4);
  }
  // A larger font makes it larger.
  const int before = symbol->Width();
  TStoredFont font = symbol->Font();
  font.size = 20;
  // No call to Changed follows: setting the font resizes the symbol at once.
  symbol->SetFont(font);
  EXPECT_GT(symbol->Width(), before);
}

TEST(TextAreaSymbol, WordWrapAndAutosizeAreNeverBothOn) {
  TKORTextArea area(nullptr);
  TCVPanel panel;
  area.SetText("Some words to wrap");
  auto* symbol = panel.CreateObject<TCVTextAreaControl>();
  symbol->SetModelObject(&area);
  symbol->Changed();
  // The natural size of the text is the yardstick for both switches: turning word wrap on keeps
  // it, and turning autosize on later brings it back from 30 by 100.
  const TRect size = symbol->GetUnitRect();

  symbol->SetWordWrap(true);
  EXPECT_TRUE(symbol->WordWrap());
  EXPECT_FALSE(symbol->AutoSize());
  EXPECT_TRUE(symbol->CanResizeWidth());
  EXPECT_EQ(symbol->GetUnitRect(), size);

  symbol->SetBounds(size.left, size.top, 30, 100);
  symbol->SetAutoSize(true);
  EXPECT_FALSE(symbol->WordWrap());
  EXPECT_EQ(symbol->GetUnitRect(), size);

  // A file that holds both keeps word wrap: autosize goes off again.
  symbol->LoadFromXML("<W>80</W><H>60</H><L>10</L><T>10</T><AS>1</AS><ALIGNMENT>1</ALIGNMENT><WORDWRAP>1</WORDWRAP>");
  // Since word wrap wins over the AS flag, the stored 80 by 60 is kept and not replaced by the
  // natural size: 10 + 80 = 90 and 10 + 60 = 70.
  EXPECT_TRUE(symbol->WordWrap());
  EXPECT_FALSE(symbol->AutoSize());
  EXPECT_EQ(symbol->Alignment(), kAlignRight);
  EXPECT_EQ(symbol->GetUnitRect(), (TRect{10, 10, 90, 70}));
  EXPECT_TRUE(symbol->UpdatesOn());
}

TEST(TextAreaSymbol, WritesItsSettingsAndReadsThemBackAndABadAlignmentChangesNothing) {
  TKORTextArea area(nullptr);
  TKORTextArea other(nullptr);
  TCVPanel panel;
  auto* symbol = panel.CreateObject<TCVTextAreaControl>();
  symbol->SetModelObject(&area);
  symbol->SetAlignment(kAlignLeft);
  symbol->SetWordWrap(true);
  symbol->SetBounds(40, 50, 120, 80);
  const QString body = symbol->SaveToXML();
  EXPECT_TRUE(body.contains("<ALIGNMENT>0</ALIGNMENT>")) << body.toStdString();
  EXPECT_TRUE(body.contains("<WORDWRAP>1</WORDWRAP>")) << body.toStdString();

  auto* copy = panel.CreateObject<TCVTextAreaControl>();
  copy->SetModelObject(&other);
  copy->LoadFromXML(body);
  EXPECT_EQ(copy->Alignment(), kAlignLeft);
  EXPECT_TRUE(copy->WordWrap());
  EXPECT_FALSE(copy->AutoSize());
  EXPECT_EQ(copy->GetUnitRect(), (TRect{40, 50, 160, 130}));
  // The two symbols must show the same model object before their bodies are compared, so that a
  // difference can come only from the settings.
  copy->SetModelObject(&area);
  EXPECT_EQ(copy->SaveToXML(), body);

  try {
    copy->LoadFromXML("<W>1</W><H>1</H><ALIGNMENT>2.5</ALIGNMENT>");
    ADD_FAILURE() << "no error";
  } catch (const EKORError&) {
  }
  // A failed load applies nothing: the 1 by 1 size stands before the bad alignment in the text,
  // yet the old bounds remain. Updates are on afterwards too, despite the exception.
  EXPECT_EQ(copy->Alignment(), kAlignLeft);
  EXPECT_EQ(copy->GetUnitRect(), (TRect{40, 50, 160, 130}));
  EXPECT_TRUE(copy->UpdatesOn());
}

// A group box at (100, 100) of 200 x 200 on a panel without snapping.
struct TGroupBoxPanel {
  // The model object outlives the symbols showing it.
  TKORGroupbox box{nullptr};
  TCVPanel panel;
  TCVGroupBoxControl* symbol;

  TGroupBoxPanel() {
    // Hiding the grid stops snapping, so a move of 50 from 100 ends at exactly 150.
    panel.SetShowGrid(false);
    symbol = panel.CreateObject<TCVGroupBoxControl>();
    symbol->SetModelObject(&box);
    symbol->SetBounds(100, 100, 200, 200);
  }
};

TEST(GroupBoxSymbol, IsABackgroundControlOfAtLeast10By10) {
  TGroupBoxPanel fixture;
  TCVGroupBoxControl* symbol = fixture.symbol;
  EXPECT_EQ(symbol->XMLTag(), "GROUPBOXC");
  EXPECT_TRUE(symbol->Background());
  EXPECT_FALSE(symbol->Connectable());
  EXPECT_FALSE(symbol->AutoSize());
  EXPECT_EQ(symbol->Brush(), (TStoredBrush{TBrushStyle::Solid, clSilver}));
  symbol->LoadFromXML("<W>3</W><H>0</H><L>10</L><T>10</T>");
  // Changed raises the loaded 3 by 0 to 10 each way, so right and bottom become 10 + 10 = 20.
  symbol->Changed();
  EXPECT_EQ(symbol->GetUnitRect(), (TRect{10, 10, 20, 20}));
}

TEST(GroupBoxSymbol, MovesTheSymbolsWhollyInsideItOnceEvenInsideAnInnerBox) {
  TGroupBoxPanel fixture;
  TCVPanel& panel = fixture.panel;
  TTestControl* inside = AddControl(panel, 100, 100, 200, 200);  // the same rectangle counts as inside
  // Its right edge is 250 + 51 = 301, one unit past the box's 300, which is enough to leave it
  // behind.
  TTestControl* sticksOut = AddControl(panel, 250, 150, 51, 20);
  TTestControl* outside = AddControl(panel, 400, 400, 20, 20);
  auto* inner = panel.CreateObject<TCVGroupBoxControl>();
  inner->SetBounds(120, 120, 100, 100);
  // This one lies inside both boxes, so the outer box could move it directly and again through the
  // inner box. It has to go from 130 to 180, not to 230.
  TTestControl* innerContent = AddControl(panel, 130, 130, 20, 20);

  fixture.symbol->MoveBy(50, 30);
  EXPECT_EQ(fixture.symbol->GetUnitRect(), (TRect{150, 130, 350, 330}));
  EXPECT_EQ(inside->GetUnitRect(), (TRect{150, 130, 350, 330}));
  EXPECT_EQ(sticksOut->GetUnitRect(), (TRect{250, 150, 301, 170}));
  EXPECT_EQ(outside->GetUnitRect(), (TRect{400, 400, 420, 420}));
  EXPECT_EQ(inner->GetUnitRect(), (TRect{170, 150, 270, 250}));
  EXPECT_EQ(innerContent->GetUnitRect(), (TRect{180, 160, 200, 180}));

  // The inner box alone carries its own contents.
  inner->MoveByUnits(-10, 0);
  EXPECT_EQ(innerContent->GetUnitRect(), (TRect{170, 160, 190, 180}));
  // The large control surrounds the inner box but does not lie inside it, so it stays.
  EXPECT_EQ(inside->GetUnitRect(), (TRect{150, 130, 350, 330}));
}

TEST(GroupBoxSymbol, MovingItWithItsContentsSelectedMovesEachSymbolOnce) {
  TGroupBoxPanel fixture;
  TCVPanel& panel = fixture.panel;
  TTestControl* content = AddControl(panel, 110, 110, 20, 20);
  auto* inner = panel.CreateObject<TCVGroupBoxControl>();
  inner->SetBounds(150, 150, 100, 100);
  TTestControl* innerContent = AddControl(panel, 160, 160, 20, 20);
  auto* twin = panel.CreateObject<TCVGroupBoxControl>();  // on the outer box's rectangle
  // Equal rectangles count as inside each other, so each of the two boxes could carry the other.
  // The move has to break that circle and shift both by 10 once.
  twin->SetBounds(100, 100, 200, 200);
  TTestControl* outside = AddControl(panel, 400, 400, 20, 20);
  TTestControl* unselected = AddControl(panel, 120, 260, 20, 20);

  // Contents first and last, so the order of selecting does not matter.
  TTestConnector* connector = AddConnector(panel, unselected, outside, {{130, 270}, {400, 270}});
  panel.Selection().AddAll({innerContent, content, fixture.symbol, inner, twin, outside});
  // Four moves could reach innerContent: its own as a selected symbol, and those of the outer box,
  // the twin and the inner box. It must still end at 160 + 10 = 170.
  panel.Selection().MoveBy(10, 5);
  EXPECT_EQ(fixture.symbol->GetUnitRect(), (TRect{110, 105, 310, 305}));
  EXPECT_EQ(twin->GetUnitRect(), (TRect{110, 105, 310, 305}));
  EXPECT_EQ(content->GetUnitRect(), (TRect{120, 115, 140, 135}));
  EXPECT_EQ(inner->GetUnitRect(), (TRect{160, 155, 260, 255}));
  EXPECT_EQ(innerContent->GetUnitRect(), (TRect{170, 165, 190, 185}));
  EXPECT_EQ(outside->GetUnitRect(), (TRect{410, 405, 430, 425}));
  EXPECT_EQ(unselected->GetUnitRect(), (TRect{130, 265, 150, 285}));  // carried, not selected
  EXPECT_GE(connector->changes, 2);  // re-routed for each of its moved ends
  // Every selected symbol keeps its handles.
  for (TCVObject* object : panel.Selection().Objects()) EXPECT_EQ(panel.Selection().Handles(object).size(), 8u);

  // Dragged by the mouse the same.
  panel.Selection().StartMove(0, 0);
  // The offset is the distance from the StartMove point, here (-10, -5), which undoes the move
  // above: 170 - 10 = 160 and 165 - 5 = 160.
  panel.Selection().MoveTo(-10, -5);
  EXPECT_EQ(innerContent->GetUnitRect(), (TRect{160, 160, 180, 180}));
  EXPECT_EQ(fixture.symbol->GetUnitRect(), (TRect{100, 100, 300, 300}));
}

TEST(GroupBoxSymbol, ABoxStoppedAtTheDiagramEdgeKeepsItsContentsInside) {
  TGroupBoxPanel fixture;
  TCVPanel& panel = fixture.panel;
  // The right edge starts 50 units short of the diagram's, so the move of 100 is cut to 50. The
  // content has to follow by that same 50, from 240 to 190 units before the edge, and not by the
  // 100 asked for.
  fixture.symbol->SetBounds(panel.DiagramWidth() - 250, 100, 200, 200);
  TTestControl* content = AddControl(panel, panel.DiagramWidth() - 240, 110, 20, 20);
  fixture.symbol->MoveBy(100, 0);
  EXPECT_EQ(fixture.symbol->GetRight(), panel.DiagramWidth());
  EXPECT_EQ(content->Left(), panel.DiagramWidth() - 190);
}

TEST(GroupBoxSymbol, WritesEveryDisplaySettingAndReadsItBack) {
  TGroupBoxPanel fixture;
  TCVGroupBoxControl* symbol = fixture.symbol;
  symbol->SetAlignment(kAlignCenter);
  symbol->SetAlignmentType(1);
  symbol->SetWordWrap(true);
  const QString body = symbol->SaveToXML();
  auto* copy = fixture.panel.CreateObject<TCVGroupBoxControl>();
  copy->LoadFromXML(body);
  EXPECT_EQ(copy->Alignment(), kAlignCenter);
  EXPECT_EQ(copy->AlignmentType(), 1);
  EXPECT_TRUE(copy->WordWrap());
  EXPECT_EQ(copy->GetUnitRect(), symbol->GetUnitRect());
  // A file from before word wrap was stored reads it as off.
  copy->LoadFromXML("<ALIGNMENT>1</ALIGNMENT>");
  EXPECT_FALSE(copy->WordWrap());
  // The missing tag resets the type to 0; the 1 from the load before is not kept.
  EXPECT_EQ(copy->AlignmentType(), 0);
  EXPECT_THROW(copy->LoadFromXML("<ALIGNMENTTYPE>x</ALIGNMENTTYPE>"), EKORError);
  // The load that threw changed nothing, so the alignment read just before it still holds.
  EXPECT_EQ(copy->Alignment(), kAlignRight);
}

TEST(GroupBoxSymbol, ACaptionOfAlignmentTypeOneIsOneLineAtTheBottomEvenWithWordWrap) {
  TGroupBoxPanel fixture;
  fixture.box.SetName("Caption that would wrap into several lines");
  TCVGroupBoxControl* symbol = fixture.symbol;
  symbol->SetBounds(0, 0, 120, 200);
  symbol->SetWordWrap(true);
  const int line = UnitLineHeight(symbol->Font());

  QImage image = PaintPanel(fixture.panel, 120, 200);
  // One line of text cannot darken more rows than its own height, so a larger count proves a
  // second line.
  EXPECT_GT(RowsWithText(image, 0, 120, 0, 2 * line), line);  // wrapped at the top

  symbol->SetAlignmentType(1);
  image = PaintPanel(fixture.panel, 120, 200);
  // With no dark row above the last line, the caption cannot have wrapped, although word wrap is
  // still on. The single row just above that line is not checked.
  EXPECT_EQ(RowsWithText(image, 0, 120, 0, 200 - line - 1), 0);
  EXPECT_GT(RowsWithText(image, 0, 120, 200 - line, 200), 0);
}

TEST(StampSymbol, ListsTheChosenPropertiesAndSizesItselfAlways) {
  TKORStamp stamp(nullptr);
  TCVPanel panel;
  panel.SetDiagramName("Main");
  stamp.SetProjectName("Shop");
  stamp.SetAuthor("Ann");
  stamp.SetDbmsName("MariaDB");
  auto* symbol = panel.CreateObject<TCVStampControl>();
  EXPECT_EQ(symbol->XMLTag(), "STAMPC");
  EXPECT_EQ(symbol->CornerRadius(), 10);
  EXPECT_EQ(symbol->GetNaturalHeight(), 0);
  symbol->SetModelObject(&stamp);

  // No item: pen + 5 + pen + 3, whatever the autosize flag.
  symbol->SetAutoSize(false);
  symbol->Changed();
  EXPECT_EQ(symbol->Height(), 1 + 5 + 1 + 3);
  EXPECT_EQ(symbol->Width(), 2 + 6);

  // The diagram name comes from the panel that holds the symbol, the other values from the stamp.
  // A property without a value, such as Other, is still listed with nothing after the colon.
  stamp.Properties() = {"Project Name", "Author", "Target DBMS", "Diagram Name", "Other"};
  const QStringList lines{"Project Name: Shop", "Author: Ann", "Target DBMS: MariaDB", "Diagram Name: Main",
                          "Other: "};
  EXPECT_EQ(symbol->GetLines(), lines);
  symbol->Changed();
  // Each of the five lines takes its height plus a gap of 3. The width is that of the widest line,
  // which joining them with line feeds measures in one go, plus 8.
  EXPECT_EQ(symbol->Height(), 1 + 5 + 5 * (UnitLineHeight(symbol->Font()) + 3) + 1 + 3);
  EXPECT_EQ(symbol->Width(), UnitTextSize(symbol->Font(), lines.join('\n')).width() + 2 + 6);

  // The same stamp on another diagram names that one.
  TCVPanel other;
  other.SetDiagramName("Billing");
  auto* second = other.CreateObject<TCVStampControl>();
  second->SetModelObject(&stamp);
  EXPECT_EQ(second->GetLines()[3], "Diagram Name: Billing");
  EXPECT_EQ(symbol->GetLines()[3], "Diagram Name: Main");
}

}  // namespace

namespace {

// The four kinds side by side in a fixed font (DejaVu Sans, fonts-dejavu-core).
QImage PaintSymbolSheet(int notation) {
  TOtherSymbolObjects objects;
  TCVPanel panel;
  panel.SetShowGrid(false);
  panel.SetDiagramName("Main");
  TStoredFont font;
  font.name = "DejaVu Sans";
  font.size = 9;

  auto* group = panel.CreateObject<TCVGroupBoxControl>();
  group->SetModelObject(&objects.box);
  group->SetBounds(10, 10, 160, 120);
  auto* sub = panel.CreateObject<TCVSubCategoryControl>();
  sub->SetModelObject(&objects.subCategory);
  sub->SetBounds(30, 40, 30, 40);
  auto* text = panel.CreateObject<TCVTextAreaControl>();
  text->SetModelObject(&objects.area);
  // This 10 by 10 is only a starting size: text area and stamp size themselves to their content
  // from the top-left corner given.
  text->SetBounds(190, 10, 10, 10);
  auto* stampSymbol = panel.CreateObject<TCVStampControl>();
  stampSymbol->SetModelObject(&objects.stamp);
  stampSymbol->SetBounds(190, 70, 10, 10);
  for (TCVControl* control : panel.Controls()) {
    control->SetNotation(notation);
    control->SetFont(font);
  }
  const QImage image = PaintPanel(panel, 360, 150);
  panel.Release();
  return image;
}

// One kept picture serves both notations because the two sheets are first shown to match, with no
// pixel off by more than 40 in a colour channel. Against the kept picture 360 x 150 / 200 = 270
// pixels may differ.
TEST(SymbolScreenshots, PaintAsTheKeptPictureInBothNotations) {
  const QImage relational = PaintSymbolSheet(0);
  const QImage idef1x = PaintSymbolSheet(1);
  EXPECT_EQ(DifferingPixels(relational, idef1x), 0);  // no symbol here draws by notation

  ExpectLikeKeptPicture(relational, QStringLiteral("symbols.png"));
}

}  // namespace
