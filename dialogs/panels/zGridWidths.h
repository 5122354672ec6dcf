#pragma once

#include <QString>
#include <QStringList>

class QTreeView;
class TKORGrid;

// A grid's column widths under the registry key "Grids\" + name below the
// program's key, one value per column caption followed by "_width". Loading
// leaves a column without a stored width as it is; saving errors are ignored
// (widths are a convenience).
void LoadGridColumnWidths(TKORGrid& grid, const QString& gridName);
void SaveGridColumnWidths(const TKORGrid& grid, const QString& gridName);
// The same for a list view whose columns are named by the caller (an XML
// grid names them by their elements): one value per name followed by "_width".
void LoadViewColumnWidths(QTreeView* view, const QString& gridName, const QStringList& columnNames);
void SaveViewColumnWidths(const QTreeView* view, const QString& gridName, const QStringList& columnNames);
