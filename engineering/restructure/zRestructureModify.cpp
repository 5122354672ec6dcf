#include "zRestructure.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zModelLinks.h"
#include "zProcedure.h"
#include "zSequence.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QScopeGuard>
#include <QSet>

#include <optional>

// The alter run: drops what the new model no longer has or has changed, alters
// changed tables column by column (or rebuilds them where the target cannot
// alter them) and adds what is new.

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Quoted(const QString& name) { return u'"' + name + u'"'; }

template <class T>
QList<TKORNamedObject*> AsObjects(const QList<T*>& list) {
  QList<TKORNamedObject*> objects;
  objects.reserve(list.size());
  for (T* object : list) objects.append(object);
  return objects;
}

template <class T>
T* Counterpart(const TKORDataDictionary* dictionary, const TKORNamedObject* object) {
  return dictionary ? dynamic_cast<T*>(dictionary->FindCorresponding(object)) : nullptr;
}

// The top-level objects of the dictionary that are of the class T.
template <class T>
QList<T*> TopLevel(const TKORDataDictionary& dictionary) {
  QList<T*> list;
  dictionary.GetObjectsOfClass(list);
  return list;
}

bool IsBlankTemplate(const QString& statementTemplate) { return statementTemplate.trimmed().isEmpty(); }

bool ListsAnyOf(const TKORAttributeIDs& ids, const QSet<int>& attributeIDs) {
  for (const QString& id : ids)
    if (attributeIDs.contains(id.toInt())) return true;
  return false;
}

bool Restates(const QString& statementTemplate, const char* placeholder) {
  return statementTemplate.contains(QLatin1String(placeholder), Qt::CaseInsensitive);
}

}  // namespace

struct TDBRestructure::TTableChanges {
  // The two versions make the same table (descriptions may still differ).
  bool same = false;
  QList<TKORNamedObject*> removedColumns;
  // (old column, its counterpart) for each column whose definition changed.
  QList<QPair<TKORAttribute*, TKORAttribute*>> changedColumns;
  QList<TKORNamedObject*> renamedColumns;
  // IDs of the removed and changed columns (counterparts share their ID).
  QSet<int> touchedIDs;
  QList<TKORNamedObject*> indexesToDrop;
  QList<TKORNamedObject*> constraintsToDrop;
};

// ---- The run -----------------------------------------------------------------------------

bool TDBRestructure::ModifyDatabase(TKORDataDictionary* newDictionary, TKORDataDictionary* oldDictionary,
                                    bool scriptOnly, TKORComparison comparison) {
  SetNewDictionary(newDictionary);
  SetOldDictionary(oldDictionary);
  SetScriptOnly(scriptOnly);
  TemplateFiller().SetOldDictionary(oldDictionary);
  newDictionary->ClearGeneratedMarks();
  oldDictionary->ClearGeneratedMarks();

  Log(MessageKind::Info, nullptr, QStringLiteral("Modify ") + Settings().dbmsname + QStringLiteral(" database."));
  Log(MessageKind::Info, nullptr, QStringLiteral("Date/time: ") + Now().toString(QStringLiteral("yyyy-MM-dd hh:mm")));

  if (!scriptOnly) {
    if (const QString refusal = LiveRunRefusal(); !refusal.isEmpty()) {
      Log(MessageKind::Error, nullptr, refusal);
      return false;
    }
  }
  if (scriptOnly)
    WriteScriptHeader(QString::fromLatin1(kAlterScriptType));
  else
    Connection()->Connect();
  try {
    ModifySteps(comparison);
  } catch (...) {
    if (!scriptOnly) Connection()->Disconnect();
    throw;
  }
  if (!scriptOnly) Connection()->Disconnect();
  return ErrorCount() == 0;
}

void TDBRestructure::ModifySteps(TKORComparison comparison) {
  TKORDataDictionary& newModel = *NewDictionary();
  TKORDataDictionary& oldModel = *OldDictionary();

  if (comparison == TKORComparison::Compare) newModel.MarkDifferences(oldModel);
  MarkMovedColumns();

  // Triggers that are gone or whose code changed; the changed ones come back
  // with the repair step at the end.
  {
    QList<TKORTrigger*> triggers;
    oldModel.GetAllTriggers(triggers);
    QList<TKORNamedObject*> drop;
    for (TKORTrigger* trigger : triggers) {
      const auto* counterpart = Counterpart<TKORTrigger>(&newModel, trigger);
      if (!counterpart || counterpart->GetCode() != trigger->GetCode()) drop.append(trigger);
    }
    DropObjects(drop, KORObjectType::Trigger, true, QStringLiteral("Drop triggers"));
  }

  {
    QList<TKORNamedObject*> changedOrRemoved;
    for (TKORNamedObject* object : oldModel) {
      const auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
      if (databaseObject && (databaseObject->ChangedMark() || databaseObject->RemovedMark()))
        changedOrRemoved.append(object);
    }
    DropObjects(changedOrRemoved, KORObjectType::Procedure, true, QStringLiteral("Drop procedures"));
    DropObjects(changedOrRemoved, KORObjectType::View, true, QStringLiteral("Drop views"));
    DropObjects(changedOrRemoved, KORObjectType::Sequence, true, QStringLiteral("Drop sequences"));
  }

  // What each table will go through is known before the foreign keys go, so
  // that only those whose ground changes are dropped; the others stay in the
  // database and keep checking its rows throughout.
  const QList<TKOREntity*> oldEntities = TopLevel<TKOREntity>(oldModel);
  const QList<TKOREntity*> newEntities = TopLevel<TKOREntity>(newModel);
  QSet<const TKORTable*> rebuilt;
  QHash<const TKORTable*, TTableChanges> changes;
  for (const TKOREntity* entity : oldEntities)
    if (entity->RemovedMark()) rebuilt.insert(entity);
  for (TKOREntity* entity : newEntities) {
    if (!entity->ChangedMark() || entity->AddedMark()) continue;
    auto* oldEntity = Counterpart<TKOREntity>(&oldModel, entity);
    if (!oldEntity) continue;
    if (NeedsRecreate(*entity, *oldEntity))
      rebuilt.insert(oldEntity);
    else
      changes.insert(oldEntity, TableChanges(*oldEntity, *entity));
  }
  DropObjects(ForeignKeysToDrop(changes, rebuilt), KORObjectType::Constraint, true,
              QStringLiteral("Drop foreign key constraints"));
  m_plannedChanges = &changes;
  const auto forget = qScopeGuard([this] { m_plannedChanges = nullptr; });

  {
    QList<TKORNamedObject*> added;
    for (TKORNamedObject* object : newModel) {
      auto* sequence = dynamic_cast<TKORSequence*>(object);
      const bool isDomain = dynamic_cast<TKORDomain*>(object) != nullptr;
      if (!sequence && !isDomain) continue;
      if (!oldModel.FindCorresponding(object)) {
        added.append(object);
      } else if (sequence && sequence->ChangedMark()) {
        added.append(object);
        // Created again, a sequence starts over at its seed, and the next
        // value it hands out may already be a key in the table it feeds.
        Log(MessageKind::Warning, sequence,
            QStringLiteral("Sequence/generator ") + Quoted(sequence->GetName()) +
                QStringLiteral(" is created again: it starts again at ") + QString::number(sequence->Seed()) +
                QStringLiteral("; set its current value again if tables already hold values from it."));
      }
    }
    AddObjects(added, KORObjectType::Sequence, true, QStringLiteral("Add sequences"));
    AddObjects(added, KORObjectType::Domain, true, QStringLiteral("Add domains"));
  }

  for (TKORDomain* domain : TopLevel<TKORDomain>(newModel))
    if (domain->ChangedMark())
      if (auto* oldDomain = Counterpart<TKORDomain>(&oldModel, domain)) ModifyDomain(*oldDomain);

  int tablesDone = 0;
  int tables = 0;
  for (const TKOREntity* entity : oldEntities)
    if (entity->RemovedMark()) ++tables;
  for (const TKOREntity* entity : newEntities)
    if (entity->AddedMark() || entity->ChangedMark()) ++tables;
  const auto tableDone = [&] {
    if (m_onTableProgress) m_onTableProgress(++tablesDone, tables);
  };
  if (m_onTableProgress) m_onTableProgress(0, tables);

  for (TKOREntity* entity : oldEntities)
    if (entity->RemovedMark()) {
      DropTableWithParts(*entity);
      tableDone();
    }

  for (TKOREntity* entity : newEntities) {
    if (entity->AddedMark()) {
      // With its indexes, constraints and descriptions, as a new database gets it.
      AddTable(*entity);
      tableDone();
    } else if (entity->ChangedMark()) {
      if (auto* oldEntity = Counterpart<TKOREntity>(&oldModel, entity)) {
        if (rebuilt.contains(oldEntity))
          RecreateTableStep(*entity, *oldEntity);
        else
          ModifyTable(*oldEntity);
      }
      tableDone();
    }
  }

  for (TKORDomain* domain : TopLevel<TKORDomain>(oldModel))
    if (domain->RemovedMark()) DropObject(domain);

  {
    // New foreign keys, and those dropped above (or with their table).
    QList<TKORConstraint*> foreignKeys;
    newModel.GetAllFKConstraints(foreignKeys);
    QList<TKORNamedObject*> added;
    for (TKORConstraint* key : std::as_const(foreignKeys)) {
      const auto* counterpart = Counterpart<TKORConstraint>(&oldModel, key);
      if (!counterpart || counterpart->GeneratedMark() == 1) added.append(key);
    }
    AddObjects(added, KORObjectType::Constraint, true, QStringLiteral("Add foreign key constraints"));
  }

  {
    QList<TKORNamedObject*> repair;
    for (TKORNamedObject* object : newModel) {
      const auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
      if (databaseObject && (databaseObject->ChangedMark() || databaseObject->AddedMark())) repair.append(object);
    }
    for (TKOREntity* entity : TopLevel<TKOREntity>(newModel)) {
      for (TKORNamedObject* trigger : entity->Triggers()) {
        const auto* counterpart = Counterpart<TKORTrigger>(&oldModel, trigger);
        if (!counterpart || counterpart->GeneratedMark() == 1) repair.append(trigger);
      }
    }
    AddObjects(repair, KORObjectType::View, true, QStringLiteral("Repair/add views"));
    AddObjects(repair, KORObjectType::Procedure, true, QStringLiteral("Repair/add procedures"));
    AddObjects(repair, KORObjectType::Trigger, true, QStringLiteral("Repair/add triggers"));
  }
}

void TDBRestructure::MarkMovedColumns() {
  const TKORDataDictionary* oldModel = OldDictionary();
  if (!NewDictionary() || !oldModel) return;
  for (TKOREntity* entity : TopLevel<TKOREntity>(*NewDictionary())) {
    const auto* oldEntity = Counterpart<TKOREntity>(oldModel, entity);
    if (!oldEntity) continue;
    const TKORDatabaseObjectsList& columns = entity->Attributes();
    const TKORDatabaseObjectsList& oldColumns = oldEntity->Attributes();

    QList<int> oldOrder;
    for (TKORNamedObject* column : oldColumns)
      if (columns.FindCorresponding(column)) oldOrder.append(column->ID());
    QList<TKORDatabaseObject*> kept;
    for (TKORNamedObject* column : columns)
      if (oldColumns.FindCorresponding(column)) kept.append(static_cast<TKORDatabaseObject*>(column));
    for (qsizetype i = 0; i < std::min(oldOrder.size(), kept.size()); ++i)
      if (oldOrder[i] != kept[i]->ID()) kept[i]->SetMovedMark(true);

    bool existingPassed = false;
    for (int i = columns.Count() - 1; i >= 0; --i) {
      auto* column = static_cast<TKORDatabaseObject*>(columns.GetItem(i));
      if (oldColumns.FindCorresponding(column))
        existingPassed = true;
      else if (existingPassed)
        column->SetInsertedBeforeMark(true);
    }
  }
}

// ---- Tables ------------------------------------------------------------------------------

bool TDBRestructure::ModifyTable(TKOREntity& oldEntity) {
  auto* entity = Counterpart<TKOREntity>(NewDictionary(), &oldEntity);
  if (!entity) return true;
  // Worked out already when the run planned its foreign keys.
  TTableChanges computed;
  const TTableChanges* planned = nullptr;
  if (m_plannedChanges)
    if (const auto found = m_plannedChanges->constFind(&oldEntity); found != m_plannedChanges->constEnd())
      planned = &*found;
  if (!planned) {
    computed = TableChanges(oldEntity, *entity);
    planned = &computed;
  }
  if (planned->same) {
    // Only descriptions differ where comments are statements of their own.
    AddDescriptions(*entity);
    return true;
  }

  WriteHeading(QStringLiteral("Modify table ") + Quoted(oldEntity.GetName()));
  const QList<TKORNamedObject*>& removedColumns = planned->removedColumns;
  const QList<QPair<TKORAttribute*, TKORAttribute*>>& changedColumns = planned->changedColumns;
  const QList<TKORNamedObject*>& renamedColumns = planned->renamedColumns;
  const QList<TKORNamedObject*>& indexesToDrop = planned->indexesToDrop;
  const QList<TKORNamedObject*>& constraintsToDrop = planned->constraintsToDrop;
  const QList<TKORConstraint*> newConstraints = entity->GetConstraints();
  const QList<TKORConstraint*> oldConstraints = oldEntity.GetConstraints();

  DropObjectList(indexesToDrop);
  DropObjectList(constraintsToDrop);
  WarnUndroppedConstraints(constraintsToDrop);
  DropObjectList(removedColumns);

  if (oldEntity.GetName() != entity->GetName()) {
    if (IsBlankTemplate(Settings().SQLRenameTable))
      // Every later statement would name a table the database does not have.
      Log(MessageKind::Error, entity,
          QStringLiteral("Table ") + Quoted(oldEntity.GetName()) + QStringLiteral(" cannot be renamed to ") +
              Quoted(entity->GetName()) + QStringLiteral(": the target has no statement to rename a table."));
    else
      RenameObject(entity);
  }

  // Renamed before any column is added: a new column may be placed after
  // one by its new name.
  if (!renamedColumns.isEmpty() && IsBlankTemplate(Settings().SQLRenameColumn)) {
    // The column would keep its old name, and every later statement would
    // name one the database does not have.
    for (TKORNamedObject* column : std::as_const(renamedColumns)) {
      const TKORNamedObject* old = oldEntity.Attributes().FindCorresponding(column);
      Log(MessageKind::Error, column,
          QStringLiteral("Column ") + Quoted(old ? old->GetName() : QString()) + QStringLiteral(" cannot be renamed to ") +
              Quoted(column->GetName()) + QStringLiteral(": the target has no statement to rename a column."));
    }
  } else {
    RenameObjects(renamedColumns);
  }

  QList<TKORNamedObject*> addedColumns;
  for (TKORNamedObject* column : entity->Attributes())
    if (!oldEntity.Attributes().FindCorresponding(column)) addedColumns.append(column);
  AddObjectList(addedColumns);

  for (const auto& [column, counterpart] : changedColumns) {
    if (column->GetName() != counterpart->GetName() &&
        ReplaceAll(column->GetColumnDefinition(), column->GetName(), counterpart->GetName(), false) ==
            counterpart->GetColumnDefinition())
      continue;
    // A whole-column statement that leaves nullability or the default out
    // keeps them as they were; a change of either then needs its own.
    const bool whole = ModifyColumn(*counterpart);
    // The log tells of the change as the statement made it, as it does of a
    // type changed by a statement of its own.
    if (whole)
      Log(MessageKind::Info, counterpart,
          QStringLiteral("Column ") + Quoted(counterpart->GetName()) + QStringLiteral(" modified."));
    if (!whole || !Restates(Settings().SQLModifyColumn, "%notnull%")) ModifyNullability(*column, *counterpart);
    if (!whole && column->GetDataTypeText() != counterpart->GetDataTypeText()) ModifyDataTypeStep(*counterpart);
    if (!whole || !Restates(Settings().SQLModifyColumn, "%defaultvalue%")) ModifyDefault(*column, *counterpart);
  }

  for (TKORNamedObject* object : entity->Attributes()) {
    auto* column = static_cast<TKORAttribute*>(object);
    if (column->InsertedBeforeMark() || column->MovedMark()) ModifyPositionStep(*column);
  }

  for (TKORConstraint* constraint : newConstraints)
    if (constraint->Type() != ConstraintType::ForeignKey && !FindCorrespondingConstraint(oldConstraints, *constraint))
      AddObject(constraint);
  for (TKORNamedObject* object : constraintsToDrop) {
    auto* constraint = static_cast<TKORConstraint*>(object);
    if (constraint->GeneratedMark() != 1) continue;
    TKORConstraint* counterpart = FindCorrespondingConstraint(newConstraints, *constraint);
    if (counterpart && counterpart->Type() != ConstraintType::ForeignKey) AddObject(counterpart);
  }
  for (TKORNamedObject* index : entity->Indexes())
    if (!oldEntity.Indexes().FindCorresponding(index)) AddObject(index);
  for (TKORNamedObject* index : indexesToDrop)
    if (static_cast<TKORIndex*>(index)->GeneratedMark() == 1)
      if (TKORNamedObject* counterpart = entity->Indexes().FindCorresponding(index)) AddObject(counterpart);

  AddDescriptions(*entity);
  return true;
}

TDBRestructure::TTableChanges TDBRestructure::TableChanges(TKOREntity& oldEntity, TKOREntity& entity) const {
  TTableChanges changes;
  changes.same = entity.GetCreateScript() == oldEntity.GetCreateScript();
  if (changes.same) return changes;

  // Columns: removed, changed (by definition) and, of the changed, renamed.
  // Counterparts keep their ID, so one set of IDs serves both versions.
  for (TKORNamedObject* object : oldEntity.Attributes()) {
    auto* column = static_cast<TKORAttribute*>(object);
    auto* counterpart = dynamic_cast<TKORAttribute*>(entity.Attributes().FindCorresponding(column));
    if (!counterpart) {
      changes.removedColumns.append(column);
      changes.touchedIDs.insert(column->ID());
      continue;
    }
    const QString definition = column->GetColumnDefinition();
    const QString newDefinition = counterpart->GetColumnDefinition();
    if (definition == newDefinition) continue;
    changes.changedColumns.append(qMakePair(column, counterpart));
    changes.touchedIDs.insert(column->ID());
    if (column->GetName() != counterpart->GetName()) changes.renamedColumns.append(counterpart);
  }

  for (TKORNamedObject* object : oldEntity.Indexes()) {
    auto* index = static_cast<TKORIndex*>(object);
    auto* counterpart = dynamic_cast<TKORIndex*>(entity.Indexes().FindCorresponding(index));
    if (ListsAnyOf(index->AttributeIDs(), changes.touchedIDs) || !counterpart ||
        index->GetCreateScript() != counterpart->GetCreateScript())
      changes.indexesToDrop.append(index);
  }

  const QList<TKORConstraint*> newConstraints = entity.GetConstraints();
  for (TKORConstraint* constraint : oldEntity.GetConstraints()) {
    if (constraint->Type() == ConstraintType::ForeignKey) continue;
    const TKORConstraint* counterpart = FindCorrespondingConstraint(newConstraints, *constraint);
    // Where the target drops a NOT NULL or a default by naming the column, not
    // a constraint, it is a property of the column: a removed column takes it
    // along, and the statements of a changed column set or clear it (a whole-
    // column MODIFY states both). Dropped first, a NOT NULL would leave the
    // column open to NULLs while the table changes and come back as a second
    // statement that, on some servers, restates the column without its
    // default and comment.
    if ((constraint->Type() == ConstraintType::NotNull || constraint->Type() == ConstraintType::Default) &&
        !Restates(DropConstraintTemplate(*constraint), "%constraintname%"))
      continue;
    // A key or unique constraint that only gained or lost a column differs in
    // its column list alone; kept, the database would keep the old key.
    if (ListsAnyOf(constraint->GetAttributeIDs(), changes.touchedIDs) || !counterpart ||
        constraint->Value() != counterpart->Value() || constraint->GetName() != counterpart->GetName() ||
        constraint->GetAttributeIDs() != counterpart->GetAttributeIDs())
      changes.constraintsToDrop.append(constraint);
  }
  return changes;
}

QList<TKORNamedObject*> TDBRestructure::ForeignKeysToDrop(const QHash<const TKORTable*, TTableChanges>& changes,
                                                          const QSet<const TKORTable*>& rebuilt) {
  // Whether one of the table's changes reaches the columns: a changed or
  // removed column, or a key or index over them that goes (a server will not
  // drop the key a foreign key refers to, nor the index that serves it).
  const auto reaches = [&changes](const TKORTable* table, const QSet<int>& columns) {
    const auto found = changes.constFind(table);
    if (found == changes.constEnd()) return false;
    for (int id : columns)
      if (found->touchedIDs.contains(id)) return true;
    for (const TKORNamedObject* object : found->indexesToDrop)
      if (ListsAnyOf(static_cast<const TKORIndex*>(object)->AttributeIDs(), columns)) return true;
    for (const TKORNamedObject* object : found->constraintsToDrop)
      if (ListsAnyOf(static_cast<const TKORConstraint*>(object)->GetAttributeIDs(), columns)) return true;
    return false;
  };

  QList<TKORConstraint*> foreignKeys;
  OldDictionary()->GetAllFKConstraints(foreignKeys);
  QList<TKORNamedObject*> drop;
  for (TKORConstraint* key : std::as_const(foreignKeys)) {
    auto* counterpart = Counterpart<TKORConstraint>(NewDictionary(), key);
    const auto* link = dynamic_cast<const TKORKeyConnection*>(key->Owner());
    const TKORTable* parent = link ? link->GetParentEntity() : nullptr;
    const TKORTable* child = link ? link->GetChildEntity() : nullptr;
    bool goes = !counterpart || !parent || !child || rebuilt.contains(parent) || rebuilt.contains(child);
    if (!goes) {
      // The statement that makes it tells its name, tables, columns and rules.
      goes = TemplateFiller().FillConstraint(*key, Settings().SQLAddFKConstraint) !=
             TemplateFiller().FillConstraint(*counterpart, Settings().SQLAddFKConstraint);
    }
    if (!goes) {
      QSet<int> parentColumns;
      QSet<int> childColumns;
      for (const auto& [parentID, childID] : link->GetKeyPairIDs()) {
        parentColumns.insert(parentID);
        childColumns.insert(childID);
      }
      goes = reaches(parent, parentColumns) || reaches(child, childColumns);
    }
    if (goes) drop.append(key);
  }
  return drop;
}

void TDBRestructure::WarnUndroppedConstraints(const QList<TKORNamedObject*>& constraints) {
  for (TKORNamedObject* object : constraints) {
    auto* constraint = static_cast<TKORConstraint*>(object);
    if (constraint->GeneratedMark() == 1 || !constraint->GetName().isEmpty()) continue;
    const QString statementTemplate = DropConstraintTemplate(*constraint);
    if (!statementTemplate.contains(QStringLiteral("%constraintname%"), Qt::CaseInsensitive) ||
        statementTemplate.contains(QStringLiteral("%constraintname%}"), Qt::CaseInsensitive))
      continue;
    // The database keeps the old rule and the new one is never added over it.
    Log(MessageKind::Warning, constraint,
        QStringLiteral("Constraint ") + Quoted(constraint->GetFullName()) +
            QStringLiteral(" has no name and cannot be dropped; it keeps its old definition. "
                           "Name the constraint and alter the database again."));
  }
}

QString TDBRestructure::DropConstraintTemplate(const TKORConstraint& constraint) const {
  switch (constraint.Type()) {
    case ConstraintType::Check:
      return Settings().SQLDropCheckConstraint;
    case ConstraintType::Unique:
      return Settings().SQLDropUniqueConstraint;
    case ConstraintType::PrimaryKey:
      return Settings().SQLDropPKConstraint;
    case ConstraintType::ForeignKey:
      return Settings().SQLDropFKConstraint;
    case ConstraintType::NotNull:
      return Settings().SQLDropNotNullConstraint;
    case ConstraintType::Default:
      return Settings().SQLDropDefaultConstraint;
    default:
      return {};
  }
}

void TDBRestructure::RecreateTableStep(TKOREntity& newEntity, TKOREntity& oldEntity) {
  WriteHeading(QStringLiteral("Drop and recreate table ") + Quoted(oldEntity.GetName()));
  WriteSubHeading(QStringLiteral(
      "Table must be recreated because some of the changes can't be done with the regular commands available."));
  if (!RecreateTable(newEntity, oldEntity)) {
    KeepForeignKeysOf(newEntity, oldEntity);
    return;
  }
  // A new table has lost the comments of the old one.
  TKORDataDictionary* oldModel = OldDictionary();
  SetOldDictionary(nullptr);
  try {
    AddDescriptions(newEntity);
  } catch (...) {
    SetOldDictionary(oldModel);
    throw;
  }
  SetOldDictionary(oldModel);
}

namespace {

bool LinksTable(const TKORConstraint& foreignKey, const TKOREntity& entity) {
  const auto* link = dynamic_cast<const TKORKeyConnection*>(foreignKey.Owner());
  return link && (link->GetParentEntity() == &entity || link->GetChildEntity() == &entity);
}

}  // namespace

void TDBRestructure::KeepForeignKeysOf(TKOREntity& newEntity, TKOREntity& oldEntity) {
  // The database still has the old table, whose foreign keys went at the start
  // of the run: they come back as they were, and those of the new model, which
  // name a table the database does not have, are not tried. A later run finds
  // the database as this one found it.
  QList<TKORConstraint*> oldKeys;
  OldDictionary()->GetAllFKConstraints(oldKeys);
  for (TKORConstraint* key : std::as_const(oldKeys))
    if (key->GeneratedMark() == 1 && LinksTable(*key, oldEntity)) {
      key->SetGeneratedMark(0);
      AddObject(key);
    }
  QList<TKORConstraint*> newKeys;
  NewDictionary()->GetAllFKConstraints(newKeys);
  for (TKORConstraint* key : std::as_const(newKeys))
    if (LinksTable(*key, newEntity)) key->SetGeneratedMark(2);
}

void TDBRestructure::RestoreDropped(const QList<TKORNamedObject*>& objects) {
  for (TKORNamedObject* object : objects) {
    auto* item = dynamic_cast<TKORDatabaseObject*>(object);
    if (!item || item->GeneratedMark() != 1) continue;
    item->SetGeneratedMark(0);
    AddObject(item);
  }
}

bool TDBRestructure::CopyRows(TKOREntity& newEntity, TKOREntity& oldEntity, const QString& copyName) {
  // Bracketed, so that names with blanks or reserved words survive the copy.
  QStringList intoFields;
  QStringList selectFields;
  for (TKORNamedObject* object : newEntity.Attributes()) {
    const auto* column = static_cast<TKORAttribute*>(object);
    const auto* oldColumn = dynamic_cast<const TKORAttribute*>(oldEntity.Attributes().FindCorresponding(column));
    if (!oldColumn) continue;
    intoFields.append(TemplateFiller().BracketedName(*column));
    selectFields.append(TemplateFiller().BracketedName(*oldColumn));
  }
  const int errorsBefore = ErrorCount();
  if (!intoFields.isEmpty()) {
    const QString copyStatement = CopyDataStatement(
        newEntity, ReplaceTemplateValues(TemplateFiller().FillTable(newEntity, Settings().SQLCopyData),
                                         {{QStringLiteral("%intofields%"), intoFields.join(u',')},
                                          {QStringLiteral("%selectfields%"), selectFields.join(u',')}},
                                         TTemplateSections::None));
    if (!ExecuteStatement(copyStatement) || ErrorCount() != errorsBefore) return false;
  }
  return CopyHoldsAllRows(copyName, oldEntity.GetName());
}

void TDBRestructure::LogNotRecreated(TKOREntity& oldEntity, const QString& reason) {
  Log(MessageKind::Error, &oldEntity,
      QStringLiteral("Table ") + Quoted(oldEntity.GetName()) + QStringLiteral(" was not recreated: ") + reason +
          QStringLiteral(". The table and its rows are left as they were."));
}

bool TDBRestructure::RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) {
  const QString name = newEntity.GetName();
  const QString temporaryName = name + QStringLiteral("_TMP");
  const int errorsBefore = ErrorCount();
  const auto failed = [&] { return ErrorCount() != errorsBefore; };

  {
    TTemporaryName temporary(newEntity, temporaryName);
    const bool created =
        ExecuteStatement(TemplateFiller().FillTable(newEntity, Settings().SQLCreateTempTable));
    if (!created || failed()) {
      LogNotRecreated(oldEntity, QStringLiteral("the new table could not be created"));
      return false;
    }
    if (!CopyRows(newEntity, oldEntity, temporaryName) || failed()) {
      LogNotRecreated(oldEntity, QStringLiteral("copying its rows into the new table failed"));
      DropTable(newEntity);
      return false;
    }
  }

  // The server drops a table's triggers with it; dropped here, they are
  // created again by the repair step at the end of the run.
  QList<TKORNamedObject*> dropped;
  for (TKORNamedObject* trigger : oldEntity.Triggers()) dropped.append(trigger);
  DropObjectList(dropped);
  QList<TKORNamedObject*> oldConstraints = AsObjects(oldEntity.GetConstraints());
  DropObjectList(oldConstraints);
  QList<TKORNamedObject*> oldIndexes;
  for (TKORNamedObject* index : oldEntity.Indexes()) oldIndexes.append(index);
  DropObjectList(oldIndexes);
  DropObject(&oldEntity);
  if (oldEntity.GeneratedMark() != 1 || failed()) {
    // Something still uses the old table (a view): it stays whole, with what
    // was dropped from it, and the copy goes.
    LogNotRecreated(oldEntity, QStringLiteral("the old table could not be dropped"));
    RestoreDropped(oldConstraints + oldIndexes + dropped);
    TTemporaryName temporary(newEntity, temporaryName);
    DropTable(newEntity);
    return false;
  }

  {
    // The rename takes its old name from the counterpart: the temporary table.
    TTemporaryName temporary(oldEntity, temporaryName);
    if (!RenameTable(newEntity) || failed()) {
      Log(MessageKind::Error, &newEntity,
          QStringLiteral("Table ") + Quoted(temporaryName) + QStringLiteral(" could not be renamed to ") +
              Quoted(name) + QStringLiteral("; the rows of the table are there."));
      return false;
    }
  }

  for (TKORConstraint* constraint : newEntity.GetConstraints())
    if (constraint->Type() != ConstraintType::ForeignKey) AddObject(constraint);
  for (TKORNamedObject* index : newEntity.Indexes()) AddObject(index);
  return true;
}

bool TDBRestructure::CopyHoldsAllRows(const QString& copyName, const QString& originalName) {
  if (ScriptOnly()) return true;
  try {
    const qint64 copyRows = Connection()->RecordCount(copyName);
    const qint64 originalRows = Connection()->RecordCount(originalName);
    if (copyRows == originalRows) return true;
    Log(MessageKind::Error, nullptr,
        QStringLiteral("Table ") + Quoted(copyName) + QStringLiteral(" holds ") + QString::number(copyRows) +
            QStringLiteral(" rows after the copy, table ") + Quoted(originalName) + QStringLiteral(" holds ") +
            QString::number(originalRows) + QStringLiteral("."));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        QStringLiteral("The rows of table ") + Quoted(originalName) + QStringLiteral(" could not be counted.") +
            kCrLf + error.Message());
  }
  return false;
}

// ---- Columns -----------------------------------------------------------------------------

void TDBRestructure::ModifyDataTypeStep(TKORAttribute& attribute) {
  try {
    if (ModifyColumnDataType(attribute))
      Log(MessageKind::Info, &attribute,
          QStringLiteral("Data type for column ") + Quoted(attribute.GetName()) + QStringLiteral(" modified."));
  } catch (const EKORError& error) {
    // An Error: the column keeps its old type, and the run must not report success.
    Log(MessageKind::Error, &attribute,
        QStringLiteral("Problem modifying data type for column ") + Quoted(attribute.GetName()) +
            QStringLiteral(". ") + kCrLf + error.Message());
  }
}

void TDBRestructure::ModifyPositionStep(TKORAttribute& attribute) {
  if (!OldDictionary()) return;
  try {
    if (ModifyColumnPosition(attribute))
      Log(MessageKind::Info, &attribute,
          QStringLiteral("Position of column ") + Quoted(attribute.GetName()) + QStringLiteral(" modified."));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, &attribute,
        QStringLiteral("Problem modifying the position of column ") + Quoted(attribute.GetName()) +
            QStringLiteral(". ") + kCrLf + error.Message());
  }
}

void TDBRestructure::RenameObjects(const QList<TKORNamedObject*>& list) {
  for (TKORNamedObject* object : list) {
    const auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
    if (!databaseObject || databaseObject->GeneratedMark() != 1) RenameObject(object);
  }
}

void TDBRestructure::RenameObject(TKORNamedObject* object) {
  auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
  if (!databaseObject || databaseObject->GeneratedMark() == 1) return;
  const TKORObjectType type = databaseObject->ObjectType();
  try {
    bool renamed = false;
    if (auto* entity = dynamic_cast<TKOREntity*>(object))
      renamed = RenameTable(*entity);
    else if (auto* attribute = dynamic_cast<TKORAttribute*>(object))
      renamed = RenameColumn(*attribute);
    if (renamed) {
      QString kind = ObjectTypeDbmsTerm(type);
      if (!kind.isEmpty()) kind[0] = kind[0].toUpper();
      Log(MessageKind::Info, object,
          kind + QStringLiteral(" renamed to ") + Quoted(object->GetName()) + QStringLiteral("."));
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, object,
        QStringLiteral("Problem renaming ") + ObjectTypeDbmsTerm(type) + QStringLiteral(".") + kCrLf +
            error.Message());
  }
}

void TDBRestructure::ModifyNullability(TKORAttribute& oldColumn, TKORAttribute& column) {
  if (oldColumn.IsNotNull() == column.IsNotNull()) return;
  if (!oldColumn.IsNotNull()) {
    ModifyColumnSetNotNull(column.NotNullConstraint());
  } else if (oldColumn.NotNullConstraint().GeneratedMark() != 1) {
    // Not when the drop of the column's constraints did it already.
    ModifyColumnDropNotNull(column.NotNullConstraint());
  }
}

void TDBRestructure::ModifyDefault(TKORAttribute& oldColumn, TKORAttribute& column) {
  const QString oldDefault = oldColumn.GetDefaultValue();
  const QString newDefault = column.GetDefaultValue();
  if (oldDefault == newDefault) return;
  const bool oldDefaultDropped = std::as_const(oldColumn).DefaultConstraint().GeneratedMark() == 1;
  if (!oldDefault.isEmpty() && !oldDefaultDropped) ModifyColumnDropDefault(column.DefaultConstraint());
  if (!newDefault.isEmpty()) ModifyColumnSetDefault(column.DefaultConstraint());
}

bool TDBRestructure::ModifyColumnSetDefault(TKORConstraint& constraint) {
  return SetColumnConstraint(constraint, Settings().SQLModifyColumnSetDefault);
}

bool TDBRestructure::ModifyColumnDropDefault(TKORConstraint& constraint) {
  return ExecuteStatement(
      TemplateFiller().FillConstraint(constraint, Settings().SQLModifyColumnDropDefault));
}

bool TDBRestructure::ModifyColumnSetNotNull(TKORConstraint& constraint) {
  return SetColumnConstraint(constraint, Settings().SQLModifyColumnSetNotNull);
}

bool TDBRestructure::ModifyColumnDropNotNull(TKORConstraint& constraint) {
  return ExecuteStatement(
      TemplateFiller().FillConstraint(constraint, Settings().SQLModifyColumnDropNotNull));
}

bool TDBRestructure::SetColumnConstraint(TKORConstraint& constraint, const QString& statementTemplate) {
  const bool done = ExecuteStatement(TemplateFiller().FillConstraint(constraint, statementTemplate));
  // Set here, the constraint is not added a second time by the steps that add
  // the table's new constraints.
  if (done) constraint.SetGeneratedMark(2);
  return done;
}

// ---- Domains -----------------------------------------------------------------------------

bool TDBRestructure::ModifyDomain(TKORDomain& oldDomain) {
  auto* domain = Counterpart<TKORDomain>(NewDictionary(), &oldDomain);
  if (!domain || domain->GetCreateScript() == oldDomain.GetCreateScript()) return true;

  WriteHeading(QStringLiteral("Modify domain ") + Quoted(oldDomain.GetName()));
  TKORTemplateFiller& filler = TemplateFiller();
  if (!oldDomain.GetDefaultValue().isEmpty())
    ExecuteStatement(filler.FillDomain(oldDomain, Settings().SQLModifyDomainDropDefault));
  if (!oldDomain.GetCheckConstraint().isEmpty())
    ExecuteStatement(filler.FillDomain(oldDomain, Settings().SQLModifyDomainDropCheck));

  bool renamed = oldDomain.GetName() == domain->GetName();
  if (!renamed) {
    const QString renameTemplate = Settings().SQLRenameDomain;
    if (IsBlankTemplate(renameTemplate)) {
      // The later statements and the columns would name a domain the database
      // does not have.
      Log(MessageKind::Error, domain,
          QStringLiteral("Domain ") + Quoted(oldDomain.GetName()) + QStringLiteral(" cannot be renamed to ") +
              Quoted(domain->GetName()) + QStringLiteral(": the target has no statement to rename a domain."));
    } else {
      const int errorsBefore = ErrorCount();
      renamed = ExecuteStatement(filler.FillDomain(*domain, renameTemplate)) && ErrorCount() == errorsBefore;
      if (renamed)
        Log(MessageKind::Info, domain, QStringLiteral("Domain renamed to ") + Quoted(domain->GetName()) + u'.');
    }
  }

  // The statements name the domain as the database knows it: by its new name
  // once renamed, else still by the old one.
  std::optional<TTemporaryName> databaseName;
  if (!renamed) databaseName.emplace(*domain, oldDomain.GetName());
  if (oldDomain.DataType().GetTypeText() != domain->DataType().GetTypeText())
    ExecuteStatement(filler.FillDomain(*domain, Settings().SQLModifyDomainDataType));
  if (!domain->GetCheckConstraint().isEmpty())
    ExecuteStatement(filler.FillDomain(*domain, Settings().SQLModifyDomainAddCheck));
  if (!domain->GetDefaultValue().isEmpty())
    ExecuteStatement(filler.FillDomain(*domain, Settings().SQLModifyDomainSetDefault));
  return true;
}
