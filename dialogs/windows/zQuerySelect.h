#pragma once

#include <QList>
#include <QString>

class TKORDatabaseSettings;

// What the query builder holds, without its widgets: the tables placed on the
// work area, the joins drawn between their fields and the rows of the field
// grid. Tables are referred to by a key that stays the same while the table
// is on the work area, so removing one table never renumbers the others.

enum class TQuerySort { None, Ascending, Descending };

struct TQueryTable {
  int key = 0;
  QString schema;  // empty: the table is named without a schema
  QString name;
  QString alias;  // empty: the table is referred to by its own name
};

// A join condition "left table.left field = right table.right field". A join
// of a table with itself is a plain condition of the WHERE clause.
struct TQueryJoin {
  int leftTable = 0;
  QString leftField;
  int rightTable = 0;
  QString rightField;
};

struct TQueryField {
  int table = 0;
  QString field;
  QString alias;  // empty: the column keeps the field's name
  bool shown = true;
  TQuerySort sort = TQuerySort::None;
  // SQL the user wrote ("> 10", "LIKE 'A%'"): it follows the field's name as
  // it stands.
  QString criteria;
};

struct TQueryDefinition {
  QList<TQueryTable> tables;
  QList<TQueryJoin> joins;
  QList<TQueryField> fields;  // in grid order: the order of the columns and of the sort keys
  bool groupBy = false;
};

// The SELECT statement of the query, lines separated by "\n"; empty without a
// table. Every table, field and alias goes through the target's identifier
// quoting (BracketName: the closing bracket inside a name doubled), so no name
// can end an identifier early; without settings names stand as they are. The
// criteria are the user's SQL and are not touched.
//
// Fields are qualified by their table (its alias, else its schema and name)
// once more than one table is in the query. Tables linked by joins are chained
// with INNER JOIN in the order they were placed, each joined on every
// condition it shares with the tables before it; tables that no join links
// are listed after a comma. With no shown field every column is selected.
// GROUP BY lists the shown fields; ORDER BY the sorted fields in grid order.
// A field or join that names a table not in the query is left out.
QString BuildSelectText(const TQueryDefinition& query, const TKORDatabaseSettings* settings);
