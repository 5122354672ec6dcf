#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TKORDataDictionary;
class TKORDiagram;
class TKORProject;

// The open projects of the program and the active one. The first list made is
// the one the global accessors (ActiveProject ...) answer for.
class TKORProjects {
public:
  using TActiveChangedEvent = std::function<void(TKORProject* active, TKORProject* previous)>;
  using TProjectEvent = std::function<void(TKORProject* project)>;

  TKORProjects();
  // Frees the projects that are still open, last first, without events.
  ~TKORProjects();
  TKORProjects(const TKORProjects&) = delete;
  TKORProjects& operator=(const TKORProjects&) = delete;

  int Count() const { return static_cast<int>(m_projects.size()); }
  // Throws EKORIndexError outside the list.
  TKORProject* GetItem(int index) const;
  int IndexOf(const TKORProject* project) const;

  // A new, empty project in the list, made active, then named after the first
  // "Project<n>.qtr" that does not exist in NewProjectFolder (so
  // OnFileNameChanged fires).
  TKORProject* NewProject();
  // The folder new projects are named in: the one set, else
  // DefaultDocumentFolder (the last folder used, else the user's documents).
  QString NewProjectFolder() const;
  void SetNewProjectFolder(const QString& folder) { m_newProjectFolder = folder; }

  TKORProject* GetActiveProject() const { return m_activeProject; }
  TKORProject* PreviousProject() const { return m_previousProject; }
  // previous := active; active := project; OnActiveChanged(project, previous).
  void SetActiveProject(TKORProject* project);
  // When it is the active project, none becomes active; then, when it is the
  // previous project, there is no previous project (both checks run: the
  // first makes it the previous one); then OnProjectRemoved.
  void ProjectRemoved(TKORProject* project);

  void SetOnActiveChanged(TActiveChangedEvent event) { m_onActiveChanged = std::move(event); }
  void SetOnProjectRemoved(TProjectEvent event) { m_onProjectRemoved = std::move(event); }

private:
  friend class TKORProject;
  // Removes the project from the list and frees it.
  void Release(TKORProject* project);

  std::vector<std::unique_ptr<TKORProject>> m_projects;
  TKORProject* m_activeProject = nullptr;
  TKORProject* m_previousProject = nullptr;
  QString m_newProjectFolder;
  TActiveChangedEvent m_onActiveChanged;
  TProjectEvent m_onProjectRemoved;
};

// The active project of the program's project list; none when there is none.
TKORProject* ActiveProject();
// Its data dictionary, or none.
TKORDataDictionary* ActiveDataDictionary();
// Its active diagram, or none.
TKORDiagram* ActiveDiagramControl();
// Where the last mouse press on the active diagram was (0 without one).
int GetActiveDiagramClickX();
int GetActiveDiagramClickY();
