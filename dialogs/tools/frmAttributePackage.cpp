/*
 * Edits one attribute package in a dialog with four pages. Items are added and deleted directly in
 * the package, and the grid is bound to its item list, so an XML snapshot taken on opening serves
 * as the undo. The name and the memo texts stay in their controls until accept copies them over.
 * ShowItem ties the grid to the two property editors, and focus moves, changes, adds and deletes
 * go through it. The accept method saves the package and takes the texts back on an EKORError;
 * done restores the items when the result is not Accepted.
 */
#include "frmAttributePackage.h"

#include "zApplication.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zObjectDialogs.h"
#include "zPackages.h"
#include "zPrompt.h"
#include "zPropertiesEditor.h"
#include "zRegistry.h"
#include "zXml.h"

#include <QAction>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Has to match the order of the addTab calls in the constructor: General is 0, Attributes is 1.
constexpr int kAttributesPage = 1;
const QLatin1String kItemsGrid("Items");

}  // namespace

// Builds the pages in tab order, connects the grid and the editors, and fills in the texts last.
// The package is held by reference and has to outlive the dialog. Showing an item waits until
// showEvent.
TFormAttributePackage::TFormAttributePackage(TKORPackage& package, TKORPackageItem* focusItem, int page,
                                             QWidget* parent)
    : TFormSimple(parent), m_package(package), m_focusItem(focusItem) {
  setObjectName(QStringLiteral("FormAttributePackage"));
  setWindowTitle(tr("Edit package : ") + package.GetName());
  SetRegistryKey(RegistryRootKey);
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("SettAttributepackageproperties")); }));
  // Taken before a control can change the items, because RestoreSnapshot compares with it and
  // rebuilds from it.
  m_snapshot = package.GetItemsXML();

  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl"));
  (new QVBoxLayout(ClientPanel()))->addWidget(m_pages);

  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("tsGeneral"));
  auto* form = new QFormLayout(general);
  // The name takes the width of the page beside its caption.
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_name = new QLineEdit(general);
  m_name->setObjectName(QStringLiteral("eName"));
  form->addRow(tr("Package name:"), m_name);
  m_pages->addTab(general, tr("&General"));

  auto* attributes = new QWidget;
  attributes->setObjectName(QStringLiteral("tsAttributes"));
  auto* attributesLayout = new QVBoxLayout(attributes);
  m_grid = new TKORGrid(attributes);
  m_grid->setObjectName(QStringLiteral("ItemGrid"));
  attributesLayout->addWidget(m_grid, 1);
  m_properties = new QTabWidget(attributes);
  m_properties->setObjectName(QStringLiteral("pProperties"));
  attributesLayout->addWidget(new QLabel(tr("Properties"), attributes));
  attributesLayout->addWidget(m_properties);
  m_pages->addTab(attributes, tr("&Attributes"));

  const QString none = tr("No attribute selected.");
  const QString yesNo = QStringLiteral("Yes,No");
  m_generalPage = new TObjectSubPage(none);
  m_generalPage->setObjectName(QStringLiteral("tsItemGeneral"));
  m_properties->addTab(m_generalPage, tr("General"));
  m_generalEditor = new TPropertiesEditor;
  m_generalEditor->setObjectName(QStringLiteral("ItemGeneralEditor"));
  m_generalEditor->AddItem(1, 1, tr("Length"), QStringLiteral("Length"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(1, 1, tr("Precision"), QStringLiteral("Precision"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(1, 2, tr("Items"), QStringLiteral("Items"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(1, 3, tr("Expression"), QStringLiteral("Expression"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(1, 4, tr("Characterset"), QStringLiteral("Characterset"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(2, 1, tr("Zerofill"), QStringLiteral("Zerofill"), PropertyEditorKind::DropDownList, yesNo);
  m_generalEditor->AddItem(2, 2, tr("Unsigned"), QStringLiteral("Unsigned"), PropertyEditorKind::DropDownList, yesNo);
  // The caption and the property name are separate arguments: the user reads Autoincrement, the
  // item's property is Autonumber.
  m_generalEditor->AddItem(2, 3, tr("Autoincrement"), QStringLiteral("Autonumber"), PropertyEditorKind::DropDownList,
                           yesNo);
  m_generalEditor->AddItem(2, 4, tr("Seed"), QStringLiteral("Seed"), PropertyEditorKind::Edit);
  m_generalEditor->AddItem(2, 4, tr("Increment"), QStringLiteral("Increment"), PropertyEditorKind::Edit);
  m_generalPage->SetContent(m_generalEditor);
  m_constraintsPage = new TObjectSubPage(none);
  m_constraintsPage->setObjectName(QStringLiteral("tsItemConstraints"));
  m_properties->addTab(m_constraintsPage, tr("Constraints"));
  m_constraintsEditor = new TPropertiesEditor;
  m_constraintsEditor->setObjectName(QStringLiteral("ItemConstraintsEditor"));
  m_constraintsEditor->AddItem(1, 1, tr("Check constraint"), QStringLiteral("CheckConstraint"),
                               PropertyEditorKind::Edit);
  m_constraintsEditor->AddItem(1, 2, tr("Default value"), QStringLiteral("DefaultValue"), PropertyEditorKind::Edit);
  m_constraintsPage->SetContent(m_constraintsEditor);
  // Both editors run the same check as the grid's OnBeforeChange below, so a value is judged alike
  // wherever it is typed.
  for (TPropertiesEditor* editor : {m_generalEditor, m_constraintsEditor})
    editor->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject* object, const QString& property,
                                    const QString& value) {
      CheckValueUnlessCancelling(CancelButton(), object, property, value);
    };

  // This can be null; the data type column then gets an empty list.
  const TSLDatatypes* types = package.GetDataTypes();
  TKORGrid& grid = *m_grid;
  grid.SetBoundList(&package.Items());
  grid.AddColumn(tr("Attribute name"), QStringLiteral("ObjectName"), QString(), GridEditorKind::Edit, 140);
  grid.AddColumn(tr("Data type"), QStringLiteral("DataType"), types ? types->GetSortedNamesText() : QString(),
                 GridEditorKind::DropDownList, 140);
  grid.AddColumn(tr("Not null"), QStringLiteral("NotNull"), QString(), GridEditorKind::CheckBox, 50);
  grid.AddColumn(tr("Description"), QStringLiteral("Description"), QString(), GridEditorKind::Edit, 140);
  // Widths are kept under the same key that accept saves them with. Cancel does not save them, so
  // widths changed before it are lost.
  LoadGridColumnWidths(grid, kItemsGrid);
  grid.SetButtons(23);
  grid.SetButtonHint(GridButton::Add, tr("Add attribute (CTRL-Insert)"));
  grid.SetButtonHint(GridButton::Delete, tr("Delete attribute (CTRL-Del)"));
  grid.SetButtonHint(GridButton::Up, tr("Move attribute upwards"));
  grid.SetButtonHint(GridButton::Down, tr("Move attribute downwards"));
  grid.UpdatePopupMenu();
  grid.OnBeforeChange = [this](TKORGrid*, TKORNamedObject* object, const QString& property, const QString& value) {
    CheckValueUnlessCancelling(CancelButton(), object, property, value);
  };
  // A new data type brings other properties: the editors follow every change.
  grid.OnAfterChange = [this](TKORGrid*) { ShowItem(dynamic_cast<TKORPackageItem*>(m_grid->FocusedObject())); };
  // Buttons other than Add and Delete, such as Up and Down, reach the last branch, which binds the
  // editors to the focused item again.
  grid.OnButtonClick = [this](TKORGrid*, GridButton button) {
    if (button == GridButton::Add)
      AddItem();
    else if (button == GridButton::Delete)
      DeleteFocusedItem();
    else
      ShowItem(dynamic_cast<TKORPackageItem*>(m_grid->FocusedObject()));
  };
  // Moving to another row by mouse or keyboard ends up here, which keeps the editors on the grid's
  // item.
  connect(grid.View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          Guarded(this, [this] { ShowItem(dynamic_cast<TKORPackageItem*>(m_grid->FocusedObject())); }));

  const auto addMemo = [this](const char* name, const QString& caption) {
    // Created without a parent, since addTab takes ownership of the page.
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QLatin1String(name));
    m_pages->addTab(memo, caption);
    return memo;
  };
  m_description = addMemo("memDescription", tr("De&scription"));
  m_toDo = addMemo("memToDo", tr("&To Do"));

  // The grid's keys, only while its page is up.
  const auto addShortcut = [this](const char* name, QKeyCombination keys, void (TFormAttributePackage::*run)()) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(QKeySequence(keys));
    // Window scope lets the keys work wherever the focus is in the dialog; the page test in the
    // handler then narrows them to the attributes page.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, Guarded(this, [this, run] {
              if (m_pages->currentIndex() == kAttributesPage) (this->*run)();
            }));
    // A shortcut does not fire until its action has been added to a widget.
    addAction(action);
  };
  addShortcut("ActionAdd", Qt::CTRL | Qt::Key_Insert, &TFormAttributePackage::AddItem);
  addShortcut("ActionDelete", Qt::CTRL | Qt::Key_Delete, &TFormAttributePackage::DeleteFocusedItem);

  // There are four tabs, so 0 to 3 are taken, while -1 or 4 leaves the first page active.
  if (page >= 0 && page < m_pages->count()) m_pages->setCurrentIndex(page);
  m_name->setText(package.GetName());
  ShowMemoText(m_description, package.Description());
  ShowMemoText(m_toDo, package.ToDo());
  resize(600, 480);
}

TFormAttributePackage::~TFormAttributePackage() = default;

// Refreshes the rows first, so that the item to focus has its row in the grid. A given focus item
// overrides the page set by the constructor and moves the keyboard focus from the name to the
// grid.
void TFormAttributePackage::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  if (m_pages->currentIndex() == 0) m_name->setFocus();
  m_grid->RefreshRows();
  ShowItem(nullptr);
  if (m_focusItem) {
    m_pages->setCurrentIndex(kAttributesPage);
    m_grid->setFocus();
    m_grid->FocusObject(m_focusItem);
    // Called directly as well, because a row that is already current sends no row change.
    ShowItem(dynamic_cast<TKORPackageItem*>(m_grid->FocusedObject()));
  }
}

// The one place that sets m_shown, so the editors and ShownItem stay in step. Null unbinds both
// editors. As m_shown is a plain pointer, code that destroys items has to pass null here first.
void TFormAttributePackage::ShowItem(TKORPackageItem* item) {
  m_shown = item;
  for (TPropertiesEditor* editor : {m_generalEditor, m_constraintsEditor}) {
    editor->SetEditObject(item);
    editor->Layout();
  }
  m_generalPage->ShowObject(item != nullptr);
  m_constraintsPage->ShowObject(item != nullptr);
}

// The item enters the package at once, and Cancel takes it out again through the snapshot. A cell
// edit that cannot be ended stops the add. The rows are refreshed before focusing, so that the
// grid knows the new item.
void TFormAttributePackage::AddItem() {
  if (!m_grid->EndEdit()) return;
  TKORPackageItem* item = m_package.AddItem();
  m_grid->RefreshRows();
  m_grid->setFocus();
  m_grid->FocusObject(item);
  ShowItem(item);
}

void TFormAttributePackage::DeleteFocusedItem() {
  auto* item = dynamic_cast<TKORPackageItem*>(m_grid->FocusedObject());
  if (!item) return;
  if (!ConfirmDelete(tr("item \"") + item->GetName() + QLatin1Char('"'))) return;
  // Read before the deletion, after which the following item has moved up into this place: with A,
  // B and C, deleting B at 1 makes C the item at 1.
  const int position = m_package.Items().IndexOf(item);
  // The editors have to let go of the item before it is destroyed, or they would keep pointing at
  // it.
  ShowItem(nullptr);
  m_package.Items().DeleteObject(item);
  m_grid->RefreshRows();
  TKORPackageItem* next = m_package.GetItem(position);
  m_grid->FocusObject(next);
  ShowItem(next);
}

// Has to run before SetName: it compares with the package's current name, and a name already set
// would pass as unchanged. The two checks for emptiness come first, so that keeping the old name
// does not skip them.
void TFormAttributePackage::CheckName(const QString& name) const {
  if (name.isEmpty()) throw EKORError(tr("Package name may not be empty."));
  if (m_package.Items().Count() == 0) throw EKORError(tr("Package has no attribute."));
  if (name == m_package.GetName()) return;
  // File names are compared without regard to case, as the packages are
  // found: a name that differs only in case finds the package's own file.
  const TKORPackages* packages = m_package.Packages();
  const QString taken = tr("There already exists a package named \"%1\".").arg(name);
  // Without a collection there is no folder and no other package to compare with, so the name
  // passes here.
  if (!packages) return;
  CheckPlainName(name, tr("package name"));
  const TKORPackage* other = packages->FindPackage(name);
  // The first test finds another package of that name in the collection. The second finds an .apk
  // file in the folder, whether or not a package in the collection goes with it.
  if ((other && other != &m_package) || !FindFileNoCase(packages->GetFolder(), name + QLatin1String(".apk")).isEmpty())
    throw EKORError(taken);
}

// Ends open edits before anything is checked or saved, so that the file gets their values. A
// refused edit returns early and leaves the dialog open.
void TFormAttributePackage::accept() {
  if (!m_grid->EndEdit() || m_generalEditor->HasRefusedEdit() || m_constraintsEditor->HasRefusedEdit()) return;
  // A value still in its editor, left by no focus change, is written too.
  if (!m_generalEditor->CommitPendingEdits() || !m_constraintsEditor->CommitPendingEdits()) return;
  const QString oldName = m_package.GetName();
  const QString oldDescription = m_package.Description();
  const QString oldToDo = m_package.ToDo();
  // Saving is inside the block too, so an EKORError while writing takes the texts back just as a
  // refused name does. The items keep the user's edits, and a later Cancel can still restore them.
  try {
    const QString name = m_name->text().trimmed();
    CheckName(name);
    m_package.SetName(name);
    StoreMemoText(m_description, [this](const QString& text) { m_package.SetDescription(text); });
    StoreMemoText(m_toDo, [this](const QString& text) { m_package.SetToDo(text); });
    m_package.SaveToFile();
  } catch (const EKORError& error) {
    // Nothing of a refused close stays in the package; the dialog stays open.
    m_package.SetName(oldName);
    m_package.SetDescription(oldDescription);
    m_package.SetToDo(oldToDo);
    ShowErrorMessage(error.Message());
    return;
  }
  SaveGridColumnWidths(*m_grid, kItemsGrid);
  TFormSimple::accept();
}

// QDialog brings accept and reject together here, so Cancel, Escape and closing the window pass
// through the same restore.
void TFormAttributePackage::done(int result) {
  if (result != QDialog::Accepted) RestoreSnapshot();
  TFormSimple::done(result);
}

// Leaves the list alone when its XML equals the snapshot, which keeps the existing item objects.
// Otherwise new objects take their place, and pointers to the old ones are no longer valid.
void TFormAttributePackage::RestoreSnapshot() {
  if (m_package.GetItemsXML() == m_snapshot) return;
  ShowItem(nullptr);
  std::vector<std::unique_ptr<TKORPackageItem>> items;
  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    const QString content = XmlReadElement(QStringLiteral("PACKAGEITEM"), position, m_snapshot);
    // A position that has not moved means that no further PACKAGEITEM was read, which ends the
    // loop.
    if (position == before) break;
    auto item = std::make_unique<TKORPackageItem>(&m_package);
    item->ReadContent(content);
    items.push_back(std::move(item));
  }
  // The old items go once the whole snapshot has been read, so an exception while reading leaves
  // the list as it was.
  m_package.Items().FreeAll();
  for (auto& item : items) m_package.Items().Add(std::move(item));
  m_grid->RefreshRows();
}

namespace {

// Serves both overloads below. The flag is cleared first, so that Cancel reports no new name, and
// the old name is copied because accept changes it in the package.
bool RunEditor(TKORPackage& package, TKORPackageItem* item, int page, bool& nameChanged, QWidget* owner) {
  nameChanged = false;
  const QString before = package.GetName();
  TFormAttributePackage dialog(package, item, page, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  nameChanged = package.GetName() != before;
  return true;
}

}  // namespace

bool EditAttributePackage(TKORPackage& package, int page, bool& nameChanged, QWidget* owner) {
  return RunEditor(package, nullptr, page, nameChanged, owner);
}

bool EditAttributePackage(TKORPackageItem& item, int page, bool& nameChanged, QWidget* owner) {
  TKORPackage* package = item.Package();
  // An item that belongs to no package has nothing to edit, so no dialog opens.
  if (!package) return false;
  return RunEditor(*package, &item, page, nameChanged, owner);
}
