#include "zVersions.h"

#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zPasswords.h"
#include "zProjectFileBytes.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zVersionText.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Versions", text); }

const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm");

std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

// The number as an integer; entries only ever hold numbers (ReadXML checks).
qint64 NumberOf(const TKORVersionInfo* entry) { return entry->VersionNumber().toLongLong(); }

// Every VERSION element of a store's bytes (or of a file's text of versions)
// in order: its content, cleaned as the element reader cleans values, as a
// view into the bytes (a version can be as large as the whole model), and
// where the element stands: the offsets of its start tag and of the end of its
// end tag. Stops where the bytes hold no further whole one.
template <class Visit>
void ForEachVersionElement(QByteArrayView text, Visit visit) {
  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    const QByteArrayView content = XmlReadElementView(QStringLiteral("VERSION"), position, text);
    if (position == before) break;
    // The start tag is the last one before the content.
    const qsizetype start = text.first(content.data() - text.data()).lastIndexOf(QByteArrayView("<VERSION>"));
    if (!visit(content, start, position - 1)) break;
  }
}

// The same, the contents only.
template <class Visit>
void ForEachVersion(QByteArrayView text, Visit visit) {
  ForEachVersionElement(text, [&](QByteArrayView content, qsizetype, qsizetype) { return visit(content); });
}

// The number of a stored version's entry: only the entry is decoded.
QString StoredVersionNumber(QByteArrayView versionContent) {
  qsizetype position = 0;
  const QByteArrayView info = XmlReadElementView(QStringLiteral("VERSIONINFO"), position, versionContent);
  if (position == 0) return {};
  position = 0;
  return XmlReadValue(QStringLiteral("VERSIONNUMBER"), position, DecodeWindows1252(info)).trimmed();
}

// The parts of a stored version's content that XmlRemoveElements of its
// VERSIONINFO elements keeps, without the blanks and line breaks that
// XmlTrimmedView drops from both ends of them together.
std::vector<QByteArrayView> PartsWithoutEntries(QByteArrayView content) {
  constexpr QByteArrayView kOpening("<VERSIONINFO>");
  constexpr QByteArrayView kClosing("</VERSIONINFO>");
  std::vector<QByteArrayView> parts;
  qsizetype read = 0;
  while (true) {
    const qsizetype open = content.indexOf(kOpening, read);
    const qsizetype close = open < 0 ? -1 : content.indexOf(kClosing, open + kOpening.size());
    if (close < 0) break;
    parts.push_back(content.sliced(read, open - read));
    read = close + kClosing.size();
    if (content.sliced(read).startsWith("\r\n")) read += 2;
  }
  parts.push_back(content.sliced(read));
  const auto trimmed = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  while (!parts.empty()) {
    QByteArrayView& first = parts.front();
    while (!first.isEmpty() && trimmed(first.front())) first = first.sliced(1);
    if (!first.isEmpty()) break;
    parts.erase(parts.begin());
  }
  while (!parts.empty()) {
    QByteArrayView& last = parts.back();
    while (!last.isEmpty() && trimmed(last.back())) last.chop(1);
    if (!last.isEmpty()) break;
    parts.pop_back();
  }
  return parts;
}

EKORFileError StoreWriteError(const QString& storeFileName, const QString& reason) {
  return EKORFileError(Tr("Cannot write the version store \"%1\": %2").arg(storeFileName, reason));
}

// A text's bytes are written and decoded in pieces of this many: large enough
// that the device is called seldom, small enough to stay in cache.
constexpr qsizetype kPieceSize = qsizetype(1) << 18;

// Hands the text to `take` a piece at a time. A piece never ends between the
// two halves of a character beyond U+FFFF: each half alone would be written
// as a reference to no character. Stops at the first piece `take` refuses.
template <class Take>
bool ForEachPiece(QStringView text, Take take) {
  for (qsizetype at = 0; at < text.size();) {
    qsizetype length = std::min(kPieceSize, text.size() - at);
    if (at + length < text.size() && text[at + length - 1].isHighSurrogate()) ++length;
    if (!take(text.sliced(at, length))) return false;
    at += length;
  }
  return true;
}

// Writes the text in the form a file holds it, a piece at a time.
bool WriteTextInPieces(QIODevice& device, QStringView text, QByteArray& piece) {
  return ForEachPiece(text, [&](QStringView part) {
    piece.resize(0);
    AppendLatin1WithCharRefs(piece, part);
    return WriteWhole(device, piece);
  });
}

// The store mapped, or none when there is no store file.
std::unique_ptr<TKORProjectFileBytes> MapStore(const QString& storeFileName) {
  if (storeFileName.isEmpty() || !QFile::exists(storeFileName)) return nullptr;
  return std::make_unique<TKORProjectFileBytes>(storeFileName);
}

EKORFileError StoreCutShortError(const QString& storeFileName) {
  return EKORFileError(Tr("Cannot read the version store \"%1\": it was cut short while it was read.").arg(storeFileName));
}

}  // namespace

std::vector<std::unique_ptr<TKORVersionInfo>> ReadVersionEntries(QByteArrayView storedText, bool skipFirst,
                                                                 TStoredVersionPlaces* places) {
  std::vector<std::unique_ptr<TKORVersionInfo>> entries;
  QSet<QString> numbers;
  bool skip = skipFirst;
  ForEachVersionElement(storedText, [&](QByteArrayView content, qsizetype start, qsizetype end) {
    if (std::exchange(skip, false)) return true;
    qsizetype position = 0;
    const QByteArrayView storedInfo = XmlReadElementView(QStringLiteral("VERSIONINFO"), position, content);
    if (position == 0) return true;
    const QString info = DecodeWindows1252(storedInfo);
    auto entry = std::make_unique<TKORVersionInfo>();
    entry->ReadXML(info);
    if (numbers.contains(entry->VersionNumber()))
      throw EKORFormatError(Tr("The archived version number %1 occurs twice.").arg(entry->VersionNumber()));
    numbers.insert(entry->VersionNumber());
    if (places) places->insert(entry->VersionNumber(), {start, end});
    entry->ClearEdited();
    entries.push_back(std::move(entry));
    return true;
  });
  return entries;
}

// ---- Helpers -------------------------------------------------------------------------------

TKORVersionType VersionTypeFromCode(const QString& code) {
  return code.trimmed() == u"DB" ? TKORVersionType::DictionaryOnly : TKORVersionType::DiagramsAndDictionary;
}

QString VersionTypeDescription(TKORVersionType type) {
  return type == TKORVersionType::DictionaryOnly ? Tr("Data dictionary only (no diagrams)")
                                                 : Tr("Diagrams and data dictionary");
}

QDateTime ProjectNow() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

void SetProjectClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

// ---- TKORVersionInfo -----------------------------------------------------------------------

TKORVersionInfo::TKORVersionInfo(TKOROwner* owner) : TKORNamedObject(owner) {}

std::unique_ptr<TKORNamedObject> TKORVersionInfo::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORVersionInfo>(owner);
}

void TKORVersionInfo::SetVersionLabel(const QString& value) {
  if (value == m_versionLabel) return;
  m_versionLabel = value;
  m_edited = true;
}

void TKORVersionInfo::SetComments(const QString& value) {
  if (value == m_comments) return;
  m_comments = value;
  m_edited = true;
}

void TKORVersionInfo::SetDeleted(bool value) {
  if (value == m_deleted) return;
  m_deleted = value;
  m_edited = true;
}

QString TKORVersionInfo::WriteXML() const {
  return XmlBlock(QStringLiteral("VERSIONINFO"),
                  XmlElement(QStringLiteral("VERSIONNUMBER"), m_versionNumber) %
                      XmlElement(QStringLiteral("VERSIONLABEL"), m_versionLabel) %
                      XmlElement(QStringLiteral("VERSIONDATE"), m_versionDate.toString(kDateFormat)) %
                      XmlElement(QStringLiteral("VERSIONCOMMENTS"), m_comments) %
                      XmlElement(QStringLiteral("VERSIONTYPE"),
                                 m_versionType == TKORVersionType::DictionaryOnly ? QStringLiteral("DB") : QString()) %
                      XmlElement(QStringLiteral("VERSIONTYPEDESC"), VersionTypeDescription(m_versionType)));
}

void TKORVersionInfo::ReadXML(const QString& text) {
  auto read = [&text](const char* tag) {
    qsizetype position = 0;
    return XmlReadValue(QString::fromLatin1(tag), position, text);
  };
  const QString number = read("VERSIONNUMBER").trimmed();
  bool ok = false;
  number.toLongLong(&ok);
  if (!ok)
    throw EKORFormatError(Tr("Archived version \"%1\": the version number must be a whole number, not \"%2\".")
                              .arg(read("VERSIONLABEL"), number));
  m_versionNumber = number;
  m_versionLabel = read("VERSIONLABEL");
  m_versionDate = TextToDateTime(read("VERSIONDATE"));
  m_comments = read("VERSIONCOMMENTS");
  m_versionType = VersionTypeFromCode(read("VERSIONTYPE"));
}

QString TKORVersionInfo::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("VersionNumber"))) return m_versionNumber;
  if (IsPropertyName(propertyName, QLatin1StringView("VersionLabel"))) return m_versionLabel;
  if (IsPropertyName(propertyName, QLatin1StringView("VersionDate"))) return m_versionDate.toString(kDateFormat);
  if (IsPropertyName(propertyName, QLatin1StringView("VersionType"))) return VersionTypeDescription(m_versionType);
  if (IsPropertyName(propertyName, QLatin1StringView("Comments"))) return m_comments;
  return TKORNamedObject::GetPropertyValue(propertyName);
}

void TKORVersionInfo::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("VersionLabel"))) {
    CheckPropertyValue(propertyName, value);
    SetVersionLabel(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Comments"))) {
    SetComments(value);
  }
}

PropertyState TKORVersionInfo::GetPropertyState(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("VersionLabel")) ||
      IsPropertyName(propertyName, QLatin1StringView("Comments")))
    return PropertyState::Editable;
  return PropertyState::ReadOnly;
}

void TKORVersionInfo::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("VersionLabel")) && value.trimmed().isEmpty())
    throw EKORError(Tr("Version label may not be empty."));
}

void TKORVersionInfo::FillRow(QStringList& cells) const {
  cells = {m_versionNumber, m_versionLabel, VersionTypeDescription(m_versionType), m_versionDate.toString(kDateFormat),
           m_comments};
}

void TKORVersionInfo::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORNamedObject::AssignObject(source, copySymbols);
  if (const auto* other = dynamic_cast<const TKORVersionInfo*>(&source)) {
    m_versionLabel = other->m_versionLabel;
    m_versionDate = other->m_versionDate;
    m_versionNumber = other->m_versionNumber;
    m_versionType = other->m_versionType;
    m_comments = other->m_comments;
    m_deleted = other->m_deleted;
  }
}

// ---- TKORStagedStore -----------------------------------------------------------------------

TKORStagedStore::TKORStagedStore(QByteArrayView archivedStoredText) {
  QFile file;
  m_fileName = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrversions"), QStringLiteral(".qvf"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A version holds a password only where a program other than this one
  // wrote it, in its settings: they go to the store without it, the rest of
  // each version as the file holds it.
  bool ok = true;
  const auto write = [&](QByteArrayView bytes) {
    ok = ok && WriteWhole(file, bytes);
    return ok;
  };
  ForEachVersion(archivedStoredText, [&](QByteArrayView content) {
    write("<VERSION>");
    WriteVersionWithoutPasswords(content, write);
    write("</VERSION>\r\n");
    return ok;
  });
  if (!ok || !file.flush()) {
    const EKORFileError error = StoreWriteError(m_fileName, WriteFailure(file));
    file.close();
    QFile::remove(m_fileName);
    throw error;
  }
}

TKORStagedStore::TKORStagedStore(const std::function<void(QIODevice& store)>& write) {
  QFile file;
  m_fileName = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrversions"), QStringLiteral(".qvf"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  try {
    write(file);
    if (file.error() != QFileDevice::NoError || !file.flush()) throw StoreWriteError(m_fileName, WriteFailure(file));
    file.close();
    const TKORProjectFileBytes store(m_fileName);
    ReadVersionEntries(store.Bytes(), false);
    if (store.CutShort()) throw StoreCutShortError(m_fileName);
  } catch (...) {
    file.close();
    QFile::remove(m_fileName);
    m_fileName.clear();
    throw;
  }
}

TKORStagedStore::~TKORStagedStore() {
  if (!m_fileName.isEmpty()) QFile::remove(m_fileName);
}

bool WriteStoredText(QIODevice& device, QString& text, QByteArray& piece) {
  return WriteTextInPieces(device, text, piece);
}

bool WriteStoredValue(QIODevice& device, QStringView value, QByteArray& piece) {
  QString escaped;
  return ForEachPiece(value, [&](QStringView part) {
    escaped.resize(0);
    XmlAppendEscaped(escaped, part);
    return WriteTextInPieces(device, escaped, piece);
  });
}

// ---- TKOROldVersions ----------------------------------------------------------------------

TKOROldVersions::TKOROldVersions() {
  try {
    QFile file;
    m_storeFileName = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrversions"), QStringLiteral(".qvf"),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  } catch (const EKORError&) {
    // Later operations try again and report what stops them.
  }
}

TKOROldVersions::~TKOROldVersions() {
  // The store holds the whole model history: it goes with the project.
  if (!m_storeFileName.isEmpty()) QFile::remove(m_storeFileName);
}

void TKOROldVersions::OpenStore(QFile& file) {
  if (m_storeFileName.isEmpty() || !QFile::exists(m_storeFileName)) {
    m_storeFileName = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrversions"), QStringLiteral(".qvf"),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::lock_guard lock(m_storedPlacesMutex);
    m_storedPlaces.clear();
    return;
  }
  file.setFileName(m_storeFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) throw StoreWriteError(m_storeFileName, file.errorString());
}

void TKOROldVersions::TakeStore(TKORStagedStore& staged) {
  {
    const std::lock_guard lock(m_storedPlacesMutex);
    m_storedPlaces.clear();
  }
  // The staged file takes the store's place under the store's name, which
  // messages have named: both lie in the same folder, so the rename replaces
  // it in one step.
  if (!m_storeFileName.isEmpty() && m_storeFileName != staged.m_fileName &&
      ::rename(QFile::encodeName(staged.m_fileName).constData(), QFile::encodeName(m_storeFileName).constData()) == 0) {
    staged.m_fileName.clear();
    return;
  }
  if (!m_storeFileName.isEmpty() && m_storeFileName != staged.m_fileName) QFile::remove(m_storeFileName);
  m_storeFileName = std::exchange(staged.m_fileName, QString());
}

void TKOROldVersions::LoadFromProjectFile(const QString& fileName) {
  const TKORProjectFileBytes file(fileName);
  const QByteArrayView bytes = file.Bytes();
  // The archived versions are the ones after the current: from the end of its end tag on.
  qsizetype position = 0;
  XmlReadElementView(QStringLiteral("VERSION"), position, bytes);
  TKORStagedStore staged(position > 0 ? bytes.sliced(position - 1) : QByteArrayView());
  if (file.CutShort())
    throw EKORFileError(Tr("Cannot read file \"%1\": it was cut short while it was read.").arg(fileName));
  TakeStore(staged);
}

void TKOROldVersions::LoadList() {
  FreeAll();
  m_changed = false;
  const std::unique_ptr<TKORProjectFileBytes> store = MapStore(m_storeFileName);
  TStoredVersionPlaces places;
  std::vector<std::unique_ptr<TKORVersionInfo>> entries =
      ReadVersionEntries(store ? store->Bytes() : QByteArrayView(), false, &places);
  if (store && store->CutShort()) throw StoreCutShortError(m_storeFileName);
  {
    const std::lock_guard lock(m_storedPlacesMutex);
    m_storedPlaces = std::move(places);
  }
  for (std::unique_ptr<TKORVersionInfo>& entry : entries) {
    entry->SetID(NextID());
    Add(std::move(entry));
  }
}

void TKOROldVersions::AppendVersion(const TKORVersionInfo& entry, const TKORSettingsList* settings,
                                    const TKORDiagrams* diagrams, const TKORDataDictionary* dictionary) {
  QFile file;
  OpenStore(file);
  const qint64 size = file.size();
  // Written into the store as it is made, as a save writes it: a large model's
  // version is never held whole, neither as text nor as bytes.
  bool written = false;
  try {
    TKORVersionFileWriter writer(file);
    writer.WriteVersion(&entry, settings, dictionary, diagrams);
    writer.WriteBytes(QByteArrayLiteral("\r\n"));
    written = writer.Ok() && file.flush();
  } catch (...) {
    file.resize(size);
    throw;
  }
  if (!written) {
    // A version cut off in the store would swallow the next one appended.
    const QString reason = WriteFailure(file);
    file.resize(size);
    throw StoreWriteError(m_storeFileName, reason);
  }
  // The element ends before the line break written after it.
  const std::lock_guard lock(m_storedPlacesMutex);
  m_storedPlaces.insert(entry.VersionNumber(), {size, file.size() - 2});
  m_changed = true;
}

bool TKOROldVersions::WriteArchivedVersions(QIODevice& device) const {
  // The store is mapped, not read: it may hold many versions of a large model.
  const std::unique_ptr<TKORProjectFileBytes> store = MapStore(m_storeFileName);
  const QByteArrayView bytes = store ? store->Bytes() : QByteArrayView();

  // Every version to write is found before anything is written.
  std::vector<std::pair<QByteArrayView, const TKORVersionInfo*>> versions;
  QSet<QString> written;
  ForEachVersion(bytes, [&](QByteArrayView content) {
    const QString number = StoredVersionNumber(content);
    const TKORVersionInfo* entry = number.isEmpty() ? nullptr : FindByNumber(number);
    if (!entry || entry->Deleted() || written.contains(number)) return true;
    written.insert(number);
    versions.emplace_back(content, entry);
    return true;
  });
  for (const TKORNamedObject* object : *this) {
    const auto* entry = static_cast<const TKORVersionInfo*>(object);
    if (!entry->Deleted() && !written.contains(entry->VersionNumber()))
      throw EKORFileError(Tr("Archived version \"%1\" cannot be found in the version store \"%2\"; the project is "
                             "not saved, so that its version history is not lost.")
                              .arg(entry->VersionLabel(), m_storeFileName));
  }
  if (store && store->CutShort()) throw StoreCutShortError(m_storeFileName);

  // One version at a time, written out in pieces. The store's versions had
  // their passwords removed on the way in: each has only its entry taken
  // out, in place, and is never held as text.
  QString text;
  QByteArray piece;
  bool ok = true;
  const auto write = [&](const QByteArray& out) { ok = ok && WriteWhole(device, out); };
  const auto writeText = [&](QStringView body) { ok = ok && WriteTextInPieces(device, body, piece); };
  for (const auto& [content, entry] : versions) {
    write(QByteArrayLiteral("<VERSION>") + EncodeLatin1WithCharRefs(entry->WriteXML()) + "\r\n");
    // Decoded and encoded a piece at a time, as the current version is written.
    for (const QByteArrayView part : PartsWithoutEntries(content)) {
      for (qsizetype at = 0; at < part.size(); at += kPieceSize) {
        const QByteArrayView bytes = part.sliced(at, std::min(kPieceSize, part.size() - at));
        text.resize(bytes.size());
        DecodeWindows1252Into(bytes, reinterpret_cast<char16_t*>(text.data()));
        writeText(text);
      }
    }
    write(QByteArrayLiteral("\r\n</VERSION>\r\n"));
    if (!ok) return false;
  }
  return true;
}

QString TKOROldVersions::GetVersionText(const QString& number) const {
  QString text;
  ReadVersionBytes(number, [&](QByteArrayView content) { text = DecodeWindows1252(content); });
  return text;
}

void TKOROldVersions::ReadVersionBytes(const QString& number, const std::function<void(QByteArrayView)>& read) const {
  const EKORError notFound(Tr("Cannot find version \"%1\" in file \"%2\".").arg(number, m_storeFileName));
  if (!FindByNumber(number)) throw notFound;
  const std::unique_ptr<TKORProjectFileBytes> store = MapStore(m_storeFileName);
  const QByteArrayView content = FindStoredVersion(store ? store->Bytes() : QByteArrayView(), number);
  if (store && store->CutShort()) throw StoreCutShortError(m_storeFileName);
  // An entry without its text must not load as an empty model.
  if (content.isNull()) throw notFound;
  read(content);
  // What was read after the store was cut short is not the version.
  if (store && store->CutShort()) throw StoreCutShortError(m_storeFileName);
}

QByteArrayView TKOROldVersions::FindStoredVersion(QByteArrayView store, const QString& number) const {
  constexpr QByteArrayView kOpening("<VERSION>");
  constexpr QByteArrayView kClosing("</VERSION>");
  // A known place is taken when the element still stands there, whole. A
  // version's text holds no tag of a version (its values have their "<"
  // escaped): its end tag is the first after its start tag, and its content
  // is what the element reader gives.
  std::optional<std::pair<qsizetype, qsizetype>> known;
  {
    const std::lock_guard lock(m_storedPlacesMutex);
    if (const auto place = m_storedPlaces.constFind(number); place != m_storedPlaces.cend()) known = *place;
  }
  if (known) {
    const auto [start, end] = *known;
    if (start >= 0 && end <= store.size() && end - start >= kOpening.size() + kClosing.size()) {
      const QByteArrayView element = store.sliced(start, end - start);
      const QByteArrayView content =
          XmlCleanedValue(element.sliced(kOpening.size(), element.size() - kOpening.size() - kClosing.size()));
      if (element.startsWith(kOpening) && element.endsWith(kClosing) && StoredVersionNumber(content) == number)
        return content;
    }
    const std::lock_guard lock(m_storedPlacesMutex);
    m_storedPlaces.remove(number);
  }
  QByteArrayView found;
  ForEachVersionElement(store, [&](QByteArrayView content, qsizetype start, qsizetype end) {
    if (StoredVersionNumber(content) != number) return true;
    found = content;
    const std::lock_guard lock(m_storedPlacesMutex);
    m_storedPlaces.insert(number, {start, end});
    return false;
  });
  return found;
}

TKORVersionInfo* TKOROldVersions::Entry(int index) const { return static_cast<TKORVersionInfo*>(GetItem(index)); }

TKORVersionInfo* TKOROldVersions::FindByNumber(const QString& number) const {
  for (TKORNamedObject* object : *this) {
    auto* entry = static_cast<TKORVersionInfo*>(object);
    if (entry->VersionNumber() == number) return entry;
  }
  return nullptr;
}

TKORVersionInfo* TKOROldVersions::FindByLabel(const QString& label) const {
  for (TKORNamedObject* object : *this) {
    auto* entry = static_cast<TKORVersionInfo*>(object);
    if (!entry->Deleted() && entry->VersionLabel() == label) return entry;
  }
  return nullptr;
}

QString TKOROldVersions::GetNumberOfLabel(const QString& label) const {
  const TKORVersionInfo* entry = FindByLabel(label);
  return entry ? entry->VersionNumber() : QString();
}

bool TKOROldVersions::HasDiagrams(const QString& number) const {
  if (number.isEmpty()) return true;
  const TKORVersionInfo* entry = FindByNumber(number);
  return entry && entry->VersionType() == TKORVersionType::DiagramsAndDictionary;
}

QList<TKORVersionInfo*> TKOROldVersions::SortByNumber(int type) const {
  QList<TKORVersionInfo*> entries;
  for (TKORNamedObject* object : *this) {
    auto* entry = static_cast<TKORVersionInfo*>(object);
    if (type == 2 || static_cast<int>(entry->VersionType()) == type) entries.append(entry);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TKORVersionInfo* a, const TKORVersionInfo* b) { return NumberOf(a) > NumberOf(b); });
  return entries;
}

void TKOROldVersions::GetVersionLabels(QStringList& labels, int type, bool withCurrent) const {
  labels.clear();
  if (withCurrent) labels.append(Tr("[  current version  ]"));
  for (const TKORVersionInfo* entry : SortByNumber(type))
    if (!entry->Deleted()) labels.append(entry->VersionLabel());
}

QString TKOROldVersions::NextVersionNumber() const {
  qint64 highest = 0;
  for (TKORNamedObject* object : *this) highest = std::max(highest, NumberOf(static_cast<TKORVersionInfo*>(object)));
  return QString::number(highest + 1);
}

bool TKOROldVersions::LabelExists(const QString& label) const { return FindByLabel(label) != nullptr; }

QString TKOROldVersions::UniqueLabel(const QString& base) const {
  QSet<QString> labels;
  for (TKORNamedObject* object : *this) labels.insert(static_cast<TKORVersionInfo*>(object)->VersionLabel());
  if (!labels.contains(base)) return base;
  for (int n = 1;; ++n) {
    QString candidate = base % u' ' % QString::number(n);
    if (!labels.contains(candidate)) return candidate;
  }
}

bool TKOROldVersions::IsLabelUnique(const QString& label, const QString& ownNumber) const {
  for (TKORNamedObject* object : *this) {
    const auto* entry = static_cast<TKORVersionInfo*>(object);
    if (!entry->Deleted() && entry->VersionNumber() != ownNumber && entry->VersionLabel() == label) return false;
  }
  return true;
}

void TKOROldVersions::MarkDeleted(const QString& number) {
  if (TKORVersionInfo* entry = FindByNumber(number)) entry->SetDeleted(true);
}

std::unique_ptr<TKORVersionInfo> TKOROldVersions::NewVersionInfo() const {
  auto entry = std::make_unique<TKORVersionInfo>();
  const QDateTime now = ProjectNow();
  entry->SetVersionNumber(NextVersionNumber());
  entry->SetVersionLabel(UniqueLabel(Tr("Version ") % now.toString(QStringLiteral("yyyy-MM-dd"))));
  entry->SetVersionDate(now);
  entry->ClearEdited();
  return entry;
}

TKORVersionInfo* TKOROldVersions::AddEntry(std::unique_ptr<TKORVersionInfo> entry) {
  entry->SetID(NextID());
  m_changed = true;
  return Add(std::move(entry));
}

bool TKOROldVersions::IsChanged() const {
  if (m_changed) return true;
  for (const TKORNamedObject* object : *this)
    if (static_cast<const TKORVersionInfo*>(object)->IsEdited()) return true;
  return false;
}

void TKOROldVersions::ClearChanged() {
  m_changed = false;
  for (TKORNamedObject* object : *this) static_cast<TKORVersionInfo*>(object)->ClearEdited();
}

// ---- Module functions ---------------------------------------------------------------------

void CompareDictionaries(TKORDataDictionary& a, TKORDataDictionary& b, TKORDataDictionary* copy) {
  a.MarkDifferences(b);
  if (copy) copy->CopyFrom(a);
}
