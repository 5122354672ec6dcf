#pragma once

// Casts among the classes of model objects that look at the object's own
// class first. A dynamic_cast searches the tree of the object's class and
// compares class names as text on its way: hundreds of instructions, taken
// for every object of a loop over a model, where nearly all of them are of a
// few classes known at a glance. Each answers exactly as dynamic_cast does.

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zNamedObject.h"
#include "zRelationship.h"
#include "zTrigger.h"
#include "zView.h"

#include <type_traits>
#include <typeinfo>

namespace ObjectCastDetail {

// Whether the class whose record is `own` is one of `Known`; if so, `isTarget`
// tells whether it is a T.
template <class T, class... Known>
bool LookUp(const std::type_info* own, bool& isTarget) {
  return ((own == &typeid(Known) ? (isTarget = std::is_base_of_v<T, Known>, true) : false) || ...);
}

}  // namespace ObjectCastDetail

// dynamic_cast<T*>(object). Objects of the classes most of a model is made of
// are answered by their own class, both ways; others are cast the long way. A
// class has one record in the program: an object made by another copy of the
// code (a target library) has a record of its own and is cast the long way too.
template <class T, class From>
auto ModelCast(From* object) -> std::conditional_t<std::is_const_v<From>, const T*, T*> {
  using Result = std::conditional_t<std::is_const_v<From>, const T*, T*>;
  if (!object) return nullptr;
  bool isTarget = false;
  if (ObjectCastDetail::LookUp<T, TKOREntity, TKORAttribute, TKORConstraint, TKORIndex, TKORRelationship,
                               TKORDomain, TKORTrigger, TKORView>(&typeid(*object), isTarget))
    return isTarget ? static_cast<Result>(object) : nullptr;
  return dynamic_cast<Result>(object);
}

// `source` as the class of `self`, or nullptr where it is none: the source of
// an assignment is mostly of the very class of the object it is assigned to.
template <class T>
const T* SourceOfClass(const TKORNamedObject& source, const T& self) {
  if (&typeid(source) == &typeid(self)) return static_cast<const T*>(&source);
  return dynamic_cast<const T*>(&source);
}

// The object as a database object; nullptr for none or another object.
template <class From>
auto AsDatabaseObject(From* object) {
  return ModelCast<TKORDatabaseObject>(object);
}

// The object's kind; None for none or an object other than a database object.
inline TKORObjectType ObjectTypeOf(const TKORNamedObject* object) {
  const TKORDatabaseObject* databaseObject = AsDatabaseObject(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}
