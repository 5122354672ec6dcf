/*
 * Drives the grid dialog for domains, sequences, views and procedures through its buttons, cell
 * editors and panels, then checks the dictionary behind it. The fixture fills the dictionary
 * before a test body runs; a test then opens a TFormGrid on one kind, changes the objects in its
 * rows and ends with OK or Cancel. Two sets of pointers must be kept apart: Row and RowObject give
 * the form's own objects, Find gives those of the dictionary, and edits pass from the first to the
 * second on OK. Comparing ModelText from before and after shows whether anything got through.
 */
#include "frmGrid.h"
#include "objectmodelfixture.h"
#include "zCodePanel.h"
#include "zDomain.h"
#include "zGrid.h"
#include "zProcedure.h"
#include "zPropertiesEditor.h"
#include "zSequence.h"
#include "zView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// Starts a test with three domains, three sequences, three views, one procedure and the entity T.
// T's second column depends on D_CODE and its third on SEQ_B, so a change to either object can be
// followed into a column.
class ObjectGridTest : public ObjectModelTest {
protected:
  // The base SetUp runs first because the rest adds to its dictionary. The domains and sequences
  // come before the table, since two of its columns refer to them.
  void SetUp() override {
    ObjectModelTest::SetUp();
    for (const char* name : {"D_CODE", "D_NAME", "D_MONEY"}) {
      auto* made = dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, QLatin1String(name));
      made->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
      made->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("10"));
    }
    for (const char* name : {"SEQ_A", "SEQ_B", "SEQ_C"}) {
      auto* sequence = dictionary->AddNewObject<TKORSequence>(KORObjectType::Sequence, QLatin1String(name));
      // The starting position is the sequence's index in the dictionary. The move test relies on
      // OK replacing these values with 0, 1, 2 in row order.
      sequence->SetPosNR(dictionary->IndexOf(sequence));
    }
    for (const char* name : {"V_ONE", "V_TWO", "V_THREE"}) {
      auto* view = dictionary->AddNewObject<TKORView>(KORObjectType::View, QLatin1String(name));
      // The code uses CRLF line ends, the form in which the tests below expect code to be stored
      // after OK.
      view->SetCode(QStringLiteral("CREATE VIEW %1 AS\r\nSELECT 1").arg(QLatin1String(name)));
    }
    dictionary->AddNewObject<TKORProcedure>(KORObjectType::Procedure, QStringLiteral("P_SUM"))
        ->SetCode(QStringLiteral("CREATE PROCEDURE P_SUM AS\r\nBEGIN\r\nEND"));
    table = Entity(QStringLiteral("T"), {"ID", "CODE", "OTHER"});
    // A type written as "@" and a domain's name ties the column to that domain. The rename test
    // reads D_CODE's ID back from this column, and its VARCHAR and length 10 come from the domain.
    table->GetAttribute(1)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@D_CODE"));
    table->GetAttribute(2)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
    // The link is held by ID, not by name. Deleting SEQ_B must turn it into -1.
    table->GetAttribute(2)->SetSequenceID(Find<TKORSequence>("SEQ_B")->ID());
  }

  template <class T>
  T* Find(const char* name) const {
    // Looks in the dictionary, not in an open form, so it shows a change only after OK. The cast
    // makes the result null when the name belongs to an object of another kind, and the deletion
    // tests count on null for a name that is gone.
    return dynamic_cast<T*>(dictionary->FindByName(QLatin1String(name)));
  }
  static QStringList RowNames(const TFormGrid& form) {
    // Names are collected from row 0 downwards, so a comparison with the result checks the order
    // of the rows as well as their content.
    QStringList names;
    for (int row = 0; row < form.Grid()->RowCount(); ++row) names << form.Grid()->RowObject(row)->GetName();
    return names;
  }
  static TKORNamedObject* Row(const TFormGrid& form, const char* name) {
    // Returns the form's object for the name, which is what the grid's methods and EditCell take.
    // The comparison is exact, and null means that no row has the name.
    for (int row = 0; row < form.Grid()->RowCount(); ++row)
      if (form.Grid()->RowObject(row)->GetName() == QLatin1String(name)) return form.Grid()->RowObject(row);
    return nullptr;
  }
  static void Focus(TFormGrid& form, const char* name) {
    // The result of Row is passed on unchecked, so the name must be one the form lists.
    form.Grid()->FocusObject(Row(form, name));
    Settle();
  }
  // Types the value into the cell's editor, as a user does, and commits it.
  static void EditCell(TFormGrid& form, TKORNamedObject* object, int column, const QString& value) {
    QTreeView* view = form.Grid()->View();
    // The row is looked up from the object at the time of the call, so a caller need not know
    // where earlier moves or deletions have put it.
    view->selectionModel()->setCurrentIndex(view->model()->index(form.Grid()->FindRow(object), column),
                                            QItemSelectionModel::ClearAndSelect);
    Settle();
    // A failed ASSERT or FAIL leaves this helper only; the calling test goes on with its next
    // line. That is also why the helper must return void.
    ASSERT_TRUE(form.Grid()->IsEditing());
    // An editor set as the cell's index widget is taken first. Without one, the widget that has
    // the focus is taken to be the editor, so the form needs the focus at this point.
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (!editor) editor = QApplication::focusWidget();
    // The value has to be one of the combo's entries: findText gives -1 for an unknown text, and
    // setting that index would clear the choice instead of reporting an error.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(combo->findText(value));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
      edit->setText(value);
    else
      FAIL() << "no editor in the cell";
    // Expects the grid to accept the value, so this helper is no use for values that must be
    // refused. The test of refused names goes through the same steps by hand.
    EXPECT_TRUE(form.Grid()->EndEdit());
    Settle();
  }

  TKOREntity* table = nullptr;
};

TEST_F(ObjectGridTest, CancelAfterAddingEditingDeletingAndMovingLeavesTheModelAsItWas) {
  for (TKORObjectType kind :
       {KORObjectType::Domain, KORObjectType::Sequence, KORObjectType::View, KORObjectType::Procedure}) {
    SCOPED_TRACE(int(kind));
    // Taken anew for each kind, before the form exists, so a leftover from one round would show up
    // in that round's own comparison.
    const QString before = ModelText();
    TFormGrid form(*dictionary, kind);
    form.show();
    Settle();
    form.Grid()->ButtonClick(GridButton::Add);
    // The steps below can remove two rows, so at least two are needed. For procedures these are
    // P_SUM and the one just added.
    if (form.Grid()->RowCount() > 1) {
      TKORNamedObject* first = form.Grid()->RowObject(0);
      form.Grid()->FocusObject(first);
      EditCell(form, first, 0, QStringLiteral("RENAMED"));
      // Kinds whose Down button is hidden get a deletion here instead of a move, so for them two
      // rows are deleted in all. isHidden asks about the button itself, whatever the state of its
      // parents.
      form.Grid()->ButtonClick(form.Grid()->Button(GridButton::Down)->isHidden() ? GridButton::Delete
                                                                                   : GridButton::Down);
      // The move or deletion may have changed which object is in row 0, so it is fetched again;
      // "first" could be an object that has been deleted.
      form.Grid()->FocusObject(form.Grid()->RowObject(0));
      form.Grid()->ButtonClick(GridButton::Delete);
    }
    Click(form.CancelButton());
    EXPECT_EQ(ModelText(), before);
  }
}

TEST_F(ObjectGridTest, ACopyDeletedWhileItsCellIsOpenIsGoneAndNothingIsWrittenIntoIt) {
  TFormGrid form(*dictionary, KORObjectType::Sequence);
  form.show();
  Settle();
  TKORNamedObject* first = form.Grid()->RowObject(0);
  form.Grid()->FocusObject(first);
  Settle();
  // The case depends on an open editor at the moment of deletion; without it the rest would test
  // an ordinary deletion.
  ASSERT_TRUE(form.Grid()->IsEditing());
  // Calls the form directly instead of pressing the grid's Delete button. No row has the focus
  // afterwards, while the button moves the focus to the next row, as the deletion test further
  // down expects.
  EXPECT_TRUE(form.DeleteObject(first));
  EXPECT_EQ(form.FocusedObject(), nullptr);
  EXPECT_EQ(RowNames(form), (QStringList{"SEQ_B", "SEQ_C"}));
  Click(form.OkButton());
  ASSERT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Find<TKORSequence>("SEQ_A"), nullptr);
}

TEST_F(ObjectGridTest, ADomainRenamedKeepsItsIDAndItsColumnsTakeItsNewTypeCheckAndDefault) {
  auto* code = Find<TKORDomain>("D_CODE");
  // Kept as a number because the name changes during the test. After OK the same ID must still
  // lead to the same object, so the domain is updated in place and not replaced.
  const int id = code->ID();
  TFormGrid form(*dictionary, KORObjectType::Domain);
  form.show();
  Settle();
  TKORNamedObject* copy = Row(form, "D_CODE");
  ASSERT_NE(copy, nullptr);
  // The form's object carries the ID of the dictionary's object, although they are two objects.
  // Links held by ID therefore survive the renaming.
  EXPECT_EQ(copy->ID(), id);
  EditCell(form, copy, 0, QStringLiteral("D_KEY"));
  EditCell(form, copy, 1, QStringLiteral("CHAR"));
  // These three are set on the form's object without going through an editor, so they check what
  // OK transfers and not how the properties are typed.
  copy->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("4"));
  copy->SetPropertyValue(QStringLiteral("CheckConstraint"), QStringLiteral("VALUE <> ''"));
  copy->SetPropertyValue(QStringLiteral("DefaultValue"), QStringLiteral("'NONE'"));
  Click(form.OkButton());
  ASSERT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(dictionary->FindByID(id), code);
  EXPECT_EQ(code->GetName(), QStringLiteral("D_KEY"));
  // Nothing here touched the table. The column must show the domain's new values merely because it
  // is tied to the domain's ID.
  const TKORAttribute* column = table->GetAttribute(1);
  EXPECT_EQ(column->GetDomainID(), id);
  EXPECT_EQ(column->GetDataType().ListName(), QStringLiteral("CHAR"));
  EXPECT_EQ(column->GetDataType().Length(), QStringLiteral("4"));
  EXPECT_EQ(column->GetCheckConstraint(), QStringLiteral("VALUE <> ''"));
  EXPECT_EQ(column->GetDefaultValue(), QStringLiteral("'NONE'"));
}

// The designer types a length and confirms while another window of the
// program has come to the front: no focus change reaches the length's editor,
// and the window is laid out again in between. OK still writes the length.
TEST_F(ObjectGridTest, ALengthTypedAndConfirmedReachesTheModelWhileTheWindowIsNotActive) {
  TFormGrid form(*dictionary, KORObjectType::Domain);
  form.show();
  QApplication::setActiveWindow(&form);
  Settle();
  Focus(form, "D_NAME");
  TPropertiesEditor* properties = form.PropertiesEditor();
  QLineEdit* length = nullptr;
  // The editors are reached by index, so the item's property name decides which one is the length.
  // The cast gives null for an editor that is no line edit, and the assertion below catches that.
  for (int i = 0; i < properties->ItemCount(); ++i)
    if (properties->Item(i).propertyName == u"Length") length = qobject_cast<QLineEdit*>(properties->Editor(i));
  ASSERT_NE(length, nullptr);
  ASSERT_TRUE(length->isVisible());
  length->setFocus();
  QWidget front;
  front.show();
  QApplication::setActiveWindow(&front);
  Settle();
  // Without this check the test could pass with the form still active, where an ordinary focus
  // change might have committed the length.
  ASSERT_FALSE(form.isActiveWindow());

  length->selectAll();
  QTest::keyClicks(length, QStringLiteral("80"));
  QTest::keyClick(length, Qt::Key_Tab);
  // The 20 extra pixels force a new layout between typing and OK. The typed text must outlast it
  // and not be reloaded from the object's old length of 10.
  properties->resize(properties->width() + 20, properties->height());
  EXPECT_EQ(length->text(), QStringLiteral("80"));
  form.OkButton()->click();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Find<TKORDomain>("D_NAME")->GetPropertyValue(QStringLiteral("Length")), QStringLiteral("80"));
  EXPECT_EQ(table->GetAttribute(1)->GetDataType().Length(), QStringLiteral("10")) << "D_CODE's column keeps its own";
}

TEST_F(ObjectGridTest, DeletingADomainOrASequenceLeavesItsColumnsTheirTypeAndNoLink) {
  {
    TFormGrid form(*dictionary, KORObjectType::Domain);
    form.show();
    Settle();
    Focus(form, "D_CODE");
    form.Grid()->ButtonClick(GridButton::Delete);
    EXPECT_EQ(RowNames(form), (QStringList{"D_NAME", "D_MONEY"}));
    // After a deletion by button the focus goes to the object that moved up into the freed row,
    // here D_NAME.
    EXPECT_EQ(form.FocusedObject(), Row(form, "D_NAME"));
    Click(form.OkButton());
  }
  EXPECT_EQ(Find<TKORDomain>("D_CODE"), nullptr);
  const TKORAttribute* column = table->GetAttribute(1);
  // -1 stands for no link. The type and length checked next came from the domain while the link
  // existed, so they must have been kept as the column's own.
  EXPECT_EQ(column->StoredDomainID(), -1);
  EXPECT_EQ(column->GetDataType().ListName(), QStringLiteral("VARCHAR"));
  EXPECT_EQ(column->GetDataType().Length(), QStringLiteral("10"));
  {
    TFormGrid form(*dictionary, KORObjectType::Sequence);
    form.show();
    Settle();
    Focus(form, "SEQ_B");
    form.Grid()->ButtonClick(GridButton::Delete);
    Click(form.OkButton());
  }
  EXPECT_EQ(Find<TKORSequence>("SEQ_B"), nullptr);
  EXPECT_EQ(table->GetAttribute(2)->StoredSequenceID(), -1);
}

TEST_F(ObjectGridTest, MovingSequencesWritesTheirOrderButDomainsKeepTheirs) {
  // The positions from before the form are kept, and the second list is read by the same names in
  // the same order, so the two can be compared as a whole.
  QList<int> domainOrder;
  for (const char* name : {"D_CODE", "D_NAME", "D_MONEY"}) domainOrder << Find<TKORDomain>(name)->PosNR();
  {
    TFormGrid form(*dictionary, KORObjectType::Domain);
    form.show();
    Settle();
    Focus(form, "D_MONEY");
    form.Grid()->ButtonClick(GridButton::Up);
    // The move is seen in the form, yet OK must not write it for domains: their position numbers
    // stay equal to domainOrder.
    EXPECT_EQ(RowNames(form), (QStringList{"D_CODE", "D_MONEY", "D_NAME"}));
    Click(form.OkButton());
  }
  QList<int> after;
  for (const char* name : {"D_CODE", "D_NAME", "D_MONEY"}) after << Find<TKORDomain>(name)->PosNR();
  EXPECT_EQ(after, domainOrder);
  {
    TFormGrid form(*dictionary, KORObjectType::Sequence);
    form.show();
    Settle();
    Focus(form, "SEQ_A");
    // Two presses take the rows from A, B, C to B, A, C and then to B, C, A. The focus has to
    // travel with the moved row, or the second press would move another one.
    form.Grid()->ButtonClick(GridButton::Down);
    form.Grid()->ButtonClick(GridButton::Down);
    EXPECT_EQ(RowNames(form), (QStringList{"SEQ_B", "SEQ_C", "SEQ_A"}));
    Click(form.OkButton());
  }
  EXPECT_EQ(Find<TKORSequence>("SEQ_B")->PosNR(), 0);
  EXPECT_EQ(Find<TKORSequence>("SEQ_C")->PosNR(), 1);
  EXPECT_EQ(Find<TKORSequence>("SEQ_A")->PosNR(), 2);
  // The next opening lists them in that order.
  TFormGrid again(*dictionary, KORObjectType::Sequence);
  again.show();
  Settle();
  EXPECT_EQ(RowNames(again), (QStringList{"SEQ_B", "SEQ_C", "SEQ_A"}));
}

TEST_F(ObjectGridTest, APositionBeyondTheEndMovesAViewLastAndOKWritesTheViewsOrder) {
  TFormGrid form(*dictionary, KORObjectType::View);
  form.show();
  Settle();
  // Views are not moved by button. Their second column holds the position, and typing a number
  // there moves the row.
  EXPECT_FALSE(form.Grid()->Button(GridButton::Up)->isVisible());
  // With three views 99 lies past the end and is taken as the last place, so V_ONE ends up with
  // position 2, counted from 0.
  EditCell(form, Row(form, "V_ONE"), 1, QStringLiteral("99"));
  EXPECT_EQ(RowNames(form), (QStringList{"V_TWO", "V_THREE", "V_ONE"}));
  Click(form.OkButton());
  EXPECT_EQ(Find<TKORView>("V_TWO")->PosNR(), 0);
  EXPECT_EQ(Find<TKORView>("V_THREE")->PosNR(), 1);
  EXPECT_EQ(Find<TKORView>("V_ONE")->PosNR(), 2);
}

TEST_F(ObjectGridTest, ANewObjectIsSelectedOnOpeningAndReachesTheModelOnlyOnOKUnderItsOwnName) {
  const QString before = ModelText();
  const int lastID = dictionary->LastID();
  {
    TFormGrid form(*dictionary, KORObjectType::Procedure);
    // The object is created and its ID handed over before show, since opening is what selects it.
    // Until OK it belongs to the form's rows and not to the model.
    TKORNamedObject* made = form.CreateObject();
    form.SetIDToFocus(made->ID());
    form.show();
    Settle();
    EXPECT_EQ(form.FocusedObject(), made);
    EXPECT_GT(made->ID(), lastID);
    Click(form.CancelButton());
  }
  EXPECT_EQ(ModelText(), before);
  // Cancel has to give back the number as well: the new object had an ID above lastID, and the
  // counter must not stay raised.
  EXPECT_EQ(dictionary->LastID(), lastID);

  QStringList announced;
  // Records the name at the moment the dictionary reports the addition. The one entry expected
  // below proves that the object is announced once and already under its edited name, not its
  // default one.
  dictionary->SetOnObjectAdded([&](TKORNamedObject* object) { announced << object->GetName(); });
  TFormGrid form(*dictionary, KORObjectType::Procedure);
  TKORNamedObject* made = form.CreateObject();
  const int madeID = made->ID();
  form.SetIDToFocus(madeID);
  form.show();
  Settle();
  EditCell(form, made, 0, QStringLiteral("P_TOTALS"));
  // The panel is given a bare line feed, and the stored code must have CRLF.
  form.CodePanel()->SetCodeText(QStringLiteral("CREATE PROCEDURE P_TOTALS\nAS BEGIN END"));
  form.DescriptionMemo()->setPlainText(QStringLiteral("sums"));
  Click(form.OkButton());
  auto* procedure = Find<TKORProcedure>("P_TOTALS");
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->ID(), madeID);
  EXPECT_EQ(procedure->Code(), QStringLiteral("CREATE PROCEDURE P_TOTALS\r\nAS BEGIN END"));
  EXPECT_EQ(procedure->Description(), QStringLiteral("sums"));
  EXPECT_EQ(announced, QStringList{"P_TOTALS"});
  EXPECT_GE(dictionary->LastID(), procedure->ID());
}

TEST_F(ObjectGridTest, TheQueryBuildersStatementReplacesWhatFollowsTheKeywordAs) {
  struct Case {
    const char* code;
    const char* result;
  };
  // The text up to and including the first AS that stands as a word of its own is kept, in its own
  // spelling, and CRLF and the new statement follow. Where there is no such AS, as in "BASEAS" or
  // an empty code, the new statement is the whole result.
  const Case cases[] = {
      {"CREATE VIEW V AS SELECT 1", "CREATE VIEW V AS\r\nSELECT X"},
      {"create view v as\r\nselect 1", "create view v as\r\nSELECT X"},
      // AS inside a name is no keyword.
      {"CREATE VIEW LAST_ORDERS AS SELECT 1", "CREATE VIEW LAST_ORDERS AS\r\nSELECT X"},
      {"CREATE VIEW CASES (BASE) AS SELECT 1", "CREATE VIEW CASES (BASE) AS\r\nSELECT X"},
      {"CREATE VIEW \"AS\" AS SELECT 1", "CREATE VIEW \"AS\" AS\r\nSELECT X"},
      {"CREATE VIEW BASEAS", "SELECT X"},
      {"", "SELECT X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TFormGrid::ViewCodeWithSelect(QLatin1String(c.code), QStringLiteral("SELECT X")),
              QLatin1String(c.result));
  }
  TFormGrid form(*dictionary, KORObjectType::View);
  form.show();
  Settle();
  Focus(form, "V_TWO");
  EXPECT_TRUE(form.QueryBuilderStrip()->isVisible());
  // The same replacement through the form: it changes the code of the focused view, and the line
  // feed in the statement becomes CRLF as well.
  form.SetViewSelect(QStringLiteral("SELECT *\nFROM T"));
  EXPECT_EQ(form.CodePanel()->GetCodeText(), QStringLiteral("CREATE VIEW V_TWO AS\r\nSELECT *\r\nFROM T"));
  Click(form.OkButton());
  EXPECT_EQ(Find<TKORView>("V_TWO")->Code(), QStringLiteral("CREATE VIEW V_TWO AS\r\nSELECT *\r\nFROM T"));
}

TEST_F(ObjectGridTest, EachKindHasItsOwnFormNameCaptionColumnsAndEditors) {
  struct Case {
    TKORObjectType kind;
    const char* formName;
    const char* caption;
    const char* firstColumn;
    int columns;
    bool codePanel;
  };
  const Case cases[] = {
      {KORObjectType::Domain, "frmDomains", "Domains", "Domain name", 2, false},
      {KORObjectType::Sequence, "frmSequences", "Generators", "Generator name", 1, false},
      {KORObjectType::Procedure, "frmProcedures", "Procedures", "Procedure name", 2, true},
      {KORObjectType::View, "frmViews", "Views", "View name", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formName);
    TFormGrid form(*dictionary, c.kind);
    form.show();
    Settle();
    EXPECT_EQ(form.objectName(), QLatin1String(c.formName));
    EXPECT_EQ(form.windowTitle(), QLatin1String(c.caption));
    EXPECT_EQ(form.Grid()->ColumnCount(), c.columns);
    EXPECT_EQ(form.Grid()->View()->model()->headerData(0, Qt::Horizontal).toString(), QLatin1String(c.firstColumn));
    // The code panel and the properties editor exclude each other, so a single flag in the table
    // decides both checks.
    EXPECT_EQ(form.CodePanel()->isVisible(), c.codePanel);
    EXPECT_EQ(form.PropertiesEditor()->isVisible(), !c.codePanel);
    EXPECT_NE(form.FocusedObject(), nullptr);
  }
  // With nothing to list every page says so.
  TKORDataDictionary empty;
  // This dictionary is not the fixture's, so it gets its own target before the form opens on it.
  empty.SetTargetDBMS(QStringLiteral("testsql"));
  TFormGrid form(empty, KORObjectType::Domain);
  form.show();
  Settle();
  EXPECT_EQ(form.FocusedObject(), nullptr);
  EXPECT_FALSE(form.DescriptionMemo()->isVisible());
}

}  // namespace

namespace {

// A domain, sequence or view may not take the name of another object of the
// model (the entity dialog refuses an entity a domain's name the same way):
// typed into the cell it is refused with the message, and a new object's
// default name that is taken keeps the dialog open on OK.
TEST_F(ObjectGridTest, ANameThatAnotherKindOfObjectHasIsRefused) {
  for (TKORObjectType kind : {KORObjectType::Domain, KORObjectType::Sequence, KORObjectType::View}) {
    SCOPED_TRACE(int(kind));
    // The list is compared as a whole further down, so messages from the round before have to go
    // first.
    errors.clear();
    TFormGrid form(*dictionary, kind);
    form.show();
    Settle();
    TKORNamedObject* first = form.Grid()->RowObject(0);
    const QString name = first->GetName();
    form.Grid()->FocusObject(first);
    Settle();
    QTreeView* view = form.Grid()->View();
    view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    Settle();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // The entity is called "T", so the lower-case letter also shows that names are compared
    // without regard to case.
    edit->setText(QStringLiteral("t"));
    EXPECT_FALSE(form.Grid()->EndEdit());
    EXPECT_EQ(errors, QStringList{QStringLiteral("%1 name \"t\" is not unique.").arg(ObjectTypeNames[kind])});
    // Putting the old name back must be accepted: an object does not clash with itself. It also
    // ends the edit that was refused, before Cancel.
    edit->setText(name);
    EXPECT_TRUE(form.Grid()->EndEdit());
    Click(form.CancelButton());
  }
  // OK with a new domain whose default name an entity has taken.
  errors.clear();
  // The entity is added before the form opens, and the snapshot after it, so that the comparison
  // at the end covers the dialog's work alone.
  Entity(QStringLiteral("Domain1"), {"ID"});
  const QString withEntity = ModelText();
  TFormGrid form(*dictionary, KORObjectType::Domain);
  form.show();
  Settle();
  form.Grid()->ButtonClick(GridButton::Add);
  Settle();
  // The default name is given out although the entity has it; the clash comes to light only when
  // the name is checked.
  ASSERT_EQ(form.Grid()->FocusedObject()->GetName(), u"Domain1");
  form.Grid()->EndEdit();
  Click(form.OkButton());
  EXPECT_TRUE(form.isVisible()) << "OK refused";
  EXPECT_EQ(errors.value(0), u"Domain name \"Domain1\" is not unique.");
  EXPECT_EQ(ModelText(), withEntity);
  Click(form.CancelButton());
}

}  // namespace
