#pragma once

// A model holding every kind of object the restructure engine creates, on any
// target: two tables joined by a foreign key, a unique and a table check
// constraint, a column check, default and not-null, an index, a domain and a
// column following it, a sequence, a view, a procedure, a trigger and
// descriptions. The code of the view, procedure and trigger is the caller's,
// since each database system writes it differently; what the target does not
// support is left out.
//
//   CUSTOMER (CUST_ID INTEGER key, NAME VARCHAR(40) not null, CODE D_CODE)
//   ORDERS   (ORDER_ID INTEGER key, QTY DECIMAL(10,2) check QTY > 0,
//             STATUS CHAR(1) not null default 'N', NOTE VARCHAR(200),
//             CUST_ID from CUSTOMER)
//            check TC_QTY, unique TU_NOTE, index IDX_STATUS (STATUS)
//   FK_ORDERS_CUSTOMER: CUSTOMER -> ORDERS, on delete cascade

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <QString>

namespace RestructureFixture {

struct TCode {
  QString view;       // empty: no view
  QString procedure;  // empty: no procedure
  QString trigger;    // empty: no trigger
};

class TShopModel {
public:
  // The dictionary's target must be set; the features it lacks are left out.
  TShopModel(TKORDataDictionary& dictionary, const TCode& code) : dictionary(dictionary) {
    const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
    if (settings.enabledomains) {
      domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
      domain->SetName(QStringLiteral("D_CODE"));
      domain->DataType().SetTypeName(QStringLiteral("VARCHAR"));
      domain->DataType().SetLength(QStringLiteral("20"));
      domain->SetCheckConstraint(QStringLiteral("VALUE IN ('A', 'B')"));
    }
    if (settings.enablesequences) {
      sequence = dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence);
      sequence->SetName(QStringLiteral("GEN_ORDERS"));
      sequence->SetSeed(1);
      sequence->SetIncrement(5);
    }

    customer = NewEntity(QStringLiteral("CUSTOMER"));
    customer->SetDescription(QStringLiteral("Who orders"));
    Column(*customer, QStringLiteral("CUST_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    TKORAttribute* name = Column(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"), QStringLiteral("40"));
    name->SetNotNull(true);
    name->SetDescription(QStringLiteral("The customer's name"));
    if (domain) {
      TKORAttribute* code = Column(*customer, QStringLiteral("CODE"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
      code->SetDomainID(domain->ID());
    }

    orders = NewEntity(QStringLiteral("ORDERS"));
    Column(*orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    TKORAttribute* qty = Column(*orders, QStringLiteral("QTY"), QStringLiteral("DECIMAL"), QStringLiteral("10"));
    qty->GetDataType().SetPrecision(2);
    qty->SetCheckConstraint(QStringLiteral("QTY > 0"));
    status = Column(*orders, QStringLiteral("STATUS"), QStringLiteral("CHAR"), QStringLiteral("1"));
    status->SetNotNull(true);
    status->SetDefaultValue(QStringLiteral("N"));
    TKORAttribute* note = Column(*orders, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    orders->PKConstraint().SetNameTemplate(QStringLiteral("PK_ORDERS"));
    check = orders->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->SetNameTemplate(QStringLiteral("TC_QTY"));
    check->SetValue(QStringLiteral("QTY < 1000"));
    unique = orders->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->SetNameTemplate(QStringLiteral("TU_NOTE"));
    unique->GetAttributeIDs().AddAttribute(*note);
    index = orders->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IDX_STATUS"));
    index->AttributeIDs().AddAttribute(*status);

    relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetNameTemplate(QStringLiteral("CUSTOMER_ORDERS"));
    relationship->FKConstraint().SetNameTemplate(QStringLiteral("FK_ORDERS_CUSTOMER"));
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    relationship->SetDeleteRule(TKORReferentialAction::Cascade);
    relationship->CreateForeignKeys();
    dictionary.PropagateKeys();

    if (settings.enableviews && !code.view.isEmpty()) {
      view = dictionary.AddNewObject<TKORView>(KORObjectType::View);
      view->SetName(QStringLiteral("V_OPEN"));
      view->SetCode(code.view);
    }
    if (settings.enableprocedures && !code.procedure.isEmpty()) {
      procedure = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      procedure->SetName(QStringLiteral("P_CLOSE"));
      procedure->SetCode(code.procedure);
    }
    if (settings.enabletriggers && !code.trigger.isEmpty()) {
      trigger = orders->AddChild<TKORTrigger>();
      trigger->SetName(QStringLiteral("TRG_NOTE"));
      trigger->SetCode(code.trigger);
    }
  }

  TKOREntity* NewEntity(const QString& name) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    return entity;
  }
  static TKORAttribute* Column(TKOREntity& entity, const QString& name, const QString& type,
                               const QString& length = {}) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    attribute->GetDataType().SetTypeName(type);
    attribute->GetDataType().ApplyTypeDefaults();
    if (!length.isEmpty()) attribute->GetDataType().SetLength(length);
    return attribute;
  }

  TKORDataDictionary& dictionary;
  TKORDomain* domain = nullptr;
  TKORSequence* sequence = nullptr;
  TKOREntity *customer = nullptr, *orders = nullptr;
  TKORAttribute* status = nullptr;
  TKORConstraint *check = nullptr, *unique = nullptr;
  TKORIndex* index = nullptr;
  TKORRelationship* relationship = nullptr;
  TKORView* view = nullptr;
  TKORProcedure* procedure = nullptr;
  TKORTrigger* trigger = nullptr;
};

}  // namespace RestructureFixture
