#pragma once

#include "cvPanelHost.h"
#include "cvSelection.h"

#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class TCVControl;
class TCVConnectorBase;
class TCVPanel;
class TKORDisplayPreferences;

// The scene of a panel: its index finds the objects near a rectangle, and its
// background is the panel's painting, so render() paints the diagram on any
// painter (a view, an image, a printer).
class TCVScene : public QGraphicsScene {
public:
  explicit TCVScene(TCVPanel* panel) : m_panel(panel) {}

protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
  TCVPanel* m_panel;
};

// The canvas of a diagram: its objects in paint order, the selection, zoom,
// grid and page dividers, hit testing and the editing interactions driven by
// mouse and keyboard (select, move, resize, rubber band, segment drag,
// connect, insert, pan). It reports what the user did through its events and
// leaves the model alone. It needs no window: a view (TCVPanelView) shows it
// and feeds it the mouse and the keys, in window pixels.
//
// Coordinates: units for positions and sizes; scrolled pixels (zoomed units)
// for the mouse, the handles and the rubber band; window pixels are scrolled
// pixels less the scroll offset.
class TCVPanel {
public:
  using TNotifyEvent = std::function<void(TCVPanel* sender)>;
  using TObjectEvent = std::function<void(TCVObject* object)>;
  // The object, or none for the canvas itself.
  using TClickEvent = std::function<void(TCVObject* object)>;
  using TPanEvent = std::function<void(TCVPanel* sender, int phase)>;
  using TSelectionEvent = std::function<void(TCVSelection* selection)>;

  enum class PanState { Off = 0, Armed = 1, Dragging = 2 };

  static constexpr int kMinZoom = 10;
  static constexpr int kMaxZoom = 200;
  static constexpr int kMinGridSize = 1;
  static constexpr int kMaxGridSize = 200;
  static constexpr int kPageDividerStep = 900;

  TCVPanel();
  // Frees the remaining objects; Release unlinks them from their model objects first.
  virtual ~TCVPanel();
  TCVPanel(const TCVPanel&) = delete;
  TCVPanel& operator=(const TCVPanel&) = delete;

  TCVScene* Scene() { return &m_scene; }
  TCVPanelHost* Host() const { return m_host; }
  // The view showing the panel, or none.
  void SetHost(TCVPanelHost* host);

  // ---- Modes and settings ------------------------------------------------------

  TColor BackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(TColor color);
  TColor GridColor() const { return m_gridColor; }
  void SetGridColor(TColor color);
  int PageWidth() const { return m_pageWidth; }
  void SetPageWidth(int width);
  int PageHeight() const { return m_pageHeight; }
  void SetPageHeight(int height);
  // The printer's orientation: the page dividers are the pages printed at
  // 100 %, whose 900-unit side is the width upright and the height on its side.
  bool PageLandscape() const { return m_pageLandscape; }
  void SetPageLandscape(bool on);
  // The distance between two page dividers across (x) and down (y), in units.
  QSize PageDividerSteps() const;
  int Zoom() const { return m_zoom; }
  // Ignored outside 10..200. A new zoom empties the selection and recomputes
  // every object; the scroll ranges are recomputed in any case.
  void SetZoom(int zoom);
  int GridSize() const { return m_gridSize; }
  // Kept within 1..200 (the value may come from a settings file).
  void SetGridSize(int size);
  // The grid step in pixels at the zoom, at least 1.
  int ZoomedGridSize() const;
  bool ShowGrid() const { return m_showGrid; }
  void SetShowGrid(bool on);
  bool SnapToGrid() const { return m_snapToGrid; }
  void SetSnapToGrid(bool on) { m_snapToGrid = on; }
  // The grid is shown and snapping is on.
  bool Snapping() const { return m_showGrid && m_snapToGrid; }
  bool ShowPageDividers() const { return m_showPageDividers; }
  void SetShowPageDividers(bool on);
  int DiagramWidth() const { return m_diagramWidth; }
  int DiagramHeight() const { return m_diagramHeight; }
  // Refused (false) below the extent of the symbols with their shadow, or while painting.
  bool SetDiagramWidth(int width);
  bool SetDiagramHeight(int height);
  int DiagramID() const { return m_diagramID; }
  void SetDiagramID(int id) { m_diagramID = id; }
  // The name of the diagram the panel shows (a stamp lists it).
  const QString& DiagramName() const { return m_diagramName; }
  void SetDiagramName(const QString& name) { m_diagramName = name; }
  // The display preferences of the project the diagram belongs to (symbols
  // read their fonts from them when loaded); not owned, none for a panel alone.
  const TKORDisplayPreferences* DisplayPreferences() const { return m_displayPreferences; }
  void SetDisplayPreferences(const TKORDisplayPreferences* preferences) { m_displayPreferences = preferences; }
  bool ConnectMode() const { return m_connectMode; }
  void SetConnectMode(bool on);
  bool InsertMode() const { return m_insertMode; }
  void SetInsertMode(bool on) { m_insertMode = on; }
  PanState GetPanState() const { return m_panState; }
  void StartPanMode() { m_panState = PanState::Armed; }
  void StopPanMode() { m_panState = PanState::Off; }
  // Pixels per step of the scroll bars' arrows: a tenth of the zoom, at least 1.
  int ScrollIncrement() const;
  QPoint ScrollOffset() const { return QPoint(m_offsetX, m_offsetY); }
  // Takes the offset from the host's scroll bars (0, 0 without a host).
  void UpdateScrollOffset();
  void UpdateScrollRanges();

  // ---- Objects and lookups -------------------------------------------------------

  // Creates an object of the class with this panel as owner (it joins its
  // list) and forwards its loaded event as OnControlLoaded.
  template <typename T>
  T* CreateObject() {
    T* object = new T(this);
    object->SetOnLoaded([this](TCVObject* loaded) { ForwardControlLoaded(loaded); });
    return object;
  }
  const QList<TCVControl*>& Controls() const { return m_controls; }
  const QList<TCVConnectorBase*>& Connectors() const { return m_connectors; }
  TCVControl* GetControl(int index) const { return m_controls.value(index); }
  TCVConnectorBase* GetConnector(int index) const { return m_connectors.value(index); }
  // The first control, then the first connector, showing the model object.
  TCVObject* FindByObjectID(int id) const;
  bool HasObject(int id) const { return FindByObjectID(id) != nullptr; }
  void GetModelObjects(QList<TKORNamedObject*>& list) const;
  void GetConnectors(const TCVControl* control, QList<TCVConnectorBase*>& list) const;
  void GetSelfConnectors(QList<TCVConnectorBase*>& list, bool selectedOnly) const;
  // The selected objects, then every connector whose two ends are selected.
  void GetSelectedItems(QList<TCVObject*>& list) const;
  void GetSelectedObjects(QList<TKORNamedObject*>& list) const;
  TCVSelection& Selection() { return m_selection; }
  const TCVSelection& Selection() const { return m_selection; }
  void SelectAll();
  void SelectControl(TCVObject* object);
  void GotoObject(int id);
  bool IsFullyVisible(TCVObject* object) const;
  void ScrollToControl(TCVObject* object);
  // The centre of the visible area, in units.
  QPoint GetViewCenter() const;
  // Where a symbol made by a command goes (units): the last press on the
  // diagram while it lies in the visible area, else the centre of that area.
  QPoint GetPlacementPoint() const;
  // The top-left corner (units) nearest to `near` at which a rectangle of
  // `size` keeps `gap` units clear of every symbol but the background ones
  // (group boxes) and those `ignore` names (the symbols being placed), within
  // the diagram; `near` itself when it is clear or no clear place is found
  // close enough.
  QPoint FindRoom(const QPoint& near, const QSize& size, const std::function<bool(const TCVControl*)>& ignore,
                  int gap = 20) const;
  void CenterControlBetween(TCVControl* control, const TCVControl* a, const TCVControl* b);
  // Snaps down to the grid while snapping (units).
  QPoint SnapPoint(int x, int y) const;
  // Moves the rectangle (pixels) so its top-left corner is on the zoomed grid while snapping.
  TRect SnapRect(const TRect& rect) const;
  int GetExtentLeft(bool selectedOnly) const;
  int GetExtentTop(bool selectedOnly) const;
  int GetExtentRight(bool selectedOnly, bool withShadow) const;
  int GetExtentBottom(bool selectedOnly, bool withShadow) const;
  void GetPageCells(TPageCells& cells, int pageWidth, int pageHeight, bool selectedOnly) const;
  // Deletes every object (unlinking each from its model object), controls then
  // connectors, each from the last to the first.
  void Release();

  // ---- Hit testing (scrolled pixels) ------------------------------------------------

  // Controls that are not background controls, then connectors, then
  // background controls; each from the topmost down.
  TCVObject* ObjectAt(int x, int y) const;
  TCVConnectorBase* ConnectorAt(int x, int y) const;
  TCVControl* ConnectableAt(int x, int y) const;
  // Every control whose zoomed rectangle lies inside the rectangle, in list order.
  QList<TCVObject*> ControlsInRect(const TRect& rect) const;

  // ---- Mouse and keyboard (window pixels) -------------------------------------------

  // In connect mode the source is where a press begins and the target where
  // its release ends; a press released in place on the source (a click)
  // leaves the target to the next press instead (click, then click).
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
  // The platform's double-click notification: the press that follows fires OnObjectDblClick.
  void SetDoubleClickPending() { m_doubleClickPending = true; }
  // Arrow keys move the selection; true when the key moved something.
  bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

  QPoint PressPoint() const { return m_pressPoint; }
  QPoint CurrentPoint() const { return m_currentPoint; }
  TCVControl* ConnectSource() const { return m_connectSource; }
  TCVControl* ConnectTarget() const { return m_connectTarget; }
  TCVControl* MoveTarget() const { return m_moveTarget; }
  TCVConnectorBase* DraggedConnector() const { return m_draggedConnector; }
  bool RubberBandActive() const { return m_rubberBandActive; }
  bool ResizeActive() const { return m_resizeActive; }
  const TRect& RubberBand() const { return m_rubberBand; }
  const TRect& ConnectLine() const { return m_connectLine; }
  void SetRubberBand(const TRect& rect);
  void SetConnectLine(const TRect& rect);
  void SelectInRect(const TRect& rect);
  Qt::CursorShape Cursor() const { return m_cursor; }

  // ---- Events ------------------------------------------------------------------------

  TPanEvent OnPan;
  TObjectEvent OnControlLoaded;
  TSelectionEvent OnSelectionChange;
  TNotifyEvent OnConnectModeChange;
  TNotifyEvent OnConnect;
  TNotifyEvent OnInsert;
  TClickEvent OnObjectPopup;
  TClickEvent OnObjectDblClick;
  // With the object, or none for a click on the canvas itself.
  TClickEvent OnObjectClick;

  // ---- Painting ----------------------------------------------------------------------

  // Paints the area (scrolled pixels) with everything on it: background, grid,
  // page dividers, objects, selection, rubber band, connect line. The painter
  // maps scrolled pixels to its device. Nothing while already painting.
  void PaintArea(QPainter& painter, const TRect& rect);
  void PaintObjects(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                    bool selectedOnly, bool withShadows, bool clip);
  // The steps of PaintObjects in their order, one a shadow, connector or
  // symbol, each handed to `step` to be run on the painter it chooses.
  using TPaintStep = std::function<void(const std::function<void(QPainter&)>& paint)>;
  void ForEachPaintStep(const TRect& updateRect, int offsetX, int offsetY, int zoom, bool selectedOnly,
                        bool withShadows, bool clip, const TPaintStep& step);
  bool Locked() const { return m_locked; }

  // ---- For the objects ----------------------------------------------------------------

  // Repaints the rectangle (window pixels) in the host; nothing without one.
  void InvalidateWindowRect(const TRect& rect) const;
  void InvalidateAll() const;

private:
  friend class TCVObject;
  friend class TCVControl;
  friend class TCVConnectorBase;

  enum class Side { Left, Top, Right, Bottom };
  // The outermost edge on that side of the controls counted, 0 without any,
  // widened by the points of their self-referencing connectors.
  int Extent(Side side, bool selectedOnly, bool withShadow) const;
  void AdoptControl(TCVControl* control);
  void AdoptConnector(TCVConnectorBase* connector);
  // Forgets the object everywhere the panel keeps it; the one unlink path.
  void ForgetObject(TCVObject* object);
  void ForwardControlLoaded(TCVObject* object);
  // OnConnect with the source and target when there is a target; connect mode
  // ends either way.
  void FireConnect();
  // The scene's rectangle and its index cells follow the diagram's size.
  void FitSceneToDiagram();
  // The objects whose index area meets the rectangle (scrolled pixels,
  // widened by `marginPixels`), in paint order.
  QList<TCVObject*> ObjectsNear(const TRect& rect, int marginPixels) const;
  void PaintGrid(QPainter& painter, const TRect& rect) const;
  void PaintPageDividers(QPainter& painter, const TRect& rect) const;
  void UpdateCursor(int x, int y);
  void SetCursorShape(Qt::CursorShape shape);
  void InvalidateScrolled(const TRect& rect) const;
  void Repaint() const;
  void FireClick(TCVObject* object);

  TCVScene m_scene;
  TCVPanelHost* m_host = nullptr;
  TColor m_backgroundColor = clTeal;
  int m_pageWidth = 900;
  int m_pageHeight = 1000;
  bool m_pageLandscape = false;
  int m_zoom = 100;
  int m_gridSize = 8;
  int m_diagramWidth = 9900;
  int m_diagramHeight = 9000;
  int m_offsetX = 0;
  int m_offsetY = 0;
  bool m_snapToGrid = true;
  bool m_showGrid = true;
  bool m_showPageDividers = true;
  TCVControl* m_moveTarget = nullptr;
  TCVConnectorBase* m_draggedConnector = nullptr;
  bool m_rubberBandActive = false;
  bool m_resizeActive = false;
  bool m_locked = false;
  QList<TCVControl*> m_controls;
  QList<TCVConnectorBase*> m_connectors;
  bool m_doubleClickPending = false;
  bool m_connectMode = false;
  bool m_insertMode = false;
  TRect m_rubberBand;
  TRect m_connectLine;
  PanState m_panState = PanState::Off;
  QPoint m_panAnchor;
  TColor m_gridColor = clBlack;
  int m_diagramID = 0;
  QString m_diagramName;
  const TKORDisplayPreferences* m_displayPreferences = nullptr;
  TCVControl* m_connectSource = nullptr;
  TCVControl* m_connectTarget = nullptr;
  // The source was clicked in place: the next press picks the target.
  bool m_connectSecondClick = false;
  // The pointer went a drag's distance from the press on the source.
  bool m_connectDragged = false;
  QPoint m_pressPoint;
  // The diagram has been pressed on: the press point is the user's.
  bool m_pressed = false;
  QPoint m_currentPoint;
  Qt::CursorShape m_cursor = Qt::ArrowCursor;
  qint64 m_nextPaintOrder = 0;
  mutable QImage m_gridTile;
  mutable QColor m_gridTileBackground;
  mutable QColor m_gridTileColor;
  TCVSelection m_selection;
};
