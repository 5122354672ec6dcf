/*
 * Builds the program's main window and carries its commands to the active project. The constructor
 * makes the docks, menus, tool bars and status bar, the first show reads the settings, and a
 * queued step then checks the folders and may open a project. A command runs from a guarded menu
 * item into a method here, which works on the active project. The project answers through the
 * events set in HookProject, which refresh the object browser, the diagram view and the command
 * states. The process-wide options are shared throughout, and their busy flag keeps the window
 * from closing during long work. Menus must exist before the tool bars and the reopen list, since
 * both build on menu items.
 */
#include "main.h"

#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmAbout.h"
#include "frmDialog.h"
#include "frmImageExportOptions.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "frmObjectBrowser.h"
#include "frmPrintPreview.h"
#include "frmProgress.h"
#include "frmResizeBitmap.h"
#include "frmSelectTarget.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zCommandIcons.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zImageExport.h"
#include "zMenuUtils.h"
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zShellSettings.h"
#include "zStrings.h"
#include "zTargetDatabases.h"
#include "zToolWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// ToolBars() returns the bars in this order, and UpdateCommandStates pairs them by index with its
// own list of menu items. A bar added, removed or moved here needs the same change there, or check
// marks land on the wrong items.
const char* const kToolBarNames[] = {"ToolBarStandard", "ToolBarDrawingTools", "ToolBarEdit",
                                     "ToolBarView",     "ToolBarDatabase",     "ToolBarHelp"};

// The project file's name without quoting: a leading double or single quote
// quotes the text up to its partner, a doubled quote inside stands for one.
// Text that opens a quote and never closes it is taken as it stands.
QString DequotedParameter(const QString& text) {
  // Text that does not open with a quote comes back untouched, so an ordinary path passes through
  // even if it holds quotes further in.
  if (text.isEmpty() || (text.front() != u'"' && text.front() != u'\'')) return text;
  const QChar quote = text.front();
  QString result;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      result.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      // A doubled quote gives one character and the extra step skips its twin: 'it''s.qtr' in
      // single quotes becomes it's.qtr.
      result.append(quote);
      ++i;
    } else {
      // The partner quote ends the name and whatever follows is dropped: "a.qtr" x in double
      // quotes gives a.qtr.
      return result;
    }
  }
  return text;
}

}  // namespace

// The order of construction matters. The dock windows come before the menus, so their Closed
// handlers look their menu item up by name and test it for null. CreateMenus must precede
// CreateToolBars, which looks up menu items, and the reopen list, which is given m_reopenMenu.
TFormMain::TFormMain(QStringList parameters, QWidget* parent)
    : QMainWindow(parent), m_parameters(std::move(parameters)) {
  setObjectName(QStringLiteral("FormMain"));
  m_helpRouter = std::make_unique<THelpRouter>(ProgramSubFolder(QString::fromLatin1(KORFolder::Help)));
  SetGuardHandler(&TFormMain::ShowException);
  m_targets = std::make_unique<TTargetDatabases>();
  // Every diagram of a project draws its symbols on a canvas of its own.
  RegisterDiagramCanvas();
  m_projects = std::make_unique<TKORProjects>();
  // The stored settings are read later, in FirstShow, so DeferredStartup sets this folder again
  // once the real value is known and checked.
  m_projects->SetNewProjectFolder(Options().dataDirectory);

  SetStampItemNames();

  SetDockHost(this, QStringLiteral("ControlBar1"), Qt::TopDockWidgetArea);
  SetDockHost(this, QStringLiteral("pMessageList"), Qt::BottomDockWidgetArea);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  m_messageList = new TFormMessageList(this);
  addDockWidget(Qt::BottomDockWidgetArea, m_messageList);
  // A new message opens a hidden window. This goes through ShowMessagesWindow and leaves
  // Options().messagesWindow alone, so the user's own choice is not overwritten by a message that
  // happened to arrive.
  connect(m_messageList->Panel(), &TKORMessagesPanel::Added, this, Guarded(this, [this] {
            if (!m_messageList->isVisible()) ShowMessagesWindow(true);
          }));
  // The window is still on screen while it is being closed.
  connect(m_messageList, &TFormMessageList::Closed, this, Guarded(this, [this] {
            RememberMessagesHeight();
            if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(false);
          }));

  m_objectBrowser = new TFormObjectBrowser(*m_projects, this);
  addDockWidget(Qt::LeftDockWidgetArea, m_objectBrowser);
  connect(m_objectBrowser, &TFormObjectBrowser::Closed, this, Guarded(this, [this] {
            if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(false);
          }));

  CreateDiagramArea();
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();

  m_mru = new TKORMRU(m_reopenMenu, RegistryRootKey + QLatin1String("\\MRU"), this);
  connect(m_mru, &TKORMRU::Clicked, this, Guarded(this, [this](const QString& fileName) { OpenProject(fileName); }));

  // Set after the widgets are made, because ActiveProjectChanged touches the browser, the message
  // list, the status labels and m_mru. The two project arguments are ignored; the active project
  // is asked from m_projects instead.
  m_projects->SetOnActiveChanged([this](TKORProject*, TKORProject*) {
    RunGuarded(this, [this] { ActiveProjectChanged(); });
  });
  m_databaseType->clear();
  UpdateTitle();
  resize(1148, 836);
  // The wheel goes to the widget under the mouse first; the diagram must
  // scroll wherever over the window it is turned.
  qApp->installEventFilter(this);
}

// Takes the window apart in dependency order. The event filter goes first so that no event is
// routed through a half-destroyed window, and the active-project callback is emptied before Close
// so that closing does not rebuild the display. The canvas view is deleted before the projects
// whose canvas it shows.
TFormMain::~TFormMain() {
  qApp->removeEventFilter(this);
  m_progress.reset();
  m_projects->SetOnActiveChanged({});
  if (TKORProject* project = m_projects->GetActiveProject()) project->Close();
  delete m_canvasView.data();
  m_projects.reset();
  SetGuardHandler({});
}

void TFormMain::SetStampItemNames() {
  Options().stampFieldNames = {tr("Project Name"), tr("Created"),     tr("Modified"),    tr("Author"),
                               tr("Copyright"),    tr("Target DBMS"), tr("Diagram Name")};
}

// Stores the printable area of the default printer in the options. The three values are first
// reset together, so every early return leaves a consistent set of defaults rather than a mix with
// an earlier printer's values.
void TFormMain::ReadPrinterMetrics() {
  TKOROptions& options = Options();
  // Without a printer the page of the options' defaults is used.
  const TKOROptions defaults;
  options.printerPageWidth = defaults.printerPageWidth;
  options.printerPageHeight = defaults.printerPageHeight;
  options.printerOrientation = defaults.printerOrientation;
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return;
  QPrinter printer(info, QPrinter::HighResolution);
  // The area is measured in device pixels at the printer's own resolution: a printable width of 8
  // inches at 600 dots per inch is stored as 4800.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  if (page.isEmpty()) return;
  options.printerPageWidth = page.width();
  options.printerPageHeight = page.height();
  options.printerOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

// Handler given to SetGuardHandler in the constructor. The user sees the message alone; the widget
// and the third argument are not used.
void TFormMain::ShowException(QWidget*, const QString& message, const QString&) { ShowErrorMessage(message); }

// ---- Construction ---------------------------------------------------------------------

QAction* TFormMain::AddAction(QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)()) {
  // The object name is the key by which Action() finds the item later, so it must match the
  // strings used in the tool bar table and in UpdateCommandStates.
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  // A null handler leaves the item unconnected for callers that attach their own slot, as the
  // display levels do. Otherwise the command states are refreshed after the handler returns; a
  // handler that throws skips that refresh.
  if (handler) connect(action, &QAction::triggered, this, Guarded(this, [this, handler] {
                         (this->*handler)();
                         UpdateCommandStates();
                       }));
  return action;
}

// Submenu names are set on menuAction(), not on the QMenu, because Action() searches for QAction
// objects. That is how names such as mnuReopen or mnuHelp can be enabled later like plain items.
void TFormMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  m_fileMenu = bar->addMenu(tr("File"));
  m_fileMenu->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  AddAction(m_fileMenu, "mnuNewProject", tr("New project..."), &TFormMain::NewProjectAction);
  AddAction(m_fileMenu, "mnuOpenProject", tr("Open project..."), &TFormMain::OpenProjectAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
  // Left empty here. The constructor hands this menu to TKORMRU, so it has to exist before that
  // object is made.
  m_reopenMenu = m_fileMenu->addMenu(tr("Reopen"));
  m_reopenMenu->menuAction()->setObjectName(QStringLiteral("mnuReopen"));
  AddAction(m_fileMenu, "mnuCloseProject", tr("Close project"), &TFormMain::CloseProjectAction);
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuSaveProject", tr("Save project"), &TFormMain::SaveProjectAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AddAction(m_fileMenu, "mnuSaveProjectAs", tr("Save project as..."), &TFormMain::SaveProjectAsAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  AddAction(m_fileMenu, "mnuExportImage", tr("Export as image..."), &TFormMain::ExportImageAction);
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuPrint", tr("Print..."), &TFormMain::PrintAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  m_fileMenu->addSeparator();
  AddAction(m_fileMenu, "mnuExit", tr("Exit"), &TFormMain::ExitAction);

  QMenu* view = bar->addMenu(tr("View"));
  view->menuAction()->setObjectName(QStringLiteral("mnuView"));
  AddAction(view, "mnuObjectBrowser", tr("Object browser"), &TFormMain::ObjectBrowserAction)->setCheckable(true);
  AddAction(view, "mnuMessageList", tr("Messages window"), &TFormMain::MessageListAction)->setCheckable(true);
  QMenu* toolbars = view->addMenu(tr("Toolbars"));
  toolbars->menuAction()->setObjectName(QStringLiteral("mnuToolbars"));
  // The spelling of the item names is mixed (mnuToolBarEdit but mnuToolbarView). Lookup by object
  // name is case-sensitive and UpdateCommandStates repeats these strings, so a change of case has
  // to be made in both places.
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
    // The bar's name is captured instead of a pointer, since the tool bars are not created until
    // CreateToolBars runs after this method.
    const QString toolBarName = QLatin1String(item.toolBar);
    connect(action, &QAction::triggered, this, Guarded(this, [this, toolBarName] {
              if (auto* toolBar = findChild<QToolBar*>(toolBarName)) toolBar->setVisible(!toolBar->isVisible());
              // Qt flips a checkable item by itself on a click; this call then sets the check mark
              // from the bar's actual visibility, so the two cannot drift apart.
              UpdateCommandStates();
            }));
  }
  QMenu* restore = view->addMenu(tr("Restore"));
  restore->menuAction()->setObjectName(QStringLiteral("mnuRestore"));
  AddAction(restore, "mnuPlaceToolbarsonDefaultPositions", tr("Restore toolbars"), &TFormMain::RestoreToolbarsAction);
  AddAction(restore, "mnuRestoreMessagesWindow", tr("Restore messages window"),
            &TFormMain::RestoreMessagesWindowAction);

  QMenu* diagram = bar->addMenu(tr("Diagram"));
  diagram->menuAction()->setObjectName(QStringLiteral("Diagram1"));
  QMenu* displayLevel = diagram->addMenu(tr("Display level"));
  displayLevel->menuAction()->setObjectName(QStringLiteral("mnuDisplayLevel"));
  const char* const displayLevelItems[][2] = {{"mnudlAttributes", "Attributes"},
                                              {"mnudlKeys", "Keys"},
                                              {"mnudlPrimaryKeys", "Primary keys"},
                                              {"mnudlEntity", "Entity"}};
  for (const auto& item : displayLevelItems) {
    // The level is the item's position, taken before the item is appended: Attributes is 0, Keys
    // 1, Primary keys 2 and Entity 3. The same number is the index in the combo box and the value
    // given to the diagram.
    const int level = static_cast<int>(m_displayLevelItems.size());
    QAction* action = AddAction(displayLevel, item[0], tr(item[1]), nullptr);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, Guarded(this, [this, level] {
              SetDisplayLevel(level);
              UpdateCommandStates();
            }));
    m_displayLevelItems.append(action);
  }
  diagram->addSeparator();
  AddAction(diagram, "mnuZoomIn", tr("Zoom in"), &TFormMain::ZoomInAction)->setShortcut(QKeySequence(Qt::Key_F6));
  AddAction(diagram, "mnuZoomOut", tr("Zoom out"), &TFormMain::ZoomOutAction)->setShortcut(QKeySequence(Qt::Key_F7));

  QMenu* database = bar->addMenu(tr("Database"));
  database->menuAction()->setObjectName(QStringLiteral("mnuDatabase"));
  AddAction(database, "mnuCheckModel", tr("Check model..."), &TFormMain::CheckModelAction)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));

  QMenu* tools = bar->addMenu(tr("Tools"));
  tools->menuAction()->setObjectName(QStringLiteral("mnuTools"));
  QMenu* resources = tools->addMenu(tr("Resources"));
  resources->menuAction()->setObjectName(QStringLiteral("mnuResources"));
  m_manageDataTypes = resources->addMenu(tr("Manage data types"));
  m_manageDataTypes->menuAction()->setObjectName(QStringLiteral("mnuManageDataTypes"));
  // The data-type editor its items open is not part of this program yet; the
  // menu is kept up to date but not offered until it is.
  tools->menuAction()->setVisible(false);

  QMenu* help = bar->addMenu(tr("Help"));
  help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  AddAction(help, "mnuHelpIndex", tr("Help index..."), &TFormMain::HelpIndexAction);
  AddAction(help, "mnuAbout", tr("About"), &TFormMain::ShowAbout);

  // This popup is not part of the menu bar, so EnableCommands has to name it separately. Its items
  // are made anew by ShowDiagramsMenu.
  m_diagramsMenu = new QMenu(this);
  m_diagramsMenu->setObjectName(QStringLiteral("PopupDiagrams"));
}

// Creates the bars, then the buttons from a table in which each row names the bar and the menu
// item it stands for. Menu items are used without a null test, so every name in the last text
// column must have been given to an item in CreateMenus.
void TFormMain::CreateToolBars() {
  for (const char* name : kToolBarNames) {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QLatin1String(name));
    toolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, toolBar);
    // A bar can also be shown or hidden by means other than the View menu, so its check mark
    // follows the visibility signal rather than the menu click.
    connect(toolBar, &QToolBar::visibilityChanged, this, [this] { RunGuarded(this, [this] { UpdateCommandStates(); }); });
  }
  const struct {
    const char* toolBar;
    const char* name;
    const char* hint;
    const char* menuItem;
    bool separatorBefore = false;
  } buttons[] = {
      {"ToolBarStandard", "sbNewProject", "New Project", "mnuNewProject"},
      {"ToolBarStandard", "sbOpen", "Open Project", "mnuOpenProject"},
      {"ToolBarStandard", "sbSave", "Save Project", "mnuSaveProject"},
      {"ToolBarStandard", "sbPrint", "Print", "mnuPrint", true},
      {"ToolBarStandard", "sbExportAsImage", "Export Diagram as Image", "mnuExportImage"},
      {"ToolBarView", "sbZoomIn", "Zoom In", "mnuZoomIn"},
      {"ToolBarView", "sbZoomOut", "Zoom Out", "mnuZoomOut"},
      {"ToolBarDatabase", "sbCheckModel", "Check Model", "mnuCheckModel"},
      {"ToolBarHelp", "sbHelp", "Help", "mnuHelpIndex"},
  };
  // Qt's default context menu of a main window lists the tool bars by window title, so a bar
  // without one would appear there with no text.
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
  for (QAction* item : std::as_const(m_displayLevelItems)) m_displayLevel->addItem(item->text());
  // Connected after the box is filled, because adding the first item to an empty box moves the
  // current index from -1 to 0 and would otherwise run SetDisplayLevel during construction.
  connect(m_displayLevel, &QComboBox::currentIndexChanged, this, Guarded(this, [this](int index) {
            // An index of -1 means that nothing is selected, which is not a display level.
            if (index < 0) return;
            SetDisplayLevel(index);
            UpdateCommandStates();
          }));
  // Named like the combo box, so the command states find it like any tool button.
  findChild<QToolBar*>(QStringLiteral("ToolBarView"))
      ->addWidget(m_displayLevel)
      ->setObjectName(QStringLiteral("cbDisplayLevel"));

  for (const auto& button : buttons) {
    QAction* menuItem = Action(QLatin1String(button.menuItem));
    const QIcon icon = CommandIcon(QLatin1String(button.name));
    menuItem->setIcon(icon);
    auto* action = new QAction(icon, tr(button.hint), this);
    action->setObjectName(QLatin1String(button.name));
    // The button triggers its menu item instead of calling a handler of its own, so both take the
    // same guarded path and the command states are refreshed once.
    connect(action, &QAction::triggered, menuItem, &QAction::trigger);
    auto* toolBar = findChild<QToolBar*>(QLatin1String(button.toolBar));
    if (button.separatorBefore) toolBar->addSeparator();
    toolBar->addAction(action);
  }
}

void TFormMain::CreateStatusBar() {
  // A width of 0 sets no minimum. A stretching panel takes the spare room, which is how the empty
  // Panel2 pushes the progress text to the right edge. The name is what StatusPanel() searches
  // for.
  auto addPanel = [this](const char* name, int width, bool stretch) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) label->setMinimumWidth(width);
    statusBar()->addWidget(label, stretch ? 1 : 0);
    return label;
  };
  statusBar()->setObjectName(QStringLiteral("pStatus"));
  statusBar()->setSizeGripEnabled(false);
  m_zoomPercentage = addPanel("pZoomPercentage", 59, false);
  m_databaseType = addPanel("pDatabaseType", 206, false);
  addPanel("Panel2", 0, true);
  m_progressText = addPanel("pProgressBarText", 184, false);
}

void TFormMain::CreateDiagramArea() {
  m_container = new QWidget(this);
  m_container->setObjectName(QStringLiteral("pContainer"));
  auto* layout = new QVBoxLayout(m_container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* diagramBar = new QWidget(m_container);
  diagramBar->setObjectName(QStringLiteral("pDiagram"));
  auto* barLayout = new QHBoxLayout(diagramBar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  m_diagramButton = new QToolButton(diagramBar);
  m_diagramButton->setObjectName(QStringLiteral("bDiagram"));
  m_diagramButton->setAutoRaise(true);
  m_diagramButton->setArrowType(Qt::DownArrow);
  m_diagramButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(m_diagramButton, &QToolButton::clicked, this, Guarded(this, [this] { ShowDiagramsMenu(); }));
  barLayout->addWidget(m_diagramButton);
  barLayout->addStretch();
  layout->addWidget(diagramBar);
  // This stretch is item 1 of the layout, below the diagram bar at item 0. HostActiveDiagram takes
  // it out by that index and puts it back when the view goes, so nothing may be inserted before
  // it.
  layout->addStretch();
  setCentralWidget(m_container);
}

// ---- Lookups --------------------------------------------------------------------------

QList<QToolBar*> TFormMain::ToolBars() const {
  // A bar that is not found is left out instead of being returned as null. UpdateCommandStates
  // relies on the position of the entries, so its pairing holds as long as the names in
  // kToolBarNames all exist.
  QList<QToolBar*> result;
  for (const char* name : kToolBarNames)
    if (auto* toolBar = findChild<QToolBar*>(QLatin1String(name))) result.append(toolBar);
  return result;
}

// Searches the whole object tree under the window and gives null for an unknown name. Code that
// can run before the menus exist has to test the result.
QAction* TFormMain::Action(const QString& name) const { return findChild<QAction*>(name); }

QLabel* TFormMain::StatusPanel(const QString& name) const { return findChild<QLabel*>(name); }

// ---- Start-up and shut-down -----------------------------------------------------------

void TFormMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again whenever the window is hidden and shown. The flag is set before
  // FirstShow runs, so a show event that arrives meanwhile does not start it a second time.
  if (m_firstShowDone) return;
  m_firstShowDone = true;
  FirstShow();
}

// Does the part of the start-up that settles how the window looks: settings, fonts, colours and
// target menus. Whatever may ask questions or load a project is left to DeferredStartup.
void TFormMain::FirstShow() {
  RunGuarded(this, [this] { ReadSettings(*this); });
  // Reading the options started them afresh, process-wide values included.
  SetStampItemNames();
  ReadPrinterMetrics();
  QFont bold = statusBar()->font();
  bold.setBold(true);
  statusBar()->setFont(bold);
  // The labels inherit the status bar's font, so making the bar bold makes them bold too; the
  // weight is taken back on these three, while the bold copy is reused for the diagram button.
  for (QLabel* panel : {m_zoomPercentage, m_databaseType, m_progressText}) {
    QFont plain = panel->font();
    plain.setBold(false);
    panel->setFont(plain);
  }
  // The diagram bar: the active diagram's name in white on grey.
  QFont diagramFont = bold;
  diagramFont.setPointSize(10);
  m_diagramButton->setFont(diagramFont);
  QPalette diagramColors = m_diagramButton->parentWidget()->palette();
  diagramColors.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  diagramColors.setColor(QPalette::Button, QColor(0x80, 0x80, 0x80));
  diagramColors.setColor(QPalette::ButtonText, Qt::white);
  m_diagramButton->parentWidget()->setPalette(diagramColors);
  m_diagramButton->parentWidget()->setAutoFillBackground(true);
  // A target folder that cannot be refreshed must not stop the start-up.
  RunGuarded(this, [this] { RefreshTargetMenus(); });
  ShowMessagesWindow(false);
  // Queued, so that it runs from the event loop after this show event is finished. DeferredStartup
  // can open message boxes, load a project or close the window, which should not happen inside the
  // show itself.
  QMetaObject::invokeMethod(this, [this] { RunGuarded(this, [this] { DeferredStartup(); }); }, Qt::QueuedConnection);
}

void TFormMain::DeferredStartup() {
  // A destructor does this so that it happens on each way out: the early return, the normal end
  // and an exception. On the early return m_terminated is already true, so the file type is not
  // registered for a program that is ending.
  struct TDone {
    TFormMain& form;
    ~TDone() {
      form.m_startupDone = true;
      // Registering the project file type runs the desktop's database tools,
      // which on a first start take longer than opening and drawing the model:
      // it waits until the window has been drawn. Tests run with Qt's test
      // paths and must not register the program with the user's desktop.
      form.m_fileTypeDue = !form.m_terminated && !QStandardPaths::isTestModeEnabled();
    }
  } done{*this};
  if (!QFileInfo(ProgramSubFolder(QString::fromLatin1(KORFolder::Definitions))).isDir()) {
    ShowErrorMessage(tr("Unable to find the required subdirectories. This executable must be placed in Quintor's "
                        "application directory."));
    // Must be set before close(): closeEvent then accepts at once, without a question about saving
    // and without writing the settings.
    m_terminated = true;
    // Closing the only window ends the program's event loop.
    close();
    return;
  }
  // The default folders are the user's (the program's own are read-only); they
  // are made here so that a default never counts as missing.
  RunGuarded(this, [] { EnsureUserFolders(); });
  TKOROptions& options = Options();
  // Replaces a missing folder by its default through the reference. The message is shown before
  // the assignment, so it can still name both: the missing folder as %1 and the default as %2.
  auto checkFolder = [](QString& folder, const QString& defaultFolder, const QString& message) {
    if (QFileInfo(folder).isDir()) return;
    ShowInfoMessage(message.arg(folder, defaultFolder));
    folder = defaultFolder;
  };
  checkFolder(options.dataDirectory, TKOROptions::DefaultDataDirectory(),
              tr("Your data directory \"%1\" does not exist. The data directory will be set to the default data "
                 "dictionary \"%2\"."));
  checkFolder(options.packagesDirectory, TKOROptions::DefaultPackagesDirectory(),
              tr("Your packages directory \"%1\" does not exist. The packages directory will be set to the default "
                 "packages directory \"%2\"."));
  checkFolder(options.logFilesDirectory, TKOROptions::DefaultLogFilesDirectory(),
              tr("Your log files directory \"%1\" does not exist. The log files directory will be set to the default "
                 "log files directory \"%2\"."));
  m_projects->SetNewProjectFolder(options.dataDirectory);
  // Nothing is open yet, so this puts the window into its state without a project, which stays if
  // none of the cases below opens one.
  ActiveProjectChanged();

  // The three cases exclude one another in this order: first run, command line, automatic
  // reopening. On a first run the parameters are therefore not looked at, and when parameters are
  // given the reopening is skipped even if they open nothing.
  if (options.firstRun) {
    options.firstRun = false;
    options.dataDirectory = TKOROptions::DefaultDataDirectory();
    options.packagesDirectory = TKOROptions::DefaultPackagesDirectory();
    options.logFilesDirectory = TKOROptions::DefaultLogFilesDirectory();
    const QString samples = ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels));
    options.lastDirectory = samples;
    // The file name is appended directly to the folder, so this relies on ProgramSubFolder
    // returning a path that ends in a separator.
    const QString sample = samples + options.firstRunModel;
    if (!options.firstRunModel.isEmpty() && QFileInfo(sample).isFile()) OpenProject(sample);
  } else if (!m_parameters.isEmpty()) {
    OpenFromCommandLine();
  } else if (options.autoOpen) {
    if (QAction* first = m_mru->FirstItem()) m_mru->ClickItem(first);
  }
}

void TFormMain::OpenFromCommandLine() {
  // Exactly one parameter is accepted. A path with spaces must arrive as one argument; split into
  // two it opens nothing. A name that is not an existing file is passed over without a message.
  if (m_parameters.size() != 1) return;
  const QString fileName = DequotedParameter(m_parameters.front());
  if (QFileInfo(fileName).isFile()) OpenProject(fileName);
}

// Decides whether the window may close. It refuses while the options say busy, when the user
// cancels the save question, and when saving fails; otherwise the project is closed and the
// settings are written.
void TFormMain::closeEvent(QCloseEvent* event) {
  if (m_terminated) {
    event->accept();
    return;
  }
  bool mayClose = false;
  // mayClose becomes true solely through a completed CloseProject. If saving throws, the
  // assignment is not reached and the window stays open with the unsaved work.
  if (!Options().busy) RunGuarded(this, [&] { mayClose = CloseProject(); });
  if (!mayClose) {
    event->ignore();
    UpdateCommandStates();
    return;
  }
  // With no project the dock windows are hidden; what is written is what the
  // user chose for them.
  if (m_projects->Count() == 0) ShowMessagesWindow(Options().messagesWindow);
  // Guarded apart from the project's closing, so a store that cannot be written is reported but
  // does not keep the window open.
  RunGuarded(this, [this] { WriteSettings(*this); });
  event->accept();
}

void TFormMain::HelpIndexAction() { m_helpRouter->ShowIndex(); }

void TFormMain::ShowAbout() {
  TFormAbout about(ProductName, VersionText, this);
  about.exec();
}

// ---- Projects -------------------------------------------------------------------------

void TFormMain::OpenProjectAction() {
  QFileDialog dialog(this, tr("Open Project"), GetLastDirectory());
  dialog.setObjectName(QStringLiteral("OpenProjectDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Quintor file (*.qtr)"), tr("All files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("qtr"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().front();
  // Remembered before the file is opened, so the next dialog starts in this folder even if reading
  // the file fails.
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  OpenProject(fileName);
}

// Replaces the active project. An empty name means a new project, any other is read from disk. The
// old project is closed first, so from then on a cancelled target choice leaves no project open. A
// failed load is cleaned up here and thrown on for the caller's guard to report.
void TFormMain::OpenProject(const QString& fileName) {
  if (!CloseProject()) {
    ShowMessagesWindow(Options().messagesWindow);
    return;
  }
  if (fileName.isEmpty()) {
    if (!CreateNewProject()) return;
  } else {
    TKOROptions& options = Options();
    m_progressText->setText(tr("Opening project..."));
    // While this is set closeEvent refuses to close the window, and ActiveProjectChanged leaves
    // the progress text in place when the new project becomes active. Each way out of the load
    // must clear it.
    options.busy = true;
    TKORProject* project = m_projects->NewProject();
    // Hooked before reading so that messages and events raised during the load already reach the
    // window.
    HookProject(project);
    try {
      // Keeps OnLoaded from building the model tree, since ActiveProjectChanged builds it once
      // after the load. It is cleared on both paths, or later loads would leave the tree out of
      // date.
      m_opening = true;
      project->OpenProject(fileName);
      m_opening = false;
    } catch (...) {
      m_opening = false;
      // The half-read project is closed and busy is cleared before ActiveProjectChanged, so the
      // window settles on the state without a project and its "No active project" text is not
      // wiped afterwards.
      project->Close();
      m_progressText->clear();
      options.busy = false;
      ActiveProjectChanged();
      throw;
    }
    m_progressText->clear();
    options.busy = false;
    // Reading may have put a new model in place.
    HookProject(project);
    // Reached only when the load succeeded, so a file that could not be read is not added to the
    // reopen list here.
    m_mru->Add(fileName);
    ActiveProjectChanged();
  }
  ShowMessagesWindow(Options().messagesWindow);
}

// Asks for a target and creates a project with one main diagram. False means that no target was
// chosen, and nothing has been created by then. A failure while the project is being filled closes
// it again and is thrown on.
bool TFormMain::CreateNewProject() {
  TFormSelectTarget dialog(m_targets->GetNames(), Options().lastTargetDbms, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QString name = dialog.GetSelectedTarget();
  if (name.isEmpty()) return false;
  Options().lastTargetDbms = name;
  // The dialog works with display names, while the dictionary is given the target's ID, so the
  // name is translated here.
  const QString targetID = m_targets->FindByName(name).ID;
  TKORProject* project = m_projects->NewProject();
  HookProject(project);
  try {
    project->DataDictionary().SetTargetDBMS(targetID);
    project->Diagrams().NewMainDiagram();
  } catch (...) {
    project->Close();
    throw;
  }
  m_progressText->clear();
  ActiveProjectChanged();
  return true;
}

// Returns true when there is no project left to keep open, and false when the user backs out of
// the save question. Callers must stop whatever they planned on false. An exception from saving
// leaves the project open, because Close is not reached.
bool TFormMain::CloseProject() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return true;
  if (project->IsModified()) {
    switch (ConfirmYesNoCancel(tr("Save changes to project \"%1\" ?").arg(project->FileName()))) {
      case TKORModalResult::Yes:
        // Tested before SaveProject creates the file; afterwards a first save could not be told
        // from a later one, and the new file would miss its place in the reopen list.
        if (!QFileInfo::exists(project->FileName())) m_mru->Add(project->FileName());
        project->SaveProject();
        break;
      case TKORModalResult::No: break;
      // Cancel, or any answer other than Yes and No, keeps the project open.
      default: return false;
    }
  }
  // The panel's messages refer to objects of this dictionary, so they are dropped while it still
  // exists, before Close.
  m_messageList->Panel()->ForgetDictionary(&project->DataDictionary());
  project->Close();
  return true;
}

void TFormMain::SaveProject() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  // A project whose file is not on disk, either new or since deleted, goes through the dialog so
  // that the user confirms the name and place.
  if (!QFileInfo::exists(project->FileName())) {
    SaveProjectAs();
    return;
  }
  SaveWithStatus(*project);
}

void TFormMain::SaveWithStatus(TKORProject& project) {
  m_progressText->setText(tr("Saving Project..."));
  // Clears the label from a destructor, so "Saving Project..." does not stay on the status bar
  // when saving throws.
  struct TClear {
    QLabel* label;
    ~TClear() { label->clear(); }
  } clear{m_progressText};
  project.SaveProject();
}

void TFormMain::SaveProjectAs() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  QFileDialog dialog(this, tr("Save Project"));
  dialog.setObjectName(QStringLiteral("SaveProjectDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is the program's own, below.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({tr("Quintor file (*.qtr)"), tr("All files (*)")});
  // A name typed without a suffix gets this one: shop becomes shop.qtr. The overwrite question
  // below therefore asks about the file that will really be written.
  dialog.setDefaultSuffix(QStringLiteral("qtr"));
  dialog.selectFile(project->FileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().front();
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  if (!ConfirmOverwrite(fileName)) return;
  m_mru->Add(fileName);
  // SaveProject takes no name and writes to the project's own, so the new name has to be set
  // before saving.
  project->SetFileName(fileName);
  SaveWithStatus(*project);
  UpdateTitle();
}

// Connects a project's events to the window. The handlers are assigned, not added, so calling this
// again for the same project replaces them instead of doubling them; OpenProject and CheckModel
// rely on that. They capture this window, which is why its destructor closes the project before
// the widgets go.
void TFormMain::HookProject(TKORProject* project) {
  project->Events().OnFileNameChanged = [this](TKORProject&) { RunGuarded(this, [this] { UpdateTitle(); }); };
  project->Events().OnActiveDiagramChanged = [this](TKORDiagram*) {
    RunGuarded(this, [this] {
      HostActiveDiagram();
      UpdateCommandStates();
    });
  };
  project->Events().OnLoaded = [this](TKORProject&) {
    RunGuarded(this, [this] {
      if (!m_opening) m_objectBrowser->BuildModelTree();
      HostActiveDiagram();
    });
  };
  project->Events().OnObjectDeleted = [this](TKORNamedObject* object) {
    // The message list drops what it holds about the object before the browser is told, so no
    // entry is left pointing at something that is being deleted.
    m_messageList->Panel()->ForgetObject(object);
    RunGuarded(this, [&] { m_objectBrowser->ObjectDeleted(object); });
  };
  project->Events().OnObjectAdded = [this](TKORNamedObject* object) {
    RunGuarded(this, [&] { m_objectBrowser->ObjectAdded(object); });
  };
  project->Events().OnObjectRenamed = [this](TKORNamedObject* object) {
    RunGuarded(this, [&] { m_objectBrowser->ObjectRenamed(object); });
  };
  project->Events().OnDiagramAdded = [this](TKORDiagram* diagram) {
    RunGuarded(this, [&] { m_objectBrowser->DiagramAdded(diagram); });
  };
  project->Events().OnDiagramRenamed = [this](TKORDiagram* diagram) {
    RunGuarded(this, [&] {
      m_objectBrowser->DiagramRenamed(diagram);
      UpdateDiagramButton();
    });
  };
  project->Events().OnDiagramRemoved = [this](TKORDiagram* diagram) {
    RunGuarded(this, [&] { m_objectBrowser->DiagramRemoved(diagram); });
  };
  project->DataDictionary().SetOnMessage(
      [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
        ModelMessage(kind, object, text);
      });
}

// Brings the whole window in line with the active project, or with having none. It can be called
// repeatedly: it rebuilds the tree and the states from what is current and keeps no record of the
// previous project.
void TFormMain::ActiveProjectChanged() {
  m_objectBrowser->BuildModelTree();
  ShowObjectBrowser(Options().objectBrowser);
  if (!m_projects->GetActiveProject()) {
    m_messageList->Panel()->Clear();
    ShowMessagesWindow(false);
    m_progressText->setText(tr("No active project"));
  } else if (!Options().busy) {
    m_progressText->clear();
  }
  // Must come before UpdateCommandStates, which reads the zoom through ActiveCanvas and so from
  // the view hosted here. The states come last so that their check marks show the final visibility
  // of the docks.
  HostActiveDiagram();
  UpdateCommandStates();
}

void TFormMain::HostActiveDiagram() {
  // The view shows the canvas of the active project's active diagram; a load
  // that rebuilds the canvases hosts the new one (a view whose canvas is
  // freed shows nothing until then).
  TKORProject* project = m_projects->GetActiveProject();
  TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr;
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  TCVPanel* panel = canvas ? &canvas->Panel() : nullptr;
  // Several events lead here for one change, so a view that already shows the right panel is kept.
  // The test for a panel matters: when the view's canvas was freed and there is no new one, both
  // sides are null and the dead view must still be removed.
  if (m_canvasView && m_canvasView->Panel() == panel && panel) return;
  auto* layout = static_cast<QVBoxLayout*>(m_container->layout());
  // Deleting the view also takes it out of the layout, so the stretch is put back to restore the
  // two items that the code below expects: the bar and one item under it.
  if (m_canvasView) {
    delete m_canvasView.data();
    layout->addStretch();
  }
  if (!panel) return;
  m_canvasView = new TCVPanelView(panel, m_container);
  m_canvasView->setObjectName(QStringLiteral("DiagramView"));
  // In place of the stretch below the diagram bar.
  delete layout->takeAt(1);
  layout->addWidget(m_canvasView, 1);
}

void TFormMain::ShowDiagramsMenu() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  m_diagramsMenu->clear();
  TKORDiagrams& diagrams = project->Diagrams();
  for (int i = 0; i < diagrams.Count(); ++i) {
    const QString name = diagrams.GetItem(i)->Name();
    // Menus treat a single & as the mark of a shortcut letter, so it is doubled for display: R&D
    // is shown as R&D. The handler captures the unchanged name, which is what FindByName needs.
    QAction* item = m_diagramsMenu->addAction(QString(name).replace(u'&', QLatin1String("&&")));
    connect(item, &QAction::triggered, this, Guarded(this, [this, name] {
              if (TKORProject* active = m_projects->GetActiveProject())
                if (TKORDiagram* diagram = active->Diagrams().FindByName(name)) active->Diagrams().SetActiveDiagram(diagram);
              UpdateCommandStates();
            }));
  }
  // popup() returns at once and the choice arrives later. That is why the items hold a name and
  // look up project and diagram again when clicked, instead of keeping pointers that may be gone
  // by then.
  m_diagramsMenu->popup(m_diagramButton->mapToGlobal(QPoint(0, m_diagramButton->height())));
}

// ---- Diagram commands -----------------------------------------------------------------

TCVPanel* TFormMain::ActiveCanvas() const {
  // Gives the canvas that the diagram commands work on, or null without a project, without an
  // active diagram or without a hosted canvas. Commands test for null and then do nothing.
  TKORProject* project = m_projects->GetActiveProject();
  if (!project || !project->GetActiveDiagramControl()) return nullptr;
  // The view's canvas: none once the canvas is freed, as a load rebuilds them.
  return m_canvasView ? m_canvasView->Panel() : nullptr;
}

// Asks for the options, the file and, for formats other than EMF, the size, and only then writes.
// Each dialog can be cancelled without a file being written. An empty diagram or an empty
// selection is reported by an exception, which the menu item's guard turns into a message.
void TFormMain::ExportDiagramAsImage() {
  TCVPanel* canvas = ActiveCanvas();
  if (!canvas) return;
  if (canvas->Controls().isEmpty()) throw EKORError(tr("Cannot export as image because the diagram window is empty."));
  TFormImageExportOptions choice(this);
  if (choice.exec() != QDialog::Accepted) return;
  if (choice.SelectedOnly() && canvas->Selection().GetControlCount() == 0) throw EKORError(tr("No objects selected."));
  const QString fileName = AskSaveFileName(GetLastDirectory(),
                                           tr("Windows meta file (*.emf)|*.emf|Bitmap (*.bmp)|*.bmp|Jpeg image "
                                              "(*.jpg)|*.jpg|GIF image (*.gif)|*.gif|PNG image (*.png)|*.png"),
                                           QStringLiteral("emf"));
  // The diagram repaints where the dialog was before the drawing is taken.
  QCoreApplication::processEvents();
  if (fileName.isEmpty()) return;
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  // The format follows from the file name, not from the filter picked in the dialog.
  const TImageFormat format = ImageFormatOf(fileName);
  const TDiagramMetafile metafile = PaintToMetafile(*canvas, choice.Shadows(), choice.SelectedOnly(),
                                                    choice.WhiteBackground(), format != TImageFormat::Emf);
  // An EMF keeps the size of the drawing. For the other formats these values are the starting
  // point that AskImageSize may change.
  int width = metafile.width;
  int height = metafile.height;
  if (format != TImageFormat::Emf) {
    if (!AskImageSize(metafile, false, width, height, this)) return;
    QCoreApplication::processEvents();
  }
  SaveMetafileAsImage(metafile, fileName, width, height);
  ShowInfoMessage(tr("Image saved to file \"%1\".").arg(fileName));
}

void TFormMain::PrintDiagram() {
  if (TCVPanel* canvas = ActiveCanvas()) ShowPrintPreview(*canvas, this);
}

// The step is in the unit of Zoom(), which the status bar shows as a percentage: at 100 a step of
// 10 asks for 110 and a step of -10 for 90.
void TFormMain::ZoomBy(int step) {
  if (TCVPanel* canvas = ActiveCanvas()) canvas->SetZoom(canvas->Zoom() + step);
}

// The level is stored in the diagram and also passed to the entity controls already on its canvas,
// so the change is visible at once. Controls of other kinds have no display level and are skipped
// by the cast.
void TFormMain::SetDisplayLevel(int level) {
  TKORProject* project = m_projects->GetActiveProject();
  TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr;
  if (!diagram) return;
  diagram->SetDisplayLevel(level);
  if (TCVPanel* canvas = ActiveCanvas())
    for (TCVControl* control : canvas->Controls())
      if (auto* entity = dynamic_cast<TCVEntityControl*>(control)) entity->SetDisplayLevel(level);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // The diagram is drawn by a paint of its own, after the window's first.
  if (m_fileTypeDue && event->type() == QEvent::Paint && watched->isWidgetType() &&
      (m_canvasView ? watched == m_canvasView->viewport() : static_cast<QWidget*>(watched)->window() == this)) {
    // Cleared before the timer is started, so the many paint events that follow do not queue the
    // registration again.
    m_fileTypeDue = false;
    // A zero timer runs after the current paint has been handled, so the registration does not
    // hold the paint up. With the window as context the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [] {
      // Registration is a convenience: a failure is swallowed so that it neither disturbs the
      // session nor escapes into the event loop.
      try {
        RegisterFileType(QStringLiteral(".qtr"), QStringLiteral("Quintor Project File"));
      } catch (...) {
      }
    });
  }
  // The filter sits on the application and sees events of other windows too. Comparing window()
  // leaves dialogs, popups and floating docks, which are windows of their own, with their normal
  // wheel handling.
  if (event->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
    return FormMouseWheel(static_cast<QWheelEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

// Scrolls the diagram and returns true when the event is used up. False hands it to the widget
// under the mouse, which happens without a canvas or while the keyboard focus is inside the
// message list.
bool TFormMain::FormMouseWheel(QWheelEvent* event) {
  TCVPanel* canvas = ActiveCanvas();
  if (!canvas) return false;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && m_messageList->isAncestorOf(focus)) return false;
  event->accept();
  const int delta = event->angleDelta().y();
  TCVPanelHost* host = canvas->Host();
  // A purely horizontal turn has a vertical delta of 0. It is still used up, so it does not reach
  // the widget under the mouse.
  if (delta == 0 || !host) return true;
  // One event moves one step, whatever the size of its delta. With the system set to 3 lines the
  // step is 3 * 12 = 36; turning away from the user gives a positive delta, so a position of 100
  // becomes 64.
  const int step = QApplication::wheelScrollLines() * 12 * (delta < 0 ? -1 : 1);
  const QPoint position = host->ScrollPosition();
  host->SetScrollPosition(position.x(), position.y() - step);
  // The scroll position is changed on the host, so the canvas has to be told to take over the new
  // offset.
  canvas->UpdateScrollOffset();
  return true;
}

// ---- Model check and messages ---------------------------------------------------------

bool TFormMain::CheckModel(bool showResult, bool clearMessages) {
  // With no project there is nothing to find fault with, so the check counts as passed.
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return true;
  TFormModelCheck check(this);
  if (clearMessages) m_messageList->Panel()->Clear();
  check.SetMessageCallback([this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    ModelMessage(kind, object, text);
  });
  struct TRehook {
    TFormMain& form;
    TKORProject* project;
    // The check empties the dictionary's message event when it ends; the
    // model's own messages come here again.
    ~TRehook() { form.HookProject(project); }
  } rehook{*this, project};
  return check.Run(showResult, project->DataDictionary(), project->FileName());
}

// Shared end point for messages from the dictionary's event and from a running model check. A
// message added to the panel also opens a hidden message window through the connection made in the
// constructor.
void TFormMain::ModelMessage(MessageKind kind, TKORNamedObject* object, const QString& text) {
  m_messageList->ModelMessage(kind, object, text);
}

void TFormMain::MessageListAction() {
  // The user's choice is stored in this command and not in ShowMessagesWindow, because that method
  // is also used for passing changes, such as hiding the window while no project is open.
  const bool visible = !m_messageList->isVisible();
  ShowMessagesWindow(visible);
  Options().messagesWindow = visible;
}

void TFormMain::ObjectBrowserAction() {
  const bool visible = !m_objectBrowser->isVisible();
  ShowObjectBrowser(visible);
  Options().objectBrowser = visible;
}

void TFormMain::ShowObjectBrowser(bool visible) {
  if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(visible);
  // The browser appears only while a project is open. Options().objectBrowser is left unchanged,
  // so ActiveProjectChanged can bring the window back with the next project.
  m_objectBrowser->setVisible(visible && m_projects->GetActiveProject());
}

void TFormMain::RememberMessagesHeight() {
  // A hidden or floating window has no docked height worth keeping, so the last good value stays
  // in the options.
  if (m_messageList->isVisible() && !m_messageList->isFloating() && m_messageList->height() > 0)
    Options().messageListHeight = m_messageList->height();
}

void TFormMain::ShowMessagesWindow(bool visible) {
  TKOROptions& options = Options();
  if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(visible);
  // A store of an older release may hold less; the dock must stay usable.
  options.messageListHeight = std::max(options.messageListHeight, 70);
  // Has to run before the window is hidden, since the height is taken only from a visible window.
  if (!visible) RememberMessagesHeight();
  m_messageList->setVisible(visible);
  // The height is applied after the dock has been shown and so has its place in the layout again.
  // A floating window is outside that layout and keeps its own size.
  if (visible && !m_messageList->isFloating())
    resizeDocks({m_messageList}, {options.messageListHeight}, Qt::Vertical);
  if (m_canvasView) m_canvasView->viewport()->update();
}

void TFormMain::RestoreToolbarsAction() { RestoreToolbars(*this); }

void TFormMain::RestoreMessagesWindowAction() { RestoreMessagesWindow(*this); }

// ---- Command states -------------------------------------------------------------------

void TFormMain::EnableCommands(bool enabled) {
  for (QToolBar* toolBar : ToolBars())
    for (QAction* action : toolBar->actions()) action->setEnabled(enabled);
  // Held in a std::function so that the lambda can call itself for submenus. A submenu's own item
  // is switched along with its contents, so opening it again later needs both enabled.
  std::function<void(QMenu*)> enableItems = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      action->setEnabled(enabled);
      if (action->menu()) enableItems(action->menu());
    }
  };
  // The titles in the menu bar are left alone and just their contents are switched, so a menu can
  // still be opened when its commands are disabled.
  for (QAction* top : menuBar()->actions())
    if (top->menu()) enableItems(top->menu());
  enableItems(m_messageList->PopupMenu());
  enableItems(m_diagramsMenu);
}

// Derives the state of the commands and status labels afresh from the project, docks and bars, so
// it can be called after any change. Without a project everything is disabled first and the
// exceptions are enabled afterwards; the reverse order would lose them.
void TFormMain::UpdateCommandStates() {
  if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(m_messageList->isVisible());
  if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(m_objectBrowser->isVisible());
  // Same order as kToolBarNames, because the loop below matches the two by index.
  const char* const toolbarItems[] = {"mnuToolBarStandard", "mnuToolBarDrawingTools", "mnuToolBarEdit",
                                      "mnuToolbarView",     "mnuToolbarDatabase",     "mnuToolBarHelp"};
  const QList<QToolBar*> toolBars = ToolBars();
  for (int i = 0; i < toolBars.size(); ++i)
    if (QAction* item = Action(QLatin1String(toolbarItems[i]))) item->setChecked(toolBars[i]->isVisible());

  TKORProject* project = m_projects->GetActiveProject();
  if (project) {
    EnableCommands(true);
    m_databaseType->setText(project->DataDictionary().DatabaseSettings().dbmsname);
  } else {
    EnableCommands(false);
    // Without a project only what opens one, the program's own settings and
    // help stay usable.
    for (const char* name : {"mnuNewProject", "mnuOpenProject", "mnuReopen", "mnuExit", "sbNewProject", "sbOpen"})
      if (QAction* action = Action(QLatin1String(name))) action->setEnabled(true);
    // Works downwards from an item through its submenus, undoing what EnableCommands did to the
    // contents as well as to the item itself.
    std::function<void(QAction*)> enableAll = [&](QAction* action) {
      action->setEnabled(true);
      if (action->menu())
        for (QAction* sub : action->menu()->actions()) enableAll(sub);
    };
    for (const char* name : {"mnuToolbars", "mnuRestore", "mnuResources"})
      if (QAction* action = Action(QLatin1String(name))) enableAll(action);
    if (QAction* help = Action(QStringLiteral("mnuHelp")))
      for (QAction* sub : help->menu()->actions()) enableAll(sub);
    // The files in the reopen menu were disabled together with the rest of the File menu, and
    // enabling mnuReopen alone does not reach them.
    m_mru->EnableItems();
    m_databaseType->clear();
    m_zoomPercentage->clear();
  }
  if (TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr) {
    const int level = diagram->DisplayLevel();
    // The items are not in an action group, so the one matching the level is checked and the
    // others are unchecked by hand.
    for (int i = 0; i < m_displayLevelItems.size(); ++i) m_displayLevelItems[i]->setChecked(i == level);
    // Without the blocker, setting the index would emit currentIndexChanged, whose handler sets
    // the display level and calls this method again.
    const QSignalBlocker block(m_displayLevel);
    // A level outside the list selects nothing: with four entries, 0 to 3 are selected as they are
    // and 4 becomes -1.
    m_displayLevel->setCurrentIndex(level >= 0 && level < m_displayLevel->count() ? level : -1);
  }
  if (TCVPanel* canvas = ActiveCanvas()) m_zoomPercentage->setText(QString::number(canvas->Zoom()) + u'%');
  UpdateTitle();
  UpdateDiagramButton();
}

// The window caption takes the project's file name as stored, while m_applicationTitle takes the
// part after the last slash: models/shop.qtr gives shop.qtr there, followed by the product name.
// An empty m_projects is treated like having no project.
void TFormMain::UpdateTitle() {
  TKORProject* project = m_projects ? m_projects->GetActiveProject() : nullptr;
  QString caption = ProductName + QLatin1String(" v") + VersionText + QLatin1String(" - ");
  if (project) caption += project->FileName();
  caption += QLatin1String(" -");
  setWindowTitle(caption);
  m_applicationTitle = project ? QFileInfo(project->FileName()).fileName() + QLatin1String(" - ") + ProductName
                               : QString(ProductName);
}

void TFormMain::UpdateDiagramButton() {
  TKORProject* project = m_projects->GetActiveProject();
  TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr;
  m_diagramButton->setText(diagram ? QString(diagram->Name()).replace(u'&', QLatin1String("&&"))
                                   : tr("No active diagram"));
}

// ---- Progress -------------------------------------------------------------------------

void TFormMain::ShowProgress(const QString& caption, const QString& text) {
  // From here until HideProgress the window refuses to close, so the two calls must be paired,
  // also when the work between them fails. The progress window is made on first use and reused
  // afterwards.
  Options().busy = true;
  if (!m_progress) m_progress = std::make_unique<TFormProgress>(this);
  m_progress->setWindowTitle(caption);
  m_progress->SetText(text);
  m_progress->show();
  // Lets the progress window be drawn before the work starts. User input is held back so that a
  // click cannot start another command in the meantime.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::SetProgressText(const QString& text) {
  if (!m_progress) return;
  m_progress->SetText(text);
  // Painted at once, because an ordinary update would wait for the event loop, which does not run
  // while the work is going on.
  m_progress->repaint();
}

void TFormMain::HideProgress() {
  if (m_progress) m_progress->hide();
  Options().busy = false;
}

// ---- Targets --------------------------------------------------------------------------

void TFormMain::RefreshTargetMenus() {
  // Reads the targets again, rebuilds their menu from scratch and then fills in missing data-type
  // files. A failure in the last step is thrown after the menu is complete, and FirstShow guards
  // the call so that start-up goes on.
  m_targets->Refresh();
  m_manageDataTypes->clear();
  QStringList names = m_targets->GetNames();
  // Sorted without regard to case, so that alpha comes before Beta. This is a copy of the names;
  // the order inside m_targets, which the loop below walks by index, is not affected.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : names) {
    QAction* item = m_manageDataTypes->addAction(QString(name).replace(u'&', QLatin1String("&&")));
    // The name is captured and the ID looked up at the click, so the item uses the target as it is
    // known at that time.
    connect(item, &QAction::triggered, this, Guarded(this, [this, name] {
              Q_EMIT ManageDataTypesRequested(m_targets->FindByName(name).ID);
            }));
  }
  // A target without a data-type file gets an empty one, so its data types can
  // be edited. Only the ".typ" is made, under the definition's own file name:
  // an empty ".def" would be listed as one more target at the next refresh.
  for (int i = 0; i < m_targets->Count(); ++i) {
    const QString typeFile = m_targets->GetByIndex(i).ID + QLatin1String(".typ");
    // Opening a file for writing empties it, so a target whose file is found must be skipped
    // before that point.
    if (!FindTargetFile(typeFile).isEmpty()) continue;
    QFile file(TargetFileForWriting(typeFile));
    // Opening is enough to create the empty file; the QFile closes it when it goes out of scope. A
    // failure ends the loop, and the remaining targets get their turn at the next refresh.
    if (!file.open(QIODevice::WriteOnly))
      throw EKORFileError(tr("Unable to create the file \"%1\".").arg(file.fileName()), file.errorString());
  }
}
