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
  // Within one target, a type that already carries the autonumber flag here
  // (an INT AUTO_INCREMENT read from a live database) stays as it is; only a
  // type that cannot be an autonumber gives way to the target's autonumber type.
  const auto keepsAutoNumber = [&types, sourceTypes](const TKORDataType& dataType) {
    if (sourceTypes) return false;
    const int index = types.IndexOfName(dataType.ListName());
    if (index < 0) return false;
    const TDefRec& record = types.GetDefinition(index);
    return record.EnableAutoNumber ||
           TypeGroupFromName(record.TypeGroup) == static_cast<quint8>(TKORTypeGroup::Autonumber);
  };
  const auto replacesAutoNumber = [&](const TKORDataType& dataType) {
    return dataType.AutoNumber() && !autoNumberType.isEmpty() && !keepsAutoNumber(dataType);
  };
  const auto nameAfterAutoNumber = [&](const TKORDataType& dataType) {
    return replacesAutoNumber(dataType) ? autoNumberType : dataType.ListName();
  };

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
      attributeSources.push_back(LookUpSource(sourceTypes, nameAfterAutoNumber(attribute->GetDataType())));
    });

  // A target without a matching type and without a default keeps the name.
  const auto match = [&](TKORNamedObject* object, TKORDataType& dataType, qint32 definitionID, TDefRec& record) {
    QString message;
    const bool found = types.FindMatchingType(definitionID, dataType.ListName(), record, message);
    if (!message.isEmpty()) DoMessage(nullptr, MessageKind::Warning, object, message);
    if (found) dataType.SetTypeName(record.ListName);
    return found;
  };

  for (qsizetype i = 0; i < domains.size(); ++i) {
    TKORDataType& dataType = domains[i]->DataType();
    TDefRec record;
    match(domains[i], dataType, domainSources[i].definitionID, record);
    dataType.Changed();
  }

  // Converting types adds and removes no column.
  size_t next = 0;
  VisitAllAttributes([&](TKORAttribute* attribute) {
    TKORDataType& dataType = attribute->GetDataType();
    if (replacesAutoNumber(dataType)) dataType.SetTypeName(autoNumberType);
    const TSourceType source = sourceTypes ? attributeSources[next++] : TSourceType();
    TDefRec record;
    // An autonumber type of the former target that maps to a plain integer
    // type here becomes an autonumber column of that type.
    if (match(attribute, dataType, source.definitionID, record) && source.autoNumber &&
        dataType.GetTypeGroup() != static_cast<quint8>(TKORTypeGroup::Autonumber) && record.EnableAutoNumber)
      dataType.SetAutoNumber(true);
    dataType.Changed();
  });
}

void ConvertDataTypes(TKORDataDictionary& dictionary) { dictionary.ConvertDataTypes(); }
