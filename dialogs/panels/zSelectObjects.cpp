/*
 * Shows named model objects as a sorted list with check boxes and turns the checked rows back into
 * objects, IDs or names. FillWith and AddItem build items and hand them to the list model, which
 * keeps them sorted and tells the view. Checks set by ID go through the model's hash, which a fill
 * or an insertion makes stale and the next lookup rebuilds. Going back, GetObjectsByState looks
 * each item up again in m_objects, so SetObjects has to come before the results are read.
 */
#include "zSelectObjects.h"

#include "zDiagram.h"
#include "zGuarded.h"
#include "zListWidthDelegate.h"
#include "zNamedObject.h"
#include "zNamedObjectsList.h"
#include "zPanelGlyphs.h"
#include "zSettingsList.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QMultiHash>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

struct TObjectItem {
  QString text;  // what the list shows
  QString key;   // the text folded once, for sorting
  QString name;
  int id = 0;
  TKORObjectType type = KORObjectType::None;
  bool fromObject = false;  // made by Fill: stands for the object of `id`
  bool checked = false;
};

// The ID stays 0 and fromObject false here; FillWith sets both afterwards, while AddItem leaves
// them, and that difference decides how the item is later resolved.
TObjectItem MakeItem(const QString& name, TKORObjectType type) {
  TObjectItem item;
  item.name = name;
  item.type = type;
  item.text = name + QStringLiteral("   [") + ObjectTypeName(type) + u']';
  item.key = item.text.toCaseFolded();
  return item;
}

// Reset sorts with this and Insert searches with it; the binary search is right only as long as
// both use the same order.
bool SortsBefore(const TObjectItem& a, const TObjectItem& b) { return a.key < b.key; }

TKORObjectType TypeOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

}  // namespace

// The items in display order, with a hash from object ID to rows that is
// built again on the first lookup after the rows changed.
class TSelectObjectsModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  const std::vector<TObjectItem>& Items() const { return m_items; }

  // The sort is stable, so items with equal keys stay in the order the caller gave them. The new
  // items replace the old ones together with their checks.
  void Reset(std::vector<TObjectItem> items) {
    std::stable_sort(items.begin(), items.end(), SortsBefore);
    beginResetModel();
    m_items = std::move(items);
    m_rowsValid = false;
    endResetModel();
  }

  void Insert(TObjectItem item) {
    // After the items of the same text, as a sorted list box adds it.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), item, SortsBefore);
    // Taken before the insertion, which invalidates the iterator, and because beginInsertRows must
    // announce the row first. With keys a, b, b, c a new b goes to row 3.
    const int row = static_cast<int>(at - m_items.begin());
    beginInsertRows({}, row, row);
    m_items.insert(at, std::move(item));
    m_rowsValid = false;
    endInsertRows();
  }

  // The rows of the items made for the object of that ID.
  QList<int> RowsOf(int id) const {
    // One pass over the items serves the lookups until the rows change again; checking a box moves
    // no row and leaves the hash valid. Items from AddItem are left out, as their ID of 0 stands
    // for no object.
    if (!m_rowsValid) {
      m_rows.clear();
      m_rows.reserve(static_cast<qsizetype>(m_items.size()));
      for (int row = 0; row < static_cast<int>(m_items.size()); ++row)
        if (m_items[row].fromObject) m_rows.insert(m_items[row].id, row);
      m_rowsValid = true;
    }
    // An ID can have several rows, since Fill adds an object once for each class it matches; an
    // unknown ID gives an empty list.
    return m_rows.values(id);
  }

  // Emits nothing, like SetRow: callers finish with ChecksChanged, or the view goes on showing the
  // old boxes.
  void SetAll(bool checked) {
    for (TObjectItem& item : m_items) item.checked = checked;
  }
  void SetRow(int row, bool checked) { m_items[row].checked = checked; }
  // The check boxes of every row are drawn again, once for any number of changes.
  void ChecksChanged() {
    if (!m_items.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TObjectItem& item = m_items[index.row()];
    if (role == Qt::DisplayRole) return item.text;
    if (role == Qt::CheckStateRole) return item.checked ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  // A click on a check box arrives here from the view. Only the one row is announced, and a value
  // other than Qt::Checked clears the check.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole) return false;
    m_items[index.row()].checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
  }

private:
  std::vector<TObjectItem> m_items;
  mutable QMultiHash<int, int> m_rows;
  mutable bool m_rowsValid = false;
};

namespace {

QToolButton* MakeButton(QWidget* parent, const QString& name, const char* glyph, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(PanelGlyph(QLatin1String(glyph)));
  button->setToolTip(hint);
  button->setFixedSize(26, 25);
  return button;
}

}  // namespace

TSelectObjectsPanel::TSelectObjectsPanel(QWidget* parent) : QWidget(parent) {
  m_selectAll = MakeButton(this, QStringLiteral("sbSelectAll"), "SELECTALL", tr("Select All"));
  m_unselectAll = MakeButton(this, QStringLiteral("sbUnselectAll"), "UNSELECTALL", tr("Unselect All"));
  m_activeDiagram = MakeButton(this, QStringLiteral("sbActiveDiagram"), "ACTIVEDIAGRAM",
                               tr("Select all objects in active diagram"));
  m_activeDiagram->hide();

  auto* strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("pButtons"));
  strip->setFixedHeight(37);
  auto* buttons = new QHBoxLayout(strip);
  buttons->setContentsMargins(4, 4, 4, 8);
  buttons->setSpacing(2);
  buttons->addWidget(m_selectAll);
  buttons->addWidget(m_unselectAll);
  buttons->addWidget(m_activeDiagram);
  buttons->addStretch(1);

  m_model = new TSelectObjectsModel(this);
  m_view = new QListView(this);
  m_view->setObjectName(QStringLiteral("lbObjects"));
  m_view->setModel(m_model);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_width = new TListWidthDelegate(m_view);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip);
  layout->addWidget(m_view, 1);
  setFocusProxy(m_view);

  connect(m_selectAll, &QToolButton::clicked, this, Guarded(this, [this] { CheckAll(true); }));
  connect(m_unselectAll, &QToolButton::clicked, this, Guarded(this, [this] { CheckAll(false); }));
  connect(m_activeDiagram, &QToolButton::clicked, this, Guarded(this, [this] { SelectActiveDiagram(); }));
}

TSelectObjectsPanel::~TSelectObjectsPanel() = default;

void TSelectObjectsPanel::SetDiagramControl(const TKORDiagram* diagram) {
  m_diagram = diagram;
  m_activeDiagram->setVisible(diagram != nullptr);
}

// A null entry is skipped. The type, name and ID are copied into the item, so that
// GetObjectsByState can later tell whether the object still matches; the pointer itself is not
// kept.
void TSelectObjectsPanel::FillWith(const QList<TKORNamedObject*>& objects) {
  std::vector<TObjectItem> items;
  items.reserve(static_cast<std::size_t>(objects.size()));
  for (const TKORNamedObject* object : objects) {
    if (!object) continue;
    TObjectItem item = MakeItem(object->GetName(), TypeOf(object));
    item.id = object->ID();
    item.fromObject = true;
    items.push_back(std::move(item));
  }
  m_model->Reset(std::move(items));
  UpdateScrollWidth();
}

void TSelectObjectsPanel::AddItem(const QString& name, TKORObjectType objectType) {
  TObjectItem item = MakeItem(name, objectType);
  // Measured before the item is moved into the model. Adding can only widen the list, so the other
  // items need no measuring.
  const int width = QFontMetrics(m_view->font()).horizontalAdvance(item.text);
  m_model->Insert(std::move(item));
  m_width->SetTextWidth(std::max(m_width->TextWidth(), width));
}

void TSelectObjectsPanel::UpdateScrollWidth() {
  const QFontMetrics metrics(m_view->font());
  int widest = 0;
  for (const TObjectItem& item : m_model->Items()) widest = std::max(widest, metrics.horizontalAdvance(item.text));
  m_width->SetTextWidth(widest);
}

void TSelectObjectsPanel::CheckAll(bool checked) {
  m_model->SetAll(checked);
  m_model->ChecksChanged();
}

void TSelectObjectsPanel::SelectActiveDiagram() {
  m_model->SetAll(false);
  if (m_diagram)
    for (const int id : m_diagram->SymbolObjectIDs())
      for (const int row : m_model->RowsOf(id)) m_model->SetRow(row, true);
  m_model->ChecksChanged();
}

void TSelectObjectsPanel::CheckObjects(const QList<TKORNamedObject*>& objects) {
  for (const TKORNamedObject* object : objects) {
    if (!object) continue;
    const TKORObjectType type = TypeOf(object);
    for (const int row : m_model->RowsOf(object->ID()))
      if (m_model->Items()[row].type == type) m_model->SetRow(row, true);
  }
  m_model->ChecksChanged();
}

// Without m_objects nothing ends up checked. The ContainsID test keeps out an ID that still has a
// row from the last fill but whose object has since left the list.
void TSelectObjectsPanel::CheckIDs(const QList<int>& ids) {
  m_model->SetAll(false);
  if (m_objects)
    for (const int id : ids)
      if (m_objects->ContainsID(id))
        for (const int row : m_model->RowsOf(id)) m_model->SetRow(row, true);
  m_model->ChecksChanged();
}

// The text "3, x,7" gives the IDs 3 and 7. An empty text splits into one empty part, which is no
// number, so everything is unchecked; a caller that reads the empty text of SaveSelection as every
// object has to test for it first.
void TSelectObjectsPanel::CheckIDsText(const QString& text) {
  QList<int> ids;
  for (const QString& part : text.split(u',')) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    if (ok) ids.append(id);
  }
  CheckIDs(ids);
}

// Counts rows, not objects: an item whose object has gone still counts here, though GetChecked
// skips it.
int TSelectObjectsPanel::CheckedCount() const {
  const auto& items = m_model->Items();
  return static_cast<int>(std::count_if(items.begin(), items.end(), [](const TObjectItem& item) { return item.checked; }));
}

void TSelectObjectsPanel::GetObjectsByState(bool checked, QList<TKORNamedObject*>& list) const {
  if (!m_objects) return;
  for (const TObjectItem& item : m_model->Items()) {
    if (item.checked != checked) continue;
    TKORNamedObject* object = nullptr;
    if (item.fromObject) {
      object = m_objects->FindByID(item.id);
      // For ID 5 filled as Orders, an object now named ORDERS still matches, while one renamed to
      // Invoices, or one of another type under that ID, is dropped.
      if (object && (TypeOf(object) != item.type || object->GetName().compare(item.name, Qt::CaseInsensitive) != 0))
        object = nullptr;
    } else {
      object = m_objects->FindByTypeAndName(item.type, item.name.trimmed());
    }
    if (object) list.append(object);
  }
}

// Goes through GetChecked, so items without a matching object add no ID. The list is emptied
// first, whereas GetChecked appends to what its list holds.
void TSelectObjectsPanel::GetCheckedIDs(QList<int>& ids) const {
  ids.clear();
  QList<TKORNamedObject*> objects;
  GetChecked(objects);
  ids.reserve(objects.size());
  for (const TKORNamedObject* object : objects) ids.append(object->ID());
}

void TSelectObjectsPanel::GetCheckedNames(QStringList& names) const {
  for (const TObjectItem& item : m_model->Items())
    if (item.checked) names.append(item.name.trimmed());
}

void TSelectObjectsPanel::SaveSelection(TKORSettingsList& settings, const QString& name) const {
  QString text;
  // With the items of IDs 4 and 9 checked out of three, the text is "4,9"; with all three checked
  // the block is skipped and the text stays empty.
  if (CheckedCount() < ItemCount()) {
    QList<int> ids;
    GetCheckedIDs(ids);
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids) parts.append(QString::number(id));
    text = parts.join(u',');
  }
  settings.SetValue(name, text);
}

int TSelectObjectsPanel::ItemCount() const { return m_model->rowCount(); }

QString TSelectObjectsPanel::ItemText(int row) const {
  return row >= 0 && row < ItemCount() ? m_model->Items()[row].text : QString();
}

bool TSelectObjectsPanel::IsChecked(int row) const {
  return row >= 0 && row < ItemCount() && m_model->Items()[row].checked;
}

// Goes through setData rather than SetRow, so the view hears of this one row without a call of
// ChecksChanged.
void TSelectObjectsPanel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= ItemCount()) return;
  m_model->setData(m_model->index(row), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}
