#pragma once

// A small dictionary for the tests of tables, indexes and triggers: a target
// definition set up in code, the dictionary settings that name templates come
// from, and the services the data dictionary will give (name expansion,
// foreign keys, statements) as plain stand-ins. The key propagation here does
// what the relationships' key synchronisation does with the changed key
// columns: it asks each of them whether it is still in its table's key.

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zSettingsList.h"
#include "zTableServices.h"
#include "zTrigger.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace TableFixture {

class TRoot : public TKORModelRoot, public TKORDictionaryServices, public TKORTableServices {
public:
  TRoot() {
    settings.ID = QStringLiteral("testsql");
    settings.BRACKETBEGIN = QStringLiteral("[");
    settings.BRACKETEND = QStringLiteral("]");
    settings.maxtablenamelength = 31;
    settings.maxcolumnnamelength = 31;
    settings.maxindexnamelength = 31;
    settings.maxtriggernamelength = 31;
    settings.maxconstraintnamelength = 31;
    settings.enabletriggers = true;
    settings.enabletableoptions = true;
    settings.enablebeginendtablescripts = true;
    settings.enablepkconstraintnames = true;
    settings.enableuniqueconstraintnames = true;
    settings.enablechecktableconstraintnames = true;
    settings.IdxOrderCodeList = QStringList{QString(), QStringLiteral("ASC"), QStringLiteral("DESC")};
    settings.IdxTypeCodeList = QStringList{QString(), QStringLiteral("UNIQUE")};
    settings.SQLCreateTable = QStringLiteral("CREATE TABLE %tablename%");
    settings.SQLCreateIndex = QStringLiteral("CREATE INDEX %indexname%");
    settings.SQLCreateTrigger = QStringLiteral("%code%");
    settings.SQLAddUniqueConstraint = QStringLiteral("ADD UNIQUE");
    settings.SQLAddPKConstraint = QStringLiteral("ADD PRIMARY KEY");
    ddSettings.SetValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("PK_%tablename%"));
    ddSettings.SetValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%tablename%"));
    ddSettings.SetValue(QStringLiteral("TCCONNAMETEMPLATE"), QStringLiteral("TC_1"));
    ddSettings.SetValue(QStringLiteral("TUCONNAMETEMPLATE"), QStringLiteral("TU_1"));
    ddSettings.SetValue(QStringLiteral("UCONNAMETEMPLATE"), QStringLiteral("U_1"));
  }

  // Model root.
  TKORDatabaseSettings* GetDatabaseSettings() const override { return withTarget ? &settings : nullptr; }
  TSLDatatypes* GetDataTypes() const override { return nullptr; }
  TKORSettingsList* GetDictionarySettings() const override { return &ddSettings; }

  // Dictionary services.
  bool OldFileFormat() const override { return oldFileFormat; }
  const TKORNamedObject* FindPackageItem(const QString&, int) const override { return nullptr; }
  QString FillColumn(TKORAttribute& attribute, const QString&) const override { return attribute.GetName(); }
  QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const override {
    return statementTemplate + u' ' + constraint.GetName();
  }

  // Table services.
  QList<TKORConstraint*> GetForeignKeyConstraints(const TKOREntity& child) override {
    return foreignKeys.value(&child);
  }
  // The table statement holds its primary key, as many targets' templates do.
  QString FillTable(TKOREntity& entity, const QString& statementTemplate) const override {
    if (entity.PKConstraint().IsInForce()) entity.PKConstraint().SetGeneratedMark(2);
    return QString(statementTemplate).replace(QStringLiteral("%tablename%"), entity.GetName());
  }
  QString FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const override {
    constraint.SetGeneratedMark(2);
    return FillConstraint(constraint, statementTemplate);
  }
  QString FillIndex(TKORIndex& index, const QString& statementTemplate) const override {
    return QString(statementTemplate).replace(QStringLiteral("%indexname%"), index.GetName());
  }
  QString FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const override {
    index.SetGeneratedMark(2);
    return FillIndex(index, statementTemplate);
  }
  QString FillTrigger(TKORTrigger& trigger, const QString&) const override { return trigger.GetCode().trimmed(); }

  TKOREntity* NewEntity(const QString& name) {
    auto entity = std::make_unique<TKOREntity>(this);
    entity->SetID(NextID());
    entity->SetName(name);
    return Add(std::move(entity));
  }

  // What the key synchronisation of the relationships does with the changed
  // key columns of every table, then the lists are emptied. Returns how many
  // columns were still in their table's key.
  int PropagateKeys() {
    int inKey = 0;
    for (TKORNamedObject* object : *this) {
      auto* entity = dynamic_cast<TKOREntity*>(object);
      if (!entity) continue;
      for (TKORAttribute* attribute : entity->ChangedPKAttributes())
        if (attribute->IsPrimaryKey() && !attribute->GetName().isEmpty()) ++inKey;
    }
    for (TKORNamedObject* object : *this)
      if (auto* entity = dynamic_cast<TKOREntity*>(object)) entity->ClearChangedPKAttributes();
    return inKey;
  }

  bool withTarget = true;
  bool oldFileFormat = false;
  mutable TKORDatabaseSettings settings;
  mutable TKORSettingsList ddSettings;
  QHash<const TKOREntity*, QList<TKORConstraint*>> foreignKeys;
};

// Collects messages as "kind:text" lines.
struct TMessages {
  QStringList lines;
  TKORMessageEvent Event() {
    return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
    };
  }
};

// Columns by name, in table order.
inline QStringList ColumnNames(const TKOREntity& entity) {
  QStringList names;
  for (const TKORNamedObject* attribute : entity.Attributes()) names.append(attribute->GetName());
  return names;
}

inline TKORAttribute* AddColumn(TKOREntity& entity, const QString& name) {
  TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
  attribute->SetName(name);
  return attribute;
}

}  // namespace TableFixture
