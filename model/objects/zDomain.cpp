/*
 * Implements a named data type that owns one data type object, a collation text and two
 * constraints, a check and a default. Properties are routed by name: the domain's own three first,
 * then the inherited ones, then those of the data type. Copying, writing and reading carry the
 * same parts along, and reading also takes an older layout. Check and CanDelete both ask whether a
 * column uses the domain: without one Check warns, with one CanDelete throws.
 */
#include "zDomain.h"

#include "zConstraint.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSchemaObjectServices.h"
#include "zTableServices.h"
#include "zXml.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Domain", text); }

QString DomainNameLabel() { return Tr("Domain name"); }

// Without settings no limit is known, which is passed on as -1.
int MaxDomainNameLength(const TKORDatabaseSettings* settings) { return settings ? settings->maxdomainnamelength : -1; }

void MakeColumnConstraint(TKORConstraint& constraint, ConstraintType type) {
  constraint.SetLevel(ConstraintLevel::ColumnConstraint);
  constraint.SetType(type);
}

// A constraint read from its element; an absent element leaves it empty. The
// domain's constraints stay a column check and a column default whatever the
// text says.
void ReadDomainConstraint(TKORConstraint& constraint, const QString& tag, const QString& text, ConstraintType type) {
  // Reading comes first: set before it, the level and type could be overwritten by what the
  // element holds.
  constraint.ReadContent(XmlBorrowOwnElement(tag, text));
  MakeColumnConstraint(constraint, type);
}

// The constant exists only for its initializer, which runs during static initialization; hence
// maybe_unused.
[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORDomain>(KORObjectType::Domain);

}  // namespace

// A call from elsewhere refers to this unit and so keeps a linker from dropping it out of a static
// library. The class may then be registered twice.
void RegisterDomainClass() { RegisterObjectClassOf<TKORDomain>(KORObjectType::Domain); }

// The three parts get the domain as owner while it is still being built, so their constructors
// must not rely on a finished domain.
TKORDomain::TKORDomain(TKOROwner* owner)
    : TKORDomainBase(owner),
      m_dataType(std::make_unique<TKORDataType>(this)),
      m_checkConstraint(std::make_unique<TKORConstraint>(this)),
      m_defaultConstraint(std::make_unique<TKORConstraint>(this)) {
  SetObjectType(KORObjectType::Domain);
  MakeColumnConstraint(*m_checkConstraint, ConstraintType::Check);
  MakeColumnConstraint(*m_defaultConstraint, ConstraintType::Default);
}

// Defined here because the header only forward-declares the part classes, and unique_ptr needs the
// complete types to delete them.
TKORDomain::~TKORDomain() = default;

std::unique_ptr<TKORNamedObject> TKORDomain::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORDomain>(owner);
}

QString TKORDomain::GetCheckConstraint() const { return m_checkConstraint->Value(); }

void TKORDomain::SetCheckConstraint(const QString& value) { m_checkConstraint->SetValue(value); }

QString TKORDomain::GetDefaultValue() const { return m_defaultConstraint->Value(); }

void TKORDomain::SetDefaultValue(const QString& value) { m_defaultConstraint->SetValue(value); }

const TKORDataType& TKORDomain::GetDomainDataType() const { return *m_dataType; }

QString TKORDomain::GetCreateScript() {
  const TKORSchemaObjectServices* services = GetSchemaObjectServices(this);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  return services && settings ? services->FillDomain(*this, settings->SQLCreateDomain) : QString();
}

// The domain keeps no use count of its own; each call asks for the number of attributes that refer
// to its ID.
bool TKORDomain::IsUsed() const { return CountAttributesUsingDomain(*this, ID()) > 0; }

// ---- Properties ----------------------------------------------------------------

QString TKORDomain::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) return GetCheckConstraint();
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) return GetDefaultValue();
  if (IsPropertyName(propertyName, QLatin1StringView("Collate"))) return m_collate;
  // An inherited property that is merely empty looks the same as an unknown one, so the data type
  // is asked in both cases.
  const QString value = TKORDomainBase::GetPropertyValue(propertyName);
  return value.isEmpty() ? m_dataType->GetPropertyValue(propertyName) : value;
}

void TKORDomain::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) {
    SetCheckConstraint(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) {
    SetDefaultValue(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Collate"))) {
    m_collate = value;
  } else {
    // Neither call tells whether it knew the name, so both get the value.
    TKORDomainBase::SetPropertyValue(propertyName, value);
    m_dataType->SetPropertyValue(propertyName, value);
  }
}

PropertyState TKORDomain::GetPropertyState(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("Collate"))) {
    const TKORDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings || !settings->enablecolumncollate) return PropertyState::Hidden;
    return TKORDomainBase::GetPropertyState(propertyName);
  }
  const PropertyState state = TKORDomainBase::GetPropertyState(propertyName);
  // Any state but Editable is final: the data type can restrict a property further but cannot free
  // one that is locked or hidden above it.
  if (state != PropertyState::Editable) return state;
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint")) ||
      IsPropertyName(propertyName, QLatin1StringView("DefaultValue")))
    return state;
  return m_dataType->GetPropertyState(propertyName);
}

void TKORDomain::CheckPropertyValue(const QString& propertyName, const QString& value) {
  // Values of other properties pass without a test.
  if (!IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return;
  CheckName(value, DomainNameLabel(), GetDictionaryList(this), MaxDomainNameLength(GetDatabaseSettings()),
            TKORMessageEvent());
}

// ---- Copying, checks, deletion ----------------------------------------------------------------

void TKORDomain::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDomainBase::AssignObject(source, copySymbols);
  // From a source that is not a domain only the inherited part is copied.
  const auto* other = dynamic_cast<const TKORDomain*>(&source);
  if (!other || other == this) return;
  // The parts are filled in place, not replaced, so references handed out by DataType() and the
  // constraint accessors stay valid.
  m_dataType->AssignObject(*other->m_dataType, false);
  m_collate = other->m_collate;
  m_checkConstraint->AssignObject(*other->m_checkConstraint, false);
  m_defaultConstraint->AssignObject(*other->m_defaultConstraint, false);
}

bool TKORDomain::Check(bool flag, const TKORMessageEvent& onMessage) {
  // The inherited check alone decides the result; what is found below goes out through onMessage.
  const bool result = TKORDomainBase::Check(flag, onMessage);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->enabledomains)
    CheckName(GetName(), DomainNameLabel(), GetDictionaryList(this), settings->maxdomainnamelength, onMessage);
  if (m_dataType->GetTypeGroup() == quint8(TKORTypeGroup::Binary) && !GetDefaultValue().isEmpty())
    AddMessage(MessageKind::Error,
               Tr("Binary data type \"%1\" does not allow a default value.").arg(m_dataType->ListName()), onMessage);
  m_dataType->Check(flag, onMessage);
  if (!IsUsed()) AddMessage(MessageKind::Warning, Tr("Domain declared but never used."), onMessage);
  return result;
}

bool TKORDomain::CanDelete() {
  // The outcome is true or an exception, never false, so a caller has to be ready to catch.
  if (IsUsed())
    throw EKORError(
        Tr("Unable to delete domain \"%1\" because one or more attributes use this domain.").arg(GetName()));
  return true;
}

// ---- Element text ----------------------------------------------------------------

void TKORDomain::WriteContentTo(QString& out) const {
  TKORDomainBase::WriteContentTo(out);
  m_dataType->WriteElementTo(out, QString());
  XmlAppendNonEmpty(out, u"COLLATE", m_collate);
  // A value of blanks counts as none and its element is left out. The trim serves only this test
  // and does not alter the value.
  if (!GetCheckConstraint().trimmed().isEmpty()) m_checkConstraint->WriteElementTo(out, QStringLiteral("CCON"));
  if (!GetDefaultValue().trimmed().isEmpty()) m_defaultConstraint->WriteElementTo(out, QStringLiteral("DEFCON"));
}

bool TKORDomain::ReadContent(const QString& text) {
  // Not used by name below, but it must live until the end: while it does, lookups in this same
  // text can be answered from one walk over it.
  const TXmlOwnElementIndex fields(text);
  bool result = TKORDomainBase::ReadContent(text);
  // When the inherited part fails, the data type is not read and the result stays false, but the
  // collation and constraints are still taken from the text.
  if (result) result = m_dataType->ReadContent(XmlBorrowOwnElement(QStringLiteral("DT"), text));
  m_collate = XmlReadOwnValue(QStringLiteral("COLLATE"), text);
  if (IsReadingOldFileFormat(this)) {
    // The older layout kept the check expression as the CCON text itself and
    // the default value in DEFVAL.
    MakeColumnConstraint(*m_checkConstraint, ConstraintType::Check);
    MakeColumnConstraint(*m_defaultConstraint, ConstraintType::Default);
    SetCheckConstraint(XmlReadOwnValue(QStringLiteral("CCON"), text));
    SetDefaultValue(XmlReadOwnValue(QStringLiteral("DEFVAL"), text));
  } else {
    ReadDomainConstraint(*m_checkConstraint, QStringLiteral("CCON"), text, ConstraintType::Check);
    ReadDomainConstraint(*m_defaultConstraint, QStringLiteral("DEFCON"), text, ConstraintType::Default);
  }
  return result;
}
