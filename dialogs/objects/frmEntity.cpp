/*
 * Edits an entity together with its attributes, indexes, triggers and table constraints. The grids
 * and properties editors change the children in the model at once, while the entity's own fields
 * wait in their controls until ApplyChanges. LoadEntity therefore saves a snapshot of the
 * children, which OK discards and Finish(false) restores. Each grid page keeps the child it shows
 * in TGridPage::shown; StoreChildTexts writes the memo texts back to that child and must run
 * before another one is shown. EditEntity finds the entity for a given object and opens the form.
 */
#include "frmEntity.h"

#include "zApplication.h"
#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zCodePanel.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zIndex.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zObjectDialogs.h"
#include "zPropertiesEditor.h"
#include "zRegistry.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zTrigger.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The General page's controls: captions 128 pixels wide, the controls as wide
// as the page less 148.
constexpr int kCaptionWidth = 128;
// Used to reserve height for the attribute editors: with 8 counted capabilities that is max(6, 9)
// * 24 = 216 pixels, or more when an editor's own minimum is larger.
constexpr int kEditorRowHeight = 24;
// Height of the strip above the sub-pages. CreateAttributesPage adds it again when it sums up the
// fixed height of the panel.
constexpr int kCaptionStripHeight = 22;

// The data-type capabilities that have an item in the attribute editor's
// first group; the more of them the target's types use, the more room it takes.
constexpr TKORTypeCapabilities kCountedCapabilities[] = {
    KORTypeCapability::Items,    KORTypeCapability::Expression, KORTypeCapability::CharacterSet,
    KORTypeCapability::ZeroFill, KORTypeCapability::Unsigned,   KORTypeCapability::Seed,
    KORTypeCapability::Increment, KORTypeCapability::AutoNumber, KORTypeCapability::SubType,
    KORTypeCapability::SegmentSize};

// An entity without database settings gets a default-constructed set, so callers need no null
// check. The set is static, so the returned reference stays valid.
const TKORDatabaseSettings& SettingsOf(const TKOREntity& entity) {
  static const TKORDatabaseSettings none;
  const TKORDatabaseSettings* settings = entity.GetDatabaseSettings();
  return settings ? *settings : none;
}

// A less-than for std::sort that ignores case. Names that differ in case alone count as equal, and
// their order among themselves is not defined.
bool IsCaseless(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

// True when the key's columns are the entity's first columns, in any order:
// OK puts the key in column order next, so two key columns the user swapped
// are still on top.
bool KeyColumnsOnTop(const TKOREntity& entity) {
  // Takes as many leading columns as the key has and looks each one up in the key. With the key 7,
  // 3 the columns 3, 7, 9 pass, while 3, 9, 7 fail at 9. The key holds its IDs as text, hence the
  // conversion below. An empty key passes.
  const TKORAttributeIDs& key = entity.PKConstraint().GetAttributeIDs();
  const int count = static_cast<int>(key.size());
  // Keeps the loop below from reading past the last attribute.
  if (count > entity.Attributes().Count()) return false;
  for (int i = 0; i < count; ++i)
    if (!key.contains(QString::number(entity.Attributes().GetItem(i)->ID()))) return false;
  return true;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

TFormEntity::TFormEntity(TKOREntity& entity, int page, QWidget* parent) : TFormSimple(parent), m_entity(entity) {
  setObjectName(QStringLiteral("FormEntity"));
  SetRegistryKey(RegistryRootKey);
  resize(585, 546);
  // Stays on while the dialog works on the entity. ApplyChanges switches it off on OK and Finish
  // does so otherwise.
  m_entity.SetTrackPKChanges(true);
  setWindowTitle(tr("Edit entity : ") + m_entity.GetName());

  auto* layout = new QVBoxLayout(ClientPanel());
  layout->setContentsMargins(4, 4, 4, 0);
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);
  // Has to exist before the pages are made, because CreateGridPage registers each grid with it.
  m_keepEnter = new TKeepEnterInGrids(OkButton());

  // The order of these calls gives the tabs their indexes. PageChanged, FocusPageControl and
  // ActiveGridPage compare those with the page constants, so a page that is moved or inserted here
  // must be moved there too.
  CreateGeneralPage();
  CreateAttributesPage();
  CreateIndexesPage();
  CreateTriggersPage();
  CreateTableConstraintsPage();
  CreateTableScriptsPage();
  CreateTextPages();
  // The change signal is not connected yet, so this selects the tab without filling the page;
  // showEvent does that. A page number out of range leaves the first tab in front.
  if (page >= 0 && page < m_pages->count()) m_pages->setCurrentIndex(page);

  m_actionAdd = new QAction(this);
  m_actionAdd->setObjectName(QStringLiteral("ActionAdd"));
  m_actionAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  // With the window as context the shortcut works wherever the focus is in the dialog, also inside
  // a memo.
  m_actionAdd->setShortcutContext(Qt::WindowShortcut);
  connect(m_actionAdd, &QAction::triggered, this, Guarded(this, [this] { AddOnActivePage(); }));
  addAction(m_actionAdd);
  m_actionDelete = new QAction(this);
  m_actionDelete->setObjectName(QStringLiteral("ActionDelete"));
  m_actionDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  m_actionDelete->setShortcutContext(Qt::WindowShortcut);
  connect(m_actionDelete, &QAction::triggered, this, Guarded(this, [this] { DeleteOnActivePage(); }));
  addAction(m_actionDelete);
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Settingentityproperties")); }));

  // Fills controls of every page and hides tabs, so all pages must exist. The numbering comes
  // after it because it depends on which tabs are visible.
  LoadEntity();
  NumberAllPages();
  // Connected last, so that building and loading the pages does not run PageChanged.
  connect(m_pages, &QTabWidget::currentChanged, this, Guarded(this, [this](int index) { PageChanged(index); }));
}

// Finish sets m_finished, so a form that went through accept or reject is not restored a second
// time here.
TFormEntity::~TFormEntity() {
  // A dialog that goes without OK or Cancel keeps nothing either.
  if (!m_finished) RunGuarded(nullptr, [this] { Finish(false); });
}

void TFormEntity::CreateGeneralPage() {
  m_general = new QWidget;
  m_general->setObjectName(QStringLiteral("tsGeneral"));
  m_pages->addTab(m_general, tr("&General"));
  // Captions at the left, the controls stretching to the page's right edge.
  auto* grid = new QGridLayout(m_general);
  grid->setContentsMargins(8, 16, 12, 8);
  grid->setVerticalSpacing(6);
  // The page's left margin of 8 counts towards the caption width: 8 + 120 = 128.
  grid->setColumnMinimumWidth(0, kCaptionWidth - 8);
  grid->setColumnStretch(1, 1);
  int row = 0;
  // The control is passed twice, once as a widget and once as the interface that carries its
  // label. Only a height above 30 has an effect: the 22 of the single-line controls leaves their
  // natural height, while the memo gets at least 120.
  const auto place = [&](QWidget* control, TKORLabeledControl* labelled, const char* name, const QString& caption,
                         int height) {
    control->setObjectName(QLatin1String(name));
    labelled->SetLabelPosition(TLabelPosition::lpLeft);
    labelled->BoundLabel()->SetCaption(caption);
    if (height > 30) control->setMinimumHeight(height);
    row = AddLabeledRow(grid, row, control);
  };
  m_name = new TKORLabeledEdit(m_general);
  place(m_name, m_name, "eEntityName", tr("Entity name:"), 22);
  m_abbreviation = new TKORLabeledEdit(m_general);
  place(m_abbreviation, m_abbreviation, "eAbbreviation", tr("Abbreviation:"), 22);
  m_pkName = new TKORLabeledComboBox(m_general);
  m_pkName->setEditable(true);
  place(m_pkName, m_pkName, "cbPrimaryKeyConstraintName", tr("PK constraint name:"), 22);
  m_tableOptions = new TKORLabeledMemo(m_general);
  place(m_tableOptions, m_tableOptions, "memTableOptions", tr("Table options:"), 120);
  // The first free row takes the spare height, which keeps the controls together at the top.
  grid->setRowStretch(row, 1);
  // The label of the table options stands at the memo's top.
  grid->setAlignment(m_tableOptions->BoundLabel(), Qt::AlignTop);
}

// Builds the part the four grid pages share, a grid above a panel with sub-pages, and returns the
// panel. The row signal keeps a reference to the page, so it has to be a member of the form and
// not a local variable. The caller still has to set page.show, which FocusChanged calls without a
// test.
QWidget* TFormEntity::CreateGridPage(TGridPage& page, const char* tabName, const QString& caption,
                                     const char* gridName, const char* panelName, const char* subPagesName) {
  auto* tab = new QWidget;
  tab->setObjectName(QLatin1String(tabName));
  m_pages->addTab(tab, caption);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(4, 4, 4, 4);
  page.grid = new TKORGrid(tab);
  page.grid->setObjectName(QLatin1String(gridName));
  layout->addWidget(page.grid, 1);
  auto* panel = new QWidget(tab);
  panel->setObjectName(QLatin1String(panelName));
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 4, 0, 0);
  panelLayout->setSpacing(0);
  auto* strip = new QWidget(panel);
  strip->setFixedHeight(kCaptionStripHeight);
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(4, 0, 0, 0);
  auto* title = new QLabel(tr("Properties"), strip);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  stripLayout->addWidget(title);
  stripLayout->addStretch(1);
  panelLayout->addWidget(strip);
  page.subPages = new QTabWidget(panel);
  page.subPages->setObjectName(QLatin1String(subPagesName));
  panelLayout->addWidget(page.subPages, 1);
  // A sub-page chosen focuses its memo, or the first sub-page its editor.
  connect(page.subPages, &QTabWidget::currentChanged, this, Guarded(this, [subPages = page.subPages](int index) {
            // A sub-page that shows its placeholder has nothing to edit, so the focus stays where
            // it is.
            auto* subPage = qobject_cast<TObjectSubPage*>(subPages->widget(index));
            if (!subPage || !subPage->ObjectShown()) return;
            if (auto* memo = qobject_cast<QPlainTextEdit*>(subPage->Content()))
              memo->setFocus();
            else if (auto* editor = qobject_cast<TPropertiesEditor*>(subPage->Content()); editor && index == 0)
              editor->FocusFirstEditor();
          }));
  layout->addWidget(panel);

  TKORGrid* grid = page.grid;
  m_keepEnter->AddGrid(grid);
  // Values typed in a grid take the same check as those of the properties editors.
  grid->OnBeforeChange = [this](TKORGrid*, TKORNamedObject* object, const QString& property, const QString& value) {
    CheckChildValue(object, property, value);
  };
  // The signal belongs to the view's present selection model. Qt gives a view a new one when
  // another model is set, so that must not happen after this point.
  connect(grid->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          Guarded(this, [this, &page] { FocusChanged(page, page.grid->FocusedObject()); }));
  return panel;
}

TObjectSubPage* TFormEntity::AddSubPage(QTabWidget* pages, const QString& name, const QString& caption,
                                        const QString& placeholder) {
  auto* page = new TObjectSubPage(placeholder);
  page->setObjectName(name);
  pages->addTab(page, caption);
  return page;
}

// The object names are put together from the prefix: "Attr" gives the page tsAttrDescription and
// the memo memAttrDescription, and likewise for the to-do text.
void TFormEntity::AddTextSubPages(QTabWidget* pages, const QString& prefix, const QString& placeholder,
                                  QPlainTextEdit** description, QPlainTextEdit** toDo) {
  *description = AddMemoSubPage(pages, QLatin1String("ts") + prefix + QLatin1String("Description"),
                                QLatin1String("mem") + prefix + QLatin1String("Description"), tr("Description"),
                                placeholder);
  *toDo = AddMemoSubPage(pages, QLatin1String("ts") + prefix + QLatin1String("ToDo"),
                         QLatin1String("mem") + prefix + QLatin1String("ToDo"), tr("To do"), placeholder);
}

QPlainTextEdit* TFormEntity::AddMemoSubPage(QTabWidget* pages, const QString& pageName, const QString& memoName,
                                            const QString& caption, const QString& placeholder) {
  TObjectSubPage* page = AddSubPage(pages, pageName, caption, placeholder);
  auto* memo = new QPlainTextEdit;
  memo->setObjectName(memoName);
  page->SetContent(memo);
  // Lets eventFilter store the text as soon as the memo loses the focus.
  memo->installEventFilter(this);
  return memo;
}

void TFormEntity::CreateAttributesPage() {
  m_attrProperties =
      CreateGridPage(m_attrPage, "tsAttributes", tr("Att&ributes"), "AttributeGrid", "pAttributeProperties",
                     "AttrPageControl");
  m_attributeGrid = m_attrPage.grid;
  m_attrPages = m_attrPage.subPages;
  // The column SelectRow puts the focus in: the name, since column 0 holds the key.
  m_attrPage.column = 1;
  m_attrPage.show = [this](TKORNamedObject* object) { ShowAttribute(object); };

  // The package box at the right of the caption strip.
  QWidget* strip = m_attrProperties->layout()->itemAt(0)->widget();
  // The strip is item 0 of the panel because CreateGridPage adds it first. The label is added
  // after the strip's stretch and so ends up at the right edge.
  m_package = new QLabel(strip);
  m_package->setObjectName(QStringLiteral("pPackage"));
  // Package and item names are shown as they are, even when they contain something that looks like
  // markup.
  m_package->setTextFormat(Qt::PlainText);
  m_package->setAlignment(Qt::AlignCenter);
  m_package->setAutoFillBackground(true);
  m_package->setBackgroundRole(QPalette::ToolTipBase);
  m_package->setForegroundRole(QPalette::ToolTipText);
  m_package->hide();
  strip->layout()->addWidget(m_package);

  const QString none = tr("No attribute selected.");
  m_attrGeneralPage = AddSubPage(m_attrPages, QStringLiteral("tsAttrGeneral"), tr("General"), none);
  m_attrAdvancedPage = AddSubPage(m_attrPages, QStringLiteral("tsAttrAdvanced"), tr("Advanced"), none);
  AddTextSubPages(m_attrPages, QStringLiteral("Attr"), none, &m_attrDescription, &m_attrToDo);

  // Which capabilities the target's types use decides whether the constraint
  // items get a column of their own.
  const TSLDatatypes* types = m_entity.GetDataTypes();
  const TKORTypeCapabilities all = types ? types->AllCapabilities() : 0;
  // Counts each capability once, however many types use it. Without a type list the mask is 0 and
  // so is the count.
  for (TKORTypeCapabilities capability : kCountedCapabilities)
    if (all & capability) ++m_capabilityCount;
  // With no counted capability the constraint items go into group 1; from one capability on they
  // get group 2.
  const int second = m_capabilityCount >= 1 ? 2 : 1;

  m_attrGeneralEditor = new TPropertiesEditor;
  m_attrGeneralEditor->setObjectName(QStringLiteral("AttributeGeneralEditor"));
  TPropertiesEditor& general = *m_attrGeneralEditor;
  const QString yesNo = QStringLiteral("Yes,No");
  // Only the caption is translated. The name after it is a fixed key for the property and must not
  // change with the language.
  general.AddItem(1, 1, tr("Items"), QStringLiteral("Items"), PropertyEditorKind::Edit);
  general.AddItem(1, 2, tr("Expression"), QStringLiteral("Expression"), PropertyEditorKind::Edit);
  general.AddItem(1, 3, tr("Characterset"), QStringLiteral("Characterset"), PropertyEditorKind::Edit);
  general.AddItem(1, 4, tr("Subtype"), QStringLiteral("Subtype"), PropertyEditorKind::Edit);
  general.AddItem(1, 5, tr("Segment size"), QStringLiteral("SegmentSize"), PropertyEditorKind::Edit);
  general.AddItem(1, 6, tr("Zerofill"), QStringLiteral("Zerofill"), PropertyEditorKind::DropDownList, yesNo);
  general.AddItem(1, 7, tr("Unsigned"), QStringLiteral("Unsigned"), PropertyEditorKind::DropDownList, yesNo);
  general.AddItem(1, 8, tr("Autoincrement"), QStringLiteral("Autonumber"), PropertyEditorKind::DropDownList, yesNo);
  general.AddItem(1, 9, tr("Seed"), QStringLiteral("Seed"), PropertyEditorKind::Edit);
  general.AddItem(1, 9, tr("Increment"), QStringLiteral("Increment"), PropertyEditorKind::Edit);
  general.AddItem(second, 1, tr("Collate"), QStringLiteral("Collate"), PropertyEditorKind::Edit);
  general.AddItem(second, 2, tr("Not null con. name"), QStringLiteral("NotNullConstraintNameTemplate"),
                  PropertyEditorKind::EditableCombo, DictionarySetting(m_entity, "NOTNULLCONNAMETEMPLATE"));
  general.AddItem(second, 3, tr("Check constraint"), QStringLiteral("CheckConstraint"), PropertyEditorKind::Edit);
  general.AddItem(second, 4, tr("Check con. name"), QStringLiteral("CheckConstraintNameTemplate"),
                  PropertyEditorKind::EditableCombo, DictionarySetting(m_entity, "CCONNAMETEMPLATE"));
  general.AddItem(second, 5, tr("Default value"), QStringLiteral("DefaultValue"), PropertyEditorKind::Edit);
  general.AddItem(second, 6, tr("Default con. name"), QStringLiteral("DefaultConstraintNameTemplate"),
                  PropertyEditorKind::EditableCombo, DictionarySetting(m_entity, "DEFAULTCONNAMETEMPLATE"));
  general.Placeholder()->setText(none);
  m_attrGeneralPage->SetContent(m_attrGeneralEditor);

  // The sequences in ID order, after an empty entry that applies none.
  QStringList sequences{QString()};
  if (TKORDataDictionary* dictionary = GetDataDictionary(&m_entity)) {
    QList<TKORSequence*> list;
    dictionary->GetSequences(list);
    for (const TKORSequence* sequence : std::as_const(list)) sequences.append(sequence->GetName());
  }
  m_attrAdvancedEditor = new TPropertiesEditor;
  m_attrAdvancedEditor->setObjectName(QStringLiteral("AttributeAdvancedEditor"));
  // The choices are passed as one text separated by commas. The empty first entry gives a leading
  // comma: with the sequences S1 and S2 the text is ",S1,S2".
  m_attrAdvancedEditor->AddItem(1, 1, tr("Apply sequence on attribute"), QStringLiteral("AttributeSequence"),
                                PropertyEditorKind::DropDownList, sequences.join(u','));
  m_attrAdvancedEditor->AddItem(1, 2, tr("AutoNumberTrigger"), QStringLiteral("AutoNumberTrigger"),
                                PropertyEditorKind::DropDownList, yesNo);
  m_attrAdvancedEditor->Placeholder()->setText(none);
  m_attrAdvancedPage->SetContent(m_attrAdvancedEditor);
  for (TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor})
    editor->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject* object, const QString& property,
                                    const QString& value) { CheckChildValue(object, property, value); };

  // Room for the design's rows, or for every row of the editors in the font in use.
  int editorHeight = kEditorRowHeight * std::max(6, m_capabilityCount + 1);
  for (const TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor})
    editorHeight = std::max(editorHeight, editor->minimumSizeHint().height());
  // The strip, the tab bar, 20 pixels for frames and margins, and the editors. The height is
  // fixed, so the grid above takes whatever the window has left.
  m_attrProperties->setFixedHeight(kCaptionStripHeight + m_attrPages->tabBar()->sizeHint().height() + 20 +
                                   editorHeight);

  // The data types in name order, then one item per domain ("@" and its
  // name), also in name order: made once, each cell editor reads them.
  QStringList typeItems;
  // An empty list text would otherwise split into one blank entry.
  if (types) typeItems = types->GetSortedNamesText().split(u',', Qt::SkipEmptyParts);
  QStringList domains;
  if (TKORDataDictionary* dictionary = GetDataDictionary(&m_entity)) {
    QList<TKORDomain*> list;
    dictionary->GetDomains(list);
    for (const TKORDomain* domain : std::as_const(list)) domains.append(domain->GetName());
  }
  std::sort(domains.begin(), domains.end(), IsCaseless);
  for (const QString& domain : std::as_const(domains)) typeItems.append(QLatin1Char('@') + domain);

  TKORGrid& grid = *m_attributeGrid;
  // The grid works on the entity's own list, not on a copy. Changes are in the model at once,
  // which is why LoadEntity needs the snapshot.
  grid.SetBoundList(&m_entity.Attributes());
  grid.AddColumn(tr("Key"), QStringLiteral("Key"), QString(), GridEditorKind::Edit, 40);
  grid.AddColumn(tr("Attribute name"), QStringLiteral("ObjectName"), QString(), GridEditorKind::Edit, 140);
  grid.AddColumn(tr("Data type"), QStringLiteral("DataType"), typeItems.join(u','), GridEditorKind::DropDownList, 140);
  grid.AddColumn(tr("Length"), QStringLiteral("Length"), QString(), GridEditorKind::Edit, 40);
  grid.AddColumn(tr("Precision"), QStringLiteral("Precision"), QString(), GridEditorKind::Integer, 40);
  grid.AddColumn(tr("PK"), QStringLiteral("PrimaryKey"), QString(), GridEditorKind::CheckBox, 50);
  grid.AddColumn(tr("Not null"), QStringLiteral("NotNull"), QString(), GridEditorKind::CheckBox, 50);
  // Comes after the columns have been added, and uses the name under which Finish saves the
  // widths.
  LoadGridColumnWidths(grid, QStringLiteral("attributes"));
  grid.SetButtons(55);
  // The second delete button serves as the duplicate button: it gets its icon and hint here and
  // its action in AttributeButtonClick.
  grid.Button(GridButton::Delete2)->setIcon(GridGlyph(QStringLiteral("GRID_DUPLICATE")));
  grid.SetButtonHint(GridButton::Add, tr("Add attribute (CTRL-Insert)"));
  grid.SetButtonHint(GridButton::Delete, tr("Delete attribute (CTRL-Del)"));
  grid.SetButtonHint(GridButton::Up, tr("Move attribute upwards"));
  grid.SetButtonHint(GridButton::Down, tr("Move attribute downwards"));
  grid.SetButtonHint(GridButton::Delete2, tr("Duplicate attribute"));
  grid.UpdatePopupMenu();
  // A new data type brings other properties: the editors follow the value.
  grid.OnAfterChange = [this](TKORGrid*) { FocusChanged(m_attrPage, m_attributeGrid->FocusedObject()); };
  grid.OnButtonClick = [this](TKORGrid*, GridButton button) { AttributeButtonClick(button); };

}

// These two memos belong to the entity itself. They get no event filter, because their texts are
// written by ApplyChanges and dropped on Cancel.
void TFormEntity::CreateTextPages() {
  auto* description = new QWidget;
  description->setObjectName(QStringLiteral("tsDescription"));
  m_pages->addTab(description, tr("De&scription"));
  m_description = new QPlainTextEdit(description);
  m_description->setObjectName(QStringLiteral("memDescription"));
  (new QVBoxLayout(description))->addWidget(m_description);
  auto* toDo = new QWidget;
  toDo->setObjectName(QStringLiteral("tsToDo"));
  m_pages->addTab(toDo, tr("&To do"));
  m_toDo = new QPlainTextEdit(toDo);
  m_toDo->setObjectName(QStringLiteral("memToDo"));
  (new QVBoxLayout(toDo))->addWidget(m_toDo);
}

void TFormEntity::LoadEntity() {
  // The snapshot must be taken before the first edit. When the entity has one already, this form
  // does not own it, and Finish leaves the restoring to whoever took it.
  if (m_entity.ChildrenSnapshot().isEmpty()) {
    m_entity.SaveChildren();
    m_ownsSnapshot = true;
  }
  const TKORDatabaseSettings& settings = SettingsOf(m_entity);
  // Tabs are hidden and not removed, so the page indexes stay the same whatever the target
  // supports.
  m_attrPages->setTabVisible(m_attrPages->indexOf(m_attrAdvancedPage), settings.simulateautonumber != 0);
  m_pages->setTabVisible(Triggers, settings.enabletriggers);
  m_idxPages->setTabVisible(1, settings.enableindexoptions);
  m_tableOptions->setVisible(settings.enabletableoptions);
  m_pages->setTabVisible(TableScripts, settings.enablebeginendtablescripts);
  m_pages->setTabVisible(TableConstraints, settings.enabletableconstraints);
  m_pkName->setVisible(settings.enablepkconstraintnames);

  m_name->setText(m_entity.GetName());
  m_abbreviation->setText(m_entity.Abbreviation());
  ShowMemoText(m_description, m_entity.Description());
  ShowMemoText(m_toDo, m_entity.ToDo());
  // The dictionary's template is offered as the list entry. The text set next is the entity's own
  // and must come second, because adding the first item can select it.
  m_pkName->addItem(DictionarySetting(m_entity, "PKCONNAMETEMPLATE"));
  m_pkName->setEditText(m_entity.PKConstraint().NameTemplate());
  m_beginScript->SetCodeText(m_entity.BeginTableScript());
  m_endScript->SetCodeText(m_entity.EndTableScript());
  ShowMemoText(m_tableOptions, m_entity.TableOptions());
}

// Runs after LoadEntity has decided which tabs are visible; the inner tabs of a hidden trigger or
// constraint page are left out.
void TFormEntity::NumberAllPages() {
  NumberPages(m_pages);
  NumberPages(m_idxPages);
  if (m_pages->isTabVisible(Triggers)) NumberPages(m_trgPages);
  if (m_pages->isTabVisible(TableConstraints)) NumberPages(m_tcPages);
}

// ---- Showing and pages --------------------------------------------------------------------------

void TFormEntity::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // A window gets further show events, for example after being minimized. Doing the rest again
  // would move the user's focus and selection.
  if (m_shownOnce) return;
  m_shownOnce = true;
  m_showing = true;
  RunGuarded(this, [this] {
    // The page's main control gets the focus first, and m_showing keeps PageChanged from setting
    // it again. SelectRow may then still move it into a grid.
    FocusPageControl(m_pages->currentIndex());
    TKORNamedObject* focus = m_objectToFocus;
    TGridPage* page = nullptr;
    int index = -1;
    // Looks up which of the four lists holds the wanted child, since that decides both the page
    // and the grid to select it in.
    if (focus && focus != &m_entity) {
      if (m_entity.Attributes().Contains(focus)) {
        page = &m_attrPage;
        index = Attributes;
      } else if (m_entity.Indexes().Contains(focus)) {
        page = &m_idxPage;
        index = Indexes;
      } else if (m_entity.Triggers().Contains(focus)) {
        page = &m_trgPage;
        index = Triggers;
      } else if (m_entity.TableConstraints().Contains(focus)) {
        page = &m_tcPage;
        index = TableConstraints;
      }
    }
    if (page && m_pages->isTabVisible(index)) {
      // With the signal blocked, PageChanged runs exactly once through the call below, also when
      // the page was in front already and Qt would report no change.
      const QSignalBlocker blocker(m_pages);
      m_pages->setCurrentIndex(index);
      PageChanged(index);
      // PageChanged has filled the grid but selected no row, because m_objectToFocus is still set.
      SelectRow(*page, focus);
    } else if (!focus || focus == &m_entity) {
      PageChanged(m_pages->currentIndex());
    }
  });
  // Cleared only after the row was selected. From now on ShowGridPage selects the first row
  // whenever a page is opened.
  m_objectToFocus = nullptr;
  m_showing = false;
}

bool TFormEntity::eventFilter(QObject* watched, QEvent* event) {
  // Stores the text when a memo is left, without waiting for another row or page. The event itself
  // is passed on to the base class.
  if (event->type() == QEvent::FocusOut && qobject_cast<QPlainTextEdit*>(watched)) {
    RunGuarded(this, [this] { StoreChildTexts(); });
  }
  return TFormSimple::eventFilter(watched, event);
}

void TFormEntity::PageChanged(int index) {
  switch (index) {
    case Attributes:
      ShowGridPage(m_attrPage);
      break;
    case Indexes:
      ShowGridPage(m_idxPage);
      break;
    case Triggers:
      ShowGridPage(m_trgPage);
      break;
    case TableConstraints:
      ShowGridPage(m_tcPage);
      break;
    case TableScripts:
      ScriptTabChanged(0);
      break;
    default:
      break;
  }
  // While the dialog shows, the page's main control has the focus already.
  if (!m_showing) FocusPageControl(index);
}

void TFormEntity::FocusPageControl(int index) {
  switch (index) {
    case General: m_name->setFocus(); break;
    case Attributes: m_attributeGrid->setFocus(); break;
    case Indexes: m_indexGrid->setFocus(); break;
    case Triggers: m_triggerGrid->setFocus(); break;
    case TableConstraints: m_constraintGrid->setFocus(); break;
    case TableScripts: (m_scriptTabs->currentIndex() == 1 ? m_endScript : m_beginScript)->SetFocus(); break;
    case Description: m_description->setFocus(); break;
    case ToDo: m_toDo->setFocus(); break;
    default: break;
  }
}

// Refills a page each time it comes to the front, so changes made on another page show up. The
// texts are stored first, while the old child is still recorded as shown.
void TFormEntity::ShowGridPage(TGridPage& page) {
  StoreChildTexts();
  page.grid->RefreshRows();
  // The refresh took the focus from every row without a word.
  FocusChanged(page, nullptr);
  // While a child waits to be focused, showEvent selects its row; selecting the first row here
  // would show the wrong child in between.
  const bool child = m_objectToFocus && m_objectToFocus != &m_entity;
  if (!child && page.grid->RowCount() > 0) SelectRow(page, page.grid->RowObject(0));
  page.subPages->setCurrentIndex(0);
}

// The object may be null or absent from the grid. What is shown afterwards follows the row the
// grid really focused, not the object asked for.
void TFormEntity::SelectRow(TGridPage& page, TKORNamedObject* object) {
  page.grid->setFocus();
  page.grid->FocusObject(object, page.column);
  // Focusing the row that was focused already changes nothing the view reports.
  if (page.shown != page.grid->FocusedObject()) FocusChanged(page, page.grid->FocusedObject());
}

// The order matters: StoreChildTexts writes the memos to page.shown. If the new object were
// entered first, it would receive the texts of the old one.
void TFormEntity::FocusChanged(TGridPage& page, TKORNamedObject* object) {
  StoreChildTexts();
  page.shown = object;
  page.show(object);
}

// A row outside the grid clears the properties, so no child is shown that has no row.
void TFormEntity::SelectRowAt(TGridPage& page, int row) {
  if (row >= 0 && row < page.grid->RowCount())
    SelectRow(page, page.grid->RowObject(row));
  else
    FocusChanged(page, nullptr);
}

// The texts still belong to the child shown before, so they are stored before the grid is
// refreshed.
void TFormEntity::AddedRow(TGridPage& page, TKORNamedObject* object) {
  StoreChildTexts();
  page.grid->RefreshRows();
  // With nothing recorded as shown, SelectRow sees a difference and fills the properties for the
  // new object. The memos' old contents are not written to any child in the meantime.
  page.shown = nullptr;
  SelectRow(page, object);
}

// The erase step comes from the caller, since the kinds of children are deleted in different ways.
// Without a focused row nothing happens.
void TFormEntity::DeleteFocusedRow(TGridPage& page, const std::function<void(TKORNamedObject*)>& erase) {
  TKORNamedObject* object = page.grid->FocusedObject();
  if (!object) return;
  // Remembered before the deletion, as the object cannot be looked up afterwards. Deleting row 2
  // selects the object that then stands in row 2; if there is none, the properties are cleared.
  const int row = page.grid->FindRow(object);
  // Nothing may hold the object while it goes.
  page.grid->FocusObject(nullptr);
  FocusChanged(page, nullptr);
  erase(object);
  page.grid->RefreshRows();
  SelectRowAt(page, row);
}

// Null on pages without a grid, where the add and delete shortcuts then do nothing.
TFormEntity::TGridPage* TFormEntity::ActiveGridPage() {
  switch (m_pages->currentIndex()) {
    case Attributes: return &m_attrPage;
    case Indexes: return &m_idxPage;
    case Triggers: return &m_trgPage;
    case TableConstraints: return &m_tcPage;
    default: return nullptr;
  }
}

// The shortcut goes through the grid's button, so it runs the same code as a click.
void TFormEntity::AddOnActivePage() {
  if (TGridPage* page = ActiveGridPage()) page->grid->ButtonClick(GridButton::Add);
}

void TFormEntity::DeleteOnActivePage() {
  if (TGridPage* page = ActiveGridPage()) page->grid->ButtonClick(GridButton::Delete);
}

// ---- Attributes ---------------------------------------------------------------------------------

void TFormEntity::ShowAttribute(TKORNamedObject* object) {
  // A null object, or one that is not an attribute, gives null here. Everything below then clears
  // the editors and memos and brings up the placeholders.
  auto* attribute = dynamic_cast<TKORAttribute*>(object);
  for (TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor}) {
    editor->SetEditObject(attribute);
    editor->Layout();
  }
  ShowMemoText(m_attrDescription, attribute ? attribute->Description() : QString());
  ShowMemoText(m_attrToDo, attribute ? attribute->ToDo() : QString());
  // Runs over every sub-page, so a tab opened later shows the right state as well.
  for (int i = 0; i < m_attrPages->count(); ++i)
    if (auto* page = qobject_cast<TObjectSubPage*>(m_attrPages->widget(i))) page->ShowObject(attribute != nullptr);
  const QString package = attribute ? attribute->PackageName() : QString();
  if (package.isEmpty()) {
    m_package->hide();
  } else {
    // Both names are filled in by one arg call, so a "%2" inside a package name is not replaced by
    // the item name.
    m_package->setText(tr("Inherits from package \"%1.%2\"").arg(package, attribute->GetPackageItemName()));
    m_package->setFixedWidth(fontMetrics().horizontalAdvance(m_package->text()) + 20);
    m_package->show();
  }
}

void TFormEntity::AttributeButtonClick(GridButton button) {
  // Null when no row has the focus; duplicating and moving then do nothing.
  auto* focused = dynamic_cast<TKORAttribute*>(m_attributeGrid->FocusedObject());
  switch (button) {
    case GridButton::Add: {
      auto* attribute = m_entity.AddChild<TKORAttribute>();
      // A new column's constraints are named by the dictionary's templates.
      const auto setTemplate = [this](TKORConstraint& (TKORAttribute::*constraint)(), TKORAttribute* column,
                                      const char* setting) {
        // The member pointer picks which of the column's three constraints gets the template. An
        // empty setting leaves the name template the new column came with.
        const QString value = DictionarySetting(m_entity, setting);
        if (!value.isEmpty()) (column->*constraint)().SetNameTemplate(value);
      };
      setTemplate(&TKORAttribute::CheckConstraint, attribute, "CCONNAMETEMPLATE");
      setTemplate(&TKORAttribute::NotNullConstraint, attribute, "NOTNULLCONNAMETEMPLATE");
      setTemplate(&TKORAttribute::DefaultConstraint, attribute, "DEFAULTCONNAMETEMPLATE");
      // Called after the templates are set, so the editors show them from the start.
      AddedRow(m_attrPage, attribute);
      break;
    }
    case GridButton::Delete2:
      if (focused) AddedRow(m_attrPage, m_entity.CopyAttribute(*focused));
      break;
    case GridButton::Delete:
      // Deleting one column of a package deletes all of them, after a question.
      DeleteFocusedRow(m_attrPage, [](TKORNamedObject* object) { DeletePackageAttribute(object); });
      break;
    // The handler moves nothing itself; it only reports the change on the entity.
    case GridButton::Up:
    case GridButton::Down:
      // The symbols show the columns in their order.
      if (focused) m_entity.Changed();
      break;
    default:
      break;
  }
}

// ---- Checks and texts ---------------------------------------------------------------------------

void TFormEntity::CheckChildValue(TKORNamedObject* object, const QString& propertyName, const QString& value) {
  CheckValueUnlessCancelling(CancelButton(), object, propertyName, value);
}

// Goes over all four pages and writes the memos of each to the child that page shows. A page that
// shows nothing has null in shown, fails the cast and is skipped. It is called on each change of
// row, page or focus, so it has to do no harm when nothing was edited.
void TFormEntity::StoreChildTexts() {
  if (auto* attribute = dynamic_cast<TKORAttribute*>(m_attrPage.shown)) {
    StoreMemoText(m_attrDescription, [attribute](const QString& text) { attribute->SetDescription(text); });
    StoreMemoText(m_attrToDo, [attribute](const QString& text) { attribute->SetToDo(text); });
  }
  if (auto* index = dynamic_cast<TKORIndex*>(m_idxPage.shown)) {
    StoreMemoText(m_idxOptions, [index](const QString& text) { index->SetIndexOptions(text); });
    StoreMemoText(m_idxDescription, [index](const QString& text) { index->SetDescription(text); });
    StoreMemoText(m_idxToDo, [index](const QString& text) { index->SetToDo(text); });
  }
  if (auto* trigger = dynamic_cast<TKORTrigger*>(m_trgPage.shown)) {
    const QString code = m_triggerCode->GetCodeText();
    // Comparing with the text last loaded keeps a trigger that was merely looked at from being set
    // again. The remembered text is updated, so the next call does not store it twice.
    if (code != m_shownTriggerCode) {
      trigger->SetCode(code);
      m_shownTriggerCode = code;
    }
    StoreMemoText(m_trgDescription, [trigger](const QString& text) { trigger->SetDescription(text); });
    StoreMemoText(m_trgToDo, [trigger](const QString& text) { trigger->SetToDo(text); });
  }
  if (auto* constraint = dynamic_cast<TKORConstraint*>(m_tcPage.shown)) {
    StoreMemoText(m_tcDescription, [constraint](const QString& text) { constraint->SetDescription(text); });
    StoreMemoText(m_tcToDo, [constraint](const QString& text) { constraint->SetToDo(text); });
  }
}

bool TFormEntity::HasRefusedEdit() const {
  for (const TGridPage* page : {&m_attrPage, &m_idxPage, &m_trgPage, &m_tcPage})
    if (page->grid->HasRefusedEdit()) return true;
  for (const TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor, m_indexEditor, m_checkEditor})
    if (editor->HasRefusedEdit()) return true;
  return false;
}

// ---- OK and Cancel ------------------------------------------------------------------------------

void TFormEntity::accept() {
  // A refused value was reported when its editor lost the focus; it must not
  // be dropped by closing.
  if (HasRefusedEdit()) return;
  // The pending edit is stored as its editor loses the focus. That focus
  // change reaches the editor only while this window is the active one, so
  // what the properties editors still hold is written here.
  if (OkButton()->isVisible() && OkButton()->isEnabled()) OkButton()->setFocus(Qt::OtherFocusReason);
  // Asked again because moving the focus to OK may have ended an edit whose value was then
  // refused.
  if (HasRefusedEdit()) return;
  for (TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor, m_indexEditor, m_checkEditor})
    if (!editor->CommitPendingEdits()) return;
  // A grid that cannot end its edit keeps the dialog open, as an editor that cannot commit does
  // above.
  for (const TGridPage* page : {&m_attrPage, &m_idxPage, &m_trgPage, &m_tcPage})
    if (!page->grid->EndEdit()) return;
  // Must come before ApplyChanges, which checks the children and then discards the snapshot.
  StoreChildTexts();
  // When a check throws, neither Finish nor the base class runs. The dialog stays open with the
  // snapshot in place, so Cancel can still restore the children.
  ApplyChanges();
  Finish(true);
  TFormSimple::accept();
}

// Restores the children before the dialog closes. The flag keeps this from happening twice.
void TFormEntity::reject() {
  if (!m_finished) Finish(false);
  TFormSimple::reject();
}

// All checks come before the first write, so a refusal leaves the entity's own fields as they
// were. The children's edits are in the model already and are only checked here.
void TFormEntity::ApplyChanges() {
  const TKORDatabaseSettings& settings = SettingsOf(m_entity);
  const QString name = m_name->text();
  try {
    m_entity.CheckName(name, tr("Entity name"), m_entity.OwningList(), settings.maxtablenamelength, {});
  } catch (...) {
    // Brings the name into view before the error is passed on, since the user may have pressed OK
    // on another page.
    m_pages->setCurrentIndex(General);
    if (m_name->isEnabled()) m_name->setFocus();
    throw;
  }
  // Counts the columns whose data type is an autonumber type. One is allowed; the second one leads
  // to the refusal.
  int identities = 0;
  for (const TKORNamedObject* object : m_entity.Attributes())
    if (static_cast<const TKORAttribute*>(object)->GetDataType().AutoNumber()) ++identities;
  if (identities > 1) throw EKORError(tr("Entity has more than one identity attribute."));
  // Applies only to targets whose settings ask for the key on top. The order within the key does
  // not matter here, because SortPrimaryKey puts it right further down.
  if (settings.pkontop && !KeyColumnsOnTop(m_entity))
    throw EKORError(tr("Entity's primary key attributes not on top."));

  const QString trimmed = name.trimmed();
  // Renames only when the trimmed name differs, so blanks around an unchanged name cause no
  // rename.
  if (trimmed != m_entity.GetName()) m_entity.SetName(trimmed);
  m_entity.SetAbbreviation(m_abbreviation->text());
  StoreMemoText(m_description, [this](const QString& text) { m_entity.SetDescription(text); });
  StoreMemoText(m_toDo, [this](const QString& text) { m_entity.SetToDo(text); });
  // The control is hidden when the target has no names for key constraints; the stored template is
  // then left alone.
  if (settings.enablepkconstraintnames) m_entity.PKConstraint().SetNameTemplate(m_pkName->currentText());
  if (m_beginScript->GetCodeText() != m_entity.BeginTableScript())
    m_entity.SetBeginTableScript(m_beginScript->GetCodeText());
  if (m_endScript->GetCodeText() != m_entity.EndTableScript()) m_entity.SetEndTableScript(m_endScript->GetCodeText());
  StoreMemoText(m_tableOptions, [this](const QString& text) { m_entity.SetTableOptions(text); });
  // Sorts the key while changes to it are still tracked; the tracking ends on the next line.
  m_entity.SortPrimaryKey();
  m_entity.SetTrackPKChanges(false);
  // Comes last: without the snapshot there is nothing left to return to.
  m_entity.ClearChildrenSnapshot();
}

void TFormEntity::Finish(bool accepted) {
  // Set before the work starts, so that an exception further down does not make the destructor run
  // all this again.
  m_finished = true;
  // Nothing that shows a child may outlive it: the restore below frees them.
  for (TGridPage* page : {&m_attrPage, &m_idxPage, &m_trgPage, &m_tcPage}) {
    // From here on StoreChildTexts finds no child to write to, even if a memo loses the focus
    // while the form closes.
    page->shown = nullptr;
    page->grid->SetBoundList(static_cast<TKORNamedObjectsList*>(nullptr));
    page->grid->RefreshRows();
  }
  for (TPropertiesEditor* editor : {m_attrGeneralEditor, m_attrAdvancedEditor, m_indexEditor, m_checkEditor}) {
    editor->SetEditObject(nullptr);
    editor->Layout();
  }
  ReleaseSelectors();
  if (!accepted) {
    // Restores only a snapshot this form has taken itself. On OK this branch is skipped, because
    // ApplyChanges has already ended the tracking and dropped the snapshot.
    if (m_ownsSnapshot) m_entity.RestoreChildren();
    m_entity.SetTrackPKChanges(false);
  }
  // The column widths are a matter of display and are kept after Cancel too.
  SaveGridColumnWidths(*m_attributeGrid, QStringLiteral("attributes"));
  SaveGridColumnWidths(*m_indexGrid, QStringLiteral("indexes"));
  SaveGridColumnWidths(*m_triggerGrid, QStringLiteral("triggers"));
  SaveGridColumnWidths(*m_constraintGrid, QStringLiteral("tableconstraints"));
}

// ---- Entry ------------------------------------------------------------------------------------

bool EditEntity(TKORNamedObject* object, int page, QWidget* owner) {
  // Accepts the entity itself, one of its children or a constraint of one of its columns. The
  // first steps find the entity to edit and the object whose row is to be selected, which can
  // differ from the object passed in.
  if (!object) return false;
  TKOREntity* entity = dynamic_cast<TKOREntity*>(object);
  TKORNamedObject* focus = entity;
  if (!entity) {
    if ((entity = dynamic_cast<TKOREntity*>(object->Owner()))) {
      // The primary key has no row of its own: the entity is focused.
      const auto* constraint = dynamic_cast<const TKORConstraint*>(object);
      focus = constraint && constraint->Type() == ConstraintType::PrimaryKey ? entity : object;
    } else if (auto* attribute = dynamic_cast<TKORAttribute*>(object->Owner())) {
      // A column constraint: its column.
      entity = dynamic_cast<TKOREntity*>(attribute->GetEntity());
      // A check constraint of a column, for example, opens the column's entity with that column
      // selected.
      focus = attribute;
    }
  }
  // An object that belongs to no entity opens no dialog and counts as not accepted.
  if (!entity) return false;
  TFormEntity form(*entity, page, owner);
  // Must be set before exec, because showEvent reads it to choose the page and the row. A child on
  // a visible page takes precedence over the page number.
  form.SetObjectToFocus(focus);
  return form.exec() == QDialog::Accepted;
}
