/*
 * Exercises a table's index inside a small model: its check, its naming, its XML content, its
 * property access and its copying. The tests build a root with target settings and a table, then
 * add indexes as children of that table, because the index takes its default name from the table,
 * its valid codes from the root's settings and its column names from the table's columns. IDs are
 * handed out in order within a root, so the table comes first and its first two columns get the
 * IDs 2 and 3 that the tests write out literally.
 */
#include "zIndex.h"

#include "zExceptions.h"
#include "zTableFixture.h"
#include "zXml.h"

#include <gtest/gtest.h>

using namespace TableFixture;

namespace {

// Converts the index's own list class to a plain QStringList, so that it can be compared with the
// expected lists.
QStringList IDs(const TKORIndex& index) { return index.AttributeIDs(); }

TEST(IndexTest, CheckRepairsWhatItReports) {
  struct Case {
    const char* name;
    QStringList orderCodes, typeCodes;
    QStringList columns;
    QString sortOption, indexType;
    QStringList messages;
    QStringList columnsAfter;
    QString sortAfter, typeAfter;
  };
  // The empty string is itself a listed code and the first one, so an index with no option set is
  // valid, and an unknown code falls back to empty.
  const QStringList defaultOrder = {QString(), "ASC", "DESC"};
  const QStringList defaultType = {QString(), "UNIQUE"};
  // Columns are checked before the index is tested for being empty: with {"9"} the unknown ID is
  // removed first, and the now empty list adds the second message. With {"2", "9"} one column is
  // left and only the removal is reported. An unknown code is replaced by the first listed one, so
  // "UP" becomes "ASC" for {"ASC", "DESC"}, and becomes empty when the target lists no codes.
  // Codes match regardless of case, and "desc" keeps its spelling.
  const Case cases[] = {
      {"valid", defaultOrder, defaultType, {"2"}, "desc", "UNIQUE", {}, {"2"}, "desc", "UNIQUE"},
      {"vanished column", defaultOrder, defaultType, {"2", "9"}, "", "", {
           "Error:Unknown attribute with id \"9\" used in index. Attribute removed from index."}, {"2"}, "", ""},
      {"only column vanished: reported empty in the same check", defaultOrder, defaultType, {"9"}, "", "",
       {"Error:Unknown attribute with id \"9\" used in index. Attribute removed from index.",
        "Error:Index has no columns defined."}, {}, "", ""},
      {"column ID that is no number", defaultOrder, defaultType, {"x", "2"}, "", "",
       {"Error:Unknown attribute with id \"x\" used in index. Attribute removed from index."}, {"2"}, "", ""},
      {"no columns", defaultOrder, defaultType, {}, "", "", {"Error:Index has no columns defined."}, {}, "", ""},
      {"bitmap on a target without it", defaultOrder, defaultType, {"2"}, "", "BITMAP",
       {"Error:Unknown index type in index."}, {"2"}, "", ""},
      {"unknown sort option takes the first code", {"ASC", "DESC"}, defaultType, {"2"}, "UP", "",
       {"Error:Unknown sort option in index."}, {"2"}, "ASC", ""},
      {"target without codes", {}, {}, {"2"}, "UP", "BITMAP",
       {"Error:Unknown sort option in index.", "Error:Unknown index type in index."}, {"2"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case starts the IDs afresh, so column A has ID 2 each time.
    TRoot root;
    root.settings.IdxOrderCodeList = c.orderCodes;
    root.settings.IdxTypeCodeList = c.typeCodes;
    TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
    AddColumn(*entity, QStringLiteral("A"));
    TKORIndex* index = entity->AddChild<TKORIndex>();
    // The IDs go in as text and not through AddAttribute, which lets a case list IDs that belong
    // to no column, such as "9" or "x".
    index->AttributeIDs().append(c.columns);
    index->SetSortOption(c.sortOption);
    index->SetIndexType(c.indexType);
    TMessages messages;
    // One call both reports through the event and changes the index, so the messages and the state
    // left behind are compared together.
    index->Check(false, messages.Event());
    EXPECT_EQ(messages.lines, c.messages);
    EXPECT_EQ(IDs(*index), c.columnsAfter);
    EXPECT_EQ(index->SortOption(), c.sortAfter);
    EXPECT_EQ(index->IndexType(), c.typeAfter);
  }
}

TEST(IndexTest, NameCheckAgainstTheTablesIndexes) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("A"));
  TKORIndex* first = entity->AddChild<TKORIndex>();
  TKORIndex* second = entity->AddChild<TKORIndex>();
  // With a column in place the check has no empty index to report, which leaves the name as the
  // only message.
  first->AttributeIDs() << QStringLiteral("2");
  TMessages messages;
  first->Check(false, messages.Event());
  // Neither index has been given a name, so both take IDX_T from the default template and collide.
  EXPECT_EQ(messages.lines, QStringList({"Error:Index name \"IDX_T\" is not unique."}));
  second->SetNameTemplate(QStringLiteral("IDX_T_2"));
  EXPECT_NO_THROW(first->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("IDX_OTHER")));
  try {
    // Both the property name and the index name are compared without regard to case: "idx_t_2"
    // collides with IDX_T_2. The message quotes the name as it was entered.
    first->CheckPropertyValue(QStringLiteral("objectname"), QStringLiteral("idx_t_2"));
    FAIL() << "a name taken by another index must be refused";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Index name \"idx_t_2\" is not unique."));
  }
  // A name of blanks only counts as no name and is refused.
  EXPECT_THROW(first->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral(" ")), EKORError);
  // CheckPropertyValue only judges a value. IDX_OTHER passed above, yet the index is still called
  // IDX_T.
  EXPECT_EQ(first->GetFullName(), QStringLiteral("T.IDX_T"));
}

TEST(IndexTest, ReadingNormalisesCodesToTheTarget) {
  struct Case {
    const char* name;
    QStringList orderCodes;
    QString stored;
    QString read;
  };
  // Reading replaces an unknown code with the first listed one, as the check does: "UP" becomes
  // empty for {"", "ASC", "DESC"}. The two differ when the target lists no codes: reading then
  // keeps "UP", while the check reports it and empties it.
  const Case cases[] = {
      {"known code kept", {"ASC", "DESC"}, "ASC", "ASC"},
      {"known ignoring case", {"ASC", "DESC"}, "desc", "desc"},
      {"empty code takes the first", {"ASC", "DESC"}, "", "ASC"},
      {"empty code is the first", {QString(), "ASC", "DESC"}, "", ""},
      {"unknown code takes the first", {QString(), "ASC", "DESC"}, "UP", ""},
      {"no codes: kept", {}, "UP", "UP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRoot root;
    root.settings.IdxOrderCodeList = c.orderCodes;
    TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
    TKORIndex* index = entity->AddChild<TKORIndex>();
    index->ReadContent(XmlElement("NAME", "I") + XmlElement("INDEXSORTOPTION", c.stored));
    EXPECT_EQ(index->SortOption(), c.read);
  }
}

TEST(IndexTest, ElementRoundTripAndOlderNames) {
  TRoot root;
  // CS and PAGE are second in their lists, so a reading that fell back to the first code would
  // show up as changed content.
  root.settings.IdxCaseCodeList = QStringList{"CI", "CS"};
  root.settings.IdxCompressionCodeList = QStringList{"NONE", "PAGE"};
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  // The IDs are deliberately out of numeric order. The order of columns is part of an index's
  // meaning and has to survive writing and reading.
  index->AttributeIDs() << QStringLiteral("3") << QStringLiteral("2");
  index->SetIndexType(QStringLiteral("UNIQUE"));
  index->SetSortOption(QStringLiteral("DESC"));
  index->SetCaseOption(QStringLiteral("CS"));
  index->SetCompression(QStringLiteral("PAGE"));
  index->SetIndexOptions(QStringLiteral("TABLESPACE <ix>"));
  index->SetRelationshipID(7);
  index->SetAutoIndexKind(KORAutoIndexKind::ParentKeys);
  const QString content = index->WriteContent();
  // The angle brackets need escaping in XML, so this also covers option text that looks like
  // markup.
  EXPECT_TRUE(content.contains(XmlElement("IDXOPT", "TABLESPACE <ix>")));
  EXPECT_TRUE(content.endsWith(XmlBlock("ATTRIBUTEIDS", XmlElement("ATTRIBUTEID", "3") + XmlElement("ATTRIBUTEID", "2"))));

  TKORIndex* copy = entity->AddChild<TKORIndex>();
  copy->ReadContent(content);
  EXPECT_EQ(copy->WriteContent(), content);
  // Equal content alone would not reveal a value that WriteContent left out on both sides, so
  // these two are also read from the copy directly.
  EXPECT_EQ(copy->RelationshipID(), 7);
  EXPECT_EQ(copy->AutoIndexKind(), KORAutoIndexKind::ParentKeys);

  // An index of an older file has a name and no template: the name becomes it.
  TKORIndex* old = entity->AddChild<TKORIndex>();
  // A new index already has a default template. Clearing it makes sure that the template found
  // after reading came from NAME.
  old->SetNameTemplate(QString());
  old->ReadContent(XmlElement("NAME", "IX_OLD") + XmlElement("ID", "9"));
  EXPECT_EQ(old->NameTemplate(), QStringLiteral("IX_OLD"));
  // Elements absent from the content read as their defaults: no relationship, no automatic kind
  // and no columns.
  EXPECT_EQ(old->RelationshipID(), 0);
  EXPECT_EQ(old->AutoIndexKind(), KORAutoIndexKind::None);
  EXPECT_TRUE(IDs(*old).isEmpty());

  // A RELID that is no number makes the reading throw, whereas damaged COLSORT and COLPREFIX
  // entries are dropped silently, as the next test shows.
  EXPECT_THROW(old->ReadContent(XmlElement("RELID", "seven")), EKORError);
}

// Each column keeps its own direction and prefix length by its ID; a file
// written without them, or with damaged ones, reads as before.
TEST(IndexTest, ColumnsKeepTheirOwnDirectionAndPrefix) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->AttributeIDs() << QStringLiteral("3") << QStringLiteral("2");
  index->SetSortOption(QStringLiteral("ASC"));
  // The settings per column are keyed by numeric ID, not by position in AttributeIDs, so they stay
  // with their column when the order changes.
  index->Columns().SetSortOption(2, QStringLiteral("DESC"));
  index->Columns().SetPrefixLength(3, 20);
  index->Columns().SetPrefixLength(9, 5);  // a column the index no longer lists
  EXPECT_EQ(index->ColumnSortOption(2), QStringLiteral("DESC"));
  // Column 3 has no direction of its own and takes the index's ASC.
  EXPECT_EQ(index->ColumnSortOption(3), QStringLiteral("ASC"));
  const QString content = index->WriteContent();
  EXPECT_TRUE(content.contains(XmlElement("COLSORT", "2=DESC"))) << content.toStdString();
  // The entry for column 9 is not written, since the index does not list that column. The copy
  // read from this content therefore reports 0 for it below.
  EXPECT_TRUE(content.contains(XmlElement("COLPREFIX", "3=20"))) << content.toStdString();

  TKORIndex* copy = entity->AddChild<TKORIndex>();
  copy->ReadContent(content);
  EXPECT_EQ(copy->WriteContent(), content);
  EXPECT_EQ(copy->Columns().PrefixLength(9), 0);
  // This index lives on the stack with the table as its parent, and is not added through AddChild
  // like the others.
  TKORIndex assigned(entity);
  assigned.AssignObject(*index, false);
  EXPECT_EQ(assigned.Columns().PrefixLength(3), 20);

  // Setting the defaults takes a column's entry away.
  copy->Columns().SetSortOption(2, QString());
  copy->Columns().SetPrefixLength(3, 0);
  EXPECT_TRUE(copy->Columns().IsEmpty());
  EXPECT_FALSE(copy->WriteContent().contains(QStringLiteral("COLSORT")));

  const QString older = XmlElement("NAME", "IX") + XmlBlock("ATTRIBUTEIDS", XmlElement("ATTRIBUTEID", "2"));
  // Each entry is damaged in its own way: "x" is no ID, "2" has no value, "abc" is no number, -5
  // is no valid length and "=4" has no ID. None of them leaves an entry, and none makes the
  // reading fail.
  copy->ReadContent(older + XmlElement("COLSORT", "x=DESC;2") + XmlElement("COLPREFIX", "2=abc;3=-5;=4"));
  EXPECT_TRUE(copy->Columns().IsEmpty());
  copy->ReadContent(older);
  EXPECT_TRUE(copy->Columns().IsEmpty());
}

// A target whose templates have no place for a column's prefix or own
// direction, for a key's prefix and index words or for ON UPDATE gets a
// Warning from the check; the model keeps them for a target that has.
TEST(IndexTest, CheckNamesThePartsTheTargetCannotWrite) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* column = AddColumn(*entity, QStringLiteral("A"));
  column->SetPrimaryKey(true);
  column->SetNotNull(true);
  column->SetOnUpdate(QStringLiteral("CURRENT_TIMESTAMP"));
  // The key has column settings of its own, apart from the index's, so a prefix on the same column
  // gives two separate warnings.
  entity->KeyColumns().SetPrefixLength(column->ID(), 10);
  entity->SetKeyType(QStringLiteral("CLUSTERED"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->AttributeIDs().AddAttribute(*column);
  index->Columns().SetPrefixLength(column->ID(), 10);
  index->Columns().SetSortOption(column->ID(), QStringLiteral("DESC"));
  // Each call collects into a new list, so the second run does not see the first run's lines.
  // Sorting makes the comparison independent of the order in which the table and its children are
  // checked.
  const auto warnings = [&] {
    TMessages messages;
    entity->Check(false, messages.Event());  // the table, then its columns and indexes
    QStringList lines = messages.lines.filter(QStringLiteral("Warning:"));
    lines.sort();
    return lines;
  };
  // Neither template has a placeholder for a prefix, a direction or a key type, so the parts set
  // above have nowhere to go.
  root.settings.SQLIndexColumn = QStringLiteral("%indexcolumnname%");
  root.settings.SQLCreatePKConstraint = QStringLiteral("PRIMARY KEY (%constraintcolumns%)");
  EXPECT_EQ(warnings(),
            QStringList({"Warning:Index columns by prefix are not supported by the target DBMS: the whole columns are "
                         "indexed.",
                         "Warning:Index columns in directions of their own are not supported by the target DBMS: the "
                         "index takes one direction.",
                         "Warning:ON UPDATE is not supported by the target DBMS: \"CURRENT_TIMESTAMP\" is not "
                         "written.",
                         "Warning:Primary key columns by prefix are not supported by the target DBMS: the whole "
                         "columns are keyed.",
                         "Warning:The primary key's index type \"CLUSTERED\" is not supported by the target DBMS."}));
  // Each template now names the placeholder it lacked, inside a braced part. The model is
  // unchanged, so the warnings depend on the templates alone.
  root.settings.SQLIndexColumn = QStringLiteral("%indexcolumnname%{(%indexcolumnprefix%)}{ %indexsortoption%}");
  root.settings.SQLKeyColumn = QStringLiteral("%keycolumnname%{(%keycolumnprefix%)}");
  root.settings.SQLCreatePKConstraint = QStringLiteral("PRIMARY KEY{ %keytype%} (%constraintcolumns%)");
  root.settings.SQLCreateColumn = QStringLiteral("%columnname%{ ON UPDATE %onupdate%}");
  EXPECT_EQ(warnings(), QStringList());
  // Unlike an unknown column or code, a part the target cannot write is reported but not removed.
  EXPECT_EQ(index->Columns().PrefixLength(column->ID()), 10);
}

TEST(IndexTest, PropertiesAndStates) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("A"));
  AddColumn(*entity, QStringLiteral("B"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->AttributeIDs() << QStringLiteral("3") << QStringLiteral("2");
  // Property names are matched without regard to case: the value set as "indextype" is read back
  // below as "IndexType".
  index->SetPropertyValue(QStringLiteral("indextype"), QStringLiteral("UNIQUE"));
  index->SetPropertyValue(QStringLiteral("IndexSortOption"), QStringLiteral("DESC"));
  index->SetPropertyValue(QStringLiteral("IndexOptions"), QStringLiteral("X"));
  // Writing the read-only name is ignored without an exception, and the name still comes from the
  // template.
  index->SetPropertyValue(QStringLiteral("IndexName"), QStringLiteral("ignored"));
  EXPECT_EQ(index->GetPropertyValue(QStringLiteral("IndexName")), QStringLiteral("IDX_T"));
  EXPECT_EQ(index->GetPropertyValue(QStringLiteral("IndexType")), QStringLiteral("UNIQUE"));
  EXPECT_EQ(index->GetPropertyValue(QStringLiteral("IndexSortOption")), QStringLiteral("DESC"));
  EXPECT_EQ(index->GetPropertyValue(QStringLiteral("IndexOptions")), QStringLiteral("X"));
  // The column names follow the index's order, not the table's: 3 is B and 2 is A.
  EXPECT_EQ(index->GetPropertyValue(QStringLiteral("IndexColumns")), QStringLiteral("B, A"));

  EXPECT_EQ(index->GetPropertyState(QStringLiteral("IndexName")), PropertyState::ReadOnly);
  EXPECT_EQ(index->GetPropertyState(QStringLiteral("CaseProp")), PropertyState::Hidden);
  EXPECT_EQ(index->GetPropertyState(QStringLiteral("Compression")), PropertyState::Hidden);
  EXPECT_EQ(index->GetPropertyState(QStringLiteral("IndexType")), PropertyState::Editable);
  // The state is worked out at each query, so listing a code is enough to turn the hidden property
  // editable.
  root.settings.IdxCaseCodeList = QStringList{"CI"};
  EXPECT_EQ(index->GetPropertyState(QStringLiteral("CaseProp")), PropertyState::Editable);
}

TEST(IndexTest, CopyIsAnOrdinaryIndex) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORIndex* automatic = entity->AddChild<TKORIndex>();
  automatic->AttributeIDs() << QStringLiteral("2");
  automatic->SetIndexType(QStringLiteral("UNIQUE"));
  automatic->SetAutoIndexKind(KORAutoIndexKind::ForeignKeys);
  automatic->SetRelationshipID(4);
  TKOREntity* other = root.NewEntity(QStringLiteral("OTHER"));
  TKORIndex copy(other);
  // AssignObject drops the tie to the relationship that the automatic index served, while reading
  // the index's own XML keeps it, as the round trip above shows. Columns and type are copied.
  copy.AssignObject(*automatic, false);
  EXPECT_EQ(copy.AutoIndexKind(), KORAutoIndexKind::None);
  EXPECT_EQ(copy.RelationshipID(), 0);
  EXPECT_EQ(IDs(copy), QStringList({"2"}));
  EXPECT_EQ(copy.IndexType(), QStringLiteral("UNIQUE"));
  // The copied ID list must belong to the copy's table. Taking over the source's owner would tie
  // it to T.
  EXPECT_EQ(copy.AttributeIDs().OwnerEntity(), other);
}

TEST(IndexTest, CreateScriptLeavesTheGenerationMark) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  // The mark is set to a value other than 0 first, so that a script call which reset it would be
  // noticed.
  index->SetGeneratedMark(1);
  EXPECT_EQ(index->GetCreateScript(), QStringLiteral("CREATE INDEX IDX_T"));
  EXPECT_EQ(index->GeneratedMark(), 1);
}

}  // namespace
