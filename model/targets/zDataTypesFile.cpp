/*
 * Holds the data types of one target database, read from a semicolon-separated text file, and
 * turns a type with its length, precision and options into the type text of DDL. Types carry
 * templates with placeholders and optional sections in brackets; these are parsed into small
 * trees, remembered per thread, and expanded for each set of values. The list is a vector in file
 * order, and hashes by name, synonym and definition id hold positions in it. Rebuild makes those
 * anew, so code that adds, removes or replaces a type has to call it before the next lookup.
 */
#include "zDataTypesFile.h"

#include "zExceptions.h"
#include "zFolders.h"
#include "zIniFile.h"
#include "zStrings.h"
#include "zTargetDatabases.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DataTypes", text); }

constexpr int kFieldCount = 14;

// ---- Type templates ------------------------------------------------------------

enum class Placeholder { Items, Precision, Length, Seed, Increment, Unsigned, ZeroFill, AllowZeroLength,
                         Expression, CharacterSet, SubType, SegmentSize };

struct PlaceholderName {
  QLatin1String text;
  Placeholder placeholder;
};
// Longest first, so that a placeholder is recognised only as itself: "%S" is
// not found inside "%SUBTYPE", nor "%I" inside "%ITEMS".
const PlaceholderName kPlaceholders[] = {
    {QLatin1String("%ALLOWZEROLENGTH"), Placeholder::AllowZeroLength},
    {QLatin1String("%CHARACTERSET"), Placeholder::CharacterSet},
    {QLatin1String("%SEGMENTSIZE"), Placeholder::SegmentSize},
    {QLatin1String("%EXPRESSION"), Placeholder::Expression},
    {QLatin1String("%UNSIGNED"), Placeholder::Unsigned},
    {QLatin1String("%ZEROFILL"), Placeholder::ZeroFill},
    {QLatin1String("%SUBTYPE"), Placeholder::SubType},
    {QLatin1String("%ITEMS"), Placeholder::Items},
    {QLatin1String("%L"), Placeholder::Length},
    {QLatin1String("%P"), Placeholder::Precision},
    {QLatin1String("%S"), Placeholder::Seed},
    {QLatin1String("%I"), Placeholder::Increment},
};

// A template as a tree: literal text, placeholders and optional sections.
struct TemplateNode {
  enum class Kind { Text, Placeholder, Section } kind = Kind::Text;
  QString text;                          // Text
  Placeholder placeholder{};             // Placeholder
  // A placeholder in any other case is still replaced, but it neither keeps a section nor gives
  // the type a capability.
  bool exactCase = false;                // Placeholder written in upper case
  std::vector<TemplateNode> children;    // Section
};

// Cuts text into literal and placeholder nodes: "CHAR(%L)" gives the text "CHAR(", the placeholder
// Length and the text ")". Brackets have no meaning at this level.
void ParseText(QStringView text, std::vector<TemplateNode>& nodes) {
  QString literal;
  for (qsizetype i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == QLatin1Char('%')) {
      for (const PlaceholderName& name : kPlaceholders) {
        if (!text.mid(i).startsWith(name.text, Qt::CaseInsensitive)) continue;
        // The literal text gathered so far has to become a node before the placeholder does, or
        // the two would change places.
        if (!literal.isEmpty()) nodes.push_back({TemplateNode::Kind::Text, literal, {}, false, {}});
        literal.clear();
        const bool exact = text.mid(i).startsWith(name.text, Qt::CaseSensitive);
        nodes.push_back({TemplateNode::Kind::Placeholder, {}, name.placeholder, exact, {}});
        i += name.text.size();
        matched = true;
        break;
      }
    }
    // A "%" that begins no known placeholder is ordinary text, as in "50%".
    if (!matched) literal += text[i++];
  }
  if (!literal.isEmpty()) nodes.push_back({TemplateNode::Kind::Text, literal, {}, false, {}});
}

// The first "[" opens a section, nested "[" and "]" are counted, and the "]"
// met at depth 0 closes it; a "[" that is never closed is plain text.
std::vector<TemplateNode> ParseTemplate(QStringView text) {
  std::vector<TemplateNode> nodes;
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('['), from);
    qsizetype close = -1;
    if (open >= 0) {
      // In "NUMBER[(%L[,%P])]" the "[" at 6 opens the section, the "[" at 10 raises the depth to
      // 1, the "]" at 14 lowers it to 0 and the "]" at 16 closes it. The children come from
      // parsing "(%L[,%P])" in the same way, so sections can nest.
      int depth = 0;
      for (qsizetype i = open + 1; i < text.size() && close < 0; ++i) {
        if (text[i] == QLatin1Char('['))
          ++depth;
        else if (text[i] == QLatin1Char(']') && depth-- == 0)
          close = i;
      }
    }
    // Reached when no "[" is left or the next one has no matching "]". The whole rest is then
    // text, so in "A[B[C]" even the inner pair stays literal.
    if (close < 0) {
      ParseText(text.mid(from), nodes);
      break;
    }
    ParseText(text.mid(from, open - from), nodes);
    TemplateNode section;
    section.kind = TemplateNode::Kind::Section;
    section.children = ParseTemplate(text.mid(open + 1, close - open - 1));
    nodes.push_back(std::move(section));
    from = close + 1;
  }
  return nodes;
}

// Parsing is a function of the text alone, and a model holds few distinct type
// templates but expands them for every column: each text is parsed once per
// thread. The memo is dropped whole when it grows past any real target's
// templates, so odd texts cannot make it grow without end.
template <class Value, class Make>
Value Memoized(QHash<QString, Value>& memo, const QString& text, Make make) {
  constexpr qsizetype kMemoLimit = 1024;
  // The value is returned by copy, so it stays good when a later call clears the memo. Only a text
  // that was not found can cause the clearing.
  if (const auto found = memo.constFind(text); found != memo.cend()) return *found;
  if (memo.size() >= kMemoLimit) memo.clear();
  return *memo.insert(text, make());
}

std::shared_ptr<const std::vector<TemplateNode>> ParsedTemplate(const QString& text) {
  // One memo per thread needs no lock. The shared pointer keeps a tree alive while it is being
  // expanded, whatever happens to the memo.
  thread_local QHash<QString, std::shared_ptr<const std::vector<TemplateNode>>> memo;
  return Memoized(memo, text,
                  [&text] { return std::make_shared<const std::vector<TemplateNode>>(ParseTemplate(text)); });
}

// Decides whether a placeholder can keep its section. A length is text, and only the exact text
// "0" means none, so an empty length counts as a value. A precision has to be above 0, while a
// seed or an increment may also be negative.
bool HasValue(Placeholder placeholder, const TKORTypeValues& values) {
  switch (placeholder) {
    case Placeholder::Items: return !values.items.isEmpty();
    case Placeholder::Precision: return values.precision > 0;
    case Placeholder::Length: return values.length != QLatin1String("0");
    case Placeholder::Seed: return values.seed != 0;
    case Placeholder::Increment: return values.increment != 0;
    case Placeholder::Unsigned: return values.isUnsigned;
    case Placeholder::ZeroFill: return values.zeroFill;
    // This flag can keep a section although its placeholder writes nothing; the literal text of
    // the section then remains.
    case Placeholder::AllowZeroLength: return values.allowZeroLength;
    case Placeholder::Expression: return !values.expression.isEmpty();
    case Placeholder::CharacterSet: return !values.characterSet.isEmpty();
    case Placeholder::SubType: return !values.subType.isEmpty();
    case Placeholder::SegmentSize: return !values.segmentSize.isEmpty();
  }
  return false;
}

// What %L and %P write in place of their values; the required-length and
// required-precision tests put markers there that no type name can hold.
struct Output {
  QString length;
  QString precision;
};

// Length and precision come from the output argument, while HasValue looks at the values alone. A
// marker put into the output therefore does not change which sections are kept.
QString Replacement(Placeholder placeholder, const TKORTypeValues& values, const Output& output) {
  switch (placeholder) {
    case Placeholder::Items: return values.items;
    case Placeholder::Precision: return output.precision;
    case Placeholder::Length: return output.length;
    case Placeholder::Seed: return QString::number(values.seed);
    case Placeholder::Increment: return QString::number(values.increment);
    case Placeholder::Unsigned: return QStringLiteral("UNSIGNED");
    case Placeholder::ZeroFill: return QStringLiteral("ZEROFILL");
    // Allowing empty strings is a property the engine keeps beside the column;
    // no DDL has a word for it, so the type text stays a type. The placeholder
    // still gives the type the capability that lets a user set the flag.
    case Placeholder::AllowZeroLength: return QString();
    case Placeholder::Expression: return values.expression;
    case Placeholder::CharacterSet: return QStringLiteral("CHARACTER SET ") + values.characterSet;
    case Placeholder::SubType: return QStringLiteral("SUB_TYPE ") + values.subType;
    case Placeholder::SegmentSize: return QStringLiteral("SEGMENT SIZE ") + values.segmentSize;
  }
  return {};
}

// A section is kept only when one of its own placeholders (those of inner
// sections are already values by then) has a value.
QString Expand(const std::vector<TemplateNode>& nodes, const TKORTypeValues& values, const Output& output, bool section) {
  // With "NUMBER[(%L[,%P])]" and length "10", precision 2 gives "NUMBER(10,2)" and precision 0
  // gives "NUMBER(10)". Length "0" gives plain "NUMBER" whatever the precision, because the %P of
  // the inner section does not count for the outer one.
  if (section) {
    const bool anyValue = std::any_of(nodes.cbegin(), nodes.cend(), [&values](const TemplateNode& node) {
      // One placeholder with a value is enough to keep the rest: "[(%L,%P)]" with length "10" and
      // precision 0 gives "(10,0)".
      return node.kind == TemplateNode::Kind::Placeholder && node.exactCase && HasValue(node.placeholder, values);
    });
    if (!anyValue) return {};
  }
  QString text;
  for (const TemplateNode& node : nodes) {
    switch (node.kind) {
      case TemplateNode::Kind::Text: text += node.text; break;
      case TemplateNode::Kind::Placeholder: text += Replacement(node.placeholder, values, output); break;
      case TemplateNode::Kind::Section: text += Expand(node.children, values, output, true); break;
    }
  }
  return text;
}

// With section set, the whole template is treated as one optional section and comes out empty when
// none of its own upper-case placeholders has a value.
QString ExpandWith(const QString& typeTemplate, const TKORTypeValues& values, const Output& output, bool section) {
  return Expand(*ParsedTemplate(typeTemplate), values, output, section);
}

// The placeholders a template holds in upper case, as bits of Placeholder.
quint32 PlaceholdersIn(const QString& typeTemplate) {
  thread_local QHash<QString, quint32> memo;
  return Memoized(memo, typeTemplate, [&typeTemplate] {
    std::vector<TemplateNode> nodes;
    // Parsed without regard to brackets, so a placeholder counts at whatever depth it stands.
    // Precision is bit 1 and Length bit 2, so "NUMBER[(%L[,%P])]" gives 2 + 4 = 6.
    ParseText(typeTemplate, nodes);
    quint32 found = 0;
    for (const TemplateNode& node : nodes)
      if (node.kind == TemplateNode::Kind::Placeholder && node.exactCase)
        found |= 1u << static_cast<unsigned>(node.placeholder);
    return found;
  });
}

bool Holds(quint32 placeholders, Placeholder placeholder) {
  return placeholders & (1u << static_cast<unsigned>(placeholder));
}

// ---- Synonym groups ------------------------------------------------------------

const QStringList& SynonymGroup(int index) {
  // The order matters twice. A name that stands in several groups belongs to the first of them:
  // "INTEGER" leads to the integer types, not to the booleans or counters. Inside a group
  // FindMatchingType tries the names from left to right, so earlier ones are preferred. New
  // entries must be in upper case, because the lookup compares them with an upper-cased name.
  static const QStringList groups[] = {
      {"INTEGER", "INT", "INT2", "INT4", "INT8", "TINYINT", "MEDIUMINT", "SMALLINT", "BIGINT", "LARGEINT"},
      {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "TXT", "STRING", "CHARACTER", "CHAR VARYING",
       "CHARACTER VARYING", "LONGTEXT", "MEMO", "NTEXT"},
      {"BLOB", "CLOB", "NCLOB", "BINARY", "VARBINARY", "BINARY VARYING", "LONGBINARY", "IMAGE", "LONG", "BYTES",
       "VARBYTES"},
      {"BOOLEAN", "BOOL", "BIT", "INTEGER", "INT", "TINYINT", "CHAR"},
      {"DATETIME", "DATE", "TIME", "TIMESTAMP", "TIME WITH TIMEZONE", "TIMESTAMP WITH TIMEZONE", "DATE WITH TIMEZONE",
       "DATETIME WITH TIMEZONE", "SMALLDATETIME", "YEAR"},
      {"COUNTER", "SERIAL", "AUTONUMBER", "SERIAL8", "BIGSERIAL", "SMALLSERIAL", "AUTOINC", "AUTOINCREMENT", "IDENTITY",
       "INTEGER", "INT", "INT8",
       "INT4", "INT2", "TINYINT"},
      {"NUMERIC", "DECIMAL", "NUMBER", "DEC", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT4", "FLOAT8", "REAL",
       "MONEY", "SMALLMONEY", "CURRENCY", "CURDOUBLE"},
  };
  return groups[index];
}
// Has to equal the number of groups above. A larger count would index past the array, and a
// smaller one would leave the last groups unsearched.
constexpr int kSynonymGroupCount = 7;

// ---- Lines ---------------------------------------------------------------------

bool ReadNumber(const QString& field, qint32& value) {
  // An empty field is a valid 0 and is not reported as a bad number.
  if (field.isEmpty()) {
    value = 0;
    return true;
  }
  bool ok = false;
  // A number beyond 32 bits fails like any other text, so "3000000000" gives 0 and false.
  value = field.toInt(&ok, 10);
  if (!ok) value = 0;
  return ok;
}

// Compares exactly, case included, as TypeGroupFromName does, so a name accepted here does not
// make that function throw.
bool IsTypeGroupName(const QString& text) {
  return std::any_of(TypeGroupNames.cbegin(), TypeGroupNames.cend(),
                     [&text](QLatin1String name) { return name == text; });
}

TDefRec ParseLine(const QString& line, QStringList* badNumbers) {
  const QStringList fields = line.split(QLatin1Char(';'));
  // A short line is accepted: the fields it lacks read as empty, which makes numbers 0 and flags
  // false. Fields beyond the fourteenth are ignored.
  const auto field = [&fields](int index) { return index < fields.size() ? fields[index] : QString(); };
  const auto number = [&](int index, const char* name) {
    qint32 value = 0;
    // Without a list to report to, a bad number silently becomes 0.
    if (!ReadNumber(field(index), value) && badNumbers) badNumbers->append(QLatin1String(name));
    return value;
  };
  TDefRec record;
  // The positions follow HeaderLine, and FormatDefinition writes the same order. A column moved in
  // one of the three places has to move in the others, or saved files read back with shifted
  // fields.
  record.ListName = field(0);
  record.PhysName = field(1);
  record.PhysExtra = field(2);
  record.PhysAutoNumber = field(3);
  record.TypeGroup = field(4);
  record.DefLength = number(5, "DefLength");
  record.DefPrecision = number(6, "DefPrecision");
  // Only the exact text "1" sets a flag; "true" leaves it false.
  record.IsDefault = field(7) == QLatin1String("1");
  record.EnableAutoNumber = field(8) == QLatin1String("1");
  record.IsAutoNumber = field(9) == QLatin1String("1");
  record.FKPhysName = field(10);
  record.MaxLength = number(11, "MaxLength");
  record.Synonyms = field(12);
  record.DefinitionID = number(13, "DefinitionID");
  return record;
}

QStringList SynonymsOf(const TDefRec& record) {
  QStringList synonyms;
  if (record.Synonyms.trimmed().isEmpty()) return synonyms;
  // "INT,,INTEGER" gives two synonyms. The empty piece between the commas would otherwise enter
  // the synonym index as a name.
  for (const QString& synonym : record.Synonyms.split(QLatin1Char(',')))
    if (!synonym.isEmpty()) synonyms.append(synonym);
  return synonyms;
}

}  // namespace

// ---- Free functions ------------------------------------------------------------

QString ExpandTypeTemplate(const QString& typeTemplate, const TKORTypeValues& values, bool section) {
  // The normal case, where length and precision are written as given. LengthRequiredOf and
  // PrecisionRequired call ExpandWith directly to have a marker written instead.
  return ExpandWith(typeTemplate, values, {values.length, QString::number(values.precision)}, section);
}

bool DataTypeSynonymGroup(const QString& name, QStringList& names) {
  const QString upper = UpperText(name);
  for (int i = 0; i < kSynonymGroupCount; ++i) {
    if (!SynonymGroup(i).contains(upper)) continue;
    // Appends, so whatever the caller already had in the list stays in front. Without a match the
    // list is not touched.
    names.append(SynonymGroup(i));
    return true;
  }
  return false;
}

quint8 TypeGroupFromName(const QString& text) {
  // The position in TypeGroupNames is the numeric value of the group, which GetTypeGroup casts to
  // TKORTypeGroup. The names and the enumeration therefore have to keep the same order.
  for (size_t i = 0; i < TypeGroupNames.size(); ++i)
    if (TypeGroupNames[i] == text) return static_cast<quint8>(i);
  throw EKORFormatError(Tr("Unknown string for typegroup in data types file."));
}

// ---- TSLDatatypes: file ----------------------------------------------------------

const QString TSLDatatypes::HeaderLine = QStringLiteral(
    "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
    "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID");

void TSLDatatypes::LoadFromFile(const QString& fileName) {
  const QStringList lines = ReadDefinitionFile(fileName).split(QLatin1Char('\n'));
  const QString shortName = QFileInfo(fileName).fileName();

  // Types and messages are gathered in local lists and handed over at the end, so a file that
  // cannot be read leaves the types loaded before as they were.
  std::vector<TDefRec> types;
  QStringList messages;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // SaveToFile ends lines with CRLF. After the split at the line feed, the carriage return would
    // otherwise stay in the last field.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // The header is known by its whole text: a type whose name merely begins
    // like it (LONG, LONGTEXT) is a type.
    if (line.trimmed().isEmpty() || line.trimmed() == HeaderLine) continue;
    QStringList badNumbers;
    TDefRec record = ParseLine(line, &badNumbers);
    // Bad numbers are reported but do not stop the load. The second arg() call fills its three
    // places in one pass, so a "%3" inside the file name is not taken for a place to fill.
    for (const QString& field : badNumbers)
      messages.append(Tr("Line %1 of \"%2\": the %3 of the data type \"%4\" is not a number; 0 is used.")
                          .arg(i + 1)
                          .arg(shortName, field, record.ListName));
    // An unknown group is replaced before the type is stored, because GetTypeGroup counts on each
    // stored group name being one that TypeGroupFromName accepts.
    if (!IsTypeGroupName(record.TypeGroup)) {
      messages.append(Tr("Line %1 of \"%2\": unknown string for typegroup \"%3\" of the data type \"%4\"; "
                         "\"Unknown\" is used.")
                          .arg(i + 1)
                          .arg(shortName, record.TypeGroup, record.ListName));
      record.TypeGroup = TypeGroupNames[static_cast<size_t>(TKORTypeGroup::Unknown)];
    }
    types.push_back(std::move(record));
  }
  m_types = std::move(types);
  m_loadMessages = messages;
  Rebuild();
}

void TSLDatatypes::SaveToFile(const QString& fileName) const {
  const QString lineEnd = QStringLiteral("\r\n");
  QString text = HeaderLine + lineEnd;
  const QString* previousGroup = nullptr;
  for (const TDefRec& record : m_types) {
    // Types that came from LoadFromFile have not been through CheckRecord, so it happens here. The
    // whole text is built before the file is written, so a type that cannot be stored throws while
    // the old file is still intact.
    CheckRecord(record);
    // An empty line goes before each run of types of one group, the first run included. Types keep
    // their list order, so a group split into two runs gets two such lines. LoadFromFile skips
    // them.
    if (!previousGroup || *previousGroup != record.TypeGroup) text += lineEnd;
    text += FormatDefinition(record) + lineEnd;
    previousGroup = &record.TypeGroup;
  }
  WriteDefinitionFile(fileName, text, Tr("the data-type file \"%1\"").arg(QFileInfo(fileName).fileName()));
}

QString TSLDatatypes::FindFileForTarget(const QString& targetId) {
  // The id becomes part of a file name, so it is checked before a name is built from it.
  CheckPlainName(targetId, Tr("target id"));
  return FindTargetFile(targetId + QStringLiteral(".typ"));
}

QString TSLDatatypes::SaveForTarget(const QString& targetId) const {
  CheckPlainName(targetId, Tr("target id"));
  const QString path = TargetFileForWriting(targetId + QStringLiteral(".typ"));
  SaveToFile(path);
  return path;
}

// Parses one line without any report: a bad number becomes 0 and the group is taken as written, so
// the result may still fail CheckRecord.
TDefRec TSLDatatypes::ParseDefinition(const QString& line) { return ParseLine(line, nullptr); }

QString TSLDatatypes::FormatDefinition(const TDefRec& record) {
  // Nothing is checked here. A ";" inside a text would shift the fields behind it when the line is
  // read back, so a record should pass CheckRecord before its line is stored, as in SaveToFile.
  const QStringList fields = {record.ListName,
                              record.PhysName,
                              record.PhysExtra,
                              record.PhysAutoNumber,
                              record.TypeGroup,
                              QString::number(record.DefLength),
                              QString::number(record.DefPrecision),
                              BoolToOneZero(record.IsDefault),
                              BoolToOneZero(record.EnableAutoNumber),
                              BoolToOneZero(record.IsAutoNumber),
                              record.FKPhysName,
                              QString::number(record.MaxLength),
                              record.Synonyms,
                              QString::number(record.DefinitionID)};
  static_assert(kFieldCount == 14);
  return fields.join(QLatin1Char(';'));
}

// A record the file form can hold and the program can use: a known group and
// no text that would split the line.
void TSLDatatypes::CheckRecord(const TDefRec& record) {
  // TypeGroupFromName is called for its exception alone; the number it would return is not needed.
  if (!IsTypeGroupName(record.TypeGroup)) TypeGroupFromName(record.TypeGroup);
  for (const QString* text : {&record.ListName, &record.PhysName, &record.PhysExtra, &record.PhysAutoNumber,
                              &record.FKPhysName, &record.Synonyms}) {
    if (text->contains(QLatin1Char(';')) || text->contains(QLatin1Char('\n')) || text->contains(QLatin1Char('\r')))
      throw EKORFormatError(
          Tr("The data type \"%1\" holds \"%2\": \";\" and line breaks cannot be stored in a data-type file.")
              .arg(record.ListName, *text));
  }
}

// ---- TSLDatatypes: list --------------------------------------------------------

const TDefRec& TSLDatatypes::GetDefinition(int index) const {
  // The reference returned below points into the vector, so it is good only until the list next
  // changes.
  if (index < 0 || index >= Count()) throw EKORIndexError(Tr("List index out of bounds (%1).").arg(index));
  return m_types[static_cast<size_t>(index)];
}

void TSLDatatypes::Add(const TDefRec& record) {
  // Checked before the list is touched, so a rejected type leaves both the list and its indexes as
  // they were.
  CheckRecord(record);
  m_types.push_back(record);
  Rebuild();
}

void TSLDatatypes::SetDefinition(int index, const TDefRec& record) {
  // Called for its bounds check, which throws before anything is changed.
  GetDefinition(index);
  CheckRecord(record);
  m_types[static_cast<size_t>(index)] = record;
  Rebuild();
}

void TSLDatatypes::Delete(int index) {
  GetDefinition(index);
  // The types behind the erased one move down a place, which makes their positions in the hashes
  // wrong until Rebuild has run.
  m_types.erase(m_types.begin() + index);
  Rebuild();
}

void TSLDatatypes::Clear() {
  m_types.clear();
  m_loadMessages.clear();
  Rebuild();
}

void TSLDatatypes::Rebuild() {
  m_byName.clear();
  m_byWrittenName.clear();
  m_bySynonym.clear();
  m_byDefinition.clear();
  m_namesAndSynonyms.clear();
  m_allCapabilities = 0;
  m_traits.clear();
  m_traits.reserve(m_types.size());
  // Capabilities and the length rule follow from the templates alone, so they are worked out once
  // for each type. Position i in m_traits belongs to type i.
  for (const TDefRec& record : m_types) m_traits.push_back({CapabilitiesOf(record), LengthRequiredOf(record)});
  for (int i = 0; i < Count(); ++i) {
    const TDefRec& record = m_types[static_cast<size_t>(i)];
    // With i as the fallback, value() gives back a position already stored, so the first of
    // several types with the same folded name wins. For two such types at 0 and 3, the second
    // insert writes 0 again.
    m_byName.insert(FoldName(record.ListName), m_byName.value(FoldName(record.ListName), i));
    // Stores the position of the first type with the same folded name, not the type's own, so that
    // IndexOfName answers alike for the written and the folded name.
    if (!m_byWrittenName.contains(record.ListName))
      m_byWrittenName.insert(record.ListName, m_byName.value(FoldName(record.ListName)));
    // The first type wins for ids as well. Types with an empty id field all share 0, which makes 0
    // useless for finding a particular type.
    m_byDefinition.insert(record.DefinitionID, m_byDefinition.value(record.DefinitionID, i));
    m_namesAndSynonyms.append(record.ListName);
    for (const QString& synonym : SynonymsOf(record)) {
      // A synonym claimed by several types leads to the first of them. The list of names takes it
      // each time, so that list can hold duplicates.
      m_bySynonym.insert(FoldName(synonym), m_bySynonym.value(FoldName(synonym), i));
      m_namesAndSynonyms.append(synonym);
    }
    // This lookup needs the name hashes, which were filled for this type just above. A type hidden
    // behind an earlier one of the same folded name adds the earlier one's capabilities, not its
    // own.
    m_allCapabilities |= GetCapabilities(record.ListName);
  }
}

// ---- TSLDatatypes: lookups -------------------------------------------------------

int TSLDatatypes::IndexOfName(const QString& name) const {
  // A model names its types as the list writes them: found without folding.
  if (const auto it = m_byWrittenName.constFind(name); it != m_byWrittenName.cend()) return *it;
  return m_byName.value(FoldName(name), -1);
}

int TSLDatatypes::IndexOfDefinitionID(qint32 definitionID) const { return m_byDefinition.value(definitionID, -1); }

QString TSLDatatypes::FindSynonymOwner(const QString& name) const {
  // Looks at synonyms alone: a type's own list name gives empty text unless some type also has it
  // as a synonym.
  const int index = m_bySynonym.value(FoldName(name), -1);
  return index < 0 ? QString() : m_types[static_cast<size_t>(index)].ListName;
}

int TSLDatatypes::IndexOfTypeNameOrSynonym(const QString& name) const {
  // List names go before synonyms, so a synonym of one type cannot hide another type that really
  // has that name.
  const int index = IndexOfName(name);
  return index >= 0 ? index : m_bySynonym.value(FoldName(name), -1);
}

TDefRec TSLDatatypes::GetDefinitionByName(const QString& name) const {
  // Synonyms are not tried here. The caller gets a copy of the record, which later changes of the
  // list do not affect.
  const int index = IndexOfName(name);
  if (index < 0) throw EKORError(Tr("Data type with list name \"%1\" not found.").arg(name));
  return m_types[static_cast<size_t>(index)];
}

TDefRec TSLDatatypes::GetDefinitionByNameOrSynonym(const QString& name) const {
  const int index = IndexOfTypeNameOrSynonym(name);
  if (index < 0) throw EKORError(Tr("Data type with list name \"%1\" not found.").arg(name));
  return m_types[static_cast<size_t>(index)];
}

QStringList TSLDatatypes::GetListNames() const {
  QStringList names;
  names.reserve(Count());
  for (const TDefRec& record : m_types) names.append(record.ListName);
  return names;
}

QString TSLDatatypes::GetSortedNamesText() const {
  QStringList names;
  QSet<QString> seen;
  for (const TDefRec& record : m_types) {
    // Names that fold alike are listed once, in the spelling of the first type.
    if (seen.contains(FoldName(record.ListName))) continue;
    seen.insert(FoldName(record.ListName));
    names.append(record.ListName);
  }
  names.sort(Qt::CaseInsensitive);
  return names.join(QLatin1Char(','));
}

bool TSLDatatypes::GetDefaultDefinition(TDefRec& record) const {
  const TDefRec* found = DefaultDefinition();
  // Without a default type the caller's record keeps what it held.
  if (found) record = *found;
  return found != nullptr;
}

const TDefRec* TSLDatatypes::DefaultDefinition() const {
  // A file may flag several types as default; the first one counts. The pointer leads into the
  // list and must not be kept across a change of it.
  for (const TDefRec& type : m_types)
    if (type.IsDefault) return &type;
  return nullptr;
}

void TSLDatatypes::SetDefaultType(const QString& name) {
  const QString key = FoldName(name);
  // Clears the flag on the other types in the same pass, so a name that matches nothing leaves the
  // list without a default. No Rebuild is needed, because neither the indexes nor the traits
  // depend on IsDefault.
  for (TDefRec& record : m_types) record.IsDefault = FoldName(record.ListName) == key;
}

QString TSLDatatypes::GetAutoNumberTypeName() const {
  // Searches from the end, so the last of several flagged types wins, whereas for the default type
  // it is the first.
  for (auto it = m_types.crbegin(); it != m_types.crend(); ++it)
    if (it->IsAutoNumber) return it->ListName;
  return {};
}

TKORTypeGroup TSLDatatypes::GetTypeGroup(const QString& name) const {
  const int index = IndexOfName(name);
  // A synonym is not resolved here, so it gives Unknown as well, and IsNumericType is then false.
  if (index < 0) return TKORTypeGroup::Unknown;
  // Groups are checked when a type enters the list, so this cannot throw.
  return static_cast<TKORTypeGroup>(TypeGroupFromName(m_types[static_cast<size_t>(index)].TypeGroup));
}

bool TSLDatatypes::IsNumericType(const QString& name) const {
  const TKORTypeGroup group = GetTypeGroup(name);
  return group == TKORTypeGroup::ExactNumeric || group == TKORTypeGroup::ApproximateNumeric;
}

// ---- TSLDatatypes: templates -------------------------------------------------------

TKORTypeCapabilities TSLDatatypes::GetCapabilities(const QString& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? 0 : CapabilitiesAt(index);
}

TKORTypeCapabilities TSLDatatypes::CapabilitiesOf(const TDefRec& record) const {
  const quint32 inName = PlaceholdersIn(record.PhysName);
  const quint32 inExtra = PlaceholdersIn(record.PhysExtra);
  const quint32 inAutoNumber = PlaceholdersIn(record.PhysAutoNumber);
  namespace C = KORTypeCapability;
  TKORTypeCapabilities capabilities = 0;
  // A placeholder counts only in the template it is looked for in: %L in PhysExtra is still
  // expanded but gives no Length capability. Only %EXPRESSION is accepted in two of them. The name
  // "VARCHAR2(%L)" with the extra "[ %CHARACTERSET]" gives Length and CharacterSet. AutoNumber
  // comes from the record's flag, whatever the template holds.
  if (Holds(inName, Placeholder::Length)) capabilities |= C::Length;
  if (Holds(inName, Placeholder::Precision)) capabilities |= C::Precision;
  if (Holds(inName, Placeholder::Items)) capabilities |= C::Items;
  if (Holds(inExtra, Placeholder::ZeroFill)) capabilities |= C::ZeroFill;
  if (Holds(inExtra, Placeholder::Unsigned)) capabilities |= C::Unsigned;
  if (Holds(inExtra, Placeholder::AllowZeroLength)) capabilities |= C::AllowZeroLength;
  if (Holds(inExtra, Placeholder::CharacterSet)) capabilities |= C::CharacterSet;
  if (Holds(inExtra, Placeholder::SubType)) capabilities |= C::SubType;
  if (Holds(inExtra, Placeholder::SegmentSize)) capabilities |= C::SegmentSize;
  if (Holds(inAutoNumber, Placeholder::Seed)) capabilities |= C::Seed;
  if (Holds(inAutoNumber, Placeholder::Increment)) capabilities |= C::Increment;
  if (Holds(inName, Placeholder::Expression) || Holds(inExtra, Placeholder::Expression)) capabilities |= C::Expression;
  if (record.EnableAutoNumber) capabilities |= C::AutoNumber;
  return capabilities;
}

namespace {
// Stands where the length or precision would be written; no type name holds it.
const QString kValueMarker = QString(QChar(0xFDD0));
}  // namespace

bool TSLDatatypes::LengthRequired(const QString& name) const {
  const int index = IndexOfName(name);
  return index >= 0 && LengthRequiredAt(index);
}

bool TSLDatatypes::LengthRequiredOf(const TDefRec& record) const {
  // The length is required when it lies outside every optional section: with
  // the length "0" it is still written.
  const TKORTypeValues values;
  // "CHAR(%L)" expands to a text with the marker in it, so its length is required. In "CHAR[(%L)]"
  // the length "0" drops the section and the marker with it, so the length is optional.
  return ExpandWith(record.PhysName, values, {kValueMarker, QStringLiteral("0")}, false)
      .contains(kValueMarker);
}

bool TSLDatatypes::PrecisionRequired(const QString& name, const QString& length) const {
  const int index = IndexOfName(name);
  if (index < 0) return false;
  const QString& physName = m_types[static_cast<size_t>(index)].PhysName;
  // Spares the expansion for a template without %P. A lower-case "%p" does not count, so it does
  // not make a precision required.
  if (!Holds(PlaceholdersIn(physName), Placeholder::Precision)) return false;
  TKORTypeValues values;
  values.length = length;
  // Only a precision written directly behind a comma counts: "NUMBER(%L,%P)" matches, while
  // "FLOAT(%P)" does not, although its precision is written too. The length can decide whether a
  // section is kept, so the answer is worked out for each call and not stored by Rebuild.
  return ExpandWith(physName, values, {length, kValueMarker}, false).contains(QLatin1Char(',') + kValueMarker);
}

QString TSLDatatypes::BuildTypeText(bool autoNumber, const QString& listName, const TKORTypeValues& values) const {
  // A synonym is accepted as well and leads to the templates of the type that owns it.
  const int index = IndexOfTypeNameOrSynonym(listName);
  if (index < 0) return {};
  const TDefRec& record = m_types[static_cast<size_t>(index)];
  QString text = ExpandTypeTemplate(record.PhysName, values);
  // The parts are joined without a separator, so a template has to bring its own leading blank.
  // "INT" with the extra "[ %UNSIGNED]" gives "INT UNSIGNED" for an unsigned column and "INT"
  // otherwise. An extra of nothing but blanks adds nothing.
  if (!record.PhysExtra.trimmed().isEmpty()) text += ExpandTypeTemplate(record.PhysExtra, values);
  // For an auto-numbered column, " IDENTITY(%S,%I)" with seed 1 and increment 5 adds "
  // IDENTITY(1,5)".
  if (autoNumber && !record.PhysAutoNumber.trimmed().isEmpty()) text += ExpandTypeTemplate(record.PhysAutoNumber, values);
  return text;
}

// ---- TSLDatatypes: matching and XML ------------------------------------------------

bool TSLDatatypes::FindMatchingType(qint32 definitionID, const QString& name, TDefRec& record, QString& message) const {
  // The search goes from the closest match to the weakest: id, name, synonym, related type,
  // default type. The first three leave the message empty; the last two fill it, because another
  // type takes the place of the one asked for.
  message.clear();
  // An id of 0 or below means that none is known, and the search starts with the name.
  int index = definitionID > 0 ? IndexOfDefinitionID(definitionID) : -1;
  if (index < 0) index = IndexOfName(name);
  if (index < 0) index = m_bySynonym.value(FoldName(name), -1);
  if (index >= 0) {
    record = m_types[static_cast<size_t>(index)];
    return true;
  }
  QStringList group;
  if (DataTypeSynonymGroup(name, group)) {
    // For "BOOLEAN" in a target that has only INTEGER and CHAR, the members BOOLEAN, BOOL and BIT
    // are not found and INTEGER is taken, as it stands before CHAR. Members are looked up as list
    // names, not as synonyms.
    for (const QString& member : group) {
      index = IndexOfName(member);
      if (index < 0) continue;
      record = m_types[static_cast<size_t>(index)];
      message = Tr("No exact match found for source data type \"%1\". Found synonym in target DBMS:\"%2\".")
                    .arg(name, member);
      return true;
    }
  }
  // Fails only when the target has no default type either; the record is then untouched and the
  // message empty.
  if (!GetDefaultDefinition(record)) return false;
  message = Tr("No exact match found for source data type \"%1\". Overall default data type will be used:\"%2\".")
                .arg(name, record.ListName);
  return true;
}

QString TSLDatatypes::GetDefinitionXML(int index) const {
  const TDefRec& record = GetDefinition(index);
  // Only the name, the template and the group go into the XML. PHYSNAME is the template as stored,
  // with its placeholders not expanded.
  return XmlBlock(QStringLiteral("DATATYPEDEF"), XmlElement(QStringLiteral("LISTNAME"), record.ListName) +
                                                     XmlElement(QStringLiteral("PHYSNAME"), record.PhysName) +
                                                     XmlElement(QStringLiteral("TYPEGROUP"), record.TypeGroup));
}

QString TSLDatatypes::GetAllDefinitionsXML() const {
  QString text;
  // The blocks follow one another in list order with no element around them, so a caller that
  // needs a single root has to add it. An empty list gives empty text.
  for (int i = 0; i < Count(); ++i) text += GetDefinitionXML(i);
  return text;
}
