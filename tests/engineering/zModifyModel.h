/*
 * Fills a caller's dictionary with a small two-table model and finds its tables and columns again
 * by name. Build calls the New helpers in dependency order: each table before its columns, the
 * indexed column before the index, and the relationship last, since it needs both tables and the
 * parent's key. The helpers keep no state of their own; everything lives in the dictionary or
 * table passed in, so a test can also call them singly to extend the model.
 */
#pragma once

// The model the alter tests start from, on whatever target the dictionary has:
//
//   CUSTOMER (CUST_ID INTEGER key, NAME VARCHAR(40) not null, CITY VARCHAR(30))
//   ORDERS   (ORDER_ID INTEGER key, QTY INTEGER not null default 1,
//             NOTE VARCHAR(100), CUST_ID from CUSTOMER)
//            index IDX_ORDERS_QTY (QTY), check TC_ORDERS_QTY (QTY < 1000)
//   FK_ORDERS_CUSTOMER: CUSTOMER -> ORDERS
//
// Every name is fixed (name templates as plain names), as the generation copy
// leaves them.

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"

namespace ModifyModel {

// The key constraint's name is derived from the argument, so CUSTOMER gets PK_CUSTOMER.
inline TKOREntity* NewTable(TKORDataDictionary& dictionary, const QString& name) {
  auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(name);
  entity->PKConstraint().SetNameTemplate(QStringLiteral("PK_") + name);
  return entity;
}

inline TKORAttribute* NewColumn(TKOREntity& entity, const QString& name, const QString& type,
                                const QString& length = {}) {
  TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
  attribute->SetName(name);
  attribute->GetDataType().SetTypeName(type);
  attribute->GetDataType().ApplyTypeDefaults();
  // Runs after the type defaults so that an explicit length, such as 40 for NAME, replaces the
  // default one. Without a length, as for the INTEGER columns, whatever the defaults set stays.
  if (!length.isEmpty()) attribute->GetDataType().SetLength(length);
  return attribute;
}

inline TKOREntity* Table(const TKORDataDictionary& dictionary, const QString& name) {
  return dictionary.FindEntity(name);
}

// Null when either the table or the column is not found, so a caller can test for a dropped column
// without first looking up its table.
inline TKORAttribute* Column(const TKORDataDictionary& dictionary, const QString& table, const QString& name) {
  TKOREntity* entity = dictionary.FindEntity(table);
  return entity ? dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(name)) : nullptr;
}

// Columns join the index in list order. Each pointer is dereferenced, so none may be null.
inline TKORIndex* NewIndex(TKOREntity& entity, const QString& name, const QList<TKORAttribute*>& columns) {
  TKORIndex* index = entity.AddChild<TKORIndex>();
  index->SetNameTemplate(name);
  for (TKORAttribute* column : columns) index->AttributeIDs().AddAttribute(*column);
  return index;
}

inline TKORRelationship* NewRelationship(TKORDataDictionary& dictionary, TKOREntity& parent, TKOREntity& child,
                                         const QString& name) {
  auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  relationship->SetNameTemplate(name);
  relationship->FKConstraint().SetNameTemplate(name);
  relationship->SetParentObjectID(parent.ID());
  relationship->SetChildObjectID(child.ID());
  relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
  // Both ends and the kind are set before the foreign keys are created from them.
  relationship->CreateForeignKeys();
  dictionary.PropagateKeys();
  return relationship;
}

// Does not look for existing tables: a second call on the same dictionary adds the objects again.
inline void Build(TKORDataDictionary& dictionary) {
  TKOREntity* customer = NewTable(dictionary, QStringLiteral("CUSTOMER"));
  NewColumn(*customer, QStringLiteral("CUST_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
  NewColumn(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"), QStringLiteral("40"))->SetNotNull(true);
  NewColumn(*customer, QStringLiteral("CITY"), QStringLiteral("VARCHAR"), QStringLiteral("30"));

  TKOREntity* orders = NewTable(dictionary, QStringLiteral("ORDERS"));
  NewColumn(*orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
  TKORAttribute* qty = NewColumn(*orders, QStringLiteral("QTY"), QStringLiteral("INTEGER"));
  qty->SetNotNull(true);
  qty->SetDefaultValue(QStringLiteral("1"));
  NewColumn(*orders, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"), QStringLiteral("100"));
  NewIndex(*orders, QStringLiteral("IDX_ORDERS_QTY"), {qty});
  TKORConstraint* check = orders->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetNameTemplate(QStringLiteral("TC_ORDERS_QTY"));
  check->SetValue(QStringLiteral("QTY < 1000"));
  // CUST_ID is not added to ORDERS by hand; it comes from the key of CUSTOMER through this
  // relationship.
  NewRelationship(dictionary, *customer, *orders, QStringLiteral("FK_ORDERS_CUSTOMER"));
}

}  // namespace ModifyModel
