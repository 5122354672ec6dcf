/*
 * Small lookups from a model object to its dictionary's services, plus the forwarding of name
 * templates.
 */
#include "zTableServices.h"

#include "zModelLinks.h"
#include "zNameTemplate.h"

TKORTableServices::~TKORTableServices() = default;

TKORTableServices* GetTableServices(const TKORNamedObject* object) {
  return dynamic_cast<TKORTableServices*>(GetRootDictionary(object));
}

QString ExpandObjectNameTemplate(const TKORNamedObject& object, const QString& nameTemplate) {
  return ExpandNameTemplate(object, nameTemplate);
}

bool IsReadingOldFileFormat(const TKORNamedObject* object) {
  const TKORDictionaryServices* services = GetDictionaryServices(object);
  // An object without dictionary services counts as not read from an old file.
  return services && services->OldFileFormat();
}
