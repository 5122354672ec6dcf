#include "zXBaseFiles.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("XBaseFiles", text); }

class TXBaseFileBytes : public TXBaseBytes {
public:
  TXBaseFileBytes(const QString& fileName)
      : TXBaseBytes(QFileInfo(fileName).fileName()), m_file(fileName) {
    if (!m_file.open(QIODevice::ReadOnly))
      throw EKORFileError(Tr("The file \"%1\" could not be opened.").arg(fileName), m_file.errorString());
    m_size = m_file.size();
  }
  qint64 Size() const override { return m_size; }

protected:
  QByteArray ReadRange(qint64 offset, qint64 length) const override {
    if (!m_file.seek(offset)) Damaged();
    QByteArray data = m_file.read(length);
    if (data.size() != length) Damaged();
    return data;
  }

private:
  mutable QFile m_file;
  qint64 m_size = 0;
};

class TXBaseMemoryBytes : public TXBaseBytes {
public:
  TXBaseMemoryBytes(QByteArray bytes, const QString& name) : TXBaseBytes(name), m_bytes(std::move(bytes)) {}
  qint64 Size() const override { return m_bytes.size(); }

protected:
  QByteArray ReadRange(qint64 offset, qint64 length) const override { return m_bytes.mid(offset, length); }

private:
  QByteArray m_bytes;
};

// Fixed-layout values of a block already read; a read outside it is a fault
// of this file's code, so it is checked as well and reported as damage.
class TBlock {
public:
  TBlock(const TXBaseBytes& file, QByteArray data) : m_file(&file), m_data(std::move(data)) {}

  int Size() const { return static_cast<int>(m_data.size()); }
  quint8 Byte(int at) const {
    Need(at, 1);
    return static_cast<quint8>(m_data.at(at));
  }
  quint16 Word(int at) const { return quint16(Byte(at) | (Byte(at + 1) << 8)); }
  quint32 Long(int at) const { return quint32(Word(at)) | (quint32(Word(at + 2)) << 16); }
  quint16 WordBE(int at) const { return quint16((Byte(at) << 8) | Byte(at + 1)); }
  quint32 LongBE(int at) const { return (quint32(WordBE(at)) << 16) | WordBE(at + 2); }
  // Little-endian, `count` bytes (at most 8).
  quint64 Bits(int at, int count) const {
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | Byte(at + i);
    return value;
  }
  QByteArray Bytes(int at, int count) const {
    Need(at, count);
    return m_data.mid(at, count);
  }
  // The text from `at` up to its terminating zero, or up to `at` + `limit`.
  QString Text(int at, int limit) const {
    Need(at, 0);
    const QByteArray part = m_data.mid(at, limit);
    const qsizetype end = part.indexOf('\0');
    return QString::fromLatin1(end < 0 ? part : part.left(end)).trimmed();
  }

private:
  void Need(int at, int count) const {
    if (at < 0 || count < 0 || at > m_data.size() - count) m_file->Damaged();
  }

  const TXBaseBytes* m_file;
  QByteArray m_data;
};

TBlock ReadBlock(const TXBaseBytes& bytes, qint64 offset, qint64 length) {
  return TBlock(bytes, bytes.Read(offset, length));
}

// ---- Tables --------------------------------------------------------------------------------

TXBaseMemoKind MemoKindOf(quint8 version, quint8 tableFlags) {
  switch (version) {
    case 0x83: return TXBaseMemoKind::DBT3;
    case 0x8B:
    case 0x8C: return TXBaseMemoKind::DBT4;
    case 0xF5:
    case 0xFB: return TXBaseMemoKind::FPT;
    default: break;
  }
  if (IsVisualFoxProVersion(version) && (tableFlags & 0x02)) return TXBaseMemoKind::FPT;
  return TXBaseMemoKind::None;
}

bool IsMemoField(const TXBaseField& field, quint8 version) {
  switch (field.type) {
    case 'M':
    case 'G':
    case 'P':
    case 'W': return true;
    // Visual FoxPro's B is a double; dBase's a binary memo.
    case 'B': return !IsVisualFoxProVersion(version);
    default: return false;
  }
}

}  // namespace

// ---- Bytes ---------------------------------------------------------------------------------

TXBaseBytes::~TXBaseBytes() = default;

QByteArray TXBaseBytes::Read(qint64 offset, qint64 length) const {
  if (offset < 0 || length < 0 || offset > Size() || length > Size() - offset) Damaged();
  return ReadRange(offset, length);
}

void TXBaseBytes::Damaged() const {
  throw EKORFormatError(Tr("The file \"%1\" is damaged or truncated.").arg(m_name));
}

std::unique_ptr<TXBaseBytes> OpenXBaseFile(const QString& fileName) {
  return std::make_unique<TXBaseFileBytes>(fileName);
}

std::unique_ptr<TXBaseBytes> XBaseBytesOf(QByteArray bytes, const QString& name) {
  return std::make_unique<TXBaseMemoryBytes>(std::move(bytes), name);
}

bool IsVisualFoxProVersion(quint8 version) { return version == 0x30 || version == 0x31 || version == 0x32; }

TXBaseTable ReadXBaseTable(const TXBaseBytes& bytes) {
  const TBlock head = ReadBlock(bytes, 0, 32);
  TXBaseTable table;
  table.version = head.Byte(0);
  // dBase level 7 (version 4, with memo 0x8C) has 48-byte descriptors after a 68-byte header.
  table.level7 = (table.version & 0x07) == 4;
  const int headerLength = head.Word(8);
  const int start = table.level7 ? 68 : 32;
  const int size = table.level7 ? 48 : 32;
  const int nameLength = table.level7 ? 32 : 11;
  // The descriptors end with a 0x0D byte, or where the header ends (some
  // writers put another byte there).
  // A table of no fields is valid: its header holds the end mark alone.
  if (headerLength > bytes.Size() || headerLength < start + 1) bytes.Damaged();
  const int end = headerLength;
  const TBlock header = ReadBlock(bytes, 0, end);
  const bool visualFoxPro = IsVisualFoxProVersion(table.version);
  for (int at = start; at + size <= end && header.Byte(at) != 0x0D; at += size) {
    TXBaseField field;
    field.name = header.Text(at, nameLength);
    const quint8 type = header.Byte(at + nameLength);
    if (field.name.isEmpty() || type < 0x21 || type > 0x7E) bytes.Damaged();
    field.type = static_cast<char>(type);
    const int lengthAt = table.level7 ? at + 33 : at + 16;
    field.length = header.Byte(lengthAt);
    field.decimals = header.Byte(lengthAt + 1);
    // Clipper and FoxPro keep a character field longer than 255 bytes with
    // its high byte in the decimals.
    if (field.type == 'C' && !table.level7 && !visualFoxPro) {
      field.length += field.decimals * 256;
      field.decimals = 0;
    }
    field.system = visualFoxPro && (header.Byte(at + 18) & 0x01);
    table.fields.append(field);
  }
  if (table.fields.isEmpty() && header.Byte(start) != 0x0D) bytes.Damaged();
  table.memoKind = MemoKindOf(table.version, head.Byte(28));
  // A version that names no memo file: FoxPro's kind for its own tables, else dBase III's.
  if (table.memoKind == TXBaseMemoKind::None && table.HasMemoFields())
    table.memoKind = visualFoxPro ? TXBaseMemoKind::FPT : TXBaseMemoKind::DBT3;
  return table;
}

bool TXBaseTable::HasMemoFields() const {
  return std::any_of(fields.cbegin(), fields.cend(),
                     [this](const TXBaseField& field) { return IsMemoField(field, version); });
}

int ReadXBaseMemoBlockSize(const TXBaseBytes& bytes, TXBaseMemoKind kind) {
  // Every memo file begins with a header block of 512 bytes.
  const TBlock head = ReadBlock(bytes, 0, 512);
  switch (kind) {
    case TXBaseMemoKind::DBT3: return 512;
    case TXBaseMemoKind::DBT4: {
      const int size = head.Word(20);
      if (size == 0) return 512;
      if (size % 32 != 0) bytes.Damaged();
      return size;
    }
    case TXBaseMemoKind::FPT: {
      // FoxPro's SET BLOCKSIZE TO 0 means blocks of one byte.
      const int size = head.WordBE(6);
      return size == 0 ? 1 : size;
    }
    case TXBaseMemoKind::None: break;
  }
  return 0;
}

// ---- Indexes -------------------------------------------------------------------------------

namespace {

constexpr quint32 kNoNode = 0xFFFFFFFF;
constexpr int kNodeSize = 512;

// A FoxPro compact index header (a CDX tag or a compact IDX file): options at
// 14, the order at 502, the key expression and then the FOR expression from 512.
TXBaseIndexTag ReadCompactTagHeader(const TXBaseBytes& bytes, qint64 offset, const QString& name) {
  const TBlock header = ReadBlock(bytes, offset, 1024);
  const quint8 options = header.Byte(14);
  TXBaseIndexTag tag;
  tag.name = name;
  // 1 marks a unique index, 4 a Visual FoxPro candidate key.
  tag.unique = (options & 0x05) != 0;
  tag.descending = header.Word(502) != 0;
  const QByteArray pool = header.Bytes(512, 512);
  const qsizetype keyEnd = pool.indexOf('\0');
  tag.expression = QString::fromLatin1(keyEnd < 0 ? pool : pool.left(keyEnd)).trimmed();
  if (options & 0x08 && keyEnd >= 0) tag.filter = header.Text(512 + int(keyEnd) + 1, 511 - int(keyEnd));
  if (tag.expression.isEmpty()) bytes.Damaged();
  return tag;
}

// The (tag name, tag header offset) pairs of a compound index's tag
// directory: a compact B-tree whose leaves hold the names as keys and the
// offsets in place of record numbers.
QList<std::pair<QString, qint64>> ReadTagDirectory(const TXBaseBytes& bytes) {
  const TBlock header = ReadBlock(bytes, 0, 1024);
  const int keyLength = header.Word(12);
  if (keyLength <= 0 || keyLength > 240 || !(header.Byte(14) & 0x40)) bytes.Damaged();
  // A damaged file may link its nodes into a circle.
  QSet<quint32> visited;
  const qint64 maxNodes = bytes.Size() / kNodeSize + 1;
  const auto readNode = [&](quint32 at) {
    if (visited.contains(at) || visited.size() > maxNodes) bytes.Damaged();
    visited.insert(at);
    return ReadBlock(bytes, at, kNodeSize);
  };

  quint32 at = header.Long(0);
  TBlock node = readNode(at);
  // Down the leftmost children to the first leaf.
  while (!(node.Word(0) & 0x02)) {
    if (node.Word(2) == 0) bytes.Damaged();
    at = node.LongBE(12 + keyLength + 4);
    node = readNode(at);
  }
  QList<std::pair<QString, qint64>> tags;
  for (;;) {
    const int keys = node.Word(2);
    const quint64 recordMask = node.Long(14);
    const int duplicateMask = node.Byte(18);
    const int trailMask = node.Byte(19);
    const int recordBits = node.Byte(20);
    const int duplicateBits = node.Byte(21);
    const int entryBytes = node.Byte(23);
    if (entryBytes < 1 || entryBytes > 8 || recordBits + duplicateBits >= 64) bytes.Damaged();
    const int entriesEnd = 24 + keys * entryBytes;
    if (entriesEnd > kNodeSize) bytes.Damaged();
    QByteArray key;
    int keyAt = kNodeSize;
    for (int i = 0; i < keys; ++i) {
      const quint64 entry = node.Bits(24 + i * entryBytes, entryBytes);
      const int duplicates = int((entry >> recordBits) & quint64(duplicateMask));
      const int trail = int((entry >> (recordBits + duplicateBits)) & quint64(trailMask));
      const int fresh = keyLength - duplicates - trail;
      if (fresh < 0 || duplicates > key.size()) bytes.Damaged();
      keyAt -= fresh;
      if (keyAt < entriesEnd) bytes.Damaged();
      key = key.left(duplicates) + node.Bytes(keyAt, fresh);
      const QString name = QString::fromLatin1(key).remove(QChar(0)).trimmed();
      if (name.isEmpty()) bytes.Damaged();
      tags.append({name, qint64(entry & recordMask)});
    }
    const quint32 next = node.Long(8);
    if (next == kNoNode || next == 0) break;
    node = readNode(next);
  }
  return tags;
}

QList<TXBaseIndexTag> ReadNdx(const TXBaseBytes& bytes, const QString& name) {
  const TBlock header = ReadBlock(bytes, 0, 512);
  const int keyLength = header.Word(12);
  if (keyLength <= 0 || keyLength > 100) bytes.Damaged();
  TXBaseIndexTag tag;
  tag.name = name;
  tag.unique = header.Byte(23) != 0;
  tag.expression = header.Text(24, 488);
  if (tag.expression.isEmpty()) bytes.Damaged();
  return {tag};
}

QList<TXBaseIndexTag> ReadNtx(const TXBaseBytes& bytes, const QString& name) {
  const TBlock header = ReadBlock(bytes, 0, 1024);
  // Clipper 5 writes the signature 6 (7 while it holds a lock), Summer '87 3.
  const quint8 signature = header.Byte(0);
  const int keyLength = header.Word(14);
  if ((signature != 3 && signature != 6 && signature != 7) || keyLength <= 0 || keyLength > 256) bytes.Damaged();
  TXBaseIndexTag tag;
  tag.name = name;
  tag.expression = header.Text(22, 256);
  tag.unique = header.Byte(278) != 0;
  tag.descending = header.Byte(280) != 0;
  tag.filter = header.Text(282, 256);
  if (tag.expression.isEmpty()) bytes.Damaged();
  return {tag};
}

QList<TXBaseIndexTag> ReadMdx(const TXBaseBytes& bytes) {
  const TBlock header = ReadBlock(bytes, 0, 544);
  const int entryLength = header.Byte(26);
  const int tagCount = header.Word(28);
  if (entryLength != 32 || tagCount > header.Byte(25) || tagCount > 48) bytes.Damaged();
  const TBlock table = ReadBlock(bytes, 544, qint64(tagCount) * entryLength);
  QList<TXBaseIndexTag> tags;
  for (int i = 0; i < tagCount; ++i) {
    const int at = i * entryLength;
    TXBaseIndexTag tag;
    tag.name = table.Text(at + 4, 11);
    const qint64 headerAt = qint64(table.Long(at)) * 512;
    // The expression takes at most 220 bytes; a short last page ends sooner.
    const TBlock tagHeader = ReadBlock(bytes, headerAt, std::min<qint64>(24 + 220, bytes.Size() - headerAt));
    const quint8 keyFormat = tagHeader.Byte(8);
    tag.descending = keyFormat & 0x08;
    tag.unique = (keyFormat & 0x40) || tagHeader.Byte(23) != 0;
    tag.expression = tagHeader.Text(24, 220);
    if (tag.name.isEmpty() || tag.expression.isEmpty()) bytes.Damaged();
    tags.append(tag);
  }
  return tags;
}

QList<TXBaseIndexTag> ReadCdx(const TXBaseBytes& bytes) {
  QList<TXBaseIndexTag> tags;
  for (const auto& [name, offset] : ReadTagDirectory(bytes)) tags.append(ReadCompactTagHeader(bytes, offset, name));
  return tags;
}

QList<TXBaseIndexTag> ReadIdx(const TXBaseBytes& bytes, const QString& name) {
  const TBlock header = ReadBlock(bytes, 0, 512);
  const quint8 options = header.Byte(14);
  if (options & 0x20) return {ReadCompactTagHeader(bytes, 0, name)};
  // The older, uncompacted layout keeps both expressions in the first block.
  TXBaseIndexTag tag;
  tag.name = name;
  tag.unique = options & 0x01;
  tag.expression = header.Text(16, 220);
  if (options & 0x08) tag.filter = header.Text(236, 220);
  if (tag.expression.isEmpty()) bytes.Damaged();
  return {tag};
}

}  // namespace

bool XBaseIndexKindOf(const QString& fileName, TXBaseIndexKind& kind) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  const struct {
    const char* suffix;
    TXBaseIndexKind kind;
  } kinds[] = {{"ndx", TXBaseIndexKind::NDX},
               {"ntx", TXBaseIndexKind::NTX},
               {"mdx", TXBaseIndexKind::MDX},
               {"cdx", TXBaseIndexKind::CDX},
               {"idx", TXBaseIndexKind::IDX}};
  for (const auto& entry : kinds)
    if (suffix == QLatin1StringView(entry.suffix)) {
      kind = entry.kind;
      return true;
    }
  return false;
}

QList<TXBaseIndexTag> ReadXBaseIndexTags(const TXBaseBytes& bytes, TXBaseIndexKind kind,
                                         const QString& singleTagName) {
  switch (kind) {
    case TXBaseIndexKind::NDX: return ReadNdx(bytes, singleTagName);
    case TXBaseIndexKind::NTX: return ReadNtx(bytes, singleTagName);
    case TXBaseIndexKind::MDX: return ReadMdx(bytes);
    case TXBaseIndexKind::CDX: return ReadCdx(bytes);
    case TXBaseIndexKind::IDX: return ReadIdx(bytes, singleTagName);
  }
  return {};
}
