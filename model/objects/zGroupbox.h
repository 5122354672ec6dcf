#pragma once

#include "zNamedObject.h"

#include <memory>

// A named frame drawn around symbols on the diagrams. It generates no SQL and
// has no fields beyond a database object's.
class TKORGroupbox : public TKORDatabaseObject {
public:
  explicit TKORGroupbox(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;
};

void RegisterGroupboxClass();
