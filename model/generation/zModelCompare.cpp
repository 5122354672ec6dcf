#include "zDataDictionary.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zObjectCast.h"
#include "zRelationship.h"
#include "zRelationshipBase.h"
#include "zSequence.h"
#include "zSideBySide.h"
#include "zTemplateFiller.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// From this many objects in each model on, the pairs are compared on more than one thread.
constexpr int kPairsComparedApart = 256;

// The text two counterparts are compared by; none for the kinds that are not
// compared.
std::optional<QString> ComparedText(TKORNamedObject* object) {
  switch (ObjectTypeOf(object)) {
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
      if (auto* relationship = ModelCast<TKORRelationshipBase>(object))
        return relationship->GetName() % u'\n' % relationship->FKConstraint().GetAddScript();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Whether two counterpart tables, or relationships, are sure to have the same
// compared text, decided without building it. The create script of a table is
// filled from the table with its columns, keys, constraints, indexes and
// triggers, the domains and sequences its columns name, the target's
// definition and data types, and the generation marks that keep a part out
// of it. Every field a project file holds of the table and its parts is
// compared, with the rest: when all are the same, so are the scripts and the
// descriptions; when any differs, the texts decide.
class TSameParts {
public:
  TSameParts(const TKORDataDictionary& ours, const TKORDataDictionary& theirs) {
    const TKORDatabaseSettings* ourTarget = ours.GetDatabaseSettings();
    const TKORDatabaseSettings* theirTarget = theirs.GetDatabaseSettings();
    const TSLDatatypes* ourTypes = ours.GetDataTypes();
    const TSLDatatypes* theirTypes = theirs.GetDataTypes();
    m_sameTarget = ourTarget && theirTarget && ourTarget->SameDefinition(*theirTarget) &&
                   (ourTypes && theirTypes ? ourTypes->SameTypes(*theirTypes) : ourTypes == theirTypes);
  }

  bool operator()(TKOREntity& ours, TKOREntity& theirs) {
    if (!m_sameTarget || !SameObject(ours, theirs) || ours.Abbreviation() != theirs.Abbreviation() ||
        ours.BeginTableScript() != theirs.BeginTableScript() || ours.EndTableScript() != theirs.EndTableScript() ||
        ours.TableOptions() != theirs.TableOptions() || !SameConstraint(ours.PKConstraint(), theirs.PKConstraint()) ||
        !ours.KeyColumns().SameFor(ours.PKConstraint().AttributeIDItems(), theirs.KeyColumns()) ||
        ours.KeyType() != theirs.KeyType() || ours.KeyOptions() != theirs.KeyOptions())
      return false;
    using TLists = std::pair<const TKORDatabaseObjectsList*, const TKORDatabaseObjectsList*>;
    for (const auto& [list, theirList] :
         {TLists{&ours.Attributes(), &theirs.Attributes()}, TLists{&ours.Indexes(), &theirs.Indexes()},
          TLists{&ours.Triggers(), &theirs.Triggers()}, TLists{&ours.TableConstraints(), &theirs.TableConstraints()}}) {
      if (list->Count() != theirList->Count() || list->LastID() != theirList->LastID()) return false;
      for (int i = 0; i < list->Count(); ++i)
        if (!SamePart(*static_cast<TKORDatabaseObject*>(list->GetItem(i)),
                      *static_cast<TKORDatabaseObject*>(theirList->GetItem(i))))
          return false;
    }
    return true;
  }

  // A relationship's compared text is its name and its foreign key as the
  // target adds it: the key's name and columns, the tables at both ends and
  // their key columns, and the referential actions.
  bool operator()(TKORRelationship& ours, TKORRelationship& theirs) {
    TKORConstraint& key = ours.FKConstraint();
    TKORConstraint& theirKey = theirs.FKConstraint();
    if (!m_sameTarget || !SameOwnName(ours, theirs) || !SameConstraint(key, theirKey) ||
        ours.DeleteRule() != theirs.DeleteRule() || ours.UpdateRule() != theirs.UpdateRule() ||
        !SameName(key.GetOwnerTable(), theirKey.GetOwnerTable()) ||
        !SameName(ours.GetParentEntity(), theirs.GetParentEntity()))
      return false;
    QList<TKORAttribute*> columns;
    QList<TKORAttribute*> theirColumns;
    key.GetAttributeIDs().GetAttributes(columns);
    theirKey.GetAttributeIDs().GetAttributes(theirColumns);
    if (!SameNames(columns, theirColumns)) return false;
    return SameNames(ParentColumns(ours), ParentColumns(theirs));
  }

private:
  // The parent's key columns as the foreign key's statement names them.
  static QList<TKORAttribute*> ParentColumns(const TKORRelationship& relationship) {
    QList<TKORAttribute*> columns;
    if (const TKOREntity* parent = relationship.GetParentEntity())
      for (const QPair<int, int>& pair : relationship.GetKeyPairIDs())
        if (auto* column = static_cast<TKORAttribute*>(parent->Attributes().FindByID(pair.first)))
          columns.append(column);
    return columns;
  }

  static bool SameNames(const QList<TKORAttribute*>& objects, const QList<TKORAttribute*>& theirs) {
    if (objects.size() != theirs.size()) return false;
    for (qsizetype i = 0; i < objects.size(); ++i)
      if (!SameName(objects[i], theirs[i])) return false;
    return true;
  }

  static bool SameName(const TKORDatabaseObject* object, const TKORDatabaseObject* theirs) {
    if (!object || !theirs) return object == theirs;
    return SameOwnName(*object, *theirs) && object->SchemaName() == theirs->SchemaName();
  }

  // The names of two tables, columns, indexes or triggers, whose name is the
  // stored one unless a template builds it: compared where they are stored,
  // without copying them. A constraint's name, which the target may leave
  // out, is not one of them.
  static bool SameOwnName(const TKORNamedObject& object, const TKORNamedObject& theirs) {
    Q_ASSERT(!dynamic_cast<const TKORConstraint*>(&object) && !dynamic_cast<const TKORConstraint*>(&theirs));
    if (object.UseTemplate() || theirs.UseTemplate()) return object.GetName() == theirs.GetName();
    return object.StoredName() == theirs.StoredName();
  }

  bool SamePart(TKORDatabaseObject& object, TKORDatabaseObject& theirs) {
    if (typeid(object) != typeid(theirs) || object.ObjectType() != theirs.ObjectType()) return false;
    if (auto* column = ModelCast<TKORAttribute>(&object)) return SameColumn(*column, static_cast<TKORAttribute&>(theirs));
    if (auto* constraint = ModelCast<TKORConstraint>(&object))
      return SameConstraint(*constraint, static_cast<const TKORConstraint&>(theirs));
    if (auto* index = ModelCast<TKORIndex>(&object)) {
      const auto& theirIndex = static_cast<const TKORIndex&>(theirs);
      return SameObject(*index, theirIndex) && index->IndexType() == theirIndex.IndexType() &&
             index->SortOption() == theirIndex.SortOption() && index->CaseOption() == theirIndex.CaseOption() &&
             index->Compression() == theirIndex.Compression() && index->IndexOptions() == theirIndex.IndexOptions() &&
             index->RelationshipID() == theirIndex.RelationshipID() &&
             index->AutoIndexKind() == theirIndex.AutoIndexKind() &&
             index->AttributeIDs() == theirIndex.AttributeIDs() &&
             index->Columns().SameFor(index->AttributeIDs(), theirIndex.Columns());
    }
    if (auto* code = ModelCast<TKORCodeObject>(&object))
      return SameObject(*code, theirs) && code->GetCode() == static_cast<const TKORCodeObject&>(theirs).GetCode();
    return false;
  }

  // The fields of a project file, and what it leaves out: the type texts
  // expanded when the type last changed, a check or default of blanks (not
  // written, yet in force), and the domain and sequence the column names.
  bool SameColumn(TKORAttribute& column, TKORAttribute& theirs) {
    const TKORDataType& type = std::as_const(column).GetDataType();
    const TKORDataType& theirType = std::as_const(theirs).GetDataType();
    if (!SameObject(column, theirs) || column.StoredDomainID() != theirs.StoredDomainID() ||
        column.GetDomainID() != theirs.GetDomainID() || column.StoredSequenceID() != theirs.StoredSequenceID() ||
        column.GetSequenceID() != theirs.GetSequenceID() ||
        column.GetAutonumberTriggerID() != theirs.GetAutonumberTriggerID() ||
        column.HasAutonumberTrigger() != theirs.HasAutonumberTrigger() ||
        column.SimulatedAutonumber() != theirs.SimulatedAutonumber() || column.PackageName() != theirs.PackageName() ||
        column.PackageItem() != theirs.PackageItem() || column.Collate() != theirs.Collate() ||
        column.OnUpdate() != theirs.OnUpdate() ||
        type.ListName() != theirType.ListName() || type.Length() != theirType.Length() ||
        type.Precision() != theirType.Precision() || type.Seed() != theirType.Seed() ||
        type.Increment() != theirType.Increment() || type.Unsigned() != theirType.Unsigned() ||
        type.ZeroFill() != theirType.ZeroFill() || type.AllowZeroLength() != theirType.AllowZeroLength() ||
        type.AutoNumber() != theirType.AutoNumber() || type.Items() != theirType.Items() ||
        type.Expression() != theirType.Expression() || type.CharacterSet() != theirType.CharacterSet() ||
        type.SubType() != theirType.SubType() || type.SegmentSize() != theirType.SegmentSize() ||
        !type.SameExpandedTexts(theirType))
      return false;
    for (const auto& [constraint, theirConstraint] :
         {std::pair{column.NotNullConstraintIfAny(), theirs.NotNullConstraintIfAny()},
          std::pair{column.CheckConstraintIfAny(), theirs.CheckConstraintIfAny()},
          std::pair{column.DefaultConstraintIfAny(), theirs.DefaultConstraintIfAny()}}) {
      // One not made yet is as one made with nothing in it.
      if (!constraint || !theirConstraint) {
        const TKORConstraint* made = constraint ? constraint : theirConstraint;
        if (made && (!made->Value().isEmpty() || made->GeneratedMark() == 2)) return false;
      } else if (!SameConstraint(*constraint, *theirConstraint)) {
        return false;
      }
    }
    if (column.StoredDomainID() != -1 && !SameText(column.GetDomain(), theirs.GetDomain())) return false;
    return column.StoredSequenceID() == -1 || SameText(column.GetSequence(), theirs.GetSequence());
  }

  static bool SameConstraint(const TKORConstraint& constraint, const TKORConstraint& theirs) {
    return SameFields(constraint, theirs) && constraint.GetName() == theirs.GetName() &&
           constraint.Value() == theirs.Value() && constraint.Level() == theirs.Level() &&
           constraint.Type() == theirs.Type() && constraint.GetAttributeIDs() == theirs.GetAttributeIDs();
  }

  // The fields every object writes, and the mark that keeps a part that
  // counts as generated out of the create script.
  static bool SameObject(const TKORDatabaseObject& object, const TKORDatabaseObject& theirs) {
    return SameFields(object, theirs) && SameOwnName(object, theirs);
  }

  // The same but the name.
  static bool SameFields(const TKORDatabaseObject& object, const TKORDatabaseObject& theirs) {
    return object.ID() == theirs.ID() && object.PosNR() == theirs.PosNR() && object.AOID() == theirs.AOID() &&
           object.NameTemplate() == theirs.NameTemplate() && object.SchemaName() == theirs.SchemaName() &&
           object.Description() == theirs.Description() && object.ToDo() == theirs.ToDo() &&
           (object.GeneratedMark() == 2) == (theirs.GeneratedMark() == 2);
  }

  // Domains and sequences, few in any model, by their element text.
  bool SameText(const TKORNamedObject* object, const TKORNamedObject* theirs) {
    if (!object || !theirs) return object == theirs;
    m_text.resize(0);
    m_theirText.resize(0);
    object->WriteContentTo(m_text);
    theirs->WriteContentTo(m_theirText);
    return m_text == m_theirText;
  }

  bool m_sameTarget = false;
  QString m_text;
  QString m_theirText;
};

}  // namespace

void TKORDataDictionary::MarkDifferences(TKORDataDictionary& other) {
  // A comparison is no generation run: a run that follows it must still emit
  // every comment whose statement the comparison filled.
  const TKORDescriptionMarksKeeper descriptionMarks;
  // Each top-level object is made ready, once, before it is compared: the
  // marks of earlier runs cleared from it and its parts, and a relationship's
  // foreign key bound to its current columns, which it is compared by.
  const auto ready = [](TKORDatabaseObject& object) {
    ClearCompareMarksOf(object);
    if (object.ObjectType() != KORObjectType::Entity) {
      if (auto* relationship = ModelCast<TKORRelationshipBase>(&object)) {
        ClearCompareMarksOf(relationship->FKConstraint());
        if (!relationship->Pairs().IsEmpty() && relationship->GetChildEntity())
          BindForeignKeyColumns(*relationship);
      }
      return;
    }
    auto* entity = static_cast<TKOREntity*>(&object);
    for (TKORNamedObject* child : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(child);
      ClearCompareMarksOf(*attribute);
      for (TKORConstraint* constraint : {attribute->NotNullConstraintIfAny(), attribute->CheckConstraintIfAny(),
                                         attribute->DefaultConstraintIfAny()})
        if (constraint) ClearCompareMarksOf(*constraint);
    }
    for (TKORDatabaseObjectsList* list :
         {&entity->Triggers(), &entity->Indexes(), static_cast<TKORDatabaseObjectsList*>(&entity->TableConstraints())})
      for (TKORNamedObject* child : *list) ClearCompareMarksOf(*static_cast<TKORDatabaseObject*>(child));
    ClearCompareMarksOf(entity->PKConstraint());
    // Bound as listing the table's constraints binds them, for what reads
    // them after the comparison.
    entity->BindConstraintColumns();
  };

  const auto compareWith = [](TSameParts& sameParts, TKORDatabaseObject& ours, TKORDatabaseObject& theirs) {
    const bool same = theirs.ObjectType() == KORObjectType::Entity && ours.ObjectType() == KORObjectType::Entity
                        ? sameParts(static_cast<TKOREntity&>(ours), static_cast<TKOREntity&>(theirs))
                        : [&] {
                            auto* relationship = dynamic_cast<TKORRelationship*>(&theirs);
                            return relationship && typeid(ours) == typeid(theirs) &&
                                   sameParts(static_cast<TKORRelationship&>(ours), *relationship);
                          }();
    // Debug builds, which every test runs in, prove the field test against
    // the texts it saves building: a field it misses would let a change go
    // unscripted.
    Q_ASSERT(!same || ComparedText(&ours) == ComparedText(&theirs));
    if (same) return;
    const std::optional<QString> theirText = ComparedText(&theirs);
    if (!theirText) return;
    if (ComparedText(&ours) != theirText) {
      theirs.SetChangedMark(true);
      ours.SetChangedMark(true);
    }
  };
  TSameParts sameParts(*this, other);
  const auto compare = [&](TKORDatabaseObject& ours, TKORDatabaseObject& theirs) {
    compareWith(sameParts, ours, theirs);
  };

  // Where no two objects of either model share an ID, an object's counterpart
  // is the one object of its ID in the other model when it is of its class,
  // and pairs it back: each is looked at once from each side. The two
  // versions of a model list their objects mostly in the same order, so the
  // object at the same place is tried before the index.
  if (!HasSharedIDs() && !other.HasSharedIDs()) {
    const auto counterpartIn = [](const TKORDataDictionary& dictionary, int index,
                                  const TKORNamedObject& object) -> TKORNamedObject* {
      TKORNamedObject* found = index < dictionary.Count() && dictionary.GetItem(index)->ID() == object.ID()
                                 ? dictionary.GetItem(index)
                                 : dictionary.FindByID(object.ID());
      return found && typeid(*found) == typeid(object) ? found : nullptr;
    };
    // Every object is made ready first, and what the pairs look up is
    // indexed before they are compared: from then on a pair writes only its
    // own two objects. Large models are so compared on more than one thread, each
    // model made ready on a thread of its own (what its objects touch as they
    // are made ready is that model's).
    const bool apart = std::min(Count(), other.Count()) >= kPairsComparedApart;
    const auto readyAll = [&ready](TKORDataDictionary& dictionary) {
      dictionary.IndexForFindingByID();
      for (TKORNamedObject* object : dictionary) {
        auto* databaseObject = AsDatabaseObject(object);
        if (!databaseObject) continue;
        ready(*databaseObject);
        // A table's columns are found by ID from the pairs of the
        // relationships at both its ends: a long list builds its index when
        // first asked.
        if (databaseObject->ObjectType() == KORObjectType::Entity)
          static_cast<TKOREntity*>(databaseObject)->Attributes().FindByID(-1);
        else if (auto* relationship = ModelCast<TKORRelationshipBase>(databaseObject))
          relationship->GetParentEntity();
      }
    };
    if (apart) {
      RunSideBySide([&] { readyAll(other); }, [&] { readyAll(*this); });
    } else {
      readyAll(other);
      readyAll(*this);
    }
    std::vector<std::pair<TKORDatabaseObject*, TKORDatabaseObject*>> pairs;
    pairs.reserve(std::size_t(other.Count()));
    for (int i = 0; i < other.Count(); ++i) {
      auto* theirs = AsDatabaseObject(other.GetItem(i));
      if (!theirs) continue;
      if (auto* ours = static_cast<TKORDatabaseObject*>(counterpartIn(*this, i, *theirs)))
        pairs.emplace_back(ours, theirs);
      else
        theirs->SetRemovedMark(true);
    }
    for (int i = 0; i < Count(); ++i) {
      auto* ours = AsDatabaseObject(GetItem(i));
      if (ours && !counterpartIn(other, i, *ours)) ours->SetAddedMark(true);
    }
    // The pairs are compared in chunks that the threads take in turn, each
    // with the scratch texts of its thread and the description marks keeper
    // of its own: on every thread the kept threads allow, since nothing else
    // runs now. An error stops all once their chunks are done; the one of the
    // earliest pair stands, as in turn.
    constexpr std::size_t kChunk = 128;
    std::optional<TSameParts> laneParts[kChunkLanes];
    const auto compareChunk = [&](int lane, std::size_t first, std::size_t last) {
      const TKORDescriptionMarksKeeper chunkMarks;
      if (!laneParts[lane]) laneParts[lane].emplace(*this, other);
      for (std::size_t i = first; i < last; ++i) compareWith(*laneParts[lane], *pairs[i].first, *pairs[i].second);
    };
    if (apart)
      RunInChunks(pairs.size(), kChunk, compareChunk);
    else
      compareChunk(0, 0, pairs.size());
    return;
  }

  // A model with two objects of one ID and kind pairs one of this model with
  // more than one of the other: those pairs wait until every object is ready.
  QList<std::pair<TKORDatabaseObject*, TKORDatabaseObject*>> waiting;
  // The objects of this model found from both sides: ready, and not added.
  QSet<const TKORNamedObject*> paired;
  paired.reserve(Count());
  for (TKORNamedObject* object : other) {
    auto* theirs = AsDatabaseObject(object);
    if (!theirs) continue;
    ready(*theirs);
    auto* ours = AsDatabaseObject(FindCorresponding(object));
    if (!ours) {
      theirs->SetRemovedMark(true);
    } else if (other.FindCorresponding(ours) != theirs) {
      waiting.append(std::pair(ours, theirs));
    } else {
      ready(*ours);
      paired.insert(ours);
      compare(*ours, *theirs);
    }
  }
  for (TKORNamedObject* object : *this) {
    auto* ours = AsDatabaseObject(object);
    if (!ours || paired.contains(object)) continue;
    const TKORNamedObject* theirs = other.FindCorresponding(object);
    if (!theirs || FindCorresponding(theirs) != object) ready(*ours);
    if (!theirs && !ours->ChangedMark()) ours->SetAddedMark(true);
  }
  for (const auto& [ours, theirs] : std::as_const(waiting)) compare(*ours, *theirs);
}
