#include "zDataDictionary.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zNameTemplate.h"
#include "zObjectCast.h"
#include "zRelationship.h"
#include "zRelationshipBase.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTablesSideBySide.h"
#include "zTrigger.h"

#include <QCoreApplication>
#include <QSet>

#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("GenerationCopy", text); }

bool IsOn(const TKORSettingsList& settings, const char* key) {
  return settings.GetValue(QLatin1String(key)) == QLatin1String("1");
}

// Marks and flags of every object GetAllObjects lists.
template <class Visit>
void ForEachDatabaseObject(const TKORDataDictionary& dictionary, Visit visit) {
  dictionary.ForEachObject([&visit](TKORNamedObject* object) {
    if (auto* databaseObject = AsDatabaseObject(object)) visit(*databaseObject);
  });
}

// A name for an index that has none (an import that found no name): every
// target's index statement names the index. It comes from the model's index
// name template, or the default one when the model has none, and takes a
// number when another index of the table already has it.
QString NameForUnnamedIndex(const TKORIndex& index, const TKORSettingsList& settings) {
  QString nameTemplate = settings.GetValue(QStringLiteral("INDEXNAMETEMPLATE")).trimmed();
  if (nameTemplate.isEmpty())
    for (const auto& [key, value] : TKORDataDictionary::DefaultSettings())
      if (key == u"INDEXNAMETEMPLATE") nameTemplate = value;
  const QString base = ExpandNameTemplate(index, nameTemplate);
  QSet<QString> taken;
  if (const TKOREntity* entity = index.Entity())
    for (const TKORNamedObject* other : entity->Indexes())
      if (other != &index) taken.insert(FoldName(other->GetName()));
  QString name = base;
  for (int number = 2; name.trimmed().isEmpty() || taken.contains(FoldName(name)); ++number)
    name = base + u'_' + QString::number(number);
  return name;
}

// Old project files hold Windows paths.
QString NormalizedPath(const QString& path) {
  QString result = path;
  result.replace(u'\\', u'/');
  return result;
}

QString WithTrailingSlash(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

}  // namespace

// ---- Constraint names and generation options ------------------------------------------------

int TKORDataDictionary::CountUnnamedConstraints() const {
  QList<TKORConstraint*> constraints;
  GetAllConstraints(constraints);
  int count = 0;
  for (const TKORConstraint* constraint : std::as_const(constraints))
    if (constraint->IsNameSupported() && constraint->NameTemplate().isEmpty()) ++count;
  return count;
}

void TKORDataDictionary::ApplyDefaultConstraintTemplates() {
  QList<TKORConstraint*> constraints;
  GetAllConstraints(constraints);
  for (TKORConstraint* constraint : std::as_const(constraints))
    if (constraint->IsNameSupported() && constraint->NameTemplate().isEmpty())
      constraint->SetNameTemplate(constraint->GetDefaultNameTemplate());
}

void TKORDataDictionary::AdjustGenerationOptions() {
  const TKORDatabaseSettings* target = GetDatabaseSettings();
  if (!target) return;
  TKORSettingsList& settings = *m_ddSettings;
  const QString off = QStringLiteral("0");
  const QString on = QStringLiteral("1");
  // The order matters: a target that requires indexes on keys generates
  // indexes even when it says it has none of its own.
  if (!target->enablerelationships) settings.StoreValue(QStringLiteral("GenRelationships"), off);
  if (!target->enableindexes) settings.StoreValue(QStringLiteral("GenIndexes"), off);
  if (target->indexesonkeysrequired) settings.StoreValue(QStringLiteral("GenIndexes"), on);
  if (!target->enablecomments) settings.StoreValue(QStringLiteral("GenComments"), off);
  if (!target->enablebeginendtablescripts) settings.StoreValue(QStringLiteral("GenBeginEndTableScripts"), off);
  if (!target->enablebeginendscripts) settings.StoreValue(QStringLiteral("GenBeginEndDBScripts"), off);
  if (!target->enablesequences) settings.StoreValue(QStringLiteral("GenSequences"), off);
  if (!target->enableviews) settings.StoreValue(QStringLiteral("GenViews"), off);
  if (!target->enableprocedures) settings.StoreValue(QStringLiteral("GenProcedures"), off);
  if (!target->enabletriggers) settings.StoreValue(QStringLiteral("GenTriggers"), off);
  if (!target->enabletableoptions) settings.StoreValue(QStringLiteral("GenTableOptions"), off);
  if (target->indexesonkeysrequired) settings.StoreValue(QStringLiteral("AUTOCREATEINDEXESONKEYS"), on);
  if (target->pkautoindexed && target->fkautoindexed)
    settings.StoreValue(QStringLiteral("AUTOCREATEINDEXESONKEYS"), off);
  if (!target->enabledomains) settings.StoreValue(QStringLiteral("ConvertDomains"), on);
}

// ---- Generation copy ------------------------------------------------------------------------

std::unique_ptr<TKORDataDictionary> TKORDataDictionary::PrepareForGeneration(bool modifyMode,
                                                                             const TIntegersList* selectedIDs) const {
  auto copy = std::make_unique<TKORDataDictionary>();
  copy->CopyFrom(*this);
  copy->PrepareCopyForGeneration(modifyMode, selectedIDs);
  return copy;
}

void TKORDataDictionary::PrepareCopyForGeneration(bool modifyMode, const TIntegersList* selectedIDs) {
  m_preparing = true;
  struct TPreparingReset {
    bool& preparing;
    ~TPreparingReset() { preparing = false; }
  } preparingReset{m_preparing};

  const TKORDatabaseSettings* target = GetDatabaseSettings();
  const TKORSettingsList& settings = *m_ddSettings;

  // 1. Diagram decoration has no statement.
  for (int i = Count() - 1; i >= 0; i = std::min(i, Count()) - 1) {
    const TKORObjectType type = ObjectTypeOf(GetItem(i));
    if (type == KORObjectType::TextArea || type == KORObjectType::Stamp || type == KORObjectType::Groupbox)
      DeleteObject(GetItem(i));
  }

  // The tables, listed once: none comes or goes before the selection.
  QList<TKOREntity*> entities;
  GetEntities(entities);

  // 2, 3. Names built from templates are fixed now, before the prefix and
  // the case change below would feed into them. None of them is built from
  // another of them, except a foreign key's from its relationship's name:
  // relationships go first, so that each of their names is built once and
  // read fixed from then on. A name that would read otherwise once fixed (one
  // that keeps a placeholder, or blanks at an end) is fixed after the
  // constraints.
  const QList<TKORRelationshipBase*> relationships = RelationshipsInListOrder();
  QList<QPair<TKORRelationshipBase*, QString>> fixedLater;
  for (TKORRelationshipBase* relationship : relationships) {
    QString name = relationship->GetName();
    if (HoldsPlaceholder(name) || (!name.isEmpty() && (name.front().isSpace() || name.back().isSpace())))
      fixedLater.append({relationship, std::move(name)});
    else
      relationship->SetNameTemplate(name);
  }
  // Each table names its own constraints (its foreign keys among them) and
  // indexes, on the threads: a table's names are built from the table's own
  // objects and the names of tables and relationships, which stay as they are
  // meanwhile. Index names read no relationship's name, so they need not wait
  // for the relationships fixed below.
  std::vector<QList<TKORConstraint*>> constraintsOf(static_cast<std::size_t>(entities.size()));
  ForEachTableSideBySide(*this, entities, [&](qsizetype i) {
    TKOREntity* entity = entities.at(i);
    QList<TKORConstraint*>& constraints = constraintsOf[static_cast<std::size_t>(i)];
    entity->ForEachConstraint([&constraints](TKORConstraint* constraint) { constraints.append(constraint); });
    for (TKORConstraint* constraint : std::as_const(constraints)) {
      constraint->SetNameTemplate(constraint->GetNameFor(target));
      if (constraint->Type() == ConstraintType::Check && constraint->Level() == ConstraintLevel::ColumnConstraint)
        constraint->SetValue(constraint->GetScriptValue());
    }
    for (TKORNamedObject* object : entity->Indexes()) {
      auto* index = static_cast<TKORIndex*>(object);
      const QString name = index->GetName();
      index->SetNameTemplate(name.trimmed().isEmpty() ? NameForUnnamedIndex(*index, settings) : name);
    }
  });
  for (const auto& [relationship, name] : std::as_const(fixedLater)) relationship->SetNameTemplate(name);

  // 4. The global prefix, for the kinds of object the target puts it before.
  const QString prefix = settings.GetValue(QStringLiteral("GlobalPrefix")).trimmed();
  if (!prefix.isEmpty() && target) {
    const auto applies = [target](TKORObjectType type) { return (target->applyprefixto & ObjectTypeBit(type)) != 0; };
    if (applies(KORObjectType::Entity))
      for (TKOREntity* entity : std::as_const(entities)) entity->SetName(prefix + entity->GetName());
    if (applies(KORObjectType::Index))
      for (TKOREntity* entity : std::as_const(entities))
        for (TKORNamedObject* index : entity->Indexes()) index->SetNameTemplate(prefix + index->GetName());
    if (applies(KORObjectType::Trigger)) {
      QList<TKORTrigger*> triggers;
      GetAllTriggers(triggers);
      for (TKORTrigger* trigger : std::as_const(triggers)) trigger->SetName(prefix + trigger->GetName());
    }
    if (applies(KORObjectType::View))
      for (TKORNamedObject* object : *this)
        if (ObjectTypeOf(object) == KORObjectType::View) object->SetName(prefix + object->GetName());
  }

  // 5. Domains the target cannot create are written out into their columns.
  const bool convertDomains =
      (target && !target->enabledomains) || IsOn(settings, "ConvertDomains");
  const auto forEachAttribute = [&entities](const auto& visit) {
    for (TKOREntity* entity : std::as_const(entities))
      for (TKORNamedObject* attribute : entity->Attributes()) visit(static_cast<TKORAttribute*>(attribute));
  };
  if (convertDomains) {
    forEachAttribute([](TKORAttribute* attribute) {
      attribute->ApplyDomain();
      attribute->SetDomainID(-1);
    });
  }

  // A column is never written without a type: one the target does not know
  // (a model read from another dialect, or a target changed by hand) is
  // written as the nearest type the target has.
  if (m_dataTypes && m_dataTypes->Count() > 0) {
    const auto settle = [this](TKORNamedObject* owner, TKORDataType& dataType) {
      const QString written = dataType.TakeNearestType(*m_dataTypes);
      if (!written.isEmpty())
        DoMessage(nullptr, MessageKind::Warning, owner,
                  Tr("Data type \"%1\" is not a type of the target; \"%2\" is written in its place.")
                      .arg(written, dataType.GetTypeText()));
    };
    forEachAttribute([&settle](TKORAttribute* attribute) { settle(attribute, attribute->GetDataType()); });
    QList<TKORDomain*> domains;
    GetDomains(domains);
    for (TKORDomain* domain : std::as_const(domains)) settle(domain, domain->DataType());
  }

  // 6. Descriptions stay in modify mode: the alter road compares them.
  if (!modifyMode && !IsOn(settings, "GenComments")) {
    for (TKORNamedObject* object : *this)
      if (auto* databaseObject = AsDatabaseObject(object)) databaseObject->SetDescription({});
    for (TKOREntity* entity : std::as_const(entities)) {
      for (const TKORDatabaseObjectsList* list : {&entity->Attributes(), &entity->Triggers(), &entity->Indexes()})
        for (TKORNamedObject* child : *list) static_cast<TKORDatabaseObject*>(child)->SetDescription({});
    }
  }

  // 7, 8. Begin and end scripts are never run when altering a database.
  if (modifyMode || !IsOn(settings, "GenBeginEndTableScripts")) {
    for (TKOREntity* entity : std::as_const(entities)) {
      entity->SetBeginTableScript({});
      entity->SetEndTableScript({});
    }
  }
  if (modifyMode || !IsOn(settings, "GenBeginEndDBScripts")) {
    m_ddSettings->StoreValue(QStringLiteral("BeginDatabaseScript"), {});
    m_ddSettings->StoreValue(QStringLiteral("EndDatabaseScript"), {});
  }

  // 9.
  if (convertDomains) {
    for (int i = Count() - 1; i >= 0; i = std::min(i, Count()) - 1)
      if (ObjectTypeOf(GetItem(i)) == KORObjectType::Domain) DeleteObject(GetItem(i));
  }

  // 10. The selection.
  if (!modifyMode && selectedIDs) {
    QSet<int> selected(selectedIDs->Items().cbegin(), selectedIDs->Items().cend());
    const bool genViews = IsOn(settings, "GenViews");
    const bool genProcedures = IsOn(settings, "GenProcedures");
    const bool genSequences = IsOn(settings, "GenSequences");
    const bool genRelationships = IsOn(settings, "GenRelationships");
    const bool genConstraints = IsOn(settings, "GenConstraints");
    const bool genIndexes = IsOn(settings, "GenIndexes");
    const bool genTriggers = IsOn(settings, "GenTriggers");
    const bool clearDefaults = target && target->enabledefaultconstraintnames;
    const auto isSelected = [&selected](const TKORNamedObject* entity) {
      return entity && selected.contains(entity->ID());
    };

    QList<int> leftOut;
    for (TKORNamedObject* object : *this) {
      switch (ObjectTypeOf(object)) {
        case KORObjectType::View:
          if (!genViews) leftOut.append(object->ID());
          break;
        case KORObjectType::Procedure:
          if (!genProcedures) leftOut.append(object->ID());
          break;
        case KORObjectType::Sequence:
          if (!genSequences) leftOut.append(object->ID());
          break;
        case KORObjectType::Relationship: {
          bool leave = !genRelationships || !genConstraints;
          if (!leave) {
            // An end that cannot be resolved to an entity (a subcategory
            // without its supertype) can have no key in the script either.
            if (const auto* relationship = dynamic_cast<const TKORRelationshipBase*>(object);
                relationship && relationship->RelationshipType() == TKORRelationshipKind::SubCategory)
              leave = !isSelected(relationship->GetChildEntity()) || !isSelected(relationship->GetParentEntity());
            else if (const auto* connection = dynamic_cast<const TKORConnection*>(object))
              leave = !selected.contains(connection->ChildObjectID()) ||
                      !selected.contains(connection->ParentObjectID());
          }
          if (leave) leftOut.append(object->ID());
          break;
        }
        case KORObjectType::Entity: {
          if (!selected.contains(object->ID())) {
            leftOut.append(object->ID());
            break;
          }
          auto* entity = static_cast<TKOREntity*>(object);
          if (!genIndexes) entity->Indexes().FreeAll();
          if (!genTriggers) entity->Triggers().FreeAll();
          if (!genConstraints) {
            entity->TableConstraints().FreeAll();
            entity->PKConstraint().GetAttributeIDs().clear();
            for (TKORNamedObject* child : entity->Attributes()) {
              auto* attribute = static_cast<TKORAttribute*>(child);
              attribute->SetNotNull(false);
              attribute->SetCheckConstraint({});
              if (clearDefaults) attribute->SetDefaultValue({});
              if (attribute->GetDataType().AutoNumber()) attribute->GetDataType().SetAutoNumber(false);
            }
          }
          break;
        }
        default:
          break;
      }
    }
    // Deleting one object may take others with it.
    for (int id : std::as_const(leftOut))
      if (TKORNamedObject* object = FindByID(id)) DeleteObject(object);
  }

  // 11. The constraints listed above serve again unless a domain written out
  // or the selection made, dropped or changed some.
  const bool constraintsListed = !convertDomains && (modifyMode || !selectedIDs);
  if (target && target->internaltextformat != TCaseMode::Mixed)
    ChangeNameCaseOf(static_cast<int>(target->internaltextformat), constraintsListed ? &entities : nullptr,
                     constraintsListed ? &constraintsOf : nullptr, true);
}

// ---- Indexes on keys ------------------------------------------------------------------------

void UpdateKeyIndexes(TKORDataDictionary& dictionary) {
  const TKORDatabaseSettings* target = dictionary.GetDatabaseSettings();
  const bool parentWanted = !target || !target->pkautoindexed;
  const bool childWanted = !target || !target->fkautoindexed;
  QList<TKORRelationship*> relationships;
  dictionary.GetObjectsOfClass(relationships);
  for (TKORRelationship* relationship : std::as_const(relationships)) {
    QList<TKORIndex*> created;
    int dropped = 0;
    relationship->UpdateKeyIndexes(created, dropped, parentWanted, childWanted);
  }
}

// ---- Output folders -------------------------------------------------------------------------

QString TKORDataDictionary::GetGenerationFolder() const {
  const TKORDatabaseSettings* target = GetDatabaseSettings();
  return target ? GetOutputFolder(target->fedbparams) : QString();
}

QString TKORDataDictionary::GetModifyFolder() const {
  const TKORDatabaseSettings* target = GetDatabaseSettings();
  return target ? GetOutputFolder(target->moddbparams) : QString();
}

QString TKORDataDictionary::GetOutputFolder(const TKORSettingsList& parameters) const {
  // A target with a database directory decides by it alone, even when it is
  // left empty.
  for (int i = 0; i < parameters.Count(); ++i) {
    const QString name = parameters.GetName(i);
    if (name.toUpper() == QLatin1String("DATABASEDIRECTORY"))
      return WithTrailingSlash(NormalizedPath(m_ddSettings->GetValue(name)));
  }
  static const QStringList fileParameters = {QStringLiteral("SQLCREATEFILE"), QStringLiteral("SQLMODIFYFILE"),
                                             QStringLiteral("SQLDROPFILE"), QStringLiteral("DATABASEFILE")};
  for (int i = 0; i < parameters.Count(); ++i) {
    const QString name = parameters.GetName(i);
    if (!fileParameters.contains(name.toUpper())) continue;
    const QString path = NormalizedPath(m_ddSettings->GetValue(name));
    if (path.isEmpty()) continue;
    // A bare file name lies in no folder of its own: the caller's current
    // folder stands, never the root.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
  }
  return {};
}

// ---- Marks ----------------------------------------------------------------------------------

void TKORDataDictionary::ClearGeneratedMarks() {
  // The objects of ForEachObject, reached without listing each table's
  // constraints (which looks up its foreign keys and binds every constraint to
  // its columns): a mark is only a field.
  const auto clear = [](TKORDatabaseObject& object) {
    object.SetGeneratedMark(0);
    object.SetDescriptionMark(0);
  };
  const auto clearIfInForce = [&clear](TKORConstraint* constraint) {
    if (constraint && constraint->IsInForce()) clear(*constraint);
  };
  for (TKORNamedObject* object : *this) {
    auto* databaseObject = AsDatabaseObject(object);
    if (!databaseObject) continue;
    clear(*databaseObject);
    if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object)) {
      // Also the key of a relationship that has no columns yet, which no table
      // lists: no statement ever reads its mark.
      clear(relationship->FKConstraint());
      continue;
    }
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (!entity) continue;
    for (TKORNamedObject* child : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(child);
      clear(*attribute);
      // A column constraint not made yet is not in force: it is not made here.
      clearIfInForce(attribute->NotNullConstraintIfAny());
      clearIfInForce(attribute->CheckConstraintIfAny());
      clearIfInForce(attribute->DefaultConstraintIfAny());
    }
    for (const TKORDatabaseObjectsList* list : {&entity->Triggers(), &entity->Indexes()})
      for (TKORNamedObject* child : *list) clear(*static_cast<TKORDatabaseObject*>(child));
    clearIfInForce(&entity->PKConstraint());
    for (TKORNamedObject* child : entity->TableConstraints()) clear(*static_cast<TKORConstraint*>(child));
  }
}

void TKORDataDictionary::ClearCompareMarks() {
  ForEachDatabaseObject(*this, [](TKORDatabaseObject& object) { ClearCompareMarksOf(object); });
}

void TKORDataDictionary::ClearCompareMarksOf(TKORDatabaseObject& object) {
  object.SetChangedMark(false);
  object.SetRemovedMark(false);
  object.SetAddedMark(false);
  object.SetMovedMark(false);
  object.SetInsertedBeforeMark(false);
}
