#pragma once

// The embedded engine of the NexusDB and DBISAM target libraries: a database
// is a folder, each table one file "<name><extension>" in it that holds the
// table's data dictionary (field and index descriptors, description,
// constraints) and its rows. The files are this program's own, kept in SQLite:
// the real NexusDB and DBISAM engines cannot read them, and this engine cannot
// read theirs (such a file is refused with a message that says so).
//
// The drivers see the engine through TEngineDatabase only; its SQL engine
// (zEngineSql.h) runs the statements of the restructure engine on it.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The type system of one engine family: the names its SQL knows, by type code.
struct TEngineDialect {
  // The extension of a table file, with its dot: ".nx1", ".dat".
  QString tableExtension;
  // The type names by code, as CREATE TABLE writes them and the data
  // dictionary reports them.
  QMap<int, QString> typeNames;
  // Further names CREATE TABLE accepts for a code (upper case).
  QMap<QString, int> synonyms;
  // Codes whose units hold one more than the declared length (the engine
  // keeps a terminator or length byte in the field).
  QSet<int> terminatedCodes;
  // Codes whose declared "(length, scale)" are the total digits and the
  // scale; for the others the one number is the size.
  QSet<int> scaledCodes;
  // The index every table has before any other; empty for none.
  QString sequentialIndexName;
  // The name of the primary index a PRIMARY KEY makes.
  QString primaryIndexName;
  // The prefix of the indexes the engine makes for unnamed constraints.
  QString constraintIndexPrefix;
  // Whether the engine has the "#triggers", "#views" and "#procedures" tables.
  bool systemTables = false;

  // The code of a type name (any case, names and synonyms); -1 for none.
  int TypeCode(const QString& name) const;
};

// The four families.
const TEngineDialect& NexusDB1Dialect();
const TEngineDialect& NexusDB2Dialect();
const TEngineDialect& DBISAM3Dialect();
const TEngineDialect& DBISAM4Dialect();

// A field descriptor.
struct TEngineField {
  QString name;
  QString description;
  int typeCode = 0;
  // The size: characters (with the terminator for terminated codes), bytes,
  // or, for scaled codes, the total digits.
  int units = 0;
  // The scale of a scaled code.
  int decimals = 0;
  bool required = false;
  QString defaultValue;
};

// An index descriptor: its key is the fields in order.
struct TEngineIndex {
  QString name;
  QStringList fields;
  QStringList descendingFields;
  bool unique = false;
  bool caseInsensitive = false;
  bool primary = false;

  bool Descending() const { return !descendingFields.isEmpty(); }
};

// A table's data dictionary.
struct TEngineTable {
  QString name;
  QString description;
  QList<TEngineField> fields;
  QList<TEngineIndex> indexes;
  // The constraints the engine keeps as written (foreign keys), by name.
  QList<QPair<QString, QString>> constraints;

  // The index of a field by name (any case); -1 for none.
  int FieldIndex(const QString& name) const;
  int IndexIndex(const QString& name) const;
};

// A row of a system table ("#views"): field name to value.
using TEngineRecord = QMap<QString, QVariant>;

// One database: a folder of table files. Every call opens the files it needs;
// nothing stays open between calls. Errors are EDatabaseError with the text
// the user reads.
class TEngineDatabase {
public:
  // The folder may be given with or without a trailing separator.
  TEngineDatabase(const QString& folder, const TEngineDialect& dialect);

  const TEngineDialect& Dialect() const { return m_dialect; }
  // The folder, ending with "/".
  const QString& Folder() const { return m_folder; }
  bool Exists() const;

  // The names of the tables, from the table files of the folder, sorted; none
  // for a folder that does not exist.
  QStringList TableNames() const;
  bool TableExists(const QString& name) const;
  // The data dictionary of a table. Throws for a missing table and for a file
  // that is no table of this engine.
  TEngineTable ReadTable(const QString& name) const;
  // Creates the folder when needed and the table's file; throws when the
  // table exists. The dialect's sequential index comes first.
  void CreateTable(const TEngineTable& table);
  // Replaces the data dictionary of an existing table; the rows stay.
  void WriteTable(const TEngineTable& table);
  void DropTable(const QString& name);
  void RenameTable(const QString& name, const QString& newName);

  // The rows of a table, values in field order.
  QList<QVariantList> Rows(const QString& table) const;
  void AppendRow(const QString& table, const QVariantList& values);
  void DeleteRows(const QString& table);

  // The rows of a system table ("#views"); throws for an engine without them.
  QList<TEngineRecord> SystemRows(const QString& name) const;
  void AddSystemRow(const QString& name, const TEngineRecord& record);

private:
  QString TablePath(const QString& name) const;

  QString m_folder;
  const TEngineDialect& m_dialect;
};
