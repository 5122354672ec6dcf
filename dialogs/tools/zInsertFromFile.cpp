#include "zInsertFromFile.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zProject.h"
#include "zChildElements.h"
#include "zElementCheck.h"
#include "zFileFormat.h"
#include "zProjectFileBytes.h"
#include "zRelationshipBase.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TFormInsertFromFile", text); }

const QString kEntityTag = QStringLiteral("ENT");
const QString kRelationshipTag = QStringLiteral("REL");
const QString kDomainTag = QStringLiteral("DOMAIN");
const QString kSequenceTag = QStringLiteral("SEQUENCE");

// The value of a child element: what lies between its tags.
QStringView Inner(QStringView text, const TKORElementSpan& span) {
  const qsizetype tag = span.name.size() + 2;
  return text.sliced(span.start + tag, span.length - 2 * tag - 1);
}

// The offset of a child element's value in its parent text.
qsizetype InnerStart(const TKORElementSpan& span) { return span.start + span.name.size() + 2; }

// The direct children of an element's value by name; the first of a name wins.
QHash<QString, QStringView> ChildValues(QStringView value) {
  QHash<QString, QStringView> fields;
  for (const TKORElementSpan& span : DirectChildElements(value))
    if (!fields.contains(span.name)) fields.insert(span.name, Inner(value, span));
  return fields;
}

// A number field; 0 (no object has it) when it is missing or no number.
int IDValue(QStringView value) {
  bool ok = false;
  const int id = XmlCleanedValue(value).trimmed().toInt(&ok);
  return ok ? id : 0;
}

struct TSourceObject {
  QString tag;
  int id = 0;
  QString name;
  QStringView element;  // the whole element, tags included
  int parentID = 0;
  int childID = 0;
};

// The current version of a project file, with its objects and the first
// symbol of each object found in it. The views point into `text`.
struct TSource {
  QString text;
  std::vector<TSourceObject> objects;
  QHash<int, QStringView> entitySymbols;
  QHash<int, QStringView> relationshipSymbols;
};

// The symbols of one tag, each object's first: element texts by object ID.
void CollectSymbols(const TSource& source, const QString& tag, QHash<int, QStringView>& symbols) {
  const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
  const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
  const QStringView text = source.text;
  qsizetype position = 0;
  while (true) {
    const qsizetype start = text.indexOf(open, position);
    if (start < 0) break;
    // The text is whole (checked) and symbols do not nest.
    const qsizetype end = text.indexOf(close, start);
    if (end < 0) break;
    const QStringView element = text.sliced(start, end + close.size() - start);
    const int id = IDValue(ChildValues(element.sliced(open.size(), end - start - open.size())).value(QStringLiteral("ID")));
    if (id != 0 && !symbols.contains(id)) symbols.insert(id, element);
    position = end + close.size();
  }
}

// Reads and checks the file. Throws EKORFileError for a file that cannot be
// read and EKORFormatError for one that is damaged or holds no model.
void ReadSource(const QString& fileName, TSource& source) {
  source.text = ReadFirstVersion(fileName);
  const QString what = Tr("The project file \"%1\"").arg(fileName);
  const QString noModel = Tr("The file \"%1\" holds no project model.").arg(fileName);
  if (source.text.isEmpty()) {
    // A project file whose current version never ends has been cut off.
    if (TKORProjectFileBytes(fileName).Bytes().contains(QByteArrayView("<VERSION>")))
      throw EKORFormatError(Tr("%1 is damaged: its current version is not closed.").arg(what));
    throw EKORFormatError(noModel);
  }
  CheckElementText(source.text, what);
  const QStringView text = source.text;
  const QList<TKORElementSpan> parts = DirectChildElements(text);
  const auto dictionary = std::find_if(parts.begin(), parts.end(),
                                       [](const TKORElementSpan& span) { return span.name == u"DATADICT"; });
  if (dictionary == parts.end()) throw EKORFormatError(noModel);
  const QStringView model = Inner(text, *dictionary);
  for (const TKORElementSpan& block : DirectChildElements(model)) {
    const QStringView blockValue = Inner(model, block);
    for (const TKORElementSpan& span : DirectChildElements(blockValue)) {
      if (span.name != kEntityTag && span.name != kRelationshipTag && span.name != kDomainTag &&
          span.name != kSequenceTag)
        continue;
      const QHash<QString, QStringView> fields = ChildValues(Inner(blockValue, span));
      TSourceObject object;
      object.tag = span.name;
      object.id = IDValue(fields.value(QStringLiteral("ID")));
      object.name = XmlUnescape(XmlCleanedValue(fields.value(QStringLiteral("NAME"))).toString()).trimmed();
      object.element = blockValue.sliced(span.start, span.length);
      object.parentID = IDValue(fields.value(QStringLiteral("PARENTOBJECTID")));
      object.childID = IDValue(fields.value(QStringLiteral("CHILDOBJECTID")));
      source.objects.push_back(std::move(object));
    }
  }
  CollectSymbols(source, QStringLiteral("ENTC"), source.entitySymbols);
  CollectSymbols(source, QStringLiteral("RELC"), source.relationshipSymbols);
}

// For each object of the file of the tag: the ID of the project's object of
// that kind and name, or -1 when the project has none.
QHash<int, int> IDsByName(const TSource& source, const QString& tag, TKORObjectType type,
                          const TKORDataDictionary& dictionary) {
  QHash<int, int> ids;
  for (const TSourceObject& object : source.objects) {
    if (object.tag != tag || object.id == 0 || ids.contains(object.id)) continue;
    const TKORDatabaseObject* own = dictionary.FindByTypeAndName(type, object.name);
    ids.insert(object.id, own ? own->ID() : -1);
  }
  return ids;
}

// The entity's element with the domain and sequence links of its attributes
// re-pointed: an attribute reads its type from the linked domain instead of
// its own, so a link left as the file had it would give it the type of
// whichever object of the project has that ID.
QString RepointedEntity(QStringView element, const QHash<int, int>& domainIDs, const QHash<int, int>& sequenceIDs) {
  QString out;
  out.reserve(element.size());
  qsizetype copied = 0;
  const qsizetype valueStart = kEntityTag.size() + 2;
  const QStringView value = element.sliced(valueStart, element.size() - 2 * valueStart - 1);
  for (const TKORElementSpan& block : DirectChildElements(value)) {
    if (block.name != u"ATTRIBUTES") continue;
    const QStringView attributes = Inner(value, block);
    const qsizetype attributesStart = valueStart + InnerStart(block);
    for (const TKORElementSpan& attribute : DirectChildElements(attributes)) {
      if (attribute.name != u"ATTR") continue;
      const QStringView fields = Inner(attributes, attribute);
      const qsizetype fieldsStart = attributesStart + InnerStart(attribute);
      for (const TKORElementSpan& field : DirectChildElements(fields)) {
        const QHash<int, int>* ids = field.name == u"DOMAINID" ? &domainIDs
                                     : field.name == u"SEQID"  ? &sequenceIDs
                                                               : nullptr;
        if (!ids) continue;
        const qsizetype start = fieldsStart + InnerStart(field);
        out += element.sliced(copied, start - copied);
        out += QString::number(ids->value(IDValue(Inner(fields, field)), -1));
        copied = start + Inner(fields, field).size();
      }
    }
  }
  out += element.sliced(copied);
  return out;
}

// What the paste cannot know: links of the copies to objects by the file's
// IDs. Those naming another copy follow it, the others are dropped.
void UnlinkFromFileIDs(TKORDataDictionary& dictionary, const QList<TKORNamedObject*>& created) {
  const QSet<const TKORNamedObject*> copies(created.begin(), created.end());
  const auto copyOf = [&dictionary, &copies](int fileID) -> TKORNamedObject* {
    TKORNamedObject* object = fileID > 0 ? dictionary.FindByOldID(fileID) : nullptr;
    return copies.contains(object) ? object : nullptr;
  };
  for (TKORNamedObject* object : created) {
    if (object->AOID() >= 0) {
      const TKORNamedObject* attached = copyOf(object->AOID());
      object->SetAOID(attached ? attached->ID() : -1);
    }
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity) continue;
    // Packages belong to the program's folders, not to the file.
    for (TKORNamedObject* child : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(child);
      attribute->SetPackageName(QString());
      attribute->SetPackageItem(-1);
    }
    for (TKORNamedObject* child : entity->Indexes()) {
      auto* index = static_cast<TKORIndex*>(child);
      if (index->RelationshipID() == 0 && index->AutoIndexKind() == KORAutoIndexKind::None) continue;
      const TKORNamedObject* relationship = copyOf(index->RelationshipID());
      if (dynamic_cast<const TKORRelationshipBase*>(relationship)) {
        index->SetRelationshipID(relationship->ID());
      } else {
        index->SetRelationshipID(0);
        index->SetAutoIndexKind(KORAutoIndexKind::None);
      }
    }
  }
}

}  // namespace

void ListObjectNamesInFile(const QString& fileName, QStringList* entityNames, QStringList* domainNames) {
  TSource source;
  ReadSource(fileName, source);
  for (const TSourceObject& object : source.objects) {
    if (object.name.isEmpty()) continue;
    if (entityNames && object.tag == kEntityTag) entityNames->append(object.name);
    if (domainNames && object.tag == kDomainTag) domainNames->append(object.name);
  }
}

int InsertObjectsFromFile(TKORProject& project, const QString& fileName, const QStringList* entityNames,
                          const QStringList* domainNames, bool preserveRelationships) {
  TSource source;
  ReadSource(fileName, source);
  TKORDataDictionary& dictionary = project.DataDictionary();

  QString objects;
  QString symbols;
  if (entityNames && !entityNames->isEmpty()) {
    const QSet<QString> names(entityNames->begin(), entityNames->end());
    const QHash<int, int> domainIDs = IDsByName(source, kDomainTag, KORObjectType::Domain, dictionary);
    const QHash<int, int> sequenceIDs = IDsByName(source, kSequenceTag, KORObjectType::Sequence, dictionary);
    QSet<int> inserted;
    for (const TSourceObject& object : source.objects) {
      if (object.tag != kEntityTag || !names.contains(object.name) || inserted.contains(object.id)) continue;
      // Only an entity the file shows somewhere has a place to go.
      const QStringView symbol = source.entitySymbols.value(object.id);
      if (symbol.isNull()) continue;
      objects += RepointedEntity(object.element, domainIDs, sequenceIDs);
      symbols += symbol;
      inserted.insert(object.id);
    }
    if (preserveRelationships) {
      for (const TSourceObject& object : source.objects) {
        if (object.tag != kRelationshipTag || !inserted.contains(object.parentID) ||
            !inserted.contains(object.childID))
          continue;
        const QStringView connector = source.relationshipSymbols.value(object.id);
        if (connector.isNull()) continue;
        objects += object.element;
        symbols += connector;
      }
    }
  }
  if (domainNames && !domainNames->isEmpty()) {
    const QSet<QString> names(domainNames->begin(), domainNames->end());
    for (const TSourceObject& object : source.objects)
      if (object.tag == kDomainTag && names.contains(object.name)) objects += object.element;
  }
  if (objects.isEmpty()) return 0;

  TKORDiagram* diagram = project.GetActiveDiagramControl();
  if (!diagram) diagram = project.Diagrams().GetMainDiagram();
  // Without a diagram of the project the symbols would go by the file's
  // diagram IDs.
  if (!diagram && !symbols.isEmpty()) throw EKORError(Tr("The project has no diagram to place the entities on."));
  QList<TKORNamedObject*> created;
  // One paste: relationships meet the copies of their ends, and a text that
  // cannot be read adds nothing at all.
  project.PasteObjects(objects + symbols, diagram, true, &created);
  UnlinkFromFileIDs(dictionary, created);
  return static_cast<int>(created.size());
}
