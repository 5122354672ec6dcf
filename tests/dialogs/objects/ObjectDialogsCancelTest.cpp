/*
 * Checks that cancelling an object's dialog leaves no trace in the model. The fixture builds a
 * small model with one object of each kind under test, and the single test opens them in turn
 * through EditObjectProperties(). While that call waits on its modal dialog, EditAndCancel()
 * changes whatever the dialog lets it change and rejects it. The model's text taken before and
 * after each call is the evidence, so a dialog that writes to the model while being edited is
 * caught even if it closes properly.
 */
#include "ModalAnswer.h"
#include "frmGrid.h"
#include "objectmodelfixture.h"
#include "zApplication.h"
#include "zDomain.h"
#include "zGroupbox.h"
#include "zObjectDialogKinds.h"
#include "zProcedure.h"
#include "zSequence.h"
#include "zStamp.h"
#include "zTextArea.h"
#include "zView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Every object kind whose dialog is registered here, opened through the
// application commands as the window opens it, edited in every field a user
// can type in and cancelled: the model is byte for byte what it was.
class ObjectDialogsCancelTest : public ObjectModelTest {
protected:
  // The base class goes first, as it provides the dictionary that the objects below are added to.
  // The dialog kinds are registered in a global table, which TearDown() clears again.
  void SetUp() override {
    ObjectModelTest::SetUp();
    RegisterObjectDialogKinds();
    TKOREntity* customer = Entity(QStringLiteral("CUSTOMER"), {"ID", "NAME"});
    customer->GetAttribute(0)->SetPrimaryKey(true);
    TKOREntity* orders = Entity(QStringLiteral("ORDERS"), {"ORDERNO"});
    orders->GetAttribute(0)->SetPrimaryKey(true);
    relationship = Relationship(customer, orders, TKORRelationshipKind::NonIdentifying);
    subCategory = SubCategory(customer, {Entity(QStringLiteral("PRIVATE"), {"ID"})});
    textArea = dictionary->AddNewObject<TKORTextArea>(KORObjectType::TextArea, QStringLiteral("NOTE"));
    // QPlainTextEdit gives its text back with "\n" alone. A dialog that wrote the memo back on
    // cancelling would thus change this text even without an edit.
    textArea->SetText(QStringLiteral("a\r\nb"));
    groupBox = dictionary->AddNewObject<TKORGroupbox>(KORObjectType::Groupbox, QStringLiteral("AREA"));
    stamp = dictionary->AddNewObject<TKORStamp>(KORObjectType::Stamp, QStringLiteral("STAMP"));
    stamp->Properties() = QStringList{"Author", "Created"};
    domain = dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_CODE"));
    domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
    // The second column takes its type from the domain, so the domain has a user in the model when
    // its dialog is cancelled.
    customer->GetAttribute(1)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@D_CODE"));
    sequence = dictionary->AddNewObject<TKORSequence>(KORObjectType::Sequence, QStringLiteral("SEQ"));
    procedure = dictionary->AddNewObject<TKORProcedure>(KORObjectType::Procedure, QStringLiteral("P"));
    procedure->SetCode(QStringLiteral("CREATE PROCEDURE P AS BEGIN END"));
    view = dictionary->AddNewObject<TKORView>(KORObjectType::View, QStringLiteral("V"));
    view->SetCode(QStringLiteral("CREATE VIEW V AS SELECT 1"));
  }
  // Registering an empty dialog takes a kind out of the global table. This must happen for each
  // kind tested here, or later tests in the same program would find the dialogs still registered.
  void TearDown() override {
    for (TKORObjectType kind : {KORObjectType::Relationship, KORObjectType::TextArea, KORObjectType::Groupbox,
                                KORObjectType::SubCategory, KORObjectType::Stamp, KORObjectType::Domain,
                                KORObjectType::Sequence, KORObjectType::Procedure, KORObjectType::View})
      RegisterObjectDialog(kind, {});
    ObjectModelTest::TearDown();
  }

  // Types into every field of the dialog, adds and deletes in a grid, then
  // cancels it.
  static bool EditAndCancel(QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return false;
    // An object is created before one is deleted, so there is something to delete even in a grid
    // that was empty. Both act on the grid's working dictionary, and the comparison after
    // cancelling shows whether either reached the model.
    if (auto* grid = qobject_cast<TFormGrid*>(dialog)) {
      grid->CreateObject();
      if (TKORNamedObject* first = grid->WorkingDictionary().GetItem(0)) grid->DeleteObject(first);
    }
    // Read-only and disabled fields are passed over, because a user could not change them either.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (!edit->isReadOnly() && edit->isEnabled()) edit->setText(edit->text() + QLatin1String("X"));
    for (QPlainTextEdit* memo : dialog->findChildren<QPlainTextEdit*>())
      if (!memo->isReadOnly()) memo->setPlainText(memo->toPlainText() + QLatin1String("changed"));
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->isEnabled()) box->toggle();
    // Moves to the next entry and wraps round: with three entries, index 2 goes to 0, and no
    // selection (-1) goes to 0 too. With a single entry nothing would change, hence the count.
    for (QComboBox* combo : dialog->findChildren<QComboBox*>())
      if (combo->isEnabled() && combo->count() > 1) combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    dialog->reject();
    return true;
  }

  TKORRelationship* relationship = nullptr;
  TKORSubCategory* subCategory = nullptr;
  TKORTextArea* textArea = nullptr;
  TKORGroupbox* groupBox = nullptr;
  TKORStamp* stamp = nullptr;
  TKORDomain* domain = nullptr;
  TKORSequence* sequence = nullptr;
  TKORProcedure* procedure = nullptr;
  TKORView* view = nullptr;
};

TEST_F(ObjectDialogsCancelTest, CancelLeavesTheModelAsItWasForEveryKind) {
  const std::pair<const char*, TKORNamedObject*> cases[] = {
      {"relationship", relationship}, {"subcategory", subCategory}, {"text area", textArea},
      {"group box", groupBox},        {"stamp", stamp},             {"domain", domain},
      {"sequence", sequence},         {"procedure", procedure},     {"view", view},
  };
  for (const auto& [name, object] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CanEditObject(object));
    // Taken anew for each object, so a change leaked by one dialog is reported under that object's
    // name and not again for those after it.
    const QString before = ModelText();
    TModalAnswer cancel(EditAndCancel);
    EXPECT_FALSE(EditObjectProperties(object, 0));
    // Without this a command that returned false and opened no dialog at all would pass as a clean
    // cancel.
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_EQ(ModelText(), before);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
