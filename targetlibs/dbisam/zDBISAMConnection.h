#pragma once

#include "zDBConnection.h"
#include "zEngine.h"
#include "zEngineQuery.h"
#include "zRestructure.h"

#include <QString>

class TKOREntity;

// The query of DBISAM 4: parameters, and typing the parameters of an INSERT
// from its target table. DBISAM 3's query takes no parameters.
class TDBISAMQuery : public TEngineQuery {
public:
  TDBISAMQuery(TDBConnection* connection, int version);

  TDBParams* GetParams() override { return m_version == 4 ? TEngineQuery::GetParams() : &m_none; }
  void LoadParamFromFile(const QString&, const QString&) override {}
  // Converts each parameter that names a column of the INSERT's table to the
  // column's type.
  void PrepareParams() override;

private:
  int m_version;
  TDBParams m_none;
};

// The connection of the DBISAM target libraries.
class TDBISAMConnection : public TEngineConnection {
public:
  ~TDBISAMConnection() override;

  int Version() const { return m_version; }

  std::unique_ptr<TDBQuery> CreateQuery() override;
  void ImportTables(TKORDataDictionary& dictionary) override;

protected:
  explicit TDBISAMConnection(int version);

private:
  // Columns, primary key and indexes from one read of the table.
  void ImportColumnsAndIndexes(TKOREntity& entity, const TEngineTable& table);

  int m_version;
};

class TDBISAM4Connection : public TDBISAMConnection {
public:
  TDBISAM4Connection() : TDBISAMConnection(4) {}
};

class TDBISAM3Connection : public TDBISAMConnection {
public:
  TDBISAM3Connection() : TDBISAMConnection(3) {}
};

// Renames tables on the engine.
class TDBISAMRestructure : public TEngineRestructure {
public:
  explicit TDBISAMRestructure(TDBISAMConnection* connection) : TEngineRestructure(connection), m_dbisam(connection) {}

  bool CreateIndex(TKORIndex& index) override;
  bool RenameTable(TKOREntity& entity) override;

private:
  TDBISAMConnection* m_dbisam;
};

// The model's type name of an engine field type.
QString DBISAMFieldTypeName(int code);
// The table an INSERT statement writes to, without quotes or brackets: the
// name after the first "INTO " (any case), up to a blank or "(" after it;
// empty without "INTO ".
QString InsertTargetTable(const QString& statement);
