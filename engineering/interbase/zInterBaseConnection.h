#pragma once

#include "zObjectTypes.h"
#include "zRestructure.h"
#include "zSqlConnection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TKORDataDictionary;
class TKOREntity;
class TKORRelationship;

// The type name of a Firebird/InterBase field from RDB$FIELD_TYPE and
// RDB$FIELD_SUB_TYPE: an exact number with a sub type other than 0 is
// "NUMERIC", 23 is Firebird's "BOOLEAN", an unknown code "VARCHAR".
QString IBTypeName(int fieldType, int subType);
// True for a name the server made: longer than four characters with "$" as
// its fourth (RDB$..., MON$...).
bool IsSystemName(const QString& name);
// The referential action of a rule text of RDB$REF_CONSTRAINTS, trimmed and
// ignoring case: RESTRICT, CASCADE, SET NULL, SET DEFAULT; anything else (NO
// ACTION) None.
TKORReferentialAction RuleCode(const QString& text);

// The restructure engine of the InterBase connection: a table whose name
// changed is created under its new name and filled from the old one, which is
// then dropped; everything else is altered in place by the generic engine.
class TInterBaseRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  // True when the table's name changed as the server sees it: with quoted
  // identifiers every difference counts; without, the server folds names to
  // upper case, so a change of case alone is no change at all (recreating
  // would copy the table into itself and then drop it).
  bool NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) override;
  // Creates the new table (SQLCreateTempTable), copies the columns the two
  // tables share (SQLCopyData with %intofields% and %selectfields%), drops the
  // old table (the server takes its constraints, indexes and triggers with
  // it), then adds the new table's constraints other than foreign keys and its
  // indexes. When the new table cannot be created or filled, or the old one
  // cannot be dropped (a view or procedure uses it), the new table goes, the
  // old one stays untouched, and the answer is false, with an Error.
  bool RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) override;

private:
  // The views, procedures and triggers of other tables that use the table, by
  // name; none in script mode. The server would refuse to drop the table,
  // after its constraints and indexes had gone one by one.
  QStringList TableUsers(const QString& table);
};

// The query of the InterBase connection. A statement without parameters runs
// in a transaction of its own that is committed, or rolled back when the
// statement or the commit fails: the server checks much of a definition
// statement only at the commit (a unique key over duplicate rows), and a
// transaction whose commit failed stays open on the server until it is rolled
// back. Qt's driver forgets such a transaction, which then holds its locks for
// as long as the program runs: later statements on those tables wait on it
// and the connection can no longer be closed. A lock the transaction waits on
// is given up after the query timeout.
class TInterBaseQuery : public TDBSqlQuery {
public:
  TInterBaseQuery(TDBConnection* connection, const QSqlDatabase& database);

  // Throws EDatabaseError with the server's text and the statement.
  void ExecQuery() override;

private:
  QSqlDatabase m_database;
};

// The connection of the driver name "interbase": a Firebird (or InterBase)
// database through Qt's QIBASE driver. DATABASENAME, USERNAME and PASSWORD
// open it (HOST and PORT when the database is on another machine). The driver
// never starts or commits a transaction of its own: QIBASE commits each
// statement. Its restructure engine is a TInterBaseRestructure.
//
// The import reads the system tables with a fixed number of set-based queries
// per run, however many tables the database holds: one for the tables, one for
// all columns, one for all indexes with their segments and constraints, and
// one each for checks, domains, generators, triggers, procedures with their
// parameters, and views.
class TInterBaseConnection : public TDBSqlConnection {
public:
  TInterBaseConnection();
  ~TInterBaseConnection() override;

  // The DatabaseName parameter.
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // With a host, first asks the server over the network whether it answers
  // at all: the client library waits minutes on a server that takes the
  // connection and says nothing. Throws EDatabaseError.
  void Connect() override;
  // The user tables (no views, no system tables), ordered by name.
  void GetTableNames(QStringList& names) override;

  void ImportSequences(TKORDataDictionary& dictionary) override;
  void ImportDomains(TKORDataDictionary& dictionary) override;
  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportTriggers(TKORDataDictionary& dictionary) override;
  void ImportProcedures(TKORDataDictionary& dictionary) override;
  void ImportViews(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;
  // "firebird3" for a Firebird server of version 3 or later when the chosen
  // target is the InterBase 6 one, whose types lack BOOLEAN, BIGINT and
  // identity columns; otherwise the chosen target.
  QString ServerTargetID(const QString& chosen) override;
  // The major version of a Firebird server; 0 for a server that does not say
  // (InterBase, Firebird before 2.1). Asked once.
  int FirebirdVersion();

private:
  // One index of the catalogue with its columns in order and the constraint
  // it serves, if any.
  struct TIndexInfo {
    QString relation;
    QString name;
    QStringList fields;
    bool unique = false;
    bool descending = false;
    QString description;
    QString expression;       // COMPUTED BY (expression) of an index on one
    QString foreignKeyIndex;  // the parent's index of a foreign key
    QString constraintName;
    QString constraintType;  // PRIMARY KEY, UNIQUE, FOREIGN KEY or empty
    QString updateRule;
    QString deleteRule;
  };

  void ImportColumns(TKORDataDictionary& dictionary, const QHash<QString, TKOREntity*>& entities);
  void ImportIndexes(const QHash<QString, TKOREntity*>& entities);
  void ImportChecks(const QHash<QString, TKOREntity*>& entities);
  // The exceptions, once per run, as statements of the model's begin script
  // (a Warning each where the target has none).
  void ImportExceptions(TKORDataDictionary& dictionary);
  // Firebird 3's functions as procedures whose code creates a function; the
  // functions of outside libraries each named in a Warning.
  void ImportFunctions(TKORDataDictionary& dictionary);
  // All indexes of the user tables, read once per run.
  void ReadIndexes();
  void ReadReferentialRules(TKORRelationship& relationship, const TIndexInfo& foreignKey);
  // Raises when a column or the parent table is missing.
  void ReadKeyPairs(TKORDataDictionary& dictionary, TKORRelationship& relationship, const TIndexInfo& foreignKey,
                    TKOREntity& child);

  int m_firebirdVersion = -1;
  bool m_exceptionsRead = false;
  QSet<QString> m_notNullDomains;        // exact names of domains declared NOT NULL
  bool m_indexesRead = false;
  QList<TIndexInfo> m_indexes;           // catalogue order: by table, index name
  QHash<QString, int> m_indexByName;     // exact index name -> position in m_indexes
};
