#pragma once

#include "zParadoxStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// Field types of Paradox and dBase tables, in this order.
enum class TdBasePxFieldType : quint8 {
  pxUnknown, pxAlpha, pxNumber, pxMoney, pxShort, pxLongInteger, pxBCD, pxDate, pxTime, pxTimestamp, pxMemo,
  pxFormattedMemo, pxGraphic, pxOLE, pxLogical, pxAutoincrement, pxBinary, pxBytes, dbCharacter, dbFloat, dbNumber,
  dbDate, dbMemo, dbLogical, dbOLE, dbBinary, dbLong, dbDateTime, dbDouble, dbAutoincrement, dbBytes, dbLock
};
enum class TLookupType : quint8 { ltCurrentField, ltAllCorresponding };
enum class TLookupAccess : quint8 { laFillNoHelp, laHelpAndFill };
enum class TUpdateRule : quint8 { urCascade, urRestrict };

// The engine's physical type code of a field type (257 for pxAlpha, ...); 0
// for one it has none.
int FieldTypeCode(TdBasePxFieldType type);
// pxUnknown for a code of no field type.
TdBasePxFieldType FieldTypeFromCode(int code);

// One field's settings in text form.
struct TFieldDesc {
  QString Name;
  TdBasePxFieldType FieldType = TdBasePxFieldType::pxUnknown;
  qint16 Length = 0;     // characters or digits; the decimals for pxBCD
  qint16 Precision = 0;  // decimals; 0 for pxBCD
};

// One field's validity check in text form. Values are C-locale texts (numbers
// with ".", dates yyyy-MM-dd, times HH:mm:ss), or TODAY and NOW.
struct TValCheckDesc {
  bool Required = false;
  QString MinimumValue, MaximumValue, DefaultValue;
  QString Picture;
  QString LookupDatabaseName, LookupTableName;
  TLookupType LookupType = TLookupType::ltCurrentField;
  TLookupAccess LookupAccess = TLookupAccess::laHelpAndFill;
};

// The master table and rules of a referential integrity to add.
struct TRefIntDesc {
  QString MasterDatabaseName, MasterTableName;
  TUpdateRule ModifyOperation = TUpdateRule::urCascade;
  TUpdateRule DeleteOperation = TUpdateRule::urRestrict;
};

// Restructure operations on a descriptor.
namespace RestructureOp {
inline constexpr int None = 0, Add = 1, Modify = 3, Drop = 4;
}

// The descriptor records of a table as the engine published them.
struct TFldDesc {
  int fieldNumber = 0;  // 1-based position when loaded; 0 for a new field
  QString name;
  int type = 0;  // FieldTypeCode
  int units1 = 0, units2 = 0;
};
struct TVChkDesc {
  int fieldNumber = 0;
  bool required = false;
  // 0 no value, 1 value, 2 today, 3 now; a value in the field's record format.
  int minCode = 0, maxCode = 0, defCode = 0;
  QByteArray minValue, maxValue, defValue;
  QString picture;
  int lookupCode = 0;
  QString lookupPath;

  bool IsEmpty() const;
};
struct TRIntDesc {
  QString name;
  int type = 1;  // 1 dependent
  QString masterTable;
  int modifyRule = 0, deleteRule = 0;  // 1 cascade, 0 restrict
  int fieldCount = 0;
  std::array<int, 16> thisFields{}, otherFields{};
};
struct TIdxDesc {
  int id = 0;
  QString name;
  bool primary = false, unique = false, descending = false, maintained = false, caseInsensitive = false;
  int fieldCount = 0;
  std::array<int, 16> keyFields{};
};

// Changes the structure of one Paradox table file: its fields, validity
// checks, referential integrity and primary key. Edits are recorded and
// applied together by DoRestructure, which writes a new table beside the old
// one and puts it in place only when it is complete, so a failure leaves the
// old table and its index and validity files as they were.
//
// Errors are EDatabaseError with the texts "Table could not be opened",
// "Table could not be opened for exclusive access", "Field index not in range"
// (": OldPos", ": NewPos" for a move), "Master table does not have a primary
// index!" and "Referential integrity not found!", or the message of the store.
class TRestructure {
public:
  using TFieldInappropriateEvent = std::function<void(TRestructure& sender, const TFieldDesc& field)>;

  TRestructure() = default;

  const QString& DatabaseName() const { return m_databaseName; }
  // The table's folder; it is also the folder of master and lookup tables.
  void SetDatabaseName(const QString& folder);
  const QString& TableName() const { return m_tableName; }
  // The table's file name ("orders.db"), found in the folder without regard to
  // case; loads the structure. A name that is no plain file name, a missing and
  // an unreadable table raise "Table could not be opened".
  void SetTableName(const QString& fileName);

  TFieldDesc Field;
  TValCheckDesc ValCheck;
  TRefIntDesc RefInt;
  bool PackTable = true;
  int PrimaryIndexFieldCount = 0;
  TFieldInappropriateEvent OnFieldInappropriate;

  const QString& TableType() const { return m_tableType; }
  int TableLevel() const { return m_level; }
  int FieldCount() const { return static_cast<int>(m_fields.size()); }
  const QList<TFldDesc>& Fields() const { return m_fields; }
  const QList<int>& FieldOps() const { return m_fieldOps; }
  const QList<TVChkDesc>& ValChecks() const { return m_valChecks; }
  const QList<int>& ValCheckOps() const { return m_valCheckOps; }
  const QList<TRIntDesc>& RefInts() const { return m_refInts; }
  const QList<TIdxDesc>& Indexes() const { return m_indexes; }
  const QList<int>& IndexOps() const { return m_indexOps; }
  // How many times DoRestructure has applied changes to the files.
  int ApplyCount() const { return m_applyCount; }
  // Runs after the new files are complete, before they replace the old ones.
  void SetBeforeSwap(std::function<void()> hook) { m_beforeSwap = std::move(hook); }

  bool FieldTypeAllowed() const;
  void SelectField(int position);
  int FieldIndex(const QString& name) const;
  void AddField(bool withValCheck);
  void InsertField(int position, bool withValCheck);
  void MoveField(int oldPosition, int newPosition);
  void DeleteField(int position);
  void ModifyField(int position, bool withValCheck);

  bool ValCheckNeeded(const QString& fieldName) const;
  // The code (0 none, 1 value, 2 today, 3 now) and, for 1, the value in the
  // record format of the field.
  int TextToNativeValue(const QString& text, const TFldDesc& field, QByteArray& value) const;
  QString NativeValueToText(const TFldDesc& field, const QByteArray& value) const;
  void AddValCheck(const QString& fieldName);
  void ModifyValCheck(const QString& fieldName);
  void DeleteValCheck(const QString& fieldName);

  void AddRefInt(const QString& name, const QString& indexName);
  void DeleteRefInt(const QString& name);

  void DoRestructure();

private:
  void LoadStructure();
  bool Loaded() const { return !m_tablePath.isEmpty(); }
  void FillDescriptor(TFldDesc& descriptor) const;
  int ValCheckOf(int position) const;
  const TFldDesc* ExactField(const QString& name) const;
  void FillValCheck(TVChkDesc& check, const TFldDesc& field) const;
  void SortValChecks();
  void PreparePrimaryIndex();
  void Apply();

  QString m_databaseName, m_tableName, m_tablePath;
  QString m_tableType;
  int m_level = 0;
  bool m_hasPrimary = false;
  int m_applyCount = 0;
  QList<TFldDesc> m_fields;
  QList<int> m_fieldOps;
  QList<TVChkDesc> m_valChecks;
  QList<int> m_valCheckOps;
  QList<TRIntDesc> m_refInts;
  QList<int> m_refIntOps;
  QList<TIdxDesc> m_indexes;
  QList<int> m_indexOps;
  QByteArray m_masterSection;
  std::function<void()> m_beforeSwap;
};

// The descriptor of a field of the table file, and back.
TFldDesc FieldDescriptor(const TPxField& field, int number);
TPxField StoreField(const TFldDesc& descriptor);
