/*
 * Finds the root of an object's owner chain, casts it to the service interface or to the top-level
 * object list, and counts the columns that refer to a domain or sequence. Either cast may give
 * null, and the callers here test for it. A count comes from the usage of a running check if there
 * is one; otherwise the columns of the dictionary are walked.
 */
#include "zSchemaObjectServices.h"

#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zNamedObjectsList.h"

#include <functional>

TKORSchemaObjectServices::~TKORSchemaObjectServices() = default;

TKORSchemaObjectServices* GetSchemaObjectServices(const TKORNamedObject* object) {
  return dynamic_cast<TKORSchemaObjectServices*>(GetRootDictionary(object));
}

TKORNamedObjectsList* GetDictionaryList(const TKORNamedObject* object) {
  return dynamic_cast<TKORNamedObjectsList*>(GetRootDictionary(object));
}

namespace {

const TKORAttributeUsage* RunningUsage(const TKORNamedObject& object) {
  const TKORSchemaObjectServices* services = GetSchemaObjectServices(&object);
  return services ? services->CurrentAttributeUsage() : nullptr;
}

// The columns of the object's dictionary that the test takes.
int CountAttributes(const TKORNamedObject& object, const std::function<bool(const TKORAttribute&)>& test) {
  const TKORNamedObjectsList* dictionary = GetDictionaryList(&object);
  int count = 0;
  // A detached object has no columns to ask, so its count stays 0.
  if (dictionary)
    ForEachAttribute(*dictionary, [&](const TKORAttribute* attribute) {
      if (test(*attribute)) ++count;
    });
  return count;
}

}  // namespace

int CountAttributesUsingDomain(const TKORNamedObject& object, int domainID) {
  // When a usage exists its answer is final, even 0; the columns are not walked as well.
  if (const TKORAttributeUsage* usage = RunningUsage(object)) return usage->CountUsingDomain(domainID);
  return CountAttributes(object,
                         [domainID](const TKORAttribute& attribute) { return attribute.GetDomainID() == domainID; });
}

int CountAttributesUsingSequence(const TKORNamedObject& object, int sequenceID) {
  if (const TKORAttributeUsage* usage = RunningUsage(object)) return usage->CountUsingSequence(sequenceID);
  return CountAttributes(
      object, [sequenceID](const TKORAttribute& attribute) { return attribute.GetSequenceID() == sequenceID; });
}
