#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "zChildProcess.h"

#include <memory>

// The schema of an Access (Jet 3 or Jet 4) database file in the shape of the
// OLE DB schema rowsets TABLES, COLUMNS, CHECK_CONSTRAINTS, INDEXES and
// FOREIGN_KEYS: the names, type codes and column flags are ADO's, so the MS
// Access connection reads a file the way it would read the Jet provider's
// rowsets.

// ADO data type codes (DATA_TYPE) a Jet file gives.
namespace JetAdoType {
inline constexpr int SmallInt = 2;
inline constexpr int Integer = 3;
inline constexpr int Single = 4;
inline constexpr int Double = 5;
inline constexpr int Currency = 6;
inline constexpr int Date = 7;
inline constexpr int Boolean = 11;
inline constexpr int UnsignedTinyInt = 17;
inline constexpr int Guid = 72;
inline constexpr int Binary = 128;
inline constexpr int WChar = 130;
inline constexpr int Numeric = 131;
// A type no ADO code describes (an attachment or multi-valued field).
inline constexpr int UserDefined = 132;
}  // namespace JetAdoType

// OLE DB column flags (COLUMN_FLAGS).
namespace JetColumnFlag {
inline constexpr unsigned MayDefer = 0x2;
inline constexpr unsigned WriteUnknown = 0x8;
inline constexpr unsigned IsFixedLength = 0x10;
inline constexpr unsigned IsNullable = 0x20;
inline constexpr unsigned MaybeNull = 0x40;
inline constexpr unsigned IsLong = 0x80;
}  // namespace JetColumnFlag

// TABLES: TABLE_NAME, TABLE_TYPE ("TABLE", "SYSTEM TABLE", "LINK", "VIEW"),
// DESCRIPTION.
struct TJetTableRow {
  QString name;
  QString type;
  QString description;
};

// COLUMNS.
struct TJetColumnRow {
  QString table;
  QString name;
  int ordinal = 0;       // ORDINAL_POSITION, from 1
  int dataType = 0;      // DATA_TYPE
  unsigned flags = 0;    // COLUMN_FLAGS
  qint64 maxLength = 0;  // CHARACTER_MAXIMUM_LENGTH; 0 for none (null)
  int numericPrecision = 0;
  int numericScale = 0;
  bool nullable = true;  // IS_NULLABLE
  bool hasDefault = false;
  QString defaultValue;  // COLUMN_DEFAULT, as Access keeps it
  QString description;
  // Access's AllowZeroLength property of a text or memo column.
  bool allowZeroLength = false;
  // A replication ID that Access fills itself (a GUID AutoNumber).
  bool generatedGuid = false;
};

// CHECK_CONSTRAINTS: a validation rule, named "[table].[column].ValidationRule"
// for a column and "[table].ValidationRule" for a table.
struct TJetCheckRow {
  QString name;
  QString clause;
};

// INDEXES: one row for each column of each index; a single row with no
// column for an index whose columns cannot be read.
struct TJetIndexRow {
  QString table;
  QString index;
  bool primaryKey = false;
  bool unique = false;
  bool ignoreNulls = false;
  bool required = false;
  QString column;
  int ordinal = 0;        // of the column in the index, from 1
  bool descending = false;  // COLLATION 2
};

// FOREIGN_KEYS: one row for each column pair of each relationship, in column
// order.
struct TJetForeignKeyRow {
  QString name;
  QString parentTable;   // PK_TABLE_NAME
  QString parentColumn;  // PK_COLUMN_NAME
  QString childTable;    // FK_TABLE_NAME
  QString childColumn;   // FK_COLUMN_NAME
  int ordinal = 0;
  QString updateRule;  // "CASCADE" or "NO ACTION"
  QString deleteRule;
  // Access keeps relationships it does not enforce; the Jet provider lists
  // only those it enforces.
  bool enforced = true;
};

// The five rowsets of one database. A rowset that could not be read throws
// EDatabaseError on each call.
class TJetSchemaRowsets {
public:
  virtual ~TJetSchemaRowsets();

  virtual const QList<TJetTableRow>& Tables() = 0;
  // Table name -> its columns in ordinal order.
  virtual const QHash<QString, QList<TJetColumnRow>>& Columns() = 0;
  virtual const QList<TJetCheckRow>& CheckConstraints() = 0;
  // Table name -> its index rows, index by index, columns in order.
  virtual const QHash<QString, QList<TJetIndexRow>>& Indexes() = 0;
  virtual const QList<TJetForeignKeyRow>& ForeignKeys() = 0;
};

// The rowsets of a Jet 3 or Jet 4 file read through mdbtools' libmdb. Only
// "TABLE" rows get columns, indexes and checks: the other kinds are not
// imported.
class TMdbSchemaRowsets : public TJetSchemaRowsets {
public:
  // The largest file Jet itself can hold.
  static constexpr qint64 kMaxFileSize = qint64(2) << 30;

  // Reads the file's schema whole, read-only. libmdb reads in a process of
  // its own, which a damaged file may crash or keep busy: that process is
  // ended after timeoutMs (less than 0: a limit that fits the file's size),
  // or when keepGoing answers false. What libmdb printed comes summarised in
  // readerMessages, also when this throws. Throws EDatabaseError when the
  // file is missing, no regular file, larger than kMaxFileSize, not a Jet 3
  // or Jet 4 database (an Access 2007 .accdb included), damaged, or its
  // catalogue cannot be read. The file is never written.
  static std::unique_ptr<TMdbSchemaRowsets> Open(const QString& fileName, int timeoutMs = -1,
                                                 const TKORWaitEvent& keepGoing = {},
                                                 QStringList* readerMessages = nullptr);
  ~TMdbSchemaRowsets() override;

  // 3 or 4.
  int JetVersion() const;

  const QList<TJetTableRow>& Tables() override;
  const QHash<QString, QList<TJetColumnRow>>& Columns() override;
  const QList<TJetCheckRow>& CheckConstraints() override;
  const QHash<QString, QList<TJetIndexRow>>& Indexes() override;
  const QList<TJetForeignKeyRow>& ForeignKeys() override;

private:
  struct TState;
  explicit TMdbSchemaRowsets(std::unique_ptr<TState> state);

  std::unique_ptr<TState> m_state;
};

// The file reader's job that reads a file's schema (its request: the file
// name), in the program the schema is read apart in.
inline constexpr char kAccessSchemaJob[] = "access-schema";
QByteArray ReadAccessSchemaJob(QDataStream& request);
