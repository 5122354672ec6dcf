#pragma once

#include "zConnection.h"

#include <memory>

// A line from or to a subcategory: joins the subcategory and an entity by
// their IDs, as every connection does.
class TKORSubCategoryConnection : public TKORConnection {
public:
  explicit TKORSubCategoryConnection(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;
};

void RegisterSubCategoryConnectionClass();
