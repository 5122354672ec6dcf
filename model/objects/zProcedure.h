#pragma once

#include "zNamedObject.h"

#include <memory>

// A stored procedure of the dictionary: a code object whose body is its whole
// statement. Procedures may share a name (targets overload them).
class TKORProcedure : public TKORCodeObject {
public:
  explicit TKORProcedure(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  // "ObjectName": a valid procedure name, or EKORError; uniqueness is not asked.
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
};

void RegisterProcedureClass();
