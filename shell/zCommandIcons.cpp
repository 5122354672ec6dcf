/*
 * Draws the tool buttons' images and the program's icon with QPainter calls. One table maps a
 * button's object name to a paint function; CommandIcon looks the name up there and passes the
 * function to RenderIcon, while CommandIconNames lists the keys of the same table, so the two
 * cannot disagree. The paint functions share a few basic shapes, which set their own pen and brush
 * and leave them changed. Code that draws after such a shape has to set what it needs itself.
 */
#include "zCommandIcons.h"

#include "zDrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

// Every image is drawn on a 16 x 16 grid and rendered at the sizes tool bars
// and menus ask for, so it stays sharp on a screen of twice the density.
using TPaint = std::function<void(QPainter&)>;

// A change here recolours each image that uses the name; shades written in place, such as the
// printer's grey, stay as they are.
const QColor kInk(0x33, 0x3a, 0x44);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kLightBlue(0xcf, 0xe1, 0xf5);
const QColor kGreen(0x2e, 0x8b, 0x3e);
const QColor kRed(0xc8, 0x32, 0x2b);
const QColor kYellow(0xf2, 0xc1, 0x4e);
const QColor kDarkYellow(0xb8, 0x86, 0x1c);

// The width is in grid units and grows with the painter's scale. A line of width 1 covers half a
// unit on either side, which is why many coordinates end in .5: a frame from 0.5 to 15.5 fills the
// grid from 0 to 16 exactly, and one from 0 to 16 would be cut at the edges.
QPen Ink(const QColor& color = kInk, qreal width = 1.0, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(color, width, style, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, const QRectF& r) {
  // The outline leaves out the top right corner, and the polyline at the end adds the fold. For
  // QRectF(2.5, 1.5, 10, 13) the cut runs from (9.5, 1.5) to (12.5, 4.5) and the fold's inner
  // corner is (9.5, 4.5).
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 3, r.top());
  path.lineTo(r.right(), r.top() + 3);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawPolyline(QPolygonF({{r.right() - 3, r.top()}, {r.right() - 3, r.top() + 3}, {r.right(), r.top() + 3}}));
}

// An entity symbol: a title band over the attribute area.
void Entity(QPainter& p, const QRectF& r) {
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawRect(r);
  // The band is painted over the top 3 units of the box, so the rectangle must be higher than
  // that; the lowest one used here is 5.
  p.setBrush(kLightBlue);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
}

void Magnifier(QPainter& p) {
  p.setPen(Ink(kInk, 2));
  // The handle comes first so that the filled lens covers its inner end. The zoom images centre
  // their plus and minus on the lens at (6.5, 6.5).
  p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  p.setPen(Ink(kInk, 1.2));
  p.setBrush(QColor(0xe8, 0xf1, 0xfb));
  p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
}

// A relationship line from a parent entity to a child entity, ending in the
// child's dot; `dashed` for a non-identifying one, `dotAtParent` for many to many.
void RelationshipTool(QPainter& p, bool dashed, bool dotAtParent) {
  Entity(p, QRectF(0.5, 0.5, 6, 5));
  Entity(p, QRectF(9.5, 10.5, 6, 5));
  p.setPen(Ink(kBlue, 1.2, dashed ? Qt::DashLine : Qt::SolidLine));
  p.drawLine(QPointF(4, 6), QPointF(12, 10));
  // Without a pen the dots stay plain discs; otherwise the dashed pen would outline them too. They
  // are drawn last because they overlap the entities' edges: the child's dot reaches down to 11.1,
  // past the edge at 10.5.
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(12, 9.5), 1.6, 1.6);
  if (dotAtParent) p.drawEllipse(QPointF(4, 6.5), 1.6, 1.6);
}

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. The names are compared exactly, including case, and of two entries with the same name
// only one would be kept.
const std::map<QString, TPaint>& Painters() {
  static const std::map<QString, TPaint> painters = {
      // ---- Standard
      {QStringLiteral("sbNewProject"),
       [](QPainter& p) {
         Page(p, QRectF(2.5, 1.5, 10, 13));
         p.setPen(Ink(kDarkYellow, 1.4));
         p.drawLine(QPointF(12.5, 9), QPointF(12.5, 15));
         p.drawLine(QPointF(9.5, 12), QPointF(15.5, 12));
       }},
      {QStringLiteral("sbOpen"),
       [](QPainter& p) {
         p.setPen(Ink(kDarkYellow));
         p.setBrush(kDarkYellow);
         // The dark back goes first and the lighter front over it. Both share the bottom corners,
         // and the front's top edge is shifted to the right, which makes the folder look open.
         p.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7, 5}, {13.5, 5}, {13.5, 13.5}, {0.5, 13.5}}));
         p.setBrush(kYellow);
         p.drawPolygon(QPolygonF({{3, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {0.5, 13.5}}));
       }},
      {QStringLiteral("sbSave"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
         p.setBrush(kPaper);
         p.drawRect(QRectF(4, 1.5, 8, 5));
         p.setBrush(kLightBlue);
         p.drawRect(QRectF(4, 9, 8, 5.5));
       }},
      {QStringLiteral("sbPrint"),
       [](QPainter& p) {
         Page(p, QRectF(4.5, 0.5, 7, 6));
         p.setPen(Ink());
         p.setBrush(QColor(0x9a, 0xa3, 0xad));
         p.drawRoundedRect(QRectF(0.5, 6.5, 15, 6), 1.5, 1.5);
         // The printed sheet comes after the body because it starts at 10.5, above the body's
         // lower edge at 12.5, and must cover it.
         p.setBrush(kPaper);
         p.drawRect(QRectF(4.5, 10.5, 7, 5));
         p.setPen(Ink(kGreen, 1.2));
         p.drawPoint(QPointF(13, 8.5));
       }},
      {QStringLiteral("sbExportAsImage"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kLightBlue);
         p.drawRect(QRectF(0.5, 2.5, 15, 11));
         p.setPen(Qt::NoPen);
         p.setBrush(kYellow);
         p.drawEllipse(QPointF(11.5, 5.5), 1.8, 1.8);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({{1, 13}, {5.5, 6.5}, {9, 11}, {11, 9}, {15, 13}}));
       }},
      // ---- Drawing tools
      {QStringLiteral("sbToolPointer"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kPaper);
         p.drawPolygon(QPolygonF({{4, 1}, {4, 13}, {7, 10.5}, {9.5, 15}, {11.5, 14}, {9, 9.5}, {12.5, 9.5}}));
       }},
      {QStringLiteral("sbToolHand"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(QColor(0xf6, 0xd9, 0xb8));
         QPainterPath hand;
         hand.addRoundedRect(QRectF(3.5, 6.5, 9, 8.5), 2.5, 2.5);
         // The first finger starts lower, at 4 instead of 1.5. All four reach below the palm's top
         // at 6.5, and simplified() merges the overlapping shapes; without it their inner outlines
         // would show and the path's odd-even fill would leave holes where they overlap.
         for (const qreal x : {4.0, 6.5, 9.0, 11.5}) hand.addRoundedRect(QRectF(x - 0.5, x == 4.0 ? 4 : 1.5, 2.2, 7), 1.1, 1.1);
         p.drawPath(hand.simplified());
       }},
      {QStringLiteral("sbToolEntity"),
       [](QPainter& p) {
         Entity(p, QRectF(1.5, 2.5, 13, 11));
         p.setPen(Ink(kInk, 0.8));
         p.drawLine(QPointF(3.5, 8), QPointF(10.5, 8));
         p.drawLine(QPointF(3.5, 10.5), QPointF(8.5, 10.5));
       }},
      {QStringLiteral("sbToolIdentifyingRelationship"), [](QPainter& p) { RelationshipTool(p, false, false); }},
      {QStringLiteral("sbToolNonIdentifyingRelationship"), [](QPainter& p) { RelationshipTool(p, true, false); }},
      {QStringLiteral("sbToolManyToManyRelationship"), [](QPainter& p) { RelationshipTool(p, false, true); }},
      {QStringLiteral("sbToolSubcategory"),
       [](QPainter& p) {
         p.setPen(Ink(kBlue, 1.2));
         p.setBrush(Qt::NoBrush);
         p.drawLine(QPointF(8, 0.5), QPointF(8, 4.5));
         p.drawEllipse(QPointF(8, 7), 2.5, 2.5);
         p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
         p.drawLine(QPointF(4.5, 12.5), QPointF(11.5, 12.5));
         p.drawLine(QPointF(6, 12.5), QPointF(3, 15.5));
         p.drawLine(QPointF(10, 12.5), QPointF(13, 15.5));
       }},
      {QStringLiteral("sbToolTextArea"),
       [](QPainter& p) {
         p.setPen(Ink(kInk, 1, Qt::DotLine));
         p.setBrush(kPaper);
         p.drawRect(QRectF(0.5, 1.5, 15, 13));
         p.setPen(Ink(kInk, 1.6));
         p.drawPolyline(QPolygonF({{4, 12}, {8, 3.5}, {12, 12}}));
         p.drawLine(QPointF(5.5, 9), QPointF(10.5, 9));
       }},
      {QStringLiteral("sbGroupbox"),
       [](QPainter& p) {
         p.setPen(Ink(kInk, 1, Qt::DashLine));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(0.5, 4.5, 15, 11));
         p.setPen(Ink());
         p.setBrush(kLightBlue);
         // The filled title box spans 1.5 to 6.5 and hides the part of the dashed frame's top
         // edge, at 4.5, that runs behind it.
         p.drawRect(QRectF(2.5, 1.5, 8, 5));
       }},
      // ---- Edit
      {QStringLiteral("sbCopy"),
       [](QPainter& p) {
         Page(p, QRectF(1.5, 0.5, 8, 10));
         Page(p, QRectF(6.5, 5.5, 8, 10));
       }},
      {QStringLiteral("sbPaste"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(QColor(0xc9, 0x9a, 0x5b));
         p.drawRoundedRect(QRectF(1.5, 2.5, 10, 13), 1, 1);
         p.setBrush(QColor(0x9a, 0xa3, 0xad));
         p.drawRect(QRectF(4, 1, 5, 3));
         Page(p, QRectF(7.5, 6.5, 8, 9));
       }},
      {QStringLiteral("sbDelete"),
       [](QPainter& p) {
         p.setPen(Ink(kRed, 2.4));
         p.drawLine(QPointF(3, 3), QPointF(13, 13));
         p.drawLine(QPointF(13, 3), QPointF(3, 13));
       }},
      {QStringLiteral("sbAlign"),
       [](QPainter& p) {
         p.setPen(Ink(kInk, 1.2));
         p.drawLine(QPointF(1.5, 0.5), QPointF(1.5, 15.5));
         p.setPen(Ink(kBlue));
         p.setBrush(kLightBlue);
         p.drawRect(QRectF(3.5, 2.5, 11, 4));
         p.drawRect(QRectF(3.5, 9.5, 7, 4));
       }},
      {QStringLiteral("sbSearch"), [](QPainter& p) { Magnifier(p); }},
      // ---- View
      {QStringLiteral("sbZoomIn"),
       [](QPainter& p) {
         Magnifier(p);
         p.setPen(Ink(kBlue, 1.4));
         p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
         p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
       }},
      {QStringLiteral("sbZoomOut"),
       [](QPainter& p) {
         Magnifier(p);
         p.setPen(Ink(kBlue, 1.4));
         p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
       }},
      // ---- Database
      {QStringLiteral("sbGenerateDatabase"),
       [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kLightBlue);
         QPainterPath drum;
         drum.moveTo(1.5, 3.5);
         drum.lineTo(1.5, 12.5);
         // Starts at the left end (1.5, 12.5) and turns 180 degrees counterclockwise through the
         // bottom at 14.5 to (11.5, 12.5). The path stays open at the top, so no straight line is
         // stroked there; the ellipse drawn next forms the lid.
         drum.arcTo(QRectF(1.5, 10.5, 10, 4), 180, 180);
         drum.lineTo(11.5, 3.5);
         p.drawPath(drum);
         p.drawEllipse(QRectF(1.5, 1.5, 10, 4));
         p.setPen(Ink(kDarkYellow));
         p.setBrush(kYellow);
         p.drawPolygon(QPolygonF({{13, 5}, {10, 10.5}, {12.5, 10.5}, {11.5, 15.5}, {15.5, 9}, {13, 9}, {14.5, 5}}));
       }},
      {QStringLiteral("sbCheckModel"),
       [](QPainter& p) {
         Entity(p, QRectF(0.5, 1.5, 11, 10));
         p.setPen(Ink(kGreen, 2.2));
         p.drawPolyline(QPolygonF({{7, 10.5}, {10, 14}, {15, 6.5}}));
       }},
      // ---- Help
      {QStringLiteral("sbHelp"),
       [](QPainter& p) {
         p.setPen(Ink(kBlue));
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
         p.setPen(Ink(Qt::white, 1.8));
         QPainterPath mark;
         mark.moveTo(5.5, 6);
         mark.cubicTo(5.5, 2.5, 10.5, 2.5, 10.5, 5.8);
         // The control points on both sides of the joint (10.5, 5.8) lie on x = 10.5, so the two
         // curves meet without a kink.
         mark.cubicTo(10.5, 8, 8, 7.8, 8, 10);
         p.setBrush(Qt::NoBrush);
         p.drawPath(mark);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(8, 12.6), 1.1, 1.1);
       }},
  };
  return painters;
}

}  // namespace

QIcon CommandIcon(const QString& buttonName) {
  const auto& painters = Painters();
  const auto found = painters.find(buttonName);
  return found == painters.end() ? QIcon() : RenderIcon(found->second);
}

QStringList CommandIconNames() {
  QStringList names;
  // The map is sorted by key, so the names come out in string order, not in the order of the
  // table.
  for (const auto& entry : Painters()) names.append(entry.first);
  return names;
}

QIcon ApplicationIcon() {
  // Two tables joined by a relationship, on the program's blue.
  return RenderIcon(
      [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3b, 0x5c));
        p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
        p.setPen(Ink(Qt::white, 0.8));
        // Drawn before the tables, which cover both its ends; only the piece between x = 7.5 and
        // 8.5 remains visible.
        p.drawLine(QPointF(5.5, 7), QPointF(10.5, 10));
        for (const QRectF& r : {QRectF(1.5, 2.5, 6, 6), QRectF(8.5, 7.5, 6, 6)}) {
          p.setPen(Ink(Qt::white, 0.8));
          p.setBrush(kPaper);
          p.drawRect(r);
          p.setBrush(kYellow);
          p.drawRect(QRectF(r.left(), r.top(), r.width(), 2));
        }
      },
      {16, 24, 32, 48, 64, 128});
}
