#pragma once

#include "zGraphics.h"
#include "zNamedObject.h"

#include <QGraphicsItem>
#include <QString>

#include <functional>
#include <set>

class TCVPanel;
class TCVControl;
class TCVConnectorBase;

// Diagram units and pixels. Every position and size of a diagram object is an
// integer in units; at a zoom of z percent one unit is drawn as z/100 pixel.
// Both directions round halves away from zero, as the stored diagrams expect.

// a * b / c in 64 bits, halves rounded away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
inline int UnitsToPixels(int units, int zoom) { return MulDiv(units, zoom, 100); }
inline int PixelsToUnits(int pixels, int zoom) { return MulDiv(pixels, 100, zoom); }

inline TRect Inflate(const TRect& rect, int by) {
  return TRect{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}
inline TRect Offset(const TRect& rect, int dx, int dy) {
  return TRect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The page cells of a printout as "column,row" texts, sorted, each once.
using TPageCells = std::set<QString>;
QString PageCell(int column, int row);

// A bend point of a connector, in units. The first and the last point sit on
// the border of a control (end points); `horizontal` tells whether the segment
// that ends at the point runs horizontally.
struct TCVPoint {
  int x = 0;
  int y = 0;
  bool endPoint = false;
  bool horizontal = false;

  bool operator==(const TCVPoint&) const = default;
};

// Base of everything a diagram shows: a control (a rectangular symbol) or a
// connector (an orthogonal line between two controls). The object is an item
// of its panel's scene, which indexes it by its bounding rectangle in units;
// the panel paints the objects itself, in layers, so the scene never calls
// paint(). The panel owns its objects: they leave through Delete or with the
// panel, and whatever the panel keeps about an object (the selection, a
// pending move, drag or connection) is forgotten when it goes.
class TCVObject : public QGraphicsItem, public TKORObjectControl {
public:
  explicit TCVObject(TCVPanel* diagram);
  ~TCVObject() override;
  TCVObject(const TCVObject&) = delete;
  TCVObject& operator=(const TCVObject&) = delete;

  TCVPanel* Diagram() const { return m_diagram; }
  virtual TCVControl* AsControl() { return nullptr; }
  virtual TCVConnectorBase* AsConnector() { return nullptr; }

  const TStoredPen& Pen() const { return m_pen; }
  // A change calls Changed.
  void SetPen(const TStoredPen& pen);
  const TStoredFont& Font() const { return m_font; }
  // Copies the font and calls Changed.
  void SetFont(const TStoredFont& font);
  // 0 relational, 1 IDEF1X.
  int Notation() const { return m_notation; }
  void SetNotation(int notation) { m_notation = notation; }
  // While off (during reading) Changed does nothing.
  bool UpdatesOn() const { return m_updatesOn; }
  void SetUpdatesOn(bool on) { m_updatesOn = on; }

  // The model object the symbol shows; not owned. Linking puts the object in
  // the model object's list of symbols, unlinking (or Delete) takes it out.
  TKORNamedObject* ModelObject() const { return m_modelObject; }
  void SetModelObject(TKORNamedObject* object);
  // The model object's ID as it was linked; -1 without one.
  int GetObjectID() const { return m_modelObject != nullptr ? m_objectID : -1; }

  // Element name of the kind ("ENTC", "RELC", ...).
  const QString& XMLTag() const { return m_xmlTag; }
  void SetXMLTag(const QString& tag) { m_xmlTag = tag; }
  bool LayoutMark() const { return m_layoutMark; }
  void SetLayoutMark(bool mark) { m_layoutMark = mark; }
  // Fired with the object after it has read itself from element text.
  void SetOnLoaded(std::function<void(TCVObject*)> event) { m_onLoaded = std::move(event); }
  void FireLoaded();

  // Order within the panel's lists: a later object is painted over and hit
  // before an earlier one.
  qint64 PaintOrder() const { return m_paintOrder; }

  // Repaints the object's area in the panel's window; nothing without one.
  virtual void Invalidate() {}
  // Recomputes size, texts and routes after a change; nothing in the base.
  virtual void Changed() {}
  // Adds the page cells of the object's corners.
  virtual void GetCornerPages(TPageCells& cells, int pageWidth, int pageHeight) const {}
  // The element body; the element with the XML tag around it.
  virtual QString SaveToXML() const { return {}; }
  virtual void LoadFromXML(const QString& body) {}
  QString GetXMLElement() const;

  // Removes the object for good: out of the selection and every interaction
  // of the panel, out of its model object's symbols and the panel's lists;
  // then frees it. A control takes the connectors ending at it along.
  virtual void Delete();

  // QGraphicsItem: the panel paints the objects in its layers.
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
  TCVPanel* m_diagram;

private:
  friend class TCVPanel;

  TStoredPen m_pen;
  TStoredFont m_font;
  int m_notation = 0;
  bool m_updatesOn = true;
  TKORNamedObject* m_modelObject = nullptr;
  int m_objectID = -1;
  QString m_xmlTag;
  bool m_layoutMark = false;
  std::function<void(TCVObject*)> m_onLoaded;
  qint64 m_paintOrder = 0;
};

// Switches an object's updates off for a scope and always back on, also when
// reading fails.
class TCVUpdatesOff {
public:
  explicit TCVUpdatesOff(TCVObject* object) : m_object(object) { m_object->SetUpdatesOn(false); }
  ~TCVUpdatesOff() { m_object->SetUpdatesOn(true); }
  TCVUpdatesOff(const TCVUpdatesOff&) = delete;
  TCVUpdatesOff& operator=(const TCVUpdatesOff&) = delete;

private:
  TCVObject* m_object;
};
