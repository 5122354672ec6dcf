/*
 * Registers the subcategory connection class for its object type, at static initialisation and
 * again on each call of the register function; beyond that type tag, the behaviour is that of
 * TKORConnection.
 */
#include "zSubCategoryConnection.h"

namespace {

[[maybe_unused]] const bool registered =
    RegisterObjectClassOf<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection);

}  // namespace

void RegisterSubCategoryConnectionClass() {
  RegisterObjectClassOf<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection);
}

TKORSubCategoryConnection::TKORSubCategoryConnection(TKOROwner* owner) : TKORConnection(owner) {
  SetObjectType(KORObjectType::SubCategoryConnection);
}

std::unique_ptr<TKORNamedObject> TKORSubCategoryConnection::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORSubCategoryConnection>(owner);
}
