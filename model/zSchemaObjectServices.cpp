/*
 * Reaches the interfaces of the dictionary at the root of an object's owner chain, and counts the
 * columns that use a domain or a sequence. Both counts first ask the usage that RunningUsage finds
 * and otherwise search the dictionary, so callers need not know whether one is present.
 */
#include "zSchemaObjectServices.h"

#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zNamedObjectsList.h"

TKORSchemaObjectServices::~TKORSchemaObjectServices() = default;

TKORSchemaObjectServices* GetSchemaObjectServices(const TKORNamedObject* object) {
  return dynamic_cast<TKORSchemaObjectServices*>(GetRootDictionary(object));
}

TKORNamedObjectsList* GetDictionaryList(const TKORNamedObject* object) {
  return dynamic_cast<TKORNamedObjectsList*>(GetRootDictionary(object));
}

namespace {

// None when the root offers no schema services or holds no usage at the moment.
const TKORAttributeUsage* RunningUsage(const TKORNamedObject& object) {
  const TKORSchemaObjectServices* services = GetSchemaObjectServices(&object);
  return services ? services->CurrentAttributeUsage() : nullptr;
}

}  // namespace

int CountAttributesUsingDomain(const TKORNamedObject& object, int domainID) {
  if (const TKORAttributeUsage* usage = RunningUsage(object)) return usage->CountUsingDomain(domainID);
  const TKORNamedObjectsList* dictionary = GetDictionaryList(&object);
  // An object outside a dictionary has no columns to search, so the count is 0.
  if (!dictionary) return 0;
  QList<TKORAttribute*> attributes;
  GetAttributesUsingDomain(domainID, *dictionary, attributes);
  return static_cast<int>(attributes.size());
}

int CountAttributesUsingSequence(const TKORNamedObject& object, int sequenceID) {
  if (const TKORAttributeUsage* usage = RunningUsage(object)) return usage->CountUsingSequence(sequenceID);
  const TKORNamedObjectsList* dictionary = GetDictionaryList(&object);
  if (!dictionary) return 0;
  QList<TKORAttribute*> attributes;
  GetAttributesUsingSequence(sequenceID, *dictionary, attributes);
  return static_cast<int>(attributes.size());
}
