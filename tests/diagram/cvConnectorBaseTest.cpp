/*
 * Checks how a connector writes its anchors, pen and points as XML and how it reads them back. The
 * first test sends one connector's text through a second one and compares the two; the second
 * feeds in missing, damaged and cut-off values and checks which are replaced, which are limited
 * and which raise an error.
 */
#include "cvTestObjects.h"
#include "zExceptions.h"

#include <gtest/gtest.h>

namespace {

// Reduces the points to plain coordinates for comparing; the end flags are dropped and need their
// own checks.
QList<QPoint> PointsOf(const TCVConnectorBase* connector) {
  QList<QPoint> points;
  for (const TCVPoint& point : connector->Points()) points.append(QPoint(point.x, point.y));
  return points;
}

TEST(CanvasConnector, WritesItsBodyAndReadsItBack) {
  TCVPanel panel;
  panel.SetDiagramID(3);
  TTestControl* a = AddControl(panel, 0, 0);
  TTestControl* b = AddControl(panel, 300, 200);
  TTestConnector* line = AddConnector(panel, a, b, {{100, 50}, {200, 50}, {200, 250}, {300, 250}});
  line->SetAnchorValue(TCVConnectorBase::ToY, 2500);
  line->SetPen(TStoredPen{TPenStyle::Dot, 1, TPenMode::Copy, clNavy});
  const QString body = line->SaveToXML();
  EXPECT_TRUE(body.startsWith("\r\n<ID>-1</ID>\r\n<DIAGRAMID>3</DIAGRAMID>\r\n<FONT>")) << body.toStdString();
  EXPECT_TRUE(body.contains("<TORELATIVEX>5000</TORELATIVEX>\r\n<TORELATIVEY>2500</TORELATIVEY>\r\n<POINTS>\r\n"
                            "<POINT>\r\n<X>100</X>\r\n<Y>50</Y>\r\n</POINT>"))
      << body.toStdString();

  TTestConnector* copy = AddConnector(panel, a, b, {});
  copy->LoadFromXML(body);
  EXPECT_EQ(PointsOf(copy), PointsOf(line));
  // The end flags are set from the position in the list: the first and last points have them, the
  // one checked in between does not.
  EXPECT_TRUE(copy->Points().first().endPoint);
  EXPECT_FALSE(copy->Points()[1].endPoint);
  EXPECT_TRUE(copy->Points().last().endPoint);
  EXPECT_EQ(copy->AnchorValue(TCVConnectorBase::ToY), 2500);
  EXPECT_EQ(copy->Pen(), line->Pen());
  // The index finds it where its points now are.
  EXPECT_EQ(panel.ConnectorAt(200, 150), copy);
}

TEST(CanvasConnector, ReadsMissingAndDamagedValuesByItsRules) {
  TCVPanel panel;
  TTestConnector* line = AddConnector(panel, nullptr, nullptr, {{7, 7}, {9, 9}});
  line->LoadFromXML("<FROMRELATIVEX>x</FROMRELATIVEX><TORELATIVEX>99999</TORELATIVEX><TORELATIVEY>-4</TORELATIVEY>"
                    "<POINTS><POINT><Y>30</Y></POINT><POINT><X>40</X><Y>50</Y></POINT></POINTS>");
  // An unreadable anchor becomes 0 and a missing one the middle, 5000. Numbers out of range are
  // limited: 99999 to 10000 and -4 to 0.
  EXPECT_EQ(line->AnchorValue(TCVConnectorBase::FromX), 0);
  EXPECT_EQ(line->AnchorValue(TCVConnectorBase::FromY), 5000);
  EXPECT_EQ(line->AnchorValue(TCVConnectorBase::ToX), 10000);
  EXPECT_EQ(line->AnchorValue(TCVConnectorBase::ToY), 0);
  // The first point has no X and gets 1. The two old points are replaced, not added to.
  EXPECT_EQ(PointsOf(line), (QList<QPoint>{{1, 30}, {40, 50}}));

  try {
    line->LoadFromXML("<POINTS><POINT><X>5</X><Y>6</Y></POINT><POINT><X>1.5</X></POINT></POINTS>");
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), "'1.5' is not a valid integer value.");
  }
  // The first point of the failed text was readable, yet nothing of it is kept: the points are
  // exchanged only after the whole list has been read.
  EXPECT_EQ(PointsOf(line), (QList<QPoint>{{1, 30}, {40, 50}}));
  // An unclosed point ends the list.
  line->LoadFromXML("<POINTS><POINT><X>5</X><Y>6</Y></POINT><POINT><X>8</X></POINTS>");
  EXPECT_EQ(PointsOf(line), (QList<QPoint>{{5, 6}}));
}

}  // namespace
