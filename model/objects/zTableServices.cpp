/*
 * Finds dictionary services from an object below the root; a root of another type gives null, not
 * an error.
 */
#include "zTableServices.h"

#include "zModelLinks.h"

TKORTableServices::~TKORTableServices() = default;

TKORTableServices* GetTableServices(const TKORNamedObject* object) {
  return dynamic_cast<TKORTableServices*>(GetRootDictionary(object));
}

bool IsReadingOldFileFormat(const TKORNamedObject* object) {
  const TKORDictionaryServices* services = GetDictionaryServices(object);
  return services && services->OldFileFormat();
}
