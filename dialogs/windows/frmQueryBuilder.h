#pragma once

#include "frmSimple.h"
#include "zQuerySelect.h"

#include <QHash>
#include <QMap>

#include <optional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTableWidget;
class TKORDataDictionary;
class TQueryWorkArea;

// "Query Builder": a SELECT put together from the model's entities. The
// entities are listed at the right; a double-click or a drag onto the work
// area places one as a table box with its attributes in attribute order, and
// the relationships between it and the tables already placed join them on
// their key pairs. A drag from a field to a field draws a further join; a
// click on a field adds it to (or takes it from) the field grid, where each
// row gets its alias, whether it is shown, its sort order and its criteria.
// The statement below is written anew after every change, its names quoted
// by the model's target.
//
// The dictionary must outlive the dialog; the dialog only reads it.
class TFormQueryBuilder : public TFormSimple {
  Q_OBJECT

public:
  // The grid's columns.
  enum Column { ColField, ColTable, ColAlias, ColShown, ColSort, ColCriteria, ColCount };

  explicit TFormQueryBuilder(const TKORDataDictionary& dictionary, QWidget* parent = nullptr);

  // The SELECT as it stands; empty while no table is placed.
  QString SQLText() const;
  const TQueryDefinition& Query() const { return m_query; }

  // Places the entity of that name as a table; returns its key, or 0 when the
  // model has no such entity.
  int AddTable(const QString& entityName, const QPointF& position);
  int AddTable(const QString& entityName);
  void RemoveTable(int key);
  // A join between two fields of placed tables, by their rows in the boxes;
  // one that is already there (either way round) is not drawn twice.
  void AddJoin(int leftKey, int leftRow, int rightKey, int rightRow);
  void RemoveJoin(int joinKey);
  // Adds the field to the grid, or takes it out when it is there.
  void ToggleField(int key, int row);

  QListWidget* TableList() const { return m_tableList; }
  TQueryWorkArea* WorkArea() const { return m_workArea; }
  QTableWidget* FieldGrid() const { return m_grid; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TPlacedTable {
    int entityID = 0;
    QStringList fields;
  };

  void FillTableList();
  void JoinByRelationships(int key);
  int GridRow(int key, const QString& field) const;
  void AppendGridRow(int key, int row);
  void GridChanged();
  void RemoveSelectedGridRows();
  QString TableQualifier(int key) const;
  void Refresh();

  const TKORDataDictionary& m_dictionary;
  TQueryDefinition m_query;  // tables and joins as placed; fields read from the grid
  QHash<int, TPlacedTable> m_placed;
  QMap<int, TQueryJoin> m_joins;  // by key: in the order they were drawn
  int m_lastKey = 0;
  bool m_filling = false;  // while the grid is filled in code, its changes are not the user's

  TQueryWorkArea* m_workArea;
  QListWidget* m_tableList;
  QTableWidget* m_grid;
  QCheckBox* m_groupBy;
  QPlainTextEdit* m_sqlCommand;
};

// Shows the query builder on the model's entities: the SELECT text after OK,
// nothing after Cancel or when no table was placed.
std::optional<QString> ShowQueryBuilder(const TKORDataDictionary& dictionary, QWidget* parent = nullptr);
