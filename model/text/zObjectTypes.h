#pragma once

#include <QLatin1String>
#include <QString>
#include <QAnyStringView>

#include <array>

// The object-type code of a model object: one byte, 1..18, stored in every
// database object and used as a bit number in sets of object types. 0 stands for
// "no type": its texts are empty.
using TKORObjectType = quint8;

namespace KORObjectType {
constexpr TKORObjectType None = 0;
constexpr TKORObjectType Entity = 1;
constexpr TKORObjectType TextArea = 2;
constexpr TKORObjectType SubCategory = 3;
constexpr TKORObjectType Relationship = 4;
constexpr TKORObjectType Domain = 5;
constexpr TKORObjectType Groupbox = 6;
constexpr TKORObjectType Trigger = 7;
constexpr TKORObjectType Sequence = 8;
constexpr TKORObjectType Index = 9;
constexpr TKORObjectType Attribute = 10;
constexpr TKORObjectType SubCategoryConnection = 11;
constexpr TKORObjectType Stamp = 12;
constexpr TKORObjectType Diagram = 13;
constexpr TKORObjectType Procedure = 14;
constexpr TKORObjectType View = 15;
constexpr TKORObjectType Constraint = 16;
constexpr TKORObjectType TableConstraint = 17;
constexpr TKORObjectType ColumnConstraint = 18;

constexpr TKORObjectType Last = ColumnConstraint;
// Size of the tables indexed by object type (type 0 included).
constexpr int Count = Last + 1;

constexpr bool IsValid(int type) { return type >= Entity && type <= Last; }
}  // namespace KORObjectType

// The tables below are indexed by object type, 0..18; entry 0 is empty.
using TKORObjectTypeTable = std::array<QLatin1String, KORObjectType::Count>;

// Element tag of the object in the model's XML text. Types 16 and 17 share
// "CONSTRAINT"; the constraint's own fields tell them apart.
extern const TKORObjectTypeTable ObjectTypeCodes;
// Display name ("Entity", "Table Constraint", ...).
extern const TKORObjectTypeTable ObjectTypeNames;
// Word used in generated texts and logs ("table", "column", ...).
extern const TKORObjectTypeTable ObjectTypeDbmsTerms;
// List captions ("Entities", ...).
extern const TKORObjectTypeTable ObjectTypePluralNames;
// Tag of the object's diagram symbol in project files of the older format;
// empty for objects that had no symbol of their own.
extern const TKORObjectTypeTable ObjectTypeControlCodes;

// Bounded lookups: the empty text for a type outside 0..18, so that a corrupt
// stored type never indexes past a table.
QString ObjectTypeCode(int type);
QString ObjectTypeName(int type);
QString ObjectTypeDbmsTerm(int type);
QString ObjectTypePluralName(int type);
QString ObjectTypeControlCode(int type);

// The object type whose element tag is `tag` (exact, upper-case as written);
// "CONSTRAINT" gives Constraint (16), "COLCON" ColumnConstraint (18). None for
// an unknown or empty tag.
TKORObjectType ObjectTypeFromTag(QAnyStringView tag);

// Data-type groups, as stored in a target's data-type file.
enum class TKORTypeGroup : quint8 {
  Unknown = 0,
  ExactNumeric = 1,
  ApproximateNumeric = 2,
  String = 3,
  DateAndTime = 4,
  Binary = 5,
  Autonumber = 6,
  Set = 7,
  Boolean = 8,
  Others = 9,
  ComputedBy = 10,
};
extern const std::array<QLatin1String, 11> TypeGroupNames;

// Kind stored in a relationship.
enum class TKORRelationshipKind : quint8 { Identifying = 0, NonIdentifying = 1, SubCategory = 2 };
extern const std::array<QLatin1String, 3> RelationshipKindNames;

// Cardinality of a relationship.
enum class TKORCardinality : quint8 { ZeroOrMore = 0, OneOrMore = 1, ZeroOrOne = 2, ExactlyOne = 3, ManyToMany = 4 };
extern const std::array<QLatin1String, 5> CardinalityNames;

// Referential action; a target's set of supported actions holds bit (1 << action).
enum class TKORReferentialAction : quint8 { None = 0, Restrict = 1, Cascade = 2, SetNull = 3, SetDefault = 4 };
extern const std::array<QLatin1String, 5> ReferentialActionNames;

// What key propagation does when a foreign-key column would take the name of an
// existing column (the "nameconflictresolution" option).
enum class TKORNameConflictMode : quint8 { ReuseExisting = 0, AutoRename = 1 };
extern const std::array<QLatin1String, 2> NameConflictModeNames;

// The targettype of a target definition file and of the catalogue.
enum class TKORTargetType : quint8 {
  SQL = 0,
  dBase = 1,
  Paradox = 2,
  DBISAM3 = 3,
  Access97 = 4,
  Access2000 = 5,
  Access2003 = 6,
  FoxPro = 7,
  Clipper = 8,
  DBISAM4 = 9,
  NexusDBV1 = 10,
};
extern const std::array<QLatin1String, 11> TargetTypeNames;

// Bounded lookups of the small tables: the empty text outside the table.
QString TypeGroupName(int group);
QString RelationshipKindName(int kind);
QString CardinalityName(int cardinality);
QString ReferentialActionName(int action);
QString NameConflictModeName(int mode);
QString TargetTypeName(int type);
