/*
 * Runs the diagram canvas: it keeps the controls and connectors, indexes them in a scene in units,
 * turns mouse and key input into selecting, moving, resizing, connecting, panning and inserting,
 * and paints everything in layers. Mouse positions arrive in window pixels and gain the scroll
 * offset, giving the canvas pixels that hit testing and painting use; look-ups convert these to
 * units at the current zoom. A press picks the interaction by setting a flag or pointer, moves
 * follow it and the release finishes it. While PaintArea runs, the lock holds back nested
 * painting, diagram resizing and scroll updates.
 */
#include "cvPanel.h"

#include "cvConnectorBase.h"
#include "cvControl.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Right and bottom are exclusive, so equal edges count as empty, and so does a rectangle whose
// edges are swapped.
bool IsEmptyRect(const TRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Strictly ascending: the object to be painted last, and so lying on top, ends up last in a sorted
// list.
bool SortByPaintOrder(const TCVObject* a, const TCVObject* b) { return a->PaintOrder() < b->PaintOrder(); }

// The smallest grid step painted as dots: closer dots would grey the canvas.
constexpr int kMinGridDotStep = 3;

// The side (units) of the smallest cell the scene's index splits the diagram
// into: a few tables across. Qt's own choice deepens the tree with the item
// count alone, and on a large model a connector joining far-apart tables then
// lands in thousands of cells, which costs seconds and much memory when the
// first paint builds the index. Cells of a fixed size keep a connector's share
// proportional to the area it spans, and a look-up still meets few objects.
constexpr double kIndexCellSide = 2048.0;
constexpr int kMinIndexDepth = 2;
constexpr int kMaxIndexDepth = 16;

// The depth of the index tree for a diagram of that size: each level halves
// the cells, across and down in turn.
int IndexDepth(int width, int height) {
  // The area in cells of the fixed side; each tree level doubles the number of cells, so the depth
  // is its base-2 logarithm, rounded up. A diagram of 16384 x 8192 units holds 8 x 4 = 32 cells
  // and gets depth 5. The product is formed in double because two large extents can overflow an
  // int.
  const double cells = static_cast<double>(width) * height / (kIndexCellSide * kIndexCellSide);
  const int depth = cells > 1.0 ? static_cast<int>(std::ceil(std::log2(cells))) : 0;
  // A diagram smaller than one cell would ask for depth 0 and a huge one for a very deep tree; the
  // bounds hold both in range.
  return std::clamp(depth, kMinIndexDepth, kMaxIndexDepth);
}

}  // namespace

// ---------------------------------------------------------------- TCVScene

void TCVScene::drawBackground(QPainter* painter, const QRectF& rect) {
  // The scene is in units; the panel paints in pixels at its zoom. Map those
  // pixels through the painter's transform, which for the panel's own view is
  // then a whole-pixel translation (the scroll offset).
  const int zoom = m_panel->Zoom();
  // Units per pixel: 2.0 at 50 percent, 0.5 at 200 percent. The zoom must not be zero.
  const double factor = 100.0 / zoom;
  painter->save();
  // With QTransform the left factor applies first, so pixels become units and then go through the
  // view's own mapping. A view scaled by the zoom cancels the factor and leaves just the
  // translation.
  painter->setWorldTransform(QTransform::fromScale(factor, factor) * painter->worldTransform());
  // The exposed rectangle goes from units to pixels and is then widened to whole pixels, so that a
  // partly exposed pixel is painted too.
  const QRectF pixels(rect.left() / factor, rect.top() / factor, rect.width() / factor, rect.height() / factor);
  const QRect area = pixels.toAlignedRect();
  // The far edges are computed from position plus size because QRect::right() and bottom() name
  // the last pixel inside, while TRect's edges are exclusive.
  m_panel->PaintArea(*painter, TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  painter->restore();
}

// ---------------------------------------------------------------- TCVPanel

TCVPanel::TCVPanel() : m_scene(this), m_selection(this) {
  // The tree index is what makes the look-ups in ObjectsNear and FindRoom quick, and the depth set
  // by FitSceneToDiagram applies to this method.
  m_scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
  FitSceneToDiagram();
  // The handler is looked up when the selection changes, not now, so the owner can set or replace
  // OnSelectionChange at any time after construction.
  m_selection.SetOnChange([this](TCVSelection* selection) {
    if (OnSelectionChange) OnSelectionChange(selection);
  });
}

TCVPanel::~TCVPanel() {
  // The host hears of the end first, while the panel is still whole. Clearing the pointer then
  // turns the repaint requests made during the teardown below into no-ops.
  if (m_host != nullptr) m_host->PanelDestroyed();
  m_host = nullptr;
  // Emptied before the objects go, so the selection holds no pointer to a freed one. Connectors
  // are deleted ahead of the controls they end at, and each loop relies on an object's destructor
  // taking it out of the panel's list.
  m_selection.Clear();
  while (!m_connectors.isEmpty()) delete m_connectors.last();
  while (!m_controls.isEmpty()) delete m_controls.last();
}

void TCVPanel::SetHost(TCVPanelHost* host) {
  m_host = host;
  // Reads the scroll position of the new host at once; with a null host the offset falls back to
  // zero.
  UpdateScrollRanges();
}

void TCVPanel::AdoptControl(TCVControl* control) {
  // An object has to be in both places: the list serves full walks and ownership, the scene serves
  // look-ups by area. One missing from the scene would be neither hit nor painted on screen.
  m_controls.append(control);
  m_scene.addItem(control);
}

void TCVPanel::AdoptConnector(TCVConnectorBase* connector) {
  m_connectors.append(connector);
  m_scene.addItem(connector);
}

// Drops every pointer the panel's interactions hold to the object, so a later mouse event can't
// reach a freed one. This can happen in the middle of a drag, which is why MouseMove tests its
// pointer again after a call.
void TCVPanel::ForgetObject(TCVObject* object) {
  m_selection.Remove(object);
  if (m_moveTarget == object) {
    m_moveTarget = nullptr;
    // The outline belongs to the move that has just lost its target, and MouseUp ends an outline
    // just for a move that still has one.
    m_selection.EndMoveOutline();
  }
  if (m_draggedConnector == object) m_draggedConnector = nullptr;
  if (m_connectSource == object) m_connectSource = nullptr;
  if (m_connectTarget == object) m_connectTarget = nullptr;
}

void TCVPanel::ForwardControlLoaded(TCVObject* object) {
  if (OnControlLoaded) OnControlLoaded(object);
}

// ---------------------------------------------------------------- invalidation

void TCVPanel::InvalidateWindowRect(const TRect& rect) const {
  if (m_host != nullptr && !IsEmptyRect(rect)) m_host->InvalidateRect(rect);
}

void TCVPanel::InvalidateScrolled(const TRect& rect) const {
  // From canvas pixels to window pixels, with one pixel to spare on each side: a left edge at 300
  // with a scroll offset of 250 becomes 299 - 250 = 49. The spare pixel also gives a perfectly
  // level or upright line an area that is not empty.
  InvalidateWindowRect(Offset(Inflate(rect, 1), -m_offsetX, -m_offsetY));
}

void TCVPanel::InvalidateAll() const {
  if (m_host != nullptr) m_host->InvalidateAll();
}

void TCVPanel::Repaint() const { InvalidateAll(); }

// ---------------------------------------------------------------- modes and settings

void TCVPanel::SetBackgroundColor(TColor color) {
  if (color == m_backgroundColor) return;
  m_backgroundColor = color;
  Repaint();
}

void TCVPanel::SetGridColor(TColor color) {
  if (color == m_gridColor) return;
  m_gridColor = color;
  Repaint();
}

void TCVPanel::SetPageWidth(int width) {
  // A size of zero or less is ignored, since the page sizes serve as divisors in PageDividerSteps.
  if (width == m_pageWidth || width <= 0) return;
  m_pageWidth = width;
  if (m_showPageDividers) Repaint();
}

void TCVPanel::SetPageHeight(int height) {
  if (height == m_pageHeight || height <= 0) return;
  m_pageHeight = height;
  if (m_showPageDividers) Repaint();
}

void TCVPanel::SetPageLandscape(bool on) {
  if (on == m_pageLandscape) return;
  m_pageLandscape = on;
  if (m_showPageDividers) Repaint();
}

// Gives the distance between dividers in units. One side is the fixed step and the other is scaled
// by the page's proportions, so both page sizes must be non-zero; PaintPageDividers checks that
// before it calls.
QSize TCVPanel::PageDividerSteps() const {
  const auto scaled = [](int length, int by, int per) {
    return static_cast<int>(std::lround(static_cast<double>(length) * by / per));
  };
  if (m_pageLandscape) return QSize(scaled(kPageDividerStep, m_pageWidth, m_pageHeight), kPageDividerStep);
  return QSize(kPageDividerStep, scaled(kPageDividerStep, m_pageHeight, m_pageWidth));
}

void TCVPanel::SetZoom(int zoom) {
  // A zoom out of range is dropped whole, not clamped, and the scroll ranges are left alone too.
  if (zoom < kMinZoom || zoom > kMaxZoom) return;
  if (zoom != m_zoom) {
    // Cleared while the old zoom still holds, so what the selection works out in pixels as it goes
    // matches what is on the screen.
    m_selection.Clear();
    m_zoom = zoom;
    // Controls come first: their Changed can alter their size, and the connectors then work from
    // the final rectangles.
    for (TCVControl* control : std::as_const(m_controls)) control->Changed();
    for (TCVConnectorBase* connector : std::as_const(m_connectors)) connector->Changed();
    Repaint();
  }
  // Runs for an unchanged zoom as well, so setting the same zoom again refreshes the scroll ranges
  // and the offset.
  UpdateScrollRanges();
}

void TCVPanel::SetGridSize(int size) {
  // Unlike the zoom, a grid size out of range is pulled to the nearest bound. SnapPoint divides by
  // this value.
  size = std::clamp(size, kMinGridSize, kMaxGridSize);
  if (size == m_gridSize) return;
  m_gridSize = size;
  if (m_showGrid) Repaint();
}

// At least one pixel, because SnapRect takes remainders by it: 4 units at 10 percent would round
// to 0 and divide by zero.
int TCVPanel::ZoomedGridSize() const { return std::max(1, UnitsToPixels(m_gridSize, m_zoom)); }

void TCVPanel::SetShowGrid(bool on) {
  if (on == m_showGrid) return;
  m_showGrid = on;
  Repaint();
}

void TCVPanel::SetShowPageDividers(bool on) {
  if (on == m_showPageDividers) return;
  m_showPageDividers = on;
  Repaint();
}

bool TCVPanel::SetDiagramWidth(int width) {
  // Refused while painting, when the width would cut off a control, its shadow or a
  // self-connector, and beyond the largest extent. The caller learns this from the result, and
  // nothing has changed then.
  if (m_locked || width < GetExtentRight(false, true) || width <= 0 || width > TCVControl::kMaxExtent) return false;
  m_diagramWidth = width;
  // The scene has to follow the new size before the host is told, as its rectangle and index depth
  // derive from it.
  FitSceneToDiagram();
  UpdateScrollRanges();
  Repaint();
  return true;
}

bool TCVPanel::SetDiagramHeight(int height) {
  if (m_locked || height < GetExtentBottom(false, true) || height <= 0 || height > TCVControl::kMaxExtent)
    return false;
  m_diagramHeight = height;
  FitSceneToDiagram();
  UpdateScrollRanges();
  Repaint();
  return true;
}

void TCVPanel::FitSceneToDiagram() {
  m_scene.setSceneRect(0, 0, m_diagramWidth, m_diagramHeight);
  // Set together with the rectangle, because the depth is right for one diagram size; a larger
  // area at the old depth would have larger cells and slower look-ups.
  m_scene.setBspTreeDepth(IndexDepth(m_diagramWidth, m_diagramHeight));
}

void TCVPanel::SetConnectMode(bool on) {
  if (on == m_connectMode) return;
  m_connectMode = on;
  // Entering and leaving both start from a clean state, so a half-made connection can't carry over
  // into the next one. The event comes last and finds all of this settled.
  m_connectSource = nullptr;
  m_connectTarget = nullptr;
  m_connectSecondClick = false;
  // Setting an empty line also requests a repaint where the old one was drawn.
  SetConnectLine(TRect{});
  if (OnConnectModeChange) OnConnectModeChange(this);
}

// Ten units in pixels at the current zoom: 15 at 150 percent. Small zooms would truncate to 0 and
// stop scrolling, hence the lower bound.
int TCVPanel::ScrollIncrement() const { return std::max(1, m_zoom * 10 / 100); }

void TCVPanel::UpdateScrollOffset() {
  // The offset stays fixed while PaintArea runs, so one paint doesn't mix two scroll positions.
  if (m_locked) return;
  const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
  m_offsetX = position.x();
  m_offsetY = position.y();
}

void TCVPanel::UpdateScrollRanges() {
  if (m_locked) return;
  // The host goes first, since new ranges may move its scroll position; the offset is read back
  // afterwards.
  if (m_host != nullptr) m_host->ScrollRangesChanged();
  UpdateScrollOffset();
}

// ---------------------------------------------------------------- objects and lookups

TCVObject* TCVPanel::FindByObjectID(int id) const {
  // Controls win over connectors with the same ID. The test for a model object matters because
  // GetObjectID answers -1 for an unlinked symbol, which a search for -1 would otherwise match.
  for (TCVControl* control : m_controls)
    if (control->ModelObject() != nullptr && control->GetObjectID() == id) return control;
  for (TCVConnectorBase* connector : m_connectors)
    if (connector->ModelObject() != nullptr && connector->GetObjectID() == id) return connector;
  return nullptr;
}

void TCVPanel::GetModelObjects(QList<TKORNamedObject*>& list) const {
  // Appends without clearing the list, and an unlinked symbol contributes a null pointer, which
  // the caller has to expect.
  for (TCVControl* control : m_controls) list.append(control->ModelObject());
  for (TCVConnectorBase* connector : m_connectors) list.append(connector->ModelObject());
}

void TCVPanel::GetConnectors(const TCVControl* control, QList<TCVConnectorBase*>& list) const {
  list.append(control->AttachedConnectors());
}

void TCVPanel::GetSelfConnectors(QList<TCVConnectorBase*>& list, bool selectedOnly) const {
  // With selectedOnly, a loop counts as selected when its control is; whether the connector itself
  // is selected plays no part.
  for (TCVConnectorBase* connector : m_connectors)
    if (connector->IsSelfConnector() && (!selectedOnly || m_selection.Contains(connector->FromControl())))
      list.append(connector);
}

void TCVPanel::GetSelectedItems(QList<TCVObject*>& list) const {
  // A connector counts as selected along with both of its controls, so a group takes its inner
  // lines with it while lines leading out of the group stay behind.
  list.append(m_selection.Objects());
  for (TCVConnectorBase* connector : m_connectors)
    if (connector->FromControl() != nullptr && connector->ToControl() != nullptr &&
        m_selection.Contains(connector->FromControl()) && m_selection.Contains(connector->ToControl()))
      list.append(connector);
}

void TCVPanel::GetSelectedObjects(QList<TKORNamedObject*>& list) const {
  QList<TCVObject*> items;
  GetSelectedItems(items);
  // As in GetModelObjects, entries may be null.
  for (TCVObject* item : std::as_const(items)) list.append(item->ModelObject());
}

void TCVPanel::SelectAll() {
  QList<TCVObject*> controls;
  controls.reserve(m_controls.size());
  for (TCVControl* control : std::as_const(m_controls)) controls.append(control);
  // Added in one call instead of one by one. Connectors are left out; GetSelectedItems brings them
  // in through their ends.
  m_selection.AddAll(controls);
}

void TCVPanel::SelectControl(TCVObject* object) {
  if (object == nullptr) return;
  m_selection.Clear();
  // The view moves just when the control isn't wholly in sight, so going to a visible symbol
  // doesn't make the picture jump.
  if (!IsFullyVisible(object)) ScrollToControl(object);
  m_selection.Add(object);
}

void TCVPanel::GotoObject(int id) {
  if (TCVObject* object = FindByObjectID(id)) SelectControl(object);
}

bool TCVPanel::IsFullyVisible(TCVObject* object) const {
  const TCVControl* control = object->AsControl();
  // A connector has no rectangle to test and counts as not visible; ScrollToControl ignores it in
  // turn, so selecting one leaves the view where it is.
  if (control == nullptr) return false;
  const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
  const QSize size = m_host != nullptr ? m_host->CanvasSize() : QSize(0, 0);
  const int left = PixelsToUnits(position.x(), m_zoom);
  const int top = PixelsToUnits(position.y(), m_zoom);
  const int right = left + PixelsToUnits(size.width(), m_zoom);
  const int bottom = top + PixelsToUnits(size.height(), m_zoom);
  // Strict on all four sides: a control that touches the edge of the view counts as not fully
  // visible.
  return control->Left() > left && control->Top() > top && control->GetRight() < right && control->GetBottom() < bottom;
}

void TCVPanel::ScrollToControl(TCVObject* object) {
  const TCVControl* control = object->AsControl();
  if (control == nullptr || m_host == nullptr) return;
  const QSize size = m_host->CanvasSize();
  // Puts the control's top left corner in the middle of the canvas. A control at 1000 units at 50
  // percent stands at pixel 500, so a canvas 800 wide scrolls to 500 - 400 = 100.
  m_host->SetScrollPosition(UnitsToPixels(control->Left(), m_zoom) - size.width() / 2,
                            UnitsToPixels(control->Top(), m_zoom) - size.height() / 2);
  // Read back from the host, which may have settled on another position than the one asked for.
  UpdateScrollOffset();
}

QPoint TCVPanel::GetViewCenter() const {
  const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
  const QSize size = m_host != nullptr ? m_host->CanvasSize() : QSize(0, 0);
  return QPoint(PixelsToUnits(position.x() + size.width() / 2, m_zoom),
                PixelsToUnits(position.y() + size.height() / 2, m_zoom));
}

QPoint TCVPanel::GetPlacementPoint() const {
  // The last press decides where something new goes, as long as that place is still in view; after
  // scrolling away from it, or before any press, the middle of the view serves instead.
  if (m_pressed) {
    const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
    const QSize size = m_host != nullptr ? m_host->CanvasSize() : QSize(0, 0);
    if (QRect(position, size).contains(m_pressPoint))
      return QPoint(PixelsToUnits(m_pressPoint.x(), m_zoom), PixelsToUnits(m_pressPoint.y(), m_zoom));
  }
  return GetViewCenter();
}

QPoint TCVPanel::FindRoom(const QPoint& near, const QSize& size, const std::function<bool(const TCVControl*)>& ignore,
                          int gap) const {
  // Rings of places around `near`, one step further out each: a grid step
  // for a symbol, a larger one for a large block of pasted symbols. A bound
  // on the places tried keeps a crowded diagram of thousands of symbols quick.
  constexpr int kGridStep = 20;
  constexpr int kMaxTried = 20000;
  // An eighth of the larger side, cut to a multiple of 20 and at least 20: a block of 900 x 300
  // gives 900 / 8 = 112 and a step of 100, while a symbol 120 wide gives 15, which cuts to 0 and
  // is raised to 20.
  const int step = std::max(kGridStep, std::max(size.width(), size.height()) / 8 / kGridStep * kGridStep);
  // A place is clear when the bare size fits into the diagram and the size widened by the gap
  // meets no control. The gap may reach over the diagram's edge.
  const auto clear = [&](const QPoint& at) {
    if (at.x() < 0 || at.y() < 0 || at.x() + size.width() > m_diagramWidth || at.y() + size.height() > m_diagramHeight)
      return false;
    const QRect area(at.x() - gap, at.y() - gap, size.width() + 2 * gap, size.height() + 2 * gap);
    const QList<QGraphicsItem*> items = m_scene.items(QRectF(area), Qt::IntersectsItemBoundingRect);
    return std::none_of(items.cbegin(), items.cend(), [&](QGraphicsItem* item) {
      // The cast holds because AdoptControl and AdoptConnector are what fill the scene, and both
      // add TCVObjects.
      const TCVControl* control = static_cast<TCVObject*>(item)->AsControl();
      // Connectors, background controls and whatever the caller chooses to ignore, such as the
      // symbols being placed, don't take up room.
      if (control == nullptr || control->Background() || (ignore && ignore(control))) return false;
      // The scene answers by bounding rectangle, which need not equal the control's own, so the
      // exact rectangle decides.
      return QRect(control->Left(), control->Top(), control->Width(), control->Height()).intersects(area);
    });
  };
  if (clear(near)) return near;
  // Enough rings to cross the longer side of the diagram, so the search ends even where nothing is
  // free.
  const int rings = std::max(m_diagramWidth, m_diagramHeight) / step + 1;
  int tried = 0;
  std::vector<QPoint> ring;
  // The bound is tested between rings, and a ring once begun is finished. Ring r has 8r places, so
  // 70 rings make 19880; ring 71 still runs and the search stops at 20448.
  for (int r = 1; r <= rings && tried < kMaxTried; ++r) {
    ring.clear();
    for (int i = -r; i <= r; ++i) {
      ring.emplace_back(i, -r);
      ring.emplace_back(i, r);
      // The corners are already in through the top and bottom rows; without this test they would
      // be tried twice.
      if (i != -r && i != r) {
        ring.emplace_back(-r, i);
        ring.emplace_back(r, i);
      }
    }
    // The nearest places first; of two as near, the one right or below,
    // where a reader looks next.
    std::sort(ring.begin(), ring.end(), [](const QPoint& a, const QPoint& b) {
      const int da = a.x() * a.x() + a.y() * a.y();
      const int db = b.x() * b.x() + b.y() * b.y();
      if (da != db) return da < db;
      // Negated coordinates put the larger y first, then the larger x. In the first ring this
      // tries below, right, left and above, and then the diagonals.
      return std::make_pair(-a.y(), -a.x()) < std::make_pair(-b.y(), -b.x());
    });
    for (const QPoint& cell : ring) {
      const QPoint at = near + cell * step;
      ++tried;
      if (clear(at)) return at;
    }
  }
  // With no room found the wished place is returned although it is taken, so callers get a point
  // in any case.
  return near;
}

void TCVPanel::CenterControlBetween(TCVControl* control, const TCVControl* a, const TCVControl* b) {
  const QPoint ca = a->GetCenter();
  const QPoint cb = b->GetCenter();
  const int x = std::min(ca.x(), cb.x()) + (std::max(ca.x(), cb.x()) - std::min(ca.x(), cb.x())) / 2;
  const int y = std::min(ca.y(), cb.y()) + (std::max(ca.y(), cb.y()) - std::min(ca.y(), cb.y())) / 2;
  control->SetBounds(x, y, control->Width(), control->Height());
}

QPoint TCVPanel::SnapPoint(int x, int y) const {
  if (!Snapping()) return QPoint(x, y);
  // Cuts each coordinate to the grid line toward zero: with a grid of 20, (47, 33) becomes (40,
  // 20).
  return QPoint(x - x % m_gridSize, y - y % m_gridSize);
}

TRect TCVPanel::SnapRect(const TRect& rect) const {
  if (!Snapping()) return rect;
  const int step = ZoomedGridSize();
  // Shifts the whole rectangle by the remainder of its top left corner, so its size stays the
  // same. This works in pixels with the zoomed grid, unlike SnapPoint, which uses the grid in
  // units.
  return Offset(rect, -(rect.left % step), -(rect.top % step));
}

int TCVPanel::Extent(Side side, bool selectedOnly, bool withShadow) const {
  const bool lowest = side == Side::Left || side == Side::Top;
  const bool across = side == Side::Left || side == Side::Right;
  auto edge = [side](const TCVControl* control) {
    switch (side) {
      case Side::Left: return control->Left();
      case Side::Top: return control->Top();
      case Side::Right: return control->GetRight();
      case Side::Bottom: return control->GetBottom();
    }
    return 0;
  };
  auto further = [lowest](int extent, int value) { return lowest ? std::min(extent, value) : std::max(extent, value); };
  bool any = false;
  int extent = 0;
  for (const TCVControl* control : m_controls) {
    if (selectedOnly && !m_selection.Contains(control)) continue;
    // Shadows fall to the right and below, so they widen those two sides alone.
    const int value = edge(control) + (withShadow && !lowest ? TCVControl::kShadowOffset : 0);
    // The first control sets the extent. Starting the comparison from 0 would pin the left and top
    // sides to 0 whatever the controls' positions. Without controls the result stays 0.
    extent = any ? further(extent, value) : value;
    any = true;
  }
  QList<TCVConnectorBase*> loops;
  // A self-connector's bends can lie outside its control's rectangle, so its points count too.
  // Connectors between different controls are not considered.
  GetSelfConnectors(loops, selectedOnly);
  for (const TCVConnectorBase* connector : std::as_const(loops))
    for (const TCVPoint& point : connector->Points()) extent = further(extent, across ? point.x : point.y);
  return extent;
}

int TCVPanel::GetExtentLeft(bool selectedOnly) const { return Extent(Side::Left, selectedOnly, false); }
int TCVPanel::GetExtentTop(bool selectedOnly) const { return Extent(Side::Top, selectedOnly, false); }
int TCVPanel::GetExtentRight(bool selectedOnly, bool withShadow) const {
  return Extent(Side::Right, selectedOnly, withShadow);
}
int TCVPanel::GetExtentBottom(bool selectedOnly, bool withShadow) const {
  return Extent(Side::Bottom, selectedOnly, withShadow);
}

void TCVPanel::GetPageCells(TPageCells& cells, int pageWidth, int pageHeight, bool selectedOnly) const {
  cells.clear();
  // A page without a size has no cells; the set is left empty and the divisions below are avoided.
  if (pageWidth <= 0 || pageHeight <= 0) return;
  for (const TCVControl* control : m_controls)
    if (!selectedOnly || m_selection.Contains(control)) control->GetCornerPages(cells, pageWidth, pageHeight);
  // A connector is printed on every page of the block between its two ends.
  auto corners = [&](const TCVControl* control) {
    const int columns[2] = {control->Left() / pageWidth, control->GetRight() / pageWidth};
    const int rows[2] = {control->Top() / pageHeight, control->GetBottom() / pageHeight};
    return std::pair{std::pair{std::min(columns[0], columns[1]), std::max(columns[0], columns[1])},
                     std::pair{std::min(rows[0], rows[1]), std::max(rows[0], rows[1])}};
  };
  for (const TCVConnectorBase* connector : m_connectors) {
    const TCVControl* from = connector->FromControl();
    const TCVControl* to = connector->ToControl();
    if (from == nullptr || to == nullptr) continue;
    if (selectedOnly && !(m_selection.Contains(from) && m_selection.Contains(to))) continue;
    const auto [fromColumns, fromRows] = corners(from);
    const auto [toColumns, toRows] = corners(to);
    // Every pair of corner cells spans a block; together they span the block
    // from the smallest to the largest column and row of both.
    const int firstColumn = std::min(fromColumns.first, toColumns.first);
    // With pages 1000 units wide, a control from 200 to 400 and another from 2100 to 2300 give
    // columns 0 to 2, so the page between them is included although neither control touches it.
    const int lastColumn = std::max(fromColumns.second, toColumns.second);
    const int firstRow = std::min(fromRows.first, toRows.first);
    const int lastRow = std::max(fromRows.second, toRows.second);
    for (int column = firstColumn; column <= lastColumn; ++column)
      for (int row = firstRow; row <= lastRow; ++row) cells.insert(PageCell(column, row));
  }
}

void TCVPanel::Release() {
  // Controls go first here because their Delete takes the attached connectors along; the second
  // loop removes what remains. Both loops end because Delete takes the object out of its list.
  m_selection.Clear();
  while (!m_controls.isEmpty()) m_controls.last()->Delete();
  while (!m_connectors.isEmpty()) m_connectors.last()->Delete();
}

// ---------------------------------------------------------------- hit testing

QList<TCVObject*> TCVPanel::ObjectsNear(const TRect& rect, int marginPixels) const {
  // Converts canvas pixels to units. The extra unit on each side makes up for rounding: pixel 101
  // with a margin of 8 at 200 percent gives 46.5, rounded to 47 and widened to 46. Callers get
  // candidates near the rectangle and still have to test them exactly.
  const int left = PixelsToUnits(rect.left - marginPixels, m_zoom) - 1;
  const int top = PixelsToUnits(rect.top - marginPixels, m_zoom) - 1;
  const int right = PixelsToUnits(rect.right + marginPixels, m_zoom) + 1;
  const int bottom = PixelsToUnits(rect.bottom + marginPixels, m_zoom) + 1;
  const QList<QGraphicsItem*> items =
      m_scene.items(QRectF(left, top, right - left, bottom - top), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
  QList<TCVObject*> objects;
  objects.reserve(items.size());
  for (QGraphicsItem* item : items) objects.append(static_cast<TCVObject*>(item));
  // The scene's own stacking order isn't the panel's, so the paint order is established here;
  // callers walk the list backwards to meet the topmost object first.
  std::sort(objects.begin(), objects.end(), SortByPaintOrder);
  return objects;
}

TCVObject* TCVPanel::ObjectAt(int x, int y) const {
  // Connectors are hit a few pixels beside their line.
  const QList<TCVObject*> near = ObjectsNear(TRect{x, y, x + 1, y + 1}, 8);
  // Three passes mirror the paint layers from the top down: ordinary controls, connectors,
  // background controls. A line over a background control is therefore hit before it, while a
  // control hides the lines beneath.
  for (auto it = near.crbegin(); it != near.crend(); ++it)
    if (TCVControl* control = (*it)->AsControl(); control != nullptr && !control->Background() && control->ContainsPoint(x, y))
      return control;
  for (auto it = near.crbegin(); it != near.crend(); ++it)
    if (TCVConnectorBase* connector = (*it)->AsConnector(); connector != nullptr && connector->HitTest(x, y))
      return connector;
  for (auto it = near.crbegin(); it != near.crend(); ++it)
    if (TCVControl* control = (*it)->AsControl(); control != nullptr && control->Background() && control->ContainsPoint(x, y))
      return control;
  return nullptr;
}

TCVConnectorBase* TCVPanel::ConnectorAt(int x, int y) const {
  // Asks for connectors alone, so it also finds a line that runs beneath a control, where ObjectAt
  // would answer with the control.
  const QList<TCVObject*> near = ObjectsNear(TRect{x, y, x + 1, y + 1}, 8);
  for (auto it = near.crbegin(); it != near.crend(); ++it)
    if (TCVConnectorBase* connector = (*it)->AsConnector(); connector != nullptr && connector->HitTest(x, y))
      return connector;
  return nullptr;
}

TCVControl* TCVPanel::ConnectableAt(int x, int y) const {
  TCVObject* object = ObjectAt(x, y);
  TCVControl* control = object != nullptr ? object->AsControl() : nullptr;
  // Judges the topmost object alone: a connector lying over a connectable background control gives
  // null.
  return control != nullptr && control->Connectable() ? control : nullptr;
}

QList<TCVObject*> TCVPanel::ControlsInRect(const TRect& rect) const {
  // The band may have been drawn in any direction, so its edges are put in order before the
  // comparison.
  const TRect band = NormalizeRect(rect);
  QList<TCVObject*> inside;
  for (TCVObject* object : ObjectsNear(band, 1)) {
    const TCVControl* control = object->AsControl();
    if (control == nullptr) continue;
    const TRect r = control->GetZoomedRect();
    // A control has to lie wholly inside, with shared edges allowed; merely touching the band is
    // not enough.
    if (r.left >= band.left && r.top >= band.top && r.right <= band.right && r.bottom <= band.bottom)
      inside.append(object);
  }
  return inside;
}

void TCVPanel::SelectInRect(const TRect& rect) { m_selection.AddAll(ControlsInRect(rect)); }

// ---------------------------------------------------------------- mouse and keyboard

void TCVPanel::FireClick(TCVObject* object) {
  if (OnObjectClick) OnObjectClick(object);
}

void TCVPanel::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
  const int sx = x + m_offsetX;
  const int sy = y + m_offsetY;
  // Kept in canvas pixels, so it stays on the same spot of the diagram when the view scrolls. It
  // is stored ahead of the branches because the insert handler may ask GetPlacementPoint for it.
  m_pressPoint = QPoint(sx, sy);
  m_pressed = true;
  if (button == Qt::RightButton) {
    TCVObject* object = ObjectAt(sx, sy);
    if (OnObjectPopup) OnObjectPopup(object);
    FireClick(nullptr);
    return;
  }
  if (button != Qt::LeftButton) return;
  // The order of the tests below is a priority: a pending connection, panning, a resize handle,
  // inserting, a double click, and last the object under the mouse. Each of the first ones
  // returns, so one press starts one interaction.
  if (m_connectMode && m_connectSecondClick) {
    // The second click of click-then-click connecting: a connectable control
    // is the target (the source itself makes a self-reference); anything else
    // ends connect mode.
    m_doubleClickPending = false;
    m_connectSecondClick = false;
    // Null when nothing connectable lies there; FireConnect then skips the event and just ends the
    // mode.
    m_connectTarget = ConnectableAt(sx, sy);
    FireConnect();
    return;
  }
  if (m_panState == PanState::Armed) {
    m_panState = PanState::Dragging;
    if (OnPan) OnPan(this, 0);
    const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
    // The sum of scroll position and mouse position; MouseMove subtracts the new mouse position
    // from it to get the new scroll position.
    m_panAnchor = QPoint(position.x() + x, position.y() + y);
    return;
  }
  // The handle was found by UpdateCursor during the last move without a button, so the press needs
  // no hit test of its own.
  if (m_selection.HandleType() != 0) {
    m_resizeActive = true;
    m_selection.SetLastResizePoint(QPoint(sx, sy));
    FireClick(nullptr);
    return;
  }
  if (m_insertMode) {
    // The mode is still on while the handler runs and goes off after it, so one press inserts
    // once.
    if (OnInsert) OnInsert(this);
    m_insertMode = false;
    FireClick(nullptr);
    return;
  }
  TCVObject* object = ObjectAt(sx, sy);
  if (m_doubleClickPending) {
    // The first press of the double click may have begun a connection, which is dropped before the
    // handler runs.
    SetConnectMode(false);
    m_doubleClickPending = false;
    if (OnObjectDblClick) OnObjectDblClick(object);
    FireClick(object);
    return;
  }
  if (object == nullptr) {
    // A press on the empty canvas ends connect mode, clears the selection even with Shift held,
    // and starts a rubber band.
    SetConnectMode(false);
    m_selection.Clear();
    m_rubberBandActive = true;
    FireClick(nullptr);
    return;
  }
  FireClick(object);
  // The handler may have deleted the object or changed the modes.
  if (ObjectAt(sx, sy) != object) return;
  if (TCVControl* control = object->AsControl()) {
    if (m_connectMode) {
      if (control->Connectable()) m_connectSource = control;
      m_connectDragged = false;
      return;
    }
    // A control that is already selected leaves the selection as it is, so a whole group can be
    // dragged by one member. Otherwise it replaces the selection, or joins it with Shift.
    if (!m_selection.Contains(control)) {
      if (!modifiers.testFlag(Qt::ShiftModifier)) m_selection.Clear();
      m_selection.Add(control);
    }
    m_moveTarget = control;
    m_selection.StartMove(sx, sy);
  } else if (TCVConnectorBase* connector = object->AsConnector()) {
    if (m_connectMode) return;
    if (!m_selection.Contains(connector)) {
      // Connectors are selected one at a time; Shift has no effect on them.
      m_selection.Clear();
      m_selection.Add(connector);
    }
    connector->HitSegment(sx, sy);
    m_draggedConnector = connector;
  }
}

void TCVPanel::MouseMove(Qt::KeyboardModifiers modifiers, int x, int y) {
  const int sx = x + m_offsetX;
  const int sy = y + m_offsetY;
  m_currentPoint = QPoint(sx, sy);
  if (m_insertMode) return;
  if (m_panState == PanState::Dragging) {
    if (m_host != nullptr) {
      // The content follows the mouse: scrolled to 100 and pressed at x = 50 the anchor is 150,
      // and with the mouse at 30 the view scrolls to 120.
      m_host->SetScrollPosition(m_panAnchor.x() - x, m_panAnchor.y() - y);
      UpdateScrollOffset();
      m_host->RepaintNow();
    }
    if (OnPan) OnPan(this, 1);
    const QPoint position = m_host != nullptr ? m_host->ScrollPosition() : QPoint(0, 0);
    // Taken anew from the position the host really reached. At the end of the scroll range the
    // anchor thus doesn't run ahead, and moving back takes effect at once.
    m_panAnchor = QPoint(position.x() + x, position.y() + y);
    return;
  }
  // Armed but not pressed: no cursor change and no handle detection until panning is switched off.
  if (m_panState != PanState::Off) return;
  if (m_connectMode) {
    if (m_connectSource != nullptr) {
      SetConnectLine(TRect{m_pressPoint.x(), m_pressPoint.y(), sx, sy});
      // Once set it stays set until the next press on a control, so a drag that returns to its
      // source is still told apart from a click.
      if ((m_currentPoint - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) m_connectDragged = true;
    }
    return;
  }
  if (m_resizeActive) {
    m_selection.ResizeTo(sx, sy);
    m_selection.SetLastResizePoint(QPoint(sx, sy));
  } else if (m_moveTarget != nullptr) {
    m_selection.MoveOutline(sx, sy);
  } else if (m_draggedConnector != nullptr) {
    m_draggedConnector->DragSegment(sx, sy);
    // Tested again because dragging can delete the connector, and ForgetObject then clears the
    // pointer.
    if (m_draggedConnector != nullptr) m_selection.UpdateConnectorHandles(m_draggedConnector);
  } else if (m_rubberBandActive) {
    SetRubberBand(TRect{m_pressPoint.x(), m_pressPoint.y(), sx, sy});
  } else {
    // Hover detection runs just when no interaction is under way; during a resize it would replace
    // the active handle.
    UpdateCursor(sx, sy);
  }
}

void TCVPanel::FireConnect() {
  // Connect mode ends whatever the handler does, also when it throws.
  try {
    // The handler reads the source and the target from the panel, so the mode may end, which
    // clears both, just after it returns.
    if (m_connectTarget != nullptr && OnConnect) OnConnect(this);
  } catch (...) {
    SetConnectMode(false);
    throw;
  }
  SetConnectMode(false);
}

void TCVPanel::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
  const int sx = x + m_offsetX;
  const int sy = y + m_offsetY;
  // The next press needs a fresh hover to find a handle again. The resize in progress is tracked
  // by its own flag and is still finished below.
  m_selection.SetHandleType(0);
  if (m_panState == PanState::Dragging) {
    // Back to armed, not off: the next press pans again.
    m_panState = PanState::Armed;
    if (OnPan) OnPan(this, 2);
    return;
  }
  if (m_connectMode && m_connectSource != nullptr) {
    // Already waiting for the second click, which MouseDown handles; a release in between must not
    // complete the connection.
    if (m_connectSecondClick) return;
    m_connectTarget = ConnectableAt(sx, sy);
    // A click on the source (released without a drag) waits for a click on the
    // target; a drag that comes back to the source connects it to itself.
    if (m_connectTarget == m_connectSource && !m_connectDragged &&
        (QPoint(sx, sy) - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
      m_connectTarget = nullptr;
      m_connectSecondClick = true;
      return;
    }
    FireConnect();
    return;
  }
  if (m_resizeActive) {
    m_resizeActive = false;
    // The connectors of the resized control are brought up to date once the size is final.
    if (!m_selection.Objects().isEmpty())
      if (TCVControl* control = m_selection.Objects().first()->AsControl()) control->RefreshConnectors();
  }
  if (m_rubberBandActive) {
    m_rubberBandActive = false;
    // Uses the band before it is emptied on the next line. The selection was cleared on the press,
    // so the result is what the band encloses.
    SelectInRect(m_rubberBand);
    SetRubberBand(TRect{});
  }
  if (m_moveTarget != nullptr) {
    // Cleared before the move is carried out, so nothing that happens during MoveTo finds a drag
    // still pending.
    m_moveTarget = nullptr;
    m_selection.EndMoveOutline();
    m_selection.MoveTo(sx, sy);
  }
  m_draggedConnector = nullptr;
}

bool TCVPanel::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  int dx = 0;
  int dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    // False tells the caller that the key was not used here, as does the test for selected
    // controls below, so it can be handled elsewhere.
    default: return false;
  }
  if (m_selection.GetControlCount() == 0) return false;
  if (Snapping()) {
    // One grid step either way: a one-pixel step would be snapped back down
    // to where it was going right or down, and a whole step going left or up.
    m_selection.MoveByUnits(dx * m_gridSize, dy * m_gridSize);
  } else {
    // Without snapping the arrows move by one pixel, and with Ctrl by as many pixels as the grid
    // size says.
    const int step = modifiers.testFlag(Qt::ControlModifier) ? m_gridSize : 1;
    m_selection.MoveBy(dx * step, dy * step);
  }
  return true;
}

void TCVPanel::SetCursorShape(Qt::CursorShape shape) {
  if (shape == m_cursor) return;
  m_cursor = shape;
  if (m_host != nullptr) m_host->SetCursorShape(shape);
}

void TCVPanel::UpdateCursor(int x, int y) {
  // Reset first, so leaving a handle or changing the selection doesn't leave an old type behind
  // for the next press to act on.
  m_selection.SetHandleType(0);
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (m_selection.Count() == 1) {
    TCVObject* object = m_selection.Objects().first();
    if (object->AsControl() != nullptr) {
      const int type = m_selection.HandleAt(x, y);
      m_selection.SetHandleType(type);
      // Opposite handles share a cursor, and their numbers add up to 9: 1 and 8, 2 and 7, 3 and 6,
      // 4 and 5.
      switch (type) {
        case 1: case 8: shape = Qt::SizeFDiagCursor; break;
        case 2: case 7: shape = Qt::SizeHorCursor; break;
        case 3: case 6: shape = Qt::SizeBDiagCursor; break;
        case 4: case 5: shape = Qt::SizeVerCursor; break;
        default: break;
      }
    } else if (TCVConnectorBase* connector = object->AsConnector()) {
      const int segment = connector->HitSegment(x, y);
      // A segment moves across its own direction, so a horizontal one shows the vertical cursor. A
      // negative index means no segment lies under the mouse.
      if (segment >= 0) shape = connector->SegmentIsHorizontal(segment) ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    }
  }
  SetCursorShape(shape);
}

void TCVPanel::SetRubberBand(const TRect& rect) {
  const TRect normal = NormalizeRect(rect);
  if (normal == m_rubberBand) return;
  // Both the old and the new area are repainted; without the first the former outline would remain
  // on the canvas.
  InvalidateScrolled(m_rubberBand);
  m_rubberBand = normal;
  InvalidateScrolled(m_rubberBand);
}

// The rectangle is the area to repaint, not the line itself: putting the edges in order loses the
// direction, so PaintArea draws from the press point to the current point.
void TCVPanel::SetConnectLine(const TRect& rect) {
  const TRect normal = NormalizeRect(rect);
  if (normal == m_connectLine) return;
  InvalidateScrolled(m_connectLine);
  m_connectLine = normal;
  InvalidateScrolled(m_connectLine);
}

// ---------------------------------------------------------------- painting

void TCVPanel::PaintArea(QPainter& painter, const TRect& area) {
  // A paint request arriving during painting is dropped. The guard below releases the lock on
  // every way out, also when painting throws, since a lock left on would freeze the canvas and the
  // scrolling.
  if (m_locked) return;
  m_locked = true;
  struct TUnlock {
    bool& locked;
    ~TUnlock() { locked = false; }
  } unlock{m_locked};
  const TRect rect = NormalizeRect(area);
  painter.save();
  const QBrush background(ToQColor(m_backgroundColor));
  painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), background);
  painter.setBrush(background);
  PaintGrid(painter, rect);
  PaintPageDividers(painter, rect);
  // The painter is already in canvas pixels, so no offset is applied here or for the selection.
  // The handles and the two rubber lines follow, on top of all objects.
  PaintObjects(painter, rect, 0, 0, m_zoom, false, true, true);
  m_selection.Paint(painter, rect, 0, 0);
  if (!IsEmptyRect(m_rubberBand)) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline in Qt takes up one pixel more than the rectangle's size, so the size is
    // reduced by one to stay inside the invalidated area.
    painter.drawRect(QRect(m_rubberBand.left, m_rubberBand.top, m_rubberBand.Width() - 1, m_rubberBand.Height() - 1));
  }
  if (m_connectMode && m_connectSource != nullptr) {
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawLine(m_pressPoint, m_currentPoint);
  }
  painter.restore();
}

void TCVPanel::PaintGrid(QPainter& painter, const TRect& rect) const {
  if (!m_showGrid) return;
  const int step = ZoomedGridSize();
  if (step < kMinGridDotStep) return;
  // One tile of the grid, a 2 x 2 dot in its corner, repeated from the
  // diagram's origin: a screen of dots in one fill.
  const QColor background = ToQColor(m_backgroundColor);
  const QColor color = ToQColor(m_gridColor);
  // The tile is rebuilt just when the step or a colour changed. The first call finds an image of
  // width 0 and builds it too.
  if (m_gridTile.width() != step || m_gridTileBackground != background || m_gridTileColor != color) {
    m_gridTile = QImage(step, step, QImage::Format_RGB32);
    m_gridTile.fill(background);
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y) m_gridTile.setPixelColor(x, y, color);
    m_gridTileBackground = background;
    m_gridTileColor = color;
  }
  // Dots stand up to the diagram's edges, each whole.
  const int right = std::min(rect.right, UnitsToPixels(m_diagramWidth, m_zoom) / step * step + 2);
  const int bottom = std::min(rect.bottom, UnitsToPixels(m_diagramHeight, m_zoom) / step * step + 2);
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  if (right <= left || bottom <= top) return;
  painter.save();
  // Ties the tiles to the diagram's origin. Otherwise, the dots of separately painted areas might
  // not line up.
  painter.setBrushOrigin(0, 0);
  painter.fillRect(QRect(left, top, right - left, bottom - top), QBrush(m_gridTile));
  painter.restore();
}

void TCVPanel::PaintPageDividers(QPainter& painter, const TRect& rect) const {
  if (!m_showPageDividers || m_pageWidth <= 0 || m_pageHeight <= 0) return;
  const QSize steps = PageDividerSteps();
  const int horizontalStep = steps.width();
  const int verticalStep = steps.height();
  const QColor color = ToQColor(m_gridColor);
  const int height = UnitsToPixels(m_diagramHeight, m_zoom);
  const int width = UnitsToPixels(m_diagramWidth, m_zoom);
  for (int i = 1; horizontalStep > 0 && i <= m_diagramWidth / horizontalStep; ++i) {
    // Each line is scaled from its own position in units, so rounding doesn't add up: with steps
    // of 333 units at 50 percent the third line stands at 500, not at 3 * 167 = 501.
    const int x = UnitsToPixels(horizontalStep * i, m_zoom);
    const TRect line{x, 0, x + 1, height};
    if (RectsNear(line, rect)) painter.fillRect(x, 0, 1, height, color);
  }
  if (verticalStep <= 0) return;
  for (int j = 1; j <= m_diagramHeight / verticalStep; ++j) {
    const int y = UnitsToPixels(verticalStep * j, m_zoom);
    const TRect line{0, y, width, y + 1};
    if (RectsNear(line, rect)) painter.fillRect(0, y, width, 1, color);
  }
}

// Runs every step at once on the one painter; ForEachPaintStep alone decides the order.
void TCVPanel::PaintObjects(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                            bool selectedOnly, bool withShadows, bool clip) {
  ForEachPaintStep(updateRect, offsetX, offsetY, zoom, selectedOnly, withShadows, clip,
                   [&painter](const std::function<void(QPainter&)>& paint) { paint(painter); });
}

// Splits painting into steps in layer order, so a caller can wrap each one. The steps hold
// references to local variables, so they must run before the callback returns and can't be stored
// for later.
void TCVPanel::ForEachPaintStep(const TRect& updateRect, int offsetX, int offsetY, int zoom, bool selectedOnly,
                                bool withShadows, bool clip, const TPaintStep& step) {
  QList<TCVObject*> objects;
  if (selectedOnly) {
    GetSelectedItems(objects);
    // The selection is ordered by when things were selected or collected, so it is sorted to paint
    // as it does on the full canvas.
    std::stable_sort(objects.begin(), objects.end(), SortByPaintOrder);
  } else if (clip && zoom == m_zoom) {
    // Only what the scene's index finds near the update rectangle.
    objects = ObjectsNear(Offset(updateRect, offsetX, offsetY), 8);
  } else {
    objects.reserve(m_controls.size() + m_connectors.size());
    for (TCVControl* control : std::as_const(m_controls)) objects.append(control);
    for (TCVConnectorBase* connector : std::as_const(m_connectors)) objects.append(connector);
    std::sort(objects.begin(), objects.end(), SortByPaintOrder);
  }
  // A background control's shadow goes under it, not over it.
  for (TCVObject* object : std::as_const(objects))
    if (TCVControl* control = object->AsControl(); control != nullptr && control->Background()) {
      if (withShadows) step([&](QPainter& painter) { control->PaintShadow(painter, offsetX, offsetY, zoom); });
      step([&](QPainter& painter) { control->PaintIfVisible(painter, updateRect, offsetX, offsetY, zoom, clip); });
    }
  // All these shadows are laid down before any connector or ordinary control, so no shadow falls
  // over a neighbouring symbol or a line.
  if (withShadows)
    for (TCVObject* object : std::as_const(objects))
      if (TCVControl* control = object->AsControl(); control != nullptr && !control->Background())
        step([&](QPainter& painter) { control->PaintShadow(painter, offsetX, offsetY, zoom); });
  // Connectors go over shadows and background controls but under the ordinary controls of the last
  // loop; ObjectAt tests in the reverse order, and the two have to stay in step.
  for (TCVObject* object : std::as_const(objects))
    if (TCVConnectorBase* connector = object->AsConnector())
      step([&](QPainter& painter) { connector->PaintIfVisible(painter, updateRect, offsetX, offsetY, zoom, clip); });
  for (TCVObject* object : std::as_const(objects))
    if (TCVControl* control = object->AsControl(); control != nullptr && !control->Background())
      step([&](QPainter& painter) { control->PaintIfVisible(painter, updateRect, offsetX, offsetY, zoom, clip); });
}
