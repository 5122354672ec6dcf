/*
 * Tests the dialog that copies selected columns of one entity into other entities. The source is
 * given to the constructor; the columns are chosen by selection in one list and the receiving
 * entities by check marks in the other, and accept() does the copying. The tests cover what the
 * lists offer, what a copy keeps and loses, the passing on of keys when nothing is copied, and the
 * refusal when no column is selected.
 */
#include "frmCopyAttributes.h"

#include "objectdialogstest.h"
#include "zRelationship.h"

#include <QListWidget>
#include <QPushButton>

namespace {

class CopyAttributesTest : public ObjectDialogTest {
protected:
  // Keeps the list's own order, so comparing the result also checks the sorting.
  static QStringList Items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
    return texts;
  }
  // Each text must be in the list: with no match value(0) is a null pointer, and the test would
  // crash here instead of failing a check.
  static void Select(QListWidget* list, const QStringList& texts) {
    for (const QString& text : texts) list->findItems(text, Qt::MatchExactly).value(0)->setSelected(true);
  }
  // Separate from Select() because the entity list goes by check marks, not by the selection. The
  // same rule on missing texts holds.
  static void Check(QListWidget* list, const QStringList& texts) {
    for (const QString& text : texts) list->findItems(text, Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
  }
};

// ORDERS is the source here, so it is missing from the entities on offer, and none of the others
// is checked beforehand.
TEST_F(CopyAttributesTest, TheListsOfferTheSourcesColumnsAndEveryOtherEntitySorted) {
  TFormCopyAttributes form(*orders);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Copy attributes"));
  EXPECT_EQ(form.OkButton()->text(), QStringLiteral("Copy"));
  EXPECT_EQ(Items(form.AttributeList()), QStringList({"CODE", "CUSTOMERID", "ORDERNO", "TOTAL"}));
  EXPECT_EQ(Items(form.EntityList()), QStringList({"CUSTOMER", "PRODUCT"}));
  EXPECT_EQ(form.EntityList()->item(0)->checkState(), Qt::Unchecked);
}

// Package columns copied into two entities: each gets copies of its own, with
// new IDs, no package link and no link to the source's autonumber trigger;
// a name the entity has already is made unique.
TEST_F(CopyAttributesTest, CopiesAreNewColumnsOfTheirOwnInEveryCheckedEntity) {
  TKORAttribute* stamp = product->Attributes().FindByClassAndName<TKORAttribute>(QStringLiteral("ChangedAt"));
  ASSERT_NE(stamp, nullptr);
  ASSERT_FALSE(stamp->PackageName().isEmpty());
  TKORAttribute* code = Column(product, 0);
  // Gives the source column a trigger of its own, so that the test can tell a copy that drops the
  // link from one that never had any.
  code->SetPropertyValue(QStringLiteral("AutoNumberTrigger"), QStringLiteral("Yes"));
  ASSERT_NE(code->StoredAutonumberTriggerID(), -1);
  // ORDERS has a trigger of the same ID the copy would name.
  ASSERT_NE(orders->Triggers().FindByID(code->StoredAutonumberTriggerID()), nullptr);

  TFormCopyAttributes form(*product);
  Select(form.AttributeList(), {"CODE", "ChangedAt"});
  Check(form.EntityList(), {"CUSTOMER", "ORDERS"});
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // The copies arrive as ChangedAt, then CODE: alphabetical without regard to case, and neither
  // the order of the Select() call nor that of the source, where CODE is column 0. ORDERS has a
  // CODE already, so its copy becomes CODE1.
  EXPECT_EQ(Names(customer->Attributes()), QStringList({"ID", "NAME", "EMAIL", "ChangedAt", "CODE"}));
  EXPECT_EQ(Names(orders->Attributes()), QStringList({"ORDERNO", "CUSTOMERID", "TOTAL", "CODE", "ChangedAt", "CODE1"}));
  QSet<const TKORAttribute*> copies;
  for (TKOREntity* entity : {customer, orders}) {
    const int count = entity->Attributes().Count();
    // The copies are the last two columns: 3 and 4 of CUSTOMER's five, 4 and 5 of ORDERS' six.
    for (int i = count - 2; i < count; ++i) {
      TKORAttribute* copy = Column(entity, i);
      copies.insert(copy);
      EXPECT_TRUE(copy->PackageName().isEmpty()) << copy->GetFullName().toStdString();
      EXPECT_EQ(copy->PackageItem(), -1);
      EXPECT_EQ(copy->StoredAutonumberTriggerID(), -1);
      EXPECT_FALSE(copy->HasAutonumberTrigger());
      EXPECT_EQ(entity->FindAttribute(copy->ID()), copy) << "a new ID of the entity's own";
      EXPECT_FALSE(entity->IsInPrimaryKey(copy->ID()));
    }
  }
  // Four different pointers: the two entities do not share a column object.
  EXPECT_EQ(copies.size(), 4);
  EXPECT_EQ(Column(customer, 3)->GetDefaultValue(), QStringLiteral("CURRENT_TIMESTAMP"));
  EXPECT_EQ(orders->Triggers().Count(), 3) << "no trigger of ORDERS was touched";
  EXPECT_EQ(product->Attributes().Count(), 5);
}

// With no entity checked nothing is copied, but the keys are still carried
// to the child entities.
TEST_F(CopyAttributesTest, WithNoEntityCheckedOnlyTheKeysArePropagated) {
  auto* relationship = dictionary->AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  relationship->SetParentObjectID(customer->ID());
  relationship->SetChildObjectID(orders->ID());
  relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
  relationship->CreateForeignKeys();
  dictionary->PropagateKeys();
  // Counted after the first propagation, so the column added later can only come from the second
  // key column of CUSTOMER.
  const int ordersColumns = orders->Attributes().Count();
  // Tracking is on just while NAME becomes part of the key. ORDERS does not have the new column
  // until the dialog is accepted, so the check at the end shows the dialog's own work.
  customer->SetTrackPKChanges(true);
  Column(customer, 1)->SetPrimaryKey(true);
  customer->SetTrackPKChanges(false);

  TFormCopyAttributes form(*customer);
  Select(form.AttributeList(), {"EMAIL"});
  form.accept();
  EXPECT_EQ(customer->Attributes().Count(), 3);
  EXPECT_EQ(product->Attributes().Count(), 5);
  EXPECT_EQ(orders->Attributes().Count(), ordersColumns + 1) << "the new key column reached ORDERS";
}

// Goes through the real button on a visible form, since the point is that the form does not close.
// An entity is checked, which leaves the missing column selection as the reason for the refusal.
TEST_F(CopyAttributesTest, NoAttributeSelectedIsRefusedAndTheDialogStaysOpen) {
  TFormCopyAttributes form(*customer);
  ShowActive(&form);
  Check(form.EntityList(), {"ORDERS"});
  Click(form.OkButton());
  EXPECT_EQ(errors, QStringList{"No attributes selected."});
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(orders->Attributes().Count(), 4);
  form.reject();
}

}  // namespace
