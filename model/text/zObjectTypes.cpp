/*
 * Holds the fixed texts for object types and the small enumerations, and turns a stored number
 * into its text or an element tag into an object type. An entry is found by position alone, so the
 * order in each table must follow the numeric values declared in the header. The number-to-text
 * functions share one bounds-checked template, while direct use of a table has no such check. The
 * way back from a tag uses a hash built from the tag table on first use.
 */
#include "zObjectTypes.h"

#include <QHash>

using L1 = QLatin1String;

// Constant-initialised, so other units may use them during their own static
// initialisation.
constinit const TKORObjectTypeTable ObjectTypeCodes = {
    L1(""),         L1("ENT"),      L1("TEXTAR"),    L1("SUBCAT"), L1("REL"),
    L1("DOMAIN"),   L1("GROUPBOX"), L1("TRIGGER"),   L1("SEQUENCE"), L1("INDEX"),
    L1("ATTR"),     L1("SUBCATEGORYCONNECTION"),     L1("STAMP"),  L1("DIAGRAM"),
    L1("PROCEDURE"), L1("VIEW"),    L1("CONSTRAINT"), L1("CONSTRAINT"), L1("COLCON"),
};

// Types 16 and 17 have texts of their own here, although they share one tag in ObjectTypeCodes.
constinit const TKORObjectTypeTable ObjectTypeNames = {
    L1(""),          L1("Entity"),   L1("Text Area"),   L1("SubCategory"),
    L1("Relationship"), L1("Domain"), L1("Groupbox"),   L1("Trigger"),
    L1("Sequence"),  L1("Index"),    L1("Attribute"),   L1("SubCategoryConnection"),
    L1("Stamp"),     L1("Diagram"),  L1("Procedure"),   L1("View"),
    L1("Constraint"), L1("Table Constraint"), L1("Column Constraint"),
};

// These differ from the display names in more than case: type 1 is "table" and type 10 is
// "column".
constinit const TKORObjectTypeTable ObjectTypeDbmsTerms = {
    L1(""),          L1("table"),    L1("text area"),   L1("SubCategory"),
    L1("relationship"), L1("domain"), L1("groupbox"),   L1("trigger"),
    L1("sequence/generator"), L1("index"), L1("column"), L1("SubCategoryConnection"),
    L1("stamp"),     L1("diagram"),  L1("procedure"),   L1("view"),
    L1("constraint"), L1("table constraint"), L1("column constraint"),
};

// "Indexs" is the program's own spelling of the index list caption.
constinit const TKORObjectTypeTable ObjectTypePluralNames = {
    L1(""),           L1("Entities"),  L1("Text Areas"),  L1("SubCategories"),
    L1("Relationships"), L1("Domains"), L1("Groupboxes"), L1("Triggers"),
    L1("Sequences"),  L1("Indexs"),    L1("Attributes"),  L1("SubCategoryConnections"),
    L1("Stamps"),     L1("Diagrams"),  L1("Procedures"),  L1("Views"),
    L1("Constraints"), L1("Table Constraints"), L1("Column Constraints"),
};

// The empty entries hold positions and must stay, so that index 11 remains "SUBCATEGORYCONNECTOR"
// and 12 "STAMPC". A std::array given too few initialisers fills its end with empty entries
// without an error, so a dropped one would only shift the texts.
constinit const TKORObjectTypeTable ObjectTypeControlCodes = {
    L1(""),        L1("ENTC"), L1("TEXTC"), L1("SUBCATC"), L1("RELC"), L1(""), L1("GROUPBOXC"),
    L1(""),        L1(""),     L1(""),      L1(""),        L1("SUBCATEGORYCONNECTOR"),
    L1("STAMPC"),  L1(""),     L1(""),      L1(""),        L1(""),     L1(""), L1(""),
};

constinit const std::array<QLatin1String, 11> TypeGroupNames = {
    L1("Unknown"),  L1("Exact Numeric"), L1("Approximate Numeric"), L1("String"),
    L1("Date and Time"), L1("Binary"),   L1("Autonumber"),          L1("Set"),
    L1("Boolean"),  L1("Others"),        L1("Computed By"),
};

constinit const std::array<QLatin1String, 3> RelationshipKindNames = {
    L1("Identifying"), L1("Non Identifying"), L1("SubCategory")};

constinit const std::array<QLatin1String, 5> CardinalityNames = {
    L1("Zero Or More"), L1("One Or More"), L1("Zero Or One"), L1("Exactly One"), L1("Many To Many")};

// Action 0 has the real text "None", so it can be told from a number outside the table, which
// gives the empty text.
constinit const std::array<QLatin1String, 5> ReferentialActionNames = {
    L1("None"), L1("Restrict"), L1("Cascade"), L1("Set Null"), L1("Set Default")};

constinit const std::array<QLatin1String, 2> NameConflictModeNames = {L1("Reuse existing"),
                                                                      L1("Auto (re)name")};

// The order is that of the stored numbers, not of related targets: DBISAM3 is 3 and DBISAM4 is 9.
constinit const std::array<QLatin1String, 11> TargetTypeNames = {
    L1("SQL"),           L1("dBase"),  L1("Paradox"), L1("DBISAM3"), L1("MS Access 97"),
    L1("MS Access 2000"), L1("MS Access 2003"), L1("FoxPro"), L1("Clipper"), L1("DBISAM4"),
    L1("NexusDB V1"),
};

namespace {

// N is deduced from the table passed in, so the bound follows each table's own size.
template <std::size_t N>
QString Lookup(const std::array<QLatin1String, N>& table, int index) {
  // The test is made on the signed value, because -1 cast to size_t would become a huge index. For
  // the 11 type groups, 10 gives "Computed By" and 11 the empty text.
  if (index < 0 || index >= static_cast<int>(N)) return {};
  return table[static_cast<std::size_t>(index)];
}

}  // namespace

// Types 16 and 17 both give "CONSTRAINT", so passing the result to ObjectTypeFromTag turns 17 into
// 16.
QString ObjectTypeCode(int type) { return Lookup(ObjectTypeCodes, type); }
QString ObjectTypeName(int type) { return Lookup(ObjectTypeNames, type); }
QString ObjectTypeDbmsTerm(int type) { return Lookup(ObjectTypeDbmsTerms, type); }
QString ObjectTypePluralName(int type) { return Lookup(ObjectTypePluralNames, type); }
QString ObjectTypeControlCode(int type) { return Lookup(ObjectTypeControlCodes, type); }

TKORObjectType ObjectTypeFromTag(QAnyStringView tag) {
  // Built once, on the first call, and only read after that; the language makes this
  // initialisation thread-safe.
  static const QHash<QString, TKORObjectType> byTag = [] {
    QHash<QString, TKORObjectType> hash;
    // Walk upwards and keep the first type of a shared tag: "CONSTRAINT" reads
    // as the constraint class whether it stood for 16 or 17.
    for (int type = KORObjectType::Entity; type <= KORObjectType::Last; ++type)
      if (!hash.contains(ObjectTypeCodes[type])) hash.insert(ObjectTypeCodes[type], static_cast<TKORObjectType>(type));
    return hash;
  }();
  // The match is case-sensitive, so "ent" gives None. The empty tag does too, because the loop
  // above starts at Entity and never enters entry 0.
  return byTag.value(tag.toString(), KORObjectType::None);
}

// These take a plain int, so a stored number can be looked up before it is known to be a valid
// enum value; a value of one of the enum classes needs a cast.
QString TypeGroupName(int group) { return Lookup(TypeGroupNames, group); }
QString RelationshipKindName(int kind) { return Lookup(RelationshipKindNames, kind); }
QString CardinalityName(int cardinality) { return Lookup(CardinalityNames, cardinality); }
QString ReferentialActionName(int action) { return Lookup(ReferentialActionNames, action); }
QString NameConflictModeName(int mode) { return Lookup(NameConflictModeNames, mode); }
QString TargetTypeName(int type) { return Lookup(TargetTypeNames, type); }
