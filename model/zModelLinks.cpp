/*
 * Finds the dictionary services by casting across from the root dictionary.
 */
#include "zModelLinks.h"

TKORDictionaryServices::~TKORDictionaryServices() = default;

TKORDictionaryServices* GetDictionaryServices(const TKORNamedObject* object) {
  return dynamic_cast<TKORDictionaryServices*>(GetRootDictionary(object));
}
