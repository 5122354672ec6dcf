#pragma once

#include "zGraphics.h"

#include <QList>
#include <QString>

class TCVPanel;
class TKORDiagram;
class TKORNamedObject;
class TKORProject;

// The commands of the main window's Diagram menu and the diagram commands of
// its other menus: sub-diagrams, the list of diagrams, the display settings of
// a diagram, the automatic layout, the program's diagram options applied to
// every diagram, the choice of an archived version and the colour dialog with
// the user's custom colours. Like the application commands they act on the
// active project and its active diagram and keep no state of their own.

// ---- Diagrams ---------------------------------------------------------------------------

// "New subdiagram...": a new diagram of the active project, made active, with
// its properties dialog; kept only when the dialog closes with OK, otherwise
// deleted again (the diagram that was active before is active again). The
// diagram kept, or none.
TKORDiagram* NewSubDiagram();
// "New diagram from selection": a new diagram showing the selected entity
// and subcategory symbols of the active diagram and the connectors between
// them, moved together so that the top-left symbol sits at 10, 10. The new
// diagram, or none without an active diagram.
TKORDiagram* NewDiagramFromSelection();
// "List of diagrams...": the diagram picked by name becomes the active one.
void SelectDiagram();
// The active project's diagram of that name (exact, case-sensitive); none
// when there is none.
TKORDiagram* FindDiagramByName(const QString& name);

// Puts the selected entity and subcategory symbols of `source` onto `target`
// (AddObjectsToDiagram).
void CopySelectionToDiagram(const TKORDiagram* source, TKORDiagram* target);
// Copies the symbols that `source` has of the objects and `target` lacks onto
// `target` (position, size and format as on `source`), then brings the
// connectors between the objects shown. An object `source` does not show is
// passed over. Both diagrams belong to one project.
void AddObjectsToDiagram(const QList<TKORNamedObject*>& objects, const TKORDiagram* source, TKORDiagram* target);

// ---- Display settings of a diagram ------------------------------------------------------

// Each stores the value in the diagram, whose symbols then take every display
// setting again. Nothing for no diagram.
// 0 attributes, 1 keys, 2 primary keys, 3 entity name only.
void SetDisplayLevel(TKORDiagram* diagram, int level);
// 0 names only, 1 data type, 2 data type or domain, 3 physical data type,
// 4 physical data type or domain.
void SetVisibleAttributes(TKORDiagram* diagram, int info);
// 0 none, 1 parent and child phrase, 2 relationship name.
void SetCaptionStyle(TKORDiagram* diagram, int style);
// 0 relational, 1 IDEF1X.
void SetNotation(TKORDiagram* diagram, int notation);
// The colour dialog on the diagram's background colour; the colour chosen
// fills the diagram. Nothing for no diagram.
void ChooseBackgroundColor(TKORDiagram* diagram);

// ---- Layout and options -----------------------------------------------------------------

// "Auto lay out" on the active diagram; with `confirm` the user is asked first
// (No changes nothing). True when the diagram was laid out.
bool AutoLayout(bool confirm);
// Lays out every entity and subcategory symbol of the diagram, without asking.
void LayOutDiagram(TKORDiagram& diagram);
// True when the project looks never laid out: it has one diagram only, on
// which more than four entity symbols sit at 10, 10 (where symbols made
// without a layout are put). False for none.
bool NeedsAutoLayout(const TKORProject* project);
// The program's diagram options (grid, its size and colour, snapping, page
// dividers) onto every diagram of the active project, whose symbols then take
// their display settings again and repaint. The main window's "Align to grid"
// follows AlignToGridEnabled.
void ApplyDiagramOptions();
// "Align to grid" is offered while the grid is shown and symbols do not snap
// to it by themselves.
bool AlignToGridEnabled();
// "Align to grid": the selected symbols move so that their top-left corners
// sit on the nearest points of the grid; their connectors follow.
void AlignSelectionToGrid(TCVPanel& panel);
// Every symbol and connector of every diagram of the project re-measures and
// repaints (names drawn from templates, display settings).
void RefreshDiagrams(TKORProject& project);

// ---- Versions ---------------------------------------------------------------------------

// The number of an archived version of the active project that is not
// deleted, picked by its label ("Select an old version"); empty when cancelled
// or when there is none. Of several versions with one label the one listed
// first (the highest number) is taken.
QString SelectOldVersion();

// ---- The colour dialog ------------------------------------------------------------------

// The colour dialog on `color`, with the user's custom colours. OK gives the
// chosen colour and keeps the custom colours the user may have defined;
// Cancel gives `color` and keeps nothing.
TColor SelectColor(TColor color);
// The 16 custom colours of the colour dialogs ("ColorA" to "ColorP" under
// the custom colours key, each "RRGGBB"; "000000" when absent or unreadable).
// Failures of the settings store are passed over: the colours are a convenience.
void LoadCustomColors();
void SaveCustomColors();
