/*
 * Pins the texts attached to object types and to some smaller enumerations: the tag used to store
 * a type, its display name, DBMS term, plural and control code. Tags are read back through
 * ObjectTypeFromTag, so writing and reading have to agree. The lookup functions take plain numbers
 * and answer an empty text for one outside their table.
 */
#include "zObjectTypes.h"

#include <gtest/gtest.h>

// The loop runs up to Last, so a type added before it is covered without a change here.
TEST(ObjectTypes, EveryTagReadsBackAsItsType) {
  for (int type = KORObjectType::Entity; type <= KORObjectType::Last; ++type) {
    SCOPED_TRACE(type);
    // Two types share the tag "CONSTRAINT", so a table constraint cannot be told apart by its tag
    // and reads back as Constraint.
    const TKORObjectType expected = type == KORObjectType::TableConstraint ? KORObjectType::Constraint : type;
    EXPECT_EQ(ObjectTypeFromTag(ObjectTypeCodes[type]), expected);
    EXPECT_FALSE(ObjectTypeNames[type].isEmpty());
    EXPECT_FALSE(ObjectTypeDbmsTerms[type].isEmpty());
    EXPECT_FALSE(ObjectTypePluralNames[type].isEmpty());
  }
}

TEST(ObjectTypes, ConstraintTags) {
  EXPECT_EQ(ObjectTypeCodes[KORObjectType::Constraint], QLatin1String("CONSTRAINT"));
  EXPECT_EQ(ObjectTypeCodes[KORObjectType::TableConstraint], QLatin1String("CONSTRAINT"));
  EXPECT_EQ(ObjectTypeCodes[KORObjectType::ColumnConstraint], QLatin1String("COLCON"));
  EXPECT_EQ(ObjectTypeFromTag(u"CONSTRAINT"), KORObjectType::Constraint);
  EXPECT_EQ(ObjectTypeFromTag(u"COLCON"), KORObjectType::ColumnConstraint);
}

TEST(ObjectTypes, RowsOfTheTable) {
  struct Case {
    TKORObjectType type;
    const char *code, *name, *term, *plural, *control;
  };
  // Types without a control code have an empty text there, as Sequence does.
  const Case cases[] = {
      {KORObjectType::Entity, "ENT", "Entity", "table", "Entities", "ENTC"},
      {KORObjectType::Sequence, "SEQUENCE", "Sequence", "sequence/generator", "Sequences", ""},
      {KORObjectType::Index, "INDEX", "Index", "index", "Indexs", ""},
      {KORObjectType::Attribute, "ATTR", "Attribute", "column", "Attributes", ""},
      {KORObjectType::SubCategoryConnection, "SUBCATEGORYCONNECTION", "SubCategoryConnection",
       "SubCategoryConnection", "SubCategoryConnections", "SUBCATEGORYCONNECTOR"},
      {KORObjectType::TableConstraint, "CONSTRAINT", "Table Constraint", "table constraint", "Table Constraints", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ObjectTypeCode(c.type), c.code);
    EXPECT_EQ(ObjectTypeName(c.type), c.name);
    EXPECT_EQ(ObjectTypeDbmsTerm(c.type), c.term);
    EXPECT_EQ(ObjectTypePluralName(c.type), c.plural);
    EXPECT_EQ(ObjectTypeControlCode(c.type), c.control);
  }
}

TEST(ObjectTypes, NoTypeAndCorruptTypesHaveEmptyTexts) {
  // Numbers on both sides of the valid range are tried, since a type may come from a cast or a
  // damaged value.
  for (int type : {0, -1, 19, 255}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(ObjectTypeCode(type).isEmpty());
    EXPECT_TRUE(ObjectTypeName(type).isEmpty());
    EXPECT_TRUE(ObjectTypePluralName(type).isEmpty());
  }
  EXPECT_EQ(ObjectTypeFromTag(u""), KORObjectType::None);
  // Tags are matched with regard to case, and a control code such as "ENTC" is not accepted as a
  // tag.
  EXPECT_EQ(ObjectTypeFromTag(u"ent"), KORObjectType::None);
  EXPECT_EQ(ObjectTypeFromTag(u"ENTC"), KORObjectType::None);
}

TEST(ObjectTypes, SmallTables) {
  EXPECT_EQ(TypeGroupName(static_cast<int>(TKORTypeGroup::ComputedBy)), "Computed By");
  // The plain number fixes the numbering itself: moving this group to another position would fail
  // here, while the casts around it would follow the change.
  EXPECT_EQ(TypeGroupName(4), "Date and Time");
  EXPECT_EQ(RelationshipKindName(static_cast<int>(TKORRelationshipKind::NonIdentifying)), "Non Identifying");
  EXPECT_EQ(CardinalityName(static_cast<int>(TKORCardinality::ManyToMany)), "Many To Many");
  EXPECT_EQ(ReferentialActionName(static_cast<int>(TKORReferentialAction::SetDefault)), "Set Default");
  EXPECT_EQ(NameConflictModeName(1), "Auto (re)name");
  EXPECT_EQ(TargetTypeName(static_cast<int>(TKORTargetType::Access2003)), "MS Access 2003");
  EXPECT_EQ(TargetTypeName(static_cast<int>(TKORTargetType::NexusDBV1)), "NexusDB V1");
  // One number below the range and one above it, for two tables of different content.
  for (int outside : {-1, 11}) {
    EXPECT_TRUE(TargetTypeName(outside).isEmpty());
    EXPECT_TRUE(TypeGroupName(outside).isEmpty());
  }
  EXPECT_TRUE(CardinalityName(5).isEmpty());
}
