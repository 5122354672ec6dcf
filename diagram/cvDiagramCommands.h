#pragma once

#include "zGraphics.h"

class TCVObject;
class TCVPanel;

// The formatting and selection commands of a diagram's canvas. Each format
// setter takes one symbol, or none for the selected items (the selected
// objects and every connector whose two ends are selected), and leaves the
// kinds it does not apply to as they are.

// Every item: the pen colour.
void SetLineColor(TCVPanel& panel, TCVObject* symbol, TColor color);
// Stamps, text areas and group boxes; the size follows the new frame.
void SetLineWidth(TCVPanel& panel, TCVObject* symbol, int width);
// Stamps, text areas and group boxes: 0 solid, 1 dash, 2 dot, 3 dash-dot.
void SetLineStyle(TCVPanel& panel, TCVObject* symbol, int style);
// Stamps, text areas and group boxes.
void SetTransparent(TCVPanel& panel, TCVObject* symbol, bool on);
void SetTextFont(TCVPanel& panel, TCVObject* symbol, const TStoredFont& font);
// Every control (connectors have no fill).
void SetFillColor(TCVPanel& panel, TCVObject* symbol, TColor color);

// Adds an entity symbol to the selection and, recursively, the symbols on
// this canvas of the children of every relationship drawn here from it. The
// selection already made stays; each entity is visited once, so a cycle of
// relationships ends. Any other symbol is passed over.
void SelectSiblings(TCVPanel& panel, TCVObject* symbol);
