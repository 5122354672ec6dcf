#pragma once

// A model on the fixture target "testsql" for the model check, the generation
// copy and the comparison, held by a real data dictionary:
//
//   CUSTOMER (CUST_ID INTEGER key, NAME VARCHAR(40) not null, described)
//   ORDERS   (ORDER_ID INTEGER key autonumber, QTY DECIMAL(10,2) check VALUE > 0,
//             CODE in domain D_CODE, CUST_ID from CUSTOMER, PROD_ID from PRODUCT)
//            index "IDX_%table%_%counter%" on QTY, trigger TR_ORDERS, table check
//   PRODUCT  (PROD_ID INTEGER key)
//   CUSTOMER_ORDERS, PRODUCT_ORDERS: non-identifying relationships
//   D_CODE domain VARCHAR(20) check; GEN_ORDERS sequence; V_CUST view;
//   P_CLEAN procedure; a text area, a group box and a stamp
//
// The second target "testsql2" (tests/model/data/conversion) has other type
// names for the same concepts and no sequences, views or procedures.

#include "fixturetarget.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zGroupbox.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zStamp.h"
#include "zTextArea.h"
#include "zTrigger.h"
#include "zView.h"

#include <QFile>

#include <stdexcept>

namespace TestSupport {

// Installs "testsql2" beside the fixture target.
inline void InstallSecondTarget(const TFixtureTarget& target) {
  for (const char* name : {"testsql2.def", "testsql2.typ"}) {
    QFile file(QStringLiteral(QUINTOR_TEST_DATA "/conversion/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the second fixture target");
    target.WriteProgramFile(QLatin1String(name), file.readAll());
  }
}

class TGenerationModel {
public:
  explicit TGenerationModel(TKORDataDictionary& dictionary) : m_dictionary(dictionary) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));

    domain = New<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_CODE"));
    domain->DataType().SetTypeName(QStringLiteral("VARCHAR"));
    domain->DataType().SetLength(QStringLiteral("20"));
    domain->SetCheckConstraint(QStringLiteral("VALUE <> ''"));

    customer = New<TKOREntity>(KORObjectType::Entity, QStringLiteral("CUSTOMER"));
    customer->SetDescription(QStringLiteral("Who orders"));
    Column(*customer, QStringLiteral("CUST_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    name = Column(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"), QStringLiteral("40"));
    name->SetNotNull(true);
    name->SetDescription(QStringLiteral("Full name"));

    orders = New<TKOREntity>(KORObjectType::Entity, QStringLiteral("ORDERS"));
    orderId = Column(*orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"));
    orderId->SetPrimaryKey(true);
    orderId->GetDataType().SetAutoNumber(true);
    qty = Column(*orders, QStringLiteral("QTY"), QStringLiteral("DECIMAL"), QStringLiteral("10"));
    qty->GetDataType().SetPrecision(2);
    qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
    code = Column(*orders, QStringLiteral("CODE"), QStringLiteral("INTEGER"));
    code->SetDomainID(domain->ID());
    index = orders->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IDX_%table%_%counter%"));
    index->AttributeIDs().AddAttribute(*qty);
    trigger = orders->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TR_ORDERS"));
    trigger->SetCode(QStringLiteral("AS BEGIN END"));
    check = orders->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->SetNameTemplate(QStringLiteral("TC_QTY"));
    check->SetValue(QStringLiteral("QTY < 1000"));

    product = New<TKOREntity>(KORObjectType::Entity, QStringLiteral("PRODUCT"));
    Column(*product, QStringLiteral("PROD_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);

    customerOrders = Link(*customer, QStringLiteral("CUSTOMER_ORDERS"));
    productOrders = Link(*product, QStringLiteral("PRODUCT_ORDERS"));
    dictionary.PropagateKeys();

    sequence = New<TKORSequence>(KORObjectType::Sequence, QStringLiteral("GEN_ORDERS"));
    view = New<TKORView>(KORObjectType::View, QStringLiteral("V_CUST"));
    view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS SELECT * FROM CUSTOMER"));
    procedure = New<TKORProcedure>(KORObjectType::Procedure, QStringLiteral("P_CLEAN"));
    procedure->SetCode(QStringLiteral("CREATE PROCEDURE P_CLEAN AS BEGIN END"));
    New<TKORTextArea>(KORObjectType::TextArea, QStringLiteral("NOTE"))->SetText(QStringLiteral("A note"));
    New<TKORGroupbox>(KORObjectType::Groupbox, QStringLiteral("SALES"));
    New<TKORStamp>(KORObjectType::Stamp, QStringLiteral("STAMP"));
  }

  template <class T>
  T* New(TKORObjectType type, const QString& objectName) {
    auto* object = m_dictionary.AddNewObject<T>(type);
    object->SetName(objectName);
    return object;
  }
  static TKORAttribute* Column(TKOREntity& entity, const QString& columnName, const QString& type,
                               const QString& length = {}) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(columnName);
    attribute->GetDataType().SetTypeName(type);
    attribute->GetDataType().ApplyTypeDefaults();
    if (!length.isEmpty()) attribute->GetDataType().SetLength(length);
    return attribute;
  }
  TKORRelationship* Link(TKOREntity& parent, const QString& relationshipName) {
    auto* relationship = m_dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetNameTemplate(relationshipName);
    relationship->SetParentObjectID(parent.ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    relationship->CreateForeignKeys();
    return relationship;
  }

  TKOREntity *customer = nullptr, *orders = nullptr, *product = nullptr;
  TKORAttribute *name = nullptr, *orderId = nullptr, *qty = nullptr, *code = nullptr;
  TKORIndex* index = nullptr;
  TKORTrigger* trigger = nullptr;
  TKORConstraint* check = nullptr;
  TKORRelationship *customerOrders = nullptr, *productOrders = nullptr;
  TKORDomain* domain = nullptr;
  TKORSequence* sequence = nullptr;
  TKORView* view = nullptr;
  TKORProcedure* procedure = nullptr;

private:
  TKORDataDictionary& m_dictionary;
};

}  // namespace TestSupport
