#pragma once

#include "zObjectTypes.h"
#include "zSqlConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TKORDataDictionary;
class TKOREntity;

// The query of the MySQL connection.
class TMySQLQuery : public TDBSqlQuery {
public:
  using TDBSqlQuery::TDBSqlQuery;
};

// The connection of the driver name "mysql": a MySQL or MariaDB database
// through Qt's QMYSQL driver, opened by HOST, PORT (a port that is no number
// keeps the driver's default), DATABASENAME, USERNAME and PASSWORD.
//
// The import reads information_schema with a fixed number of set-based
// queries per run (tables, columns, indexes, checks, foreign keys, triggers,
// procedures with their parameters, views), each bound to the connection's
// database, however many tables it holds. Domains and sequences are not
// imported. Creation and alteration use the generic restructure engine, which
// the base connection brings.
class TMySQLConnection : public TDBSqlConnection {
public:
  TMySQLConnection();
  ~TMySQLConnection() override;

  std::unique_ptr<TDBQuery> CreateQuery() override;
  // The base tables of the database (no views), ordered by name.
  void GetTableNames(QStringList& names) override;

  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportTriggers(TKORDataDictionary& dictionary) override;
  void ImportProcedures(TKORDataDictionary& dictionary) override;
  void ImportViews(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;

  // The referential action of a rule as information_schema names it. RESTRICT
  // is MySQL's default and SHOW CREATE TABLE leaves it out, so it reads as None,
  // as NO ACTION does; CASCADE, SET NULL and SET DEFAULT are themselves.
  static TKORReferentialAction ReadRule(const QString& text);

private:
  struct TTableInfo {
    QString name;
    QString engine;
    QString comment;
    QString characterSet;  // the table's default, from its collation
    QString collation;
    bool view = false;
  };
  // One foreign key: its columns in order and those of the parent they refer to.
  struct TForeignKeyInfo {
    QString table;
    QString name;
    QString parentSchema;
    QString parentTable;
    QStringList columns;
    QStringList parentColumns;
    QString updateRule;
    QString deleteRule;
  };

  // The database the connection is on (DATABASE()), asked once.
  QString CurrentDatabase();
  // The tables and views of the database, read once per run.
  const QList<TTableInfo>& Tables();
  // The foreign keys of the database, read once per run.
  const QList<TForeignKeyInfo>& ForeignKeys();

  // The database's default character set, asked once.
  QString DatabaseCharacterSet();
  // The collations that character sets take when none is named.
  const QSet<QString>& DefaultCollations();

  // characterSets: each table's default character set.
  void ImportColumns(const QHash<QString, TKOREntity*>& entities, const QHash<QString, QString>& characterSets,
                     const QHash<QString, QString>& collations);
  void ImportIndexes(const QHash<QString, TKOREntity*>& entities);
  void ImportChecks(const QHash<QString, TKOREntity*>& entities);

  QString m_database;
  QString m_databaseCharacterSet;
  QSet<QString> m_defaultCollations;
  bool m_defaultCollationsRead = false;
  bool m_tablesRead = false;
  QList<TTableInfo> m_tables;
  bool m_foreignKeysRead = false;
  QList<TForeignKeyInfo> m_foreignKeys;
};
