#pragma once

#include "zObjectBrowserModel.h"
#include "zObjectTypes.h"

#include <QDockWidget>
#include <QPoint>
#include <QSet>
#include <QStringList>
#include <QTreeView>

#include <functional>

class QMenu;
class QMimeData;
class TBrowserTreeModel;
class TCVPanel;
class TKORAttribute;
class TKORDiagram;
class TKOREntity;
class TKORNamedObject;
class TKORPackage;
class TKORPackageItem;
class TKORPackages;
class TKORProject;
class TKORProjects;

// The commands of other windows that the browser runs. The main window
// assigns them; a pop-up item whose command is not assigned is not shown.
struct TObjectBrowserCommands {
  // The dialog of the object or diagram on the page; true on OK.
  std::function<bool(TKORNamedObject* object, TKORDiagram* diagram, int page)> editObjectProperties;
  // The object or diagram has a dialog; without it every one is taken to have one.
  std::function<bool(const TKORNamedObject* object, const TKORDiagram* diagram)> canEditObject;
  // A new object of the kind (a child kind for the entity) placed at the
  // position, in diagram units.
  std::function<void(TKORObjectType kind, TKOREntity* entity, QPoint position)> newObject;
  std::function<void()> newRelationship;
  std::function<void()> newSubDiagram;
  // A new object of the kind can be made (its dialog is there where one is
  // needed); without it every kind is taken to be.
  std::function<bool(TKORObjectType kind)> canCreate;
  // Deletes the object or the diagram, asking first.
  std::function<void(TKORNamedObject* object, TKORDiagram* diagram)> deleteModelObject;
  // The properties dialog of the active diagram on the page.
  std::function<void(int page)> diagramProperties;
  // The dialog of the package item, or of the package when there is no item;
  // true on OK (the package is then written to its file).
  std::function<bool(TKORPackage* package, TKORPackageItem* item, int page)> editAttributePackage;
  // The packages dialog of the target: true when shown; fills the package
  // names it ends with and those it started with, in the same order.
  std::function<bool(const QString& targetID, QStringList& newNames, QStringList& oldNames)> showPackages;
};

// A tree of the object browser: the view hands its mouse, key and drop
// events to the browser, which owns the behaviour.
class TBrowserTreeView : public QTreeView {
  Q_OBJECT

public:
  using TDropCheck = std::function<bool(const QMimeData* data, const QModelIndex& target)>;
  using TDrop = std::function<void(const QMimeData* data, const QModelIndex& target)>;

  explicit TBrowserTreeView(QWidget* parent = nullptr);

  std::function<QMimeData*()> startDrag;
  TDropCheck canDrop;
  TDrop drop;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyReleased;
  std::function<void()> prepareMenu;
  QMenu* popupMenu = nullptr;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  QPoint m_pressPosition;
};

// "Object Browser": a dock window with the model tree (the diagrams and the
// model objects of the active project by kind) and the attribute-packages
// tree of its target. It follows the project through the handlers of the
// project's events, which the main window hooks.
//
// The trees are item models of our own: the nodes of objects and diagrams
// are found through a hash, a fill sorts each folder once, and between
// BeginUpdate and EndUpdate the events only mark the tree for one rebuild.
class TFormObjectBrowser : public QDockWidget {
  Q_OBJECT

public:
  explicit TFormObjectBrowser(TKORProjects& projects, QWidget* parent = nullptr);
  ~TFormObjectBrowser() override;

  TObjectBrowserCommands& Commands() { return m_commands; }
  TBrowserTreeView* ModelTree() const { return m_modelTree; }
  TBrowserTreeView* PackagesTree() const { return m_packagesTree; }
  TBrowserTreeModel& ModelTreeModel() const { return *m_model; }
  TBrowserTreeModel& PackagesTreeModel() const { return *m_packages; }
  QMenu* TreePopup() const { return m_treePopup; }
  QMenu* PackagesPopup() const { return m_packagesPopup; }

  // ---- Building ---------------------------------------------------------------------------

  // Empties the model tree and adds its roots (those of sequences, procedures
  // and views only when the target has them).
  void BuildTreeRoots();
  // Fills both trees from the active project; empties them without one.
  void BuildModelTree();
  void BuildPackagesTree();
  // The node made for the object, positioned; none for an attribute (its
  // entity's attribute nodes are made again) or an object without a place.
  TBrowserNode* AddObjectNode(TKORNamedObject* object);
  TBrowserNode* AddDiagramNode(TKORDiagram* diagram);
  // The entity's attribute nodes made again in attribute order.
  void RefreshAttributeNodes(TKOREntity* entity);
  // Around a bulk change of the model: the events in between rebuild the
  // tree once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  // ---- Project events ---------------------------------------------------------------------

  void ObjectAdded(TKORNamedObject* object);
  void ObjectRenamed(TKORNamedObject* object);
  void ObjectDeleted(TKORNamedObject* object);
  void DiagramAdded(TKORDiagram* diagram);
  // The node of the diagram the window shows is the selected one.
  void ActiveDiagramChanged(TKORDiagram* diagram);
  void DiagramRenamed(TKORDiagram* diagram);
  void DiagramRemoved(TKORDiagram* diagram);

  // ---- Nodes ------------------------------------------------------------------------------

  TBrowserNode* SelectedNode() const;
  void SelectNode(const TBrowserNode* node);
  TBrowserNode* FindNodeByObject(const void* objectOrDiagram) const;
  // The object-type code commands use for the node: its object's kind, 13
  // for a diagram, the kind a root lists, 1 for an entity's folder, else 0.
  int NodeKind(const TBrowserNode* node) const;
  // The node's object, or for an entity's folder the entity; none otherwise.
  TKORNamedObject* NodeEntity(const TBrowserNode* node) const;
  // Exchanges the places of two diagrams (their IDs) or of two views,
  // procedures, sequences or domains (their places in the model and their
  // order numbers), and the two nodes' data. Throws EKORError for the main
  // diagram or a pair of other kinds; nothing changes then.
  void SwapNodes(TBrowserNode* a, TBrowserNode* b);

  // ---- Model-tree events ------------------------------------------------------------------

  void ActivateSelectedDiagram();
  void GotoSelectedObject();
  void TreeClicked();
  void TreeDoubleClicked();
  void TreeKeyReleased(int key, Qt::KeyboardModifiers modifiers);
  // True when the drag may end on that node: a swap of two level-1 nodes of
  // one root, dragged from this tree.
  bool CanDropOnTree(const QMimeData* data, const TBrowserNode* target) const;
  void DropOnTree(const QMimeData* data, TBrowserNode* target);
  // Shows the items of the model tree's pop-up that fit the selected node.
  void PrepareTreePopup();
  void PreparePackagesPopup();

  // ---- Package commands -------------------------------------------------------------------

  void NewPackageItem();
  void PackageProperties();
  void NewPackage();
  void DeletePackage();
  void DeletePackageItem();
  // "Attributes packages...": the packages dialog, then the attributes
  // re-linked to renamed packages.
  void AttributePackagesCommand();

Q_SIGNALS:
  // The user closed the window.
  void Closed();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TKORProject* ActiveProject() const;
  TBrowserNode* AddChildObjectNode(TKORNamedObject* object, const QString& folder);
  void FillAttributeNodes(TBrowserNode* folder, TKOREntity* entity, const QSet<const TKORAttribute*>* foreignKeys);
  // Moves the node to its sorted place among its siblings.
  void PositionNode(TBrowserNode* node);
  void SortFolders();
  TBrowserNode* EntityFolder(const TKORNamedObject* entity, const QString& text) const;
  TBrowserNode* ActiveDiagramNode() const;
  // The canvas of the active diagram; none without one.
  TCVPanel* ActiveCanvas() const;
  // The node's dialog can be opened (Properties is offered).
  bool EditableNode(const TBrowserNode* node) const;
  // The centre of the active diagram's visible area, in diagram units.
  QPoint ActiveViewCenter() const;
  QMimeData* StartModelDrag() const;
  QMimeData* StartPackagesDrag() const;
  void NewCommand();
  void NewChildCommand(TKORObjectType kind);
  void DeleteCommand();
  // The package and item of the selected packages node.
  TKORPackage* SelectedPackage(TKORPackageItem** item = nullptr) const;
  void EditPackage(TKORPackage* package, TKORPackageItem* item, bool itemJustCreated);
  // TKORPackages::SyncAttributes with the question about attributes of
  // missing packages asked meanwhile.
  void SyncPackageAttributes(const QStringList& newNames = {}, const QStringList& oldNames = {});
  QAction* AddPopupItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler);

  TKORProjects& m_projects;
  TObjectBrowserCommands m_commands;
  TBrowserTreeModel* m_model;
  TBrowserTreeModel* m_packages;
  TBrowserTreeView* m_modelTree;
  TBrowserTreeView* m_packagesTree;
  QMenu* m_treePopup;
  QMenu* m_packagesPopup;
  TBrowserNode* m_diagramsRoot = nullptr;
  TBrowserNode* m_entitiesRoot = nullptr;
  TBrowserNode* m_relationshipsRoot = nullptr;
  TBrowserNode* m_domainsRoot = nullptr;
  TBrowserNode* m_sequencesRoot = nullptr;
  TBrowserNode* m_proceduresRoot = nullptr;
  TBrowserNode* m_viewsRoot = nullptr;
  bool m_triggers = false;
  // Set while a fill appends nodes that are sorted once at its end.
  bool m_filling = false;
  int m_updateDepth = 0;
  bool m_rebuildPending = false;
};
