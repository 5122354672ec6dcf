#include "zConvertDataTypes.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDomain.h"

#include <vector>

namespace {

// What the former target's list says of a type name: its concept number and
// whether it was an autonumber type. A name the list does not know gives -1,
// which makes FindMatchingType go by the name alone.
struct TSourceType {
  qint32 definitionID = -1;
  bool autoNumber = false;
};

TSourceType LookUpSource(const TSLDatatypes* sourceTypes, const QString& name) {
  if (!sourceTypes) return {};
  const int index = sourceTypes->IndexOfName(name);
  if (index < 0) return {};
  const TDefRec& record = sourceTypes->GetDefinition(index);
  // Throws for a group the program does not know.
  const quint8 group = TypeGroupFromName(record.TypeGroup);
  return {record.DefinitionID, group == static_cast<quint8>(TKORTypeGroup::Autonumber)};
}

}  // namespace

void TKORDataDictionary::ConvertDataTypes(const TSLDatatypes* sourceTypes) {
  const TSLDatatypes& types = *m_dataTypes;
  if (types.Count() == 0) return;

  QList<TKORDomain*> domains;
  GetDomains(domains);
  const QString autoNumberType = types.GetAutoNumberTypeName();

  // Everything the source list is asked is asked first: a list that cannot
  // answer throws before a single type has changed, so a change of target
  // never leaves the model half converted.
  std::vector<TSourceType> domainSources;
  domainSources.reserve(domains.size());
  for (const TKORDomain* domain : std::as_const(domains))
    domainSources.push_back(LookUpSource(sourceTypes, domain->DataType().ListName()));
  // Without a former target every column goes by its name alone.
  std::vector<TSourceType> attributeSources;
  if (sourceTypes)
    VisitAllAttributes([&](const TKORAttribute* attribute) {
      attributeSources.push_back(LookUpSource(sourceTypes, attribute->GetDataType().ListName()));
    });

  // A target without a matching type and without a default keeps the name.
  const auto find = [&](TKORNamedObject* object, const TKORDataType& dataType, qint32 definitionID,
                        TDefRec& record) {
    QString message;
    const bool found = types.FindMatchingType(definitionID, dataType.ListName(), record, message);
    if (!message.isEmpty()) DoMessage(nullptr, MessageKind::Warning, object, message);
    return found;
  };

  for (qsizetype i = 0; i < domains.size(); ++i) {
    TKORDataType& dataType = domains[i]->DataType();
    TDefRec record;
    if (find(domains[i], dataType, domainSources[i].definitionID, record)) dataType.SetTypeName(record.ListName);
    dataType.Changed();
  }

  // Converting types adds and removes no column.
  size_t next = 0;
  VisitAllAttributes([&](TKORAttribute* attribute) {
    TKORDataType& dataType = attribute->GetDataType();
    const TSourceType source = sourceTypes ? attributeSources[next++] : TSourceType();
    TDefRec record;
    bool found = false;
    if (dataType.AutoNumber() && !autoNumberType.isEmpty()) {
      // An autonumber column keeps the type it maps to where that type can be
      // an autonumber here (an INT with AUTO_INCREMENT stays an INT, with its
      // length and flags); only a type that cannot gives way to the target's
      // autonumber type, and a change of target tells the user so.
      QString message;
      found = types.FindMatchingType(source.definitionID, dataType.ListName(), record, message);
      if (!found || (!record.EnableAutoNumber &&
                     TypeGroupFromName(record.TypeGroup) != static_cast<quint8>(TKORTypeGroup::Autonumber))) {
        const QString former = dataType.ListName();
        dataType.SetTypeName(autoNumberType);
        found = find(attribute, dataType, -1, record);
        if (sourceTypes)
          DoMessage(nullptr, MessageKind::Warning, attribute,
                    QStringLiteral("Data type \"%1\" cannot be an autonumber on this target: the autonumber "
                                   "column takes the data type \"%2\".")
                        .arg(former, autoNumberType));
      } else if (!message.isEmpty()) {
        DoMessage(nullptr, MessageKind::Warning, attribute, message);
      }
    } else {
      found = find(attribute, dataType, source.definitionID, record);
    }
    if (found) dataType.SetTypeName(record.ListName);
    // An autonumber type of the former target that maps to a plain integer
    // type here becomes an autonumber column of that type.
    if (found && source.autoNumber && dataType.GetTypeGroup() != static_cast<quint8>(TKORTypeGroup::Autonumber) &&
        record.EnableAutoNumber)
      dataType.SetAutoNumber(true);
    dataType.Changed();
  });
}

void ConvertDataTypes(TKORDataDictionary& dictionary) { dictionary.ConvertDataTypes(); }
