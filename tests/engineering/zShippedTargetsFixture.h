#pragma once

// A model with every object kind, built on the shipped target a dictionary is
// set to, and the statements that create and drop it, filled through the
// target's templates in the order a database is built and dropped.
//
// Column types are named by their concept (DefinitionID, shared by every
// data-type file): the model takes the target's type of that concept, so the
// same model comes out on every target. What a target cannot hold (domains,
// sequences, triggers, views, procedures) is left out, as the model check
// would delete it.

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zTemplateFiller.h"
#include "zTrigger.h"
#include "zView.h"

#include <QStringList>

#include <functional>
#include <stdexcept>

namespace ShippedTargets {

// Concepts of the shared data-type numbering (definitions/README.md).
namespace Concept {
constexpr int Integer = 1;
constexpr int Decimal = 5;
constexpr int Double = 10;
constexpr int Varchar = 20;
constexpr int Char = 21;
constexpr int LongText = 25;
constexpr int Date = 30;
constexpr int DateTime = 31;
constexpr int Blob = 40;
constexpr int AutoNumber = 50;
constexpr int Boolean = 60;
}  // namespace Concept

// A string default that needs escaping on every target: a quote, a backslash.
inline const QString kNameDefault = QStringLiteral("it's a \\ test");

// The target's list name of a concept, trying the fall-backs in order; empty
// when it has none of them.
inline QString TypeOfConcept(const TSLDatatypes& types, std::initializer_list<int> concepts) {
  for (int conceptID : concepts) {
    const int index = types.IndexOfDefinitionID(conceptID);
    if (index >= 0) return types.GetDefinition(index).ListName;
  }
  return QString();
}

// Trigger and procedure bodies are the one part the model holds in the
// target's own language.
struct TCodeTexts {
  QString trigger;
  QString procedure;
};

inline TCodeTexts CodeTexts(const TKORDatabaseSettings& settings) {
  const QString driver = settings.drivername.toLower();
  if (driver == u"mysql")
    return {QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename% FOR EACH ROW\r\n"
                           "SET NEW.NOTE = COALESCE(NEW.NOTE, 'none')"),
            QStringLiteral("CREATE PROCEDURE %procname%()\r\nBEGIN\r\n  UPDATE ORDERS SET STATUS = 'C';\r\nEND")};
  if (driver == u"interbase")
    return {QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename% ACTIVE BEFORE UPDATE POSITION 1 AS\r\n"
                           "BEGIN\r\n  IF (NEW.NOTE IS NULL) THEN NEW.NOTE = 'none';\r\nEND"),
            QStringLiteral("CREATE PROCEDURE %procname% AS\r\nBEGIN\r\n  UPDATE ORDERS SET STATUS = 'C';\r\nEND")};
  if (driver == u"oracle")
    return {QStringLiteral("CREATE OR REPLACE TRIGGER %triggername%\r\nBEFORE INSERT ON %tablename%\r\nFOR EACH ROW\r\n"
                           "BEGIN\r\n  :NEW.NOTE := NVL(:NEW.NOTE, 'none');\r\nEND;"),
            QStringLiteral("CREATE OR REPLACE PROCEDURE %procname% AS\r\nBEGIN\r\n  UPDATE ORDERS SET STATUS = 'C';\r\n"
                           "END;")};
  if (driver == u"mssqlserver")
    return {QStringLiteral("CREATE TRIGGER %triggername% ON %tablename% AFTER INSERT AS\r\n"
                           "UPDATE ORDERS SET NOTE = 'none' WHERE NOTE IS NULL"),
            QStringLiteral("CREATE PROCEDURE %procname% AS\r\nUPDATE ORDERS SET STATUS = 'C'")};
  return {QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT ON %tablename%\r\nFOR EACH ROW\r\n"
                         "SET NOTE = 'none'"),
          QStringLiteral("CREATE PROCEDURE %procname%()\r\nBEGIN\r\n  UPDATE ORDERS SET STATUS = 'C';\r\nEND")};
}

// The model:
//   D_AMOUNT  domain DECIMAL(10,2), check VALUE >= 0, default 0
//   SEQ_ORDERS sequence
//   CUSTOMER  (CUST_ID INTEGER key, NAME VARCHAR(40) not null default kNameDefault,
//              ACTIVE BOOLEAN, BORN DATE, NOTES long text, PHOTO blob), descriptions
//   ORDERS    (ORDER_ID autonumber key, QTY DECIMAL(10,2) check QTY > 0,
//              AMOUNT D_AMOUNT, STATUS CHAR(1) not null default N, NOTE VARCHAR(200),
//              PLACED date and time, WEIGHT double, CUST_ID from CUSTOMER)
//              check TC_QTY, unique TU_NOTE, index IDX_STATUS, trigger TRG_ORDERS
//   FK_ORDERS_CUSTOMER on delete cascade where the target allows it
//   V_OPEN view, P_CLOSE procedure
class TSampleModel {
public:
  explicit TSampleModel(TKORDataDictionary& dictionary) : m_dictionary(dictionary) { Build(); }

  TKORDataDictionary& Dictionary() { return m_dictionary; }
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;

private:
  void Build() {
    const TKORDatabaseSettings& settings = m_dictionary.DatabaseSettings();
    const TSLDatatypes& types = m_dictionary.DataTypes();
    const TCodeTexts code = CodeTexts(settings);

    TKORDomain* amountDomain = nullptr;
    if (settings.enabledomains && !settings.SQLCreateDomain.isEmpty()) {
      amountDomain = m_dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
      amountDomain->SetName(QStringLiteral("D_AMOUNT"));
      amountDomain->DataType().SetTypeName(TypeOfConcept(types, {Concept::Decimal}));
      amountDomain->DataType().SetLength(QStringLiteral("10"));
      amountDomain->DataType().SetPrecision(2);
      amountDomain->SetCheckConstraint(QStringLiteral("VALUE >= 0"));
      amountDomain->SetDefaultValue(QStringLiteral("0"));
    }
    TKORSequence* sequence = nullptr;
    if (settings.enablesequences && !settings.SQLCreateSequence.isEmpty()) {
      sequence = m_dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence);
      sequence->SetName(QStringLiteral("SEQ_ORDERS"));
      sequence->SetSeed(1);
      sequence->SetIncrement(1);
      if (!settings.SeqCycleCodeList.isEmpty()) sequence->SetCycle(settings.SeqCycleCodeList.first());
    }

    customer = NewEntity(QStringLiteral("CUSTOMER"));
    customer->SetDescription(QStringLiteral("Customers' table"));
    Column(*customer, QStringLiteral("CUST_ID"), {Concept::Integer})->SetPrimaryKey(true);
    TKORAttribute* name = Column(*customer, QStringLiteral("NAME"), {Concept::Varchar}, QStringLiteral("40"));
    name->SetNotNull(true);
    name->SetDefaultValue(kNameDefault);
    name->SetDescription(QStringLiteral("The customer's name"));
    Column(*customer, QStringLiteral("ACTIVE"), {Concept::Boolean, Concept::Integer});
    Column(*customer, QStringLiteral("BORN"), {Concept::Date, Concept::DateTime});
    Column(*customer, QStringLiteral("NOTES"), {Concept::LongText, Concept::Varchar});
    Column(*customer, QStringLiteral("PHOTO"), {Concept::Blob});

    orders = NewEntity(QStringLiteral("ORDERS"));
    const QString autoNumberType = TypeOfConcept(types, {Concept::AutoNumber});
    TKORAttribute* orderId =
        Column(*orders, QStringLiteral("ORDER_ID"), {Concept::AutoNumber, Concept::Integer});
    orderId->SetPrimaryKey(true);
    if (autoNumberType.isEmpty() && types.GetCapabilities(orderId->GetDataType().ListName()) &
                                        KORTypeCapability::AutoNumber) {
      if (settings.simulateautonumber == 0) orderId->GetDataType().SetAutoNumber(true);
      else if (settings.simulateautonumber == 2 && sequence) orderId->SetSequenceID(sequence->ID());
    }
    TKORAttribute* qty = Column(*orders, QStringLiteral("QTY"), {Concept::Decimal}, QStringLiteral("10"));
    qty->GetDataType().SetPrecision(2);
    qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
    TKORAttribute* amount = Column(*orders, QStringLiteral("AMOUNT"), {Concept::Decimal}, QStringLiteral("10"));
    amount->GetDataType().SetPrecision(2);
    if (amountDomain) amount->SetDomainID(amountDomain->ID());
    TKORAttribute* status = Column(*orders, QStringLiteral("STATUS"), {Concept::Char}, QStringLiteral("1"));
    status->SetNotNull(true);
    status->SetDefaultValue(QStringLiteral("N"));
    TKORAttribute* note = Column(*orders, QStringLiteral("NOTE"), {Concept::Varchar}, QStringLiteral("200"));
    if (settings.uniquealwaysnotnull) note->SetNotNull(true);
    Column(*orders, QStringLiteral("PLACED"), {Concept::DateTime, Concept::Date});
    Column(*orders, QStringLiteral("WEIGHT"), {Concept::Double, Concept::Decimal});
    orders->PKConstraint().SetNameTemplate(QStringLiteral("PK_ORDERS"));
    customer->PKConstraint().SetNameTemplate(QStringLiteral("PK_CUSTOMER"));
    if (settings.enabletableconstraints) {
      TKORConstraint* check = orders->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
      check->SetNameTemplate(QStringLiteral("TC_QTY"));
      check->SetValue(QStringLiteral("QTY < 1000"));
      TKORConstraint* unique = orders->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
      unique->SetNameTemplate(QStringLiteral("TU_NOTE"));
      unique->GetAttributeIDs().AddAttribute(*note);
    }
    if (settings.enableindexes) {
      TKORIndex* index = orders->AddChild<TKORIndex>();
      index->SetNameTemplate(QStringLiteral("IDX_STATUS"));
      if (settings.IdxOrderCodeList.size() > 2) index->SetSortOption(settings.IdxOrderCodeList.at(2));
      index->AttributeIDs().AddAttribute(*status);
    }

    if (settings.enablerelationships) {
      auto* relationship = m_dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
      relationship->SetNameTemplate(QStringLiteral("CUSTOMER_ORDERS"));
      relationship->FKConstraint().SetNameTemplate(QStringLiteral("FK_ORDERS_CUSTOMER"));
      relationship->SetParentObjectID(customer->ID());
      relationship->SetChildObjectID(orders->ID());
      relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
      if (settings.enablerefint &&
          (settings.refintondelete & ReferentialActionBit(TKORReferentialAction::Cascade)))
        relationship->SetDeleteRule(TKORReferentialAction::Cascade);
      relationship->CreateForeignKeys();
      m_dictionary.PropagateKeys();
    }

    if (settings.enabletriggers && !settings.SQLCreateTrigger.isEmpty()) {
      TKORTrigger* trigger = orders->AddChild<TKORTrigger>();
      trigger->SetName(QStringLiteral("TRG_ORDERS"));
      trigger->SetCode(code.trigger);
    }
    if (settings.enableviews && !settings.SQLCreateView.isEmpty()) {
      auto* view = m_dictionary.AddNewObject<TKORView>(KORObjectType::View);
      view->SetName(QStringLiteral("V_OPEN"));
      view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT ORDER_ID, QTY FROM ORDERS WHERE STATUS = 'N'"));
    }
    if (settings.enableprocedures && !settings.SQLCreateProcedure.isEmpty()) {
      auto* procedure = m_dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      procedure->SetName(QStringLiteral("P_CLOSE"));
      procedure->SetCode(code.procedure);
    }
  }

  TKOREntity* NewEntity(const QString& name) {
    auto* entity = m_dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    return entity;
  }

  TKORAttribute* Column(TKOREntity& entity, const QString& name, std::initializer_list<int> concepts,
                        const QString& length = {}) {
    const QString type = TypeOfConcept(m_dictionary.DataTypes(), concepts);
    if (type.isEmpty())
      throw std::runtime_error("target " + m_dictionary.GetTargetDBMS().toStdString() + " has no type for " +
                               name.toStdString());
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    attribute->GetDataType().SetTypeName(type);
    attribute->GetDataType().ApplyTypeDefaults();
    if (!length.isEmpty() && (m_dictionary.DataTypes().GetCapabilities(type) & KORTypeCapability::Length))
      attribute->GetDataType().SetLength(length);
    return attribute;
  }

  TKORDataDictionary& m_dictionary;
};

// GeneratedMark and DescriptionMark cleared on every object, as a run starts.
inline void ClearMarks(TKORDataDictionary& dictionary) {
  QList<TKORNamedObject*> objects;
  dictionary.GetAllObjects(objects);
  for (TKORNamedObject* object : objects)
    if (auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object)) {
      databaseObject->SetGeneratedMark(0);
      databaseObject->SetDescriptionMark(0);
    }
}

// One statement with what it is for.
struct TStatement {
  QString object;  // "table ORDERS" and the like
  QString text;
};

// The creation statements in the order a database is built: domains,
// sequences, every table with its indexes, constraints and descriptions,
// foreign keys, views, procedures, triggers. Empty statements (a template the
// target does not have) are left out; embedded constraints are not repeated.
inline QList<TStatement> CreationStatements(TKORDataDictionary& dictionary) {
  ClearMarks(dictionary);
  const TKORDatabaseSettings& s = dictionary.DatabaseSettings();
  TKORTemplateFiller filler(&s);
  QList<TStatement> result;
  const auto add = [&result](const TKORNamedObject& object, const QString& text) {
    if (!text.trimmed().isEmpty()) result.append({object.GetFullName(), text});
  };
  const auto addConstraint = [&](TKORConstraint& constraint) {
    if (constraint.GeneratedMark() == 2) return;
    const QString* statementTemplate = nullptr;
    switch (constraint.Type()) {
      case ConstraintType::Check: statementTemplate = &s.SQLAddCheckConstraint; break;
      case ConstraintType::Unique: statementTemplate = &s.SQLAddUniqueConstraint; break;
      case ConstraintType::PrimaryKey: statementTemplate = &s.SQLAddPKConstraint; break;
      case ConstraintType::ForeignKey: statementTemplate = &s.SQLAddFKConstraint; break;
      case ConstraintType::NotNull: statementTemplate = &s.SQLAddNotNullConstraint; break;
      case ConstraintType::Default: statementTemplate = &s.SQLAddDefaultConstraint; break;
      default: return;
    }
    add(constraint, filler.FillConstraintAndMark(constraint, *statementTemplate));
  };

  QList<TKORDomain*> domains;
  dictionary.GetDomains(domains);
  for (TKORDomain* domain : domains) add(*domain, filler.FillDomain(*domain, s.SQLCreateDomain));
  QList<TKORSequence*> sequences;
  dictionary.GetSequences(sequences);
  for (TKORSequence* sequence : sequences) add(*sequence, filler.FillSequence(*sequence, s.SQLCreateSequence));
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (TKOREntity* entity : entities) {
    add(*entity, filler.FillTable(*entity, s.SQLCreateTable));
    for (TKORNamedObject* object : entity->Indexes()) {
      auto& index = static_cast<TKORIndex&>(*object);
      if (index.GeneratedMark() != 2) add(index, filler.FillIndexAndMark(index, s.SQLCreateIndex));
    }
    for (TKORConstraint* constraint : entity->GetConstraints())
      if (constraint->Type() != ConstraintType::ForeignKey) addConstraint(*constraint);
    if (s.enablecomments) {
      if (entity->DescriptionMark() != 2 && !entity->Description().trimmed().isEmpty())
        add(*entity, filler.FillTable(*entity, s.SQLModifyTableComment));
      for (TKORNamedObject* object : entity->Attributes()) {
        auto& attribute = static_cast<TKORAttribute&>(*object);
        if (attribute.DescriptionMark() != 2 && !attribute.Description().trimmed().isEmpty())
          add(attribute, filler.FillColumn(attribute, s.SQLModifyColumnComment));
      }
    }
  }
  QList<TKORConstraint*> foreignKeys;
  dictionary.GetAllFKConstraints(foreignKeys);
  for (TKORConstraint* constraint : foreignKeys) addConstraint(*constraint);
  QList<TKORView*> views;
  dictionary.GetViews(views);
  for (TKORView* view : views) add(*view, filler.FillView(*view, s.SQLCreateView));
  QList<TKORProcedure*> procedures;
  dictionary.GetProcedures(procedures);
  for (TKORProcedure* procedure : procedures) add(*procedure, filler.FillProcedure(*procedure, s.SQLCreateProcedure));
  QList<TKORTrigger*> triggers;
  dictionary.GetAllTriggers(triggers);
  for (TKORTrigger* trigger : triggers) add(*trigger, filler.FillTrigger(*trigger, s.SQLCreateTrigger));
  return result;
}

// The drop statements in the order a drop script takes: triggers, procedures,
// views, sequences, foreign keys, tables, domains.
inline QList<TStatement> DropStatements(TKORDataDictionary& dictionary) {
  ClearMarks(dictionary);
  const TKORDatabaseSettings& s = dictionary.DatabaseSettings();
  TKORTemplateFiller filler(&s);
  QList<TStatement> result;
  const auto add = [&result](const TKORNamedObject& object, const QString& text) {
    if (!text.trimmed().isEmpty()) result.append({object.GetFullName(), text});
  };
  QList<TKORTrigger*> triggers;
  dictionary.GetAllTriggers(triggers);
  for (TKORTrigger* trigger : triggers) add(*trigger, filler.FillTrigger(*trigger, s.SQLDropTrigger));
  QList<TKORProcedure*> procedures;
  dictionary.GetProcedures(procedures);
  for (TKORProcedure* procedure : procedures) add(*procedure, filler.FillProcedure(*procedure, s.SQLDropProcedure));
  QList<TKORView*> views;
  dictionary.GetViews(views);
  for (TKORView* view : views) add(*view, filler.FillView(*view, s.SQLDropView));
  QList<TKORSequence*> sequences;
  dictionary.GetSequences(sequences);
  for (TKORSequence* sequence : sequences) add(*sequence, filler.FillSequence(*sequence, s.SQLDropSequence));
  QList<TKORConstraint*> foreignKeys;
  dictionary.GetAllFKConstraints(foreignKeys);
  for (TKORConstraint* constraint : foreignKeys) add(*constraint, filler.FillConstraint(*constraint, s.SQLDropFKConstraint));
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (TKOREntity* entity : entities) add(*entity, filler.FillTable(*entity, s.SQLDropTable));
  QList<TKORDomain*> domains;
  dictionary.GetDomains(domains);
  for (TKORDomain* domain : domains) add(*domain, filler.FillDomain(*domain, s.SQLDropDomain));
  return result;
}

}  // namespace ShippedTargets
