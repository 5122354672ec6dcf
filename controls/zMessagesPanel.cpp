/*
 * Stores model messages as list rows and finds the object a message is about without keeping a
 * pointer to it. AddMessage turns the object into a link of types and IDs, and ResolveObjectLink
 * later walks that link down from a dictionary. The model keeps its rows and a hash from links to
 * row numbers in step, so whatever removes rows must rebuild the hash. The panel adds batch
 * marking on top and puts off selecting a row until the event loop runs.
 */
#include "zMessagesPanel.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zMessagesBox.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zPackages.h"

#include <QHashFunctions>
#include <QTimer>
#include <QVBoxLayout>

size_t qHash(const TKORObjectStep& step, size_t seed) { return qHashMulti(seed, step.type, step.id); }

size_t qHash(const TKORObjectLink& link, size_t seed) {
  // Only the steps in use are hashed. Equal links have equal depth and steps, so they still hash
  // alike, as the index requires.
  return qHashRange(link.path.cbegin(), link.path.cbegin() + link.depth, qHash(link.root, seed));
}

namespace {

TKORObjectType TypeOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  // Objects that are not database objects all get None, so only their IDs tell them apart.
  return databaseObject != nullptr ? databaseObject->ObjectType() : KORObjectType::None;
}

const TKORNamedObject* OwnerObject(const TKORNamedObject* object) {
  return object->Owner() != nullptr ? object->Owner()->AsNamedObject() : nullptr;
}

bool IsPackageItem(const TKORNamedObject* object) {
  const TKORNamedObject* owner = OwnerObject(object);
  return owner != nullptr && dynamic_cast<const TKORPackage*>(owner) != nullptr;
}

// The one object of the ID and type in the list; none when there is none or
// a damaged file left several.
TKORNamedObject* FindStep(const TKORNamedObjectsList& list, const TKORObjectStep& step) {
  TKORNamedObject* found = nullptr;
  for (TKORNamedObject* candidate : list.FindAllByID(step.id)) {
    // The type is checked before the duplicate test, so two objects sharing an ID but not a type
    // are no conflict.
    if (TypeOf(candidate) != step.type) continue;
    if (found != nullptr) return nullptr;
    found = candidate;
  }
  return found;
}

// The child of an object: the tables' columns, triggers, indexes and table
// constraints, and a column's own constraints.
TKORNamedObject* FindChild(TKORNamedObject* parent, const TKORObjectStep& step) {
  if (TKORTable* table = parent->AsTable()) {
    switch (step.type) {
      case KORObjectType::Attribute: return FindStep(table->Attributes(), step);
      case KORObjectType::Trigger: return FindStep(table->Triggers(), step);
      case KORObjectType::Constraint:
      // Both constraint types are looked up in the same list; FindStep still demands the exact
      // type of the step.
      case KORObjectType::TableConstraint: return FindStep(table->TableConstraints(), step);
      case KORObjectType::Index:
        if (auto* entity = dynamic_cast<TKOREntity*>(table)) return FindStep(entity->Indexes(), step);
        return nullptr;
      default: return nullptr;
    }
  }
  if (auto* attribute = dynamic_cast<TKORAttribute*>(parent)) {
    // A column holds these constraints singly and any of them may be null, so they are compared
    // one by one and not through FindStep.
    for (TKORConstraint* constraint : {attribute->CheckConstraintIfAny(), attribute->NotNullConstraintIfAny(),
                                       attribute->DefaultConstraintIfAny()})
      if (constraint != nullptr && constraint->ID() == step.id && TypeOf(constraint) == step.type) return constraint;
  }
  return nullptr;
}

}  // namespace

TKORObjectLink LinkToObject(const TKORNamedObject* object) {
  TKORObjectLink link;
  if (object == nullptr) return link;
  std::array<TKORObjectStep, TKORObjectLink::MaxDepth> upwards{};
  int depth = 0;
  // The walk runs from the object up to its top-level owner, and the loop after it reverses the
  // steps. A check on a column is collected as constraint, column, table and stored as table,
  // column, constraint with depth 3. Four steps still fit; a fifth gives an empty link.
  for (const TKORNamedObject* step = object; step != nullptr; step = OwnerObject(step)) {
    // Deeper than any model object: such a message leads nowhere.
    if (depth == TKORObjectLink::MaxDepth) return {};
    upwards[static_cast<size_t>(depth++)] = {TypeOf(step), step->ID()};
  }
  for (int i = 0; i < depth; ++i) link.path[static_cast<size_t>(i)] = upwards[static_cast<size_t>(depth - 1 - i)];
  link.depth = depth;
  link.root = reinterpret_cast<quintptr>(GetRootDictionary(object));
  return link;
}

TKORNamedObject* ResolveObjectLink(TKORModelRoot* root, const TKORObjectLink& link) {
  if (root == nullptr || link.IsEmpty()) return nullptr;
  // The cast to TKOROwner matters, as another base of the same object can have another address.
  // ForgetDictionary casts the same way.
  if (link.root != reinterpret_cast<quintptr>(static_cast<TKOROwner*>(root))) return nullptr;
  // The first step is looked up in the dictionary itself and each later one among the children of
  // the object just found; the first miss ends the walk with null.
  TKORNamedObject* object = FindStep(*root, link.path[0]);
  for (int i = 1; object != nullptr && i < link.depth; ++i) object = FindChild(object, link.path[static_cast<size_t>(i)]);
  return object;
}

QString MessageRowText(MessageKind kind, const QString& objectName, const QString& text) {
  QString row = QLatin1Char('[') + MessageKindName(kind) + QStringLiteral("]   ");
  // Null, not empty, stands for "no object". With a name, six spaces precede it and five follow
  // before the colon; without one, five spaces stand between the bracket and the colon.
  if (!objectName.isNull()) row += QStringLiteral("   ") + objectName + QStringLiteral("   ");
  row += QStringLiteral("  : ") + text;
  return row;
}

// ---------------------------------------------------------------- TKORMessagesModel

int TKORMessagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant TKORMessagesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole) return {};
  return m_rows.at(static_cast<size_t>(index.row())).rowText;
}

int TKORMessagesModel::AddMessage(MessageKind kind, const TKORNamedObject* object, const QString& text) {
  // Dropped before the link and the row text are made, so a package item's message looks like one
  // without an object.
  if (object != nullptr && IsPackageItem(object)) object = nullptr;
  TRow row;
  row.message.Kind = kind;
  row.message.Text = text;
  row.message.Obj = LinkToObject(object);
  row.rowText = MessageRowText(kind, object != nullptr ? object->GetFullName() : QString(), text);
  const int index = Count();
  beginInsertRows(QModelIndex(), index, index);
  // The link must be indexed before the row is moved into the vector. Empty links stay out of the
  // index, so looking one up finds no rows.
  if (!row.message.Obj.IsEmpty()) m_rowsByLink.insert(row.message.Obj, index);
  m_rows.push_back(std::move(row));
  endInsertRows();
  return index;
}

void TKORMessagesModel::ForgetObject(const TKORNamedObject* object) {
  if (object == nullptr) return;
  // The object must still be alive, with its owners in place, because the link is built from them
  // here. Rows match by where the object stands now.
  const TKORObjectLink link = LinkToObject(object);
  for (int row : m_rowsByLink.values(link)) m_rows[static_cast<size_t>(row)].message.Obj = {};
  m_rowsByLink.remove(link);
}

void TKORMessagesModel::ForgetDictionary(const TKORModelRoot* root) {
  // The key is a bare address, which a later dictionary could be given again, so old links must
  // not outlive theirs. The hash cannot be searched by root alone, hence the walk over all rows.
  // Row texts do not change, so the view needs no signal.
  const quintptr key = reinterpret_cast<quintptr>(static_cast<const TKOROwner*>(root));
  for (TRow& row : m_rows)
    if (row.message.Obj.root == key) row.message.Obj = {};
  RebuildIndex();
}

void TKORMessagesModel::RemoveKind(MessageKind kind) {
  beginResetModel();
  std::erase_if(m_rows, [kind](const TRow& row) { return row.message.Kind == kind; });
  // Erasing moves the later rows up, which makes the stored row numbers stale. With rows 0 to 3
  // and row 1 removed, the message of row 3 is now in row 2.
  RebuildIndex();
  endResetModel();
}

void TKORMessagesModel::Clear() {
  beginResetModel();
  m_rows.clear();
  m_rowsByLink.clear();
  endResetModel();
}

void TKORMessagesModel::RebuildIndex() {
  m_rowsByLink.clear();
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (!m_rows[i].message.Obj.IsEmpty()) m_rowsByLink.insert(m_rows[i].message.Obj, static_cast<int>(i));
}

// ---------------------------------------------------------------- TKORMessagesPanel

TKORMessagesPanel::TKORMessagesPanel(QWidget* parent)
    : QWidget(parent), m_model(new TKORMessagesModel(this)), m_listBox(new TKORMessagesBox(this)) {
  m_listBox->setModel(m_model);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_listBox);
  connect(m_listBox, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { Q_EMIT MessageDoubleClicked(index.row()); });
}

int TKORMessagesPanel::AddMessage(MessageKind kind, const TKORNamedObject* object, const QString& text) {
  const int row = m_model->AddMessage(kind, object, text);
  // Only the first message after a mark sets the index. This happens before Added fires, so a
  // receiver already sees the new batch.
  if (m_mark) {
    m_firstNewIndex = row;
    m_mark = false;
  }
  Q_EMIT Added();
  return row;
}

void TKORMessagesPanel::MarkNextMessage() {
  m_firstNewIndex = 0;
  m_mark = true;
}

void TKORMessagesPanel::ShowFirstNewMessage() {
  // Also covers the empty list, where 0 is greater than -1.
  if (m_firstNewIndex > Count() - 1) return;
  // The main window shows the batch around every message a model check sends.
  // Selecting a row lays the visible list out again, which costs a walk over
  // all rows: the row is selected and scrolled to once, when the batch is done.
  m_pendingRow = m_firstNewIndex;
  // A timer already waiting reads the newest pending row when it fires. Calls for rows 5, 5 and 9
  // in one go select only row 9.
  if (m_scrollPending) return;
  m_scrollPending = true;
  QTimer::singleShot(0, this, [this] { ApplyPendingRow(); });
}

void TKORMessagesPanel::ApplyPendingRow() const {
  // Both fields are reset before the view is touched. When GetItemIndex got here first, the timer
  // still queued finds -1 and does nothing.
  m_scrollPending = false;
  const int row = m_pendingRow;
  m_pendingRow = -1;
  // Checked again because messages may have been removed since the row was chosen.
  if (row < 0 || row >= Count()) return;
  m_listBox->setCurrentIndex(m_model->index(row));
  m_listBox->scrollTo(m_listBox->currentIndex(), QAbstractItemView::PositionAtTop);
}

int TKORMessagesPanel::GetItemIndex() const {
  // Applies a waiting selection first; otherwise the caller would get the row selected before the
  // batch.
  if (m_pendingRow >= 0) ApplyPendingRow();
  const QModelIndexList selected = m_listBox->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

TKORNamedObject* TKORMessagesPanel::MessageObject(int row, TKORModelRoot* root) const {
  // Row -1, as GetItemIndex gives for no selection, may be passed straight in and yields null.
  if (row < 0 || row >= Count()) return nullptr;
  return ResolveObjectLink(root, Message(row).Obj);
}
