/*
 * Opens the text area, group box, stamp and subcategory dialogs on a small model built afresh for
 * each test, edits their widgets and compares the model before and after OK. The fixture adds one
 * object of the first three kinds to the dictionary its base class creates, while subcategories
 * are built inside the tests that need them. Messages raised by a dialog's guarded slots arrive in
 * the inherited errors list, so a refusal shows up there as text. Constructing a dialog on a
 * corrupt subcategory throws directly instead.
 */
#include "frmGroupBox.h"
#include "frmStampProperties.h"
#include "frmSubCategory.h"
#include "frmTextArea.h"
#include "objectmodelfixture.h"
#include "zApplication.h"
#include "zAttributesSelector.h"
#include "zExceptions.h"
#include "zGroupbox.h"
#include "zLabeledControls.h"
#include "zStamp.h"
#include "zTextArea.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace {

// The order matters: the stamp dialog is expected to offer the items not yet chosen in this
// sequence.
const QStringList kStampItems = {"Project Name", "Created",     "Modified",    "Author",
                                 "Copyright",    "Target DBMS", "Diagram Name"};

class SmallObjectDialogsTest : public ObjectModelTest {
protected:
  void SetUp() override {
    // Has to run first, because it creates the dictionary that every following line adds to.
    ObjectModelTest::SetUp();
    customer = Entity(QStringLiteral("CUSTOMER"), {"ID"});
    textArea = dictionary->AddNewObject<TKORTextArea>(KORObjectType::TextArea, QStringLiteral("NOTE"));
    // Stored with CR LF, so the text area test can tell whether a dialog round trip preserves that
    // form.
    textArea->SetText(QStringLiteral("first line\r\nsecond line"));
    groupBox = dictionary->AddNewObject<TKORGroupbox>(KORObjectType::Groupbox, QStringLiteral("SALES"));
    stamp = dictionary->AddNewObject<TKORStamp>(KORObjectType::Stamp, QStringLiteral("STAMP"));
    // The reverse of their order in kStampItems, so a dialog that sorted the visible items by that
    // list would fail the test.
    stamp->Properties() = QStringList{"Author", "Project Name"};
  }

  TKOREntity* customer = nullptr;
  TKORTextArea* textArea = nullptr;
  TKORGroupbox* groupBox = nullptr;
  TKORStamp* stamp = nullptr;
};

TEST_F(SmallObjectDialogsTest, OKChecksTheNameOfEachDialogAndARefusalKeepsItOpenWithTheModelUnchanged) {
  struct Case {
    const char* name;
    // Returns a new dialog that the caller owns; the loop below puts it in a unique_ptr.
    std::function<TFormSimple*()> open;
    std::function<void(TFormSimple*)> edit;
    QString refusal;  // empty: accepted
  };
  // Looks the field up by object name through the common base, so one lambda serves all three
  // dialog classes.
  const auto nameEdit = [](TFormSimple* form) { return form->findChild<TKORLabeledEdit*>(QStringLiteral("eName")); };
  // The cases share one model that is not reset between them, so an accepted name stays for the
  // cases after it: the text area is already called CUSTOMER when the group box cases run.
  const Case cases[] = {
      {"text area of blanks", [&] { return new TFormTextArea(*textArea); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QStringLiteral("   ")); }, "Text area name may not be empty."},
      {"text area named as an entity", [&] { return new TFormTextArea(*textArea); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QStringLiteral("CUSTOMER")); }, {}},
      {"group box of blanks", [&] { return new TformGroupBox(*groupBox); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QStringLiteral(" ")); }, "Name of groupbox may not be empty."},
      {"group box named as an entity in another case", [&] { return new TformGroupBox(*groupBox); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QStringLiteral("customer")); },
       "Groupbox name \"customer\" is not unique."},
      {"group box renamed", [&] { return new TformGroupBox(*groupBox); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QStringLiteral("ORDERS AREA")); }, {}},
      {"stamp of blanks", [&] { return new TFormStampProperties(*stamp, kStampItems); },
       [&](TFormSimple* f) { nameEdit(f)->setText(QString()); }, "Stamp name may not be empty."},
      {"stamp without visible items", [&] { return new TFormStampProperties(*stamp, kStampItems); },
       [&](TFormSimple* f) {
         // The cast holds because this case's open function creates a TFormStampProperties. Taking
         // index 0 until the list is empty works as each move shortens it.
         auto* items = static_cast<TFormStampProperties*>(f)->Items();
         while (items->ChosenList()->count() > 0) items->MoveToAvailable(0);
       },
       "At least one item should be visible."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the message of an earlier refused case would still be listed and break the
    // exact comparison below.
    errors.clear();
    // Taken before the dialog is constructed, so a change made merely by opening it also counts
    // against a refusal.
    const QString before = ModelText();
    std::unique_ptr<TFormSimple> form(c.open());
    form->show();
    c.edit(form.get());
    Click(form->OkButton());
    if (c.refusal.isEmpty()) {
      EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
      EXPECT_EQ(form->result(), QDialog::Accepted);
      // An accepted case must therefore edit something that is saved; a case that left the model
      // as it was would fail here.
      EXPECT_NE(ModelText(), before);
    } else {
      EXPECT_EQ(errors, QStringList{c.refusal});
      EXPECT_TRUE(form->isVisible());
      EXPECT_EQ(ModelText(), before);
    }
  }
  // Both names come from the accepted cases; the refused ones left no trace.
  EXPECT_EQ(textArea->GetName(), QStringLiteral("CUSTOMER"));
  EXPECT_EQ(groupBox->GetName(), QStringLiteral("ORDERS AREA"));
}

TEST_F(SmallObjectDialogsTest, TheTextAreaKeepsItsLineBreaksAndWritesAnEditedText) {
  TFormTextArea form(*textArea);
  // The editor holds plain LF breaks, so the dialog has to convert in both directions.
  EXPECT_EQ(form.TextMemo()->toPlainText(), QStringLiteral("first line\nsecond line"));
  form.accept();
  EXPECT_EQ(textArea->Text(), QStringLiteral("first line\r\nsecond line"));
  TFormTextArea again(*textArea);
  again.TextMemo()->setPlainText(QStringLiteral("one\ntwo"));
  // The outer blanks are trimmed on OK, while the one inside the name stays.
  again.NameEdit()->setText(QStringLiteral("  NOTE 2  "));
  again.accept();
  EXPECT_EQ(textArea->Text(), QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(textArea->GetName(), QStringLiteral("NOTE 2"));
}

TEST_F(SmallObjectDialogsTest, TheStampListsTheOtherItemsInTheirOrderAndKeepsTheVisibleOrder) {
  TFormStampProperties form(*stamp, kStampItems);
  EXPECT_EQ(form.Items()->ChosenItems(), (QStringList{"Author", "Project Name"}));
  EXPECT_EQ(form.Items()->AvailableItems(),
            (QStringList{"Created", "Modified", "Copyright", "Target DBMS", "Diagram Name"}));
  // Indexes refer to the available list as it stands at each call. Removing entry 3 first leaves
  // Created at 0, and each moved item goes to the end of the chosen list.
  form.Items()->MoveToChosen(3);  // Target DBMS
  form.Items()->MoveToChosen(0);  // Created
  form.accept();
  EXPECT_EQ(stamp->Properties(), (QStringList{"Author", "Project Name", "Target DBMS", "Created"}));
}

TEST_F(SmallObjectDialogsTest, ASubcategoryWithoutExactlyOneParentCannotBeOpened) {
  TKORSubCategory* subCategory = SubCategory(customer, {});
  TKOREntity* other = Entity(QStringLiteral("PERSON"), {"ID"});
  // SubCategory() already connected CUSTOMER as parent, so this connection gives the subcategory a
  // second one.
  auto* second = dictionary->AddNewObject<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection, QString());
  second->SetParentObjectID(other->ID());
  second->SetChildObjectID(subCategory->ID());
  const QString corrupt = QStringLiteral(
      "Sub-Category \"SUB\" is corrupt. The Sub Category must have and can only have one parent entity.");
  try {
    TFormSubCategory form(*subCategory);
    FAIL() << "a subcategory of two parents was opened";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), corrupt);
  }
  // No connection is made for this one, which covers the case of zero parents.
  auto* lone = dictionary->AddNewObject<TKORSubCategory>(KORObjectType::SubCategory, QStringLiteral("SUB"));
  EXPECT_THROW(TFormSubCategory form(*lone), EKORError);
}

TEST_F(SmallObjectDialogsTest, EachChildOfASubcategoryAddsAButtonRowAndTheButtonsOpenTheirEntityOnItsAttributes) {
  // Baseline height of a dialog without child rows, read from a temporary that is gone after this
  // statement.
  const int emptyHeight = TFormSubCategory(*SubCategory(customer, {})).height();
  QList<TKOREntity*> children;
  for (const char* name : {"PRIVATE", "BUSINESS", "PUBLIC"}) children.append(Entity(QLatin1String(name), {"ID"}));
  TKORSubCategory* subCategory = SubCategory(customer, children);
  subCategory->SetDescription(QStringLiteral("kinds of customers"));

  QList<QPair<QString, int>> opened;
  // Records each request in place of showing an entity dialog. The lambda refers to the local
  // list, so it must be unregistered before the test ends.
  RegisterObjectDialog(KORObjectType::Entity, [&](const TKORObjectDialogRequest& request) {
    opened.append({request.object->GetName(), request.page});
    return false;
  });
  TFormSubCategory form(*subCategory);
  form.show();
  EXPECT_GE(form.height() - emptyHeight, 3 * form.EntityButtons()[1]->height());
  // Starts at 2 because button 0 is the parent's and sits in another box, where y() is measured
  // from a different origin.
  for (int i = 2; i < 4; ++i)
    EXPECT_GT(form.EntityButtons()[i]->y(), form.EntityButtons()[i - 1]->geometry().bottom()) << "a row per child";
  QStringList captions;
  for (const QPushButton* button : form.EntityButtons()) captions.append(button->text());
  EXPECT_EQ(captions, (QStringList{"CUSTOMER", "PRIVATE", "BUSINESS", "PUBLIC"}));
  EXPECT_EQ(form.EntityButtons()[0]->parent(), form.ParentBox());
  EXPECT_EQ(form.EntityButtons()[3]->parent(), form.ChildrenBox());
  Click(form.EntityButtons()[0]);
  Click(form.EntityButtons()[2]);
  RegisterObjectDialog(KORObjectType::Entity, {});
  EXPECT_EQ(opened, (QList<QPair<QString, int>>{{"CUSTOMER", 1}, {"BUSINESS", 1}}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(errors.isEmpty());

  // Name, description and to-do are written on OK, unchecked.
  form.NameEdit()->setText(QStringLiteral("KIND"));
  form.findChild<QPlainTextEdit*>(QStringLiteral("memToDo"))->setPlainText(QStringLiteral("split"));
  Click(form.OkButton());
  EXPECT_EQ(subCategory->GetName(), QStringLiteral("KIND"));
  EXPECT_EQ(subCategory->ToDo(), QStringLiteral("split"));
  EXPECT_EQ(subCategory->Description(), QStringLiteral("kinds of customers"));
}

}  // namespace
