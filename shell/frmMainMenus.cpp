// The main window's menus, tool bars and actions: what each item is called,
// where it stands and which handler it runs.

#include "frmMain.h"

#include "zActiveProject.h"
#include "zCommandIcons.h"
#include "zDiagramCommands.h"
#include "zGuarded.h"
#include "zProject.h"
#include "zProjects.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Builds the main window's menu bar, its tool bars and the display level combo box, and ties each
// item to the code it runs. Object names hold the parts together: tool bars, menu items and
// buttons are found by name, so a renamed item must be renamed in the tables here too. CreateMenus
// has to run before CreateToolBars, which looks up menu items by name and copies the display level
// captions. A button with a menu counterpart only triggers that menu item, so a click on either
// follows one path: the guarded handler, then UpdateCommandStates.
const char* const kToolBarNames[] = {"ToolBarStandard", "ToolBarDrawingTools", "ToolBarEdit",
                                     "ToolBarView",     "ToolBarDatabase",     "ToolBarHelp"};

}  // namespace

// Adds one named item to the menu, which owns the returned action. With a null handler nothing is
// connected, and the caller must attach its own slot; AddChoiceMenu and the name template items do
// so because their slots need an extra value that a plain member handler cannot take.
QAction* TFormMain::AddAction(QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  if (handler) connect(action, &QAction::triggered, this, Guarded(this, [this, handler] {
                         (this->*handler)();
                         // Runs after the handler returns, so the items reflect what the command
                         // changed. An exception leaving the handler skips this refresh.
                         UpdateCommandStates();
                       }));
  return action;
}

// Builds a submenu whose items stand for the numbers 0, 1, 2 and so on, by position, and hands the
// chosen number to the callback. The actions come back in the same order, so a list index equals
// the value it stands for.
QList<QAction*> TFormMain::AddChoiceMenu(QMenu* menu, const char* name, const QString& caption,
                                         std::initializer_list<std::pair<const char*, const char*>> items,
                                         std::function<void(TKORDiagram* diagram, int index)> choose) {
  QMenu* sub = menu->addMenu(caption);
  sub->menuAction()->setObjectName(QLatin1String(name));
  QList<QAction*> actions;
  for (const auto& [itemName, itemCaption] : items) {
    // Read before the action is appended, so the list size is the new item's own position: the
    // first item gets 0, the second 1.
    const int index = static_cast<int>(actions.size());
    QAction* action = AddAction(sub, itemName, tr(itemCaption), nullptr);
    // A click flips only the clicked item's check mark; no QActionGroup is set up here to clear
    // its neighbours.
    action->setCheckable(true);
    // The callback and the index are captured by value because the connection outlives this call
    // and its parameters.
    connect(action, &QAction::triggered, this, Guarded(this, [this, choose, index] {
              // The diagram is looked up at the click, not when the menu is built, so the choice
              // goes to whichever diagram is active then. Without an active project the callback
              // receives a null diagram and has to cope with it.
              choose(m_projects->GetActiveProject() ? m_projects->GetActiveProject()->GetActiveDiagramControl() : nullptr,
                     index);
              UpdateCommandStates();
            }));
    actions.append(action);
  }
  return actions;
}

// Creates the whole menu bar from left to right, plus the separate diagrams popup. Reopen, both
// Import menus, Format, Manage data types and the popup get no entries here; their pointers are
// kept in members so that they can be filled afterwards.
void TFormMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  m_fileMenu = bar->addMenu(tr("File"));
  // The name goes on the menu's action rather than on the QMenu, so a menu can be looked up as a
  // QAction in the same way as a plain item.
  m_fileMenu->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  AddAction(m_fileMenu, "mnuNewProject", tr("New project..."), &TFormMain::NewProjectAction);
  // AddAction returns the new action, which lets shortcuts and check marks be chained on without a
  // local variable.
  AddAction(m_fileMenu, "mnuOpenProject", tr("Open project..."), &TFormMain::OpenProjectAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
  m_reopenMenu = m_fileMenu->addMenu(tr("Reopen"));
  m_reopenMenu->menuAction()->setObjectName(QStringLiteral("mnuReopen"));
  AddAction(m_fileMenu, "mnuCloseProject", tr("Close project"), &TFormMain::CloseProjectAction);
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuSaveProject", tr("Save project"), &TFormMain::SaveProjectAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AddAction(m_fileMenu, "mnuSaveProjectAs", tr("Save project as..."), &TFormMain::SaveProjectAsAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  AddAction(m_fileMenu, "mnuVersions", tr("Versions..."), &TFormMain::VersionsAction);
  AddAction(m_fileMenu, "mnuExportImage", tr("Export as image..."), &TFormMain::ExportImageAction);
  AddAction(m_fileMenu, "mnuProjectOptions", tr("Project options..."), &TFormMain::ProjectOptionsAction);
  AddAction(m_fileMenu, "mnuDisplayPreferences", tr("Display preferences..."), &TFormMain::DisplayPreferencesAction);
  AddAction(m_fileMenu, "mnuSwitchTargetDatabase", tr("Switch target DBMS..."), &TFormMain::SwitchTargetAction);
  // The first of two Import menus; the Database menu appends the second. Keeping both in one list
  // lets the same entries be put into each.
  m_importMenus.append(m_fileMenu->addMenu(tr("Import")));
  // last() is the menu appended just above, so the naming must follow the append directly.
  m_importMenus.last()->menuAction()->setObjectName(QStringLiteral("mnuImportDatabase"));
  QMenu* reports = m_fileMenu->addMenu(tr("Reports"));
  reports->menuAction()->setObjectName(QStringLiteral("mnuReport"));
  AddAction(reports, "mnuHTMLReport", tr("HTML report..."), &TFormMain::HtmlReportAction);
  AddAction(reports, "mnuRTFReport", tr("MS Word report..."), &TFormMain::RtfReportAction);
  AddAction(reports, "mnuPDFReport", tr("PDF report..."), &TFormMain::PdfReportAction);
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuPrint", tr("Print..."), &TFormMain::PrintAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  AddAction(m_fileMenu, "mnuPrinterSettings", tr("Printer setup"), &TFormMain::PrinterSetupAction);
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuExit", tr("Exit"), &TFormMain::ExitAction);

  m_editMenu = bar->addMenu(tr("Edit"));
  m_editMenu->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
  AddAction(m_editMenu, "mnuCopy", tr("Copy"), &TFormMain::CopyAction)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  AddAction(m_editMenu, "mnuPaste", tr("Paste"), &TFormMain::PasteAction)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  // Qt's default shortcut context is the whole window, so a bare Delete key reaches this action
  // unless the focused widget, such as a text editor, claims the key first.
  AddAction(m_editMenu, "mnuDelete", tr("Delete"), &TFormMain::DeleteAction)->setShortcut(QKeySequence(Qt::Key_Delete));
  AddAction(m_editMenu, "mnuSelectAll", tr("Select all"), &TFormMain::SelectAllAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  AddAction(m_editMenu, "mnuDuplicate", tr("Duplicate"), &TFormMain::DuplicateAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  AddAction(m_editMenu, "mnuAlign", tr("Align"), &TFormMain::AlignAction);
  AddAction(m_editMenu, "mnuAligntoGrid", tr("Align to grid"), &TFormMain::AlignToGridAction);
  m_editMenu->addSeparator();
  AddAction(m_editMenu, "mnuSearch", tr("Search"), &TFormMain::SearchAction)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

  QMenu* view = bar->addMenu(tr("View"));
  view->menuAction()->setObjectName(QStringLiteral("mnuView"));
  AddAction(view, "mnuObjectProperties", tr("Object properties..."), &TFormMain::ObjectPropertiesAction)
      ->setShortcut(QKeySequence(Qt::Key_F11));
  // Qt flips the mark of a checkable item before it emits triggered, so the handler already runs
  // with the new check state.
  AddAction(view, "mnuObjectBrowser", tr("Object browser"), &TFormMain::ObjectBrowserAction)->setCheckable(true);
  AddAction(view, "mnuMessageList", tr("Messages window"), &TFormMain::MessageListAction)->setCheckable(true);
  AddAction(view, "mnuToDoList", tr("To Do list..."), &TFormMain::ToDoListAction);
  QMenu* toolbars = view->addMenu(tr("Toolbars"));
  toolbars->menuAction()->setObjectName(QStringLiteral("mnuToolbars"));
  // Pairs each menu item with the object name of the tool bar it shows or hides. The spelling must
  // be kept exactly, since object names are case sensitive and the View and Database items are
  // written with a small b in Toolbar.
  const struct {
    const char* item;
    const char* toolBar;
    const char* caption;
  } toolbarItems[] = {{"mnuToolBarStandard", "ToolBarStandard", "Standard"},
                      {"mnuToolBarDrawingTools", "ToolBarDrawingTools", "Drawing tools"},
                      {"mnuToolBarEdit", "ToolBarEdit", "Edit"},
                      {"mnuToolbarView", "ToolBarView", "View"},
                      {"mnuToolbarDatabase", "ToolBarDatabase", "Database"},
                      {"mnuToolBarHelp", "ToolBarHelp", "Help"}};
  for (const auto& item : toolbarItems) {
    QAction* action = toolbars->addAction(tr(item.caption));
    action->setObjectName(QLatin1String(item.item));
    action->setCheckable(true);
    // Copied into a QString for the lambda. The name is stored instead of a pointer because the
    // tool bars do not exist until CreateToolBars has run.
    const QString toolBarName = QLatin1String(item.toolBar);
    connect(action, &QAction::triggered, this, Guarded(this, [this, toolBarName] {
              // Works from the bar's real visibility and not from the item's check mark, so a mark
              // that is out of step cannot turn the command round. A bar that is not found is left
              // alone.
              if (auto* toolBar = findChild<QToolBar*>(toolBarName)) toolBar->setVisible(!toolBar->isVisible());
              UpdateCommandStates();
            }));
  }
  QMenu* restore = view->addMenu(tr("Restore"));
  restore->menuAction()->setObjectName(QStringLiteral("mnuRestore"));
  AddAction(restore, "mnuRestoreObjectBrowser", tr("Restore object browser"), &TFormMain::RestoreObjectBrowserAction);
  AddAction(restore, "mnuPlaceToolbarsonDefaultPositions", tr("Restore toolbars"), &TFormMain::RestoreToolbarsAction);
  AddAction(restore, "mnuRestoreMessagesWindow", tr("Restore messages window"),
            &TFormMain::RestoreMessagesWindowAction);

  QMenu* diagram = bar->addMenu(tr("Diagram"));
  diagram->menuAction()->setObjectName(QStringLiteral("Diagram1"));
  // The position is the notation value: Relational passes 0 and IDEF1X passes 1. Reordering the
  // items would change what they select.
  m_notationItems = AddChoiceMenu(diagram, "mnuNotation", tr("Notation"),
                                  {{"mnuNotationDefault", "Relational"}, {"mnuNotationIDEF1X", "IDEF1X"}},
                                  [](TKORDiagram* shown, int notation) { ::SetNotation(shown, notation); });
  // Attributes passes level 0, Keys 1, Primary keys 2 and Entity 3. The combo box in
  // CreateToolBars is filled from this list and passes its own index as the level, so a reordering
  // here changes both controls.
  m_displayLevelItems = AddChoiceMenu(
      diagram, "mnuDisplayLevel", tr("Display level"),
      {{"mnudlAttributes", "Attributes"}, {"mnudlKeys", "Keys"}, {"mnudlPrimaryKeys", "Primary keys"}, {"mnudlEntity", "Entity"}},
      [](TKORDiagram* shown, int level) { ::SetDisplayLevel(shown, level); });
  // The values run from 0 for names only to 4 for physical data type or domain, again by position.
  m_visibleAttributeItems = AddChoiceMenu(diagram, "mnuDataTypeDisplayLevel", tr("Data type display level"),
                                          {{"mnuNamesOnly", "Names only"},
                                           {"mnuNameswithDatatype", "Names with data type"},
                                           {"mnuNameswithDatatypeorDomain", "Names with data type or domain"},
                                           {"mnuNameswithPhysicalDatatype", "Names with physical data type"},
                                           {"mnuNameswithPhysicalDatatypeorDomain", "Names with physical data type or domain"}},
                                          [](TKORDiagram* shown, int info) { ::SetVisibleAttributes(shown, info); });
  // None passes 0, the parent and child phrase 1 and the relationship name 2.
  m_captionStyleItems = AddChoiceMenu(diagram, "mnuCaptionStyle", tr("Relationship caption style"),
                                      {{"mnuCaptionStyleNone", "None"},
                                       {"mnuCaptionStyleBothEnds", "Parent and child phrase"},
                                       {"mnuCaptionStyleCenter", "Relationship name"}},
                                      [](TKORDiagram* shown, int style) { ::SetCaptionStyle(shown, style); });
  QMenu* indicators = diagram->addMenu(tr("Indicators"));
  indicators->menuAction()->setObjectName(QStringLiteral("mnuIndicators"));
  // The three indicators are switched independently of one another, so they are plain checkable
  // items with their own handlers and not a choice menu.
  AddAction(indicators, "mnuShowPrimaryKeyIndicator", tr("Show primary key indicator"),
            &TFormMain::PrimaryKeyIndicatorAction)->setCheckable(true);
  AddAction(indicators, "mnuShowForeignKeyIndicator", tr("Show foreign key indicator"),
            &TFormMain::ForeignKeyIndicatorAction)->setCheckable(true);
  AddAction(indicators, "mnuShowNotNullIndicator", tr("Show not null indicator"), &TFormMain::NotNullIndicatorAction)
      ->setCheckable(true);
  AddAction(diagram, "mnuDiagramColor", tr("Background color..."), &TFormMain::DiagramColorAction);
  diagram->addSeparator();
  AddAction(diagram, "mnuZoomIn", tr("Zoom in"), &TFormMain::ZoomInAction)->setShortcut(QKeySequence(Qt::Key_F6));
  AddAction(diagram, "mnuZoomOut", tr("Zoom out"), &TFormMain::ZoomOutAction)->setShortcut(QKeySequence(Qt::Key_F7));
  diagram->addSeparator();
  AddAction(diagram, "mnuDiagram", tr("Diagram properties..."), &TFormMain::DiagramPropertiesAction);
  AddAction(diagram, "mnuAddRemoveObjects", tr("Add/remove objects..."), &TFormMain::AddRemoveObjectsAction);
  diagram->addSeparator();
  AddAction(diagram, "mnuNewDiagram", tr("New subdiagram..."), &TFormMain::NewSubDiagramAction);
  AddAction(diagram, "mnuNewDiagramFromSelection", tr("New diagram from selection"),
            &TFormMain::NewDiagramFromSelectionAction);
  AddAction(diagram, "mnuDiagrams", tr("List of diagrams..."), &TFormMain::DiagramsAction);
  AddAction(diagram, "mnuDeleteDiagram", tr("Delete subdiagram..."), &TFormMain::DeleteDiagramAction);

  QMenu* dictionary = bar->addMenu(tr("Dictionary"));
  dictionary->menuAction()->setObjectName(QStringLiteral("mnuDictionary"));
  AddAction(dictionary, "mnuNewEntity", tr("New entity..."), &TFormMain::NewEntityAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  AddAction(dictionary, "mnuDeleteentity", tr("Delete entity..."), &TFormMain::DeleteEntityAction);
  // This action and the relationships one are kept in locals because the aboutToShow slot below
  // changes their visibility.
  QAction* entities = AddAction(dictionary, "mnuEntities", tr("Entities..."), &TFormMain::EntitiesAction);
  AddAction(dictionary, "mnuInsertEntitiesfromExistingProject", tr("Insert entities from existing project..."),
            &TFormMain::InsertEntitiesFromProjectAction);
  dictionary->addSeparator();
  AddAction(dictionary, "mnuNewRelationship", tr("New relationship..."), &TFormMain::NewRelationshipAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  AddAction(dictionary, "mnuDeleterelationship", tr("Delete relationship..."), &TFormMain::DeleteRelationshipAction);
  QAction* relationships =
      AddAction(dictionary, "mnuRelationships", tr("Relationships..."), &TFormMain::RelationshipsAction);
  dictionary->addSeparator();
  AddAction(dictionary, "mnuDomains", tr("Domains..."), &TFormMain::DomainsAction);
  AddAction(dictionary, "mnuInsertDomainsfromExistingProject", tr("Insert domains from existing project..."),
            &TFormMain::InsertDomainsFromProjectAction);
  AddAction(dictionary, "mnuViewSequences", tr("Sequences..."), &TFormMain::SequencesAction);
  AddAction(dictionary, "mnuViewProcedures", tr("Procedures..."), &TFormMain::ProceduresAction);
  AddAction(dictionary, "mnuViewViews", tr("Views..."), &TFormMain::ViewsAction);
  dictionary->addSeparator();
  AddAction(dictionary, "mnuUpdateIndexes", tr("Update indexes on keys..."), &TFormMain::UpdateIndexesAction);
  AddAction(dictionary, "mnuAttributePackages", tr("Attributes packages..."), &TFormMain::AttributePackagesAction);
  // The lists of a kind are offered once the kind's dialog is there.
  connect(dictionary, &QMenu::aboutToShow, this, [entities, relationships] {
    // Asked at every opening of the menu, so a changed answer shows without rebuilding anything.
    // The lambda holds copies of the two pointers, which stay valid because the menu that sends
    // the signal also owns the actions.
    entities->setVisible(HasObjectDialog(KORObjectType::Entity));
    relationships->setVisible(HasObjectDialog(KORObjectType::Relationship));
  });

  QMenu* format = bar->addMenu(tr("Format"));
  format->menuAction()->setObjectName(QStringLiteral("mnuFormat"));
  m_formatMenu = format;

  QMenu* database = bar->addMenu(tr("Database"));
  database->menuAction()->setObjectName(QStringLiteral("mnuDatabase"));
  AddAction(database, "mnuCheckModel", tr("Check model..."), &TFormMain::CheckModelAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  AddAction(database, "mnuGenerateDatabase", tr("Generate database..."), &TFormMain::GenerateDatabaseAction)
      ->setShortcut(QKeySequence(Qt::Key_F9));
  AddAction(database, "mnuRegenerateoldversion", tr("(Re)Generate old version..."),
            &TFormMain::RegenerateOldVersionAction);
  AddAction(database, "mnuModifyDatabase", tr("Alter database..."), &TFormMain::AlterDatabaseAction);
  AddAction(database, "mnuViewLastGenerated", tr("View last generated files..."),
            &TFormMain::ViewLastGeneratedAction);
  database->addSeparator();
  // The second Import menu, appended after the one in the File menu, so it has index 1 in the
  // list.
  m_importMenus.append(database->addMenu(tr("Import")));
  m_importMenus.last()->menuAction()->setObjectName(QStringLiteral("mnuDatabaseImport"));

  QMenu* tools = bar->addMenu(tr("Tools"));
  tools->menuAction()->setObjectName(QStringLiteral("mnuTools"));
  AddAction(tools, "mnuOptions", tr("Options..."), &TFormMain::OptionsAction);
  // The doubled ampersand shows as a single one; a lone & would mark a keyboard mnemonic and
  // vanish from the caption.
  AddAction(tools, "mnuFindAndReplaceDataType", tr("Search && replace data types..."),
            &TFormMain::ReplaceDataTypesAction);
  QMenu* resources = tools->addMenu(tr("Resources"));
  resources->menuAction()->setObjectName(QStringLiteral("mnuResources"));
  m_manageDataTypes = resources->addMenu(tr("Manage data types"));
  m_manageDataTypes->menuAction()->setObjectName(QStringLiteral("mnuManageDataTypes"));
  AddAction(resources, "mnuCreateNewDatabaseDefinitionFile", tr("Create new database definition file..."),
            &TFormMain::CreateNewTargetAction);
  AddAction(tools, "mnuSortAttributes", tr("Sort attributes..."), &TFormMain::SortAttributesAction);
  AddAction(tools, "mnuAutoLayOut", tr("Auto lay out"), &TFormMain::AutoLayoutAction);
  QMenu* naming = tools->addMenu(tr("Naming tools"));
  naming->menuAction()->setObjectName(QStringLiteral("mnuNamingTool"));
  AddAction(naming, "mnuSearchreplacenames", tr("Search && replace names..."), &TFormMain::NamingToolAction);
  QMenu* templates = tools->addMenu(tr("Apply name templates"));
  templates->menuAction()->setObjectName(QStringLiteral("mnuApplynametemplates"));
  // Each row joins an item to the key that its click passes to ApplyNameTemplateOf. QT_TR_NOOP
  // marks the captions for Qt's translation extraction, which cannot see them in the later tr call
  // because that receives a variable.
  const struct {
    const char* name;
    const char* caption;
    const char* key;
  } templateItems[] = {
      {"mnuApplyNameTemplatePrimarykey", QT_TR_NOOP("Primary key"), "PKCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateForeignkey", QT_TR_NOOP("Foreign key"), "FKCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateNotnullconstraints", QT_TR_NOOP("Not null constraints"), "NOTNULLCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateDefaultconstraints", QT_TR_NOOP("Default constraints"), "DEFAULTCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateUniqueconstraints", QT_TR_NOOP("Unique constraints"), "TUCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateChecktableconstraints", QT_TR_NOOP("Check table constraints"), "TCCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateCheckcolumnconstraints", QT_TR_NOOP("Check column constraints"), "CCONNAMETEMPLATE"},
      {"mnuApplyNameTemplateRelationshipnames", QT_TR_NOOP("Relationship names"), "RELNAMETEMPLATE"},
  };
  for (const auto& item : templateItems) {
    // The null handler leaves the action unconnected, since one slot below serves all the rows and
    // needs the row's key.
    QAction* action = AddAction(templates, item.name, tr(item.caption), nullptr);
    // Captured by value: the table and the loop variable are gone by the time an item is clicked.
    const QString key = QLatin1String(item.key);
    connect(action, &QAction::triggered, this, Guarded(this, [this, key] {
              m_activeProject->ApplyNameTemplateOf(key);
              UpdateCommandStates();
            }));
  }

  QMenu* help = bar->addMenu(tr("Help"));
  help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  AddAction(help, "mnuHelpIndex", tr("Help index..."), &TFormMain::HelpIndexAction);
  AddAction(help, "mnuAbout", tr("About"), &TFormMain::ShowAbout);

  // This popup belongs to the window and hangs on no menu of the bar, so the name is set on the
  // QMenu itself and not on its menu action.
  m_diagramsMenu = new QMenu(this);
  m_diagramsMenu->setObjectName(QStringLiteral("PopupDiagrams"));
}

// Creates the bars first, then the combo box, then the buttons, because the later steps find the
// bars by name. It relies on CreateMenus having filled m_displayLevelItems and created the items
// that the buttons trigger.
void TFormMain::CreateToolBars() {
  for (const char* name : kToolBarNames) {
    auto* toolBar = new QToolBar(this);
    // The name serves the findChild lookups here and in the Toolbars menu, and QMainWindow also
    // uses it to recognise a bar when it saves and restores its layout.
    toolBar->setObjectName(QLatin1String(name));
    toolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, toolBar);
    // Visibility can also change without the Toolbars menu, for instance through the main window's
    // own context menu, so the command states are refreshed from the signal as well.
    connect(toolBar, &QToolBar::visibilityChanged, this, [this] { RunGuarded(this, [this] { UpdateCommandStates(); }); });
  }
  // The rows give the buttons from left to right within each bar. Each menuItem must be the name
  // of an item made by CreateMenus. ToolBarDrawingTools has no row, so it gets no buttons from
  // this table.
  const struct {
    const char* toolBar;
    const char* name;
    const char* hint;
    const char* menuItem;
    // Rows that leave this out get false; sbPrint, sbAlign and sbSearch set it to start a new
    // group.
    bool separatorBefore = false;
  } buttons[] = {
      {"ToolBarStandard", "sbNewProject", "New Project", "mnuNewProject"},
      {"ToolBarStandard", "sbOpen", "Open Project", "mnuOpenProject"},
      {"ToolBarStandard", "sbSave", "Save Project", "mnuSaveProject"},
      {"ToolBarStandard", "sbPrint", "Print", "mnuPrint", true},
      {"ToolBarStandard", "sbExportAsImage", "Export Diagram as Image", "mnuExportImage"},
      {"ToolBarEdit", "sbCopy", "Copy", "mnuCopy"},
      {"ToolBarEdit", "sbPaste", "Paste", "mnuPaste"},
      {"ToolBarEdit", "sbDelete", "Delete", "mnuDelete"},
      {"ToolBarEdit", "sbAlign", "Align", "mnuAlign", true},
      {"ToolBarEdit", "sbSearch", "Search", "mnuSearch", true},
      {"ToolBarView", "sbZoomIn", "Zoom In", "mnuZoomIn"},
      {"ToolBarView", "sbZoomOut", "Zoom Out", "mnuZoomOut"},
      {"ToolBarDatabase", "sbGenerateDatabase", "Generate Database", "mnuGenerateDatabase"},
      {"ToolBarDatabase", "sbCheckModel", "Check Model", "mnuCheckModel"},
      {"ToolBarHelp", "sbHelp", "Help", "mnuHelpIndex"},
  };
  // The lookups are used without a null check, which holds because the loop above has just created
  // all six names. The titles are what Qt lists in the main window's context menu for showing and
  // hiding bars.
  findChild<QToolBar*>(QStringLiteral("ToolBarStandard"))->setWindowTitle(tr("Standard"));
  findChild<QToolBar*>(QStringLiteral("ToolBarDrawingTools"))->setWindowTitle(tr("Drawing Tools"));
  findChild<QToolBar*>(QStringLiteral("ToolBarEdit"))->setWindowTitle(tr("Edit"));
  findChild<QToolBar*>(QStringLiteral("ToolBarView"))->setWindowTitle(tr("View"));
  findChild<QToolBar*>(QStringLiteral("ToolBarDatabase"))->setWindowTitle(tr("Database"));
  findChild<QToolBar*>(QStringLiteral("ToolBarHelp"))->setWindowTitle(tr("Help"));

  // The display level's items are the captions of the menu's items, in their order.
  m_displayLevel = new QComboBox(this);
  m_displayLevel->setObjectName(QStringLiteral("cbDisplayLevel"));
  m_displayLevel->setToolTip(tr("Display Level"));
  m_displayLevel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Filled before the signal is connected: adding the first item to an empty combo box moves its
  // index from -1 to 0, which would otherwise set a display level while the window is still being
  // built.
  for (QAction* item : std::as_const(m_displayLevelItems)) m_displayLevel->addItem(item->text());
  connect(m_displayLevel, &QComboBox::currentIndexChanged, this, Guarded(this, [this](int index) {
            // Qt reports -1 when no item is current, for instance after the box is cleared; that
            // is no display level.
            if (index < 0) return;
            // The signal also comes when code changes the current index, not only when the user
            // picks an item, so this runs in both cases.
            SetDisplayLevel(index);
            UpdateCommandStates();
          }));
  // Named like the combo box, so the command states find it like any tool button.
  findChild<QToolBar*>(QStringLiteral("ToolBarView"))
      ->addWidget(m_displayLevel)
      ->setObjectName(QStringLiteral("cbDisplayLevel"));

  // The View bar already holds the combo box at this point, so its two zoom buttons land to the
  // right of it.
  for (const auto& button : buttons) {
    // The result is used at once, so a misspelt menuItem in the table would fail here, at
    // start-up, and not at the first click.
    QAction* menuItem = Action(QLatin1String(button.menuItem));
    const QIcon icon = CommandIcon(QLatin1String(button.name));
    // The menu item and the button share one icon, chosen by the button's name.
    menuItem->setIcon(icon);
    // A separate action, not the menu's own, so the button can carry its own name and hint.
    auto* action = new QAction(icon, tr(button.hint), this);
    action->setObjectName(QLatin1String(button.name));
    // The click is passed to the menu item, so the handler and the state refresh are wired up only
    // once, in CreateMenus.
    connect(action, &QAction::triggered, menuItem, &QAction::trigger);
    auto* toolBar = findChild<QToolBar*>(QLatin1String(button.toolBar));
    // Must come before addAction, as both append at the end of the bar: sbPrint thus stands after
    // a line that parts it from sbSave.
    if (button.separatorBefore) toolBar->addSeparator();
    toolBar->addAction(action);
  }
}

// Returns the bars in the order of kToolBarNames, wherever the user has moved them. Names without
// a bar are skipped, so the list is empty before CreateToolBars has run and holds no null
// pointers.
QList<QToolBar*> TFormMain::ToolBars() const {
  QList<QToolBar*> result;
  for (const char* name : kToolBarNames)
    if (auto* toolBar = findChild<QToolBar*>(QLatin1String(name))) result.append(toolBar);
  return result;
}
