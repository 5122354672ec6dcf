/*
 * Keeps a panel's selected objects with their grab handles and carries out what is done to them as
 * a group: dragging, moving, resizing, aligning and painting the marks. The ordered list, the
 * membership hash and the control count change together in Append and Remove. Handles are cached
 * in zoomed pixels, so code that moves an object must also renew them and invalidate both the old
 * and the new places. StartMove sets the origin from which MoveOutline and MoveTo measure;
 * MoveOutline shifts only the drawn outlines, while MoveTo moves the controls.
 */
#include "cvSelection.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "cvSymbols.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// Handles returns a reference, so the answer for an unselected object needs a list that outlives
// the call.
const std::vector<TCVGrabHandle> kNoHandles;

// The eight handles around a zoomed control rectangle, 3 to 8 pixels outside it.
void PlaceControlHandles(const TRect& zoomed, std::vector<TCVGrabHandle>& handles) {
  constexpr int s = TCVGrabHandle::kSize;
  // For a control from x 100 to 200 the frame runs from 92 to 208. The left handle covers 92 to
  // 96, leaving 3 pixels free before the control, and the middle one starts at 92 + (116 - 5) / 2
  // = 147.
  const TRect r = Inflate(zoomed, 8);
  const int mx = (r.Width() - s) / 2;
  const int my = (r.Height() - s) / 2;
  handles = {{r.left, r.top, 1},           {r.left + mx, r.top, 4},      {r.right - s, r.top, 6},
             {r.left, r.top + my, 2},      {r.right - s, r.top + my, 7}, {r.right - s, r.bottom - s, 8},
             {r.left + mx, r.bottom - s, 5}, {r.left, r.bottom - s, 3}};
}

}  // namespace

// ---------------------------------------------------------------- TCVGrabHandle

TRect TCVGrabHandle::GetRect(int offsetX, int offsetY) const { return Inflate(Offset(Square(), -offsetX, -offsetY), 3); }

void TCVGrabHandle::Paint(QPainter& painter, int offsetX, int offsetY) const {
  painter.fillRect(QRect(x - offsetX, y - offsetY, kSize, kSize), Qt::black);
}

// ---------------------------------------------------------------- TCVSelection

TCVSelection::TCVSelection(TCVPanel* diagram) : m_diagram(diagram) {}

std::vector<TCVGrabHandle> TCVSelection::MakeHandles(TCVObject* object) const {
  std::vector<TCVGrabHandle> handles;
  if (TCVControl* control = object->AsControl()) {
    PlaceControlHandles(control->GetZoomedRect(), handles);
  } else if (TCVConnectorBase* connector = object->AsConnector()) {
    const int zoom = m_diagram->Zoom();
    handles.reserve(connector->Points().size());
    // Taking off 2 centres the 5-pixel square on the bend: a point at pixel 40 gets a handle
    // covering 38 to 42.
    for (const TCVPoint& point : connector->Points())
      handles.push_back({UnitsToPixels(point.x, zoom) - 2, UnitsToPixels(point.y, zoom) - 2, 0});
  }
  return handles;
}

void TCVSelection::InvalidateHandles(const std::vector<TCVGrabHandle>& handles) const {
  if (m_diagram->Host() == nullptr) return;
  const QPoint offset = m_diagram->ScrollOffset();
  for (const TCVGrabHandle& handle : handles) m_diagram->InvalidateWindowRect(handle.GetRect(offset.x(), offset.y()));
}

void TCVSelection::CreateHandles(TCVObject* object) {
  // Only the new squares are invalidated. Handles the object had elsewhere must go through
  // RemoveHandles first, or their old pixels stay on the screen.
  std::vector<TCVGrabHandle>& handles = m_handles[object];
  handles = MakeHandles(object);
  InvalidateHandles(handles);
}

void TCVSelection::RemoveHandles(TCVObject* object) {
  const auto it = m_handles.find(object);
  if (it == m_handles.end()) return;
  // Before the erase, because the places to repaint are read from the entry itself.
  InvalidateHandles(*it);
  m_handles.erase(it);
}

const std::vector<TCVGrabHandle>& TCVSelection::Handles(const TCVObject* object) const {
  const auto it = m_handles.constFind(const_cast<TCVObject*>(object));
  return it == m_handles.cend() ? kNoHandles : *it;
}

// Callers have already ruled out null and duplicates, and they fire the change event, so that
// AddAll can send a single one.
void TCVSelection::Append(TCVObject* object) {
  const bool isControl = object->AsControl() != nullptr;
  // Must run before the object enters the list: until its flag is stored, the new control would
  // count as a connector and be removed too.
  if (isControl) RemoveConnectors();
  m_objects.append(object);
  m_members.insert(object, isControl);
  if (isControl) ++m_controlCount;
  CreateHandles(object);
}

void TCVSelection::FireChange() {
  // Calling an empty std::function throws, so a selection without a listener has to be tested for.
  if (m_onChange) m_onChange(this);
}

void TCVSelection::Add(TCVObject* object) {
  if (object == nullptr || Contains(object)) return;
  Append(object);
  FireChange();
}

void TCVSelection::AddAll(const QList<TCVObject*>& objects) {
  bool added = false;
  for (TCVObject* object : objects) {
    // Contains sees what earlier rounds added, so an object listed twice is selected once: A, A,
    // null, B gives A, B and one event.
    if (object == nullptr || Contains(object)) continue;
    Append(object);
    added = true;
  }
  if (added) FireChange();
}

void TCVSelection::Remove(TCVObject* object) {
  const auto it = m_members.find(object);
  if (it == m_members.end()) return;
  // The stored flag is read instead of asking the object. Removal uses the pointer only as a key,
  // so it does not depend on the object still being able to answer.
  if (*it) --m_controlCount;
  m_members.erase(it);
  // Mostly the last one selected goes (Clear, re-selecting a changed control).
  const qsizetype index = m_objects.lastIndexOf(object);
  if (index >= 0) m_objects.remove(index);
  RemoveHandles(object);
}

// Touches neither the moving flag nor the handle type; a drag in progress has to be ended
// separately.
void TCVSelection::Clear() {
  while (!m_objects.isEmpty()) Remove(m_objects.last());
}

void TCVSelection::RemoveConnectors() {
  // All selected objects are controls (or there are none), so the list need not be copied.
  if (m_controlCount == Count()) return;
  // Remove shortens m_objects, so the loop runs over a copy.
  const QList<TCVObject*> objects = m_objects;
  for (TCVObject* object : objects)
    if (!m_members.value(object)) Remove(object);
}

// ---------------------------------------------------------------- moving

TRect TCVSelection::OutlineRect(const TCVControl* control) const {
  // Snapping applies to the shifted rectangle only. m_moveOffset stays unsnapped, so small pointer
  // steps add up until the outline jumps to the next grid position.
  return m_diagram->SnapRect(Offset(control->GetZoomedRect(), m_moveOffset.x(), m_moveOffset.y()));
}

void TCVSelection::InvalidateOutlines() const {
  if (m_diagram->Host() == nullptr) return;
  const QPoint offset = m_diagram->ScrollOffset();
  for (TCVObject* object : m_objects)
    if (const TCVControl* control = object->AsControl())
      m_diagram->InvalidateWindowRect(Offset(Inflate(OutlineRect(control), 3), -offset.x(), -offset.y()));
}

void TCVSelection::StartMove(int x, int y) {
  m_moving = true;
  m_moveOffset = QPoint(0, 0);
  m_moveStart = QPoint(x, y);
}

void TCVSelection::MoveOutline(int x, int y) {
  // The outlines are computed from m_moveOffset, so their old places must be invalidated before it
  // changes and the new ones after.
  InvalidateOutlines();
  m_moveOffset = QPoint(x - m_moveStart.x(), y - m_moveStart.y());
  InvalidateOutlines();
}

void TCVSelection::EndMoveOutline() {
  // Invalidated while the offset still gives the drawn places; with the flag off, the next Paint
  // leaves the outlines out.
  InvalidateOutlines();
  m_moving = false;
}

void TCVSelection::MoveTo(int x, int y) {
  // A press at (100, 80) and a release at (130, 75) move by (30, -5). A release on the starting
  // point moves nothing and fires no event.
  m_moveOffset = QPoint(x - m_moveStart.x(), y - m_moveStart.y());
  if (m_moveOffset.isNull()) return;
  MoveSelection(m_moveOffset.x(), m_moveOffset.y(), false);
}

void TCVSelection::MoveBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  MoveSelection(dx, dy, false);
}

void TCVSelection::MoveByUnits(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  MoveSelection(dx, dy, true);
}

QSet<TCVControl*> TCVSelection::CarriedByGroupBoxes(const QList<TCVControl*>& controls) {
  // Collected before anything moves: what lies inside a box now.
  QHash<TCVControl*, QList<TCVControl*>> contents;
  for (TCVControl* control : controls)
    if (const auto* box = dynamic_cast<const TCVGroupBoxControl*>(control)) contents.insert(control, box->Contents());
  // May also hold controls that are not in the list, since a box contains whatever lies in it,
  // selected or not. MoveSelection only looks up its own controls here, so the extra ones do no
  // harm.
  QSet<TCVControl*> carried;
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const auto found = contents.constFind(controls[i]);
    if (found == contents.cend()) continue;
    for (TCVControl* inside : *found) {
      // Two boxes on the same rectangle hold each other: the one selected
      // first carries the other, or neither would move.
      const auto insideContents = contents.constFind(inside);
      // Take boxes P and Q on one rectangle, P selected first. At i = 0 Q has index 1, which is
      // not below 0, so Q is carried; at i = 1 P has index 0 and is skipped. P then moves itself
      // and takes Q along.
      if (insideContents != contents.cend() && insideContents->contains(controls[i]) &&
          controls.indexOf(inside) < i)
        continue;
      carried.insert(inside);
    }
  }
  return carried;
}

void TCVSelection::MoveSelection(int dx, int dy, bool units) {
  QList<TCVControl*> moved;
  for (TCVObject* object : std::as_const(m_objects))
    if (TCVControl* control = object->AsControl()) moved.append(control);
  if (moved.isEmpty()) return;
  // Has to come before the first move, since containment is judged by the current positions.
  const QSet<TCVControl*> carried = CarriedByGroupBoxes(moved);
  for (TCVControl* control : std::as_const(moved)) {
    // Before the carried test, because a carried control changes its place as well and gets new
    // handles below.
    RemoveHandles(control);
    if (carried.contains(control)) continue;
    if (units)
      control->MoveByUnits(dx, dy);
    else
      control->MoveBy(dx, dy);
  }
  // A connector between two moved controls keeps its shape.
  for (TCVConnectorBase* connector : m_diagram->Connectors()) {
    // value() gives false for a control that is not selected, so a connector with one end outside
    // the selection is not shifted, only re-routed.
    if (connector->FromControl() != nullptr && connector->ToControl() != nullptr &&
        m_members.value(connector->FromControl()) && m_members.value(connector->ToControl())) {
      if (units) {
        // Connectors are shifted in pixels, so a unit offset is converted at the current zoom
        // first.
        const int zoom = m_diagram->Zoom();
        connector->MoveBy(UnitsToPixels(dx, zoom), UnitsToPixels(dy, zoom));
      } else {
        connector->MoveBy(dx, dy);
      }
    }
  }
  // Only now are all the controls in place; routing earlier would use ends that have yet to move.
  RefreshConnectors();
  // A control may have moved itself away from the selection (a group box
  // taking its contents along); only the ones still selected get handles.
  for (TCVControl* control : std::as_const(moved))
    if (Contains(control)) CreateHandles(control);
  // Listeners hear of a move as well, even when the same objects are still selected.
  FireChange();
}

// ---------------------------------------------------------------- resizing

int TCVSelection::HandleAt(int x, int y) const {
  // Where handles of several controls overlap, the one selected first wins.
  for (TCVObject* object : m_objects) {
    const TCVControl* control = object->AsControl();
    if (control == nullptr) continue;
    for (const TCVGrabHandle& handle : Handles(object)) {
      if (!PointInRect(QPoint(x, y), handle.Square())) continue;
      int type = handle.type;
      // With a fixed height only the side handles 2 and 7 remain, with a fixed width only 4 and 5;
      // with both fixed none does. A corner needs both permissions. A refused handle ends the
      // search with 0.
      if (!control->CanResizeHeight() && type != 2 && type != 7) type = 0;
      if (!control->CanResizeWidth() && type != 4 && type != 5) type = 0;
      return type;
    }
  }
  return 0;
}

void TCVSelection::ResizeTo(int x, int y) {
  if (m_objects.size() != 1) return;
  TCVControl* control = m_objects.first()->AsControl();
  if (control == nullptr) return;
  const int t = m_handleType;
  const int zoom = m_diagram->Zoom();
  const bool horizontal = t == 1 || t == 2 || t == 3 || t == 6 || t == 7 || t == 8;
  const bool vertical = t == 1 || t == 3 || t == 4 || t == 5 || t == 6 || t == 8;
  // The travel counts from m_lastResizePoint, which is not advanced here. The caller has to set it
  // after each step, or the same travel is applied again.
  const int dx = horizontal ? PixelsToUnits(x - m_lastResizePoint.x(), zoom) : 0;
  const int dy = vertical ? PixelsToUnits(y - m_lastResizePoint.y(), zoom) : 0;
  int left = control->Left();
  int right = control->GetRight();
  int top = control->Top();
  int bottom = control->GetBottom();
  // Only the sides that belong to the handle move. Type 1 with a travel of (-10, 5) turns left 30,
  // top 40, right 130, bottom 90 into left 20, top 45 with the other two unchanged: 110 by 45.
  if (t == 1 || t == 2 || t == 3) left += dx;
  if (t == 6 || t == 7 || t == 8) right += dx;
  if (t == 1 || t == 4 || t == 6) top += dy;
  if (t == 3 || t == 5 || t == 8) bottom += dy;
  // A handle dragged past the diagram's edge stops there, so the symbol
  // keeps its shape when the diagram is stored and read again.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_diagram->DiagramWidth());
  bottom = std::min(bottom, m_diagram->DiagramHeight());
  // A step that would leave less than 2 units either way is dropped whole, so a side dragged past
  // its opposite cannot turn the control inside out.
  if (bottom - top > 1 && right - left > 1) control->SetBounds(left, top, right - left, bottom - top);
  // Looked up only after SetBounds: a reference into the hash would dangle if anything during that
  // call added or removed an entry.
  std::vector<TCVGrabHandle>& handles = m_handles[control];
  InvalidateHandles(handles);
  PlaceControlHandles(control->GetZoomedRect(), handles);
  InvalidateHandles(handles);
}

void TCVSelection::UpdateConnectorHandles(TCVConnectorBase* connector) {
  const auto it = m_handles.find(connector);
  if (it == m_handles.end()) return;
  const int zoom = m_diagram->Zoom();
  const QList<TCVPoint>& points = connector->Points();
  std::vector<TCVGrabHandle>& handles = *it;
  // A different number of bends means the handles no longer match the points one to one, so all
  // are rebuilt. Otherwise only the handles that really moved are repainted.
  if (handles.size() != static_cast<size_t>(points.size())) {
    InvalidateHandles(handles);
    handles = MakeHandles(connector);
    InvalidateHandles(handles);
    return;
  }
  for (size_t i = 0; i < handles.size(); ++i) {
    const int x = UnitsToPixels(points[static_cast<qsizetype>(i)].x, zoom) - 2;
    const int y = UnitsToPixels(points[static_cast<qsizetype>(i)].y, zoom) - 2;
    if (handles[i].x == x && handles[i].y == y) continue;
    InvalidateHandles({handles[i]});
    handles[i].x = x;
    handles[i].y = y;
    InvalidateHandles({handles[i]});
  }
}

void TCVSelection::RefreshConnectors() {
  for (TCVObject* object : m_objects)
    if (TCVControl* control = object->AsControl()) control->RefreshConnectors();
}

// ---------------------------------------------------------------- aligning

TCVControl* TCVSelection::GetLeastControl(int (TCVControl::*edge)() const) const {
  TCVControl* found = nullptr;
  for (TCVObject* object : m_objects)
    if (TCVControl* control = object->AsControl();
        control != nullptr && (found == nullptr || (control->*edge)() <= (found->*edge)()))
      found = control;
  return found;
}

void TCVSelection::Align(int horizontal, int vertical) {
  if (m_objects.size() < 2) return;
  QList<TCVControl*> controls;
  for (TCVObject* object : std::as_const(m_objects))
    if (TCVControl* control = object->AsControl()) controls.append(control);
  if (controls.isEmpty()) return;
  // The edges of the controls themselves: neither the shadow nor the loops of
  // self-referencing connectors move the reference, so aligning twice is
  // the same as aligning once.
  int a = controls.first()->Left();
  int b = controls.first()->Top();
  int c = controls.first()->GetRight();
  int d = controls.first()->GetBottom();
  for (const TCVControl* control : std::as_const(controls)) {
    a = std::min(a, control->Left());
    b = std::min(b, control->Top());
    c = std::max(c, control->GetRight());
    d = std::max(d, control->GetBottom());
  }
  // Neither result is null, as there is at least one control. Centring follows the centre of the
  // leftmost or topmost control, not the middle of the whole selection.
  const TCVControl* leftmost = GetLeastControl(&TCVControl::Left);
  const TCVControl* topmost = GetLeastControl(&TCVControl::Top);
  const int f = leftmost->Left();
  const int e = leftmost->Width();
  const int h = topmost->Top();
  const int g = topmost->Height();
  for (TCVObject* object : std::as_const(m_objects)) RemoveHandles(object);
  for (TCVControl* control : std::as_const(controls)) {
    int left = control->Left();
    int top = control->Top();
    // Case 3 by numbers: the leftmost control at 10 is 100 wide, so one 40 wide goes to 10 + 50 -
    // 20 = 40, and both centres are at 60.
    switch (horizontal) {
      case 1: left = a; break;
      case 2: left = c - control->Width(); break;
      case 3: left = f + e / 2 - control->Width() / 2; break;
      default: break;
    }
    switch (vertical) {
      case 1: top = b; break;
      case 2: top = d - control->Height(); break;
      case 3: top = h + g / 2 - control->Height() / 2; break;
      default: break;
    }
    control->SetBounds(left, top, control->Width(), control->Height());
  }
  RefreshConnectors();
  // After re-routing, because a selected connector takes its handles from its final points.
  for (TCVObject* object : std::as_const(m_objects)) CreateHandles(object);
}

// ---------------------------------------------------------------- painting

void TCVSelection::Paint(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY) const {
  for (TCVObject* object : m_objects)
    for (const TCVGrabHandle& handle : Handles(object))
      if (RectsNear(handle.GetRect(offsetX, offsetY), updateRect)) handle.Paint(painter, offsetX, offsetY);
  if (!m_moving) return;
  // The pen and brush set for the outlines must not leak into what the caller paints next.
  painter.save();
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::NoBrush);
  for (TCVObject* object : m_objects) {
    const TCVControl* control = object->AsControl();
    if (control == nullptr) continue;
    const TRect r = Offset(OutlineRect(control), -offsetX, -offsetY);
    // A 1-pixel pen makes drawRect cover one column and one row more than the size given, so 1 is
    // taken off: an outline 100 wide covers exactly 100 columns.
    painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  }
  painter.restore();
}
