#pragma once

// Readers of the xBase file headers (dBase, Clipper, FoxPro): the table's
// field descriptors, the memo file's block size and the index files' tags.
// Only the headers are read, never the records or the keys. Every read is
// checked against the file's size: a damaged or truncated file gives an
// EKORFormatError that names it, never a read past the end.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QFile;

// The bytes of an xBase file, read on demand at offsets. Read throws
// EKORFormatError "The file "<name>" is damaged or truncated." when the
// range lies outside the file.
class TXBaseBytes {
public:
  virtual ~TXBaseBytes();
  virtual qint64 Size() const = 0;
  QByteArray Read(qint64 offset, qint64 length) const;
  const QString& Name() const { return m_name; }
  // The error of a file whose contents make no sense, naming the file.
  [[noreturn]] void Damaged() const;

protected:
  explicit TXBaseBytes(QString name) : m_name(std::move(name)) {}
  virtual QByteArray ReadRange(qint64 offset, qint64 length) const = 0;

private:
  QString m_name;
};

// An open file. Throws EKORFileError when it cannot be opened.
std::unique_ptr<TXBaseBytes> OpenXBaseFile(const QString& fileName);
// Bytes already in memory; `name` is what errors show.
std::unique_ptr<TXBaseBytes> XBaseBytesOf(QByteArray bytes, const QString& name);

// One field descriptor of a table.
struct TXBaseField {
  QString name;
  char type = 'C';  // the type letter as stored: C, N, F, D, L, M, ...
  int length = 0;   // the definition size in bytes (a long character field counted whole)
  int decimals = 0;
  bool system = false;  // a hidden system column (Visual FoxPro's _NullFlags)
};

// dBase III memo files have blocks of 512 bytes; dBase IV and FoxPro ones
// name their block size.
enum class TXBaseMemoKind : quint8 { None, DBT3, DBT4, FPT };

struct TXBaseTable {
  quint8 version = 0;
  QList<TXBaseField> fields;
  // The memo file the table's version calls for; None when it has none.
  TXBaseMemoKind memoKind = TXBaseMemoKind::None;
  // dBase level 7 tables use wider field descriptors.
  bool level7 = false;

  // True when a field keeps its values in the memo file.
  bool HasMemoFields() const;
};

// True for the versions of Visual FoxPro tables (0x30, 0x31, 0x32).
bool IsVisualFoxProVersion(quint8 version);

// The header and field descriptors of a ".DBF" table. Throws EKORFormatError.
TXBaseTable ReadXBaseTable(const TXBaseBytes& bytes);

// The block size of a memo file of that kind. Throws EKORFormatError.
int ReadXBaseMemoBlockSize(const TXBaseBytes& bytes, TXBaseMemoKind kind);

// One index tag: an index file holds one (NDX, NTX, IDX) or several (MDX, CDX).
struct TXBaseIndexTag {
  QString name;
  QString expression;
  QString filter;  // the FOR condition; empty when the tag has none
  bool unique = false;
  bool descending = false;
};

enum class TXBaseIndexKind : quint8 { NDX, NTX, MDX, CDX, IDX };

// The kind an index file's extension names (any case); false for another.
bool XBaseIndexKindOf(const QString& fileName, TXBaseIndexKind& kind);

// The tags of an index file, in the order the file keeps them. A file of one
// tag names it `singleTagName` (the file's name without extension). Throws
// EKORFormatError.
QList<TXBaseIndexTag> ReadXBaseIndexTags(const TXBaseBytes& bytes, TXBaseIndexKind kind, const QString& singleTagName);
