#pragma once

#include "zObjectTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// One type of a target's data-type file ("<id>.typ"): a line of fourteen fields
// separated by ";". Texts are kept whole, however long.
struct TDefRec {
  QString ListName;        // the type's name in lists and in the model
  QString PhysName;        // template of the type text
  QString PhysExtra;       // template appended after PhysName
  QString PhysAutoNumber;  // template appended for an autonumber column
  QString TypeGroup;       // one of TypeGroupNames, exactly
  qint32 DefLength = 0;
  qint32 DefPrecision = 0;
  bool IsDefault = false;         // the target's default type
  bool EnableAutoNumber = false;  // a column of this type may be an autonumber column
  bool IsAutoNumber = false;      // the type is itself an autonumber type
  QString FKPhysName;             // list name a foreign key to an autonumber column takes
  qint32 MaxLength = 0;           // > 0: the largest length a column may have
  QString Synonyms;               // other names, separated by "," (compared as they stand)
  qint32 DefinitionID = 0;        // the type's concept, shared across targets

  bool operator==(const TDefRec&) const = default;
};

// What a type's templates can take: one bit per placeholder.
using TKORTypeCapabilities = quint16;
namespace KORTypeCapability {
constexpr TKORTypeCapabilities Length = 0x1;             // %L
constexpr TKORTypeCapabilities Precision = 0x2;          // %P
constexpr TKORTypeCapabilities ZeroFill = 0x4;           // %ZEROFILL
constexpr TKORTypeCapabilities Unsigned = 0x8;           // %UNSIGNED
constexpr TKORTypeCapabilities Seed = 0x10;              // %S
constexpr TKORTypeCapabilities Increment = 0x20;         // %I
constexpr TKORTypeCapabilities Items = 0x40;             // %ITEMS
constexpr TKORTypeCapabilities AutoNumber = 0x80;        // EnableAutoNumber
constexpr TKORTypeCapabilities AllowZeroLength = 0x400;  // %ALLOWZEROLENGTH
constexpr TKORTypeCapabilities Expression = 0x800;       // %EXPRESSION
constexpr TKORTypeCapabilities CharacterSet = 0x1000;    // %CHARACTERSET
constexpr TKORTypeCapabilities SubType = 0x2000;         // %SUBTYPE
constexpr TKORTypeCapabilities SegmentSize = 0x4000;     // %SEGMENTSIZE
}  // namespace KORTypeCapability

// The values a column's type text is built from.
struct TKORTypeValues {
  QString length = QStringLiteral("0");  // "0" means no length
  int precision = 0;
  int seed = 0;
  int increment = 0;
  bool isUnsigned = false;
  bool zeroFill = false;
  bool allowZeroLength = false;
  QString items;
  QString expression;
  QString characterSet;
  QString subType;
  QString segmentSize;
};

// The template expanded with the values. A part in square brackets is an
// optional section (sections nest): it is kept, without its brackets, only
// when one of its placeholders has a value; `section` asks that test of the
// whole template. Placeholders are replaced in one pass: a value holding "%P",
// "[" or any other placeholder comes out as it stands.
QString ExpandTypeTemplate(const QString& typeTemplate, const TKORTypeValues& values, bool section = false);

// When the upper-cased name is in one of the built-in synonym groups, appends
// that group's names, in order, to `names` (not cleared) and returns true.
bool DataTypeSynonymGroup(const QString& name, QStringList& names);
// The index of the text among TypeGroupNames, compared exactly. Throws
// EKORFormatError "Unknown string for typegroup in data types file." otherwise.
quint8 TypeGroupFromName(const QString& text);

// The data types of one target, in file order. Lookups by list name, synonym and
// definition number go through hash indexes kept in step with the list.
//
// The file is read as Windows-1252 with CR LF or LF line ends and written as
// ISO-8859-1 with CR LF. Its header line is recognised by its exact text only.
// A type group that is not one of TypeGroupNames is reported in LoadMessages()
// and read as "Unknown", so that one bad line can never make a later lookup or
// save fail.
class TSLDatatypes {
public:
  // The header line the writer always writes.
  static const QString HeaderLine;

  TSLDatatypes() = default;

  // Replaces the list by the file's types. Throws EKORFileError when the file
  // does not exist or cannot be read (the list is left as it was).
  void LoadFromFile(const QString& fileName);
  // Writes the header, then every type in list order, each run of one group
  // preceded by an empty line. Throws EKORFormatError for a character outside
  // ISO-8859-1 or a field holding ";" or a line break, and EKORFileError when
  // the file cannot be written; the file on disk is never left half written.
  void SaveToFile(const QString& fileName) const;
  // "<id>.typ" of the target, found without regard to case in the user's
  // definitions folder, then the program's; empty when there is none.
  static QString FindFileForTarget(const QString& targetId);
  // Saves to "<id>.typ" in the user's definitions folder (the program's folder
  // is never written) and returns the path. Throws EKORNameError for an id that
  // is not a plain name, and as SaveToFile.
  QString SaveForTarget(const QString& targetId) const;

  // Problems found by the last load, one sentence each.
  const QStringList& LoadMessages() const { return m_loadMessages; }

  static TDefRec ParseDefinition(const QString& line);
  static QString FormatDefinition(const TDefRec& record);

  int Count() const { return static_cast<int>(m_types.size()); }
  // Throws EKORIndexError "List index out of bounds (<index>)." outside the list.
  const TDefRec& GetDefinition(int index) const;
  // Editing (the data-types dialog): an unknown type group is refused with
  // EKORFormatError, so the list never holds a group the program cannot use.
  void Add(const TDefRec& record);
  void SetDefinition(int index, const TDefRec& record);
  void Delete(int index);
  void Clear();

  // Index of the first type of that list name (ignoring case); -1 when none.
  int IndexOfName(const QString& name) const;
  // Index of the first type of that definition number; -1 when none.
  int IndexOfDefinitionID(qint32 definitionID) const;
  // ListName of the first type one of whose synonyms is the name (ignoring case); empty when none.
  QString FindSynonymOwner(const QString& name) const;
  // IndexOfName, else the first type with the name among its synonyms; -1 when none.
  int IndexOfTypeNameOrSynonym(const QString& name) const;
  // Throw EKORError "Data type with list name "<name>" not found." for an unknown name.
  TDefRec GetDefinitionByName(const QString& name) const;
  TDefRec GetDefinitionByNameOrSynonym(const QString& name) const;

  QStringList GetListNames() const;
  // All list names sorted ignoring case, duplicates dropped, joined by ",".
  QString GetSortedNamesText() const;
  // The first type marked default; false (record unchanged) when none is.
  bool GetDefaultDefinition(TDefRec& record) const;
  // The first type marked default, without a copy; none when no type is.
  const TDefRec* DefaultDefinition() const;
  // Marks the types of that list name (ignoring case) as default and clears the mark of all others.
  void SetDefaultType(const QString& name);
  // ListName of the last autonumber type; empty when none.
  QString GetAutoNumberTypeName() const;
  // True for the groups "Exact Numeric" and "Approximate Numeric"; false for an unknown name.
  bool IsNumericType(const QString& name) const;
  // The type's group; Unknown for an unknown name.
  TKORTypeGroup GetTypeGroup(const QString& name) const;

  // The placeholders found in the type's templates (0 for an unknown name).
  TKORTypeCapabilities GetCapabilities(const QString& name) const;
  // The capabilities of all types together.
  TKORTypeCapabilities AllCapabilities() const { return m_allCapabilities; }
  // Every list name and every synonym, in file order.
  const QStringList& NamesAndSynonyms() const { return m_namesAndSynonyms; }

  // True when PhysName needs a length: expanded with the length "0" and no other
  // values it still shows that "0" (false for an unknown name).
  bool LengthRequired(const QString& name) const;
  // True when PhysName holds "%P" and, expanded with the length and precision 0,
  // shows ",0" (false for an unknown name).
  bool PrecisionRequired(const QString& name, const QString& length) const;
  // GetCapabilities and LengthRequired for the type at an index IndexOfName
  // gave (not -1), for callers that have looked the type up already.
  TKORTypeCapabilities CapabilitiesAt(int index) const { return m_traits[static_cast<size_t>(index)].capabilities; }
  bool LengthRequiredAt(int index) const { return m_traits[static_cast<size_t>(index)].lengthRequired; }
  // The physical type text of a column: PhysName, then PhysExtra, then (for an
  // autonumber column) PhysAutoNumber, each expanded, of the type with that
  // list name or synonym; empty for an unknown name.
  QString BuildTypeText(bool autoNumber, const QString& listName, const TKORTypeValues& values) const;

  // The type of this target that stands for a type of another: by definition
  // number (> 0), by list name, by synonym, by the built-in synonym groups (with
  // a message), else the default type (with a message). Returns false, leaving
  // the record as passed, when nothing matched and no type is marked default.
  bool FindMatchingType(qint32 definitionID, const QString& name, TDefRec& record, QString& message) const;

  // Whether both lists hold the same types in the same order: every text
  // built from one is then built the same from the other.
  bool SameTypes(const TSLDatatypes& other) const { return m_types == other.m_types; }

  // The element "DATATYPEDEF" with LISTNAME, PHYSNAME and TYPEGROUP of the type.
  QString GetDefinitionXML(int index) const;
  QString GetAllDefinitionsXML() const;

private:
  void Rebuild();
  static void CheckRecord(const TDefRec& record);
  // What the templates of the type at the index take, worked out from them.
  TKORTypeCapabilities CapabilitiesOf(const TDefRec& record) const;
  bool LengthRequiredOf(const TDefRec& record) const;

  // Per type, in list order: what GetCapabilities and LengthRequired answer,
  // worked out once whenever the list changes, since every column asks again.
  struct TTraits {
    TKORTypeCapabilities capabilities = 0;
    bool lengthRequired = false;
  };

  std::vector<TDefRec> m_types;
  QHash<QString, int> m_byName;      // FoldName(ListName) -> first index
  QHash<QString, int> m_byWrittenName;  // ListName as written -> the first index of its folded name
  QHash<QString, int> m_bySynonym;   // FoldName(synonym) -> first index
  QHash<qint32, int> m_byDefinition;  // DefinitionID -> first index
  std::vector<TTraits> m_traits;
  TKORTypeCapabilities m_allCapabilities = 0;
  QStringList m_namesAndSynonyms;
  QStringList m_loadMessages;
};
