/*
 * Exercises relationships between entities: how they make, type, name and delete foreign key
 * columns, and how they are checked, indexed and written as text. Relationship gives a bare link
 * without pairs, while Relate also makes the foreign keys. Each pair ties a parent key column to a
 * child column by ID and may record whether the relationship made that column, which matters when
 * it is deleted. Edits to a parent key reach the child tables when root->PropagateKeys runs. Tests
 * that loop over cases replace root for each case, so pointers from the case before must not be
 * used again.
 */
#include "zRelationshipFixture.h"

#include "zConstraint.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zXml.h"

using namespace RelationshipFixture;

namespace {

using Kind = TKORRelationshipKind;

// The tests use TModel's helpers, such as Entity and root, as their own members. GoogleTest builds
// a new fixture object for each test, so no model state passes from one test to the next.
class RelationshipTest : public TModel {};

// ---- Creating foreign keys ----------------------------------------------------------------

TEST_F(RelationshipTest, IdentifyingRelationshipMakesTypedKeyColumnsInKeyOrder) {
  TKOREntity* customer = Entity(QStringLiteral("Customer"));
  Key(*customer, QStringLiteral("ID"));
  // The length is set on the parent column so that VARCHAR(12) on the child proves the whole type
  // was copied, not just its name.
  Key(*customer, QStringLiteral("Code"), QStringLiteral("VARCHAR"))->GetDataType().SetLength(QStringLiteral("12"));
  // Stays outside the key, so it must not turn up in Orders.
  Column(*customer, QStringLiteral("Name"), QStringLiteral("VARCHAR"));
  TKOREntity* orders = Entity(QStringLiteral("Orders"));

  TKORRelationship* relationship = Relationship(*customer, *orders, Kind::Identifying);
  relationship->CreateForeignKeys();

  EXPECT_TRUE(relationship->MandatoryParent());
  EXPECT_EQ(Names(*orders), (QStringList{"ID", "Code"}));
  EXPECT_EQ(KeyNames(*orders), (QStringList{"ID", "Code"}));
  // Columns that enter the child's key are noted as key changes of the child in turn, in key
  // order. PropagateKeys empties this list when it has passed the changes on.
  EXPECT_EQ(orders->ChangedPKAttributes(), (QList<TKORAttribute*>{Find(*orders, "ID"), Find(*orders, "Code")}));
  EXPECT_EQ(Find(*orders, "Code")->GetDataTypeText(), QStringLiteral("VARCHAR(12)"));
  EXPECT_TRUE(Find(*orders, "ID")->IsNotNull());
  ASSERT_EQ(relationship->Pairs().Count(), 2);
  EXPECT_EQ(relationship->GetPair(0)->KeyID(), Find(*customer, "ID")->ID());
  EXPECT_EQ(relationship->GetPair(1)->ForeignKeyID(), Find(*orders, "Code")->ID());
  EXPECT_EQ(relationship->GetPair(0)->ID(), 0);
  EXPECT_TRUE(relationship->GetPair(0)->CreatedForeignKey());
  // The argument chooses between plain and quoted names.
  EXPECT_EQ(relationship->GetParentKeyNames(false), QStringLiteral("ID,Code"));
  EXPECT_EQ(relationship->GetParentKeyNames(true), QStringLiteral("\"ID\",\"Code\""));
  EXPECT_EQ(relationship->GetForeignKeyNames(), QStringLiteral("ID,Code"));

  // A second run adds nothing: every parent key column has its pair.
  relationship->CreateForeignKeys();
  EXPECT_EQ(relationship->Pairs().Count(), 2);
}

TEST_F(RelationshipTest, NonIdentifyingAndSubcategoryRelationships) {
  TKOREntity* parent = Entity(QStringLiteral("Parent"));
  Key(*parent, QStringLiteral("ID"));
  TKOREntity* child = Entity(QStringLiteral("Child"));
  Key(*child, QStringLiteral("ChildID"));
  TKOREntity* sub = Entity(QStringLiteral("Sub"));

  // The foreign key is appended after the child's own column, stays out of its key and allows
  // nulls, which is why the parent is not mandatory.
  TKORRelationship* plain = Relate(*parent, *child, Kind::NonIdentifying);
  EXPECT_FALSE(plain->MandatoryParent());
  EXPECT_EQ(Names(*child), (QStringList{"ChildID", "ID"}));
  EXPECT_EQ(KeyNames(*child), QStringList{"ChildID"});
  EXPECT_FALSE(Find(*child, "ID")->IsNotNull());
  EXPECT_EQ(plain->RelationshipType(), Kind::NonIdentifying);

  // Behaves like an identifying relationship as far as keys go: the parent is mandatory and ID
  // becomes the key of Sub.
  TKORRelationship* subcategory = Relate(*parent, *sub, Kind::SubCategory);
  EXPECT_TRUE(subcategory->MandatoryParent());
  EXPECT_EQ(KeyNames(*sub), QStringList{"ID"});
  // The synchronisation never turns a subcategory relationship into another type.
  EXPECT_EQ(subcategory->RelationshipType(), Kind::SubCategory);

  // A subcategory object stands for its supertype: the keys go into the entity.
  TKOREntity* supertype = Entity(QStringLiteral("Super"));
  auto object = std::make_unique<TKORDatabaseObject>(root.get());
  object->SetID(root->NextID());
  // This ID is the link to the supertype. GetChildEntity follows it, so the relationship ends at
  // the object while its columns are made in Super.
  object->SetAOID(supertype->ID());
  TKORNamedObject* category = root->Add(std::move(object));
  TKORRelationship* toCategory = Relate(*parent, *category, Kind::Identifying);
  EXPECT_EQ(toCategory->GetChildEntity(), supertype);
  EXPECT_EQ(KeyNames(*supertype), QStringList{"ID"});
}

// One naming situation: childColumns exist before the foreign key is made, expected is the name it
// ends up with, and adopted says that an existing column was taken instead of a new one being
// made.
struct NameCase {
  const char* name;
  TKORNameConflictMode mode;
  QString fkTemplate;
  QStringList childColumns;
  QString expected;
  bool adopted;
};

TEST_F(RelationshipTest, ForeignKeyColumnNamesFollowTheOptions) {
  // Names are compared without regard to case, so parent key ID meets the child's id in the first
  // two rows. Reusing takes id as it stands, while renaming makes ID1. In the template rows,
  // %parent%_%column% with Customer and ID gives Customer_ID, and a placeholder in capitals is
  // replaced just the same.
  const NameCase cases[] = {
      {"reuse existing, any case", TKORNameConflictMode::ReuseExisting, "%columnname%", {"id"}, "id", true},
      {"auto rename numbers", TKORNameConflictMode::AutoRename, "%columnname%", {"id"}, "ID1", false},
      {"no conflict", TKORNameConflictMode::ReuseExisting, "%columnname%", {}, "ID", false},
      {"parent placeholder", TKORNameConflictMode::ReuseExisting, "%parent%_%column%", {}, "Customer_ID", false},
      {"upper-case placeholder", TKORNameConflictMode::ReuseExisting, "FK_%COLUMNNAME%", {}, "FK_ID", false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    root = NewDictionary();
    // The options belong to the dictionary, so they are set after root has been replaced.
    Options().nameConflictResolution = c.mode;
    Options().fkColumnNameTemplate = c.fkTemplate;
    TKOREntity* customer = Entity(QStringLiteral("Customer"));
    Key(*customer, QStringLiteral("ID"));
    TKOREntity* orders = Entity(QStringLiteral("Orders"));
    // VARCHAR differs from the INTEGER of the parent key, so the type check further down can tell
    // an adopted column from a new one.
    for (const QString& name : c.childColumns) Column(*orders, name, QStringLiteral("VARCHAR"));

    TKORRelationship* relationship = Relationship(*customer, *orders, Kind::NonIdentifying);
    TKORAttribute* foreignKey = relationship->CreateForeignKey(*Find(*customer, "ID"));
    ASSERT_NE(foreignKey, nullptr);
    EXPECT_EQ(foreignKey->GetName(), c.expected);
    // An adopted column is recorded as not made by the relationship, and so it is not deleted
    // along with it.
    EXPECT_EQ(relationship->GetPair(0)->CreatedForeignKey(), !c.adopted);
    // An adopted column is taken as it is.
    EXPECT_EQ(foreignKey->GetDataType().ListName(), c.adopted ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
  }
}

TEST_F(RelationshipTest, ForeignKeyTypesOfAutonumberKeys) {
  TDefRec counter = root->DataTypes().GetDefinitionByName(QStringLiteral("IDENTITY"));
  counter.ListName = QStringLiteral("COUNTER");
  // The copy would otherwise share its synonyms with IDENTITY, and a lookup by such a name could
  // find either type.
  counter.Synonyms.clear();
  counter.DefinitionID = 51;
  // Names a type that is not in the dictionary, to test what happens when the foreign key type
  // cannot be found.
  counter.FKPhysName = QStringLiteral("NOSUCHTYPE");
  root->DataTypes().Add(counter);

  TKOREntity* parent = Entity(QStringLiteral("Parent"));
  TKORAttribute* identity = Key(*parent, QStringLiteral("A"), QStringLiteral("IDENTITY"));
  identity->GetDataType().SetAutoNumber(true);
  identity->GetDataType().SetSeed(100);
  TKORAttribute* counterKey = Key(*parent, QStringLiteral("B"), QStringLiteral("COUNTER"));
  counterKey->GetDataType().SetAutoNumber(true);
  TKORAttribute* decimal = Key(*parent, QStringLiteral("C"), QStringLiteral("DECIMAL"));
  decimal->GetDataType().SetLength(QStringLiteral("10"));
  TKOREntity* child = Entity(QStringLiteral("Child"));
  TKORRelationship* relationship = Relate(*parent, *child);

  const TKORDataType& a = Find(*child, "A")->GetDataType();
  // An IDENTITY key becomes a plain INTEGER in the child, without autonumber and with the parent's
  // seed of 100 back at 0, since foreign key values come from the parent and are not generated.
  EXPECT_EQ(a.ListName(), QStringLiteral("INTEGER"));
  EXPECT_FALSE(a.AutoNumber());
  EXPECT_EQ(a.Seed(), 0);
  const TKORDataType& b = Find(*child, "B")->GetDataType();
  // With no usable foreign key type the column keeps the parent's type, autonumber included.
  EXPECT_EQ(b.ListName(), QStringLiteral("COUNTER"));
  EXPECT_TRUE(b.AutoNumber());
  EXPECT_EQ(Find(*child, "C")->GetDataTypeText(), QStringLiteral("DECIMAL(10,2)"));

  // Copying again changes nothing, and says so.
  EXPECT_FALSE(relationship->CopyForeignKeyType(*decimal, *Find(*child, "C")));
  // The parent now has length 12 and the child still 10, so this copy does change something and
  // returns true.
  decimal->GetDataType().SetLength(QStringLiteral("12"));
  EXPECT_TRUE(relationship->CopyForeignKeyType(*decimal, *Find(*child, "C")));
}

// ---- Propagation --------------------------------------------------------------------------

TEST_F(RelationshipTest, KeyChangesTravelDownIdentifyingChainsAndBack) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  Key(*a, QStringLiteral("AID"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  Key(*b, QStringLiteral("BID"));
  TKOREntity* c = Entity(QStringLiteral("C"));
  TKOREntity* d = Entity(QStringLiteral("D"));
  TKORRelationship* ab = Relate(*a, *b);
  TKORRelationship* bc = Relate(*b, *c);
  // Hangs a non-identifying branch on the same parent, to show that a key change reaches D without
  // entering its key.
  TKORRelationship* ad = Relate(*a, *d, Kind::NonIdentifying);
  // C receives the whole key of B in B's key order: first B's own BID, then the AID that B got
  // from A.
  ASSERT_EQ(KeyNames(*c), (QStringList{"BID", "AID"}));

  QList<TKORNamedObject*> changed;
  // The handlers are set once the model is built, so the list holds changes made from here on and
  // not those of the set-up.
  for (TKOREntity* entity : {b, c, d}) entity->SetOnChange([&changed](TKORNamedObject* object) { changed.append(object); });

  // Tracking is on just while the key is edited, so that A notes Code as a changed key column.
  // Nothing moves to the other tables until PropagateKeys runs.
  a->SetTrackPKChanges(true);
  TKORAttribute* code = Key(*a, QStringLiteral("Code"), QStringLiteral("VARCHAR"));
  a->SetTrackPKChanges(false);
  root->PropagateKeys();

  EXPECT_EQ(KeyNames(*b), (QStringList{"BID", "AID", "Code"}));
  EXPECT_EQ(KeyNames(*c), (QStringList{"BID", "AID", "Code"}));
  EXPECT_EQ(Names(*d), (QStringList{"AID", "Code"}));
  EXPECT_EQ(KeyNames(*d), QStringList());
  EXPECT_EQ(ab->Pairs().Count(), 2);
  // One pair for each key column of B: BID, AID and the new Code. C is two steps from A, so a
  // single call has to carry the change through B.
  EXPECT_EQ(bc->Pairs().Count(), 3);
  EXPECT_EQ(ad->Pairs().Count(), 2);
  EXPECT_TRUE(changed.contains(c));
  // The noted changes are used up in the process. Entries left behind would be handled again by
  // the next run.
  for (TKOREntity* entity : {a, b, c, d}) EXPECT_TRUE(entity->ChangedPKAttributes().isEmpty());

  // Taking the column out of the key again removes the pairs and the columns
  // made for it, all the way down.
  a->SetTrackPKChanges(true);
  code->SetPrimaryKey(false);
  a->SetTrackPKChanges(false);
  root->PropagateKeys();
  EXPECT_EQ(Names(*b), (QStringList{"BID", "AID"}));
  EXPECT_EQ(Names(*c), (QStringList{"BID", "AID"}));
  EXPECT_EQ(Names(*d), QStringList{"AID"});
  EXPECT_EQ(bc->Pairs().Count(), 2);
  // The foreign key that remains, AID, is still in B's key, so losing Code does not change the
  // type.
  EXPECT_EQ(ab->RelationshipType(), Kind::Identifying);
}

TEST_F(RelationshipTest, DeletedKeyColumnsTakeTheirForeignKeysAlong) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  TKORAttribute* id = Key(*a, QStringLiteral("AID"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  TKOREntity* c = Entity(QStringLiteral("C"));
  Relate(*a, *b);
  TKORRelationship* bc = Relate(*b, *c);
  // Key tracking is not switched on here. The missing parent column is enough for PropagateKeys to
  // clear B, and then C through B.
  a->Attributes().DeleteObject(id);
  root->PropagateKeys();
  EXPECT_TRUE(Names(*b).isEmpty());
  EXPECT_TRUE(Names(*c).isEmpty());
  EXPECT_TRUE(bc->Pairs().IsEmpty());
}

// One ring of entities with the naming options in force. The options matter because they decide
// whether a column coming round again meets its own name or gets a new one.
struct CycleCase {
  const char* name;
  int entities;  // a ring of this many; 1: an entity related to itself
  TKORNameConflictMode mode;
  QString fkTemplate;
};

// A cycle of identifying relationships cannot be made by the user, but comes
// in with imports and older files. Key propagation must still end, and say why
// it refused a column.
TEST_F(RelationshipTest, KeyPropagationAroundACycleEndsAndIsReported) {
  // Except with the default names, no name clash would end the walk. Under the parent template, K
  // in E0 becomes E0_K in E1 and then E1_E0_K back in E0, a longer name on each lap. Renaming
  // likewise makes a numbered name whenever it meets an existing one.
  const CycleCase cases[] = {
      {"self, default names", 1, TKORNameConflictMode::ReuseExisting, "%columnname%"},
      {"two, renaming", 2, TKORNameConflictMode::AutoRename, "%columnname%"},
      {"two, parent template", 2, TKORNameConflictMode::ReuseExisting, "%parent%_%column%"},
      {"three, renaming", 3, TKORNameConflictMode::AutoRename, "%columnname%"},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    root = NewDictionary();
    TMessages messages;
    // The message callback is held by the dictionary, so it has to be set again for each new root.
    root->SetOnMessage(messages.Event());
    Options().nameConflictResolution = c.mode;
    Options().fkColumnNameTemplate = c.fkTemplate;
    QList<TKOREntity*> ring;
    for (int i = 0; i < c.entities; ++i) ring.append(Entity(QStringLiteral("E%1").arg(i)));
    // The cycle is read in, not made: relationships with no pairs yet.
    QList<TKORRelationship*> relationships;
    // The remainder closes the ring: three entities give 0 to 1, 1 to 2 and 2 to 0, and a single
    // entity is related to itself.
    for (int i = 0; i < c.entities; ++i)
      relationships.append(Relationship(*ring[i], *ring[(i + 1) % c.entities], Kind::Identifying));
    // Synchronisation derives the type from the key columns together with a mandatory parent. No
    // foreign keys exist yet that could show the parent to be mandatory, so the flag is set by
    // hand.
    for (TKORRelationship* relationship : relationships) relationship->SetMandatoryParent(true);

    ring[0]->SetTrackPKChanges(true);
    // The one key column put into the ring. Every other column counted below comes from
    // propagation.
    Key(*ring[0], QStringLiteral("K"));
    ring[0]->SetTrackPKChanges(false);
    root->PropagateKeys();

    int columns = 0;
    for (const TKOREntity* entity : ring) columns += entity->Attributes().Count();
    // Leaves room for two columns per entity, so at most six in a ring of three. Propagation that
    // kept going round would pass this bound.
    EXPECT_LE(columns, 2 * c.entities);
    // One message for the whole run, not one per entity or per lap. The text of the messages is
    // shown if the count is wrong.
    ASSERT_EQ(messages.lines.size(), 1) << messages.lines.join('\n').toStdString();
    EXPECT_TRUE(messages.lines[0].startsWith(QStringLiteral("Error:Relationship \"")));
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("closes a cycle of identifying relationships")));
    if (c.entities > 1) {
      // The relationship that closed the cycle is now an ordinary one, with
      // its foreign key column outside the key.
      TKORRelationship* closing = relationships.last();
      // The last relationship leads back to ring[0], where K was added, so it is the one that gets
      // demoted. The others stay identifying candidates for the next run, which is why that run
      // must find nothing new.
      EXPECT_EQ(closing->RelationshipType(), Kind::NonIdentifying);
      EXPECT_EQ(closing->Pairs().Count(), 1);
    }
    // Nothing left to do: another run reports and changes nothing.
    messages.lines.clear();
    root->PropagateKeys();
    EXPECT_TRUE(messages.lines.isEmpty());
    int after = 0;
    for (const TKOREntity* entity : ring) after += entity->Attributes().Count();
    EXPECT_EQ(after, columns);
  }
}

TEST_F(RelationshipTest, SynchronisationDerivesTypeAndMandatoryFromTheKeys) {
  TKOREntity* parent = Entity(QStringLiteral("P"));
  Key(*parent, QStringLiteral("ID"));
  TKOREntity* child = Entity(QStringLiteral("C"));
  TKORRelationship* relationship = Relate(*parent, *child, Kind::NonIdentifying);
  TKORAttribute* foreignKey = Find(*child, "ID");

  QList<TKOREntity*> touched;
  // The null setting of the foreign key column drives the parent's mandatory flag, in both
  // directions. Being mandatory is not enough to make the relationship identifying, because ID is
  // still outside the child's key.
  foreignKey->SetNotNull(true);
  // The result is false because no pair was dropped. Deriving the flags does not count as such a
  // change.
  EXPECT_FALSE(relationship->SyncKeys(touched));
  EXPECT_TRUE(relationship->MandatoryParent());
  EXPECT_EQ(relationship->RelationshipType(), Kind::NonIdentifying);
  foreignKey->SetNotNull(false);
  relationship->SyncKeys(touched);
  EXPECT_FALSE(relationship->MandatoryParent());

  // All foreign key columns in the child's key and a mandatory parent: identifying.
  foreignKey->SetNotNull(true);
  foreignKey->SetPrimaryKey(true);
  relationship->SyncKeys(touched);
  // The mandatory flag was false after the last run and the type depends on it, so two runs are
  // allowed before the type is checked.
  relationship->SyncKeys(touched);
  EXPECT_EQ(relationship->RelationshipType(), Kind::Identifying);
  EXPECT_TRUE(touched.isEmpty());

  // The child column goes: the pair is dropped and the mark set; the relationship stays.
  child->Attributes().DeleteObject(foreignKey);
  EXPECT_TRUE(relationship->SyncKeys(touched));
  EXPECT_TRUE(relationship->SyncMark());
  EXPECT_TRUE(relationship->Pairs().IsEmpty());
  // Both ends are listed, the child first. The list was still empty up to here, so these entries
  // come from the dropped pair alone.
  EXPECT_EQ(touched, (QList<TKOREntity*>{child, parent}));
  root->PropagateKeys();
  // The mark lasts until the next propagation, which clears it.
  EXPECT_FALSE(relationship->SyncMark());
}

TEST_F(RelationshipTest, ApplyingTheTypeMovesForeignKeysIntoAndOutOfTheKey) {
  TKOREntity* parent = Entity(QStringLiteral("P"));
  Key(*parent, QStringLiteral("ID"));
  TKORAttribute* extra = Column(*parent, QStringLiteral("Alt"));
  TKOREntity* child = Entity(QStringLiteral("C"));
  TKORRelationship* relationship = Relate(*parent, *child, Kind::NonIdentifying);
  // Ties a parent column outside the key to a child column that already exists. Such a pair is
  // allowed while the relationship is non-identifying.
  relationship->AddPair(extra->ID(), Column(*child, QStringLiteral("Alt"))->ID());
  // Type and columns already agree, so there is nothing to move and the result is false.
  EXPECT_FALSE(relationship->ApplyRelationshipType());

  // Setting the type changes no columns. ApplyRelationshipType does that in a separate step, which
  // here moves ID into the child's key.
  relationship->SetRelationshipType(Kind::Identifying);
  EXPECT_TRUE(relationship->ApplyRelationshipType());
  EXPECT_EQ(KeyNames(*child), QStringList{"ID"});
  // The pair to a column outside the parent's key went; the column it only
  // adopted stays.
  EXPECT_EQ(relationship->Pairs().Count(), 1);
  EXPECT_EQ(Names(*child), (QStringList{"ID", "Alt"}));
  EXPECT_TRUE(relationship->HasIdentifyingKeys());

  relationship->SetRelationshipType(Kind::NonIdentifying);
  EXPECT_TRUE(relationship->ApplyRelationshipType());
  EXPECT_EQ(KeyNames(*child), QStringList());
  // ID is listed twice, once for entering the key and once for leaving it. The list keeps repeated
  // entries in this case instead of cancelling them out.
  EXPECT_EQ(child->ChangedPKAttributes().count(Find(*child, "ID")), 2);

  relationship->SetMandatoryParent(true);
  // Puts the column at odds with the mandatory flag. ApplyMandatoryParent passes the flag from the
  // relationship to the columns, the opposite direction to SyncKeys, which would have read the
  // column and cleared the flag.
  Find(*child, "ID")->SetNotNull(false);
  relationship->ApplyMandatoryParent();
  EXPECT_TRUE(Find(*child, "ID")->IsNotNull());
}

// ---- Removing pairs -----------------------------------------------------------------------

TEST_F(RelationshipTest, DeletingARelationshipDeletesOnlyTheColumnsItMade) {
  TKOREntity* customer = Entity(QStringLiteral("Customer"));
  Key(*customer, QStringLiteral("CustomerID"));
  Key(*customer, QStringLiteral("Region"));
  TKOREntity* orders = Entity(QStringLiteral("Orders"));
  // Has the name of a parent key column, so the relationship adopts it and makes CustomerID alone.
  // That is why Region comes first in the child and survives the deletion.
  Column(*orders, QStringLiteral("Region"), QStringLiteral("VARCHAR"));
  TKORRelationship* relationship = Relate(*customer, *orders, Kind::NonIdentifying);
  ASSERT_EQ(Names(*orders), (QStringList{"Region", "CustomerID"}));

  root->DeleteObject(relationship);
  EXPECT_EQ(Names(*orders), QStringList{"Region"});

  // With the option off, nothing is deleted.
  Options().fkPropagateOnDelete = false;
  relationship = Relate(*customer, *orders, Kind::NonIdentifying);
  root->DeleteObject(relationship);
  EXPECT_EQ(Names(*orders), (QStringList{"Region", "CustomerID"}));
}

// Imports and files written before pairs recorded whether the relationship
// made its column: the model decides, and a column that serves anything else
// stays with the user.
TEST_F(RelationshipTest, ColumnsOfImportedAndOlderRelationshipsGoUnlessTheyServeSomethingElse) {
  TKOREntity* customer = Entity(QStringLiteral("Customer"));
  TKORAttribute* id = Key(*customer, QStringLiteral("CustomerID"));
  TKORAttribute* region = Key(*customer, QStringLiteral("Region"));
  // As an import relates existing columns, with the index the server keeps
  // on a foreign key.
  const auto imported = [&](const QString& table) {
    TKOREntity* orders = Entity(table);
    Key(*orders, QStringLiteral("OrderID"));
    TKORAttribute* customerId = Column(*orders, QStringLiteral("CustomerID"));
    TKORAttribute* customerRegion = Column(*orders, QStringLiteral("Region"));
    TKORIndex* index = orders->AddChild<TKORIndex>();
    index->AttributeIDs().AddAttribute(*customerId);
    index->AttributeIDs().AddAttribute(*customerRegion);
    TKORRelationship* relationship = Relationship(*customer, *orders, Kind::NonIdentifying);
    // The pairs use the IDs of the columns, so the parent columns captured here must still exist
    // whenever the lambda is called.
    relationship->AddPair(id->ID(), customerId->ID());
    relationship->AddPair(region->ID(), customerRegion->ID());
    EXPECT_FALSE(relationship->GetPair(0)->CreatedForeignKeyKnown());
    return std::make_pair(orders, relationship);
  };

  auto [orders, relationship] = imported(QStringLiteral("Orders"));
  // Nothing but the relationship and its index uses the two columns, so both go. An index that
  // covers just the foreign key does not hold them back, and it disappears with them.
  root->DeleteObject(relationship);
  EXPECT_EQ(Names(*orders), QStringList{"OrderID"});
  EXPECT_EQ(orders->Indexes().Count(), 0);

  // A column in a unique constraint or an index of its own serves something else.
  auto [lines, lineRelationship] = imported(QStringLiteral("Lines"));
  TKORConstraint* unique = lines->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  // The unique constraint covers Region alone, so Region is kept while CustomerID still goes.
  unique->GetAttributeIDs().AddAttribute(*Find(*lines, QStringLiteral("Region")));
  root->DeleteObject(lineRelationship);
  EXPECT_EQ(Names(*lines), (QStringList{"OrderID", "Region"}));

  // Removing a column from the parent's key takes its foreign key along.
  auto [invoices, invoiceRelationship] = imported(QStringLiteral("Invoices"));
  // The pairs of a file of the older layout read as not known, and are written so.
  const QString text = invoiceRelationship->WriteElement(QString());
  EXPECT_FALSE(text.contains(QStringLiteral("CREATEDFK"))) << text.toStdString();
  // Invoices is the one imported table still related to Customer, as the other two relationships
  // were deleted above. Taking Region out of the key therefore shows its effect there: the Region
  // column and its pair go, CustomerID stays.
  customer->SetTrackPKChanges(true);
  region->SetPrimaryKey(false);
  customer->SetTrackPKChanges(false);
  root->PropagateKeys();
  EXPECT_EQ(Names(*invoices), (QStringList{"OrderID", "CustomerID"}));
  ASSERT_EQ(invoiceRelationship->Pairs().Count(), 1);
}

TEST_F(RelationshipTest, AColumnSharedByTwoRelationshipsStaysWhileOneNeedsIt) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  Key(*a, QStringLiteral("Code"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  Key(*b, QStringLiteral("Code"));
  TKOREntity* child = Entity(QStringLiteral("Child"));
  TKORRelationship* first = Relate(*a, *child, Kind::NonIdentifying);
  TKORRelationship* second = Relate(*b, *child, Kind::NonIdentifying);
  // Both parents have a key called Code. The first relationship makes the column and the second
  // adopts it, so one column serves two pairs.
  ASSERT_EQ(Names(*child), QStringList{"Code"});
  // Although the first relationship made the column, it may not delete it while the second one has
  // a pair on it.
  EXPECT_FALSE(first->CanDeleteForeignKey(*Find(*child, "Code")));

  root->DeleteObject(first);
  EXPECT_EQ(Names(*child), QStringList{"Code"});
  // The survivor only adopted the column: it stays with it too.
  root->DeleteObject(second);
  EXPECT_EQ(Names(*child), QStringList{"Code"});
}

TEST_F(RelationshipTest, DeletingAnEntityDeletesItsRelationshipsAndTheirColumns) {
  TKOREntity* parent = Entity(QStringLiteral("P"));
  Key(*parent, QStringLiteral("PID"));
  TKOREntity* child = Entity(QStringLiteral("C"));
  Key(*child, QStringLiteral("CID"));
  Relate(*parent, *child, Kind::NonIdentifying);
  root->DeleteObject(parent);
  // The child is the one object left. The relationship went with its parent end and took PID out
  // of the child, without touching the child's own CID.
  EXPECT_EQ(root->Count(), 1);
  EXPECT_EQ(Names(*child), QStringList{"CID"});
}

TEST_F(RelationshipTest, NamesFromTheTemplateAreFoundAsEndsAndTablesChange) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  TKOREntity* c = Entity(QStringLiteral("C"));
  // Indexed by name from the start, as in the user interface; no lookup
  // comes between the steps that make a relationship.
  ASSERT_EQ(root->FindByName(QStringLiteral("A_B")), nullptr);
  TKORRelationship* ab = Relationship(*a, *b, Kind::NonIdentifying);
  TKORRelationship* ac = Relationship(*a, *c, Kind::NonIdentifying);
  // The template joins parent and child name, and the lookup ignores case.
  EXPECT_EQ(root->FindRelationship(QStringLiteral("a_b")), ab);
  EXPECT_EQ(root->FindRelationship(QStringLiteral("A_C")), ac);

  // A renamed table renames its relationships, and their old names are free.
  a->SetName(QStringLiteral("P"));
  // After the renaming, ab is P_B and ac is P_C. Moving the child end of ab to C makes it P_C as
  // well, so two relationships share a name from here on.
  ab->SetChildObjectID(c->ID());
  EXPECT_EQ(root->FindRelationship(QStringLiteral("A_B")), nullptr);
  EXPECT_TRUE(root->IsNameUnique(QStringLiteral("A_C"), nullptr));
  EXPECT_EQ(root->FindRelationship(QStringLiteral("P_C")), ab) << "the first of two in list order";
  // P_C is taken, so the first free number is added to it.
  EXPECT_EQ(root->GetUniqueName(QStringLiteral("P_C"), false, nullptr), QStringLiteral("P_C1"));

  // Deleted before its new name was asked for: nothing of it stays behind.
  ac->SetParentObjectID(b->ID());
  root->DeleteObject(ac);
  EXPECT_EQ(root->FindRelationship(QStringLiteral("B_C")), nullptr);
  EXPECT_EQ(root->FindRelationship(QStringLiteral("P_C")), ab);
  EXPECT_EQ(root->GetUniqueName(QStringLiteral("B_C"), false, nullptr), QStringLiteral("B_C"));
}

// ---- Keys of columns ----------------------------------------------------------------------

TEST_F(RelationshipTest, ColumnsKnowTheirForeignKeys) {
  TKOREntity* parent = Entity(QStringLiteral("P"));
  TKORAttribute* id = Key(*parent, QStringLiteral("ID"));
  TKOREntity* child = Entity(QStringLiteral("C"));
  Key(*child, QStringLiteral("CID"));
  // The foreign key joins the child's key, so the column shows as (PK,FK). The non-identifying
  // relationship to O gives the same column the mark (FK) alone.
  Relate(*parent, *child, Kind::Identifying);
  TKOREntity* other = Entity(QStringLiteral("O"));
  Relate(*parent, *other, Kind::NonIdentifying);

  const TKORAttribute* foreignKey = Find(*child, "ID");
  EXPECT_TRUE(foreignKey->IsForeignKey());
  EXPECT_EQ(foreignKey->GetPropertyValue(QStringLiteral("Key")), QStringLiteral("(PK,FK)"));
  EXPECT_EQ(Find(*other, "ID")->GetPropertyValue(QStringLiteral("Key")), QStringLiteral("(FK)"));
  EXPECT_EQ(Find(*child, "CID")->GetPropertyValue(QStringLiteral("Key")), QStringLiteral("(PK)"));
  QList<TKORAttribute*> referenced;
  // Goes from the child column through its pairs to the parent columns it stands for, here the one
  // key column of P.
  foreignKey->GetReferencedAttributes(referenced);
  EXPECT_EQ(referenced, QList<TKORAttribute*>{id});
  EXPECT_TRUE(id->IsKeyAttribute());
  // Being referenced does not make a column a foreign key: the test looks at the child side of the
  // pairs.
  EXPECT_FALSE(id->IsForeignKey());
}

// ---- Cycles -------------------------------------------------------------------------------

TEST_F(RelationshipTest, CircularAndCyclicRelationships) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  TKOREntity* c = Entity(QStringLiteral("C"));
  TKOREntity* lone = Entity(QStringLiteral("Lone"));

  TKORRelationship* self = Relationship(*a, *a, Kind::Identifying);
  // IsCircular follows links that pass keys on, so an identifying self-reference counts and a
  // non-identifying one does not. IsInCycle does not count a non-identifying self-reference
  // either, as the checks below show.
  EXPECT_TRUE(self->IsCircular());
  self->SetRelationshipType(Kind::NonIdentifying);
  EXPECT_FALSE(self->IsCircular());
  EXPECT_FALSE(self->IsInCycle());

  TKORRelationship* ab = Relationship(*a, *b, Kind::Identifying);
  // A subcategory link also passes keys on, so it closes the circular path A, B, C just as an
  // identifying one would.
  TKORRelationship* bc = Relationship(*b, *c, Kind::SubCategory);
  TKORRelationship* ca = Relationship(*c, *a, Kind::Identifying);
  TKORRelationship* aLone = Relationship(*a, *lone, Kind::Identifying);
  EXPECT_TRUE(ca->IsCircular());
  EXPECT_TRUE(ab->IsInCycle());
  EXPECT_TRUE(ca->IsInCycle());
  // A relationship leaving an entity of a cycle is not itself in one.
  EXPECT_FALSE(aLone->IsInCycle());
  EXPECT_FALSE(aLone->IsCircular());

  // Breaks the path for keys but not the ring of links. IsCircular turns false, while IsInCycle
  // stays true until the relationship itself is deleted.
  bc->SetRelationshipType(Kind::NonIdentifying);
  EXPECT_FALSE(ca->IsCircular());
  EXPECT_TRUE(ca->IsInCycle());
  root->DeleteObject(bc);
  EXPECT_FALSE(ca->IsInCycle());
}

// ---- Key indexes --------------------------------------------------------------------------

TEST_F(RelationshipTest, KeyIndexesFollowTheTargetsAutomaticIndexes) {
  // The first two flags say which indexes the target makes by itself. The counts are the index
  // objects expected on each side, which is zero wherever the target does the work.
  struct Case {
    const char* name;
    bool pkAuto, fkAuto;
    int parentIndexes, childIndexes;
  };
  const Case cases[] = {{"none automatic", false, false, 1, 1},
                        {"primary keys", true, false, 0, 1},
                        {"foreign keys", false, true, 1, 0},
                        {"both", true, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root = NewDictionary();
    root->DatabaseSettings().pkautoindexed = c.pkAuto;
    root->DatabaseSettings().fkautoindexed = c.fkAuto;
    TKOREntity* parent = Entity(QStringLiteral("P"));
    Key(*parent, QStringLiteral("ID"));
    TKOREntity* child = Entity(QStringLiteral("C"));
    Key(*child, QStringLiteral("CID"));
    TKORRelationship* relationship = Relate(*parent, *child, Kind::NonIdentifying);

    QList<TKORIndex*> created;
    int dropped = 0;
    // Fills created with the new indexes and reports the number removed. The parent is indexed on
    // its key and the child on its foreign key.
    relationship->UpdateKeyIndexes(created, dropped, true, true);
    EXPECT_EQ(parent->Indexes().Count(), c.parentIndexes);
    EXPECT_EQ(child->Indexes().Count(), c.childIndexes);
    EXPECT_EQ(created.size(), c.parentIndexes + c.childIndexes);
    if (c.parentIndexes) {
      const TKORIndex* index = parent->GetIndex(0);
      // The index on the parent key is unique, since the foreign key refers to single parent rows.
      // It also carries the relationship's ID, which ties it to the relationship it was made for.
      EXPECT_EQ(index->IndexType(), QStringLiteral("UNIQUE"));
      EXPECT_EQ(index->AutoIndexKind(), KORAutoIndexKind::ParentKeys);
      EXPECT_EQ(index->RelationshipID(), relationship->ID());
    }
    if (c.childIndexes) {
      const TKORIndex* index = child->GetIndex(0);
      EXPECT_EQ(index->AutoIndexKind(), KORAutoIndexKind::ForeignKeys);
      // The list holds column IDs as text, not names, so renaming a column does not disturb it.
      EXPECT_EQ(index->AttributeIDs(), QStringList{QString::number(Find(*child, "ID")->ID())});
    }
    // True in all four cases, even for "both", where neither table has an index object: an
    // automatic index counts as being indexed.
    EXPECT_TRUE(relationship->IsParentIndexed());
    EXPECT_TRUE(relationship->IsChildIndexed());

    // A key change makes the indexes stale: they are replaced.
    parent->SetTrackPKChanges(true);
    // Adds a second key column, which propagation also gives to the child. An index that covers
    // just ID then no longer matches the key on either side.
    Key(*parent, QStringLiteral("Code"));
    parent->SetTrackPKChanges(false);
    root->PropagateKeys();
    created.clear();
    relationship->UpdateKeyIndexes(created, dropped, true, true);
    // In the case "none automatic" both indexes are dropped and two new ones made, so the count
    // per table stays at one. Where the target makes an index itself, there is none to drop on
    // that side.
    EXPECT_EQ(dropped, c.parentIndexes + c.childIndexes);
    EXPECT_EQ(parent->Indexes().Count(), c.parentIndexes);
    EXPECT_EQ(child->Indexes().Count(), c.childIndexes);
  }
}

// ---- Check --------------------------------------------------------------------------------

TEST_F(RelationshipTest, CheckReportsAndRepairs) {
  TKOREntity* parent = Entity(QStringLiteral("P"));
  Key(*parent, QStringLiteral("ID"));
  Key(*parent, QStringLiteral("Name"), QStringLiteral("VARCHAR"))->GetDataType().SetLength(QStringLiteral("40"));
  TKOREntity* child = Entity(QStringLiteral("C"));
  TKORRelationship* relationship = Relate(*parent, *child, Kind::NonIdentifying);
  // From here on the model is put out of order step by step, so that one call of Check meets many
  // rules at once: DATE against INTEGER, length 20 against 40, a mandatory parent with nullable
  // columns, and referential rules that do not fit.
  Find(*child, "ID")->GetDataType().SetTypeName(QStringLiteral("DATE"));
  Find(*child, "Name")->GetDataType().SetLength(QStringLiteral("20"));
  relationship->SetMandatoryParent(true);
  relationship->SetDeleteRule(TKORReferentialAction::SetDefault);
  relationship->SetUpdateRule(TKORReferentialAction::SetNull);
  // These settings describe what the target asks for. With required indexes and no automatic one
  // on primary keys, the missing indexes are reported. fkonlytopk has no effect on the first run,
  // because the pairs still cover the whole key.
  root->DatabaseSettings().fkonlytopk = true;
  root->DatabaseSettings().indexesonkeysrequired = true;
  root->DatabaseSettings().pkautoindexed = false;
  root->DatabaseSettings().enablefkconstraintnames = false;

  TMessages messages;
  EXPECT_FALSE(relationship->Check(false, messages.Event()));
  // The whole list is compared, so the order counts too: rule by rule, and within a rule column by
  // column.
  EXPECT_EQ(messages.lines,
            (QStringList{
                "Warning:Relationship has a cardinality of exactly one, yet foreign key \"ID\" allows null values.",
                "Warning:Relationship has a cardinality of exactly one, yet foreign key \"Name\" allows null values.",
                "Error:Delete rule is \"set default\" but foreign key \"ID\" has no default specified.",
                "Error:Delete rule is \"set default\" but foreign key \"Name\" has no default specified.",
                "Warning:Child attribute \"ID\" data type not consistent with parent attribute \"ID\" data type.",
                "Warning:Child attribute \"Name\" data type length is lower than parent attribute \"Name\" data type "
                "length.",
                "Error:Update rule action not supported. Set to default.",
                "Error:Parent not indexed. Indexes on keys are required. Use the update indexes functionality in the "
                "data dictionary menu to add those indexes automatically.",
                "Error:Child not indexed. Indexes on keys are required. Use the update indexes functionality in the "
                "data dictionary menu to add those indexes automatically.",
            }));
  // Check repairs what it can while it reports. The unsupported update rule is reset, but the
  // delete rule is kept, since giving the columns a default would make it valid.
  EXPECT_EQ(relationship->UpdateRule(), TKORReferentialAction::None);
  EXPECT_EQ(relationship->DeleteRule(), TKORReferentialAction::SetDefault);
  // Names for foreign key constraints are switched off for the target, so Check clears the
  // template, and it does so without a message.
  EXPECT_TRUE(relationship->FKConstraint().NameTemplate().isEmpty());

  // Without referential integrity the rules go with a warning each; a parent
  // key that is not the whole primary key is an error where the target asks.
  root->DatabaseSettings().enablerefint = false;
  root->DatabaseSettings().indexesonkeysrequired = false;
  relationship->SetMandatoryParent(false);
  relationship->SetUpdateRule(TKORReferentialAction::Cascade);
  // Leaves a pair for ID but none for Name, so the foreign key covers half of the parent's key of
  // two columns. This is what fkonlytopk objects to.
  relationship->RemovePair(relationship->GetPair(1));
  messages.lines.clear();
  relationship->Check(false, messages.Event());
  // The warning comes twice because two rules are removed: the update rule set just above and the
  // delete rule left over from the first run.
  EXPECT_EQ(messages.lines.count(
                "Warning:Referential integrity is not supported by the target DBMS. Update/delete rule will be removed."),
            2);
  EXPECT_TRUE(messages.lines.contains(
      "Error:The parent attributes of a relationship do not correspond to the primary key of the parent."));
  EXPECT_EQ(relationship->DeleteRule(), TKORReferentialAction::None);

  // Without a callback the first error throws.
  relationship->SetName(QString());
  relationship->SetUseTemplate(false);
  EXPECT_THROW(relationship->Check(false, TKORMessageEvent()), EKORError);
}

TEST_F(RelationshipTest, CheckWarnsAboutEmptyAndCyclicRelationships) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  TKOREntity* b = Entity(QStringLiteral("B"));
  TKORRelationship* ab = Relationship(*a, *b, Kind::NonIdentifying);
  // The second relationship runs the other way and closes a cycle of two. Neither entity has a
  // key, so there are no foreign keys to make and the relationship has no pairs.
  Relationship(*b, *a, Kind::NonIdentifying);
  TMessages messages;
  ab->Check(false, messages.Event());
  EXPECT_EQ(messages.lines,
            (QStringList{"Warning:Relationship has no linked attributes.",
                         "Warning:\"A\" entity circular relationship with entity \"B\", although legal, is not "
                         "recommended."}));
}

TEST_F(RelationshipTest, CheckRemovesARelationshipWithAMissingEnd) {
  TKOREntity* a = Entity(QStringLiteral("A"));
  TKORRelationship* relationship = Relationship(*a, *a, Kind::NonIdentifying);
  // Gives the relationship a fixed name, so that its name does not depend on the end that is about
  // to go missing.
  relationship->SetUseTemplate(false);
  relationship->SetName(QStringLiteral("R"));
  // No object has this ID, so the child end leads nowhere.
  relationship->SetChildObjectID(99);
  TMessages messages;
  EXPECT_FALSE(relationship->Check(false, messages.Event()));
  EXPECT_EQ(messages.lines, QStringList{"Error:Unable to find child object with id \"99\". Connection removed."});
  // Just the entity is left. Check has taken the relationship out of the dictionary, so the
  // pointer must not be used after the call.
  EXPECT_EQ(root->Count(), 1);
}

// ---- Text ---------------------------------------------------------------------------------

TEST_F(RelationshipTest, ElementTextRoundTrip) {
  TKOREntity* parent = Entity(QStringLiteral("Customer"));
  Key(*parent, QStringLiteral("ID"));
  TKOREntity* child = Entity(QStringLiteral("Orders"));
  // The child already has ID but not Code, so one pair adopts its column and the other makes it.
  // The copy can then be checked for both values of the flag.
  Column(*child, QStringLiteral("ID"));
  Key(*parent, QStringLiteral("Code"));
  TKORRelationship* relationship = Relate(*parent, *child, Kind::NonIdentifying);
  relationship->SetCardinality(TKORCardinality::OneOrMore);
  // Contains characters that have a meaning in XML, so the phrase is intact after reading only if
  // it was escaped on the way out.
  relationship->SetParentPhrase(QStringLiteral("places <orders> & more"));
  relationship->SetUpdateRule(TKORReferentialAction::Cascade);
  relationship->SetDeleteRule(TKORReferentialAction::SetNull);
  relationship->SetSchemaName(QStringLiteral("sales"));
  const QString text = relationship->WriteElement(QString());
  ASSERT_TRUE(text.contains(QStringLiteral("<REL>")));
  ASSERT_TRUE(text.contains(QStringLiteral("<CONSTRAINT>")));
  // The child phrase was never set, and an empty one is left out of the text.
  ASSERT_FALSE(text.contains(QStringLiteral("CHILDPHRASE")));

  qsizetype position = 0;
  // Takes off the outer REL tags, because ReadContent expects what is between them.
  const QString content = XmlReadElement(QStringLiteral("REL"), position, text);
  TKORRelationship copy(root.get());
  copy.ReadContent(content);
  // Comparing the text written again also covers values that are not checked singly below, such as
  // the schema name and the update rule.
  EXPECT_EQ(copy.WriteElement(QString()), text);
  EXPECT_EQ(copy.ParentObjectID(), parent->ID());
  EXPECT_EQ(copy.Cardinality(), TKORCardinality::OneOrMore);
  EXPECT_EQ(copy.ParentPhrase(), relationship->ParentPhrase());
  EXPECT_EQ(copy.DeleteRule(), TKORReferentialAction::SetNull);
  ASSERT_EQ(copy.Pairs().Count(), 2);
  EXPECT_FALSE(copy.GetPair(0)->CreatedForeignKey());
  EXPECT_TRUE(copy.GetPair(1)->CreatedForeignKey());
  EXPECT_EQ(copy.FKConstraint().Type(), ConstraintType::ForeignKey);
  EXPECT_EQ(copy.FKConstraint().NameTemplate(), QStringLiteral("FK_%relname%"));
}

TEST_F(RelationshipTest, ReadingSkipsDamagedPairsAndReadsTheOlderLayout) {
  TKOREntity* parent = Entity(QStringLiteral("Customer"));
  TKOREntity* child = Entity(QStringLiteral("Orders"));
  auto pair = [](const QString& body) -> QString { return QStringLiteral("<PAIR>") + body + QStringLiteral("</PAIR>"); };
  // Mixes good and bad values. Cardinality 9 is out of range and falls back to zero or more, and
  // "yes" is not taken as true for the mandatory flag. Of the four pairs, the second has no KEYID
  // and the third has one that is not a number.
  const QString content =
      QStringLiteral("<NAME>CustOrd</NAME><ID>7</ID><PARENTOBJECTID>%1</PARENTOBJECTID><CHILDOBJECTID>%2</CHILDOBJECTID>"
                     "<RELTYPE>1</RELTYPE><CARDINALITY>9</CARDINALITY><MANDATORYPARENT>yes</MANDATORYPARENT>"
                     "<USERDEFRELNAME>1</USERDEFRELNAME><USERDEFFKCONNAME>1</USERDEFFKCONNAME><FKCONNAME>FK_X</FKCONNAME>"
                     "<CONSTRAINT><NAME>FK_X</NAME><CONTYPE>2</CONTYPE><CONLEVEL>1</CONLEVEL></CONSTRAINT><PAIRS>")
          .arg(parent->ID())
          .arg(child->ID()) +
      pair(QStringLiteral("<KEYID>3</KEYID><FOREIGNKEYID>4</FOREIGNKEYID>")) +
      pair(QStringLiteral("<FOREIGNKEYID>5</FOREIGNKEYID>")) +
      pair(QStringLiteral("<KEYID>x</KEYID><FOREIGNKEYID>5</FOREIGNKEYID>")) +
      pair(QStringLiteral("<KEYID>6</KEYID><FOREIGNKEYID>7</FOREIGNKEYID>")) + QStringLiteral("</PAIRS>");

  // Has to be set before reading, because it is ReadContent that deals with the differences
  // between the layouts.
  root->SetOldFileFormat(true);
  TKORRelationship relationship(root.get());
  relationship.ReadContent(content);
  EXPECT_EQ(relationship.NameTemplate(), QStringLiteral("CustOrd"));
  EXPECT_EQ(relationship.FKConstraint().NameTemplate(), QStringLiteral("FK_X"));
  EXPECT_EQ(relationship.FKConstraint().Type(), ConstraintType::ForeignKey);
  EXPECT_EQ(relationship.FKConstraint().Level(), ConstraintLevel::TableConstraint);
  EXPECT_EQ(relationship.Cardinality(), TKORCardinality::ZeroOrMore);
  EXPECT_FALSE(relationship.MandatoryParent());
  EXPECT_EQ(relationship.RelationshipType(), Kind::NonIdentifying);
  // The two damaged pairs are skipped without ending the read. The good ones are numbered 1 and 2,
  // so the skipped pairs leave no gap in the IDs.
  ASSERT_EQ(relationship.Pairs().Count(), 2);
  EXPECT_EQ(relationship.GetPair(0)->ID(), 1);
  EXPECT_EQ(relationship.GetPair(1)->KeyID(), 6);
  EXPECT_EQ(relationship.GetPair(1)->ID(), 2);
  EXPECT_EQ(relationship.Pairs().LastID(), 2);

  // Without the user's own names the dictionary's templates apply.
  TKORRelationship defaults(root.get());
  // The names CustOrd and FK_X are still in this text. Without the two marks they are not taken as
  // the user's own, and the templates win.
  defaults.ReadContent(QString(content).remove(QStringLiteral("<USERDEFRELNAME>1</USERDEFRELNAME>")).remove(QStringLiteral("<USERDEFFKCONNAME>1</USERDEFFKCONNAME>")));
  EXPECT_EQ(defaults.NameTemplate(), QStringLiteral("%parent%_%child%"));
  EXPECT_EQ(defaults.FKConstraint().NameTemplate(), QStringLiteral("FK_%relname%"));
}

TEST_F(RelationshipTest, CopySearchAndReferentialActionNames) {
  TKOREntity* parent = Entity(QStringLiteral("Customer"));
  Key(*parent, QStringLiteral("ID"));
  TKOREntity* child = Entity(QStringLiteral("Orders"));
  TKORRelationship* relationship = Relate(*parent, *child);
  relationship->SetChildPhrase(QStringLiteral("is placed by"));
  relationship->SetDeleteRule(TKORReferentialAction::Cascade);

  TKORRelationship copy(root.get());
  copy.AssignObject(*relationship, false);
  // Compares the written content instead of field after field, so a difference in any value that
  // is written would show up.
  EXPECT_EQ(copy.WriteContent(), relationship->WriteContent());

  TMessages found;
  relationship->FindText(QStringLiteral("placed"), false, false, found.Event());
  // Replaces the template before the second search. The search text is in lower case and still
  // finds FK_CUSTOMER, so with these arguments case is ignored.
  relationship->FKConstraint().SetNameTemplate(QStringLiteral("FK_CUSTOMER"));
  relationship->FindText(QStringLiteral("fk_cust"), false, false, found.Event());
  EXPECT_EQ(found.lines, (QStringList{"Found:Text found in child phrase of object: is placed by",
                                      "Found:Text found in foreign key constraint name of object: FK_CUSTOMER"}));

  EXPECT_EQ(ReferentialActionFromName(QStringLiteral("Set Null")), TKORReferentialAction::SetNull);
  // Names of actions must match in case. One that does not is read as None, not reported as an
  // error.
  EXPECT_EQ(ReferentialActionFromName(QStringLiteral("set null")), TKORReferentialAction::None);
  QStringList names;
  // The text has one letter for each supported action, here R and N. None is put in front of them
  // although the text does not mention it.
  GetReferentialActionNames(RefIntSetFromText(QStringLiteral("RN")), names);
  EXPECT_EQ(names, (QStringList{"None", "Restrict", "Set Null"}));
}

}  // namespace
