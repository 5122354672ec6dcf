#pragma once

#include "frmModelCheck.h"
#include "zNamedObject.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TFormMain;
class TKORDataDictionary;
class TKORDiagram;
class TKORProject;

// The events of one project as Qt signals. The main window's handlers are
// connected to one of these per hooked project; deleting it cuts every
// connection at once, so a project that is no longer active reaches no handler.
class TProjectEvents : public QObject {
  Q_OBJECT

public:
  // Routes the project's events here; Unhook takes them back.
  explicit TProjectEvents(TKORProject& project, QObject* parent = nullptr);
  ~TProjectEvents() override;
  TKORProject& Project() const { return m_project; }
  // Empties the project's events this object set.
  void Unhook();

Q_SIGNALS:
  void ActiveDiagramChanged(TKORDiagram* diagram);
  void ObjectDeleted(TKORNamedObject* object);
  void ObjectRenamed(TKORNamedObject* object);
  void ObjectAdded(TKORNamedObject* object);
  void Loaded(TKORProject& project);
  void DiagramRenamed(TKORDiagram* diagram);
  void DiagramRemoved(TKORDiagram* diagram);
  void DiagramAdded(TKORDiagram* diagram);
  void FileNameChanged(TKORProject& project);
  void Progress(TKORProject& project, int percent);
  void ConvertedFileLoaded(TKORProject& project);
  // Connected directly: the handler sets the target id the conversion uses.
  void AskTargetDBMS(TKORProject& project, QString& targetID);
  void BeforeConversion(TKORProject& project);

private:
  TKORProject& m_project;
};

// The main window following the active project, and the commands that act on
// the project as a whole: switching the target, loading an archived version,
// re-applying changed name templates and sorting the attributes.
//
// The object browser's trees are not built here: the browser connects to the
// Build... signals and the project's events (Events()).
class TActiveProject : public QObject {
  Q_OBJECT

public:
  // The eight dictionary settings whose name templates the project options
  // change, in the order they are re-applied.
  static const QStringList& NameTemplateKeys();

  explicit TActiveProject(TFormMain& form);
  ~TActiveProject() override;

  // The events of the active project; none without one.
  TProjectEvents* Events() const { return m_events.get(); }

  // The project list's active project changed: the former project's events
  // are cut, the new one's hooked, its main diagram shown and the commands
  // refreshed.
  void ActiveProjectChanged();
  // Routes the project's events and the model's messages to the window (again:
  // a read may have put a new model in place).
  void HookProject(TKORProject* project);

  // After the project read a version: trees, the main diagram, a layout of a
  // model never laid out, the package links, the model check with repairs.
  void ProjectLoaded(TKORProject& project);
  void LoadProgress(int percent);
  // The conversion of an older project file: the information before it, the
  // target of a version-2 file, the follow-up once the converted file is in.
  void BeforeConversion(TKORProject& project);
  void AskTargetForOldFile(TKORProject& project, QString& targetID);
  void AfterConversion(TKORProject& project);

  // "Switch target DBMS...": the target chosen in the dialog.
  void SwitchTargetDBMS();
  // The switch to the target of that id. Throws when it is the current one.
  void SwitchTargetDBMS(const QString& newID);
  // Loads the archived version of that number as the project's model and
  // diagrams; nothing for an empty number.
  void LoadArchivedVersion(const QString& number);
  // The current values of NameTemplateKeys, by key.
  QHash<QString, QString> RememberNameTemplates() const;
  // Each template whose value differs from the remembered one is given to
  // the objects that used the remembered one; the number of objects changed.
  int ApplyChangedNameTemplates(const QHash<QString, QString>& remembered);
  // "Sort attributes...": the order chosen in the dialog, then every entity sorted.
  void SortAttributes();
  // Every entity's attributes by the option "sortattributes".
  void SortAllAttributes();
  // "Search && replace names...": the naming tool on the active dictionary;
  // the tree follows once and the diagrams are redrawn after a change.
  void NamingTool();
  // An item of "Apply name templates": the dialog for the template setting.
  void ApplyNameTemplateOf(const QString& key);

  // The model check that fits the model to its target for good, messages to
  // the messages window. Sequences, procedures and views the target cannot
  // hold are deleted only when the user agrees; otherwise they stay, with a
  // Warning each, and are left out of generation.
  void CheckWithRepairs(TKORDataDictionary& dictionary);
  // The model check before a generation, through the check window: what the
  // target cannot hold is kept, with a Warning each, and left out of the
  // generation; nothing is deleted. True when it found no error.
  bool CheckForGeneration(TKORDataDictionary& dictionary);

  // "Project options...": the project properties dialog; on OK each changed
  // name template reaches the objects that used the one before.
  void ProjectOptions();

Q_SIGNALS:
  // A project's events were routed to a new TProjectEvents: the place to
  // connect the handlers of the object browser and the diagram interaction.
  void ProjectHooked(TProjectEvents* events);
  // For the object browser.
  void BuildTreeRoots();
  void BuildModelTree();
  void BuildPackagesTree();
  void ShowObjectBrowser(bool visible);
  // Around a change of many model objects: the tree need not follow each one.
  void BeginModelTreeUpdate();
  void EndModelTreeUpdate();

private:
  // Cuts the hooked project's events.
  void ReleaseEvents();
  // The window's model-message handler as a model event.
  TKORMessageEvent MessageSink() const;
  void CheckDictionary(TKORDataDictionary& dictionary, bool throughDialog);
  void SetStatusText(const QString& text);
  // Fills the object browser's tree from the project and notes what it was
  // filled from.
  void FillModelTree(const TKORProject& project);

  TFormMain& m_form;
  std::unique_ptr<TProjectEvents> m_events;
  // The project the object browser's tree was last filled from, and the
  // target it had then: the target decides which folders the tree has.
  const TKORProject* m_treeProject = nullptr;
  QString m_treeTarget;
};

