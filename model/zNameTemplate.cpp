#include "zNameTemplate.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zModelGraph.h"
#include "zRelationshipBase.h"
#include "zStrings.h"
#include "zTrigger.h"

#include <QVarLengthArray>

#include <optional>

namespace {

// The objects whose own name templates are being expanded on this thread,
// innermost last. A name asked for while it is being built from its template
// would ask for itself again; it is left out instead. Other templates of the
// object (a foreign key column's) may use its name.
thread_local QList<const TKORNamedObject*> t_naming;

class TExpansionGuard {
public:
  TExpansionGuard(const TKORNamedObject* object, bool ownName) : m_active(ownName) {
    if (m_active) t_naming.append(object);
  }
  ~TExpansionGuard() {
    if (m_active) t_naming.removeLast();
  }
  TExpansionGuard(const TExpansionGuard&) = delete;
  TExpansionGuard& operator=(const TExpansionGuard&) = delete;

private:
  bool m_active;
};

// The name without the target's brackets: a bracketed name put into a template
// would be bracketed twice when the result is quoted. None for a name being
// built from its template.
std::optional<QString> NameOf(const TKORNamedObject* object) {
  if (!object || (object->UseTemplate() && t_naming.contains(object))) return std::nullopt;
  if (const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object))
    return databaseObject->GetUnbracketedName();
  return object->GetName();
}

QString AbbreviationOf(const TKORTable* table) {
  const auto* entity = dynamic_cast<const TKOREntity*>(table);
  return entity ? entity->Abbreviation() : QString();
}

// 1-based position in the list; 0 outside it.
int PositionIn(const TKORNamedObjectsList& list, const TKORNamedObject* object) { return list.IndexOf(object) + 1; }

// The placeholder values of one expansion, collected in the order they are
// filled; whether the template holds a placeholder is asked of the template as
// written, never of a value. A placeholder the template does not hold would
// change nothing, so its value (a name that may come from a template of its
// own) is never worked out.
class TValues {
public:
  explicit TValues(const QString& nameTemplate) : m_folded(UpperText(nameTemplate)) {}

  bool Holds(QStringView placeholder) const {
    QVarLengthArray<char16_t, 32> folded(placeholder.size());
    for (qsizetype i = 0; i < placeholder.size(); ++i) folded[i] = UpperChar(placeholder[i]).unicode();
    return m_folded.contains(QStringView(folded.constData(), folded.size()));
  }
  void Add(const QString& placeholder, const std::optional<QString>& value) {
    if (value) m_values.append({placeholder, *value});
  }
  // compute() gives the value, or none to leave the placeholder as it is.
  template <class Compute>
  void AddHeld(const QString& placeholder, const Compute& compute) {
    if (Holds(placeholder)) Add(placeholder, compute());
  }
  // The long form when the template holds it, else the short one.
  template <class Compute>
  void AddEither(const QString& longForm, const QString& shortForm, const Compute& compute) {
    AddHeld(Holds(longForm) ? longForm : shortForm, compute);
  }
  const QList<QPair<QString, QString>>& Values() const { return m_values; }

private:
  QString m_folded;
  QList<QPair<QString, QString>> m_values;
};

void AddTableValues(const TKORTable* table, TValues& values) {
  if (!table) return;
  const auto name = [table] { return NameOf(table); };
  values.AddHeld(QStringLiteral("%tablename%"), name);
  values.AddHeld(QStringLiteral("%table%"), name);
  const auto abbreviation = [table] { return std::optional<QString>(AbbreviationOf(table)); };
  values.AddHeld(QStringLiteral("%tableabbreviation%"), abbreviation);
  values.AddHeld(QStringLiteral("%tableabb%"), abbreviation);
}

void AddRelationshipValues(const TKORRelationshipBase& relationship, TValues& values) {
  values.AddEither(QStringLiteral("%relname%"), QStringLiteral("%relationshipname%"),
                   [&relationship] { return NameOf(&relationship); });
  if (const TKORTable* parent = relationship.GetParentEntity()) {
    values.AddEither(QStringLiteral("%parenttablename%"), QStringLiteral("%parent%"), [parent] { return NameOf(parent); });
    values.AddEither(QStringLiteral("%parenttableabbreviation%"), QStringLiteral("%parentabb%"),
                     [parent] { return std::optional<QString>(AbbreviationOf(parent)); });
  }
  if (const TKORTable* child = relationship.GetChildEntity()) {
    values.AddEither(QStringLiteral("%childtablename%"), QStringLiteral("%child%"), [child] { return NameOf(child); });
    values.AddEither(QStringLiteral("%childtableabbreviation%"), QStringLiteral("%childabb%"),
                     [child] { return std::optional<QString>(AbbreviationOf(child)); });
  }
  // Numbered among the relationships into the same child, in dictionary order.
  values.AddHeld(QStringLiteral("%counter%"), [&relationship] {
    int position = 0;
    if (const auto* dictionary = dynamic_cast<const TKORNamedObjectsList*>(GetRootDictionary(&relationship))) {
      QList<TKORRelationshipBase*> siblings;
      GetRelationshipsByChild(relationship.ChildObjectID(), *dictionary, siblings);
      position = static_cast<int>(siblings.indexOf(&relationship)) + 1;
    }
    return std::optional<QString>(QString::number(position));
  });
}

void AddAttributeValues(const TKORAttribute& attribute, TValues& values) {
  const auto name = [&attribute] { return NameOf(&attribute); };
  values.AddHeld(QStringLiteral("%columnname%"), name);
  values.AddHeld(QStringLiteral("%column%"), name);
  const TKORTable* table = attribute.GetEntity();
  AddTableValues(table, values);
  if (table)
    values.AddHeld(QStringLiteral("%counter%"), [table, &attribute] {
      return std::optional<QString>(QString::number(PositionIn(table->Attributes(), &attribute)));
    });
}

void AddConstraintValues(const TKORConstraint& constraint, TValues& values) {
  TKOROwner* owner = constraint.Owner();
  if (const auto* relationship = dynamic_cast<const TKORRelationshipBase*>(owner)) {
    AddRelationshipValues(*relationship, values);
  } else if (const auto* attribute = dynamic_cast<const TKORAttribute*>(owner)) {
    if (constraint.Level() == ConstraintLevel::ColumnConstraint && constraint.GetAttributeIDs().size() == 1)
      AddAttributeValues(*attribute, values);
  } else if (const auto* table = dynamic_cast<const TKORTable*>(owner)) {
    values.AddHeld(QStringLiteral("%counter%"), [table, &constraint] {
      return std::optional<QString>(QString::number(PositionIn(table->TableConstraints(), &constraint)));
    });
    AddTableValues(table, values);
    const TKORAttributeIDs& ids = constraint.GetAttributeIDs();
    if (constraint.Type() == ConstraintType::Unique && ids.size() == 1) {
      // A column deleted meanwhile leaves the placeholders as they are.
      if (const TKORAttribute* column = ids.GetAttribute(0)) {
        const auto name = [column] { return NameOf(column); };
        values.AddHeld(QStringLiteral("%column%"), name);
        values.AddHeld(QStringLiteral("%columnname%"), name);
      }
    }
  }
}

void AddObjectValues(const TKORNamedObject& object, TValues& values) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(&object);
  const TKORObjectType type = databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
  if (const auto* table = dynamic_cast<const TKORTable*>(&object)) {
    AddTableValues(table, values);
  } else if (const auto* relationship = dynamic_cast<const TKORRelationshipBase*>(&object)) {
    AddRelationshipValues(*relationship, values);
  } else if (const auto* trigger = dynamic_cast<const TKORTrigger*>(&object)) {
    AddTableValues(trigger->Entity(), values);
    const auto name = [trigger] { return NameOf(trigger); };
    values.AddHeld(QStringLiteral("%triggername%"), name);
    values.AddHeld(QStringLiteral("%trigger%"), name);
  } else if (type == KORObjectType::View) {
    const auto name = [&object] { return NameOf(&object); };
    values.AddHeld(QStringLiteral("%viewname%"), name);
    values.AddHeld(QStringLiteral("%view%"), name);
  } else if (const auto* attribute = dynamic_cast<const TKORAttribute*>(&object)) {
    AddAttributeValues(*attribute, values);
  } else if (const auto* index = dynamic_cast<const TKORIndex*>(&object)) {
    const TKOREntity* entity = index->Entity();
    AddTableValues(entity, values);
    if (entity)
      values.AddHeld(QStringLiteral("%counter%"), [entity, index] {
        return std::optional<QString>(QString::number(PositionIn(entity->Indexes(), index)));
      });
  } else if (type == KORObjectType::Sequence) {
    values.AddHeld(QStringLiteral("%seqname%"), [&object] { return NameOf(&object); });
  } else if (const auto* constraint = dynamic_cast<const TKORConstraint*>(&object)) {
    AddConstraintValues(*constraint, values);
  }
}

}  // namespace

TKORNameTemplate::TKORNameTemplate(const TKORNamedObject* target, const QString& nameTemplate)
    : m_target(target), m_template(nameTemplate) {}

void TKORNameTemplate::AddValue(const QString& placeholder, const QString& value) {
  m_extraValues.append({placeholder, value});
}

QString TKORNameTemplate::Expand() const {
  if (m_template.isEmpty() || !m_template.contains(u'%')) return m_template;
  TValues values(m_template);
  if (m_target) {
    const TExpansionGuard guard(m_target, m_template == m_target->NameTemplate());
    AddObjectValues(*m_target, values);
  }
  for (const auto& [placeholder, value] : m_extraValues) values.Add(placeholder, value);
  return ReplaceTemplateValues(m_template, values.Values(), TTemplateSections::None);
}

QString ExpandNameTemplate(const TKORNamedObject& object, const QString& nameTemplate) {
  return TKORNameTemplate(&object, nameTemplate).Expand();
}

QString ExpandForeignKeyNameTemplate(const TKORNamedObject& relationship, const QString& nameTemplate,
                                     const TKORNamedObject& parentKeyAttribute) {
  TKORNameTemplate expansion(&relationship, nameTemplate);
  const QString columnName = NameOf(&parentKeyAttribute).value_or(parentKeyAttribute.GetName());
  expansion.AddValue(QStringLiteral("%columnname%"), columnName);
  expansion.AddValue(QStringLiteral("%column%"), columnName);
  return expansion.Expand();
}
