/*
 * Lets the user put a SELECT together from placed tables, drawn joins and a grid of fields, and
 * hands back its text. A change made through AddTable, AddJoin, ToggleField or the removing
 * methods updates the stored state and the work area together and ends in Refresh, which gathers
 * joins and grid rows into m_query and writes the statement. Tables and joins take their keys from
 * one counter, and a field is addressed by its table's key and its row in that table's box. Code
 * that adds or removes grid rows holds m_filling meanwhile, so that half-built rows never reach
 * Refresh.
 */
#include "frmQueryBuilder.h"

#include "zDataDictionary.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zQueryWorkArea.h"
#include "zRegistry.h"
#include "zRelationshipBase.h"
#include "zStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Both roles sit on a grid row's Field item: the table's key and the field's row in the table box.
// They lead back to the right box even when two copies of a table show the same field name.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;

}  // namespace

TFormQueryBuilder::TFormQueryBuilder(const TKORDataDictionary& dictionary, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary) {
  setObjectName(QStringLiteral("FormQueryBuilder"));
  setWindowTitle(tr("Query Builder"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  resize(760, 600);

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  auto* split = new QSplitter(Qt::Vertical, client);
  layout->addWidget(split);

  auto* top = new QSplitter(Qt::Horizontal, split);
  m_workArea = new TQueryWorkArea(top);
  m_workArea->setObjectName(QStringLiteral("GSCQBWorkArea"));
  m_tableList = new QListWidget(top);
  m_tableList->setObjectName(QStringLiteral("ListBox1"));
  m_tableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_tableList->setDragEnabled(true);
  m_tableList->setDragDropMode(QAbstractItemView::DragOnly);
  m_workArea->SetTableList(m_tableList);
  top->setStretchFactor(0, 4);
  top->setStretchFactor(1, 1);
  // The work area takes four fifths of the width from the start, not only
  // of what a resize adds: neither part asks for a width of its own.
  top->setSizes({4 * 152, 152});

  // The labels follow the order of the Column enum, so a new column has to go into both, and
  // AppendGridRow has to give it an item if Refresh is to read it.
  m_grid = new QTableWidget(0, ColCount, split);
  m_grid->setObjectName(QStringLiteral("GSCQBGrid"));
  m_grid->setHorizontalHeaderLabels({tr("Field"), tr("Table"), tr("Alias"), tr("Show"), tr("Sort"), tr("Criteria")});
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->installEventFilter(this);

  auto* bottom = new QWidget(split);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  m_groupBy = new QCheckBox(tr("Use 'Group By' clause"), bottom);
  m_groupBy->setObjectName(QStringLiteral("CheckBox1"));
  bottomLayout->addWidget(m_groupBy);
  m_sqlCommand = new QPlainTextEdit(bottom);
  m_sqlCommand->setObjectName(QStringLiteral("SQLCommand"));
  m_sqlCommand->setReadOnly(true);
  m_sqlCommand->setLineWrapMode(QPlainTextEdit::NoWrap);
  bottomLayout->addWidget(m_sqlCommand);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setStretchFactor(2, 1);

  connect(m_tableList, &QListWidget::itemDoubleClicked, this,
          Guarded(this, [this](QListWidgetItem* item) { AddTable(item->text()); }));
  // Tables dropped together do not pile up: the first takes the drop point, and each later one the
  // place the work area offers once the one before has been added.
  connect(m_workArea, &TQueryWorkArea::TablesDropped, this, [this](const QStringList& names, const QPointF& position) {
    QPointF place = position;
    for (const QString& name : names) {
      AddTable(name, place);
      place = m_workArea->NextTablePosition();
    }
  });
  connect(m_workArea, &TQueryWorkArea::FieldClicked, this, [this](int key, int row) { ToggleField(key, row); });
  connect(m_workArea, &TQueryWorkArea::JoinDragged, this, &TFormQueryBuilder::AddJoin);
  connect(m_workArea, &TQueryWorkArea::DeleteRequested, this,
          [this](const QList<int>& tableKeys, const QList<int>& joinKeys) {
            // Joins go first: RemoveTable also drops the joins of its table from m_joins, and
            // RemoveJoin returns early, without touching the work area, for a key it no longer
            // finds there.
            for (int joinKey : joinKeys) RemoveJoin(joinKey);
            for (int key : tableKeys) RemoveTable(key);
          });
  // The table widget emits itemChanged for setItem calls in code as well as for the user's edits,
  // so the signal goes through GridChanged, which ignores it while m_filling is set.
  connect(m_grid, &QTableWidget::itemChanged, this, Guarded(this, [this] { GridChanged(); }));
  connect(m_groupBy, &QCheckBox::toggled, this, Guarded(this, [this] { Refresh(); }));

  FillTableList();
}

void TFormQueryBuilder::FillTableList() {
  QList<TKOREntity*> entities;
  m_dictionary.GetEntities(entities);
  m_tableList->clear();
  for (const TKOREntity* entity : std::as_const(entities)) m_tableList->addItem(entity->GetName());
}

// Reads the text box rather than m_query, so the result is what the last Refresh wrote, and empty
// before the first one.
QString TFormQueryBuilder::SQLText() const { return m_sqlCommand->toPlainText(); }

// The name by which the statement tells this table from the others; empty for an unknown key. An
// alias is settled when the table is placed and does not change later, so the text copied into the
// grid stays right.
QString TFormQueryBuilder::TableQualifier(int key) const {
  for (const TQueryTable& table : m_query.tables)
    if (table.key == key) return table.alias.isEmpty() ? table.name : table.alias;
  return QString();
}

int TFormQueryBuilder::AddTable(const QString& entityName) { return AddTable(entityName, m_workArea->NextTablePosition()); }

int TFormQueryBuilder::AddTable(const QString& entityName, const QPointF& position) {
  const TKOREntity* entity = m_dictionary.FindEntity(entityName);
  if (!entity) return 0;
  TQueryTable table;
  // Counting starts at 1, which leaves 0 free to mean "no table" in the return value here and in
  // JoinByRelationships. Joins use the same counter, so a table and a join never share a key.
  table.key = ++m_lastKey;
  table.schema = entity->SchemaName();
  table.name = entity->GetName();
  // A second copy of a table needs a name of its own in the statement.
  QSet<QString> qualifiers;
  for (const TQueryTable& placed : std::as_const(m_query.tables))
    qualifiers.insert(FoldName(placed.alias.isEmpty() ? placed.name : placed.alias));
  // Copies of Order become Order, Order_1, Order_2. A number already in use is passed over, also
  // when it belongs to another entity that is really named Order_1. Once the plain Order has been
  // removed, the next copy gets the bare name again.
  if (qualifiers.contains(FoldName(table.name))) {
    for (int number = 1; table.alias.isEmpty(); ++number) {
      const QString alias = table.name % u'_' % QString::number(number);
      if (!qualifiers.contains(FoldName(alias))) table.alias = alias;
    }
  }
  // The attribute names are copied in order, and their positions are the row numbers used by the
  // boxes, the joins and the grid. The list must keep this order for as long as the table is
  // placed.
  TPlacedTable placed{entity->ID(), {}};
  for (const TKORNamedObject* attribute : entity->Attributes()) placed.fields.append(attribute->GetName());
  // The order matters: JoinByRelationships looks the new table up in both containers, and the join
  // lines it draws need the box in the work area. AddJoin refreshes by itself; the Refresh at the
  // end serves a table that got no join.
  m_query.tables.append(table);
  m_placed.insert(table.key, placed);
  m_workArea->AddTable(table.key, table.alias.isEmpty() ? table.name : table.name % u' ' % table.alias, placed.fields,
                       position);
  JoinByRelationships(table.key);
  Refresh();
  return table.key;
}

// The model's relationships between the new table and the tables placed
// before it, each on its key pairs; with several copies of the other entity
// the first one placed is joined. A further copy of an entity is joined only
// by the relationships of the entity to itself, as the child of the first
// copy: it stands for another row of the same table, which the user relates.
void TFormQueryBuilder::JoinByRelationships(int key) {
  const int entityID = m_placed.value(key).entityID;
  // Tables are kept in the order of placing, so the first match is the oldest copy still there.
  // The new table is already in the list and must be passed over, or it would find itself.
  const auto firstOther = [this, key](int otherEntityID) {
    for (const TQueryTable& table : std::as_const(m_query.tables))
      if (table.key != key && m_placed.value(table.key).entityID == otherEntityID) return table.key;
    return 0;
  };
  const int firstCopy = firstOther(entityID);
  QList<TKORRelationshipBase*> relationships;
  m_dictionary.GetRelationships(relationships);
  for (const TKORRelationshipBase* relationship : std::as_const(relationships)) {
    const TKORTable* parent = relationship->GetParentEntity();
    const TKORTable* child = relationship->GetChildEntity();
    if (!parent || !child) continue;
    int parentKey = 0, childKey = 0;
    // With Employee placed as key 1 and again as key 4, a relationship of Employee to itself joins
    // 1 as parent to 4 as child. The first copy alone has no partner and gets no join.
    if (parent == child) {
      if (parent->ID() != entityID || firstCopy == 0) continue;
      parentKey = firstCopy;
      childKey = key;
    } else if (firstCopy != 0) {
      continue;
    } else if (child->ID() == entityID && (parentKey = firstOther(parent->ID())) != 0) {
      childKey = key;
    } else if (parent->ID() == entityID && (childKey = firstOther(child->ID())) != 0) {
      parentKey = key;
    } else {
      continue;
    }
    // Both keys are known to be placed, so operator[] inserts nothing, and AddJoin does not change
    // m_placed; the two references therefore stay valid throughout the loop.
    const QStringList& parentFields = m_placed[parentKey].fields;
    const QStringList& childFields = m_placed[childKey].fields;
    // Each pair goes from attribute ID to name to box row, and one that cannot be resolved is left
    // out on its own. A key of two columns gives two joins.
    for (const auto& [keyID, foreignKeyID] : relationship->GetKeyPairIDs()) {
      const TKORNamedObject* keyColumn = parent->Attributes().FindByID(keyID);
      const TKORNamedObject* foreignKey = child->Attributes().FindByID(foreignKeyID);
      if (!keyColumn || !foreignKey) continue;
      const int parentRow = parentFields.indexOf(keyColumn->GetName());
      const int childRow = childFields.indexOf(foreignKey->GetName());
      if (parentRow >= 0 && childRow >= 0) AddJoin(parentKey, parentRow, childKey, childRow);
    }
  }
}

void TFormQueryBuilder::RemoveTable(int key) {
  if (!m_placed.contains(key)) return;
  for (auto join = m_joins.begin(); join != m_joins.end();)
    join = join->leftTable == key || join->rightTable == key ? m_joins.erase(join) : std::next(join);
  m_filling = true;
  // Runs from the bottom up, since removing a row shifts those below it and a loop going down
  // would skip the next one.
  for (int row = m_grid->rowCount() - 1; row >= 0; --row)
    if (m_grid->item(row, ColField)->data(kKeyRole).toInt() == key) m_grid->removeRow(row);
  m_filling = false;
  m_query.tables.removeIf([key](const TQueryTable& table) { return table.key == key; });
  m_placed.remove(key);
  m_workArea->RemoveTable(key);
  Refresh();
}

void TFormQueryBuilder::AddJoin(int leftKey, int leftRow, int rightKey, int rightRow) {
  // An unknown key yields an empty list, so the range check below rejects it along with bad row
  // numbers.
  const QStringList leftFields = m_placed.value(leftKey).fields;
  const QStringList rightFields = m_placed.value(rightKey).fields;
  if (leftRow < 0 || leftRow >= leftFields.size() || rightRow < 0 || rightRow >= rightFields.size()) return;
  if (leftKey == rightKey && leftRow == rightRow) return;
  const TQueryJoin join{leftKey, leftFields[leftRow], rightKey, rightFields[rightRow]};
  for (const TQueryJoin& other : std::as_const(m_joins)) {
    const bool same = other.leftTable == join.leftTable && other.leftField == join.leftField &&
                      other.rightTable == join.rightTable && other.rightField == join.rightField;
    const bool reversed = other.leftTable == join.rightTable && other.leftField == join.rightField &&
                          other.rightTable == join.leftTable && other.rightField == join.leftField;
    if (same || reversed) return;
  }
  const int joinKey = ++m_lastKey;
  m_joins.insert(joinKey, join);
  m_workArea->AddJoinLine(joinKey, leftKey, leftRow, rightKey, rightRow);
  Refresh();
}

void TFormQueryBuilder::RemoveJoin(int joinKey) {
  if (m_joins.remove(joinKey) == 0) return;
  m_workArea->RemoveJoinLine(joinKey);
  Refresh();
}

int TFormQueryBuilder::GridRow(int key, const QString& field) const {
  for (int row = 0; row < m_grid->rowCount(); ++row) {
    const QTableWidgetItem* item = m_grid->item(row, ColField);
    if (item->data(kKeyRole).toInt() == key && item->text() == field) return row;
  }
  return -1;
}

void TFormQueryBuilder::ToggleField(int key, int row) {
  const QStringList fields = m_placed.value(key).fields;
  if (row < 0 || row >= fields.size()) return;
  // The grid is the only record here of which fields are chosen; the check mark in the box just
  // follows it.
  const int gridRow = GridRow(key, fields[row]);
  if (gridRow >= 0) {
    m_filling = true;
    m_grid->removeRow(gridRow);
    m_filling = false;
    m_workArea->SetFieldChecked(key, row, false);
  } else {
    AppendGridRow(key, row);
    m_workArea->SetFieldChecked(key, row, true);
  }
  Refresh();
}

void TFormQueryBuilder::AppendGridRow(int key, int row) {
  // Refresh uses the items of a row without a null check, so it must not run from itemChanged
  // until every column has been filled.
  m_filling = true;
  const int gridRow = m_grid->rowCount();
  m_grid->insertRow(gridRow);
  auto* field = new QTableWidgetItem(m_placed.value(key).fields[row]);
  field->setData(kKeyRole, key);
  field->setData(kRowRole, row);
  field->setFlags(field->flags() & ~Qt::ItemIsEditable);
  m_grid->setItem(gridRow, ColField, field);
  auto* table = new QTableWidgetItem(TableQualifier(key));
  table->setFlags(table->flags() & ~Qt::ItemIsEditable);
  m_grid->setItem(gridRow, ColTable, table);
  m_grid->setItem(gridRow, ColAlias, new QTableWidgetItem);
  auto* shown = new QTableWidgetItem;
  shown->setFlags((shown->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
  shown->setCheckState(Qt::Checked);
  m_grid->setItem(gridRow, ColShown, shown);
  // The entries must stay in the order of TQuerySort, because Refresh casts the index to it. The
  // signal is connected after the entries are added, so filling the box triggers nothing, and it
  // is needed because a cell widget does not cause itemChanged.
  auto* sort = new QComboBox(m_grid);
  sort->addItems({QString(), tr("Ascending"), tr("Descending")});
  connect(sort, &QComboBox::currentIndexChanged, this, Guarded(this, [this] { Refresh(); }));
  m_grid->setCellWidget(gridRow, ColSort, sort);
  m_grid->setItem(gridRow, ColCriteria, new QTableWidgetItem);
  m_filling = false;
}

void TFormQueryBuilder::GridChanged() {
  if (!m_filling) Refresh();
}

// Delete in the grid (not in a cell being edited) takes the selected rows out.
bool TFormQueryBuilder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RunGuarded(this, [this] { RemoveSelectedGridRows(); });
    return true;
  }
  return TFormSimple::eventFilter(watched, event);
}

void TFormQueryBuilder::RemoveSelectedGridRows() {
  QList<int> rows;
  for (const QModelIndex& index : m_grid->selectionModel()->selectedRows()) rows.append(index.row());
  // Highest row first: with rows 1 and 3 selected, taking out 3 leaves 1 where it was, while the
  // reverse order would turn 3 into 2.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  m_filling = true;
  for (int row : std::as_const(rows)) {
    // The key and box row have to be read before removeRow, which deletes the item.
    const QTableWidgetItem* field = m_grid->item(row, ColField);
    m_workArea->SetFieldChecked(field->data(kKeyRole).toInt(), field->data(kRowRole).toInt(), false);
    m_grid->removeRow(row);
  }
  m_filling = false;
  Refresh();
}

void TFormQueryBuilder::Refresh() {
  // Joins and fields are rebuilt from their sources each time, while m_query.tables is kept up to
  // date by AddTable and RemoveTable and is used as it stands.
  m_query.joins = m_joins.values();
  m_query.fields.clear();
  for (int row = 0; row < m_grid->rowCount(); ++row) {
    TQueryField field;
    field.table = m_grid->item(row, ColField)->data(kKeyRole).toInt();
    field.field = m_grid->item(row, ColField)->text();
    field.alias = m_grid->item(row, ColAlias)->text().trimmed();
    field.shown = m_grid->item(row, ColShown)->checkState() == Qt::Checked;
    const auto* sort = qobject_cast<const QComboBox*>(m_grid->cellWidget(row, ColSort));
    field.sort = static_cast<TQuerySort>(sort ? sort->currentIndex() : 0);
    field.criteria = m_grid->item(row, ColCriteria)->text();
    m_query.fields.append(field);
  }
  m_query.groupBy = m_groupBy->isChecked();
  m_sqlCommand->setPlainText(BuildSelectText(m_query, &m_dictionary.DatabaseSettings()));
}

std::optional<QString> ShowQueryBuilder(const TKORDataDictionary& dictionary, QWidget* parent) {
  TFormQueryBuilder form(dictionary, parent);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  // Two cases give no value: a dialog that was not accepted, and one accepted with an empty
  // statement, so a caller never receives an empty string.
  const QString text = form.SQLText();
  if (text.isEmpty()) return std::nullopt;
  return text;
}
