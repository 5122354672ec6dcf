#include "zPanelGlyphs.h"

#include "zDrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(0x33, 0x3a, 0x44);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kLightBlue(0xcf, 0xe1, 0xf5);
const QColor kGreen(0x2e, 0x8b, 0x3e);

// A filled arrow head pointing right (or left).
void Arrow(QPainter& p, bool right) {
  QPainterPath path;
  if (right) {
    path.moveTo(5, 3);
    path.lineTo(11.5, 8);
    path.lineTo(5, 13);
  } else {
    path.moveTo(11, 3);
    path.lineTo(4.5, 8);
    path.lineTo(11, 13);
  }
  path.closeSubpath();
  p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kBlue);
  p.drawPath(path);
}

// A check box at (x, y), ticked or empty.
void CheckBox(QPainter& p, qreal x, qreal y, bool ticked) {
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(kPaper);
  p.drawRect(QRectF(x, y, 5, 5));
  if (!ticked) return;
  p.setPen(QPen(kGreen, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({{x + 1, y + 2.5}, {x + 2.2, y + 4}, {x + 4.2, y + 1}}));
}

// Two list rows, each a check box and a line of text.
void CheckList(QPainter& p, bool ticked) {
  for (const qreal y : {2.5, 9.5}) {
    CheckBox(p, 1.5, y, ticked);
    p.setPen(QPen(kInk, 1.0));
    p.drawLine(QPointF(9, y + 2.5), QPointF(14.5, y + 2.5));
  }
}

// Two entity boxes joined by a line, one of them ticked: the objects of a diagram.
void ActiveDiagram(QPainter& p) {
  p.setPen(QPen(kInk, 1.0));
  p.drawLine(QPointF(6.5, 4), QPointF(10, 4));
  p.drawLine(QPointF(10, 4), QPointF(10, 9.5));
  for (const QRectF& box : {QRectF(0.5, 1.5, 6, 5), QRectF(7.5, 9.5, 6, 5)}) {
    p.setBrush(kPaper);
    p.drawRect(box);
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(box.left(), box.top(), box.width(), 1.5));
  }
  p.setPen(QPen(kGreen, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({{10.5, 3}, {12.3, 5.2}, {15.3, 0.8}}));
}

}  // namespace

QIcon PanelGlyph(const QString& name) {
  if (name == QLatin1String("RIGHT1")) return RenderIcon([](QPainter& p) { Arrow(p, true); });
  if (name == QLatin1String("LEFT1")) return RenderIcon([](QPainter& p) { Arrow(p, false); });
  if (name == QLatin1String("SELECTALL")) return RenderIcon([](QPainter& p) { CheckList(p, true); });
  if (name == QLatin1String("UNSELECTALL")) return RenderIcon([](QPainter& p) { CheckList(p, false); });
  if (name == QLatin1String("ACTIVEDIAGRAM")) return RenderIcon(ActiveDiagram);
  return {};
}
