/*
 * Draws the program's mouse cursors and the tool icons made from them. ProgramCursor keeps each
 * cursor by its number and calls DrawCursor only for a number not asked for before. ToolIcon takes
 * its picture from that cursor, except for number 0, where it paints the plain arrow itself.
 */
#include "zCursors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

// The arrow of the pointer, its tip at 0,0, with the tool's mark beside it.
void PaintArrow(QPainter& painter) {
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(0, 15);
  arrow.lineTo(4, 11);
  arrow.lineTo(7, 17);
  arrow.lineTo(9, 16);
  arrow.lineTo(6, 10);
  arrow.lineTo(11, 10);
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPath(arrow);
}

void PaintFramed(QPainter& painter, const QRect& rect) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(rect);
}

void PaintHand(QPainter& painter, bool closed) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  // Each finger ends at 16 whatever its length, below the palm's top at 12, and the palm drawn
  // last hides the overlap. An open hand's fingers start at 3, a closed one's at 8.
  const int fingerLength = closed ? 4 : 9;
  for (int finger = 0; finger < 4; ++finger)
    painter.drawRoundedRect(QRect(8 + finger * 4, 12 - fingerLength, 4, fingerLength + 4), 2, 2);
  if (!closed) painter.drawRoundedRect(QRect(4, 14, 4, 8), 2, 2);
  painter.drawRoundedRect(QRect(8, 12, 16, 12), 3, 3);
}

QCursor DrawCursor(int number) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  switch (number) {
    case KORCursor::HandOpen:
    case KORCursor::HandClosed:
      PaintHand(painter, number == KORCursor::HandClosed);
      // Painting has to end before the pixmap is handed to the cursor.
      painter.end();
      return QCursor(pixmap, 16, 16);
    case KORCursor::Entity:
      PaintArrow(painter);
      PaintFramed(painter, QRect(13, 14, 14, 11));
      // With a pen of width 1 the frame's right edge lies at 13 + 14 = 27, so the line meets both
      // sides.
      painter.drawLine(13, 18, 27, 18);
      break;
    case KORCursor::Connecting:
      PaintArrow(painter);
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::black);
      painter.drawLine(13, 26, 27, 14);
      painter.drawEllipse(QPoint(27, 14), 2, 2);
      break;
    case KORCursor::SubCategory:
      PaintArrow(painter);
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::white);
      painter.drawEllipse(QRect(15, 13, 9, 9));
      painter.drawLine(14, 24, 25, 24);
      painter.drawLine(14, 27, 25, 27);
      break;
    case KORCursor::TextArea:
    case 9:
    case KORCursor::GroupBox:
      PaintArrow(painter);
      PaintFramed(painter, QRect(13, 14, 14, 12));
      for (int line = 0; line < 3; ++line) painter.drawLine(15, 17 + line * 3, 25, 17 + line * 3);
      break;
    default: return QCursor(Qt::ArrowCursor);
  }
  painter.end();
  // The hot spot is the arrow's tip; the hands use their middle instead.
  return QCursor(pixmap, 0, 0);
}

}  // namespace

QIcon ToolIcon(int cursorNumber) {
  if (cursorNumber != 0) return QIcon(ProgramCursor(cursorNumber).pixmap());
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // A cursor's arrow sits in the corner for its hot spot; here it is moved towards the middle of
  // the icon.
  painter.translate(8, 6);
  PaintArrow(painter);
  painter.end();
  return QIcon(pixmap);
}

QCursor ProgramCursor(int number) {
  static QHash<int, QCursor> drawn;
  auto it = drawn.find(number);
  if (it == drawn.end()) it = drawn.insert(number, DrawCursor(number));
  return *it;
}
