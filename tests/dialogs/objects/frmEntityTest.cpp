/*
 * Drives the entity dialog as a user would, by clicks, keys and focus changes, and then compares
 * the entity model with what the edits should have left there. A test usually opens the dialog on
 * a model entity, works on one of its pages through the fixture's cell helpers, and closes it with
 * Cancel or OK. Edits reach the entity's children while the dialog is still open, so many tests
 * look at the model twice: once before the button and once after it. Cancel has to bring the
 * children back from a snapshot, while OK keeps them and drops the snapshot. Refused input is read
 * from the collected error messages, and modal questions are answered by scripted helpers.
 */
#include "frmEntity.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "objectdialogstest.h"
#include "zApplication.h"
#include "zAttributesSelector.h"
#include "zCodePanel.h"
#include "zGrid.h"
#include "zLabeledControls.h"
#include "zObjectDialogs.h"
#include "zPropertiesEditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace {

// Adds cell and page helpers to the object dialog fixture, which supplies the model's entities,
// the list of errors and the click helpers. The cell helpers go through the focus rather than
// straight to the model, because the dialog stores and refuses values when the focus moves.
class EntityDialogTest : public ObjectDialogTest {
protected:
  // The dialog on the entity, shown as the active window with the child (or
  // the entity) to focus.
  std::unique_ptr<TFormEntity> Open(TKOREntity* entity, int page, TKORNamedObject* focus = nullptr) {
    // The form works on the entity itself by reference, so it must be destroyed before the model
    // under it is replaced. Tests that build several models keep the form local to one pass of
    // their loop for this reason.
    auto form = std::make_unique<TFormEntity>(*entity, page);
    // Set before the dialog is shown. Without a child the entity itself is passed, so the page
    // argument decides what is seen.
    form->SetObjectToFocus(focus ? focus : entity);
    ShowActive(form.get());
    return form;
  }
  // Hidden tabs still count and keep their index, so the loop filters by visibility and the page
  // constants stay usable with setCurrentIndex. The texts keep their ampersands, which lets a test
  // check the shortcut keys too.
  static QStringList VisibleTabs(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->isTabVisible(i)) texts.append(tabs->tabText(i));
    return texts;
  }
  // Returns whatever has the focus, which may be the grid's view, a memo or nothing at all.
  // Callers cast the result or compare it before they rely on it being a cell editor.
  static QWidget* Editor() { return QApplication::focusWidget(); }
  // Focuses the cell as a user does; the grid opens its editor there.
  static QWidget* EditCell(TKORGrid* grid, int row, int column) {
    const QModelIndex index = grid->View()->model()->index(row, column);
    // A cell that is already being edited is left alone, so text typed there and not yet stored
    // survives a second call.
    if (grid->View()->currentIndex() != index || !grid->IsEditing()) {
      // The focus enters the grid before the current row changes. A memo or code panel that loses
      // the focus here still belongs to the old row and stores its text there; the other order
      // would show the new row first.
      if (!grid->isAncestorOf(Editor())) grid->View()->setFocus();
      grid->View()->setCurrentIndex(index);
      Settle();
    }
    // Null means that the cell became current but has no editor, as with the key column of the
    // attribute grid.
    return grid->IsEditing() ? Editor() : nullptr;
  }
  // Types the text over the cell's value, without leaving the cell.
  static void TypeInCell(TKORGrid* grid, int row, int column, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(EditCell(grid, row, column));
    // A fatal assertion only leaves this helper, and needs it to return void; the calling test
    // runs on after it.
    ASSERT_NE(edit, nullptr) << "no editor in row " << row << ", column " << column;
    // Selecting the old value first makes the first key replace it; otherwise the text would be
    // mixed with what the cell held.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Types the text and leaves the cell with Tab, which stores it.
  static void EnterInCell(TKORGrid* grid, int row, int column, const QString& text) {
    TypeInCell(grid, row, column, text);
    // The key goes to the widget that has the focus now, which is the editor that was just typed
    // into.
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Settle();
  }
  static void ClickCell(TKORGrid* grid, int row, int column) {
    // The rectangle is in viewport coordinates, so the click must be sent to the viewport and not
    // to the view. A real click is needed for cells that toggle, such as the key column, where no
    // text is typed.
    const QRect rect = grid->View()->visualRect(grid->View()->model()->index(row, column));
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, rect.center());
    Settle();
  }
  static void ChoosePage(TFormEntity& form, int page) {
    form.PageControl()->setCurrentIndex(page);
    Settle();
  }
  static QStringList SubPagePlaceholders(const QTabWidget* pages) {
    QStringList texts;
    for (int i = 0; i < pages->count(); ++i) {
      auto* page = qobject_cast<TObjectSubPage*>(pages->widget(i));
      // The fixed text stands for a page that shows its object, and also for a page that is not a
      // TObjectSubPage. A comparison with a list of placeholders therefore fails on either.
      texts.append(page && !page->ObjectShown() ? page->Placeholder()->text() : QStringLiteral("shows its object"));
    }
    return texts;
  }
};

// ---- Cancel and OK ------------------------------------------------------------------------------

// Everything a user can change in the dialog, then Cancel: the entity's text
// is what it was, and the IDs handed out meanwhile are free again.
TEST_F(EntityDialogTest, CancelAfterEditsOnEveryPageLeavesTheEntityAsItWas) {
  // The written text is the yardstick for the whole entity, so a change missed by the single
  // checks below still shows up as a difference.
  const QString before = customer->WriteElement(QString());
  // Taken before the first edit. The columns added below use up this ID and later ones, and the
  // restore has to set the counter back as well.
  const int nextAttributeID = customer->Attributes().LastID() + 1;
  {
    auto form = Open(customer, TFormEntity::Attributes);
    TKORGrid* grid = form->AttributeGrid();
    Click(grid->Button(GridButton::Add));
    ASSERT_EQ(customer->Attributes().Count(), 4);
    // Traced by row: ID, NAME, EMAIL and the new column are rows 0 to 3. Row 3 becomes PHONE, row
    // 1 becomes FULLNAME, and its duplicate goes to the end as FULLNAME1. Deleting row 2 then
    // leaves ID, FULLNAME, PHONE, FULLNAME1.
    EnterInCell(grid, 3, 1, QStringLiteral("PHONE"));
    EnterInCell(grid, 1, 1, QStringLiteral("FULLNAME"));
    Click(grid->Button(GridButton::Delete2));  // duplicates FULLNAME
    EditCell(grid, 2, 1);
    Click(grid->Button(GridButton::Delete));  // EMAIL
    ClickCell(grid, 0, 5);                    // ID leaves the key
    ClickCell(grid, 1, 5);                    // FULLNAME joins it
    EXPECT_EQ(Names(customer->Attributes()), QStringList({"ID", "FULLNAME", "PHONE", "FULLNAME1"}));
    // The key holds attribute IDs, so it is compared with the ID of the column now in row 1. After
    // the two clicks that column is the only one left in the key.
    EXPECT_EQ(customer->PKConstraint().GetAttributeIDs(), QStringList{QString::number(Column(customer, 1)->ID())});

    ChoosePage(*form, TFormEntity::Indexes);
    Click(form->IndexGrid()->Button(GridButton::Add));
    ChoosePage(*form, TFormEntity::Triggers);
    Click(form->TriggerGrid()->Button(GridButton::Add));
    ChoosePage(*form, TFormEntity::TableConstraints);
    Click(form->ConstraintGrid()->Button(GridButton::Add));
    Click(form->ConstraintGrid()->Button(GridButton::Add2));
    // One index, one trigger and two table constraints make four, as the entity starts with none
    // of them.
    EXPECT_EQ(customer->Indexes().Count() + customer->Triggers().Count() + customer->TableConstraints().Count(), 4);
    ChoosePage(*form, TFormEntity::General);
    // The name is changed only in its field. Unlike the children it is not in the entity yet, so
    // Cancel has nothing to take back for it.
    form->findChild<QLineEdit*>(QStringLiteral("eEntityName"))->setText(QStringLiteral("CLIENT"));
    Click(form->CancelButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  // Checked after the form has gone out of scope, so its destruction is covered as well as the
  // click.
  EXPECT_EQ(customer->WriteElement(QString()), before);
  EXPECT_TRUE(customer->ChildrenSnapshot().isEmpty());
  EXPECT_FALSE(customer->TrackPKChanges());
  // This must stay the last use of the entity, because it adds a column to find out which ID comes
  // next.
  EXPECT_EQ(customer->AddChild<TKORAttribute>()->ID(), nextAttributeID);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The new-object command takes the snapshot before it adds the child and the
// dialog opens: Cancel leaves the restore to it, and OK ends its edit too.
TEST_F(EntityDialogTest, ADialogInsideAnotherEditLeavesTheSnapshotToIt) {
  // Cancel has to come first: its pass ends with the three original columns, which the OK pass
  // needs as its start. OK keeps the added column, so a pass after it would count five.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // With a snapshot already present when the dialog opens, the dialog does not own it. Saving
    // after AddChild would put the new column into the snapshot, and the restore would no longer
    // remove it.
    customer->SaveChildren();
    TKORAttribute* added = customer->AddChild<TKORAttribute>();
    auto form = Open(customer, TFormEntity::Attributes, added);
    EXPECT_FALSE(form->OwnsSnapshot());
    EXPECT_EQ(form->AttributeGrid()->FocusedObject(), added);
    Click(ok ? form->OkButton() : form->CancelButton());
    EXPECT_EQ(customer->Attributes().Count(), 4);
    // After Cancel the snapshot must still be there for the caller; after OK it must be gone.
    EXPECT_EQ(customer->ChildrenSnapshot().isEmpty(), ok);
    // Called in both passes on purpose. With the snapshot gone after OK it changes nothing and
    // four columns stay; after Cancel it takes the added one out and three remain.
    customer->RestoreChildren();
    EXPECT_EQ(customer->Attributes().Count(), ok ? 4 : 3);
  }
}

// Runs one refusal after another, each on a fresh model, and checks that OK reports exactly one
// message, stays open, keeps the column added meanwhile and leaves the entity's name alone.
TEST_F(EntityDialogTest, OkRefusesEachFaultWithItsMessageAndKeepsTheEdits) {
  struct Case {
    const char* name;
    QString entityName;
    // May be left empty when the fault lies in the name alone; the loop tests it before the call,
    // since calling an empty std::function throws.
    std::function<void(ObjectDialogTest&)> prepare;
    QString message;
  };
  // Turns the first and third columns into autonumber integers, which makes two identities where
  // one is allowed.
  const auto identity = [](ObjectDialogTest& test) {
    for (int i : {0, 2}) {
      Column(test.customer, i)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
      Column(test.customer, i)->SetPropertyValue(QStringLiteral("Autonumber"), QStringLiteral("Yes"));
    }
  };
  // ID, the first column, is already in the key. Adding the third while the second stays out
  // leaves a gap, so the key columns no longer form the top of the list.
  const auto keyBelow = [](ObjectDialogTest& test) { Column(test.customer, 2)->SetPrimaryKey(true); };
  // The limits are met closely: 32 letters are one more than the allowed 31, and "  product "
  // equals PRODUCT only once spaces and case are disregarded. The message then quotes the trimmed
  // name, while the field must keep the text as typed.
  const Case cases[] = {
      {"empty", QString(), {}, "Entity name may not be empty."},
      {"taken", "PRODUCT", {}, "Entity name \"PRODUCT\" is not unique."},
      {"taken once trimmed", "  product ", {}, "Entity name \"product\" is not unique."},
      {"too long", QString(32, u'C'), {}, "Entity name \"" + QString(32, u'C') + "\" is too long. Max length is 31."},
      {"reserved word", "Order", {}, "Entity name \"Order\" contains a reserved word."},
      {"two identities", "CUSTOMER", identity, "Entity has more than one identity attribute."},
      {"key not on top", "CUSTOMER", keyBelow, "Entity's primary key attributes not on top."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model replaces the entities, so the fault is prepared after this and the customer
    // pointer is read afresh. Errors are cleared last, so that only those of the dialog are
    // counted.
    MakeModel(QStringLiteral("entityfull"));
    if (c.prepare) c.prepare(*this);
    errors.clear();
    auto form = Open(customer, TFormEntity::Attributes);
    Click(form->AttributeGrid()->Button(GridButton::Add));
    // Leaves General on purpose; otherwise the later check that a name fault brings the user back
    // to that page would pass without any switch.
    ChoosePage(*form, TFormEntity::Description);
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("eEntityName"));
    name->setText(c.entityName);
    Click(form->OkButton());
    EXPECT_EQ(errors, QStringList{c.message});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(customer->Attributes().Count(), 4) << "the new column stays";
    EXPECT_EQ(customer->GetName(), QStringLiteral("CUSTOMER"));
    EXPECT_EQ(name->text(), c.entityName);
    if (c.message.startsWith(QLatin1String("Entity name")))
      EXPECT_EQ(form->PageControl()->currentIndex(), int(TFormEntity::General));
    Click(form->CancelButton());
  }
}

TEST_F(EntityDialogTest, OkStoresTheFieldsAndPutsTheKeyInColumnOrder) {
  // The key starts as ID, NAME. Moving NAME above ID changes only the column order, and the key
  // must follow when OK is clicked.
  Column(customer, 1)->SetPrimaryKey(true);
  auto form = Open(customer, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  EditCell(grid, 1, 1);
  Click(grid->Button(GridButton::Up));  // NAME above ID: both stay on top
  ASSERT_EQ(Names(customer->Attributes()), QStringList({"NAME", "ID", "EMAIL"}));
  ChoosePage(*form, TFormEntity::General);
  // The spaces around the name are there to be trimmed: the entity must end up as CLIENT.
  form->findChild<QLineEdit*>(QStringLiteral("eEntityName"))->setText(QStringLiteral(" CLIENT "));
  form->findChild<QLineEdit*>(QStringLiteral("eAbbreviation"))->setText(QStringLiteral("CL"));
  form->findChild<QComboBox*>(QStringLiteral("cbPrimaryKeyConstraintName"))->setEditText(QStringLiteral("PK_%tablename%"));
  auto* options = form->findChild<QPlainTextEdit*>(QStringLiteral("memTableOptions"));
  // The memo gets the focus and real keys here, whereas the line edits are simply set, as their
  // text is read on OK.
  options->setFocus();
  QTest::keyClicks(options, QStringLiteral("ENGINE=InnoDB"));
  ChoosePage(*form, TFormEntity::TableScripts);
  form->BeginScriptPanel()->SetCodeText(QStringLiteral("-- before"));
  Click(form->OkButton());

  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(customer->GetName(), QStringLiteral("CLIENT"));
  EXPECT_EQ(customer->Abbreviation(), QStringLiteral("CL"));
  EXPECT_EQ(customer->PKConstraint().NameTemplate(), QStringLiteral("PK_%tablename%"));
  EXPECT_EQ(customer->TableOptions(), QStringLiteral("ENGINE=InnoDB"));
  EXPECT_EQ(customer->BeginTableScript(), QStringLiteral("-- before"));
  QList<TKORAttribute*> key;
  // The order of this list is the point of the test: NAME, moved to the top, must now come before
  // ID.
  customer->GetPrimaryKeyAttributes(key);
  ASSERT_EQ(key.size(), 2);
  EXPECT_EQ(key[0]->GetName(), QStringLiteral("NAME"));
  EXPECT_EQ(key[1]->GetName(), QStringLiteral("ID"));
  EXPECT_TRUE(customer->ChildrenSnapshot().isEmpty());
  EXPECT_FALSE(customer->TrackPKChanges());
}

// ---- The cell editors and the dialog's buttons ------------------------------------------------

TEST_F(EntityDialogTest, CancelClickedWhileACellHoldsARefusedNameClosesWithoutAMessage) {
  const QString before = customer->WriteElement(QString());
  auto form = Open(customer, TFormEntity::Attributes);
  // Differs from the NAME of row 1 only in case, so leaving the cell in the usual way would be
  // refused. Clicking Cancel takes the focus as well, yet must not bring up that message.
  TypeInCell(form->AttributeGrid(), 2, 1, QStringLiteral("name"));
  ASSERT_TRUE(form->AttributeGrid()->IsEditing());
  Click(form->CancelButton());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(customer->WriteElement(QString()), before);
}

TEST_F(EntityDialogTest, ARefusedLastCellEditKeepsTheDialogOpen) {
  auto form = Open(customer, TFormEntity::Attributes);
  // The leading space shows two things: the message quotes the trimmed name, and the editor keeps
  // the text exactly as typed.
  TypeInCell(form->AttributeGrid(), 2, 1, QStringLiteral(" NAME"));
  Click(form->OkButton());
  // Refused once, as the cell lost the focus; the dialog stays with the text.
  EXPECT_EQ(errors, QStringList{"Attribute name \"NAME\" is not unique."});
  EXPECT_TRUE(form->isVisible());
  // The focus has to be back in the cell, so the widget is looked up again after the click and not
  // kept from before.
  auto* editor = qobject_cast<QLineEdit*>(Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral(" NAME"));
  EXPECT_EQ(Column(customer, 2)->GetName(), QStringLiteral("EMAIL"));

  // Mended, the same click closes it.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("MAIL"));
  errors.clear();
  Click(form->OkButton());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Column(customer, 2)->GetName(), QStringLiteral("MAIL"));
}

TEST_F(EntityDialogTest, EnterInAGridMovesThereAndNeverClosesTheDialog) {
  auto form = Open(customer, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  // On a page with a grid OK must not be the default button, or Enter would close the dialog
  // instead of moving down a row.
  EXPECT_FALSE(form->OkButton()->isDefault());
  EditCell(grid, 0, 1);
  QTest::keyClick(Editor(), Qt::Key_Return);
  Settle();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(grid->FocusedObject(), Column(customer, 1)) << "Enter moves down";
  // The key column cannot be edited: Enter reaches the view itself.
  EditCell(grid, 1, 0);
  // With no cell editor open the view has the focus itself, so this Enter takes another path than
  // the one above and could reach the dialog.
  ASSERT_EQ(Editor(), grid->View());
  QTest::keyClick(grid->View(), Qt::Key_Return);
  Settle();
  EXPECT_TRUE(form->isVisible());
  ChoosePage(*form, TFormEntity::General);
  // On a page without a grid OK is the default button again, and Enter in the name field closes
  // the dialog as usual.
  EXPECT_TRUE(form->OkButton()->isDefault());
  QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("eEntityName")), Qt::Key_Return);
  Settle();
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

// ---- Attributes ---------------------------------------------------------------------------------

TEST_F(EntityDialogTest, AddDuplicateAndMoveSelectTheRowTheyMade) {
  auto form = Open(customer, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  ASSERT_EQ(grid->FocusedObject(), Column(customer, 0)) << "the first column is selected on opening";
  Click(grid->Button(GridButton::Add));
  TKORAttribute* added = Column(customer, 3);
  EXPECT_EQ(grid->FocusedObject(), added);
  EXPECT_EQ(grid->View()->currentIndex().column(), 1);
  ASSERT_TRUE(grid->IsEditing()) << "the new column's name is edited at once";
  // The new column's constraints take the dictionary's templates.
  EXPECT_EQ(added->CheckConstraint().NameTemplate(), DictionarySetting(*customer, "CCONNAMETEMPLATE"));
  EXPECT_EQ(added->NotNullConstraint().NameTemplate(), DictionarySetting(*customer, "NOTNULLCONNAMETEMPLATE"));
  EXPECT_EQ(added->DefaultConstraint().NameTemplate(), DictionarySetting(*customer, "DEFAULTCONNAMETEMPLATE"));

  // Row 1 is NAME. Its duplicate goes to the end as row 4, after the added column in row 3, and
  // gets the free name NAME1.
  EditCell(grid, 1, 1);
  Click(grid->Button(GridButton::Delete2));
  EXPECT_EQ(grid->FocusedObject(), Column(customer, 4));
  EXPECT_EQ(Column(customer, 4)->GetName(), QStringLiteral("NAME1"));
  Click(grid->Button(GridButton::Up));
  // Up swaps rows 3 and 4. The added column's own name is not fixed here, so it is read from its
  // new row; the check really concerns NAME1 in row 3.
  EXPECT_EQ(Names(customer->Attributes()).mid(3), QStringList({"NAME1", Column(customer, 4)->GetName()}));
  Click(form->CancelButton());
}

// The keys work in a cell editor too, which is open whenever a row is focused.
TEST_F(EntityDialogTest, CtrlInsertAndCtrlDeleteAddAndDeleteOnTheActivePage) {
  // The entity has three indexes at first, so the new one is number 3 counted from zero and the
  // total becomes four.
  auto form = Open(orders, TFormEntity::Indexes);
  ASSERT_TRUE(form->IndexGrid()->IsEditing());
  QTest::keyClick(Editor(), Qt::Key_Insert, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(orders->Indexes().Count(), 4);
  EXPECT_EQ(form->IndexGrid()->FocusedObject(), orders->GetIndex(3));
  // The new index still has the focus, so Ctrl+Delete removes that one and the count goes back to
  // three.
  QTest::keyClick(Editor(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(orders->Indexes().Count(), 3);
  ChoosePage(*form, TFormEntity::Description);
  QTest::keyClick(Editor(), Qt::Key_Insert, Qt::ControlModifier);
  Settle();
  // Three indexes and four columns make seven. Counting both shows that the key did not act on a
  // grid of a hidden page either.
  EXPECT_EQ(orders->Indexes().Count() + orders->Attributes().Count(), 7) << "no grid on this page";
  Click(form->CancelButton());
}

TEST_F(EntityDialogTest, TheDataTypeListEndsWithTheDomainsAndAnAtItemLinksOne) {
  // Added before the dialog opens, so the list holds two domains and their order can be checked:
  // A_MONEY comes before D_CODE.
  dictionary->AddNewObject(KORObjectType::Domain, QStringLiteral("A_MONEY"));
  auto form = Open(customer, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  auto* combo = qobject_cast<QComboBox*>(EditCell(grid, 2, 2));
  ASSERT_NE(combo, nullptr);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  EXPECT_EQ(items.mid(items.size() - 2), QStringList({"@A_MONEY", "@D_CODE"}));
  EXPECT_EQ(items.front(), QStringLiteral("BIGINT")) << "the types come first, sorted";
  combo->setCurrentIndex(combo->findText(QStringLiteral("@D_CODE")));
  // QComboBox emits activated only for a user's choice and not for setCurrentIndex, so the signal
  // is sent by hand to make the grid take the item.
  Q_EMIT combo->activated(combo->currentIndex());
  Settle();
  EXPECT_EQ(Column(customer, 2)->GetDomainName(), QStringLiteral("D_CODE"));
  // The length comes from the linked domain, which shows that more than the link was set.
  EXPECT_EQ(Column(customer, 2)->GetPropertyValue(QStringLiteral("Length")), QStringLiteral("10"));
  Click(form->CancelButton());
  // An ID of -1 stands for no domain, so Cancel has undone the link as well.
  EXPECT_EQ(Column(customer, 2)->GetDomainID(), -1);
}

TEST_F(EntityDialogTest, ThePackageQuestionComesOnlyForAColumnThatBroughtOthers) {
  auto form = Open(product, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  ASSERT_EQ(Names(product->Attributes()), QStringList({"CODE", "RowVersion", "ChangedBy", "ChangedAt", "Remark"}));
  // Turned on so that a missing question below is due to the column and not to the option.
  Options().confirmDeletions = true;

  EditCell(grid, 4, 1);
  EXPECT_EQ(form->PackageBox()->text(), QStringLiteral("Inherits from package \"Remark.Remark\""));
  EXPECT_TRUE(form->PackageBox()->isVisible());
  {
    // Scripted without an answer and kept in its own scope, so that it is gone before the next
    // prompt is set up.
    TScriptedPrompt prompt;  // no question expected
    Click(grid->Button(GridButton::Delete));
  }
  EXPECT_EQ(Names(product->Attributes()), QStringList({"CODE", "RowVersion", "ChangedBy", "ChangedAt"}));
  EXPECT_EQ(grid->FocusedObject(), nullptr) << "the last row went: none is selected";
  EXPECT_FALSE(form->PackageBox()->isVisible());

  const QString question = QStringLiteral(
      "Attribute is part of a package. When you delete this attribute, the following attributes will deleted: "
      "RowVersion, ChangedBy, ChangedAt.\n\n Delete attributes?");
  // No comes first and must leave the columns in place, so that Yes finds the same row and asks
  // the same question again. Row 2 is ChangedBy, but the question names the whole group in column
  // order, and Yes removes all three.
  for (TKORModalResult answer : {TKORModalResult::No, TKORModalResult::Yes}) {
    EditCell(grid, 2, 1);
    TScriptedPrompt prompt({answer});
    Click(grid->Button(GridButton::Delete));
    EXPECT_EQ(prompt.Messages(), QStringList{question});
  }
  EXPECT_EQ(Names(product->Attributes()), QStringList({"CODE"}));
  Click(form->CancelButton());
  EXPECT_EQ(product->Attributes().Count(), 5);
}

TEST_F(EntityDialogTest, MemosWriteIntoTheRowTheyShowWhenTheFocusMoves) {
  auto form = Open(customer, TFormEntity::Attributes);
  TKORGrid* grid = form->AttributeGrid();
  EditCell(grid, 1, 1);
  // Page 2 is the description, counted from zero after General and Advanced.
  form->AttributePages()->setCurrentIndex(2);
  Settle();
  auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("memAttrDescription"));
  ASSERT_TRUE(memo->hasFocus());
  QTest::keyClicks(memo, QStringLiteral("The name"));
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("as printed"));
  // Moving to row 2 takes the focus from the memo while it still shows row 1. The text must land
  // in NAME, with the line break stored as a carriage return and a line feed, and the memo then
  // shows EMAIL.
  EditCell(grid, 2, 1);
  EXPECT_EQ(Column(customer, 1)->Description(), QStringLiteral("The name\r\nas printed"));
  EXPECT_TRUE(memo->toPlainText().isEmpty()) << "EMAIL has no description";
  Click(form->CancelButton());
  EXPECT_TRUE(Column(customer, 1)->Description().isEmpty());
}

// ---- Pages -----------------------------------------------------------------------------------

TEST_F(EntityDialogTest, TheTargetDecidesThePagesAndTheirNumbers) {
  // The last two flags tell whether the table options and the key's constraint name are visible on
  // the General page.
  struct Case {
    const char* target;
    QStringList pages;
    QStringList indexPages;
    QStringList triggerPages;
    QStringList attributePages;
    bool tableOptions;
    bool keyName;
  };
  // The numbers in the tab texts are given out over the visible pages only. Without triggers,
  // table constraints and scripts, Description moves from 7 to 4 and To do from 8 to 5.
  const Case cases[] = {
      {"entityfull",
       {"&1. &General", "&2. Att&ributes", "&3. &Indexes", "&4. Trigg&ers", "&5. Table &constraints",
        "&6. Ta&ble scripts", "&7. De&scription", "&8. &To do"},
       {"&1. General", "&2. Index options", "&3. Description", "&4. To do"},
       {"&1. General", "&2. Description", "&3. To do"},
       {"General", "Advanced", "Description", "To do"},
       true,
       true},
      {"entitybare",
       {"&1. &General", "&2. Att&ributes", "&3. &Indexes", "&4. De&scription", "&5. &To do"},
       {"&1. General", "&2. Description", "&3. To do"},
       {"General", "Description", "To do"},
       {"General", "Description", "To do"},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    MakeModel(QLatin1String(c.target));
    // Opened on General because isVisible is false for a widget on a page that is not current. The
    // sub-page tabs are read by their own flag and do not depend on this.
    auto form = Open(customer, TFormEntity::General);
    EXPECT_EQ(VisibleTabs(form->PageControl()), c.pages);
    EXPECT_EQ(VisibleTabs(form->IndexPages()), c.indexPages);
    EXPECT_EQ(VisibleTabs(form->TriggerPages()), c.triggerPages);
    EXPECT_EQ(VisibleTabs(form->AttributePages()), c.attributePages);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("memTableOptions"))->isVisible(), c.tableOptions);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("cbPrimaryKeyConstraintName"))->isVisible(), c.keyName);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit entity : CUSTOMER"));
    EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("eEntityName"))->hasFocus());
    Click(form->CancelButton());
  }
}

// Types that use none of the ten capabilities put the constraint items into
// the first column and give the panel its least height; Seed and Increment
// share one row under one label.
TEST_F(EntityDialogTest, TheAttributeEditorIsLaidOutByTheCapabilitiesTheTypesUse) {
  struct Case {
    const char* target;
    int capabilities;
    int constraintColumn;
  };
  for (const Case& c : {Case{"entityfull", 10, 2}, Case{"entitybare", 0, 1}}) {
    SCOPED_TRACE(c.target);
    MakeModel(QLatin1String(c.target));
    auto form = Open(customer, TFormEntity::Attributes);
    EXPECT_EQ(form->CapabilityCount(), c.capabilities);
    TPropertiesEditor* editor = form->AttributeGeneralEditor();
    // Collate stands for the constraint items: it is in column 2 when capabilities fill the first
    // one, and in column 1 when there are none.
    for (int i = 0; i < editor->ItemCount(); ++i)
      if (editor->Item(i).propertyName == QLatin1String("Collate")) EXPECT_EQ(editor->Item(i).column, c.constraintColumn);
    // One row more than the capabilities, but never fewer than six: ten capabilities give 11 rows,
    // or 264 pixels at 24 each, and none give 6 rows, or 144.
    const int rows = std::max(6, c.capabilities + 1);
    // The design's rows at least, and every row of the editor in the font in use.
    const int frame = 22 + form->AttributePages()->tabBar()->sizeHint().height() + 20;
    EXPECT_GE(form->AttributePropertiesPanel()->height(), frame + 24 * rows);
    // A larger font can make the editor taller than 24 pixels a row, so its own minimum is a
    // second lower bound. Both checks allow a higher panel.
    EXPECT_GE(form->AttributePropertiesPanel()->height(), frame + editor->minimumSizeHint().height());
    Click(form->CancelButton());
  }

  MakeModel(QStringLiteral("entityfull"));
  // The type is set before the dialog opens, so that the seed and increment fields apply to the
  // column selected first.
  Column(customer, 0)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("IDENTITY"));
  auto form = Open(customer, TFormEntity::Attributes);
  TPropertiesEditor* editor = form->AttributeGeneralEditor();
  std::vector<int> seedRow;
  for (int i = 0; i < editor->ItemCount(); ++i)
    if (editor->Item(i).row == 9 && editor->Item(i).column == 1) seedRow.push_back(i);
  // Stops the test here if the row does not hold exactly two items, as the lines below index both.
  ASSERT_EQ(seedRow.size(), 2u);
  EXPECT_TRUE(editor->Editor(seedRow[0])->isVisible());
  EXPECT_TRUE(editor->Editor(seedRow[1])->isVisible());
  EXPECT_EQ(editor->Label(seedRow[0])->text(), QStringLiteral("Seed, increment:"));
  EXPECT_FALSE(editor->Label(seedRow[1])->isVisible());
  Click(form->CancelButton());
}

TEST_F(EntityDialogTest, TheDialogOpensOnTheChildItWasAskedFor) {
  struct Case {
    const char* name;
    std::function<TKORNamedObject*(ObjectDialogTest&)> object;
    int page;
    int expectedPage;
    std::function<TKORNamedObject*(ObjectDialogTest&)> selected;
  };
  // Where the page asked for is 0, the object decides the page. A column's constraint selects its
  // column, the primary key selects the first column, and the entity itself keeps the page asked
  // for and gets that page's first row.
  const Case cases[] = {
      {"column constraint", [](ObjectDialogTest& t) { return &Column(t.orders, 2)->NotNullConstraint(); }, 0,
       TFormEntity::Attributes, [](ObjectDialogTest& t) { return Column(t.orders, 2); }},
      {"index", [](ObjectDialogTest& t) { return t.orders->GetIndex(1); }, 0, TFormEntity::Indexes,
       [](ObjectDialogTest& t) { return t.orders->GetIndex(1); }},
      {"table constraint", [](ObjectDialogTest& t) { return t.orders->GetTableConstraint(2); }, 0,
       TFormEntity::TableConstraints, [](ObjectDialogTest& t) { return t.orders->GetTableConstraint(2); }},
      {"primary key", [](ObjectDialogTest& t) { return &t.orders->PKConstraint(); }, TFormEntity::Attributes,
       TFormEntity::Attributes, [](ObjectDialogTest& t) { return Column(t.orders, 0); }},
      {"entity on its triggers", [](ObjectDialogTest& t) { return t.orders; }, TFormEntity::Triggers,
       TFormEntity::Triggers, [](ObjectDialogTest& t) { return t.orders->GetTrigger(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int page = -1;
    TKORNamedObject* focused = nullptr;
    // EditEntity runs the dialog modally and returns only once it is closed, so the state has to
    // be read in this callback. Returning false for another widget means that it was not the one
    // waited for.
    TModalAnswer answer([&](QWidget* modal) {
      auto* form = qobject_cast<TFormEntity*>(modal);
      if (!form) return false;
      Settle();
      page = form->PageControl()->currentIndex();
      // Indexed by page number, with null for General. The guard below keeps pages beyond the
      // fourth from reading past the end.
      const TKORGrid* grids[] = {nullptr, form->AttributeGrid(), form->IndexGrid(), form->TriggerGrid(),
                                 form->ConstraintGrid()};
      if (page >= 1 && page <= 4) focused = grids[page]->FocusedObject();
      form->reject();
      return true;
    });
    // False because the callback rejects the dialog. The answer count then proves that it was
    // shown once, as a dialog that never opened could return false too.
    EXPECT_FALSE(EditEntity(c.object(*this), c.page, nullptr));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(page, c.expectedPage);
    EXPECT_EQ(focused, c.selected(*this));
  }
}

TEST_F(EntityDialogTest, EditingAChildOpensTheRegisteredEntityDialog) {
  RegisterObjectDialogs();
  EXPECT_TRUE(HasObjectDialog(KORObjectType::Entity));
  EXPECT_TRUE(CanEditObject(Column(orders, 1)));
  TModalAnswer answer([](QWidget* modal) {
    auto* form = qobject_cast<TFormEntity*>(modal);
    if (!form) return false;
    Settle();
    form->accept();
    return true;
  });
  // A trigger is passed, but the dialog registered for its entity must open. True comes from the
  // accept in the callback.
  EXPECT_TRUE(EditObjectProperties(orders->GetTrigger(2), 0));
  EXPECT_EQ(answer.Count(), 1);
  // Replaces the registration with an empty one, so that the dialog registered at the start is not
  // left in place after the test.
  RegisterObjectDialog(KORObjectType::Entity, {});
}

// ---- Indexes, triggers, table constraints and scripts ---------------------------------------------

TEST_F(EntityDialogTest, AnEntityWithoutIndexesShowsThePlaceholders) {
  auto form = Open(customer, TFormEntity::Indexes);
  EXPECT_EQ(form->IndexGrid()->RowCount(), 0);
  const QString none = QStringLiteral("No index selected.");
  // Four entries, one for each index sub-page, and not just for the page in front.
  EXPECT_EQ(SubPagePlaceholders(form->IndexPages()), QStringList({none, none, none, none}));
  EXPECT_FALSE(form->IndexEditor()->isVisible());
  EXPECT_FALSE(form->IndexSelectorPanel()->isVisible());
  Click(form->IndexGrid()->Button(GridButton::Add));
  EXPECT_EQ(form->IndexGrid()->FocusedObject(), customer->GetIndex(0));
  EXPECT_TRUE(form->IndexEditor()->isVisible());
  Click(form->CancelButton());
  EXPECT_EQ(customer->Indexes().Count(), 0);
}

// A column moved in the selector joins the index at once; Cancel of the
// dialog takes it out again.
TEST_F(EntityDialogTest, TheIndexSelectorChangesTheIndexAtOnceAndCancelRestoresIt) {
  // Copied as a list of IDs before the dialog opens, since the selector changes the index itself.
  const QStringList before = orders->GetIndex(0)->AttributeIDs();
  auto form = Open(orders, TFormEntity::Indexes);
  TKORAttributesSelector* selector = form->IndexSelector();
  ASSERT_TRUE(selector->isVisible());
  EXPECT_EQ(selector->ChosenItems(), QStringList{"CUSTOMERID"});
  EXPECT_EQ(selector->AvailableItems(), QStringList({"ORDERNO", "TOTAL", "CODE"}));
  // The first match is enough, as column names are unique within the entity. Both items are
  // selected before one click moves them together.
  for (const char* name : {"CODE", "TOTAL"})
    selector->AvailableList()->findItems(QLatin1String(name), Qt::MatchExactly).value(0)->setSelected(true);
  Click(selector->ToChosenButton());
  // Moved last first: the selection arrives in reverse order.
  EXPECT_EQ(selector->ChosenItems(), QStringList({"CUSTOMERID", "CODE", "TOTAL"}));
  // The columns are ORDERNO, CUSTOMERID, TOTAL and CODE, numbers 0 to 3, so the expected order
  // CUSTOMERID, CODE, TOTAL is 1, 3, 2.
  const QStringList ids = {QString::number(Column(orders, 1)->ID()), QString::number(Column(orders, 3)->ID()),
                           QString::number(Column(orders, 2)->ID())};
  EXPECT_EQ(QStringList(orders->GetIndex(0)->AttributeIDs()), ids);
  Click(form->CancelButton());
  EXPECT_EQ(QStringList(orders->GetIndex(0)->AttributeIDs()), before);
}

TEST_F(EntityDialogTest, AUniqueConstraintIsEditedInTheSelectorACheckInItsEditor) {
  // The rows alternate: 0 and 2 are edited in the selector, and 1 is a check. Going 0, 1, 2 tests
  // the switch between the two editors in both directions.
  auto form = Open(orders, TFormEntity::TableConstraints);
  TKORGrid* grid = form->ConstraintGrid();
  ASSERT_EQ(grid->FocusedObject(), orders->GetTableConstraint(0));
  EXPECT_TRUE(form->ConstraintSelectorPanel()->isVisible());
  EXPECT_EQ(form->ConstraintSelector()->ChosenItems(), QStringList{"CUSTOMERID"});
  EXPECT_FALSE(form->CheckEditor()->isVisible());
  EXPECT_FALSE(form->CheckPanel()->isVisible());
  EditCell(grid, 1, 1);
  EXPECT_FALSE(form->ConstraintSelectorPanel()->isVisible());
  EXPECT_TRUE(form->CheckEditor()->isVisible());
  EXPECT_TRUE(form->CheckPanel()->isVisible());
  // The first item of this editor is the check's expression, shown as a line edit.
  auto* check = qobject_cast<QLineEdit*>(form->CheckEditor()->Editor(0));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), QStringLiteral("TOTAL >= 0"));
  EditCell(grid, 2, 1);
  EXPECT_TRUE(form->ConstraintSelectorPanel()->isVisible());
  EXPECT_FALSE(form->CheckEditor()->isVisible());
  Click(form->CancelButton());
}

// Covers the three child lists with the same steps, using functions that fetch the grid and the
// list for a page.
TEST_F(EntityDialogTest, ADeleteSelectsTheRowThatMovedIntoItsPlace) {
  struct Case {
    const char* name;
    int page;
    std::function<TKORGrid*(TFormEntity&)> grid;
    std::function<TKORNamedObjectsList&(TKOREntity&)> list;
  };
  const Case cases[] = {
      {"indexes", TFormEntity::Indexes, [](TFormEntity& f) { return f.IndexGrid(); },
       [](TKOREntity& e) -> TKORNamedObjectsList& { return e.Indexes(); }},
      {"triggers", TFormEntity::Triggers, [](TFormEntity& f) { return f.TriggerGrid(); },
       [](TKOREntity& e) -> TKORNamedObjectsList& { return e.Triggers(); }},
      {"table constraints", TFormEntity::TableConstraints, [](TFormEntity& f) { return f.ConstraintGrid(); },
       [](TKOREntity& e) -> TKORNamedObjectsList& { return e.TableConstraints(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reference to the entity's own list, not a copy: it shows the deletions at once and, after
    // Cancel, the restored children. The names are copied beforehand for that comparison.
    TKORNamedObjectsList& list = c.list(*orders);
    const QStringList before = Names(list);
    auto form = Open(orders, c.page);
    TKORGrid* grid = c.grid(*form);
    // Of the three rows the middle one is deleted first, so row 2 moves up to 1. That row is now
    // the last, and deleting it leaves one child and no selection.
    EditCell(grid, 1, 0);
    Click(grid->Button(GridButton::Delete));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(grid->FocusedObject(), list.GetItem(1)) << "the row below moved up and is selected";
    Click(grid->Button(GridButton::Delete));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(grid->FocusedObject(), nullptr) << "after the last row none is selected";
    Click(form->CancelButton());
    // Compares the names in order, so a child restored in the wrong place fails as well.
    EXPECT_EQ(Names(list), before);
  }
}

TEST_F(EntityDialogTest, TheScriptsPageAlwaysOpensOnBegin) {
  auto form = Open(customer, TFormEntity::TableScripts);
  EXPECT_EQ(form->ScriptTabs()->currentIndex(), 0);
  EXPECT_TRUE(form->BeginScriptPanel()->isVisible());
  EXPECT_FALSE(form->EndScriptPanel()->isVisible());
  form->ScriptTabs()->setCurrentIndex(1);
  Settle();
  EXPECT_TRUE(form->EndScriptPanel()->isVisible());
  EXPECT_FALSE(form->BeginScriptPanel()->isVisible());
  // Leaving the page with the End tab open and coming back must show Begin again; the tab last
  // used is not remembered.
  ChoosePage(*form, TFormEntity::General);
  ChoosePage(*form, TFormEntity::TableScripts);
  EXPECT_EQ(form->ScriptTabs()->currentIndex(), 0);
  EXPECT_TRUE(form->BeginScriptPanel()->isVisible());
  EXPECT_FALSE(form->EndScriptPanel()->isVisible());
  Click(form->CancelButton());
}

TEST_F(EntityDialogTest, ATriggersCodeIsStoredWhenThePanelLosesTheFocus) {
  auto form = Open(orders, TFormEntity::Triggers);
  TKORGrid* grid = form->TriggerGrid();
  ASSERT_EQ(grid->FocusedObject(), orders->GetTrigger(0));
  TCodePanel* code = form->TriggerCodePanel();
  code->SetCodeText(QStringLiteral("BEGIN END"));
  // The panel needs the focus first, because losing it is what stores the code. Setting the text
  // alone is no user edit that ends by itself.
  code->SetFocus();
  EditCell(grid, 1, 0);
  EXPECT_EQ(orders->GetTrigger(0)->Code(), QStringLiteral("BEGIN END"));
  // The panel must already show the second trigger, while the text typed for the first has gone to
  // the first and not to this one.
  EXPECT_EQ(code->GetCodeText(), orders->GetTrigger(1)->Code());
  Click(form->CancelButton());
}

}  // namespace
