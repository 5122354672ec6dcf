#pragma once

#include "cvPanelView.h"
#include "zApplication.h"
#include "zDiagram.h"
#include "zNamedObject.h"
#include "zReports.h"

#include <QElapsedTimer>
#include <QLatin1String>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QWheelEvent;
class TCVPanel;
class TDiagramInteraction;

class TActiveProject;
class TFormMessageList;
class TFormObjectBrowser;
class TFormProgress;
class TKORDiagram;
class THelpRouter;
class TKORMRU;
class TKORProject;
class TKORProjects;
class TTargetDatabases;

// The program's main window: menus, tool bars, the diagram area, the messages
// window docked at the bottom and the status bar. It owns the process-wide
// objects (target catalogue, open projects, recent files, progress window),
// runs the start-up once it is first shown and the shut-down when it closes.
class TFormMain : public QMainWindow {
  Q_OBJECT

public:
  // The version the caption, the About box and the settings carry.
  static constexpr QLatin1String VersionText{"4.1.3"};
  static constexpr QLatin1String ProductName{"Quintor for Databases"};

  // `parameters`: the command line after the program's name, with Qt's own
  // options taken out.
  explicit TFormMain(QStringList parameters = {}, QWidget* parent = nullptr);
  ~TFormMain() override;

  TKORProjects& Projects() const { return *m_projects; }
  TTargetDatabases& Targets() const { return *m_targets; }
  TKORMRU& MRU() const { return *m_mru; }
  // Follows the active project and runs the commands on the project as a whole.
  TActiveProject& ActiveProjectHandler() const { return *m_activeProject; }
  TFormMessageList* MessagesWindow() const { return m_messageList; }
  THelpRouter& HelpRouter() const { return *m_helpRouter; }
  TFormObjectBrowser* ObjectBrowser() const { return m_objectBrowser; }
  // The drawing tools and what the gestures on the diagram do.
  TDiagramInteraction& DiagramInteraction() const { return *m_diagramInteraction; }
  QList<QToolBar*> ToolBars() const;
  // The menu item or tool button of that object name; none when there is none.
  QAction* Action(const QString& name) const;
  QLabel* StatusPanel(const QString& name) const;
  // The caption the desktop's task list shows for the program.
  const QString& ApplicationTitle() const { return m_applicationTitle; }
  // The deferred start-up has run (and, unless Terminated, opened what it should).
  bool StartupDone() const { return m_startupDone; }
  // The start-up found no definitions folder and ended the program.
  bool Terminated() const { return m_terminated; }

  // ---- Commands -------------------------------------------------------------------------

  // The project commands of zApplication.h, run for this window.
  void OpenProject(const QString& fileName);
  bool CloseProject();
  void SaveProject();
  void SaveProjectAs();
  // Checks the active model; messages go to the messages window. True when it
  // found no error (or there is no project).
  bool CheckModel(bool showResult, bool clearMessages);
  // Every model message ends here: a new batch in the messages window, selected.
  void ModelMessage(MessageKind kind, TKORNamedObject* object, const QString& text);
  // "View object" and a double click in the messages window: the selected
  // message's object picked on the active diagram and its dialog opened.
  // Nothing without a selected message or when its object is gone.
  void ViewMessageObject();

  // ---- Diagram commands -----------------------------------------------------------------

  // The canvas of the active diagram; none without a project or an active diagram.
  // Every diagram command reaches the canvas through here.
  TCVPanel* ActiveCanvas() const;
  // Asks what to draw, the file and the image size, then writes the image.
  // Reports "Image saved to file ..." only once the file is written; a refused
  // write throws and leaves no file.
  void ExportDiagramAsImage();
  // The report of the kind of the active project: its dialog, the diagram
  // image, the run and the offer to view the result.
  void Report(TKORReportKind kind);
  // The print preview of the active diagram, from which the user prints.
  void PrintDiagram();
  // The page setup of the program's printer. On OK its page is the one new
  // diagrams take, and the active project's diagrams apply the display
  // preferences again.
  void PrinterSetup();
  // The active project's last generated files, in the generated-files window.
  void ViewLastGeneratedFiles();
  // The canvas refuses a zoom outside its range and keeps the current one.
  void ZoomBy(int step);
  // 0 attributes, 1 keys, 2 primary keys, 3 entity name only.
  void SetDisplayLevel(int level);

  // ---- Window state ---------------------------------------------------------------------

  void UpdateCommandStates();
  // Every tool-bar button and every item below the menu bar's menus.
  void EnableCommands(bool enabled);
  void UpdateTitle();
  void UpdateDiagramButton();
  // The progress window of a long operation; IsBusy is set until HideProgress.
  void ShowProgress(const QString& caption, const QString& text);
  void SetProgressText(const QString& text);
  void HideProgress();
  TFormProgress* ProgressWindow() const { return m_progress.get(); }
  void ShowMessagesWindow(bool visible);
  // Shown only while a project is active.
  void ShowObjectBrowser(bool visible);
  // Re-reads the target catalogue, rebuilds "Manage data types" and the
  // "Import" sub-menus, and creates a missing data-type file of a target as an empty file in the user's folder.
  void RefreshTargetMenus();
  QMenu* ManageDataTypesMenu() const { return m_manageDataTypes; }

  // The remembered height of the messages window's dock (option "messagelistheight").
  void RememberMessagesHeight();
  // The remembered width of the object browser's dock, left or right
  // (options "leftobjectbrowserwidth", "rightobjectbrowserwidth").
  void RememberObjectBrowserWidth();

  // Opens the command line's single project file, when it names one that exists.
  void OpenFromCommandLine();

Q_SIGNALS:
  // A target of "Manage data types" was chosen (its id).
  void ManageDataTypesRequested(const QString& targetID);
  // The deferred start-up has run and the window has been drawn since, with
  // the project it opened; sent once.
  void StartupDrawn();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Wheel turns anywhere over the window scroll the active diagram; the
  // window's first paint after the start-up registers the project file type.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TActiveProject;

  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  void CreateDiagramArea();
  void ConnectObjectBrowser();
  QAction* AddAction(QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)());
  // A sub-menu of checkable items, one per {object name, caption}; a click
  // passes the item's index to `choose`. Its items, in order.
  QList<QAction*> AddChoiceMenu(QMenu* menu, const char* name, const QString& caption,
                                std::initializer_list<std::pair<const char*, const char*>> items,
                                std::function<void(TKORDiagram* diagram, int index)> choose);
  void FirstShow();
  void DeferredStartup();
  // What the application commands use of the window.
  void InstallApplicationHost();
  // Puts the active project's diagram into the diagram area.
  void HostActiveDiagram();
  void ShowDiagramsMenu();
  // True when the turn scrolled the diagram (or was taken for it).
  bool FormMouseWheel(QWheelEvent* event);
  void ShowAbout();
  void HelpIndexAction();
  // The items a project stamp can show, in their order.
  static void SetStampItemNames();
  // The default printer's page in printer pixels and its orientation (0
  // portrait, 1 landscape).
  static void ReadPrinterMetrics();
  // The main window's handling of any exception from a command.
  static void ShowException(QWidget* parent, const QString& message, const QString& detail);

  void NewProjectAction() { OpenProject(QString()); }
  void OpenProjectAction();
  void CloseProjectAction() { CloseProject(); }
  void SaveProjectAction() { SaveProject(); }
  void SaveProjectAsAction() { SaveProjectAs(); }
  void ExitAction() { close(); }
  void MessageListAction();
  void ObjectBrowserAction();
  void CheckModelAction() { CheckModel(true, true); }
  void GenerateDatabaseAction();
  void RegenerateOldVersionAction();
  void AlterDatabaseAction();
  void RestoreToolbarsAction();
  void RestoreMessagesWindowAction();
  void RestoreObjectBrowserAction();
  void SelectAllAction();
  // The dialog of the one object selected on the active diagram.
  void ObjectPropertiesAction();
  // Inverts an indicator switch of the active diagram; its symbols follow.
  void ToggleIndicator(bool (TKORDiagram::*get)() const, void (TKORDiagram::*set)(bool));
  void PrimaryKeyIndicatorAction() { ToggleIndicator(&TKORDiagram::ShowPKIndicator, &TKORDiagram::SetShowPKIndicator); }
  void ForeignKeyIndicatorAction() { ToggleIndicator(&TKORDiagram::ShowFKIndicator, &TKORDiagram::SetShowFKIndicator); }
  void NotNullIndicatorAction() {
    ToggleIndicator(&TKORDiagram::ShowNotNullIndicator, &TKORDiagram::SetShowNotNullIndicator);
  }
  void DeleteDiagramAction() { SelectAndDeleteObject(KORObjectType::Diagram); }
  void ExportImageAction() { ExportDiagramAsImage(); }
  void PrintAction() { PrintDiagram(); }
  void PrinterSetupAction() { PrinterSetup(); }
  void ViewLastGeneratedAction() { ViewLastGeneratedFiles(); }
  void HtmlReportAction() { Report(TKORReportKind::Html); }
  void RtfReportAction() { Report(TKORReportKind::Rtf); }
  void PdfReportAction() { Report(TKORReportKind::Pdf); }
  void CopyAction() { CopySelection(nullptr, CopyBuffer()); }
  void PasteAction();
  void DeleteAction() { DeleteSelection(); }
  void DuplicateAction() { DuplicateSelection(); }
  void SearchAction() { SearchModel(); }
  void NewEntityAction();
  void DeleteEntityAction() { SelectAndDeleteObject(KORObjectType::Entity); }
  void EntitiesAction() { EditObjectOfKind(KORObjectType::Entity); }
  void NewRelationshipAction() { NewRelationship(); }
  void DeleteRelationshipAction() { SelectAndDeleteObject(KORObjectType::Relationship); }
  void RelationshipsAction() { EditObjectOfKind(KORObjectType::Relationship); }
  void UpdateIndexesAction() { UpdateIndexesOnKeys(); }
  // The grid of every domain, sequence, procedure or view of the active model.
  void ShowObjectGridOf(TKORObjectType kind);
  void DomainsAction() { ShowObjectGridOf(KORObjectType::Domain); }
  void SequencesAction() { ShowObjectGridOf(KORObjectType::Sequence); }
  void ProceduresAction() { ShowObjectGridOf(KORObjectType::Procedure); }
  void ViewsAction() { ShowObjectGridOf(KORObjectType::View); }
  void ReplaceDataTypesAction();
  void ZoomInAction() { ZoomBy(kZoomStep); }
  void ZoomOutAction() { ZoomBy(-kZoomStep); }
  void SwitchTargetAction();
  void SortAttributesAction();
  void OptionsAction();
  void VersionsAction();
  void ProjectOptionsAction();
  void DisplayPreferencesAction();
  void AlignAction();
  void AlignToGridAction();
  void AutoLayoutAction();
  void DiagramPropertiesAction();
  void DiagramColorAction();
  void AddRemoveObjectsAction();
  void NewSubDiagramAction();
  void NewDiagramFromSelectionAction();
  void DiagramsAction();
  void NamingToolAction();
  void ToDoListAction();
  void CreateNewTargetAction();
  void InsertEntitiesFromProjectAction() { InsertFromProject(KORObjectType::Entity); }
  void InsertDomainsFromProjectAction() { InsertFromProject(KORObjectType::Domain); }
  // The insert from another project file, then the model check and the diagrams redrawn.
  void InsertFromProject(TKORObjectType kind);
  void AttributePackagesAction();

  static constexpr int kZoomStep = 25;

  QStringList m_parameters;
  std::unique_ptr<THelpRouter> m_helpRouter;
  std::unique_ptr<TTargetDatabases> m_targets;
  std::unique_ptr<TKORProjects> m_projects;
  std::unique_ptr<TFormProgress> m_progress;
  std::unique_ptr<TKORApplicationHost> m_applicationHost;
  TKORMRU* m_mru = nullptr;
  TActiveProject* m_activeProject = nullptr;
  TFormMessageList* m_messageList = nullptr;
  TFormObjectBrowser* m_objectBrowser = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_editMenu = nullptr;
  QMenu* m_formatMenu = nullptr;
  TDiagramInteraction* m_diagramInteraction = nullptr;
  QMenu* m_reopenMenu = nullptr;
  QMenu* m_manageDataTypes = nullptr;
  QList<QMenu*> m_importMenus;  // the File and Database menus' "Import"
  QMenu* m_diagramsMenu = nullptr;
  QToolButton* m_diagramButton = nullptr;
  QComboBox* m_displayLevel = nullptr;
  QList<QAction*> m_displayLevelItems;
  QList<QAction*> m_notationItems;
  QList<QAction*> m_visibleAttributeItems;
  QList<QAction*> m_captionStyleItems;
  QWidget* m_container = nullptr;
  QPointer<TCVPanelView> m_canvasView;
  QLabel* m_zoomPercentage = nullptr;
  QLabel* m_databaseType = nullptr;
  QLabel* m_progressText = nullptr;
  QElapsedTimer m_statusPainted;
  QString m_applicationTitle;
  bool m_firstShowDone = false;
  bool m_startupDone = false;
  bool m_terminated = false;
  // The start-up is done and the project file type not yet registered.
  bool m_fileTypeDue = false;
  // The start-up is done and StartupDrawn not yet sent.
  bool m_drawnDue = false;
};
