/*
 * Holds a sequence's values and carries them between the property grid, XML, copies and the create
 * script. The target's settings decide which properties show, which codes a check drops and
 * whether columns block deletion; without settings the script is empty and deletion is free.
 * Columns refer to a sequence by ID, so counting and unlinking go through the dictionary at the
 * root of the owner chain. The property names and the XML tags each have to agree between their
 * reading and writing methods.
 */
#include "zSequence.h"

#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSchemaObjectServices.h"
#include "zXml.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Sequence", text); }

// Without a target there is no length to give, and CheckName receives -1 in its place.
int MaxSequenceNameLength(const TKORDatabaseSettings* settings) {
  return settings ? settings->maxsequencenamelength : -1;
}

PropertyState HiddenUnless(bool shown, PropertyState state) { return shown ? state : PropertyState::Hidden; }

// An integer element of the sequence, "1" when it is missing. A value that is
// not an integer fails the whole read, naming the element.
int ReadIntElement(const QString& tag, const QString& text) {
  // The default passes through the same strict parse as stored text. A missing SEED therefore
  // reads as 1, whereas a newly constructed sequence holds 0.
  const QString value = XmlReadOwnValue(tag, text, QStringLiteral("1"));
  try {
    return StrToIntStrict(value);
  } catch (const EKORError& error) {
    // The parse error knows only the value; rethrowing adds the element's tag and keeps the first
    // message as the second argument.
    throw EKORFormatError(
        QCoreApplication::translate("Xml", "Error reading element \"%1\" from XML: %2").arg(tag, error.Message()));
  }
}

// Runs during static initialisation. A linker may leave an unreferenced object file out of a
// static library, and a call to RegisterSequenceClass refers to this one. Both may run, so
// registering has to bear repetition.
[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORSequence>(KORObjectType::Sequence);

}  // namespace

void RegisterSequenceClass() { RegisterObjectClassOf<TKORSequence>(KORObjectType::Sequence); }

TKORSequence::TKORSequence(TKOROwner* owner) : TKORDatabaseObject(owner) { SetObjectType(KORObjectType::Sequence); }

std::unique_ptr<TKORNamedObject> TKORSequence::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORSequence>(owner);
}

QString TKORSequence::GetCreateScript() {
  const TKORSchemaObjectServices* services = GetSchemaObjectServices(this);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  // Both the filler and the target's template are needed; if either is absent the script is empty
  // rather than an error.
  return services && settings ? services->FillSequence(*this, settings->SQLCreateSequence) : QString();
}

int TKORSequence::CountUsingAttributes() const { return CountAttributesUsingSequence(*this, ID()); }

int TKORSequence::UnlinkAttributes() {
  const TKORNamedObjectsList* dictionary = GetDictionaryList(this);
  if (!dictionary) return 0;
  // Works in two passes: the walk only collects, and the links are cleared afterwards, because
  // SetSequenceID can remove a trigger and so change a table while it is being walked.
  QList<TKORAttribute*> linked;
  ForEachAttribute(*dictionary, [this, &linked](TKORAttribute* attribute) {
    // Compares the stored ID, whereas the counting walk asks GetSequenceID. The number returned
    // here may therefore differ from CountUsingAttributes.
    if (attribute->StoredSequenceID() == ID()) linked.append(attribute);
  });
  // Unlinking may delete a trigger of the column's table, never a column:
  // the columns collected stay valid.
  for (TKORAttribute* attribute : linked) attribute->SetSequenceID(-1);
  return static_cast<int>(linked.size());
}

// ---- Properties ----------------------------------------------------------------

QString TKORSequence::GetPropertyValue(const QString& propertyName) const {
  // A new field needs a branch here and in SetPropertyValue, and one in GetPropertyState if the
  // target can hide it. A name without a branch goes to the base class.
  if (IsPropertyName(propertyName, QLatin1StringView("Increment"))) return QString::number(m_increment);
  if (IsPropertyName(propertyName, QLatin1StringView("Seed"))) return QString::number(m_seed);
  if (IsPropertyName(propertyName, QLatin1StringView("Max"))) return m_max;
  if (IsPropertyName(propertyName, QLatin1StringView("Min"))) return m_min;
  if (IsPropertyName(propertyName, QLatin1StringView("Cycle"))) return m_cycle;
  if (IsPropertyName(propertyName, QLatin1StringView("Cache"))) return m_cache;
  if (IsPropertyName(propertyName, QLatin1StringView("CacheCode"))) return m_cacheCode;
  if (IsPropertyName(propertyName, QLatin1StringView("Order"))) return m_order;
  return TKORDatabaseObject::GetPropertyValue(propertyName);
}

void TKORSequence::SetPropertyValue(const QString& propertyName, const QString& value) {
  // The parse comes before the assignment, so a refused text such as "12x" throws and leaves the
  // old number in place. The values are not compared with each other or with the target's limits.
  if (IsPropertyName(propertyName, QLatin1StringView("Increment")))
    m_increment = StrToIntStrict(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("Seed")))
    m_seed = StrToIntStrict(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("Max")))
    m_max = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("Min")))
    m_min = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("Cycle")))
    m_cycle = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("Cache")))
    m_cache = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("CacheCode")))
    m_cacheCode = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("Order")))
    m_order = value;
  else
    TKORDatabaseObject::SetPropertyValue(propertyName, value);
}

PropertyState TKORSequence::GetPropertyState(const QString& propertyName) const {
  // The base state is the result for whatever the target does not hide. Seed has no branch below,
  // so it keeps that state even without a target, while Increment, Max and the others that are
  // tested become hidden.
  const PropertyState state = TKORDatabaseObject::GetPropertyState(propertyName);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (IsPropertyName(propertyName, QLatin1StringView("Increment")))
    return HiddenUnless(settings && settings->EnableSeqIncrement, state);
  if (IsPropertyName(propertyName, QLatin1StringView("Max")))
    return HiddenUnless(settings && settings->EnableSeqMax, state);
  if (IsPropertyName(propertyName, QLatin1StringView("Min")))
    return HiddenUnless(settings && settings->EnableSeqMin, state);
  // Cycle and Order have no switch of their own: an empty code list means that the target lacks
  // them. Check uses the same test to drop a stored code.
  if (IsPropertyName(propertyName, QLatin1StringView("Cycle")))
    return HiddenUnless(settings && !settings->SeqCycleCodeList.isEmpty(), state);
  if (IsPropertyName(propertyName, QLatin1StringView("Cache")) ||
      IsPropertyName(propertyName, QLatin1StringView("CacheCode")))
    return HiddenUnless(settings && settings->EnableSeqCache, state);
  if (IsPropertyName(propertyName, QLatin1StringView("Order")))
    return HiddenUnless(settings && !settings->SeqOrderCodeList.isEmpty(), state);
  return state;
}

void TKORSequence::CheckPropertyValue(const QString& propertyName, const QString& value) {
  // Other properties pass without a test; a text that is no integer is refused only when
  // SetPropertyValue parses it.
  if (!IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return;
  // The grid always says "Sequence name"; the model check uses the target's word.
  CheckName(value, Tr("Sequence name"), GetDictionaryList(this), MaxSequenceNameLength(GetDatabaseSettings()),
            TKORMessageEvent());
}

// ---- Copying, checks, deletion ----------------------------------------------------------------

void TKORSequence::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = dynamic_cast<const TKORSequence*>(&source);
  // A source of another class gives only its base part, which is already copied at this point.
  if (!other || other == this) return;
  m_increment = other->m_increment;
  m_seed = other->m_seed;
  m_max = other->m_max;
  m_min = other->m_min;
  m_cycle = other->m_cycle;
  m_cache = other->m_cache;
  m_cacheCode = other->m_cacheCode;
  m_order = other->m_order;
}

// Changes the object as well as reporting on it: unsupported codes are cleared here. Each return
// gives true, so the caller learns of problems through the messages and not from the result.
bool TKORSequence::Check(bool, const TKORMessageEvent& onMessage) {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  const QString label = Tr("%1 name").arg(settings ? settings->seqlabel : QStringLiteral("Sequence"));
  CheckName(GetName(), label, GetDictionaryList(this), MaxSequenceNameLength(settings), onMessage);
  // Without a target nothing can be called unsupported, so the codes stay as they are.
  if (!settings) return true;
  if (settings->SeqCycleCodeList.isEmpty() && !m_cycle.isEmpty()) {
    AddMessage(MessageKind::Warning, Tr("Cycle code not supported by target DBMS. Cycle code deleted."), onMessage);
    m_cycle.clear();
  }
  // The cache code is dropped together with the cache text and under the same single warning.
  if (!settings->EnableSeqCache && !m_cache.isEmpty()) {
    AddMessage(MessageKind::Warning, Tr("Cache code not supported by target DBMS. Cache code deleted."), onMessage);
    m_cache.clear();
    m_cacheCode.clear();
  }
  if (settings->SeqOrderCodeList.isEmpty() && !m_order.isEmpty()) {
    AddMessage(MessageKind::Warning, Tr("Order code not supported by target DBMS. Order code deleted."), onMessage);
    m_order.clear();
  }
  return true;
}

bool TKORSequence::CanDelete() {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  // Without a target, or on one without sequences, deletion is allowed with no count, even if
  // columns still store the ID. UnlinkAttributes clears such links.
  if (!settings || !settings->enablesequences) return true;
  // With three columns using it, the message names the sequence and the number 3. Both arguments
  // go in by one call, so a "%2" inside the name is not replaced.
  if (const int count = CountUsingAttributes(); count > 0)
    throw EKORError(Tr("Unable to delete sequence \"%1\" because %2 attributes are associated with this sequence.")
                        .arg(GetName(), QString::number(count)));
  return true;
}

// ---- Element text ----------------------------------------------------------------

void TKORSequence::WriteContentTo(QString& out) const {
  // The base content comes first, then the fields. The tags must match those in ReadContent.
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"INCREMENT", m_increment);
  XmlAppendElement(out, u"SEED", m_seed);
  XmlAppendElement(out, u"MAX", m_max);
  XmlAppendElement(out, u"MIN", m_min);
  XmlAppendElement(out, u"CACHE", m_cache);
  XmlAppendElement(out, u"CACHECODE", m_cacheCode);
  XmlAppendElement(out, u"CYCLE", m_cycle);
  XmlAppendElement(out, u"ORDER", m_order);
}

bool TKORSequence::ReadContent(const QString& text) {
  // Stays alive until the return, and so spans the base read and the field reads below.
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  // A bad integer throws after the base part has been read, and a bad SEED after the increment is
  // already replaced. An object whose read failed is therefore partly changed.
  m_increment = ReadIntElement(QStringLiteral("INCREMENT"), text);
  m_seed = ReadIntElement(QStringLiteral("SEED"), text);
  m_max = XmlReadOwnValue(QStringLiteral("MAX"), text);
  m_min = XmlReadOwnValue(QStringLiteral("MIN"), text);
  m_cache = XmlReadOwnValue(QStringLiteral("CACHE"), text);
  m_cacheCode = XmlReadOwnValue(QStringLiteral("CACHECODE"), text);
  m_cycle = XmlReadOwnValue(QStringLiteral("CYCLE"), text);
  m_order = XmlReadOwnValue(QStringLiteral("ORDER"), text);
  // The result is the base class's alone; the fields read here do not alter it.
  return result;
}
