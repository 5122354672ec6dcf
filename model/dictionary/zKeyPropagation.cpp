#include "zKeyPropagation.h"

#include "zEntity.h"
#include "zExceptions.h"
#include "zNamedObjectsList.h"
#include "zObjectCast.h"
#include "zRelationship.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <set>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Relationship", text); }

}  // namespace

void PropagateRelationshipKeys(TKORModelRoot& dictionary, const TKORMessageEvent& onMessage) {
  QList<TKORRelationshipBase*> relationships;
  QList<TKORRelationship*> full;
  for (TKORNamedObject* object : dictionary)
    if (auto* relationship = ModelCast<TKORRelationshipBase>(object)) {
      relationships.append(relationship);
      full.append(ModelCast<TKORRelationship>(relationship));
    }
  QHash<const TKORConnection*, int> positions;
  positions.reserve(relationships.size());
  for (int i = 0; i < relationships.size(); ++i) {
    positions.insert(relationships[i], i);
    relationships[i]->SetSyncMark(false);
  }

  // A relationship that reported no change reports none again until a table
  // at one of its ends changes; so after a change only the relationships at
  // the tables it touched are asked again. Always taking the first pending one
  // in list order applies the changes in the order one pass after another from
  // the first relationship would.
  std::set<int> pending;
  for (int i = 0; i < relationships.size(); ++i) pending.insert(i);
  const auto markAround = [&](const TKORNamedObject* entity) {
    if (!entity) return;
    QList<int> ends{entity->ID()};
    // A subcategory stands for its supertype at a relationship's end.
    for (const TKORNamedObject* attached : dictionary.AttachedObjects(entity->ID())) ends.append(attached->ID());
    for (int id : std::as_const(ends)) {
      for (const TKORConnection* connection : dictionary.ConnectionsByParent(id))
        if (auto it = positions.constFind(connection); it != positions.cend()) pending.insert(*it);
      for (const TKORConnection* connection : dictionary.ConnectionsByChild(id))
        if (auto it = positions.constFind(connection); it != positions.cend()) pending.insert(*it);
    }
  };

  // A relationship refused a key column that would have come back around a
  // cycle: reported once per relationship.
  QSet<const TKORRelationship*> reported;
  const auto reportCycle = [&](TKORRelationship& relationship) {
    const QString keyName = relationship.TakeBlockedKeyName();
    if (keyName.isEmpty() || reported.contains(&relationship)) return;
    reported.insert(&relationship);
    if (!onMessage) return;
    const TKOREntity* child = relationship.GetChildEntity();
    QString text = Tr("Relationship \"%1\" closes a cycle of identifying relationships: key column \"%2\" was not "
                      "carried into entity \"%3\" again.")
                       .arg(relationship.GetName(), keyName, child ? child->GetName() : QString());
    if (relationship.RelationshipType() == TKORRelationshipKind::NonIdentifying)
      text += u' ' + Tr("The relationship is now non-identifying.");
    onMessage(&relationship, MessageKind::Error, &relationship, text);
  };

  // Key columns are refused rather than carried round a cycle, so the changes
  // end; the bound guards against anything that still escapes that.
  const qint64 maxChanges = 100 * (static_cast<qint64>(relationships.size()) + 10);
  qint64 changes = 0;
  TKORTouchedEntities touched;
  while (!pending.empty()) {
    const int index = *pending.begin();
    TKORRelationshipBase* relationship = relationships[index];
    TKORRelationship* own = full[index];
    const qsizetype touchedBefore = touched.list.size();
    bool changed = false;
    if (own) {
      changed = own->SyncKeys(touched);
      if (own->KeyCycleBlocked()) {
        reportCycle(*own);
        // The refusal left a parent key column without its pair, which may
        // have made the relationship non-identifying: then the column comes
        // in as an ordinary foreign key column on the next turn.
        if (!changed && own->RelationshipType() == TKORRelationshipKind::NonIdentifying) {
          changed = own->SyncKeys(touched);
          if (own->KeyCycleBlocked()) own->TakeBlockedKeyName();
        }
      }
    } else {
      QList<TKOREntity*> list = touched.list;
      changed = relationship->SyncKeys(list);
      for (qsizetype i = touched.list.size(); i < list.size(); ++i) touched.Touch(list[i]);
    }
    if (!changed) {
      pending.erase(pending.begin());
      continue;
    }
    if (++changes > maxChanges)
      throw EKORError(Tr("The keys of relationship \"%1\" keep changing; the foreign keys cannot be brought in "
                         "step. Look for a cycle of identifying relationships.")
                          .arg(relationship->GetName()));
    // A synchronisation changes only the child's columns and key (the parent
    // is marked touched, never changed), so the relationships at the child
    // are the ones to ask again.
    markAround(relationship->GetChildEntity());
    for (qsizetype i = touchedBefore; i < touched.list.size(); ++i) markAround(touched.list[i]);
  }

  for (TKORNamedObject* object : dictionary)
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) entity->ClearChangedPKAttributes();
  for (TKOREntity* entity : std::as_const(touched.list)) entity->Changed();
}
