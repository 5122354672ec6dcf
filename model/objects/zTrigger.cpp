/*
 * Ties a trigger to its owning table and to the column whose autonumber values it supplies. The
 * column holds that link as an ID, so GetAutonumberAttribute searches the table's columns, and
 * GetSequence, LacksItsSequence and CanDelete build on the search. CheckPropertyValue and Check
 * apply the same name rules, and ReadContent rebuilds the code of older files with
 * OldLayoutTriggerHeader.
 */
#include "zTrigger.h"

#include "zAttribute.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSequence.h"
#include "zStrings.h"
#include "zTableServices.h"
#include "zXml.h"

#include <QCoreApplication>

namespace {

const QString kTriggerNameLabel = QStringLiteral("Trigger name");

// Without database settings the limit is passed to CheckName as -1.
int MaxTriggerNameLength(const TKORDatabaseSettings* settings) {
  return settings ? settings->maxtriggernamelength : -1;
}

}  // namespace

TKORTrigger::TKORTrigger(TKOROwner* owner) : TKORCodeObject(owner) { SetObjectType(KORObjectType::Trigger); }

std::unique_ptr<TKORNamedObject> TKORTrigger::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORTrigger>(owner);
}

TKOREntity* TKORTrigger::Entity() const { return dynamic_cast<TKOREntity*>(Owner()); }

TKORAttribute* TKORTrigger::GetAutonumberAttribute() const {
  const TKOREntity* entity = Entity();
  if (!entity) return nullptr;
  for (TKORNamedObject* object : entity->Attributes()) {
    // The unchecked cast relies on the table's attribute list holding nothing but TKORAttribute
    // objects.
    auto* attribute = static_cast<TKORAttribute*>(object);
    if (attribute->GetAutonumberTriggerID() == ID()) return attribute;
  }
  return nullptr;
}

const TKORSequence* TKORTrigger::GetSequence() const {
  const TKORAttribute* attribute = GetAutonumberAttribute();
  // A link copied from another model may name any object: the filler must
  // never take a table for a sequence.
  return attribute ? dynamic_cast<const TKORSequence*>(attribute->GetSequence()) : nullptr;
}

bool TKORTrigger::LacksItsSequence() const {
  // Code without the placeholder, in whatever letter case, never counts as lacking a sequence,
  // since its statement doesn't ask for one.
  return GetAutonumberAttribute() && !GetSequence() && GetCode().contains(u"%seqname%", Qt::CaseInsensitive);
}

void TKORTrigger::CheckPropertyValue(const QString& propertyName, const QString& value) {
  // Values of other properties are accepted unchecked.
  if (!SameText(propertyName, QStringLiteral("ObjectName"))) return;
  const TKOREntity* entity = Entity();
  CheckName(value, kTriggerNameLabel, entity ? &entity->Triggers() : nullptr,
            MaxTriggerNameLength(GetDatabaseSettings()), TKORMessageEvent());
}

void TKORTrigger::FillRow(QStringList& cells) const {
  cells.clear();
  cells.append(GetName());
}

// Problems go out through the messages; the return value is true even for a trigger with a bad
// name or no code.
bool TKORTrigger::Check(bool, const TKORMessageEvent& onMessage) {
  const TKOREntity* entity = Entity();
  CheckName(GetName(), kTriggerNameLabel, entity ? &entity->Triggers() : nullptr,
            MaxTriggerNameLength(GetDatabaseSettings()), onMessage);
  if (GetCode().trimmed().isEmpty())
    AddMessage(MessageKind::Error, QCoreApplication::translate("Trigger", "Trigger contains no code."), onMessage);
  return true;
}

// A refusal arrives as an exception, never as false, so callers have to be ready to catch it.
bool TKORTrigger::CanDelete() {
  if (GetAutonumberAttribute())
    throw EKORError(
        QCoreApplication::translate(
            "Trigger",
            "Unable to delete trigger \"%1\" because one or more attributes are associated with this trigger.")
            .arg(GetName()));
  return true;
}

bool TKORTrigger::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORCodeObject::ReadContent(text);
  // Runs after the base class has read the content, because SetCode here replaces the code. The
  // trigger must already be owned within the dictionary, or the older layout isn't noticed.
  if (IsReadingOldFileFormat(this)) {
    const TKORDatabaseSettings* settings = GetDatabaseSettings();
    // A missing EVENT element reads as 0, which is before insert.
    const int event = StrToIntSafe(XmlReadOwnValue(QStringLiteral("EVENT"), text, QStringLiteral("0")));
    const QString header = OldLayoutTriggerHeader(settings ? settings->ID : QString(), event);
    // With no header for the target or event, the code stays as the base class read it.
    if (!header.isEmpty()) SetCode(header % QStringLiteral("\r\n") % XmlReadOwnValue(QStringLiteral("CODE"), text));
  }
  return result;
}

QString OldLayoutTriggerHeader(const QString& targetID, int event) {
  // Keeps the index below within its three words: 6 / 2 would be 3, past the end, and -1 would
  // pass as AFTER INSERT.
  if (event < 0 || event > 5) return QString();
  static const char* const kEventWords[] = {"INSERT", "UPDATE", "DELETE"};
  // Events come in before/after pairs per word: event 3 gives 3 / 2 = 1, UPDATE, and 3 % 2 = 1,
  // AFTER. For oracle8 the second header line is then "AFTER UPDATE ON %tablename%".
  const QString word = QLatin1String(kEventWords[event / 2]);
  const bool before = event % 2 == 0;
  const QString timing = before ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ");
  const auto lines = [](std::initializer_list<QString> parts) {
    return QStringList(parts).join(QStringLiteral("\r\n"));
  };
  const auto among = [&targetID](std::initializer_list<const char*> ids) {
    for (const char* id : ids)
      if (targetID == QLatin1String(id)) return true;
    return false;
  };

  // Here a before event is written as FOR, so event 4 ends the header with "FOR DELETE AS".
  if (among({"mssqlserver2000", "mssqlserver6", "mssqlserver7", "sybanywhere", "sybase11", "sybase12"}))
    return lines({QStringLiteral("CREATE TRIGGER %triggername%"), QStringLiteral("ON %tablename%"),
                  (before ? QStringLiteral("FOR ") : QStringLiteral("AFTER ")) % word % QStringLiteral(" AS")});
  if (among({"oracle7", "oracle8", "oracle9"}))
    return lines(
        {QStringLiteral("CREATE OR REPLACE TRIGGER %triggername%"), timing % word % QStringLiteral(" ON %tablename%")});
  if (among({"interbase4", "interbase5", "interbase6", "interbase7"}))
    return lines(
        {QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%"), timing % word % QStringLiteral(" AS BEGIN")});
  // Kept apart from the interbase targets because this header stops at AS, while theirs also opens
  // the body with BEGIN.
  if (among({"firebird15"}))
    return lines(
        {QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%"), timing % word % QStringLiteral(" AS")});
  if (among({"db2udb7", "db2udb8"}))
    return lines({QStringLiteral("CREATE TRIGGER %triggername%"),
                  (before ? QStringLiteral("NO CASCADE BEFORE ") : QStringLiteral("AFTER ")) % word %
                      QStringLiteral(" ON %tablename%")});
  if (among({"informix7", "informix8", "informix9"}))
    return lines({QStringLiteral("CREATE OR REPLACE TRIGGER %triggername%"),
                  timing % word % QStringLiteral(" ON %tablename%"), QStringLiteral("FOR EACH ROW")});
  if (among({"maxdb"})) return lines({QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%"), timing % word});
  if (among({"pervasive8", "pervasive2000i", "postgresql7"}))
    return lines({QStringLiteral("CREATE TRIGGER %triggername%"), timing % word % QStringLiteral(" ON %tablename%")});
  return QString();
}
