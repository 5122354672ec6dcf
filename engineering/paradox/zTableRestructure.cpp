/*
 * Loads the structure of a Paradox table into editable lists of fields, validity checks,
 * integrities and indexes, and writes the edited structure back to disk. Each list runs in
 * parallel with a list of RestructureOp marks, so an entry and its mark are inserted, moved and
 * removed together. Callers set the folder, then the table name, which loads; they fill Field,
 * ValCheck or RefInt and call the edit methods, and DoRestructure applies the result. Edits stay
 * in memory until then. Apply either replaces just the validity file or rewrites the table beside
 * the old one and swaps the files.
 */
#include "zTableRestructure.h"

#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Messages are looked up in the translation context "Restructure", so the texts in this code are
// also the keys of the translations.
QString Tr(const char* text) { return QCoreApplication::translate("Restructure", text); }

using T = TdBasePxFieldType;

// Pairs a field type with the code kept in TFldDesc::type. No type and no code occurs twice in the
// table, so it can be searched in both directions.
struct TTypeCode {
  T type;
  int code;
};
// The engine's physical type codes.
constexpr TTypeCode kTypeCodes[] = {
    {T::pxAlpha, 257},      {T::pxNumber, 258},       {T::pxMoney, 259},          {T::pxShort, 261},
    {T::pxLongInteger, 267}, {T::pxBCD, 273},         {T::pxDate, 260},           {T::pxTime, 268},
    {T::pxTimestamp, 269},  {T::pxMemo, 262},         {T::pxFormattedMemo, 264},  {T::pxGraphic, 266},
    {T::pxOLE, 265},        {T::pxLogical, 270},      {T::pxAutoincrement, 271},  {T::pxBinary, 263},
    {T::pxBytes, 272},      {T::dbCharacter, 513},    {T::dbFloat, 518},          {T::dbNumber, 514},
    {T::dbDate, 517},       {T::dbLogical, 516},      {T::dbMemo, 515},           {T::dbOLE, 520},
    {T::dbBinary, 521},     {T::dbLong, 523},         {T::dbDateTime, 524},       {T::dbDouble, 525},
    {T::dbAutoincrement, 526}, {T::dbBytes, 522},     {T::dbLock, 519},
};

// Pairs a field type with the PxType number of the table header.
struct TStoreType {
  T type;
  int pxType;
};
// Only Paradox types are listed. A dBase type finds no entry, StoreType gives 0 for it, and Apply
// refuses such a field.
constexpr TStoreType kStoreTypes[] = {
    {T::pxAlpha, PxType::Alpha},     {T::pxDate, PxType::Date},          {T::pxShort, PxType::Short},
    {T::pxLongInteger, PxType::Long}, {T::pxMoney, PxType::Currency},    {T::pxNumber, PxType::Number},
    {T::pxLogical, PxType::Logical}, {T::pxMemo, PxType::Memo},          {T::pxBinary, PxType::Blob},
    {T::pxFormattedMemo, PxType::FmtMemo}, {T::pxOLE, PxType::OLE},      {T::pxGraphic, PxType::Graphic},
    {T::pxTime, PxType::Time},       {T::pxTimestamp, PxType::Timestamp}, {T::pxAutoincrement, PxType::AutoInc},
    {T::pxBCD, PxType::BCD},         {T::pxBytes, PxType::Bytes},
};

// A header type without an entry gives pxUnknown, which FieldTypeCode in turn maps to code 0.
T TypeFromStore(int pxType) {
  for (const TStoreType& entry : kStoreTypes)
    if (entry.pxType == pxType) return entry.type;
  return T::pxUnknown;
}
// 0 means that a Paradox table cannot hold the type; Apply tests for it before anything is
// written.
int StoreType(T type) {
  for (const TStoreType& entry : kStoreTypes)
    if (entry.type == type) return entry.pxType;
  return 0;
}

// Marked noreturn, so callers can go on after a failed check without an else branch.
[[noreturn]] void Fail(const char* text) { throw EDatabaseError(Tr(text)); }

// The blob types by field type. StoreField needs this list to add the 10 bytes that a blob field
// takes in the record besides its leading part.
bool IsBlobType(T type) {
  return type == T::pxMemo || type == T::pxFormattedMemo || type == T::pxGraphic || type == T::pxOLE ||
         type == T::pxBinary;
}

// An empty database name gives an empty folder, without a separator added to it.
QString FolderOf(const QString& databaseName) {
  return databaseName.isEmpty() ? QString() : AddTrailingBackslash(QDir::fromNativeSeparators(databaseName));
}

// A table or lookup name is a file of the folder: no path may lead out of it.
bool IsTableFileName(const QString& name) { return IsFolderFileName(name); }

}  // namespace

// 0 stands for a type without a code, and FieldTypeFromCode turns 0 back into pxUnknown.
int FieldTypeCode(TdBasePxFieldType type) {
  for (const TTypeCode& entry : kTypeCodes)
    if (entry.type == type) return entry.code;
  return 0;
}

// The inverse of FieldTypeCode, for example 257 gives pxAlpha; an unlisted code gives pxUnknown.
TdBasePxFieldType FieldTypeFromCode(int code) {
  for (const TTypeCode& entry : kTypeCodes)
    if (entry.code == code) return entry.type;
  return T::pxUnknown;
}

// Turns a header field into the editable form. The number is the field's position in the file as
// loaded, and it stays with the descriptor through later moves, because Apply uses it to find the
// old data. StoreField is the way back.
TFldDesc FieldDescriptor(const TPxField& field, int number) {
  TFldDesc result;
  result.fieldNumber = number;
  result.name = field.name;
  result.type = FieldTypeCode(TypeFromStore(field.type));
  switch (field.type) {
    case PxType::Alpha:
    case PxType::Bytes:
      result.units1 = field.size;
      break;
    case PxType::BCD:
      // For BCD the decimals go into units2. StoreField ignores units1 for this type and uses the
      // fixed record size of 17.
      result.units1 = 32;
      result.units2 = field.decimals;
      break;
    default:
      // The header size of a blob includes 10 bytes beyond the part of the value kept in the
      // record: size 250 becomes units1 240, and StoreField adds the 10 again.
      if (field.IsBlob()) result.units1 = field.size - 10;
  }
  return result;
}

// The inverse of FieldDescriptor. Only alpha, bytes and blob fields take their size from the
// descriptor; the other types have a fixed one. An unknown type leaves type and size at 0, which
// Apply rejects.
TPxField StoreField(const TFldDesc& descriptor) {
  TPxField field;
  field.name = descriptor.name;
  const T type = FieldTypeFromCode(descriptor.type);
  field.type = StoreType(type);
  switch (type) {
    case T::pxAlpha:
    case T::pxBytes:
      field.size = descriptor.units1;
      break;
    case T::pxShort:
      field.size = 2;
      break;
    case T::pxLongInteger:
    case T::pxDate:
    case T::pxTime:
    case T::pxAutoincrement:
      field.size = 4;
      break;
    case T::pxNumber:
    case T::pxMoney:
    case T::pxTimestamp:
      field.size = 8;
      break;
    case T::pxLogical:
      field.size = 1;
      break;
    case T::pxBCD:
      field.size = 17;
      field.decimals = descriptor.units2;
      break;
    default:
      // Any other type that falls through here keeps size 0.
      if (IsBlobType(type)) field.size = descriptor.units1 + 10;
  }
  return field;
}

// Looks at the codes and not at the value bytes, since code 0 means that there is no value.
// DoRestructure uses this to find the checks to drop.
bool TVChkDesc::IsEmpty() const {
  return !required && minCode == 0 && maxCode == 0 && defCode == 0 && picture.isEmpty() && lookupCode == 0 &&
         lookupPath.isEmpty();
}

// ---- Loading --------------------------------------------------------------------------------------

void TRestructure::SetDatabaseName(const QString& folder) {
  // Loads nothing by itself. It has to come before SetTableName, which looks for the table in this
  // folder. The master table of a new integrity is sought in the same folder unless RefInt is
  // changed afterwards.
  m_databaseName = folder;
  RefInt.MasterDatabaseName = folder;
}

// Loads at once, so edits that were not applied to the previous table are lost.
void TRestructure::SetTableName(const QString& fileName) {
  m_tableName = fileName;
  m_tablePath.clear();
  LoadStructure();
}

// Replaces everything held in memory with the state on disk. The lists are emptied first and the
// files are read into locals, so a failed read leaves an empty structure and no table path instead
// of a mix of two tables.
void TRestructure::LoadStructure() {
  m_fields.clear();
  m_fieldOps.clear();
  m_valChecks.clear();
  m_valCheckOps.clear();
  m_refInts.clear();
  m_refIntOps.clear();
  m_indexes.clear();
  m_indexOps.clear();
  m_masterSection.clear();
  m_tablePath.clear();
  if (!IsTableFileName(m_tableName)) Fail("Table could not be opened");
  const QString path = FindParadoxFile(FolderOf(m_databaseName), m_tableName);
  if (path.isEmpty()) Fail("Table could not be opened");
  TPxTable table;
  TPxValFile val;
  QList<TPxSecondaryIndex> secondary;
  try {
    // Only the header is needed here; the records are read by Apply, and only when it rewrites the
    // table.
    table = ReadParadoxTable(path, false);
    // The field list goes along because check values are stored in the format and size of their
    // fields. A table without a validity file gives an empty path and so an empty result.
    val = ReadValFile(FindFamilyFile(path, QStringLiteral(".val")), table.fields);
    secondary = ReadSecondaryIndexes(path, table);
  } catch (const EKORError& error) {
    // Callers see one general message for any reading error, with the reader's own message passed
    // along as the second argument.
    throw EDatabaseError(Tr("Table could not be opened"), error.Message());
  }
  m_tableType = QStringLiteral("PARADOX");
  m_level = table.Level();
  for (qsizetype i = 0; i < table.fields.size(); ++i) m_fields.append(FieldDescriptor(table.fields.at(i), int(i + 1)));
  m_fieldOps = QList<int>(m_fields.size(), RestructureOp::None);

  for (const TPxValCheck& check : std::as_const(val.checks)) {
    TVChkDesc descriptor;
    descriptor.fieldNumber = check.field;
    descriptor.required = check.required;
    // Folds value and special word into one code: 0 none, 1 a value in bytes, 2 or 3 a special
    // word. Four bytes with special 0 give 1; special 2 gives 2 whatever the bytes are. Apply
    // splits the code again.
    const auto code = [](const QByteArray& value, quint8 special) { return special ? int(special) : value.isEmpty() ? 0 : 1; };
    descriptor.minCode = code(check.minimum, check.minimumCode);
    descriptor.maxCode = code(check.maximum, check.maximumCode);
    descriptor.defCode = code(check.defaultValue, check.defaultCode);
    descriptor.minValue = check.minimum;
    descriptor.maxValue = check.maximum;
    descriptor.defValue = check.defaultValue;
    descriptor.picture = check.picture;
    descriptor.lookupCode = check.lookupType;
    descriptor.lookupPath = check.lookupTable;
    m_valChecks.append(descriptor);
  }
  m_valCheckOps = QList<int>(m_valChecks.size(), RestructureOp::None);

  for (const TPxRefInt& refInt : std::as_const(val.refInts)) {
    TRIntDesc descriptor;
    descriptor.name = refInt.name;
    descriptor.masterTable = refInt.masterTable;
    descriptor.modifyRule = refInt.modifyRule;
    descriptor.deleteRule = refInt.deleteRule;
    descriptor.fieldCount = static_cast<int>(refInt.fields.size());
    // Field numbers are those of the table as loaded. They are not changed when fields move; Apply
    // translates them.
    for (int k = 0; k < descriptor.fieldCount && k < 16; ++k) {
      descriptor.thisFields[k] = refInt.fields.at(k);
      descriptor.otherFields[k] = refInt.masterFields.at(k);
    }
    m_refInts.append(descriptor);
  }
  m_refIntOps = QList<int>(m_refInts.size(), RestructureOp::None);
  // Not edited here, only carried along, so that Apply can write it back with the rest of the
  // validity file.
  m_masterSection = val.masterSection;

  // PrimaryIndexFieldCount is the wish that may be changed before DoRestructure, while
  // m_hasPrimary remembers what the file had. PreparePrimaryIndex compares the two.
  PrimaryIndexFieldCount = table.primaryKeyFields;
  m_hasPrimary = table.primaryKeyFields > 0;
  if (m_hasPrimary) {
    TIdxDesc primary;
    primary.primary = primary.unique = primary.maintained = true;
    primary.fieldCount = table.primaryKeyFields;
    // A Paradox primary key is made of the first fields of the table, so a key of two fields is
    // simply 1, 2.
    for (int k = 0; k < primary.fieldCount && k < 16; ++k) primary.keyFields[k] = k + 1;
    m_indexes.append(primary);
  }
  int id = 1;
  for (const TPxSecondaryIndex& index : std::as_const(secondary)) {
    TIdxDesc descriptor;
    // Incremented before use, so the first secondary index gets id 2, whether or not the table has
    // a primary one.
    descriptor.id = ++id;
    descriptor.name = index.name;
    descriptor.unique = index.unique;
    descriptor.descending = index.descending;
    descriptor.maintained = true;
    descriptor.fieldCount = static_cast<int>(std::min<qsizetype>(index.fields.size(), 16));
    for (int k = 0; k < descriptor.fieldCount; ++k) descriptor.keyFields[k] = index.fields.at(k);
    m_indexes.append(descriptor);
  }
  m_indexOps = QList<int>(m_indexes.size(), RestructureOp::None);
  // Set last, once all parts have been read.
  m_tablePath = path;
}

// ---- Fields ------------------------------------------------------------------------------------------

bool TRestructure::FieldTypeAllowed() const {
  // Judges the type in Field against the format level of the loaded table: a memo needs level 4, a
  // long integer or BCD level 5. InsertField and ModifyField ask this before they change anything.
  const T type = Field.FieldType;
  if (m_tableType != u"PARADOX") return false;
  switch (type) {
    case T::pxAlpha: case T::pxNumber: case T::pxMoney: case T::pxShort: case T::pxDate:
      return m_level >= 3;
    case T::pxMemo: case T::pxFormattedMemo: case T::pxGraphic: case T::pxOLE: case T::pxBinary:
      return m_level >= 4;
    case T::pxLongInteger: case T::pxBCD: case T::pxTime: case T::pxTimestamp: case T::pxLogical:
    case T::pxAutoincrement: case T::pxBytes:
      return m_level >= 5;
    default:
      return false;
  }
}

// Copies the field at this 1-based position, with its check, into Field and ValCheck for editing.
// Both are overwritten, so entries not yet passed to an add or modify call are lost.
void TRestructure::SelectField(int position) {
  if (position < 1 || position > m_fields.size()) Fail("Field index not in range");
  const TFldDesc& descriptor = m_fields.at(position - 1);
  Field.Name = descriptor.name;
  Field.FieldType = FieldTypeFromCode(descriptor.type);
  // A BCD field shows its decimals as Length. FillDescriptor makes the opposite exchange, and the
  // two have to be changed together.
  if (Field.FieldType == T::pxBCD) {
    Field.Length = static_cast<qint16>(descriptor.units2);
    Field.Precision = 0;
  } else {
    Field.Length = static_cast<qint16>(descriptor.units1);
    Field.Precision = static_cast<qint16>(descriptor.units2);
  }
  // Reset first, so that a field without a check does not show the check of the field selected
  // before.
  ValCheck = TValCheckDesc();
  if (m_tableType != u"PARADOX") return;
  const int index = ValCheckOf(position);
  if (index < 0) return;
  const TVChkDesc& check = m_valChecks.at(index);
  ValCheck.Required = check.required;
  const auto text = [&](int code, const QByteArray& value) {
    switch (code) {
      case 0: return QString();
      case 2: return QStringLiteral("TODAY");
      case 3: return QStringLiteral("NOW");
      default: return NativeValueToText(descriptor, value);
    }
  };
  ValCheck.MinimumValue = text(check.minCode, check.minValue);
  ValCheck.MaximumValue = text(check.maxCode, check.maxValue);
  ValCheck.DefaultValue = text(check.defCode, check.defValue);
  ValCheck.Picture = check.picture;
  if (!check.lookupPath.isEmpty()) {
    const QString path = QDir::fromNativeSeparators(check.lookupPath);
    const qsizetype slash = path.lastIndexOf(u'/');
    // The slash is sought in the converted path but cuts the stored one. The positions agree
    // because the conversion replaces separators one for one. "C:\data\cust.db" gives the folder
    // "C:\data" and the table "cust.db".
    ValCheck.LookupDatabaseName = slash < 0 ? QString() : check.lookupPath.left(slash);
    ValCheck.LookupTableName = check.lookupPath.mid(slash + 1);
  }
  // Odd codes fill the current field and even ones all corresponding fields; 1 and 2 work without
  // help, 3 and 4 with it. FillValCheck builds the code from the same scheme.
  switch (check.lookupCode) {
    case 1: ValCheck.LookupType = TLookupType::ltCurrentField; ValCheck.LookupAccess = TLookupAccess::laFillNoHelp; break;
    case 2: ValCheck.LookupType = TLookupType::ltAllCorresponding; ValCheck.LookupAccess = TLookupAccess::laFillNoHelp; break;
    case 3: ValCheck.LookupType = TLookupType::ltCurrentField; ValCheck.LookupAccess = TLookupAccess::laHelpAndFill; break;
    case 4: ValCheck.LookupType = TLookupType::ltAllCorresponding; ValCheck.LookupAccess = TLookupAccess::laHelpAndFill; break;
    default: break;
  }
}

// Ignores case and gives the 1-based position of the first match, or 0 when there is none; callers
// test for 0 before they subtract 1.
int TRestructure::FieldIndex(const QString& name) const {
  for (qsizetype i = 0; i < m_fields.size(); ++i)
    if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return int(i + 1);
  return 0;
}

// Leaves fieldNumber alone. ModifyField depends on this: the number still tells Apply which old
// field holds the data.
void TRestructure::FillDescriptor(TFldDesc& descriptor) const {
  descriptor.name = Field.Name;
  descriptor.type = FieldTypeCode(Field.FieldType);
  if (Field.FieldType == T::pxBCD) {
    descriptor.units1 = 0;
    descriptor.units2 = Field.Length;
  } else {
    descriptor.units1 = Field.Length;
    descriptor.units2 = Field.Precision;
  }
}

// Appending is an insert at the position after the last field.
void TRestructure::AddField(bool withValCheck) { InsertField(FieldCount() + 1, withValCheck); }

// Inserts the contents of Field before this 1-based position; one past the last field is allowed
// and appends. A type that the table's level lacks is reported through OnFieldInappropriate and
// changes nothing.
void TRestructure::InsertField(int position, bool withValCheck) {
  if (!Loaded()) return;
  if (!FieldTypeAllowed()) {
    if (OnFieldInappropriate) OnFieldInappropriate(*this, Field);
    return;
  }
  if (position < 1 || position > m_fields.size() + 1) Fail("Field index not in range");
  TFldDesc descriptor;
  FillDescriptor(descriptor);
  m_fields.insert(position - 1, descriptor);
  m_fieldOps.insert(position - 1, RestructureOp::Add);
  // Checks refer to current positions and have to follow: after an insert at 3, a check of field 3
  // belongs to field 4, while one of field 2 stays. Integrities keep the loaded numbers and are
  // not shifted.
  for (TVChkDesc& check : m_valChecks)
    if (check.fieldNumber >= position) ++check.fieldNumber;
  // Comes after the insert because AddValCheck looks the field up by name and does nothing for a
  // name it cannot find.
  if (withValCheck) AddValCheck(Field.Name);
}

// Moves a field with its mark. The descriptor keeps its loaded number, by which Apply sees the new
// order and finds the old data.
void TRestructure::MoveField(int oldPosition, int newPosition) {
  if (!Loaded() || oldPosition == newPosition) return;
  if (oldPosition < 1 || oldPosition > m_fields.size()) Fail("Field index not in range: OldPos");
  if (newPosition < 1 || newPosition > m_fields.size()) Fail("Field index not in range: NewPos");
  m_fields.move(oldPosition - 1, newPosition - 1);
  m_fieldOps.move(oldPosition - 1, newPosition - 1);
  for (TVChkDesc& check : m_valChecks) {
    int& c = check.fieldNumber;
    // The fields between the two positions shift by one to close the gap. Moving 2 to 5 turns
    // check 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 2, 3, 4 into 3, 4, 5.
    if (c == oldPosition) c = newPosition;
    else if (oldPosition < newPosition && c > oldPosition && c <= newPosition) --c;
    else if (oldPosition > newPosition && c >= newPosition && c < oldPosition) ++c;
  }
}

// Takes the field out of both lists at once; nothing remains of it but its absence, which Apply
// notices by comparing with the file. An integrity that uses the field makes Apply throw.
void TRestructure::DeleteField(int position) {
  if (!Loaded()) return;
  if (position < 1 || position > m_fields.size()) Fail("Field index not in range");
  m_fields.removeAt(position - 1);
  m_fieldOps.removeAt(position - 1);
  for (TVChkDesc& check : m_valChecks) {
    // The check stays in the list with field number 0, so that checks and marks keep their
    // pairing; Apply skips numbers below 1.
    if (check.fieldNumber == position) check.fieldNumber = 0;
    else if (check.fieldNumber > position) --check.fieldNumber;
  }
}

// Overwrites the descriptor at this position with Field. As with inserting, an unsuitable type
// goes to OnFieldInappropriate and leaves the field as it was.
void TRestructure::ModifyField(int position, bool withValCheck) {
  if (!Loaded()) return;
  if (!FieldTypeAllowed()) {
    if (OnFieldInappropriate) OnFieldInappropriate(*this, Field);
    return;
  }
  if (position < 1 || position > m_fields.size()) Fail("Field index not in range");
  // A field added in this session stays Add. With Modify, Apply would take its fieldNumber for the
  // place of old data, which the field does not have.
  if (m_fieldOps[position - 1] != RestructureOp::Add) m_fieldOps[position - 1] = RestructureOp::Modify;
  FillDescriptor(m_fields[position - 1]);
  // The descriptor already has its new name here, so a renamed field is found under Field.Name.
  if (withValCheck) ModifyValCheck(Field.Name);
}

// ---- Validity checks ----------------------------------------------------------------------------------

const TFldDesc* TRestructure::ExactField(const QString& name) const {
  // Compares with case, unlike FieldIndex. The pointer leads into m_fields and holds only until
  // that list changes.
  for (const TFldDesc& field : m_fields)
    if (field.name == name) return &field;
  return nullptr;
}

// Gives the index in m_valChecks, counted from 0, so "none" has to be -1 and not 0.
int TRestructure::ValCheckOf(int position) const {
  for (qsizetype i = 0; i < m_valChecks.size(); ++i)
    if (m_valChecks.at(i).fieldNumber == position) return int(i);
  return -1;
}

// Decides whether the entries in ValCheck amount to a check. Only the entries that the field's
// type can use are counted: a logical field counts its default, an autoincrement field its
// minimum. Required and a lookup with both folder and table count for each type.
bool TRestructure::ValCheckNeeded(const QString& fieldName) const {
  if (m_tableType != u"PARADOX") return false;
  const TFldDesc* field = ExactField(fieldName);
  const T type = field ? FieldTypeFromCode(field->type) : T::pxUnknown;
  bool counts = false;
  switch (type) {
    case T::pxAlpha: case T::pxNumber: case T::pxMoney: case T::pxShort: case T::pxLongInteger: case T::pxBCD:
    case T::pxDate: case T::pxTime: case T::pxTimestamp:
      counts = !ValCheck.MaximumValue.isEmpty() || !ValCheck.MinimumValue.isEmpty() ||
               !ValCheck.DefaultValue.isEmpty() || !ValCheck.Picture.isEmpty();
      break;
    case T::pxLogical:
      counts = !ValCheck.DefaultValue.isEmpty();
      break;
    case T::pxAutoincrement:
      counts = !ValCheck.MinimumValue.isEmpty();
      break;
    default:
      break;
  }
  return counts || ValCheck.Required || (!ValCheck.LookupDatabaseName.isEmpty() && !ValCheck.LookupTableName.isEmpty());
}

// Returns the code that goes with the value: 0 none, 1 bytes in `value`, 2 TODAY, 3 NOW. For a
// special word the bytes stay empty. " today " in a date field gives 2, since the words are
// compared trimmed and in upper case.
int TRestructure::TextToNativeValue(const QString& text, const TFldDesc& field, QByteArray& value) const {
  value.clear();
  const T type = FieldTypeFromCode(field.type);
  const QString word = text.trimmed().toUpper();
  if (type == T::pxDate && word == u"TODAY") return 2;
  if ((type == T::pxTime || type == T::pxTimestamp) && word == u"NOW") return 3;
  // Any other text in a logical field counts as no value instead of raising an error.
  if (type == T::pxLogical && text.toUpper() != u"TRUE" && text.toUpper() != u"FALSE") return 0;
  switch (type) {
    case T::pxAlpha: case T::pxNumber: case T::pxMoney: case T::pxShort: case T::pxLongInteger:
    case T::pxAutoincrement: case T::pxBCD: case T::pxDate: case T::pxTime: case T::pxTimestamp: case T::pxLogical:
      // A text that does not convert throws EDatabaseError, which passes through FillValCheck to
      // the caller of the edit method.
      value = PxValueFromText(StoreField(field), text);
      return 1;
    default:
      return 0;
  }
}

QString TRestructure::NativeValueToText(const TFldDesc& field, const QByteArray& value) const {
  return PxValueToText(StoreField(field), value);
}

// Translates ValCheck into the stored form for this field. The field number of the check is left
// to the caller.
void TRestructure::FillValCheck(TVChkDesc& check, const TFldDesc& field) const {
  const T type = FieldTypeFromCode(field.type);
  check.required = ValCheck.Required;
  // Clears code and bytes first, so an emptied entry or one the type does not allow removes the
  // earlier value.
  const auto set = [&](const QString& text, bool allowed, int& code, QByteArray& value) {
    code = 0;
    value.clear();
    if (allowed && !text.isEmpty()) code = TextToNativeValue(text, field, value);
  };
  set(ValCheck.MinimumValue, type != T::pxLogical, check.minCode, check.minValue);
  set(ValCheck.MaximumValue, type != T::pxLogical && type != T::pxAutoincrement, check.maxCode, check.maxValue);
  set(ValCheck.DefaultValue, type != T::pxAutoincrement, check.defCode, check.defValue);
  check.picture = ValCheck.Picture.left(175);
  check.lookupCode = 0;
  check.lookupPath.clear();
  if (!ValCheck.LookupTableName.isEmpty()) {
    // The lookup table lives in a folder of its own or the table's; its name
    // is a plain file name there.
    if (!IsTableFileName(ValCheck.LookupTableName))
      throw EDatabaseError(Tr("The lookup table name \"%1\" is no plain file name.").arg(ValCheck.LookupTableName));
    const bool all = ValCheck.LookupType == TLookupType::ltAllCorresponding;
    const bool help = ValCheck.LookupAccess == TLookupAccess::laHelpAndFill;
    // For example, all corresponding fields with help gives 4, and the current field without help
    // gives 1; SelectField reads the code back in the same way.
    check.lookupCode = all ? (help ? 4 : 2) : (help ? 3 : 1);
    const QString folder = ValCheck.LookupDatabaseName.isEmpty() ? QString() : FolderOf(ValCheck.LookupDatabaseName);
    check.lookupPath = QString(folder + ValCheck.LookupTableName).left(260);
  }
}

// Adds the check described by ValCheck, or turns to ModifyValCheck when the field has one. The two
// call each other but cannot loop: this one passes on only with a check present, the other only
// without.
void TRestructure::AddValCheck(const QString& fieldName) {
  const int position = FieldIndex(fieldName);
  if (position == 0) return;
  if (ValCheckOf(position) >= 0) {
    ModifyValCheck(fieldName);
    return;
  }
  if (!ValCheckNeeded(fieldName)) return;
  TVChkDesc check;
  check.fieldNumber = position;
  // Filled before it is appended, so a value that does not convert leaves the lists as they were.
  FillValCheck(check, m_fields.at(position - 1));
  m_valChecks.append(check);
  m_valCheckOps.append(RestructureOp::Add);
}

// Brings the field's check in line with ValCheck, which may mean adding, changing or emptying it.
void TRestructure::ModifyValCheck(const QString& fieldName) {
  const int position = FieldIndex(fieldName);
  if (position == 0) return;
  const int index = ValCheckOf(position);
  const bool needed = ValCheckNeeded(fieldName);
  if (index < 0) {
    if (needed) AddValCheck(fieldName);
    return;
  }
  if (!needed) {
    DeleteValCheck(fieldName);
    return;
  }
  FillValCheck(m_valChecks[index], m_fields.at(position - 1));
  // A check that was added since loading keeps its Add mark.
  if (m_valCheckOps[index] != RestructureOp::Add) m_valCheckOps[index] = RestructureOp::Modify;
}

// Puts an empty check in place of the old one instead of removing the entry. DoRestructure drops
// the checks that read back empty in a second pass.
void TRestructure::DeleteValCheck(const QString& fieldName) {
  const int position = FieldIndex(fieldName);
  const int index = position ? ValCheckOf(position) : -1;
  if (index < 0) return;
  TVChkDesc emptied;
  emptied.fieldNumber = position;
  m_valChecks[index] = emptied;
  m_valCheckOps[index] = RestructureOp::Modify;
}

// ---- Referential integrity ------------------------------------------------------------------------------

void TRestructure::AddRefInt(const QString& name, const QString& indexName) {
  // Reads the master from RefInt and the dependent fields from one of this table's secondary
  // indexes, so RefInt has to be filled before the call. All tests come before the two appends, so
  // a failure adds nothing.
  if (!Loaded()) Fail("Table could not be opened");
  if (!IsTableFileName(RefInt.MasterTableName)) Fail("Table could not be opened");
  const QString masterPath = FindParadoxFile(FolderOf(RefInt.MasterDatabaseName), RefInt.MasterTableName);
  if (masterPath.isEmpty()) Fail("Table could not be opened");
  TPxTable master;
  try {
    master = ReadParadoxTable(masterPath, false);
  } catch (const EKORError& error) {
    throw EDatabaseError(Tr("Table could not be opened"), error.Message());
  }
  // The integrity refers to the master's primary key; without one there are no fields to point at.
  if (master.primaryKeyFields <= 0) Fail("Master table does not have a primary index!");
  const TIdxDesc* index = nullptr;
  for (const TIdxDesc& candidate : std::as_const(m_indexes))
    if (!candidate.primary && candidate.name.compare(indexName, Qt::CaseInsensitive) == 0) {
      index = &candidate;
      break;
    }
  // An integrity over no fields would check nothing: the engine needs the
  // index that names them.
  if (!index)
    throw EDatabaseError(Tr("The table \"%1\" has no index \"%2\" for the referential integrity \"%3\".")
                             .arg(m_tableName, indexName, name));
  TRIntDesc descriptor;
  descriptor.name = name;
  descriptor.type = 1;
  descriptor.masterTable = RefInt.MasterTableName;
  descriptor.modifyRule = RefInt.ModifyOperation == TUpdateRule::urCascade ? 1 : 0;
  descriptor.deleteRule = RefInt.DeleteOperation == TUpdateRule::urCascade ? 1 : 0;
  descriptor.fieldCount = master.primaryKeyFields;
  // These are field numbers of the table as loaded, like those of the integrities from the file,
  // and Apply maps both to the new order.
  descriptor.thisFields = index->keyFields;
  // The master's key is its leading fields, so a key of two fields gives 1, 2.
  for (int k = 0; k < master.primaryKeyFields && k < 16; ++k) descriptor.otherFields[k] = k + 1;
  m_refInts.append(descriptor);
  m_refIntOps.append(RestructureOp::Add);
}

void TRestructure::DeleteRefInt(const QString& name) {
  for (qsizetype i = 0; i < m_refInts.size(); ++i)
    if (m_refInts.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
      // The entry stays in the list, marked Drop, and Apply leaves it out when it builds the
      // validity file.
      m_refIntOps[i] = RestructureOp::Drop;
      return;
    }
  Fail("Referential integrity not found!");
}

// ---- Applying -----------------------------------------------------------------------------------------

void TRestructure::SortValChecks() {
  // Sorts positions instead of the checks, so that checks and marks are rearranged alike. Checks
  // of fields 3, 0, 1 give the order 1, 2, 0 and come out as 0, 1, 3. Equal field numbers keep
  // their order.
  QList<int> order(m_valChecks.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return m_valChecks.at(a).fieldNumber < m_valChecks.at(b).fieldNumber; });
  QList<TVChkDesc> checks;
  QList<int> ops;
  for (int i : std::as_const(order)) {
    checks.append(m_valChecks.at(i));
    ops.append(m_valCheckOps.at(i));
  }
  m_valChecks = checks;
  m_valCheckOps = ops;
}

// Carries the wanted key size into the index list, where Apply reads it; it has to run first. A
// table without a key and a count of 2 gets a new entry marked Add; a keyed table with count 0
// gets Drop, and any other count Modify.
void TRestructure::PreparePrimaryIndex() {
  if (!m_hasPrimary && PrimaryIndexFieldCount > 0) {
    TIdxDesc primary;
    primary.primary = primary.unique = primary.maintained = true;
    m_indexes.prepend(primary);
    m_indexOps.prepend(RestructureOp::Add);
  }
  for (qsizetype i = 0; i < m_indexes.size(); ++i) {
    TIdxDesc& index = m_indexes[i];
    if (!index.primary) continue;
    index.fieldCount = PrimaryIndexFieldCount;
    // Only the key's own fields are numbered: entries past the count stay 0.
    index.keyFields.fill(0);
    for (int k = 0; k < PrimaryIndexFieldCount && k < 16; ++k) index.keyFields[k] = k + 1;
    if (m_indexOps[i] != RestructureOp::Add) {
      m_indexOps[i] = PrimaryIndexFieldCount == 0 ? RestructureOp::Drop : RestructureOp::Modify;
    }
  }
}

// Applies all edits and reloads, so afterwards the lists show what is on disk. It may run Apply
// twice: the first pass writes the edits, the second removes checks that turned out empty.
void TRestructure::DoRestructure() {
  if (!Loaded()) Fail("Table could not be opened");
  {
    // A table that cannot be opened for writing is refused before any work. The inner block closes
    // the file again before Apply replaces it.
    QFile probe(m_tablePath);
    if (!probe.open(QIODevice::ReadWrite)) Fail("Table could not be opened for exclusive access");
  }
  // The order matters: Apply writes the checks in list order and takes the key size from the
  // prepared primary index.
  SortValChecks();
  PreparePrimaryIndex();
  Apply();
  // The numbers and marks in memory belong to the old file once Apply has run. Reloading renumbers
  // the fields and resets the marks before the second pass.
  LoadStructure();
  bool emptied = false;
  for (qsizetype i = 0; i < m_valChecks.size(); ++i)
    if (m_valChecks.at(i).IsEmpty()) {
      m_valCheckOps[i] = RestructureOp::Drop;
      emptied = true;
    }
  if (emptied) {
    Apply();
    LoadStructure();
  }
}

// Builds the new structure, compares it with the file and takes the shorter way that suffices.
// Refusals and conversions come before the first write, so an edit that cannot be carried out
// leaves the folder unchanged.
void TRestructure::Apply() {
  ++m_applyCount;
  TPxTable old = ReadParadoxTable(m_tablePath, false);

  // The new fields and where each comes from.
  TPxTable table;
  table.fileVersion = old.fileVersion;
  table.codePage = old.codePage;
  QList<int> sources;
  // Starts with the field count; the loop below then finds added, moved, renamed, retyped and
  // resized fields.
  bool fieldsChanged = m_fields.size() != old.fields.size();
  for (qsizetype i = 0; i < m_fields.size(); ++i) {
    const TFldDesc& descriptor = m_fields.at(i);
    TPxField field = StoreField(descriptor);
    // Catches types that Paradox cannot hold, such as the dBase ones, and fields without a length,
    // such as an alpha of 0.
    if (field.type == 0 || field.size <= 0)
      throw EDatabaseError(Tr("The field \"%1\" has no type or size the table can hold.").arg(descriptor.name));
    table.fields.append(field);
    // The old position that the field's data comes from, counted from 1; 0 marks a new field
    // without old data.
    sources.append(m_fieldOps.at(i) == RestructureOp::Add ? 0 : descriptor.fieldNumber);
    // Past the end of the old fields, value() gives a default field instead of reading out of
    // range. The names are compared too, so a mere rename also leads to a rewrite.
    if (sources.last() != i + 1 || !(field == old.fields.value(i))) fieldsChanged = true;
  }
  // Stays 0 when there is no primary index or when it is marked Drop.
  table.primaryKeyFields = 0;
  for (qsizetype i = 0; i < m_indexes.size(); ++i)
    if (m_indexes.at(i).primary && m_indexOps.at(i) != RestructureOp::Drop) table.primaryKeyFields = m_indexes.at(i).fieldCount;
  if (table.primaryKeyFields > table.fields.size())
    throw EDatabaseError(Tr("The table has fewer fields than its key."));
  const bool keyChanged = table.primaryKeyFields != old.primaryKeyFields;
  // Old field number -> new one, for the integrity's field numbers.
  QList<int> newNumber(old.fields.size() + 1, 0);
  // With old fields A, B, C and the new order C, A, the sources are 3, 1; newNumber then holds 1
  // for old field 3, 2 for old field 1 and 0 for the deleted field 2.
  for (qsizetype i = 0; i < sources.size(); ++i)
    if (sources.at(i) > 0 && sources.at(i) <= old.fields.size()) newNumber[sources.at(i)] = int(i + 1);

  TPxValFile val;
  for (qsizetype i = 0; i < m_valChecks.size(); ++i) {
    const TVChkDesc& descriptor = m_valChecks.at(i);
    // A check of a deleted field has no field left to check.
    if (m_valCheckOps.at(i) == RestructureOp::Drop || descriptor.fieldNumber < 1 ||
        descriptor.fieldNumber > table.fields.size())
      continue;
    TPxValCheck check;
    check.field = descriptor.fieldNumber;
    check.required = descriptor.required;
    // Splits the code made in LoadStructure: 1 keeps the bytes without a special word, 2 and 3
    // keep the word without bytes, 0 leaves both empty.
    const auto value = [](int code, const QByteArray& bytes) { return code == 1 ? bytes : QByteArray(); };
    const auto special = [](int code) { return static_cast<quint8>(code >= 2 ? code : 0); };
    check.minimum = value(descriptor.minCode, descriptor.minValue);
    check.maximum = value(descriptor.maxCode, descriptor.maxValue);
    check.defaultValue = value(descriptor.defCode, descriptor.defValue);
    check.minimumCode = special(descriptor.minCode);
    check.maximumCode = special(descriptor.maxCode);
    check.defaultCode = special(descriptor.defCode);
    check.picture = descriptor.picture;
    check.lookupType = descriptor.lookupCode;
    check.lookupTable = descriptor.lookupPath;
    val.checks.append(check);
  }
  for (qsizetype i = 0; i < m_refInts.size(); ++i) {
    if (m_refIntOps.at(i) == RestructureOp::Drop) continue;
    const TRIntDesc& descriptor = m_refInts.at(i);
    TPxRefInt refInt;
    refInt.name = descriptor.name;
    refInt.masterTable = descriptor.masterTable;
    refInt.modifyRule = descriptor.modifyRule;
    refInt.deleteRule = descriptor.deleteRule;
    for (int k = 0; k < descriptor.fieldCount && k < 16; ++k) {
      const int number = descriptor.thisFields[k];
      // Entries past the fields of the index are 0 as well, so an integrity is never written with
      // a field number of 0.
      const int moved = number > 0 && number < newNumber.size() ? newNumber.at(number) : 0;
      if (moved == 0)
        throw EDatabaseError(Tr("The referential integrity \"%1\" uses a field that the new structure lacks.")
                                 .arg(descriptor.name));
      refInt.fields.append(moved);
      refInt.masterFields.append(descriptor.otherFields[k]);
    }
    val.refInts.append(refInt);
  }
  val.masterSection = m_masterSection;
  // pxlib writes a rewritten table at level 7; the validity file follows it.
  const bool rewrite = fieldsChanged || keyChanged;
  // Has to precede ValFileBytes, which is given the table with its version.
  if (rewrite) table.fileVersion = 70;
  const QString valPath = FamilyFilePath(m_tablePath, QStringLiteral(".val"));
  // Made in memory before any file is touched, and used by both ways below.
  const QByteArray valBytes = ValFileBytes(val, table, QFileInfo(m_tablePath).fileName());

  if (!rewrite) {
    // Only the validity file changes: the table file, with its secondary
    // indexes pointing into it, stays untouched (a pack comes with the next
    // rewrite of the records).
    if (m_beforeSwap) m_beforeSwap();
    // No bytes means nothing to check, and then there should be no validity file at all.
    if (valBytes.isEmpty()) {
      QFile::remove(valPath);
      return;
    }
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
    // leaves the old validity file in place.
    QSaveFile file(valPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(valBytes) != valBytes.size() || !file.commit())
      throw EDatabaseError(Tr("The validity file \"%1\" could not be written.").arg(QDir::toNativeSeparators(valPath)));
    return;
  }

  // The secondary indexes point at records by position; nothing here rebuilds them.
  const QList<TPxSecondaryIndex> secondary = ReadSecondaryIndexes(m_tablePath, old);
  if (!secondary.isEmpty())
    throw EDatabaseError(Tr("The table \"%1\" has secondary indexes, which cannot be rebuilt here; the fields and key "
                            "of such a table are left as they are.")
                             .arg(m_tableName));

  // Reads again, now with the records; a change of the validity file alone returned above without
  // needing them.
  old = ReadParadoxTable(m_tablePath, true);
  // A record is its fields one after another, so each offset is the sum of the sizes before it:
  // sizes 10, 4, 8 give 0, 10, 14.
  QList<int> oldOffsets;
  int offset = 0;
  for (const TPxField& field : std::as_const(old.fields)) {
    oldOffsets.append(offset);
    offset += field.size;
  }
  // Check every field before any byte is written.
  for (qsizetype i = 0; i < table.fields.size(); ++i) {
    // A new field has nothing to convert.
    if (sources.at(i) == 0) continue;
    const TPxField& from = old.fields.at(sources.at(i) - 1);
    const TPxField& to = table.fields.at(i);
    // Bytes are copied and never converted, so type, size and decimals have to match. Text is the
    // exception, as it can be cut or lengthened.
    const bool same = from.type == to.type && from.size == to.size && from.decimals == to.decimals;
    const bool resizedText = from.type == PxType::Alpha && to.type == PxType::Alpha;
    if (!same && !resizedText)
      throw EDatabaseError(Tr("The field \"%1\" cannot be converted to its new type or size.").arg(to.name));
  }
  for (const QByteArray& record : std::as_const(old.records)) {
    QByteArray converted;
    for (qsizetype i = 0; i < table.fields.size(); ++i) {
      const TPxField& to = table.fields.at(i);
      // Starts as zero bytes, which is what an added field holds in each record and what fills up
      // a lengthened text.
      QByteArray bytes(to.size, '\0');
      if (sources.at(i) > 0) {
        const int from = sources.at(i) - 1;
        // An alpha going from 10 to 6 keeps its first 6 bytes; from 6 to 10 it keeps all 6 and is
        // followed by 4 zero bytes.
        const int size = std::min(to.size, old.fields.at(from).size);
        std::memcpy(bytes.data(), record.constData() + oldOffsets.at(from), static_cast<size_t>(size));
      }
      converted += bytes;
    }
    table.records.append(converted);
  }
  // WriteParadoxTable expects a keyed table's records in key order, and a changed key or field
  // order can upset the old one.
  if (table.primaryKeyFields > 0) {
    int keySize = 0;
    // The key fields lead the record, so the key is its first keySize bytes and can be compared
    // without offsets.
    for (int k = 0; k < table.primaryKeyFields; ++k) keySize += table.fields.at(k).size;
    // Paradox stores key values so that their bytes sort as the values do.
    std::stable_sort(table.records.begin(), table.records.end(),
                     [&](const QByteArray& a, const QByteArray& b) { return std::memcmp(a.constData(), b.constData(), size_t(keySize)) < 0; });
    // Equal keys are neighbours after sorting, so comparing each record with the one before finds
    // every duplicate. This happens before the first file is written.
    for (qsizetype i = 1; i < table.records.size(); ++i)
      if (std::memcmp(table.records.at(i - 1).constData(), table.records.at(i).constData(), size_t(keySize)) == 0)
        throw EDatabaseError(Tr("Key violation: two records of the table \"%1\" have the same key.").arg(m_tableName));
  }

  // The new files are written beside the old ones under a name of their own.
  const QFileInfo info(m_tablePath);
  // Twelve hex digits of a new UUID keep the names apart from those of another run in the same
  // folder.
  const QString stamp = QUuid::createUuid().toString(QUuid::Id128).left(12);
  const QString base = info.absolutePath() + u"/_qtr" + stamp;
  QStringList written;
  // Removes the new files only, which all begin with the stamped base name; a listed file that was
  // never created does no harm.
  const auto cleanUp = [&] {
    for (const QString& path : std::as_const(written)) QFile::remove(path);
  };
  QList<std::pair<QString, QString>> moves;
  QStringList removals;
  try {
    // Listed before they are written, so that a file left half written by an error is removed as
    // well.
    written << base + u".db" << base + u".px";
    WriteParadoxTable(base + u".db", table);
    moves.append({base + u".db", m_tablePath});
    const QString pxPath = FamilyFilePath(m_tablePath, QStringLiteral(".px"));
    // Without a key, the old primary index would describe a table that no longer exists, so it is
    // removed in the same swap.
    if (table.primaryKeyFields > 0) moves.append({base + u".px", pxPath});
    else removals.append(pxPath);
    // FindFamilyFile gives an empty path when there is no blob file, and then there is nothing to
    // copy or replace.
    const QString mbPath = FindFamilyFile(m_tablePath, QStringLiteral(".mb"));
    if (!mbPath.isEmpty()) {
      // The blob pointers of the copied records stay valid in a copy of the blob file.
      written << base + u".mb";
      if (!QFile::copy(mbPath, base + u".mb"))
        throw EDatabaseError(Tr("The blob file \"%1\" could not be copied.").arg(QDir::toNativeSeparators(mbPath)));
      moves.append({base + u".mb", mbPath});
    }
    if (!valBytes.isEmpty()) {
      written << base + u".val";
      QFile file(base + u".val");
      // The flush brings a write error, such as a full disk, to light before the old files are
      // touched. The file closes at the end of this block, ahead of its renaming.
      if (!file.open(QIODevice::WriteOnly) || file.write(valBytes) != valBytes.size() || !file.flush())
        throw EDatabaseError(Tr("The validity file \"%1\" could not be written.").arg(QDir::toNativeSeparators(valPath)));
      moves.append({base + u".val", valPath});
    } else {
      removals.append(valPath);
    }
    // Runs when all new files are complete and no old one has been replaced yet; an exception
    // thrown here ends in the clean-up below.
    if (m_beforeSwap) m_beforeSwap();
    // One call for all files, because table, key, blob and validity file have to change together:
    // the field numbers and blob pointers of one refer to the others.
    ReplaceFiles(moves, removals);
  } catch (...) {
    cleanUp();
    throw;
  }
}
