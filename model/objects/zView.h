#pragma once

#include "zNamedObject.h"

#include <memory>

// A view of the dictionary: a code object whose body is its whole statement,
// with the placeholders of the target's view template.
class TKORView : public TKORCodeObject {
public:
  explicit TKORView(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // "ObjectName": a valid view name unique in the dictionary, or EKORError.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
};

void RegisterViewClass();
