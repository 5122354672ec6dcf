#pragma once

#include "cvPanelView.h"
#include "zNamedObject.h"

#include <QLatin1String>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QWheelEvent;
class TCVPanel;

class TFormMessageList;
class TFormObjectBrowser;
class TFormProgress;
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
  TFormMessageList* MessagesWindow() const { return m_messageList; }
  THelpRouter& HelpRouter() const { return *m_helpRouter; }
  TFormObjectBrowser* ObjectBrowser() const { return m_objectBrowser; }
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

  // Closes the active project (asking to save it), then opens the file as the
  // active project and puts it on top of the recent files. A file that cannot be
  // read throws and leaves no project of it open. Without a file name: a new
  // project for a target DBMS the user chooses.
  void OpenProject(const QString& fileName);
  // True when no project is open any more; false when the user cancelled. A
  // failed save throws and keeps the project open.
  bool CloseProject();
  // Saves in the project's file; without such a file asks for a name first.
  void SaveProject();
  // Asks for a file name and saves the project under it.
  void SaveProjectAs();
  // Checks the active model; messages go to the messages window. True when it
  // found no error (or there is no project).
  bool CheckModel(bool showResult, bool clearMessages);
  // Every model message ends here: a new batch in the messages window, selected.
  void ModelMessage(MessageKind kind, TKORNamedObject* object, const QString& text);

  // ---- Diagram commands -----------------------------------------------------------------

  // The canvas of the active diagram; none without a project or an active diagram.
  // Every diagram command reaches the canvas through here.
  TCVPanel* ActiveCanvas() const;
  // Asks what to draw, the file and the image size, then writes the image.
  // Reports "Image saved to file ..." only once the file is written; a refused
  // write throws and leaves no file.
  void ExportDiagramAsImage();
  // The print preview of the active diagram, from which the user prints.
  void PrintDiagram();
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
  // Re-reads the target catalogue, rebuilds "Manage data types" and creates a
  // missing data-type file of a target as an empty file in the user's folder.
  void RefreshTargetMenus();
  QMenu* ManageDataTypesMenu() const { return m_manageDataTypes; }

  // The remembered height of the messages window's dock (option "messagelistheight").
  void RememberMessagesHeight();

  // Opens the command line's single project file, when it names one that exists.
  void OpenFromCommandLine();

Q_SIGNALS:
  // A target of "Manage data types" was chosen (its id).
  void ManageDataTypesRequested(const QString& targetID);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Wheel turns anywhere over the window scroll the active diagram; the
  // window's first paint after the start-up registers the project file type.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  void CreateDiagramArea();
  QAction* AddAction(QMenu* menu, const char* name, const QString& caption, void (TFormMain::*handler)());
  void FirstShow();
  void DeferredStartup();
  void ActiveProjectChanged();
  void HookProject(TKORProject* project);
  // Saves in the project's file with "Saving Project..." in the status line.
  void SaveWithStatus(TKORProject& project);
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
  // A new project for the target DBMS the user picks, with its main diagram;
  // false when the user cancelled.
  bool CreateNewProject();
  void CloseProjectAction() { CloseProject(); }
  void SaveProjectAction() { SaveProject(); }
  void SaveProjectAsAction() { SaveProjectAs(); }
  void ExitAction() { close(); }
  void MessageListAction();
  void ObjectBrowserAction();
  void CheckModelAction() { CheckModel(true, true); }
  void RestoreToolbarsAction();
  void RestoreMessagesWindowAction();
  void ExportImageAction() { ExportDiagramAsImage(); }
  void PrintAction() { PrintDiagram(); }
  void ZoomInAction() { ZoomBy(kZoomStep); }
  void ZoomOutAction() { ZoomBy(-kZoomStep); }

  static constexpr int kZoomStep = 25;

  QStringList m_parameters;
  std::unique_ptr<THelpRouter> m_helpRouter;
  std::unique_ptr<TTargetDatabases> m_targets;
  std::unique_ptr<TKORProjects> m_projects;
  std::unique_ptr<TFormProgress> m_progress;
  TKORMRU* m_mru = nullptr;
  TFormMessageList* m_messageList = nullptr;
  TFormObjectBrowser* m_objectBrowser = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_reopenMenu = nullptr;
  QMenu* m_manageDataTypes = nullptr;
  QMenu* m_diagramsMenu = nullptr;
  QToolButton* m_diagramButton = nullptr;
  QComboBox* m_displayLevel = nullptr;
  QList<QAction*> m_displayLevelItems;
  QWidget* m_container = nullptr;
  QPointer<TCVPanelView> m_canvasView;
  QLabel* m_zoomPercentage = nullptr;
  QLabel* m_databaseType = nullptr;
  QLabel* m_progressText = nullptr;
  QString m_applicationTitle;
  bool m_firstShowDone = false;
  bool m_startupDone = false;
  bool m_terminated = false;
  // The start-up is done and the project file type not yet registered.
  bool m_fileTypeDue = false;
  // A project file is being opened: the object browser is filled once, when
  // the opened project becomes the active one, not also when it has loaded.
  bool m_opening = false;
};
