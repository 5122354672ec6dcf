#pragma once

#include "cvObject.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>

#include <functional>
#include <vector>

class TCVControl;
class TCVConnectorBase;

// One 5 x 5 pixel grab handle of a selected object (scrolled pixels). Handle
// types of a control: 1 top-left, 2 middle-left, 3 bottom-left, 4 top-middle,
// 5 bottom-middle, 6 top-right, 7 middle-right, 8 bottom-right; a connector's
// handles (one per bend point) are type 0.
struct TCVGrabHandle {
  static constexpr int kSize = 5;
  int x = 0;
  int y = 0;
  int type = 0;

  TRect Square() const { return TRect{x, y, x + kSize, y + kSize}; }
  // The square in window pixels, inflated by 3.
  TRect GetRect(int offsetX, int offsetY) const;
  void Paint(QPainter& painter, int offsetX, int offsetY) const;
};

// The selected objects of a panel, in the order of selecting, with their grab
// handles, the outlines of a move being dragged and the operations on the
// selection as a whole. It holds either controls or connectors. An object
// leaves the selection when it is deleted (the panel sees to that), so the
// selection never points at a freed object.
class TCVSelection {
public:
  using TChangeEvent = std::function<void(TCVSelection*)>;

  explicit TCVSelection(TCVPanel* diagram);
  TCVSelection(const TCVSelection&) = delete;
  TCVSelection& operator=(const TCVSelection&) = delete;

  const QList<TCVObject*>& Objects() const { return m_objects; }
  int Count() const { return static_cast<int>(m_objects.size()); }
  bool Contains(const TCVObject* object) const { return m_members.contains(const_cast<TCVObject*>(object)); }
  int GetControlCount() const { return m_controlCount; }

  // Adds the object unless it is selected; a control drops every selected
  // connector first. Builds its handles and fires the change event.
  void Add(TCVObject* object);
  // Adds each object in turn as Add does, with one change event at the end
  // (none when nothing was added).
  void AddAll(const QList<TCVObject*>& objects);
  // Takes the object out with its handles. No event.
  void Remove(TCVObject* object);
  void Clear();
  void RemoveConnectors();

  // Fired when objects were added; the panel forwards it as OnSelectionChange.
  void SetOnChange(TChangeEvent event) { m_onChange = std::move(event); }

  // Dragging a move: press, pointer moves, release (scrolled pixels).
  void StartMove(int x, int y);
  void MoveOutline(int x, int y);
  void EndMoveOutline();
  void MoveTo(int x, int y);
  bool Moving() const { return m_moving; }
  QPoint MoveOffset() const { return m_moveOffset; }
  // Moves the selected controls by a pixel offset (the arrow keys).
  void MoveBy(int dx, int dy);
  // The same by units: the arrow keys while snapping step by the grid.
  void MoveByUnits(int dx, int dy);

  // The handle type under the pointer, as the panel last found it; 0 none.
  int HandleType() const { return m_handleType; }
  void SetHandleType(int type) { m_handleType = type; }
  QPoint LastResizePoint() const { return m_lastResizePoint; }
  void SetLastResizePoint(QPoint point) { m_lastResizePoint = point; }
  // The type of the first control handle at the point (edges included) that
  // the control's resize permissions allow; 0 when none.
  int HandleAt(int x, int y) const;
  // Resizes the one selected control by the pointer's travel since the last
  // resize point, by the current handle type. Keeps at least 2 units each way
  // and stays inside the diagram.
  void ResizeTo(int x, int y);

  // The handles of one selected object (none when it is not selected).
  const std::vector<TCVGrabHandle>& Handles(const TCVObject* object) const;
  // Moves the connector's handles to its points after a segment drag.
  void UpdateConnectorHandles(TCVConnectorBase* connector);
  // Re-routes every connector with an end at a selected control.
  void RefreshConnectors();
  // 0 no change, 1 left or top sides, 2 right or bottom sides, 3 centres;
  // nothing unless two or more objects are selected.
  void Align(int horizontal, int vertical);

  // Grab handles near the update rectangle (window pixels), then while moving
  // the outlines the selected controls would take.
  void Paint(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY) const;

private:
  std::vector<TCVGrabHandle> MakeHandles(TCVObject* object) const;
  void CreateHandles(TCVObject* object);
  void RemoveHandles(TCVObject* object);
  void InvalidateHandles(const std::vector<TCVGrabHandle>& handles) const;
  void InvalidateOutlines() const;
  TRect OutlineRect(const TCVControl* control) const;
  void Append(TCVObject* object);
  // The selected control with the smallest edge (Left: the leftmost; Top: the
  // topmost), the later one in selection order on ties.
  TCVControl* GetLeastControl(int (TCVControl::*edge)() const) const;
  // The controls of the list that a group box of the list takes along when
  // it moves, so that they do not move a second time by themselves.
  static QSet<TCVControl*> CarriedByGroupBoxes(const QList<TCVControl*>& controls);
  // Moves every selected control by the offset in units (or pixels), shifts
  // the connectors between two of them and re-routes.
  void MoveSelection(int dx, int dy, bool units);
  void FireChange();

  TCVPanel* m_diagram;
  QList<TCVObject*> m_objects;
  QHash<TCVObject*, bool> m_members;  // object -> is a control
  QHash<TCVObject*, std::vector<TCVGrabHandle>> m_handles;
  int m_controlCount = 0;
  QPoint m_moveStart;
  bool m_moving = false;
  int m_handleType = 0;
  QPoint m_lastResizePoint;
  QPoint m_moveOffset;
  TChangeEvent m_onChange;
};
