#pragma once

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

class TCVConnectorBase;
class TCVControl;
class TCVPanel;
class TKORDiagram;

// Places the entity and subcategory symbols of one diagram on a grid of
// cells, in horizontal rows filled from left to right: connected symbols go
// next to each other, starting from symbols taken in random order, a symbol
// beside its neighbour where the row has room, else in the first free cell
// from the neighbour's row down; then each column is as wide as the widest
// symbol and each row 200 units high. The first row starts near the top, or
// below every entity and subcategory symbol that is not laid out, so laying
// out what an import brought leaves the rest of the diagram alone.
//
// The grid has at most 31 columns, fewer when the diagram is narrower, and
// as many rows as the symbols need; the diagram grows to hold what is placed.
// The layout changes the position of the symbols, the width of entity
// symbols (to what their content needs) and the routes of the connectors
// ending at them.
class TKORAutoLayout {
public:
  static constexpr int kMargin = 20;
  static constexpr int kRowHeight = 200;
  static constexpr int kColumnGap = 40;
  // Above the first row, below the margin or the symbols that stay: room for
  // the loop of a self-reference.
  static constexpr int kTopGap = 60;
  static constexpr int kLastColumn = 30;

  explicit TKORAutoLayout(TCVPanel* diagram);
  TKORAutoLayout(const TKORAutoLayout&) = delete;
  TKORAutoLayout& operator=(const TKORAutoLayout&) = delete;

  // The shuffle draws from this seed; without one, each layout seeds from
  // the clock once.
  void SetSeed(quint32 seed) { m_seed = seed; }
  // The stored diagram that keeps the diagram's size in the project file; it
  // takes the size the diagram has after a layout.
  void SetStoredDiagram(TKORDiagram* stored) { m_stored = stored; }

  // Lays out the entity and subcategory symbols of the list, in its order,
  // or all of the diagram's for none.
  void Layout(const QList<TCVControl*>* symbols = nullptr);

  // The symbols of the last layout in the shuffled order, and its column width.
  const QList<TCVControl*>& Objects() const { return m_objects; }
  int ColumnWidth() const { return m_columnWidth; }

  // An entity or subcategory symbol: the symbols a layout places.
  static bool IsLaidOut(const TCVControl* control);
  static bool IsEntity(const TCVControl* control);

  // Orders the connectors by the text "degree=ID", where degree counts the
  // connectors at both ends and ID is the connector's model object's: compared
  // as texts, so "10=4" comes before "2=7". Equal keys keep their order.
  static void SortConnectors(QList<TCVConnectorBase*>& list);

private:
  void Arrange();
  void PlaceTree(int index);
  void PlaceNeighbours(int index);
  // Places the symbol near the cell of its neighbour (none: near the cell).
  void PlaceNear(int column, int row, const TCVControl* neighbour, int index);
  void PlaceAt(int index, int column, int row);
  // Every cell of the span in the column, from the row down, is free.
  bool IsFree(int column, int row, int span) const;
  bool RowFull(int row) const;
  int IndexOf(const TCVControl* control) const;
  // The top of the first row: the top gap below the top of the diagram or
  // below the lowest entity or subcategory symbol that is not laid out.
  int BaseLine() const;
  void GrowDiagram();

  TCVPanel* m_diagram;
  TKORDiagram* m_stored = nullptr;
  std::optional<quint32> m_seed;
  QList<TCVControl*> m_objects;
  QHash<const TCVControl*, int> m_indexes;
  int m_columnWidth = 0;
  // The last column the search along a row may use: left of the diagram's
  // right edge and at most kLastColumn.
  int m_searchColumns = 0;
  // Row after row of kLastColumn + 1 cells: -1 free, else the index of the
  // symbol in m_objects. Rows beyond the end are free.
  std::vector<int> m_cells;
  // Taken cells per row among the columns the search uses.
  std::vector<int> m_rowFill;
};
