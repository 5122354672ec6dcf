/*
 * Covers the functions that treat a model as a graph, with tables as nodes and connections as
 * directed edges from parent to child. The fixture builds one small graph with a chain, cycles, a
 * self-loop and a missing parent, and most tests query it by object ID and compare names. Expected
 * lists are order-sensitive: objects come in the order the root holds them, and ancestors in the
 * order a depth-first walk meets them, so adding or moving a relationship in the fixture changes
 * several expectations. The later tests build roots of their own for long chains, class filters,
 * sorting, name handling and the users of domains and sequences.
 */
#include "zModelGraph.h"

#include "zAttribute.h"
#include "zColumnFixture.h"
#include "zEntity.h"
#include "zGraphFixture.h"

#include <gtest/gtest.h>

using GraphFixture::TObject;
using GraphFixture::TRelationship;
using Kind = TKORRelationshipKind;

namespace {

template <class T>
QStringList Names(const QList<T*>& objects) {
  QStringList names;
  for (const T* object : objects) names.append(object ? object->GetName() : QStringLiteral("<none>"));
  return names;
}

// Tables A to G. A-B and B-C identifying, C-A non-identifying, C-C identifying,
// D-B a subcategory relationship, F-G and G-F identifying; a plain connection
// B-S to a subcategory S; a relationship into E from a parent that is gone.
class ModelGraphTest : public ::testing::Test {
protected:
  ModelGraphTest() {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
      tables.insert(QLatin1String(name), root.NewEntity(QLatin1String(name)));
    subcategory = root.NewObject(KORObjectType::SubCategory, QStringLiteral("S"));
    // This flag is what makes GetObjectsWithoutParentConnection consider S at all; an object
    // without it is not listed.
    subcategory->SetDeleteWhenNotParent(true);
    relate("A", "B", Kind::Identifying);
    relate("B", "C", Kind::Identifying);
    relate("C", "A", Kind::NonIdentifying);
    relate("C", "C", Kind::Identifying);
    relate("D", "B", Kind::SubCategory);
    relate("F", "G", Kind::Identifying);
    relate("G", "F", Kind::Identifying);
    // The connection is no relationship, so it is put together by hand with its ID and both ends
    // before the root takes ownership.
    auto connection = std::make_unique<TKORConnection>(&root);
    connection->SetID(root.NextID());
    connection->SetName(QStringLiteral("B-S"));
    connection->SetParentObjectID(table("B")->ID());
    connection->SetChildObjectID(subcategory->ID());
    root.Add(std::move(connection));
    TRelationship* orphan = root.Relate(nullptr, table("E"));
    // No object has the ID 999, so the relationship points to a parent that cannot be found.
    orphan->SetParentObjectID(999);
    orphan->SetNameTemplate(QStringLiteral("?-E"));
  }

  // Gives null for a name that was not added to the tables.
  TKOREntity* table(const char* name) const { return tables.value(QLatin1String(name)); }
  void relate(const char* parent, const char* child, Kind kind) {
    // The template names each relationship after its ends, such as "A-B", which is how the
    // expected lists refer to it.
    root.Relate(table(parent), table(child), kind, QStringLiteral("%parent%-%child%"));
  }

  GraphFixture::TRoot root;
  // Points to objects that the root owns.
  QHash<QString, TKOREntity*> tables;
  TObject* subcategory;
};

TEST_F(ModelGraphTest, ConnectionsAndTheTablesAtTheirEnds) {
  struct Case {
    const char* name;
    std::function<QStringList()> query;
    QStringList expected;
  };
  // These helpers wrap a graph function and a table name in a query that runs later, in the loop
  // over the cases, each time with an empty list of its own.
  const auto connections = [this](auto get, const char* of) {
    return [this, get, of] {
      QList<TKORConnection*> out;
      get(table(of)->ID(), root, out);
      return Names(out);
    };
  };
  const auto relationships = [this](auto get, const char* of) {
    return [this, get, of] {
      QList<TKORRelationshipBase*> out;
      get(table(of)->ID(), root, out);
      return Names(out);
    };
  };
  const auto entities = [this](auto get, const char* of) {
    return [this, get, of] {
      QList<TKORTable*> out;
      get(table(of)->ID(), root, out);
      return Names(out);
    };
  };
  // C-C both starts and ends at C, yet GetConnectionsOf lists it once. GetRelatedEntities collects
  // children and then parents, so C appears there in both roles. S is missing among the tables
  // related to B because a plain connection is no relationship. The relationship into E is found,
  // but its missing parent gives no table.
  const Case cases[] = {
      {"connections from B", connections(GetConnectionsByParent, "B"), {"B-C", "B-S"}},
      {"connections into B", connections(GetConnectionsByChild, "B"), {"A-B", "D-B"}},
      {"connections of B", connections(GetConnectionsOf, "B"), {"A-B", "B-C", "D-B", "B-S"}},
      {"connections of C: its own once", connections(GetConnectionsOf, "C"), {"B-C", "C-A", "C-C"}},
      {"relationships from B", relationships(GetRelationshipsByParent, "B"), {"B-C"}},
      {"relationships into B", relationships(GetRelationshipsByChild, "B"), {"A-B", "D-B"}},
      {"relationships into E: one with a parent gone", relationships(GetRelationshipsByChild, "E"), {"?-E"}},
      {"child tables of C", entities(GetChildEntities, "C"), {"A", "C"}},
      {"tables related to B: children, then parents", entities(GetRelatedEntities, "B"), {"C", "A", "D"}},
      {"tables related to C: itself twice", entities(GetRelatedEntities, "C"), {"A", "C", "B", "C"}},
      {"tables related to E: a parent gone", entities(GetRelatedEntities, "E"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.query(), c.expected);
  }

  // Results are appended to what the caller's list holds.
  QList<TKORConnection*> out;
  GetConnectionsByParent(table("A")->ID(), root, out);
  GetConnectionsByParent(table("F")->ID(), root, out);
  EXPECT_EQ(Names(out), QStringList({"A-B", "F-G"}));
}

TEST_F(ModelGraphTest, AttachedObjectsAndObjectsLeftWithoutConnections) {
  TObject* note = root.NewObject(KORObjectType::TextArea, QStringLiteral("note"));
  // The note is tied to A by this ID alone, without a connection.
  note->SetAOID(table("A")->ID());
  TObject* lonely = root.NewObject(KORObjectType::SubCategory, QStringLiteral("lonely"));
  // Nothing connects to this object at all, but it carries only the flag for a missing child
  // connection, so it appears in the second list below and not in the first.
  lonely->SetDeleteWhenNotChild(true);

  QList<TKORNamedObject*> out;
  GetAttachedObjects(table("A")->ID(), root, out);
  EXPECT_EQ(Names(out), QStringList({"note"}));
  out.clear();
  // S is the child of B-S but the parent of nothing.
  GetObjectsWithoutParentConnection(root, out);
  EXPECT_EQ(Names(out), QStringList({"S"}));
  out.clear();
  GetObjectsWithoutChildConnection(root, out);
  EXPECT_EQ(Names(out), QStringList({"lonely"}));
}

TEST_F(ModelGraphTest, AncestorsThroughRelationships) {
  struct Case {
    const char* name;
    const char* table;
    TKORRelationshipFilter follow;
    QStringList ancestors;
    bool ownAncestor;
  };
  // The walk goes up from each parent before taking the next one. From C it follows B-C to B, then
  // A-B to A, where the non-identifying C-A stops it, then D-B to D, and last the loop C-C back to
  // C. Each relationship is followed at most once, which ends the walk in a cycle, but a table may
  // be listed again. A table is its own ancestor when the walk comes back to it.
  const Case cases[] = {
      {"identifying and subcategory: a chain and a loop", "C", IsIdentifyingOrSubcategory, {"B", "A", "D", "C"}, true},
      {"identifying: a non-identifying one stops the walk", "A", IsIdentifyingOrSubcategory, {}, false},
      {"identifying: no cycle above B", "B", IsIdentifyingOrSubcategory, {"A", "D"}, false},
      {"identifying: a two-table cycle", "F", IsIdentifyingOrSubcategory, {"G", "F"}, true},
      {"every kind: round through the non-identifying one", "B", JoinsTwoObjects, {"A", "C", "B", "D"}, true},
      {"every kind but the loop", "C", JoinsTwoObjects, {"B", "A", "C", "D"}, true},
      {"a parent that is gone is passed over", "E", nullptr, {}, false},
      // C is met again below itself before its loop is taken from the top.
      {"no filter follows everything", "C", nullptr, {"B", "A", "C", "C", "D"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<TKORTable*> ancestors;
    CollectAncestors(root, *table(c.table), c.follow, ancestors);
    EXPECT_EQ(Names(ancestors), c.ancestors);
    EXPECT_EQ(IsOwnAncestor(root, *table(c.table), c.follow), c.ownAncestor);
  }

  QList<TKORTable*> ancestors;
  // The shorthand gives the same list as the filter for identifying and subcategory relationships.
  CollectIdentifyingAncestors(root, *table("C"), ancestors);
  EXPECT_EQ(Names(ancestors), QStringList({"B", "A", "D", "C"}));

  const auto inCycles = [this](const TKORRelationshipFilter& follow) {
    QStringList names;
    // The names are sorted below, so the order in which the members are returned does not matter.
    for (const TKORTable* member : GetEntitiesInCycles(root, follow)) names.append(member->GetName());
    names.sort();
    return names;
  };
  // Only tables on a cycle count: C by its loop, F and G by each other. B lies above C but is not
  // reached again from it through these kinds.
  EXPECT_EQ(inCycles(IsIdentifyingOrSubcategory), QStringList({"C", "F", "G"}));
  // Following C-A closes the ring A, B, C. This filter skips the loop C-C, but C is on the ring
  // anyway; D merely leads into it.
  EXPECT_EQ(inCycles(JoinsTwoObjects), QStringList({"A", "B", "C", "F", "G"}));
}

TEST_F(ModelGraphTest, WalksKeepTheirOwnMarks) {
  // Marks a check left set, or a walk of another caller in progress, do not
  // cut a walk short; the walk leaves them as they were.
  SetConnectionsVisited(true, root);
  QList<TKORTable*> ancestors;
  CollectIdentifyingAncestors(root, *table("C"), ancestors);
  EXPECT_EQ(Names(ancestors), QStringList({"B", "A", "D", "C"}));
  int marked = 0;
  for (const TKORNamedObject* object : root) {
    if (!dynamic_cast<const TKORConnection*>(object)) continue;
    EXPECT_TRUE(object->Visited()) << object->GetName().toStdString();
    ++marked;
  }
  // Seven relationships made by relate, the plain connection B-S and the one into E. The count
  // shows that the loop above did look at them.
  EXPECT_EQ(marked, 9);
  SetConnectionsVisited(false, root);
  for (const TKORNamedObject* object : root) EXPECT_FALSE(object->Visited()) << object->GetName().toStdString();
}

TEST(ModelGraph, LongChainsAndCycles) {
  // Far deeper than the fixture's graph, so that the walks are also tried at a depth where
  // recursion or repeated work would be costly.
  constexpr int kTables = 5000;
  GraphFixture::TRoot root;
  QList<TKOREntity*> chain;
  for (int i = 0; i < kTables; ++i) chain.append(root.NewEntity(QStringLiteral("T") + QString::number(i)));
  for (int i = 0; i + 1 < kTables; ++i) root.Relate(chain[i], chain[i + 1]);

  QList<TKORTable*> ancestors;
  CollectIdentifyingAncestors(root, *chain.last(), ancestors);
  // Asserted rather than expected, because first() and last() below need a list that is not empty.
  // The last table has the 4999 others above it, nearest first.
  ASSERT_EQ(ancestors.size(), kTables - 1);
  EXPECT_EQ(ancestors.first(), chain[kTables - 2]);
  EXPECT_EQ(ancestors.last(), chain.first());
  EXPECT_FALSE(IsOwnAncestor(root, *chain.last(), IsIdentifyingOrSubcategory));
  EXPECT_TRUE(GetEntitiesInCycles(root, IsIdentifyingOrSubcategory).isEmpty());

  // Closing the chain puts every table on one cycle.
  TRelationship* closing = root.Relate(chain.last(), chain.first(), Kind::NonIdentifying);
  EXPECT_TRUE(GetEntitiesInCycles(root, IsIdentifyingOrSubcategory).isEmpty());
  EXPECT_EQ(GetEntitiesInCycles(root, JoinsTwoObjects).size(), kTables);
  closing->kind = Kind::Identifying;
  EXPECT_TRUE(IsOwnAncestor(root, *chain[kTables / 2], IsIdentifyingOrSubcategory));
  EXPECT_EQ(GetEntitiesInCycles(root, IsIdentifyingOrSubcategory).size(), kTables);
}

TEST(ModelGraph, ListsByClassAndID) {
  GraphFixture::TRoot root;
  TKOREntity* orders = root.NewEntity(QStringLiteral("ORDERS"));
  TKOREntity* lines = root.NewEntity(QStringLiteral("LINES"));
  root.NewObject(KORObjectType::View, QStringLiteral("V"));
  root.Relate(orders, lines);

  QList<TKOREntity*> entities;
  FilterByClass(root, entities);
  EXPECT_EQ(Names(entities), QStringList({"ORDERS", "LINES"}));
  QList<TKORConnection*> connections;
  FilterByClass(root, connections);
  EXPECT_EQ(Names(connections), QStringList({"ORDERS_LINES"}));
  QList<TKORNamedObject*> mixed;
  FilterByClasses<TKORConnection, TKOREntity>(root, mixed);
  // The result follows the order of the root, not the order in which the classes are named.
  EXPECT_EQ(Names(mixed), QStringList({"ORDERS", "LINES", "ORDERS_LINES"}));
  mixed.clear();
  // Classes that overlap take an object once for each.
  FilterByClasses<TKORTable, TKOREntity>(root, mixed);
  // Each object is tested against both classes before the next one, so the duplicates stand side
  // by side.
  EXPECT_EQ(Names(mixed), QStringList({"ORDERS", "ORDERS", "LINES", "LINES"}));
  QStringList names{QStringLiteral("kept")};
  GetNamesOfClass<TKORDatabaseObject>(root, names);
  // Names are added after what the list already holds.
  EXPECT_EQ(names, QStringList({"kept", "ORDERS", "LINES", "V", "ORDERS_LINES"}));

  // Owns the objects; byID only points to them. They belong to no root, so their IDs can be chosen
  // freely and repeated.
  std::vector<std::unique_ptr<TObject>> loose;
  QList<TKORNamedObject*> byID;
  for (const int id : {7, 2, 5, 2}) {
    loose.push_back(std::make_unique<TObject>(nullptr, KORObjectType::View));
    loose.back()->SetID(id);
    // The suffix is the order of creation, which tells the two objects with ID 2 apart as id2.2
    // and id2.4.
    loose.back()->SetName(QStringLiteral("id") + QString::number(id) + u'.' + QString::number(loose.size()));
    byID.append(loose.back().get());
  }
  byID.insert(1, nullptr);
  SortObjectsByID(byID);
  // Equal IDs keep their earlier order, and the null entry goes to the end instead of being
  // dereferenced.
  EXPECT_EQ(Names(byID), QStringList({"id2.2", "id2.4", "id5.3", "id7.1", "<none>"}));
}

TEST(ModelGraph, RootDictionaryAndSchemaNames) {
  GraphFixture::TRoot root;
  TKOREntity* orders = root.NewEntity(QStringLiteral("ORDERS"));
  TKORAttribute* qty = TableFixture::AddColumn(*orders, QStringLiteral("QTY"));
  // Has the type of list that GetRootDictionary is compared with, since the root itself is of a
  // derived class.
  TKORNamedObjectsList* const list = &root;
  EXPECT_EQ(GetRootDictionary(qty), list);
  // The search climbs through the owners: from a constraint to its column or table and on to the
  // root. Without an owner, as for the loose object below, it gives null.
  EXPECT_EQ(GetRootDictionary(&qty->CheckConstraint()), list);
  EXPECT_EQ(GetRootDictionary(&orders->PKConstraint()), list);
  TObject loose(nullptr, KORObjectType::View);
  EXPECT_EQ(GetRootDictionary(&loose), nullptr);

  // Everything up to the last dot is removed, so "db.dbo.ORDERS" loses two parts and "dbo." leaves
  // an empty name.
  const QPair<QString, QString> cases[] = {
      {"dbo.ORDERS", "ORDERS"}, {"db.dbo.ORDERS", "ORDERS"}, {"ORDERS", "ORDERS"}, {"", ""}, {"dbo.", ""}};
  for (const auto& [name, stripped] : cases) EXPECT_EQ(StripSchemaName(name), stripped) << name.toStdString();
}

TEST(ModelGraph, ColumnsUsingADomainOrASequence) {
  TColumnRoot root;
  root.settings.simulateautonumber = 3;
  auto* money = root.New<TColumnDomain>(QStringLiteral("MONEY"));
  auto* other = root.New<TColumnDomain>(QStringLiteral("OTHER"));
  auto* sequence = root.New<TColumnSequence>(QStringLiteral("SEQ"));
  auto* orders = root.New<TColumnTable>(QStringLiteral("ORDERS"));
  auto* lines = root.New<TColumnTable>(QStringLiteral("LINES"));
  TKORAttribute* total = orders->AddAttribute(QStringLiteral("TOTAL"));
  TKORAttribute* orderID = orders->AddAttribute(QStringLiteral("ORDER_ID"));
  TKORAttribute* price = lines->AddAttribute(QStringLiteral("PRICE"));
  TKORAttribute* lineID = lines->AddAttribute(QStringLiteral("LINE_ID"));
  TKORAttribute* note = lines->AddAttribute(QStringLiteral("NOTE"));
  total->SetDomainID(money->ID());
  price->SetDomainID(money->ID());
  note->SetDomainID(other->ID());
  for (TKORAttribute* key : {orderID, lineID}) {
    key->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
    key->SetSequenceID(sequence->ID());
  }

  // The list starts with NOTE, which uses another domain. Its absence from the result shows that
  // these functions replace the list's content, unlike GetConnectionsByParent, which appends.
  QList<TKORAttribute*> out{note};
  GetAttributesUsingDomain(money->ID(), root, out);
  EXPECT_EQ(Names(out), QStringList({"TOTAL", "PRICE"}));
  GetAttributesUsingSequence(sequence->ID(), root, out);
  EXPECT_EQ(Names(out), QStringList({"ORDER_ID", "LINE_ID"}));
  // No object has this ID, and the names found by the previous call must be gone as well.
  GetAttributesUsingDomain(sequence->ID() + 100, root, out);
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
