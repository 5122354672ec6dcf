#pragma once

#include <QIcon>
#include <QString>

// The images of the main window's commands, drawn by the program itself so
// that they look the same on every desktop: one per tool button of the six tool
// bars, by the button's object name ("sbOpen", "sbZoomIn", ...). The menu item
// of a button shows the same image. Qt derives the disabled look.

// The image of that tool button; a null icon for a name that has none.
QIcon CommandIcon(const QString& buttonName);
// The names CommandIcon draws.
QStringList CommandIconNames();
// The program's own icon: the window icon and the About box's picture.
QIcon ApplicationIcon();
