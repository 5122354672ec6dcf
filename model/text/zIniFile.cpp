/*
 * Holds an INI text as sections of original lines, so that single values can be changed and the
 * rest written back as it stood. Loading decodes a file and hands each line to the parser, which
 * files it under the latest header; saving joins the kept lines and encodes them. Lookups use
 * hashes of folded names that hold positions in the section and line vectors. Those positions stay
 * right because sections are only appended and a new key goes behind its section's last key. The
 * first section entry holds the lines before any header and is in no index.
 */
#include "zIniFile.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("IniFile", text); }

// A lone CR counts as well: at the end of a line SetText would strip it, so the text would not
// come back as written.
bool HasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

QString ReadDefinitionFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.exists())
    throw EKORFileError(Tr("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(fileName)));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // A failed open leaves the file closed and a broken read sets error(), so one test catches both.
  // The file is still open here after a read, and errorString() still tells the cause.
  if (!file.isOpen() || file.error() != QFileDevice::NoError)
    throw EKORFileError(Tr("Cannot read the file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
  return DecodeWindows1252(bytes);
}

void WriteDefinitionFile(const QString& fileName, const QString& text, const QString& what) {
  // Encoding comes first because it can throw, and at this point nothing on disk has been touched.
  const QByteArray bytes = EncodeLatin1Strict(text, what);
  QSaveFile file(fileName);
  // The bytes are flushed before the commit: the commit takes a file whose
  // last bytes the system refused (a full disk) for whole.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    throw EKORFileError(Tr("Cannot write the file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void TKORIniFile::LoadFromFile(const QString& fileName) { SetText(ReadDefinitionFile(fileName)); }

void TKORIniFile::SaveToFile(const QString& fileName) const {
  WriteDefinitionFile(fileName, GetText(), Tr("the file \"%1\"").arg(QFileInfo(fileName).fileName()));
}

void TKORIniFile::SetText(const QString& text) {
  m_sections.clear();
  m_sectionIndex.clear();
  // This entry is made even for an empty text, so ParseLine can use front() and back() unchecked
  // and named sections start at index 1.
  m_sections.push_back(Section{});
  // "a=1\r\nb=2\r\n" splits into "a=1\r", "b=2\r" and an empty part; the empty part is dropped and
  // each CR chopped, which leaves two lines.
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line end does not start another line.
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    ParseLine(line);
  }
}

void TKORIniFile::ParseLine(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1Char('['))) {
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    // Without a "]" the line is no header and is handled below as an ordinary line: "[a=1" gets
    // the key "[a".
    if (close > 0) {
      Section section;
      section.name = trimmed.mid(1, close - 1).trimmed();
      // The whole line is kept, so text behind the "]" survives: "[Main] ; x" has the name "Main"
      // but is written back in full.
      section.header = text;
      // Only the first section of a name is read and written.
      const QString folded = FoldName(section.name);
      // The size before the push_back is the index this section will get. A repeated section is
      // stored without an index entry, so GetText still writes it.
      if (!m_sectionIndex.contains(folded)) m_sectionIndex.insert(folded, static_cast<qsizetype>(m_sections.size()));
      m_sections.push_back(std::move(section));
      return;
    }
  }
  Section& section = m_sections.back();
  Line line{text, {}, {}};
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  // Only the first "=" splits: "a = b=c" gives the key "a" and the value "b=c". A line starting
  // with "=" has no key.
  if (!trimmed.startsWith(QLatin1Char(';')) && equals > 0) {
    line.key = text.left(equals).trimmed();
    line.value = text.mid(equals + 1).trimmed();
  }
  // The key can still be empty here, as in " =x". Keys before the first header are kept as lines
  // but not indexed, since they belong to no named section.
  if (!line.key.isEmpty() && &section != &m_sections.front()) {
    const QString folded = FoldName(line.key);
    if (!section.keyIndex.contains(folded))
      section.keyIndex.insert(folded, static_cast<qsizetype>(section.lines.size()));
  }
  section.lines.push_back(std::move(line));
}

QString TKORIniFile::GetText() const {
  QString text;
  for (const Section& section : m_sections) {
    // Only the entry for the leading lines has a null header; a parsed one holds at least "[]".
    if (!section.header.isNull()) text += section.header % QLatin1String("\r\n");
    for (const Line& line : section.lines) text += line.text % QLatin1String("\r\n");
  }
  return text;
}

// The pointer leads into m_sections and holds only until a section is added.
TKORIniFile::Section* TKORIniFile::FindSection(const QString& section) {
  const auto it = m_sectionIndex.constFind(FoldName(section));
  return it == m_sectionIndex.cend() ? nullptr : &m_sections[static_cast<size_t>(*it)];
}

const TKORIniFile::Section* TKORIniFile::FindSection(const QString& section) const {
  const auto it = m_sectionIndex.constFind(FoldName(section));
  return it == m_sectionIndex.cend() ? nullptr : &m_sections[static_cast<size_t>(*it)];
}

bool TKORIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TKORIniFile::ValueExists(const QString& section, const QString& key) const {
  const Section* found = FindSection(section);
  return found && found->keyIndex.contains(FoldName(key));
}

QString TKORIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const Section* found = FindSection(section);
  if (!found) return defaultValue;
  const auto it = found->keyIndex.constFind(FoldName(key));
  // A key that is present with nothing behind the "=" gives the empty text, not the default.
  return it == found->keyIndex.cend() ? defaultValue : found->lines[static_cast<size_t>(*it)].value;
}

int TKORIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue, bool* bad) const {
  if (bad) *bad = false;
  // Absence is tested apart from conversion, so a missing key leaves *bad false while "", "1x" or
  // "3000000000" sets it.
  if (!ValueExists(section, key)) return defaultValue;
  bool ok = false;
  const int value = ReadString(section, key).toInt(&ok, 10);
  if (ok) return value;
  if (bad) *bad = true;
  return defaultValue;
}

bool TKORIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue, bool* bad) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0, bad) != 0;
}

// All checks run before the first change, so a refused write leaves the content as it was.
void TKORIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (HasLineBreak(value))
    throw EKORFormatError(
        Tr("The value of \"%1\" in section \"%2\" holds a line break, which an INI file cannot store.").arg(key, section));
  // Each refused form would be read back differently: "a=b" as the key "a", a leading ";" as a
  // comment, outer blanks trimmed off.
  if (key.isEmpty() || key != key.trimmed() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
      key.startsWith(QLatin1Char('[')) || HasLineBreak(key))
    throw EKORFormatError(Tr("\"%1\" cannot be a key of an INI file.").arg(key));
  if (section.isEmpty() || section != section.trimmed() || section.contains(QLatin1Char(']')) || HasLineBreak(section))
    throw EKORFormatError(Tr("\"%1\" cannot be a section of an INI file.").arg(section));

  // An object that never had SetText called has no entries; the leading one must exist so that the
  // first named section gets index 1.
  if (m_sections.empty()) m_sections.push_back(Section{});
  Section* target = FindSection(section);
  if (!target) {
    // Keep a blank line between the sections, as a person would write it.
    Section& last = m_sections.back();
    const bool fileIsEmpty = m_sections.size() == 1 && last.lines.empty();
    if (!fileIsEmpty && (last.lines.empty() || !IsBlank(last.lines.back().text)))
      last.lines.push_back(Line{QString(), {}, {}});
    Section added;
    added.name = section;
    added.header = QLatin1Char('[') % section % QLatin1Char(']');
    m_sectionIndex.insert(FoldName(section), static_cast<qsizetype>(m_sections.size()));
    m_sections.push_back(std::move(added));
    // Taken after the push_back, which may move the sections and leave `last` dangling.
    target = &m_sections.back();
  }

  const QString folded = FoldName(key);
  const auto it = target->keyIndex.constFind(folded);
  if (it != target->keyIndex.cend()) {
    Line& line = target->lines[static_cast<size_t>(*it)];
    line.value = value;
    // The key keeps the file's spelling, but blanks around "=" go: "Name = old" becomes
    // "Name=new".
    line.text = line.key % QLatin1Char('=') % value;
    return;
  }
  // Behind the section's last key, so that blank lines and the comments that
  // introduce the next section stay where they are.
  qsizetype insertAt = static_cast<qsizetype>(target->lines.size());
  const bool hasKeys = !target->keyIndex.isEmpty();
  // With keys present, the walk back stops at the last line that has one: for "a=1", "", "; next"
  // the new key goes to index 1. Without keys only blank lines are passed, so comments under the
  // header stay above the new key.
  while (insertAt > 0) {
    const Line& line = target->lines[static_cast<size_t>(insertAt - 1)];
    if (hasKeys ? !line.key.isEmpty() : !IsBlank(line.text)) break;
    --insertAt;
  }
  target->lines.insert(target->lines.begin() + insertAt, Line{key % QLatin1Char('=') % value, key, value});
  // Only blank lines and comments follow the insertion point, so no key moves.
  target->keyIndex.insert(folded, insertAt);
}

QStringList TKORIniFile::SectionNames() const {
  QStringList names;
  // Starts behind the leading lines' entry. A section name that occurs twice is listed twice.
  for (size_t i = 1; i < m_sections.size(); ++i) names.append(m_sections[i].name);
  return names;
}

QStringList TKORIniFile::KeyNames(const QString& section) const {
  QStringList names;
  if (const Section* found = FindSection(section))
    for (const Line& line : found->lines)
      if (!line.key.isEmpty()) names.append(line.key);
  return names;
}
