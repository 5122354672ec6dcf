#pragma once

#include "zEngine.h"

#include <QHash>

// The SQL engine of TEngineDatabase: the statements the target definitions'
// templates make, and those the drivers run.
//   CREATE TABLE t (column type[(n[, m])] [DEFAULT v] [NOT NULL], ...
//                   [, [CONSTRAINT c] PRIMARY KEY (...)] [, [CONSTRAINT c] UNIQUE (...)]
//                   [, [CONSTRAINT c] FOREIGN KEY ...])
//   CREATE [UNIQUE] [NOCASE] INDEX i ON t (column [ASC|DESC] [NOCASE], ...)
//   DROP TABLE t; DROP INDEX t.i; DROP INDEX i ON t
//   ALTER TABLE t ADD [COLUMN] column type ...; ADD [CONSTRAINT c] PRIMARY KEY | UNIQUE | FOREIGN KEY ...;
//                 DROP [COLUMN] column; DROP CONSTRAINT c; RENAME TO t2
//   INSERT INTO t [(columns)] VALUES (values) and INSERT INTO t [(columns)] SELECT * FROM t2
//   SELECT * FROM t; SELECT COUNT(*) FROM t; SELECT * FROM #triggers | #views | #procedures
//   DELETE FROM t
// Names are bare, in double quotes or in brackets (the closing character
// doubled inside); values are numbers, quoted texts ('' inside), NULL or
// parameters ":name". Anything else raises EDatabaseError naming the
// statement's start.
class TEngineSql {
public:
  explicit TEngineSql(TEngineDatabase& database) : m_database(database) {}

  // Parameter values by name (any case).
  void SetParam(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }
  void ClearParams() { m_params.clear(); }
  // The names of the parameters of a statement, in order of appearance.
  static QStringList ParamNames(const QString& statement);

  // Runs the statement; a SELECT fills the result.
  void Execute(const QString& statement);

  const QStringList& ResultFields() const { return m_fields; }
  const QList<QVariantList>& ResultRows() const { return m_rows; }

private:
  TEngineDatabase& m_database;
  QHash<QString, QVariant> m_params;
  QStringList m_fields;
  QList<QVariantList> m_rows;
};
