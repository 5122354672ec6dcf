#pragma once

#include <QCursor>
#include <QIcon>

// The program's own screen cursors, by their number: 5 entity, 6 connecting,
// 7 subcategory, 8, 9 and 12 text area, 10 open hand, 11 closed hand. Drawn
// once, on first use; any other number gives the default arrow.
QCursor ProgramCursor(int number);

// The picture of a drawing tool: its cursor's, the plain arrow for 0 (the pointer).
QIcon ToolIcon(int cursorNumber);

namespace KORCursor {
constexpr int Entity = 5;
constexpr int Connecting = 6;
constexpr int SubCategory = 7;
constexpr int TextArea = 8;
constexpr int HandOpen = 10;
constexpr int HandClosed = 11;
constexpr int GroupBox = 12;
}  // namespace KORCursor
