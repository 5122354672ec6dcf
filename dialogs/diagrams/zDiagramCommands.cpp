/*
 * Runs the diagram commands against the active project, which each command fetches anew, so
 * nothing is cached between calls. Commands that make or fill a diagram go through the project's
 * diagram list, and symbols are copied by CopySelectionToDiagram, which filters the selection and
 * hands it to AddObjectsToDiagram. The display setters share one path: store the value in the
 * diagram, let the canvas take it over, then repaint the panel. The background colour takes the
 * same path after a detour through SelectColor, which loads the custom colours from the registry
 * key before the dialog and writes them back only after OK.
 */
#include "zDiagramCommands.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "zApplication.h"
#include "zAutoLayout.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zSubCategory.h"
#include "zVersions.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QWidget>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("zDiagramCommands", text); }

constexpr int kCustomColorCount = 16;

// Index 0 gives "ColorA" and index 15 gives "ColorP", so the index has to stay below
// kCustomColorCount for the names to remain letters.
QString CustomColorName(int index) { return QStringLiteral("Color") + QChar(u'A' + index); }

// "RRGGBB"; black for anything else.
QColor CustomColorFromText(const QString& text) {
  // The length is checked as well as the parse, because a short text such as "FF" is a valid hex
  // number but not a colour. "FF8000" gives 255, 128, 0.
  bool ok = false;
  const uint value = text.trimmed().toUInt(&ok, 16);
  if (!ok || text.trimmed().size() != 6) return Qt::black;
  return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString CustomColorToText(const QColor& color) {
  // Each channel is padded to two digits, so 255, 128, 0 becomes "FF8000" and 0, 0, 5 becomes
  // "000005". Without the padding the text could be shorter than the six characters that
  // CustomColorFromText insists on.
  return QStringLiteral("%1%2%3")
      .arg(color.red(), 2, 16, QLatin1Char('0'))
      .arg(color.green(), 2, 16, QLatin1Char('0'))
      .arg(color.blue(), 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Null without an application host; the dialog then opens without a parent, and
// ApplyDiagramOptions leaves the menu item alone.
QWidget* DialogOwner() {
  const TKORApplicationHost* host = ApplicationHost();
  return host ? host->window : nullptr;
}

// A dynamic_cast of null gives null, so a symbol without a model object counts as not copied.
bool IsCopiedBySelection(const TKORNamedObject* object) {
  return dynamic_cast<const TKOREntity*>(object) || dynamic_cast<const TKORSubCategory*>(object);
}

// Pushes the diagram's settings to its symbols and repaints.
void ApplyDisplaySettings(TKORDiagram* diagram) {
  // The symbols take the settings before the panel is invalidated, so that the repaint shows the
  // new state. Canvas and panel are tested separately, as either may be missing.
  if (TKORDiagramCanvas* canvas = diagram->Canvas()) canvas->DiagramChanged();
  if (TCVPanel* panel = DiagramPanel(diagram)) panel->InvalidateAll();
}

}  // namespace

// ---- Diagrams ---------------------------------------------------------------------------

TKORDiagram* NewSubDiagram() {
  TKORProject* project = ActiveProject();
  if (!project) return nullptr;
  TKORDiagrams& diagrams = project->Diagrams();
  // The diagram has to exist before the dialog opens, because the dialog edits a real object.
  // Every way out other than OK, an exception included, must therefore delete it again.
  TKORDiagram* diagram = diagrams.NewDiagram();
  bool kept = false;
  try {
    kept = EditObjectProperties(diagram, 0);
  } catch (...) {
    diagrams.DeleteDiagram(diagram);
    throw;
  }
  if (kept) return diagram;
  diagrams.DeleteDiagram(diagram);
  return nullptr;
}

TKORDiagram* NewDiagramFromSelection() {
  TKORProject* project = ActiveProject();
  // The source is fetched before NewDiagram is called, since a new diagram becomes the active one
  // and would otherwise be taken as its own source.
  TKORDiagram* source = project ? project->GetActiveDiagramControl() : nullptr;
  if (!source) return nullptr;
  TKORDiagram* target = project->Diagrams().NewDiagram();
  CopySelectionToDiagram(source, target);
  TCVPanel* panel = DiagramPanel(target);
  if (!panel) return target;
  panel->Selection().Clear();
  // An empty panel has no symbols whose extent could be measured, so the new diagram is returned
  // as it is.
  if (panel->Controls().isEmpty()) return target;
  // The offset brings the left and top extents to 10. With extents of 250 and 40, dx is -240 and
  // dy is -30, and a symbol at 300, 40 lands at 60, 10.
  const int dx = 10 - panel->GetExtentLeft(false);
  const int dy = 10 - panel->GetExtentTop(false);
  // Symbols and bends move by the same offset, so every route keeps its shape.
  for (TCVControl* control : panel->Controls())
    control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
  // Symbols are placed in diagram units, but the connectors are moved in pixels, so the same
  // offset is converted at the panel's current zoom for them.
  const int zoom = panel->Zoom();
  for (TCVConnectorBase* connector : panel->Connectors())
    connector->MoveBy(UnitsToPixels(dx, zoom), UnitsToPixels(dy, zoom));
  panel->InvalidateAll();
  return target;
}

void SelectDiagram() {
  TKORProject* project = ActiveProject();
  if (!project) return;
  QStringList names;
  project->Diagrams().GetDiagramNames(names);
  const QString name = PickFromNames(names, Tr("Select a Diagram"));
  // An empty name means that nothing was picked, and the active diagram stays as it is.
  if (name.isEmpty()) return;
  if (TKORDiagram* diagram = project->Diagrams().FindByName(name)) project->Diagrams().SetActiveDiagram(diagram);
}

TKORDiagram* FindDiagramByName(const QString& name) {
  TKORProject* project = ActiveProject();
  return project ? project->Diagrams().FindByName(name) : nullptr;
}

void CopySelectionToDiagram(const TKORDiagram* source, TKORDiagram* target) {
  const TCVPanel* panel = DiagramPanel(source);
  if (!panel) return;
  QList<TKORNamedObject*> objects;
  // Walks the panel's symbols and tests each against the selection, so selected connectors never
  // enter the list. They reach the target through AddObjectsToDiagram instead.
  for (TCVControl* control : panel->Controls())
    if (panel->Selection().Contains(control) && IsCopiedBySelection(control->ModelObject()))
      objects.append(control->ModelObject());
  AddObjectsToDiagram(objects, source, target);
}

void AddObjectsToDiagram(const QList<TKORNamedObject*>& objects, const TKORDiagram* source, TKORDiagram* target) {
  TKORDiagrams* diagrams = target ? target->OwnerList() : nullptr;
  if (!diagrams || !source) return;
  // Objects the target already shows are left out, which keeps their symbols there where they are
  // and avoids a second symbol for the same ID.
  QList<TKORNamedObject*> missing;
  for (TKORNamedObject* object : objects)
    if (object && !target->HasObject(object->ID())) missing.append(object);
  diagrams->CopyControlsToDiagram(missing, source, target);
  // Comes after the copying, because a connector needs the symbols at both of its ends. It runs
  // even when nothing was missing.
  diagrams->SyncDiagrams();
}

// ---- Display settings of a diagram ------------------------------------------------------

namespace {

// Takes the setter as a member pointer, so that each public command differs only in the setter it
// names and none can forget the refresh afterwards.
void SetDisplaySetting(TKORDiagram* diagram, void (TKORDiagram::*setter)(int), int value) {
  if (!diagram) return;
  (diagram->*setter)(value);
  ApplyDisplaySettings(diagram);
}

}  // namespace

void SetDisplayLevel(TKORDiagram* diagram, int level) {
  SetDisplaySetting(diagram, &TKORDiagram::SetDisplayLevel, level);
}

void SetVisibleAttributes(TKORDiagram* diagram, int info) {
  SetDisplaySetting(diagram, &TKORDiagram::SetVisibleAttributeInfo, info);
}

void SetCaptionStyle(TKORDiagram* diagram, int style) {
  SetDisplaySetting(diagram, &TKORDiagram::SetCaptionStyle, style);
}

void SetNotation(TKORDiagram* diagram, int notation) { SetDisplaySetting(diagram, &TKORDiagram::SetNotation, notation); }

void ChooseBackgroundColor(TKORDiagram* diagram) {
  // Tested here as well as in SetDisplaySetting, because the current colour is read from the
  // diagram before that call. After Cancel SelectColor returns this same colour, so the setter
  // runs but the value is unchanged.
  if (!diagram) return;
  SetDisplaySetting(diagram, &TKORDiagram::SetBackgroundColor, SelectColor(diagram->BackgroundColor()));
}

// ---- Layout and options -----------------------------------------------------------------

bool AutoLayout(bool confirm) {
  TKORDiagram* diagram = ActiveDiagramControl();
  if (!diagram) return false;
  if (confirm &&
      !ConfirmYesNo(Tr("The auto-layout function automatically rearranges symbols in the active diagram. You cannot "
                       "\"undo\" an auto-layout. The symbols are arranged in horizontal rows from left to right. "
                       "Continue?")))
    return false;
  LayOutDiagram(*diagram);
  return true;
}

void LayOutDiagram(TKORDiagram& diagram) {
  TCVPanel* panel = DiagramPanel(&diagram);
  if (!panel) return;
  panel->Selection().Clear();
  TKORAutoLayout layout(panel);
  layout.SetStoredDiagram(&diagram);
  layout.Layout();
  panel->InvalidateAll();
}

bool NeedsAutoLayout(const TKORProject* project) {
  if (!project || project->Diagrams().Count() != 1) return false;
  const TCVPanel* panel = DiagramPanel(project->Diagrams().GetItem(0));
  if (!panel) return false;
  // The counter rises only for an entity symbol at exactly 10, 10, because the conditions before
  // it short-circuit. Four such symbols give false; the fifth ends the search with true.
  int piled = 0;
  for (const TCVControl* control : panel->Controls())
    if (TKORAutoLayout::IsEntity(control) && control->Left() == 10 && control->Top() == 10 && ++piled > 4) return true;
  return false;
}

void ApplyDiagramOptions() {
  if (TKORProject* project = ActiveProject()) {
    TKORDiagrams& diagrams = project->Diagrams();
    for (int i = 0; i < diagrams.Count(); ++i) {
      TKORDiagram* diagram = diagrams.GetItem(i);
      // The canvas takes the program options first, and ApplyDisplaySettings then refreshes the
      // symbols and repaints once for both changes.
      if (auto* canvas = dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas())) canvas->ApplyProgramOptions();
      ApplyDisplaySettings(diagram);
    }
  }
  // Stands outside the project test, so the menu item follows the options even when no project is
  // open.
  if (QWidget* window = DialogOwner())
    if (auto* item = window->findChild<QAction*>(QStringLiteral("mnuAligntoGrid"))) item->setEnabled(AlignToGridEnabled());
}

bool AlignToGridEnabled() {
  const TKOROptions& options = Options();
  return options.displayGrid && !options.snapToGrid;
}

void AlignSelectionToGrid(TCVPanel& panel) {
  const int grid = panel.GridSize();
  // Adding half the grid before the integer division rounds to the nearest line. With a grid of
  // 10, 14 becomes 19 / 10 * 10 = 10, and 15 becomes 20 / 10 * 10 = 20.
  auto nearest = [grid](int value) { return (value + grid / 2) / grid * grid; };
  for (TCVObject* object : panel.Selection().Objects())
    if (TCVControl* control = object->AsControl())
      control->SetBounds(nearest(control->Left()), nearest(control->Top()), control->Width(), control->Height());
  // Done once after the loop, when every selected symbol has its final position.
  panel.Selection().RefreshConnectors();
  panel.InvalidateAll();
}

void RefreshDiagrams(TKORProject& project) {
  TKORDiagrams& diagrams = project.Diagrams();
  for (int i = 0; i < diagrams.Count(); ++i) {
    TCVPanel* panel = DiagramPanel(diagrams.GetItem(i));
    if (!panel) continue;
    for (TCVControl* control : panel->Controls()) control->Changed();
    for (TCVConnectorBase* connector : panel->Connectors()) connector->Changed();
    panel->InvalidateAll();
  }
}

// ---- Versions ---------------------------------------------------------------------------

QString SelectOldVersion() {
  TKORProject* project = ActiveProject();
  if (!project) return {};
  // The entries and their labels are collected side by side, because the pick returns only a text.
  // The loop below turns that text back into a version number, and skipping deleted versions here
  // keeps them out of both lists.
  QList<const TKORVersionInfo*> entries;
  QStringList labels;
  for (const TKORVersionInfo* entry : project->Versions().SortByNumber(2)) {
    if (entry->Deleted()) continue;
    entries.append(entry);
    labels.append(entry->VersionLabel());
  }
  const QString label = PickFromNames(labels, Tr("Select an old version"));
  if (label.isEmpty()) return {};
  for (const TKORVersionInfo* entry : std::as_const(entries))
    if (entry->VersionLabel() == label) return entry->VersionNumber();
  return {};
}

// ---- The colour dialog ------------------------------------------------------------------

TColor SelectColor(TColor color) {
  // The dialog shows the custom colours it finds when it is made.
  LoadCustomColors();
  QColorDialog dialog(DialogOwner());
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  // Qt's own dialog shows the custom colours held by QColorDialog's static functions, which
  // LoadCustomColors fills and SaveCustomColors reads.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(ToQColor(color));
  // Returns before saving, so custom colours defined in a cancelled dialog never reach the
  // registry key. The next call loads the stored ones over them, provided the key can be read.
  if (dialog.exec() != QDialog::Accepted) return color;
  SaveCustomColors();
  return FromQColor(dialog.selectedColor());
}

void LoadCustomColors() {
  // One try block covers the key and the whole loop. An error ends the loading at that point:
  // colours already set stay set, and the remaining ones keep what QColorDialog held before.
  try {
    const TKORRegistryKey key(CustomColorsKey);
    for (int i = 0; i < kCustomColorCount; ++i)
      QColorDialog::setCustomColor(i, CustomColorFromText(key.ReadString(CustomColorName(i), QStringLiteral("000000"))));
  } catch (const EKORError&) {
  }
}

void SaveCustomColors() {
  try {
    TKORRegistryKey key(CustomColorsKey);
    for (int i = 0; i < kCustomColorCount; ++i)
      key.WriteString(CustomColorName(i), CustomColorToText(QColorDialog::customColor(i)));
    // Flushed once, after all the colours have been written.
    key.Flush();
  } catch (const EKORError&) {
  }
}
