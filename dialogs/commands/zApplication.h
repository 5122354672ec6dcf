#pragma once

#include "zNamedObject.h"
#include "zObjectTypes.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TCVConnectorBase;
class TCVControl;
class TFormProgress;
class TKORDiagram;
class TKOREntity;
class TKORMRU;
class TKORMessagesPanel;
class TKORProject;
class TKORProjects;
class TTargetDatabases;

// The commands behind the main window's project, dictionary, edit and search
// menus. They work on the active project of the program's project list, its
// dictionary and its active diagram, and keep no state of their own beyond the
// copy buffers. Positions are diagram units throughout: whoever has pixels
// (the canvas) converts them once before calling here.
//
// Errors of the model (a file that cannot be read or written, a refused
// deletion) are not caught: they reach the caller, which shows them.

// ---- What the commands need of the main window ------------------------------------------

// The main window installs one of these when it is made and removes it when it
// goes; tests install their own. Every member may stay empty.
struct TKORApplicationHost {
  // Owner of the dialogs the commands open.
  QWidget* window = nullptr;
  TKORProjects* projects = nullptr;
  TTargetDatabases* targets = nullptr;
  TKORMRU* mru = nullptr;
  // Where the found items of a search go (MarkNextMessage before a search).
  TKORMessagesPanel* messages = nullptr;
  // Every model message of a command (the search's found items): the main
  // window's model-message handler.
  TKORMessageEvent onMessage;
  // The status line's progress text ("Opening project...", "" to clear).
  std::function<void(const QString& text)> setStatusText;
  std::function<void(bool visible)> showObjectBrowser;
  std::function<void(bool visible)> showMessagesWindow;
  // A project was made in the list and is about to be read (its events may be
  // hooked now).
  std::function<void(TKORProject* project)> projectCreated;
  // Runs after an open or a new project, whether it succeeded or not: the
  // window follows the active project (events, trees, title, commands).
  std::function<void()> projectLoaded;
  // The project is about to be closed (the messages panel forgets its objects).
  std::function<void()> projectClosing;
  // The main window's checked connect operation between two entity symbols
  // of the active diagram (relationship type 0 identifying, 1
  // non-identifying); the relationship made, or none when it refused. Without
  // it a non-identifying relationship is made by NewConnection.
  std::function<TKORNamedObject*(TCVControl* parent, TCVControl* child, int relationshipType)> createRelationship;
  // A name picked from the list under the title, empty when cancelled.
  // Without it the program's pick list opens.
  std::function<QString(const QStringList& names, const QString& title)> pickFromList;
  // The progress window of a long operation, shown with the caption and the
  // text; the program is busy (and refuses to close) until hideProgress.
  // Without them a command shows a progress window of its own.
  std::function<TFormProgress*(const QString& caption, const QString& text)> showProgress;
  std::function<void()> hideProgress;
  // The model check of the active model before it is generated: its messages
  // go to the messages window, and what the target cannot hold is kept with a
  // Warning, never deleted. True when it found no error. Without it the
  // command runs the check window itself.
  std::function<bool()> checkModelForGeneration;
  // The main window's command states, after a command that changed them.
  std::function<void()> updateCommandStates;
};

// Installs the host (not owned; nullptr removes it). Returns the previous one.
TKORApplicationHost* SetApplicationHost(TKORApplicationHost* host);
TKORApplicationHost* ApplicationHost();

// ---- The registry of object dialogs by kind ------------------------------------------------

// What an object dialog is asked to do.
struct TKORObjectDialogRequest {
  // The kind whose dialog runs (1 entity, 4 relationship, 13 diagram, ...).
  TKORObjectType kind = KORObjectType::None;
  // The object to open. The entity dialog gets an attribute, index, trigger or
  // table constraint too (it opens its entity with the child focused); the
  // relationship dialog gets the relationship; none with createNew.
  TKORNamedObject* object = nullptr;
  // Kind 13: the diagram to open.
  TKORDiagram* diagram = nullptr;
  int page = 0;
  // Kinds 5, 8, 14, 15 (the object grid dialog): make a new object of the
  // kind and focus it; the dialog commits or drops it itself.
  bool createNew = false;
  // The dialogs' owner.
  QWidget* owner = nullptr;
};
// Shows the dialog modally; true when it closed with OK.
using TKORObjectDialog = std::function<bool(const TKORObjectDialogRequest& request)>;

// Registers the dialog of a kind (an empty function removes it); the last
// registration of a kind holds. A kind without a dialog opens nothing.
void RegisterObjectDialog(TKORObjectType kind, TKORObjectDialog dialog);
bool HasObjectDialog(TKORObjectType kind);
// The kind whose dialog EditObjectProperties opens for the object: 1 for an
// entity and its attributes, indexes, triggers and constraints other than
// foreign keys, 4 for a foreign key constraint, 3 for a subcategory
// connection, else ObjectKind. None (0) for none.
TKORObjectType DialogKindOf(const TKORNamedObject* object);
// EditObjectProperties would open a dialog for the object.
bool CanEditObject(const TKORNamedObject* object);

// ---- Object kinds and confirmations ----------------------------------------------------

// The object-type code of a database object, 13 for a diagram, else 0.
TKORObjectType ObjectKind(const TKORNamedObject* object);
TKORObjectType ObjectKind(const TKORDiagram* diagram);

// True at once while the option "confirmdeletions" is off; otherwise asks
// (Yes/No) "Are you sure that you want to delete %s ?" ("the selected
// object(s)" for an empty text).
bool ConfirmDelete(const QString& text);

// ---- Projects ------------------------------------------------------------------------------

// Closes the active project (asking to save it), then opens the file as the
// active project and puts it on top of the recent files. A file of no project
// format ("Unsupported file format.") or that cannot be read is refused before
// the active project is closed. A file that cannot be
// read throws and leaves no project of it open. Without a file name: a new
// project for a target DBMS the user chooses (Cancel creates nothing). The
// object browser and messages window follow their options afterwards, also
// when the user kept the old project.
void OpenProject(const QString& fileName);
// True when no project is open any more; false when the user cancelled. Yes to
// the save question saves; a project whose file does not exist yet is saved
// through SaveProjectAs (false when that is cancelled), and a save the user
// cancels because another program saved the file meanwhile keeps it open too.
// A failed save throws and keeps the project open.
bool CloseProject();
// Saves in the project's file; without such a file asks for a name first. A
// file another program saved since the project was opened or saved is
// overwritten only when the user says so (TKORProject::SaveProject).
void SaveProject();
// Asks for a file name and saves the project under it; false when cancelled.
bool SaveProjectAs();

// ---- Creating and editing objects ------------------------------------------------------

// Creates an object of the kind: entities, text areas, subcategories and
// group boxes with their symbol on the active diagram at `position` (units;
// default the last click on the active diagram); attributes, indexes,
// triggers and table constraints in `entity`; domains, sequences, procedures
// and views through their grid dialog (the answer is then none); a stamp at
// the centre of the view. With `findRoom` a new symbol goes to the place
// nearest to `position` where it covers no other symbol (a command, not a
// click on the spot, chose the place). With `openProperties` the object's
// dialog opens; Cancel deletes the new object again, or restores the entity's
// children, so the model is as it was. None when nothing was made or the
// dialog was cancelled.
TKORNamedObject* NewObject(TKORObjectType kind, bool openProperties, TKOREntity* entity = nullptr,
                           std::optional<QPoint> position = std::nullopt, bool findRoom = false);
// A relationship (kind 4, with the relationship type: 0 identifying, 1
// non-identifying, 2 subcategory) or a subcategory connection (kind 11)
// between the symbols' objects on the active diagram; none for other kinds or
// without an active diagram. No checks: the connect operations make them.
TKORNamedObject* NewConnection(TKORObjectType kind, int relationshipType, TCVControl* parent, TCVControl* child);
// "New relationship": parent and child entity picked from the active
// diagram's entities, then a non-identifying relationship and its dialog
// (Cancel deletes it again). The relationship made, or none.
TKORNamedObject* NewRelationship();

// Opens the dialog that fits the object's kind on the page; true on OK. None,
// or a kind without a dialog, opens nothing: false.
bool EditObjectProperties(TKORNamedObject* object, int page = 0);
bool EditObjectProperties(TKORDiagram* diagram, int page = 0);
// Pick list of the objects of the kind ("Available Entities"), then the chosen
// one's dialog on page 0; false when cancelled.
bool EditObjectOfKind(TKORObjectType kind);
// A name chosen from the names of the objects of the kind (diagram names for
// 13) under the title; empty when cancelled.
QString PickObjectName(TKORObjectType kind, const QString& title);
// A name chosen from the names under the title (the host's pick list, or the
// program's); empty when cancelled.
QString PickFromNames(const QStringList& names, const QString& title);

// ---- Deleting ------------------------------------------------------------------------------

// Pick list of the objects of the kind ("Select Entity to delete"), then
// DeleteModelObject of the chosen one with confirmation.
void SelectAndDeleteObject(TKORObjectType kind);
// Deletes the object (asking first with `confirm`), keys propagated and
// relationships left without keys offered for deletion; true when it was
// deleted. CanDelete's refusal throws.
bool DeleteModelObject(TKORNamedObject* object, bool confirm);
// Deletes a diagram other than the main one ("You can not delete the main
// diagram." throws); its objects stay in the dictionary. Always false.
bool DeleteModelObject(TKORDiagram* diagram, bool confirm);
// Deletes an attribute, or every attribute of its package after asking (No
// deletes nothing). Always true.
bool DeletePackageAttribute(TKORNamedObject* attribute);
// Offers, one question each in dictionary order, to delete the relationships
// that lost all their key pairs; deletes those answered Yes.
void DeleteOrphanRelationships();

// ---- The selection -------------------------------------------------------------------------

// The process-wide copy buffer and duplicate buffer: after a copy each holds
// one item, the text of the copied objects.
QStringList& CopyBuffer();
QStringList& DuplicateBuffer();

// Deletes the connector's object, or the objects of the active diagram's
// selection (one: the named question; several: one question for all).
void DeleteSelection(TCVConnectorBase* connector = nullptr);
// The text of the connector's object, or of the selection's objects, as the
// only item of `buffer`.
void CopySelection(TCVConnectorBase* connector, QStringList& buffer);
// Copies into the duplicate buffer and pastes that onto the active diagram.
void DuplicateSelection(TCVConnectorBase* connector = nullptr);
// Pastes the copy buffer onto the active diagram: new IDs, unique names,
// the symbols' top-left corner at `at` (units), else where they were or, when
// that would cover other symbols, at the nearest place that does not. Domain
// and sequence links of the attributes point at the objects of the same kind
// and name here, or are dropped when there is none (the text may come from
// another project).
void PasteSelection(std::optional<QPoint> at = std::nullopt);

// ---- Dictionary commands -------------------------------------------------------------------

// "Update indexes on keys...": after the question, drops the key indexes whose
// relationship is gone and makes the ones the keys need; reports both counts.
void UpdateIndexesOnKeys();
// "Search": the search dialog, then every top-level object's FindText; the
// found items go to the host's messages (a new batch).
void SearchModel();
