/*
 * Moves the data types of domains and columns over to the target's type list, with MatchType doing
 * the work for both. The dictionary is changed in place, and a type without a match does not stop
 * the run.
 */
#include "zConvertDataTypes.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDomain.h"

namespace {

void MatchType(const TKORDataDictionary& dictionary, TKORNamedObject* object, TKORDataType& dataType) {
  const TSLDatatypes& types = dictionary.DataTypes();
  TDefRec record;
  QString message;
  // Without a match the type name stays, yet a message is still reported and Changed() still runs.
  if (types.FindMatchingType(-1, dataType.ListName(), record, message)) dataType.SetTypeName(record.ListName);
  if (!message.isEmpty()) dictionary.DoMessage(object, MessageKind::Warning, object, message);
  dataType.Changed();
}

}  // namespace

// The :: is needed: the plain name would find this member and hide the free function.
void TKORDataDictionary::ConvertDataTypes(const TSLDatatypes*) { ::ConvertDataTypes(*this); }

void ConvertDataTypes(TKORDataDictionary& dictionary) {
  const TSLDatatypes& types = dictionary.DataTypes();
  if (types.Count() == 0) return;

  QList<TKORDomain*> domains;
  dictionary.GetDomains(domains);
  for (TKORDomain* domain : std::as_const(domains)) MatchType(dictionary, domain, domain->DataType());

  const QString autoNumberType = types.GetAutoNumberTypeName();
  QList<TKORAttribute*> attributes;
  dictionary.GetAllAttributes(attributes);
  for (TKORAttribute* attribute : attributes) {
    TKORDataType& dataType = attribute->GetDataType();
    if (dataType.AutoNumber() && !autoNumberType.isEmpty()) dataType.SetTypeName(autoNumberType);
    MatchType(dictionary, attribute, dataType);
  }
}
