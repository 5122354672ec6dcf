#pragma once

#include "zEngineQuery.h"

#include <QString>
#include <QStringList>

class TKOREntity;

// The connection of the NexusDB target libraries. Generation runs the restructure engine's statements on the
// engine's SQL; an import reads tables, columns, the primary key and indexes
// and, on V2, triggers, views and procedures from the "#" system tables.
class TNexusDBConnection : public TEngineConnection {
public:
  ~TNexusDBConnection() override;

  int Version() const { return m_version; }

  std::unique_ptr<TDBQuery> CreateQuery() override;
  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportTriggers(TKORDataDictionary& dictionary) override;
  void ImportViews(TKORDataDictionary& dictionary) override;
  void ImportProcedures(TKORDataDictionary& dictionary) override;

protected:
  explicit TNexusDBConnection(int version);

private:
  void ImportColumns(TKOREntity& entity);
  void ImportIndexes(TKOREntity& entity);
  // The rows of a system table; an error is logged with `failure` and gives none.
  QList<TEngineRecord> SystemRows(const char* table, const QString& failure);

  int m_version;
};

class TNexusDB2Connection : public TNexusDBConnection {
public:
  TNexusDB2Connection() : TNexusDBConnection(2) {}
};

class TNexusDB1Connection : public TNexusDBConnection {
public:
  TNexusDB1Connection() : TNexusDBConnection(1) {}
};

// " " + the V2 type name of the code, with "(decimals)" for codes 11 to 14
// when decimals is not 0, "(units)" for codes 23 to 25 and "(units, decimals)"
// for 28 and 30; empty for a code above 30.
QString NexusFieldTypeToSQL(int code, int decimals, int units);
// The text trimmed and cut before its first "(".
QString StripTypeSize(const QString& text);
// Takes the first item of a ";" list (trimmed) off the list.
QString NextListItem(QString& list);
