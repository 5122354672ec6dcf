#pragma once

#include <QIcon>
#include <QString>

// The glyphs of the selection panels' buttons, drawn by the program itself:
// "RIGHT1" and "LEFT1" (move to the chosen and to the available list),
// "SELECTALL", "UNSELECTALL" and "ACTIVEDIAGRAM" (check every item, no item,
// the objects of the active diagram). A null icon for any other name.
QIcon PanelGlyph(const QString& name);
