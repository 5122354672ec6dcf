/*
 * Keeps two trees: the active project's diagrams and model objects above, its attribute packages
 * below. BuildModelTree fills both; afterwards the project events add, move or remove single
 * nodes, but additions, renames and deletions of objects that come between BeginUpdate and
 * EndUpdate only ask for one rebuild at the end. Nodes hold plain pointers to objects and
 * diagrams, so the tree depends on hearing of each change. The views know nothing of the model and
 * call hooks set by the form's constructor. Creating, editing and deleting model objects goes to
 * the functions in m_commands, which may be unset.
 */
#include "frmObjectBrowser.h"

#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDragData.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zGuarded.h"
#include "zIndex.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zStamp.h"
#include "zTrigger.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace {

// These texts are both what a folder shows and how the code recognises it: EntityFolder,
// SortFolders and TreeDoubleClicked compare node texts with them. A folder made with another text,
// a translated one for instance, would no longer be found.
const QString kAttributes = QStringLiteral("Attributes");
const QString kIndexes = QStringLiteral("Indexes");
const QString kTriggers = QStringLiteral("Triggers");

// The two trees have separate icon functions, so an image number has a meaning only within its own
// tree: 0 is a package in the lower tree and a relationship in the upper one.
constexpr int kFolderImage = 15;
constexpr int kDiagramImage = 9;
constexpr int kPackageImage = 0;
constexpr int kPackageItemImage = 2;

// A key that is both primary and foreign gives 2, a plain primary key 3, a plain foreign key 6 and
// an ordinary attribute 4.
int AttributeImage(bool primaryKey, bool foreignKey) {
  if (primaryKey) return foreignKey ? 2 : 3;
  return foreignKey ? 6 : 4;
}

// The image of a node of the object's class; the attribute's is set apart.
int ObjectImage(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  switch (databaseObject ? databaseObject->ObjectType() : KORObjectType::None) {
    case KORObjectType::Entity: return 13;
    case KORObjectType::Relationship: return 0;
    case KORObjectType::Domain: return 8;
    case KORObjectType::Sequence: return 14;
    case KORObjectType::Procedure: return 11;
    case KORObjectType::View: return 16;
    case KORObjectType::Index: return 10;
    case KORObjectType::Trigger: return 12;
    case KORObjectType::Attribute: {
      const auto* attribute = static_cast<const TKORAttribute*>(object);
      return AttributeImage(attribute->IsPrimaryKey(), attribute->IsForeignKey());
    }
    default: return 1;
  }
}

// None stands for a null object as well as for one that is no TKORDatabaseObject, so callers can
// switch on the kind without a null test.
TKORObjectType KindOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

// The entity an attribute, index or trigger belongs to; none for other objects.
TKOREntity* OwningEntity(const TKORNamedObject* object) {
  switch (KindOf(object)) {
    case KORObjectType::Attribute: return dynamic_cast<TKOREntity*>(static_cast<const TKORAttribute*>(object)->GetEntity());
    case KORObjectType::Index: return static_cast<const TKORIndex*>(object)->Entity();
    case KORObjectType::Trigger: return static_cast<const TKORTrigger*>(object)->Entity();
    default: return nullptr;
  }
}

TKORDiagram* DiagramOfNode(const TBrowserNode* node) { return node ? node->diagram : nullptr; }

// The key nodes are sorted by: a diagram's ID, otherwise the upper-cased text.
struct TSortKey {
  bool byId = false;
  int id = 0;
  QString text;
  // IDs count only when both sides have one: diagrams 9 and 10 come in that order, where as text
  // 10 would come before 9. A folder holds either diagrams only or none, so the two rules do not
  // mix among siblings.
  bool operator<(const TSortKey& other) const { return byId && other.byId ? id < other.id : text < other.text; }
};

TSortKey SortKeyOf(const TBrowserNode& node) {
  if (node.diagram) return {true, node.diagram->ID(), {}};
  return {false, 0, node.text.toUpper()};
}

// Sorts the node's children by their keys, each key made once; equal keys
// keep their order.
void SortChildren(TBrowserTreeModel& model, TBrowserNode* node) {
  if (node->children.size() < 2) return;
  std::vector<std::pair<TSortKey, TBrowserNode*>> keyed;
  keyed.reserve(node->children.size());
  for (const auto& child : node->children) keyed.emplace_back(SortKeyOf(*child), child.get());
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The comparison handed to the model looks up finished places instead of making keys again for
  // each pair. For beta, Alpha and alpha the keys are BETA, ALPHA and ALPHA; the stable sort gives
  // Alpha, alpha, beta with the places 0, 1 and 2.
  QHash<const TBrowserNode*, int> place;
  place.reserve(static_cast<qsizetype>(keyed.size()));
  for (size_t i = 0; i < keyed.size(); ++i) place.insert(keyed[i].second, static_cast<int>(i));
  model.SortChildren(node, [&place](const TBrowserNode& a, const TBrowserNode& b) { return place[&a] < place[&b]; });
}

// Holds the question about attributes of missing packages on the packages
// for the length of a re-link.
class TConfirmMissingPackages {
public:
  // The earlier handler is kept and put back by the destructor, so it returns also when the
  // re-link throws. The guard holds a reference, so the packages must outlive it.
  explicit TConfirmMissingPackages(TKORPackages& packages) : m_packages(packages), m_previous(packages.OnConfirmDelete()) {
    packages.SetOnConfirmDelete([](TKORNamedObject*, bool& confirmed) {
      confirmed = ConfirmYesNo(QCoreApplication::translate(
          "TFormObjectBrowser",
          "The project contains attributes linked to non existing packages or non existing package items. "
          "Would you like to delete these attributes?"));
    });
  }
  ~TConfirmMissingPackages() { m_packages.SetOnConfirmDelete(std::move(m_previous)); }
  TConfirmMissingPackages(const TConfirmMissingPackages&) = delete;
  TConfirmMissingPackages& operator=(const TConfirmMissingPackages&) = delete;

private:
  TKORPackages& m_packages;
  TKORConfirmEvent m_previous;
};

}  // namespace

// ---- View ------------------------------------------------------------------------------

TBrowserTreeView::TBrowserTreeView(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // Drops land on the viewport, which takes them only when told so.
  viewport()->setAcceptDrops(true);
  // The drag is our own: Qt's would move rows of the model.
  setDragEnabled(false);
}

void TBrowserTreeView::mousePressEvent(QMouseEvent* event) {
  m_pressPosition = event->position().toPoint();
  QTreeView::mousePressEvent(event);
}

void TBrowserTreeView::mouseMoveEvent(QMouseEvent* event) {
  // The drag starts when the left button alone is down and the horizontal and vertical ways add up
  // to the platform's distance: with a distance of 10, 6 pixels right and 4 down are enough.
  // Without a hook, or when it returns null, the move goes on to QTreeView.
  if (event->buttons() == Qt::LeftButton && startDrag &&
      (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
    QMimeData* data = nullptr;
    RunGuarded(this, [&] { data = startDrag(); });
    if (data) {
      auto* drag = new QDrag(this);
      drag->setMimeData(data);
      // Copy is the default action for other targets; this class's own drop handling sets Move
      // instead. The return afterwards keeps QTreeView from treating the same move as a selection.
      drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
      return;
    }
  }
  QTreeView::mouseMoveEvent(event);
}

void TBrowserTreeView::keyReleaseEvent(QKeyEvent* event) {
  QTreeView::keyReleaseEvent(event);
  // A key held down sends release events on auto-repeat too. Leaving them out means the hook, and
  // with it a change of diagram, runs once, when the key is really let go.
  if (keyReleased && !event->isAutoRepeat()) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    RunGuarded(this, [&] { keyReleased(key, modifiers); });
  }
}

void TBrowserTreeView::contextMenuEvent(QContextMenuEvent* event) {
  if (!popupMenu) return;
  // A right click on an empty place drops the selection, so that prepareMenu sees no node and
  // offers only what needs none. A menu called by the keyboard keeps the current node.
  if (event->reason() == QContextMenuEvent::Mouse) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
      clearSelection();
      setCurrentIndex(QModelIndex());
    }
  }
  if (!RunGuarded(this, [this] {
        if (prepareMenu) prepareMenu();
      }))
    return;
  bool any = false;
  for (QAction* action : popupMenu->actions()) any = any || action->isVisible();
  if (any) popupMenu->exec(event->globalPos());
}

void TBrowserTreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Entering only asks whether the data can be decoded; the place under the mouse is judged on
  // each move.
  if (canDrop && DecodeDragData(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TBrowserTreeView::dragMoveEvent(QDragMoveEvent* event) {
  bool accepted = false;
  RunGuarded(this, [&] { accepted = canDrop && canDrop(event->mimeData(), indexAt(event->position().toPoint())); });
  if (accepted) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TBrowserTreeView::dropEvent(QDropEvent* event) {
  // The rule is asked again instead of relying on the last move event, because the drop carries
  // the position that counts.
  const QModelIndex target = indexAt(event->position().toPoint());
  bool accepted = false;
  RunGuarded(this, [&] { accepted = canDrop && canDrop(event->mimeData(), target); });
  if (!accepted) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  RunGuarded(this, [&] {
    if (drop) drop(event->mimeData(), target);
  });
}

// ---- Form ------------------------------------------------------------------------------

TFormObjectBrowser::TFormObjectBrowser(TKORProjects& projects, QWidget* parent)
    : QDockWidget(tr("Object Browser"), parent), m_projects(projects) {
  setObjectName(QStringLiteral("FormObjectBrowser"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("SplitterObjectBrowser"));
  splitter->setHandleWidth(2);

  m_model = new TBrowserTreeModel(&ModelTreeIcon, this);
  m_modelTree = new TBrowserTreeView(splitter);
  m_modelTree->setObjectName(QStringLiteral("pObjects"));
  m_modelTree->setModel(m_model);

  auto* packagesPanel = new QWidget(splitter);
  packagesPanel->setObjectName(QStringLiteral("pPackages"));
  auto* packagesLayout = new QVBoxLayout(packagesPanel);
  packagesLayout->setContentsMargins(0, 0, 0, 0);
  packagesLayout->setSpacing(0);
  auto* header = new QLabel(tr("Attribute packages"), packagesPanel);
  header->setObjectName(QStringLiteral("pPackagesHeader"));
  header->setFixedHeight(std::max(20, header->sizeHint().height()));
  header->setStyleSheet(QStringLiteral("background: grey; color: white; padding-left: 3px;"));
  packagesLayout->addWidget(header);
  m_packages = new TBrowserTreeModel(&PackagesTreeIcon, this);
  m_packagesTree = new TBrowserTreeView(packagesPanel);
  m_packagesTree->setObjectName(QStringLiteral("PackagesTree"));
  m_packagesTree->setModel(m_packages);
  packagesLayout->addWidget(m_packagesTree);
  // Both widgets already joined the splitter through their parent. Adding them again settles their
  // order, model tree at 0 and packages at 1, on which the stretch factor and the sizes depend.
  splitter->addWidget(m_modelTree);
  splitter->addWidget(packagesPanel);
  splitter->setStretchFactor(0, 1);
  // The two heights add up to the form's starting height: 270 + 184 = 454.
  splitter->setSizes({270, 184});
  setWidget(splitter);
  resize(209, 454);

  m_treePopup = new QMenu(this);
  m_treePopup->setObjectName(QStringLiteral("PopupTreeview"));
  // PrepareTreePopup shows and hides these items by object name, so a name changed here must be
  // changed there too. A name that is not found is passed over without notice.
  AddPopupItem(m_treePopup, "putvNew", tr("New..."), [this] { NewCommand(); });
  AddPopupItem(m_treePopup, "putvNewAttribute", tr("New attribute..."),
               [this] { NewChildCommand(KORObjectType::Attribute); });
  AddPopupItem(m_treePopup, "putvNewIndex", tr("New index..."),
               [this] { NewChildCommand(KORObjectType::Index); });
  AddPopupItem(m_treePopup, "putvNewTrigger", tr("New trigger..."),
               [this] { NewChildCommand(KORObjectType::Trigger); });
  AddPopupItem(m_treePopup, "putvAddRemoveObjects", tr("Add/remove objects..."), [this] {
    if (m_commands.diagramProperties) m_commands.diagramProperties(1);
  });
  AddPopupItem(m_treePopup, "putvDelete", tr("Delete"), [this] { DeleteCommand(); });
  AddPopupItem(m_treePopup, "putvProperties", tr("Properties..."), [this] { TreeDoubleClicked(); });

  m_packagesPopup = new QMenu(this);
  m_packagesPopup->setObjectName(QStringLiteral("PopupPackages"));
  AddPopupItem(m_packagesPopup, "puPackageProperties", tr("Package properties..."),
               [this] { PackageProperties(); });
  AddPopupItem(m_packagesPopup, "puNewPackage", tr("New package..."), [this] { NewPackage(); });
  AddPopupItem(m_packagesPopup, "puDeletePackage", tr("Delete package"), [this] { DeletePackage(); });
  AddPopupItem(m_packagesPopup, "puPackageitemproperties", tr("Package item properties..."),
               [this] { PackageProperties(); });
  AddPopupItem(m_packagesPopup, "puNewpackageitem", tr("New package item..."), [this] { NewPackageItem(); });
  AddPopupItem(m_packagesPopup, "puDeletepackageitem", tr("Delete package item"),
               [this] { DeletePackageItem(); });

  m_modelTree->popupMenu = m_treePopup;
  m_modelTree->prepareMenu = [this] { PrepareTreePopup(); };
  m_modelTree->keyReleased = [this](int key, Qt::KeyboardModifiers modifiers) { TreeKeyReleased(key, modifiers); };
  m_modelTree->startDrag = [this] { return StartModelDrag(); };
  m_modelTree->canDrop = [this](const QMimeData* data, const QModelIndex& target) {
    return CanDropOnTree(data, m_model->NodeOf(target));
  };
  m_modelTree->drop = [this](const QMimeData* data, const QModelIndex& target) {
    DropOnTree(data, m_model->NodeOf(target));
  };
  connect(m_modelTree, &QTreeView::clicked, this, Guarded(this, [this] { TreeClicked(); }));
  connect(m_modelTree, &QTreeView::doubleClicked, this, Guarded(this, [this] { TreeDoubleClicked(); }));

  // This tree gets no canDrop, drop or keyReleased hook: packages can be dragged from it, but it
  // refuses each drag that enters it.
  m_packagesTree->popupMenu = m_packagesPopup;
  m_packagesTree->prepareMenu = [this] { PreparePackagesPopup(); };
  m_packagesTree->startDrag = [this] { return StartPackagesDrag(); };
  connect(m_packagesTree, &QTreeView::doubleClicked, this, Guarded(this, [this] {
            if (m_commands.editAttributePackage) PackageProperties();
          }));
}

TFormObjectBrowser::~TFormObjectBrowser() = default;

QAction* TFormObjectBrowser::AddPopupItem(QMenu* menu, const char* name, const QString& caption,
                                          std::function<void()> handler) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  // The action is a child of the menu, which is how findChild on the menu reaches it. The handler
  // is moved into the connection and must not be used after this line.
  connect(action, &QAction::triggered, this, Guarded(this, std::move(handler)));
  return action;
}

void TFormObjectBrowser::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  Q_EMIT Closed();
}

TKORProject* TFormObjectBrowser::ActiveProject() const { return m_projects.GetActiveProject(); }

// ---- Building ----------------------------------------------------------------------------

void TFormObjectBrowser::BuildTreeRoots() {
  m_model->Clear();
  // The old nodes are gone, so no root pointer may keep its value. A root that stays null below
  // means that the target lacks this kind, and AddObjectNode then makes no node for such objects.
  m_diagramsRoot = m_entitiesRoot = m_relationshipsRoot = m_domainsRoot = nullptr;
  m_sequencesRoot = m_proceduresRoot = m_viewsRoot = nullptr;
  m_triggers = false;
  TBrowserNode* root = m_model->Top();
  m_diagramsRoot = m_model->AddNode(root, tr("Diagrams"), nullptr, nullptr, kFolderImage);
  m_entitiesRoot = m_model->AddNode(root, tr("Entities"), nullptr, nullptr, kFolderImage);
  m_relationshipsRoot = m_model->AddNode(root, tr("Relationships"), nullptr, nullptr, kFolderImage);
  m_domainsRoot = m_model->AddNode(root, tr("Domains"), nullptr, nullptr, kFolderImage);
  TKORProject* project = ActiveProject();
  if (!project) return;
  const TKORDatabaseSettings& settings = project->DataDictionary().DatabaseSettings();
  m_triggers = settings.enabletriggers;
  if (settings.enablesequences)
    m_sequencesRoot = m_model->AddNode(root, settings.seqslabel.isEmpty() ? tr("Sequences") : settings.seqslabel,
                                       nullptr, nullptr, kFolderImage);
  if (settings.enableprocedures) m_proceduresRoot = m_model->AddNode(root, tr("Procedures"), nullptr, nullptr, kFolderImage);
  if (settings.enableviews) m_viewsRoot = m_model->AddNode(root, tr("Views"), nullptr, nullptr, kFolderImage);
}

void TFormObjectBrowser::BuildModelTree() {
  // Withdrawn before the work starts, since this build answers the request.
  m_rebuildPending = false;
  TBrowserNode* lastDiagram = nullptr;
  m_model->BeginReset();
  try {
    // While this is set, the Add methods append nodes without selecting or placing them.
    // SortFolders sorts once at the end, where placing each node would search its folder again for
    // every object.
    m_filling = true;
    BuildTreeRoots();
    if (TKORProject* project = ActiveProject()) {
      TKORDiagrams& diagrams = project->Diagrams();
      for (int i = 0; i < diagrams.Count(); ++i) lastDiagram = AddDiagramNode(diagrams.GetItem(i));
      TKORDataDictionary& dictionary = project->DataDictionary();
      QList<TKORAttribute*> foreignKeyList;
      dictionary.GetAllForeignKeyAttributes(foreignKeyList);
      // The foreign keys are collected once for the whole model and looked up in a set, in place
      // of asking each attribute.
      const QSet<const TKORAttribute*> foreignKeys(foreignKeyList.cbegin(), foreignKeyList.cend());
      for (TKORNamedObject* object : dictionary) {
        // The entity's node has to come first: its indexes, triggers and attributes go into the
        // folders that AddObjectNode makes below it.
        TBrowserNode* node = AddObjectNode(object);
        auto* entity = dynamic_cast<TKOREntity*>(object);
        if (!entity || !node) continue;
        for (TKORNamedObject* index : entity->Indexes()) AddObjectNode(index);
        for (TKORNamedObject* trigger : entity->Triggers()) AddObjectNode(trigger);
        FillAttributeNodes(EntityFolder(entity, kAttributes), entity, &foreignKeys);
      }
      SortFolders();
    }
  } catch (...) {
    // Both states are taken back before the exception goes on. Left filling, later additions would
    // be neither placed nor selected; without EndReset the reset begun above would stay open.
    m_filling = false;
    m_model->EndReset();
    throw;
  }
  m_filling = false;
  m_model->EndReset();
  // Selecting has to follow the reset, which makes the view forget its current index.
  if (lastDiagram) SelectNode(lastDiagram);
  BuildPackagesTree();
}

void TFormObjectBrowser::SortFolders() {
  for (TBrowserNode* root : {m_diagramsRoot, m_entitiesRoot, m_relationshipsRoot, m_domainsRoot, m_sequencesRoot,
                             m_proceduresRoot, m_viewsRoot})
    if (root) SortChildren(*m_model, root);
  // Attribute folders are left out: their nodes keep the order of the entity's own list, while
  // indexes and triggers go by name.
  for (const auto& entityNode : m_entitiesRoot->children)
    for (const auto& folder : entityNode->children)
      if (folder->text != kAttributes) SortChildren(*m_model, folder.get());
}

void TFormObjectBrowser::BuildPackagesTree() {
  m_packages->BeginReset();
  m_packages->Clear();
  if (TKORProject* project = ActiveProject()) {
    for (TKORNamedObject* object : project->DataDictionary().Packages().PackageList()) {
      auto* package = dynamic_cast<TKORPackage*>(object);
      if (!package) continue;
      TBrowserNode* node = m_packages->AddNode(m_packages->Top(), package->GetName(), package, nullptr, kPackageImage);
      for (TKORNamedObject* item : package->Items()) m_packages->AddNode(node, item->GetName(), item, nullptr, kPackageItemImage);
    }
  }
  m_packages->EndReset();
}

TBrowserNode* TFormObjectBrowser::AddDiagramNode(TKORDiagram* diagram) {
  if (!diagram || !m_diagramsRoot) return nullptr;
  TBrowserNode* node = m_model->AddNode(m_diagramsRoot, diagram->Name(), nullptr, diagram, kDiagramImage);
  // A diagram added on its own is selected and moved to its place by ID; during a full build
  // BuildModelTree and SortFolders do this for all at once.
  if (!m_filling) {
    SelectNode(node);
    PositionNode(node);
  }
  return node;
}

TBrowserNode* TFormObjectBrowser::AddObjectNode(TKORNamedObject* object) {
  TBrowserNode* parent = nullptr;
  switch (KindOf(object)) {
    case KORObjectType::Entity: {
      if (!m_entitiesRoot) return nullptr;
      TBrowserNode* node = m_model->AddNode(m_entitiesRoot, object->GetName(), object, nullptr, ObjectImage(object));
      // The folders are made even when they stay empty, because adding an index or trigger later
      // only looks for its folder and makes none.
      m_model->AddNode(node, kAttributes, nullptr, nullptr, kFolderImage);
      m_model->AddNode(node, kIndexes, nullptr, nullptr, kFolderImage);
      if (m_triggers) m_model->AddNode(node, kTriggers, nullptr, nullptr, kFolderImage);
      if (!m_filling) PositionNode(node);
      return node;
    }
    case KORObjectType::Relationship: parent = m_relationshipsRoot; break;
    case KORObjectType::Domain: parent = m_domainsRoot; break;
    case KORObjectType::Sequence: parent = m_sequencesRoot; break;
    case KORObjectType::Procedure: parent = m_proceduresRoot; break;
    case KORObjectType::View: parent = m_viewsRoot; break;
    case KORObjectType::Index: return AddChildObjectNode(object, kIndexes);
    case KORObjectType::Trigger: return AddChildObjectNode(object, kTriggers);
    case KORObjectType::Attribute:
      // An attribute gets no single node: the whole list of its entity is filled anew, which puts
      // it where the entity has it. The null returned makes ObjectAdded leave the selection alone.
      if (TKOREntity* entity = OwningEntity(object)) RefreshAttributeNodes(entity);
      return nullptr;
    default: return nullptr;
  }
  if (!parent) return nullptr;
  TBrowserNode* node = m_model->AddNode(parent, object->GetName(), object, nullptr, ObjectImage(object));
  if (!m_filling) PositionNode(node);
  return node;
}

TBrowserNode* TFormObjectBrowser::AddChildObjectNode(TKORNamedObject* object, const QString& folderText) {
  TBrowserNode* folder = EntityFolder(OwningEntity(object), folderText);
  if (!folder) return nullptr;
  TBrowserNode* node = m_model->AddNode(folder, object->GetName(), object, nullptr, ObjectImage(object));
  if (!m_filling) PositionNode(node);
  return node;
}

TBrowserNode* TFormObjectBrowser::EntityFolder(const TKORNamedObject* entity, const QString& text) const {
  const TBrowserNode* entityNode = entity ? m_model->FindNode(entity) : nullptr;
  if (!entityNode) return nullptr;
  for (const auto& child : entityNode->children)
    if (child->text == text) return child.get();
  return nullptr;
}

void TFormObjectBrowser::RefreshAttributeNodes(TKOREntity* entity) {
  TBrowserNode* folder = EntityFolder(entity, kAttributes);
  if (!folder) return;
  // The old nodes go first, or each attribute would appear twice. Filling anew also picks the
  // images again, so a changed key shows; the null set makes each attribute answer for itself.
  m_model->RemoveChildren(folder);
  FillAttributeNodes(folder, entity, nullptr);
}

void TFormObjectBrowser::FillAttributeNodes(TBrowserNode* folder, TKOREntity* entity,
                                            const QSet<const TKORAttribute*>* foreignKeys) {
  if (!folder || !entity) return;
  for (TKORNamedObject* object : entity->Attributes()) {
    auto* attribute = dynamic_cast<TKORAttribute*>(object);
    if (!attribute) continue;
    const bool foreignKey = foreignKeys ? foreignKeys->contains(attribute) : attribute->IsForeignKey();
    m_model->AddNode(folder, attribute->GetName(), attribute, nullptr,
                     AttributeImage(attribute->IsPrimaryKey(), foreignKey));
  }
}

void TFormObjectBrowser::PositionNode(TBrowserNode* node) {
  if (!node || !node->parent) return;
  TBrowserNode* parent = node->parent;
  const TSortKey key = SortKeyOf(*node);
  // Entities, relationships, indexes and triggers are never swapped, so
  // their siblings stay sorted: a binary search over them (the node left
  // out) finds the place where a walk would, without upper-casing every
  // sibling's name on each paste, import or rename.
  if (parent == m_entitiesRoot || parent == m_relationshipsRoot || parent->Level() == 2) {
    // Suppose Invoice was appended to Customer, Order and Product: its row is 3 and others is 3.
    // Middle 1 is Order, which is greater, so high becomes 1; middle 0 is Customer, which is not,
    // so low becomes 1. Invoice moves to the row of Order, 1.
    const int others = static_cast<int>(parent->children.size()) - 1;
    // Numbers the siblings as if the node were not there. With the node at row 1, sibling(0) is
    // child 0 and sibling(1) is child 2.
    const auto sibling = [&](int i) { return parent->children[static_cast<size_t>(i < node->row ? i : i + 1)].get(); };
    int low = 0;
    int high = others;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      // Only a strictly greater sibling lowers the upper bound, so the node lands after those with
      // an equal key.
      if (key < SortKeyOf(*sibling(middle)))
        high = middle;
      else
        low = middle + 1;
    }
    // The row handed over is counted with the node still in the list, and the number of children
    // stands for the end.
    m_model->MoveNode(node, low < others ? sibling(low)->row : static_cast<int>(parent->children.size()));
    return;
  }
  // The nodes left here can be swapped by dragging, so their order need not follow the keys and a
  // binary search could go astray. The walk stops at the first greater sibling; the node is not
  // greater than its own key and so passes itself over.
  for (const auto& sibling : parent->children) {
    if (!(key < SortKeyOf(*sibling))) continue;
    if (sibling.get() != node) m_model->MoveNode(node, sibling->row);
    return;
  }
  m_model->MoveNode(node, static_cast<int>(parent->children.size()));
}

void TFormObjectBrowser::BeginUpdate() { ++m_updateDepth; }

void TFormObjectBrowser::EndUpdate() {
  // Only the call that brings the depth back to 0 may rebuild: after two BeginUpdate calls the
  // first EndUpdate goes from 2 to 1 and returns, the second reaches 0. A call too many leaves the
  // depth at 0.
  if (m_updateDepth == 0 || --m_updateDepth > 0) return;
  if (m_rebuildPending) BuildModelTree();
}

// ---- Project events ----------------------------------------------------------------------

void TFormObjectBrowser::ObjectAdded(TKORNamedObject* object) {
  // Inside an update the object itself is not remembered, only that a rebuild is due, so it does
  // not matter if it is gone again by then.
  if (m_updateDepth > 0) {
    m_rebuildPending = true;
    return;
  }
  if (TBrowserNode* node = AddObjectNode(object)) SelectNode(node);
}

void TFormObjectBrowser::ObjectRenamed(TKORNamedObject* object) {
  if (m_updateDepth > 0) {
    m_rebuildPending = true;
    return;
  }
  if (!dynamic_cast<TKORDatabaseObject*>(object)) return;
  TBrowserNode* node = m_model->FindNode(object);
  if (!node) return;
  // The text has to be set before PositionNode, which makes its sort key from it. Attributes are
  // not moved, because their order is the entity's and not alphabetical.
  m_model->SetText(node, object->GetName());
  if (KindOf(object) != KORObjectType::Attribute) PositionNode(node);
}

void TFormObjectBrowser::ObjectDeleted(TKORNamedObject* object) {
  if (m_updateDepth > 0) {
    m_rebuildPending = true;
    return;
  }
  TBrowserNode* node = m_model->FindNode(object);
  if (!node) return;
  m_model->RemoveNode(node);
  // The selection goes to the active diagram, whichever node was selected before, so the commands
  // have a definite node to work on.
  if (TBrowserNode* active = ActiveDiagramNode()) SelectNode(active);
}

void TFormObjectBrowser::ActiveDiagramChanged(TKORDiagram* diagram) {
  if (m_updateDepth > 0 || !diagram) return;
  if (TBrowserNode* node = m_model->FindNode(diagram)) SelectNode(node);
}

void TFormObjectBrowser::DiagramAdded(TKORDiagram* diagram) {
  if (m_updateDepth > 0) {
    m_rebuildPending = true;
    return;
  }
  AddDiagramNode(diagram);
}

void TFormObjectBrowser::DiagramRenamed(TKORDiagram* diagram) {
  // Works at once also during an update: a diagram without a node yet is passed over, and the
  // rebuild reads its name later. The node keeps its place, since diagrams are sorted by ID.
  if (TBrowserNode* node = m_model->FindNode(diagram)) m_model->SetText(node, diagram->Name());
  // Stamps show the names of the diagrams they stand on.
  if (TKORProject* project = ActiveProject()) {
    QList<TKORStamp*> stamps;
    project->DataDictionary().GetObjectsOfClass(stamps);
    for (TKORStamp* stamp : std::as_const(stamps)) stamp->Changed();
  }
}

void TFormObjectBrowser::DiagramRemoved(TKORDiagram* diagram) {
  // Not put off by an open update: the node points to the diagram and has to go with it.
  TBrowserNode* node = m_model->FindNode(diagram);
  if (!node) return;
  m_model->RemoveNode(node);
  if (TBrowserNode* active = ActiveDiagramNode()) SelectNode(active);
}

// ---- Nodes -------------------------------------------------------------------------------

TBrowserNode* TFormObjectBrowser::SelectedNode() const { return m_model->NodeOf(m_modelTree->currentIndex()); }

void TFormObjectBrowser::SelectNode(const TBrowserNode* node) {
  const QModelIndex index = m_model->IndexOf(node);
  if (!index.isValid()) return;
  m_modelTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_modelTree->scrollTo(index);
}

TBrowserNode* TFormObjectBrowser::FindNodeByObject(const void* objectOrDiagram) const {
  return m_model->FindNode(objectOrDiagram);
}

TBrowserNode* TFormObjectBrowser::ActiveDiagramNode() const {
  TKORProject* project = ActiveProject();
  return project ? m_model->FindNode(project->Diagrams().ActiveDiagram()) : nullptr;
}

int TFormObjectBrowser::NodeKind(const TBrowserNode* node) const {
  if (!node) return KORObjectType::None;
  // What the node carries decides first, then which root it is, then its level. Root folders
  // answer with the kind they hold and the folders inside an entity answer Entity, so that New has
  // a kind to make on nodes without an object.
  if (node->diagram) return KORObjectType::Diagram;
  if (node->object) return KindOf(node->object);
  if (node == m_entitiesRoot) return KORObjectType::Entity;
  if (node == m_relationshipsRoot) return KORObjectType::Relationship;
  if (node == m_domainsRoot) return KORObjectType::Domain;
  if (node == m_sequencesRoot) return KORObjectType::Sequence;
  if (node == m_diagramsRoot) return KORObjectType::Diagram;
  if (node == m_proceduresRoot) return KORObjectType::Procedure;
  if (node == m_viewsRoot) return KORObjectType::View;
  if (node->Level() == 2) return KORObjectType::Entity;
  return KORObjectType::None;
}

TKORNamedObject* TFormObjectBrowser::NodeEntity(const TBrowserNode* node) const {
  if (!node) return nullptr;
  // Returns the node's own object whatever its class, so callers that need an entity must cast.
  // Only a folder inside an entity steps up to its parent; a diagram or a root folder gives null.
  if (node->object) return node->object;
  if (node->Level() == 2 && node->parent && dynamic_cast<TKOREntity*>(node->parent->object)) return node->parent->object;
  return nullptr;
}

void TFormObjectBrowser::SwapNodes(TBrowserNode* a, TBrowserNode* b) {
  if (!a || !b || a == b) return;
  // This refusal and those below come before the first change, so an exception leaves model and
  // tree as they were.
  if ((a->diagram && a->diagram->IsMainDiagram()) || (b->diagram && b->diagram->IsMainDiagram()))
    throw EKORError(tr("The position of the main diagram cannot be changed"));
  TKORProject* project = ActiveProject();
  auto* objectA = dynamic_cast<TKORDatabaseObject*>(a->object);
  auto* objectB = dynamic_cast<TKORDatabaseObject*>(b->object);
  if (objectA && objectB && project) {
    TKORDataDictionary& dictionary = project->DataDictionary();
    const int indexA = dictionary.IndexOf(objectA);
    const int indexB = dictionary.IndexOf(objectB);
    if (indexA < 0 || indexB < 0) throw EKORError(tr("unssuported data type(s) in treenode."));
    // An object has two orders, its place in the dictionary and its PosNR, and both are exchanged.
    // Numbers 3 and 7 come out as 7 and 3, with the 3 held in order while objectA is overwritten.
    dictionary.Exchange(indexA, indexB);
    const int order = objectA->PosNR();
    objectA->SetPosNR(objectB->PosNR());
    objectB->SetPosNR(order);
  } else if (a->diagram && b->diagram) {
    // Diagrams are sorted by ID, so exchanging the IDs lets the new order survive the next
    // rebuild.
    const int id = a->diagram->ID();
    a->diagram->SetID(b->diagram->ID());
    b->diagram->SetID(id);
  } else {
    throw EKORError(tr("unssuported data type(s) in treenode."));
  }
  m_model->ExchangeData(a, b);
  m_modelTree->viewport()->update();
  m_packagesTree->viewport()->update();
}

// ---- Model-tree events -------------------------------------------------------------------

void TFormObjectBrowser::ActivateSelectedDiagram() {
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = DiagramOfNode(SelectedNode());
  // Nothing happens for a node that is no diagram or is the active one already, so repeated clicks
  // do not activate it again.
  if (!project || !diagram || diagram == project->Diagrams().ActiveDiagram()) return;
  project->Diagrams().SetActiveDiagram(diagram);
}

void TFormObjectBrowser::GotoSelectedObject() {
  TCVPanel* panel = ActiveCanvas();
  const TBrowserNode* node = SelectedNode();
  if (!panel || !node || !node->object) return;
  // An attribute, index or trigger is looked for on the diagram by the ID of its entity. When the
  // object is not on the active diagram, the canvas selection is cleared, so that nothing there
  // seems to belong to the node.
  const TKORNamedObject* entity = OwningEntity(node->object);
  const int id = entity ? entity->ID() : node->object->ID();
  if (panel->FindByObjectID(id))
    panel->GotoObject(id);
  else
    panel->Selection().Clear();
}

void TFormObjectBrowser::TreeClicked() {
  // The diagram comes first, because GotoSelectedObject searches the canvas of whichever diagram
  // is active at that moment.
  ActivateSelectedDiagram();
  GotoSelectedObject();
}

void TFormObjectBrowser::TreeDoubleClicked() {
  ActivateSelectedDiagram();
  GotoSelectedObject();
  const TBrowserNode* node = SelectedNode();
  if (!node || !m_commands.editObjectProperties) return;
  if (node->HasData()) {
    m_commands.editObjectProperties(node->object, node->diagram, 0);
    return;
  }
  // A folder inside an entity has no data of its own and opens the entity's properties with 1 for
  // attributes, 2 for indexes and 3 for triggers. Root folders lead to no entity and do nothing.
  auto* entity = node->Level() == 2 ? dynamic_cast<TKOREntity*>(node->parent->object) : nullptr;
  if (!entity) return;
  if (node->text == kAttributes)
    m_commands.editObjectProperties(entity, nullptr, 1);
  else if (node->text == kIndexes)
    m_commands.editObjectProperties(entity, nullptr, 2);
  else if (node->text == kTriggers)
    m_commands.editObjectProperties(entity, nullptr, 3);
}

void TFormObjectBrowser::TreeKeyReleased(int key, Qt::KeyboardModifiers modifiers) {
  ActivateSelectedDiagram();
  // Shift leaves the canvas as it is. The key is tested besides the modifier, because the release
  // of Shift itself need not carry the modifier any more.
  if (key != Qt::Key_Shift && !(modifiers & Qt::ShiftModifier)) GotoSelectedObject();
}

QMimeData* TFormObjectBrowser::StartModelDrag() const {
  const TBrowserNode* node = SelectedNode();
  // Level 1 holds what lies directly below a root folder, so the roots and everything inside an
  // entity cannot be dragged. It also means that object or diagram is set in the cases below.
  if (!ActiveProject() || !node || node->Level() != 1) return nullptr;
  switch (NodeKind(node)) {
    case KORObjectType::Entity:
    case KORObjectType::Domain:
    case KORObjectType::Sequence:
    case KORObjectType::Procedure:
    case KORObjectType::View: return EncodeDragData({TDragKind::ModelObject, node->object->ID(), {}, -1});
    case KORObjectType::Diagram: return EncodeDragData({TDragKind::Diagram, node->diagram->ID(), {}, -1});
    default: return nullptr;
  }
}

QMimeData* TFormObjectBrowser::StartPackagesDrag() const {
  if (!ActiveProject()) return nullptr;
  const TBrowserNode* node = m_packages->NodeOf(m_packagesTree->currentIndex());
  if (!node || !node->object) return nullptr;
  // A package travels by its name alone, an item by its package's name and its own row.
  // BuildPackagesTree adds the items in list order without sorting, so the row is the item's index
  // in the package.
  if (node->parent == m_packages->Top()) return EncodeDragData({TDragKind::Package, -1, node->text, -1});
  return EncodeDragData({TDragKind::PackageItem, -1, node->parent->text, node->row});
}

bool TFormObjectBrowser::CanDropOnTree(const QMimeData* data, const TBrowserNode* target) const {
  const TBrowserNode* selected = SelectedNode();
  const std::optional<TDragData> dragged = DecodeDragData(data);
  if (!ActiveProject() || !dragged || !selected || !target) return false;
  // Only a drag of the selected node itself: a drag from elsewhere carries other data.
  if (selected->diagram) {
    // The kind is compared as well as the number, so an object that happens to have the diagram's
    // ID does not pass.
    if (dragged->kind != TDragKind::Diagram || dragged->objectId != selected->diagram->ID()) return false;
  } else {
    // Entities and relationships are refused, since PositionNode's binary search relies on their
    // staying sorted. An entity can still be dragged from this tree, just not dropped on it.
    switch (KindOf(selected->object)) {
      case KORObjectType::Domain:
      case KORObjectType::Sequence:
      case KORObjectType::Procedure:
      case KORObjectType::View: break;
      default: return false;
    }
    if (dragged->kind != TDragKind::ModelObject || dragged->objectId != selected->object->ID()) return false;
  }
  // The parents are compared too: the level alone would let a domain change places with a view.
  return selected->Level() == 1 && target->Level() == 1 && selected->parent == target->parent;
}

void TFormObjectBrowser::DropOnTree(const QMimeData* data, TBrowserNode* target) {
  if (!CanDropOnTree(data, target)) return;
  SwapNodes(SelectedNode(), target);
}

void TFormObjectBrowser::PrepareTreePopup() {
  const auto show = [this](const char* name) {
    if (QAction* action = m_treePopup->findChild<QAction*>(QLatin1String(name))) action->setVisible(true);
  };
  // Everything is hidden first, then shown by rule, and at the end hidden again where no command
  // is provided. That last step has to stay last, or a later show would undo it.
  for (QAction* action : m_treePopup->actions()) action->setVisible(false);
  TKORProject* project = ActiveProject();
  const TBrowserNode* node = SelectedNode();
  const int kind = NodeKind(node);
  // Past this line the node is not null, because NodeKind gives None for a null node.
  if (!project || kind == KORObjectType::None) return;
  const int level = node->Level();
  if (node->HasData()) {
    show("putvNew");
    show("putvProperties");
    show("putvDelete");
  }
  if (node->diagram && level == 1) {
    const TKORDiagram* diagram = project->Diagrams().FindByName(node->text);
    if (diagram && !diagram->IsMainDiagram()) show("putvAddRemoveObjects");
  }
  // An entity and the folders inside it both answer Entity. Level 0 is left out, since the
  // Entities root stands for no single entity that could take a child.
  if (kind == KORObjectType::Entity && level > 0) {
    show("putvNewAttribute");
    show("putvNewIndex");
    if (project->DataDictionary().DatabaseSettings().enabletriggers) show("putvNewTrigger");
    show("putvNew");
    show("putvProperties");
    // A folder stands for its entity: Delete there would delete the entity.
    if (node->HasData()) show("putvDelete");
  }
  if (level == 0) show("putvNew");

  // Commands that other windows have not provided are not offered, nor New
  // for a kind that cannot be made yet.
  const bool canCreate = kind == KORObjectType::Diagram        ? m_commands.newSubDiagram != nullptr
                         : kind == KORObjectType::Relationship ? m_commands.newRelationship != nullptr
                                                               : m_commands.newObject != nullptr;
  // New needs two things: the command for the kind must exist, and canCreate must agree. An unset
  // canCreate counts as consent.
  const std::pair<const char*, bool> provided[] = {
      {"putvNew", canCreate && (!m_commands.canCreate || m_commands.canCreate(static_cast<TKORObjectType>(kind)))},
      {"putvNewAttribute", m_commands.newObject != nullptr},
      {"putvNewIndex", m_commands.newObject != nullptr},
      {"putvNewTrigger", m_commands.newObject != nullptr},
      {"putvAddRemoveObjects", m_commands.diagramProperties != nullptr},
      {"putvDelete", m_commands.deleteModelObject != nullptr},
      {"putvProperties", m_commands.editObjectProperties != nullptr && EditableNode(node)}};
  for (const auto& [name, available] : provided)
    if (!available)
      if (QAction* action = m_treePopup->findChild<QAction*>(QLatin1String(name))) action->setVisible(false);
}

bool TFormObjectBrowser::EditableNode(const TBrowserNode* node) const {
  if (!m_commands.canEditObject) return true;
  // A folder of an entity opens the entity's dialog on its page.
  const TKORNamedObject* object = node->HasData() || !node->parent ? node->object : node->parent->object;
  return m_commands.canEditObject(object, node->diagram);
}

TCVPanel* TFormObjectBrowser::ActiveCanvas() const {
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = project ? project->Diagrams().ActiveDiagram() : nullptr;
  // No project, no active diagram or another class of canvas each end in a null panel, which the
  // callers test for.
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  return canvas ? &canvas->Panel() : nullptr;
}

QPoint TFormObjectBrowser::ActiveViewCenter() const {
  const TCVPanel* panel = ActiveCanvas();
  return panel ? panel->GetViewCenter() : QPoint();
}

void TFormObjectBrowser::NewCommand() {
  TKORProject* project = ActiveProject();
  const TBrowserNode* node = SelectedNode();
  if (!project || !node) return;
  const QPoint position = ActiveViewCenter();
  const int kind = NodeKind(node);
  switch (kind) {
    case KORObjectType::Relationship:
      if (m_commands.newRelationship) m_commands.newRelationship();
      return;
    case KORObjectType::Trigger:
    case KORObjectType::Index:
    case KORObjectType::Attribute: {
      // For an attribute, index or trigger node the cast gives null and the owner is looked up, so
      // New makes a sibling under the same entity.
      TKOREntity* entity = dynamic_cast<TKOREntity*>(node->object);
      if (!entity) entity = OwningEntity(node->object);
      if (entity && m_commands.newObject) m_commands.newObject(static_cast<TKORObjectType>(kind), entity, position);
      return;
    }
    case KORObjectType::Diagram:
      if (m_commands.newSubDiagram) m_commands.newSubDiagram();
      return;
    default:
      // Folders inside an entity come here as well, so New on an attribute folder makes an entity;
      // NewChildCommand is the way to a new attribute.
      if (m_commands.newObject) m_commands.newObject(static_cast<TKORObjectType>(kind), nullptr, position);
  }
}

void TFormObjectBrowser::NewChildCommand(TKORObjectType kind) {
  // For an index or attribute node the cast fails and nothing happens: these commands work on an
  // entity or on one of its folders.
  auto* entity = dynamic_cast<TKOREntity*>(NodeEntity(SelectedNode()));
  if (!ActiveProject() || !entity || !m_commands.newObject) return;
  m_commands.newObject(kind, entity, ActiveViewCenter());
}

void TFormObjectBrowser::DeleteCommand() {
  const TBrowserNode* node = SelectedNode();
  // HasData is needed here because NodeEntity turns a folder into its entity. For a diagram the
  // first argument is null and the second carries it.
  if (!ActiveProject() || !node || !node->HasData() || !m_commands.deleteModelObject) return;
  m_commands.deleteModelObject(NodeEntity(node), node->diagram);
}

// ---- Packages ----------------------------------------------------------------------------

void TFormObjectBrowser::PreparePackagesPopup() {
  for (QAction* action : m_packagesPopup->actions()) action->setVisible(false);
  if (!ActiveProject()) return;
  const auto show = [this](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (QAction* action = m_packagesPopup->findChild<QAction*>(QLatin1String(name))) action->setVisible(true);
  };
  const TBrowserNode* node = m_packages->NodeOf(m_packagesTree->currentIndex());
  if (!node)
    show({"puNewPackage"});
  else if (node->object && node->parent == m_packages->Top())
    show({"puPackageProperties", "puNewPackage", "puDeletePackage"});
  else if (node->object)
    show({"puPackageitemproperties", "puNewpackageitem", "puDeletepackageitem"});
  // Every command but the deletions opens the package dialog.
  if (!m_commands.editAttributePackage)
    for (const char* name : {"puPackageProperties", "puNewPackage", "puPackageitemproperties", "puNewpackageitem"})
      if (QAction* action = m_packagesPopup->findChild<QAction*>(QLatin1String(name))) action->setVisible(false);
}

TKORPackage* TFormObjectBrowser::SelectedPackage(TKORPackageItem** item) const {
  // Cleared first, so the caller never reads an old value when no item is selected. A node
  // directly below Top() is a package; any other is an item whose parent node holds the package.
  if (item) *item = nullptr;
  const TBrowserNode* node = m_packages->NodeOf(m_packagesTree->currentIndex());
  if (!node) return nullptr;
  if (node->parent != m_packages->Top()) {
    if (item) *item = dynamic_cast<TKORPackageItem*>(node->object);
    return dynamic_cast<TKORPackage*>(node->parent->object);
  }
  return dynamic_cast<TKORPackage*>(node->object);
}

void TFormObjectBrowser::SyncPackageAttributes(const QStringList& newNames, const QStringList& oldNames) {
  TKORProject* project = ActiveProject();
  if (!project) return;
  TKORPackages& packages = project->DataDictionary().Packages();
  // Lives to the end of the method, so its question is in place for the whole of SyncAttributes.
  TConfirmMissingPackages question(packages);
  packages.SyncAttributes(newNames, oldNames);
}

void TFormObjectBrowser::NewPackageItem() {
  TKORPackage* package = SelectedPackage();
  if (!ActiveProject() || !package || !m_commands.editAttributePackage) return;
  // The item exists before the dialog opens; the last argument tells EditPackage to delete it
  // again after a cancel.
  EditPackage(package, package->AddItem(), true);
}

void TFormObjectBrowser::PackageProperties() {
  TKORPackageItem* item = nullptr;
  TKORPackage* package = SelectedPackage(&item);
  if (!ActiveProject() || !package || !m_commands.editAttributePackage) return;
  EditPackage(package, item, false);
}

void TFormObjectBrowser::EditPackage(TKORPackage* package, TKORPackageItem* item, bool itemJustCreated) {
  // Copied before the dialog, which may rename the package. The sync then gets the new and the old
  // name as a pair, so that attributes linked under the old name can follow instead of counting as
  // linked to a missing package.
  const QString oldName = package->GetName();
  if (m_commands.editAttributePackage(package, item, 0)) {
    BuildPackagesTree();
    const QString newName = package->GetName();
    if (newName != oldName)
      SyncPackageAttributes({newName}, {oldName});
    else
      SyncPackageAttributes();
    return;
  }
  // Only an item made for this dialog is taken back; one that existed before stays.
  if (itemJustCreated && item) package->Items().DeleteObject(item);
  BuildPackagesTree();
}

void TFormObjectBrowser::NewPackage() {
  TKORProject* project = ActiveProject();
  if (!project || !m_commands.editAttributePackage) return;
  TKORPackages& packages = project->DataDictionary().Packages();
  const QString folder = packages.GetFolder();
  if (!packages.FolderExists()) {
    if (!ConfirmYesNo(tr("Packages for this target DBMS will be saved in the following directory: \"%1\". ").arg(folder) +
                      QStringLiteral("\n\n") + tr("This directory does not exist. ") +
                      tr("Create this directory now?")))
      return;
    if (!packages.EnsureFolder()) throw EKORError(tr("Unable to create directory \"%1\".").arg(folder));
  }
  // A shipped package of the name hides no file here, yet takes the name.
  QString name;
  // Takes the first free number: with Package1.apk in the folder and Package2 loaded, n goes 1, 2,
  // 3 and the name is Package3. Folder and name are joined as they are, so GetFolder has to end in
  // a separator.
  for (int n = 1;; ++n) {
    name = QStringLiteral("Package") + QString::number(n);
    if (!QFileInfo::exists(folder + name + QStringLiteral(".apk")) && !packages.FindPackage(name)) break;
  }
  TKORPackage* package = packages.AddPackage(name);
  // The package was added so that the dialog has something to edit. On cancel it goes again, and
  // the tree, which never showed it, needs no rebuild.
  if (m_commands.editAttributePackage(package, nullptr, 0))
    BuildPackagesTree();
  else
    packages.DeletePackage(package);
}

void TFormObjectBrowser::DeletePackage() {
  TKORPackage* package = SelectedPackage();
  TKORProject* project = ActiveProject();
  if (!project || !package) return;
  if (!ConfirmYesNo(tr("Are you sure you want to delete package \"%1\"?").arg(package->GetName()))) return;
  // The pointer must not be used after this line. The rebuild follows at once, as tree nodes still
  // refer to the package and its items; then the sync deals with attributes that were linked to
  // them.
  project->DataDictionary().Packages().DeletePackage(package);
  BuildPackagesTree();
  SyncPackageAttributes();
}

void TFormObjectBrowser::DeletePackageItem() {
  TKORPackageItem* item = nullptr;
  TKORPackage* package = SelectedPackage(&item);
  if (!ActiveProject() || !package || !item) return;
  if (!ConfirmYesNo(tr("Are you sure you want to delete package item \"%1\"?").arg(item->GetName()))) return;
  package->Items().DeleteObject(item);
  // Rebuilt before the sync, which may stop for a question: by then no node should refer to the
  // deleted item.
  BuildPackagesTree();
  SyncPackageAttributes();
  // The package file keeps the item until it is written: the next start
  // would bring it back while the attributes it fed are gone.
  package->SaveToFile();
}

void TFormObjectBrowser::AttributePackagesCommand() {
  if (!m_commands.showPackages) return;
  TKORProject* project = ActiveProject();
  QString targetID;
  if (project) targetID = project->DataDictionary().GetTargetDBMS();
  QStringList newNames;
  QStringList oldNames;
  if (!m_commands.showPackages(targetID, newNames, oldNames)) return;
  // Fetched again, because another project, or none, may be active once the dialog has closed.
  project = ActiveProject();
  if (!project) return;
  QStringList renamedTo;
  QStringList renamedFrom;
  // Only real renames go on: new names A, C against old names A, B give the single pair C from B.
  // The shorter list sets the end, so neither is read past its last name.
  for (qsizetype i = 0; i < std::min(newNames.size(), oldNames.size()); ++i) {
    if (newNames[i] == oldNames[i]) continue;
    renamedTo.append(newNames[i]);
    renamedFrom.append(oldNames[i]);
  }
  TKORDataDictionary& dictionary = project->DataDictionary();
  // The order matters: the packages are loaded first, the tree then refers to the loaded ones, and
  // the sync, which works on them too, comes last.
  dictionary.Packages().Load(dictionary.GetTargetDBMS());
  BuildPackagesTree();
  SyncPackageAttributes(renamedTo, renamedFrom);
}
