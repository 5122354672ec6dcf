/*
 * Keeps the main window in step with the active project and carries out commands that touch its
 * whole model. A change of project enters through ActiveProjectChanged, which hooks a
 * TProjectEvents relay onto the project; the relay turns the project's callbacks into Qt signals,
 * and the handlers connected here host diagrams, report progress, convert old files and prepare a
 * loaded model. The remembered tree project and target let ActiveProjectChanged skip a tree that
 * ProjectLoaded has filled. Changes to the model are generally followed by a refresh of the
 * diagrams, and model messages leave through MessageSink, which must be installed again after a
 * check.
 */
#include "zActiveProject.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "frmMessageList.h"
#include "frmApplyNameTemplates.h"
#include "frmNamingTools.h"
#include "frmSelectTarget.h"
#include "frmSortAttributes.h"
#include "frmMain.h"
#include "frmProjectProperties.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zConversion.h"
#include "zDataDictionary.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagramCommands.h"
#include "zDiagrams.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zMessagesPanel.h"
#include "zNameTemplates.h"
#include "zModelGraph.h"
#include "zOptions.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRelationshipBase.h"
#include "zTargetDatabases.h"
#include "zVersions.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>

namespace {

// The context is fixed by hand because free functions and lambdas here have no tr() of their own;
// translations are looked up under this exact string.
QString Tr(const char* text) { return QCoreApplication::translate("TActiveProject", text); }

TKORObjectType TypeOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

// Gives null at the first link that fails: no diagram, a canvas of another kind, or an object
// without a symbol on it. Callers therefore test just the final pointer.
TCVControl* ControlOf(const TKORDiagram* diagram, const TKORNamedObject* object) {
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  TCVObject* symbol = canvas ? canvas->SymbolOf(object) : nullptr;
  return symbol ? symbol->AsControl() : nullptr;
}

// The target's name in the catalogue; its id when the catalogue has none.
QString TargetName(const TTargetDatabases& targets, const QString& id) {
  // Just EKORError is turned into the fallback; other exceptions pass through. SwitchTargetDBMS
  // relies on the fallback for its closing message, where the old id may be empty or unknown to
  // the catalogue.
  try {
    return targets.FindByID(id).Name;
  } catch (const EKORError&) {
    return id;
  }
}

QStringList SortedTargetNames(const TTargetDatabases& targets) {
  QStringList names = targets.GetNames();
  // Sorts a local copy, so the catalogue keeps its own order. Names that differ only in case
  // compare equal, and std::sort promises no order between them.
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

// Runs the finisher when it goes, however the scope is left.
template <class F>
struct TFinally {
  F finish;
  // The finisher must not throw: a destructor is noexcept by default, so an escaping exception
  // would end the program.
  ~TFinally() { finish(); }
};
// Lets TFinally name{lambda} deduce the lambda's type, which C++17 does not do for an aggregate
// without this guide.
template <class F>
TFinally(F) -> TFinally<F>;

}  // namespace

// ---- Project events ----------------------------------------------------------------------

TProjectEvents::TProjectEvents(TKORProject& project, QObject* parent) : QObject(parent), m_project(project) {
  // Each slot holds one function, so these assignments replace whatever was set before. The
  // lambdas capture this relay, so Unhook must run before the relay dies while the project lives
  // on.
  TKORProject::TEvents& events = project.Events();
  events.OnActiveDiagramChanged = [this](TKORDiagram* diagram) { Q_EMIT ActiveDiagramChanged(diagram); };
  events.OnObjectDeleted = [this](TKORNamedObject* object) { Q_EMIT ObjectDeleted(object); };
  events.OnObjectRenamed = [this](TKORNamedObject* object) { Q_EMIT ObjectRenamed(object); };
  events.OnObjectAdded = [this](TKORNamedObject* object) { Q_EMIT ObjectAdded(object); };
  events.OnLoaded = [this](TKORProject& sender) { Q_EMIT Loaded(sender); };
  events.OnDiagramRenamed = [this](TKORDiagram* diagram) { Q_EMIT DiagramRenamed(diagram); };
  events.OnDiagramRemoved = [this](TKORDiagram* diagram) { Q_EMIT DiagramRemoved(diagram); };
  events.OnDiagramAdded = [this](TKORDiagram* diagram) { Q_EMIT DiagramAdded(diagram); };
  events.OnFileNameChanged = [this](TKORProject& sender) { Q_EMIT FileNameChanged(sender); };
  events.OnProgress = [this](TKORProject& sender, int percent) { Q_EMIT Progress(sender, percent); };
  events.OnConvertedFileLoaded = [this](TKORProject& sender) { Q_EMIT ConvertedFileLoaded(sender); };
  // The answer travels back through the targetID reference, so the receiver has to be connected
  // directly: a queued slot would run after the project had already read the value.
  events.OnAskTargetDBMS = [this](TKORProject& sender, QString& targetID) { Q_EMIT AskTargetDBMS(sender, targetID); };
  events.OnBeforeConversion = [this](TKORProject& sender) { Q_EMIT BeforeConversion(sender); };
}

// Leaves the callbacks alone, because the project may be gone by now; ReleaseEvents decides
// whether Unhook may still be called.
TProjectEvents::~TProjectEvents() = default;

// Needs a living project. The list mirrors the constructor's: an event added there must be cleared
// here too, or the project would keep a callback into a destroyed relay.
void TProjectEvents::Unhook() {
  TKORProject::TEvents& events = m_project.Events();
  events.OnActiveDiagramChanged = {};
  events.OnObjectDeleted = {};
  events.OnObjectRenamed = {};
  events.OnObjectAdded = {};
  events.OnLoaded = {};
  events.OnDiagramRenamed = {};
  events.OnDiagramRemoved = {};
  events.OnDiagramAdded = {};
  events.OnFileNameChanged = {};
  events.OnProgress = {};
  events.OnConvertedFileLoaded = {};
  events.OnAskTargetDBMS = {};
  events.OnBeforeConversion = {};
}

// ---- Following the active project ----------------------------------------------------------

const QStringList& TActiveProject::NameTemplateKeys() {
  // RememberNameTemplates and ApplyChangedNameTemplates both walk this list, so a key left out is
  // neither compared nor applied, and its order is the order in which changed templates are
  // applied.
  static const QStringList keys = {
      QStringLiteral("PKCONNAMETEMPLATE"),  QStringLiteral("FKCONNAMETEMPLATE"),
      QStringLiteral("CCONNAMETEMPLATE"),   QStringLiteral("NOTNULLCONNAMETEMPLATE"),
      QStringLiteral("DEFAULTCONNAMETEMPLATE"), QStringLiteral("TCCONNAMETEMPLATE"),
      QStringLiteral("TUCONNAMETEMPLATE"),  QStringLiteral("RELNAMETEMPLATE")};
  return keys;
}

TActiveProject::TActiveProject(TFormMain& form) : QObject(&form), m_form(form) {}

TActiveProject::~TActiveProject() { ReleaseEvents(); }

void TActiveProject::ReleaseEvents() {
  // The project list may already have freed the project: only a listed one is touched.
  if (m_events && m_form.Projects().IndexOf(&m_events->Project()) >= 0) m_events->Unhook();
  // Destroying the relay also drops the Qt connections made in HookProject, so hooking again later
  // does not make a handler run twice.
  m_events.reset();
}

// Drops the sender and reorders the rest for ModelMessage. The returned function captures this
// object and must not be called after it is gone.
TKORMessageEvent TActiveProject::MessageSink() const {
  return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    m_form.ModelMessage(kind, object, text);
  };
}

void TActiveProject::SetStatusText(const QString& text) {
  if (QLabel* panel = m_form.StatusPanel(QStringLiteral("pProgressBarText"))) {
    panel->setText(text);
    // Paints at once instead of waiting for the event loop, which a long load calling LoadProgress
    // may not reach until it has finished.
    panel->repaint();
  }
}

void TActiveProject::ActiveProjectChanged() {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) {
    m_form.MessagesWindow()->Panel()->Clear();
    Q_EMIT ShowObjectBrowser(false);
    m_form.ShowMessagesWindow(false);
    SetStatusText(Tr("No active project"));
  } else if (!Options().busy) {
    // While the busy option is set the text stays, so a running operation's progress is not wiped
    // by the change of project.
    SetStatusText(QString());
  }
  // A project read just now has its tree already (ProjectLoaded); filling it
  // again would cost as much as the first time on a big model. A new project
  // was shown before its target was given, which brings the folders of its
  // sequences, procedures and views.
  if (!project) {
    Q_EMIT BuildTreeRoots();
    // Forgets the address, so that a later project allocated at the same place is not taken for
    // the one already shown.
    m_treeProject = nullptr;
  } else if (project != m_treeProject || project->DataDictionary().GetTargetDBMS() != m_treeTarget) {
    // Either difference refills the tree. A new project first shown with an empty target and then
    // given one has the same address but another target, so it is filled a second time.
    FillModelTree(*project);
  }
  if (project) {
    HookProject(project);
    // Hooking comes first, so a change reported by SetActiveDiagram already reaches the handler
    // that hosts the diagram.
    if (TKORDiagram* main = project->Diagrams().GetMainDiagram()) project->Diagrams().SetActiveDiagram(main);
  } else {
    HookProject(nullptr);
  }
  // Called directly as well, since there may be no project, no main diagram, or no change event to
  // trigger the handler.
  m_form.HostActiveDiagram();
  m_form.UpdateCommandStates();
  if (project) {
    Q_EMIT ShowObjectBrowser(Options().objectBrowser);
    m_form.ShowMessagesWindow(Options().messagesWindow);
  }
}

void TActiveProject::HookProject(TKORProject* project) {
  // The same project keeps its relay and connections; another project or null releases them first.
  // With null nothing is hooked afterwards.
  if (!m_events || &m_events->Project() != project) ReleaseEvents();
  if (!project) return;
  if (!m_events) {
    m_events = std::make_unique<TProjectEvents>(*project);
    TProjectEvents* events = m_events.get();
    QWidget* window = &m_form;
    connect(events, &TProjectEvents::ActiveDiagramChanged, this, [this, window] {
      RunGuarded(window, [this] {
        m_form.HostActiveDiagram();
        m_form.UpdateCommandStates();
      });
    });
    // Sender and receiver share a thread, so this runs inside the project's notification, and the
    // panel drops the object before the deleting code goes on.
    connect(events, &TProjectEvents::ObjectDeleted, this,
            [this](TKORNamedObject* object) { m_form.MessagesWindow()->Panel()->ForgetObject(object); });
    connect(events, &TProjectEvents::Loaded, this,
            [this, window](TKORProject& loaded) { RunGuarded(window, [&] { ProjectLoaded(loaded); }); });
    connect(events, &TProjectEvents::FileNameChanged, this,
            [this, window] { RunGuarded(window, [this] { m_form.UpdateCommandStates(); }); });
    connect(events, &TProjectEvents::Progress, this,
            [this, window](TKORProject&, int percent) { RunGuarded(window, [&] { LoadProgress(percent); }); });
    connect(events, &TProjectEvents::ConvertedFileLoaded, this,
            [this, window](TKORProject& converted) { RunGuarded(window, [&] { AfterConversion(converted); }); });
    // Without an answer the target stays empty, which aborts the conversion.
    connect(events, &TProjectEvents::AskTargetDBMS, this, [this, window](TKORProject& old, QString& targetID) {
      RunGuarded(window, [&] { AskTargetForOldFile(old, targetID); });
    });
    connect(events, &TProjectEvents::BeforeConversion, this,
            [this, window](TKORProject& old) { RunGuarded(window, [&] { BeforeConversion(old); }); });
    // Emitted once for each new relay and after the connections above. Qt calls slots in the order
    // they were connected, so listeners that connect in response run after the handlers here.
    Q_EMIT ProjectHooked(events);
  }
  // Also for the project hooked already: a model read since may have lost
  // its message event.
  project->DataDictionary().SetOnMessage(MessageSink());
}

void TActiveProject::ProjectLoaded(TKORProject& project) {
  // Lets pending paints through but holds user input back until later, so no click or key can
  // start a command on a model that is still being prepared.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Also records project and target, which is what keeps ActiveProjectChanged from filling the
  // same tree again.
  FillModelTree(project);
  if (TKORDiagram* main = project.Diagrams().GetMainDiagram()) project.Diagrams().SetActiveDiagram(main);
  m_form.HostActiveDiagram();

  TKORDataDictionary& dictionary = project.DataDictionary();
  if (NeedsAutoLayout(&project)) {
    // Relationships are refreshed before the layout so that it works from their current state. The
    // diagram laid out is the active one, set a few steps earlier.
    dictionary.RefreshRelationships();
    if (TKORDiagram* diagram = project.GetActiveDiagramControl()) LayOutDiagram(*diagram);
  }

  {
    TKORPackages& packages = dictionary.Packages();
    // Declared before the callbacks are set, so they are removed even when SyncAttributes throws.
    // The enclosing block ends their life before the model check starts.
    TFinally unhook{[&packages] {
      packages.SetOnMessage({});
      packages.SetOnConfirmDelete({});
    }};
    packages.SetOnMessage(MessageSink());
    // The answer goes back through the confirmed reference; SyncAttributes gets true only after a
    // Yes.
    packages.SetOnConfirmDelete([](TKORNamedObject*, bool& confirmed) {
      confirmed = ConfirmYesNo(
          Tr("The project contains attributes linked to non existing packages or non existing package items. Would "
             "you like to delete these attributes?"));
    });
    packages.SyncAttributes();
  }

  // Comes after the package step, so the check sees the model without the attributes the user
  // agreed to delete. The diagrams are refreshed last because the check itself can delete objects.
  CheckWithRepairs(dictionary);
  RefreshDiagrams(project);
  m_form.UpdateCommandStates();
}

void TActiveProject::FillModelTree(const TKORProject& project) {
  Q_EMIT BuildModelTree();
  // Kept for comparison in ActiveProjectChanged, together with the target the tree was built for;
  // fill the tree through this method or the two no longer describe it.
  m_treeProject = &project;
  m_treeTarget = project.DataDictionary().GetTargetDBMS();
}

void TActiveProject::LoadProgress(int percent) {
  // The two trailing spaces belong to the translated text: 40 gives "Opening project..  40%".
  SetStatusText(Tr("Opening project..  ") + QString::number(percent) + u'%');
}

// ---- Older project files -------------------------------------------------------------------

void TActiveProject::BeforeConversion(TKORProject& project) {
  ShowInfoMessage(BeforeConversionMessage(project.FileName(), project.BackupFileName(), project.FileFormat()));
}

void TActiveProject::AskTargetForOldFile(TKORProject& project, QString& targetID) {
  // The backup named is the one the conversion makes, which it chose before asking.
  ShowInfoMessage(OldFileTargetMessage(project.FileName(), project.BackupFileName()));
  // Cleared before the dialog, so a cancel, an empty choice or a failing name lookup leaves no
  // target behind.
  targetID.clear();
  const QStringList names = SortedTargetNames(m_form.Targets());
  // value(0) gives an empty string for an empty catalogue, where at(0) would be out of range.
  TFormSelectTarget dialog(names, names.value(0), &m_form);
  dialog.setWindowTitle(Tr("Select New Target DBMS"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString name = dialog.GetSelectedTarget();
  if (!name.isEmpty()) targetID = m_form.Targets().FindByName(name).ID;
}

void TActiveProject::AfterConversion(TKORProject& project) {
  // Only a file of this format gets the notes, messages and display settings below; other
  // converted files go straight to the closing message.
  if (project.FileFormat() == u"20") {
    TKORDataDictionary& dictionary = project.DataDictionary();
    TKORDiagram* diagram = project.GetActiveDiagramControl();
    // Turns a note left on an object into a warning linked to that object, then clears it so it is
    // not reported again.
    const auto reportToDo = [this](TKORNamedObject* object) {
      if (object->ToDo().isEmpty()) return;
      m_form.ModelMessage(MessageKind::Warning, object, object->ToDo());
      object->SetToDo(QString());
    };
    QList<TKOREntity*> entities;
    dictionary.GetEntities(entities);
    for (TKOREntity* entity : std::as_const(entities)) {
      // Here the note is an instruction rather than a message. It is cleared even if the entity
      // cannot be centred, so it is carried out at most once.
      if (entity->ToDo() == u"Center") {
        entity->SetToDo(QString());
        QList<TKORTable*> related;
        GetRelatedEntities(entity->ID(), dictionary, related);
        TCVPanel* panel = DiagramPanel(diagram);
        TCVControl* control = ControlOf(diagram, entity);
        // Centring needs exactly two related entities: with A and B the entity is placed between
        // their symbols, while with one or three it stays where it is.
        if (panel && control && related.size() == 2) {
          const TCVControl* a = ControlOf(diagram, related[0]);
          const TCVControl* b = ControlOf(diagram, related[1]);
          if (a && b) panel->CenterControlBetween(control, a, b);
          entity->Changed();
        }
      }
      for (TKORNamedObject* attribute : entity->Attributes()) reportToDo(attribute);
    }
    QList<TKORDomain*> domains;
    dictionary.GetDomains(domains);
    for (TKORDomain* domain : std::as_const(domains)) reportToDo(domain);
    QList<TKORRelationshipBase*> relationships;
    dictionary.GetRelationships(relationships);
    for (TKORRelationshipBase* relationship : std::as_const(relationships)) reportToDo(relationship);

    ShowInfoMessage(Tr("Conversion was successful. You can find the conversion messages in the messages list."));
    ShowInfoMessage(
        Tr("In the old version of Quintor for Databases, a foreign key was always created after creating a new "
           "relationship. The new version of Quintor is more flexible regarding foreign keys. If you go to the "
           "Options dialog and set the \"Foreign Key Name Conflict Resolution\" option to \"Auto (Re)Name\" then "
           "Quintor behaves the same regarding foreign keys as in the old version."));
    ShowInfoMessage(
        Tr("In Quintor version 4 you've got many new display preferences. Because you converted an old file, Quintor "
           "will now automatically use the old version's style. You can change this style in the Display Preferences "
           "dialog under menu \"File\""));
    TKORDisplayPreferences& preferences = project.Diagrams().DisplayPreferences();
    preferences.SetValue(QStringLiteral("IndicatorBitmaps"), QStringLiteral("1"));
    preferences.SetValue(QStringLiteral("UseIndicatorLine"), QStringLiteral("0"));
    preferences.SetValue(QStringLiteral("IndicatorPosition"), QStringLiteral("0"));
    // Applied once, after the three values are set, so the diagrams do not pass through a partly
    // changed style.
    project.Diagrams().ApplyDisplayPreferences();
  }
  ShowInfoMessage(Tr("File converted succesfully."));
}

// ---- Model check ---------------------------------------------------------------------------

void TActiveProject::CheckWithRepairs(TKORDataDictionary& dictionary) { CheckDictionary(dictionary, false); }

// With throughDialog the check runs by way of the main window's CheckModel, otherwise directly on
// the dictionary. Either way the user is asked only if the model holds something the target does
// not support.
void TActiveProject::CheckDictionary(TKORDataDictionary& dictionary, bool throughDialog) {
  // The check deletes what the target cannot hold, and a save would make the
  // loss final: the user decides first.
  const QList<TKORNamedObject*> unsupported = UnsupportedObjects(dictionary);
  bool keep = false;
  if (!unsupported.isEmpty()) {
    QStringList names;
    for (const TKORNamedObject* object : unsupported) names.append(u'"' + object->GetName() + u'"');
    // Yes means delete, so the answer is negated: No sets keep. Both values go into one arg call,
    // so a "%2" inside the DBMS name stays plain text.
    keep = !ConfirmYesNo(Tr("The target DBMS \"%1\" does not support all sequences, procedures and views of the "
                            "model: %2.\r\n\r\nDelete them from the model? No keeps them in the model, but they are "
                            "not generated for this target.")
                             .arg(dictionary.DatabaseSettings().dbmsname, names.join(QStringLiteral(", "))));
  }
  const auto check = [this, &dictionary, throughDialog] {
    // The second false keeps messages already listed, such as those from the package step or a
    // conversion.
    if (throughDialog) return m_form.CheckModel(false, false);
    // The check's messages go to the messages window; afterwards the model's
    // own messages do again, however the check ends.
    TFinally rehook{[this, &dictionary] { dictionary.SetOnMessage(MessageSink()); }};
    dictionary.SetOnMessage(MessageSink());
    dictionary.ModelCheck();
    // ModelCheck's outcome is not passed on; the constant gives both branches the bool result that
    // CheckKeepingUnsupported is handed.
    return true;
  };
  if (keep)
    CheckKeepingUnsupported(dictionary, MessageSink(), check);
  else
    check();
}

// Unlike CheckDictionary this asks nothing: unsupported objects are kept in every case, so
// generating does not cost the user parts of the model.
bool TActiveProject::CheckForGeneration(TKORDataDictionary& dictionary) {
  return CheckKeepingUnsupported(dictionary, MessageSink(), [this] { return m_form.CheckModel(false, false); });
}

// ---- Diagrams ------------------------------------------------------------------------------

// ---- Project commands ----------------------------------------------------------------------

void TActiveProject::ProjectOptions() {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) return;
  // Taken before the dialog opens, because afterwards the old templates could no longer be read
  // from the project. A cancelled dialog applies nothing.
  const QHash<QString, QString> remembered = RememberNameTemplates();
  TFormProjectProperties dialog(*project, &m_form);
  if (dialog.exec() != QDialog::Accepted) return;
  ApplyChangedNameTemplates(remembered);
}

void TActiveProject::SwitchTargetDBMS() {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) return;
  const QStringList names = SortedTargetNames(m_form.Targets());
  // The list opens on the project's own target, where the user looks first.
  TFormSelectTarget dialog(names, TargetName(m_form.Targets(), project->DataDictionary().GetTargetDBMS()), &m_form);
  dialog.setWindowTitle(Tr("Select new target DBMS"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString name = dialog.GetSelectedTarget();
  if (name.isEmpty()) return;
  SwitchTargetDBMS(m_form.Targets().FindByName(name).ID);
}

// Does the switch without asking for a target. The order matters: set the target, convert the
// types, check, then rebuild diagrams and trees from what the check left.
void TActiveProject::SwitchTargetDBMS(const QString& newID) {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project || newID.isEmpty()) return;
  TKORDataDictionary& dictionary = project->DataDictionary();
  // Thrown before anything is changed, so the model stays as it was.
  if (newID == dictionary.GetTargetDBMS())
    throw EKORError(Tr("Selected target DBMS is already the current target DBMS."));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Copied before the target is overwritten; it is needed below to find the old data types and to
  // name the old target in the closing message.
  const QString oldID = dictionary.GetTargetDBMS();
  dictionary.SetTargetDBMS(newID);
  Q_EMIT BuildTreeRoots();
  // A project without a target skips the lookup, and a target without a data-type file gives an
  // empty path; both convert without a source list.
  const QString oldTypes = oldID.isEmpty() ? QString() : TSLDatatypes::FindFileForTarget(oldID);
  if (!oldTypes.isEmpty()) {
    TSLDatatypes source;
    source.LoadFromFile(oldTypes);
    dictionary.ConvertDataTypes(&source);
  } else {
    dictionary.ConvertDataTypes();
  }
  CheckDictionary(dictionary, true);
  m_form.UpdateCommandStates();
  RefreshDiagrams(*project);
  // Filled after the check, which may have removed objects, and records the new target so that
  // ActiveProjectChanged does not fill the tree again.
  FillModelTree(*project);
  Q_EMIT BuildPackagesTree();
  ShowInfoMessage(Tr("Project converted from target DBMS \"%1\" to target DBMS \"%2\".")
                      .arg(TargetName(m_form.Targets(), oldID), TargetName(m_form.Targets(), newID)));
}

void TActiveProject::LoadArchivedVersion(const QString& number) {
  // Declared before the early return and the load, so percentages written by LoadProgress are
  // cleared even if the load throws.
  TFinally clear{[this] { SetStatusText(QString()); }};
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project || number.isEmpty()) return;
  project->LoadVersionText(project->Versions().GetVersionText(number), false);
}

QHash<QString, QString> TActiveProject::RememberNameTemplates() const {
  QHash<QString, QString> result;
  if (const TKORDataDictionary* dictionary = ActiveDataDictionary())
    for (const QString& key : NameTemplateKeys()) result.insert(key, dictionary->DDSETTINGS().GetValue(key));
  return result;
}

// Compares each template with its remembered value and applies only the changed ones, handing over
// the old template too. If just RELNAMETEMPLATE went from "R1" to "R2", the other seven keys are
// skipped, "R1" is passed as previous and the diagrams are redrawn. Returns the sum of what the
// single calls report.
int TActiveProject::ApplyChangedNameTemplates(const QHash<QString, QString>& remembered) {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) return 0;
  TKORDataDictionary& dictionary = project->DataDictionary();
  int changed = 0;
  bool relationshipsChanged = false;
  for (const QString& key : NameTemplateKeys()) {
    const QString previous = remembered.value(key);
    if (dictionary.DDSETTINGS().GetValue(key) == previous) continue;
    changed += ApplyNameTemplate(dictionary, key, 0, previous);
    // Accumulates, so a later key cannot reset the flag.
    relationshipsChanged = relationshipsChanged || key == u"RELNAMETEMPLATE";
  }
  // Relationship names are drawn on the connectors.
  if (relationshipsChanged) RefreshDiagrams(*project);
  return changed;
}

void TActiveProject::SortAttributes() {
  if (!m_form.Projects().GetActiveProject()) return;
  TFormSortAttributes dialog(&m_form);
  if (dialog.exec() != QDialog::Accepted) return;
  // The order is not passed along: SortAllAttributes reads it from the options, which must hold
  // the user's choice by the time the dialog is accepted.
  SortAllAttributes();
}

void TActiveProject::SortAllAttributes() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  if (!dictionary) return;
  Q_EMIT BeginModelTreeUpdate();
  // Set up right after the begin signal, so the tree gets its matching end even when sorting
  // throws; a lone begin would leave the update open.
  TFinally end{[this] { Q_EMIT EndModelTreeUpdate(); }};
  QList<TKOREntity*> entities;
  dictionary->GetEntities(entities);
  const QString order = Options().sortAttributes;
  for (TKOREntity* entity : std::as_const(entities)) entity->SortAttributes(order);
}

void TActiveProject::NamingTool() {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) return;
  TFormNamingTool dialog(project->DataDictionary(), &m_form);
  Q_EMIT BeginModelTreeUpdate();
  // Declared after the dialog and so destroyed before it: the update ends while the dialog still
  // exists, and covers both the renaming and the refresh.
  TFinally end{[this] { Q_EMIT EndModelTreeUpdate(); }};
  if (dialog.exec() == QDialog::Accepted && dialog.Renamed() > 0) RefreshDiagrams(*project);
}

void TActiveProject::ApplyNameTemplateOf(const QString& key) {
  TKORProject* project = m_form.Projects().GetActiveProject();
  if (!project) return;
  Q_EMIT BeginModelTreeUpdate();
  TFinally end{[this] { Q_EMIT EndModelTreeUpdate(); }};
  // Refreshes whenever the dialog function reports true, whatever the key, whereas
  // ApplyChangedNameTemplates does so just for relationship names.
  if (ShowApplyNameTemplate(project->DataDictionary(), key, &m_form)) RefreshDiagrams(*project);
}
