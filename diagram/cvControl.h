#pragma once

#include "cvObject.h"

#include <QList>
#include <QPoint>

// A rectangular symbol on a diagram: entity, subcategory, text area, group
// box, stamp. Position and size are in units. The base paints only its shadow;
// the symbol kinds draw their face in PaintContents.
class TCVControl : public TCVObject {
public:
  // The shadow lies this many units right of and below the symbol.
  static constexpr int kShadowOffset = 4;

  explicit TCVControl(TCVPanel* diagram);
  ~TCVControl() override;

  TCVControl* AsControl() override { return this; }

  const TStoredBrush& Brush() const { return m_brush; }
  // A change repaints (BrushChanged).
  void SetBrush(const TStoredBrush& brush);
  // Pixels; 0 for square corners.
  int CornerRadius() const { return m_cornerRadius; }
  virtual void SetCornerRadius(int radius);
  bool AutoSize() const { return m_autoSize; }
  // On a change also sets both resize permissions to the opposite and calls Changed.
  virtual void SetAutoSize(bool on);
  // Painted behind connectors and other controls and hit last (group boxes).
  bool Background() const { return m_background; }
  void SetBackground(bool on) { m_background = on; }
  // Brush style clear; a change calls Changed.
  bool GetTransparent() const { return m_brush.style == TBrushStyle::Clear; }
  void SetTransparent(bool on);
  bool CanResizeWidth() const { return m_canResizeWidth; }
  void SetCanResizeWidth(bool on) { m_canResizeWidth = on; }
  bool CanResizeHeight() const { return m_canResizeHeight; }
  void SetCanResizeHeight(bool on) { m_canResizeHeight = on; }
  bool Connectable() const { return m_connectable; }
  void SetConnectable(bool on) { m_connectable = on; }
  bool Shadow() const { return m_shadow; }
  void SetShadow(bool on) { m_shadow = on; }
  int LayoutColumn = 0;
  int LayoutRow = 0;
  int LayoutRowSpan = 0;

  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int GetRight() const { return m_left + m_width; }
  int GetBottom() const { return m_top + m_height; }
  QPoint GetCenter() const { return QPoint(m_left + m_width / 2, m_top + m_height / 2); }
  // The width the symbol's content needs (units); the kinds that size to
  // their content say so, the others keep the width they have.
  virtual int NaturalWidth() const { return m_width; }
  // Invalidates the old and the new area when any value differs.
  void SetBounds(int left, int top, int width, int height);

  // The connectors with an end here, in the order they were attached.
  const QList<TCVConnectorBase*>& AttachedConnectors() const { return m_attached; }
  // Changed on every connector with an end here (each re-routes).
  void RefreshConnectors();

  // The point in scrolled pixels lies on or inside the zoomed rectangle.
  bool ContainsPoint(int x, int y) const;
  // Units, normalised.
  TRect GetUnitRect() const;
  // Scrolled pixels at the panel's zoom.
  TRect GetZoomedRect() const;
  // Window pixels: the zoomed rectangle with the shadow, less the scroll offset.
  TRect GetPaintRect() const;
  // True when clip is false or the paint rectangle is near rect.
  bool IsNearRect(const TRect& rect, bool clip) const;

  // Paints the face at the zoom, moved by minus the offset. Nothing at all when
  // the zoomed width or height is 1 pixel or less. The painter's tools are the
  // same afterwards.
  virtual void Paint(QPainter& painter, int offsetX, int offsetY, int zoom);
  virtual void PaintShadow(QPainter& painter, int offsetX, int offsetY, int zoom);
  virtual void PaintIfVisible(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                              bool clip);
  // The outline filled with the painter's brush, outlined with its pen when
  // the corners are round.
  virtual void PaintShape(QPainter& painter, const TRect& rect);

  // Moves by a pixel offset at the panel's zoom: converted to units, kept
  // inside the diagram, snapped to the grid. Nothing when both are 0.
  virtual void MoveBy(int dx, int dy);
  // The same by an offset in units.
  virtual void MoveByUnits(int dx, int dy);

  void Invalidate() override;
  void Changed() override;
  void GetCornerPages(TPageCells& cells, int pageWidth, int pageHeight) const override;
  QString SaveToXML() const override;
  // Reads the common body: W, H, L, T (strict integers: anything else throws
  // EKORError with the conversion message and nothing is changed), BRUSH,
  // PEN, FONT, TR, AS; then keeps the control inside the diagram. Values are
  // limited to kMaxExtent so that no sum of them overflows.
  void LoadFromXML(const QString& body) override;
  // Throws as LoadFromXML would for the body, changing nothing.
  static void CheckXML(const QString& body);
  void Delete() override;

  // QGraphicsItem: the area in units the scene indexes.
  QRectF boundingRect() const final;

  static constexpr int kMaxExtent = 1000000;

protected:
  // Draws the face into rect (pixels, already moved) with the control's tools
  // set on the painter; nothing in the base.
  virtual void PaintContents(QPainter& painter, const TRect& rect, int zoom) {}
  virtual void BrushChanged() { Invalidate(); }
  // Stores the geometry; the one place it changes, so the scene's index follows.
  void StoreBounds(int left, int top, int width, int height);
  // The zoomed rectangle with the shadow, moved by minus the offset.
  TRect PaintRectAt(int offsetX, int offsetY, int zoom) const;
  // The common body, for kinds that append elements of their own.
  void AppendCommonXML(QString& out) const;

private:
  friend class TCVConnectorBase;

  TStoredBrush m_brush;
  int m_cornerRadius = 0;
  bool m_autoSize = false;
  bool m_background = false;
  int m_left = 30;
  int m_top = 30;
  int m_width = 100;
  int m_height = 100;
  bool m_canResizeWidth = true;
  bool m_canResizeHeight = true;
  bool m_connectable = true;
  bool m_shadow = true;
  QList<TCVConnectorBase*> m_attached;
};
