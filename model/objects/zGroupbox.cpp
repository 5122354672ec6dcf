/*
 * Registers the group box class under its object type and builds instances that carry that type
 * and start out not shown on the main diagram.
 */
#include "zGroupbox.h"

namespace {

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORGroupbox>(KORObjectType::Groupbox);

}  // namespace

void RegisterGroupboxClass() { RegisterObjectClassOf<TKORGroupbox>(KORObjectType::Groupbox); }

TKORGroupbox::TKORGroupbox(TKOROwner* owner) : TKORDatabaseObject(owner) {
  SetObjectType(KORObjectType::Groupbox);
  SetShowOnMainDiagram(false);
}

std::unique_ptr<TKORNamedObject> TKORGroupbox::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORGroupbox>(owner);
}
