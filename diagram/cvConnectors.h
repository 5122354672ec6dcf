#pragma once

#include "cvConnectorBase.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <vector>

// An orthogonal connector between two controls: it routes itself whenever
// one of them changes, draws the end symbols of each end and up to four
// texts, and lets the user drag a segment sideways.
//
// Routing keeps each end on the side of its control that faces the other end,
// at the place its anchors give; the inner points keep their free coordinate
// (where the user dragged the middle segment) until the route becomes too
// short, when they go back halfway between the controls. A self-reference is
// a five-point loop round the control's top-right corner.
class TCVConnector : public TCVConnectorBase {
public:
  // End-symbol bits of FromSymbols and ToSymbols.
  static constexpr int kCrowsFoot = 2;
  static constexpr int kOpenCircle = 4;
  static constexpr int kBar = 8;
  static constexpr int kFilledCircle = 16;
  static constexpr int kDiamond = 32;

  // How far a self-reference loops out above and right of its control.
  static constexpr int kLoopDistance = 40;
  // Half the width of the band around a segment that hits it (units).
  static constexpr int kBandHalfWidth = 7;

  explicit TCVConnector(TCVPanel* diagram);

  // 0 none, 1 parent and child phrase, 2 relationship name. The texts follow
  // at the next routing pass.
  int CaptionStyle() const { return m_captionStyle; }
  void SetCaptionStyle(int style);

  int FromSymbols() const { return m_fromSymbols; }
  int ToSymbols() const { return m_toSymbols; }
  void SetFromSymbols(int symbols) { m_fromSymbols = symbols; }
  void SetToSymbols(int symbols) { m_toSymbols = symbols; }
  // The way the line leaves each end, set by the routing pass.
  TEndDirection FromDirection() const { return m_fromDirection; }
  TEndDirection ToDirection() const { return m_toDirection; }

  // Near the from end, near the to end, at the middle; beside the to end.
  const QString& FirstCaption() const { return m_firstCaption; }
  const QString& SecondCaption() const { return m_secondCaption; }
  const QString& MiddleCaption() const { return m_middleCaption; }
  const QString& CardinalityText() const { return m_cardinalityText; }

  // Where the end symbols and texts are drawn (units).
  const TRect& FromSymbolBox() const { return m_fromSymbolBox; }
  const TRect& ToSymbolBox() const { return m_toSymbolBox; }
  const TRect& CardinalityBox() const { return m_cardinalityBox; }
  const TRect& FirstCaptionBox() const { return m_firstCaptionBox; }
  const TRect& SecondCaptionBox() const { return m_secondCaptionBox; }
  const TRect& MiddleCaptionBox() const { return m_middleCaptionBox; }

  // The routing pass; nothing while updates are off or an end is missing.
  void Changed() override;
  // Lays the five points of a self-reference round its control (nothing
  // unless the connector has exactly five points and an end).
  void RouteSelfReference();
  // With four points and ends that overlap across the route, one straight
  // line through the middle of the overlap; nothing otherwise.
  void Straighten();
  // The first segment runs horizontally.
  bool StartsHorizontal() const;

  int GetMinX() const;
  int GetMaxX() const;
  int GetMinY() const;
  int GetMaxY() const;

  // The area that hits the connector, in scrolled pixels at the panel's zoom:
  // a band round each segment, the symbol boxes and the text boxes.
  std::vector<TRect> GetRegion() const;

  bool HitTest(int x, int y) const override;
  int HitSegment(int x, int y) override;
  bool SegmentIsHorizontal(int segment) const override;
  void DragSegment(int x, int y) override;
  void MoveBy(int dx, int dy) override;
  void PaintIfVisible(QPainter& painter, const TRect& updateRect, int offsetX, int offsetY, int zoom,
                      bool clip) override;
  // The line in the connector's pen at its own width (a zoom does not widen
  // it), the end symbols, then the texts on the painter's brush.
  virtual void Paint(QPainter& painter, int offsetX, int offsetY, int zoom);
  // True when clip is off or the region meets the rectangle (window pixels).
  bool IsNearRect(const TRect& rect, int offsetX, int offsetY, int zoom, bool clip) const;

  void Invalidate() override;
  // The connector body; the points get their orientations back from their
  // coordinates, so a read route paints and hits as it was saved. Updates
  // are off while reading and on again afterwards, also after a failure.
  void LoadFromXML(const QString& body) override;

protected:
  // Stores the three captions (repainting when one differs) and the
  // cardinality text.
  void SetTexts(const QString& first, const QString& second, const QString& middle);
  void SetCardinalityText(const QString& text) { m_cardinalityText = text; }
  // The routing pass itself, for kinds that set texts and symbols first.
  void Route();

private:
  void EnsurePoints(QList<TCVPoint>& points) const;
  void ChooseOrientation(QList<TCVPoint>& points) const;
  void AnchorEnds(QList<TCVPoint>& points) const;
  void RerouteIfShort(QList<TCVPoint>& points) const;
  QPoint GetMidpoint() const;
  // The symbol, cardinality and caption boxes from the points.
  void PlaceBoxes();
  // The band and box rectangles in units and the box round all of them.
  void UpdateRegion();
  // Sets the anchor from where the end point now lies on its control.
  void AnchorFromPoint(Anchor anchor, int coordinate, int origin, int extent);
  void PaintEndSymbols(QPainter& painter, int offsetX, int offsetY, int zoom) const;
  void PaintTexts(QPainter& painter, int offsetX, int offsetY, int zoom) const;

  int m_captionStyle = 0;
  int m_fromSymbols = 0;
  int m_toSymbols = 0;
  TEndDirection m_fromDirection = TEndDirection::Right;
  TEndDirection m_toDirection = TEndDirection::Right;
  int m_dragDirection = 0;  // 0 none, 1 a horizontal segment moves up or down, 2 a vertical one sideways
  int m_grabbed = -1;       // the segment ending at this point index
  QString m_firstCaption;
  QString m_secondCaption;
  QString m_middleCaption;
  QString m_cardinalityText;
  TRect m_fromSymbolBox;
  TRect m_toSymbolBox;
  TRect m_cardinalityBox;
  TRect m_firstCaptionBox;
  TRect m_secondCaptionBox;
  TRect m_middleCaptionBox;
  // The hit region in units, kept from one routing pass to the next: bands
  // (widened by 2 pixels at any zoom) then boxes, and the box round them.
  std::vector<TRect> m_bands;
  std::vector<TRect> m_boxes;
  TRect m_regionBounds;
};

// The connector of a relationship, from the parent's symbol to the child's:
// captions by the caption style, a dashed line when the relationship is not
// identifying, end symbols and IDEF1X cardinality letters by notation and
// cardinality. A relationship of the subcategory type keeps the symbols it has.
class TCVRelationshipConnector : public TCVConnector {
public:
  explicit TCVRelationshipConnector(TCVPanel* diagram);

  void Changed() override;
};

// The line between an entity and a subcategory symbol: solid, no symbols, no texts.
class TCVSubCategoryConnector : public TCVConnector {
public:
  explicit TCVSubCategoryConnector(TCVPanel* diagram);
};
