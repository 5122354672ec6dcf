/*
 * Changes the look of symbols on a panel and extends its selection. Each format setter gets its
 * items from Targets, takes a copy of the item's pen or brush, alters one field and sets the whole
 * back, so the other fields keep their values. Settings that concern a frame pass through
 * ForFramed, which leaves out the items IsFramed rejects. SelectSiblings stands apart: it follows
 * connectors outward from one entity and hands the panel everything it reached.
 */
#include "cvDiagramCommands.h"

#include "cvConnectorBase.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvSymbols.h"
#include "zRelationship.h"

#include <QList>
#include <QSet>

#include <functional>

namespace {

// The symbol given, or the selected items.
QList<TCVObject*> Targets(TCVPanel& panel, TCVObject* symbol) {
  QList<TCVObject*> items;
  if (symbol != nullptr)
    items.append(symbol);
  else
    panel.GetSelectedItems(items);
  return items;
}

// The kinds that carry a frame of their own: stamps, text areas, group boxes.
bool IsFramed(TCVObject* symbol) {
  return dynamic_cast<TCVFramedTextControl*>(symbol) != nullptr || dynamic_cast<TCVStampControl*>(symbol) != nullptr;
}

void ForFramed(TCVPanel& panel, TCVObject* symbol, const std::function<void(TCVControl&)>& apply) {
  for (TCVObject* item : Targets(panel, symbol))
    if (IsFramed(item)) apply(*item->AsControl());
}

}  // namespace

void SetLineColor(TCVPanel& panel, TCVObject* symbol, TColor color) {
  for (TCVObject* item : Targets(panel, symbol)) {
    TStoredPen pen = item->Pen();
    pen.color = color;
    item->SetPen(pen);
  }
}

void SetLineWidth(TCVPanel& panel, TCVObject* symbol, int width) {
  ForFramed(panel, symbol, [width](TCVControl& control) {
    // The old frame is repainted away before the size follows the new one.
    control.Changed();
    TStoredPen pen = control.Pen();
    pen.width = width;
    control.SetPen(pen);
    control.Changed();
  });
}

void SetLineStyle(TCVPanel& panel, TCVObject* symbol, int style) {
  // Checked before the cast, so a number outside the four styles, such as 4 or -1, leaves all
  // symbols untouched.
  if (style < static_cast<int>(TPenStyle::Solid) || style > static_cast<int>(TPenStyle::DashDot)) return;
  ForFramed(panel, symbol, [style](TCVControl& control) {
    TStoredPen pen = control.Pen();
    pen.style = static_cast<TPenStyle>(style);
    control.SetPen(pen);
  });
}

void SetTransparent(TCVPanel& panel, TCVObject* symbol, bool on) {
  ForFramed(panel, symbol, [on](TCVControl& control) { control.SetTransparent(on); });
}

void SetTextFont(TCVPanel& panel, TCVObject* symbol, const TStoredFont& font) {
  ForFramed(panel, symbol, [&font](TCVControl& control) { control.SetFont(font); });
}

void SetFillColor(TCVPanel& panel, TCVObject* symbol, TColor color) {
  for (TCVObject* item : Targets(panel, symbol)) {
    TCVControl* control = item->AsControl();
    if (control == nullptr) continue;
    TStoredBrush brush = control->Brush();
    brush.color = color;
    control->SetBrush(brush);
  }
}

void SelectSiblings(TCVPanel& panel, TCVObject* symbol) {
  auto* start = dynamic_cast<TCVEntityControl*>(symbol);
  if (start == nullptr || start->ModelObject() == nullptr) return;
  QList<TCVObject*> found{start};
  QSet<int> visited{start->GetObjectID()};
  // Breadth first over the relationships drawn here; an explicit list keeps a
  // deep hierarchy off the call stack.
  for (qsizetype next = 0; next < found.size(); ++next) {
    // The cast needs no check, because only entity symbols are ever appended to the list.
    auto* parent = static_cast<TCVControl*>(found[next]);
    for (TCVConnectorBase* connector : parent->AttachedConnectors()) {
      // Only connectors that start at this entity are followed; one that ends here would lead back
      // up to a parent.
      if (connector->FromControl() != parent || dynamic_cast<TKORRelationship*>(connector->ModelObject()) == nullptr)
        continue;
      auto* child = dynamic_cast<TCVEntityControl*>(connector->ToControl());
      if (child == nullptr || child->ModelObject() == nullptr || visited.contains(child->GetObjectID())) continue;
      // Marked when appended, not when its turn comes, so a child reached from two parents enters
      // the list once.
      visited.insert(child->GetObjectID());
      found.append(child);
    }
  }
  // The start is in the list too, so it becomes selected even when it has no children.
  panel.Selection().AddAll(found);
}
