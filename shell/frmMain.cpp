/*
 * Builds the program's main window and passes the user's commands on to the projects, diagrams and
 * dialogs that carry them out. Start-up has three steps: the constructor wires the parts together,
 * the first show reads the settings, and a queued step checks the folders and may open a project.
 * From then on a change of project goes through m_activeProject, UpdateCommandStates brings menus
 * and bars in line, and HostActiveDiagram puts the active diagram's canvas on view. Other code
 * reaches the window through the callbacks of the application host. Options() holds the state they
 * share, such as folders, dock sizes and the busy flag.
 */
#include "frmMain.h"

#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmAbout.h"
#include "frmAlign.h"
#include "frmAttributePackage.h"
#include "frmCopyAttributes.h"
#include "frmCreateNewTarget.h"
#include "frmDataTypes.h"
#include "frmDiagramProperties.h"
#include "frmGeneratedFiles.h"
#include "frmDialog.h"
#include "frmDisplayPreferences.h"
#include "frmGrid.h"
#include "frmImageExportOptions.h"
#include "frmInsertFromFile.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "frmObjectBrowser.h"
#include "frmOptions.h"
#include "frmPackages.h"
#include "frmPrintPreview.h"
#include "frmProgress.h"
#include "frmVersions2.h"
#include "frmProjectProperties.h"
#include "frmReplaceDatatype.h"
#include "frmResizeBitmap.h"
#include "frmToDoList.h"
#include "zActiveProject.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagramCommands.h"
#include "zDiagramInteraction.h"
#include "zDiagrams.h"
#include "zFileDialogs.h"
#include "zGenerateDatabase.h"
#include "zImportDatabase.h"
#include "zCommandIcons.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zImageExport.h"
#include "zMenuUtils.h"
#include "zMessagesPanel.h"
#include "zObjectDialogKinds.h"
#include "zObjectDialogs.h"
#include "zOptions.h"
#include "zProgressScope.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrinter.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zRelationship.h"
#include "zReportCommand.h"
#include "zShellSettings.h"
#include "zStrings.h"
#include "zTargetDatabases.h"
#include "zToolWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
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

// The project file's name without quoting: a leading double or single quote
// quotes the text up to its partner, a doubled quote inside stands for one.
// Text that opens a quote and never closes it is taken as it stands.
QString DequotedParameter(const QString& text) {
  // The empty test has to come first, since front() may not be called on empty text. Only a quote
  // at the very start counts: a name with a quote further on comes back unchanged.
  if (text.isEmpty() || (text.front() != u'"' && text.front() != u'\'')) return text;
  const QChar quote = text.front();
  QString result;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      result.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      // Of a doubled quote one is kept and the loop steps over the other. From "a""b" the result
      // is a"b: the quote after a has a partner right behind it, while the last one has none and
      // ends the text.
      result.append(quote);
      ++i;
    } else {
      // The closing quote ends the name, and whatever follows it in the parameter is dropped.
      return result;
    }
  }
  // Reached only when no closing quote was found. The untouched text is returned with its opening
  // quote, not the part collected in result.
  return text;
}

}  // namespace

// The order of the steps matters. The targets and projects exist before the docks and helpers that
// are given them, m_activeProject before ConnectObjectBrowser connects to its signals, and the
// menus and tool bars before the diagram interaction and the list of recent files receive them. No
// settings are read here; that waits for the first show.
TFormMain::TFormMain(QStringList parameters, QWidget* parent)
    : QMainWindow(parent), m_parameters(std::move(parameters)) {
  setObjectName(QStringLiteral("FormMain"));
  m_helpRouter = std::make_unique<THelpRouter>(ProgramSubFolder(QString::fromLatin1(KORFolder::Help)));
  // From here on errors caught by the guards end up in ShowException. It is set early so that the
  // guarded connections below have it, and the destructor takes it away as its last step.
  SetGuardHandler(&TFormMain::ShowException);
  m_targets = std::make_unique<TTargetDatabases>();
  // Every diagram of a project draws its symbols on a canvas of its own.
  RegisterDiagramCanvas();
  RegisterDiagramPropertiesDialog();
  m_projects = std::make_unique<TKORProjects>();

  SetStampItemNames();

  SetDockHost(this, QStringLiteral("ControlBar1"), Qt::TopDockWidgetArea);
  SetDockHost(this, QStringLiteral("pMessageList"), Qt::BottomDockWidgetArea);
  SetDockHost(this, QStringLiteral("pLeftObjectBrowser"), Qt::LeftDockWidgetArea);
  SetDockHost(this, QStringLiteral("pRightObjectBrowser"), Qt::RightDockWidgetArea);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  m_messageList = new TFormMessageList(this);
  addDockWidget(Qt::BottomDockWidgetArea, m_messageList);
  // A message that arrives while the list is hidden opens it. The user's stored choice in
  // Options().messagesWindow is left alone, because only MessageListAction writes that.
  connect(m_messageList->Panel(), &TKORMessagesPanel::Added, this, Guarded(this, [this] {
            if (!m_messageList->isVisible()) ShowMessagesWindow(true);
          }));
  connect(m_messageList, &TFormMessageList::ViewObject, this, Guarded(this, [this] { ViewMessageObject(); }));
  // The window is still on screen while it is being closed.
  connect(m_messageList, &TFormMessageList::Closed, this, Guarded(this, [this] {
            RememberMessagesHeight();
            if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(false);
          }));

  m_objectBrowser = new TFormObjectBrowser(*m_projects, this);
  m_objectBrowser->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  addDockWidget(Qt::LeftDockWidgetArea, m_objectBrowser);
  connect(m_objectBrowser, &TFormObjectBrowser::Closed, this, Guarded(this, [this] {
            RememberObjectBrowserWidth();
            if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(false);
          }));

  RegisterObjectDialogs();
  m_activeProject = new TActiveProject(*this);
  ConnectObjectBrowser();
  CreateDiagramArea();
  CreateMenus();
  CreateToolBars();
  // findChild finds only widgets that already exist, so this has to stay below CreateToolBars;
  // before it, the interaction would be given a null tool bar.
  m_diagramInteraction = new TDiagramInteraction(
      *m_projects, this, findChild<QToolBar*>(QStringLiteral("ToolBarDrawingTools")), m_editMenu);
  // The interaction gets its model commands as callbacks instead of calling them itself. The
  // leading :: in them names the free functions, several of which share their name with a method
  // of a class.
  TDiagramInteraction::TCommands diagramCommands;
  diagramCommands.newObject = [](TKORObjectType kind, bool openProperties) { return ::NewObject(kind, openProperties); };
  diagramCommands.newConnection = [](TKORObjectType kind, TKORRelationshipKind type, TCVControl* parent,
                                     TCVControl* child) { return ::NewConnection(kind, int(type), parent, child); };
  diagramCommands.editObjectProperties = [](TKORNamedObject* object, int page) {
    return ::EditObjectProperties(object, page);
  };
  diagramCommands.canEditObject = [](const TKORNamedObject* object) { return CanEditObject(object); };
  diagramCommands.copySelection = [](TCVConnectorBase* connector) { ::CopySelection(connector, CopyBuffer()); };
  diagramCommands.deleteSelection = [](TCVConnectorBase* connector) { ::DeleteSelection(connector); };
  diagramCommands.duplicateSelection = [](TCVConnectorBase* connector) { ::DuplicateSelection(connector); };
  diagramCommands.deleteOrphanRelationships = [] { ::DeleteOrphanRelationships(); };
  diagramCommands.showCopyAttributes = [this](TKOREntity& entity) { ::ShowCopyAttributes(entity, this); };
  m_diagramInteraction->SetCommands(std::move(diagramCommands));
  m_diagramInteraction->CreateFormatMenu(m_formatMenu);
  CreateStatusBar();

  m_mru = new TKORMRU(m_reopenMenu, RegistryRootKey + QLatin1String("\\MRU"), this);
  RegisterObjectDialogKinds();
  InstallApplicationHost();
  // The items of the data types menu, filled by RefreshTargetMenus, do not open the dialog
  // themselves but emit this signal with the target's ID.
  connect(this, &TFormMain::ManageDataTypesRequested, this,
          Guarded(this, [this](const QString& targetID) { ManageDataTypes(targetID, m_targets.get(), this); }));
  connect(m_mru, &TKORMRU::Clicked, this, Guarded(this, [this](const QString& fileName) { OpenProject(fileName); }));

  // The guard keeps an exception from travelling back into the code that switched the project. The
  // destructor clears this callback before it deletes m_activeProject, which the callback uses.
  m_projects->SetOnActiveChanged([this](TKORProject*, TKORProject*) {
    RunGuarded(this, [this] { m_activeProject->ActiveProjectChanged(); });
  });
  m_databaseType->clear();
  UpdateTitle();
  resize(1148, 836);
  // The wheel goes to the widget under the mouse first; the diagram must
  // scroll wherever over the window it is turned.
  qApp->installEventFilter(this);
}

// The order keeps callbacks from reaching parts that are already gone. The event filter goes
// first, and the active-project callback is cleared before m_activeProject is deleted, so that
// closing the project no longer calls it. The view is deleted before the projects whose canvas it
// shows. The application host is withdrawn only if it is still this window's own.
TFormMain::~TFormMain() {
  qApp->removeEventFilter(this);
  if (ApplicationHost() == m_applicationHost.get()) SetApplicationHost(nullptr);
  m_progress.reset();
  m_projects->SetOnActiveChanged({});
  delete m_activeProject;
  if (TKORProject* project = m_projects->GetActiveProject()) project->Close();
  delete m_canvasView.data();
  m_projects.reset();
  SetGuardHandler({});
}

void TFormMain::SetStampItemNames() {
  Options().stampFieldNames = {tr("Project Name"), tr("Created"),     tr("Modified"),    tr("Author"),
                               tr("Copyright"),    tr("Target DBMS"), tr("Diagram Name")};
}

// The defaults are written first, so that each early return below leaves a complete page: width,
// height and orientation belong together and are never a mix of two sources.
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
  // The area inside the margins, in device pixels at the printer's resolution: a printable width
  // of 8 inches at 1200 dots per inch gives 9600.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  if (page.isEmpty()) return;
  options.printerPageWidth = page.width();
  options.printerPageHeight = page.height();
  options.printerOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

// The handler the constructor hands to SetGuardHandler. It uses the message text alone, whichever
// widget the failing command belonged to.
void TFormMain::ShowException(QWidget*, const QString& message, const QString&) { ShowErrorMessage(message); }

// ---- Construction ---------------------------------------------------------------------

void TFormMain::CreateStatusBar() {
  // Adds one sunken label to the status bar. A width of 0 sets no minimum, and a stretched panel
  // takes the room the others leave. The object name is what StatusPanel looks a label up by.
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
  // The empty stretched panel pushes the progress text, added after it, to the right end of the
  // bar.
  addPanel("Panel2", 0, true);
  m_progressText = addPanel("pProgressBarText", 184, false);
}

// The layout of the container holds two items, the diagram bar at index 0 and below it either a
// stretch or the diagram view. HostActiveDiagram swaps the item at index 1 and relies on this
// order.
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
  // Holds the place of the diagram view while none is shown and keeps the bar at the top.
  layout->addStretch();
  setCentralWidget(m_container);
}

// ---- Lookups --------------------------------------------------------------------------

QAction* TFormMain::Action(const QString& name) const { return findChild<QAction*>(name); }

// Searches the window's children at any depth by object name and gives null for an unknown name.
QLabel* TFormMain::StatusPanel(const QString& name) const { return findChild<QLabel*>(name); }

// ---- Start-up and shut-down -----------------------------------------------------------

void TFormMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window is shown more than once, for example after it was hidden, but the start-up may run
  // only once. The flag is set before FirstShow is called, so a show event during it does not
  // start it again.
  if (m_firstShowDone) return;
  m_firstShowDone = true;
  FirstShow();
}

void TFormMain::FirstShow() {
  // Guarded, so that settings which cannot be read give a message and the window still opens with
  // whatever the options then hold.
  RunGuarded(this, [this] { ReadSettings(*this); });
  // Reading the options started them afresh, process-wide values included.
  SetStampItemNames();
  // Has to follow the reading of the settings, because it writes the printer page into those same
  // options.
  ReadPrinterMetrics();
  QFont bold = statusBar()->font();
  bold.setBold(true);
  statusBar()->setFont(bold);
  // The bold font is meant for the rest of the status bar. These three labels would take it over
  // from their parent, so each gets a plain font of its own.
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
  // Queued, so that the show event finishes first. Message boxes and the opening of a model then
  // run from the event loop over a window that is already on screen.
  QMetaObject::invokeMethod(this, [this] { RunGuarded(this, [this] { DeferredStartup(); }); }, Qt::QueuedConnection);
}

void TFormMain::DeferredStartup() {
  // A destructor does this work so that it happens on every way out of the method: the early
  // return, the normal end and an exception. The update() at its end asks for a paint event, which
  // eventFilter waits for before it acts on the two flags.
  struct TDone {
    TFormMain& form;
    ~TDone() {
      form.m_startupDone = true;
      // Registering the project file type runs the desktop's database tools,
      // which on a first start take longer than opening and drawing the model:
      // it waits until the window has been drawn. Tests run with Qt's test
      // paths and must not register the program with the user's desktop.
      form.m_fileTypeDue = !form.m_terminated && !QStandardPaths::isTestModeEnabled();
      form.m_drawnDue = true;
      form.update();
    }
  } done{*this};
  if (!QFileInfo(ProgramSubFolder(QString::fromLatin1(KORFolder::Definitions))).isDir()) {
    ShowErrorMessage(tr("Unable to find the required subdirectories. This executable must be placed in Quintor's "
                        "application directory."));
    // Has to be set before close(), since closeEvent then lets the window go at once, without
    // asking about a project and without writing the settings.
    m_terminated = true;
    // Closing the only window ends the program's event loop.
    close();
    return;
  }
  // The default folders are the user's (the program's own are read-only); they
  // are made here so that a default never counts as missing.
  RunGuarded(this, [] { EnsureUserFolders(); });
  TKOROptions& options = Options();
  // Replaces a folder option that does not name an existing directory, after telling the user both
  // paths. An empty path or the path of a file counts as missing too. The option is taken by
  // reference, so the change lands directly in Options().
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
  // Puts the window in the state that fits the current project, or none, before one is opened
  // below. The folder options have been settled by now.
  m_activeProject->ActiveProjectChanged();

  // The three ways to open a project exclude each other, in this order: first run, command line,
  // automatic opening. A first run does not look at the parameters, and when parameters are given
  // the last project is not reopened, even if they open nothing.
  if (options.firstRun) {
    options.firstRun = false;
    options.dataDirectory = TKOROptions::DefaultDataDirectory();
    options.packagesDirectory = TKOROptions::DefaultPackagesDirectory();
    options.logFilesDirectory = TKOROptions::DefaultLogFilesDirectory();
    const QString samples = ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels));
    options.lastDirectory = samples;
    const QString sample = samples + options.firstRunModel;
    // An empty model name is tested on its own, and a sample that is not there is passed over
    // without a message.
    if (!options.firstRunModel.isEmpty() && QFileInfo(sample).isFile()) OpenProject(sample);
  } else if (!m_parameters.isEmpty()) {
    OpenFromCommandLine();
  } else if (options.autoOpen) {
    if (QAction* first = m_mru->FirstItem()) m_mru->ClickItem(first);
  }
}

void TFormMain::OpenFromCommandLine() {
  // Only a single parameter is taken as a project file. With two or more, as when a path with
  // blanks was not quoted, nothing is opened.
  if (m_parameters.size() != 1) return;
  const QString fileName = DequotedParameter(m_parameters.front());
  if (QFileInfo(fileName).isFile()) OpenProject(fileName);
}

// The window closes only if the active project could be closed first. The settings are written
// after that, so they hold the final state of the docks.
void TFormMain::closeEvent(QCloseEvent* event) {
  if (m_terminated) {
    event->accept();
    return;
  }
  bool mayClose = false;
  // mayClose stays false while an operation is busy, when CloseProject returns false, and also
  // when it throws, since the guard shows the error and the assignment never happens. In each case
  // the window stays open.
  if (!Options().busy) RunGuarded(this, [&] { mayClose = CloseProject(); });
  if (!mayClose) {
    event->ignore();
    UpdateCommandStates();
    return;
  }
  // With no project the dock windows are hidden; what is written is what the
  // user chose for them.
  if (m_projects->Count() == 0) ShowMessagesWindow(Options().messagesWindow);
  // A failure to write the settings is shown, but the window closes all the same.
  RunGuarded(this, [this] { WriteSettings(*this); });
  event->accept();
}

void TFormMain::ShowAbout() {
  TFormAbout about(ProductName, VersionText, this);
  about.exec();
}

// ---- Projects -------------------------------------------------------------------------

void TFormMain::OpenProjectAction() {
  QFileDialog dialog(this, tr("Open Project"), GetLastDirectory());
  TypeFilesByName(dialog);
  dialog.setObjectName(QStringLiteral("OpenProjectDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({tr("Quintor file (*.qtr)"), tr("All files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("qtr"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().front();
  // Stored before the project is opened, so the next dialog starts in this folder even if the file
  // turns out to be unreadable.
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  OpenProject(fileName);
}

// The leading :: calls the free function; without it the method would call itself without end. The
// title is set again afterwards because it contains the project's file name.
void TFormMain::SaveProjectAs() {
  ::SaveProjectAs();
  UpdateTitle();
}

// Fills the table of pointers and callbacks through which code outside this class uses the window.
// The window owns the table and hands out only its address, which is why the destructor withdraws
// it. The callbacks capture this, so they must not be called after the window is gone.
void TFormMain::InstallApplicationHost() {
  m_applicationHost = std::make_unique<TKORApplicationHost>();
  TKORApplicationHost& host = *m_applicationHost;
  host.window = this;
  host.projects = m_projects.get();
  host.targets = m_targets.get();
  host.mru = m_mru;
  host.messages = m_messageList->Panel();
  host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    ModelMessage(kind, object, text);
  };
  host.setStatusText = [this](const QString& text) {
    m_progressText->setText(text);
    // A step may hold the thread: paint at once, but not more often than 20
    // times a second, whatever the number of steps.
    if (!m_statusPainted.isValid() || m_statusPainted.elapsed() >= 50) {
      // repaint() draws at once, while update() waits for the event loop. With texts set at 0, 20
      // and 60 ms, the first and the last are painted immediately and the second is only marked
      // for painting. Before the first paint the timer is not valid, so the first text always
      // shows.
      m_progressText->repaint();
      m_statusPainted.restart();
    } else {
      m_progressText->update();
    }
  };
  host.showMessagesWindow = [this](bool visible) { ShowMessagesWindow(visible); };
  host.showObjectBrowser = [this](bool visible) { ShowObjectBrowser(visible); };
  // A refusal (a recursive or circular relationship) throws with its reason,
  // which the command's guard shows.
  host.createRelationship = [this](TCVControl* parent, TCVControl* child, int type) -> TKORNamedObject* {
    return m_diagramInteraction->CreateRelationship(TKORRelationshipKind(type), parent, child);
  };
  host.projectCreated = [this](TKORProject* project) { m_activeProject->HookProject(project); };
  host.projectLoaded = [this] {
    // Reading may have put a new model in place.
    if (TKORProject* project = m_projects->GetActiveProject()) m_activeProject->HookProject(project);
    m_activeProject->ActiveProjectChanged();
  };
  host.showProgress = [this](const QString& caption, const QString& text) {
    ShowProgress(caption, text);
    // The progress window stays the property of the form, and the caller must not delete it.
    // ShowProgress has made it by now, so the pointer is not null.
    return m_progress.get();
  };
  host.hideProgress = [this] { HideProgress(); };
  host.checkModelForGeneration = [this] {
    TKORProject* project = m_projects->GetActiveProject();
    // Without a project there is nothing to object to, so the answer is true.
    return !project || m_activeProject->CheckForGeneration(project->DataDictionary());
  };
  host.updateCommandStates = [this] { UpdateCommandStates(); };
  host.projectClosing = [this] {
    if (TKORProject* project = m_projects->GetActiveProject())
      m_messageList->Panel()->ForgetDictionary(&project->DataDictionary());
  };
  SetApplicationHost(&host);
}

void TFormMain::NewEntityAction() {
  TCVPanel* canvas = ActiveCanvas();
  // Where the user last pressed on the diagram (or the middle of the view),
  // beside the symbols already there: new entities never pile up.
  NewObject(KORObjectType::Entity, true, nullptr, canvas ? std::optional(canvas->GetPlacementPoint()) : std::nullopt,
            true);
}

void TFormMain::PasteAction() {
  // The copies go where the pointer is on the diagram; with the pointer
  // elsewhere (a paste from the menu), beside the originals.
  std::optional<QPoint> at;
  TCVPanel* canvas = ActiveCanvas();
  if (canvas && m_canvasView) {
    QWidget* viewport = m_canvasView->viewport();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
    if (viewport->rect().contains(pointer)) {
      // The pointer is relative to the visible part, so the scroll offset is added to get a place
      // on the whole canvas: a pointer at x 100 with the view scrolled by 300 gives 400. Both are
      // pixels at the current zoom, hence the conversion to units comes last.
      const QPoint scrolled = pointer + canvas->ScrollOffset();
      at = QPoint(PixelsToUnits(scrolled.x(), canvas->Zoom()), PixelsToUnits(scrolled.y(), canvas->Zoom()));
    }
  }
  PasteSelection(at);
}

void TFormMain::ToDoListAction() {
  if (TKORDataDictionary* dictionary = ActiveDataDictionary()) ShowToDoList(*dictionary, this);
}

void TFormMain::CreateNewTargetAction() {
  if (CreateNewTarget(*m_targets, this)) RefreshTargetMenus();
}

// The model is changed only when InsertFromProjectFile reports success. The check, the redraw of
// the diagrams and the command states then follow in that order, and a cancelled dialog skips
// them.
void TFormMain::InsertFromProject(TKORObjectType kind) {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project || !InsertFromProjectFile(*project, kind, this)) return;
  // Shows no result window and keeps the messages already listed, so those of the insertion are
  // not wiped away.
  CheckModel(false, false);
  RefreshDiagrams(*project);
  UpdateCommandStates();
}

void TFormMain::ShowObjectGridOf(TKORObjectType kind) {
  if (TKORDataDictionary* dictionary = ActiveDataDictionary()) ShowObjectGrid(*dictionary, kind, -1, false, this);
}

void TFormMain::ReplaceDataTypesAction() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  if (!dictionary) return;
  TFormReplaceDataType form(*dictionary, this);
  form.exec();
}

// The browser follows the active project: its trees are rebuilt with the
// project and each model or diagram change reaches its node.
void TFormMain::ConnectObjectBrowser() {
  TFormObjectBrowser* browser = m_objectBrowser;
  TObjectBrowserCommands& commands = browser->Commands();
  // A node of the browser stands for a model object or for a diagram. The diagram decides when
  // there is one, and the object is used only when the diagram is null.
  commands.editObjectProperties = [](TKORNamedObject* object, TKORDiagram* diagram, int page) {
    return diagram ? ::EditObjectProperties(diagram, page) : ::EditObjectProperties(object, page);
  };
  commands.canEditObject = [](const TKORNamedObject* object, const TKORDiagram* diagram) {
    return diagram ? HasObjectDialog(KORObjectType::Diagram) : CanEditObject(object);
  };
  commands.newObject = [](TKORObjectType kind, TKOREntity* entity, QPoint position) {
    ::NewObject(kind, true, entity, position, true);
  };
  commands.newRelationship = [] { ::NewRelationship(); };
  // Domains, sequences, procedures and views are made in their grid dialog.
  commands.canCreate = [](TKORObjectType kind) {
    switch (kind) {
      case KORObjectType::Domain:
      case KORObjectType::Sequence:
      case KORObjectType::Procedure:
      // These four kinds can be created only if a dialog for them is registered; the other kinds
      // are always allowed here.
      case KORObjectType::View: return HasObjectDialog(kind);
      default: return true;
    }
  };
  commands.newSubDiagram = [] { ::NewSubDiagram(); };
  commands.editAttributePackage = [this](TKORPackage* package, TKORPackageItem* item, int page) {
    bool renamed = false;
    return item ? EditAttributePackage(*item, page, renamed, this) : EditAttributePackage(*package, page, renamed, this);
  };
  // The dialog object still exists after exec(), so both name lists are read from it, whichever
  // way the user closed it.
  commands.showPackages = [this](const QString& targetID, QStringList& newNames, QStringList& oldNames) {
    TFormPackages dialog(targetID, this);
    dialog.exec();
    dialog.GetCurrentNames(newNames);
    dialog.GetOriginalNames(oldNames);
    return true;
  };
  commands.diagramProperties = [](int page) { ::EditObjectProperties(ActiveDiagramControl(), page); };
  commands.deleteModelObject = [](TKORNamedObject* object, TKORDiagram* diagram) {
    if (diagram)
      ::DeleteModelObject(diagram, true);
    else
      ::DeleteModelObject(object, true);
  };
  connect(m_activeProject, &TActiveProject::BuildTreeRoots, browser, &TFormObjectBrowser::BuildTreeRoots);
  connect(m_activeProject, &TActiveProject::BuildModelTree, browser, &TFormObjectBrowser::BuildModelTree);
  connect(m_activeProject, &TActiveProject::BuildPackagesTree, browser, &TFormObjectBrowser::BuildPackagesTree);
  connect(m_activeProject, &TActiveProject::BeginModelTreeUpdate, browser, &TFormObjectBrowser::BeginUpdate);
  connect(m_activeProject, &TActiveProject::EndModelTreeUpdate, browser, &TFormObjectBrowser::EndUpdate);
  connect(m_activeProject, &TActiveProject::ShowObjectBrowser, this, &TFormMain::ShowObjectBrowser);
  // The model events come from an object that belongs to the hooked project, so they can be
  // connected only once a project is there. The browser is the receiver, which ends a connection
  // when either side is destroyed. Each slot is guarded because an exception must not leave a slot
  // called by Qt.
  connect(m_activeProject, &TActiveProject::ProjectHooked, this, [this, browser](TProjectEvents* events) {
    connect(events, &TProjectEvents::ObjectAdded, browser,
            [this, browser](TKORNamedObject* object) { RunGuarded(this, [&] { browser->ObjectAdded(object); }); });
    connect(events, &TProjectEvents::ObjectRenamed, browser,
            [this, browser](TKORNamedObject* object) { RunGuarded(this, [&] { browser->ObjectRenamed(object); }); });
    connect(events, &TProjectEvents::ObjectDeleted, browser,
            [this, browser](TKORNamedObject* object) { RunGuarded(this, [&] { browser->ObjectDeleted(object); }); });
    connect(events, &TProjectEvents::DiagramAdded, browser,
            [this, browser](TKORDiagram* diagram) { RunGuarded(this, [&] { browser->DiagramAdded(diagram); }); });
    connect(events, &TProjectEvents::ActiveDiagramChanged, browser, [this, browser](TKORDiagram* diagram) {
      RunGuarded(this, [&] { browser->ActiveDiagramChanged(diagram); });
    });
    connect(events, &TProjectEvents::DiagramRenamed, browser, [this, browser](TKORDiagram* diagram) {
      RunGuarded(this, [&] {
        browser->DiagramRenamed(diagram);
        // The button above the diagram shows the name too, so a rename has to reach both places.
        UpdateDiagramButton();
      });
    });
    connect(events, &TProjectEvents::DiagramRemoved, browser,
            [this, browser](TKORDiagram* diagram) { RunGuarded(this, [&] { browser->DiagramRemoved(diagram); }); });
  });
}

void TFormMain::HostActiveDiagram() {
  // The view shows the canvas of the active project's active diagram; a load
  // that rebuilds the canvases hosts the new one (a view whose canvas is
  // freed shows nothing until then).
  TKORProject* project = m_projects->GetActiveProject();
  TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr;
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  TCVPanel* panel = canvas ? &canvas->Panel() : nullptr;
  // Keeps the present view, with its scroll position, when it already shows the right canvas. The
  // last test matters when there is no canvas to show: a view whose canvas was freed has a null
  // panel as well, and the two nulls would otherwise count as a match and leave the dead view in
  // place.
  if (m_canvasView && m_canvasView->Panel() == panel && panel) return;
  auto* layout = static_cast<QVBoxLayout*>(m_container->layout());
  if (m_canvasView) {
    // Deleting the view also takes its item out of the layout. The stretch is put back so that
    // index 1 is filled again, as the takeAt(1) below expects.
    delete m_canvasView.data();
    layout->addStretch();
  }
  if (!panel) {
    // The interaction must be told that there is no view any more, or it would go on working with
    // the deleted one.
    m_diagramInteraction->ActiveDiagramChanged(nullptr);
    return;
  }
  m_canvasView = new TCVPanelView(panel, m_container);
  m_canvasView->setObjectName(QStringLiteral("DiagramView"));
  // In place of the stretch below the diagram bar.
  delete layout->takeAt(1);
  layout->addWidget(m_canvasView, 1);
  m_diagramInteraction->ActiveDiagramChanged(m_canvasView);
}

void TFormMain::ShowDiagramsMenu() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  // The menu is filled anew each time it opens, so added, renamed and removed diagrams need no
  // upkeep here.
  m_diagramsMenu->clear();
  TKORDiagrams& diagrams = project->Diagrams();
  for (int i = 0; i < diagrams.Count(); ++i) {
    const QString name = diagrams.GetItem(i)->Name();
    // A single & would mark the next letter as the shortcut key. Doubled, a diagram named "A&B" is
    // shown as it is.
    QAction* item = m_diagramsMenu->addAction(QString(name).replace(u'&', QLatin1String("&&")));
    // The name is captured and not the diagram's pointer. The project and the diagram are looked
    // up again on the click, and nothing is switched if either no longer exists.
    connect(item, &QAction::triggered, this, Guarded(this, [this, name] {
              if (TKORProject* active = m_projects->GetActiveProject())
                if (TKORDiagram* diagram = active->Diagrams().FindByName(name)) active->Diagrams().SetActiveDiagram(diagram);
              UpdateCommandStates();
            }));
  }
  m_diagramsMenu->popup(m_diagramButton->mapToGlobal(QPoint(0, m_diagramButton->height())));
}

// ---- Diagram commands -----------------------------------------------------------------

TCVPanel* TFormMain::ActiveCanvas() const {
  // Null without a project, an active diagram, a view or a living canvas. The diagram commands
  // call this each time they run and do nothing on null; the pointer must not be kept, since a
  // load can free the canvas.
  TKORProject* project = m_projects->GetActiveProject();
  if (!project || !project->GetActiveDiagramControl()) return nullptr;
  // The view's canvas: none once the canvas is freed, as a load rebuilds them.
  return m_canvasView ? m_canvasView->Panel() : nullptr;
}

// Asks for the options, then the file, then for pixel formats the size, and only then writes the
// image. Cancelling any of these dialogs ends the command with no file written. An empty diagram,
// or an empty selection when only the selection is wanted, is refused with an exception.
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
  // The ending of the chosen file name decides the format, not the filter picked in the dialog.
  const TImageFormat format = ImageFormatOf(fileName);
  const TDiagramMetafile metafile = PaintToMetafile(*canvas, choice.Shadows(), choice.SelectedOnly(),
                                                    choice.WhiteBackground(), format != TImageFormat::Emf);
  // A meta file keeps the size of the drawing. For the other formats this is only the starting
  // value, which AskImageSize may change through the references.
  int width = metafile.width;
  int height = metafile.height;
  if (format != TImageFormat::Emf) {
    if (!AskImageSize(metafile, false, width, height, this)) return;
    QCoreApplication::processEvents();
  }
  SaveMetafileAsImage(metafile, fileName, width, height);
  ShowInfoMessage(tr("Image saved to file \"%1\".").arg(fileName));
}

// Lends the window's progress display to the report command through callbacks, so that the command
// itself needs no knowledge of this class. They capture this and are used while DoReport runs.
void TFormMain::Report(TKORReportKind kind) {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  TReportCommandHost host;
  host.showProgress = [this](const QString& caption, const QString& text) { ShowProgress(caption, text); };
  host.setProgressText = [this](const QString& text) { SetProgressText(text); };
  host.setProgressCount = [this](int done, int total) {
    // A count can arrive when no progress window has been made yet, and it is then ignored.
    // Otherwise the pending events are handled at once, because the report holds this thread.
    if (!m_progress) return;
    m_progress->SetCount(done, total);
    m_progress->ProcessEvents();
  };
  host.hideProgress = [this] { HideProgress(); };
  host.runLong = [this](const std::function<void()>& work, const std::function<void()>& cancel) {
    // The work goes to another thread only while the progress window is visible, as that window
    // carries the Cancel button. Without it the work simply runs here, and cancel is never called.
    if (m_progress && m_progress->isVisible())
      RunOffWindowThread(*m_progress, work, {}, cancel);
    else
      work();
  };
  DoReport(*project, kind, host);
}

void TFormMain::PrintDiagram() {
  if (TCVPanel* canvas = ActiveCanvas()) ShowPrintPreview(*canvas, this);
}

void TFormMain::PrinterSetup() {
  // One printer for the program's run, so that the dialog opens on what the
  // user chose the last time.
  static QPrinter printer(QPrinter::HighResolution);
  QPageSetupDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
  if (dialog.exec() != QDialog::Accepted) return;
  const TPrinterPage page = PrinterPageOf(printer);
  SetProgramPrinterPage(page);
  TKOROptions& options = Options();
  // These values last for the run only: at the next start ReadPrinterMetrics overwrites them with
  // the page of the default printer.
  options.printerPageWidth = page.width;
  options.printerPageHeight = page.height;
  options.printerOrientation = page.landscape ? 1 : 0;
  // The diagrams of the open project are told to take over the changed options; without a project
  // the values just wait in the options.
  if (TKORProject* project = m_projects->GetActiveProject()) project->Diagrams().ApplyDisplayPreferences();
}

void TFormMain::ViewLastGeneratedFiles() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  // The project keeps the names of the files in one text, parted by semicolons.
  ShowLastGeneratedFiles(project, SplitString(project->GetLastGeneratedFiles(), QStringLiteral(";")), this);
}

void TFormMain::ZoomBy(int step) {
  // The step is added to the zoom, which the status bar shows as a percentage, and a negative step
  // zooms out: from 100, a step of 25 asks for 125.
  if (TCVPanel* canvas = ActiveCanvas()) canvas->SetZoom(canvas->Zoom() + step);
}

void TFormMain::SetDisplayLevel(int level) {
  TKORProject* project = m_projects->GetActiveProject();
  ::SetDisplayLevel(project ? project->GetActiveDiagramControl() : nullptr, level);
}

void TFormMain::OptionsAction() {
  TFormOptions options(this);
  options.exec();
}

void TFormMain::DisplayPreferencesAction() {
  TKORProject* project = m_projects->GetActiveProject();
  if (!project) return;
  TFormDisplayPreferences preferences(*project, this);
  preferences.exec();
}

void TFormMain::AlignToGridAction() {
  if (TCVPanel* canvas = ActiveCanvas()) AlignSelectionToGrid(*canvas);
}

// Installed on the application, so it sees the events of all widgets, including dialogs. It waits
// for the first paint of the start-up to begin the delayed work, and it redirects the wheel.
// Returning true keeps an event from its widget.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // The diagram is drawn by a paint of its own, after the window's first.
  if ((m_fileTypeDue || m_drawnDue) && event->type() == QEvent::Paint && watched->isWidgetType() &&
      (m_canvasView ? watched == m_canvasView->viewport() : static_cast<QWidget*>(watched)->window() == this)) {
    if (m_drawnDue) {
      // Cleared before the timer is set, so later paint events do not start the work again. The
      // filter runs before the widget paints, and the zero timer puts StartupDrawn after that
      // paint.
      m_drawnDue = false;
      QTimer::singleShot(0, this, &TFormMain::StartupDrawn);
    }
    if (m_fileTypeDue) {
      m_fileTypeDue = false;
      QTimer::singleShot(0, this, [] {
        // Registering the file type is a convenience, so a failure is dropped without a message.
        // The catch also keeps the exception from leaving a function called by the event loop.
        try {
          RegisterFileType(QStringLiteral(".qtr"), QStringLiteral("Quintor Project File"));
        } catch (...) {
        }
      });
    }
  }
  if (event->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
    return FormMouseWheel(static_cast<QWheelEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

// Returns false to leave the event to the widget under the mouse: with no canvas, or while the
// keyboard focus is in the message list, which then scrolls by itself. In every other case the
// event is used up, even if nothing moves.
bool TFormMain::FormMouseWheel(QWheelEvent* event) {
  TCVPanel* canvas = ActiveCanvas();
  if (!canvas) return false;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && m_messageList->isAncestorOf(focus)) return false;
  event->accept();
  const int delta = event->angleDelta().y();
  TCVPanelHost* host = canvas->Host();
  if (delta == 0 || !host) return true;
  // Only the direction of the turn counts, not its size. With 3 lines per notch the step is 36:
  // turning the wheel away from the user gives a positive delta and takes the vertical position
  // from 100 to 64.
  const int step = QApplication::wheelScrollLines() * 12 * (delta < 0 ? -1 : 1);
  const QPoint position = host->ScrollPosition();
  host->SetScrollPosition(position.x(), position.y() - step);
  canvas->UpdateScrollOffset();
  return true;
}

// ---- Model check and messages ---------------------------------------------------------

bool TFormMain::CheckModel(bool showResult, bool clearMessages) {
  TKORProject* project = m_projects->GetActiveProject();
  // No project counts as passed, as it does in the application host's check before a generation.
  if (!project) return true;
  TFormModelCheck check(this);
  if (clearMessages) m_messageList->Panel()->Clear();
  check.SetMessageCallback([this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    ModelMessage(kind, object, text);
  });
  // Done by a destructor so that the project is hooked again both when the check returns and when
  // it throws. The result of Run is already worked out by then.
  struct TRehook {
    TFormMain& form;
    TKORProject* project;
    // The check empties the dictionary's message event when it ends; the
    // model's own messages come here again.
    ~TRehook() { form.m_activeProject->HookProject(project); }
  } rehook{*this, project};
  return check.Run(showResult, project->DataDictionary(), project->FileName());
}

void TFormMain::ModelMessage(MessageKind kind, TKORNamedObject* object, const QString& text) {
  m_messageList->ModelMessage(kind, object, text);
}

void TFormMain::ViewMessageObject() {
  TKORProject* project = m_projects->GetActiveProject();
  TKORMessagesPanel* panel = m_messageList->Panel();
  const int row = panel->GetItemIndex();
  // The row gives the object only if the dictionary of the active project still has it; a message
  // without such an object does nothing.
  TKORNamedObject* object = project ? panel->MessageObject(row, &project->DataDictionary()) : nullptr;
  if (!object) return;
  // The object is picked on the diagram shown (the table of a column, index
  // or trigger), then its dialog opens where there is one.
  if (TCVPanel* canvas = ActiveCanvas()) {
    const TKORNamedObject* shown = object;
    // Climbs from the object to its owner until one has a symbol on the canvas: a column has none,
    // so its table is tried next. The loop also stops at the topmost object without a match, which
    // is why the search is repeated before GotoObject.
    while (shown && !canvas->FindByObjectID(shown->ID()) && shown->Owner())
      shown = shown->Owner()->AsNamedObject();
    if (shown && canvas->FindByObjectID(shown->ID())) canvas->GotoObject(shown->ID());
  }
  if (CanEditObject(object)) ::EditObjectProperties(object, 0);
}

// Writes the user's own choice to the options. ShowMessagesWindow does not, so showing or hiding
// the list from the program leaves that choice intact for closeEvent to restore.
void TFormMain::MessageListAction() {
  const bool visible = !m_messageList->isVisible();
  ShowMessagesWindow(visible);
  Options().messagesWindow = visible;
}

void TFormMain::ObjectBrowserAction() {
  const bool visible = !m_objectBrowser->isVisible();
  // Without a project the browser stays hidden even if it is asked for, but the choice is stored.
  ShowObjectBrowser(visible);
  Options().objectBrowser = visible;
}

void TFormMain::ShowObjectBrowser(bool visible) {
  TKOROptions& options = Options();
  if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(visible);
  // A store of an older release may hold less; the browser must stay usable.
  options.leftObjectBrowserWidth = std::max(options.leftObjectBrowserWidth, 200);
  options.rightObjectBrowserWidth = std::max(options.rightObjectBrowserWidth, 200);
  // The width can be read only while the browser is still visible, so this comes before
  // setVisible.
  if (!visible) RememberObjectBrowserWidth();
  const bool shown = visible && m_projects->GetActiveProject();
  m_objectBrowser->setVisible(shown);
  // A floating browser is a window with a size of its own, so the stored dock widths do not apply
  // to it.
  if (!shown || m_objectBrowser->isFloating()) return;
  const bool right = dockWidgetArea(m_objectBrowser) == Qt::RightDockWidgetArea;
  resizeDocks({m_objectBrowser}, {right ? options.rightObjectBrowserWidth : options.leftObjectBrowserWidth},
              Qt::Horizontal);
}

// Left and right have separate widths, so moving the browser to the other side does not lose the
// first one. A hidden or floating browser has no dock width worth keeping and changes neither.
void TFormMain::RememberObjectBrowserWidth() {
  if (!m_objectBrowser->isVisible() || m_objectBrowser->isFloating() || m_objectBrowser->width() <= 0) return;
  if (dockWidgetArea(m_objectBrowser) == Qt::RightDockWidgetArea)
    Options().rightObjectBrowserWidth = m_objectBrowser->width();
  else
    Options().leftObjectBrowserWidth = m_objectBrowser->width();
}

void TFormMain::RememberMessagesHeight() {
  if (m_messageList->isVisible() && !m_messageList->isFloating() && m_messageList->height() > 0)
    Options().messageListHeight = m_messageList->height();
}

void TFormMain::ShowMessagesWindow(bool visible) {
  TKOROptions& options = Options();
  if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(visible);
  // A store of an older release may hold less; the dock must stay usable.
  options.messageListHeight = std::max(options.messageListHeight, 70);
  // As with the browser, the height has to be taken before the list is hidden; afterwards
  // RememberMessagesHeight would skip it.
  if (!visible) RememberMessagesHeight();
  m_messageList->setVisible(visible);
  if (visible && !m_messageList->isFloating())
    resizeDocks({m_messageList}, {options.messageListHeight}, Qt::Vertical);
  if (m_canvasView) m_canvasView->viewport()->update();
}

void TFormMain::SelectAllAction() {
  if (TCVPanel* canvas = ActiveCanvas()) canvas->SelectAll();
}

void TFormMain::ObjectPropertiesAction() {
  TKORProject* project = m_projects->GetActiveProject();
  TCVPanel* canvas = ActiveCanvas();
  // The count must be exactly one, since first() needs an object and the dialog shows a single
  // one.
  if (!project || !canvas || canvas->Selection().Count() != 1) return;
  TKORNamedObject* object = project->DataDictionary().FindByID(canvas->Selection().Objects().first()->GetObjectID());
  if (object) ::EditObjectProperties(object, 0);
}

// Serves the indicator commands with one body: the caller passes the getter and setter of the
// diagram, and the value read is written back reversed. If the getter gives true, the setter is
// called with false.
void TFormMain::ToggleIndicator(bool (TKORDiagram::*get)() const, void (TKORDiagram::*set)(bool)) {
  TKORProject* project = m_projects->GetActiveProject();
  if (TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr)
    (diagram->*set)(!(diagram->*get)());
}

// ---- Command states -------------------------------------------------------------------

void TFormMain::EnableCommands(bool enabled) {
  for (QToolBar* toolBar : ToolBars())
    for (QAction* action : toolBar->actions()) action->setEnabled(enabled);
  // A std::function and not a plain lambda, because the function calls itself for submenus.
  std::function<void(QMenu*)> enableItems = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      action->setEnabled(enabled);
      if (action->menu()) enableItems(action->menu());
    }
  };
  for (QAction* top : menuBar()->actions())
    if (top->menu()) enableItems(top->menu());
  // These two popup menus do not hang under the menu bar, so the loop above does not reach them.
  enableItems(m_messageList->PopupMenu());
  enableItems(m_diagramsMenu);
}

// Sets the state of the commands in two passes: everything is switched on or off first, then the
// exceptions are made. A rule for a single command therefore has to come after EnableCommands,
// which would overwrite it. Callers can run this at any time, with or without a project.
void TFormMain::UpdateCommandStates() {
  if (QAction* item = Action(QStringLiteral("mnuMessageList"))) item->setChecked(m_messageList->isVisible());
  if (QAction* item = Action(QStringLiteral("mnuObjectBrowser"))) item->setChecked(m_objectBrowser->isVisible());
  // Runs parallel to the list of ToolBars(): the name at index i belongs to the tool bar at index
  // i. A tool bar added there needs its name here at the same place, since the loop below reads
  // this array for each of them.
  const char* const toolbarItems[] = {"mnuToolBarStandard", "mnuToolBarDrawingTools", "mnuToolBarEdit",
                                      "mnuToolbarView",     "mnuToolbarDatabase",     "mnuToolBarHelp"};
  const QList<QToolBar*> toolBars = ToolBars();
  for (int i = 0; i < toolBars.size(); ++i)
    if (QAction* item = Action(QLatin1String(toolbarItems[i]))) item->setChecked(toolBars[i]->isVisible());

  TKORProject* project = m_projects->GetActiveProject();
  if (project) {
    EnableCommands(true);
    const TKORDatabaseSettings& settings = project->DataDictionary().DatabaseSettings();
    m_databaseType->setText(settings.dbmsname);
    // What the target has of sequences, procedures and views.
    if (QAction* item = Action(QStringLiteral("mnuViewSequences"))) {
      const QString label = settings.seqslabel.isEmpty() ? tr("Sequences") : settings.seqslabel;
      item->setVisible(settings.enablesequences);
      item->setText(QString(label).replace(u'&', QLatin1String("&&")) + QLatin1String("..."));
    }
    if (QAction* item = Action(QStringLiteral("mnuViewProcedures"))) item->setVisible(settings.enableprocedures);
    if (QAction* item = Action(QStringLiteral("mnuViewViews"))) item->setVisible(settings.enableviews);
    // Has to be decided here each time, as EnableCommands(true) has just switched the item on.
    if (QAction* item = Action(QStringLiteral("mnuViewLastGenerated")))
      item->setEnabled(!project->GetLastGeneratedFiles().isEmpty());
    if (QAction* item = Action(QStringLiteral("mnuModifyDatabase"))) item->setEnabled(settings.enablemodifydatabase);
  } else {
    EnableCommands(false);
    // Without a project only what opens one, the program's own settings and
    // help stay usable.
    for (const char* name : {"mnuNewProject", "mnuOpenProject", "mnuReopen", "mnuExit", "sbNewProject", "sbOpen"})
      if (QAction* action = Action(QLatin1String(name))) action->setEnabled(true);
    // Switches on an item together with everything below it. The loop before this one enables
    // single items only, and the entries of the reopen menu are left to m_mru->EnableItems().
    std::function<void(QAction*)> enableAll = [&](QAction* action) {
      action->setEnabled(true);
      if (action->menu())
        for (QAction* sub : action->menu()->actions()) enableAll(sub);
    };
    for (const char* name : {"mnuToolbars", "mnuRestore", "mnuResources", "mnuOptions", "mnuImportDatabase", "mnuDatabaseImport"})
      if (QAction* action = Action(QLatin1String(name))) enableAll(action);
    if (QAction* help = Action(QStringLiteral("mnuHelp")))
      for (QAction* sub : help->menu()->actions()) enableAll(sub);
    m_mru->EnableItems();
    m_databaseType->clear();
    m_zoomPercentage->clear();
  }
  if (TKORDiagram* diagram = project ? project->GetActiveDiagramControl() : nullptr) {
    for (const auto& [name, on] : {std::pair{"mnuShowPrimaryKeyIndicator", diagram->ShowPKIndicator()},
                                   std::pair{"mnuShowForeignKeyIndicator", diagram->ShowFKIndicator()},
                                   std::pair{"mnuShowNotNullIndicator", diagram->ShowNotNullIndicator()}})
      if (QAction* item = Action(QLatin1String(name))) item->setChecked(on);
    // IDEF1X draws no indicators.
    if (QAction* indicators = Action(QStringLiteral("mnuIndicators"))) indicators->setEnabled(diagram->Notation() != 1);
    const int level = diagram->DisplayLevel();
    // In each list the position of an item is the value it stands for. With a display level of 2
    // the third item is checked and the others are cleared.
    const std::pair<const QList<QAction*>*, int> choices[] = {{&m_displayLevelItems, level},
                                                             {&m_notationItems, diagram->Notation()},
                                                             {&m_visibleAttributeItems, diagram->VisibleAttributeInfo()},
                                                             {&m_captionStyleItems, diagram->CaptionStyle()}};
    for (const auto& [items, chosen] : choices)
      for (int i = 0; i < items->size(); ++i) items->at(i)->setChecked(i == chosen);
    // Setting the index would otherwise send the box's change signal, as if the user had picked a
    // level. The blocker lasts to the end of this block.
    const QSignalBlocker block(m_displayLevel);
    // A level outside the entries of the box leaves it with no choice, which is what -1 means to a
    // combo box.
    m_displayLevel->setCurrentIndex(level >= 0 && level < m_displayLevel->count() ? level : -1);
  }
  if (TCVPanel* canvas = ActiveCanvas()) m_zoomPercentage->setText(QString::number(canvas->Zoom()) + u'%');
  if (QAction* alignToGrid = Action(QStringLiteral("mnuAligntoGrid")))
    alignToGrid->setEnabled(project && AlignToGridEnabled());
  UpdateTitle();
  UpdateDiagramButton();
}

void TFormMain::UpdateTitle() {
  // The test for m_projects lets the title be set even when there is no list of projects.
  TKORProject* project = m_projects ? m_projects->GetActiveProject() : nullptr;
  QString caption = ProductName + QLatin1String(" v") + VersionText + QLatin1String(" - ");
  if (project) caption += project->FileName();
  caption += QLatin1String(" -");
  setWindowTitle(caption);
  // A shorter title beside the window's own: the file name without its folder, as in "orders.qtr -
  // " and the product name, or the product name alone without a project.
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
  // While this flag is set closeEvent refuses to close the window. Each ShowProgress therefore
  // needs a HideProgress after it, also when the operation fails.
  Options().busy = true;
  // Made on first use and then kept: HideProgress only hides it, and the destructor frees it.
  if (!m_progress) m_progress = std::make_unique<TFormProgress>(this);
  // The window serves one operation at a time: no count or Cancel of the last.
  m_progress->SetCount(0, 0);
  m_progress->SetCancellable(false);
  m_progress->setWindowTitle(caption);
  m_progress->SetText(text);
  m_progress->show();
  // Lets the progress window appear before the work takes the thread. User input is held back, so
  // no second command can start in between.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::SetProgressText(const QString& text) {
  if (m_progress) m_progress->SetText(text);
}

void TFormMain::HideProgress() {
  if (m_progress) m_progress->hide();
  Options().busy = false;
}

// ---- Targets --------------------------------------------------------------------------

void TFormMain::RefreshTargetMenus() {
  // The list of targets is read again first, because the menus and the type files below are made
  // from it.
  m_targets->Refresh();
  m_manageDataTypes->clear();
  QStringList names = m_targets->GetNames();
  // Sorted without regard to case; a plain comparison would put names in small letters after those
  // in capitals.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : names) {
    QAction* item = m_manageDataTypes->addAction(QString(name).replace(u'&', QLatin1String("&&")));
    // The click looks the target up by its name and takes the ID from the list as it is then, so
    // no reference into the list is kept.
    connect(item, &QAction::triggered, this, Guarded(this, [this, name] {
              Q_EMIT ManageDataTypesRequested(m_targets->FindByName(name).ID);
            }));
  }
  for (QMenu* menu : std::as_const(m_importMenus))
    BuildImportMenu(*menu, *m_targets, [this](const QString& targetID, bool sqlFile) {
      RunGuarded(this, [&] { DoImport(targetID, sqlFile); });
      UpdateCommandStates();
    });
  // A target without a data-type file gets an empty one, so its data types can
  // be edited. Only the ".typ" is made, under the definition's own file name:
  // an empty ".def" would be listed as one more target at the next refresh.
  for (int i = 0; i < m_targets->Count(); ++i) {
    const QString typeFile = m_targets->GetByIndex(i).ID + QLatin1String(".typ");
    // An existing file must be skipped, since opening it with WriteOnly would empty it.
    if (!FindTargetFile(typeFile).isEmpty()) continue;
    QFile file(TargetFileForWriting(typeFile));
    // Opening is enough to create the empty file, and it closes when the variable goes out of
    // scope. A failure ends the loop with an exception, so the targets after this one get no file
    // in this round, but the menus above are already filled.
    if (!file.open(QIODevice::WriteOnly))
      throw EKORFileError(tr("Unable to create the file \"%1\".").arg(file.fileName()), file.errorString());
  }
}
