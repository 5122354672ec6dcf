/*
 * Draws a sample relationship between two named boxes into an image and paints that image on the
 * widget. Render reads the public fields, font, palette and size afresh on every call and changes
 * none of them, so paintEvent and an outside caller get the same picture. The fields are plain
 * data: after changing one, its owner has to call update() for the widget to show it.
 */
#include "zRelationshipExample.h"

#include "zGraphics.h"

#include <QPainter>

namespace {

// The notation's end symbols are drawn at a fixed 22 x 14 units.
constexpr int kEndLength = 22;
constexpr int kEndHalfWidth = 7;

}  // namespace

TKORRelationshipExample::TKORRelationshipExample(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RelationshipExample"));
}

QImage TKORRelationshipExample::Render() const {
  // A QImage with a zero side is null and cannot be painted on, so each side is at least 1.
  const int width = std::max(this->width(), 1);
  const int height = std::max(this->height(), 1);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(QPen(Qt::black, 0, Qt::SolidLine));
  painter.setBrush(Qt::white);

  const int w3 = width / 3;
  const int m = height / 2;
  const QRect parentBox(0, 0, w3, height - 1);
  // At width 300 this box starts at 200 and is 99 wide; its outline reaches one further, to 299,
  // the last column.
  const QRect childBox(width - w3, 0, w3 - 1, height - 1);
  if (notation == 1) {
    painter.drawRect(parentBox);
    painter.drawRect(childBox);
  } else {
    painter.drawRoundedRect(parentBox, 12, 12);
    painter.drawRoundedRect(childBox, 12, 12);
  }

  const QFontMetrics metrics(bold);
  const auto centred = [&](const QRect& box, const QString& text) {
    const int x = box.left() + box.width() / 2 - metrics.horizontalAdvance(text) / 2;
    painter.drawText(x, m - metrics.height() / 2 + metrics.ascent(), text);
  };
  centred(parentBox, parentName);
  centred(childBox, childName);

  painter.setPen(QPen(Qt::black, 0, relationshipType == 1 ? Qt::DashLine : Qt::SolidLine));
  painter.drawLine(w3, m, width - w3, m);
  painter.setPen(QPen(Qt::black, 0, Qt::SolidLine));

  const TRect parentEnd{w3, m - kEndHalfWidth, w3 + kEndLength, m + kEndHalfWidth};
  // Both symbol boxes are centred on the line and touch their entity box: with width 300 and m =
  // 50 the parent's spans x 100 to 122, this one 178 to 200, both y 43 to 57.
  const TRect childEnd{width - w3 - kEndLength, m - kEndHalfWidth, width - w3, m + kEndHalfWidth};
  const auto end = [&](const TRect& box, TEndSymbol symbol, TEndDirection direction) {
    DrawRelationshipEnd(painter, box, symbol, direction, QPoint(), 100);
  };
  if (notation == 1) {
    if (relationshipType == 1 && !mandatoryParent) end(parentEnd, TEndSymbol::Diamond, TEndDirection::Right);
    end(childEnd, TEndSymbol::FilledCircle, TEndDirection::Left);
    static const char* const letters[] = {"", "P", "Z", "1"};
    // Keeps the index inside `letters`; 0 or an unexpected cardinality draws no letter.
    if (cardinality >= 1 && cardinality <= 3) {
      const QString letter = QLatin1String(letters[cardinality]);
      painter.drawText(width - w3 - metrics.horizontalAdvance(letter) - 6, m + 6 + metrics.ascent(), letter);
    }
  } else {
    end(parentEnd, mandatoryParent ? TEndSymbol::Bar : TEndSymbol::OpenCircle, TEndDirection::Right);
    switch (cardinality) {
      case 0:
        // Two symbols share one box here, so together they read as "zero or more".
        end(childEnd, TEndSymbol::CrowsFoot, TEndDirection::Left);
        end(childEnd, TEndSymbol::OpenCircle, TEndDirection::Left);
        break;
      case 1:
        end(childEnd, TEndSymbol::CrowsFoot, TEndDirection::Left);
        end(childEnd, TEndSymbol::Bar, TEndDirection::Left);
        break;
      case 2: end(childEnd, TEndSymbol::OpenCircle, TEndDirection::Left); break;
      case 3: end(childEnd, TEndSymbol::Bar, TEndDirection::Left); break;
      default: break;
    }
  }
  return image;
}

void TKORRelationshipExample::paintEvent(QPaintEvent*) {
  // Drawn whole off screen, then copied: the picture never flickers.
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}
