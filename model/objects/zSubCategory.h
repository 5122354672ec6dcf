#pragma once

#include "zNamedObject.h"

#include <memory>

// The supertype/subtype symbol between an entity and its subtypes. It is
// attached to the supertype entity through AOID, goes with it, and goes too
// once no subcategory connection has it as parent or none has it as child.
class TKORSubCategory : public TKORDatabaseObject {
public:
  explicit TKORSubCategory(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;
};

void RegisterSubCategoryClass();
