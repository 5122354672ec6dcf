#pragma once

#include "zGraphics.h"

#include <QPoint>
#include <QSize>

// The window a canvas panel is shown in. A panel without one (printing, image
// export, tests) paints and hit-tests all the same; it only has nothing to
// invalidate or scroll.
class TCVPanelHost {
public:
  virtual ~TCVPanelHost() = default;
  // Repaint that part of the window (window pixels) soon.
  virtual void InvalidateRect(const TRect& rect) = 0;
  virtual void InvalidateAll() = 0;
  // Repaint what is invalid now.
  virtual void RepaintNow() = 0;
  // The visible area's size in pixels.
  virtual QSize CanvasSize() const = 0;
  // The scroll bars' positions (0 for a hidden bar).
  virtual QPoint ScrollPosition() const = 0;
  // Moves the scroll bars; they clamp to their ranges.
  virtual void SetScrollPosition(int x, int y) = 0;
  // The zoom, the diagram's size or the scroll increment changed.
  virtual void ScrollRangesChanged() = 0;
  virtual void SetCursorShape(Qt::CursorShape shape) = 0;
  // The panel goes before its window: the window shows nothing from now on.
  virtual void PanelDestroyed() = 0;
};
