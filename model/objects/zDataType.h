#pragma once

#include "zNamedObject.h"
#include "zRareFields.h"

struct TDefRec;
struct TKORTypeValues;
class TSLDatatypes;

// While one lives on a thread, GetTypeText builds the text of each distinct
// type with its values once and gives it again: the columns of a model share a
// few dozen types, and a run over the whole model (a creation script) asks for
// the text of every column. The data-type lists must not change while one
// lives. Scopes nest; the innermost one answers.
class TKORTypeTextMemo {
public:
  TKORTypeTextMemo();
  ~TKORTypeTextMemo();
  TKORTypeTextMemo(const TKORTypeTextMemo&) = delete;
  TKORTypeTextMemo& operator=(const TKORTypeTextMemo&) = delete;

private:
  friend class TKORDataType;
  struct TTexts;
  std::unique_ptr<TTexts> m_texts;
  TKORTypeTextMemo* m_outer;
};

// How a new column's type starts: as the target's default type, or unset for a
// reader that sets it at once (InitTypeAndSize, or InitDefaultType when it
// reads none), so the default is not looked up only to be replaced.
enum class DataTypeStart { ListDefault, Unset };

// The data type of a column, a domain or a package item: the target type's list
// name with the values its templates take, and the physical type texts expanded
// from the target's data-type file. Written inside its owner's element as "DT".
class TKORDataType : public TKORDatabaseObject {
public:
  explicit TKORDataType(TKOROwner* owner, DataTypeStart start = DataTypeStart::ListDefault);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& ListName() const { return m_listName; }
  // A blank length means no length: it is stored as "0".
  const QString& Length() const { return m_length; }
  int Precision() const { return m_precision; }
  int Seed() const { return m_seed; }
  int Increment() const { return m_increment; }
  bool Unsigned() const { return m_unsigned; }
  bool ZeroFill() const { return m_zeroFill; }
  bool AllowZeroLength() const { return m_allowZeroLength; }
  bool AutoNumber() const { return m_autoNumber; }
  const QString& Items() const { return RareValue(&TRareValues::items); }
  const QString& Expression() const { return RareValue(&TRareValues::expression); }
  const QString& CharacterSet() const { return RareValue(&TRareValues::characterSet); }
  const QString& SubType() const { return RareValue(&TRareValues::subType); }
  const QString& SegmentSize() const { return RareValue(&TRareValues::segmentSize); }
  // The definition's texts as of the last Changed, expanded with the values.
  const QString& ExpandedPhysName() const {
    ExpandPending();
    return m_expandedPhysName;
  }
  const QString& ExpandedPhysExtra() const {
    ExpandPending();
    return RareField(m_expandedExtras, &TExpandedExtras::physExtra);
  }
  const QString& ExpandedPhysAutoNumber() const {
    ExpandPending();
    return RareField(m_expandedExtras, &TExpandedExtras::physAutoNumber);
  }
  // Whether the three expanded texts are the other type's. Two expansions
  // still pending, taken from the same templates for the same values, come
  // out alike: they are compared without being made.
  bool SameExpandedTexts(const TKORDataType& other) const;

  // Each setter stores the value and runs Changed when it differs.
  // A name the target knows as a list name or synonym becomes that list name.
  void SetTypeName(const QString& name);
  void SetLength(const QString& value);
  void SetPrecision(int value);
  // SetTypeName, SetLength and SetPrecision in one: the type's texts are
  // taken from the list once, not after each value.
  void SetTypeAndSize(const QString& name, const QString& length, int precision);
  void SetSeed(int value);
  void SetIncrement(int value);
  void SetUnsigned(bool value);
  void SetZeroFill(bool value);
  void SetAllowZeroLength(bool value);
  void SetAutoNumber(bool value);
  void SetItems(const QString& value);
  void SetExpression(const QString& value);
  void SetCharacterSet(const QString& value);
  void SetSubType(const QString& value);
  void SetSegmentSize(const QString& value);

  // The type's default length and precision when the target knows it; every
  // other value back to its default. Nothing without a data-type list.
  void ApplyTypeDefaults();
  // For a type made unset: what the default type with SetTypeAndSize leaves,
  // or the default type alone.
  void InitTypeAndSize(const QString& name, const QString& length, int precision);
  void InitDefaultType() { InitFromTypeList(); }
  QString GetTypeText() const;
  // The index of the type's group; 0 (Unknown) without a list or for an unknown name.
  quint8 GetTypeGroup() const;
  bool GetDefinitionRecord(TDefRec& record) const;
  bool LengthRequired() const;
  bool PrecisionRequired() const;
  // A type the list does not know would be written as no type at all: it
  // becomes the nearest type the list has (FindMatchingType; SERIAL and its
  // kin an autonumber integer where the type allows it), with the default
  // length of a type that requires one. Returns the name replaced, empty
  // when the list knows the type or has no type to give.
  QString TakeNearestType(const TSLDatatypes& types);
  // A type that requires a length and has none takes the type's default
  // length (CHAR is CHAR(1)); `index` is the type's IndexOfName.
  void FillRequiredLength(const TSLDatatypes& types, int index);
  // Recomputes the expanded texts after a bulk change of target.
  void Update();

  // Messages are about the owner (the attribute, domain or package item).
  void AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage) override;
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  PropertyState GetPropertyState(const QString& propertyName) const override;
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // Reports what the target cannot take and corrects what it can; always true.
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  // Recomputes the expanded texts (when first asked for them); a data type
  // fires no change callback.
  void Changed() override;
  // Always the element "DT", holding the type's values (not the frame of a
  // named object: a data type is part of its owner).
  void WriteElementTo(QString& out, const QString& tag) const override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

protected:
  // The target's default type with its defaults. The constructor runs it; a
  // subclass whose data-type list is another one runs it again in its own
  // constructor, where its GetDataTypes answers.
  void InitFromTypeList();

private:
  // Values few types have, held apart: a model holds a type per column.
  struct TRareValues {
    QString items;
    QString expression;
    QString characterSet;
    QString subType;
    QString segmentSize;
  };
  const QString& RareValue(QString TRareValues::*field) const;
  // Stores the value without Changed; an empty value makes no block.
  void SetRareValue(QString TRareValues::*field, const QString& value);
  // Stores the value and runs Changed when it differs.
  void StoreRareValue(QString TRareValues::*field, const QString& value);

  TKORTypeValues Values() const;
  QString BuildTypeText(const TSLDatatypes& types) const;
  void ExpandPending() const {
    if (m_expandPending) ExpandNow();
  }
  void ExpandNow() const;
  // The extra and autonumber texts; both empty make no block.
  void StoreExpandedExtras(const QString& physExtra, const QString& physAutoNumber);
  // Runs before a value changes: an expansion still pending that no Changed
  // will take over (the type has no list now) is made with the values it
  // was taken for.
  void SettleExpansion();
  // Stores the value and runs Changed when it differs.
  template <class T>
  void StoreValue(T& field, const T& value);

  // Three flags in the padding at the end of the database object, the
  // other two after the numbers: a model holds a type per column.
  bool m_unsigned = false;
  bool m_zeroFill = false;
  bool m_allowZeroLength = false;
  int m_precision = 0;
  int m_seed = 0;
  int m_increment = 1;
  bool m_autoNumber = false;
  mutable bool m_expandPending = false;
  QString m_length = QStringLiteral("0");
  QString m_listName;
  std::unique_ptr<TRareValues> m_rare;
  // The expanded texts; while m_expandPending they hold the definition's
  // templates that Changed took, which the first reader expands. Most types
  // are made, read or set several times and copied before anyone asks.
  // Every change of a value goes through Changed (or AssignObject, which
  // copies this state whole), so the reader expands the values Changed saw.
  // The extra and autonumber texts, which most types of most targets lack,
  // are held apart: no block while both templates are empty.
  struct TExpandedExtras {
    QString physExtra;
    QString physAutoNumber;
  };
  mutable QString m_expandedPhysName;
  mutable std::unique_ptr<TExpandedExtras> m_expandedExtras;
};
