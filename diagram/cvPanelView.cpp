/*
 * Shows a canvas panel's scene in a scrolling window and carries traffic both ways: the panel asks
 * through the host interface for repaints, scroll positions and cursors, and Qt's mouse, key and
 * scroll events go on to the panel. The constructor registers the view as the panel's host and the
 * destructor withdraws it. If the panel goes first, PanelDestroyed clears the shared pointer,
 * which is why the event handlers test it.
 */
#include "cvPanelView.h"

#include "cvPanel.h"
#include "zGuarded.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

TCVPanelView::TCVPanelView(TCVPanel* panel, QWidget* parent) : QGraphicsView(panel->Scene(), parent), m_panel(panel) {
  // A diagram smaller than the window has to start at window pixel (0, 0). Qt would centre it by
  // default, and scroll position plus window position would no longer give a diagram pixel.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setDragMode(QGraphicsView::NoDrag);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setInteractive(false);
  setFrameShape(QFrame::NoFrame);
  // Every pixel is painted: the background of the panel is its first layer.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking Qt reports moves only while a button is down, and the panel would not see the
  // pointer hovering.
  viewport()->setMouseTracking(true);
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  // The view sets its own steps after each change of the ranges (resizing, a
  // new scene rectangle); the panel's increment, which follows the zoom, goes
  // on top once the view is done.
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ApplyScrollSteps(); },
          Qt::QueuedConnection);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ApplyScrollSteps(); },
          Qt::QueuedConnection);
  m_panel->SetHost(this);
}

TCVPanelView::~TCVPanelView() {
  // The host test keeps this view from unhooking another one that has taken over the panel in the
  // meantime.
  if (m_panel != nullptr && m_panel->Host() == this) m_panel->SetHost(nullptr);
}

void TCVPanelView::PanelDestroyed() {
  setScene(nullptr);
  m_panel = nullptr;
}

void TCVPanelView::ApplyScrollSteps() {
  if (m_panel == nullptr) return;
  const int step = m_panel->ScrollIncrement();
  horizontalScrollBar()->setSingleStep(step);
  verticalScrollBar()->setSingleStep(step);
}

void TCVPanelView::InvalidateRect(const TRect& rect) { viewport()->update(ToQRect(rect)); }

void TCVPanelView::InvalidateAll() { viewport()->update(); }

void TCVPanelView::RepaintNow() { viewport()->repaint(); }

QSize TCVPanelView::CanvasSize() const { return viewport()->size(); }

QPoint TCVPanelView::ScrollPosition() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TCVPanelView::SetScrollPosition(int x, int y) {
  // Each bar that really changes calls scrollContentsBy at once, so on a diagonal scroll the panel
  // briefly sees the new x with the old y.
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
}

void TCVPanelView::ScrollRangesChanged() {
  if (m_panel == nullptr) return;
  const double scale = m_panel->Zoom() / 100.0;
  // The scene rectangle stays in units and the transform does the zooming: 1000 units at zoom 50
  // scroll over 500 pixels.
  setSceneRect(0, 0, m_panel->DiagramWidth(), m_panel->DiagramHeight());
  setTransform(QTransform::fromScale(scale, scale));
  ApplyScrollSteps();
}

void TCVPanelView::SetCursorShape(Qt::CursorShape shape) { viewport()->setCursor(shape); }

void TCVPanelView::mousePressEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  if (m_panel == nullptr) return;
  RunGuarded(this, [&] {
    m_panel->UpdateScrollOffset();
    m_panel->MouseDown(event->button(), event->modifiers(), position.x(), position.y());
  });
  event->accept();
}

void TCVPanelView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  if (m_panel == nullptr) return;
  RunGuarded(this, [&] { m_panel->MouseMove(event->modifiers(), position.x(), position.y()); });
  event->accept();
}

void TCVPanelView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  if (m_panel == nullptr) return;
  RunGuarded(this, [&] { m_panel->MouseUp(event->button(), event->modifiers(), position.x(), position.y()); });
  event->accept();
}

void TCVPanelView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press.
  if (m_panel != nullptr && event->button() == Qt::LeftButton) m_panel->SetDoubleClickPending();
  // The pending mark has to be set before the press is handled. Another button's double click
  // passes as a plain press.
  mousePressEvent(event);
}

void TCVPanelView::keyPressEvent(QKeyEvent* event) {
  if (m_panel == nullptr) return;
  RunGuarded(this, [&] { m_panel->KeyDown(event->key(), event->modifiers()); });
  event->accept();
}

void TCVPanelView::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  if (m_panel != nullptr) m_panel->UpdateScrollOffset();
}

void TCVPanelView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  // The queued call comes only when a range changed; this one covers a resize that leaves the
  // ranges alone.
  ApplyScrollSteps();
  if (m_panel != nullptr) m_panel->UpdateScrollOffset();
}

void TCVPanelView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  ApplyScrollSteps();
}
