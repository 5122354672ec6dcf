/*
 * Tests the relationship dialog, its panel of linked columns, the dialog that orders the pairs,
 * and the small drawing that shows the notation. A test opens TFormRelationship on a relationship,
 * changes its widgets and confirms through TryOK, which turns a refusal into text. The panel keeps
 * the parent and child columns in two lists that match index for index; the arrange dialog works
 * on those same lists by reference, and the relationship's stored pairs change on OK. Refusals are
 * checked against a ModelText taken before the form was opened.
 */
#include "frmArrangeLinkedAttributesOrder.h"
#include "frmRelationship.h"
#include "objectmodelfixture.h"
#include "zConstraint.h"
#include "zLabeledControls.h"
#include "zLinkedAttributesPanel.h"
#include "zRelationshipExample.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

namespace {

using LinkState = TKORLinkedAttributesPanel::LinkState;

// Gives a test CUSTOMER with a key of two columns and ORDERS with a possible partner for each of
// them. Just the first pair is linked, so linked, free and half-taken combinations are all at
// hand.
class RelationshipDialogTest : public ObjectModelTest {
protected:
  void SetUp() override {
    ObjectModelTest::SetUp();
    customer = Entity(QStringLiteral("CUSTOMER"), {"ID", "CODE", "NAME"});
    // The abbreviations differ from the table names so that the preview test can tell which of the
    // two a placeholder was replaced with.
    customer->SetAbbreviation(QStringLiteral("CUS"));
    customer->GetAttribute(0)->SetPrimaryKey(true);
    customer->GetAttribute(1)->SetPrimaryKey(true);
    orders = Entity(QStringLiteral("ORDERS"), {"ORDERNO", "CUST_ID", "CUST_CODE", "NOTE"});
    orders->SetAbbreviation(QStringLiteral("ORD"));
    orders->GetAttribute(0)->SetPrimaryKey(true);
    // Linked by hand: ID to CUST_ID only.
    relationship = dynamic_cast<TKORRelationship*>(dictionary->AddNewObject(KORObjectType::Relationship));
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    // A pair is the parent column's ID followed by the child column's. The tests read pairs back
    // in that order.
    relationship->AddPair(customer->GetAttribute(0)->ID(), orders->GetAttribute(1)->ID());
  }

  // Tries OK; the message of a refusal, or empty when the dialog closed.
  static QString TryOK(TFormRelationship& form) {
    // accept is called directly, so a refusal thrown by it arrives here instead of passing through
    // Qt's event handling. Exceptions of other types are not caught and fail the test.
    try {
      form.accept();
    } catch (const EKORError& error) {
      return error.Message();
    }
    return QString();
  }

  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKORRelationship* relationship = nullptr;
};

TEST_F(RelationshipDialogTest, ThePreviewsShowTheNamesTheModelWillBuild) {
  struct Case {
    const char* nameTemplate;
    const char* fkTemplate;
    const char* name;
    const char* fkName;
  };
  // Placeholders are recognised in capitals as well as in small letters, and blanks around a name
  // are cut off. %relname% stands for the finished name, not for its template: "  plain  " gives
  // "plain", and "%relname%2" then gives "plain2".
  const Case cases[] = {
      {"%parent%_%child%", "FK_%relname%", "CUSTOMER_ORDERS", "FK_CUSTOMER_ORDERS"},
      {"%PARENTTABLENAME%-%childtablename%", "%relationshipname%", "CUSTOMER-ORDERS", "CUSTOMER-ORDERS"},
      {"R_%parentabb%_%childabb%", "F_%parenttableabbreviation%", "R_CUS_ORD", "F_CUS"},
      {"  plain  ", "%relname%2", "plain", "plain2"},
      // The long form wins; the model leaves the short one as it stands.
      {"%parenttablename%_%parent%", "X", "CUSTOMER_%parent%", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameTemplate);
    TFormRelationship form(*relationship, 0, false);
    // The foreign key's template is set while the name is still the old one. Its preview can be
    // right only if the later change of the name refreshes it too.
    form.FKNameCombo()->setEditText(QLatin1String(c.fkTemplate));
    form.NameCombo()->setEditText(QLatin1String(c.nameTemplate));
    EXPECT_EQ(form.NamePreview()->text(), QLatin1String(c.name));
    EXPECT_EQ(form.FKNamePreview()->text(), QLatin1String(c.fkName));
  }
  // What the preview shows is what OK stores, placeholders of any kind.
  TFormRelationship form(*relationship, 0, false);
  form.NameCombo()->setEditText(QStringLiteral("REL_%counter%_%child%"));
  form.FKNameCombo()->setEditText(QStringLiteral("FK%counter%"));
  // Both texts are read before OK, because the counter could give another number once the names
  // have been stored.
  const QString shown = form.NamePreview()->text();
  const QString fkShown = form.FKNamePreview()->text();
  EXPECT_EQ(TryOK(form), QString());
  EXPECT_EQ(relationship->GetName(), shown);
  EXPECT_EQ(relationship->FKConstraint().GetName(), fkShown);
}

TEST_F(RelationshipDialogTest, RefusedNamesKeepTheRelationshipAsItWas) {
  TKOREntity* item = Entity(QStringLiteral("ITEM"), {"ID"});
  // Puts the name TAKEN into the model on another relationship. The first case tries it in small
  // letters, so the comparison must ignore case.
  Relationship(orders, item, TKORRelationshipKind::NonIdentifying)->SetNameTemplate(QStringLiteral("TAKEN"));
  struct Case {
    const char* nameTemplate;
    const char* fkTemplate;
    const char* refusal;
  };
  // The foreign key's name is judged after its placeholders are filled in: "FK_R_" has 5
  // characters and the letters A to N add 14, which makes 19 against the limit of 18. The messages
  // quote the filled-in name too.
  const Case cases[] = {
      {"taken", "FK", "Relationship name \"taken\" is not unique."},
      {"   ", "FK", "Relationship name may not be empty."},
      {"R", "FK_%relname%_ABCDEFGHIJKLMN", "Foreign key constraint name \"FK_R_ABCDEFGHIJKLMN\" is too long. Max length is 18."},
      {"R", "FK_%relname%;", "Foreign key constraint name \"FK_R;\" contains invalid characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameTemplate);
    const QString before = ModelText();
    // Opened on the description page on purpose: a refusal has to bring the general page forward,
    // where the names are, and on that page the check of the index would prove nothing.
    TFormRelationship form(*relationship, TFormRelationship::DescriptionPage, false);
    form.NameCombo()->setEditText(QLatin1String(c.nameTemplate));
    form.FKNameCombo()->setEditText(QLatin1String(c.fkTemplate));
    EXPECT_EQ(TryOK(form), QLatin1String(c.refusal));
    EXPECT_EQ(form.PageControl()->currentIndex(), int(TFormRelationship::GeneralPage));
    EXPECT_EQ(ModelText(), before);
  }
}

TEST_F(RelationshipDialogTest, ASelfReferenceIsStoredNonIdentifyingAndCannotBeMadeIdentifying) {
  TKORRelationship* self = Relationship(customer, customer, TKORRelationshipKind::NonIdentifying);
  const QString before = ModelText();
  {
    TFormRelationship form(*self, 0, false);
    // Entry 0 is the identifying type and entry 1 the non-identifying one. Choosing the first
    // ticks the mandatory parent and locks it, and the second sets it free again.
    form.TypeCombo()->setCurrentIndex(0);
    EXPECT_TRUE(form.MandatoryParent()->isChecked());
    EXPECT_FALSE(form.MandatoryParent()->isEnabled());
    EXPECT_EQ(TryOK(form), QStringLiteral("A self referencing relationship may not be an identifying relationship."));
    EXPECT_EQ(ModelText(), before);
  }
  // A new form starts from the stored relationship, so nothing chosen in the refused one carries
  // over.
  TFormRelationship form(*self, 0, false);
  form.TypeCombo()->setCurrentIndex(1);
  EXPECT_TRUE(form.MandatoryParent()->isEnabled());
  form.MandatoryParent()->setChecked(true);
  EXPECT_EQ(TryOK(form), QString());
  EXPECT_EQ(self->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  EXPECT_TRUE(self->MandatoryParent());
}

TEST_F(RelationshipDialogTest, ACycleOfIdentifyingRelationshipsIsRefusedBeforeAnythingIsWritten) {
  TKOREntity* line = Entity(QStringLiteral("LINE"), {"LINENO"});
  line->GetAttribute(0)->SetPrimaryKey(true);
  Relationship(orders, line, TKORRelationshipKind::Identifying);
  TKORRelationship* back = Relationship(line, customer, TKORRelationshipKind::NonIdentifying);
  // Needed for the cycle: CUSTOMER to ORDERS and ORDERS to LINE are now both identifying, so
  // making LINE to CUSTOMER identifying would close the ring. With this link non-identifying the
  // chain would be broken and OK would have no reason to refuse.
  relationship->SetRelationshipType(TKORRelationshipKind::Identifying);
  const QString before = ModelText();
  TFormRelationship form(*back, 0, false);
  form.TypeCombo()->setCurrentIndex(0);
  // These two changes are allowed in themselves. They are made so that a dialog that writes some
  // fields before it finds the cycle would be caught by the comparison of the model.
  form.VerbPhrase()->setText(QStringLiteral("has"));
  form.Cardinality()->button(3)->setChecked(true);
  EXPECT_EQ(TryOK(form), QStringLiteral("Recursive relationship. The relationship will not be recursive when you "
                                        "make it's type \"non identifying\"."));
  EXPECT_EQ(back->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  EXPECT_EQ(ModelText(), before);
}

TEST_F(RelationshipDialogTest, ASubcategoryRelationshipShowsItsTypeReadOnlyAndKeepsTypeCardinalityAndMandatory) {
  TKOREntity* business = Entity(QStringLiteral("BUSINESS"), {"VATNO"});
  SubCategory(customer, {business});
  TKORRelationship* sub = nullptr;
  // Subcategory relationships are found by their type, as the helper's result is not used here.
  // With one subcategory in the model there is a single match.
  for (TKORNamedObject* object : *dictionary)
    if (auto* candidate = dynamic_cast<TKORRelationship*>(object))
      if (candidate->RelationshipType() == TKORRelationshipKind::SubCategory) sub = candidate;
  ASSERT_NE(sub, nullptr);
  // A value other than that of button 0, which is pressed below, so that an overwritten
  // cardinality would be noticed.
  sub->SetCardinality(TKORCardinality::ZeroOrOne);
  TFormRelationship form(*sub, 0, false);
  // isVisible is false for a child of a window that is not shown. Without show the checks on the
  // two phrases would pass whatever the dialog did.
  form.show();
  EXPECT_EQ(form.TypeCombo()->count(), 1);
  EXPECT_EQ(form.TypeCombo()->currentText(), QStringLiteral("Subcategory"));
  EXPECT_FALSE(form.TypeCombo()->isEnabled());
  EXPECT_FALSE(form.CardinalityGroup()->isEnabled());
  EXPECT_FALSE(form.VerbPhrase()->isVisible());
  EXPECT_FALSE(form.InversePhrase()->isVisible());
  EXPECT_TRUE(form.MandatoryParent()->isChecked());
  // A disabled group still lets code tick its buttons. OK must leave the cardinality alone even
  // so, while the new name is stored.
  form.Cardinality()->button(0)->setChecked(true);
  form.MandatoryParent()->setChecked(false);
  form.NameCombo()->setEditText(QStringLiteral("IS_A"));
  EXPECT_EQ(TryOK(form), QString());
  EXPECT_EQ(sub->GetName(), QStringLiteral("IS_A"));
  EXPECT_EQ(sub->RelationshipType(), TKORRelationshipKind::SubCategory);
  EXPECT_EQ(sub->Cardinality(), TKORCardinality::ZeroOrOne);
  EXPECT_FALSE(sub->MandatoryParent());
}

TEST_F(RelationshipDialogTest, TheTargetDecidesTheIntegrityPageTheActionsAndTheForeignKeyName) {
  // Set Null is missing from the target's list for updates but present in the one for deletions.
  // The two rules therefore cover both outcomes: one cannot be shown, the other can.
  relationship->SetUpdateRule(TKORReferentialAction::SetNull);
  relationship->SetDeleteRule(TKORReferentialAction::Cascade);
  {
    TFormRelationship form(*relationship, 0, false);
    EXPECT_TRUE(form.PageControl()->isTabVisible(TFormRelationship::IntegrityPage));
    QStringList onDelete;
    QStringList onUpdate;
    for (int i = 0; i < form.OnDelete()->count(); ++i) onDelete << form.OnDelete()->itemText(i);
    for (int i = 0; i < form.OnUpdate()->count(); ++i) onUpdate << form.OnUpdate()->itemText(i);
    // The two lists are compared with their order, as the user sees them, and they are not the
    // same: Set Null and Set Default are offered for deletions only.
    EXPECT_EQ(onDelete, (QStringList{"None", "Restrict", "Cascade", "Set Null", "Set Default"}));
    EXPECT_EQ(onUpdate, (QStringList{"None", "Restrict", "Cascade"}));
    EXPECT_EQ(form.OnDelete()->currentText(), QStringLiteral("Cascade"));
    // An action the target does not offer is not chosen, and None is stored.
    EXPECT_EQ(form.OnUpdate()->currentIndex(), -1);
    EXPECT_EQ(TryOK(form), QString());
    EXPECT_EQ(relationship->UpdateRule(), TKORReferentialAction::None);
    EXPECT_EQ(relationship->DeleteRule(), TKORReferentialAction::Cascade);
  }
  // A second target with the integrity rules and the foreign key names switched off. The
  // dictionary is changed over before the next form is built, which then has to hide both.
  MakeTarget(QStringLiteral("bare"), {"enablerefint=0", "enablefkconstraintnames=0"});
  dictionary->SetTargetDBMS(QStringLiteral("bare"));
  const QString fkTemplate = relationship->FKConstraint().NameTemplate();
  TFormRelationship form(*relationship, 0, false);
  form.show();
  EXPECT_FALSE(form.PageControl()->isTabVisible(TFormRelationship::IntegrityPage));
  EXPECT_FALSE(form.FKNameCombo()->isVisible());
  EXPECT_FALSE(form.FKNamePreview()->isVisible());
  // The verb phrase takes the row the foreign key's name leaves.
  EXPECT_GT(form.VerbPhrase()->y(), form.NameCombo()->geometry().bottom());
  // Together with the line above this places the phrase below the name and less than one field's
  // height away, so a gap left by the hidden row would fail.
  EXPECT_LT(form.VerbPhrase()->y(), form.NameCombo()->geometry().bottom() + form.NameCombo()->height());
  // Text put into a hidden field must not be stored. The template read before the form was opened
  // has to come through OK unchanged.
  form.FKNameCombo()->setEditText(QStringLiteral("NEVER"));
  EXPECT_EQ(TryOK(form), QString());
  EXPECT_EQ(relationship->FKConstraint().NameTemplate(), fkTemplate);
}

TEST_F(RelationshipDialogTest, TheLinkButtonFollowsTheSelectedPairAndEditsTheWorkingLists) {
  TFormRelationship form(*relationship, TFormRelationship::LinkedAttributesPage, false);
  form.show();
  Settle();
  TKORLinkedAttributesPanel* panel = form.LinkedAttributes();
  // Selects one row on each side; the state of the button depends on the two together. A row of -1
  // means no selection on that side.
  const auto select = [&](int parentRow, int childRow) {
    panel->ParentList()->setCurrentRow(parentRow);
    panel->ChildList()->setCurrentRow(childRow);
  };
  struct Case {
    int parentRow;
    int childRow;
    LinkState state;
    const char* caption;
  };
  const Case cases[] = {
      {0, 1, LinkState::Linked, "Disconnect"},  // ID <-> CUST_ID
      {1, 2, LinkState::Free, "Connect"},       // CODE, CUST_CODE
      {0, 2, LinkState::Unlinked, "Unlinked"},  // ID is linked to another column
      {1, 1, LinkState::Unlinked, "Unlinked"},  // CUST_ID is linked to another column
      {-1, 1, LinkState::Unlinked, "Unlinked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    select(c.parentRow, c.childRow);
    EXPECT_EQ(panel->GetLinkState(), c.state);
    EXPECT_EQ(panel->LinkButton()->text(), QLatin1String(c.caption));
    // The button can be pressed in two states, to join a free pair or to part a linked one. When
    // either column is taken by another partner, or a side has no selection, it is disabled.
    EXPECT_EQ(panel->LinkButton()->isEnabled(), c.state != LinkState::Unlinked);
  }
  // CODE is joined to CUST_CODE and then ID is parted from CUST_ID. Each list loses its first
  // entry and keeps the second, so the two still match index for index.
  select(1, 2);
  Click(panel->LinkButton());
  EXPECT_EQ(panel->GetLinkState(), LinkState::Linked);
  select(0, 1);
  Click(panel->LinkButton());
  EXPECT_EQ(panel->ParentAttributes(), QList<TKORAttribute*>{customer->GetAttribute(1)});
  EXPECT_EQ(panel->ChildAttributes(), QList<TKORAttribute*>{orders->GetAttribute(2)});

  // A parent row dragged onto a free child row links the two.
  panel->ParentList()->setCurrentRow(0);
  QMimeData data;
  data.setData(QLatin1String(TScrollListBox::DragType), "0");
  // The events go to the viewport and not to the list, because an item view receives its drag and
  // drop events there.
  QWidget* viewport = panel->ChildList()->viewport();
  // Row 3 is NOTE, a column without a partner, and ID was set free above. Both ends have to be
  // free for the drop to link them.
  const QPoint noteRow = panel->ChildList()->visualItemRect(panel->ChildList()->item(3)).center();
  // The drop goes where the drag entered, as with a real drag.
  QDragEnterEvent enter(noteRow, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(noteRow, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(panel->ChildAttributes().size(), 2);
  EXPECT_EQ(panel->ChildAttributes().back(), orders->GetAttribute(3));

  // Nothing reached the relationship before OK.
  ASSERT_EQ(relationship->Pairs().Count(), 1);
  EXPECT_EQ(TryOK(form), QString());
  // The order is that of linking: CODE was joined first and ID came later by the drop. The pair of
  // ID and CUST_ID is gone.
  EXPECT_EQ(relationship->GetKeyPairIDs(),
            (QList<QPair<int, int>>{{customer->GetAttribute(1)->ID(), orders->GetAttribute(2)->ID()},
                                    {customer->GetAttribute(0)->ID(), orders->GetAttribute(3)->ID()}}));
  // Unlinked columns stay in the child.
  EXPECT_EQ(orders->Attributes().Count(), 4);
}

TEST_F(RelationshipDialogTest, APairOfAColumnThatIsGoneIsLeftOutAndDroppedOnOK) {
  // 9999 is the ID of no column in this model, so the second pair has a parent but no child.
  relationship->AddPair(customer->GetAttribute(1)->ID(), 9999);
  TFormRelationship form(*relationship, 0, false);
  EXPECT_EQ(form.LinkedAttributes()->ParentAttributes(), QList<TKORAttribute*>{customer->GetAttribute(0)});
  form.LinkedAttributes()->ParentList()->setCurrentRow(1);
  form.LinkedAttributes()->ChildList()->setCurrentRow(2);
  // CODE counts as free although the broken pair names it, so the user can link it again.
  EXPECT_EQ(form.LinkedAttributes()->GetLinkState(), LinkState::Free);
  form.LinkedAttributes()->update();
  EXPECT_EQ(TryOK(form), QString());
  EXPECT_EQ(relationship->GetKeyPairIDs(),
            (QList<QPair<int, int>>{{customer->GetAttribute(0)->ID(), orders->GetAttribute(1)->ID()}}));
}

TEST_F(RelationshipDialogTest, ArrangingOrdersThePairsByHandOrByTheParentsKeyOrder) {
  relationship->AddPair(customer->GetAttribute(1)->ID(), orders->GetAttribute(2)->ID());
  TFormRelationship form(*relationship, 0, false);
  TKORLinkedAttributesPanel* panel = form.LinkedAttributes();
  // These are references to the panel's own lists, so what the arrange dialog writes shows up here
  // without asking again. keyOrder below is a copy and keeps the first order.
  QList<TKORAttribute*>& parents = panel->ParentAttributes();
  QList<TKORAttribute*>& children = panel->ChildAttributes();
  const QList<TKORAttribute*> keyOrder = parents;
  {
    // Moves by hand are dropped by Cancel.
    TFormArrangeLinkedAttributesOrder arrange(*relationship, parents, children);
    EXPECT_EQ(arrange.List()->item(0)->text(), QStringLiteral("ID <-> CUST_ID"));
    arrange.List()->setCurrentRow(1);
    arrange.MoveUp();
    EXPECT_EQ(arrange.List()->item(0)->text(), QStringLiteral("CODE <-> CUST_CODE"));
    EXPECT_EQ(arrange.List()->currentRow(), 0);
    // At the top there is nowhere to go; the row stays selected and the index does not drop below
    // 0.
    arrange.MoveUp();
    EXPECT_EQ(arrange.List()->currentRow(), 0);
    arrange.reject();
  }
  EXPECT_EQ(parents, keyOrder);
  {
    TFormArrangeLinkedAttributesOrder arrange(*relationship, parents, children);
    arrange.List()->setCurrentRow(0);
    arrange.MoveDown();
    arrange.accept();
  }
  // Both lists must be swapped together. If one of them kept its order, ID would end up linked to
  // CUST_CODE.
  EXPECT_EQ(parents, (QList<TKORAttribute*>{keyOrder[1], keyOrder[0]}));
  EXPECT_EQ(children, (QList<TKORAttribute*>{orders->GetAttribute(2), orders->GetAttribute(1)}));
  {
    // Auto-arrange holds even when the arrange dialog is then cancelled.
    TFormArrangeLinkedAttributesOrder arrange(*relationship, parents, children);
    // Restores the order of the parent's key, ID before CODE, and writes it to the lists at once.
    // That is the difference from a move by hand, which reaches them on accept.
    arrange.AutoArrange();
    EXPECT_EQ(arrange.List()->item(0)->text(), QStringLiteral("ID <-> CUST_ID"));
    arrange.reject();
  }
  EXPECT_EQ(parents, keyOrder);
  EXPECT_EQ(children, (QList<TKORAttribute*>{orders->GetAttribute(1), orders->GetAttribute(2)}));
}

// Dark pixels in the rectangle of the picture.
int DarkPixels(const QImage& image, const QRect& area) {
  // Counts pixels with a grey value below 100 of 255. The bounds are inclusive, since bottom() and
  // right() name the last row and column: a rectangle at 184, 34 of size 3 by 5 covers x 184 to
  // 186 and y 34 to 38. The area must lie inside the image.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++count;
  return count;
}

TEST_F(RelationshipDialogTest, TheExampleDrawsTheEndSymbolsOfTheNotation) {
  TKORRelationshipExample example;
  example.resize(300, 85);
  example.parentName = QStringLiteral("A");
  example.childName = QStringLiteral("B");
  // width 300: w3 = 100, m = 42; the parent end from x 100 to 122, the child
  // end from 178 to 200.
  const QRect crowsFootCorners(192, 35, 7, 4);  // near the child box, above the line
  const QRect childBar(184, 34, 3, 5);           // 15 units from the child box, above the line
  const QRect parentBar(113, 34, 3, 5);          // 15 units from the parent box
  const QRect letter(165, 48, 28, 22);           // below the line at the child end

  example.cardinality = 0;
  example.mandatoryParent = true;
  // The picture has to be drawn again after each change of the fields; the image held here does
  // not follow them.
  QImage image = example.Render();
  EXPECT_GT(DarkPixels(image, crowsFootCorners), 0);
  EXPECT_GT(DarkPixels(image, parentBar), 0);

  // Both settings are turned round, so the areas that were dark must now be empty. This shows that
  // the rectangles catch the symbols and not some fixed part of the drawing.
  example.cardinality = 3;
  example.mandatoryParent = false;
  image = example.Render();
  EXPECT_EQ(DarkPixels(image, crowsFootCorners), 0);
  EXPECT_GT(DarkPixels(image, childBar), 0);
  EXPECT_EQ(DarkPixels(image, parentBar), 0);

  example.notation = 1;
  for (int cardinality : {0, 1, 2, 3}) {
    SCOPED_TRACE(cardinality);
    example.cardinality = cardinality;
    image = example.Render();
    // In the second notation a letter stands below the line for cardinalities 1, 2 and 3 and none
    // for 0. Just its presence is checked, not which letter it is.
    EXPECT_EQ(DarkPixels(image, letter) > 0, cardinality != 0);
  }
}

}  // namespace
