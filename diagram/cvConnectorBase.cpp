#include "cvConnectorBase.h"

#include "cvControl.h"
#include "cvPanel.h"

#include <algorithm>

TCVConnectorBase::TCVConnectorBase(TCVPanel* diagram) : TCVObject(diagram) { diagram->AdoptConnector(this); }

TCVConnectorBase::~TCVConnectorBase() {
  m_diagram->ForgetObject(this);
  Detach();
  m_diagram->m_connectors.removeOne(this);
  m_diagram->m_scene.removeItem(this);
}

void TCVConnectorBase::Detach() {
  if (m_from != nullptr) m_from->m_attached.removeOne(this);
  if (m_to != nullptr && m_to != m_from) m_to->m_attached.removeOne(this);
  m_from = nullptr;
  m_to = nullptr;
}

void TCVConnectorBase::SetEnds(TCVControl* from, TCVControl* to) {
  if (from == m_from && to == m_to) return;
  Detach();
  m_from = from;
  m_to = to;
  if (from != nullptr) from->m_attached.append(this);
  if (to != nullptr && to != from) to->m_attached.append(this);
}

void TCVConnectorBase::Delete() { TCVObject::Delete(); }

QRectF TCVConnectorBase::boundingRect() const {
  if (m_points.isEmpty()) return QRectF();
  int left = m_points.first().x;
  int right = left;
  int top = m_points.first().y;
  int bottom = top;
  for (const TCVPoint& point : m_points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  const int margin = std::max(Pen().width, 0) + 1;
  return QRectF(left - margin, top - margin, right - left + 2.0 * margin, bottom - top + 2.0 * margin);
}

void TCVConnectorBase::SetPoints(QList<TCVPoint> points) {
  prepareGeometryChange();
  m_points = std::move(points);
}
