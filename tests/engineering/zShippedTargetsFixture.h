#pragma once

// A model with every object kind, built on the shipped target a dictionary is
// set to, and the scripts the restructure engine makes to create and drop it.
//
// Column types are named by their concept (DefinitionID, shared by every
// data-type file): the model takes the target's type of that concept, so the
// same model comes out on every target. What a target cannot hold (domains,
// sequences, triggers, views, procedures) is left out, as the model check
// would delete it.

#include "zAttribute.h"
#include "zConnectionClasses.h"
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
#include "zRestructure.h"
#include "zSequence.h"
#include "zTemplateFiller.h"
#include "zTrigger.h"
#include "zView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
constexpr int VarBinary = 42;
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
//
// The types come from the dictionary's current target; which object kinds the
// model holds follows `features`, the target the model is meant for (the
// dictionary's own when none is given).
class TSampleModel {
public:
  explicit TSampleModel(TKORDataDictionary& dictionary, const TKORDatabaseSettings* features = nullptr)
      : m_dictionary(dictionary), m_features(features ? *features : dictionary.DatabaseSettings()) {
    Build();
  }

  TKORDataDictionary& Dictionary() { return m_dictionary; }
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;

private:
  void Build() {
    const TKORDatabaseSettings& settings = m_features;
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
    Column(*customer, QStringLiteral("CUST_ID"), {Concept::Integer, Concept::Decimal})->SetPrimaryKey(true);
    TKORAttribute* name = Column(*customer, QStringLiteral("NAME"), {Concept::Varchar}, QStringLiteral("40"));
    name->SetNotNull(true);
    name->SetDefaultValue(kNameDefault);
    name->SetDescription(QStringLiteral("The customer's name"));
    Column(*customer, QStringLiteral("ACTIVE"), {Concept::Boolean, Concept::Integer});
    Column(*customer, QStringLiteral("BORN"), {Concept::Date, Concept::DateTime});
    Column(*customer, QStringLiteral("NOTES"), {Concept::LongText, Concept::Varchar});
    Column(*customer, QStringLiteral("PHOTO"), {Concept::Blob, Concept::VarBinary, Concept::LongText});

    orders = NewEntity(QStringLiteral("ORDERS"));
    const QString autoNumberType = TypeOfConcept(types, {Concept::AutoNumber});
    TKORAttribute* orderId =
        Column(*orders, QStringLiteral("ORDER_ID"), {Concept::AutoNumber, Concept::Integer, Concept::Decimal});
    orderId->SetPrimaryKey(true);
    orderId->GetDataType().SetSeed(1);
    orderId->GetDataType().SetIncrement(1);
    if (!autoNumberType.isEmpty()) {
      orderId->GetDataType().SetAutoNumber(true);
    } else if (types.GetCapabilities(orderId->GetDataType().ListName()) & KORTypeCapability::AutoNumber) {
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
  const TKORDatabaseSettings& m_features;
};

// One statement of a script with the line it begins with.
struct TStatement {
  QString object;  // the statement's first line, to name it in messages
  QString text;
};

// The statements of a script the restructure engine wrote: it puts an empty
// line before every statement, and its headings are lines framed by the
// target's block-comment marks.
inline QList<TStatement> ScriptStatements(const QString& script, const TKORDatabaseSettings& settings) {
  QList<TStatement> result;
  QStringList lines;
  const auto flush = [&]() {
    // Code that a script sends to the client between terminator switches is
    // the statement it would be without them.
    if (!settings.BLOCKTERMINATORBEGIN.isEmpty() && lines.size() >= 3 &&
        lines.first().trimmed() == settings.BLOCKTERMINATORBEGIN &&
        lines.last().trimmed() == settings.BLOCKTERMINATOREND) {
      lines.removeFirst();
      lines.removeLast();
      QString last = lines.last().trimmed();
      if (last.endsWith(settings.BLOCKTERMINATOR)) last.chop(settings.BLOCKTERMINATOR.size());
      lines.last() = last + settings.TERMINATOR;
    }
    const QString text = lines.join(QStringLiteral("\r\n")).trimmed();
    if (!text.isEmpty()) result.append({text.section(u'\n', 0, 0).trimmed(), text});
    lines.clear();
  };
  for (const QString& line : script.split(QStringLiteral("\r\n"))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
      flush();
    } else if (!settings.BLOCKCOMMENTBEGIN.isEmpty() && trimmed.startsWith(settings.BLOCKCOMMENTBEGIN) &&
               trimmed.endsWith(settings.BLOCKCOMMENTEND)) {
      flush();
    } else {
      lines.append(line);
    }
  }
  flush();
  return result;
}

// The creation and drop scripts of a model, made as the generate command makes
// them: a generation copy of the model, BuildDatabase in script mode, then
// GenerateDropScript, each run by a restructure of its own.
struct TScripts {
  QString creation;
  QString drop;
  QStringList errors;  // the Error lines of both runs' logs
};

inline TScripts GenerateScripts(const TKORDataDictionary& dictionary) {
  std::unique_ptr<TKORDataDictionary> copy = dictionary.PrepareForGeneration(false);
  TScripts scripts;
  const auto run = [&](const std::function<bool(TDBRestructure&)>& step, QString& script) {
    std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("sql"));
    connection->SetDBID(copy->GetTargetDBMS());
    TDBRestructure& restructure = *connection->Restructure();
    if (!step(restructure))
      for (const QString& line : restructure.Lines())
        if (line.startsWith(QStringLiteral("Error"))) scripts.errors.append(line);
    script = restructure.ScriptText();
  };
  run([&](TDBRestructure& r) { return r.BuildDatabase(copy.get(), true); }, scripts.creation);
  run([&](TDBRestructure& r) { return r.GenerateDropScript(copy.get()); }, scripts.drop);
  return scripts;
}

// The statements through tests/engineering/scripts/parse_statements.py (found
// from the test data folder: a compiler cache may make __FILE__ relative); its
// report of the statements that do not parse, empty when all do. The parser
// reads the user-defined types (the domains, as statements name them) as INT.
inline QString ParseFailures(const QString& dialect, const QStringList& userTypes, const QList<TStatement>& statements) {
  QJsonArray list;
  for (const TStatement& statement : statements)
    list.append(QJsonObject{{QStringLiteral("object"), statement.object}, {QStringLiteral("text"), statement.text}});
  const QJsonObject request{{QStringLiteral("dialect"), dialect},
                            {QStringLiteral("user_types"), QJsonArray::fromStringList(userTypes)},
                            {QStringLiteral("statements"), list}};
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QDir(QStringLiteral(QUINTOR_TEST_DATA)).filePath(QStringLiteral("../scripts/parse_statements.py"))});
  if (!python.waitForStarted(10000)) return QStringLiteral("/usr/bin/python3 did not start");
  python.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
  python.closeWriteChannel();
  if (!python.waitForFinished(120000)) return QStringLiteral("the parser did not finish");
  const QString output = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
  if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    return output.isEmpty() ? QStringLiteral("the parser failed") : output;
  return QString();
}

}  // namespace ShippedTargets
