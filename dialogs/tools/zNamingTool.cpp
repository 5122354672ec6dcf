#include "zNamingTool.h"

#include "zApplication.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QHash>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TFormNamingTool", text); }

void AppendList(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& objects) {
  for (TKORNamedObject* object : list) objects.append(object);
}

}  // namespace

QList<TKORNamedObject*> NamingToolObjects(const TKORDataDictionary& dictionary, const QList<TKORObjectType>& kinds) {
  QList<TKORNamedObject*> objects;
  const bool attributes = kinds.contains(KORObjectType::Attribute);
  const bool indexes = kinds.contains(KORObjectType::Index);
  const bool triggers = kinds.contains(KORObjectType::Trigger);
  for (TKORNamedObject* object : dictionary) {
    if (kinds.contains(ObjectKind(object))) objects.append(object);
    auto* entity = ObjectKind(object) == KORObjectType::Entity ? dynamic_cast<TKOREntity*>(object) : nullptr;
    if (!entity) continue;
    if (attributes) AppendList(entity->Attributes(), objects);
    if (indexes) AppendList(entity->Indexes(), objects);
    if (triggers) AppendList(entity->Triggers(), objects);
  }
  return objects;
}

QString ReplaceInName(const QString& name, const QString& search, const QString& replace) {
  return QString(name).replace(search, replace, Qt::CaseInsensitive);
}

int RenameObjects(const QList<TKORNamedObject*>& objects, const std::function<QString(const QString&)>& newName) {
  struct TRename {
    TKORNamedObject* object;
    QString name;
  };
  QList<TRename> renames;
  for (TKORNamedObject* object : objects) {
    const QString old = object->GetName();
    const QString name = newName(old).trimmed();
    if (name == old) continue;
    if (name.isEmpty())
      throw EKORError(Tr("The new name of %1 \"%2\" would be empty.")
                          .arg(ObjectTypeName(ObjectKind(object)).toLower(), object->GetFullName()));
    renames.append({object, name});
  }
  if (renames.isEmpty()) return 0;

  // Names after the change, per list and kind: a changed name must stand alone.
  using TGroup = QPair<const TKORNamedObjectsList*, TKORObjectType>;
  QHash<TGroup, QHash<QString, int>> counts;
  QHash<const TKORNamedObject*, QString> renamed;
  for (const TRename& rename : std::as_const(renames)) renamed.insert(rename.object, rename.name);
  for (const TRename& rename : std::as_const(renames)) {
    const TGroup group(rename.object->OwningList(), ObjectKind(rename.object));
    if (counts.contains(group) || !group.first) continue;
    QHash<QString, int>& names = counts[group];
    for (const TKORNamedObject* member : *group.first)
      if (ObjectKind(member) == group.second) ++names[FoldName(renamed.value(member, member->GetName()))];
  }
  for (const TRename& rename : std::as_const(renames)) {
    const QString folded = FoldName(rename.name);
    if (folded == FoldName(rename.object->GetName())) continue;
    if (counts.value(TGroup(rename.object->OwningList(), ObjectKind(rename.object))).value(folded) > 1)
      throw EKORError(Tr("The new name \"%1\" of %2 \"%3\" would be used twice.")
                          .arg(rename.name, ObjectTypeName(ObjectKind(rename.object)).toLower(),
                               rename.object->GetFullName()));
  }
  for (const TRename& rename : std::as_const(renames)) rename.object->SetName(rename.name);
  return static_cast<int>(renames.size());
}
