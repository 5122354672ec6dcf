#include "zNameTemplate.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zModelGraph.h"
#include "zObjectCast.h"
#include "zRelationshipBase.h"
#include "zStrings.h"
#include "zTrigger.h"


#include <array>
#include <optional>
#include <typeinfo>

namespace {

// Grows with every change that can change a template-built name.
thread_local quint64 t_nameSourcesVersion = 1;
thread_local TKORNameMemo* t_nameMemo = nullptr;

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
  if (const TKORDatabaseObject* databaseObject = AsDatabaseObject(object))
    return databaseObject->GetUnbracketedName();
  return object->GetName();
}

QString AbbreviationOf(const TKORTable* table) {
  const auto* entity = dynamic_cast<const TKOREntity*>(table);
  return entity ? entity->Abbreviation() : QString();
}

// 1-based position in the list; 0 outside it.
int PositionIn(const TKORNamedObjectsList& list, const TKORNamedObject* object) { return list.IndexOf(object) + 1; }

// Every placeholder a name template can hold.
enum class TPlaceholder : quint8 {
  TableName,
  Table,
  TableAbbreviation,
  TableAbb,
  RelName,
  RelationshipName,
  ParentTableName,
  Parent,
  ParentTableAbbreviation,
  ParentAbb,
  ChildTableName,
  Child,
  ChildTableAbbreviation,
  ChildAbb,
  Counter,
  ColumnName,
  Column,
  TriggerName,
  Trigger,
  ViewName,
  View,
  SeqName,
};
constexpr int kPlaceholderCount = int(TPlaceholder::SeqName) + 1;

// In the order of TPlaceholder.
const std::array<QString, kPlaceholderCount> kPlaceholders = {
    QStringLiteral("%tablename%"),
    QStringLiteral("%table%"),
    QStringLiteral("%tableabbreviation%"),
    QStringLiteral("%tableabb%"),
    QStringLiteral("%relname%"),
    QStringLiteral("%relationshipname%"),
    QStringLiteral("%parenttablename%"),
    QStringLiteral("%parent%"),
    QStringLiteral("%parenttableabbreviation%"),
    QStringLiteral("%parentabb%"),
    QStringLiteral("%childtablename%"),
    QStringLiteral("%child%"),
    QStringLiteral("%childtableabbreviation%"),
    QStringLiteral("%childabb%"),
    QStringLiteral("%counter%"),
    QStringLiteral("%columnname%"),
    QStringLiteral("%column%"),
    QStringLiteral("%triggername%"),
    QStringLiteral("%trigger%"),
    QStringLiteral("%viewname%"),
    QStringLiteral("%view%"),
    QStringLiteral("%seqname%"),
};

// One bit per placeholder the template holds, ignoring case. A model has a few
// templates, each expanded for thousands of objects: the answer is kept per
// template text on the thread (dropped whole past a bound, so it stays small).
quint32 HeldPlaceholders(const QString& nameTemplate) {
  constexpr qsizetype kKeptLimit = 1024;
  thread_local QHash<QString, quint32> held;
  if (const auto it = held.constFind(nameTemplate); it != held.cend()) return *it;
  const QString folded = UpperText(nameTemplate);
  quint32 bits = 0;
  for (int i = 0; i < kPlaceholderCount; ++i)
    if (folded.contains(UpperText(kPlaceholders[i]))) bits |= 1u << i;
  if (held.size() >= kKeptLimit) held.clear();
  held.insert(nameTemplate, bits);
  return bits;
}

// The placeholder values of one expansion, collected in the order they are
// filled; whether the template holds a placeholder is asked of the template as
// written, never of a value. A placeholder the template does not hold would
// change nothing, so its value (a name that may come from a template of its
// own) is never worked out.
class TValues {
public:
  explicit TValues(const QString& nameTemplate) : m_held(HeldPlaceholders(nameTemplate)) {}

  bool Holds(TPlaceholder placeholder) const { return (m_held & (1u << int(placeholder))) != 0; }
  void Add(const QString& placeholder, const std::optional<QString>& value) {
    if (value) m_values.append({placeholder, *value});
  }
  // compute() gives the value, or none to leave the placeholder as it is.
  template <class Compute>
  void AddHeld(TPlaceholder placeholder, const Compute& compute) {
    if (Holds(placeholder)) Add(kPlaceholders[int(placeholder)], compute());
  }
  // The long form when the template holds it, else the short one.
  template <class Compute>
  void AddEither(TPlaceholder longForm, TPlaceholder shortForm, const Compute& compute) {
    AddHeld(Holds(longForm) ? longForm : shortForm, compute);
  }
  const QList<QPair<QString, QString>>& Values() const { return m_values; }

private:
  quint32 m_held;
  QList<QPair<QString, QString>> m_values;
};

using P = TPlaceholder;

void AddTableValues(const TKORTable* table, TValues& values) {
  if (!table) return;
  const auto name = [table] { return NameOf(table); };
  values.AddHeld(P::TableName, name);
  values.AddHeld(P::Table, name);
  const auto abbreviation = [table] { return std::optional<QString>(AbbreviationOf(table)); };
  values.AddHeld(P::TableAbbreviation, abbreviation);
  values.AddHeld(P::TableAbb, abbreviation);
}

void AddRelationshipValues(const TKORRelationshipBase& relationship, TValues& values) {
  values.AddEither(P::RelName, P::RelationshipName, [&relationship] { return NameOf(&relationship); });
  if (const TKORTable* parent = relationship.GetParentEntity()) {
    values.AddEither(P::ParentTableName, P::Parent, [parent] { return NameOf(parent); });
    values.AddEither(P::ParentTableAbbreviation, P::ParentAbb,
                     [parent] { return std::optional<QString>(AbbreviationOf(parent)); });
  }
  if (const TKORTable* child = relationship.GetChildEntity()) {
    values.AddEither(P::ChildTableName, P::Child, [child] { return NameOf(child); });
    values.AddEither(P::ChildTableAbbreviation, P::ChildAbb,
                     [child] { return std::optional<QString>(AbbreviationOf(child)); });
  }
  // Numbered among the relationships into the same child, in dictionary order.
  values.AddHeld(P::Counter, [&relationship] {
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
  values.AddHeld(P::ColumnName, name);
  values.AddHeld(P::Column, name);
  const TKORTable* table = attribute.GetEntity();
  AddTableValues(table, values);
  if (table)
    values.AddHeld(P::Counter, [table, &attribute] {
      return std::optional<QString>(QString::number(PositionIn(table->Attributes(), &attribute)));
    });
}

void AddConstraintValues(const TKORConstraint& constraint, TValues& values) {
  TKOROwner* owner = constraint.Owner();
  if (const TKORRelationshipBase* relationship = ModelCast<TKORRelationshipBase>(owner)) {
    AddRelationshipValues(*relationship, values);
  } else if (const TKORAttribute* attribute = ModelCast<TKORAttribute>(owner)) {
    if (constraint.Level() == ConstraintLevel::ColumnConstraint && constraint.GetAttributeIDs().size() == 1)
      AddAttributeValues(*attribute, values);
  } else if (const TKORTable* table = ModelCast<TKORTable>(owner)) {
    values.AddHeld(P::Counter, [table, &constraint] {
      return std::optional<QString>(QString::number(PositionIn(table->TableConstraints(), &constraint)));
    });
    AddTableValues(table, values);
    const TKORAttributeIDs& ids = constraint.GetAttributeIDs();
    if (constraint.Type() == ConstraintType::Unique && ids.size() == 1) {
      // A column deleted meanwhile leaves the placeholders as they are.
      if (const TKORAttribute* column = ids.GetAttribute(0)) {
        const auto name = [column] { return NameOf(column); };
        values.AddHeld(P::Column, name);
        values.AddHeld(P::ColumnName, name);
      }
    }
  }
}

void AddIndexValues(const TKORIndex& index, TValues& values) {
  const TKOREntity* entity = index.Entity();
  AddTableValues(entity, values);
  if (entity)
    values.AddHeld(P::Counter, [entity, &index] {
      return std::optional<QString>(QString::number(PositionIn(entity->Indexes(), &index)));
    });
}

void AddObjectValues(const TKORNamedObject& object, TValues& values) {
  // The classes whose names are built from templates most, known by their
  // exact class without a search through the class tree; none of them is a
  // table, relationship, trigger or attribute, and their kind is their own.
  const std::type_info& exactClass = typeid(object);
  const auto ownKind = [](const TKORDatabaseObject& typed) {
    return typed.ObjectType() != KORObjectType::View && typed.ObjectType() != KORObjectType::Sequence;
  };
  if (exactClass == typeid(TKORConstraint) && ownKind(static_cast<const TKORConstraint&>(object)))
    return AddConstraintValues(static_cast<const TKORConstraint&>(object), values);
  if (exactClass == typeid(TKORIndex) && ownKind(static_cast<const TKORIndex&>(object)))
    return AddIndexValues(static_cast<const TKORIndex&>(object), values);
  const TKORDatabaseObject* databaseObject = AsDatabaseObject(&object);
  const TKORObjectType type = databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
  if (const auto* table = ModelCast<TKORTable>(&object)) {
    AddTableValues(table, values);
  } else if (const auto* relationship = ModelCast<TKORRelationshipBase>(&object)) {
    AddRelationshipValues(*relationship, values);
  } else if (const auto* trigger = ModelCast<TKORTrigger>(&object)) {
    AddTableValues(trigger->Entity(), values);
    const auto name = [trigger] { return NameOf(trigger); };
    values.AddHeld(P::TriggerName, name);
    values.AddHeld(P::Trigger, name);
  } else if (type == KORObjectType::View) {
    const auto name = [&object] { return NameOf(&object); };
    values.AddHeld(P::ViewName, name);
    values.AddHeld(P::View, name);
  } else if (const auto* attribute = ModelCast<TKORAttribute>(&object)) {
    AddAttributeValues(*attribute, values);
  } else if (const auto* index = ModelCast<TKORIndex>(&object)) {
    AddIndexValues(*index, values);
  } else if (type == KORObjectType::Sequence) {
    values.AddHeld(P::SeqName, [&object] { return NameOf(&object); });
  } else if (const auto* constraint = ModelCast<TKORConstraint>(&object)) {
    AddConstraintValues(*constraint, values);
  }
}

}  // namespace

TKORNameTemplate::TKORNameTemplate(const TKORNamedObject* target, const QString& nameTemplate)
    : m_target(target), m_template(nameTemplate) {}

void TKORNameTemplate::AddValue(const QString& placeholder, const QString& value) {
  m_extraValues.append({placeholder, value});
}

bool HoldsPlaceholder(const QString& nameTemplate) { return nameTemplate.contains(u'%'); }

QString TKORNameTemplate::Expand() const {
  if (!HoldsPlaceholder(m_template)) return m_template;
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

void NameSourcesChanged() { ++t_nameSourcesVersion; }

quint64 NameSourcesVersion() { return t_nameSourcesVersion; }

QString ExpandOwnNameTemplate(const TKORNamedObject& object, const TKORNameInputs& inputs) {
  // A name fixed already (as in a generation copy) is its own expansion.
  if (!HoldsPlaceholder(object.NameTemplate())) return object.NameTemplate();
  TKORNameMemo* memo = t_nameMemo;
  if (!memo || !t_naming.isEmpty()) return ExpandNameTemplate(object, object.NameTemplate());
  const quint64 version = t_nameSourcesVersion;
  TKORNameMemo::TEntry& entry = memo->EntryFor(&object);
  if (entry.object == &object && entry.version == version && entry.inputs == inputs) return entry.name;
  QString name = ExpandNameTemplate(object, object.NameTemplate());
  // A name whose building changed the model may already be out of date.
  if (t_nameSourcesVersion == version) entry = {&object, version, inputs, name};
  return name;
}

namespace {
// A power of two: a model of any size costs no more memory than a small one.
constexpr size_t kMemoEntries = 2048;
}  // namespace

TKORNameMemo::TKORNameMemo() : m_outer(t_nameMemo), m_entries(kMemoEntries) { t_nameMemo = this; }

TKORNameMemo::TEntry& TKORNameMemo::EntryFor(const TKORNamedObject* object) {
  // Objects lie at least 16 bytes apart; the multiplication spreads the rest.
  const quint64 key = (quint64(quintptr(object)) >> 4) * 0x9E3779B97F4A7C15ull;
  return m_entries[size_t(key >> 53) & (kMemoEntries - 1)];
}

TKORNameMemo::~TKORNameMemo() { t_nameMemo = m_outer; }
