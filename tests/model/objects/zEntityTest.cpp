/*
 * Tests a table entity together with the children it owns: columns, indexes, triggers and table
 * constraints. The tests build small tables, change them through the entity or its child lists,
 * and look at the results in the child lists, the recorded events, the messages or the written
 * text. Column IDs start at 2 in every new table, so the literals "2", "3" and "4" mean the first,
 * second and third column added. Several operations, among them restoring a snapshot and reading
 * content, replace the child objects, so columns are fetched again afterwards and old pointers are
 * left alone.
 */
#include "zEntity.h"

#include "testsupport.h"
#include "zExceptions.h"
#include "zOptions.h"
#include "zTableFixture.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace TableFixture;

namespace {

// Gives the key's column IDs as text in their stored order. The result is a copy, so it can be
// kept and compared after the entity has changed.
QStringList KeyIDs(const TKOREntity& entity) { return entity.PKConstraint().GetAttributeIDs(); }

QStringList Names(const QList<TKORAttribute*>& attributes) {
  QStringList names;
  for (const TKORAttribute* attribute : attributes) names.append(attribute->GetName());
  return names;
}

// ---- Children and their events --------------------------------------------------------

TEST(EntityTest, NewChildrenTakeNamesIDsTemplatesAndCodes) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("CUSTOMER"));
  for (int i = 1; i <= 3; ++i) {
    TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
    EXPECT_EQ(attribute->GetName(), QStringLiteral("Attribute_%1").arg(i));
    // A list's last ID starts at 1 and goes up before it is given out, so the first column gets 2,
    // the second 3 and the third 4.
    EXPECT_EQ(attribute->ID(), i + 1);
  }
  TKORTrigger* trigger = entity->AddChild<TKORTrigger>();
  EXPECT_EQ(trigger->GetName(), QStringLiteral("Trg_CUSTOMER1"));
  // Each child list counts its own IDs: the trigger gets 2 although a column of this table already
  // has that number.
  EXPECT_EQ(trigger->ID(), 2);
  // The placeholder stays in the stored code and is not replaced by the trigger's name, so a later
  // rename does not leave the old name behind in it.
  EXPECT_EQ(trigger->Code(), QStringLiteral("CREATE TRIGGER %triggername%\r\n"));
  EXPECT_EQ(entity->AddChild<TKORTrigger>()->GetName(), QStringLiteral("Trg_CUSTOMER2"));

  TKORConstraint* check = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  // A constraint carries two names: the stored one, numbered over the list, and the template,
  // whose prefix depends on the type. The unique constraint below is the second in the list but
  // still gets TU_1, since TC_1 does not count against it.
  EXPECT_EQ(check->StoredName(), QStringLiteral("TabCon_1"));
  EXPECT_EQ(check->NameTemplate(), QStringLiteral("TC_1"));
  EXPECT_EQ(entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint)->NameTemplate(),
            QStringLiteral("TU_1"));
  // Constraints at column level start without a template, so an empty one is normal there and no
  // sign of a lost name.
  EXPECT_TRUE(entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::ColumnConstraint)
                  ->NameTemplate()
                  .isEmpty());

  // The default code texts ";ASC;DESC" and ";UNIQUE" begin with the empty code.
  TKORIndex* index = entity->AddChild<TKORIndex>();
  EXPECT_EQ(index->NameTemplate(), QStringLiteral("IDX_%tablename%"));
  // The name is worked out from the template, with the table's name in place of %tablename%.
  EXPECT_EQ(index->GetName(), QStringLiteral("IDX_CUSTOMER"));
  EXPECT_TRUE(index->SortOption().isEmpty());
  EXPECT_TRUE(index->IndexType().isEmpty());
  // The defaults are read when an index is made: after this change the next index starts with ASC,
  // the first code in the list.
  root.settings.IdxOrderCodeList = QStringList{QStringLiteral("ASC"), QStringLiteral("DESC")};
  EXPECT_EQ(entity->AddChild<TKORIndex>()->SortOption(), QStringLiteral("ASC"));

  // A view is a known object type but not one a table can own, so the request throws and returns
  // no null child.
  EXPECT_THROW(entity->AddChildOfType(KORObjectType::View), EKORError);
}

TEST(EntityTest, ChildrenReportThroughTheEntity) {
  // The recorded order is part of the contract. Adding reports the table's change first and then
  // the new child, while renaming and deleting report the child first and the table's change after
  // it.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  QStringList events;
  entity->SetOnChange([&](TKORNamedObject* object) { events.append(u"change " + object->GetName()); });
  entity->SetOnNameChange([&](TKORNamedObject* object) { events.append(u"rename " + object->GetName()); });
  entity->SetOnChildAdded([&](TKORNamedObject* object) { events.append(u"added " + object->GetName()); });
  entity->SetOnChildDeleted([&](TKORNamedObject* object) { events.append(u"deleted " + object->GetName()); });

  TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
  EXPECT_EQ(events, QStringList({"change T", "added Attribute_1"}));
  events.clear();
  attribute->SetName(QStringLiteral("ID"));
  // A renamed child sends its own rename event and then a change of the table, which is how a
  // listener on the entity learns of edits to its columns.
  EXPECT_EQ(events, QStringList({"rename ID", "change T"}));
  events.clear();
  entity->SetAbbreviation(QStringLiteral("TT"));
  entity->SetAbbreviation(QStringLiteral("TT"));
  // The abbreviation counts as part of the table's name and is reported as a rename. Setting the
  // same value a second time reports nothing, so a single entry is expected from two calls.
  EXPECT_EQ(events, QStringList({"rename T"}));
  events.clear();
  entity->Attributes().DeleteObject(attribute);
  // The handler reads the name of the deleted column, so the event has to be sent while the object
  // still exists.
  EXPECT_EQ(events, QStringList({"deleted ID", "change T"}));
}

// A column created with its name is the column AddChild and SetName make,
// without the detour over a default name: same ID, trimmed name, found by
// name, and reported once as added.
TEST(EntityTest, NamedColumnIsTheColumnAddChildMakes) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* first = entity->AddChild<TKORAttribute>();
  // Done before the handlers are set, so this rename is not recorded. It also frees the name
  // Attribute_1 for the default names further down.
  first->SetName(QStringLiteral("id"));
  QStringList events;
  entity->SetOnChange([&](TKORNamedObject* object) { events.append(u"change " + object->GetName()); });
  entity->SetOnNameChange([&](TKORNamedObject* object) { events.append(u"rename " + object->GetName()); });
  entity->SetOnChildAdded([&](TKORNamedObject* object) { events.append(u"added " + object->GetName()); });

  TKORAttribute* named = entity->AddNamedAttribute(QStringLiteral("  Attribute_2 "));
  // No rename event appears here, unlike adding a column and then naming it: the column already
  // has its final, trimmed name when it is reported.
  EXPECT_EQ(events, QStringList({"change T", "added Attribute_2"}));
  EXPECT_EQ(named->ID(), first->ID() + 1);
  EXPECT_EQ(entity->Attributes().FindByName(QStringLiteral("ATTRIBUTE_2")), named);
  // The name it took counts as taken for the default names that follow.
  EXPECT_EQ(entity->AddChild<TKORAttribute>()->GetName(), QStringLiteral("Attribute_1"));
  EXPECT_EQ(entity->AddChild<TKORAttribute>()->GetName(), QStringLiteral("Attribute_3"));
  // A repeated name stays as given, as SetName leaves it.
  EXPECT_EQ(entity->AddNamedAttribute(QStringLiteral("ID"))->GetName(), QStringLiteral("ID"));
  events.clear();
  named->SetName(QStringLiteral("code"));
  // The column made with its name is hooked to the entity like any other, so a later rename is
  // passed on.
  EXPECT_EQ(events, QStringList({"rename code", "change T"}));
}

// A table constraint given its name template is the one AddTableConstraint
// makes with that template set afterwards.
TEST(EntityTest, TableConstraintWithItsOwnTemplate) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORConstraint* usual = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  usual->SetNameTemplate(QStringLiteral("ck_a"));
  // The blanks around the given name are trimmed before it is used for both names.
  TKORConstraint* named =
      entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint, QStringLiteral(" ck_b "));
  for (const TKORConstraint* constraint : {usual, named}) {
    EXPECT_EQ(constraint->Type(), ConstraintType::Check);
    EXPECT_EQ(constraint->Level(), ConstraintLevel::TableConstraint);
  }
  // The given name is its stored name too, as in a saved and reopened model:
  // no default name is made for it.
  EXPECT_EQ(named->StoredName(), QStringLiteral("ck_b"));
  EXPECT_EQ(named->NameTemplate(), QStringLiteral("ck_b"));
  EXPECT_EQ(entity->TableConstraints().FindByName(QStringLiteral("CK_B")), named);
  // An empty name passed on purpose differs from leaving the argument out: no TU_1 is made and the
  // template stays empty.
  EXPECT_TRUE(entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint, QString())
                  ->NameTemplate()
                  .isEmpty());
}

TEST(EntityTest, ChildListsAndIndexedAccess) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* attribute = AddColumn(*entity, QStringLiteral("ID"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  // The list is chosen by the kind of the object passed in. The entity is none of its own
  // children, so asking for its list gives null.
  EXPECT_EQ(entity->GetChildList(attribute), &entity->Attributes());
  EXPECT_EQ(entity->GetChildList(index), &entity->Indexes());
  EXPECT_EQ(entity->GetChildList(entity), nullptr);
  EXPECT_EQ(entity->GetAttribute(0), attribute);
  // GetAttribute takes a position and FindAttribute an ID. The same column is position 0 and ID 2,
  // so the two numbers must not be swapped.
  EXPECT_EQ(entity->FindAttribute(attribute->ID()), attribute);
  // A position outside the list throws at both ends, one past the last and -1 alike, and does not
  // return null.
  EXPECT_THROW(entity->GetAttribute(1), EKORIndexError);
  EXPECT_THROW(entity->GetTrigger(0), EKORIndexError);
  EXPECT_THROW(entity->GetTableConstraint(-1), EKORIndexError);
}

// ---- Primary key and the changed key columns ------------------------------------------

TEST(EntityTest, KeyFollowsColumnOrder) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  TKORAttribute* b = AddColumn(*entity, QStringLiteral("B"));
  TKORAttribute* c = AddColumn(*entity, QStringLiteral("C"));
  // A table without a key counts as having it on top, so the check for that rule has nothing to
  // report here.
  EXPECT_TRUE(entity->IsPrimaryKeyOnTop());

  // The columns join the key in the order C, A, and A twice. The stored key is still 2, 4: setting
  // the flag sorts by column order and does not add a column again.
  c->SetPrimaryKey(true);
  a->SetPrimaryKey(true);
  a->SetPrimaryKey(true);
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2", "4"}));
  QList<TKORAttribute*> key;
  entity->GetPrimaryKeyAttributes(key);
  EXPECT_EQ(Names(key), QStringList({"A", "C"}));
  // B stands between A and C without being part of the key, so the key columns are not one
  // unbroken run from the first column on.
  EXPECT_FALSE(entity->IsPrimaryKeyOnTop());
  EXPECT_TRUE(c->IsPrimaryKey());
  EXPECT_FALSE(b->IsPrimaryKey());

  c->SetPrimaryKey(false);
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2"}));
  EXPECT_TRUE(entity->IsPrimaryKeyOnTop());

  // IDs that name no column, and repeated ones, leave at the next sort.
  entity->PKConstraint().GetAttributeIDs() << QStringLiteral("99") << QStringLiteral("x") << QStringLiteral("2");
  entity->SortPrimaryKey();
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2"}));
}

// An imported key follows its index, not the column order; written and read
// back it keeps that order. IDs that name no column, or one twice, leave.
TEST(EntityTest, KeyReadBackKeepsItsWrittenOrder) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("A"));
  AddColumn(*entity, QStringLiteral("B"));
  // Written straight into the list to get an order that SetPrimaryKey would sort away: column B
  // before column A.
  entity->PKConstraint().GetAttributeIDs() << QStringLiteral("3") << QStringLiteral("2");
  QString content = entity->WriteContent();
  TKOREntity* copy = root.NewEntity(QStringLiteral("X"));
  copy->ReadContent(content);
  EXPECT_EQ(KeyIDs(*copy), QStringList({"3", "2"}));

  // The key now reads 3, 2, 99, 3. Reading drops the unknown 99 and the second 3 but does not
  // sort, so 3, 2 remains. The copy is read into a second time, and the new key replaces the one
  // it had.
  entity->PKConstraint().GetAttributeIDs() << QStringLiteral("99") << QStringLiteral("3");
  copy->ReadContent(entity->WriteContent());
  EXPECT_EQ(KeyIDs(*copy), QStringList({"3", "2"}));
}

TEST(EntityTest, TrackingRecordsEachChangedKeyColumnOnce) {
  // The list of changed key columns is filled while tracking is on, survives switching it off so
  // that the changes can be passed to related tables, and is emptied when tracking is switched on
  // again.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  TKORAttribute* b = AddColumn(*entity, QStringLiteral("B"));

  a->SetPrimaryKey(true);
  EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty()) << "not tracking";

  entity->SetTrackPKChanges(true);
  b->SetPrimaryKey(true);
  b->SetPrimaryKey(false);
  a->SetPrimaryKey(false);
  b->SetPrimaryKey(false);
  // B comes first because it changed first, and it appears once although it entered the key, left
  // it, and was cleared again. B also stays listed even though it ended as it began: the list
  // records that a column was touched, not the net effect.
  EXPECT_EQ(entity->ChangedPKAttributes(), QList<TKORAttribute*>({b, a}));

  entity->SetTrackPKChanges(false);
  EXPECT_EQ(entity->ChangedPKAttributes().size(), 2) << "kept for the propagation";
  entity->SetTrackPKChanges(true);
  EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty());

  // The relationships record foreign key columns without a duplicate check,
  // but only columns of the table itself.
  entity->AppendChangedPKAttribute(*a);
  entity->AppendChangedPKAttribute(*a);
  EXPECT_EQ(entity->ChangedPKAttributes().size(), 2);
  TKOREntity* other = root.NewEntity(QStringLiteral("OTHER"));
  // The column belongs to T, so another table refuses it with an exception. Otherwise it could
  // hold a pointer to a column whose deletion it never hears of.
  EXPECT_THROW(other->AppendChangedPKAttribute(*a), EKORError);

  // The list holds plain pointers, so deleting the column has to remove both entries for it, or
  // they would point to a freed object.
  entity->Attributes().DeleteObject(a);
  EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty());
}

// ---- Deleting a column ----------------------------------------------------------------

TEST(EntityTest, DeletedColumnLeavesKeyIndexesAndConstraints) {
  // The columns A, B and C have the IDs 2, 3 and 4. Key, constraints and indexes refer to columns
  // by ID, so deleting one has to clear its ID from each of them.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  TKORAttribute* b = AddColumn(*entity, QStringLiteral("B"));
  TKORAttribute* c = AddColumn(*entity, QStringLiteral("C"));
  a->SetPrimaryKey(true);
  b->SetPrimaryKey(true);
  TKORConstraint* pair = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  pair->GetAttributeIDs() << QStringLiteral("3") << QStringLiteral("4");
  TKORConstraint* single = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  single->GetAttributeIDs() << QStringLiteral("3");
  // At column level and over A and C, so it outlasts the deletion of B and shows below that losing
  // one of its two columns is enough to remove it.
  TKORConstraint* column = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::ColumnConstraint);
  column->GetAttributeIDs() << QStringLiteral("2") << QStringLiteral("4");
  TKORIndex* both = entity->AddChild<TKORIndex>();
  both->AttributeIDs() << QStringLiteral("3") << QStringLiteral("4");
  TKORIndex* only = entity->AddChild<TKORIndex>();
  only->AttributeIDs() << QStringLiteral("3");

  entity->Attributes().DeleteObject(b);
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2"}));
  // Three constraints become two: the one over B alone goes with its column, while the pair
  // shrinks to 4. The pointer named single must not be used from here on.
  EXPECT_EQ(entity->TableConstraints().Count(), 2);
  EXPECT_EQ(static_cast<QStringList>(pair->GetAttributeIDs()), QStringList({"4"}));
  EXPECT_EQ(static_cast<QStringList>(both->AttributeIDs()), QStringList({"4"}));
  // An index that loses its last column stays in the table with an empty list, unlike a constraint
  // in the same position.
  EXPECT_TRUE(only->AttributeIDs().isEmpty());
  EXPECT_EQ(entity->Indexes().Count(), 2);

  // A column-level constraint goes with any of its columns.
  entity->Attributes().DeleteObject(c);
  // C was the last column left in the pair, so that constraint goes too, together with the one at
  // column level.
  EXPECT_EQ(entity->TableConstraints().Count(), 0);
}

// ---- Sorting --------------------------------------------------------------------------

TEST(EntityTest, SortAttributesByCode) {
  struct Column {
    // Describes a column by the traits the sort weighs: part of the key, not null, and alone in a
    // unique constraint.
    const char* name;
    bool key, required, unique;
  };
  struct Case {
    const char* name;
    QString code;
    QList<Column> columns;
    QStringList expected;
  };
  const QList<Column> mixed = {
      {"A", false, false, false}, {"B", true, true, false}, {"C", false, true, false}, {"D", true, false, false}};
  // The letters of the code rank the traits, the first weighing most. With PRU the mixed columns
  // come out as B (key and required), D (key), C (required), A (neither). With RPU a required
  // column outweighs a key one, so C moves ahead of D.
  const Case cases[] = {
      {"the option's default, PRU", TKOROptions().sortAttributes, mixed, {"B", "D", "C", "A"}},
      {"RPU", QStringLiteral("RPU"), mixed, {"B", "C", "D", "A"}},
      {"equal weights keep their order", QStringLiteral("PRU"),
       {{"A", false, false, false}, {"B", false, false, false}, {"C", false, false, false}}, {"A", "B", "C"}},
      {"unique: alone in a unique constraint", QStringLiteral("UPR"),
       {{"A", false, true, false}, {"B", true, false, false}, {"C", false, false, true}}, {"C", "B", "A"}},
      {"lower case code", QStringLiteral("rpu"), mixed, {"B", "C", "D", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRoot root;
    TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
    QStringList keyBefore;
    for (const Column& column : c.columns) {
      TKORAttribute* attribute = AddColumn(*entity, QLatin1String(column.name));
      attribute->SetPrimaryKey(column.key);
      attribute->SetNotNull(column.required);
      // A column has no unique flag of its own to set; a table constraint over just this column is
      // what the U in the code looks for.
      if (column.unique)
        entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint)->GetAttributeIDs()
            << QString::number(attribute->ID());
    }
    keyBefore = KeyIDs(*entity);
    int changes = 0;
    // Set after the table is built, so the count covers the sort alone. However many columns move,
    // the table reports one change.
    entity->SetOnChange([&](TKORNamedObject*) { ++changes; });
    entity->SortAttributes(c.code);
    EXPECT_EQ(ColumnNames(*entity), c.expected);
    EXPECT_EQ(KeyIDs(*entity), keyBefore) << "the key keeps its order";
    EXPECT_EQ(changes, 1);
  }
}

// ---- Undo snapshot --------------------------------------------------------------------

TEST(EntityTest, RestoreWithoutChangeOnlyEmptiesTheSnapshot) {
  // With nothing to take back, the restore leaves the objects in place. That keeps pointers held
  // elsewhere valid, which the comparison with the column made at the start shows.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  entity->AddChild<TKORIndex>();
  entity->SaveChildren();
  EXPECT_FALSE(entity->ChildrenSnapshot().isEmpty());
  int events = 0;
  entity->SetOnChildDeleted([&](TKORNamedObject*) { ++events; });
  entity->RestoreChildren();
  EXPECT_TRUE(entity->ChildrenSnapshot().isEmpty());
  EXPECT_EQ(entity->GetAttribute(0), a) << "the same objects stay";
  EXPECT_EQ(events, 0);
}

TEST(EntityTest, RestoreTakesBackAddedChildrenAndReissuesTheirIDs) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("ID"))->SetPrimaryKey(true);
  entity->SaveChildren();

  // The ID is kept as a number because the column object itself does not outlast the restore.
  const int addedID = AddColumn(*entity, QStringLiteral("NAME"))->ID();
  entity->AddChild<TKORIndex>();
  // Key membership is stored in the key constraint and not in the column, so this tests that the
  // snapshot covers the constraint too.
  entity->GetAttribute(0)->SetPrimaryKey(false);
  QStringList deleted;
  entity->SetOnChildDeleted([&](TKORNamedObject* child) { deleted.append(child->GetName()); });
  // The children differ from the snapshot, so they are thrown away and rebuilt from it. Even the
  // unchanged column ID is a new object afterwards, which is why it shows up among the deleted
  // ones.
  entity->RestoreChildren();

  EXPECT_EQ(ColumnNames(*entity), QStringList({"ID"}));
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2"}));
  EXPECT_EQ(entity->Indexes().Count(), 0);
  // The columns are freed without their cascade, but whoever shows one (a
  // tree node) hears of it before it goes, as of the index.
  EXPECT_EQ(deleted, QStringList({"NAME", "ID", "IDX_T"}));
  // The list's last ID went back as well, so the next column gets the number that the discarded
  // one had.
  EXPECT_EQ(AddColumn(*entity, QStringLiteral("NAME"))->ID(), addedID);
}

// A column added and deleted again leaves the children as they were, but not
// the last ID the entity writes: the restore gives that back too, so the
// entity's text is what it was.
TEST(EntityTest, RestoreAfterAnAddedAndDeletedColumnGivesTheTextBack) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("ID"));
  // The written element includes the last ID of each list, so comparing it later notices a counter
  // that did not go back even when the children look the same.
  const QString before = entity->WriteElement(QString());
  entity->SaveChildren();
  TKORAttribute* added = AddColumn(*entity, QStringLiteral("NAME"));
  // Has to be read before the deletion in the next step, which ends the column's life.
  const int addedID = added->ID();
  entity->Attributes().DeleteObject(added);
  entity->RestoreChildren();
  EXPECT_EQ(entity->WriteElement(QString()), before);
  EXPECT_EQ(AddColumn(*entity, QStringLiteral("NAME"))->ID(), addedID);
}

TEST(EntityTest, RestoreWithoutASnapshotKeepsTheChildren) {
  // An empty snapshot means that nothing was saved, not that the table had no children. Reading it
  // as the latter would wipe the columns here.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  entity->RestoreChildren();
  ASSERT_EQ(entity->Attributes().Count(), 1);
  EXPECT_EQ(entity->GetAttribute(0), a);
}

// Cancelling an edit frees the columns the changed key columns name: the list
// must go with them, or the propagation that follows reads freed columns (the
// sanitizer build reports it).
TEST(EntityTest, CancelledKeyEditLeavesNothingToPropagate) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("PARENT"));
  AddColumn(*entity, QStringLiteral("ID"))->SetPrimaryKey(true);
  AddColumn(*entity, QStringLiteral("CODE"));

  // Tracking starts before the edits and the snapshot is taken before them too, as an editing
  // session would do it: the one records what changes, the other allows taking it back.
  entity->SetTrackPKChanges(true);
  entity->SaveChildren();
  entity->GetAttribute(1)->SetPrimaryKey(true);
  entity->GetAttribute(0)->SetPrimaryKey(false);
  AddColumn(*entity, QStringLiteral("EXTRA"))->SetPrimaryKey(true);
  // CODE, ID and the new column EXTRA have each been touched, so the list holds three pointers to
  // columns that the restore is about to free.
  ASSERT_EQ(entity->ChangedPKAttributes().size(), 3);

  entity->RestoreChildren();
  entity->SetTrackPKChanges(false);
  EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty());
  EXPECT_EQ(root.PropagateKeys(), 0);
  EXPECT_EQ(KeyIDs(*entity), QStringList({"2"}));
  EXPECT_EQ(ColumnNames(*entity), QStringList({"ID", "CODE"}));

  // A committed edit keeps its changes for the propagation.
  entity->SetTrackPKChanges(true);
  entity->SaveChildren();
  // ID is back in the key after the restore, and adding CODE is the one tracked change of this
  // second edit. The column is fetched by position because the earlier objects are gone.
  entity->GetAttribute(1)->SetPrimaryKey(true);
  entity->SortPrimaryKey();
  entity->SetTrackPKChanges(false);
  // Committing drops the snapshot without reading it back; RestoreChildren would undo the edit at
  // this point.
  entity->ClearChildrenSnapshot();
  EXPECT_EQ(root.PropagateKeys(), 1);
}

TEST(EntityTest, ReadingFreesTheChangedKeyColumnsWithTheColumns) {
  // The same danger as with a restore: reading content replaces the columns while the list of
  // changed ones points to them, so the list has to be emptied. The pointer a is dead after
  // ReadContent.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  const QString text = entity->WriteContent();
  entity->SetTrackPKChanges(true);
  a->SetPrimaryKey(true);
  entity->ReadContent(text);
  EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty());
  EXPECT_EQ(root.PropagateKeys(), 0);
}

// ---- Element text ---------------------------------------------------------------------

TKOREntity* BuildOrders(TRoot& root) {
  // Builds one table that uses nearly every part of the element text, for the tests of reading and
  // copying below. ID gets number 2 and CODE number 3. The root creates the entity, and the
  // returned pointer is for use and not for deleting.
  TKOREntity* entity = root.NewEntity(QStringLiteral("ORDERS"));
  entity->SetAbbreviation(QStringLiteral("ORD"));
  // The angle brackets force the writer to escape the script and the reader to turn it back.
  entity->SetBeginTableScript(QStringLiteral("-- before <orders>"));
  entity->SetEndTableScript(QStringLiteral("-- after"));
  entity->SetTableOptions(QStringLiteral("ENGINE=InnoDB"));
  TKORAttribute* id = AddColumn(*entity, QStringLiteral("ID"));
  id->SetPrimaryKey(true);
  id->SetNotNull(true);
  TKORAttribute* code = AddColumn(*entity, QStringLiteral("CODE"));
  code->SetToDo(QStringLiteral("check the code"));
  code->SetDefaultValue(QStringLiteral("X"));
  code->SetOnUpdate(QStringLiteral("CURRENT_TIMESTAMP"));
  // The key's and the index's own index words and column parts.
  entity->KeyColumns().SetPrefixLength(id->ID(), 8);
  entity->SetKeyType(QStringLiteral("NONCLUSTERED"));
  entity->SetKeyOptions(QStringLiteral("WITH (FILLFACTOR = 80)"));
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->AttributeIDs() << QString::number(code->ID());
  index->SetIndexType(QStringLiteral("UNIQUE"));
  index->Columns().SetSortOption(code->ID(), QStringLiteral("DESC"));
  index->Columns().SetPrefixLength(code->ID(), 10);
  TKORTrigger* trigger = entity->AddChild<TKORTrigger>();
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername%\r\nBEGIN END"));
  TKORConstraint* check = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetValue(QStringLiteral("CODE <> 'Y'"));
  // Adding a third column and deleting it at once raises the last ID to 4 while two columns
  // remain. A reader that takes the counter from the highest ID it finds would get 3 and hand out
  // 4 again.
  entity->AddChild<TKORAttribute>();
  entity->Attributes().DeleteObject(entity->GetAttribute(2));
  return entity;
}

TEST(EntityTest, ElementRoundTripThroughAFile) {
  TRoot root;
  TKOREntity* source = BuildOrders(root);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("orders.xml"));
  TestSupport::WriteBytes(path, source->WriteElement(QString()).toLatin1());

  const QString element = QString::fromLatin1(TestSupport::ReadBytes(path));
  // XmlReadElement takes the place to start reading from here and returns what stands inside the
  // ENT element. ReadContent expects that inner text, without the surrounding tag.
  qsizetype position = 0;
  const QString content = XmlReadElement(QStringLiteral("ENT"), position, element);
  TKOREntity* copy = root.NewEntity(QStringLiteral("X"));
  copy->ReadContent(content);

  // Equal text covers everything that is written; the single comparisons below catch a field that
  // writer and reader both leave out or misplace.
  EXPECT_EQ(copy->WriteContent(), source->WriteContent());
  EXPECT_EQ(copy->GetName(), QStringLiteral("ORDERS"));
  // A nested column has a to-do and the table has none, so reading the table's own fields must not
  // pick up a tag from inside a child.
  EXPECT_TRUE(copy->ToDo().isEmpty()) << "a column's to-do is not the table's";
  EXPECT_EQ(copy->Abbreviation(), QStringLiteral("ORD"));
  EXPECT_EQ(copy->BeginTableScript(), QStringLiteral("-- before <orders>"));
  EXPECT_EQ(ColumnNames(*copy), QStringList({"ID", "CODE"}));
  EXPECT_EQ(copy->GetAttribute(1)->ToDo(), QStringLiteral("check the code"));
  EXPECT_EQ(KeyIDs(*copy), QStringList({"2"}));
  EXPECT_EQ(copy->PKConstraint().Type(), ConstraintType::PrimaryKey);
  EXPECT_EQ(copy->Attributes().LastID(), 4) << "the deleted column's ID is not issued again";
  EXPECT_EQ(copy->GetIndex(0)->IndexType(), QStringLiteral("UNIQUE"));
  // The argument is the column ID 2, not a position; the same holds for the 3 used with the index
  // below.
  EXPECT_EQ(copy->KeyColumns().PrefixLength(2), 8);
  EXPECT_EQ(copy->KeyType(), QStringLiteral("NONCLUSTERED"));
  EXPECT_EQ(copy->KeyOptions(), QStringLiteral("WITH (FILLFACTOR = 80)"));
  EXPECT_EQ(copy->GetAttribute(1)->OnUpdate(), QStringLiteral("CURRENT_TIMESTAMP"));
  EXPECT_EQ(copy->GetIndex(0)->ColumnSortOption(3), QStringLiteral("DESC"));
  EXPECT_EQ(copy->GetIndex(0)->Columns().PrefixLength(3), 10);
  EXPECT_EQ(copy->GetTrigger(0)->Code(), QStringLiteral("CREATE TRIGGER %triggername%\r\nBEGIN END"));
  EXPECT_EQ(copy->GetTableConstraint(0)->Value(), QStringLiteral("CODE <> 'Y'"));
  EXPECT_EQ(copy->GetTableConstraint(0)->Level(), ConstraintLevel::TableConstraint);

  // Children read in are hooked like new ones.
  int changes = 0;
  copy->SetOnChange([&](TKORNamedObject*) { ++changes; });
  copy->GetAttribute(0)->SetName(QStringLiteral("ORDER_ID"));
  // Counts one change for the rename, so a column made by reading passes its events on just like
  // one added by hand.
  EXPECT_EQ(changes, 1);
}

TEST(EntityTest, ReadsOnTargetsWithShortNameLimits) {
  // Names read from the text are taken as they stand: no default name that
  // the target's limits could refuse is made first.
  TRoot root;
  const QString content = BuildOrders(root)->WriteContent();
  TRoot shortNames;
  // A limit of 1 is shorter than any default name such as Attribute_1, and also shorter than the
  // names in the text. Making a default name first, or checking names while reading, would throw
  // here.
  shortNames.settings.maxcolumnnamelength = 1;
  shortNames.settings.maxtriggernamelength = 1;
  shortNames.settings.maxconstraintnamelength = 1;
  TKOREntity* copy = shortNames.NewEntity(QStringLiteral("X"));
  ASSERT_NO_THROW(copy->ReadContent(content));
  EXPECT_EQ(ColumnNames(*copy), QStringList({"ID", "CODE"}));
  // The names come through unshortened although they exceed the limits.
  EXPECT_EQ(copy->WriteContent(), content);
}

TEST(EntityTest, NewEntityElementAndWarnings) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("EMPTY"));
  const QString content = entity->WriteContent();
  // A key without columns is left out of the text and so is an empty index list, while the
  // ATTRIBUTES block is written even when it is empty.
  EXPECT_FALSE(content.contains(QStringLiteral("<PKCON>")));
  EXPECT_TRUE(content.endsWith(QStringLiteral("\r\n<ATTRIBUTES>\r\n</ATTRIBUTES>")));
  EXPECT_FALSE(content.contains(QStringLiteral("<INDEXES>")));
  TMessages messages;
  entity->Check(false, messages.Event());
  EXPECT_EQ(messages.lines, QStringList({"Warning:Entity has no primary key.", "Warning:Entity has no attributes."}));

  // Read back, the key keeps its template for the first key column.
  TKOREntity* copy = root.NewEntity(QStringLiteral("COPY"));
  copy->ReadContent(content);
  // Since the text holds no key element, reading must leave the constraint's default template
  // alone; clearing it would leave the first key column with a nameless key.
  EXPECT_EQ(copy->PKConstraint().NameTemplate(), QStringLiteral("PK_%tablename%"));
}

TEST(EntityTest, DamagedElementTextIsReadWithoutCrash) {
  struct Case {
    const char* name;
    QString content;
    QStringList columns;
    // The counter expected after reading. It is 1 for a list without children, and otherwise at
    // least the highest ID read.
    int attributeLastID;
  };
  // Damage is met by skipping, not by refusing. An unknown GADGET and an empty ATTR give no
  // column. A stated last ID of 3 yields to a column with ID 9, or the next columns could run into
  // it. An unclosed child costs the whole block, so the intact column A before it is lost too.
  const Case cases[] = {
      {"no blocks, no last IDs", XmlElement("NAME", "T"), {}, 1},
      {"unknown children and an empty one",
       XmlElement("NAME", "T") + XmlBlock("ATTRIBUTES", XmlBlock("ATTR", XmlElement("NAME", "A") + XmlElement("ID", "7")) +
                                                            XmlBlock("GADGET", XmlElement("NAME", "G")) +
                                                            XmlBlock("ATTR", "")),
       {"A"}, 7},
      {"last ID below an ID read", XmlElement("ATTRLASTID", "3") +
                                       XmlBlock("ATTRIBUTES", XmlBlock("ATTR", XmlElement("NAME", "B") + XmlElement("ID", "9"))),
       {"B"}, 9},
      {"unclosed child", XmlBlock("ATTRIBUTES", XmlBlock("ATTR", XmlElement("NAME", "A")) + "\r\n<ATTR><NAME>B</NAME>"),
       {}, 1},
      {"key over a missing column", XmlBlock("PKCON", XmlBlock("ATTRIBUTEIDS", XmlElement("ATTRIBUTEID", "5"))), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRoot root;
    TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
    entity->ReadContent(c.content);
    EXPECT_EQ(ColumnNames(*entity), c.columns);
    EXPECT_EQ(entity->Attributes().LastID(), c.attributeLastID);
    // Holds for each row, also for the one whose key names column 5: no such column exists, so the
    // ID is dropped.
    EXPECT_TRUE(entity->PKConstraint().GetAttributeIDs().isEmpty());
  }

  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  try {
    // A last ID that is not a number is the exception to the lenient reading: it throws, and the
    // message quotes the offending text so that it can be found.
    entity->ReadContent(XmlElement("IDXLASTID", "many"));
    FAIL() << "a last ID that is no number must be refused";
  } catch (const EKORError& error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("many"))) << error.Message().toStdString();
  }
}

// Columns are named by ID in keys, indexes and relationships: two that share
// one are refused, naming both, as top-level objects are.
TEST(EntityTest, ChildrenSharingAnIDAreRefused) {
  // Unlike the damage above, a shared ID cannot be skipped without guessing, since a key or index
  // that names 7 could mean either column.
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  const QString content =
      XmlElement("NAME", "T") + XmlBlock("ATTRIBUTES", XmlBlock("ATTR", XmlElement("NAME", "A") + XmlElement("ID", "7")) +
                                                           XmlBlock("ATTR", XmlElement("NAME", "B") + XmlElement("ID", "7")));
  try {
    entity->ReadContent(content);
    ADD_FAILURE() << "read";
  } catch (const EKORFormatError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The object ID 7 is given to both Attribute \"A\" and Attribute \"B\"; each "
                                          "object needs an ID of its own."));
  }
}

// Columns A and C are well formed, while B between them is closed by a trigger's tag. Reading
// columns stops at B, so C is lost as well, but both triggers arrive because that stop does not
// carry over to them.
TEST(EntityTest, ChildrenWithoutTheirBlocksAreReadFromTheText) {
  // A column closed by another tag ends the columns only; the triggers around
  // it are still read.
  const QString content = XmlElement("NAME", "T") + XmlBlock("TRIGGER", XmlElement("NAME", "TR1")) +
                          XmlBlock("ATTR", XmlElement("NAME", "A") + XmlElement("ID", "2")) +
                          "\r\n<ATTR><NAME>B</NAME></TRIGGER>" +
                          XmlBlock("ATTR", XmlElement("NAME", "C") + XmlElement("ID", "4")) +
                          XmlBlock("TRIGGER", XmlElement("NAME", "TR2"));
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  entity->ReadContent(content);
  EXPECT_EQ(ColumnNames(*entity), QStringList({"A"}));
  ASSERT_EQ(entity->Triggers().Count(), 2);
  EXPECT_EQ(entity->GetTrigger(0)->GetName(), QStringLiteral("TR1"));
  EXPECT_EQ(entity->GetTrigger(1)->GetName(), QStringLiteral("TR2"));
}

TEST(EntityTest, OlderLayoutKeysAndUniqueColumns) {
  TRoot root;
  // Set before reading, because it decides that names and unique marks are taken from the older
  // tags of the table and its columns.
  root.oldFileFormat = true;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  const QString content =
      XmlElement("NAME", "T") + XmlElement("USRDEFPKCONNAME", "1") + XmlElement("PKCONNAME", "PK_OLD") +
      XmlBlock("ATTRIBUTES",
               XmlBlock("ATTR", XmlElement("NAME", "A") + XmlElement("ID", "2") + XmlElement("UN", "1") +
                                    XmlElement("USRDEFUCON", "1") + XmlElement("UCONNAME", "UQ_A")) +
                   XmlBlock("ATTR", XmlElement("NAME", "B") + XmlElement("ID", "3") + XmlElement("UN", "1"))) +
      XmlBlock("TABLECHECKCONSTRAINT", XmlElement("NAME", "CK_T") + XmlElement("CHECKCONSTRAINT", "A > 0"));
  entity->ReadContent(content);
  EXPECT_EQ(entity->PKConstraint().NameTemplate(), QStringLiteral("PK_OLD"));
  // One check from the table and one unique constraint for each of the two columns marked UN. The
  // check comes first, so the positions used below depend on that order.
  ASSERT_EQ(entity->TableConstraints().Count(), 3);
  const TKORConstraint* check = entity->GetTableConstraint(0);
  EXPECT_EQ(check->Type(), ConstraintType::Check);
  EXPECT_EQ(check->NameTemplate(), QStringLiteral("CK_T"));
  EXPECT_EQ(check->Value(), QStringLiteral("A > 0"));
  const TKORConstraint* uniqueA = entity->GetTableConstraint(1);
  EXPECT_EQ(uniqueA->Type(), ConstraintType::Unique);
  EXPECT_EQ(uniqueA->NameTemplate(), QStringLiteral("UQ_A"));
  EXPECT_EQ(static_cast<QStringList>(uniqueA->GetAttributeIDs()), QStringList({"2"}));
  // Column B is marked unique without a name of its own, so a default one is made; A keeps UQ_A
  // because its text says that the name was given by the user.
  EXPECT_EQ(entity->GetTableConstraint(2)->NameTemplate(), QStringLiteral("U_1"));
  EXPECT_EQ(entity->TableConstraints().LastID(), 3);
}

// ---- Copying --------------------------------------------------------------------------

TEST(EntityTest, AssignObjectCopiesTheWholeTable) {
  TRoot root;
  TKOREntity* source = BuildOrders(root);
  // Built directly and not through the fixture's NewEntity, with the root given as its owner.
  TKOREntity copy(&root);
  copy.AssignObject(*source, false);
  EXPECT_EQ(copy.WriteContent(), source->WriteContent());
  EXPECT_NE(copy.GetAttribute(0), source->GetAttribute(0));
  EXPECT_EQ(copy.GetAttribute(0)->Owner(), &copy);
  // The index finds its columns through the entity its ID list belongs to. If that still pointed
  // to the source, the copied index would look up columns in the wrong table.
  EXPECT_EQ(copy.GetIndex(0)->AttributeIDs().OwnerEntity(), &copy);

  int changes = 0;
  copy.SetOnChange([&](TKORNamedObject*) { ++changes; });
  copy.GetAttribute(0)->SetName(QStringLiteral("OTHER"));
  EXPECT_EQ(changes, 0) << "copies are not hooked";
  // Renaming the copied column leaves the source alone, so the two tables share no column objects.
  EXPECT_EQ(source->GetAttribute(0)->GetName(), QStringLiteral("ID"));
}

TEST(EntityTest, CopyAttributeTakesTheNextNameAndID) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* price = AddColumn(*entity, QStringLiteral("Price"));
  price->SetDefaultValue(QStringLiteral("0"));
  price->SetPackageName(QStringLiteral("Money"));
  price->SetPackageItem(1);
  TKORAttribute* first = entity->CopyAttribute(*price);
  // Numbers are added to the original's name until one is free: Price1 is taken by the first copy,
  // so the second becomes Price2. The IDs go on from the list's counter, 3 and then 4.
  TKORAttribute* second = entity->CopyAttribute(*price);
  EXPECT_EQ(first->GetName(), QStringLiteral("Price1"));
  EXPECT_EQ(second->GetName(), QStringLiteral("Price2"));
  EXPECT_EQ(first->ID(), 3);
  EXPECT_EQ(second->ID(), 4);
  EXPECT_EQ(first->GetDefaultValue(), QStringLiteral("0"));
  // The default constraint names its column by ID, so a copy has to point to 3, its own number,
  // and not to the 2 it was copied from.
  EXPECT_EQ(first->DefaultConstraint().GetAttributeIDs().first(), QStringLiteral("3"));
  // The link to the package is dropped on purpose: the copy is a separate column, so looking up
  // the package Money finds the original alone.
  EXPECT_TRUE(first->PackageName().isEmpty());
  EXPECT_EQ(first->PackageItem(), -1);
  EXPECT_EQ(entity->FindAttribute(2), price);
  QList<TKORAttribute*> packaged;
  entity->GetAttributesOfPackage(QStringLiteral("Money"), packaged);
  EXPECT_EQ(packaged, QList<TKORAttribute*>({price}));
  EXPECT_EQ(entity->GetPackageAttributeNames(QStringLiteral("Money")), QStringLiteral("Price"));
  // Package names are compared with regard to case, in contrast to the names of columns and
  // constraints.
  EXPECT_TRUE(entity->GetPackageAttributeNames(QStringLiteral("money")).isEmpty());
}

// ---- Checks ---------------------------------------------------------------------------

TEST(EntityTest, CheckReportsAndRepairs) {
  TRoot root;
  // The settings are chosen so that one table breaks many rules at once: the key has to stand on
  // top, a key counts as unique already, and scripts, table options and triggers are not
  // supported.
  root.settings.pkontop = true;
  root.settings.pkimplicitunique = true;
  root.settings.enabletableoptions = false;
  root.settings.enablebeginendtablescripts = false;
  root.settings.enabletriggers = false;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  entity->SetTableOptions(QStringLiteral("X"));
  entity->SetBeginTableScript(QStringLiteral("B"));
  entity->SetEndTableScript(QStringLiteral("E"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  // B is the key but stands second, which breaks the rule about the key on top. It is also the
  // sole key column, which makes the unique constraint below redundant.
  TKORAttribute* b = AddColumn(*entity, QStringLiteral("B"));
  b->SetPrimaryKey(true);
  b->SetNotNull(true);
  a->GetDataType().SetAutoNumber(true);
  b->GetDataType().SetAutoNumber(true);
  entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint)->GetAttributeIDs()
      << QString::number(b->ID());
  // Adding a trigger works even though the target has none. It is the check that removes it later.
  entity->AddChild<TKORTrigger>();

  TMessages messages;
  entity->Check(false, messages.Event());
  const QStringList expected = {
      "Error:Entity's primary key attributes not on top.",
      "Warning:Table options are not supported by the target DBMS. Table options made empty.",
      "Warning:Pre table scripts are not supported by the target DBMS. Pre table scripts made empty.",
      "Warning:Post table scripts are not supported by the target DBMS. Post table scripts made empty.",
      "Error:Unique constraint \"TU_1\" not allowed because the constraint's attribute is the only attribute in the "
      "primary key. Primary key is already unique.",
      "Error:Entity has more than one identity attribute.",
      "Error:Target DBMS does not support triggers. Trigger will be removed.",
  };
  // Looks for each line on its own, so neither the order nor further messages matter here.
  for (const QString& line : expected) EXPECT_TRUE(messages.lines.contains(line)) << line.toStdString();
  // Check changes the model and does not just report: unsupported texts are emptied and triggers
  // are removed. Callers need to expect a table that differs after the call.
  EXPECT_TRUE(entity->TableOptions().isEmpty());
  EXPECT_TRUE(entity->BeginTableScript().isEmpty());
  EXPECT_TRUE(entity->EndTableScript().isEmpty());
  EXPECT_EQ(entity->Triggers().Count(), 0);

  // Without a callback the first Error ends the check.
  EXPECT_THROW(entity->Check(false, TKORMessageEvent()), EKORError);
}

TEST(EntityTest, CheckNamesAgainstTheDictionaryAndTheConstraintsInForce) {
  TRoot root;
  // Differs from the table under test in case alone, which is enough to make the name count as
  // taken.
  root.NewEntity(QStringLiteral("SAME"));
  TKOREntity* entity = root.NewEntity(QStringLiteral("same"));
  AddColumn(*entity, QStringLiteral("ID"))->SetPrimaryKey(true);
  entity->PKConstraint().SetNameTemplate(QStringLiteral("DUP"));
  entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint)->SetNameTemplate(QStringLiteral("dup"));
  // Names that only their own constraint carries, at column and table level.
  TKORAttribute* qty = AddColumn(*entity, QStringLiteral("QTY"));
  qty->SetNotNull(true);
  // This name and ONLY below each occur once. They must not appear among the messages, which
  // guards against a constraint being compared with itself.
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  TKORConstraint* only = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  only->SetNameTemplate(QStringLiteral("ONLY"));
  only->GetAttributeIDs().AddAttribute(*qty);
  TMessages messages;
  entity->Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.contains("Error:Entity name \"same\" is not unique.")) << messages.lines.join('\n').toStdString();
  const QStringList constraintLines = messages.lines.filter(QStringLiteral("constraint name"), Qt::CaseInsensitive);
  // The key's name is reported twice, once by the check of the primary key and once by the pass
  // over the constraints, and the unique constraint's name once. The messages keep the spelling of
  // each name.
  EXPECT_EQ(constraintLines, QStringList({"Error:Primary Key constraint name \"DUP\" is not unique.",
                                          "Error:Constraint name \"DUP\" is not unique.",
                                          "Error:Constraint name \"dup\" is not unique."}));

  // The same answer one constraint at a time, outside a check of the table.
  EXPECT_THROW(entity->PKConstraint().CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("Dup")), EKORError);
  // The constraint asks about the name it already has and gets no objection, while the same name
  // offered to the key in the next line is refused.
  EXPECT_NO_THROW(only->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("ONLY")));
  EXPECT_THROW(entity->PKConstraint().CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("only")), EKORError);
}

// ---- Constraints in force, indexes, search, statements ------------------------------

TEST(EntityTest, ConstraintsInForceInTheirOrder) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* qty = AddColumn(*entity, QStringLiteral("QTY"));
  TKORAttribute* price = AddColumn(*entity, QStringLiteral("PRICE"));
  qty->SetNotNull(true);
  // Sets a default on a column that is also not null, so one column brings two constraints and the
  // order between them can be seen.
  qty->SetDefaultValue(QStringLiteral("1"));
  price->SetCheckConstraint(QStringLiteral("VALUE > 0"));
  price->SetPrimaryKey(true);
  TKORConstraint* check = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetValue(QStringLiteral("QTY * PRICE < 1000"));
  TKORConstraint foreignKey(entity);
  foreignKey.SetType(ConstraintType::ForeignKey);
  // Puts a foreign key into the fixture's map for this table, so no second table or relationship
  // has to be built.
  root.foreignKeys.insert(entity, {&foreignKey});

  // Visited one by one, the same constraints come in the same order, bound
  // the same way: unbound here, the visit binds them as the list does.
  qty->DefaultConstraint().GetAttributeIDs().clear();
  check->GetAttributeIDs().clear();
  QList<TKORConstraint*> visited;
  entity->ForEachConstraint([&visited](TKORConstraint* constraint) { visited.append(constraint); });
  // Column constraints come first, column by column, then foreign keys, then the primary key, and
  // the table's own constraints last.
  const QList<TKORConstraint*> expected = {&qty->NotNullConstraint(), &qty->DefaultConstraint(),
                                           &price->CheckConstraint(), &foreignKey, &entity->PKConstraint(), check};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(static_cast<QStringList>(check->GetAttributeIDs()), QStringList({"2", "3"}));
  EXPECT_EQ(static_cast<QStringList>(qty->DefaultConstraint().GetAttributeIDs()), QStringList({"2"}));

  // The visit has bound both constraints, so they are cleared once more. Otherwise GetConstraints
  // would pass without binding anything.
  qty->DefaultConstraint().GetAttributeIDs().clear();
  check->GetAttributeIDs().clear();
  EXPECT_EQ(entity->GetConstraints(), expected);
  EXPECT_EQ(static_cast<QStringList>(check->GetAttributeIDs()), QStringList({"2", "3"}));
  EXPECT_EQ(static_cast<QStringList>(qty->DefaultConstraint().GetAttributeIDs()), QStringList({"2"}));
}

TEST(EntityTest, IndexLookupsByColumnsAndRelationship) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* a = AddColumn(*entity, QStringLiteral("A"));
  TKORAttribute* b = AddColumn(*entity, QStringLiteral("B"));
  TKORIndex* ab = entity->AddChild<TKORIndex>();
  ab->AttributeIDs() << QStringLiteral("2") << QStringLiteral("3");
  TKORIndex* empty = entity->AddChild<TKORIndex>();
  TKORIndex* key = entity->AddChild<TKORIndex>();
  key->AttributeIDs() << QStringLiteral("2");
  key->SetAutoIndexKind(KORAutoIndexKind::ForeignKeys);
  key->SetRelationshipID(12);

  EXPECT_TRUE(entity->HasIndexOnColumns({a, b}));
  // Column order counts: the index over A and B does not serve a request for B and A.
  EXPECT_FALSE(entity->HasIndexOnColumns({b, a}));
  QList<TKORIndex*> found;
  // An empty request matches indexes without columns and not every index, so just the one left
  // empty is found.
  entity->FindIndexesByColumns({}, found);
  EXPECT_EQ(found, QList<TKORIndex*>({empty}));
  EXPECT_EQ(entity->FindKeyIndex(KORAutoIndexKind::ForeignKeys, 12), key);
  // Kind and relationship both have to match: the index belongs to relationship 12, but it is of
  // the other kind.
  EXPECT_EQ(entity->FindKeyIndex(KORAutoIndexKind::ParentKeys, 12), nullptr);
}

TEST(EntityTest, FindTextVisitsTheTableThenItsChildren) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("ORDER_LINES"));
  // Lower case, like the text searched for, whereas most other values hold it in capitals. Both
  // are found because the search ignores case.
  entity->SetTableOptions(QStringLiteral("order by"));
  entity->SetAbbreviation(QStringLiteral("ORD"));
  AddColumn(*entity, QStringLiteral("ORDER_ID"));
  entity->AddChild<TKORTrigger>()->SetCode(QStringLiteral("UPDATE ORDERS"));
  QStringList found;
  // Each hit is recorded as the object's name and the message, so the order of the visit is tested
  // too: the table's own fields first, then its columns, then its triggers.
  entity->FindText(QStringLiteral("ord"), false, false,
                   [&](TKORNamedObject*, MessageKind, TKORNamedObject* object, const QString& text) {
                     // The columns' constraints report too; they are not this test's business.
                     if (!dynamic_cast<TKORConstraint*>(object)) found.append(object->GetName() + u": " + text);
                   });
  EXPECT_EQ(found, QStringList({"ORDER_LINES: Text found in name of object: ORDER_LINES",
                                "ORDER_LINES: Text found in table options of object: order by",
                                "ORDER_LINES: Text found in abbreviation of object: ORD",
                                "ORDER_ID: Text found in name of object: ORDER_ID",
                                "Trg_ORDER_LINES1: Text found in name of object: Trg_ORDER_LINES1",
                                "Trg_ORDER_LINES1: Text found in code: UPDATE ORDERS"}));
}

TEST(EntityTest, ExampleStatements) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  // The number picks the statement: 0 is the select, 1 the insert, 2 the update, and 3 gives an
  // empty text. Without columns the frame of the statement remains.
  EXPECT_EQ(entity->GetSqlStatement(0), QStringLiteral("SELECT\r\nFROM [T]"));
  EXPECT_EQ(entity->GetSqlStatement(2), QStringLiteral("UPDATE [T]\r\nSET\r\nWHERE <condition>"));
  AddColumn(*entity, QStringLiteral("ID"));
  AddColumn(*entity, QStringLiteral("Name"));
  EXPECT_EQ(entity->GetSqlStatement(0), QStringLiteral("SELECT\r\n    [ID],\r\n    [Name]\r\nFROM [T]"));
  // Each value is a parameter named after its column, with the brackets kept behind the colon so
  // that names with special characters stay in one piece.
  EXPECT_EQ(entity->GetSqlStatement(1), QStringLiteral("INSERT INTO [T]\r\n(\r\n    [ID],\r\n    [Name]\r\n) VALUES\r\n"
                                                       "(\r\n    :[ID],\r\n    :[Name]\r\n)"));
  EXPECT_EQ(entity->GetSqlStatement(2),
            QStringLiteral("UPDATE [T]\r\nSET\r\n    [ID] = :[ID],\r\n    [Name] = :[Name]\r\nWHERE <condition>"));
  EXPECT_TRUE(entity->GetSqlStatement(3).isEmpty());
  // A closing bracket inside a name is doubled, never ends the identifier.
  AddColumn(*entity, QStringLiteral("a]b"));
  // The name a]b becomes [a]]b], since a single bracket would end the identifier after the a.
  EXPECT_EQ(entity->GetSqlStatement(0),
            QStringLiteral("SELECT\r\n    [ID],\r\n    [Name],\r\n    [a]]b]\r\nFROM [T]"));
}

TEST(EntityTest, CreateScriptLeavesTheGenerationMarks) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  AddColumn(*entity, QStringLiteral("ID"))->SetPrimaryKey(true);
  TKORConstraint* unique = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  unique->GetAttributeIDs() << QStringLiteral("2");
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->AttributeIDs() << QStringLiteral("2");
  entity->AddChild<TKORTrigger>()->SetCode(QStringLiteral("CREATE TRIGGER X"));

  // The parts come in the order table, constraint, index, trigger, which lets the later statements
  // rely on the table being there. An empty line separates them.
  EXPECT_EQ(entity->GetCreateScript(),
            QStringLiteral("CREATE TABLE T\r\n\r\nADD UNIQUE TU_1\r\n\r\nCREATE INDEX IDX_T\r\n\r\nCREATE TRIGGER X"));
  // The script is made for display. The marks still being 0 means that a later generation does not
  // take these objects for ones already written.
  EXPECT_EQ(entity->PKConstraint().GeneratedMark(), 0);
  EXPECT_EQ(unique->GeneratedMark(), 0);
  EXPECT_EQ(index->GeneratedMark(), 0);
  // Without a target there is no dialect to write in, so the script is empty and no error is
  // raised.
  root.withTarget = false;
  EXPECT_TRUE(entity->GetCreateScript().isEmpty());
}

TEST(EntityTest, ClassesAreRegisteredByType) {
  TRoot root;
  // The cast tells an object of the right class from one of another class registered under the
  // same type. The object is gone after the statement, so the pointer is not stored.
  EXPECT_NE(dynamic_cast<TKOREntity*>(CreateObjectOfType(KORObjectType::Entity, &root).get()), nullptr);
  EXPECT_NE(dynamic_cast<TKORIndex*>(CreateObjectOfType(KORObjectType::Index, &root).get()), nullptr);
  EXPECT_NE(dynamic_cast<TKORTrigger*>(CreateObjectOfType(KORObjectType::Trigger, &root).get()), nullptr);
}

}  // namespace
