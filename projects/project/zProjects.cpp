/*
 * Owns the open projects and tracks which one is active and which was active before it. The first
 * list constructed also becomes the process-wide one, through which the free functions at the end
 * reach the active project, its dictionary and its diagram. Closing runs in two steps:
 * ProjectRemoved reacts to the project's OnRemoved while the object still exists, and Release
 * later takes it out and frees it.
 */
#include "zProjects.h"

#include "zDiagrams.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zOptions.h"
#include "zProject.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Projects", text); }

// A second list does not take over the slot, and once the registered list is destroyed the slot
// stays null until another list is constructed.
TKORProjects*& GlobalProjects() {
  static TKORProjects* projects = nullptr;
  return projects;
}

}  // namespace

TKORProjects::TKORProjects() {
  if (!GlobalProjects()) GlobalProjects() = this;
}

TKORProjects::~TKORProjects() {
  if (GlobalProjects() == this) GlobalProjects() = nullptr;
  m_activeProject = nullptr;
  m_previousProject = nullptr;
  while (!m_projects.empty()) m_projects.pop_back();
}

TKORProject* TKORProjects::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EKORIndexError(Tr("Project index %1 out of bounds.").arg(index));
  return m_projects[index].get();
}

int TKORProjects::IndexOf(const TKORProject* project) const {
  for (int i = 0; i < Count(); ++i)
    if (m_projects[i].get() == project) return i;
  return -1;
}

QString TKORProjects::NewProjectFolder() const {
  if (!m_newProjectFolder.isEmpty()) return IncludeTrailingSlash(m_newProjectFolder);
  return DefaultDocumentFolder();
}

TKORProject* TKORProjects::NewProject() {
  auto owned = std::make_unique<TKORProject>(this);
  TKORProject* project = owned.get();
  project->Events().OnRemoved = [this](TKORProject& removed) { ProjectRemoved(&removed); };
  m_projects.push_back(std::move(owned));
  // Listeners of the active change run before the project has its file name.
  SetActiveProject(project);
  project->SetFileName(UniqueFileName(NewProjectFolder(), QStringLiteral("Project"), QStringLiteral(".qtr")));
  return project;
}

void TKORProjects::SetActiveProject(TKORProject* project) {
  m_previousProject = m_activeProject;
  m_activeProject = project;
  if (m_onActiveChanged) m_onActiveChanged(project, m_previousProject);
}

void TKORProjects::ProjectRemoved(TKORProject* project) {
  // SetActiveProject moves the closing project into m_previousProject, so the next line must come
  // after it. With A active and B previous, closing A leaves both null.
  if (project == m_activeProject) SetActiveProject(nullptr);
  if (project == m_previousProject) m_previousProject = nullptr;
  if (m_onProjectRemoved) m_onProjectRemoved(project);
}

void TKORProjects::Release(TKORProject* project) {
  const int index = IndexOf(project);
  if (index < 0) return;
  // Holding the project in a local delays its destruction until the function returns, when neither
  // the list nor the two pointers refer to it.
  std::unique_ptr<TKORProject> owned = std::move(m_projects[index]);
  m_projects.erase(m_projects.begin() + index);
  if (m_activeProject == project) m_activeProject = nullptr;
  if (m_previousProject == project) m_previousProject = nullptr;
}

TKORProject* ActiveProject() { return GlobalProjects() ? GlobalProjects()->GetActiveProject() : nullptr; }

TKORDataDictionary* ActiveDataDictionary() {
  TKORProject* project = ActiveProject();
  return project ? &project->DataDictionary() : nullptr;
}

TKORDiagram* ActiveDiagramControl() {
  TKORProject* project = ActiveProject();
  return project ? project->GetActiveDiagramControl() : nullptr;
}

int GetActiveDiagramClickX() {
  const TKORDiagram* diagram = ActiveDiagramControl();
  // 0 also stands for no active diagram.
  return diagram ? diagram->ClickX() : 0;
}

int GetActiveDiagramClickY() {
  const TKORDiagram* diagram = ActiveDiagramControl();
  return diagram ? diagram->ClickY() : 0;
}
