/*
 * Tests the list that owns a model's named objects, from issuing IDs to deleting objects with
 * everything that depends on them. Objects enter through New, Add or Insert, and the tests then
 * change them through their own setters, because the list's lookups by ID, old ID, attached-object
 * ID and name have to follow such changes. Several tests ask the same question before and after an
 * index can exist, since the answers must not depend on when it was built. The cascade tests share
 * a fixture with one small connected model and a delete callback that records names in the order
 * objects go.
 */
#include "zNamedObjectsList.h"

#include "zExceptions.h"
#include "zModelFixture.h"
#include "zNameCheckScope.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// Gives the names in list order, so one comparison checks both which objects are there and how
// they are arranged.
QStringList NamesOf(const TKORNamedObjectsList& list) {
  QStringList names;
  list.GetNames(names);
  return names;
}

}  // namespace

TEST(NamedObjectsList, IssuesIdsFromTwoAndNeverReissuesIdsRead) {
  // Each call uses up a number even though no object is added, so two callers cannot be given the
  // same ID.
  TTestRoot list;
  EXPECT_EQ(list.NextID(), 2);
  EXPECT_EQ(list.NextID(), 3);
  EXPECT_EQ(list.NextID(), 4);

  // Objects that bring their own IDs, here 7 and then 3: the counter must end at the highest, not
  // at the last one added, so the next ID is 8.
  TTestRoot read;
  for (int id : {7, 3}) {
    auto object = std::make_unique<TTestEntity>(&read);
    object->SetID(id);
    read.Add(std::move(object));
  }
  read.CheckLastID();
  EXPECT_EQ(read.LastID(), 7);
  EXPECT_EQ(read.NextID(), 8);

  // CheckLastID only raises the counter, while RecalcLastID sets it to the highest ID present and
  // so can lower it, here from 20 to 7.
  read.SetLastID(20);
  read.CheckLastID();  // nothing above the stored value: it stays
  EXPECT_EQ(read.LastID(), 20);
  read.RecalcLastID();
  EXPECT_EQ(read.LastID(), 7);

  // With no objects to read, the counter falls back to 1, the value from which the first issued ID
  // is 2.
  TTestRoot empty;
  empty.SetLastID(9);
  empty.RecalcLastID();
  EXPECT_EQ(empty.LastID(), 1);
}

TEST(NamedObjectsList, FindsByIdInAnyOrderAndFollowsIdChanges) {
  TTestRoot list;
  // The IDs are neither ascending nor descending, so a search that relied on the list being sorted
  // by ID would fail.
  for (int id : {9, 4, 6}) {
    auto object = std::make_unique<TTestEntity>(&list);
    object->SetID(id);
    object->SetName(QStringLiteral("E%1").arg(id));
    list.Add(std::move(object));
  }
  ASSERT_NE(list.FindByID(4), nullptr);
  EXPECT_EQ(list.FindByID(4)->GetName(), "E4");
  EXPECT_EQ(list.FindByID(5), nullptr);

  // The ID is changed on the object, not through the list, yet the old ID must stop answering and
  // the new one must start. The second argument of IsIDUnique is an object to leave out of the
  // check, so an object does not clash with itself.
  list.FindByID(6)->SetID(12);
  EXPECT_EQ(list.FindByID(6), nullptr);
  EXPECT_EQ(list.FindByID(12)->GetName(), "E6");
  EXPECT_FALSE(list.IsIDUnique(12, nullptr));
  EXPECT_TRUE(list.IsIDUnique(12, list.FindByID(12)));

  // A damaged file may repeat an ID: the first in list order wins.
  list.GetItem(2)->SetID(4);
  EXPECT_EQ(list.FindByID(4)->GetName(), "E4");
  // E4 and E6 both have ID 4. Moving E6 to the front changes the answer although no ID changed, so
  // reordering must reach the ID lookup too.
  list.Move(2, 0);
  EXPECT_EQ(list.FindByID(4)->GetName(), "E6");

  // After the reset every old ID is -1. A search for -1 therefore finds the first object, while
  // item 1 answers to its new value 33.
  list.ResetOldIDs();
  list.GetItem(1)->SetOldID(33);
  EXPECT_EQ(list.FindByOldID(33), list.GetItem(1));
  EXPECT_EQ(list.FindByOldID(-1), list.GetItem(0));

  // Three objects make 0 to 2 the valid positions, so 3 is the first one outside. FAIL leaves the
  // test at once if GetItem returns normally.
  try {
    list.GetItem(3);
    FAIL() << "expected an index error";
  } catch (const EKORIndexError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3).");
  }
}

TEST(NamedObjectsList, NameLookupsFollowRenamesAndDeletes) {
  TTestRoot list;
  TTestEntity* customer = list.New<TTestEntity>(QStringLiteral("Customer"));
  list.New<TTestEntity>(QStringLiteral("Orders"));

  // Name lookups ignore case. After the rename the old name must find nothing, in whatever
  // spelling it is asked for.
  EXPECT_EQ(list.FindByName(QStringLiteral("CUSTOMER")), customer);
  customer->SetName(QStringLiteral("Client"));
  EXPECT_EQ(list.FindByName(QStringLiteral("customer")), nullptr);
  EXPECT_EQ(list.FindByName(QStringLiteral("client")), customer);
  EXPECT_EQ(list.FindByClassAndName<TTestEntity>(QStringLiteral("CLIENT")), customer);
  EXPECT_EQ(list.FindByClassAndName<TTestSubCategory>(QStringLiteral("CLIENT")), nullptr);
  EXPECT_EQ(list.FindByTypeAndName(KORObjectType::Entity, QStringLiteral("client")), customer);
  EXPECT_EQ(list.FindByTypeAndName(KORObjectType::View, QStringLiteral("client")), nullptr);

  // A name built from its template is looked up by that name.
  customer->SetNameTemplate(QStringLiteral("T_CLIENT"));
  // While the template is in use it supplies the name, so the stored name "Client" counts as free.
  // Switching it off brings the stored name back for the checks below.
  customer->SetUseTemplate(true);
  EXPECT_EQ(list.FindByName(QStringLiteral("t_client")), customer);
  EXPECT_FALSE(list.NameExists(QStringLiteral("Client")));
  customer->SetUseTemplate(false);

  list.ChangeNameCase(1);
  EXPECT_EQ(NamesOf(list), QStringList({"CLIENT", "ORDERS"}));
  EXPECT_EQ(customer->NameTemplate(), "T_CLIENT");
  EXPECT_EQ(list.FindByName(QStringLiteral("Orders"))->GetName(), "ORDERS");

  // Renaming an object to another spelling of its own name is accepted.
  EXPECT_TRUE(list.IsNameUnique(QStringLiteral("client"), customer));
  EXPECT_FALSE(list.IsNameUnique(QStringLiteral("client"), nullptr));

  // The list owns the object, so the customer pointer must not be used after this call. The object
  // was the first one issued an ID, hence the lookup of 2.
  list.DeleteObject(customer);
  EXPECT_EQ(list.FindByName(QStringLiteral("CLIENT")), nullptr);
  EXPECT_EQ(list.FindByID(2), nullptr);
  EXPECT_TRUE(list.IsNameUnique(QStringLiteral("client"), nullptr));
}

TEST(NamedObjectsList, ShortAndLongListsAnswerAlikeBeforeAndAfterTheirIndexes) {
  // A few objects are searched in place until an index exists; a long list
  // indexes at once, or reads its names once while a name check scope lives
  // and no name changes. Either way the answers are the same.
  for (const int size : {3, 16, 17, 40}) {
    SCOPED_TRACE(size);
    for (const bool indexedFirst : {false, true})
    for (const bool scoped : {false, true}) {
      SCOPED_TRACE(indexedFirst ? "indexed first" : "in place first");
      SCOPED_TRACE(scoped ? "in a name check scope" : "without a scope");
      // Declared before the list, so the scope, when there is one, outlives the list and covers
      // every lookup and change in this pass.
      std::optional<TKORNameCheckScope> scope;
      if (scoped) scope.emplace();
      TTestRoot list;
      QList<TTestEntity*> objects;
      for (int i = 0; i < size; ++i) {
        auto object = std::make_unique<TTestEntity>(&list);
        object->SetID(100 + i);
        object->SetName(QStringLiteral("Column%1").arg(i));
        // The plain pointer is kept because ownership moves to the list on the next line; it stays
        // usable until the object is deleted.
        objects.append(object.get());
        list.Add(std::move(object));
      }
      // A damaged file may repeat an ID: the first in list order is found.
      objects.last()->SetID(100);
      // The results are thrown away: these calls are made only so that the name and ID lookups
      // have been asked once before the checks start.
      if (indexedFirst) {
        list.FindByName(QStringLiteral("COLUMN0"));
        list.IsIDUnique(100, nullptr);
      }
      EXPECT_EQ(list.FindByID(100), objects.first());
      EXPECT_EQ(list.FindByID(101), objects[1]);
      EXPECT_EQ(list.FindByID(99), nullptr);
      EXPECT_EQ(list.IndexOf(objects.last()), size - 1);
      EXPECT_EQ(list.FindByName(QStringLiteral("COLUMN1")), objects[1]);
      // "Column" is the beginning of every name here but the whole of none, so a lookup that
      // matched prefixes would show up.
      EXPECT_EQ(list.FindByName(QStringLiteral("Column")), nullptr);
      EXPECT_FALSE(list.IsNameUnique(QStringLiteral("column1"), nullptr));
      // Object 1 is itself the only holder of the name, so leaving it out makes the name unique.
      // Leaving out object 0 does not help, as object 1 still holds it.
      EXPECT_TRUE(list.IsNameUnique(QStringLiteral("COLUMN1"), objects[1]));
      EXPECT_FALSE(list.IsNameUnique(QStringLiteral("Column1"), objects[0]));
      EXPECT_TRUE(list.IsNameUnique(QStringLiteral("Column"), nullptr));
      // Two objects now share the name in different spellings. Leaving out one of them still finds
      // the other, a lookup by name returns the first in list order, and the given-up name
      // "Column0" becomes free.
      objects[0]->SetName(QStringLiteral("COLUMN1"));
      EXPECT_FALSE(list.IsNameUnique(QStringLiteral("column1"), objects[1]));
      EXPECT_EQ(list.FindByName(QStringLiteral("column1")), objects[0]);
      EXPECT_TRUE(list.IsNameUnique(QStringLiteral("column0"), nullptr));
      // Only object 1 holds the name from here on, and objects[0] no longer points to a living
      // object.
      list.DeleteObject(objects[0]);
      EXPECT_TRUE(list.IsNameUnique(QStringLiteral("column1"), objects[1]));
      EXPECT_FALSE(list.IsNameUnique(QStringLiteral("column1"), nullptr));
      // Numbered names, remembered by a long list and tried in place by a
      // short one, take a number given up at once.
      EXPECT_EQ(list.GetUniqueName(QStringLiteral("column"), true, nullptr), QStringLiteral("column%1").arg(size));
      // Numbering starts at 1, so the free "Column0" is passed over. With size 3, Column1 and
      // Column2 are taken and the answer above is column3; renaming object 2 frees its number and
      // the answer drops to column2.
      objects[2]->SetName(QStringLiteral("X"));
      EXPECT_EQ(list.GetUniqueName(QStringLiteral("column"), true, nullptr), QStringLiteral("column2"));
    }
  }
}

TEST(NamedObjectsList, NameCheckScopeServesTwoListsInTurnAndReadsNamesAgainForAnotherList) {
  // As the model check asks: a table's name in the model, then its columns'
  // names in the table, table after table.
  const TKORNameCheckScope scope;
  std::array<TTestRoot, 3> lists;
  for (size_t n = 0; n < lists.size(); ++n)
    for (int i = 0; i < 20; ++i) {
      auto object = std::make_unique<TTestEntity>(&lists[n]);
      object->SetID(i + 1);
      // With i % 19, items 0 and 19 both get the ending 0 and every other name occurs once. Each
      // list thus has exactly one repeated name, and its own number keeps its names apart from the
      // other lists' names.
      object->SetName(QStringLiteral("List%1_%2").arg(n).arg(i % 19));
      lists[n].Add(std::move(object));
    }
  // The second round comes back to each list after the others have been asked, so names remembered
  // for one list must not answer for another.
  for (int round = 0; round < 2; ++round)
    for (size_t n = 0; n < lists.size(); ++n) {
      SCOPED_TRACE(n);
      const QString repeated = QStringLiteral("list%1_0").arg(n);
      // Item 0 is left out of the check, but item 19 carries the same name, so it is still not
      // unique.
      EXPECT_FALSE(lists[n].IsNameUnique(repeated, lists[n].GetItem(0)));
      EXPECT_TRUE(lists[n].IsNameUnique(QStringLiteral("LIST%1_5").arg(n), lists[n].GetItem(5)));
      EXPECT_FALSE(lists[n].IsNameUnique(QStringLiteral("LIST%1_5").arg(n), nullptr));
      // Another list's names are not this list's.
      EXPECT_TRUE(lists[n].IsNameUnique(QStringLiteral("List%1_5").arg((n + 1) % lists.size()), nullptr));
    }
}

TEST(NamedObjectsList, MakesUniqueNamesAndAlwaysEnds) {
  // A maxLength of -1 means no limit, and force asks for a number even when the plain base is
  // free.
  struct Case {
    const char* name;
    QStringList taken;
    QString base;
    int maxLength;
    bool force;
    QString expected;
  };
  const Case cases[] = {
      {"free base", {}, "Entity", -1, false, "Entity"},
      {"counter after taken ones", {"Entity", "Entity1"}, "Entity", -1, false, "Entity2"},
      {"case counts as taken", {"ENTITY"}, "Entity", -1, false, "Entity1"},
      {"forced number", {}, "Entity", -1, true, "Entity1"},
      {"shortened to fit", {"ABCDEFGH"}, "ABCDEFGH", 8, false, "ABCDEFG"},
      {"shortened with counter", {"ABCDEFGH", "ABCDEFG"}, "ABCDEFGH", 8, false, "ABCDEFG1"},
      {"fits as it is", {}, "ABCDEFGH", 8, false, "ABCDEFGH"},
      {"one character", {}, "ABC", 1, false, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRoot list;
    for (const QString& name : c.taken) list.New<TTestEntity>(name);
    // With a limit of 8 and "ABCDEFGH" taken, the name first loses its last character. If
    // "ABCDEFG" is taken as well, a counter is added to it, and "ABCDEFG1" is again exactly 8
    // long.
    EXPECT_EQ(list.MakeUniqueName(c.base, c.maxLength, c.force, nullptr), c.expected);
    // GetUniqueName takes no length, so it can be compared only in the cases without a limit.
    if (c.maxLength < 0) {
      EXPECT_EQ(list.GetUniqueName(c.base, c.force, nullptr), c.expected);
    }
  }

  // A name given up (deleted or renamed) is offered again.
  TTestRoot list;
  for (const char* name : {"Entity", "Entity1", "Entity2"}) list.New<TTestEntity>(QString::fromLatin1(name));
  EXPECT_EQ(list.GetUniqueName(QStringLiteral("Entity"), false, nullptr), "Entity3");
  // Frees a number in the middle: the lowest free one is offered, not the one after the highest.
  // The result keeps the spelling of the base that was asked for, here lower case.
  list.DeleteObject(list.FindByName(QStringLiteral("Entity1")));
  EXPECT_EQ(list.GetUniqueName(QStringLiteral("entity"), false, nullptr), "entity1");
  list.New<TTestEntity>(QStringLiteral("Entity1"));
  EXPECT_EQ(list.GetUniqueName(QStringLiteral("Entity"), true, nullptr), "Entity3");
  TKORNamedObject* second = list.FindByName(QStringLiteral("Entity2"));
  second->SetName(QStringLiteral("Other"));
  EXPECT_EQ(list.GetUniqueName(QStringLiteral("Entity"), false, nullptr), "Entity2");
  // The excepted object's own name counts as free.
  EXPECT_EQ(list.GetUniqueName(QStringLiteral("Entity"), true, list.FindByName(QStringLiteral("Entity1"))), "Entity1");

  // No room for a counter: a clear error instead of an endless search.
  struct Impossible {
    const char* name;
    QStringList taken;
    int maxLength;
  };
  // With a limit of 0 not even one character fits. With a limit of 1, "AB" can only shrink to "A",
  // which is taken, and "A1" would be too long.
  const Impossible impossible[] = {{"max 0", {}, 0}, {"max 1, all taken", {"A"}, 1}};
  for (const Impossible& c : impossible) {
    SCOPED_TRACE(c.name);
    TTestRoot list;
    for (const QString& name : c.taken) list.New<TTestEntity>(name);
    try {
      list.MakeUniqueName(QStringLiteral("AB"), c.maxLength, false, nullptr);
      FAIL() << "expected a name error";
    } catch (const EKORNameError& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("No unique name of at most %1 characters can be made from \"AB\".").arg(c.maxLength));
    }
  }
}

TEST(NamedObjectsList, SortsByNamePosAndId) {
  TTestRoot list;
  const QList<QPair<QString, int>> objects = {{"b", 2}, {"A", 1}, {"a", 2}};
  for (const auto& [name, pos] : objects) list.New<TTestEntity>(name)->SetPosNR(pos);

  list.SortByName();
  // "A" was added before "a" but comes out after it, so names that differ only in case do not
  // simply keep their list order.
  EXPECT_EQ(NamesOf(list), QStringList({"a", "A", "b"}));
  list.SortByName();  // sorting again changes nothing
  EXPECT_EQ(NamesOf(list), QStringList({"a", "A", "b"}));
  EXPECT_EQ(list.IndexOf(list.FindByName(QStringLiteral("b"))), 2);

  // Before this sort the order is a, A, b with positions 2, 1, 2. "A" moves to the front, and a
  // and b stay as the name sort left them, although b was added first.
  list.SortByPosNR();  // equal values keep their order
  EXPECT_EQ(NamesOf(list), QStringList({"A", "a", "b"}));

  list.SortByID();  // IDs were issued b, A, a
  EXPECT_EQ(NamesOf(list), QStringList({"b", "A", "a"}));
  EXPECT_EQ(list.FindByID(4)->GetName(), "a");

  // "_" sorts after the letters: names are compared upper-cased.
  TTestRoot underscores;
  // Upper-cased, the names are A_B, AB and AA, and "_" has a higher code than "Z". Compared in
  // lower case, "_" would come before the letters and a_b would be first.
  for (const char* name : {"a_b", "AB", "aa"}) underscores.New<TTestEntity>(QString::fromLatin1(name));
  underscores.SortByName();
  EXPECT_EQ(NamesOf(underscores), QStringList({"aa", "AB", "a_b"}));
}

TEST(NamedObjectsList, WritesCollectionBlocks) {
  TTestRoot list;
  list.New<TTestEntity>(QStringLiteral("E"));
  list.New<TTestSubCategory>(QStringLiteral("S"));

  // A collection without matching objects still writes its opening and closing tags. The block
  // starts with a line break and ends without one.
  EXPECT_EQ(list.WriteCollection<TTestRelationship>(QStringLiteral("RELATIONSHIPS")),
            "\r\n<RELATIONSHIPS>\r\n</RELATIONSHIPS>");
  const QString entities = list.WriteCollection<TTestEntity>(QStringLiteral("ENTITIES"));
  EXPECT_TRUE(entities.startsWith("\r\n<ENTITIES>\r\n<ENT>\r\n<NAME>E</NAME>"));
  EXPECT_FALSE(entities.contains("SUBCAT"));
  // The class given selects the objects, and derived classes count: the common base class takes in
  // the subcategory that the entity block left out.
  EXPECT_TRUE(list.WriteCollection<TKORDatabaseObject>(QStringLiteral("ALL")).contains("<SUBCAT>"));
}

// Lists index IDs, old IDs, attached-object IDs and names when first asked:
// a list asked before every change and one asked only after them all answer
// alike.
TEST(NamedObjectsList, IndexesBuiltOnFirstLookupAgreeWithIndexesKeptInStep) {
  // Turns all answers into one list of strings, with "-" for an object not found, so two models
  // can be compared entry by entry. The IDs and names asked for include ones that are missing,
  // changed or spelled in another case.
  const auto lookups = [](const TKORNamedObjectsList& list) {
    QStringList found;
    const auto name = [](const TKORNamedObject* object) { return object ? object->GetName() : QStringLiteral("-"); };
    for (int id : {-1, 2, 3, 4, 5, 6, 9, 40})
      found << name(list.FindByID(id)) << name(list.FindByOldID(id)) << QString::number(list.AttachedObjects(id).size())
            << QString::number(list.IsIDUnique(id, nullptr));
    for (const char* text : {"a", "B", "bee", "c", "d", "D1", "E"})
      found << name(list.FindByName(QLatin1String(text))) << list.GetUniqueName(QLatin1String(text), false, nullptr);
    return found;
  };
  // Inserting E at 1 gives A, E, Bee, C, D. Bee is then taken out while another object's
  // attachment and the names' case change, and is added back at the end, at position 4. What the
  // lookups know of it must go when it leaves and return with it.
  const auto changes = [](TTestRoot& list) {
    for (const char* text : {"A", "B", "C", "D"}) list.New<TTestEntity>(QLatin1String(text));
    list.GetItem(1)->SetName(QStringLiteral("Bee"));
    list.GetItem(2)->SetID(9);
    list.GetItem(0)->SetOldID(5);
    list.GetItem(3)->SetAOID(2);
    list.Insert(1, std::make_unique<TTestEntity>(&list))->SetName(QStringLiteral("E"));
    std::unique_ptr<TKORNamedObject> taken = list.Take(list.GetItem(2));
    list.GetItem(0)->SetAOID(9);
    list.ChangeNameCase(2);
    list.Add(std::move(taken))->SetOldID(4);
  };

  TTestRoot early;
  // Called for its effect, not its result: every kind of lookup has been asked before the changes
  // begin.
  lookups(early);
  changes(early);
  TTestRoot late;
  changes(late);
  EXPECT_EQ(lookups(late), lookups(early));
  EXPECT_EQ(late.FindByName(QStringLiteral("BEE")), late.GetItem(4));
  EXPECT_EQ(late.FindByOldID(4), late.GetItem(4));
  EXPECT_EQ(late.AttachedObjects(9).size(), 1);

  // Dropped and built again: what template-built names answer now counts.
  late.GetItem(2)->SetNameTemplate(QStringLiteral("T9"));
  late.GetItem(2)->SetUseTemplate(true);
  late.ReindexNames();
  EXPECT_EQ(late.FindByName(QStringLiteral("t9")), late.GetItem(2));
  // The counter is appended to the whole name, so the taken "T9" gives "T91" and not "T10".
  EXPECT_EQ(late.GetUniqueName(QStringLiteral("T9"), false, nullptr), "T91");
}

TEST(NamedObjectsList, FindsTheCorrespondingObjectOfTheSameClass) {
  TTestRoot oldModel;
  TTestRoot newModel;
  TTestEntity* oldEntity = oldModel.New<TTestEntity>(QStringLiteral("E"));
  oldModel.New<TTestSubCategory>(QStringLiteral("S"));
  newModel.New<TTestSubCategory>(QStringLiteral("S"));  // ID 2, another class
  TTestEntity* newEntity = newModel.New<TTestEntity>(QStringLiteral("E"));
  // The subcategory and the entity now share ID 2, with the subcategory first in the list. A
  // search by ID alone would return the wrong class.
  newEntity->SetID(2);

  EXPECT_EQ(newModel.FindCorresponding(oldEntity), newEntity);
  EXPECT_EQ(oldModel.FindCorresponding(oldModel.GetItem(1)), oldModel.GetItem(1));
  // The new model does have a subcategory named S, but under ID 2, so an equal name and class are
  // not enough for a match.
  EXPECT_EQ(newModel.FindCorresponding(oldModel.GetItem(1)), nullptr);  // ID 3 is not there
}

// The model of the cascade: entity E is parent of relationship R (to F) and
// supertype of subcategory S (attached to E), which is joined to E by SC0 and to
// its subtypes F and G by SC1 and SC2.
class CascadeFixture : public ::testing::Test {
protected:
  // IDs are issued in the order of these calls, so E gets 2. The callback is set last, when the
  // whole model stands.
  void SetUp() override {
    e = root.New<TTestEntity>(QStringLiteral("E"));
    f = root.New<TTestEntity>(QStringLiteral("F"));
    g = root.New<TTestEntity>(QStringLiteral("G"));
    r = Connect<TTestRelationship>(QStringLiteral("R"), e, f);
    s = root.New<TTestSubCategory>(QStringLiteral("S"));
    s->SetAOID(e->ID());
    sc0 = Connect<TTestSubConnection>(QStringLiteral("SC0"), e, s);
    sc1 = Connect<TTestSubConnection>(QStringLiteral("SC1"), s, f);
    sc2 = Connect<TTestSubConnection>(QStringLiteral("SC2"), s, g);
    root.SetOnDelete([this](TKORNamedObject* object) {
      // The object has left the list but is still whole.
      EXPECT_FALSE(root.Contains(object));
      EXPECT_TRUE(object->Deleting());
      deleted.append(object->GetName());
    });
  }

  template <class T>
  T* Connect(const QString& name, TKORNamedObject* parent, TKORNamedObject* child) {
    T* connection = root.New<T>(name);
    // A connection stores the IDs of its ends, not pointers, so an end can be resolved only while
    // its object is in the list.
    connection->SetParentObjectID(parent->ID());
    connection->SetChildObjectID(child->ID());
    return connection;
  }

  // No remaining connection refers to an ID that is not in the list.
  void ExpectNoDanglingIds() {
    for (TKORNamedObject* object : root) {
      if (auto* connection = dynamic_cast<TKORConnection*>(object)) {
        EXPECT_NE(connection->GetParentObject(), nullptr) << connection->GetName().toStdString();
        EXPECT_NE(connection->GetChildObject(), nullptr) << connection->GetName().toStdString();
      }
      // An AOID of -1 means the object is attached to nothing, so there is no ID to look up.
      if (object->AOID() != -1) {
        EXPECT_NE(root.FindByID(object->AOID()), nullptr);
      }
    }
  }

  TTestRoot root;
  TTestEntity* e = nullptr;
  TTestEntity* f = nullptr;
  TTestEntity* g = nullptr;
  TTestRelationship* r = nullptr;
  TTestSubCategory* s = nullptr;
  TTestSubConnection* sc0 = nullptr;
  TTestSubConnection* sc1 = nullptr;
  TTestSubConnection* sc2 = nullptr;
  QStringList deleted;
};

TEST_F(CascadeFixture, DeletingAnEntityTakesItsConnectionsAndAttachedObjects) {
  EXPECT_EQ(root.ConnectionsByParent(s->ID()), QList<TKORConnection*>({sc1, sc2}));
  EXPECT_EQ(r->GetParentObject(), e);

  root.DeleteObject(e);

  // Innermost first: SC0's delete leaves S without a supertype connection, so S
  // goes inside it, and S takes its own connections first.
  EXPECT_EQ(deleted, QStringList({"R", "SC1", "SC2", "S", "SC0", "E"}));
  // F and G stay: being the other end of a deleted connection does not delete an object.
  EXPECT_EQ(NamesOf(root), QStringList({"F", "G"}));
  EXPECT_TRUE(root.ConnectionsByChild(f->ID()).isEmpty());
  EXPECT_TRUE(root.AttachedObjects(2).isEmpty());
  ExpectNoDanglingIds();
}

TEST_F(CascadeFixture, DeletingTheLastSubtypeConnectionDeletesTheSubcategory) {
  // SC2 still joins S to a subtype, so S stays for now.
  root.DeleteObject(sc1);
  EXPECT_EQ(deleted, QStringList({"SC1"}));
  EXPECT_NE(root.FindByName(QStringLiteral("S")), nullptr);

  root.DeleteObject(sc2);
  // Removing SC2 leaves S without subtypes, so S goes too and takes SC0 first. SC2 is reported
  // last because its own callback runs after the deletes it sets off. R is untouched, as it does
  // not involve S.
  EXPECT_EQ(deleted, QStringList({"SC1", "SC0", "S", "SC2"}));
  EXPECT_EQ(NamesOf(root), QStringList({"E", "F", "G", "R"}));
  ExpectNoDanglingIds();
}

TEST_F(CascadeFixture, ConnectionIndexFollowsMovedEnds) {
  // R now hangs on G, so deleting E must leave it and deleting G must take it. An index still
  // holding the old parent would get both wrong.
  r->SetParentObjectID(g->ID());
  root.DeleteObject(e);
  EXPECT_NE(root.FindByName(QStringLiteral("R")), nullptr);
  root.DeleteObject(g);
  EXPECT_EQ(root.FindByName(QStringLiteral("R")), nullptr);
  EXPECT_TRUE(deleted.contains("R"));
  ExpectNoDanglingIds();
}

TEST_F(CascadeFixture, FreeAllAndDeletingForeignObjectsFireNothing) {
  TTestRoot other;
  TTestEntity* stranger = other.New<TTestEntity>(QStringLiteral("X"));
  // Neither an object of another list nor an unknown ID changes anything: the stranger stays where
  // it is and all eight fixture objects remain.
  root.DeleteObject(stranger);
  root.DeleteByID(999);
  EXPECT_EQ(other.Count(), 1);
  EXPECT_EQ(root.Count(), 8);

  // Emptying the whole list skips the callback, unlike deleting objects one by one, and the names
  // must be forgotten with the objects.
  root.FreeAll();
  EXPECT_TRUE(root.IsEmpty());
  EXPECT_TRUE(deleted.isEmpty());
  EXPECT_EQ(root.FindByName(QStringLiteral("E")), nullptr);
}

TEST(NamedObjectsList, DeletingEveryObjectOfALargeModelFiresOnDeleteOncePerObject) {
  TTestRoot root;
  std::vector<TTestEntity*> entities;
  for (int i = 0; i < 4000; ++i) entities.push_back(root.New<TTestEntity>(QStringLiteral("E%1").arg(i)));
  // Joins the entities in pairs, 0 with 1, 2 with 3 and so on, which makes 2000 relationships.
  for (int i = 0; i + 1 < 4000; i += 2) {
    auto* relation = root.New<TTestRelationship>(QStringLiteral("R%1").arg(i));
    relation->SetParentObjectID(entities[i]->ID());
    relation->SetChildObjectID(entities[i + 1]->ID());
  }
  // Each subcategory gets one connection up and only one down, so deleting the down connection
  // takes the subcategory and its up connection with it.
  for (int i = 0; i < 100; ++i) {
    auto* sub = root.New<TTestSubCategory>(QStringLiteral("S%1").arg(i));
    sub->SetAOID(entities[i]->ID());
    auto* up = root.New<TTestSubConnection>(QStringLiteral("U%1").arg(i));
    up->SetParentObjectID(entities[i]->ID());
    up->SetChildObjectID(sub->ID());
    auto* down = root.New<TTestSubConnection>(QStringLiteral("D%1").arg(i));
    down->SetParentObjectID(sub->ID());
    down->SetChildObjectID(entities[i + 200]->ID());
  }
  int deletes = 0;
  root.SetOnDelete([&deletes](TKORNamedObject*) { ++deletes; });
  // Read before the deleting starts: 4000 entities, 2000 relationships and 300 subcategory objects
  // make 6300. One DeleteObject call can remove several objects, so the loop asks for the count
  // anew each time, and the callbacks, not the calls, must add up to the total.
  const int total = root.Count();
  while (!root.IsEmpty()) root.DeleteObject(root.GetItem(root.Count() - 1));
  EXPECT_EQ(deletes, total);
}
