/*
 * Gathers the symbols to place, shuffles them, gives each a column and row, then turns the cells
 * into coordinates. Layout collects the symbols and Arrange runs the steps, whose order matters:
 * entity widths and marks are reset before the widest symbol is measured, and cells are assigned
 * before bounds are set. Placement walks the connectors depth first from each symbol that has no
 * cell yet. The steps share m_indexes, which maps a symbol to its position in m_objects, m_cells,
 * which stores those positions by cell, and the layout marks, which tell placed symbols and
 * followed connectors from the rest.
 */
#include "zAutoLayout.h"

#include "cvConnectors.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "zDiagram.h"

#include <QDateTime>

#include <algorithm>
#include <random>
#include <utility>

namespace {

// Cells per row in m_cells, however narrow the diagram is. A cell sits at row * 31 + column, so
// column 3 of row 2 is cell 65.
constexpr int kColumns = TKORAutoLayout::kLastColumn + 1;
static_assert(TKORAutoLayout::kTopGap >= TKORAutoLayout::kMargin + TCVConnector::kLoopDistance);

// Rows a symbol occupies, with at least one unit left free below it: a height of 199 takes one
// row, 200 takes two and 450 takes three. A negative height counts as zero.
int RowSpan(const TCVControl* control) { return std::max(control->Height(), 0) / TKORAutoLayout::kRowHeight + 1; }

}  // namespace

TKORAutoLayout::TKORAutoLayout(TCVPanel* diagram) : m_diagram(diagram) {}

bool TKORAutoLayout::IsEntity(const TCVControl* control) { return control->XMLTag() == QLatin1String("ENTC"); }

bool TKORAutoLayout::IsLaidOut(const TCVControl* control) {
  return IsEntity(control) || control->XMLTag() == QLatin1String("SUBCATC");
}

void TKORAutoLayout::Layout(const QList<TCVControl*>* symbols) {
  m_objects.clear();
  m_indexes.clear();
  const QList<TCVControl*>& source = symbols != nullptr ? *symbols : m_diagram->Controls();
  for (TCVControl* control : source)
    if (control != nullptr && IsLaidOut(control) && !m_indexes.contains(control)) {
      // The index doubles as the test for duplicates, so a symbol listed twice gets one cell.
      // Arrange rewrites these numbers after the shuffle.
      m_indexes.insert(control, static_cast<int>(m_objects.size()));
      m_objects.append(control);
    }
  Arrange();
}

void TKORAutoLayout::Arrange() {
  for (TCVControl* control : std::as_const(m_objects)) {
    // Entities take their natural width here, before the widest symbol is measured below; later
    // the column width would be based on stale widths.
    if (IsEntity(control))
      control->SetBounds(control->Left(), control->Top(), control->NaturalWidth(), control->Height());
    // For a symbol the mark means that it has a cell in this layout, so a mark left from the last
    // layout would keep it from being placed.
    control->SetLayoutMark(false);
  }
  // Connectors are followed once each within one layout.
  for (TCVConnectorBase* connector : m_diagram->Connectors()) connector->SetLayoutMark(false);

  // One seed for the whole shuffle: seeding again for every draw repeats the
  // draws of one clock tick.
  const int count = static_cast<int>(m_objects.size());
  if (count > 1) {
    // Without a set seed the low 32 bits of the millisecond clock serve. A fixed seed repeats the
    // shuffle for the same input order.
    std::mt19937 random(m_seed.value_or(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())));
    // The draws never pick the last symbol: it keeps its place.
    std::uniform_int_distribution<int> draw(0, count - 2);
    for (int i = 0; i < count; ++i) {
      const int a = draw(random);
      const int b = draw(random);
      if (a != b) m_objects.swapItemsAt(a, b);
    }
    // PlaceAt stores positions in m_objects and IndexOf looks them up, so the hash must follow the
    // new order before anything is placed.
    for (int i = 0; i < count; ++i) m_indexes[m_objects[i]] = i;
  }

  int widest = 0;
  for (const TCVControl* control : std::as_const(m_objects)) widest = std::max(widest, control->Width());
  m_columnWidth = widest + kColumnGap;
  m_searchColumns = 0;
  // Counts up while the next column would still start inside the diagram. With a column width of
  // 200 and a diagram 1000 wide, column 4 starts at 820 and fits, column 5 would start at 1020, so
  // the result is 4 and columns 0 to 4 are used.
  while (m_searchColumns < kLastColumn &&
         static_cast<qint64>(m_searchColumns + 1) * m_columnWidth + kMargin <= m_diagram->DiagramWidth())
    ++m_searchColumns;
  m_cells.clear();
  m_rowFill.clear();

  // Symbols already reached from an earlier one are skipped inside, so each pass starts a new
  // connected group or does nothing.
  for (int i = 0; i < count; ++i) PlaceTree(i);

  const int baseLine = BaseLine();
  for (TCVControl* control : std::as_const(m_objects)) {
    // Computed in 64 bits and capped at the largest extent, since a long layout could overflow an
    // int when rows are multiplied by their height.
    const qint64 left = static_cast<qint64>(m_columnWidth) * control->LayoutColumn + kMargin;
    const qint64 top = baseLine + static_cast<qint64>(control->LayoutRow) * kRowHeight;
    control->SetBounds(static_cast<int>(std::min<qint64>(left, TCVControl::kMaxExtent)),
                       static_cast<int>(std::min<qint64>(top, TCVControl::kMaxExtent)), control->Width(),
                       control->Height());
  }

  // The connectors of the moved symbols follow them; a self-reference starts
  // its loop afresh round the symbol's new place.
  QList<TCVConnectorBase*> moved;
  for (TCVConnectorBase* connector : m_diagram->Connectors()) {
    // One end in the layout is enough: a connector to a symbol that stays put must follow its
    // moved end too.
    const TCVControl* from = connector->FromControl();
    const TCVControl* to = connector->ToControl();
    if ((from != nullptr && m_indexes.contains(from)) || (to != nullptr && m_indexes.contains(to)))
      moved.append(connector);
  }
  for (TCVConnectorBase* connector : std::as_const(moved)) {
    if (auto* routed = dynamic_cast<TCVConnector*>(connector); routed != nullptr && routed->IsSelfConnector()) {
      routed->Invalidate();
      routed->RouteSelfReference();
    }
    connector->Changed();
  }

  GrowDiagram();
  m_diagram->InvalidateAll();
}

void TKORAutoLayout::GrowDiagram() {
  const int width = m_diagram->GetExtentRight(false, true) + kMargin;
  const int height = m_diagram->GetExtentBottom(false, true) + kMargin;
  // The size goes up but not down, so a layout that needs less room leaves the diagram as large as
  // it was.
  if (width > m_diagram->DiagramWidth()) m_diagram->SetDiagramWidth(width);
  if (height > m_diagram->DiagramHeight()) m_diagram->SetDiagramHeight(height);
  if (m_stored != nullptr) {
    m_stored->SetWidth(m_diagram->DiagramWidth());
    m_stored->SetHeight(m_diagram->DiagramHeight());
  }
}

int TKORAutoLayout::BaseLine() const {
  // Starting from zero keeps the first row at the top gap when no other symbol stays, or when
  // those that stay lie above the top edge.
  int lowest = 0;
  for (const TCVControl* control : m_diagram->Controls())
    if (IsLaidOut(control) && !m_indexes.contains(control)) lowest = std::max(lowest, control->GetBottom());
  return lowest + kTopGap;
}

// Gives -1 for a null control and for a symbol outside this layout; callers use that to leave both
// alone.
int TKORAutoLayout::IndexOf(const TCVControl* control) const {
  return control != nullptr ? m_indexes.value(control, -1) : -1;
}

void TKORAutoLayout::PlaceTree(int index) {
  if (m_objects[index]->LayoutMark()) return;
  PlaceNear(0, 0, nullptr, index);
  PlaceNeighbours(index);
}

void TKORAutoLayout::PlaceNeighbours(int start) {
  // Depth first along the connectors, each followed once, on a stack of our
  // own: a chain of thousands of tables must not exhaust the call stack.
  struct TFrame {
    int index;
    QList<TCVConnectorBase*> connectors;
    // The next connector to follow, kept in the frame so that the walk resumes here once a deeper
    // symbol is done.
    qsizetype next = 0;
  };
  std::vector<TFrame> stack;
  const auto other = [this](const TCVConnectorBase* connector, const TCVControl* object) {
    // The far end of the connector as seen from the object. For a self-reference that is the
    // object itself, which is already placed by then.
    return IndexOf(connector->FromControl() == object ? connector->ToControl() : connector->FromControl());
  };
  const auto enter = [&](int index) {
    // All direct neighbours get their cells before the walk goes deeper, so they land close to the
    // object and are not pushed away by their own neighbours.
    TCVControl* object = m_objects[index];
    QList<TCVConnectorBase*> connectors;
    m_diagram->GetConnectors(object, connectors);
    SortConnectors(connectors);
    for (const TCVConnectorBase* connector : std::as_const(connectors))
      if (const int neighbour = other(connector, object); neighbour >= 0)
        PlaceNear(object->LayoutColumn, object->LayoutRow, object, neighbour);
    stack.push_back(TFrame{index, std::move(connectors)});
  };
  enter(start);
  while (!stack.empty()) {
    // This reference dies when enter pushes a frame and the vector grows. Everything needed from
    // it is read before that call.
    TFrame& frame = stack.back();
    if (frame.next >= frame.connectors.size()) {
      stack.pop_back();
      continue;
    }
    TCVConnectorBase* connector = frame.connectors[frame.next++];
    if (connector->LayoutMark()) continue;
    // Marked before the far symbol is entered, because that symbol lists the same connector. This
    // is what ends the walk on cycles and self-references.
    connector->SetLayoutMark(true);
    // Symbols that are not laid out are not walked through either.
    if (const int neighbour = other(connector, m_objects[frame.index]); neighbour >= 0) enter(neighbour);
  }
}

void TKORAutoLayout::PlaceNear(int column, int row, const TCVControl* neighbour, int index) {
  TCVControl* object = m_objects[index];
  if (object->LayoutMark()) return;
  const int span = RowSpan(object);
  // Right beside the neighbour, in its row.
  if (neighbour != nullptr && column + 1 <= m_searchColumns && IsFree(column + 1, row, span))
    return PlaceAt(index, column + 1, row);
  // Otherwise the first free cell as the rows read, left to right from the
  // neighbour's row down: a chain goes on at the start of the next row, and a
  // symbol with no neighbour fills the first gap from the top.
  const int lastColumn = std::max(m_searchColumns, 0);
  // The loop ends because rows past the end of m_cells are free, so at worst the symbol goes below
  // everything placed so far.
  for (int r = row;; ++r) {
    if (RowFull(r)) continue;
    for (int c = 0; c <= lastColumn; ++c)
      if (IsFree(c, r, span)) return PlaceAt(index, c, r);
  }
}

void TKORAutoLayout::PlaceAt(int index, int column, int row) {
  TCVControl* object = m_objects[index];
  const int span = RowSpan(object);
  // The grid grows by whole rows and m_rowFill with it, so both describe the same number of rows.
  const size_t needed = static_cast<size_t>(row + span) * kColumns;
  if (m_cells.size() < needed) {
    m_cells.resize(needed, -1);
    m_rowFill.resize(static_cast<size_t>(row + span), 0);
  }
  for (int r = row; r < row + span; ++r) {
    m_cells[static_cast<size_t>(r) * kColumns + column] = index;
    if (column <= m_searchColumns) ++m_rowFill[r];
  }
  object->LayoutColumn = column;
  object->LayoutRow = row;
  object->LayoutRowSpan = span;
  object->SetLayoutMark(true);
}

bool TKORAutoLayout::IsFree(int column, int row, int span) const {
  for (int r = row; r < row + span; ++r) {
    const size_t cell = static_cast<size_t>(r) * kColumns + column;
    // Storage ends on a row boundary, so once one cell lies beyond it, the remaining rows of the
    // span do too.
    if (cell >= m_cells.size()) return true;
    if (m_cells[cell] != -1) return false;
  }
  return true;
}

bool TKORAutoLayout::RowFull(int row) const {
  // Full means that all m_searchColumns + 1 columns are taken; with a last column of 4 that is
  // five cells. This merely spares PlaceNear the scan of the row.
  return static_cast<size_t>(row) < m_rowFill.size() && m_rowFill[row] > m_searchColumns;
}

void TKORAutoLayout::SortConnectors(QList<TCVConnectorBase*>& list) {
  const auto degree = [](const TCVControl* control) {
    return control != nullptr ? static_cast<int>(control->AttachedConnectors().size()) : 0;
  };
  std::vector<std::pair<QString, TCVConnectorBase*>> keyed;
  keyed.reserve(list.size());
  // Keys are built once, ahead of the sort. A self-reference counts its symbol's connectors twice.
  // With equal degrees the ID decides, as text: "6=12" comes before "6=9".
  for (TCVConnectorBase* connector : std::as_const(list))
    keyed.emplace_back(QString::number(degree(connector->FromControl()) + degree(connector->ToControl())) +
                           QLatin1Char('=') + QString::number(connector->GetObjectID()),
                       connector);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  for (qsizetype i = 0; i < list.size(); ++i) list[i] = keyed[static_cast<size_t>(i)].second;
}
