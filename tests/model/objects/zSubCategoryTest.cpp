/*
 * Checks subcategories and the connections that join them to tables, above all how deleting one
 * object pulls others with it. The fixture builds a small tree of seven objects and logs the name
 * of each deleted object through a callback on the root. Connections hold only the IDs of their
 * ends and look the objects up through the root, so the tests can move an end or let it point
 * nowhere. The rest covers creation by type, round trips and copying.
 */
#include "zSubCategory.h"

#include "zSchemaFixture.h"
#include "zSubCategoryConnection.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

// PERSON is the supertype of CUSTOMER and EMPLOYEE through the subcategory
// PERSON_KIND: one connection from the supertype to the subcategory, one from
// the subcategory to each subtype.
class SubCategoryTest : public ::testing::Test {
protected:
  // The tables and the subcategory come from member initialisers, which run before this body, so
  // their IDs exist when the connections are made. The three connection pointers start as null and
  // are filled here.
  SubCategoryTest() {
    subCategory->SetAOID(person->ID());
    toKind = Connect(QStringLiteral("C_PERSON"), person, subCategory);
    toCustomer = Connect(QStringLiteral("C_CUSTOMER"), subCategory, customer);
    toEmployee = Connect(QStringLiteral("C_EMPLOYEE"), subCategory, employee);
    root.SetOnDelete([this](TKORNamedObject* object) { deleted.append(object->GetName()); });
  }

  // The ends may be a table or a subcategory, since only the ID of each is stored.
  TKORSubCategoryConnection* Connect(const QString& name, const TKORNamedObject* parent, const TKORNamedObject* child) {
    TKORSubCategoryConnection* connection = root.New<TKORSubCategoryConnection>(name);
    connection->SetParentObjectID(parent->ID());
    connection->SetChildObjectID(child->ID());
    return connection;
  }

  TModel model;
  TRoot& root = model.root;
  TKOREntity* person = root.New<TKOREntity>(QStringLiteral("PERSON"));
  TKOREntity* customer = root.New<TKOREntity>(QStringLiteral("CUSTOMER"));
  TKOREntity* employee = root.New<TKOREntity>(QStringLiteral("EMPLOYEE"));
  TKORSubCategory* subCategory = root.New<TKORSubCategory>(QStringLiteral("PERSON_KIND"));
  TKORSubCategoryConnection* toKind = nullptr;
  TKORSubCategoryConnection* toCustomer = nullptr;
  TKORSubCategoryConnection* toEmployee = nullptr;
  QStringList deleted;
};

TEST_F(SubCategoryTest, NewObjects) {
  EXPECT_EQ(subCategory->ObjectType(), KORObjectType::SubCategory);
  EXPECT_TRUE(subCategory->DeleteWhenNotParent());
  EXPECT_TRUE(subCategory->DeleteWhenNotChild());
  EXPECT_TRUE(subCategory->ShowOnMainDiagram());
  EXPECT_EQ(toKind->ObjectType(), KORObjectType::SubCategoryConnection);
  for (TKORObjectType type : {KORObjectType::SubCategory, KORObjectType::SubCategoryConnection}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(IsObjectClassRegistered(type));
    // A cast to a reference throws if the created object is of an unrelated class, so a wrong
    // registration fails the test. The temporary object lives until the whole expression has been
    // evaluated.
    EXPECT_EQ(dynamic_cast<TKORDatabaseObject&>(*CreateObjectOfType(type, &root)).ObjectType(), type);
  }
}

TEST_F(SubCategoryTest, ConnectionsJoinTheirEndsByID) {
  EXPECT_EQ(toKind->GetParentObject(), person);
  EXPECT_EQ(toKind->GetChildObject(), subCategory);
  EXPECT_EQ(toCustomer->GetParentObject(), subCategory);
  EXPECT_EQ(toCustomer->GetChildObject(), customer);
  // The expected lists fix the order too: connections come back in the order in which they were
  // created.
  EXPECT_EQ(root.ConnectionsByParent(subCategory->ID()), (QList<TKORConnection*>{toCustomer, toEmployee}));
  EXPECT_EQ(root.ConnectionsByChild(subCategory->ID()), QList<TKORConnection*>{toKind});

  // Moving an end follows the ID.
  toEmployee->SetChildObjectID(person->ID());
  EXPECT_EQ(toEmployee->GetChildObject(), person);
  EXPECT_TRUE(root.ConnectionsByChild(employee->ID()).isEmpty());
  // An end that names no object resolves to none.
  toEmployee->SetChildObjectID(999);
  EXPECT_EQ(toEmployee->GetChildObject(), nullptr);
  // With no root there is nowhere to look up an ID, and the answer must be null.
  TKORSubCategoryConnection loose(nullptr);
  EXPECT_EQ(loose.GetParentObject(), nullptr);
}

TEST_F(SubCategoryTest, DeletingTheLastSubtypeConnectionDeletesTheSubcategory) {
  // One subtype connection is still left, so the subcategory remains a parent and nothing else is
  // deleted.
  root.DeleteObject(toCustomer);
  EXPECT_EQ(deleted, QStringList{"C_CUSTOMER"});
  ASSERT_TRUE(root.Contains(subCategory));

  root.DeleteObject(toEmployee);
  // The subcategory, left as parent of nothing, goes with the connection that
  // led to it; the innermost deletion is reported first.
  EXPECT_EQ(deleted, (QStringList{"C_CUSTOMER", "C_PERSON", "PERSON_KIND", "C_EMPLOYEE"}));
  // Of the seven objects, three connections and the subcategory are gone. The three tables stay,
  // as losing a connection does not delete them.
  EXPECT_EQ(root.Count(), 3);
}

TEST_F(SubCategoryTest, DeletingTheSupertypeTakesTheSubcategoryAndItsConnections) {
  root.DeleteObject(person);
  // Sorted because only the set of deleted names matters here, not the order of the cascade.
  deleted.sort();
  EXPECT_EQ(deleted, (QStringList{"C_CUSTOMER", "C_EMPLOYEE", "C_PERSON", "PERSON", "PERSON_KIND"}));
  EXPECT_TRUE(root.Contains(customer));
  EXPECT_TRUE(root.Contains(employee));
  // Five of the seven objects go, and just the two subtypes are left, now without any connection.
  EXPECT_EQ(root.Count(), 2);
}

TEST_F(SubCategoryTest, ElementRoundTrips) {
  subCategory->SetDescription(kDescription);
  subCategory->SetToDo(kToDo);
  QString written;
  const auto readCategory = RoundTrip(root, *subCategory, QStringLiteral("SUBCAT"), &written);
  EXPECT_EQ(readCategory->AOID(), person->ID());
  EXPECT_EQ(readCategory->Description(), kDescription);
  EXPECT_EQ(readCategory->ToDo(), kToDo);
  EXPECT_TRUE(readCategory->DeleteWhenNotParent());
  EXPECT_EQ(readCategory->WriteElement(QStringLiteral("SUBCAT")), written);

  toCustomer->SetDescription(QStringLiteral("\u039a\u03b1\u03c4\u03b7\u03b3\u03bf\u03c1\u03af\u03b1"));
  // The same variable is reused, so from here on it holds the connection's element and no longer
  // the subcategory's.
  const auto readConnection = RoundTrip(root, *toCustomer, QStringLiteral("SUBCATEGORYCONNECTION"), &written);
  EXPECT_EQ(readConnection->ParentObjectID(), subCategory->ID());
  EXPECT_EQ(readConnection->ChildObjectID(), customer->ID());
  EXPECT_EQ(readConnection->Description(), toCustomer->Description());
  EXPECT_EQ(readConnection->WriteElement(QStringLiteral("SUBCATEGORYCONNECTION")), written);
  EXPECT_TRUE(written.contains(QStringLiteral("<PARENTOBJECTID>%1</PARENTOBJECTID>").arg(subCategory->ID())));

  TKORSubCategoryConnection copy(&root);
  copy.AssignObject(*toCustomer, false);
  // Equal content means that both end IDs were copied along with the other written fields.
  EXPECT_EQ(copy.WriteContent(), toCustomer->WriteContent());
}

}  // namespace
