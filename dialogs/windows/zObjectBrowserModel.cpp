/*
 * Keeps a tree of nodes, shows it to Qt views as a one-column item model and paints the icons that
 * the nodes refer to by number. A model index carries a raw node pointer, and the node's parent
 * link and row number lead from it back to its place. A structural change therefore has to keep
 * three things in step: the child lists, the row numbers and the hash from object or diagram to
 * node. Outside a reset such a change is announced to the views as it happens; between BeginReset
 * and EndReset those row signals are left out.
 */
#include "zObjectBrowserModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

int TBrowserNode::Level() const {
  // Counting starts at -1, so the top node, which has no parent, yields -1, a root 0 and a root's
  // child 1.
  int level = -1;
  for (const TBrowserNode* node = parent; node; node = node->parent) ++level;
  return level;
}

const void* TBrowserNode::Key() const {
  // The object wins when both are set. The address serves as a hash key, and a node without data
  // yields null, so the callers here test HasData first.
  if (object) return object;
  return diagram;
}

// ---- Icons ------------------------------------------------------------------------------

namespace {

constexpr int kIconSize = 16;

QPixmap BlankIcon() {
  QPixmap pixmap(kIconSize, kIconSize);
  // A new pixmap holds undefined pixels until it is filled.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A small table: a title bar over two rows.
void DrawTable(QPainter& p, const QColor& title) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 11);
  p.fillRect(2, 3, 12, 3, title);
  p.drawLine(1, 9, 14, 9);
}

// A key lying on its side: the bow at the left, the bit at the right.
void DrawKey(QPainter& p, const QColor& color, int y) {
  // y is the top of the bow. The key reaches six pixels down, so two keys at 2 and 9 fit one above
  // the other in the 16-pixel icon.
  p.setPen(QPen(color.darker(140), 1));
  p.setBrush(color);
  p.drawEllipse(1, y, 5, 5);
  p.fillRect(6, y + 2, 8, 2, color.darker(140));
  p.fillRect(11, y + 4, 2, 2, color.darker(140));
}

// A letter in a rounded, coloured square.
void DrawLetter(QPainter& p, const QColor& color, const QString& letter) {
  p.setPen(color.darker(150));
  p.setBrush(color);
  p.drawRoundedRect(1, 1, 13, 13, 3, 3);
  QFont font = p.font();
  // A size in pixels, unlike one in points, does not grow with the screen's resolution, so the
  // letter keeps fitting its square.
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(1, 1, 13, 13), Qt::AlignCenter, letter);
}

void DrawFolder(QPainter& p) {
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(240, 200, 80));
  QPainterPath path;
  path.moveTo(1, 4);
  path.lineTo(6, 4);
  path.lineTo(7, 5);
  path.lineTo(14, 5);
  path.lineTo(14, 13);
  path.lineTo(1, 13);
  path.closeSubpath();
  p.drawPath(path);
}

void DrawRelationship(QPainter& p) {
  p.setPen(QPen(QColor(30, 30, 30), 1.2));
  p.drawLine(2, 8, 14, 8);
  p.drawLine(10, 8, 14, 4);
  p.drawLine(10, 8, 14, 12);
  p.drawLine(4, 5, 4, 11);
}

void DrawDiagram(QPainter& p) {
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 13, 13);
  p.setBrush(QColor(120, 160, 220));
  p.drawRect(3, 3, 4, 3);
  p.drawRect(8, 9, 4, 3);
  p.drawLine(5, 6, 10, 9);
}

void DrawTrigger(QPainter& p) {
  p.setPen(QColor(150, 90, 0));
  p.setBrush(QColor(250, 190, 40));
  const QPointF bolt[] = {{9, 1}, {3, 9}, {7, 9}, {5, 15}, {12, 6}, {8, 6}};
  p.drawPolygon(bolt, 6);
}

QIcon DrawIcon(void (*draw)(QPainter&, int), int image) {
  QPixmap pixmap = BlankIcon();
  {
    // The inner block ends the painter before the pixmap is handed to the icon; a pixmap should
    // not be copied while it is being painted on.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, image);
  }
  return QIcon(pixmap);
}

void DrawModelImage(QPainter& p, int image) {
  switch (image) {
    case 0: DrawRelationship(p); break;
    case 2:
      DrawKey(p, QColor(230, 190, 30), 2);
      DrawKey(p, QColor(90, 150, 230), 9);
      break;
    case 3: DrawKey(p, QColor(230, 190, 30), 5); break;
    case 4:
      p.setPen(QColor(60, 60, 60));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(3, 6, 10, 4);
      break;
    case 6: DrawKey(p, QColor(90, 150, 230), 5); break;
    case 8: DrawLetter(p, QColor(120, 70, 170), QStringLiteral("D")); break;
    case 9: DrawDiagram(p); break;
    case 10: DrawLetter(p, QColor(40, 130, 80), QStringLiteral("I")); break;
    case 11: DrawLetter(p, QColor(180, 70, 40), QStringLiteral("P")); break;
    case 12: DrawTrigger(p); break;
    case 13: DrawTable(p, QColor(70, 110, 190)); break;
    case 14: DrawLetter(p, QColor(30, 140, 160), QStringLiteral("#")); break;
    case 15: DrawFolder(p); break;
    case 16: DrawTable(p, QColor(60, 160, 90)); break;
    // Numbers without a case of their own, such as 1, 5 or 7, end here.
    default: DrawLetter(p, QColor(130, 130, 130), QStringLiteral("?")); break;
  }
}

void DrawPackageImage(QPainter& p, int image) {
  if (image == 0) {
    p.setPen(QColor(120, 80, 30));
    p.setBrush(QColor(210, 160, 90));
    p.drawRect(1, 4, 13, 10);
    p.drawLine(1, 7, 14, 7);
    p.drawLine(7, 4, 7, 7);
  } else {
    DrawModelImage(p, 4);
  }
}

}  // namespace

QIcon ModelTreeIcon(int image) { return DrawIcon(DrawModelImage, image); }

QIcon PackagesTreeIcon(int image) { return DrawIcon(DrawPackageImage, image); }

// ---- Model ------------------------------------------------------------------------------

TBrowserTreeModel::TBrowserTreeModel(TIconSource icons, QObject* parent) : QAbstractItemModel(parent), m_icons(icons) {}

TBrowserTreeModel::~TBrowserTreeModel() = default;

QModelIndex TBrowserTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TBrowserNode* node = parent.isValid() ? NodeOf(parent) : &m_top;
  // A parent index of another model gives a null node and so an invalid index, as does a row out
  // of range.
  if (!node || column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex TBrowserTreeModel::parent(const QModelIndex& child) const {
  const TBrowserNode* node = NodeOf(child);
  // The top node is never shown, so a root reports an invalid parent.
  if (!node || !node->parent || node->parent == &m_top) return {};
  // The parent's own row goes into the index, which is why stored row numbers must be right after
  // each insertion, removal or move.
  return createIndex(node->parent->row, 0, node->parent);
}

int TBrowserTreeModel::rowCount(const QModelIndex& parent) const {
  // Qt's convention is that only column 0 has children.
  if (parent.isValid() && parent.column() != 0) return 0;
  const TBrowserNode* node = parent.isValid() ? NodeOf(parent) : &m_top;
  return node ? static_cast<int>(node->children.size()) : 0;
}

int TBrowserTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TBrowserTreeModel::data(const QModelIndex& index, int role) const {
  const TBrowserNode* node = NodeOf(index);
  if (!node) return {};
  if (role == Qt::DisplayRole) return node->text;
  if (role == Qt::DecorationRole && node->image >= 0) {
    // An icon is painted when a view first asks for its number and then shared by the nodes with
    // that number; a negative number means no icon.
    auto it = m_iconCache.find(node->image);
    if (it == m_iconCache.end()) it = m_iconCache.insert(node->image, m_icons(node->image));
    return *it;
  }
  return {};
}

Qt::ItemFlags TBrowserTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

TBrowserNode* TBrowserTreeModel::NodeOf(const QModelIndex& index) const {
  // The internal pointer of another model's index, a proxy's for example, is not a node of this
  // tree and must not be cast to one.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TBrowserNode*>(index.internalPointer());
}

QModelIndex TBrowserTreeModel::IndexOf(const TBrowserNode* node) const {
  // The top node maps to the invalid index, which is what Qt expects as the parent of top-level
  // rows.
  if (!node || node == &m_top || !node->parent) return {};
  return createIndex(node->row, 0, const_cast<TBrowserNode*>(node));
}

void TBrowserTreeModel::Clear() {
  // Inside a caller's reset the tree is emptied but the reset stays open, so the caller can fill
  // the tree again before ending it.
  const bool own = !m_resetting;
  if (own) BeginReset();
  m_top.children.clear();
  m_nodes.clear();
  if (own) EndReset();
}

void TBrowserTreeModel::BeginReset() {
  // Resets do not nest: a second begin is ignored, and the first EndReset closes the reset.
  if (m_resetting) return;
  m_resetting = true;
  beginResetModel();
}

void TBrowserTreeModel::EndReset() {
  if (!m_resetting) return;
  // The flag drops before the signal, so a change made by a slot that answers the reset is
  // announced normally.
  m_resetting = false;
  endResetModel();
}

TBrowserNode* TBrowserTreeModel::AddNode(TBrowserNode* parent, const QString& text, TKORNamedObject* object,
                                         TKORDiagram* diagram, int image) {
  auto node = std::make_unique<TBrowserNode>();
  node->parent = parent;
  // The new row equals the child count before the append.
  node->row = static_cast<int>(parent->children.size());
  node->text = text;
  node->object = object;
  node->diagram = diagram;
  node->image = image;
  TBrowserNode* raw = node.get();
  // Qt wants the announcement before the child list changes and the closing call after it.
  if (!m_resetting) beginInsertRows(IndexOf(parent), raw->row, raw->row);
  parent->children.push_back(std::move(node));
  // A key that is already mapped moves to the newest node.
  if (raw->HasData()) m_nodes.insert(raw->Key(), raw);
  if (!m_resetting) endInsertRows();
  return raw;
}

void TBrowserTreeModel::Unmap(TBrowserNode* node) {
  if (node->HasData()) {
    // The entry may belong to another node that was added later for the same object; then it must
    // stay.
    auto it = m_nodes.find(node->Key());
    if (it != m_nodes.end() && it.value() == node) m_nodes.erase(it);
  }
  for (const auto& child : node->children) Unmap(child.get());
}

void TBrowserTreeModel::Renumber(TBrowserNode* node, int from) {
  // Only places from `from` on can have shifted. After row 2 of five is removed, the former rows 3
  // and 4 become 2 and 3.
  for (size_t i = static_cast<size_t>(from); i < node->children.size(); ++i) node->children[i]->row = static_cast<int>(i);
}

void TBrowserTreeModel::RemoveNode(TBrowserNode* node) {
  if (!node || !node->parent) return;
  TBrowserNode* parent = node->parent;
  const int row = node->row;
  if (!m_resetting) beginRemoveRows(IndexOf(parent), row, row);
  // Must run before the erase, which frees the node and everything below it; otherwise the hash
  // would keep dangling pointers.
  Unmap(node);
  parent->children.erase(parent->children.begin() + row);
  Renumber(parent, row);
  if (!m_resetting) endRemoveRows();
}

void TBrowserTreeModel::RemoveChildren(TBrowserNode* node) {
  // Without children the last row would be -1, which is no range to announce.
  if (!node || node->children.empty()) return;
  const int last = static_cast<int>(node->children.size()) - 1;
  if (!m_resetting) beginRemoveRows(IndexOf(node), 0, last);
  for (const auto& child : node->children) Unmap(child.get());
  node->children.clear();
  if (!m_resetting) endRemoveRows();
}

void TBrowserTreeModel::MoveNode(TBrowserNode* node, int row) {
  TBrowserNode* parent = node->parent;
  const int from = node->row;
  const int count = static_cast<int>(parent->children.size());
  row = std::clamp(row, 0, count);
  // Before itself or just after itself is where it is already.
  if (row == from || row == from + 1) return;
  const QModelIndex parentIndex = IndexOf(parent);
  // Qt counts the destination as before the move too, and returns false for a move it does not
  // allow; the tree is then left as it was.
  if (!m_resetting && !beginMoveRows(parentIndex, from, from, parentIndex, row)) return;
  // Only the owning pointer changes its slot. The node keeps its address, so hash entries and
  // indexes that point to it remain good.
  std::unique_ptr<TBrowserNode> taken = std::move(parent->children[static_cast<size_t>(from)]);
  parent->children.erase(parent->children.begin() + from);
  // Taking the node out shifts later siblings up by one. In A B C D, moving B from 1 to 3 inserts
  // it at 2 and gives A C B D.
  const int to = row > from ? row - 1 : row;
  parent->children.insert(parent->children.begin() + to, std::move(taken));
  Renumber(parent, std::min(from, to));
  if (!m_resetting) endMoveRows();
}

void TBrowserTreeModel::NodeChanged(TBrowserNode* node) {
  // The end of the reset makes the views read everything again.
  if (m_resetting) return;
  const QModelIndex index = IndexOf(node);
  Q_EMIT dataChanged(index, index);
}

void TBrowserTreeModel::SetText(TBrowserNode* node, const QString& text) {
  if (node->text == text) return;
  node->text = text;
  NodeChanged(node);
}

void TBrowserTreeModel::SetImage(TBrowserNode* node, int image) {
  if (node->image == image) return;
  node->image = image;
  NodeChanged(node);
}

void TBrowserTreeModel::ExchangeData(TBrowserNode* a, TBrowserNode* b) {
  // The nodes keep their places and their children; only what they show is exchanged.
  std::swap(a->text, b->text);
  std::swap(a->object, b->object);
  std::swap(a->diagram, b->diagram);
  std::swap(a->image, b->image);
  // No entry has to be erased: a key that one node held is now held by the other, and inserting it
  // overwrites the old mapping.
  if (a->HasData()) m_nodes.insert(a->Key(), a);
  if (b->HasData()) m_nodes.insert(b->Key(), b);
  NodeChanged(a);
  NodeChanged(b);
}
