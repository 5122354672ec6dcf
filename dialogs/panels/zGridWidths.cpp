/*
 * Stores column widths in the registry and puts them back, for grids and for plain tree views.
 * Both pairs of functions build the same key and value names, so a grid and a view with equal
 * names and captions share their stored widths.
 */
#include "zGridWidths.h"

#include "zGrid.h"
#include "zRegistry.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVariant>

namespace {

QString GridKey(const QString& gridName) { return RegistryRootKey + QLatin1String("\\Grids\\") + gridName; }

// A column captioned Name is stored as Name_width: the width follows the caption, not the
// position, so a renamed column starts without one.
QString WidthValueName(const TKORGrid& grid, int column) {
  return grid.View()->model()->headerData(column, Qt::Horizontal).toString() + QLatin1String("_width");
}

}  // namespace

void LoadGridColumnWidths(TKORGrid& grid, const QString& gridName) {
  const TKORRegistryKey key(GridKey(gridName));
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    const int width = key.ReadInteger(WidthValueName(grid, column), 0);
    // 0 is the default for a missing value, so a stored width of 0 or less also leaves the column
    // as it is.
    if (width > 0) grid.View()->header()->resizeSection(column, width);
  }
}

// A write that throws ends the loop, so later columns keep their earlier stored widths.
void SaveGridColumnWidths(const TKORGrid& grid, const QString& gridName) {
  try {
    TKORRegistryKey key(GridKey(gridName));
    for (int column = 0; column < grid.ColumnCount(); ++column)
      key.WriteInteger(WidthValueName(grid, column), grid.ColumnWidth(column));
    key.Flush();
  } catch (...) {
    // A store that cannot be written costs the widths only.
  }
}

// Entry i of columnNames has to name section i of the view's header.
void LoadViewColumnWidths(QTreeView* view, const QString& gridName, const QStringList& columnNames) {
  try {
    const TKORRegistryKey key(GridKey(gridName));
    for (int column = 0; column < columnNames.size(); ++column) {
      const int width = key.ReadInteger(columnNames[column] + QLatin1String("_width"), 0);
      if (width > 0) view->header()->resizeSection(column, width);
    }
  } catch (...) {
    // Widths are a convenience.
  }
}

void SaveViewColumnWidths(const QTreeView* view, const QString& gridName, const QStringList& columnNames) {
  try {
    TKORRegistryKey key(GridKey(gridName));
    for (int column = 0; column < columnNames.size(); ++column)
      key.WriteInteger(columnNames[column] + QLatin1String("_width"), view->header()->sectionSize(column));
    key.Flush();
  } catch (...) {
    // A store that cannot be written costs the widths only.
  }
}
