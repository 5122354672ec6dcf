#pragma once

#include "cvControl.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

class TKORAttribute;
class TKOREntity;

// The entity symbol: the entity's name as caption over one line per shown
// attribute, with key indicators, a not-null mark and an optional type text,
// in the relational (0) or the IDEF1X (1) notation. Its height always follows
// its content, its width too while autosize is on.
//
// Changed rebuilds the lines and measures every text once; painting only
// places what was measured (positions are the measured units at the zoom), so
// a repaint never measures text.
//
// Each line is three prefix characters and the attribute's name: "P" for a
// primary-key column, "F" for a foreign-key column of a relationship into the
// entity, "R" for a not-null column, a blank for each that does not hold.
class TCVEntityControl : public TCVControl {
public:
  // Lets the owner rewrite a line (prefix and name) before it is stored.
  using TAttributeTextEvent = std::function<void(TCVEntityControl* sender, QString& line)>;

  // The corner of an IDEF1X child of an identifying relationship, in pixels.
  static constexpr int kIdentifyingCorner = 20;
  // Indicator pictures are this many units square.
  static constexpr int kIndicatorBitmapSize = 16;
  // Space around a text, in units.
  static constexpr int kTextMargin = 3;

  explicit TCVEntityControl(TCVPanel* diagram);

  // ---- Display settings: each setter calls Changed when the value differs.

  const TStoredFont& NameFont() const { return m_nameFont; }
  void SetNameFont(const TStoredFont& font);
  const TStoredFont& PKFont() const { return m_pkFont; }
  void SetPKFont(const TStoredFont& font);
  const TStoredFont& FKFont() const { return m_fkFont; }
  void SetFKFont(const TStoredFont& font);
  bool ShowPKIndicator() const { return m_showPKIndicator; }
  void SetShowPKIndicator(bool on);
  bool ShowFKIndicator() const { return m_showFKIndicator; }
  void SetShowFKIndicator(bool on);
  bool ShowNotNullIndicator() const { return m_showNotNullIndicator; }
  void SetShowNotNullIndicator(bool on);
  // The vertical line beside the indicator column.
  bool IndicatorLine() const { return m_indicatorLine; }
  void SetIndicatorLine(bool on);
  // 0 texts, 1 and 2 the pictures of the first or the second set.
  int IndicatorStyle() const { return m_indicatorStyle; }
  void SetIndicatorStyle(int style);
  const QString& PKText() const { return m_pkText; }
  void SetPKText(const QString& text);
  const QString& FKText() const { return m_fkText; }
  void SetFKText(const QString& text);
  const QString& PFText() const { return m_pfText; }
  void SetPFText(const QString& text);
  const QString& NotNullText() const { return m_notNullText; }
  void SetNotNullText(const QString& text);
  // 0 left of the name, 1 right of the type.
  int IndicatorPosition() const { return m_indicatorPosition; }
  void SetIndicatorPosition(int position);
  // 0 names only, 1 data type, 2 data type or domain, 3 physical data type,
  // 4 physical data type or domain.
  int VisibleAttributeInfo() const { return m_visibleAttributeInfo; }
  void SetVisibleAttributeInfo(int info);
  // 0 all attributes, 1 key attributes, 2 primary-key attributes, 3 the name only.
  int DisplayLevel() const { return m_displayLevel; }
  void SetDisplayLevel(int level);
  void SetOnGetAttributeText(TAttributeTextEvent event) { m_onGetAttributeText = std::move(event); }

  // Autosize as for every control, but the height is never resizable: it
  // always follows the content.
  void SetAutoSize(bool on) override;

  // ---- Content and measures (units)

  // Rebuilds the lines, measures them, sets the height (and the width while
  // autosized) and re-routes the connectors when the rectangle changed.
  // Nothing while updates are off.
  void Changed() override;
  // Measures the lines as they are.
  void Measure();
  // Measure, then the natural width, then Changed (the auto-size commands).
  void FitWidth();
  int GetNaturalWidth() const;
  int GetNaturalHeight() const;
  // The width the content needs (the automatic layout asks for it).
  int NaturalWidth() const override { return GetNaturalWidth(); }

  const QStringList& Lines() const { return m_lines; }
  const QStringList& TypeTexts() const { return m_typeTexts; }
  int CaptionWidth() const { return m_captionWidth; }
  int CaptionHeight() const { return m_captionHeight; }
  int IndicatorColumnWidth() const { return m_indicatorColumnWidth; }
  int NameColumnWidth() const { return m_nameColumnWidth; }
  int TypeColumnWidth() const { return m_typeColumnWidth; }
  int LinesHeight() const { return m_linesHeight; }
  int SeparatorThickness() const { return m_separatorThickness; }
  // As of the last Changed: the entity is the child of an identifying
  // relationship (its IDEF1X box has round corners).
  bool IdentifyingChild() const { return m_identifyingChild; }

  // ---- Line queries (i is 0-based; a line outside the list answers false or empty)

  bool IsPrimaryKeyLine(int i) const;
  bool IsForeignKeyLine(int i) const;
  // The line without its prefix.
  QString GetLineName(int i) const;
  // The attribute font in IDEF1X; else the PK font for a key line, the FK
  // font for a foreign-key line, the attribute font otherwise.
  const TStoredFont& GetLineFont(int i) const;
  // The indicator text the line shows; empty for none.
  QString GetIndicatorText(int i) const;
  // The picture the line shows with a picture style; null for none.
  QImage LoadIndicatorBitmap(int i) const;
  // The height of "W" in the font; at least 16 with a picture style.
  int GetLineHeight(const TStoredFont& font) const;
  // The attribute's type text by the visible attribute info.
  QString GetTypeText(const TKORAttribute& attribute) const;

  // The common body, then the fonts from the diagram's display preferences
  // and autosize from the program option: the stored font and autosize do not
  // survive. Fires the loaded event.
  void LoadFromXML(const QString& body) override;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override;

private:
  enum class Indicator { None, PK, FK, PF };

  TKOREntity* Entity() const;
  Indicator LineIndicator(int i) const;
  struct TLineMetrics;
  int GetIndicatorWidth(int i, const TLineMetrics& metrics) const;
  void MeasureIndicatorColumn(const TLineMetrics& metrics);
  void MeasureTypeColumn(const TLineMetrics& metrics);
  void MeasureNameColumn(const TLineMetrics& metrics);
  // The name with the not-null text when the line shows it.
  QString NameWithNotNull(int i) const;
  void PaintRelational(QPainter& painter, const TRect& rect, int zoom);
  void PaintIDEF1X(QPainter& painter, const TRect& rect, int zoom);
  template <typename T>
  void SetAndChange(T& field, const T& value);

  QStringList m_lines;
  QStringList m_typeTexts;
  std::vector<int> m_lineHeights;  // units, parallel to the lines
  int m_typeColumnWidth = 0;
  int m_nameColumnWidth = 0;
  int m_linesHeight = 0;
  int m_captionWidth = 0;
  int m_captionHeight = 0;
  int m_indicatorColumnWidth = 0;
  int m_separatorThickness = 0;
  bool m_identifyingChild = false;
  TStoredFont m_nameFont;
  TStoredFont m_pkFont;
  TStoredFont m_fkFont;
  bool m_showPKIndicator = true;
  bool m_showFKIndicator = true;
  bool m_showNotNullIndicator = false;
  bool m_indicatorLine = true;
  int m_indicatorStyle = 0;
  QString m_pkText = QStringLiteral("PK");
  QString m_fkText = QStringLiteral("FK");
  QString m_pfText = QStringLiteral("PF");
  QString m_notNullText = QStringLiteral("*");
  int m_indicatorPosition = 0;
  int m_visibleAttributeInfo = 0;
  int m_displayLevel = 0;
  TAttributeTextEvent m_onGetAttributeText;
};

// FitWidth on every entity symbol of the entity, on every diagram, from the
// last to the first.
void FitEntityControls(TKOREntity& entity);
