// The main window's handlers that only hand a command on: to the application's
// commands, the active project, the object browser, the help and the saved layout.

#include "frmMain.h"

#include "frmAlign.h"
#include "frmObjectBrowser.h"
#include "frmVersions2.h"
#include "zActiveProject.h"
#include "zApplication.h"
#include "zDiagramCommands.h"
#include "zGenerateDatabase.h"
#include "zHelpRouter.h"
#include "zProjects.h"
#include "zShellSettings.h"

// Passes main window commands straight on to free functions or to the window's helper objects,
// supplying where needed a fixed flag, the active diagram control or the window itself.
void TFormMain::HelpIndexAction() { m_helpRouter->ShowIndex(); }
// The leading :: is essential in the wrappers that share a name with the function they call:
// without it the name would resolve to the member, which would then call itself without end.
void TFormMain::OpenProject(const QString& fileName) { ::OpenProject(fileName); }
bool TFormMain::CloseProject() { return ::CloseProject(); }
void TFormMain::SaveProject() { ::SaveProject(); }
void TFormMain::SwitchTargetAction() { m_activeProject->SwitchTargetDBMS(); }
void TFormMain::SortAttributesAction() { m_activeProject->SortAttributes(); }
void TFormMain::NamingToolAction() { m_activeProject->NamingTool(); }
void TFormMain::AttributePackagesAction() { m_objectBrowser->AttributePackagesCommand(); }
void TFormMain::GenerateDatabaseAction() { DoGenerateDatabase(false); }
// Takes the same route as GenerateDatabaseAction; the true flag alone tells the two commands
// apart.
void TFormMain::RegenerateOldVersionAction() { DoGenerateDatabase(true); }
void TFormMain::AlterDatabaseAction() { DoAlterDatabase(); }
// ManageVersions runs first, as an argument, and its result goes unexamined to
// LoadArchivedVersion.
void TFormMain::VersionsAction() { m_activeProject->LoadArchivedVersion(ManageVersions()); }
void TFormMain::ProjectOptionsAction() { m_activeProject->ProjectOptions(); }
void TFormMain::AlignAction() { AlignSelection(); }
void TFormMain::AutoLayoutAction() { ::AutoLayout(true); }
void TFormMain::DiagramPropertiesAction() { ::EditObjectProperties(ActiveDiagramControl(), 0); }
void TFormMain::DiagramColorAction() { ::ChooseBackgroundColor(ActiveDiagramControl()); }
// Shares EditObjectProperties with DiagramPropertiesAction, which passes 0 where this passes 1.
void TFormMain::AddRemoveObjectsAction() { ::EditObjectProperties(ActiveDiagramControl(), 1); }
void TFormMain::NewSubDiagramAction() { ::NewSubDiagram(); }
void TFormMain::NewDiagramFromSelectionAction() { ::NewDiagramFromSelection(); }
void TFormMain::DiagramsAction() { ::SelectDiagram(); }
void TFormMain::RestoreToolbarsAction() { RestoreToolbars(*this); }
void TFormMain::RestoreObjectBrowserAction() { RestoreObjectBrowser(*this); }
void TFormMain::RestoreMessagesWindowAction() { RestoreMessagesWindow(*this); }
