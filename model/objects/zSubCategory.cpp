/*
 * Registers the subcategory class for its object type, at static initialisation and again on each
 * call of RegisterSubCategoryClass, and gives new instances that type and their deletion flags.
 */
#include "zSubCategory.h"

namespace {

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORSubCategory>(KORObjectType::SubCategory);

}  // namespace

void RegisterSubCategoryClass() { RegisterObjectClassOf<TKORSubCategory>(KORObjectType::SubCategory); }

TKORSubCategory::TKORSubCategory(TKOROwner* owner) : TKORDatabaseObject(owner) {
  SetObjectType(KORObjectType::SubCategory);
  SetDeleteWhenNotParent(true);
  SetDeleteWhenNotChild(true);
}

std::unique_ptr<TKORNamedObject> TKORSubCategory::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORSubCategory>(owner);
}
