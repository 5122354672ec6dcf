/*
 * Converts Paradox files to and from the TPx structures: tables and secondary indexes through
 * pxlib, ".val" files byte by byte. Reads of tables and indexes pass through ReadApart, which
 * serialises a request, hands it to RunFileReader and decodes the answer; the two ...Job functions
 * are the other end and call the ...Here functions that touch pxlib. Writing, value conversion and
 * ".val" handling run in the caller's process. Request, answer and file layouts are each written
 * in one function and read in another, so both sides have to change together. Failures are raised
 * as EDatabaseError with the native path in the message.
 */
#include "zParadoxStore.h"

#include "zChildProcess.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <QUuid>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ParadoxStore", text); }

// ---- pxlib ----------------------------------------------------------------------------------

void* PxAlloc(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
// The three callbacks all use the C heap. WriteParadoxTable relies on this: it builds its field
// arrays with std::calloc and leaves it to pxlib to free them through PxFree.
void* PxRealloc(pxdoc_t*, void* memory, size_t size, const char*) { return std::realloc(memory, size); }
void PxFree(pxdoc_t*, void* memory) { std::free(memory); }

// One pxlib document; pxlib reports failures through a callback, kept here as
// the message of the next EDatabaseError.
class TPxDoc {
public:
  TPxDoc() {
    // PX_boot sets up the library as a whole, so it runs once per process, whichever thread
    // creates the first document.
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    // pxlib keeps `this` as the user data of its error callback, so the object must stay at one
    // address while the document lives. That is why copying is deleted below.
    m_doc = PX_new3(&OnError, &PxAlloc, &PxRealloc, &PxFree, this);
    if (!m_doc) throw EDatabaseError(Tr("The Paradox library could not be started."));
  }
  ~TPxDoc() {
    // PX_close is meant for a document with a file behind it. After a failed open or create m_open
    // is still false and only PX_delete runs.
    if (m_open) PX_close(m_doc);
    PX_delete(m_doc);
  }
  TPxDoc(const TPxDoc&) = delete;
  TPxDoc& operator=(const TPxDoc&) = delete;

  pxdoc_t* Get() const { return m_doc; }
  // To be called right after PX_open_file or PX_create_file has succeeded; otherwise the
  // destructor deletes the document without closing its file.
  void SetOpen() { m_open = true; }
  const QString& LastError() const { return m_error; }

private:
  static void OnError(pxdoc_t*, int type, const char* message, void* data) {
    // A warning must not overwrite the text of a real error, which LastError() hands to the
    // exception.
    if (type == PX_Warning) return;
    static_cast<TPxDoc*>(data)->m_error = QString::fromLocal8Bit(message);
  }

  pxdoc_t* m_doc = nullptr;
  bool m_open = false;
  QString m_error;
};

// The path fills the lowest placeholder still open in `message`. A text with a further number
// therefore fills that first: "Record %1 of ... %2" gets .arg(i + 1) before the call, and the path
// then lands in %2.
[[noreturn]] void ThrowFileError(const QString& message, const QString& path, const QString& detail = {}) {
  throw EDatabaseError(message.arg(QDir::toNativeSeparators(path)), detail);
}

// Paradox keeps field names in the table's code page (the DOS code page
// number of its header). One Qt does not know reads as Windows-1252, the code
// page of most tables.
QByteArray CodePageName(int codePage) {
  // Code page 1251 gives "windows-1251", 850 gives "IBM850". Whether Qt knows the resulting name
  // is found out by the callers through isValid().
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
  if (codePage == 0 || codePage == 1252) return "windows-1252";
  return "IBM" + QByteArray::number(codePage);
}
// `bytes` must end with a NUL, which sets the length. If Qt offers neither the code page nor
// Windows-1252, the bytes are read as Latin-1, so a name always comes back.
QString NameFromBytes(const char* bytes, int codePage) {
  QStringDecoder decoder(CodePageName(codePage).constData());
  if (!decoder.isValid()) decoder = QStringDecoder("windows-1252");
  return decoder.isValid() ? decoder.decode(QByteArrayView(bytes)) : QString::fromLatin1(bytes);
}
// The inverse of NameFromBytes with the same order of fallbacks, so that a name read under a code
// page is encoded again under the same one.
QByteArray NameBytes(const QString& name, int codePage) {
  QStringEncoder encoder(CodePageName(codePage).constData());
  if (!encoder.isValid()) encoder = QStringEncoder("windows-1252");
  return encoder.isValid() ? QByteArray(encoder.encode(name)) : name.toLatin1();
}

// ---- Little-endian helpers for the ".val" file ---------------------------------------------

int U8(const QByteArray& data, qsizetype at) {
  // Bytes past the end read as 0 instead of failing. Callers that must tell a short file from a
  // real zero compare sizes themselves, as ReadValFile does before each record.
  return at < data.size() ? static_cast<quint8>(data.at(at)) : 0;
}
int U16(const QByteArray& data, qsizetype at) { return U8(data, at) | (U8(data, at + 1) << 8); }
// Returned as qint64 so that an offset with its top bit set stays a large positive number and
// fails the comparison with the file size, instead of turning negative.
qint64 U32(const QByteArray& data, qsizetype at) {
  return static_cast<qint64>(U16(data, at)) | (static_cast<qint64>(U16(data, at + 2)) << 16);
}
// Reads up to the first NUL, or maxLength bytes when there is none, and never past the end of the
// data. A start beyond the end gives an empty string.
QString CString(const QByteArray& data, qsizetype at, qsizetype maxLength) {
  if (at >= data.size()) return {};
  const qsizetype end = std::min(data.size(), at + maxLength);
  qsizetype stop = at;
  while (stop < end && data.at(stop) != '\0') ++stop;
  return QString::fromLatin1(data.mid(at, stop - at));
}
// Low byte first: 0x0123 is stored as 23 01. The array must already reach to at + 1, as nothing
// here makes it grow.
void Put16(QByteArray& data, qsizetype at, int value) {
  data[at] = static_cast<char>(value & 0xFF);
  data[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
void Put32(QByteArray& data, qsizetype at, qint64 value) {
  Put16(data, at, static_cast<int>(value & 0xFFFF));
  Put16(data, at + 2, static_cast<int>((value >> 16) & 0xFFFF));
}
// Writes no terminator: the target must be filled with zeros beforehand. At most size - 1
// characters are copied, so a 64-byte slot takes 63 and its last byte remains the NUL.
void PutCString(QByteArray& data, qsizetype at, const QString& text, qsizetype size) {
  const QByteArray bytes = text.toLatin1().left(size - 1);
  std::memcpy(data.data() + at, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The layout of the ".val" file as the engine writes it: a header, the
// validity checks (a fixed part, then the values their pointers announce, in
// pointer order), the referential integrity of the dependent side, the part
// naming the dependent tables, and a description of the table's fields.
constexpr qsizetype kValHeaderSize = 0x35;
// Four single bytes (field, picture size, required, lookup type) and six pointers of four bytes
// each, at offsets 4 to 24: 4 + 6 * 4 = 28.
constexpr qsizetype kCheckSize = 28;
constexpr qsizetype kLookupNameSize = 80;
// The last array sets this size: the master field numbers start at 0x1C0 = 448 and take 16 * 2
// bytes, which ends at 480.
constexpr qsizetype kRefIntSize = 480;
constexpr qsizetype kFooterPathSize = 79;
// Also the capacity of the two field number arrays of a referential integrity: 16 two-byte numbers
// from 0x1A0 end exactly where the master's begin, at 0x1C0. Both the reader and the writer cap
// their counts with it.
constexpr int kMaxKeyFields = 16;
// Offsets inside a validity check.
constexpr int kCheckPointerLookup = 4, kCheckPointerMinimum = 8, kCheckPointerMaximum = 12,
              kCheckPointerSpecial = 16, kCheckPointerDefault = 20, kCheckPointerPicture = 24;
// Offsets inside a referential integrity.
constexpr int kRefIntName = 0, kRefIntIndexName = 0x40, kRefIntIndexField = 0xB2, kRefIntMaster = 0xD4,
              kRefIntModifyRule = 0x19A, kRefIntDeleteRule = 0x19C, kRefIntFieldCount = 0x19E,
              kRefIntFields = 0x1A0, kRefIntMasterFields = 0x1C0;

// The number of bytes a minimum, maximum or default takes in the ".val" file. Blob types carry no
// value there, so for them a set pointer is followed by nothing.
int ValueSize(const TPxField& field) { return field.IsBlob() ? 0 : field.size; }

}  // namespace

// ---- Fields and tables ------------------------------------------------------------------------

bool TPxField::IsBlob() const {
  return type == PxType::Memo || type == PxType::Blob || type == PxType::FmtMemo || type == PxType::OLE ||
         type == PxType::Graphic;
}

// Maps the header's version number to a table level by lower bounds: 70 and up is 7, 50 to 69 is
// 5, 40 to 49 is 4, and anything lower is 3. ValFileBytes chooses the version byte of the ".val"
// file by it.
int TPxTable::Level() const {
  if (fileVersion >= 70) return 7;
  if (fileVersion >= 50) return 5;
  if (fileVersion >= 40) return 4;
  return 3;
}

// The field number does not count, so a check that merely names a field is empty. The three codes
// do count, because a TODAY or NOW default has a code but no stored value.
bool TPxValCheck::IsEmpty() const {
  return !required && minimum.isEmpty() && maximum.isEmpty() && defaultValue.isEmpty() && minimumCode == 0 &&
         maximumCode == 0 && defaultCode == 0 && picture.isEmpty() && lookupType == 0 && lookupTable.isEmpty();
}

// Tells whether the name stays inside its folder once appended to it. Both kinds of slash and the
// colon are refused on every platform, so a name accepted on one system is accepted on the others
// too.
bool IsFolderFileName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (const QChar c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() == 0) return false;
  return true;
}

QString FindParadoxFile(const QString& folder, const QString& fileName) {
  return FindFileNoCase(folder, fileName);
}

QString FindFamilyFile(const QString& tablePath, const QString& extension) {
  const QFileInfo info(tablePath);
  // Only the last suffix is dropped: "a.b.db" with ".val" looks for "a.b.val". `extension` has to
  // include the dot.
  return FindFileNoCase(info.absolutePath(), info.completeBaseName() + extension);
}

// Prefers the file that exists, with its own spelling. On a case-sensitive file system, writing
// "orders.val" beside an existing "ORDERS.VAL" would otherwise leave the table with two validity
// files.
QString FamilyFilePath(const QString& tablePath, const QString& extension) {
  const QString existing = FindFamilyFile(tablePath, extension);
  if (!existing.isEmpty()) return existing;
  const QFileInfo info(tablePath);
  return info.absolutePath() + u'/' + info.completeBaseName() + extension;
}

QStringList FamilyFiles(const QString& tablePath) {
  // The table itself comes first and is listed without a test whether it exists; the files after
  // it were found in the folder.
  QStringList result{tablePath};
  const QFileInfo info(tablePath);
  const QString base = info.completeBaseName();
  const QDir folder = info.absoluteDir();
  const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries) {
    const QFileInfo other(entry);
    if (other.completeBaseName().compare(base, Qt::CaseInsensitive) != 0) continue;
    // Besides PX, VAL and MB, suffixes of three characters starting with X or Y belong to the
    // table, such as X01, XG0 or YG0. The table's own DB is not among them, so it is not listed
    // twice.
    const QString suffix = other.suffix().toUpper();
    const bool family = suffix == u"PX" || suffix == u"VAL" || suffix == u"MB" ||
                        ((suffix.startsWith(u'X') || suffix.startsWith(u'Y')) && suffix.size() == 3);
    if (family) result.append(folder.filePath(entry));
  }
  return result;
}

namespace {

// A table has at most this many fields.
constexpr int kMaxParadoxFields = 255;

// The fixed part of a table's header in every version: the size of the whole
// header at 0x02, the field count at 0x21.
constexpr qsizetype kFixedHeaderSize = 0x58;
constexpr qsizetype kHeaderSizeAt = 0x02;
constexpr qsizetype kFieldCountAt = 0x21;

// What is wrong with the fixed part of a table's header, which pxlib reads
// without regard to the file's size; empty when nothing is.
QString HeaderDamage(const QString& path) {
  // Looks at the raw bytes only and must run before pxlib opens the file, since pxlib would act on
  // the wrong sizes while opening.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};  // pxlib tells why
  const QByteArray head = file.read(kFixedHeaderSize);
  if (head.size() < kFixedHeaderSize) return Tr("it is cut short at %1 bytes").arg(file.size());
  const int headerSize = U16(head, kHeaderSizeAt);
  // A header size of 2048 in a file of 1000 bytes is reported here. A file just as long as its
  // header passes, being a table without records.
  if (file.size() < headerSize)
    return Tr("it is cut short: its header takes %1 bytes, the file holds %2").arg(headerSize).arg(file.size());
  const int fields = U16(head, kFieldCountAt);
  if (fields == 0 || fields > kMaxParadoxFields) return Tr("its header declares %1 fields").arg(fields);
  return {};
}

// Reads the table with pxlib in the current process; the job function for tables calls it. The
// fixed header is checked before the open, and what pxlib made of the fields is checked after it,
// before any record is fetched.
TPxTable ReadParadoxTableHere(const QString& path, bool withRecords) {
  // pxlib takes the header's sizes, field count and descriptors as they
  // stand: a header cut short or overwritten gives fields without a name or
  // a size, an absurd count can keep it reading for a long time, and the
  // bytes past the end of a short file are whatever its buffer held.
  const auto damaged = [&path](const QString& reason) {
    throw EDatabaseError(Tr("The Paradox table \"%1\" is damaged: %2.").arg(QDir::toNativeSeparators(path), reason));
  };
  if (const QString damage = HeaderDamage(path); !damage.isEmpty()) damaged(damage);
  TPxDoc doc;
  if (PX_open_file(doc.Get(), QFile::encodeName(path).constData()) < 0)
    ThrowFileError(Tr("The Paradox table \"%1\" cannot be read."), path, doc.LastError());
  doc.SetOpen();
  const pxhead_t* head = doc.Get()->px_head;
  // Tested before the fields and records are looked at, as their content is not readable without
  // the password.
  if (head->px_encryption != 0)
    ThrowFileError(Tr("The Paradox table \"%1\" is protected by a password, which is not supported."), path);
  TPxTable table;
  table.fileVersion = head->px_fileversion;
  table.primaryKeyFields = head->px_primarykeyfields;
  table.codePage = head->px_doscodepage;
  // Checked again on pxlib's own figure, because that one bounds the loop and the access to
  // px_fields below.
  if (head->px_numfields < 1 || head->px_numfields > kMaxParadoxFields)
    damaged(Tr("its header declares %1 fields").arg(head->px_numfields));
  qint64 recordBytes = 0;
  for (int i = 0; i < head->px_numfields; ++i) {
    const pxfield_t& field = head->px_fields[i];
    const QString name = field.px_fname ? NameFromBytes(field.px_fname, table.codePage) : QString();
    // Trimming serves the test only; a name with blanks around it is kept as it stands in the
    // file.
    if (name.trimmed().isEmpty()) damaged(Tr("field %1 has no name").arg(i + 1));
    if (field.px_flen <= 0) damaged(Tr("the field \"%1\" has no size").arg(name));
    recordBytes += field.px_flen;
    // The type is a char in pxlib, signed on some platforms; the cast keeps codes of 128 and above
    // positive. Decimals are taken over for BCD fields alone and are 0 for the others.
    table.fields.append({name, static_cast<quint8>(field.px_ftype), field.px_flen,
                         field.px_ftype == PxType::BCD ? field.px_fdc : 0});
  }
  // Fields of 4, 8 and 20 bytes need a record size of 32. With the two equal, offsets summed from
  // the field sizes stay inside every record.
  if (recordBytes != head->px_recordsize)
    damaged(Tr("its fields take %1 bytes, its records %2").arg(recordBytes).arg(head->px_recordsize));
  if (!withRecords) return table;
  const int recordSize = head->px_recordsize;
  // One buffer serves all records. Appending it to the list shares its bytes, and the next
  // record.data() detaches it, so pxlib writes into a fresh copy and the records already stored
  // are left alone.
  QByteArray record(recordSize, '\0');
  for (int i = 0; i < head->px_numrecords; ++i) {
    int deleted = 0;
    if (!PX_get_record2(doc.Get(), i, record.data(), &deleted, nullptr))
      ThrowFileError(Tr("Record %1 of the Paradox table \"%2\" cannot be read.").arg(i + 1), path, doc.LastError());
    // Deleted records are left out, so a position in table.records can differ from the record
    // number in the file, which is what the error text above gives.
    if (!deleted) table.records.append(record);
  }
  return table;
}

}  // namespace

// Creates the table at `path` and, when it has a key, the primary index beside it. The key is made
// of the first primaryKeyFields fields, and each record must hold the full record size in field
// order. When a step throws, files created up to then stay on disk.
void WriteParadoxTable(const QString& path, const TPxTable& table) {
  const auto makeFields = [&table](pxdoc_t* doc, const QList<TPxField>& fields) {
    // pxlib takes the array over, so it comes from the same heap as PxFree. At least one element
    // is asked for, because calloc may return null for a count of zero.
    auto* result = static_cast<pxfield_t*>(std::calloc(static_cast<size_t>(std::max<qsizetype>(fields.size(), 1)),
                                                       sizeof(pxfield_t)));
    for (qsizetype i = 0; i < fields.size(); ++i) {
      // The copy of the name is allocated through `doc`, so each document needs its own call of
      // makeFields; an array cannot be shared between the table and its index.
      result[i].px_fname = PX_strdup(doc, NameBytes(fields.at(i).name, table.codePage).constData());
      result[i].px_ftype = static_cast<char>(fields.at(i).type);
      result[i].px_flen = fields.at(i).size;
      result[i].px_fdc = fields.at(i).decimals;
    }
    return result;
  };
  const bool keyed = table.primaryKeyFields > 0;
  {
    TPxDoc doc;
    // pxlib takes the field array over.
    pxfield_t* fields = makeFields(doc.Get(), table.fields);
    if (PX_create_file(doc.Get(), fields, static_cast<int>(table.fields.size()), QFile::encodeName(path).constData(),
                       keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
      ThrowFileError(Tr("The Paradox table \"%1\" cannot be written."), path, doc.LastError());
    doc.SetOpen();
    PX_set_parameter(doc.Get(), "tablename", QFileInfo(path).fileName().toLatin1().constData());
    // The file type given at creation only says that the table is keyed; the number of key fields
    // has to be set separately, and is set before the records go in.
    if (keyed) PX_set_value(doc.Get(), "numprimkeys", static_cast<float>(table.primaryKeyFields));
    if (table.codePage > 0) PX_set_value(doc.Get(), "codepage", static_cast<float>(table.codePage));
    for (const QByteArray& record : table.records) {
      // pxlib takes a non-const pointer. The copy detaches on data(), so the caller's records are
      // not touched.
      QByteArray copy = record;
      if (PX_put_record(doc.Get(), copy.data()) < 0)
        ThrowFileError(Tr("The Paradox table \"%1\" cannot be written."), path, doc.LastError());
    }
    // The index is derived from the table's finished data blocks, so it comes after the last
    // record. `index` lives in this inner block and is closed before the table document is.
    if (keyed) {
      TPxDoc index;
      const QList<TPxField> keyFields = table.fields.mid(0, table.primaryKeyFields);
      pxfield_t* indexFields = makeFields(index.Get(), keyFields);
      // Uses the complete base name, like FindFamilyFile, so that the index is later found as a
      // member of the table's family.
      const QString indexPath = QFileInfo(path).absolutePath() + u'/' + QFileInfo(path).completeBaseName() + u".px";
      if (PX_create_file(index.Get(), indexFields, static_cast<int>(keyFields.size()),
                         QFile::encodeName(indexPath).constData(), pxfFileTypPrimIndex) < 0)
        ThrowFileError(Tr("The primary index \"%1\" cannot be written."), indexPath, index.LastError());
      index.SetOpen();
      if (PX_write_primary_index(doc.Get(), index.Get()) < 0)
        ThrowFileError(Tr("The primary index \"%1\" cannot be written."), indexPath, index.LastError());
    }
  }
}

// Puts the new files in place of the old ones: each old file is first renamed
// aside, so that a failing rename can put every one of them back.
void ReplaceFiles(const QList<std::pair<QString, QString>>& moves, const QStringList& removals) {
  // One random suffix serves the whole call, which keeps files set aside here apart from any left
  // by another call.
  const QString stamp = QUuid::createUuid().toString(QUuid::Id128).left(12);
  QList<std::pair<QString, QString>> asides;  // original, aside
  QList<QString> placed;
  // The order matters: QFile::rename does not overwrite, so the new files must be gone before the
  // old ones can take their names again. New files already placed are deleted, not moved back to
  // their source.
  const auto rollback = [&] {
    for (const QString& path : std::as_const(placed)) QFile::remove(path);
    for (const auto& [original, aside] : std::as_const(asides)) QFile::rename(aside, original);
  };
  QStringList targets = removals;
  for (const auto& move : moves) targets.append(move.second);
  for (const QString& target : std::as_const(targets)) {
    // Covers targets that are new, and also a path listed both as a removal and as a destination:
    // the first pass has renamed it, so the second finds nothing to do.
    if (!QFileInfo::exists(target)) continue;
    // "ORDERS.db" becomes "ORDERS.db.old" and twelve hex digits. Its base name is then
    // "ORDERS.db", so FamilyFiles does not take it for a file of the table ORDERS.
    const QString aside = target + u".old" + stamp;
    if (!QFile::rename(target, aside)) {
      rollback();
      throw EDatabaseError(Tr("The table file \"%1\" could not be replaced.").arg(QDir::toNativeSeparators(target)));
    }
    asides.append({target, aside});
  }
  // Starts only when every old file is out of the way, since a rename onto an existing name fails.
  for (const auto& [from, to] : moves) {
    if (!QFile::rename(from, to)) {
      rollback();
      throw EDatabaseError(Tr("The table file \"%1\" could not be replaced.").arg(QDir::toNativeSeparators(to)));
    }
    placed.append(to);
  }
  // From here on nothing is rolled back. A set-aside file that cannot be deleted stays in the
  // folder without making the replacement fail.
  for (const auto& aside : std::as_const(asides)) QFile::remove(aside.second);
}

// ---- Secondary indexes --------------------------------------------------------------------------

namespace {

// `table` must be the header of this very table: index files refer to fields by number, and its
// key size decides which fields of an index header are the engine's additions.
QList<TPxSecondaryIndex> ReadSecondaryIndexesHere(const QString& tablePath, const TPxTable& table) {
  QList<TPxSecondaryIndex> result;
  const QFileInfo info(tablePath);
  const QDir folder = info.absoluteDir();
  // Sorted by name without regard to case, so the indexes come out in the same order on every file
  // system.
  QStringList entries = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& entry : std::as_const(entries)) {
    const QFileInfo other(entry);
    if (other.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) != 0) continue;
    const QString suffix = other.suffix().toUpper();
    // Three characters starting with X admit X01 or XG0 and leave out the primary index PX as well
    // as the Y files that accompany some indexes.
    if (suffix.size() != 3 || !suffix.startsWith(u'X')) continue;
    const QString path = folder.filePath(entry);
    TPxDoc doc;
    if (PX_open_file(doc.Get(), QFile::encodeName(path).constData()) < 0)
      ThrowFileError(Tr("The secondary index \"%1\" cannot be read."), path, doc.LastError());
    doc.SetOpen();
    const pxhead_t* head = doc.Get()->px_head;
    TPxSecondaryIndex index;
    index.fileName = entry;
    if (!suffix.startsWith(u"XG")) {
      // ".Xnn": one field, numbered in hexadecimal by the extension; the engine
      // names the index after it. Such an index is case-sensitive.
      bool ok = false;
      // "X0A" stands for field 10 and "X1F" for field 31. A suffix that is no hexadecimal number,
      // or a number beyond the table's fields, is passed over without an error.
      const int field = suffix.mid(1).toInt(&ok, 16);
      if (!ok || field < 1 || field > table.fields.size()) continue;
      index.name = table.fields.at(field - 1).name;
      index.fields.append(field);
      result.append(index);
      continue;
    }
    // ".XGn": the header holds the index's field names, then the table field
    // number of each index field (the high bit marks a descending one), the
    // sort order's name and the index's own name. The index fields come first,
    // then the table's key fields (or the record number of an unkeyed table)
    // and the engine's block fields.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      ThrowFileError(Tr("The secondary index \"%1\" cannot be read."), path, file.errorString());
    const QByteArray header = file.read(std::max(head->px_headersize, 0));
    QByteArray names;
    // The raw bytes are joined, not decoded names, because they are searched for in the raw
    // header. Each name keeps its NUL, so the match ends exactly where the field numbers begin.
    for (int i = 0; i < head->px_numfields; ++i) names += QByteArray(head->px_fields[i].px_fname) + '\0';
    const qsizetype at = header.indexOf(names);
    // Searching for an empty array succeeds at position 0, hence the separate test. A file whose
    // names are not found is skipped.
    if (at < 0 || names.isEmpty()) continue;
    // For a table with a two-field key the additions are 2 + 1 = 3, so an index header of 5 fields
    // has 2 fields of its own. An unkeyed table has 3 additions whatever the index.
    const int trailing = table.primaryKeyFields > 0 ? table.primaryKeyFields + 1 : 3;
    const int count = head->px_numfields - trailing;
    qsizetype pos = at + names.size();
    QStringList numbered, named;
    // `pos` advances for the trailing fields as well, although the body skips them: after the loop
    // it has to stand on the sort order's name.
    for (int i = 0; i < head->px_numfields; ++i, pos += 2) {
      const int value = U16(header, pos);
      if (i >= count) continue;
      // 0x8003 is table field 3, descending. The flag is kept for the index as a whole, so one
      // descending field is enough to set it.
      if (value & 0x8000) index.descending = true;
      const int field = value & 0x7FFF;
      if (field >= 1 && field <= table.fields.size()) {
        index.fields.append(field);
        numbered.append(table.fields.at(field - 1).name);
      } else {
        // A number outside the table is kept as text, such as "#300", so that the comparison below
        // sees a difference instead of a list that is merely shorter.
        numbered.append(QStringLiteral("#%1").arg(field));
      }
      named.append(NameFromBytes(head->px_fields[i].px_fname, table.codePage));
    }
    // The numbers and the names of a sound file name the same fields; where
    // they differ the file is damaged and neither can be trusted.
    if (numbered != named) index.fieldsDisagree = Tr("its field numbers name (%1), its field names (%2)")
                                                      .arg(numbered.join(QStringLiteral(", ")),
                                                           named.join(QStringLiteral(", ")));
    const QString sortOrder = CString(header, pos, 32);
    // The index's name follows the NUL of the sort order, hence the + 1.
    index.name = CString(header, pos + sortOrder.size() + 1, 32);
    // An index without a name in its header is named after its file: "orders.XG0" becomes
    // "orders_XG0".
    if (index.name.isEmpty()) index.name = other.completeBaseName() + u'_' + suffix;
    result.append(index);
  }
  return result;
}

}  // namespace

// ---- pxlib in a process of its own ------------------------------------------------------------------

// Found by the streaming of lists, so beside the types they stream.
static QDataStream& operator<<(QDataStream& out, const TPxField& field) {
  // Numbers travel as qint32, so the format does not depend on the members' types. The order here
  // must match the reading operator below.
  return out << field.name << qint32(field.type) << qint32(field.size) << qint32(field.decimals);
}
static QDataStream& operator>>(QDataStream& in, TPxField& field) {
  // The locals give the stream exact 32-bit targets; the members are assigned afterwards from
  // whatever type they have.
  qint32 type = 0, size = 0, decimals = 0;
  in >> field.name >> type >> size >> decimals;
  field.type = type;
  field.size = size;
  field.decimals = decimals;
  return in;
}
// The records are included, so a table read with its records makes any request that carries it as
// large as the data.
static QDataStream& operator<<(QDataStream& out, const TPxTable& table) {
  return out << qint32(table.fileVersion) << qint32(table.primaryKeyFields) << qint32(table.codePage) << table.fields
             << table.records;
}
static QDataStream& operator>>(QDataStream& in, TPxTable& table) {
  qint32 version = 0, keys = 0, codePage = 0;
  in >> version >> keys >> codePage >> table.fields >> table.records;
  table.fileVersion = version;
  table.primaryKeyFields = keys;
  table.codePage = codePage;
  return in;
}
static QDataStream& operator<<(QDataStream& out, const TPxSecondaryIndex& index) {
  return out << index.name << index.fileName << index.unique << index.descending << index.fields
             << index.fieldsDisagree;
}
static QDataStream& operator>>(QDataStream& in, TPxSecondaryIndex& index) {
  return in >> index.name >> index.fileName >> index.unique >> index.descending >> index.fields >>
         index.fieldsDisagree;
}

namespace {

// Runs a pxlib read of the table at `path` apart: pxlib trusts the headers it
// reads, and two damaged bytes can send it round for ever.
template <class T>
T ReadApart(const QString& path, const QString& subject, const TKORWaitEvent& keepGoing, const char* job,
            const QByteArray& request) {
  // The time allowed depends on the size of the file, so a large sound table gets longer than a
  // small one before it is given up.
  const TChildRunLimits limits{FileReadTimeoutMs(QFileInfo(path).size()), keepGoing};
  const QByteArray answer = RunFileReader(subject, job, request, limits);
  QDataStream in(answer);
  T result;
  in >> result;
  // An answer cut short or not in the expected form shows only in the stream's status; without
  // this test a partly filled result would be returned as a good one.
  if (in.status() != QDataStream::Ok)
    ThrowFileError(Tr("The Paradox table \"%1\" cannot be read."), path);
  return result;
}

}  // namespace

TPxTable ReadParadoxTable(const QString& path, bool withRecords, const TKORWaitEvent& keepGoing) {
  const auto subject = Tr("the Paradox table \"%1\"").arg(QDir::toNativeSeparators(path));
  // The path and then the flag, in the order in which ReadParadoxTableJob takes them out.
  return ReadApart<TPxTable>(path, subject, keepGoing, kParadoxTableJob, DataStreamBytes(path, withRecords));
}

QList<TPxSecondaryIndex> ReadSecondaryIndexes(const QString& tablePath, const TPxTable& table,
                                              const TKORWaitEvent& keepGoing) {
  const auto subject = Tr("the secondary indexes of the Paradox table \"%1\"").arg(QDir::toNativeSeparators(tablePath));
  // The time limit follows the table's size, not that of the index files. The whole `table` is
  // sent along, so one read without records keeps the request small.
  return ReadApart<QList<TPxSecondaryIndex>>(tablePath, subject, keepGoing, kParadoxIndexesJob,
                                             DataStreamBytes(tablePath, table));
}

// The other end of ReadParadoxTable. What it returns must be exactly what ReadApart streams in as
// a TPxTable.
QByteArray ReadParadoxTableJob(QDataStream& request) {
  QString path;
  bool withRecords = false;
  request >> path >> withRecords;
  return DataStreamBytes(ReadParadoxTableHere(path, withRecords));
}

// The other end of ReadSecondaryIndexes; it relies on the field list and the key size sent with
// the request and does not read the table again.
QByteArray ReadParadoxIndexesJob(QDataStream& request) {
  QString tablePath;
  TPxTable table;
  request >> tablePath >> table;
  return DataStreamBytes(ReadSecondaryIndexesHere(tablePath, table));
}

// ---- Values ----------------------------------------------------------------------------------------

QByteArray PxValueFromText(const TPxField& field, const QString& text) {
  // An empty result means that there is nothing to store inline. Text that does not fit the
  // field's type throws instead.
  if (field.IsBlob()) return {};
  // pxlib's conversion functions want a document for errors and memory; no file is opened for it.
  TPxDoc doc;
  QByteArray value(field.size, '\0');
  // Used by the types that are parsed. Alpha and Bytes take `text` as it is, because blanks can be
  // part of their value.
  const QString trimmed = text.trimmed();
  bool ok = true;
  const auto fail = [&] {
    throw EDatabaseError(Tr("\"%1\" is not a valid value for the field \"%2\".").arg(text, field.name));
  };
  switch (field.type) {
    case PxType::Alpha:
    case PxType::Bytes: {
      // Zero-padded to the field's size.
      const QByteArray bytes = text.toLatin1().left(field.size);
      std::memcpy(value.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
      break;
    }
    case PxType::Short: {
      // Text outside 16 bits, such as "40000", fails here, and so does empty text, instead of
      // being stored as another number.
      const short number = trimmed.toShort(&ok);
      if (!ok) fail();
      PX_put_data_short(doc.Get(), value.data(), field.size, number);
      break;
    }
    case PxType::Long:
    case PxType::AutoInc: {
      const int number = trimmed.toInt(&ok);
      if (!ok) fail();
      PX_put_data_long(doc.Get(), value.data(), field.size, number);
      break;
    }
    case PxType::Number:
    case PxType::Currency: {
      const double number = trimmed.toDouble(&ok);
      if (!ok) fail();
      PX_put_data_double(doc.Get(), value.data(), field.size, number);
      break;
    }
    case PxType::BCD: {
      const double number = trimmed.toDouble(&ok);
      if (!ok) fail();
      // pxlib reads the digits as written: they must carry the field's decimals.
      QByteArray digits = QString::number(number, 'f', field.decimals).toLatin1();
      // With two decimals, 12.5 is handed over as "12.50".
      PX_put_data_bcd(doc.Get(), value.data(), field.decimals, digits.data());
      break;
    }
    case PxType::Logical: {
      const QString word = trimmed.toUpper();
      if (word != u"TRUE" && word != u"FALSE") fail();
      PX_put_data_byte(doc.Get(), value.data(), field.size, word == u"TRUE" ? 1 : 0);
      break;
    }
    case PxType::Date: {
      const QDate date = QDate::fromString(trimmed, Qt::ISODate);
      if (!date.isValid()) fail();
      // Days are counted from a fixed offset that PxValueToText adds back; the constant must be
      // the same in both. 2000-01-01 has the serial day number 2451545 and is stored as 2451545 -
      // 1721425 = 730120.
      PX_put_data_long(doc.Get(), value.data(), field.size, PX_GregorianToSdn(date.year(), date.month(), date.day()) - 1721425);
      break;
    }
    case PxType::Time: {
      QTime time = QTime::fromString(trimmed, Qt::ISODateWithMs);
      if (!time.isValid()) fail();
      // Milliseconds since midnight: 01:00:01.500 is stored as 3601500.
      PX_put_data_long(doc.Get(), value.data(), field.size, time.msecsSinceStartOfDay());
      break;
    }
    case PxType::Timestamp: {
      const QDateTime stamp = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
      if (!stamp.isValid()) fail();
      const QDate date = stamp.date();
      const double days = PX_GregorianToSdn(date.year(), date.month(), date.day()) - 1721425;
      // Whole days and the time of day in one count of milliseconds: 2000-01-01 00:00:01 gives
      // 730120 * 86400000 + 1000 = 63082368001000. That is far below 2^53, so the double holds it
      // exactly.
      PX_put_data_double(doc.Get(), value.data(), field.size, days * 86400000.0 + stamp.time().msecsSinceStartOfDay());
      break;
    }
    default:
      return {};
  }
  return value;
}

QString PxValueToText(const TPxField& field, const QByteArray& stored) {
  // A value shorter than its field would have pxlib read past the buffer; like an empty one, it
  // gives empty text.
  if (stored.isEmpty() || stored.size() < field.size) return {};
  TPxDoc doc;
  QByteArray value = stored;
  switch (field.type) {
    case PxType::Alpha: {
      char* text = nullptr;
      // pxlib returns 0 for a null value and a negative number for a failure. Both come out as
      // empty text, here and in the cases below.
      if (PX_get_data_alpha(doc.Get(), value.data(), field.size, &text) <= 0 || !text) return {};
      const QString result = QString::fromLatin1(text);
      // The text was allocated by this document, so it goes back through the document's own free
      // function, and before the document ends.
      doc.Get()->free(doc.Get(), text);
      return result;
    }
    case PxType::Bytes:
      // The padding zeros are cut off: the text ends at the first NUL, or at the full size when
      // there is none.
      return QString::fromLatin1(value.constData(), static_cast<qsizetype>(qstrnlen(value.constData(), value.size())));
    case PxType::Short: {
      short number = 0;
      if (PX_get_data_short(doc.Get(), value.data(), field.size, &number) <= 0) return {};
      return QString::number(number);
    }
    case PxType::Long:
    case PxType::AutoInc: {
      long number = 0;
      if (PX_get_data_long(doc.Get(), value.data(), field.size, &number) <= 0) return {};
      return QString::number(number);
    }
    case PxType::Number:
    case PxType::Currency: {
      double number = 0;
      if (PX_get_data_double(doc.Get(), value.data(), field.size, &number) <= 0) return {};
      // Seventeen significant digits bring back the same double when parsed. The price is that 0.1
      // reads as 0.10000000000000001.
      return QString::number(number, 'g', 17);
    }
    case PxType::BCD: {
      char* text = nullptr;
      if (PX_get_data_bcd(doc.Get(), reinterpret_cast<unsigned char*>(value.data()), field.decimals, &text) <= 0 || !text)
        return {};
      QString result = QString::fromLatin1(text);
      doc.Get()->free(doc.Get(), text);
      // Plain decimal notation, as a number is written elsewhere.
      bool ok = false;
      const double number = result.toDouble(&ok);
      // Text that does not parse as a number is passed on as pxlib gave it.
      return ok ? QString::number(number, 'f', field.decimals) : result;
    }
    case PxType::Logical: {
      char flag = 0;
      if (PX_get_data_byte(doc.Get(), value.data(), field.size, &flag) <= 0) return {};
      return flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    case PxType::Date: {
      long days = 0;
      if (PX_get_data_long(doc.Get(), value.data(), field.size, &days) <= 0) return {};
      int year = 0, month = 0, day = 0;
      PX_SdnToGregorian(days + 1721425, &year, &month, &day);
      return QDate(year, month, day).toString(Qt::ISODate);
    }
    case PxType::Time: {
      long ms = 0;
      if (PX_get_data_long(doc.Get(), value.data(), field.size, &ms) <= 0) return {};
      return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString(u"HH:mm:ss");
    }
    case PxType::Timestamp: {
      double ms = 0;
      if (PX_get_data_double(doc.Get(), value.data(), field.size, &ms) <= 0) return {};
      // The cast cuts off the part of a day: 63082368001000 gives 730120 days, and the 1000 ms
      // left over become 00:00:01. Fractions of a second do not appear in the text.
      const long days = static_cast<long>(ms / 86400000.0);
      int year = 0, month = 0, day = 0;
      PX_SdnToGregorian(days + 1721425, &year, &month, &day);
      const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - days * 86400000.0));
      return QDate(year, month, day).toString(Qt::ISODate) + u' ' + time.toString(u"HH:mm:ss");
    }
    default:
      return {};
  }
}

// ---- The ".val" file ---------------------------------------------------------------------------------

TPxValFile ReadValFile(const QString& path, const QList<TPxField>& fields) {
  TPxValFile result;
  // A table without a ".val" file simply has no checks; this is the usual case and no error.
  if (path.isEmpty() || !QFileInfo::exists(path)) return result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    ThrowFileError(Tr("The validity file \"%1\" cannot be read."), path, file.errorString());
  // Validity files are small; one of megabytes is none.
  if (file.size() > (qint64(1) << 22)) ThrowFileError(Tr("The validity file \"%1\" is too large."), path);
  const QByteArray data = file.readAll();
  const auto broken = [&] { ThrowFileError(Tr("The validity file \"%1\" is damaged."), path); };
  if (data.size() < kValHeaderSize) broken();
  // The check count is in byte 2, the footer's offset at 9 and that of the referential integrities
  // at 13, where ValFileBytes puts them.
  const int checkCount = U8(data, 2);
  const qint64 footer = U32(data, 9);
  const qint64 refIntStart = U32(data, 13);
  if (footer > data.size() || refIntStart > data.size()) broken();

  qsizetype pos = kValHeaderSize;
  for (int i = 0; i < checkCount; ++i) {
    if (pos + kCheckSize > data.size()) broken();
    TPxValCheck check;
    // Field numbers are zero-based in the file and one-based in TPxValCheck: a stored 0 is field
    // 1.
    check.field = U8(data, pos) + 1;
    const int pictureSize = U8(data, pos + 1);
    check.required = U8(data, pos + 2) != 0;
    check.lookupType = U8(data, pos + 3);
    // A number beyond the table gets an empty field for now, so that the size lookups below have
    // something to work on; the check is rejected further down, before it is added.
    const TPxField field = check.field <= fields.size() ? fields.at(check.field - 1) : TPxField{};
    qsizetype inline_ = pos + kCheckSize;
    // Cuts the next value off and moves on. Values carry neither a tag nor a length, so the tests
    // below must keep the file's order: lookup, minimum, maximum, codes, default, picture.
    const auto take = [&](qsizetype size) {
      if (inline_ + size > data.size()) broken();
      const QByteArray value = data.mid(inline_, size);
      inline_ += size;
      return value;
    };
    if (U32(data, pos + kCheckPointerLookup)) check.lookupTable = CString(take(kLookupNameSize), 0, kLookupNameSize);
    if (U32(data, pos + kCheckPointerMinimum)) check.minimum = take(ValueSize(field));
    if (U32(data, pos + kCheckPointerMaximum)) check.maximum = take(ValueSize(field));
    if (U32(data, pos + kCheckPointerSpecial)) {
      const QByteArray codes = take(3);
      check.minimumCode = static_cast<quint8>(codes.at(0));
      check.maximumCode = static_cast<quint8>(codes.at(1));
      check.defaultCode = static_cast<quint8>(codes.at(2));
    }
    if (U32(data, pos + kCheckPointerDefault)) check.defaultValue = take(ValueSize(field));
    if (U32(data, pos + kCheckPointerPicture)) check.picture = CString(take(pictureSize), 0, pictureSize);
    if (check.field > fields.size()) broken();
    result.checks.append(check);
    // The next check starts after the last value, not at a fixed distance: a first check at 53
    // with a 4-byte minimum and a 4-byte default is followed by one at 53 + 28 + 8 = 89.
    pos = inline_;
  }

  // An offset of 0 means that the file has no such part.
  if (refIntStart > 0) {
    const int count = U16(data, refIntStart);
    qsizetype at = refIntStart + 2;
    for (int i = 0; i < count; ++i, at += kRefIntSize) {
      if (at + kRefIntSize > data.size()) broken();
      TPxRefInt refInt;
      refInt.name = CString(data, at + kRefIntName, 64);
      refInt.masterTable = CString(data, at + kRefIntMaster, kLookupNameSize);
      refInt.modifyRule = U16(data, at + kRefIntModifyRule);
      refInt.deleteRule = U16(data, at + kRefIntDeleteRule);
      // The arrays have room for 16 numbers; a larger count would run on into the bytes that
      // follow them.
      const int fieldCount = std::min(U16(data, at + kRefIntFieldCount), kMaxKeyFields);
      for (int k = 0; k < fieldCount; ++k) {
        refInt.fields.append(U16(data, at + kRefIntFields + 2 * k));
        refInt.masterFields.append(U16(data, at + kRefIntMasterFields + 2 * k));
      }
      result.refInts.append(refInt);
    }
    // What lies between the last integrity and the footer is kept as raw bytes. ValFileBytes
    // writes it back unchanged, so that rewriting the checks does not lose the names of the
    // dependent tables.
    if (footer > at) result.masterSection = data.mid(at, footer - at);
  }
  return result;
}

// Builds the whole file in memory, in the order in which ReadValFile takes it apart. The offsets
// at 9 and 13 are filled in once the position of their part is known. With nothing to store the
// result is empty, not a bare header.
QByteArray ValFileBytes(const TPxValFile& val, const TPxTable& table, const QString& tableFileName) {
  if (val.checks.isEmpty() && val.refInts.isEmpty() && val.masterSection.isEmpty()) return {};
  QByteArray data(kValHeaderSize, '\0');
  data[1] = static_cast<char>(table.Level() >= 5 ? 0x0b : 0x09);
  data[7] = static_cast<char>(table.fields.size() + 1);

  int checkCount = 0;
  for (const TPxValCheck& check : val.checks) {
    // The count is one byte; a table has at most 255 fields anyway.
    if (check.field < 1 || check.field > table.fields.size() || checkCount == 255) continue;
    // Counts the checks really written, as those for fields outside the table are skipped; the
    // reader goes by this number.
    ++checkCount;
    const TPxField& field = table.fields.at(check.field - 1);
    QByteArray record(kCheckSize, '\0');
    QByteArray values;
    // 254 characters and the NUL make 255, the most the one-byte size in record[1] can express.
    const QByteArray picture = check.picture.toLatin1().left(254);
    record[0] = static_cast<char>(check.field - 1);
    record[1] = static_cast<char>(picture.isEmpty() ? 0 : picture.size() + 1);
    record[2] = static_cast<char>(check.required ? 1 : 0);
    // A lookup type without a lookup table is not stored.
    record[3] = static_cast<char>(check.lookupTable.isEmpty() ? 0 : check.lookupType);
    // A pointer is the engine's memory address when it wrote the file; only
    // whether it is set matters on reading.
    const auto present = [&](int pointer, const QByteArray& value) {
      Put32(record, pointer, 1);
      values += value;
    };
    // Cuts or pads to the field's size. The reader takes exactly that many bytes, so a value of
    // any other length would shift everything after it.
    const auto fixed = [&](const QByteArray& value) {
      QByteArray sized = value.left(ValueSize(field));
      sized.resize(ValueSize(field), '\0');
      return sized;
    };
    if (!check.lookupTable.isEmpty()) {
      QByteArray name(kLookupNameSize, '\0');
      PutCString(name, 0, check.lookupTable, kLookupNameSize);
      present(kCheckPointerLookup, name);
    }
    if (!check.minimum.isEmpty()) present(kCheckPointerMinimum, fixed(check.minimum));
    if (!check.maximum.isEmpty()) present(kCheckPointerMaximum, fixed(check.maximum));
    // TODAY and NOW have no value of their own; the samples at hand show no
    // engine encoding for them, so they are kept as three codes of our own.
    if (check.minimumCode || check.maximumCode || check.defaultCode) {
      QByteArray codes(3, '\0');
      codes[0] = static_cast<char>(check.minimumCode);
      codes[1] = static_cast<char>(check.maximumCode);
      codes[2] = static_cast<char>(check.defaultCode);
      present(kCheckPointerSpecial, codes);
    }
    if (!check.defaultValue.isEmpty()) present(kCheckPointerDefault, fixed(check.defaultValue));
    // The NUL is written because the size in record[1] includes it.
    if (!picture.isEmpty()) present(kCheckPointerPicture, picture + '\0');
    data += record;
    data += values;
  }
  data[2] = static_cast<char>(checkCount);

  if (!val.refInts.isEmpty() || !val.masterSection.isEmpty()) {
    // Taken before the part is appended, so it is the part's own offset. The part is also written
    // for a master section alone, with a count of 0, because the reader reaches that section only
    // through this offset.
    Put32(data, 13, data.size());
    QByteArray count(2, '\0');
    Put16(count, 0, static_cast<int>(val.refInts.size()));
    data += count;
    for (const TPxRefInt& refInt : val.refInts) {
      QByteArray record(kRefIntSize, '\0');
      PutCString(record, kRefIntName, refInt.name, 64);
      // The name of the index that carries the integrity: for one field the
      // field's own index, named after it.
      QString indexName = refInt.name;
      if (refInt.fields.size() == 1 && refInt.fields.first() >= 1 && refInt.fields.first() <= table.fields.size()) {
        indexName = table.fields.at(refInt.fields.first() - 1).name;
        // Set for an integrity over one field only; with several fields it stays 0 and the index
        // goes by the integrity's own name.
        Put16(record, kRefIntIndexField, refInt.fields.first());
      }
      PutCString(record, kRefIntIndexName, indexName, 26);
      PutCString(record, kRefIntMaster, refInt.masterTable, kLookupNameSize);
      Put16(record, kRefIntModifyRule, refInt.modifyRule);
      Put16(record, kRefIntDeleteRule, refInt.deleteRule);
      const int fieldCount = static_cast<int>(std::min<qsizetype>(refInt.fields.size(), kMaxKeyFields));
      Put16(record, kRefIntFieldCount, fieldCount);
      for (int k = 0; k < fieldCount; ++k) {
        Put16(record, kRefIntFields + 2 * k, refInt.fields.at(k));
        // When fewer master fields than fields are given, the missing ones are written as 0,
        // keeping the two arrays parallel.
        Put16(record, kRefIntMasterFields + 2 * k, k < refInt.masterFields.size() ? refInt.masterFields.at(k) : 0);
      }
      data += record;
    }
    data += val.masterSection;
  }

  // The footer: the table's fields as the file was written for them.
  Put32(data, 9, data.size());
  // Gathered ahead of their place at the end, because their total length goes into the start of
  // the footer.
  QByteArray names;
  for (const TPxField& field : table.fields) names += NameBytes(field.name, table.codePage) + '\0';
  QByteArray footer(6, '\0');
  Put16(footer, 0, static_cast<int>(table.fields.size()));
  Put16(footer, 2, table.primaryKeyFields);
  // The length of the path slot and the names together: fields "Id" and "Name" take 3 + 5 bytes
  // with their NULs, so 79 + 8 = 87 is stored.
  Put16(footer, 4, static_cast<int>(kFooterPathSize + names.size()));
  for (qsizetype i = 0; i < table.fields.size(); ++i) {
    QByteArray number(2, '\0');
    Put16(number, 0, static_cast<int>(i + 1));
    footer += number;
  }
  for (const TPxField& field : table.fields) {
    footer += static_cast<char>(field.type);
    // Each field has one byte here: a BCD field gives its decimals instead of its size, and sizes
    // are capped at 255 to fit.
    footer += static_cast<char>(field.type == PxType::BCD ? field.decimals : std::min(field.size, 255));
  }
  QByteArray tablePath(kFooterPathSize, '\0');
  // The slot has a fixed width, and up to 78 characters of the file name fit before its closing
  // NUL; the field names follow directly after it.
  PutCString(tablePath, 0, tableFileName, kFooterPathSize);
  footer += tablePath;
  footer += names;
  data += footer;
  return data;
}
