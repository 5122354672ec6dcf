/*
 * Carries out the application's commands on the active project and diagram: opening and saving
 * projects, creating, editing and deleting objects, copy and paste, index upkeep and search. The
 * main window supplies its services through a host structure, and callbacks it leaves empty are
 * skipped or replaced by a default. Property dialogs come from a registry by object kind;
 * NewObject and NewRelationship open them through EditObjectProperties and undo their work when
 * the user cancels. Deletions and edits that may affect keys propagate them afterwards and then
 * ask about relationships left without attributes. A copy records the names behind the copied
 * links, which the later paste needs to reconnect them.
 */
#include "zApplication.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvSymbols.h"
#include "frmDialog.h"
#include "frmNewRelationship.h"
#include "frmPickList.h"
#include "frmSearch.h"
#include "frmSelectTarget.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFileDialogs.h"
#include "zFolders.h"
#include "zIndex.h"
#include "zMenuUtils.h"
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"
#include "zTargetDatabases.h"
#include "zTrigger.h"
#include "zFileFormat.h"
#include "zVersions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QSet>

#include <algorithm>

#include <exception>
#include <memory>
#include <map>

namespace {

// The texts here belong to no class, so they share the translation context "zApplication".
QString Tr(const char* text) { return QCoreApplication::translate("zApplication", text); }

// Null until SetApplicationHost is called. The pointer is kept as given and never deleted here, so
// the host must outlive its registration.
TKORApplicationHost* s_host = nullptr;

// A static inside the function is built at the first call, so a dialog may be registered during
// program start without depending on the order in which files are initialised.
std::map<TKORObjectType, TKORObjectDialog>& Dialogs() {
  static std::map<TKORObjectType, TKORObjectDialog> dialogs;
  return dialogs;
}

// Without a host the dialogs open with no parent window.
QWidget* DialogOwner() { return s_host ? s_host->window : nullptr; }

// The status line shows the text until the step ends, also when it throws.
class TStatusText {
public:
  // The object must be a named local: a temporary would be destroyed at the end of its statement
  // and clear the text at once.
  explicit TStatusText(const QString& text) { Set(text); }
  ~TStatusText() { Set(QString()); }
  TStatusText(const TStatusText&) = delete;
  TStatusText& operator=(const TStatusText&) = delete;

private:
  static void Set(const QString& text) {
    if (s_host && s_host->setStatusText) s_host->setStatusText(text);
  }
};

void ProjectLoaded() {
  if (s_host && s_host->projectLoaded) s_host->projectLoaded();
}

void AddToRecentFiles(const QString& fileName) {
  if (s_host && s_host->mru) s_host->mru->Add(fileName);
}

void ShowToolWindows() {
  if (!s_host) return;
  const TKOROptions& options = Options();
  if (s_host->showObjectBrowser) s_host->showObjectBrowser(options.objectBrowser);
  if (s_host->showMessagesWindow) s_host->showMessagesWindow(options.messagesWindow);
}

TCVPanel* ActivePanel() { return DiagramPanel(ActiveDiagramControl()); }

// Null for an object that stands on its own as well as for one owned by something other than an
// entity, such as a foreign key held by a relationship.
TKOREntity* OwnerEntity(const TKORNamedObject* object) {
  return object ? dynamic_cast<TKOREntity*>(object->Owner()) : nullptr;
}

// The kinds that live inside an entity. NewObject creates and undoes them through the entity's own
// child lists, while other kinds go through the project and the diagram.
bool IsChildKind(TKORObjectType kind) {
  return kind == KORObjectType::Trigger || kind == KORObjectType::Index || kind == KORObjectType::Attribute ||
         kind == KORObjectType::TableConstraint;
}

// A missing dialog gives the same false as a cancelled one. Callers that must tell them apart ask
// HasObjectDialog or CanEditObject first, as NewObject does to keep its object when there is no
// dialog.
bool RunDialog(TKORObjectDialogRequest request) {
  const auto found = Dialogs().find(request.kind);
  if (found == Dialogs().end() || !found->second) return false;
  request.owner = DialogOwner();
  // A copy: the dialog may register or remove dialogs while it runs.
  const TKORObjectDialog dialog = found->second;
  return dialog(request);
}

// The object a dialog of the kind opens for the object: a foreign key opens
// its relationship, a subcategory connection its subcategory.
TKORNamedObject* DialogObjectOf(TKORNamedObject* object, TKORObjectType kind) {
  // A foreign key whose owner is no relationship yields null here, and EditObjectProperties then
  // refuses to open anything.
  if (kind == KORObjectType::Relationship && dynamic_cast<TKORConstraint*>(object))
    return dynamic_cast<TKORRelationship*>(object->Owner());
  // The parent end is tried first, then the child end. If neither is a subcategory the result is
  // null.
  if (auto* connection = dynamic_cast<TKORSubCategoryConnection*>(object)) {
    if (auto* parent = dynamic_cast<TKORSubCategory*>(connection->GetParentObject())) return parent;
    return dynamic_cast<TKORSubCategory*>(connection->GetChildObject());
  }
  // Attributes, indexes and triggers pass through unchanged although DialogKindOf gives them the
  // entity dialog: that dialog receives the child itself, not its entity.
  return object;
}

// Keys are propagated first, so the questions about relationships without attributes are asked on
// the resulting state. The null test covers an object that belongs to no dictionary; the second
// step works on the active project's dictionary.
void KeysChanged(TKORDataDictionary* dictionary) {
  if (dictionary) dictionary->PropagateKeys();
  DeleteOrphanRelationships();
}

// ---- The links of copied attributes -----------------------------------------------------

// The names of the domains and sequences the copied attributes point at, by
// ID, as the copy found them: the pasted text only holds the IDs, which in
// another project (or after a deletion) name other objects or none.
struct TCopiedLinks {
  // The text the links were recorded for. PasteBuffer compares it with the buffer and ignores the
  // links when the two differ.
  QString text;
  QHash<int, QString> domains;
  QHash<int, QString> sequences;
};

// Keyed by the address of the buffer, not by its content. CopyBuffer and DuplicateBuffer return
// function statics, whose addresses stay the same for the whole run, so each keeps its own record.
QHash<const QStringList*, TCopiedLinks>& CopiedLinks() {
  static QHash<const QStringList*, TCopiedLinks> links;
  return links;
}

void RecordLinks(const TKORDataDictionary& dictionary, const QList<TKORNamedObject*>& objects, const QString& text,
                 const QStringList& buffer) {
  TCopiedLinks links;
  links.text = text;
  // Attributes are reached through their entities; a copied object of another kind adds no links.
  for (TKORNamedObject* object : objects) {
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity) continue;
    for (TKORNamedObject* child : entity->Attributes()) {
      const auto* attribute = static_cast<const TKORAttribute*>(child);
      // The cast also drops an ID that now belongs to an object of another kind. Several
      // attributes using one domain write the same entry again, which changes nothing.
      if (auto* domain = dynamic_cast<const TKORDomain*>(dictionary.FindByID(attribute->StoredDomainID())))
        links.domains.insert(domain->ID(), domain->GetName());
      if (auto* sequence = dynamic_cast<const TKORSequence*>(dictionary.FindByID(attribute->StoredSequenceID())))
        links.sequences.insert(sequence->ID(), sequence->GetName());
    }
  }
  // Replaces the record of the previous copy into the same buffer.
  CopiedLinks().insert(&buffer, std::move(links));
}

// Points the pasted attributes' domain and sequence links at the objects of
// the same name here; a link that names nothing known here is dropped.
void RelinkPasted(const QList<TKORNamedObject*>& created, const TCopiedLinks* links, TKORDataDictionary& dictionary) {
  // Suppose a copied attribute points at domain 12, recorded as "Money". If "Money" has ID 40 in
  // this project the link becomes 40; if there is no such domain it becomes -1. The same goes for
  // sequences.
  for (TKORNamedObject* object : created) {
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity) continue;
    for (TKORNamedObject* child : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(child);
      // An ID of 0 or below counts as no link and is left as it is.
      if (attribute->StoredDomainID() > 0) {
        // Without a record, or with an ID missing from it, the name is empty and the link is
        // dropped rather than left on an object that happens to have the same number.
        const QString name = links ? links->domains.value(attribute->StoredDomainID()) : QString();
        const TKORDomain* domain = name.isEmpty() ? nullptr : dictionary.FindDomain(name);
        attribute->SetDomainID(domain ? domain->ID() : -1);
      }
      if (attribute->StoredSequenceID() > 0) {
        const QString name = links ? links->sequences.value(attribute->StoredSequenceID()) : QString();
        const TKORSequence* sequence = name.isEmpty() ? nullptr : dictionary.FindSequence(name);
        attribute->SetSequenceID(sequence ? sequence->ID() : -1);
      }
    }
  }
}

// Places pasted copies that may lie over the symbols they were copied from
// (a paste or duplicate on the same diagram). On the diagram pasted onto the
// copies move together: their top-left corner to `at` (units) when given,
// else to the nearest place where they cover no other symbol; there they end
// selected. On every other diagram showing them (a sub-diagram's objects are
// on the main diagram too) they move down and to the right by a step, as far
// as it takes to lie over nothing.
void PlacePastedCopies(TKORProject& project, const QList<TKORNamedObject*>& created, TKORDiagram* target,
                       std::optional<QPoint> at) {
  constexpr int kStep = 20;  // units
  constexpr int kMaxSteps = 50;
  const QSet<const TKORNamedObject*> copies(created.begin(), created.end());
  TKORDiagrams& diagrams = project.Diagrams();
  // All diagrams are visited because pasting can put a symbol of the same object on more than one
  // of them. Those without a panel are skipped.
  for (int i = 0; i < diagrams.Count(); ++i) {
    TKORDiagram* diagram = diagrams.GetItem(i);
    TCVPanel* panel = DiagramPanel(diagram);
    if (!panel) continue;
    QList<TCVControl*> moved;
    // Holds the top-left corners of the symbols that are not copies. On diagrams other than the
    // target, a copy counts as covering another symbol when their corners coincide exactly; sizes
    // play no part.
    QSet<std::pair<int, int>> others;
    QRect area;
    for (TCVControl* control : panel->Controls()) {
      if (copies.contains(control->ModelObject())) {
        moved.append(control);
        // Uniting with the initial empty rectangle gives the first symbol's bounds, so `area` ends
        // as the box around all copies.
        area |= QRect(control->Left(), control->Top(), control->Width(), control->Height());
      } else {
        others.insert({control->Left(), control->Top()});
      }
    }
    if (moved.isEmpty()) continue;
    QPoint offset;
    if (diagram == target) {
      // The copies already stand on the panel, so the callback names them as symbols to leave out;
      // otherwise they would block the very places they could take.
      const QPoint place = at ? *at
                              : panel->FindRoom(area.topLeft(), area.size(), [&copies](const TCVControl* control) {
                                  return copies.contains(control->ModelObject());
                                });
      // One offset for all copies keeps their arrangement. With the box at (100, 80) and the place
      // at (300, 200), each copy moves by (200, 120).
      offset = place - area.topLeft();
    } else {
      const auto overlaps = [&](int by) {
        return std::any_of(moved.begin(), moved.end(), [&](const TCVControl* control) {
          return others.contains({control->Left() + by, control->Top() + by});
        });
      };
      // A copy at (100, 100) with other symbols at (100, 100) and (120, 120) fails at 0 and 20 and
      // settles at 40. The search ends at 1000 units, 50 steps of 20, and takes that offset even
      // if it still coincides with something.
      int by = 0;
      while (by < kStep * kMaxSteps && overlaps(by)) by += kStep;
      offset = QPoint(by, by);
    }
    if (!offset.isNull()) {
      for (TCVControl* control : std::as_const(moved))
        control->SetBounds(control->Left() + offset.x(), control->Top() + offset.y(), control->Width(),
                           control->Height());
      // Symbols are placed in units but connectors are moved in pixels, so the offset is converted
      // at this panel's zoom.
      const int pixelsX = UnitsToPixels(offset.x(), panel->Zoom());
      const int pixelsY = UnitsToPixels(offset.y(), panel->Zoom());
      for (TCVConnectorBase* connector : panel->Connectors())
        if (copies.contains(connector->ModelObject())) connector->MoveBy(pixelsX, pixelsY);
      // A connector may join two of the moved symbols, so connectors are refreshed after all
      // symbols have their new bounds.
      for (TCVControl* control : std::as_const(moved)) control->RefreshConnectors();
    }
    if (diagram == target) {
      // Replaces the former selection, normally the originals, so that the next command acts on
      // the copies. Diagrams other than the target keep their selection.
      panel->Selection().Clear();
      panel->Selection().AddAll(QList<TCVObject*>(moved.begin(), moved.end()));
    }
  }
}

// Moves the object's symbol on the diagram to the nearest place where it
// covers no other symbol; a symbol that covers none stays where it is.
void MoveIntoRoom(const TKORNamedObject& object, TKORDiagram* diagram) {
  TCVPanel* panel = DiagramPanel(diagram);
  // The panel may hold no symbol for the object, or one that is not a control, such as a
  // connector; nothing moves then.
  TCVObject* symbol = panel ? panel->FindByObjectID(object.ID()) : nullptr;
  TCVControl* control = symbol ? symbol->AsControl() : nullptr;
  if (!control) return;
  // The callback leaves out the symbol itself, which would otherwise count as occupying its own
  // place and be pushed away.
  const QPoint at = panel->FindRoom(QPoint(control->Left(), control->Top()), QSize(control->Width(), control->Height()),
                                    [control](const TCVControl* other) { return other == control; });
  if (at != QPoint(control->Left(), control->Top())) {
    control->SetBounds(at.x(), at.y(), control->Width(), control->Height());
    control->RefreshConnectors();
  }
}

// Copy and duplicate share this path. The order matters: objects are created, then placed, then
// relinked, and the last two steps work on the list that PasteObjects fills.
void PasteBuffer(const QStringList& buffer, std::optional<QPoint> at = std::nullopt) {
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = ActiveDiagramControl();
  // The buffer is empty before the first copy and holds a single text afterwards; an empty text
  // means there is nothing to paste.
  if (!project || !diagram || buffer.isEmpty() || buffer.front().isEmpty()) return;
  const QString& text = buffer.front();
  QList<TKORNamedObject*> created;
  project->PasteObjects(text, diagram, true, &created);
  PlacePastedCopies(*project, created, diagram, at);
  const auto found = CopiedLinks().constFind(&buffer);
  // The links are used if the buffer still holds the text they were recorded with. Otherwise null
  // is passed on, and RelinkPasted drops the domain and sequence links instead of trusting bare
  // IDs.
  const TCopiedLinks* links = found != CopiedLinks().constEnd() && found->text == text ? &*found : nullptr;
  RelinkPasted(created, links, project->DataDictionary());
}

// A new-project target: looked up before anything is made, so an unknown
// name leaves no empty project behind.
bool CreateNewProject() {
  // Returns false when the host lacks the project list or the targets, and also when the user
  // cancels; OpenProject stops in either case.
  if (!s_host || !s_host->projects || !s_host->targets) return false;
  TFormSelectTarget dialog(s_host->targets->GetNames(), Options().lastTargetDbms, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  const QString name = dialog.GetSelectedTarget();
  if (name.isEmpty()) return false;
  // The choice is remembered as soon as it is made and is preselected the next time.
  Options().lastTargetDbms = name;
  const QString targetID = s_host->targets->FindByName(name).ID;
  TKORProject* project = s_host->projects->NewProject();
  try {
    project->DataDictionary().SetTargetDBMS(targetID);
    project->Diagrams().NewMainDiagram();
  } catch (...) {
    // NewProject has already added the project to the list. It is closed again and the host is
    // told, so that its display matches, before the error goes on to the caller.
    project->Close();
    ProjectLoaded();
    throw;
  }
  if (s_host->setStatusText) s_host->setStatusText(QString());
  ProjectLoaded();
  return true;
}

// False when the user kept a file another program saved in the meantime.
bool SaveWithStatus(TKORProject& project, bool replaceChangedFile = false) {
  const TStatusText status(Tr("Saving Project..."));
  return project.SaveProject(replaceChangedFile);
}

}  // namespace

// ---- Host and registry ------------------------------------------------------------------

TKORApplicationHost* SetApplicationHost(TKORApplicationHost* host) {
  // The previous host is handed back so that a caller can put it in place again later. Null is
  // accepted and switches the host services off.
  TKORApplicationHost* previous = s_host;
  s_host = host;
  return previous;
}

TKORApplicationHost* ApplicationHost() { return s_host; }

void RegisterObjectDialog(TKORObjectType kind, TKORObjectDialog dialog) {
  // A kind has one dialog: a second registration replaces the first, and an empty function removes
  // the entry.
  if (dialog)
    Dialogs()[kind] = std::move(dialog);
  else
    Dialogs().erase(kind);
}

bool HasObjectDialog(TKORObjectType kind) {
  const auto found = Dialogs().find(kind);
  return found != Dialogs().end() && found->second;
}

TKORObjectType DialogKindOf(const TKORNamedObject* object) {
  if (!object) return KORObjectType::None;
  // Constraints are settled before the other kinds because the answer depends on their owner. A
  // foreign key opens its relationship, and the rest open the entity, whether they belong to the
  // table or to a single attribute. With no such owner there is no dialog.
  if (auto* constraint = dynamic_cast<const TKORConstraint*>(object)) {
    if (constraint->Type() == ConstraintType::ForeignKey)
      return dynamic_cast<TKORRelationship*>(constraint->Owner()) ? KORObjectType::Relationship : KORObjectType::None;
    return OwnerEntity(object) || dynamic_cast<TKORAttribute*>(object->Owner()) ? KORObjectType::Entity
                                                                               : KORObjectType::None;
  }
  if (dynamic_cast<const TKOREntity*>(object) || dynamic_cast<const TKORAttribute*>(object) ||
      dynamic_cast<const TKORIndex*>(object) || dynamic_cast<const TKORTrigger*>(object))
    return KORObjectType::Entity;
  // Everything else uses the dialog of its own kind. A subcategory connection is mapped to its
  // subcategory, in step with DialogObjectOf, which picks the matching object.
  const TKORObjectType kind = ObjectKind(object);
  return kind == KORObjectType::SubCategoryConnection ? KORObjectType::SubCategory : kind;
}

bool CanEditObject(const TKORNamedObject* object) {
  const TKORObjectType kind = DialogKindOf(object);
  return kind != KORObjectType::None && HasObjectDialog(kind);
}

TKORObjectType ObjectKind(const TKORNamedObject* object) {
  // A named object that is no database object has no kind, and so no dialog either.
  auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

TKORObjectType ObjectKind(const TKORDiagram* diagram) { return diagram ? KORObjectType::Diagram : KORObjectType::None; }

bool ConfirmDelete(const QString& text) {
  // With confirmations switched off this counts as a yes and nothing is shown.
  if (!Options().confirmDeletions) return true;
  // `text` names the object in question, as DeleteModelObject builds it. An empty text asks about
  // the selection as a whole, as DeleteSelection does for several items.
  return ConfirmYesNo(text.isEmpty() ? Tr("Are you sure that you want to delete the selected object(s) ?")
                                     : Tr("Are you sure that you want to delete %1 ?").arg(text));
}

// ---- Projects ---------------------------------------------------------------------------

void OpenProject(const QString& fileName) {
  // A file that is no project (or cannot be read) is refused before the open
  // project is closed: the user keeps working where they were.
  if (!fileName.isEmpty() && GetFileFormatVersion(fileName).isEmpty())
    throw EKORFormatError(Tr("Unsupported file format."));
  // False means that the user cancelled or that saving did not go through; the current project
  // then stays open and nothing is loaded.
  if (!CloseProject()) {
    ShowToolWindows();
    return;
  }
  if (fileName.isEmpty()) {
    // The former project is already closed here, so cancelling the choice of a target does not
    // bring it back.
    if (!CreateNewProject()) return;
  } else {
    if (!s_host || !s_host->projects) return;
    // The error is held until the inner block has ended. By then the busy flag and the status text
    // are reset, so neither ProjectLoaded nor the code that handles the error runs in the busy
    // state.
    std::exception_ptr failure;
    {
      const TStatusText status(Tr("Opening project..."));
      Options().busy = true;
      // A local whose destructor clears the flag, so it is cleared on each way out of the block,
      // including a throw from NewProject or the host's callback.
      struct TNotBusy {
        ~TNotBusy() { Options().busy = false; }
      } notBusy;
      TKORProject* project = s_host->projects->NewProject();
      // The host learns of the project while it is still empty, before the file is read into it.
      if (s_host->projectCreated) s_host->projectCreated(project);
      try {
        project->OpenProject(fileName);
      } catch (...) {
        // The list never keeps a project whose file could not be read.
        failure = std::current_exception();
        project->Close();
      }
    }
    // A file that failed to load does not enter the recent files.
    if (!failure) AddToRecentFiles(fileName);
    ProjectLoaded();
    // The host has been told by now that the failed project is gone. The throw also skips
    // ShowToolWindows.
    if (failure) std::rethrow_exception(failure);
  }
  ShowToolWindows();
}

// True means that the way is free, also when no project was open. False means that the project is
// still open and the caller must stop.
bool CloseProject() {
  TKORProject* project = ActiveProject();
  if (!project) return true;
  if (project->IsModified()) {
    switch (ConfirmYesNoCancel(Tr("Save changes to project \"%1\" ?").arg(project->FileName()))) {
      case TKORModalResult::Yes:
        // A project never saved has no file yet: its name is asked for, as
        // the initial name may lie in a folder the user never chose.
        if (!QFileInfo::exists(project->FileName())) {
          // Cancelling the file dialog or refusing to overwrite cancels the closing as well, so no
          // changes are lost.
          if (!SaveProjectAs()) return false;
        } else if (!SaveWithStatus(*project)) {
          // The save was declined because another program had changed the file; the project stays
          // open with its changes.
          return false;
        }
        break;
      case TKORModalResult::No: break;
      // Cancel and any other way of leaving the question keep the project open.
      default: return false;
    }
  }
  // Called while the project still exists, so the host can let go of what it shows of it.
  if (s_host && s_host->projectClosing) s_host->projectClosing();
  project->Close();
  return true;
}

void SaveProject() {
  TKORProject* project = ActiveProject();
  if (!project) return;
  // The file on disk decides, not whether a name is set: a new project already has a name but no
  // file, and is sent through the file dialog.
  if (!QFileInfo::exists(project->FileName())) {
    SaveProjectAs();
    return;
  }
  SaveWithStatus(*project);
}

bool SaveProjectAs() {
  TKORProject* project = ActiveProject();
  if (!project) return false;
  QFileDialog dialog(DialogOwner(), Tr("Save Project"));
  TypeFilesByName(dialog);
  dialog.setObjectName(QStringLiteral("SaveProjectDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is the program's own, below.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({Tr("Quintor file (*.qtr)"), Tr("All files (*)")});
  // Typing "orders" saves "orders.qtr"; a name with an extension of its own keeps it.
  dialog.setDefaultSuffix(QStringLiteral("qtr"));
  // A project saved before opens in its own folder; a new one where the
  // user's files go, not where the program stands.
  const QFileInfo current(project->FileName());
  dialog.selectFile(current.exists() ? current.absoluteFilePath()
                                     : QDir(DefaultDocumentFolder()).filePath(current.fileName()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString fileName = dialog.selectedFiles().front();
  // Stored before the overwrite question, so the folder is remembered even when the user then
  // declines.
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  if (!ConfirmOverwrite(fileName)) return false;
  AddToRecentFiles(fileName);
  // SaveProject takes no file name and writes to the one the project holds, so the name has to be
  // set first.
  project->SetFileName(fileName);
  // The user has chosen to replace whatever the file holds.
  return SaveWithStatus(*project, true);
}

// ---- Creating and editing objects -------------------------------------------------------

TKORNamedObject* NewObject(TKORObjectType kind, bool openProperties, TKOREntity* entity,
                           std::optional<QPoint> position, bool findRoom) {
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = ActiveDiagramControl();
  if (!project) return nullptr;
  TKORDataDictionary& dictionary = project->DataDictionary();
  // Without a given position the object goes where the user last clicked on the diagram.
  const QPoint at = position ? *position : QPoint(GetActiveDiagramClickX(), GetActiveDiagramClickY());
  // A cancelled object gives its ID back, so the model is as it was.
  const int lastID = dictionary.LastID();
  TKORNamedObject* object = nullptr;
  switch (kind) {
    case KORObjectType::Entity:
    case KORObjectType::TextArea:
    case KORObjectType::SubCategory:
    case KORObjectType::Groupbox:
      // These kinds exist as symbols, so they cannot be created without an active diagram.
      if (!diagram) return nullptr;
      object = project->AddObjectToDiagram(kind, diagram, at.x(), at.y(), 0, 0);
      // The first of two moves: the dialog then opens with the symbol already in a free place, and
      // `fit` repeats the search once its size has settled.
      if (findRoom && object) MoveIntoRoom(*object, diagram);
      break;
    case KORObjectType::Trigger:
    case KORObjectType::Index:
    case KORObjectType::Attribute:
    case KORObjectType::TableConstraint:
      if (!entity) return nullptr;
      // The snapshot must be taken before the child is added. RestoreChildren goes back to it
      // after a cancel, and ClearChildrenSnapshot discards it after success.
      entity->SaveChildren();
      object = entity->AddChildOfType(kind);
      break;
    case KORObjectType::Domain:
    case KORObjectType::Sequence:
    case KORObjectType::Procedure:
    case KORObjectType::View: {
      // For these kinds the dialog itself creates the object, so the request carries no object.
      // The result is null whatever the dialog answers, and callers cannot read it as a cancel.
      TKORObjectDialogRequest request;
      request.kind = kind;
      request.createNew = true;
      RunDialog(request);
      return nullptr;
    }
    case KORObjectType::Stamp: {
      if (!diagram) return nullptr;
      auto* stamp = dynamic_cast<TKORStamp*>(project->AddObjectToDiagram(kind, diagram, at.x(), at.y(), 0, 0));
      if (!stamp) return nullptr;
      // The fields come from the options and have to be in place before RefreshStamps, since the
      // natural size is measured further down.
      stamp->Properties() = Options().stampFieldNames;
      project->RefreshStamps();
      if (TCVPanel* panel = DiagramPanel(diagram))
        if (auto* control = dynamic_cast<TCVStampControl*>(panel->FindByObjectID(stamp->ID()))) {
          const QPoint centre = panel->GetViewCenter();
          // A stamp ignores `at` and goes to the centre of the view. It gets a provisional 20 by
          // 20, Changed() is called, and then its natural size is read and applied at the same
          // corner.
          control->SetBounds(centre.x(), centre.y(), 20, 20);
          control->Changed();
          control->SetBounds(centre.x(), centre.y(), control->GetNaturalWidth(), control->GetNaturalHeight());
        }
      return nullptr;
    }
    default: return nullptr;
  }
  if (!object) return nullptr;
  auto fit = [&] {
    if (auto* newEntity = dynamic_cast<TKOREntity*>(object)) FitEntityControls(*newEntity);
    // The symbol has its final size only now.
    if (findRoom && diagram && !IsChildKind(kind)) MoveIntoRoom(*object, diagram);
  };
  // Without a dialog for the kind nothing opens, and the object stays.
  if (!openProperties || !CanEditObject(object) || EditObjectProperties(object, 0)) {
    // `entity` may also be passed along with a kind that is not a child, for which no snapshot was
    // taken, so both conditions are tested.
    if (entity && IsChildKind(kind)) entity->ClearChildrenSnapshot();
    fit();
    return object;
  }
  if (entity && IsChildKind(kind)) {
    // Puts the entity's children back as they were before the call, which removes the new child
    // along with any other change the dialog made to them.
    entity->RestoreChildren();
  } else {
    // No question is asked, as the user has just cancelled. The ID counter is reset after the
    // deletion, while no object uses the number any more.
    DeleteModelObject(object, false);
    dictionary.SetLastID(lastID);
  }
  return nullptr;
}

TKORNamedObject* NewConnection(TKORObjectType kind, int relationshipType, TCVControl* parent, TCVControl* child) {
  if (kind != KORObjectType::Relationship && kind != KORObjectType::SubCategoryConnection) return nullptr;
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = ActiveDiagramControl();
  if (!project || !diagram || !parent || !child) return nullptr;
  // A connection has no position of its own, hence the zeros: it is defined by the IDs of the two
  // objects it joins.
  TKORNamedObject* object =
      project->AddObjectToDiagram(kind, diagram, 0, 0, parent->GetObjectID(), child->GetObjectID());
  // `relationshipType` is ignored for a subcategory connection. A null object fails the cast and
  // is returned as null.
  if (auto* relationship = dynamic_cast<TKORRelationship*>(object))
    relationship->SetRelationshipType(static_cast<TKORRelationshipKind>(relationshipType));
  return object;
}

TKORNamedObject* NewRelationship() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  TKORDiagram* diagram = ActiveDiagramControl();
  TCVPanel* panel = DiagramPanel(diagram);
  if (!dictionary || !panel) return nullptr;
  // The form offers the entities of this panel, and the lookups below turn the chosen names back
  // into entities and then into their symbols. Any lookup that fails ends the command before
  // something is created.
  TFormNewRelationship form(*panel, DialogOwner());
  if (form.exec() != QDialog::Accepted) return nullptr;
  TKOREntity* parentEntity = dictionary->FindEntity(form.GetParentName());
  TKOREntity* childEntity = dictionary->FindEntity(form.GetChildName());
  if (!parentEntity || !childEntity) return nullptr;
  TCVObject* parentSymbol = panel->FindByObjectID(parentEntity->ID());
  TCVObject* childSymbol = panel->FindByObjectID(childEntity->ID());
  TCVControl* parent = parentSymbol ? parentSymbol->AsControl() : nullptr;
  TCVControl* child = childSymbol ? childSymbol->AsControl() : nullptr;
  if (!parent || !child) return nullptr;
  TKORNamedObject* relationship = nullptr;
  if (s_host && s_host->createRelationship) {
    // The host's own way of creating a relationship takes precedence. Both branches pass 1 as the
    // relationship type.
    relationship = s_host->createRelationship(parent, child, 1);
  } else {
    // The static_cast relies on a connection requested with this kind being a relationship; null
    // passes through it unchanged.
    auto* made = static_cast<TKORRelationship*>(NewConnection(KORObjectType::Relationship, 1, parent, child));
    if (made) {
      // Foreign keys are created before the propagation, which then carries the parent's keys
      // along the new relationship.
      made->CreateForeignKeys();
      dictionary->PropagateKeys();
    }
    relationship = made;
  }
  if (!relationship) return nullptr;
  // CanEditObject is asked first because a missing dialog would look like a cancel and delete the
  // new relationship.
  if (CanEditObject(relationship) && !EditObjectProperties(relationship, 0)) {
    dictionary->DeleteObject(relationship);
    return nullptr;
  }
  return relationship;
}

// False covers a missing object, a missing dialog and a cancel alike. True means that the user
// accepted and the model has been brought up to date.
bool EditObjectProperties(TKORNamedObject* object, int page) {
  if (!object) return false;
  TKORObjectDialogRequest request;
  request.kind = DialogKindOf(object);
  request.object = DialogObjectOf(object, request.kind);
  request.page = page;
  if (!request.object || !HasObjectDialog(request.kind)) return false;
  TKORDataDictionary* dictionary = GetDataDictionary(object);
  if (!RunDialog(request)) return false;
  // The follow-up depends on what was edited. Entities and relationships can change keys, texts
  // and boxes just need their symbols updated, and other kinds need nothing more here.
  switch (request.kind) {
    case KORObjectType::Entity:
      KeysChanged(dictionary);
      // Also reached for a child such as an attribute or index, as those open the entity dialog;
      // this notification is sent when the entity itself was passed.
      if (dynamic_cast<TKOREntity*>(object)) object->Changed();
      break;
    case KORObjectType::Relationship:
      KeysChanged(dictionary);
      // Notifies the relationship that was edited, which differs from `object` when a foreign key
      // was passed in.
      request.object->Changed();
      break;
    case KORObjectType::TextArea:
    case KORObjectType::Groupbox:
    case KORObjectType::Stamp: object->Changed(); break;
    default: break;
  }
  return true;
}

bool EditObjectProperties(TKORDiagram* diagram, int page) {
  if (!diagram) return false;
  TKORObjectDialogRequest request;
  // Set directly, since a diagram takes no part in DialogKindOf. With no dialog registered for
  // diagrams, RunDialog returns false.
  request.kind = KORObjectType::Diagram;
  request.diagram = diagram;
  request.page = page;
  return RunDialog(request);
}

bool EditObjectOfKind(TKORObjectType kind) {
  const QString name = PickObjectName(kind, Tr("Available %1").arg(ObjectTypePluralName(kind)));
  if (name.isEmpty()) return false;
  // Diagrams belong to the project and not to its dictionary, so they are looked up separately. A
  // name that is not found gives null, which both overloads answer with false.
  if (kind == KORObjectType::Diagram) {
    TKORProject* project = ActiveProject();
    return project && EditObjectProperties(project->Diagrams().FindByName(name), 0);
  }
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  return dictionary && EditObjectProperties(dictionary->FindByTypeAndName(kind, name), 0);
}

QString PickObjectName(TKORObjectType kind, const QString& title) {
  TKORProject* project = ActiveProject();
  // Without a project the result is the same empty name as after a cancelled list, so callers have
  // a single case to handle.
  if (!project) return QString();
  QStringList names;
  if (kind == KORObjectType::Diagram)
    project->Diagrams().GetDiagramNames(names);
  else
    project->DataDictionary().GetNamesOfType(kind, names);
  return PickFromNames(names, title);
}

QString PickFromNames(const QStringList& names, const QString& title) {
  // The host can supply its own list; otherwise the standard pick list opens.
  if (s_host && s_host->pickFromList) return s_host->pickFromList(names, title);
  return PickFromList(names, title);
}

// ---- Deleting ---------------------------------------------------------------------------

void SelectAndDeleteObject(TKORObjectType kind) {
  // An empty name means that nothing was picked. The deletion itself still asks for confirmation,
  // as both calls below pass true.
  const QString name =
      PickObjectName(kind, Tr("Select %1 to delete").arg(ObjectTypeName(kind)));
  if (name.isEmpty()) return;
  if (kind == KORObjectType::Diagram) {
    if (TKORProject* project = ActiveProject())
      if (TKORDiagram* diagram = project->Diagrams().FindByName(name)) DeleteModelObject(diagram, true);
    return;
  }
  if (TKORDataDictionary* dictionary = ActiveDataDictionary())
    if (TKORDatabaseObject* object = dictionary->FindByTypeAndName(kind, name)) DeleteModelObject(object, true);
}

bool DeleteModelObject(TKORNamedObject* object, bool confirm) {
  if (!object) return false;
  if (confirm &&
      !ConfirmDelete(ObjectTypeName(ObjectKind(object)) + QLatin1String(" \"") + object->GetName() + u'"'))
    return false;
  // Tested after the question, so a refusal by the object leaves the model untouched.
  if (!object->CanDelete()) return false;
  // Fetched now, because after the deletion the object can no longer be asked for its dictionary.
  TKORDataDictionary* dictionary = GetDataDictionary(object);
  if (TKOREntity* entity = OwnerEntity(object)) {
    if (dynamic_cast<TKORAttribute*>(object)) {
      // An attribute may belong to a package whose members go together. That method puts its own
      // question and notifies the entity itself.
      DeletePackageAttribute(object);
    } else if (TKORNamedObjectsList* list = entity->GetChildList(object)) {
      // Triggers, indexes and constraints are removed from the entity list that holds them, and
      // the entity is told so that its symbol follows.
      list->DeleteObject(object);
      entity->Changed();
    }
  } else if (TKORNamedObjectsList* list = object->OwningList()) {
    // Objects outside an entity leave the list that owns them. From here on `object` must not be
    // used.
    list->DeleteObject(object);
  }
  KeysChanged(dictionary);
  return true;
}

bool DeleteModelObject(TKORDiagram* diagram, bool confirm) {
  if (!diagram) return false;
  // Refused before any question, and as an exception, so the caller's error handling shows the
  // message.
  if (diagram->IsMainDiagram()) throw EKORError(Tr("You can not delete the main diagram."));
  if (confirm && !ConfirmDelete(Tr("Diagram \"%1\"").arg(diagram->Name()))) return false;
  if (TKORDiagrams* diagrams = diagram->OwnerList()) diagrams->DeleteDiagram(diagram);
  return false;
}

bool DeletePackageAttribute(TKORNamedObject* object) {
  auto* attribute = dynamic_cast<TKORAttribute*>(object);
  TKOREntity* entity = OwnerEntity(object);
  if (!attribute || !entity) return true;
  const QString package = attribute->PackageName();
  // When the list of package names equals the attribute's own name, it is the last member and goes
  // without a further question, like an attribute with no package.
  if (package.isEmpty() || entity->GetPackageAttributeNames(package) == attribute->GetName()) {
    entity->Attributes().DeleteObject(attribute);
  } else if (ConfirmYesNo(Tr("Attribute is part of a package. When you delete this attribute, the following "
                             "attributes will deleted: %1.\n\n Delete attributes?")
                              .arg(entity->GetPackageAttributeNames(package)))) {
    QList<TKORAttribute*> attributes;
    // The members are collected into a separate list first, so deleting them from the entity does
    // not disturb the loop.
    entity->GetAttributesOfPackage(package, attributes);
    for (qsizetype i = attributes.size() - 1; i >= 0; --i) entity->Attributes().DeleteObject(attributes[i]);
  }
  entity->Changed();
  return true;
}

void DeleteOrphanRelationships() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  if (!dictionary) return;
  QList<TKORRelationship*> relationships;
  dictionary->GetObjectsOfClass(relationships);
  // Answers are collected before anything is deleted. A deletion inside the loop could destroy a
  // relationship that `relationships` still points to; IDs can be looked up afterwards.
  QList<int> answeredYes;
  for (TKORRelationship* relationship : std::as_const(relationships)) {
    // Asks about relationships that carry the sync mark and have no attribute pair left. The
    // others are passed over without a question.
    if (!relationship->SyncMark() || !relationship->Pairs().IsEmpty()) continue;
    const QString name = relationship->GetName();
    // Passing both values in one arg() call fills the places in a single pass, so a relationship
    // name that itself contains "%2" is shown as it is.
    if (ConfirmYesNo(Tr("A foreign key attribute (child attribute) has been deleted. Now, relationship \"%1\" has "
                        "got no linked attributes anymore. Delete relationship \"%2\"?")
                         .arg(name, name)))
      answeredYes.append(relationship->ID());
  }
  // Deleting one may already have deleted another.
  for (int id : std::as_const(answeredYes))
    if (TKORNamedObject* relationship = dictionary->FindByID(id)) dictionary->DeleteObject(relationship);
}

// ---- The selection ----------------------------------------------------------------------

QStringList& CopyBuffer() {
  static QStringList buffer;
  return buffer;
}

// Kept apart from the copy buffer, so duplicating something leaves what the user copied earlier
// ready to paste.
QStringList& DuplicateBuffer() {
  static QStringList buffer;
  return buffer;
}

void DeleteSelection(TCVConnectorBase* connector) {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  TCVPanel* panel = ActivePanel();
  if (!dictionary) return;
  QList<TCVObject*> items;
  // A given connector takes precedence over the selection, which is then not looked at.
  if (connector)
    items.append(connector);
  else if (panel)
    panel->GetSelectedItems(items);
  if (items.isEmpty()) return;
  if (items.size() == 1) {
    // A single item takes the full path: the question names it, and DeleteModelObject handles
    // packages, keys and orphaned relationships. An ID that is not found gives null, which is
    // refused.
    DeleteModelObject(dictionary->FindByID(items.front()->GetObjectID()), true);
    return;
  }
  // Several items get one common question instead of one each.
  if (ConfirmDelete(QString())) {
    // Deleting an object takes its symbols (and the connections at it) along,
    // so the IDs are taken before anything goes.
    QList<int> subCategories;
    QList<int> connectors;
    QList<int> others;
    for (TCVObject* item : std::as_const(items)) {
      if (item->AsConnector())
        connectors.append(item->GetObjectID());
      else if (dynamic_cast<TKORSubCategory*>(item->ModelObject()))
        subCategories.append(item->GetObjectID());
      else
        others.append(item->GetObjectID());
    }
    // Subcategories go first, then connectors, then the rest, each group from back to front.
    for (const QList<int>* ids : {&subCategories, &connectors, &others})
      for (qsizetype i = ids->size() - 1; i >= 0; --i) dictionary->DeleteByID(ids->at(i));
  }
  dictionary->PropagateKeys();
}

void CopySelection(TCVConnectorBase* connector, QStringList& buffer) {
  // Cleared before the project is checked, so a copy that cannot be made leaves nothing old behind
  // to be pasted.
  buffer.clear();
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = ActiveDiagramControl();
  if (!project) return;
  QList<TKORNamedObject*> objects;
  if (connector) {
    // The connector's object is copied alone, without the selection.
    if (connector->ModelObject()) objects.append(connector->ModelObject());
  } else if (TCVPanel* panel = DiagramPanel(diagram)) {
    panel->GetSelectedObjects(objects);
  }
  const QString text = project->CopyObjectsAsText(objects, diagram);
  buffer.append(text);
  // Records the same text that went into the buffer; PasteBuffer relies on the two being equal to
  // accept the links.
  RecordLinks(project->DataDictionary(), objects, text, buffer);
}

void DuplicateSelection(TCVConnectorBase* connector) {
  CopySelection(connector, DuplicateBuffer());
  // No position is given, so the copies go to the nearest free place beside the originals.
  PasteBuffer(DuplicateBuffer());
}

// `at` is the wanted top-left corner of the pasted group in units; without it a free place is
// searched for.
void PasteSelection(std::optional<QPoint> at) { PasteBuffer(CopyBuffer(), at); }

// ---- Dictionary commands ----------------------------------------------------------------

void UpdateIndexesOnKeys() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  if (!dictionary) return;
  if (!ConfirmYesNo(Tr("This option will delete and create indexes on keys when necessary. Do you want to continue?")))
    return;
  int dropped = 0;
  QList<TKORIndex*> created;
  QList<TKOREntity*> entities;
  dictionary->GetObjectsOfClass(entities);
  // First pass: removes indexes made for a relationship that no longer exists. Each entity's list
  // is walked from the end, as a deletion shifts the entries behind it.
  for (TKOREntity* entity : std::as_const(entities))
    for (int i = entity->Indexes().Count() - 1; i >= 0; --i) {
      TKORIndex* index = entity->GetIndex(i);
      // An ID of 0 or below marks an index that belongs to no relationship, and it is kept.
      if (index->RelationshipID() > 0 && !dictionary->FindByID(index->RelationshipID())) {
        entity->Indexes().DeleteObject(index);
        ++dropped;
      }
    }
  const TKORDatabaseSettings* target = dictionary->GetDatabaseSettings();
  // A target that indexes primary keys by itself needs no extra index on the parent side, and the
  // same holds for foreign keys on the child side. Without known settings both are wanted.
  const bool parentWanted = !target || !target->pkautoindexed;
  const bool childWanted = !target || !target->fkautoindexed;
  QList<TKORRelationship*> relationships;
  dictionary->GetObjectsOfClass(relationships);
  // Second pass: each relationship updates its own indexes and adds to the same two tallies, so
  // the final message covers both passes.
  for (TKORRelationship* relationship : std::as_const(relationships))
    relationship->UpdateKeyIndexes(created, dropped, parentWanted, childWanted);
  ShowInfoMessage(Tr("%1 indexes were deleted. %2 indexes were created.").arg(dropped).arg(created.size()));
}

void SearchModel() {
  TKORDataDictionary* dictionary = ActiveDataDictionary();
  if (!dictionary) return;
  TFormSearch form(DialogOwner());
  if (form.exec() != QDialog::Accepted) return;
  // Read after the form has closed: the search text and its settings reach this method through the
  // options, not through the form.
  const TKOROptions& options = Options();
  TKORMessagesPanel* messages = s_host ? s_host->messages : nullptr;
  // Goes to the messages panel if there is one, else to the host's handler. With neither it stays
  // empty, and onFound drops each hit.
  TKORMessageEvent report;
  if (messages)
    report = [messages](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      messages->AddMessage(kind, object, text);
    };
  else if (s_host)
    report = s_host->onMessage;
  // A hit reads once: the three constraints of a column each name the column,
  // which would list the same row three times.
  auto listed = std::make_shared<QSet<QString>>();
  const TKORMessageEvent onFound = [report, listed](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object,
                                                   const QString& text) {
    // Hits are compared as the row the user would read, so two hits that differ in their sender
    // but not in kind, object name and text count as one.
    const QString row = MessageRowText(kind, object ? object->GetFullName() : QString(), text);
    if (!report || listed->contains(row)) return;
    listed->insert(row);
    report(sender, kind, object, text);
  };
  // Set before the search, so that ShowFirstNewMessage at the end can jump to the first hit of
  // this search and not to older messages.
  if (messages) messages->MarkNextMessage();
  const TKORDiagram* diagram = ActiveDiagramControl();
  const QString text = options.searchText;
  for (TKORNamedObject* object : *dictionary) {
    // Scope 1 limits these five kinds to the objects on the active diagram; with no diagram they
    // yield nothing. Other kinds, such as domains and sequences, are searched in full under either
    // scope.
    if (options.searchScope == 1) {
      switch (ObjectKind(object)) {
        case KORObjectType::Entity:
        case KORObjectType::Relationship:
        case KORObjectType::SubCategoryConnection:
        case KORObjectType::TextArea:
        case KORObjectType::SubCategory:
          // Inside the switch, `continue` applies to the surrounding loop and skips the object.
          if (!diagram || !diagram->HasObject(object->ID())) continue;
          break;
        default: break;
      }
    }
    object->FindText(text, options.searchCaseSensitive, options.searchWholeWordsOnly, onFound);
  }
  if (messages) messages->ShowFirstNewMessage();
}
