/*
 * Holds a type's list name and values and derives texts from them through the target's data-type
 * list. Setters, bulk initialisers and ReadContent store values and then run Changed, which takes
 * the definition's templates and marks them pending; the first reader of an expanded text makes
 * ExpandNow fill them in. AssignObject instead copies values and expansion state together.
 * GetTypeText works apart from this, from the current values, and looks in the thread's innermost
 * TKORTypeTextMemo first. Without a list nothing new can be derived, so SettleExpansion has to run
 * before a value changes, while the old values are still there to expand.
 */
#include "zDataType.h"

#include "zDataTypesFile.h"
#include "zExceptions.h"
#include "zObjectCast.h"
#include "zRareFields.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace {

// The context is fixed to "DataType", so translations of these messages must be filed under that
// name.
QString Tr(const char* text) { return QCoreApplication::translate("DataType", text); }

// A grid cell's number: an optional sign and the digits that follow it; a text
// without them gives 0 and a value beyond 32 bits is held at the limit. The sign
// counts, so that a negative precision reaches the check instead of turning
// silently into 0.
int LeadingInt(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype i = 0;
  const bool negative = i < trimmed.size() && trimmed.at(i) == u'-';
  if (i < trimmed.size() && (trimmed.at(i) == u'-' || trimmed.at(i) == u'+')) ++i;
  qint64 value = 0;
  // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense;
  // the test against 128 ends the number there. "12,2" gives 12.
  for (; i < trimmed.size() && trimmed.at(i).isDigit() && trimmed.at(i).unicode() < 128; ++i) {
    value = value * 10 + (trimmed.at(i).unicode() - '0');
    // Tested after each digit, so the value is at most 2147483647 before the next multiplication
    // and the 64-bit sum cannot overflow.
    if (value > std::numeric_limits<int>::max()) {
      // The negative range reaches one further: "-99999999999" is held at 2147483648 here and
      // comes out as -2147483648.
      value = std::numeric_limits<int>::max() + qint64(negative ? 1 : 0);
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

// Lengths are texts; a digits-only length is compared in 64 bits, and one too
// long even for that exceeds every maximum.
bool LengthExceeds(const QString& length, qint32 maxLength) {
  // Eighteen digits always fit in 64 bits, nineteen may not. Both callers test IsDigitsOnly first,
  // because toLongLong gives 0 for other text.
  if (length.size() > 18) return true;
  return length.toLongLong() > maxLength;
}

// Code that asks for "no length" compares with "0" alone, so a blank must not get into m_length.
// Any other text is kept as it is, surrounding spaces included.
QString NormalizedLength(const QString& value) {
  return value.trimmed().isEmpty() ? QStringLiteral("0") : value;
}

// Ties a property name to the capability a type needs for it.
struct CapabilityProperty {
  QLatin1StringView name;
  TKORTypeCapabilities capability;
};

// GetPropertyState searches this table; a property that is not in it, such as DataType, is
// reported as editable.
const CapabilityProperty CapabilityProperties[] = {
    {QLatin1StringView("Length"), KORTypeCapability::Length},
    {QLatin1StringView("Precision"), KORTypeCapability::Precision},
    {QLatin1StringView("Seed"), KORTypeCapability::Seed},
    {QLatin1StringView("Increment"), KORTypeCapability::Increment},
    {QLatin1StringView("AutoNumber"), KORTypeCapability::AutoNumber},
    {QLatin1StringView("Items"), KORTypeCapability::Items},
    {QLatin1StringView("Unsigned"), KORTypeCapability::Unsigned},
    {QLatin1StringView("ZeroFill"), KORTypeCapability::ZeroFill},
    {QLatin1StringView("Expression"), KORTypeCapability::Expression},
    {QLatin1StringView("CharacterSet"), KORTypeCapability::CharacterSet},
    {QLatin1StringView("SubType"), KORTypeCapability::SubType},
    {QLatin1StringView("SegmentSize"), KORTypeCapability::SegmentSize},
};

}  // namespace

// The order matters: a pending expansion has to be settled while the field still holds its old
// value, and Changed must see the new one.
template <class T>
void TKORDataType::StoreValue(T& field, const T& value) {
  if (field == value) return;
  SettleExpansion();
  field = value;
  Changed();
}

// With Unset the members keep their initialisers: no list name, length "0", precision and seed 0,
// increment 1. InitTypeAndSize relies on exactly that state.
TKORDataType::TKORDataType(TKOROwner* owner, DataTypeStart start) : TKORDatabaseObject(owner) {
  if (start == DataTypeStart::ListDefault) InitFromTypeList();
}

// The new object starts as the target's default type, not as a copy of this one; AssignObject
// brings the values over.
std::unique_ptr<TKORNamedObject> TKORDataType::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORDataType>(owner);
}

void TKORDataType::InitFromTypeList() {
  const TSLDatatypes* types = GetDataTypes();
  const TDefRec* record = types ? types->DefaultDefinition() : nullptr;
  // Stored directly, since ApplyTypeDefaults runs Changed afterwards. Without a list that call
  // returns at once, leaving an empty name and the other values as they were.
  m_listName = record ? record->ListName : QString();
  ApplyTypeDefaults();
}

// The member pointer selects the field, so the getters of the rare values share one way into a
// block that may not exist.
const QString& TKORDataType::RareValue(QString TRareValues::*field) const { return RareField(m_rare, field); }

// For callers that store several values and run Changed once themselves, as ReadContent does.
void TKORDataType::SetRareValue(QString TRareValues::*field, const QString& value) {
  SetRareText(m_rare, field, value);
}

// Keeps the same order as StoreValue: compare, settle the pending expansion, store, then Changed.
void TKORDataType::StoreRareValue(QString TRareValues::*field, const QString& value) {
  if (value == RareValue(field)) return;
  SettleExpansion();
  SetRareValue(field, value);
  Changed();
}

// The autonumber flag is not among these values, so the expanded texts do not depend on it;
// BuildTypeText passes it separately.
TKORTypeValues TKORDataType::Values() const {
  TKORTypeValues values;
  values.length = m_length;
  values.precision = m_precision;
  values.seed = m_seed;
  values.increment = m_increment;
  values.isUnsigned = m_unsigned;
  values.zeroFill = m_zeroFill;
  values.allowZeroLength = m_allowZeroLength;
  values.items = Items();
  values.expression = Expression();
  values.characterSet = CharacterSet();
  values.subType = SubType();
  values.segmentSize = SegmentSize();
  return values;
}

// ---- Setters ------------------------------------------------------------------------

void TKORDataType::SetTypeName(const QString& name) {
  // Compares the name as given. A synonym of the current type gets past this test, resolves to the
  // same list name and still runs Changed.
  if (name == m_listName) return;
  const TSLDatatypes* types = GetDataTypes();
  const int index = types ? types->IndexOfTypeNameOrSynonym(name) : -1;
  SettleExpansion();
  // A name the list does not know is kept as written, so that Check or TakeNearestType can look
  // for a match later.
  m_listName = index >= 0 ? types->GetDefinition(index).ListName : name;
  Changed();
}

void TKORDataType::SetTypeAndSize(const QString& name, const QString& length, int precision) {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) {
    // Without the list each change settles the texts of the values before it.
    SetTypeName(name);
    SetLength(length);
    SetPrecision(precision);
    return;
  }
  // Changed depends on the list name alone: run once at the end, it leaves
  // what a run after each change would.
  bool changed = false;
  // No SettleExpansion is needed from here on: it acts only when there is no list, and that case
  // has returned above.
  if (name != m_listName) {
    const int index = types->IndexOfTypeNameOrSynonym(name);
    m_listName = index >= 0 ? types->GetDefinition(index).ListName : name;
    changed = true;
  }
  QString normalized = NormalizedLength(length);
  if (normalized != m_length) {
    m_length = std::move(normalized);
    changed = true;
  }
  if (precision != m_precision) {
    m_precision = precision;
    changed = true;
  }
  if (changed) Changed();
}

// Only for a type still in its Unset state: on the path with a default record, seed, increment,
// flags and rare values are not touched, so leftovers of an earlier type would survive.
void TKORDataType::InitTypeAndSize(const QString& name, const QString& length, int precision) {
  const TSLDatatypes* types = GetDataTypes();
  const TDefRec* record = types ? types->DefaultDefinition() : nullptr;
  if (!record) {
    // Without a default record there is no shortcut, so the two steps are run one after the other.
    InitFromTypeList();
    SetTypeAndSize(name, length, precision);
    return;
  }
  // The other values are still the defaults ApplyTypeDefaults sets, and the
  // expanded texts depend on the list name alone.
  if (name == record->ListName) {
    // The default type needs no search. Taking the record's own string rather than the argument
    // lets both share one buffer.
    m_listName = record->ListName;
  } else {
    const int index = types->IndexOfTypeNameOrSynonym(name);
    m_listName = index >= 0 ? types->GetDefinition(index).ListName : name;
  }
  // Stored without comparing, because Changed has to run here even when the values equal the
  // defaults: an unset type has no templates yet.
  m_length = NormalizedLength(length);
  m_precision = precision;
  Changed();
}

QString TKORDataType::TakeNearestType(const TSLDatatypes& types) {
  if (types.IndexOfName(m_listName) >= 0) return {};
  // Copied before SetTypeName overwrites it; the caller gets this name back, and the synonym group
  // is looked up by it.
  const QString written = m_listName;
  TDefRec record;
  QString message;
  if (!types.FindMatchingType(0, written, record, message)) return {};
  const int index = types.IndexOfName(record.ListName);
  // A match that is not itself in the list is refused before anything is modified, so an empty
  // result means the type is as it was.
  if (index < 0) return {};
  SetTypeName(record.ListName);
  // The group of SERIAL and its kin begins with COUNTER.
  QStringList group;
  // The group is that of the name as written, since the replacement no longer shows that the type
  // counted by itself. The flag is set only where the matched definition allows it.
  if (DataTypeSynonymGroup(written, group) && group.first() == u"COUNTER" && record.EnableAutoNumber)
    SetAutoNumber(true);
  FillRequiredLength(types, index);
  return written;
}

void TKORDataType::FillRequiredLength(const TSLDatatypes& types, int index) {
  // A length already given is kept, even where it differs from the type's default.
  if (m_length != u"0" || !types.LengthRequiredAt(index)) return;
  const qint32 length = types.GetDefinition(index).DefLength;
  // A definition without a positive default leaves "0" in place, which Check then reports as a
  // missing length.
  if (length > 0) SetLength(QString::number(length));
}

void TKORDataType::SetLength(const QString& value) {
  // Normalised before the comparison, so a blank set over "0" counts as no change.
  StoreValue(m_length, NormalizedLength(value));
}
// A negative value is stored as it is; Check and CheckPropertyValue are where it gets reported.
void TKORDataType::SetPrecision(int value) {
  StoreValue(m_precision, value);
}
void TKORDataType::SetSeed(int value) {
  StoreValue(m_seed, value);
}
void TKORDataType::SetIncrement(int value) {
  StoreValue(m_increment, value);
}
void TKORDataType::SetUnsigned(bool value) {
  StoreValue(m_unsigned, value);
}
void TKORDataType::SetZeroFill(bool value) {
  StoreValue(m_zeroFill, value);
}
void TKORDataType::SetAllowZeroLength(bool value) {
  StoreValue(m_allowZeroLength, value);
}
void TKORDataType::SetAutoNumber(bool value) {
  StoreValue(m_autoNumber, value);
}
void TKORDataType::SetItems(const QString& value) {
  StoreRareValue(&TRareValues::items, value);
}
void TKORDataType::SetExpression(const QString& value) {
  StoreRareValue(&TRareValues::expression, value);
}
void TKORDataType::SetCharacterSet(const QString& value) {
  StoreRareValue(&TRareValues::characterSet, value);
}
void TKORDataType::SetSubType(const QString& value) {
  StoreRareValue(&TRareValues::subType, value);
}
void TKORDataType::SetSegmentSize(const QString& value) {
  StoreRareValue(&TRareValues::segmentSize, value);
}

void TKORDataType::ApplyTypeDefaults() {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) return;
  const int index = types->IndexOfName(m_listName);
  // An unknown name keeps its length and precision, as there is no definition to take them from;
  // the values below are reset all the same.
  if (index >= 0) {
    const TDefRec& record = types->GetDefinition(index);
    m_length = QString::number(record.DefLength);
    m_precision = record.DefPrecision;
  }
  m_seed = 0;
  m_increment = 1;
  m_unsigned = false;
  m_zeroFill = false;
  m_allowZeroLength = false;
  m_autoNumber = false;
  // Emptied rather than freed, so the block can be used again.
  if (m_rare) *m_rare = TRareValues();
  Changed();
}

// ---- Queries ------------------------------------------------------------------------

// ---- Type text memo -------------------------------------------------------------------

namespace {

// Points at the innermost living memo of this thread without owning it. Being per thread, it needs
// no lock.
thread_local TKORTypeTextMemo* t_typeTextMemo = nullptr;

// Everything a type text is built from: the list, the list name and every
// value of the type. The memo stores the texts; a lookup views the type's own.
template <class Text>
struct TTypeTextKey {
  // Compared by address: two lists with equal contents have separate entries, and a list altered
  // in place would still find its old texts.
  const TSLDatatypes* types = nullptr;
  int precision = 0;
  int seed = 0;
  int increment = 0;
  // One bit for each flag; GetTypeText decides which bit is which.
  quint8 flags = 0;
  // The order is fixed by GetTypeText: list name, length, items, expression, character set,
  // subtype, segment size. The probe and the stored key must agree on it. A value that comes to
  // affect the type text has to be added here too, or different types would share an entry.
  std::array<Text, 7> texts;

  // The other key may hold the other kind of text, so a key of views can be compared with a stored
  // key of strings.
  template <class Other>
  bool operator==(const TTypeTextKey<Other>& other) const {
    return types == other.types && precision == other.precision && seed == other.seed &&
           increment == other.increment && flags == other.flags &&
           std::equal(texts.cbegin(), texts.cend(), other.texts.cbegin(),
                      [](QStringView a, QStringView b) { return a == b; });
  }
};

// The is_transparent marks here and in TTypeTextEqual let find take a key of views without
// building strings. That requires equal contents to hash alike in both kinds, hence the detour
// through QStringView below.
struct TTypeTextHash {
  using is_transparent = void;
  // The texts are a few characters each: a plain multiplicative mix costs a
  // fraction of a general string hash.
  template <class Text>
  size_t operator()(const TTypeTextKey<Text>& key) const {
    quint64 hash = quint64(quintptr(key.types));
    const auto mix = [&hash](quint64 value) { hash = (hash ^ value) * 0x9E3779B97F4A7C15ull; };
    // The casts to quint32 stop a negative seed from extending its sign over the precision in the
    // upper half. Precision 10 with seed 1 gives 10 * 2^32 + 1 = 42949672961.
    mix(quint64(quint32(key.precision)) << 32 | quint32(key.seed));
    // The flags take the low eight bits and the increment sits above them: increment 1 with only
    // autonumber set gives 256 + 1 = 257.
    mix(quint64(quint32(key.increment)) << 8 | key.flags);
    for (const Text& text : key.texts) {
      const QStringView view(text);
      // The size marks where a text ends. Without it the neighbours "AB", "" and "A", "B" would
      // feed in the same characters and collide.
      mix(quint64(view.size()));
      for (const QChar c : view) mix(c.unicode());
    }
    // Multiplication carries only upwards, so the low bits know little of the high ones; folding
    // the upper part down helps tables that choose a bucket by the low bits.
    return size_t(hash ^ (hash >> 29));
  }
};

struct TTypeTextEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const TTypeTextKey<A>& a, const TTypeTextKey<B>& b) const {
    return a == b;
  }
};

}  // namespace

// Defined here so that the header needs neither the map nor the key types, which are local to this
// file.
struct TKORTypeTextMemo::TTexts {
  std::unordered_map<TTypeTextKey<QString>, QString, TTypeTextHash, TTypeTextEqual> texts;
};

// m_outer takes the previous memo before the body replaces it. The new memo starts empty and does
// not search the outer one.
TKORTypeTextMemo::TKORTypeTextMemo() : m_texts(std::make_unique<TTexts>()), m_outer(t_typeTextMemo) {
  t_typeTextMemo = this;
}

// Correct only when memos end on their own thread and in reverse order of creation, as local
// variables do; otherwise the pointer would name the wrong memo or a dead one.
TKORTypeTextMemo::~TKORTypeTextMemo() { t_typeTextMemo = m_outer; }

QString TKORDataType::BuildTypeText(const TSLDatatypes& types) const {
  // Built from the current values, not from the expanded texts, so a pending expansion stays
  // pending.
  return types.BuildTypeText(m_autoNumber, m_listName, Values());
}

QString TKORDataType::GetTypeText() const {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) return {};
  TKORTypeTextMemo* memo = t_typeTextMemo;
  if (!memo) return BuildTypeText(*types);
  // Autonumber is worth 1, unsigned 2, zerofill 4 and allow-zero-length 8: an unsigned,
  // zero-filled type gives 6.
  const quint8 flags = quint8(m_autoNumber) | quint8(m_unsigned) << 1 | quint8(m_zeroFill) << 2 |
                       quint8(m_allowZeroLength) << 3;
  // The views point into this object's own strings, which stay unchanged until the lookup is over;
  // a hit therefore copies no key text.
  const TTypeTextKey<QStringView> probe{
      types, m_precision, m_seed, m_increment, flags,
      {m_listName, m_length, Items(), Expression(), CharacterSet(), SubType(), SegmentSize()}};
  auto& texts = memo->m_texts->texts;
  if (const auto found = texts.find(probe); found != texts.end()) return found->second;
  QString text = BuildTypeText(*types);
  // The stored key owns its strings, because the entry outlives this call and the type may change
  // or go away before the memo does.
  texts.emplace(TTypeTextKey<QString>{types, m_precision, m_seed, m_increment, flags,
                                      {m_listName, m_length, Items(), Expression(), CharacterSet(), SubType(),
                                       SegmentSize()}},
                text);
  return text;
}

quint8 TKORDataType::GetTypeGroup() const {
  const TSLDatatypes* types = GetDataTypes();
  return types ? static_cast<quint8>(types->GetTypeGroup(m_listName)) : 0;
}

bool TKORDataType::GetDefinitionRecord(TDefRec& record) const {
  const TSLDatatypes* types = GetDataTypes();
  const int index = types ? types->IndexOfName(m_listName) : -1;
  // On false the caller's record is left untouched, so its contents count only after a true
  // result.
  if (index < 0) return false;
  record = types->GetDefinition(index);
  return true;
}

bool TKORDataType::LengthRequired() const {
  const TSLDatatypes* types = GetDataTypes();
  return types && types->LengthRequired(m_listName);
}

bool TKORDataType::PrecisionRequired() const {
  const TSLDatatypes* types = GetDataTypes();
  // The length takes part in the answer, so the same type may need a precision with one length and
  // not with another.
  return types && types->PrecisionRequired(m_listName, m_length);
}

void TKORDataType::Update() { Changed(); }

void TKORDataType::Changed() {
  const TSLDatatypes* types = GetDataTypes();
  // Without a list the texts stay as they are. The setters have settled them beforehand, so they
  // still describe the values from before the change.
  if (!types) return;
  // A file may name the type by a synonym the list knows (INTEGER for INT):
  // the type is that list type, whether or not a model check renamed it.
  const int index = types->IndexOfTypeNameOrSynonym(m_listName);
  if (index < 0) {
    // For a name the list does not know the texts become empty instead of keeping those of the
    // previous type.
    m_expandedPhysName.clear();
    m_expandedExtras.reset();
    m_expandPending = false;
    return;
  }
  // The templates as they are now: a later change of the list or the target
  // leaves the texts as this call would have made them.
  const TDefRec& record = types->GetDefinition(index);
  m_expandedPhysName = record.PhysName;
  StoreExpandedExtras(record.PhysExtra, record.PhysAutoNumber);
  // From here the stored texts are templates. Several changes in a row only replace them, and
  // expansion happens once, when somebody reads.
  m_expandPending = true;
}

void TKORDataType::StoreExpandedExtras(const QString& physExtra, const QString& physAutoNumber) {
  // No block stands for two empty texts, so dropping it loses nothing.
  if (physExtra.isEmpty() && physAutoNumber.isEmpty()) {
    m_expandedExtras.reset();
    return;
  }
  // Changed runs for every value a type is read or built with: the block is kept.
  if (!m_expandedExtras) m_expandedExtras = std::make_unique<TExpandedExtras>();
  m_expandedExtras->physExtra = physExtra;
  m_expandedExtras->physAutoNumber = physAutoNumber;
}

void TKORDataType::ExpandNow() const {
  // Expansion overwrites the templates, so it may run only once per Changed; a second run would
  // treat finished text as a template. As this happens inside const getters, a first read writes
  // to the object and must not run alongside another access to it from a second thread.
  m_expandPending = false;
  const TKORTypeValues values = Values();
  m_expandedPhysName = ExpandTypeTemplate(m_expandedPhysName, values);
  if (m_expandedExtras) {
    m_expandedExtras->physExtra = ExpandTypeTemplate(m_expandedExtras->physExtra, values);
    m_expandedExtras->physAutoNumber = ExpandTypeTemplate(m_expandedExtras->physAutoNumber, values);
  }
}

bool TKORDataType::SameExpandedTexts(const TKORDataType& other) const {
  const auto extra = [](const TKORDataType& type, QString TExpandedExtras::*field) -> const QString& {
    return RareField(type.m_expandedExtras, field);
  };
  const bool bothPending = m_expandPending && other.m_expandPending;
  // The shortcut needs both sides pending: a template compared with an expanded text says nothing.
  // Autonumber is left out because the templates are never given it.
  if (bothPending && m_length == other.m_length && m_precision == other.m_precision && m_seed == other.m_seed &&
      m_increment == other.m_increment && m_unsigned == other.m_unsigned && m_zeroFill == other.m_zeroFill &&
      m_allowZeroLength == other.m_allowZeroLength && Items() == other.Items() &&
      Expression() == other.Expression() && CharacterSet() == other.CharacterSet() &&
      SubType() == other.SubType() && SegmentSize() == other.SegmentSize() &&
      m_expandedPhysName == other.m_expandedPhysName &&
      extra(*this, &TExpandedExtras::physExtra) == extra(other, &TExpandedExtras::physExtra) &&
      extra(*this, &TExpandedExtras::physAutoNumber) == extra(other, &TExpandedExtras::physAutoNumber))
    return true;
  // Differing values do not settle the matter: lengths 10 and 20 give equal texts if the template
  // does not use the length. So the texts are made, if still pending, and compared.
  return ExpandedPhysName() == other.ExpandedPhysName() && ExpandedPhysExtra() == other.ExpandedPhysExtra() &&
         ExpandedPhysAutoNumber() == other.ExpandedPhysAutoNumber();
}

void TKORDataType::SettleExpansion() {
  // With a list the coming Changed replaces the templates, and expanding them would be wasted
  // work. Without one this is the last chance: a type taken with length 10 whose list has gone is
  // expanded with 10 before SetLength stores 20.
  if (m_expandPending && !GetDataTypes()) ExpandNow();
}

// ---- Messages, properties, copying ----------------------------------------------------------

void TKORDataType::AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage) {
  // Without a callback an error becomes an exception and a warning is dropped. Code after an error
  // message therefore runs only when a callback was given.
  if (onMessage) {
    // The user sees the column or domain, not its type.
    auto* about = dynamic_cast<TKORNamedObject*>(Owner());
    onMessage(this, kind, about ? about : this, text);
  } else if (kind == MessageKind::Error) {
    throw EKORError(text);
  }
}

// Flags are given as yes/no texts and numbers as decimal digits, the forms SetPropertyValue reads
// back through YesNoToBool and LeadingInt.
QString TKORDataType::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("DataType"))) return m_listName;
  if (IsPropertyName(propertyName, QLatin1StringView("Length"))) return m_length;
  if (IsPropertyName(propertyName, QLatin1StringView("Precision"))) return QString::number(m_precision);
  if (IsPropertyName(propertyName, QLatin1StringView("Seed"))) return QString::number(m_seed);
  if (IsPropertyName(propertyName, QLatin1StringView("Increment"))) return QString::number(m_increment);
  if (IsPropertyName(propertyName, QLatin1StringView("AutoNumber"))) return BoolToYesNo(m_autoNumber);
  if (IsPropertyName(propertyName, QLatin1StringView("Items"))) return Items();
  if (IsPropertyName(propertyName, QLatin1StringView("Unsigned"))) return BoolToYesNo(m_unsigned);
  if (IsPropertyName(propertyName, QLatin1StringView("ZeroFill"))) return BoolToYesNo(m_zeroFill);
  if (IsPropertyName(propertyName, QLatin1StringView("Expression"))) return Expression();
  if (IsPropertyName(propertyName, QLatin1StringView("CharacterSet"))) return CharacterSet();
  if (IsPropertyName(propertyName, QLatin1StringView("SubType"))) return SubType();
  if (IsPropertyName(propertyName, QLatin1StringView("SegmentSize"))) return SegmentSize();
  // A derived value: asking for it carries out a pending expansion.
  if (IsPropertyName(propertyName, QLatin1StringView("PhysName"))) return ExpandedPhysName();
  return TKORDatabaseObject::GetPropertyValue(propertyName);
}

void TKORDataType::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("DataType"))) {
    // Needed because of the reset below: entering the same name again must not wipe the length and
    // the other values.
    if (value == m_listName) return;
    SetTypeName(value);
    // Has to follow SetTypeName, since the defaults are looked up by the new list name. Values of
    // the old type are not carried over.
    ApplyTypeDefaults();
  } else if (IsPropertyName(propertyName, QLatin1StringView("Length"))) {
    SetLength(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Precision"))) {
    SetPrecision(LeadingInt(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Seed"))) {
    SetSeed(LeadingInt(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Increment"))) {
    SetIncrement(LeadingInt(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("AutoNumber"))) {
    SetAutoNumber(YesNoToBool(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Items"))) {
    SetItems(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Unsigned"))) {
    SetUnsigned(YesNoToBool(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("ZeroFill"))) {
    SetZeroFill(YesNoToBool(value));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Expression"))) {
    SetExpression(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("CharacterSet"))) {
    SetCharacterSet(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("SubType"))) {
    SetSubType(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("SegmentSize"))) {
    SetSegmentSize(value);
  } else if (!IsPropertyName(propertyName, QLatin1StringView("PhysName"))) {
    // PhysName is kept out of this branch: it is derived, so writing to it does nothing and does
    // not reach the base class.
    TKORDatabaseObject::SetPropertyValue(propertyName, value);
  }
}

PropertyState TKORDataType::GetPropertyState(const QString& propertyName) const {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) return PropertyState::Editable;
  for (const CapabilityProperty& property : CapabilityProperties) {
    if (!IsPropertyName(propertyName, property.name)) continue;
    // The list-wide test comes first, so that a property the target has no use for is hidden
    // instead of shown as read-only.
    if (!(types->AllCapabilities() & property.capability)) return PropertyState::Hidden;
    if (!(types->GetCapabilities(m_listName) & property.capability)) return PropertyState::ReadOnly;
    return PropertyState::Editable;
  }
  return PropertyState::Editable;
}

// Judges a proposed value against the stored type without storing it. The messages go out without
// a callback, so the first error throws EKORError and ends the check.
void TKORDataType::CheckPropertyValue(const QString& propertyName, const QString& value) {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) return;
  const TKORTypeCapabilities capabilities = types->GetCapabilities(m_listName);
  TDefRec record;
  const bool known = GetDefinitionRecord(record);
  auto error = [&](const QString& text) { AddMessage(MessageKind::Error, text.arg(m_listName), nullptr); };

  if (IsPropertyName(propertyName, QLatin1StringView("Length"))) {
    const QString length = NormalizedLength(value);
    // A length that is not a plain number cannot be compared with a maximum and passes unchecked.
    if (!(capabilities & KORTypeCapability::Length) || !IsDigitsOnly(length)) return;
    if (known && record.MaxLength > 0 && LengthExceeds(length, record.MaxLength))
      error(Tr("Length for data type \"%1\" exceeds max length."));
    if (length.toLongLong() == 0 && LengthRequired())
      error(Tr("Length is required for data type \"%1\"."));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Precision"))) {
    if (!(capabilities & KORTypeCapability::Precision)) return;
    const int precision = LeadingInt(value);
    if (precision < 0) AddMessage(MessageKind::Error, Tr("Precision may not be less than zero."), nullptr);
    // Decided with the stored length, so a new length should be set before the precision is
    // checked.
    if (precision == 0 && PrecisionRequired()) error(Tr("Precision is required for data type \"%1\"."));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Items"))) {
    // The same group as setType in Check: only its types must have at least one item.
    if ((capabilities & KORTypeCapability::Items) && known && record.TypeGroup == TypeGroupName(7) &&
        value.trimmed().isEmpty())
      error(Tr("At least one item is required for data type \"%1\"."));
  } else if (IsPropertyName(propertyName, QLatin1StringView("Increment"))) {
    // A text without leading digits reads as 0 and is refused as well.
    if ((capabilities & KORTypeCapability::Increment) && LeadingInt(value) == 0)
      error(Tr("Increment can not be zero for data type \"%1\"."));
  } else if (IsPropertyName(propertyName, QLatin1StringView("DataType"))) {
    if (types->IndexOfName(value) < 0)
      AddMessage(MessageKind::Error,
                 Tr("Data type \"%1\" does not exist in list of data types.").arg(value), nullptr);
  }
}

void TKORDataType::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKORDataType>(source, *this);
  // Beyond the base part there is nothing to copy from an object that is no data type, or from
  // this object itself.
  if (!other || other == this) return;
  m_precision = other->m_precision;
  m_seed = other->m_seed;
  m_increment = other->m_increment;
  m_unsigned = other->m_unsigned;
  m_zeroFill = other->m_zeroFill;
  m_allowZeroLength = other->m_allowZeroLength;
  m_autoNumber = other->m_autoNumber;
  m_length = other->m_length;
  // An existing block is reused: overwritten when the source has one, emptied when it has none, so
  // no old value stays behind.
  if (other->m_rare) {
    if (!m_rare) m_rare = std::make_unique<TRareValues>();
    *m_rare = *other->m_rare;
  } else if (m_rare) {
    *m_rare = TRareValues();
  }
  m_listName = other->m_listName;
  // The expansion state is copied as it stands instead of running Changed: a finished text stays
  // finished, and pending templates are later expanded with the values copied above, giving what
  // the source would give.
  m_expandedPhysName = other->m_expandedPhysName;
  if (other->m_expandedExtras)
    StoreExpandedExtras(other->m_expandedExtras->physExtra, other->m_expandedExtras->physAutoNumber);
  else
    m_expandedExtras.reset();
  m_expandPending = other->m_expandPending;
}

// ---- Check ------------------------------------------------------------------------------

bool TKORDataType::Check(bool, const TKORMessageEvent& onMessage) {
  const TSLDatatypes* types = GetDataTypes();
  if (!types) return true;
  int index = types->IndexOfName(m_listName);
  if (index < 0) {
    TDefRec match;
    QString message;
    // A target with no type to fall back on leaves nothing to check against.
    if (!types->FindMatchingType(0, m_listName, match, message)) return true;
    // Assigned directly, since the list is present and nothing needs settling; Changed then takes
    // the new type's templates.
    m_listName = match.ListName;
    Changed();
    if (!message.isEmpty()) AddMessage(MessageKind::Warning, message, onMessage);
    // The index is looked up again because the definition and capabilities read below must be
    // those of the replacement.
    index = types->IndexOfName(m_listName);
    if (index < 0) return true;
  }
  // What is needed of the definition, read before any message is sent.
  const TDefRec& record = types->GetDefinition(index);
  const bool setType = record.TypeGroup == TypeGroupNames[7];
  const qint32 maxLength = record.MaxLength;
  const TKORTypeCapabilities capabilities = types->CapabilitiesAt(index);
  const bool lengthRequired = types->LengthRequiredAt(index);
  auto has = [capabilities](TKORTypeCapabilities capability) { return (capabilities & capability) != 0; };
  auto error = [&](const QString& text) { AddMessage(MessageKind::Error, text.arg(m_listName), onMessage); };

  // From here to the increment test problems are only reported: no correct value can be derived
  // for them.
  if (has(KORTypeCapability::Items) && setType && Items().trimmed().isEmpty())
    error(Tr("At least one item is required for data type \"%1\"."));
  if (IsDigitsOnly(m_length) && has(KORTypeCapability::Length) && maxLength > 0 && LengthExceeds(m_length, maxLength))
    error(Tr("Length for data type \"%1\" exceeds max length."));
  if (has(KORTypeCapability::Precision) && m_precision < 0)
    AddMessage(MessageKind::Error, Tr("Precision may not be less than zero."), onMessage);
  // A zero increment matters only when the type really counts, so it is let pass while autonumber
  // is off.
  if (has(KORTypeCapability::Increment) && m_autoNumber && m_increment == 0)
    error(Tr("Increment can not be zero for data type \"%1\"."));
  // From here on, values the type cannot have are reported and then reset. The message comes
  // first, so without a callback it throws and the value stays as it was.
  if (!has(KORTypeCapability::Unsigned) && m_unsigned) {
    error(Tr("Unsigned not allowed for data type \"%1\". Unsigned set to false."));
    SetUnsigned(false);
  }
  if (!has(KORTypeCapability::ZeroFill) && m_zeroFill) {
    error(Tr("Zerofill not allowed for data type \"%1\". Zerofill set to false."));
    SetZeroFill(false);
  }
  if (!has(KORTypeCapability::AutoNumber) && m_autoNumber) {
    error(Tr("Identity not allowed for data type \"%1\". Identity set to false."));
    SetAutoNumber(false);
  }
  if (!has(KORTypeCapability::Length) && m_length != u"0") {
    error(Tr("No length allowed for data type \"%1\". Length set to zero."));
    SetLength(QStringLiteral("0"));
  }
  // A negative precision on a type that takes none is caught here and set to 0; the test for
  // negative values above covers only types that take one.
  if (!has(KORTypeCapability::Precision) && m_precision != 0) {
    error(Tr("No precision allowed for data type \"%1\". Precision set to zero."));
    SetPrecision(0);
  }
  if (!has(KORTypeCapability::Seed) && m_seed != 0) {
    error(Tr("Seed not allowed for data type \"%1\". Seed set to zero."));
    SetSeed(0);
  }
  if (!has(KORTypeCapability::Items) && !Items().isEmpty()) {
    error(Tr("No items allowed for data type \"%1\". Items deleted."));
    SetItems(QString());
  }
  // Tested after the corrections, on the values that remain. The missing length is only reported;
  // filling it in is left to FillRequiredLength.
  if (m_length == u"0" && lengthRequired) error(Tr("Length is required for data type \"%1\"."));
  if (m_precision == 0 && PrecisionRequired()) error(Tr("Precision is required for data type \"%1\"."));
  return true;
}

// ---- Element text ------------------------------------------------------------------------

void TKORDataType::WriteElementTo(QString& out, const QString&) const {
  XmlAppendBlockOpen(out, u"DT");
  WriteContentTo(out);
  XmlAppendBlockClose(out, u"DT");
}

// Elements left out must be those whose absence ReadContent reads as the default: length "0",
// precision 0, flags off. The expanded texts are not written, as Changed takes them from the list
// again after reading.
void TKORDataType::WriteContentTo(QString& out) const {
  XmlAppendElement(out, u"DTLISTNAME", m_listName);
  if (m_length != u"0") XmlAppendElement(out, u"LE", m_length);
  if (m_precision != 0) XmlAppendElement(out, u"PR", m_precision);
  // Seed and increment are written even at their defaults, unlike the length and precision.
  XmlAppendElement(out, u"SD", m_seed);
  XmlAppendElement(out, u"INC", m_increment);
  if (m_unsigned) XmlAppendElement(out, u"UNS", 1);
  if (m_zeroFill) XmlAppendElement(out, u"ZF", 1);
  if (m_allowZeroLength) XmlAppendElement(out, u"AZL", 1);
  XmlAppendNonEmpty(out, u"ITMS", Items());
  if (m_autoNumber) XmlAppendElement(out, u"AN", 1);
  XmlAppendNonEmpty(out, u"EXPR", Expression());
  XmlAppendNonEmpty(out, u"CHARSET", CharacterSet());
  XmlAppendNonEmpty(out, u"SUBTYPE", SubType());
  XmlAppendNonEmpty(out, u"SGSIZE", SegmentSize());
}

bool TKORDataType::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  // Numbers and flags are only looked at: read without a copy.
  QString unescaped;
  // The calls share the one buffer, so each view is turned into its number or flag before the next
  // is requested.
  auto view = [&](QStringView tag, QStringView defaultValue = {}) {
    return fields.OwnValueView(tag, unescaped, defaultValue);
  };
  // Must come before the first assignment: without a list the final Changed does nothing, and a
  // pending text would otherwise be expanded with the values read here.
  SettleExpansion();
  // Every column of a type holds the same few names and lengths: shared.
  m_listName = fields.SharedValue(u"DTLISTNAME"_view);
  // The writer leaves out a length of "0"; a blank result is turned back into it here.
  m_length = NormalizedLength(fields.SharedValue(u"LE"_view));
  m_precision = StrToIntSafe(view(u"PR"_view, u"0"_view));
  m_seed = StrToIntSafe(view(u"SD"_view, u"0"_view));
  // The fallback is 1, not 0, matching the member's initial value; an element without INC keeps a
  // usable step.
  m_increment = StrToIntSafe(view(u"INC"_view, u"1"_view));
  m_unsigned = OneZeroToBool(view(u"UNS"_view));
  m_zeroFill = OneZeroToBool(view(u"ZF"_view));
  m_allowZeroLength = OneZeroToBool(view(u"AZL"_view));
  // SetRareValue instead of SetItems, so that the templates are not taken again for each value;
  // the one Changed at the end does it.
  SetRareValue(&TRareValues::items, fields.OwnValue(u"ITMS"_view));
  m_autoNumber = OneZeroToBool(view(u"AN"_view));
  SetRareValue(&TRareValues::expression, fields.OwnValue(u"EXPR"_view));
  SetRareValue(&TRareValues::characterSet, fields.OwnValue(u"CHARSET"_view));
  SetRareValue(&TRareValues::subType, fields.OwnValue(u"SUBTYPE"_view));
  SetRareValue(&TRareValues::segmentSize, fields.OwnValue(u"SGSIZE"_view));
  // Runs even if the values read equal the old ones, since the list may have changed since the
  // templates were last taken.
  Changed();
  return true;
}
