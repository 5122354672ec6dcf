#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "zChildProcess.h"

#include <functional>
#include <utility>

// The Paradox table files on disk: a table is "<name>.db" with, beside it, the
// primary index ".px", the blob file ".mb", the validity and referential
// integrity file ".val" and secondary indexes ".Xnn"/".Ynn" and ".XGn"/".YGn".
// pxlib reads and writes the table, its blob pointers and the primary index;
// the validity file and the secondary-index headers are read here.
//
// Every function throws EDatabaseError with a message naming the file when a
// file cannot be read, is no Paradox file or is protected by a password.

// Physical field types as the table header stores them (pxlib's pxf codes).
namespace PxType {
inline constexpr int Alpha = 0x01;
inline constexpr int Date = 0x02;
inline constexpr int Short = 0x03;
inline constexpr int Long = 0x04;
inline constexpr int Currency = 0x05;
inline constexpr int Number = 0x06;
inline constexpr int Logical = 0x09;
inline constexpr int Memo = 0x0C;
inline constexpr int Blob = 0x0D;
inline constexpr int FmtMemo = 0x0E;
inline constexpr int OLE = 0x0F;
inline constexpr int Graphic = 0x10;
inline constexpr int Time = 0x14;
inline constexpr int Timestamp = 0x15;
inline constexpr int AutoInc = 0x16;
inline constexpr int BCD = 0x17;
inline constexpr int Bytes = 0x18;
}  // namespace PxType

// One field of a table: its header type, the bytes it takes in a record (for
// the blob types: the part of the value kept in the record plus 10) and, for
// BCD only, its number of decimals.
struct TPxField {
  QString name;
  int type = 0;
  int size = 0;
  int decimals = 0;

  bool IsBlob() const;
  bool operator==(const TPxField& other) const = default;
};

// The header of a table file and its records as raw bytes, read whole.
struct TPxTable {
  int fileVersion = 0;  // 30, 35, 40, 50, 70
  int primaryKeyFields = 0;
  int codePage = 0;
  QList<TPxField> fields;
  QList<QByteArray> records;  // live records in file order, deleted ones left out

  // The format level of the version: 3, 4, 5 or 7.
  int Level() const;
};

// One secondary index as its header file describes it.
struct TPxSecondaryIndex {
  QString name;        // the field's name for ".Xnn", the stored name for ".XGn"
  QString fileName;    // without folder
  bool unique = false;
  bool descending = false;
  QList<int> fields;   // 1-based field numbers of the table
  // Set when the index file's field numbers and its field names name
  // different fields: what each names, for a Warning.
  QString fieldsDisagree;
};

// A validity check of one field. The values are kept as the record stores
// them (the field's own byte format and size); an empty value is "none".
struct TPxValCheck {
  int field = 0;  // 1-based; 0 marks a check whose field was deleted
  bool required = false;
  QByteArray minimum, maximum, defaultValue;
  // Special words instead of a value: 2 TODAY, 3 NOW; 0 none.
  quint8 minimumCode = 0, maximumCode = 0, defaultCode = 0;
  QString picture;
  int lookupType = 0;  // 0 none, 1..4 as the engine numbers them
  QString lookupTable;

  bool IsEmpty() const;
};

// A referential integrity in which this table is the dependent one.
struct TPxRefInt {
  QString name;
  QString masterTable;  // file name as stored, "customer.db"
  int modifyRule = 0;   // 0 restrict, 1 cascade
  int deleteRule = 0;
  QList<int> fields;        // 1-based field numbers of this table
  QList<int> masterFields;  // of the master table
};

// The contents of a ".val" file.
struct TPxValFile {
  QList<TPxValCheck> checks;
  QList<TPxRefInt> refInts;
  // The part that lists the tables depending on this one: kept as read.
  QByteArray masterSection;
};

// True for the name of a file inside a folder: not empty, not "." or "..", and
// without a path separator or drive colon. Names of existing tables are
// checked this way; names of tables to create must be plain names as well.
bool IsFolderFileName(const QString& name);
// The path of "<name>.db" in the folder whatever its case; empty when there is
// none.
QString FindParadoxFile(const QString& folder, const QString& fileName);
// The path of the family file of the table with this extension (".px", ".val",
// ".mb", ...), found without regard to case; empty when there is none.
QString FindFamilyFile(const QString& tablePath, const QString& extension);
// FindFamilyFile, else the table's path with this extension in place of its own.
QString FamilyFilePath(const QString& tablePath, const QString& extension);
// Every family file of the table that exists, the table file first.
QStringList FamilyFiles(const QString& tablePath);

// Reads the header and, when `withRecords`, the records. pxlib reads in a
// process of its own with a time limit that fits the file: a damaged file
// that crashes it or sends it round for ever gives EDatabaseError, as does
// keepGoing answering false.
TPxTable ReadParadoxTable(const QString& path, bool withRecords, const TKORWaitEvent& keepGoing = {});

// Writes a new table file (and, with key fields, its primary index beside it)
// holding the records as given; a keyed table's records must be in key order.
// pxlib writes the level-7 format whatever the level of `table`.
void WriteParadoxTable(const QString& path, const TPxTable& table);

// Moves each new file (first) onto its place (second) and removes the files
// of `removals`. The old files are renamed aside first and come back when a
// step fails, so the folder holds either all old or all new files. Throws
// EDatabaseError naming the file that could not be replaced.
void ReplaceFiles(const QList<std::pair<QString, QString>>& moves, const QStringList& removals);

// The secondary indexes of the table, found beside it, in file-name order.
// Read apart, as ReadParadoxTable reads.
QList<TPxSecondaryIndex> ReadSecondaryIndexes(const QString& tablePath, const TPxTable& table,
                                              const TKORWaitEvent& keepGoing = {});

// The file reader's jobs that read a table (its request: the path and
// whether the records are read) and its secondary indexes (the table's path
// and the table), in the program the tables are read apart in.
inline constexpr char kParadoxTableJob[] = "paradox-table";
inline constexpr char kParadoxIndexesJob[] = "paradox-indexes";
QByteArray ReadParadoxTableJob(QDataStream& request);
QByteArray ReadParadoxIndexesJob(QDataStream& request);

// Reads a ".val" file for a table of these fields. An absent file gives an
// empty result.
TPxValFile ReadValFile(const QString& path, const QList<TPxField>& fields);
// The bytes of a ".val" file; nothing to write (no check, no integrity, no
// master part) gives an empty array.
QByteArray ValFileBytes(const TPxValFile& val, const TPxTable& table, const QString& tableFileName);

// Record values in the table's byte format and back, for the validity checks.
// Text is C-locale: numbers with ".", dates yyyy-MM-dd, times HH:mm:ss.
// Throws EDatabaseError for a text that does not convert.
QByteArray PxValueFromText(const TPxField& field, const QString& text);
// Empty for an empty value.
QString PxValueToText(const TPxField& field, const QByteArray& value);
