/*
 * Checks how connectors find their route between two controls and how they are dragged, hit,
 * painted, saved and decorated. Most tests place two controls on a panel, join them through
 * Connect and compare the points, where Changed is the call that works out the route anew.
 * Dragging takes two steps: HitSegment picks a segment and remembers it, then DragSegment moves
 * it. Routes are kept in units, while hits and drags come in pixels at the panel's zoom. The
 * relationship tests change a model object and call Changed to carry it over to symbols, text and
 * pen.
 */
#include "cvConnectors.h"

#include "cvSymbols.h"
#include "cvTestObjects.h"
#include "zRelationship.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The flag describes the segment that ends at this point, not the one that leaves it.
struct TPointCase {
  int x;
  int y;
  bool horizontal;
};

void ExpectRoute(const TCVConnector& connector, const std::vector<TPointCase>& expected) {
  const QList<TCVPoint>& points = connector.Points();
  // Guards the indexing below. A failure leaves this helper but not the calling test.
  ASSERT_EQ(points.size(), static_cast<qsizetype>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    EXPECT_EQ(points[static_cast<qsizetype>(i)].x, expected[i].x);
    EXPECT_EQ(points[static_cast<qsizetype>(i)].y, expected[i].y);
    // No segment ends at the first point, so its flag is not compared.
    if (i > 0) {
      EXPECT_EQ(points[static_cast<qsizetype>(i)].horizontal, expected[i].horizontal);
    }
  }
}

// Setting the ends comes first, as Changed computes the route from them.
TCVConnector* Connect(TCVPanel& panel, TCVControl* from, TCVControl* to) {
  auto* connector = panel.CreateObject<TCVConnector>();
  connector->SetEnds(from, to);
  connector->Changed();
  return connector;
}

// Each end leaves its control on the side facing the other one: the right and
// bottom edges themselves, one unit outside the left and top edges; a new
// route's middle segment lies halfway across the gap.
TEST(ConnectorRoutingTest, RoutesByHowTheControlsLie) {
  struct Case {
    const char* name;
    TRect from;  // left, top, width, height
    TRect to;
    std::vector<TPointCase> route;
  };
  const Case cases[] = {
      {"side by side: across, down, across",
       {0, 0, 100, 100},
       {300, 50, 100, 100},
       {{100, 50, false}, {200, 50, true}, {200, 100, false}, {299, 100, true}}},
      {"side by side, the child on the left",
       {300, 50, 100, 100},
       {0, 0, 100, 100},
       {{299, 100, false}, {200, 100, true}, {200, 50, false}, {100, 50, true}}},
      {"stacked: down, across, down",
       {0, 0, 100, 100},
       {50, 300, 100, 100},
       {{50, 100, false}, {50, 200, false}, {100, 200, true}, {100, 299, false}}},
      {"diagonal, the child above: up, across, up",
       {300, 300, 100, 100},
       {0, 0, 100, 100},
       {{350, 299, false}, {350, 200, false}, {50, 200, true}, {50, 100, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCVPanel panel;
    // The rectangles in the table hold width and height in their right and bottom fields, so these
    // are passed on as sizes.
    TCVControl* from = AddControl(panel, c.from.left, c.from.top, c.from.right, c.from.bottom);
    TCVControl* to = AddControl(panel, c.to.left, c.to.top, c.to.right, c.to.bottom);
    const TCVConnector* connector = Connect(panel, from, to);
    ExpectRoute(*connector, c.route);
  }
}

// A dragged middle segment stays where the user put it until an end segment
// becomes 10 units or shorter or it no longer lies between the ends.
TEST(ConnectorRoutingTest, KeepsTheMiddleSegmentUntilTheRouteIsTooShort) {
  TCVPanel panel;
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 300, 50);
  TCVConnector* connector = Connect(panel, from, to);

  // Segment 1 is the middle one, running down x 200 from y 50 to 100. The drag below moves the
  // segment this call has found.
  ASSERT_EQ(connector->HitSegment(200, 75), 1);
  connector->DragSegment(150, 75);
  // The ends are now 150 - 100 = 50 and 299 - 150 = 149 units long, both above the limit, so the
  // next Changed leaves the route alone.
  EXPECT_EQ(connector->Points()[1].x, 150);
  connector->Changed();
  EXPECT_EQ(connector->Points()[2].x, 150) << "a long enough route is kept";

  connector->HitSegment(150, 75);
  connector->DragSegment(110, 75);
  // The segment from x 100 to 110 is exactly 10 long, which already counts as too short. The
  // middle returns to half of 100 to 300.
  EXPECT_EQ(connector->Points()[1].x, 200) << "a first segment of 10 units sends the middle back";

  connector->HitSegment(200, 75);
  connector->DragSegment(260, 75);
  EXPECT_EQ(connector->Points()[1].x, 260);
  // The control's left edge moves to 250, so the middle at 260 no longer lies in the gap. The new
  // middle is (100 + 250) / 2 = 175.
  to->SetBounds(250, 50, 100, 100);
  connector->Changed();
  EXPECT_EQ(connector->Points()[1].x, 175) << "the middle outside the ends goes back between them";
  EXPECT_EQ(connector->Points()[3].x, 249);
}

// A self-reference loops out of the top, round the top-right corner 40 units
// out and into the middle of the right side, and keeps its shape.
TEST(ConnectorRoutingTest, LoopsASelfReferenceRoundTheTopRightCorner) {
  TCVPanel panel;
  TCVControl* control = AddControl(panel, 100, 100, 101, 60);
  TCVConnector* connector = Connect(panel, control, control);
  const std::vector<TPointCase> loop = {
      {150, 99, false}, {150, 60, false}, {241, 60, true}, {241, 130, false}, {201, 130, true}};
  ExpectRoute(*connector, loop);
  // A second pass must not shift the loop, as nothing about the control has changed.
  connector->Changed();
  ExpectRoute(*connector, loop);
  // The control itself reaches only to 201 on the right and to 100 at the top, so these values
  // come from the connector.
  EXPECT_EQ(panel.GetExtentRight(false, false), 241) << "the canvas's extent takes the loop in";
  EXPECT_EQ(panel.GetExtentTop(false), 60);
  EXPECT_EQ(QRect(QPoint(connector->GetMinX(), connector->GetMinY()), QPoint(connector->GetMaxX(), connector->GetMaxY())),
            QRect(QPoint(150, 60), QPoint(241, 130)));
}

// Dragging the first segment of an across-first route below its control
// slides the end down the control's side as far as its corner.
TEST(ConnectorRoutingTest, DraggingAnEndSegmentClampsItsAnchor) {
  TCVPanel panel;
  panel.SetZoom(200);
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 300, 50);
  TCVConnector* connector = Connect(panel, from, to);
  // At 200 % the pixel (300, 100) is the unit (150, 50), which lies on the first segment.
  ASSERT_EQ(connector->HitSegment(300, 100), 0);
  EXPECT_TRUE(connector->SegmentIsHorizontal(0));
  // Pixel 600 is unit 300, far below the control's bottom edge at 100. The anchor stops at its
  // maximum, and both points of the segment move to y 100 together, which keeps it level.
  connector->DragSegment(300, 600);
  EXPECT_EQ(connector->AnchorValue(TCVConnectorBase::FromY), TCVConnectorBase::kAnchorMax);
  EXPECT_EQ(connector->Points()[0].y, 100);
  EXPECT_EQ(connector->Points()[1].y, 100);

  connector->HitSegment(300, 200);
  connector->DragSegment(300, 60);
  // Pixel 60 is unit 30, and 30 of the control's 100 units of height are 3000 of 10000.
  EXPECT_EQ(connector->AnchorValue(TCVConnectorBase::FromY), 3000);
  EXPECT_EQ(connector->Points()[0].y, 30);
  // A miss returns -1 and also forgets the segment found before, so the drag that follows changes
  // nothing.
  EXPECT_EQ(connector->HitSegment(0, 0), -1);
  connector->DragSegment(0, 0);
  EXPECT_EQ(connector->Points()[0].y, 30) << "a press beside the line drags nothing";
}

TEST(ConnectorRoutingTest, StraightensOnlyControlsThatOverlap) {
  TCVPanel panel;
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 300, 300);
  TCVConnector* connector = Connect(panel, from, to);
  const QList<TCVPoint> before = connector->Points();
  // The controls cover 0 to 100 and 300 to 400 in both directions. They share no x or y range, so
  // no straight line can join them and the route stays as it was.
  connector->Straighten();
  ASSERT_EQ(connector->Points().size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    EXPECT_EQ(connector->Points()[i].x, before[i].x);
    EXPECT_EQ(connector->Points()[i].y, before[i].y);
  }
  EXPECT_EQ(connector->AnchorValue(TCVConnectorBase::FromX), TCVConnectorBase::kAnchorMiddle);

  to->SetBounds(300, 50, 100, 100);
  connector->Changed();
  // Selected before straightening, so the handles exist already and have to be moved along.
  panel.SelectControl(connector);
  connector->Straighten();
  // The controls now share y 50 to 100, whose middle is 75. That is 75 of 100 units down the first
  // side and 25 of 100 down the second, hence 7500 and 2500. The route keeps four points, and its
  // middle segment has no length.
  ExpectRoute(*connector, {{100, 75, false}, {200, 75, true}, {200, 75, false}, {299, 75, true}});
  EXPECT_EQ(connector->AnchorValue(TCVConnectorBase::FromY), 7500);
  EXPECT_EQ(connector->AnchorValue(TCVConnectorBase::ToY), 2500);
  const std::vector<TCVGrabHandle>& handles = panel.Selection().Handles(connector);
  ASSERT_EQ(handles.size(), 4u);
  // The handle begins 2 above its point: 75 - 2 = 73.
  EXPECT_EQ(handles[0].y, 73) << "the handles follow the straightened points";
}

// Moving an end through the selection re-routes; moving both ends together
// keeps the connector's shape.
TEST(ConnectorRoutingTest, FollowsItsEndsWhenTheyMove) {
  TCVPanel panel;
  // The expected points rest on moves of exactly 40 and 10 units, so the grid is turned off.
  panel.SetShowGrid(false);
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 300, 50);
  TCVConnector* connector = Connect(panel, from, to);
  panel.SelectControl(to);
  panel.Selection().MoveByUnits(0, 40);
  // The control's top goes from 50 to 90, and its middle to 90 + 50 = 140. The last segment
  // follows as a whole, so point 2 has the same y.
  EXPECT_EQ(connector->Points()[3].y, 140);
  EXPECT_EQ(connector->Points()[2].y, 140);

  // Adds to the selection instead of replacing it. Both ends now move together, and every point
  // shifts by 10.
  panel.Selection().Add(from);
  panel.Selection().MoveByUnits(10, 0);
  ExpectRoute(*connector, {{110, 50, false}, {210, 50, true}, {210, 140, false}, {309, 140, true}});
}

TEST(ConnectorHitTest, HitsTheBandsAndBoxesOnly) {
  TCVPanel panel;
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 300, 50);
  TCVConnector* connector = Connect(panel, from, to);
  EXPECT_TRUE(connector->HitTest(150, 50));
  // The reach is 7 + 2 = 9 at 100 %, so 8 beside the line at y 50 hits and 10 beside it, on the
  // next line, misses.
  EXPECT_TRUE(connector->HitTest(150, 58)) << "7 units and 2 pixels beside the line";
  EXPECT_FALSE(connector->HitTest(150, 60));
  EXPECT_FALSE(connector->HitTest(150, 90)) << "inside the box round the route, away from the line";
  EXPECT_EQ(panel.ObjectAt(250, 100), connector);
  panel.SetZoom(50);
  // At 50 % the route's first corner (200, 50) is drawn at (100, 25), and 2 pixels below it is a
  // hit. The next point is 15 pixels below the first segment and 25 beside the middle one.
  EXPECT_TRUE(connector->HitTest(100, 27));
  EXPECT_FALSE(connector->HitTest(75, 40));
}

TEST(ConnectorPaintTest, KeepsThePenWidthWhileSymbolsGrowWithTheZoom) {
  TTestControl* controls[2];
  TCVPanel panel;
  controls[0] = AddControl(panel, 0, 0);
  controls[1] = AddControl(panel, 300, 50);
  TCVConnector* connector = Connect(panel, controls[0], controls[1]);
  connector->SetToSymbols(TCVConnector::kBar);
  const auto paint = [&](int zoom) {
    QImage image(900, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    connector->Paint(painter, 0, 0, zoom);
    return image;
  };
  // Counts the dark pixels of one column between two heights. They need not be adjacent, so the
  // range has to leave out other parts of the drawing.
  const auto darkRun = [](const QImage& image, int x, int fromY, int toY) {
    int run = 0;
    for (int y = fromY; y < toY; ++y) run += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return run;
  };
  const QImage at100 = paint(100);
  const QImage at200 = paint(200);
  EXPECT_EQ(darkRun(at100, 150, 0, 100), 1);
  // Column 300 at 200 % is unit 150 again, the same place on the line, so the two counts can be
  // compared.
  EXPECT_EQ(darkRun(at200, 300, 0, 200), 1) << "the line is as thick at 200 %";
  // The bar crosses the line 15 units before the child's side (x 299).
  const int bar100 = darkRun(at100, 284, 80, 120);
  const int bar200 = darkRun(at200, 568, 160, 240);
  EXPECT_GE(bar100, 14);
  // The bar doubles in length with the zoom; 2 pixels are allowed for rounding.
  EXPECT_GE(bar200, 2 * bar100 - 2);

  // Through the panel, scrolled 100 pixels: only what is near the update
  // rectangle is painted.
  const auto paintScrolled = [&](const TRect& update) {
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scrolled by 100, column 50 shows unit 150, which is on the first segment at y 50.
    panel.PaintObjects(painter, update, 100, 0, 100, false, false, true);
    return image;
  };
  EXPECT_EQ(darkRun(paintScrolled(TRect{0, 0, 400, 200}), 50, 0, 90), 1);
  // This update rectangle begins at y 150, while the lowest segment lies at y 100. The connector
  // is skipped, and the line's column stays white although it belongs to the image.
  EXPECT_EQ(darkRun(paintScrolled(TRect{0, 150, 40, 200}), 50, 0, 90), 0);
}

TEST(ConnectorXmlTest, ReadsBackTheRouteItSaved) {
  TCVPanel panel;
  TCVControl* from = AddControl(panel, 0, 0);
  TCVControl* to = AddControl(panel, 50, 300);
  TCVConnector* connector = Connect(panel, from, to);
  connector->HitSegment(75, 200);
  // Moves the middle from its computed y 200 to 180. Only a route that is read, not computed
  // again, can show 180 in the copy.
  connector->DragSegment(75, 180);
  const QString body = connector->SaveToXML();

  auto* copy = panel.CreateObject<TCVConnector>();
  copy->SetEnds(from, to);
  copy->LoadFromXML(body);
  // Reading switches updates off for its duration. They must be on again afterwards, also when
  // reading fails, or the connector would stay frozen.
  EXPECT_TRUE(copy->UpdatesOn());
  ExpectRoute(*copy, {{50, 100, false}, {50, 180, false}, {100, 180, true}, {100, 299, false}});
  EXPECT_EQ(copy->HitSegment(75, 180), 1) << "the read route knows its orientations";
  EXPECT_EQ(copy->ToDirection(), TEndDirection::Top);

  auto* broken = panel.CreateObject<TCVConnector>();
  EXPECT_ANY_THROW(broken->LoadFromXML(QStringLiteral("<POINTS><POINT><X>a</X></POINT></POINTS>")));
  EXPECT_TRUE(broken->UpdatesOn());
  // The bad coordinate throws before any point is taken over.
  EXPECT_TRUE(broken->Points().isEmpty());
}

// ---------------------------------------------------------------- relationship connectors

class RelationshipConnectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    from = AddControl(panel, 0, 0);
    to = AddControl(panel, 300, 50);
    connector = panel.CreateObject<TCVRelationshipConnector>();
    connector->SetEnds(from, to);
    // Linking the model does not by itself settle symbols and captions; the tests set the
    // relationship's values and then call Changed.
    connector->SetModelObject(&relationship);
  }

  // Declared first, so it outlives the symbols linked to it.
  TKORRelationship relationship{nullptr};
  TCVPanel panel;
  TCVControl* from = nullptr;
  TCVControl* to = nullptr;
  TCVRelationshipConnector* connector = nullptr;
};

TEST_F(RelationshipConnectorTest, DrawsTheEndSymbolsOfTheNotation) {
  using C = TCVConnector;
  struct Case {
    int notation;
    TKORCardinality cardinality;
    bool mandatoryParent;
    TKORRelationshipKind kind;
    int fromSymbols;
    int toSymbols;
    const char* text;
  };
  const auto id = TKORRelationshipKind::Identifying;
  const auto nonId = TKORRelationshipKind::NonIdentifying;
  const Case cases[] = {
      {0, TKORCardinality::ZeroOrMore, false, id, C::kOpenCircle, C::kCrowsFoot | C::kOpenCircle, ""},
      {0, TKORCardinality::OneOrMore, true, id, C::kBar, C::kCrowsFoot | C::kBar, ""},
      {0, TKORCardinality::ZeroOrOne, false, nonId, C::kOpenCircle, C::kOpenCircle, ""},
      {0, TKORCardinality::ExactlyOne, true, nonId, C::kBar, C::kBar, ""},
      {0, TKORCardinality::ManyToMany, false, id, C::kOpenCircle, 0, ""},
      {1, TKORCardinality::ZeroOrMore, false, id, 0, C::kFilledCircle, ""},
      {1, TKORCardinality::OneOrMore, false, nonId, C::kDiamond, C::kFilledCircle, "P"},
      {1, TKORCardinality::ZeroOrOne, true, nonId, 0, C::kFilledCircle, "Z"},
      {1, TKORCardinality::ExactlyOne, false, id, 0, C::kFilledCircle, "1"},
      {1, TKORCardinality::ManyToMany, false, nonId, C::kDiamond, 0, ""},
  };
  // All rows run through the same connector, so each Changed has to clear what the previous row
  // left, for example the text "1" before the many-to-many row.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "notation " << c.notation << ", cardinality " << int(c.cardinality));
    connector->SetNotation(c.notation);
    relationship.SetCardinality(c.cardinality);
    relationship.SetMandatoryParent(c.mandatoryParent);
    relationship.SetRelationshipType(c.kind);
    connector->Changed();
    EXPECT_EQ(connector->FromSymbols(), c.fromSymbols);
    EXPECT_EQ(connector->ToSymbols(), c.toSymbols);
    EXPECT_EQ(connector->CardinalityText(), QString::fromLatin1(c.text));
    EXPECT_EQ(connector->Pen().style, c.kind == nonId ? TPenStyle::Dash : TPenStyle::Solid);
  }
  EXPECT_EQ(connector->FromDirection(), TEndDirection::Right);
  EXPECT_EQ(connector->ToDirection(), TEndDirection::Left);
}

TEST_F(RelationshipConnectorTest, ASubcategoryRelationshipKeepsItsEndSymbols) {
  relationship.SetCardinality(TKORCardinality::OneOrMore);
  relationship.SetMandatoryParent(true);
  // Gives the connector a first set of symbols while the relationship is still an ordinary one.
  // These are what must survive.
  connector->Changed();
  relationship.SetRelationshipType(TKORRelationshipKind::SubCategory);
  relationship.SetCardinality(TKORCardinality::ZeroOrOne);
  connector->SetNotation(1);
  // For an ordinary relationship these settings would give a filled circle and the text "Z". As a
  // subcategory it keeps its bar and crow's foot, and the text is empty.
  connector->Changed();
  EXPECT_EQ(connector->FromSymbols(), TCVConnector::kBar);
  EXPECT_EQ(connector->ToSymbols(), TCVConnector::kCrowsFoot | TCVConnector::kBar);
  EXPECT_EQ(connector->CardinalityText(), QString());
  EXPECT_EQ(connector->Pen().style, TPenStyle::Solid);
}

TEST_F(RelationshipConnectorTest, CaptionsFollowTheStyle) {
  relationship.SetUseTemplate(false);
  relationship.SetName(QStringLiteral("owns"));
  relationship.SetParentPhrase(QStringLiteral("has"));
  relationship.SetChildPhrase(QStringLiteral("belongs to"));
  connector->SetCaptionStyle(1);
  connector->Changed();
  // Style 1 puts the parent's phrase first and the child's second and leaves the middle empty.
  // Style 2 below shows the name in the middle instead.
  EXPECT_EQ(connector->FirstCaption(), QStringLiteral("has"));
  EXPECT_EQ(connector->SecondCaption(), QStringLiteral("belongs to"));
  EXPECT_EQ(connector->MiddleCaption(), QString());
  // Centred on the first segment (100..200 at y 50), on top of the line.
  const TRect box = connector->FirstCaptionBox();
  // The box ends 2 units below the line at y 50. Its centre may be off by 1, as an odd width
  // cannot be halved exactly.
  EXPECT_EQ(box.bottom, 52);
  EXPECT_NEAR((box.left + box.right) / 2, 150, 1);
  EXPECT_EQ(panel.ObjectAt(150, box.top + 1), connector) << "the caption hits its connector";

  connector->SetCaptionStyle(2);
  connector->Changed();
  // The phrase from style 1 must be gone, so Changed has to empty the captions the new style does
  // not use.
  EXPECT_EQ(connector->FirstCaption(), QString());
  EXPECT_EQ(connector->MiddleCaption(), QStringLiteral("owns"));
  EXPECT_EQ(connector->XMLTag(), QStringLiteral("RELC"));
}

TEST(SubCategoryConnectorTest, IsAPlainSolidLine) {
  TCVPanel panel;
  TCVSubCategoryControl* subCategory = panel.CreateObject<TCVSubCategoryControl>();
  subCategory->SetBounds(300, 50, TCVSubCategoryControl::kWidth, TCVSubCategoryControl::kHeight);
  TCVControl* entity = AddControl(panel, 0, 0);
  auto* connector = panel.CreateObject<TCVSubCategoryConnector>();
  connector->SetEnds(entity, subCategory);
  connector->Changed();
  EXPECT_EQ(connector->XMLTag(), QStringLiteral("SUBCATEGORYCONNECTOR"));
  EXPECT_EQ(connector->Pen().style, TPenStyle::Solid);
  EXPECT_EQ(connector->Pen().color, clBlack);
  // Joining both values with "or" gives 0 only if neither end has a symbol.
  EXPECT_EQ(connector->FromSymbols() | connector->ToSymbols(), 0);
  // Four points mean an ordinary route of three segments, so this connector is routed like the
  // others although one end is a subcategory symbol.
  EXPECT_EQ(connector->Points().size(), 4);
}

}  // namespace
