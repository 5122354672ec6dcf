#include "zDataDictionary.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zRelationshipBase.h"
#include "zSequence.h"

#include <optional>

namespace {

TKORObjectType TypeOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

// The text two counterparts are compared by; none for the kinds that are not
// compared.
std::optional<QString> ComparedText(TKORNamedObject* object) {
  switch (TypeOf(object)) {
    case KORObjectType::Entity: {
      // Where comments are statements of their own the create script lacks
      // the descriptions; a changed one must still reach the database.
      auto* entity = static_cast<TKOREntity*>(object);
      QString text = entity->GetCreateScript() % u'\n' % entity->Description();
      for (TKORNamedObject* column : entity->Attributes())
        text += u'\n' % static_cast<TKORAttribute*>(column)->Description();
      return text;
    }
    case KORObjectType::Domain:
      return static_cast<TKORDomain*>(object)->GetCreateScript();
    case KORObjectType::Sequence:
      return static_cast<TKORSequence*>(object)->GetCreateScript();
    case KORObjectType::View:
    case KORObjectType::Procedure:
      // A body written with the name placeholder stays the same when the
      // object is renamed, yet the database still holds the old name.
      return object->GetName() % u'\n' % static_cast<TKORCodeObject*>(object)->GetCode();
    case KORObjectType::Relationship:
      // The foreign key as the target adds it: name, columns at both ends and
      // the referential actions. Without it the differences would never show
      // a changed key.
      if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object))
        return relationship->GetName() % u'\n' % relationship->FKConstraint().GetAddScript();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The description marks of every object, put back once the comparison has
// filled the statements: a comparison is no generation run, and a run that
// follows it must still emit every comment.
class TDescriptionMarks {
public:
  TDescriptionMarks() = default;
  ~TDescriptionMarks() {
    for (const auto& [object, mark] : std::as_const(m_marks)) object->SetDescriptionMark(mark);
  }
  TDescriptionMarks(const TDescriptionMarks&) = delete;
  TDescriptionMarks& operator=(const TDescriptionMarks&) = delete;

  void Keep(TKORDatabaseObject& object) { m_marks.append({&object, object.DescriptionMark()}); }

private:
  QList<QPair<TKORDatabaseObject*, quint8>> m_marks;
};

}  // namespace

void TKORDataDictionary::MarkDifferences(TKORDataDictionary& other) {
  // One walk over each model clears the marks of earlier runs and keeps the
  // description marks; listing the constraints of every table binds each
  // foreign key to its current columns before the relationships are compared
  // by it.
  TDescriptionMarks descriptionMarks;
  for (const TKORDataDictionary* dictionary : {&other, static_cast<TKORDataDictionary*>(this)})
    dictionary->ForEachObject([&descriptionMarks](TKORNamedObject* object) {
      if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object)) {
        ClearCompareMarksOf(*databaseObject);
        descriptionMarks.Keep(*databaseObject);
      }
    });

  for (TKORNamedObject* object : other) {
    auto* theirs = dynamic_cast<TKORDatabaseObject*>(object);
    if (!theirs) continue;
    auto* ours = dynamic_cast<TKORDatabaseObject*>(FindCorresponding(object));
    if (!ours) {
      theirs->SetRemovedMark(true);
      continue;
    }
    const std::optional<QString> theirText = ComparedText(theirs);
    if (!theirText) continue;
    if (ComparedText(ours) != theirText) {
      theirs->SetChangedMark(true);
      ours->SetChangedMark(true);
    }
  }
  for (TKORNamedObject* object : *this) {
    auto* ours = dynamic_cast<TKORDatabaseObject*>(object);
    if (ours && !ours->ChangedMark() && !other.FindCorresponding(object)) ours->SetAddedMark(true);
  }
}
