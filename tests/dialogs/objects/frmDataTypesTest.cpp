/*
 * Tests the dialogs around data types: the list of a target's types, the dialog for one type, and
 * the search and replace over a model. The list dialog edits a copy in memory and writes it to the
 * user's folder when accepted, leaving the shipped file alone. The dialog for one type is run
 * modally from the list, so those tests set up a TModalAnswer before the call that opens it; other
 * tests build the form directly and drive its controls. Search and replace works on the columns
 * and domains of an open dictionary and reports its counts in a prompt.
 */
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "frmDataType.h"
#include "frmDataTypes.h"
#include "frmReplaceDatatype.h"
#include "objectmodelfixture.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zProject.h"
#include "zProjects.h"
#include "zXMLGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <functional>

namespace {

class DataTypeDialogsTest : public ObjectModelTest {
protected:
  // The two files bear the same name in two folders, and the tests tell by them where a save went.
  QString ProgramFile() const { return target.ProgramFolder() + QLatin1String("testsql.typ"); }
  QString UserFile() const { return target.UserFolder() + QLatin1String("testsql.typ"); }

  // The row of the list name in the dialog's grid.
  static int RowOf(const TFormDataTypes& form, const QString& name) {
    // An index in the type list is also the row in the grid; the tests use the one for the other
    // throughout. A name not in the list gives -1.
    return form.DataTypes().IndexOfName(name);
  }
};

// Answers the next data-type dialog by running `fill` on it and pressing OK.
TModalAnswer AnswerDataType(std::function<void(TFormDataType&)> fill) {
  // The function is captured by value because the answer outlives this call. A dialog of another
  // kind is left unanswered, and the count the tests check stays at what was really answered.
  return TModalAnswer([fill](QWidget* modal) {
    auto* form = qobject_cast<TFormDataType*>(modal);
    if (!form) return false;
    fill(*form);
    form->OkButton()->click();
    return true;
  });
}

TEST_F(DataTypeDialogsTest, EditsAreSavedIntoTheUsersFolderAndReadBackWhole) {
  // Read before the form exists, to be compared with the file after saving.
  const QByteArray shipped = TestSupport::ReadBytes(ProgramFile());
  TFormDataTypes form(QStringLiteral("testsql"), QStringLiteral("Test SQL 1"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit data types : Test SQL 1"));
  EXPECT_EQ(form.DefaultCombo()->currentText(), QStringLiteral("VARCHAR"));
  EXPECT_EQ(form.Grid()->RowCount(), form.DataTypes().Count());
  {
    // The block limits the answer to this one call, so it is gone before the next one is set up.
    TModalAnswer answer = AnswerDataType([](TFormDataType& dialog) {
      dialog.ListName()->setText(QStringLiteral("MONEY"));
      dialog.BaseTemplate()->setText(QStringLiteral("DECIMAL(%L,%P)"));
      dialog.TypeGroup()->setCurrentText(QStringLiteral("Exact Numeric"));
      dialog.DefaultLength()->SetValue(19);
      dialog.DefaultPrecision()->SetValue(4);
    });
    form.AddDataType();
    EXPECT_EQ(answer.Count(), 1);
  }
  // A new type is added at the end and gets the focus.
  EXPECT_EQ(form.FocusedIndex(), form.DataTypes().Count() - 1);
  EXPECT_EQ(form.Grid()->CellText(form.Grid()->Row(form.FocusedIndex()), 0), QStringLiteral("MONEY"));
  form.FocusIndex(RowOf(form, QStringLiteral("SMALLINT")));
  {
    TModalAnswer answer = AnswerDataType([](TFormDataType& dialog) {
      dialog.ListName()->setText(QStringLiteral("SHORTINT"));
    });
    form.EditFocusedDataType();
  }
  // SHORTINT stands in row 1, where SMALLINT was: renaming a type neither moves it nor adds a
  // second entry. The saved file is checked for the same position below.
  EXPECT_EQ(form.Grid()->CellText(form.Grid()->Row(1), 0), QStringLiteral("SHORTINT"));
  const int boolean = RowOf(form, QStringLiteral("BOOLEAN"));
  form.FocusIndex(boolean);
  form.DeleteDataType();
  // After a deletion the focus is on a row that still exists, so a further edit or deletion has a
  // type to act on.
  EXPECT_EQ(form.Grid()->CellText(form.Grid()->Row(form.FocusedIndex()), 0), QStringLiteral("COMPUTED"));
  form.DefaultCombo()->setCurrentText(QStringLiteral("INTEGER"));
  Click(form.OkButton());
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // Saving must never touch the file that came with the program.
  EXPECT_EQ(TestSupport::ReadBytes(ProgramFile()), shipped);
  TSLDatatypes saved;
  saved.LoadFromFile(UserFile());
  EXPECT_EQ(saved.IndexOfName(QStringLiteral("BOOLEAN")), -1);
  EXPECT_EQ(saved.IndexOfName(QStringLiteral("SMALLINT")), -1);
  EXPECT_EQ(saved.GetDefinition(1).ListName, QStringLiteral("SHORTINT"));
  const TDefRec money = saved.GetDefinitionByName(QStringLiteral("MONEY"));
  EXPECT_EQ(money.PhysName, QStringLiteral("DECIMAL(%L,%P)"));
  EXPECT_EQ(money.DefLength, 19);
  EXPECT_EQ(money.DefPrecision, 4);
  // Fatal, as the pointer is used on the next line.
  ASSERT_NE(saved.DefaultDefinition(), nullptr);
  EXPECT_EQ(saved.DefaultDefinition()->ListName, QStringLiteral("INTEGER"));
  // The user's file is the one a target loads from now on.
  TKORDataDictionary reloaded;
  // Only the target's name is given here, no path. The types match the saved ones, so the user's
  // file was chosen over the shipped one.
  reloaded.SetTargetDBMS(QStringLiteral("testsql"));
  EXPECT_TRUE(reloaded.DataTypes().SameTypes(saved));
}

// Three ways to write nothing: cancelling after real changes, pressing OK with no default type,
// and saving a list that has been emptied.
TEST_F(DataTypeDialogsTest, CancelAndARefusedSaveWriteNothing) {
  {
    TFormDataTypes form(QStringLiteral("testsql"), QStringLiteral("Test SQL 1"));
    form.FocusIndex(0);
    form.DeleteDataType();
    form.DefaultCombo()->setCurrentIndex(0);
    Click(form.CancelButton());
  }
  EXPECT_FALSE(QFile::exists(UserFile()));
  TFormDataTypes form(QStringLiteral("testsql"), QStringLiteral("Test SQL 1"));
  form.show();
  // Index -1 clears the combo box, which leaves the list without a default type.
  form.DefaultCombo()->setCurrentIndex(-1);
  Click(form.OkButton());
  EXPECT_EQ(errors, QStringList{"No default data type available."});
  EXPECT_TRUE(form.isVisible());
  // Row 0 is deleted until none is left; focusing it anew each time makes the loop independent of
  // where a deletion puts the focus.
  while (form.DataTypes().Count() > 0) {
    form.FocusIndex(0);
    form.DeleteDataType();
  }
  EXPECT_EQ(form.FocusedIndex(), -1);
  // Called directly, Save() throws; pressed as a button above, the same kind of refusal was shown
  // as a message and the form stayed open.
  EXPECT_THROW(form.Save(), EKORError);
  EXPECT_FALSE(QFile::exists(UserFile()));
}

// Runs CheckValues() on one faulty entry after another and compares the message. An empty refusal
// in the table means the values must be accepted.
TEST_F(DataTypeDialogsTest, TheDataTypeDialogRefusesWhatTheListCannotHold) {
  const TSLDatatypes& types = dictionary->DataTypes();
  const TDefRec integer = types.GetDefinitionByName(QStringLiteral("INTEGER"));
  struct Case {
    const char* name;
    bool existing;  // editing INTEGER, else a new type
    std::function<void(TFormDataType&)> edit;
    QString refusal;
  };
  // Fills in all that a new type needs, so that the name is the only thing that can be refused.
  const auto named = [](const char* name) {
    return [name](TFormDataType& f) {
      f.ListName()->setText(QLatin1String(name));
      f.BaseTemplate()->setText(QStringLiteral("X"));
      f.TypeGroup()->setCurrentText(QStringLiteral("Others"));
    };
  };
  // Names are compared without regard to case, against the edited type's own old name too:
  // "integer" is refused for INTEGER, while the unchanged name passes. The case without a group
  // leaves the base template alone as well, so the group has to be complained of first.
  const Case cases[] = {
      {"name of another type", true, [](TFormDataType& f) { f.ListName()->setText(QStringLiteral("SMALLINT")); },
       "List name: is not unique."},
      {"its own name in another case", true, [](TFormDataType& f) { f.ListName()->setText(QStringLiteral("integer")); },
       "List name: is not unique."},
      {"its own name", true, [](TFormDataType&) {}, {}},
      {"a new type named as one in another case", false, named("bigint"), "List name: is not unique."},
      {"no group", false, [](TFormDataType& f) { f.ListName()->setText(QStringLiteral("X")); },
       "Type group: is required."},
      {"blank name", false, named("   "), "List name: is required."},
      {"no base template", false,
       [&](TFormDataType& f) {
         // Starts from a complete new type and then blanks the template. A single space is used,
         // so the check has to trim before it looks.
         named("X")(f);
         f.BaseTemplate()->setText(QStringLiteral(" "));
       },
       "Base template: is required."},
      {"negative length", true, [](TFormDataType& f) { f.DefaultLength()->SetValue(-1); },
       "Default length: may not be less than zero."},
      {"negative precision", true, [](TFormDataType& f) { f.DefaultPrecision()->SetValue(-2); },
       "Default precision: may not be less than zero."},
      {"negative maximum", true, [](TFormDataType& f) { f.MaxLength()->SetValue(-3); },
       "Max. length: may not be less than zero."},
      {"synonyms with the file's separator", true,
       [](TFormDataType& f) { f.Synonyms()->setText(QStringLiteral("INT;INTEGER")); },
       "Synonyms may not contain \";\" or a line break."},
      {"template with the file's separator", true,
       [](TFormDataType& f) { f.AddProps()->setText(QStringLiteral("[;%L]")); },
       "Additional properties template: may not contain \";\" or a line break."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new type starts from an empty record, an existing one from INTEGER's. The list is passed
    // along for the test on unique names.
    TFormDataType form(c.existing ? integer : TDefRec(), types);
    c.edit(form);
    // Stays empty if nothing is thrown, which is what the accepted case expects.
    QString refusal;
    try {
      form.CheckValues();
    } catch (const EKORError& error) {
      refusal = error.Message();
    }
    EXPECT_EQ(refusal, c.refusal);
  }
  // Texts are stored cut to their field's width.
  TDefRec record;
  // The name typed here is 33 characters long and is stored as its first 30, so the last three,
  // "ARS", are lost. The dialog does not refuse it.
  TModalAnswer answer = AnswerDataType([](TFormDataType& f) {
    f.ListName()->setText(QStringLiteral("A_VERY_LONG_TYPE_NAME_OF_35_CHARS"));
    f.BaseTemplate()->setText(QStringLiteral("VARCHAR(%L)"));
    f.TypeGroup()->setCurrentText(QStringLiteral("String"));
  });
  ASSERT_TRUE(EditDataType(record, types, nullptr));
  EXPECT_EQ(record.ListName, QStringLiteral("A_VERY_LONG_TYPE_NAME_OF_35_CHARS").left(30));
  EXPECT_EQ(record.TypeGroup, QStringLiteral("String"));
}

TEST_F(DataTypeDialogsTest, AutoNumberingAndAnAutoNumberTypeExcludeEachOther) {
  TDefRec identity = dictionary->DataTypes().GetDefinitionByName(QStringLiteral("IDENTITY"));
  // Switched off so that the form starts from the one state alone: the type numbers itself, and
  // the column properties for numbering are closed.
  identity.EnableAutoNumber = false;
  TFormDataType form(identity, dictionary->DataTypes());
  EXPECT_TRUE(form.IsAutoNumber()->isChecked());
  EXPECT_EQ(form.FKName()->text(), QStringLiteral("INTEGER"));
  EXPECT_FALSE(form.FKName()->ReadOnlyEx());
  EXPECT_TRUE(form.AutoNumberProps()->ReadOnlyEx());
  EXPECT_TRUE(form.AutoNumberProps()->text().isEmpty());

  // Checking the box from code does not emit clicked(), so the test calls the update itself after
  // each change.
  form.EnableAutoNumbering()->setChecked(true);
  form.UpdateAutoNumberControls();
  // Switching numbering on takes away the other choice completely: the box is unchecked and
  // disabled, and the name of the foreign key's type is emptied and locked.
  EXPECT_FALSE(form.IsAutoNumber()->isChecked());
  EXPECT_FALSE(form.IsAutoNumber()->isEnabled());
  EXPECT_TRUE(form.FKName()->text().isEmpty());
  EXPECT_TRUE(form.FKName()->ReadOnlyEx());
  EXPECT_FALSE(form.AutoNumberProps()->ReadOnlyEx());

  form.EnableAutoNumbering()->setChecked(false);
  form.UpdateAutoNumberControls();
  // Switching numbering off again only makes the box available. It is not checked again by itself,
  // so the test does that before the name can be edited.
  EXPECT_TRUE(form.IsAutoNumber()->isEnabled());
  form.IsAutoNumber()->setChecked(true);
  form.UpdateAutoNumberControls();
  EXPECT_FALSE(form.FKName()->ReadOnlyEx());
}

TEST_F(DataTypeDialogsTest, ThePreviewExpandsTheTemplatesWithSampleValues) {
  TFormDataType form(TDefRec(), dictionary->DataTypes());
  form.BaseTemplate()->setText(QStringLiteral("VARCHAR(%L)"));
  // The placeholder %L is shown with the sample value 6. The preview follows the text at once,
  // with no update called.
  EXPECT_EQ(form.Preview()->text(), QStringLiteral("VARCHAR(6)"));
  form.AddProps()->setText(QStringLiteral("[ %UNSIGNED]"));
  // The square brackets mark an optional part and do not appear, while the space inside them does:
  // that is what separates UNSIGNED from the type.
  EXPECT_EQ(form.Preview()->text(), QStringLiteral("VARCHAR(6) UNSIGNED"));
  form.EnableAutoNumbering()->setChecked(true);
  form.UpdateAutoNumberControls();
  form.AutoNumberProps()->setText(QStringLiteral("[IDENTITY(%S,%I)]"));
  EXPECT_EQ(form.Preview()->text(), QStringLiteral("VARCHAR(6) UNSIGNEDIDENTITY(1,1)"));
}

// The refusal goes by the target: the open project uses testsql, so that list is closed to
// editing, while the list of another target can be opened with the same project still open.
TEST_F(DataTypeDialogsTest, ManagingTheDataTypesOfTheOpenProjectsTargetIsRefused) {
  TKORProjects projects;
  TKORProject* project = projects.NewProject();
  project->DataDictionary().SetTargetDBMS(QStringLiteral("testsql"));
  TScriptedPrompt prompt({TKORModalResult::OK});
  ManageDataTypes(QStringLiteral("testsql"), nullptr, nullptr);
  EXPECT_EQ(prompt.Messages(), QStringList{"You can only manage data types when your project is closed. Please close "
                                           "project first."});
  // Another target's list opens.
  MakeTarget(QStringLiteral("other"), {});
  TModalAnswer cancel([](QWidget* modal) {
    auto* form = qobject_cast<TFormDataTypes*>(modal);
    if (!form) return false;
    form->reject();
    return true;
  });
  ManageDataTypes(QStringLiteral("other"), nullptr, nullptr);
  // Shows that the dialog really opened; a second refusal would leave the count at 0.
  EXPECT_EQ(cancel.Count(), 1);
  project->Close();
}

// ---- Search and replace ------------------------------------------------------------------

class ReplaceDataTypeTest : public ObjectModelTest {
protected:
  // Five columns for the search to tell apart: A and B are VARCHAR of different lengths, C has
  // letters for a length, D is of another type, and E has no type of its own but follows the
  // domain.
  void SetUp() override {
    ObjectModelTest::SetUp();
    domain = dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_NAME"));
    domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
    domain->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("10"));
    table = Entity(QStringLiteral("T"), {"A", "B", "C", "D", "E"});
    Type(0, "VARCHAR", "10");
    Type(1, "VARCHAR", "20");
    Type(2, "VARCHAR", "MAX");
    Type(3, "INTEGER", "0");
    table->GetAttribute(4)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@D_NAME"));
  }
  void Type(int column, const char* type, const char* length) {
    TKORAttribute* attribute = table->GetAttribute(column);
    attribute->SetPropertyValue(QStringLiteral("DataType"), QLatin1String(type));
    attribute->GetDataType().SetLength(QLatin1String(length));
  }
  // Gives for example "VARCHAR(10)". For E this is the type taken over from the domain, so a
  // change to the domain shows there too.
  QString TypeOf(int column) const {
    const TKORDataType& type = table->GetAttribute(column)->GetDataType();
    return type.ListName() + u'(' + type.Length() + u')';
  }

  TKORDomain* domain = nullptr;
  TKOREntity* table = nullptr;
};

TEST_F(ReplaceDataTypeTest, ReplacesTheMatchingTypesWithTheLengthGivenOrKept) {
  // The two counts are what the final message must report, not how many columns end up different.
  // With domains included E changes as well, yet it counts under the domain and not as an
  // attribute.
  struct Case {
    const char* name;
    int searchLength;
    bool ignoreLength;
    const char* replacement;
    int replaceLength;
    bool preserveLength;
    bool domains;
    int attributes;
    int domainCount;
    QStringList types;  // A to E after the run
  };
  // Searching for length 0 finds C, whose MAX is read as 0, but not D, which has length 0 and
  // another type. With the length kept, MAX is carried over as written. DATE has no length, so the
  // 9 asked for is dropped and B becomes DATE(0). E stays VARCHAR(10) unless domains are included.
  const Case cases[] = {
      {"one length", 10, false, "CHAR", 5, false, false, 1, 0,
       {"CHAR(5)", "VARCHAR(20)", "VARCHAR(MAX)", "INTEGER(0)", "VARCHAR(10)"}},
      {"a length of letters counts as 0", 0, false, "CHAR", 5, false, false, 1, 0,
       {"VARCHAR(10)", "VARCHAR(20)", "CHAR(5)", "INTEGER(0)", "VARCHAR(10)"}},
      {"every length, kept as written", 0, true, "CHAR", 5, true, false, 3, 0,
       {"CHAR(10)", "CHAR(20)", "CHAR(MAX)", "INTEGER(0)", "VARCHAR(10)"}},
      {"domains too: their columns follow", 10, false, "CHAR", 7, false, true, 1, 1,
       {"CHAR(7)", "VARCHAR(20)", "VARCHAR(MAX)", "INTEGER(0)", "CHAR(7)"}},
      {"a type without length", 20, false, "DATE", 9, false, false, 1, 0,
       {"VARCHAR(10)", "DATE(0)", "VARCHAR(MAX)", "INTEGER(0)", "VARCHAR(10)"}},
      {"nothing found", 99, false, "CHAR", 5, false, true, 0, 0,
       {"VARCHAR(10)", "VARCHAR(20)", "VARCHAR(MAX)", "INTEGER(0)", "VARCHAR(10)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an untouched model, so the fixture is torn down and built again inside the
    // loop. The form must be made after this, since the dictionary and the pointers to the table
    // and domain are renewed.
    TearDown();
    SetUp();
    TFormReplaceDataType form(*dictionary);
    form.SearchType()->setCurrentText(QStringLiteral("VARCHAR"));
    form.SearchLength()->SetValue(c.searchLength);
    form.IgnoreLength()->setChecked(c.ignoreLength);
    form.ReplaceType()->setCurrentText(QLatin1String(c.replacement));
    form.ReplaceLength()->SetValue(c.replaceLength);
    form.PreserveLength()->setChecked(c.preserveLength);
    form.ReplaceInDomains()->setChecked(c.domains);
    form.UpdateControls();
    // The report at the end is a prompt; its OK has to be scripted before accept() runs.
    TScriptedPrompt prompt({TKORModalResult::OK});
    form.accept();
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Found and replaced %1 data types of attributes. Found and "
                                                            "replaced %2 data types of domains.")
                                                 .arg(c.attributes)
                                                 .arg(c.domainCount)});
    QStringList types;
    for (int column = 0; column < 5; ++column) types << TypeOf(column);
    EXPECT_EQ(types, c.types);
    // The column of the domain keeps its link.
    EXPECT_EQ(table->GetAttribute(4)->GetDomainID(), domain->ID());
  }
}

// DECIMAL has a length and a precision, INTEGER neither, and VARCHAR a length only. The controls
// for searching follow the type searched for, those for replacing the type put in its place.
TEST_F(ReplaceDataTypeTest, TheTypesCapabilitiesOpenTheLengthAndPrecisionControls) {
  TFormReplaceDataType form(*dictionary);
  form.SearchType()->setCurrentText(QStringLiteral("DECIMAL"));
  form.ReplaceType()->setCurrentText(QStringLiteral("INTEGER"));
  EXPECT_TRUE(form.IgnoreLength()->isEnabled());
  EXPECT_TRUE(form.IgnorePrecision()->isEnabled());
  EXPECT_FALSE(form.PreserveLength()->isEnabled());
  EXPECT_TRUE(form.ReplaceLength()->ReadOnlyEx());
  EXPECT_FALSE(form.SearchLength()->ReadOnlyEx());
  // A real click, so the controls must follow without UpdateControls() being called. Ignoring the
  // length locks the length to search for and leaves the precision open.
  Click(form.IgnoreLength());
  EXPECT_TRUE(form.SearchLength()->ReadOnlyEx());
  EXPECT_FALSE(form.SearchPrecision()->ReadOnlyEx());
  // With VARCHAR as the replacement a length can be entered or kept, but there is still no
  // precision to keep.
  form.ReplaceType()->setCurrentText(QStringLiteral("VARCHAR"));
  EXPECT_TRUE(form.PreserveLength()->isEnabled());
  EXPECT_FALSE(form.PreservePrecision()->isEnabled());
  EXPECT_FALSE(form.ReplaceLength()->ReadOnlyEx());
}

}  // namespace
