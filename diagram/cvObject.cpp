/*
 * Holds what every diagram symbol shares: the rounding behind unit and pixel conversion, the pen
 * and font whose setters end in Changed, and the two-way link to a model object, which the
 * destructor cuts by linking to null.
 */
#include "cvObject.h"

#include "cvPanel.h"
#include "zXml.h"

#include <cstdlib>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const qint64 product = static_cast<qint64>(a) * b;
  // Half the divisor is added to the magnitude before dividing and the sign goes back on last: 5 *
  // 50 / 100 becomes (250 + 50) / 100 = 3, and -5 gives -3.
  const qint64 magnitude = (std::llabs(product) + std::llabs(static_cast<qint64>(c)) / 2) / std::llabs(static_cast<qint64>(c));
  const bool negative = (product < 0) != (c < 0);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QString PageCell(int column, int row) { return QString::number(column) + QLatin1Char(',') + QString::number(row); }

TCVObject::TCVObject(TCVPanel* diagram) : m_diagram(diagram) {
  m_pen.color = clYellow;
  m_pen.width = 2;
  m_pen.style = TPenStyle::Solid;
  setFlag(QGraphicsItem::ItemHasNoContents);
  m_paintOrder = ++diagram->m_nextPaintOrder;
}

// The kinds' destructors take the object out of the panel and its scene while
// it is still whole; the model keeps no symbol that is gone.
TCVObject::~TCVObject() { SetModelObject(nullptr); }

void TCVObject::SetPen(const TStoredPen& pen) {
  if (pen == m_pen) return;
  m_pen = pen;
  Changed();
}

void TCVObject::SetFont(const TStoredFont& font) {
  m_font = font;
  Changed();
}

void TCVObject::SetModelObject(TKORNamedObject* object) {
  if (object == m_modelObject) return;
  // The old model object drops the symbol before the link moves, so no symbol stands in two lists.
  if (m_modelObject != nullptr) m_modelObject->Controls().removeOne(this);
  m_modelObject = object;
  m_objectID = object != nullptr ? object->ID() : -1;
  if (object != nullptr) object->Controls().append(this);
}

void TCVObject::FireLoaded() {
  if (m_onLoaded) m_onLoaded(this);
}

QString TCVObject::GetXMLElement() const { return XmlBlock(m_xmlTag, SaveToXML()); }

void TCVObject::Delete() {
  Invalidate();
  delete this;
}
