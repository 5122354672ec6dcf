/*
 * Turns a project file made of lines into one VERSION element of the XML layout that the format-30
 * conversion reads. The constructor finds the line starts; ConvertVersion2File then loads the
 * target's data types and walks the sections, each Read method taking the index of its marker line
 * and returning the index at which the walk goes on. The readers fill shared records and name
 * maps, and WriteVersion puts these out grouped by kind. References to entities, domains and index
 * columns are resolved while reading, so what they name has to come earlier in the file; key pairs
 * and domain items wait for WriteVersion. Writing empties the records, so an instance serves for
 * one conversion.
 */
#include "zOldFormat.h"

#include "zDataTypesFile.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zPrompt.h"
#include "zStrings.h"
#include "zTargetDatabases.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("OldFormat", text); }

// The markers are compared with a whole line, exactly: a different case or a trailing space makes
// it an ordinary line, which the walk steps over.
const QString kDomainMarker = QStringLiteral("***DOMAIN***");
const QString kDomainItemMarker = QStringLiteral("***DOMAINITEM***");
const QString kEntityMarker = QStringLiteral("***ENTITY***");
const QString kTextAreaMarker = QStringLiteral("***TEXTAREA***");
const QString kTextAreaEnd = QStringLiteral("***ENDOFTEXTAREA***");
const QString kIndexMarker = QStringLiteral("***INDEX***");
const QString kAttributeMarker = QStringLiteral("***ATTRIBUTE***");
const QString kRelationMarker = QStringLiteral("***RELATION***");
const QString kLinkedAttributeMarker = QStringLiteral("***LINKEDATTRIBUTE***");
const QString kVariableValueMarker = QStringLiteral("***VARIABLEVALUE***");
const QString kEndOfVersion = QStringLiteral("***ENDOFVERSION***");
// Counted from zero, so the sections begin at the 17th line of the file. The lines before it are
// the header, read by position.
constexpr qsizetype kFirstSectionLine = 16;

QString E(const char* tag, const QString& value) { return XmlElement(QString::fromLatin1(tag), value); }
QString B(const char* tag, const QString& body) { return XmlBlock(QString::fromLatin1(tag), body); }

// The text as the file will store it.
QByteArray Stored(const QString& text) { return EncodeLatin1WithCharRefs(text); }

// Anything but "yes" in some case, an empty line included, counts as no: " Yes " gives "1", "Y"
// gives "0".
QString YesToOneZero(const QString& line) {
  return line.trimmed().compare(u"YES", Qt::CaseInsensitive) == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// Whether character 3 of a cardinality ("1:N") is "N"; a shorter text is not.
bool IsMany(const QString& cardinality) { return cardinality.size() >= 3 && cardinality[2] == u'N'; }

// A text that is none of the four gives an empty code, which AddManyToMany takes as a sign to
// leave the element out.
QString CardinalityCode(const QString& cardinality) {
  const QString text = cardinality.trimmed();
  if (text == u"1:1") return QStringLiteral("3");
  if (text == u"0:1") return QStringLiteral("2");
  if (text == u"1:N") return QStringLiteral("1");
  if (text == u"0:N") return QStringLiteral("0");
  return {};
}

// The position and size go through as the text of their lines, without a check that they are
// numbers. Diagram 0 is the one diagram WriteVersion puts into the version, so the two ids have to
// stay the same.
QString SymbolBody(int id, const QString& left, const QString& top, const QString& width, const QString& height) {
  return E("DIAGRAMID", QStringLiteral("0")) % E("ID", QString::number(id)) % E("L", left) % E("T", top) %
         E("W", width) % E("H", height);
}

QString RelationshipSymbol(int id) {
  return B("RELATIONSHIPCONNECTORS", B("RELC", E("DIAGRAMID", QStringLiteral("0")) % E("ID", QString::number(id))));
}

}  // namespace

// The lines are later cut out of the bytes given here, so those must outlive the object. For
// "a\r\nb" the starts are 0 and 3; an empty text still has one line, starting at 0.
TKOROldFormat::TKOROldFormat(QByteArrayView storedText)
    : m_text(storedText), m_dataTypes(std::make_unique<TSLDatatypes>()) {
  // A line ends at "\r\n", "\n" or "\r"; the text after the last end is a
  // line too, empty or not.
  m_lineStarts.push_back(0);
  for (qsizetype i = 0; i < m_text.size(); ++i) {
    // Steps onto the "\n" of a "\r\n", so that the pair is counted as one line end and not as two
    // with an empty line between.
    if (m_text[i] == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n') ++i;
    if (m_text[i] == '\r' || m_text[i] == '\n') m_lineStarts.push_back(i + 1);
  }
}

TKOROldFormat::~TKOROldFormat() = default;

// Every read of a line's content comes through here, so a file cut off in the middle of a section
// ends in this exception wherever the reader was. The message counts lines from 1, the code from
// 0.
QByteArrayView TKOROldFormat::LineBytes(qsizetype index) const {
  if (index < 0 || index >= LineCount())
    throw EKORFormatError(
        Tr("the version 2 project file ends too early: line %1 is missing, and \"%2\" does not end the file")
            .arg(index + 1)
            .arg(kEndOfVersion));
  const qsizetype start = m_lineStarts[std::size_t(index)];
  if (index + 1 == LineCount()) return m_text.sliced(start);
  // The end is first the last byte of the line's terminator. In "a\r\nb" the next start is 3, so
  // the end is 2, the "\n"; the "\r" before it moves it to 1 and the line is "a". The test against
  // the start keeps an empty first line from looking at the byte before the text.
  qsizetype end = m_lineStarts[std::size_t(index + 1)] - 1;
  if (m_text[end] == '\n' && end > start && m_text[end - 1] == '\r') --end;
  return m_text.sliced(start, end - start);
}

QString TKOROldFormat::Line(qsizetype index) const { return DecodeWindows1252(LineBytes(index)); }

// Unlike Line, an index outside the text is simply not a match, so a reader can look ahead past
// the last line without an exception.
bool TKOROldFormat::IsLine(qsizetype index, const QString& marker) const {
  // Markers are ASCII, which no other byte decodes to.
  return index >= 0 && index < LineCount() && QLatin1StringView(LineBytes(index)) == marker;
}

// Builds the element straight in the stored encoding, a piece at a time, so that a very long
// description is never held decoded as a whole. Cutting at any byte is possible because a
// Windows-1252 character is one byte.
QByteArray TKOROldFormat::LineElement(const char* tag, QByteArrayView line) {
  const QString name = QString::fromLatin1(tag);
  QByteArray element = Stored(QStringLiteral("\r\n<") % name % u'>');
  // Room for the line and the closing tag, whose "</" and ">" are the 3. Escapes and character
  // references can still make the array grow.
  element.reserve(element.size() + line.size() + 3 + name.size());
  constexpr qsizetype kPieceSize = qsizetype(1) << 16;
  QString escaped;
  for (qsizetype at = 0; at < line.size(); at += kPieceSize) {
    escaped.resize(0);
    XmlAppendEscaped(escaped, DecodeWindows1252(line.sliced(at, std::min(kPieceSize, line.size() - at))));
    AppendLatin1WithCharRefs(element, escaped);
  }
  element += Stored(QStringLiteral("</") % name % u'>');
  return element;
}

// Spaces around the number are accepted; an empty line or one with other text stops the
// conversion.
int TKOROldFormat::IntegerLine(qsizetype index) const {
  bool ok = false;
  const int value = Line(index).trimmed().toInt(&ok);
  if (!ok) throw EKORFormatError(Tr("line %1 must hold a whole number, not \"%2\"").arg(index + 1).arg(Line(index)));
  return value;
}

void TKOROldFormat::ReportProgress(qsizetype line) {
  if (!m_onProgress || LineCount() == 0) return;
  const int percent = static_cast<int>(std::min<qsizetype>(line, LineCount()) * 100 / LineCount());
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  m_onProgress(percent);
}

// Adds the record under a new id. When a name comes twice, both objects are kept and written, but
// the name maps go on leading to the first one.
TKOROldFormat::TObjectRecord& TKOROldFormat::AddObject(TKind kind, const QString& name) {
  TObjectRecord& record = m_objects.emplace_back();
  record.kind = kind;
  record.id = NewID();
  record.name = name;
  const QString key = FoldName(name);
  if (!m_objectByName.contains(key)) m_objectByName.insert(key, record.id);
  // Entities have a map of their own because the common one holds objects of all kinds: if a
  // domain STATUS is read before an entity STATUS, ObjectID finds the domain and EntityID still
  // finds the entity.
  if (kind == TKind::Entity && !m_entityByName.contains(key)) m_entityByName.insert(key, record.id);
  return record;
}

// An end may be -1 when its entity was not found; the relationship is added all the same.
TKOROldFormat::TObjectRecord& TKOROldFormat::AddRelationship(const QString& name, int parentID, int childID) {
  TObjectRecord& relationship = AddObject(TKind::Relationship, name);
  relationship.parentID = parentID;
  relationship.childID = childID;
  relationship.symbol = Stored(RelationshipSymbol(relationship.id));
  // Remembers the first relationship from this parent to this child, so that ReadAttribute can
  // find its name for a key that gives its own table's name instead. The order of the two ids
  // matters.
  const QPair<int, int> ends{parentID, childID};
  if (!m_relationshipByEnds.contains(ends)) m_relationshipByEnds.insert(ends, name);
  return relationship;
}

// These lookups ignore what FoldName evens out and give -1 for a name not read so far; callers
// write that -1 into the XML as the id.
int TKOROldFormat::EntityID(const QString& name) const { return m_entityByName.value(FoldName(name), -1); }
int TKOROldFormat::ObjectID(const QString& name) const { return m_objectByName.value(FoldName(name), -1); }
int TKOROldFormat::AttributeID(int entityID, const QString& name) const {
  return m_attributeByName.value({entityID, FoldName(name)}, -1);
}

// The counter only goes up, so no made name comes twice, and names the file uses are passed over:
// after RELATIONSHIP4, with RELATIONSHIP5 in the file, the next one is RELATIONSHIP6.
QString TKOROldFormat::NextRelationshipName() {
  while (true) {
    const QString name = QStringLiteral("RELATIONSHIP") % QString::number(++m_relationshipCounter);
    if (!m_relationshipNames.contains(FoldName(name))) return name;
  }
}

TKOROldFormat::TMappedType TKOROldFormat::MapDataType(const QString& typeName, bool foreignKey) const {
  TMappedType mapped{typeName, {}};
  TDefRec record;
  const int index = m_dataTypes->IndexOfName(typeName);
  if (index >= 0) {
    record = m_dataTypes->GetDefinition(index);
    mapped.listName = record.ListName;
  } else {
    QString message;
    if (!m_dataTypes->FindMatchingType(0, typeName, record, message)) return mapped;
    mapped.listName = record.ListName;
    mapped.toDo = message;
  }
  // A key that refers to an autonumber column takes the type such keys have.
  if (foreignKey && record.IsAutoNumber && m_dataTypes->IndexOfName(record.FKPhysName) >= 0)
    mapped.listName = m_dataTypes->GetDefinition(m_dataTypes->IndexOfName(record.FKPhysName)).ListName;
  return mapped;
}

// False means that writing to the device failed; content that cannot be read throws instead. The
// types must be loaded before the walk, since the domain and attribute readers map their types at
// once.
bool TKOROldFormat::ConvertVersion2File(QIODevice& out) {
  const QString typeFile = TSLDatatypes::FindFileForTarget(m_targetID);
  if (typeFile.isEmpty()) {
    // The path is made for the message alone: the last definitions folder with the target's name
    // and ".typ".
    const QStringList folders = DefinitionsFolders();
    const QString expected = (folders.isEmpty() ? QString() : folders.last()) % m_targetID % QStringLiteral(".typ");
    throw EKORFileError(Tr("File conversion error. Unable to find data type file \"%1\".").arg(expected));
  }
  m_dataTypes->LoadFromFile(typeFile);

  // Every name a relationship section gives, so that the names made for the
  // relationships of an intersection entity never take one of them.
  for (qsizetype i = kFirstSectionLine; i + 1 < LineCount(); ++i)
    if (IsLine(i, kRelationMarker)) m_relationshipNames.insert(FoldName(Line(i + 1)));

  // A missing header line is taken as empty here. A file that short still fails, at the first line
  // the walk asks for.
  auto headerLine = [this](qsizetype index) { return index < LineCount() ? Line(index) : QString(); };
  // Project name, description, author, copyright, modified date.
  const QString header[5] = {headerLine(3), headerLine(4), headerLine(5), headerLine(6), headerLine(8)};
  QString width = QStringLiteral("3000");
  QString height = QStringLiteral("5000");
  if (LineCount() > 11) {
    bool ok = false;
    // Going through a number tidies the text, so " 0800 " becomes "800". A line that is not a
    // number gives a width of 2000 or a height of 1000.
    width = QString::number(Line(10).trimmed().toInt(&ok));
    if (!ok) width = QStringLiteral("2000");
    height = QString::number(Line(11).trimmed().toInt(&ok));
    if (!ok) height = QStringLiteral("1000");
  }

  // A line that is no known marker moves the walk on by one, so unknown lines between sections do
  // no harm. The loop ends at the end marker, and what follows that is not read; without the
  // marker, Line throws once the text runs out.
  qsizetype line = kFirstSectionLine;
  while (true) {
    ReportProgress(line);
    const QString marker = Line(line);
    qsizetype next = line + 1;
    if (marker == kEndOfVersion) break;
    if (marker == kDomainMarker) next = ReadDomain(line);
    else if (marker == kDomainItemMarker) next = ReadDomainItem(line);
    else if (marker == kEntityMarker) next = ReadEntity(line);
    else if (marker == kTextAreaMarker) next = ReadTextArea(line);
    else if (marker == kIndexMarker) next = ReadIndex(line);
    else if (marker == kAttributeMarker) next = ReadAttribute(line);
    else if (marker == kRelationMarker) next = ReadRelation(line);
    line = next;
  }
  ReportProgress(LineCount());
  return WriteVersion(out, header, width, height);
}

// Positions count from the marker: 1 the name, 3 the type, 4 and 5 two values passed on as they
// stand, 6 the items, 7 the description, 8 the default, 9 the check. Items separated by bars
// become a comma list, "A|B" giving "A,B".
qsizetype TKOROldFormat::ReadDomain(qsizetype m) {
  TObjectRecord& domain = AddObject(TKind::Domain, Line(m + 1));
  const QString typeName = Line(m + 3);
  const TMappedType mapped = MapDataType(typeName, false);
  QString dataType = E("DTLISTNAME", mapped.listName) % E("LE", Line(m + 4)) % E("PR", Line(m + 5)) %
                     E("ITMS", QString(Line(m + 6)).replace(u'|', u','));
  domain.content = Stored(E("ID", QString::number(domain.id)) % E("NAME", domain.name) % E("TODO", mapped.toDo) %
                          B("DT", dataType)) +
                   LineElement("DESC", LineBytes(m + 7)) + Stored(E("DEFVAL", Line(m + 8)));
  // Kept out of the content because domain items, which may come later in the file, can still
  // replace it when the domain is written.
  domain.check = Line(m + 9);
  return m + 10;
}

// The values are gathered under the domain's folded name, not its id, so they may come before or
// after the domain itself. They keep the order of the file.
qsizetype TKOROldFormat::ReadDomainItem(qsizetype m) {
  m_domainItems[FoldName(Line(m + 1))].append(Line(m + 2));
  // The line is read for the exception alone: a section cut short must not pass as whole.
  Line(m + 5);
  return m + 6;
}

// The symbol is stored apart from the content because WriteVersion puts the attributes and indexes
// between the two, and those come from sections still to be read.
qsizetype TKOROldFormat::ReadEntity(qsizetype m) {
  TObjectRecord& entity = AddObject(TKind::Entity, Line(m + 1));
  entity.content = Stored(E("ID", QString::number(entity.id)) % E("NAME", entity.name) % E("ABBR", Line(m + 2))) +
                   LineElement("DESC", LineBytes(m + 3)) + Stored(E("TODO", QString()));
  entity.symbol = Stored(B("ENTC", SymbolBody(entity.id, Line(m + 5), Line(m + 6), Line(m + 7), Line(m + 8))));
  return m + 9;
}

qsizetype TKOROldFormat::ReadTextArea(qsizetype m) {
  TObjectRecord& area = AddObject(TKind::TextArea, Line(m + 1));
  QStringList text;
  // The text starts ten lines after the marker and has no count, so it runs to its end marker. If
  // that is missing, Line throws at the end of the file.
  qsizetype end = m + 10;
  while (!IsLine(end, kTextAreaEnd)) text.append(Line(end++));
  area.content =
      Stored(E("ID", QString::number(area.id)) % E("NAME", area.name) % E("TEXT", text.join(QStringLiteral("\r\n"))));
  area.symbol = Stored(B("TEXTC", SymbolBody(area.id, Line(m + 2), Line(m + 3), Line(m + 4), Line(m + 5)) %
                               E("BRUSH", QStringLiteral("0,") % Line(m + 7)) %
                               E("PEN", QStringLiteral("0,") % Line(m + 6) % QStringLiteral(",4,") % Line(m + 8)) %
                               E("WORDWRAP", QStringLiteral("1")) % E("FONT", Line(m + 9))));
  // This is the index of the end marker itself, which the walk then steps over as a line it does
  // not know.
  return end;
}

qsizetype TKOROldFormat::ReadIndex(qsizetype m) {
  TChildRecord& index = m_indexes.emplace_back();
  index.id = NewID();
  index.entityID = EntityID(Line(m + 1));
  const QString sort = Line(m + 3).trimmed();
  const QString kind = Line(m + 4).trimmed();
  const int count = IntegerLine(m + 6);
  // A negative count would send the walk backwards: -7 would return the index of this same marker,
  // and the loop would never end.
  if (count < 0) throw EKORFormatError(Tr("line %1 must hold a count, not \"%2\"").arg(m + 7).arg(Line(m + 6)));
  QString attributes;
  for (qsizetype i = 0; i < count; ++i)
    attributes += E("ATTRIBUTEID", QString::number(AttributeID(index.entityID, Line(m + 7 + i))));
  // Sort values other than 1 and 2 leave the sort option empty, and an index whose kind is not 1
  // gets an empty type.
  index.element = Stored(B("INDEX", E("ID", QString::number(index.id)) % E("NAME", Line(m + 2)) %
                                 E("INDEXSORTOPTION", sort == u"1"   ? QStringLiteral("ASC")
                                                      : sort == u"2" ? QStringLiteral("DESC")
                                                                     : QString()) %
                                 E("INDEXTYPE", kind == u"1" ? QStringLiteral("UNIQUE") : QString()) %
                                 E("DESC", Line(m + 5)) % QStringLiteral("<ATTRIBUTEIDS>") % attributes %
                                 QStringLiteral("</ATTRIBUTEIDS>")));
  return m + 7 + count;
}

// The section has a variable length: an optional foreign key part, twelve fixed lines, then any
// number of linked attributes and variable values.
qsizetype TKOROldFormat::ReadAttribute(qsizetype m) {
  TChildRecord& attribute = m_attributes.emplace_back();
  attribute.id = NewID();
  attribute.entityID = EntityID(Line(m + 1));
  const QString name = Line(m + 2);
  // Names are unique within an entity, so the key holds both; for a repeated name the first
  // attribute stays the one that is found.
  const QPair<int, QString> key{attribute.entityID, FoldName(name)};
  if (!m_attributeByName.contains(key)) m_attributeByName.insert(key, attribute.id);

  const bool foreignKey = Line(m + 3) == u"__FK__";
  bool keyByRelationship = false;
  // Where the fixed lines begin. A foreign key puts five lines of its own, 3 to 7 after the
  // marker, in front of them, which moves the start from 3 to 8.
  qsizetype d = m + 3;
  if (foreignKey) {
    const QString parentName = Line(m + 4);
    // The two columns are kept as names, since the parent's attribute may not have been read yet;
    // WriteVersion turns them into ids. The parent entity is looked up here.
    TKeyPair pair{Line(m + 6), Line(m + 5), name, EntityID(parentName), attribute.entityID};
    // A key that names its own table instead of a relationship belongs to the
    // relationship between the two tables, and is part of the primary key.
    if (SameText(pair.relationship, Line(m + 1))) {
      // If no relationship from that parent to this entity has been read so far, the name stays as
      // the file gives it.
      pair.relationship = m_relationshipByEnds.value({pair.parentID, attribute.entityID}, pair.relationship);
      keyByRelationship = true;
    }
    m_keyPairs.push_back(std::move(pair));
    Line(m + 7);
    d = m + 8;
  }

  // An attribute has either a domain or a type of its own; the type line is read when the domain
  // line is empty. The domain's id is looked up below, so the domain must already have been read.
  const QString domainName = Line(d);
  const QString typeName = domainName.isEmpty() ? Line(d + 2) : QString();
  if (domainName.isEmpty() && typeName.trimmed().isEmpty())
    throw EKORFormatError(
        Tr("This file is directly generated using one of our old ImportERs. You first need to open and save this "
           "file with the old version of Quintor (version 2.x). Data type information is missing. This "
           "information will be added when you save the file in Quintor v2."));
  const QString unique = YesToOneZero(Line(d + 6));
  // A key given through its own table's name is part of the primary key whatever its own line
  // says.
  const QString primaryKey = keyByRelationship ? QStringLiteral("1") : YesToOneZero(Line(d + 7));
  const QString required = YesToOneZero(Line(d + 8));
  // Kept as bytes so that LineElement can decode a long description in pieces.
  const QByteArrayView description = LineBytes(d + 9);
  const QString defaultValue = Line(d + 10);
  const QString check = Line(d + 11);

  // Linked attributes, three lines each, are passed over. Of the variable values, two lines each,
  // "unsigned=1" is the one that has an effect, and one such line is enough.
  qsizetype next = d + 12;
  while (IsLine(next, kLinkedAttributeMarker)) next += 3;
  bool isUnsigned = false;
  while (IsLine(next, kVariableValueMarker)) {
    isUnsigned = isUnsigned || Line(next + 1).trimmed() == u"unsigned=1";
    next += 2;
  }

  QString toDo;
  QString dataType;
  if (domainName.isEmpty()) {
    const TMappedType mapped = MapDataType(typeName, foreignKey);
    toDo = mapped.toDo;
    dataType = E("DTLISTNAME", mapped.listName) % E("LE", Line(d + 3)) % E("PR", Line(d + 4));
  }
  // Written for an attribute with a domain too; that is the one thing its type block can hold, as
  // the rest comes from the domain.
  if (isUnsigned) dataType += E("UNS", QStringLiteral("1"));
  if (domainName.isEmpty()) {
    // A foreign key does not get this element even if its type name is AUTONUMBER; MapDataType has
    // already looked for the type such keys take.
    if (!foreignKey && typeName.trimmed().compare(u"AUTONUMBER", Qt::CaseInsensitive) == 0)
      dataType += E("AN", QStringLiteral("1"));
    dataType += E("ITMS", QString(Line(d + 5)).replace(u'|', u','));
  }

  // The ATTR block, its description made from its line as it stands.
  attribute.element =
      Stored(QStringLiteral("\r\n<ATTR>") % E("ID", QString::number(attribute.id)) % E("NAME", name)) +
      LineElement("DESC", description) +
      Stored(E("DOMAINID", QString::number(domainName.isEmpty() ? -1 : ObjectID(domainName))) % E("REQ", required) %
             E("PK", primaryKey) % E("UN", unique) % E("DEFVAL", defaultValue) % E("CCON", check) % E("TODO", toDo) %
             B("DT", dataType) % QStringLiteral("\r\n</ATTR>"));
  return next;
}

// The two ends are read into pairs of cardinality, entity and flag, so that index 0 or 1 means the
// same end in each. With "N" at both ends the section has 13 lines and becomes an intersection
// entity; otherwise it has 11.
qsizetype TKOROldFormat::ReadRelation(qsizetype m) {
  const QString name = Line(m + 1);
  const QString description = Line(m + 3);
  QString cardinality[2] = {Line(m + 4), Line(m + 5)};
  QString entity[2] = {Line(m + 6), Line(m + 7)};
  if (IsMany(cardinality[0]) && IsMany(cardinality[1])) {
    // Makes sure the longer section is whole before anything is added for it.
    Line(m + 12);
    AddManyToMany(name, description, cardinality, entity);
    return m + 13;
  }
  const QString parentPhrase = Line(m + 8);
  QString flag[2] = {Line(m + 9), Line(m + 10)};

  QString toDo;
  if (!IsMany(cardinality[0]) && !IsMany(cardinality[1])) {
    const QString question =
        Tr("Conversion question: Found a 1:1 or 0:1 relationship named \"%1\" between entity \"%2\" and \"%3\". It "
           "is not clear which entity is the parent and which entity is the child in this relationship. Is entity "
           "\"%2\" the parent?")
            .arg(name, entity[0], entity[1]);
    if (!ConfirmYesNo(question)) {
      std::swap(entity[0], entity[1]);
      std::swap(cardinality[0], cardinality[1]);
      std::swap(flag[0], flag[1]);
      toDo = Tr("1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity was the "
                "child. User selected one entity to become the parent.");
    }
  }
  // The parent is the end whose cardinality has "N", or entity 1 when neither
  // or both do.
  const int parent = IsMany(cardinality[0]) || !IsMany(cardinality[1]) ? 0 : 1;
  // For "1:1" and "1:N" the parent is end 1 and the child end 0; for "0:N" and "1:1" it is the
  // other way round.
  const int child = 1 - parent;

  TObjectRecord& relationship = AddRelationship(name, EntityID(entity[parent]), EntityID(entity[child]));
  // The parent's own cardinality gives the code, the child's tells whether a parent is required:
  // "1:N" at the parent and "0:1" at the child give CARDINALITY 1 and MANDATORYPARENT 0. The type
  // comes from the parent's flag, where 1 becomes 0 and anything else 1.
  relationship.content = Stored(
      E("ID", QString::number(relationship.id)) % E("NAME", name) % E("USERDEFRELNAME", QStringLiteral("1")) %
      E("USERDEFFKCONNAME", QStringLiteral("0")) % E("DESC", description) % E("TODO", toDo) %
      E("PARENTOBJECTID", QString::number(relationship.parentID)) %
      E("CHILDOBJECTID", QString::number(relationship.childID)) %
      E("MANDATORYPARENT", cardinality[child].trimmed() == u"0:1" ? QStringLiteral("0") : QStringLiteral("1")) %
      E("CARDINALITY", CardinalityCode(cardinality[parent])) %
      E("RELTYPE", flag[parent].trimmed() == u"1" ? QStringLiteral("0") : QStringLiteral("1")) %
      E("PARENTPHRASE", parentPhrase));
  return m + 11;
}

// Replaces the relation by an entity of the same name and two relationships, each with one of the
// original entities as parent and the new entity as child. No attributes or key pairs are made
// here.
void TKOROldFormat::AddManyToMany(const QString& name, const QString& description, const QString (&cardinality)[2],
                                  const QString (&entity)[2]) {
  TObjectRecord& intersection = AddObject(TKind::Entity, name);
  intersection.content = Stored(E("ID", QString::number(intersection.id)) % E("NAME", name) %
                                E("DESC", description) % E("TODO", QStringLiteral("Center")));
  intersection.symbol = Stored(B("ENTC", SymbolBody(intersection.id, QStringLiteral("0"), QStringLiteral("0"),
                                                    QStringLiteral("100"), QStringLiteral("100"))));
  // Copied because AddRelationship adds to m_objects below, and nothing after that should rest on
  // the reference to the earlier record.
  const int intersectionID = intersection.id;
  for (int end = 0; end < 2; ++end) {
    const QString relationshipName = NextRelationshipName();
    TObjectRecord& relationship = AddRelationship(relationshipName, EntityID(entity[end]), intersectionID);
    // A text such as "2:N" passes as many but has no code; CARDINALITY is then left out.
    const QString code = CardinalityCode(cardinality[end]);
    // The name is the relationship's own: without the flag the reader would
    // make one from the name template instead.
    relationship.content = Stored(E("ID", QString::number(relationship.id)) % E("NAME", relationshipName) %
                           E("USERDEFRELNAME", QStringLiteral("1")) % E("PARENTOBJECTID", QString::number(relationship.parentID)) %
                           E("CHILDOBJECTID", QString::number(intersectionID)) %
                           E("ALLOWNULLS", QStringLiteral("0")) %
                           (code == u"1" || code == u"0" ? E("CARDINALITY", code) : QString()) %
                           E("RELTYPE", QStringLiteral("0")));
  }
}

// Writes the settings and the diagram first, then domains, entities, relationships and text areas.
// The result is false when any write failed.
bool TKOROldFormat::WriteVersion(QIODevice& out, const QString (&header)[5], const QString& width,
                                 const QString& height) {
  // The children of each entity, in reading order.
  QHash<int, std::vector<std::size_t>> attributesOf;
  // Grouped once by entity id, as positions in the record lists, so that writing an entity need
  // not search all attributes and indexes.
  for (std::size_t i = 0; i < m_attributes.size(); ++i) attributesOf[m_attributes[i].entityID].push_back(i);
  QHash<int, std::vector<std::size_t>> indexesOf;
  for (std::size_t i = 0; i < m_indexes.size(); ++i) indexesOf[m_indexes[i].entityID].push_back(i);
  // By now all attributes are known, so both column names can become ids. A key of several columns
  // adds one PAIR for each, in file order, under its relationship's name.
  QHash<QString, QString> pairsOf;
  for (const TKeyPair& pair : m_keyPairs)
    pairsOf[pair.relationship] += QStringLiteral("<PAIR><KEYID>") % QString::number(AttributeID(pair.parentID, pair.parentKey)) %
                                  QStringLiteral("</KEYID><FOREIGNKEYID>") %
                                  QString::number(AttributeID(pair.childID, pair.foreignKey)) %
                                  QStringLiteral("</FOREIGNKEYID></PAIR>");

  // The version goes out as it is made, each object's text let go once it is
  // written: the whole text is never held.
  bool written = true;
  // After the first failure nothing more is sent to the device, though the loops below still run
  // to their end.
  const auto put = [&](const QByteArray& bytes) { written = written && WriteWhole(out, bytes); };
  const auto putText = [&](const QString& text) { put(Stored(text)); };
  // The array is emptied even if the write failed, so a second run over the same records would
  // give empty blocks.
  const auto putTaken = [&](QByteArray& bytes) {
    put(bytes);
    bytes = QByteArray();
  };
  const auto open = [&](const char* tag) { putText(QStringLiteral("\r\n<") % QLatin1StringView(tag) % u'>'); };
  const auto close = [&](const char* tag) { putText(QStringLiteral("\r\n</") % QLatin1StringView(tag) % u'>'); };
  // The tags are written for an entity without children too, as an empty list.
  const auto children = [&](const char* tag, std::vector<TChildRecord>& records, const std::vector<std::size_t>& of) {
    open(tag);
    for (std::size_t i : of) putTaken(records[i].element);
    close(tag);
  };

  // The project's header goes where the conversion of the version takes the
  // project settings from, under the names the project gives them.
  const QString properties = E("PROJECTNAME", header[0]) % E("DESCRIPTION", header[1]) % E("AUTHOR", header[2]) %
                             E("COPYRIGHT", header[3]) % E("MODIFIED", header[4]);
  const QString diagram = B("DIAGRAM", E("ID", QStringLiteral("0")) % E("NAME", QStringLiteral("Main Diagram")) %
                                           E("ISMAINDIAGRAM", QStringLiteral("1")) % E("W", width) % E("H", height));
  open("VERSION");
  putText(E("DBID", m_targetID) %
          QStringLiteral("<VERSIONNUMBER></VERSIONNUMBER><VERSIONDATE></VERSIONDATE>"
                         "<VERSIONCOMMENTS></VERSIONCOMMENTS><FILEFORMATVERSION>3.0</FILEFORMATVERSION>") %
          B("PROJECTPROPERTIES", properties) % B("DIAGRAMS", diagram));
  // Each collection: its tags around its objects' blocks, without line
  // breaks of its own.
  const auto collection = [&](const char* tag, TKind kind) {
    putText(u'<' % QLatin1StringView(tag) % u'>');
    // Each collection goes through all objects and takes its own kind, which sorts a mixed file
    // into groups and keeps the file's order inside each.
    for (TObjectRecord& object : m_objects) {
      if (object.kind != kind) continue;
      switch (kind) {
        case TKind::Domain: {
          // Allowed values replace the domain's own check constraint; each is a
          // literal, its quotes doubled.
          QString check = object.check;
          // The items O'Neil and B give VALUE IN ('O''Neil','B'). A domain without items keeps the
          // check read from its section.
          const QStringList items = m_domainItems.value(FoldName(object.name));
          if (!items.isEmpty()) {
            QStringList literals;
            for (const QString& item : items)
              literals.append(u'\'' % QString(item).replace(u'\'', QStringLiteral("''")) % u'\'');
            check = QStringLiteral("VALUE IN (") % literals.join(u',') % u')';
          }
          open("DOMAIN");
          putTaken(object.content);
          putText(E("CCON", check));
          close("DOMAIN");
          break;
        }
        case TKind::Entity:
          open("ENT");
          putTaken(object.content);
          children("ATTRIBUTES", m_attributes, attributesOf.value(object.id));
          children("INDEXES", m_indexes, indexesOf.value(object.id));
          open("ENTITYCONTROLS");
          putTaken(object.symbol);
          close("ENTITYCONTROLS");
          close("ENT");
          break;
        case TKind::Relationship:
          open("REL");
          putTaken(object.content);
          // A relationship that no key refers to gets an empty PAIRS block.
          putText(B("PAIRS", pairsOf.value(object.name)));
          putTaken(object.symbol);
          close("REL");
          break;
        case TKind::TextArea:
          open("TEXTAR");
          putTaken(object.content);
          open("TEXTAREACONTROLS");
          putTaken(object.symbol);
          close("TEXTAREACONTROLS");
          close("TEXTAR");
          break;
      }
    }
    putText(QStringLiteral("</") % QLatin1StringView(tag) % u'>');
  };
  collection("DOMAINS", TKind::Domain);
  collection("ENTITIES", TKind::Entity);
  collection("RELATIONSHIPS", TKind::Relationship);
  collection("TEXTAREAS", TKind::TextArea);
  close("VERSION");
  return written;
}
