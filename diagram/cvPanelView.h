#pragma once

#include "cvPanelHost.h"

#include <QGraphicsView>

class TCVPanel;

// The window of a canvas panel: scroll bars, zoom (the view's transform),
// repainting and the translation of mouse and key events into the panel's
// own handling. The panel's scene paints everything as its background; the
// view adds nothing of its own. An exception from the panel or its event
// handlers goes to the error handler, never into Qt.
class TCVPanelView : public QGraphicsView, public TCVPanelHost {
public:
  explicit TCVPanelView(TCVPanel* panel, QWidget* parent = nullptr);
  ~TCVPanelView() override;

  // None once the panel is gone.
  TCVPanel* Panel() const { return m_panel; }

  // TCVPanelHost
  void InvalidateRect(const TRect& rect) override;
  void InvalidateAll() override;
  void RepaintNow() override;
  QSize CanvasSize() const override;
  QPoint ScrollPosition() const override;
  void SetScrollPosition(int x, int y) override;
  void ScrollRangesChanged() override;
  void SetCursorShape(Qt::CursorShape shape) override;
  void PanelDestroyed() override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override { return false; }

private:
  void ApplyScrollSteps();

  TCVPanel* m_panel;
};
