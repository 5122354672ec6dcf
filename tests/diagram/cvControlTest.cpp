/*
 * Exercises TCVControl through TTestControl objects placed on a TCVPanel: reading and writing the
 * XML body, moving, painting, hit testing, and the links to connectors and to a model object. Each
 * test builds its own panel, so no state passes from one test to the next. The panel supplies what
 * the results depend on, such as the diagram's size, the zoom, the grid and the selection.
 * Geometry is given in units, and a pixel is units times zoom divided by 100.
 */
#include "cvTestObjects.h"
#include "zExceptions.h"
#include "zTextArea.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QString Body(const QString& elements) { return elements; }

TEST(CanvasControl, ReadsTheCommonBodyWithItsDefaultsAndKeepsTheControlInsideTheDiagram) {
  TCVPanel panel;
  TTestControl* control = panel.CreateObject<TTestControl>();
  // No L and T: 100, 100.
  control->LoadFromXML(Body("<W>120</W><H>60</H>"));
  EXPECT_EQ(control->GetUnitRect(), (TRect{100, 100, 220, 160}));

  struct Case {
    const char* name;
    QString body;
    TRect rect;
  };
  // The expected positions follow from a diagram of 9900 by 9000 units. In the first case 9800 +
  // 200 passes the right edge, so Left becomes 9900 - 200 = 9700 and Top becomes 9000 - 50 = 8950.
  // With the width of 12000 the same sum would be negative, and 0 wins over it.
  const Case cases[] = {
      {"past the right edge moves left", "<W>200</W><H>50</H><L>9800</L><T>8990</T>", TRect{9700, 8950, 9900, 9000}},
      {"wider than the diagram stays at 0", "<W>12000</W><H>50</H><L>30</L><T>-40</T>", TRect{0, 0, 12000, 50}},
      {"negative moves to 0", "<W>10</W><H>10</H><L>-5</L><T>-7</T>", TRect{0, 0, 10, 10}},
      {"the first occurrence wins, in any order", "<T>5</T><L>7</L><W>10</W><H>20</H><L>99</L>",
       TRect{7, 5, 17, 25}},
      {"huge values are limited", "<W>2147483647</W><H>10</H><L>2147483647</L><T>0</T>",
       TRect{0, 0, TCVControl::kMaxExtent, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control->LoadFromXML(c.body);
    EXPECT_EQ(control->GetUnitRect(), c.rect);
  }
}

TEST(CanvasControl, TransparentAndAutosizeAreTrueOnlyForOne) {
  TCVPanel panel;
  TTestControl* control = panel.CreateObject<TTestControl>();
  control->LoadFromXML("<TR>true</TR><AS>yes</AS>");
  EXPECT_FALSE(control->GetTransparent());
  EXPECT_FALSE(control->AutoSize());
  control->LoadFromXML("<TR>1</TR><AS>1</AS>");
  EXPECT_TRUE(control->GetTransparent());
  EXPECT_TRUE(control->AutoSize());
  // Autosize takes both resize permissions away.
  EXPECT_FALSE(control->CanResizeWidth());
  EXPECT_FALSE(control->CanResizeHeight());
}

TEST(CanvasControl, ANumberThatIsNoIntegerFailsTheReadAndChangesNothing) {
  TCVPanel panel;
  TTestControl* control = AddControl(panel, 40, 50, 60, 70);
  // Each body also carries a brush. Were the readable elements applied before the bad number was
  // noticed, the rectangle or the clSilver checked below would differ.
  for (const char* body : {"<W>12.5</W><L>1</L>", "<H>x</H>", "<L></L>", "<T>1e3</T>"}) {
    SCOPED_TRACE(body);
    try {
      control->LoadFromXML(QString::fromLatin1(body) + "<BRUSH>0,$000000FF</BRUSH>");
      ADD_FAILURE() << "no error";
    } catch (const EKORError& error) {
      EXPECT_TRUE(error.Message().endsWith("' is not a valid integer value.")) << error.what();
    }
    EXPECT_EQ(control->GetUnitRect(), (TRect{40, 50, 100, 120}));
    EXPECT_EQ(control->Brush().color, clSilver);
  }
}

TEST(CanvasControl, WritesItsBodyAndReadsItBack) {
  TCVPanel panel;
  panel.SetDiagramID(7);
  TTestControl* control = AddControl(panel, 300, 400, 150, 90);
  control->SetBrush(TStoredBrush{TBrushStyle::Solid, clAqua});
  control->SetPen(TStoredPen{TPenStyle::Dash, 1, TPenMode::Copy, clRed});
  TStoredFont font;
  // The ampersand and the angle brackets have to be escaped on writing, or the copy below would
  // read a broken FONT element.
  font.name = "Times & <Roman>";
  font.bold = true;
  control->SetFont(font);
  control->SetTransparent(true);
  control->SetXMLTag("TEXTC");
  const QString element = control->GetXMLElement();
  EXPECT_TRUE(element.startsWith("\r\n<TEXTC>\r\n<ID>-1</ID>\r\n<DIAGRAMID>7</DIAGRAMID>\r\n<W>150</W>")) << element.toStdString();
  EXPECT_TRUE(element.contains("<FONT>Times &amp; &lt;Roman&gt;")) << element.toStdString();

  TTestControl* copy = panel.CreateObject<TTestControl>();
  copy->LoadFromXML(control->SaveToXML());
  EXPECT_EQ(copy->GetUnitRect(), control->GetUnitRect());
  EXPECT_EQ(copy->Brush(), control->Brush());
  EXPECT_EQ(copy->Pen(), control->Pen());
  EXPECT_EQ(copy->Font(), control->Font());
  EXPECT_TRUE(copy->GetTransparent());
}

TEST(CanvasControl, MovingByNothingNeitherInvalidatesNorSnaps) {
  TCVPanel panel;
  TRecordingHost host;
  panel.SetHost(&host);
  TTestControl* control = AddControl(panel, 13, 21);
  host.invalidated.clear();
  control->MoveBy(0, 0);
  EXPECT_TRUE(host.invalidated.empty());
  EXPECT_EQ(control->Left(), 13);
  // Any other offset snaps both down to the grid of 8.
  control->MoveBy(1, 0);
  // Left is 13 + 1 = 14, which snaps to 8; Top was not moved, yet its 21 snaps to 16.
  EXPECT_EQ(control->Left(), 8);
  EXPECT_EQ(control->Top(), 16);
  EXPECT_FALSE(host.invalidated.empty());
  // Without snapping the offset is converted to units at the zoom.
  panel.SetSnapToGrid(false);
  panel.SetZoom(50);
  // At zoom 50 one pixel is two units: 8 + 10 = 18 and 16 - 6 = 10.
  control->MoveBy(5, -3);
  EXPECT_EQ(control->Left(), 18);
  EXPECT_EQ(control->Top(), 10);
  // Kept inside the diagram; one wider than the diagram keeps Left at 0.
  control->MoveBy(-100, 20000);
  EXPECT_EQ(QPoint(control->Left(), control->Top()), QPoint(0, 9000 - 100));
  TTestControl* wide = AddControl(panel, 10, 10, 12000, 50);
  wide->MoveBy(40, 0);
  EXPECT_EQ(wide->Left(), 0);
  // The host is declared after the panel and so is destroyed first; detaching it keeps the panel
  // from ending its life with a pointer to it.
  panel.SetHost(nullptr);
}

TEST(CanvasControl, PaintsItsShadowFourUnitsDownAndRight) {
  TCVPanel panel;
  TTestControl* control = AddControl(panel, 10, 10, 20, 20);
  control->SetPen(TStoredPen{TPenStyle::Clear, 0, TPenMode::Copy, clBlack});
  const QColor face = ToQColor(clSilver);
  const QColor background = ToQColor(clWhite);
  auto paint = [&](int zoom, int notation) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setBrush(background);
    control->SetNotation(notation);
    // The shadow is painted first, so that the symbol covers it where the two overlap and only the
    // strip on the right and below shows.
    control->PaintShadow(painter, 0, 0, zoom);
    control->Paint(painter, 0, 0, zoom);
    return image;
  };
  // At zoom 200 the symbol covers 20..59 and its shadow 28..67.
  const QImage zoomed = paint(200, 0);
  EXPECT_EQ(zoomed.pixelColor(59, 59), face);
  EXPECT_EQ(zoomed.pixelColor(60, 60), background.darker(150));
  EXPECT_EQ(zoomed.pixelColor(67, 67), background.darker(150));
  EXPECT_EQ(zoomed.pixelColor(68, 68), background);
  // This pixel lies below the symbol but one column left of the shadow, which starts at 20 + 4 * 2
  // = 28.
  EXPECT_EQ(zoomed.pixelColor(27, 61), background);
  // IDEF1X has no shadows.
  EXPECT_EQ(paint(200, 1).pixelColor(62, 62), background);
  // At zoom 5 the symbol is 1 pixel wide: nothing at all.
  const QImage tiny = paint(5, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) ASSERT_EQ(tiny.pixelColor(x, y), background) << x << "," << y;
}

TEST(CanvasControl, TellsItsCornerPagesAndHitsItsEdges) {
  TCVPanel panel;
  // Spans 850 to 950 across and 950 to 1050 down, so each corner falls on another page of 900 by
  // 1000. The cells are listed as column and row, clockwise from the top left.
  TTestControl* control = AddControl(panel, 850, 950, 100, 100);
  TPageCells cells;
  control->GetCornerPages(cells, 900, 1000);
  EXPECT_EQ(cells, (TPageCells{"0,0", "1,0", "1,1", "0,1"}));
  panel.SetZoom(50);
  // Halved by the zoom, the edges lie at 425 and 475 across and at 475 and 525 down. Points on an
  // edge count as inside; 476 is one past it.
  EXPECT_TRUE(control->ContainsPoint(425, 475));
  EXPECT_TRUE(control->ContainsPoint(475, 525));
  EXPECT_FALSE(control->ContainsPoint(476, 500));
}

TEST(CanvasControl, DeletingTakesItOutOfTheModelTheSelectionAndItsConnectors) {
  TCVPanel panel;
  TTestControl* a = AddControl(panel, 0, 0);
  TTestControl* b = AddControl(panel, 300, 0);
  TTestControl* c = AddControl(panel, 600, 0);
  AddConnector(panel, a, b, {{100, 50}, {300, 50}});
  TTestConnector* kept = AddConnector(panel, b, c, {{400, 50}, {600, 50}});
  // A loop hangs on the same control at both ends; deleting that control must remove it and leave
  // no entry behind.
  AddConnector(panel, a, a, {{50, 0}, {50, -20}});
  panel.Selection().Add(a);
  a->Delete();
  EXPECT_EQ(panel.Controls(), (QList<TCVControl*>{b, c}));
  EXPECT_EQ(panel.Connectors(), (QList<TCVConnectorBase*>{kept}));
  EXPECT_EQ(panel.Selection().Count(), 0);
  EXPECT_EQ(b->AttachedConnectors(), (QList<TCVConnectorBase*>{kept}));
  EXPECT_EQ(panel.ObjectAt(50, 50), nullptr);
  EXPECT_EQ(panel.ObjectAt(350, 50), b);
}

}  // namespace

namespace {

TEST(CanvasControl, ListsItselfWithItsModelObjectUntilItGoes) {
  TKORTextArea area(nullptr);
  area.SetID(42);
  TCVPanel panel;
  TTestControl* control = AddControl(panel, 0, 0);
  EXPECT_EQ(control->GetObjectID(), -1);
  control->SetModelObject(&area);
  EXPECT_EQ(control->GetObjectID(), 42);
  EXPECT_EQ(panel.FindByObjectID(42), control);
  EXPECT_EQ(area.Controls(), TKORControlList{control});
  EXPECT_TRUE(control->SaveToXML().startsWith("\r\n<ID>42</ID>"));
  // Release has to break the link on both sides: the text area lists no control any more, and the
  // panel no longer finds the ID.
  panel.Release();
  EXPECT_TRUE(area.Controls().isEmpty());
  EXPECT_FALSE(panel.HasObject(42));
}

}  // namespace
