/*
 * Implements a table column: its data type, its link to a shared domain, its keys, its three
 * column constraints and its autonumber and package links. Key membership is not stored in the
 * column but looked up by ID in the table's primary key and in the model's connections. Links are
 * kept as plain IDs, -1 for none; the getters check that the target still exists, while the raw
 * fields may hold a stale number. Constraints are made on first need, so a null pointer means "as
 * new", and const code is answered from shared empty ones. Properties go to the base class first
 * and end at the data type. Reading applies the domain before the stored constraints, so that the
 * stored text has the last word.
 */
#include "zAttribute.h"
#include "zObjectCast.h"
#include "zTrigger.h"

#include "zConstraint.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zRareFields.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zXml.h"

#include <array>
#include <charconv>

namespace {

bool IsOneOf(const QString& propertyName, std::initializer_list<QLatin1StringView> names) {
  for (QLatin1StringView name : names)
    if (IsPropertyName(propertyName, name)) return true;
  return false;
}

// The properties of the named and database objects, which never reach the data type.
bool IsBaseProperty(const QString& propertyName) {
  // SetPropertyValue stops on these after the base class has stored them. Without the stop they
  // would fall through its chain to the last branch and be handed to the data type as if they were
  // type properties.
  return IsOneOf(propertyName, {QLatin1StringView("ObjectName"), QLatin1StringView("NameTemplate"),
                                QLatin1StringView("PosNR"), QLatin1StringView("ID"), QLatin1StringView("ToDo"),
                                QLatin1StringView("Description"), QLatin1StringView("Pos")});
}

// The fixed IDs of a column's constraints.
constexpr int NotNullConstraintID = 1;
constexpr int DefaultConstraintID = 2;
constexpr int CheckConstraintID = 3;

// Any type other than Check and Default gets the not-null ID, so a Default gives 2 and a NotNull
// gives 1. The ID tells the constraints of one column apart and is not unique in the model.
int ColumnConstraintID(ConstraintType type) {
  return type == ConstraintType::Check ? CheckConstraintID
                                       : (type == ConstraintType::Default ? DefaultConstraintID : NotNullConstraintID);
}

void InitColumnConstraint(TKORConstraint& constraint, ConstraintType type) {
  constraint.SetType(type);
  constraint.SetLevel(ConstraintLevel::ColumnConstraint);
  constraint.SetID(ColumnConstraintID(type));
}

// The items of a column constraint's list: the column's ID alone, in the
// block that the lists of that ID share.
QStringList ColumnIDItems(int id) { return TKORAttributeIDs::SingleIDItems(id); }

// A column constraint as a new column of that ID holds it.
void InitNewColumnConstraint(TKORConstraint& constraint, ConstraintType type, int columnID) {
  // The shared empty constraints stop after this first step; only a constraint that belongs to a
  // column also lists that column's ID.
  InitColumnConstraint(constraint, type);
  constraint.SetAttributeIDItems(ColumnIDItems(columnID));
}

// What the const accessors answer for a column constraint not made yet.
class TEmptyColumnConstraint : public TKORConstraint {
public:
  // It has no owner and lists no column, because one object stands for the missing constraint of
  // every column. Code that needs the column's ID in the list must go through MakeColumnConstraint
  // instead.
  explicit TEmptyColumnConstraint(ConstraintType type) : TKORConstraint(nullptr) { InitColumnConstraint(*this, type); }
};

// The three objects are made once, on first use, and then shared, so they are handed out const: a
// change to one would show up in every column that has no constraint of that type.
const TKORConstraint& EmptyColumnConstraint(ConstraintType type) {
  static const TEmptyColumnConstraint check(ConstraintType::Check);
  static const TEmptyColumnConstraint defaultValue(ConstraintType::Default);
  static const TEmptyColumnConstraint notNull(ConstraintType::NotNull);
  return type == ConstraintType::Check ? check : (type == ConstraintType::Default ? defaultValue : notNull);
}

// Runs during static initialisation and again for each call of RegisterColumnClasses, so
// registering a type a second time has to be harmless. Three constraint object types map to the
// one class TKORConstraint.
void RegisterClasses() {
  RegisterObjectClass(KORObjectType::Attribute,
                      [](TKOROwner* owner) { return std::make_unique<TKORAttribute>(owner); });
  for (TKORObjectType type :
       {KORObjectType::Constraint, KORObjectType::TableConstraint, KORObjectType::ColumnConstraint})
    RegisterObjectClass(type, [](TKOROwner* owner) { return std::make_unique<TKORConstraint>(owner); });
}

// The comma expression is there for its side effect: initialising the constant performs the
// registration before main, or when a shared library holding it is loaded.
[[maybe_unused]] const bool registered = (RegisterClasses(), true);

}  // namespace

// Gives other code a way to have the classes registered without relying on the order of static
// initialisation. In a static library, a reference to this function also makes the linker take in
// this object file, and with it the constant above.
void RegisterColumnClasses() { RegisterClasses(); }

// The data type receives this column as its owner while the column is still being constructed, so
// its constructor may keep the pointer but must not rely on the column's later members. No
// constraint is made here.
TKORAttribute::TKORAttribute(TKOROwner* owner, DataTypeStart typeStart)
    : TKORDatabaseObject(owner), m_dataType(this, typeStart) {
  SetObjectType(KORObjectType::Attribute);
}

// Defined here, where zConstraint.h is included, because the unique_ptr members need the complete
// TKORConstraint to delete it.
TKORAttribute::~TKORAttribute() = default;

// While there is no text block the reference is to one shared empty string. Otherwise it points
// into the block, so a caller that goes on to set the field must copy the value first.
const QString& TKORAttribute::TextField(QString TColumnTexts::*field) const { return RareField(m_columnTexts, field); }

void TKORAttribute::SetTextField(QString TColumnTexts::*field, const QString& value) { SetRareText(m_columnTexts, field, value); }

std::unique_ptr<TKORNamedObject> TKORAttribute::CreateNew(TKOROwner* owner) const {
  // The object made is a copy about to be assigned (CreateObjectOfClass): the
  // type list's default type would only be overwritten by the source's type.
  return std::make_unique<TKORAttribute>(owner, DataTypeStart::Unset);
}

// Null for a column without an owner, for instance one just made to be a copy. The key, trigger
// and check code below tests for that before it uses the table.
TKORTable* TKORAttribute::GetEntity() const {
  TKOROwner* owner = Owner();
  return owner ? owner->AsTable() : nullptr;
}

// A domain ID whose target is gone counts as no domain here, so the column falls back on the text
// of its own type, which still holds what was last copied from the domain.
QString TKORAttribute::GetDataTypeText() const {
  return GetDomainID() != -1 ? GetDomainName() : m_dataType.GetTypeText();
}

// ---- Keys ----------------------------------------------------------------

bool TKORAttribute::IsPrimaryKey() const {
  // Membership goes by column ID, so the answer follows the table's key constraint at once and
  // there is no flag in the column to keep in step. A column outside a table is never part of a
  // key.
  const TKORTable* entity = GetEntity();
  return entity && entity->PKConstraint().GetAttributeIDs().ContainsID(ID());
}

// Has no effect without a table. Taking the column out of the key leaves its not-null flag as it
// is, since the flag may have been set independently of the key.
void TKORAttribute::SetPrimaryKey(bool value) {
  TKORTable* entity = GetEntity();
  if (!entity) return;
  if (!value) {
    entity->RemoveFromPrimaryKey(*this);
    return;
  }
  entity->AddToPrimaryKey(*this);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->pkalwaysnotnull) SetNotNull(true);
}

namespace {

// The connections carrying a foreign key at one end of the entity, from the
// dictionary's index of connections by end: no scan over all relationships.
template <class Visit>
void ForEachKeyConnection(const TKORAttribute& attribute, bool childEnd, Visit visit) {
  // The visitor returns false to end the walk early. Without a table or a model root it is not
  // called at all, so the callers' starting values, false or an unchanged list, are the answer.
  // Connections of other kinds are skipped by the cast.
  const TKORTable* entity = attribute.GetEntity();
  const TKORModelRoot* root = GetModelRoot(&attribute);
  if (!entity || !root) return;
  const QList<TKORConnection*> connections =
      childEnd ? root->ConnectionsByChild(entity->ID()) : root->ConnectionsByParent(entity->ID());
  for (TKORConnection* connection : connections)
    if (const auto* keyConnection = dynamic_cast<const TKORKeyConnection*>(connection))
      if (!visit(*keyConnection)) return;
}

}  // namespace

// A key pair holds the parent's column ID first and the child's second. With the pair (4, 9),
// column 9 of the child table is a foreign key and column 4 of the parent is the one it refers to.
// Column IDs are compared within one table's connections, which is why the end of the connection
// matters.
bool TKORAttribute::IsForeignKey() const {
  bool found = false;
  ForEachKeyConnection(*this, true, [&](const TKORKeyConnection& connection) {
    for (const auto& pair : connection.GetKeyPairIDs())
      if (pair.second == ID()) found = true;
    return !found;
  });
  return found;
}

// Appends to the list without clearing it, one entry for each matching pair over all of the child
// connections. An entry is null when the parent table or its column cannot be found, so callers
// must test each one.
void TKORAttribute::GetReferencedAttributes(QList<TKORAttribute*>& attributes) const {
  ForEachKeyConnection(*this, true, [&](const TKORKeyConnection& connection) {
    const TKORTable* parent = connection.GetParentEntity();
    for (const auto& pair : connection.GetKeyPairIDs())
      if (pair.second == ID())
        attributes.append(parent ? dynamic_cast<TKORAttribute*>(parent->Attributes().FindByID(pair.first))
                                 : nullptr);
    return true;
  });
}

// Adds the parent side to the two tests above: a column that others refer to counts as a key
// column even outside the primary key. There the first ID of the pair is compared, and the walk
// over connections is left for last.
bool TKORAttribute::IsKeyAttribute() const {
  if (IsPrimaryKey() || IsForeignKey()) return true;
  bool found = false;
  ForEachKeyConnection(*this, false, [&](const TKORKeyConnection& connection) {
    for (const auto& pair : connection.GetKeyPairIDs())
      if (pair.first == ID()) found = true;
    return !found;
  });
  return found;
}

// ---- Column constraints ----------------------------------------------------------------

TKORConstraint& TKORAttribute::MakeColumnConstraint(std::unique_ptr<TKORConstraint>& constraint,
                                                    ConstraintType type) {
  // The list is filled from the ID the column has at this moment; SetID brings it up to date when
  // the ID changes later. An existing constraint is returned untouched, so the type argument
  // matters only for a new one.
  if (!constraint) {
    constraint = std::make_unique<TKORConstraint>(this);
    InitNewColumnConstraint(*constraint, type, ID());
  }
  return *constraint;
}

// On a non-const column this overload is the one chosen, and merely calling it makes the
// constraint. Code that only wants to look should use the const overload or test the pointer, as
// the getters below do.
TKORConstraint& TKORAttribute::CheckConstraint() { return MakeColumnConstraint(m_checkConstraint, ConstraintType::Check); }

const TKORConstraint& TKORAttribute::CheckConstraint() const {
  return m_checkConstraint ? *m_checkConstraint : EmptyColumnConstraint(ConstraintType::Check);
}

TKORConstraint& TKORAttribute::DefaultConstraint() {
  return MakeColumnConstraint(m_defaultConstraint, ConstraintType::Default);
}

const TKORConstraint& TKORAttribute::DefaultConstraint() const {
  return m_defaultConstraint ? *m_defaultConstraint : EmptyColumnConstraint(ConstraintType::Default);
}

TKORConstraint& TKORAttribute::NotNullConstraint() {
  return MakeColumnConstraint(m_notNullConstraint, ConstraintType::NotNull);
}

const TKORConstraint& TKORAttribute::NotNullConstraint() const {
  return m_notNullConstraint ? *m_notNullConstraint : EmptyColumnConstraint(ConstraintType::NotNull);
}

// Works in place, so references to an existing constraint stay valid. When neither side has a
// constraint nothing is made, which keeps copies of plain columns as light as their source.
void TKORAttribute::AssignColumnConstraint(std::unique_ptr<TKORConstraint>& constraint, const TKORConstraint* source,
                                           ConstraintType type, int sourceColumnID) {
  if (source) {
    MakeColumnConstraint(constraint, type).AssignObject(*source, false);
  } else if (constraint) {
    // The source's is as new: so becomes this one, listing the source column.
    constraint->AssignObject(EmptyColumnConstraint(type), false);
    // Must follow the assignment: the shared empty constraint lists no column, so its list cannot
    // serve for this one.
    constraint->SetAttributeIDItems(ColumnIDItems(sourceColumnID));
  }
}

// The flag is the text "1" in the constraint's value; a missing constraint or any other text means
// nullable.
bool TKORAttribute::IsNotNull() const {
  return m_notNullConstraint && m_notNullConstraint->Value() == QLatin1String("1");
}

void TKORAttribute::SetNotNull(bool value) {
  // Clearing something that was never set would otherwise make a constraint just to hold an empty
  // value. The setters for default and check have the same guard.
  if (!value && !m_notNullConstraint) return;
  // Clearing the flag empties the value but keeps the constraint object, so a name or name
  // template given to it survives switching the flag off and on again.
  NotNullConstraint().SetValue(value ? QStringLiteral("1") : QString());
}

QString TKORAttribute::GetDefaultValue() const { return m_defaultConstraint ? m_defaultConstraint->Value() : QString(); }

void TKORAttribute::SetDefaultValue(const QString& value) {
  if (value.isEmpty() && !m_defaultConstraint) return;
  DefaultConstraint().SetValue(value);
}

QString TKORAttribute::GetCheckConstraint() const { return m_checkConstraint ? m_checkConstraint->Value() : QString(); }

void TKORAttribute::SetCheckConstraint(const QString& value) {
  if (value.isEmpty() && !m_checkConstraint) return;
  CheckConstraint().SetValue(value);
}

// ---- Domain ----------------------------------------------------------------

int TKORAttribute::GetDomainID() const {
  // Checks the link without repairing it: if domain 17 has been deleted, this answers -1 while
  // m_domainID stays 17. Callers that decide whether a domain is in force must use this and not
  // the field.
  if (m_domainID == -1) return -1;
  const TKORModelRoot* root = GetModelRoot(this);
  return root && root->FindByID(m_domainID) ? m_domainID : -1;
}

// Can be null even though GetDomainID gives an ID, because that test accepts an object of any
// class while this one insists on a domain. ApplyDomain and ReadContent handle exactly that case.
const TKORDomainBase* TKORAttribute::GetDomain() const {
  if (m_domainID == -1) return nullptr;
  const TKORModelRoot* root = GetModelRoot(this);
  return root ? dynamic_cast<const TKORDomainBase*>(root->FindByID(m_domainID)) : nullptr;
}

QString TKORAttribute::GetDomainName() const {
  const TKORDomainBase* domain = GetDomainID() != -1 ? GetDomain() : nullptr;
  return domain ? domain->GetName() : QString();
}

// The ID has to be stored before ApplyDomain, which works from the field. Setting the same ID
// again does nothing, so a domain edited later is not applied again this way. Setting -1 drops the
// link but leaves the type and constraint values copied earlier.
void TKORAttribute::SetDomainID(int id) {
  if (id == m_domainID) return;
  m_domainID = id;
  ApplyDomain();
  Changed();
}

// A name that matches no domain unlinks the column, because the lookup then yields -1.
void TKORAttribute::SetDomainByName(const QString& name) {
  const TKORModelRoot* root = GetModelRoot(this);
  const TKORDatabaseObject* domain = root ? root->FindByTypeAndName(KORObjectType::Domain, name) : nullptr;
  SetDomainID(domain ? domain->ID() : -1);
}

void TKORAttribute::ApplyDomain() {
  if (GetDomainID() == -1) return;
  const TKORDomainBase* domain = GetDomain();
  // The ID names an object that is not a domain, so the link is dropped. An ID that names nothing
  // has already returned above with the field unchanged.
  if (!domain) {
    m_domainID = -1;
    return;
  }
  m_dataType.AssignObject(domain->GetDomainDataType(), false);
  m_dataType.Changed();
  // The domain's check and default overwrite the column's only when they have text. A domain with
  // neither changes the type alone and leaves the column's own expressions in force.
  if (const QString check = domain->GetCheckConstraint(); !check.isEmpty()) SetCheckConstraint(check);
  if (const QString defaultValue = domain->GetDefaultValue(); !defaultValue.isEmpty()) SetDefaultValue(defaultValue);
}

// ---- Autonumber links ----------------------------------------------------------------

int TKORAttribute::AutonumberMode() const {
  // The modes as the code below uses them: 1 is a trigger the user switches on, 2 a sequence that
  // brings its trigger along, 3 a sequence alone. Any other value, including the 0 given without
  // settings, turns both links off.
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  return settings ? settings->simulateautonumber : 0;
}

int TKORAttribute::GetSequenceID() const {
  const int mode = AutonumberMode();
  // The stored ID is kept while the mode or the data type rules a sequence out. Changing a numeric
  // column to text makes the sequence disappear from the answers, and changing it back brings it
  // into view again.
  if ((mode != 2 && mode != 3) || m_sequenceID == -1) return -1;
  const TSLDatatypes* dataTypes = GetDataTypes();
  if (!dataTypes || !dataTypes->IsNumericType(m_dataType.ListName())) return -1;
  const TKORModelRoot* root = GetModelRoot(this);
  return root && root->FindByID(m_sequenceID) ? m_sequenceID : -1;
}

const TKORNamedObject* TKORAttribute::GetSequence() const {
  const int id = GetSequenceID();
  const TKORModelRoot* root = GetModelRoot(this);
  return id != -1 && root ? root->FindByID(id) : nullptr;
}

QString TKORAttribute::GetSequenceName() const {
  const TKORNamedObject* sequence = GetSequence();
  return sequence ? sequence->GetName() : QString();
}

void TKORAttribute::SetSequenceID(int id) {
  if (id == m_sequenceID) return;
  // Stored before the trigger is touched. In mode 2, starting without a trigger, going from -1 to
  // 12 adds one, 12 to 15 keeps it because SetAutonumberTrigger(true) finds the flag already set,
  // and 15 to -1 deletes it.
  m_sequenceID = id;
  // The trigger that reads the sequence comes and goes with it.
  if (AutonumberMode() == 2) SetAutonumberTrigger(id != -1);
}

void TKORAttribute::SetSequenceByName(const QString& name) {
  const TKORModelRoot* root = GetModelRoot(this);
  const TKORDatabaseObject* sequence = root ? root->FindByTypeAndName(KORObjectType::Sequence, name) : nullptr;
  SetSequenceID(sequence ? sequence->ID() : -1);
}

int TKORAttribute::GetAutonumberTriggerID() const {
  const int mode = AutonumberMode();
  // The flag, the mode and the trigger's presence in the table must all hold. A trigger deleted
  // directly from the table therefore reads as -1 here, although the flag and the stored ID still
  // say otherwise.
  if (!m_autonumberTrigger || (mode != 1 && mode != 2)) return -1;
  TKORTable* entity = GetEntity();
  return entity && entity->Triggers().FindByID(m_autonumberTriggerID) ? m_autonumberTriggerID : -1;
}

bool TKORAttribute::HasAutonumberTrigger() const { return m_autonumberTrigger && GetAutonumberTriggerID() != -1; }

void TKORAttribute::SetAutonumberTrigger(bool value) {
  // Compares the raw flag, not HasAutonumberTrigger, so a repeated request adds no second trigger.
  // Without a table the flag alone changes.
  if (value == m_autonumberTrigger) return;
  m_autonumberTrigger = value;
  TKORTable* entity = GetEntity();
  if (!entity) return;
  if (value) {
    TKORCodeObject* trigger = entity->AddTrigger();
    const TKORDatabaseSettings* settings = GetDatabaseSettings();
    trigger->SetCode(settings ? settings->autonumbertriggertemplate : QString());
    m_autonumberTriggerID = trigger->ID();
  } else if (m_autonumberTriggerID != -1) {
    // The trigger may already have been deleted from the table, so it is looked up first. The
    // stored ID stays behind; GetAutonumberTriggerID looks at the flag before it and answers -1.
    if (TKORNamedObject* trigger = entity->Triggers().FindByID(m_autonumberTriggerID))
      entity->Triggers().DeleteObject(trigger);
  }
}

// ---- Package link ----------------------------------------------------------------

const TKORNamedObject* TKORAttribute::LinkedPackageItem() const {
  // Needs both a package name and an item number of zero or more. Null also covers a dictionary
  // that does not know the item, which GetPropertyState treats as an ordinary column.
  if (PackageName().isEmpty() || m_packageItem < 0) return nullptr;
  const TKORDictionaryServices* services = GetDictionaryServices(this);
  return services ? services->FindPackageItem(PackageName(), m_packageItem) : nullptr;
}

QString TKORAttribute::GetPackageItemName() const {
  const TKORNamedObject* item = LinkedPackageItem();
  return item ? item->GetName() : QString();
}

// ---- Column text ----------------------------------------------------------------

QString TKORAttribute::GetColumnDefinition() {
  const TKORDictionaryServices* services = GetDictionaryServices(this);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (!services || !settings) return {};
  // Filling marks the constraints it emits as generated; the text is asked for
  // comparisons too, so the marks are put back (a constraint made meanwhile
  // goes back to a new one's).
  const auto constraints = [this] {
    // A lambda rather than a stored array, because filling can make constraints that were null
    // before; the pointers have to be fetched afresh for the restoring pass.
    return std::array<TKORConstraint*, 3>{m_notNullConstraint.get(), m_defaultConstraint.get(),
                                          m_checkConstraint.get()};
  };
  // Starts at zero, and a constraint that does not exist yet leaves its entry so. One made during
  // the filling therefore gets mark 0 in the second loop.
  std::array<quint8, 3> marks{};
  for (size_t i = 0; i < marks.size(); ++i)
    if (const TKORConstraint* constraint = constraints()[i]) marks[i] = constraint->GeneratedMark();
  const QString text = services->FillColumn(*this, settings->SQLCreateColumn);
  for (size_t i = 0; i < marks.size(); ++i)
    if (TKORConstraint* constraint = constraints()[i]) constraint->SetGeneratedMark(marks[i]);
  return text;
}

// ---- Named object protocol ----------------------------------------------------------------

void TKORAttribute::SetID(int value) {
  TKORDatabaseObject::SetID(value);
  // It is set for every column made, read or copied, and a column read sets
  // it again after its constraints have read the ID it has: a list is made
  // only where one does not hold the ID already, and one for all three.
  char digits[16];
  // Sixteen characters are enough for any 32-bit int, as -2147483648 takes eleven. to_chars writes
  // no terminating zero, so the view gets its length from the returned end pointer.
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const QLatin1StringView number(digits, end - digits);
  QStringList ids;
  const auto give = [&](TKORConstraint& constraint) {
    const QStringList& held = constraint.AttributeIDItems();
    // Compares against the digits on the stack, so a list that already holds the ID costs no
    // string. If the ID changes from 3 to 7, the first constraint still listing "3" causes the
    // list to be made, and the others share it.
    if (held.size() == 1 && held.front() == number) return;
    if (ids.isEmpty()) ids = ColumnIDItems(value);
    constraint.SetAttributeIDItems(ids);
  };
  if (m_notNullConstraint) give(*m_notNullConstraint);
  if (m_defaultConstraint) give(*m_defaultConstraint);
  if (m_checkConstraint) give(*m_checkConstraint);
}

// Gives "(PK)", "(FK)", "(PK,FK)" or an empty text. For a column in both keys ",FK" goes in at
// position 3 of the four characters "(PK)", just before the bracket.
QString TKORAttribute::GetKeyText() const {
  QString text = IsPrimaryKey() ? QStringLiteral("(PK)") : QString();
  if (IsForeignKey()) {
    if (text.endsWith(u')'))
      text.insert(text.size() - 1, QStringLiteral(",FK"));
    else
      text += QStringLiteral("(FK)");
  }
  return text;
}

QString TKORAttribute::GetPropertyValue(const QString& propertyName) const {
  // Fetched first but used last: the column's own names below take precedence. This method is
  // const, so asking for a constraint's name reads the shared empty one and makes nothing.
  const QString inherited = TKORDatabaseObject::GetPropertyValue(propertyName);
  if (IsOneOf(propertyName, {QLatin1StringView("PrimaryKey"), QLatin1StringView("PK")}))
    return BoolToYesNo(IsPrimaryKey());
  if (IsPropertyName(propertyName, QLatin1StringView("DomainName"))) return GetDomainName();
  if (IsPropertyName(propertyName, QLatin1StringView("Length"))) return m_dataType.Length();
  if (IsPropertyName(propertyName, QLatin1StringView("Precision"))) return QString::number(m_dataType.Precision());
  // The @ marks a domain, so a column linked to a domain Money reads "@Money". SetPropertyValue
  // understands the same form, so a value read here can be written back.
  if (IsPropertyName(propertyName, QLatin1StringView("DataType")))
    return GetDomainID() != -1 ? u'@' + GetDomainName() : m_dataType.ListName();
  if (IsPropertyName(propertyName, QLatin1StringView("NotNull"))) return BoolToYesNo(IsNotNull());
  if (IsPropertyName(propertyName, QLatin1StringView("NotNullConstraintName"))) return NotNullConstraint().GetName();
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraintName"))) return CheckConstraint().GetName();
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultConstraintName"))) return DefaultConstraint().GetName();
  if (IsPropertyName(propertyName, QLatin1StringView("NotNullConstraintNameTemplate")))
    return NotNullConstraint().NameTemplate();
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraintNameTemplate")))
    return CheckConstraint().NameTemplate();
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultConstraintNameTemplate")))
    return DefaultConstraint().NameTemplate();
  if (IsPropertyName(propertyName, QLatin1StringView("Collate"))) return Collate();
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) return GetCheckConstraint();
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) return GetDefaultValue();
  if (IsPropertyName(propertyName, QLatin1StringView("Key"))) return GetKeyText();
  if (IsPropertyName(propertyName, QLatin1StringView("AttributeSequence"))) return GetSequenceName();
  if (IsPropertyName(propertyName, QLatin1StringView("AutoNumberTrigger"))) return BoolToYesNo(HasAutonumberTrigger());
  // An empty answer from the base class is taken to mean it does not know the name, and the data
  // type is asked instead. A base property that is simply empty takes this way too.
  return inherited.isEmpty() ? m_dataType.GetPropertyValue(propertyName) : inherited;
}

void TKORAttribute::SetPropertyValue(const QString& propertyName, const QString& value) {
  // The base class sees every property first, including those it does not own; the column's own
  // handling follows.
  TKORDatabaseObject::SetPropertyValue(propertyName, value);
  if (IsBaseProperty(propertyName)) return;
  if (IsOneOf(propertyName, {QLatin1StringView("PrimaryKey"), QLatin1StringView("PK")})) {
    SetPrimaryKey(YesNoToBool(value));
  } else if (IsOneOf(propertyName, {QLatin1StringView("DomainName"), QLatin1StringView("Key")})) {
    // Read-only.
  } else if (IsPropertyName(propertyName, QLatin1StringView("DataType"))) {
    if (value.startsWith(u'@')) {
      SetDomainByName(value.mid(1));
    } else {
      // The domain has to be unlinked as well, or the column would go on showing the domain's name
      // and the new type would stay out of sight.
      SetDomainID(-1);
      m_dataType.SetPropertyValue(propertyName, value);
    }
  } else if (IsPropertyName(propertyName, QLatin1StringView("NotNull"))) {
    SetNotNull(YesNoToBool(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("NotNullConstraintName"))) {
    // Giving a name makes the constraint if there was none. The name is kept apart from the value,
    // and it is the value that IsNotNull reads, so naming alone does not ask for not null.
    NotNullConstraint().SetName(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraintName"))) {
    CheckConstraint().SetName(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("DefaultConstraintName"))) {
    DefaultConstraint().SetName(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("NotNullConstraintNameTemplate"))) {
    NotNullConstraint().SetNameTemplate(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraintNameTemplate"))) {
    CheckConstraint().SetNameTemplate(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("DefaultConstraintNameTemplate"))) {
    DefaultConstraint().SetNameTemplate(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Collate"))) {
    SetCollate(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) {
    SetCheckConstraint(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) {
    SetDefaultValue(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("AttributeSequence"))) {
    SetSequenceByName(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("AutoNumberTrigger"))) {
    SetAutonumberTrigger(YesNoToBool(value));
  } else if (GetDomainID() == -1) {
    // Length, Precision, Seed, Items and the other data-type properties; a
    // linked domain defines them.
    m_dataType.SetPropertyValue(propertyName, value);
  }
}

// The tests run from the strongest rule to the weakest, and the first that applies decides: the
// package link, then the properties with rules of their own, then the base class, and last the
// data type.
PropertyState TKORAttribute::GetPropertyState(const QString& propertyName) const {
  // A column taken from a package item shows the item's values: only the
  // description and the constraint name templates stay the column's own.
  if (!PackageName().isEmpty()) {
    // A package name without a chosen item leaves every property editable, ahead of all the rules
    // below. An item number that leads to no item falls through to those rules instead.
    if (m_packageItem == -1) return PropertyState::Editable;
    if (LinkedPackageItem() &&
        !IsOneOf(propertyName, {QLatin1StringView("Description"), QLatin1StringView("CheckConstraintNameTemplate"),
                                QLatin1StringView("NotNullConstraintNameTemplate"),
                                QLatin1StringView("DefaultConstraintNameTemplate")}))
      return m_dataType.GetPropertyState(propertyName) == PropertyState::Hidden ? PropertyState::Hidden
                                                                                  : PropertyState::ReadOnly;
  }
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  auto hiddenUnless = [](bool supported) { return supported ? PropertyState::Editable : PropertyState::Hidden; };

  if (IsPropertyName(propertyName, QLatin1StringView("Key"))) return PropertyState::ReadOnly;
  // A key column that the target keeps not null shows its not-null flag
  // read-only once it is set. Asking never sets the flag: SetPrimaryKey and the
  // model check enforce the rule, and a key column still nullable (read from a
  // file, imported) stays editable, so that the user can mend what the check
  // reports.
  if (IsPropertyName(propertyName, QLatin1StringView("NotNull")))
    return settings && settings->pkalwaysnotnull && IsPrimaryKey() && IsNotNull()
               ? PropertyState::ReadOnly
               : TKORDatabaseObject::GetPropertyState(propertyName);
  if (IsPropertyName(propertyName, QLatin1StringView("Collate")))
    return hiddenUnless(settings && settings->enablecolumncollate);
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) {
    // Read-only only when the domain has a check of its own, matching ApplyDomain, which copies a
    // check only from a domain that has one. A domain whose check is blank leaves the column free
    // to define its own.
    const TKORDomainBase* domain = GetDomain();
    return domain && !domain->GetCheckConstraint().trimmed().isEmpty() ? PropertyState::ReadOnly
                                                                       : PropertyState::Editable;
  }
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) {
    const TKORDomainBase* domain = GetDomain();
    return domain && !domain->GetDefaultValue().trimmed().isEmpty() ? PropertyState::ReadOnly
                                                                    : PropertyState::Editable;
  }
  if (IsOneOf(propertyName, {QLatin1StringView("CheckConstraintName"), QLatin1StringView("CheckConstraintNameTemplate")}))
    return hiddenUnless(settings && settings->enablecheckcolumnconstraintnames);
  if (IsOneOf(propertyName,
              {QLatin1StringView("NotNullConstraintName"), QLatin1StringView("NotNullConstraintNameTemplate")}))
    return hiddenUnless(settings && settings->enablenotnullconstraintnames);
  if (IsOneOf(propertyName,
              {QLatin1StringView("DefaultConstraintName"), QLatin1StringView("DefaultConstraintNameTemplate")}))
    return hiddenUnless(settings && settings->enabledefaultconstraintnames);

  PropertyState state = TKORDatabaseObject::GetPropertyState(propertyName);
  const int mode = AutonumberMode();
  if (IsPropertyName(propertyName, QLatin1StringView("AutoNumberTrigger"))) {
    // In mode 2 the trigger follows the sequence through SetSequenceID, so a separate switch is
    // offered in mode 1 alone.
    if (mode != 1) state = PropertyState::Hidden;
  } else if (IsPropertyName(propertyName, QLatin1StringView("AttributeSequence"))) {
    const TSLDatatypes* dataTypes = GetDataTypes();
    if (mode != 2 && mode != 3)
      state = PropertyState::Hidden;
    else if (dataTypes && !dataTypes->IsNumericType(m_dataType.ListName()))
      state = PropertyState::ReadOnly;
  }
  // A hidden or read-only answer so far is final; the data type is asked only about what is still
  // editable and can narrow it further.
  if (state != PropertyState::Editable) return state;
  state = m_dataType.GetPropertyState(propertyName);
  // SetPropertyValue drops these properties while a domain is linked, so they are shown read-only.
  // DataType is not in the list: choosing another type or domain is how the user gets out of the
  // link.
  if (state == PropertyState::Editable && GetDomainID() != -1 &&
      IsOneOf(propertyName, {QLatin1StringView("Length"), QLatin1StringView("Precision"), QLatin1StringView("Seed"),
                             QLatin1StringView("Increment"), QLatin1StringView("Expression"),
                             QLatin1StringView("CharacterSet"), QLatin1StringView("Items"),
                             QLatin1StringView("AutoNumber"), QLatin1StringView("ZeroFill"),
                             QLatin1StringView("Unsigned")}))
    return PropertyState::ReadOnly;
  return state;
}

void TKORAttribute::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) {
    const TKORTable* entity = GetEntity();
    const TKORDatabaseSettings* settings = GetDatabaseSettings();
    CheckName(value, QStringLiteral("Attribute name"), entity ? &entity->Attributes() : nullptr,
              settings ? settings->maxcolumnnamelength : -1, {});
    return;
  }
  // With a domain linked the type's properties are not stored, so there is nothing to check. A
  // value starting with @ names a domain and means nothing to the data type, hence the second
  // exit.
  if (GetDomainID() != -1) return;
  if (IsPropertyName(propertyName, QLatin1StringView("DataType")) && value.startsWith(u'@')) return;
  m_dataType.CheckPropertyValue(propertyName, value);
}

QString TKORAttribute::GetFullName() const {
  const TKORTable* entity = GetEntity();
  return entity ? entity->GetName() + u'.' + GetName() : GetName();
}

void TKORAttribute::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKORAttribute>(source, *this);
  // A source of another class has given what it could through the base class. The test for the
  // column itself keeps it from being assigned to itself member by member.
  if (!other || other == this) return;
  m_dataType.AssignObject(other->m_dataType, false);
  // Copied straight into the field. Going through SetDomainID would apply the domain again and
  // overwrite the source's type, check and default with the domain's current ones.
  m_domainID = other->m_domainID;
  AssignColumnConstraint(m_notNullConstraint, other->m_notNullConstraint.get(), ConstraintType::NotNull, other->ID());
  AssignColumnConstraint(m_defaultConstraint, other->m_defaultConstraint.get(), ConstraintType::Default, other->ID());
  AssignColumnConstraint(m_checkConstraint, other->m_checkConstraint.get(), ConstraintType::Check, other->ID());
  m_sequenceID = other->m_sequenceID;
  m_autonumberTriggerID = other->m_autonumberTriggerID;
  // Takes the checked answer, so the copy carries the flag only if the source's trigger really
  // exists. The field is set directly because SetAutonumberTrigger would add a trigger to the
  // copy's table or delete one from it.
  m_autonumberTrigger = other->HasAutonumberTrigger();
  m_simulatedAutonumber = other->m_simulatedAutonumber;
  SetCollate(other->Collate());
  SetOnUpdate(other->OnUpdate());
}

// Problems go out through onMessage and the result is true whatever was found, so a caller has to
// count messages to learn of errors. It is not a pure query either: an autonumber trigger that
// lacks its sequence is removed on the way.
bool TKORAttribute::Check(bool flag, const TKORMessageEvent& onMessage) {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  TKORTable* entity = GetEntity();
  auto error = [&](const QString& text) { AddMessage(MessageKind::Error, text, onMessage); };

  CheckName(GetName(), QStringLiteral("Attribute name"), entity ? &entity->Attributes() : nullptr,
            settings ? settings->maxcolumnnamelength : -1, onMessage);
  if (settings && !OnUpdate().isEmpty() &&
      !settings->TemplateHas(&TKORDatabaseSettings::SQLCreateColumn, u"%onupdate%"))
    AddMessage(MessageKind::Warning,
               QStringLiteral("ON UPDATE is not supported by the target DBMS: \"%1\" is not written.").arg(OnUpdate()),
               onMessage);
  const bool notNull = IsNotNull();
  if (settings && settings->pkalwaysnotnull && !notNull && IsPrimaryKey())
    error(QStringLiteral("Primary key attribute must be not null (required)."));
  if (!GetDefaultValue().isEmpty() && static_cast<TKORTypeGroup>(m_dataType.GetTypeGroup()) == TKORTypeGroup::Binary)
    error(QStringLiteral("Binary data type \"%1\" does not allow a default value.").arg(m_dataType.ListName()));
  if (settings && settings->uniquealwaysnotnull && !notNull && entity) {
    for (const TKORNamedObject* object : entity->TableConstraints()) {
      const auto* constraint = dynamic_cast<const TKORConstraint*>(object);
      if (constraint && constraint->Type() == ConstraintType::Unique &&
          constraint->GetAttributeIDs().ContainsID(ID())) {
        error(QStringLiteral("Attribute is part of one or more unique constraint(s) but is not defined as not null."));
        // One message is enough, however many unique constraints contain the column.
        break;
      }
    }
  }
  if (settings && settings->autonumberalwaysnotnull && m_dataType.AutoNumber() && !notNull)
    error(QStringLiteral("Autonumber/AUTO_INCREMENT attribute must be required."));
  if (settings && settings->autonumberalwaysindexed && m_dataType.AutoNumber() && !IsPrimaryKey() && entity &&
      !entity->HasIndexOnColumns({this}))
    error(QStringLiteral("Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined index)."));
  // A linked domain supplies the type, so the column's copy is not checked. The condition after it
  // uses settings without a null test: AutonumberMode gives 0 without settings, so mode 2 or 3
  // already proves they are there.
  if (GetDomainID() == -1) m_dataType.Check(flag, onMessage);
  // A target that fills identity columns from a sequence writes nothing for
  // the flag alone.
  if (const int mode = AutonumberMode(); (mode == 2 || mode == 3) && settings->enablesequences && GetDomainID() == -1 &&
                                         m_dataType.AutoNumber() && GetSequenceID() == -1 &&
                                         m_dataType.ExpandedPhysAutoNumber().trimmed().isEmpty())
    AddMessage(MessageKind::Warning,
               QStringLiteral("Identity attribute has no sequence/generator to fill it and is created as an ordinary "
                              "column; choose its sequence."),
               onMessage);
  if (HasAutonumberTrigger() && entity) {
    const auto* trigger = dynamic_cast<const TKORTrigger*>(entity->Triggers().FindByID(GetAutonumberTriggerID()));
    if (trigger && trigger->LacksItsSequence()) {
      error(QStringLiteral("Autonumber trigger \"%1\" has no sequence/generator to read: the sequence was deleted or "
                           "the data type is not numeric. Trigger removed.")
                .arg(trigger->GetName()));
      // Comes after the message, because this deletes the trigger and the message still needs its
      // name; the trigger pointer must not be used afterwards.
      SetAutonumberTrigger(false);
    }
  }
  // The pointers need no test: each condition can hold only if the constraint exists, since the
  // getters answer false or an empty text for a null pointer. Replacing a condition with something
  // looser would break that.
  if (IsNotNull()) m_notNullConstraint->Check(flag, onMessage);
  if (!GetDefaultValue().trimmed().isEmpty()) m_defaultConstraint->Check(flag, onMessage);
  if (!GetCheckConstraint().trimmed().isEmpty()) m_checkConstraint->Check(flag, onMessage);
  return true;
}

void TKORAttribute::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                             const TKORMessageEvent& onMessage) {
  TKORDatabaseObject::FindText(text, caseSensitive, wholeWords, onMessage);
  FindTextIn(m_checkConstraint, ConstraintType::Check, text, caseSensitive, wholeWords, onMessage);
  FindTextIn(m_notNullConstraint, ConstraintType::NotNull, text, caseSensitive, wholeWords, onMessage);
  FindTextIn(m_defaultConstraint, ConstraintType::Default, text, caseSensitive, wholeWords, onMessage);
}

void TKORAttribute::FindTextIn(std::unique_ptr<TKORConstraint>& constraint, ConstraintType type, const QString& text,
                               bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) {
  if (!constraint) {
    // A new constraint still lists the column, whose name may match.
    TKORConstraint probe(this);
    InitNewColumnConstraint(probe, type, ID());
    bool found = false;
    // This handler only notes that there was a match. Passing on the caller's handler would give
    // it a pointer to an object that is gone when this block ends.
    probe.FindText(text, caseSensitive, wholeWords,
                   [&found](TKORNamedObject*, MessageKind, TKORNamedObject*, const QString&) { found = true; });
    if (!found) return;
  }
  // With a match the real constraint is made and searched again, so the messages refer to an
  // object that lasts as long as the column. Without one, searching leaves the column as light as
  // it was.
  MakeColumnConstraint(constraint, type).FindText(text, caseSensitive, wholeWords, onMessage);
}

// ---- Element text ----------------------------------------------------------------

void TKORAttribute::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  // The checked ID is written, so a link to a deleted domain is saved as -1. The data type is
  // written in either case, though ReadContent skips it when the domain is found.
  XmlAppendElement(out, u"DOMAINID", GetDomainID());
  m_dataType.WriteElementTo(out, QString());
  if (m_simulatedAutonumber) XmlAppendElement(out, u"AUTONUM", 1);
  if (HasAutonumberTrigger()) XmlAppendElement(out, u"AUTONUMBERTRIGGER", 1);
  // The stored ID decides whether the element is written, the checked one what goes into it. A
  // stored 12 whose sequence is gone, or that the mode rules out, is saved as -1.
  if (m_sequenceID != -1) XmlAppendElement(out, u"SEQID", GetSequenceID());
  if (m_autonumberTriggerID != -1) XmlAppendElement(out, u"TRIGID", GetAutonumberTriggerID());
  if (!PackageName().isEmpty()) {
    XmlAppendElement(out, u"PKGNAME", PackageName());
    XmlAppendElement(out, u"PKGITEM", m_packageItem);
  }
  XmlAppendNonEmpty(out, u"COLLATE", Collate());
  XmlAppendNonEmpty(out, u"ONUPDATE", OnUpdate());
  // Each constraint is written only when it has a value, which also guarantees a pointer that is
  // not null. One that merely has a name or template is left out.
  if (IsNotNull()) m_notNullConstraint->WriteElementTo(out, QStringLiteral("NNCON"));
  if (!GetCheckConstraint().trimmed().isEmpty()) m_checkConstraint->WriteElementTo(out, QStringLiteral("CCON"));
  if (!GetDefaultValue().trimmed().isEmpty()) m_defaultConstraint->WriteElementTo(out, QStringLiteral("DEFCON"));
}

namespace {

// A column constraint read from its element; an absent element leaves it empty.
// Type, level and ID are the column's own whatever the text says.
void ReadColumnConstraint(TKORConstraint& constraint, const QString& element, ConstraintType type) {
  // Reading comes first because the element may carry its own type, level and ID, which the calls
  // after it then override.
  constraint.ReadContent(element);
  constraint.SetLevel(ConstraintLevel::ColumnConstraint);
  constraint.SetType(type);
  constraint.SetID(ColumnConstraintID(type));
}

}  // namespace

bool TKORAttribute::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  // The result is the base class's alone; the column's fields are read even when it is false.
  const bool result = TKORDatabaseObject::ReadContent(text);
  // Comes before the constraints: linking copies the domain's check and default into the column,
  // and the elements read further down then replace them. If a check came from the domain but the
  // text has no CCON, reading the empty element clears it.
  SetDomainID(ElementToInt(fields.OwnView(u"DOMAINID"_view), -1));
  // ApplyDomain normally drops an ID that is not a domain's, but SetDomainID returns early when
  // the column already had that ID, so the test is repeated here.
  if (GetDomainID() != -1 && !GetDomain()) SetDomainID(-1);
  // A linked domain supplies the type; its stored copy is not read.
  if (GetDomainID() == -1) m_dataType.ReadContent(fields.BorrowOwn(u"DT"_view));
  m_simulatedAutonumber = OneZeroToBool(fields.OwnView(u"AUTONUM"_view));
  // The trigger itself is read with the entity's triggers.
  m_autonumberTrigger = OneZeroToBool(fields.OwnView(u"AUTONUMBERTRIGGER"_view));
  // Assigned directly, as with the trigger flag: in mode 2 SetSequenceID would add a trigger to
  // the table, next to the one that is read with the table's triggers.
  m_sequenceID = ElementToInt(fields.OwnView(u"SEQID"_view), -1);
  m_autonumberTriggerID = ElementToInt(fields.OwnView(u"TRIGID"_view), -1);
  SetPackageName(fields.OwnValue(u"PKGNAME"_view));
  m_packageItem = ElementToInt(fields.OwnView(u"PKGITEM"_view), -1);
  SetCollate(fields.OwnValue(u"COLLATE"_view));
  SetOnUpdate(fields.OwnValue(u"ONUPDATE"_view));
  // An absent element leaves a constraint not made yet as it is: new.
  if (const QString element = fields.BorrowOwn(u"NNCON"_view); !element.isEmpty() || m_notNullConstraint)
    ReadColumnConstraint(NotNullConstraint(), element, ConstraintType::NotNull);
  if (const QString element = fields.BorrowOwn(u"CCON"_view); !element.isEmpty() || m_checkConstraint)
    ReadColumnConstraint(CheckConstraint(), element, ConstraintType::Check);
  if (const QString element = fields.BorrowOwn(u"DEFCON"_view); !element.isEmpty() || m_defaultConstraint)
    ReadColumnConstraint(DefaultConstraint(), element, ConstraintType::Default);
  // Not the empty step it seems: the constraints just read may list another column or none, and
  // SetID gives each of them this column's ID.
  SetID(ID());
  const TKORDictionaryServices* services = GetDictionaryServices(this);
  if (services && services->OldFileFormat()) ReadOlderLayout(text);
  return result;
}

// Runs after the normal reading and writes over it. Without a settings list the name templates
// come out empty, and a missing flag element counts as "0".
void TKORAttribute::ReadOlderLayout(const QString& text) {
  const TKORSettingsList* settings = GetDictionarySettings();
  auto setting = [settings](const QString& key) { return settings ? settings->GetValue(key) : QString(); };
  auto flag = [&text](const QString& tag) {
    return OneZeroToBool(XmlReadOwnElement(tag, text, QStringLiteral("0")));
  };

  m_simulatedAutonumber = flag(QStringLiteral("SIMULATEAUTONUMBER"));
  if (flag(QStringLiteral("REQ"))) {
    SetNotNull(true);
    NotNullConstraint().SetNameTemplate(setting(QStringLiteral("NOTNULLCONNAMETEMPLATE")));
  }
  // The older layout keeps the check expression as the CCON text itself.
  if (const QString check = XmlReadOwnValue(QStringLiteral("CCON"), text); !check.trimmed().isEmpty()) {
    SetCheckConstraint(check);
    // A name the user chose is stored with the column and becomes its template; otherwise the
    // template common to the whole model is taken from the settings.
    CheckConstraint().SetNameTemplate(flag(QStringLiteral("USRDEFCCON"))
                                           ? XmlReadOwnValue(QStringLiteral("CCONNAME"), text)
                                           : setting(QStringLiteral("CCONNAMETEMPLATE")));
  }
  if (const QString defaultValue = XmlReadOwnValue(QStringLiteral("DEFVAL"), text);
      !defaultValue.trimmed().isEmpty()) {
    SetDefaultValue(defaultValue);
    DefaultConstraint().SetNameTemplate(setting(QStringLiteral("DEFAULTCONNAMETEMPLATE")));
  }
  // Last, because it can overrule what was read before: where primary keys must be not null, a PK
  // of 1 sets the flag even if REQ was 0. A PK of 0 takes the column out of the key.
  SetPrimaryKey(flag(QStringLiteral("PK")));
}
