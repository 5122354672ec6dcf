#pragma once

#include "zDBConnection.h"
#include "zObjectTypes.h"
#include "zRestructure.h"

#include <QString>

#include <memory>

class TKORDataDictionary;
class TKOREntity;
class TJetSchemaRowsets;

// The query of the MS Access connection. Its parameters work as every
// query's; running SQL needs the Jet engine, which this platform lacks, so
// opening or executing throws EDatabaseError saying so.
class TMSAccessQuery : public TDBParamsQuery {
public:
  explicit TMSAccessQuery(TDBConnection* connection);

  void CreateDataSet() override;
  TDBParams* GetParams() override { return &m_params; }
  void ExecQuery() override;

private:
  TDBParams m_params;
};

// Creating and altering an Access file needs Jet and ADOX: here the engine
// writes scripts, and a live run is refused before anything is touched. Jet
// SQL has no statement for a column's validation rule, which is left to
// Access with a Warning that says what to do, nor for a rename: every changed
// or renamed table is rebuilt through a copy.
class TMSAccessRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  QString LiveRunRefusal() const override;
  // Nothing to create in a script; throws the refusal in a live run.
  bool CreateDatabase() override;
  bool AddCheckConstraint(TKORConstraint& constraint) override;
  bool DropCheckConstraint(TKORConstraint& constraint) override;
  // Never done by a statement: a Warning that says what to do, and false.
  bool RenameTable(TKOREntity& entity) override;
  bool NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) override { return true; }
  // In a script: the rows into a copy, the table dropped and created again,
  // the rows back, the copy dropped.
  bool RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) override;

private:
  // The Warning that a column's validation rule is left to Access; nothing
  // for a table check, which the target does not add.
  void WarnValidationRule(TKORConstraint& constraint, bool adding);
};

// The connection of the driver names "msaccess97", "msaccess2000" and
// "msaccess2003": one Access database file (DATABASEFILE), read through
// mdbtools. It imports the tables with their columns, column validation rules
// (as column checks), indexes and primary keys, and the relationships Access
// keeps in MSysRelationships. Access's own tables, linked tables and queries
// are not imported; what the model cannot hold is named in a Warning.
class TMSAccessConnection : public TDBConnection {
public:
  TMSAccessConnection();
  ~TMSAccessConnection() override;

  // Appended to the file string: the Jet engine type the file is made with.
  const QString& EngineTypeSuffix() const { return m_engineTypeSuffix; }

  // The Jet OLE DB string that creates and alters the file (with the engine
  // type), and the one that opens it (without). A value that holds ";", a
  // quote or blanks at an end is put in double quotes with its double quotes
  // doubled, so no value adds attributes of its own. They hold the password:
  // for the provider only, never for a log.
  QString GetConnectionString() const;
  QString GetOpenConnectionString() const;

  // The DATABASEFILE parameter.
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // Opens DATABASEFILE for reading. Throws EDatabaseError when no file is
  // named, when its name holds a control character, and for every reason
  // TMdbSchemaRowsets::Open gives.
  void Connect() override;
  void Disconnect() override;
  // The user tables in the order of the file's catalogue.
  void GetTableNames(QStringList& names) override;
  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;

  // Reads from these rowsets instead of a file until the next Connect.
  void SetSchemaRowsets(std::unique_ptr<TJetSchemaRowsets> rowsets);

  // The type name of a column from its ADO DATA_TYPE, COLUMN_FLAGS and
  // CHARACTER_MAXIMUM_LENGTH (0 for none).
  static QString AdoTypeName(int dataType, unsigned flags, qint64 maxLength);
  // "CASCADE" (any case) gives Cascade, anything else None.
  static TKORReferentialAction RuleCode(const QString& rule);

protected:
  explicit TMSAccessConnection(QString engineTypeSuffix);

private:
  TJetSchemaRowsets& Rowsets();
  QString ConnectionString(bool forFile) const;
  void ImportColumns(TKOREntity& entity);
  void ImportIndexes(TKOREntity& entity);
  void ImportPrimaryKey(TKOREntity& entity);

  QString m_engineTypeSuffix;
  std::unique_ptr<TJetSchemaRowsets> m_rowsets;
};

class TMSAccessConnection97 : public TMSAccessConnection {
public:
  TMSAccessConnection97();
};

class TMSAccessConnection2000 : public TMSAccessConnection {
public:
  TMSAccessConnection2000();
};

class TMSAccessConnection2003 : public TMSAccessConnection {
public:
  TMSAccessConnection2003();
};
