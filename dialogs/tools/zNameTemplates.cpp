/*
 * Hands the template stored under a setting key to the relationships or constraints that the key
 * stands for. The objects of that kind are gathered first, then the scope and the old template
 * decide which of them change. The new template is read from the dictionary's settings, so it must
 * be stored there before the call.
 */
#include "zNameTemplates.h"

#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zRelationshipBase.h"
#include "zSettingsList.h"

#include <algorithm>

int ApplyNameTemplate(TKORDataDictionary& dictionary, const QString& key, int scope, const QString& oldTemplate) {
  QList<TKORNamedObject*> candidates;
  if (key == u"RELNAMETEMPLATE") {
    QList<TKORRelationshipBase*> relationships;
    dictionary.GetRelationships(relationships);
    for (TKORRelationshipBase* relationship : std::as_const(relationships)) candidates.append(relationship);
  } else {
    struct TKind {
      const char* key;
      ConstraintType type;
      ConstraintLevel level;
    };
    // Level Unknown accepts constraints of any level; only the two Check rows need the level, to
    // tell table checks from column checks.
    static const TKind kinds[] = {
        {"PKCONNAMETEMPLATE", ConstraintType::PrimaryKey, ConstraintLevel::Unknown},
        {"FKCONNAMETEMPLATE", ConstraintType::ForeignKey, ConstraintLevel::Unknown},
        {"NOTNULLCONNAMETEMPLATE", ConstraintType::NotNull, ConstraintLevel::Unknown},
        {"DEFAULTCONNAMETEMPLATE", ConstraintType::Default, ConstraintLevel::Unknown},
        {"TUCONNAMETEMPLATE", ConstraintType::Unique, ConstraintLevel::Unknown},
        {"TCCONNAMETEMPLATE", ConstraintType::Check, ConstraintLevel::TableConstraint},
        {"CCONNAMETEMPLATE", ConstraintType::Check, ConstraintLevel::ColumnConstraint},
    };
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&key](const TKind& k) { return key == QLatin1String(k.key); });
    // A key outside the table changes nothing and reports 0.
    if (kind == std::end(kinds)) return 0;
    QList<TKORConstraint*> constraints;
    dictionary.GetAllConstraints(constraints);
    for (TKORConstraint* constraint : std::as_const(constraints))
      if (constraint->Type() == kind->type &&
          (kind->level == ConstraintLevel::Unknown || constraint->Level() == kind->level))
        candidates.append(constraint);
  }
  const QString nameTemplate = dictionary.DDSETTINGS().GetValue(key);
  int count = 0;
  for (TKORNamedObject* object : std::as_const(candidates)) {
    // Scope 1 looks at the name only and ignores the old template. Otherwise, without an old
    // template, objects that already have the new one are passed over and not counted: of three
    // constraints with one up to date, the result is 2.
    const bool applies = scope == 1 ? object->GetName().isEmpty()
                         : oldTemplate.isEmpty() ? object->NameTemplate() != nameTemplate
                                                 : object->NameTemplate() == oldTemplate;
    if (!applies) continue;
    object->SetNameTemplate(nameTemplate);
    ++count;
  }
  return count;
}
