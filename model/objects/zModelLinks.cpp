/*
 * Gets the dictionary's services by casting the root of an object's owner chain, giving null when
 * either step fails.
 */
#include "zModelLinks.h"

TKORDictionaryServices::~TKORDictionaryServices() = default;

TKORDictionaryServices* TKOROwner::AsDictionaryServices() { return dynamic_cast<TKORDictionaryServices*>(this); }

TKORDictionaryServices* GetDictionaryServices(const TKORNamedObject* object) {
  TKOROwner* root = GetRootDictionary(object);
  return root ? root->AsDictionaryServices() : nullptr;
}
