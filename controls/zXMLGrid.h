#pragma once

#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QSettings;
class QToolButton;
class QTreeView;
class TKORXMLGridModel;

// The buttons beside an XML grid; the value is the bit of the button mask.
enum class XMLGridButton : int { Up = 0, Down = 1, Add = 2, Add2 = 3, Delete = 4 };

// A read-only list of the row elements of an element text: one row per
// element named RowTag, one column per child element. Rows may nest under
// other rows when the owner names a parent. Each row's column values are read
// once when it is loaded, so painting and sorting thousands of rows never
// parse the text again. The buttons only report their clicks.
class TKORXMLGrid : public QWidget {
  Q_OBJECT

public:
  explicit TKORXMLGrid(QWidget* parent = nullptr);
  ~TKORXMLGrid() override;

  // A column that is no value column, or has no XML name, shows nothing: its
  // owner paints it.
  void AddColumn(const QString& caption, const QString& xmlName, bool valueColumn, int width);
  int ColumnCount() const;

  QString RowTag;
  QString XmlText;
  bool Sortable = false;
  // "name=value" texts; a row is listed when each named element equals its
  // value ignoring case (a missing element reads as empty).
  QStringList Filter;

  // Rebuilds the rows from XmlText; does nothing while RowTag is empty.
  void LoadRows();
  // Appends the row elements of the text at top level, unfiltered; returns
  // the last row added (invalid when none).
  QModelIndex AddRows(const QString& xmlText);
  int RowCount(const QModelIndex& parent = {}) const;
  QModelIndex Row(int row, const QModelIndex& parent = {}) const;
  // The row element's content as read (still escaped).
  QString RowXml(const QModelIndex& row) const;
  // The unescaped value of the element in the focused row; empty without one.
  QString GetFocusedValue(const QString& elementName) const;
  // Replaces the given row's text and shows its new values.
  void SetNodeXml(const QModelIndex& row, const QString& xmlText);
  QString CellText(const QModelIndex& row, int column) const;
  void FocusRow(const QModelIndex& row);

  // Sorts the top-level rows by the column's values ignoring case; nested
  // rows keep their order. A column without an XML name leaves the order.
  void SortByColumn(int column, Qt::SortOrder order);
  int SortColumn() const { return m_sortColumn; }
  Qt::SortOrder SortOrder() const { return m_sortOrder; }

  void SetButtons(quint8 mask);
  QToolButton* Button(XMLGridButton button) const;
  void SetButtonHint(XMLGridButton button, const QString& hint);
  int VisibleButtonCount() const;

  // Widths are kept under `group`, one value per XML name.
  void SaveColumnWidths(QSettings& settings, const QString& group) const;
  void LoadColumnWidths(QSettings& settings, const QString& group);

  QTreeView* View() const { return m_view; }

  std::function<void(TKORXMLGrid* grid, XMLGridButton button)> OnButtonClick;
  // Called before the rows are listed, after the old ones are gone.
  std::function<void(TKORXMLGrid* grid)> OnBeforeLoad;
  // Returns the row the new row goes under; invalid for the top level.
  std::function<QModelIndex(TKORXMLGrid* grid, const QString& rowXml)> OnGetParentNode;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QStringList XmlNames() const;

  TKORXMLGridModel* m_model = nullptr;
  QTreeView* m_view = nullptr;
  std::vector<QToolButton*> m_buttons;
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
