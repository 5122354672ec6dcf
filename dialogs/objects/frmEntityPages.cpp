// The entity dialog's pages for indexes, triggers, table constraints and the
// begin and end table scripts.

#include "frmEntity.h"

#include "zAttributesSelector.h"
#include "zCodePanel.h"
#include "zConstraint.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zIndex.h"
#include "zObjectDialogs.h"
#include "zPropertiesEditor.h"
#include "zSettingsList.h"
#include "zTrigger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// A code list of the target (";" in the definition file) as a combo's items.
QString CodeItems(const TKOREntity& entity, QString TKORDatabaseSettings::*codes) {
  // Without database settings the list is empty, so the combo offers no choices instead of
  // failing. The member pointer names the code list to read, which lets one function serve every
  // combo here; a stored "A;B" comes back as "A,B".
  const TKORDatabaseSettings* settings = entity.GetDatabaseSettings();
  QString items = settings ? settings->*codes : QString();
  items.replace(u';', u',');
  return items;
}

// The attribute selector filling the panel: every move changes the index's
// or constraint's columns at once (Cancel of the dialog puts them back).
TKORAttributesSelector* AddSelector(QWidget* panel, const QString& chosenCaption) {
  // The zero margins let the selector use the whole panel, so the panel's own width (fixed for
  // indexes, stretched for constraints) decides how wide it gets.
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* selector = new TKORAttributesSelector(panel);
  selector->SetAvailableCaption(TFormEntity::tr("Available attributes:"));
  selector->SetChosenCaption(chosenCaption);
  selector->SetLiveUpdate(true);
  layout->addWidget(selector);
  return selector;
}

// Points the selector at the columns of an index or constraint of the table,
// or at nothing.
void BindSelector(TKORAttributesSelector* selector, TKORTable* table, TKORAttributeIDs* columns) {
  // The selector works on the caller's own column list, not on a copy. That list must outlive the
  // binding: bind to null before its index or constraint is destroyed, as ReleaseSelectors does.
  selector->SetEntity(columns ? table : nullptr);
  selector->SetAttributeIDs(columns);
  // Refreshing comes last, once table and columns belong together, so the lists are not rebuilt
  // from a new table with the former object's columns.
  selector->Refresh();
}

// Tells each sub page whether there is an object to show. Tabs that are not a TObjectSubPage fail
// the cast and are passed over, so other widgets may be added to the tab control.
void ShowSubPages(QTabWidget* pages, bool shown) {
  for (int i = 0; i < pages->count(); ++i)
    if (auto* page = qobject_cast<TObjectSubPage*>(pages->widget(i))) page->ShowObject(shown);
}

}  // namespace

// ---- Indexes ----------------------------------------------------------------------------------

void TFormEntity::CreateIndexesPage() {
  // Fills in m_idxPage. The grid and sub pages are read from it in the next lines, so this call
  // has to come first.
  CreateGridPage(m_idxPage, "tsIndexes", tr("&Indexes"), "IndexGrid", "pIndexProperties", "IdxPageControl");
  m_indexGrid = m_idxPage.grid;
  m_idxPages = m_idxPage.subPages;
  // Shared page code reaches the index controls through this function, without having to know
  // which kind of object the page holds.
  m_idxPage.show = [this](TKORNamedObject* object) { ShowIndex(object); };

  const QString none = tr("No index selected.");
  m_idxGeneralPage = AddSubPage(m_idxPages, QStringLiteral("tsIdxGeneral"), tr("General"), none);
  // Made without a parent and filled first; SetContent below hands the finished widget to the sub
  // page.
  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("pIdxGeneral"));
  auto* row = new QHBoxLayout(general);
  row->setContentsMargins(4, 4, 4, 4);
  m_indexEditor = new TPropertiesEditor(general);
  m_indexEditor->setObjectName(QStringLiteral("IndexEditor"));
  // The two numbers are the column and the row in the editor. The untranslated name is the
  // property that is read and written, so it must match the index's property name, while the
  // caption may be translated.
  m_indexEditor->AddItem(1, 1, tr("Sort order"), QStringLiteral("IndexSortOption"), PropertyEditorKind::DropDownList,
                         CodeItems(m_entity, &TKORDatabaseSettings::idxordercodes));
  m_indexEditor->AddItem(1, 2, tr("Case"), QStringLiteral("CaseProp"), PropertyEditorKind::DropDownList,
                         CodeItems(m_entity, &TKORDatabaseSettings::idxcasecodes));
  m_indexEditor->AddItem(1, 3, tr("Compression"), QStringLiteral("Compression"), PropertyEditorKind::DropDownList,
                         CodeItems(m_entity, &TKORDatabaseSettings::idxcompressioncodes));
  m_indexEditor->Placeholder()->setText(none);
  // Runs before the value reaches the index, so CheckChildValue sees the new value while the index
  // still has its old one.
  m_indexEditor->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject* object, const QString& property,
                                         const QString& value) { CheckChildValue(object, property, value); };
  // The editor has the stretch and the selector panel a fixed width of 340, so widening the dialog
  // widens only the editor.
  row->addWidget(m_indexEditor, 1);
  m_idxSelectorPanel = new QWidget(general);
  m_idxSelectorPanel->setObjectName(QStringLiteral("pIdxAttrSelector"));
  m_idxSelectorPanel->setFixedWidth(340);
  m_indexSelector = AddSelector(m_idxSelectorPanel, tr("Attributes in index:"));
  row->addWidget(m_idxSelectorPanel);
  m_idxGeneralPage->SetContent(general);
  m_idxOptions = AddMemoSubPage(m_idxPages, QStringLiteral("tsIdxOptions"), QStringLiteral("memIdxOptions"),
                                tr("Index options"), none);
  // The two memos come back through the pointers; ShowIndex writes into them, so they must exist
  // before an index is shown.
  AddTextSubPages(m_idxPages, QStringLiteral("Idx"), none, &m_idxDescription, &m_idxToDo);

  TKORGrid& grid = *m_indexGrid;
  // The grid is bound to the entity's own list of indexes, not to a copy. What the grid does to
  // the order of its rows is therefore done to the entity as well.
  grid.SetBoundList(&m_entity.Indexes());
  grid.AddColumn(tr("Name/template"), QStringLiteral("NameTemplate"), DictionarySetting(m_entity, "INDEXNAMETEMPLATE"),
                 GridEditorKind::EditableCombo, 220);
  grid.AddColumn(tr("Index name"), QStringLiteral("IndexName"), QString(), GridEditorKind::Edit, 240);
  grid.AddColumn(tr("Type"), QStringLiteral("IndexType"), CodeItems(m_entity, &TKORDatabaseSettings::idxtypecodes),
                 GridEditorKind::DropDownList, 120);
  // Widths belong to columns, so they are loaded after all AddColumn calls. Each page passes its
  // own name, which keeps the widths of the grids apart.
  LoadGridColumnWidths(grid, QStringLiteral("indexes"));
  grid.SetButtons(23);
  grid.SetButtonHint(GridButton::Add, tr("Add index (CTRL-Insert)"));
  grid.SetButtonHint(GridButton::Delete, tr("Delete index (CTRL-Del)"));
  grid.SetButtonHint(GridButton::Up, tr("Move index upwards"));
  grid.SetButtonHint(GridButton::Down, tr("Move index downwards"));
  grid.UpdatePopupMenu();
  grid.OnButtonClick = [this](TKORGrid*, GridButton button) { IndexButtonClick(button); };
}

// Fills every control of the page from one index. A null object, or one of another class, makes
// the cast give null; each control is then emptied on the same path, so nothing of the former
// index stays visible or bound.
void TFormEntity::ShowIndex(TKORNamedObject* object) {
  auto* index = dynamic_cast<TKORIndex*>(object);
  m_indexEditor->SetEditObject(index);
  m_indexEditor->Layout();
  BindSelector(m_indexSelector, index ? index->Entity() : nullptr, index ? &index->AttributeIDs() : nullptr);
  ShowMemoText(m_idxOptions, index ? index->IndexOptions() : QString());
  ShowMemoText(m_idxDescription, index ? index->Description() : QString());
  ShowMemoText(m_idxToDo, index ? index->ToDo() : QString());
  ShowSubPages(m_idxPages, index != nullptr);
}

// Adding creates the index in the entity first and then hands it to AddedRow for the grid. Up and
// Down need no branch, since the grid moves the row in the bound list, which is the entity's own.
void TFormEntity::IndexButtonClick(GridButton button) {
  if (button == GridButton::Add)
    AddedRow(m_idxPage, m_entity.AddChild<TKORIndex>());
  else if (button == GridButton::Delete)
    DeleteFocusedRow(m_idxPage, [this](TKORNamedObject* object) { m_entity.Indexes().DeleteObject(object); });
}

// ---- Triggers ---------------------------------------------------------------------------------

void TFormEntity::CreateTriggersPage() {
  CreateGridPage(m_trgPage, "tsTriggers", tr("Trigg&ers"), "TriggerGrid", "pTriggerProperties", "TrgPageControl");
  m_triggerGrid = m_trgPage.grid;
  m_trgPages = m_trgPage.subPages;
  m_trgPage.show = [this](TKORNamedObject* object) { ShowTrigger(object); };

  const QString none = tr("No trigger selected.");
  m_trgGeneralPage = AddSubPage(m_trgPages, QStringLiteral("tsTrgGeneral"), tr("General"), none);
  // This panel replaces the properties editor of the other pages: a trigger's general page is its
  // code alone.
  m_triggerCode = new TCodePanel;
  m_triggerCode->setObjectName(QStringLiteral("pTrgGeneral"));
  m_trgGeneralPage->SetContent(m_triggerCode);
  // The code is stored when the user leaves the panel, not with each key. Guarded wraps the
  // handler because an exception must not escape from a slot into Qt's event loop.
  connect(m_triggerCode, &TCodePanel::Exited, this, Guarded(this, [this] { StoreChildTexts(); }));
  AddTextSubPages(m_trgPages, QStringLiteral("Trg"), none, &m_trgDescription, &m_trgToDo);

  TKORGrid& grid = *m_triggerGrid;
  // As with the indexes, this is the entity's own list, so a moved row needs no further work in
  // TriggerButtonClick.
  grid.SetBoundList(&m_entity.Triggers());
  grid.AddColumn(tr("Trigger name"), QStringLiteral("ObjectName"), QString(), GridEditorKind::Edit, 240);
  LoadGridColumnWidths(grid, QStringLiteral("triggers"));
  grid.SetButtons(23);
  grid.SetButtonHint(GridButton::Add, tr("Add trigger (CTRL-Insert)"));
  grid.SetButtonHint(GridButton::Delete, tr("Delete trigger (CTRL-Del)"));
  grid.SetButtonHint(GridButton::Up, tr("Move trigger upwards"));
  grid.SetButtonHint(GridButton::Down, tr("Move trigger downwards"));
  grid.UpdatePopupMenu();
  grid.OnButtonClick = [this](TKORGrid*, GridButton button) { TriggerButtonClick(button); };
}

// Shows one trigger, or empties the page when the object is null or no trigger. m_shownTriggerCode
// ends up holding the code as the panel returns it, so it can be compared directly with a later
// GetCodeText.
void TFormEntity::ShowTrigger(TKORNamedObject* object) {
  auto* trigger = dynamic_cast<TKORTrigger*>(object);
  m_shownTriggerCode = trigger ? trigger->Code() : QString();
  m_triggerCode->SetCodeText(m_shownTriggerCode);
  // The panel may hand the text back in another form than it was given.
  m_shownTriggerCode = m_triggerCode->GetCodeText();
  ShowMemoText(m_trgDescription, trigger ? trigger->Description() : QString());
  ShowMemoText(m_trgToDo, trigger ? trigger->ToDo() : QString());
  ShowSubPages(m_trgPages, trigger != nullptr);
}

// Only Add and Delete are handled. The delete step is passed as a function because
// DeleteFocusedRow serves several pages and cannot know which list of the entity the object
// belongs to.
void TFormEntity::TriggerButtonClick(GridButton button) {
  if (button == GridButton::Add)
    AddedRow(m_trgPage, m_entity.AddChild<TKORTrigger>());
  else if (button == GridButton::Delete)
    DeleteFocusedRow(m_trgPage, [this](TKORNamedObject* object) { m_entity.Triggers().DeleteObject(object); });
}

// ---- Table constraints --------------------------------------------------------------------------

void TFormEntity::CreateTableConstraintsPage() {
  CreateGridPage(m_tcPage, "tsTableConstraints", tr("Table &constraints"), "ConstraintGrid", "pConstraintProperties", "TCPageControl");
  m_constraintGrid = m_tcPage.grid;
  m_tcPages = m_tcPage.subPages;
  m_tcPage.show = [this](TKORNamedObject* object) { ShowConstraint(object); };

  const QString none = tr("No table constraint selected.");
  m_tcGeneralPage = AddSubPage(m_tcPages, QStringLiteral("tsTCGeneral"), tr("General"), none);
  // The row below holds three widgets with equal stretch, and ShowConstraint picks which are
  // visible. The selector alone takes the full width; the check editor and the empty panel take
  // half each.
  m_tcGeneral = new QWidget;
  m_tcGeneral->setObjectName(QStringLiteral("pTCGeneral"));
  auto* row = new QHBoxLayout(m_tcGeneral);
  row->setContentsMargins(4, 4, 4, 4);
  m_tcSelectorPanel = new QWidget(m_tcGeneral);
  m_tcSelectorPanel->setObjectName(QStringLiteral("pTCAttrSelector"));
  m_constraintSelector = AddSelector(m_tcSelectorPanel, tr("Attributes in constraint:"));
  row->addWidget(m_tcSelectorPanel, 1);
  m_checkEditor = new TPropertiesEditor(m_tcGeneral);
  m_checkEditor->setObjectName(QStringLiteral("CheckEditor"));
  m_checkEditor->AddItem(1, 1, tr("Check constraint"), QStringLiteral("checkconstraint"), PropertyEditorKind::Edit);
  // Same check as for index properties: the expression is looked at before it is written into the
  // constraint.
  m_checkEditor->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject* object, const QString& property,
                                         const QString& value) { CheckChildValue(object, property, value); };
  row->addWidget(m_checkEditor, 1);
  // The right half stays empty beside a check constraint's editor.
  m_checkPanel = new QWidget(m_tcGeneral);
  m_checkPanel->setObjectName(QStringLiteral("Panel10"));
  row->addWidget(m_checkPanel, 1);
  m_tcGeneralPage->SetContent(m_tcGeneral);
  AddTextSubPages(m_tcPages, QStringLiteral("TC"), none, &m_tcDescription, &m_tcToDo);

  TKORGrid& grid = *m_constraintGrid;
  grid.SetBoundList(&m_entity.TableConstraints());
  // Unique and check constraints share this grid and so this column. The two template settings are
  // joined with a comma, the separator of combo items, and the user sees both sets in one list.
  grid.AddColumn(tr("Name/template"), QStringLiteral("NameTemplate"),
                 DictionarySetting(m_entity, "TUCONNAMETEMPLATE") + u',' +
                     DictionarySetting(m_entity, "TCCONNAMETEMPLATE"),
                 GridEditorKind::EditableCombo, 220);
  grid.AddColumn(tr("Constraint name"), QStringLiteral("ObjectName"), QString(), GridEditorKind::Edit, 220);
  grid.AddColumn(tr("Type"), QStringLiteral("Type"), QString(), GridEditorKind::Edit, 120);
  LoadGridColumnWidths(grid, QStringLiteral("tableconstraints"));
  grid.SetButtons(31);
  // This grid has two add buttons. The icons and hints must agree with ConstraintButtonClick,
  // where Add makes a unique constraint and Add2 a check constraint.
  grid.Button(GridButton::Add)->setIcon(GridGlyph(QStringLiteral("GRID_ADDUNIQUE")));
  grid.Button(GridButton::Add2)->setIcon(GridGlyph(QStringLiteral("GRID_ADDCHECK")));
  grid.SetButtonHint(GridButton::Add, tr("Add unique constraint"));
  grid.SetButtonHint(GridButton::Add2, tr("Add check constraint"));
  grid.SetButtonHint(GridButton::Delete, tr("Delete constraint"));
  grid.SetButtonHint(GridButton::Up, tr("Move constraint upwards"));
  grid.SetButtonHint(GridButton::Down, tr("Move constraint downwards"));
  grid.UpdatePopupMenu();
  grid.OnButtonClick = [this](TKORGrid*, GridButton button) { ConstraintButtonClick(button); };
}

// Shows one constraint, with the controls chosen by its type. Check constraints get the expression
// editor; every other type is treated as a list of columns and gets the selector.
void TFormEntity::ShowConstraint(TKORNamedObject* object) {
  auto* constraint = dynamic_cast<TKORConstraint*>(object);
  const bool check = constraint && constraint->Type() == ConstraintType::Check;
  // Null for anything but a check constraint, so the hidden editor does not hold on to the
  // constraint shown before.
  m_checkEditor->SetEditObject(check ? constraint : nullptr);
  m_checkEditor->Layout();
  const bool unique = constraint && !check;
  // The selector is bound only for a constraint with columns. For a check constraint or no object
  // it is bound to nothing, which also drops the former constraint's column list.
  BindSelector(m_constraintSelector, unique ? constraint->GetOwnerTable() : nullptr,
               unique ? &constraint->GetAttributeIDs() : nullptr);
  m_tcSelectorPanel->setVisible(unique);
  m_checkEditor->setVisible(check);
  m_checkPanel->setVisible(check);
  ShowMemoText(m_tcDescription, constraint ? constraint->Description() : QString());
  ShowMemoText(m_tcToDo, constraint ? constraint->ToDo() : QString());
  ShowSubPages(m_tcPages, constraint != nullptr);
}

// Both kinds are added at table level and differ only in their type. Up and Down end in the
// default branch, as the grid has already moved the row in the entity's list.
void TFormEntity::ConstraintButtonClick(GridButton button) {
  switch (button) {
    case GridButton::Add:
      AddedRow(m_tcPage, m_entity.AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint));
      break;
    case GridButton::Add2:
      AddedRow(m_tcPage, m_entity.AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint));
      break;
    case GridButton::Delete:
      DeleteFocusedRow(m_tcPage,
                       [this](TKORNamedObject* object) { m_entity.TableConstraints().DeleteObject(object); });
      break;
    default:
      break;
  }
}

// Makes both selectors forget the column lists they point into. It belongs before anything that
// destroys or replaces the indexes and constraints, and needs both pages to have been created.
void TFormEntity::ReleaseSelectors() {
  BindSelector(m_indexSelector, nullptr, nullptr);
  BindSelector(m_constraintSelector, nullptr, nullptr);
}

// ---- Table scripts ----------------------------------------------------------------------------

void TFormEntity::CreateTableScriptsPage() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tsTableScripts"));
  m_pages->addTab(tab, tr("Ta&ble scripts"));
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->setSpacing(0);
  m_beginScript = new TCodePanel(tab);
  m_beginScript->setObjectName(QStringLiteral("BeginScriptPanel"));
  m_endScript = new TCodePanel(tab);
  m_endScript->setObjectName(QStringLiteral("EndScriptPanel"));
  // Matches the tab bar, which starts on its first tab, Begin. Both panels have the same stretch
  // and a hidden one takes no room, so the visible one fills the page.
  m_endScript->hide();
  layout->addWidget(m_beginScript, 1);
  layout->addWidget(m_endScript, 1);
  m_scriptTabs = new QTabBar(tab);
  m_scriptTabs->setObjectName(QStringLiteral("TabSetTableScripts"));
  // The tabs sit below the panels, so they are drawn hanging down from them.
  m_scriptTabs->setShape(QTabBar::RoundedSouth);
  m_scriptTabs->addTab(tr("Begin"));
  m_scriptTabs->addTab(tr("End"));
  layout->addWidget(m_scriptTabs);
  // Connected after the tabs are added: adding the first tab already makes it current and emits
  // the signal, which would otherwise run the handler while the page is being built.
  connect(m_scriptTabs, &QTabBar::currentChanged, this, Guarded(this, [this](int index) { ScriptTabChanged(index); }));
}

// Serves both the tab bar's signal and direct calls. With Begin current, a direct call with 1 sets
// the tab and returns; the signal then calls again with 1, the indexes agree, and the End panel is
// shown.
void TFormEntity::ScriptTabChanged(int index) {
  if (m_scriptTabs->currentIndex() != index) {
    // Choosing the tab comes back here with the panels to show.
    m_scriptTabs->setCurrentIndex(index);
    return;
  }
  // Index 1 is End; any other index falls back to the Begin panel.
  TCodePanel* shown = index == 1 ? m_endScript : m_beginScript;
  TCodePanel* hidden = index == 1 ? m_beginScript : m_endScript;
  // Hiding comes before showing, so that the two panels never share the height for a moment.
  hidden->hide();
  shown->show();
  shown->SetFocus();
}
