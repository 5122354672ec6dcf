/*
 * Shows the row elements of an XML text in a tree view, through a model that keeps one struct per
 * row. LoadRows() cuts XmlText into row elements, drops those that fail Filter, asks the owner for
 * a parent row and appends the rest. Column values are cut out of a row's text when the row is
 * appended, its text is replaced or a column is added; painting and sorting then use the stored
 * values. RowOf() and IndexOf() convert between model indexes and rows, and the other methods
 * build on them. Header clicks arrive through eventFilter() and sort the top level.
 */
#include "zXMLGrid.h"

#include "zGrid.h"
#include "zGuarded.h"
#include "zXml.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

// A row points at its parent and children without owning them; the model's m_rows does. The order
// of children is the order shown, and parent is null at the top level.
struct TXMLGridRow {
  QString xml;
  QStringList values;  // one per column, unescaped
  TXMLGridRow* parent = nullptr;
  std::vector<TXMLGridRow*> children;
};

// A column may carry an XML name and still show nothing because valueColumn is off. Its stored
// values are then empty strings, so a sort by it finds them equal and leaves the order as it is.
struct TXMLGridColumn {
  QString caption;
  QString xmlName;
  bool valueColumn = true;
  bool Shows() const { return valueColumn && !xmlName.isEmpty(); }
};

// The search starts at the front of the row's text on each call, so columns need not follow the
// order of the elements.
QString ElementValue(const QString& name, const QString& rowXml) {
  qsizetype position = 0;
  return XmlReadValue(name, position, rowXml);
}

}  // namespace

// The rows, owned here; an index's internal pointer is its parent row (null
// for the top level).
class TKORXMLGridModel : public QAbstractItemModel {
public:
  explicit TKORXMLGridModel(QObject* parent) : QAbstractItemModel(parent) {}

  // The list a row stands in: its parent's children, or m_top for a null parent. A row's position
  // in this list is its row number in the model.
  std::vector<TXMLGridRow*>& Siblings(TXMLGridRow* parent) { return parent != nullptr ? parent->children : m_top; }
  const std::vector<TXMLGridRow*>& Siblings(TXMLGridRow* parent) const {
    return parent != nullptr ? parent->children : m_top;
  }

  // The internal pointer names the parent, so the row itself is found by its number among that
  // parent's children. The number is not checked here: the index must come from this model and
  // still be current, not from before a Clear() or a sort.
  TXMLGridRow* RowOf(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return Siblings(static_cast<TXMLGridRow*>(index.internalPointer()))[index.row()];
  }

  // The reverse of RowOf(). The row's number is not stored but searched among its siblings, so it
  // stays right after a sort, at a cost that grows with their count. A null row gives the invalid
  // index, which stands for the top level.
  QModelIndex IndexOf(const TXMLGridRow* row, int column = 0) const {
    if (row == nullptr) return {};
    const auto& siblings = Siblings(row->parent);
    const auto found = std::find(siblings.begin(), siblings.end(), row);
    return createIndex(static_cast<int>(found - siblings.begin()), column, row->parent);
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    TXMLGridRow* parentRow = RowOf(parent);
    if (row < 0 || column < 0 || column >= columnCount() || row >= static_cast<int>(Siblings(parentRow).size()))
      return {};
    return createIndex(row, column, parentRow);
  }

  // The child's internal pointer already is the parent row; a top-level child holds null there and
  // so gets an invalid parent.
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) return {};
    return IndexOf(static_cast<TXMLGridRow*>(child.internalPointer()));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // By Qt's convention for tree models children hang under column 0, so the other cells of a row
    // report none.
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(Siblings(RowOf(parent)).size());
  }
  int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(m_columns.size()); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const TXMLGridRow* row = RowOf(index);
    return index.column() < row->values.size() ? row->values[index.column()] : QString();
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
      return m_columns[section].caption;
    return {};
  }

  // Stores one entry per column, an empty one where the column shows nothing, so that values[i]
  // belongs to column i. SortTop() indexes the list without a check and relies on this.
  void ReadValues(TXMLGridRow& row) const {
    row.values.clear();
    for (const TXMLGridColumn& column : m_columns)
      row.values << (column.Shows() ? ElementValue(column.xmlName, row.xml) : QString());
  }

  // Rows loaded earlier are read again for the new column before endInsertColumns(), so the view
  // finds their values complete when it asks.
  void AddColumn(TXMLGridColumn column) {
    const int at = columnCount();
    beginInsertColumns({}, at, at);
    m_columns.push_back(std::move(column));
    for (auto& row : m_rows) ReadValues(*row);
    endInsertColumns();
  }

  void Clear() {
    beginResetModel();
    // m_top holds plain pointers into m_rows, so it is emptied before the rows are destroyed. The
    // reset tells the view to drop its indexes, whose internal pointers would otherwise lead to
    // deleted rows.
    m_top.clear();
    m_rows.clear();
    endResetModel();
  }

  // Adds the row as its parent's last child, so the numbers of rows already listed do not shift.
  // The returned pointer stays good until Clear(), because m_rows may move its unique_ptrs but not
  // the rows they hold.
  TXMLGridRow* Append(QString xml, TXMLGridRow* parent) {
    auto row = std::make_unique<TXMLGridRow>();
    row->xml = std::move(xml);
    row->parent = parent;
    ReadValues(*row);
    auto& siblings = Siblings(parent);
    const int at = static_cast<int>(siblings.size());
    beginInsertRows(IndexOf(parent), at, at);
    siblings.push_back(row.get());
    m_rows.push_back(std::move(row));
    endInsertRows();
    return m_rows.back().get();
  }

  void SetXml(TXMLGridRow* row, QString xml) {
    row->xml = std::move(xml);
    ReadValues(*row);
    Q_EMIT dataChanged(IndexOf(row, 0), IndexOf(row, columnCount() - 1));
  }

  // Reorders m_top alone. The sort is stable in both directions, so rows with equal values keep
  // their present order.
  void SortTop(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || m_columns[column].xmlName.isEmpty()) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<TXMLGridRow*> rows;
    // The persistent indexes, among them the view's current row, are turned into row pointers
    // before the sort, because afterwards their numbers would lead to other rows. With "pear" at 0
    // and "Apple" at 1, an ascending sort moves "pear" to 1, and an index that was on row 0 is
    // changed to row 1.
    for (const QModelIndex& index : before) rows.push_back(RowOf(index));
    std::stable_sort(m_top.begin(), m_top.end(), [&](const TXMLGridRow* a, const TXMLGridRow* b) {
      const int result = QString::compare(a->values[column], b->values[column], Qt::CaseInsensitive);
      return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) after << IndexOf(rows[i], before[i].column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  std::vector<TXMLGridColumn> m_columns;

private:
  // Owns the rows of every level, in the order they were appended; sorting does not touch it.
  std::vector<std::unique_ptr<TXMLGridRow>> m_rows;
  std::vector<TXMLGridRow*> m_top;
};

TKORXMLGrid::TKORXMLGrid(QWidget* parent) : QWidget(parent) {
  m_model = new TKORXMLGridModel(this);
  m_view = new QTreeView(this);
  m_view->setModel(m_model);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setUniformRowHeights(true);
  m_view->header()->setSectionsMovable(true);
  m_view->header()->setStretchLastSection(false);
  m_view->header()->setSortIndicatorShown(true);
  m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // Any mouse button sorts; the header's own click signal knows the left one only.
  m_view->header()->viewport()->installEventFilter(this);
  setFocusProxy(m_view);
  m_buttons = MakeBoundButtons(this, m_view, QStringLiteral("BoundXMLGridButton_"),
                               {"XMLGRID_UP", "XMLGRID_DOWN", "XMLGRID_ADDROW", "XMLGRID_ADDROW", "XMLGRID_DELETEROW"},
                               {int(XMLGridButton::Add), int(XMLGridButton::Add2), int(XMLGridButton::Delete),
                                int(XMLGridButton::Up), int(XMLGridButton::Down)});
  // A button's place in m_buttons is its XMLGridButton value. Button() and the mask in
  // SetButtons() count on the same order.
  for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i) {
    const auto which = static_cast<XMLGridButton>(i);
    connect(m_buttons[i], &QToolButton::clicked, this, Guarded(this, [this, which] {
              if (OnButtonClick) OnButtonClick(this, which);
            }));
  }
}

TKORXMLGrid::~TKORXMLGrid() {
  // The view asks the model until it is gone; its header's viewport, which
  // this grid watches, sends events while the view dies.
  m_view->header()->viewport()->removeEventFilter(this);
  delete m_view;
  m_view = nullptr;
}

void TKORXMLGrid::AddColumn(const QString& caption, const QString& xmlName, bool valueColumn, int width) {
  m_model->AddColumn({caption, xmlName, valueColumn});
  // The model must have the column first: the header's new section exists only after the
  // insertion, and its logical index is the last one.
  m_view->header()->resizeSection(ColumnCount() - 1, FittingSectionWidth(m_view->header(), caption, width));
}

int TKORXMLGrid::ColumnCount() const { return m_model->columnCount(); }

void TKORXMLGrid::LoadRows() {
  if (RowTag.isEmpty()) return;
  m_model->Clear();
  m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  m_sortColumn = -1;
  // The owner may still change XmlText or Filter in this call, as both are read only afterwards.
  // The check for an empty RowTag has already been made.
  if (OnBeforeLoad) OnBeforeLoad(this);
  std::vector<std::pair<QString, QString>> filter;
  for (const QString& entry : Filter) {
    // Splits at the first equals sign: "A=B=C" asks for element A with the value "B=C". An entry
    // without the sign, such as "A", asks for an empty value and so passes rows where A is empty
    // or missing.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    filter.emplace_back(equals < 0 ? entry : entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
  }
  qsizetype position = 0;
  QString rowXml;
  // The rows are built by the program: an empty row element ends the list.
  while (XmlHasElement(RowTag, position, XmlText, &rowXml)) {
    const bool passes = std::all_of(filter.begin(), filter.end(), [&](const auto& entry) {
      return QString::compare(ElementValue(entry.first, rowXml), entry.second, Qt::CaseInsensitive) == 0;
    });
    if (!passes) continue;
    // Rows are appended in text order, so the owner can name as parent a row that stood earlier in
    // the text. Any cell of that row will do, since the index is moved to column 0; an invalid
    // index puts the new row at the top level.
    const QModelIndex parent = OnGetParentNode ? OnGetParentNode(this, rowXml) : QModelIndex();
    m_model->Append(rowXml, m_model->RowOf(parent.siblingAtColumn(0)));
  }
}

QModelIndex TKORXMLGrid::AddRows(const QString& xmlText) {
  TXMLGridRow* last = nullptr;
  if (RowTag.isEmpty()) return {};
  qsizetype position = 0;
  QString rowXml;
  while (XmlHasElement(RowTag, position, xmlText, &rowXml)) last = m_model->Append(rowXml, nullptr);
  return m_model->IndexOf(last);
}

int TKORXMLGrid::RowCount(const QModelIndex& parent) const { return m_model->rowCount(parent); }

QModelIndex TKORXMLGrid::Row(int row, const QModelIndex& parent) const { return m_model->index(row, 0, parent); }

QString TKORXMLGrid::RowXml(const QModelIndex& row) const {
  const TXMLGridRow* found = m_model->RowOf(row);
  return found != nullptr ? found->xml : QString();
}

// Reads the row's stored text rather than the column values, so the element needs no column of its
// own.
QString TKORXMLGrid::GetFocusedValue(const QString& elementName) const {
  const QModelIndex current = m_view->currentIndex();
  if (!current.isValid()) return {};
  return ElementValue(elementName, RowXml(current));
}

void TKORXMLGrid::SetNodeXml(const QModelIndex& row, const QString& xmlText) {
  if (TXMLGridRow* found = m_model->RowOf(row)) m_model->SetXml(found, xmlText);
}

QString TKORXMLGrid::CellText(const QModelIndex& row, int column) const {
  return row.siblingAtColumn(column).data().toString();
}

void TKORXMLGrid::FocusRow(const QModelIndex& row) {
  m_view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TKORXMLGrid::SortByColumn(int column, Qt::SortOrder order) {
  m_sortColumn = column;
  m_sortOrder = order;
  m_view->header()->setSortIndicator(column, order);
  m_model->SortTop(column, order);
}

bool TKORXMLGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_view->header()->viewport() && event->type() == QEvent::MouseButtonRelease && Sortable) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int column = m_view->header()->logicalIndexAt(mouse->position().toPoint());
    // The column is negative when the release falls beside the last section. A first click on a
    // column sorts ascending, a second descending, a third ascending again. After LoadRows()
    // m_sortColumn is -1, which no clicked column equals, so the next click starts ascending.
    if (column >= 0) {
      const bool reverse = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder;
      SortByColumn(column, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
  }
  // The event is not swallowed, so the header still finishes its own work on the release, such as
  // the end of a resize or a section move.
  return QWidget::eventFilter(watched, event);
}

void TKORXMLGrid::SetButtons(quint8 mask) {
  // Bit i shows button i: a mask of 20 (binary 10100) shows Add and Delete and hides the other
  // three.
  for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i) m_buttons[i]->setVisible((mask & (1u << i)) != 0);
  update();
}

QToolButton* TKORXMLGrid::Button(XMLGridButton button) const { return m_buttons[static_cast<int>(button)]; }

void TKORXMLGrid::SetButtonHint(XMLGridButton button, const QString& hint) { Button(button)->setToolTip(hint); }

int TKORXMLGrid::VisibleButtonCount() const { return CountVisible(m_buttons); }

// One name per column in logical order, empty names included, so that entry i belongs to column i
// even after the user has moved sections.
QStringList TKORXMLGrid::XmlNames() const {
  QStringList names;
  for (const TXMLGridColumn& column : m_model->m_columns) names << column.xmlName;
  return names;
}

void TKORXMLGrid::SaveColumnWidths(QSettings& settings, const QString& group) const {
  SaveColumnWidthsByName(settings, group, m_view, XmlNames());
}

void TKORXMLGrid::LoadColumnWidths(QSettings& settings, const QString& group) {
  LoadColumnWidthsByName(settings, group, m_view, XmlNames());
}
