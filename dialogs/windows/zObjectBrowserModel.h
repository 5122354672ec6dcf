#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

class TKORDiagram;
class TKORNamedObject;

// One node of an object-browser tree. A node shows a model object, a diagram
// or nothing (roots and folders). Its text and image are kept here, so that
// painting never reaches a model object that a bulk change may have freed
// before the tree is rebuilt.
struct TBrowserNode {
  TBrowserNode* parent = nullptr;
  std::vector<std::unique_ptr<TBrowserNode>> children;
  int row = 0;
  QString text;
  TKORNamedObject* object = nullptr;
  TKORDiagram* diagram = nullptr;
  int image = -1;

  // 0 for a root node; the invisible top node has level -1.
  int Level() const;
  bool HasData() const { return object != nullptr || diagram != nullptr; }
  const void* Key() const;
};

// The icons of the browser trees by image number, drawn by our own code:
// 0 relationship, 1 other object, 2 primary and foreign key, 3 primary key,
// 4 attribute, 6 foreign key, 8 domain, 9 diagram, 10 index, 11 procedure,
// 12 trigger, 13 entity, 14 sequence, 15 folder, 16 view.
QIcon ModelTreeIcon(int image);
// The packages tree: 0 package, 2 package item.
QIcon PackagesTreeIcon(int image);

// A tree of browser nodes as an item model for a QTreeView: one column, the
// node's text and icon. Nodes are found by their object or diagram through a
// hash, and no node is a widget. A bulk fill runs between BeginReset and
// EndReset, which the view sees as one reset.
class TBrowserTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  using TIconSource = QIcon (*)(int image);

  explicit TBrowserTreeModel(TIconSource icons, QObject* parent = nullptr);
  ~TBrowserTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The invisible top node; the roots are its children.
  TBrowserNode* Top() { return &m_top; }
  TBrowserNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const TBrowserNode* node) const;
  // The node of the object or diagram; none when it has none.
  TBrowserNode* FindNode(const void* objectOrDiagram) const { return m_nodes.value(objectOrDiagram); }
  int NodeCount() const { return static_cast<int>(m_nodes.size()); }

  // Frees every node: a reset begins when none is running.
  void Clear();
  void BeginReset();
  void EndReset();
  bool Resetting() const { return m_resetting; }

  // Appends a child to the parent and returns it.
  TBrowserNode* AddNode(TBrowserNode* parent, const QString& text, TKORNamedObject* object, TKORDiagram* diagram,
                        int image);
  // Frees the node and everything below it.
  void RemoveNode(TBrowserNode* node);
  void RemoveChildren(TBrowserNode* node);
  // Moves the node to that place among its siblings (the place counted
  // before the move).
  void MoveNode(TBrowserNode* node, int row);
  // Sorts the children of the node by `less`, keeping the order of equal
  // ones; only while a reset runs.
  template <class Less>
  void SortChildren(TBrowserNode* node, Less less);
  void SetText(TBrowserNode* node, const QString& text);
  void SetImage(TBrowserNode* node, int image);
  // The two nodes exchange their texts, data and images.
  void ExchangeData(TBrowserNode* a, TBrowserNode* b);

private:
  void Unmap(TBrowserNode* node);
  static void Renumber(TBrowserNode* node, int from);
  void NodeChanged(TBrowserNode* node);

  TIconSource m_icons;
  mutable QHash<int, QIcon> m_iconCache;
  TBrowserNode m_top;
  QHash<const void*, TBrowserNode*> m_nodes;
  bool m_resetting = false;
};

template <class Less>
void TBrowserTreeModel::SortChildren(TBrowserNode* node, Less less) {
  std::stable_sort(node->children.begin(), node->children.end(),
                   [&less](const std::unique_ptr<TBrowserNode>& a, const std::unique_ptr<TBrowserNode>& b) {
                     return less(*a, *b);
                   });
  Renumber(node, 0);
}
