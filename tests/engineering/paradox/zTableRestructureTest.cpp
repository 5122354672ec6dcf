// The table restructure on real Paradox files: sample tables made by Paradox
// and the Borland engine, copied into a temporary folder first, and tables
// made with pxlib. Rows are compared before and after through pxlib's reader.

#include "paradoxfixture.h"
#include "zExceptions.h"
#include "zParadoxStore.h"
#include "zTableRestructure.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace ParadoxFixture;
using T = TdBasePxFieldType;

// The text "no error" makes an action that wrongly succeeds fail the comparison with a readable
// value. Exceptions not derived from EKORError pass through and end the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKORError& error) {
    return error.Message().toStdString();
  }
  return "no error";
}

// GoogleTest builds a new fixture object for each test, so every test has its own empty folder and
// no test sees the tables of another.
class TableRestructureTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
  // folder that was not made.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Folder() const { return m_dir.path(); }
  QString Path(const char* file) const { return m_dir.filePath(QLatin1String(file)); }

  // A table of five fields (one of each kind the checks care about), unkeyed,
  // with three records.
  void MakePeople() {
    TPxTable table;
    table.fileVersion = 70;
    // The fields must be set before the records, because Record walks table.fields to convert and
    // pad each text. One record is 20 + 4 + 2 + 1 + 17 = 44 bytes. The tests address these fields
    // by position, from 1 (Name) to 5 (Amount), so a change of order here changes their expected
    // numbers.
    table.fields = {{"Name", PxType::Alpha, 20}, {"Born", PxType::Date, 4}, {"Score", PxType::Short, 2},
                    {"Member", PxType::Logical, 1}, {"Amount", PxType::BCD, 17, 2}};
    // The rows are out of name order on purpose of the key test, which expects Adam to move from
    // second to first place. An empty text becomes a field of zero bytes, the form of a field
    // without a value.
    table.records = {Record(table, {"Zoe", "1990-05-01", "7", "TRUE", "12.50"}),
                     Record(table, {"Adam", "", "-3", "FALSE", "0.25"}),
                     Record(table, {"Mia", "2001-12-31", "", "", "-4.00"})};
    WriteParadoxTable(Path("people.db"), table);
  }
  // A table that cannot be opened already throws in here, so callers that expect a refusal wrap
  // Open itself in ErrorOf.
  TRestructure Open(const char* table) {
    TRestructure restructure;
    restructure.SetDatabaseName(Folder());
    restructure.SetTableName(QLatin1String(table));
    return restructure;
  }

  // Locals of a test body are destroyed before the fixture, so each TRestructure is gone by the
  // time this member removes the folder.
  QTemporaryDir m_dir;
};

TEST_F(TableRestructureTest, ATableThatCannotBeOpenedIsRefusedAtOnce) {
  MakePeople();
  for (const char* name : {"missing.db", "../people.db", "sub/people.db", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { Open(name); }), "Table could not be opened");
  }
  // A table file of another case is the same table.
  EXPECT_EQ(Open("PEOPLE.DB").FieldCount(), 5);
}

TEST_F(TableRestructureTest, SelectFieldFillsTheDescriptorsAndChecksItsPosition) {
  MakePeople();
  TRestructure restructure = Open("people.db");
  // Positions count from 1, so with five fields 0 and 6 are the nearest values outside the range
  // on either side.
  for (int position : {0, 6}) EXPECT_EQ(ErrorOf([&] { restructure.SelectField(position); }), "Field index not in range");
  // SelectField loads the public members Field and ValCheck. The same members are the input of
  // AddField, InsertField and AddValCheck, so selecting a field overwrites whatever was prepared
  // in them.
  restructure.SelectField(1);
  EXPECT_EQ(restructure.Field.Name, "Name");
  EXPECT_EQ(restructure.Field.FieldType, T::pxAlpha);
  EXPECT_EQ(restructure.Field.Length, 20);
  // A BCD field gives its decimals as its length.
  restructure.SelectField(5);
  EXPECT_EQ(restructure.Field.FieldType, T::pxBCD);
  // The field takes 17 bytes in the record and has 2 decimals; the descriptor reports the 2 and
  // leaves Precision at 0.
  EXPECT_EQ(restructure.Field.Length, 2);
  EXPECT_EQ(restructure.Field.Precision, 0);
  EXPECT_FALSE(restructure.ValCheck.Required);
  // The lookup ignores case and answers with a position from 1, which leaves 0 free to mean that
  // no field has the name. An unknown name does not throw.
  EXPECT_EQ(restructure.FieldIndex(QStringLiteral("SCORE")), 3);
  EXPECT_EQ(restructure.FieldIndex(QStringLiteral("nothing")), 0);
}

TEST_F(TableRestructureTest, ValidityChecksAreWrittenAndReadBack) {
  MakePeople();
  const QStringList before = RecordTexts(Path("people.db"), {"Name", "Born", "Score", "Member", "Amount"});
  TRestructure restructure = Open("people.db");
  // Each check starts from an empty descriptor, so that a value set for one field cannot slip into
  // the check of the next.
  restructure.ValCheck = {};
  restructure.ValCheck.Required = true;
  restructure.ValCheck.DefaultValue = QStringLiteral("TODAY");
  restructure.AddValCheck(QStringLiteral("Born"));
  restructure.ValCheck = {};
  restructure.ValCheck.MinimumValue = QStringLiteral("1");
  restructure.ValCheck.MaximumValue = QStringLiteral("9");
  restructure.AddValCheck(QStringLiteral("Score"));
  // A logical field takes a default alone; "true" in any case is true.
  restructure.ValCheck = {};
  // Both limits are expected to be dropped: the row for field 4 below reads back an empty minimum
  // and maximum and only the default, in upper case.
  restructure.ValCheck.MinimumValue = QStringLiteral("FALSE");
  restructure.ValCheck.MaximumValue = QStringLiteral("TRUE");
  restructure.ValCheck.DefaultValue = QStringLiteral("tRuE");
  restructure.AddValCheck(QStringLiteral("Member"));
  restructure.ValCheck = {};
  restructure.ValCheck.DefaultValue = QStringLiteral("it's");
  restructure.ValCheck.Picture = QStringLiteral("*!");
  restructure.AddValCheck(QStringLiteral("Name"));
  restructure.ValCheck = {};
  restructure.ValCheck.MaximumValue = QStringLiteral("99.95");
  restructure.AddValCheck(QStringLiteral("Amount"));
  restructure.DoRestructure();
  EXPECT_TRUE(QFileInfo::exists(Path("people.val")));

  // A second object has to load the checks from disk, so the expectations below test the written
  // file and not what the first object still holds in memory.
  TRestructure reloaded = Open("people.db");
  struct Case {
    int field;
    bool required;
    const char *minimum, *maximum, *defaultValue, *picture;
  };
  // The checks were added in the order Born, Score, Member, Name, Amount; here they are listed by
  // field position.
  const Case cases[] = {{1, false, "", "", "it's", "*!"},
                        {2, true, "", "", "TODAY", ""},
                        {3, false, "1", "9", "", ""},
                        {4, false, "", "", "TRUE", ""},
                        {5, false, "", "99.95", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    reloaded.SelectField(c.field);
    EXPECT_EQ(reloaded.ValCheck.Required, c.required);
    EXPECT_EQ(reloaded.ValCheck.MinimumValue, QLatin1String(c.minimum));
    EXPECT_EQ(reloaded.ValCheck.MaximumValue, QLatin1String(c.maximum));
    EXPECT_EQ(reloaded.ValCheck.DefaultValue, QLatin1String(c.defaultValue));
    EXPECT_EQ(reloaded.ValCheck.Picture, QLatin1String(c.picture));
  }
  // TODAY is a code without a value; the checks are sorted by field.
  ASSERT_EQ(reloaded.ValChecks().size(), 5);
  // The list counts from 0 and fields from 1, so index 1 is the check of field 2, Born. Its
  // default is held as code 2 with no value bytes, and SelectField turned that code back into the
  // text TODAY above.
  EXPECT_EQ(reloaded.ValChecks().at(1).defCode, 2);
  EXPECT_TRUE(reloaded.ValChecks().at(1).defValue.isEmpty());
  EXPECT_EQ(reloaded.ValChecks().at(0).fieldNumber, 1);
  // Only the validity file changed.
  EXPECT_EQ(RecordTexts(Path("people.db"), {"Name", "Born", "Score", "Member", "Amount"}), before);

  // A logical text that is neither word stores no value; a value that does
  // not convert is refused.
  reloaded.ValCheck = {};
  reloaded.ValCheck.DefaultValue = QStringLiteral("yes");
  // Modifying replaces the stored check: the default TRUE that was read from the file is gone, and
  // code 0 marks a check without a default.
  reloaded.ModifyValCheck(QStringLiteral("Member"));
  EXPECT_EQ(reloaded.ValChecks().at(3).defCode, 0);
  reloaded.ValCheck = {};
  reloaded.ValCheck.MinimumValue = QStringLiteral("1,5");
  // The text is converted when the check is modified, so a bad value is reported here and not at
  // the next DoRestructure.
  EXPECT_EQ(ErrorOf([&] { reloaded.ModifyValCheck(QStringLiteral("Score")); }),
            "\"1,5\" is not a valid value for the field \"Score\".");
}

TEST_F(TableRestructureTest, DeletingACheckTakesTwoAppliesAndLeavesNoCheck) {
  MakePeople();
  TRestructure restructure = Open("people.db");
  restructure.ValCheck.Required = true;
  restructure.AddValCheck(QStringLiteral("Score"));
  restructure.DoRestructure();
  EXPECT_EQ(restructure.ApplyCount(), 1);
  restructure.DeleteValCheck(QStringLiteral("Score"));
  restructure.DoRestructure();
  // The single call to DoRestructure after the deletion counts as two applies: 1 from before plus
  // 2 gives 3.
  EXPECT_EQ(restructure.ApplyCount(), 3);
  EXPECT_TRUE(restructure.ValChecks().isEmpty());
  // The validity file goes away together with its last check.
  EXPECT_FALSE(QFileInfo::exists(Path("people.val")));
}

TEST_F(TableRestructureTest, FieldEditsRenumberTheChecks) {
  MakePeople();
  TRestructure restructure = Open("people.db");
  restructure.ValCheck.Required = true;
  restructure.AddValCheck(QStringLiteral("Score"));
  restructure.AddValCheck(QStringLiteral("Amount"));
  restructure.DeleteField(3);
  // The check of a deleted field stays in the list with field number 0 until the restructure is
  // applied. Amount was field 5 and closes the gap as field 4.
  EXPECT_EQ(restructure.ValChecks().at(0).fieldNumber, 0);
  EXPECT_EQ(restructure.ValChecks().at(1).fieldNumber, 4);
  restructure.MoveField(4, 1);
  // Only the number changes from 4 to 1. The check keeps its place in the list, which is not
  // sorted again by an edit.
  EXPECT_EQ(restructure.ValChecks().at(1).fieldNumber, 1);
  EXPECT_EQ(ErrorOf([&] { restructure.MoveField(0, 1); }), "Field index not in range: OldPos");
  // Four fields are left after the deletion, so 9 is out of range. The message names the argument
  // at fault, OldPos or NewPos.
  EXPECT_EQ(ErrorOf([&] { restructure.MoveField(1, 9); }), "Field index not in range: NewPos");
  EXPECT_EQ(ErrorOf([&] { restructure.DeleteField(9); }), "Field index not in range");
  restructure.Field = {QStringLiteral("Note"), T::pxAlpha, 10, 0};
  restructure.InsertField(1, false);
  // The new field takes position 1 and pushes Amount from 1 to 2, and its check follows.
  EXPECT_EQ(restructure.ValChecks().at(1).fieldNumber, 2);
  EXPECT_EQ(ErrorOf([&] { restructure.InsertField(9, false); }), "Field index not in range");
}

TEST_F(TableRestructureTest, AFieldTypeTheTableLevelLacksIsRefused) {
  // GTEST_SKIP returns from the function it stands in, so the macro has to be used in the test
  // body itself and before the first access to the samples.
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  CopyTables(QStringLiteral("db"), {"ROMAN8"}, Folder());
  TRestructure restructure = Open("roman8.db");
  EXPECT_EQ(restructure.TableLevel(), 4);
  int refused = 0;
  // A refused field is reported through this callback and not by an exception; AddField then
  // returns with the field list unchanged.
  restructure.OnFieldInappropriate = [&](TRestructure&, const TFieldDesc& field) {
    EXPECT_EQ(field.Name, "At");
    ++refused;
  };
  restructure.Field = {QStringLiteral("At"), T::pxTime, 0, 0};
  restructure.AddField(true);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(restructure.FieldCount(), 1);
  restructure.Field = {QStringLiteral("Text"), T::pxMemo, 20, 0};
  restructure.AddField(false);
  EXPECT_EQ(restructure.FieldCount(), 2);
}

// A new key sorts the rows; dropping it leaves them all; a field added and
// one moved keep every value.
TEST_F(TableRestructureTest, KeyAndFieldChangesKeepEveryRowAndValue) {
  MakePeople();
  const QStringList names{"Name", "Born", "Score", "Member", "Amount"};
  QStringList before = RecordTexts(Path("people.db"), names);
  TRestructure restructure = Open("people.db");
  EXPECT_EQ(restructure.PrimaryIndexFieldCount, 0);
  // The key covers the leading fields of the table, so 2 means Name and Born together.
  restructure.PrimaryIndexFieldCount = 2;
  restructure.DoRestructure();
  EXPECT_EQ(restructure.PrimaryIndexFieldCount, 2);
  ASSERT_FALSE(restructure.Indexes().isEmpty());
  const TIdxDesc& key = restructure.Indexes().first();
  EXPECT_TRUE(key.primary && key.unique && key.maintained);
  EXPECT_EQ(key.fieldCount, 2);
  EXPECT_TRUE(QFileInfo::exists(Path("people.px")));
  QStringList after = RecordTexts(Path("people.db"), names);
  EXPECT_EQ(after.first(), before.at(1));  // Adam first: the key orders the rows
  // The key changed the order of the rows, so both lists are sorted to compare their content
  // alone. The sorted list serves again after the second restructure.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);

  restructure.Field = {QStringLiteral("Note"), T::pxAlpha, 5, 0};
  restructure.ValCheck = {};
  restructure.ValCheck.DefaultValue = QStringLiteral("none");
  // With true the new field takes the prepared ValCheck along, which is why the default "none" is
  // found on Note at the end.
  restructure.AddField(true);
  // Amount goes from 5 to 3, giving Name, Born, Amount, Score, Member, Note. Note stays at 6, and
  // RecordTexts looks fields up by name, so the expected texts do not change.
  restructure.MoveField(5, 3);
  restructure.PrimaryIndexFieldCount = 0;
  restructure.DoRestructure();
  EXPECT_FALSE(QFileInfo::exists(Path("people.px")));
  EXPECT_EQ(ReadParadoxTable(Path("people.db"), false).primaryKeyFields, 0);
  QStringList changed = RecordTexts(Path("people.db"), names);
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, before);
  // A default does not fill existing rows: all three get an empty Note although its check says
  // "none".
  EXPECT_EQ(RecordTexts(Path("people.db"), {"Note"}), (QStringList{"", "", ""}));
  restructure.SelectField(6);
  EXPECT_EQ(restructure.Field.Name, "Note");
  EXPECT_EQ(restructure.ValCheck.DefaultValue, "none");
}

TEST_F(TableRestructureTest, ASampleTableKeepsItsRowsBlobsAndKey) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  CopyTables(QStringLiteral("db"), {"ORDERS", "AREACODE"}, Folder());
  CopyTables(QStringLiteral("fields"), {"memo"}, Folder());
  for (const char* table : {"ORDERS.DB", "memo.db", "AREACODE.DB"}) {
    SCOPED_TRACE(table);
    const QString path = Path(table);
    QStringList names;
    for (const TPxField& field : ReadParadoxTable(path, false).fields) names.append(field.name);
    // For a blob field RecordTexts gives the record's own bytes as hex, so equal texts later mean
    // that the references into the blob file are unchanged too.
    const QStringList before = RecordTexts(path, names);
    // Without rows the comparison after the restructure would hold for any result.
    ASSERT_FALSE(before.isEmpty());
    TRestructure restructure = Open(table);
    const int keyFields = restructure.PrimaryIndexFieldCount;
    // The field is appended at the end, so the leading fields that form the key stay where they
    // are and the key count must come out the same.
    restructure.Field = {QStringLiteral("Extra"), T::pxShort, 0, 0};
    restructure.AddField(false);
    restructure.ValCheck = {};
    restructure.ValCheck.Required = true;
    restructure.AddValCheck(names.at(1));
    restructure.DoRestructure();
    // The names were collected before Extra was added, so this compares the old fields only.
    EXPECT_EQ(RecordTexts(path, names), before);
    EXPECT_EQ(ReadParadoxTable(path, false).primaryKeyFields, keyFields);
    EXPECT_EQ(restructure.FieldCount(), names.size() + 1);
  }
  // The memo's text still sits in the blob file the records point into.
  EXPECT_TRUE(QFileInfo::exists(Path("memo.mb")));
  // The engine's checks of a level-4 table come through the rewrite.
  TRestructure areaCode = Open("AREACODE.DB");
  areaCode.SelectField(1);
  EXPECT_EQ(areaCode.ValCheck.Picture, "###");
  areaCode.SelectField(4);
  EXPECT_EQ(areaCode.ValCheck.Picture, "&&");
}

TEST_F(TableRestructureTest, AFailedRestructureLeavesTheOldFilesWhole) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  CopyTables(QStringLiteral("db"), {"AREACODE"}, Folder());
  MakePeople();
  // One snapshot serves both failures, so both tables must be in the folder before it is taken.
  const auto before = FolderBytes(Folder());

  // Failing just before the swap, with the new files complete.
  TRestructure restructure = Open("AREACODE.DB");
  restructure.SetBeforeSwap([] { throw EDatabaseError(QStringLiteral("injected")); });
  restructure.Field = {QStringLiteral("Extra"), T::pxShort, 0, 0};
  restructure.AddField(false);
  restructure.ValCheck.Required = true;
  restructure.AddValCheck(QStringLiteral("Country"));
  EXPECT_EQ(ErrorOf([&] { restructure.DoRestructure(); }), "injected");
  // The comparison covers file names as well as bytes, hidden files included, so a temporary file
  // left behind would fail it just like a damaged table.
  EXPECT_EQ(FolderBytes(Folder()), before);

  // A key over a new field, empty in every row.
  TRestructure people = Open("people.db");
  people.Field = {QStringLiteral("Note"), T::pxAlpha, 5, 0};
  people.AddField(false);
  // The key is built from the leading fields, so Note has to move to the front. All three rows
  // then have the same empty key, which gives the violation below.
  people.MoveField(6, 1);
  people.PrimaryIndexFieldCount = 1;
  EXPECT_EQ(ErrorOf([&] { people.DoRestructure(); }),
            "Key violation: two records of the table \"people.db\" have the same key.");
  EXPECT_EQ(FolderBytes(Folder()), before);
}

TEST_F(TableRestructureTest, ReferentialIntegrityNeedsAKeyedMasterAndAnIndex) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  CopyTables(QStringLiteral("joins"), {"fk1", "primary"}, Folder());
  MakePeople();
  // Integrities already in the sample's validity file would be counted as well; without the file,
  // the one added below must be the only one.
  QFile::remove(Path("fk1.val"));
  TRestructure restructure = Open("fk1.db");
  restructure.RefInt.MasterTableName = QStringLiteral("people.db");
  EXPECT_EQ(ErrorOf([&] { restructure.AddRefInt(QStringLiteral("r"), QStringLiteral("FK")); }),
            "Master table does not have a primary index!");
  // A refused integrity leaves no half-made entry in the list.
  EXPECT_TRUE(restructure.RefInts().isEmpty());
  restructure.RefInt.MasterTableName = QStringLiteral("../primary.db");
  EXPECT_EQ(ErrorOf([&] { restructure.AddRefInt(QStringLiteral("r"), QStringLiteral("FK")); }),
            "Table could not be opened");

  restructure.RefInt.MasterTableName = QStringLiteral("PRIMARY.DB");
  restructure.RefInt.ModifyOperation = TUpdateRule::urRestrict;
  // The text "fk" is resolved to field number 2 of this table and paired with field 1 of the
  // master. The master's name is stored as typed, and urRestrict is written as rule 0.
  restructure.AddRefInt(QStringLiteral("to_primary"), QStringLiteral("fk"));
  restructure.DoRestructure();
  const TPxValFile val = ReadValFile(Path("fk1.val"), ReadParadoxTable(Path("fk1.db"), false).fields);
  ASSERT_EQ(val.refInts.size(), 1);
  EXPECT_EQ(val.refInts.first().name, "to_primary");
  EXPECT_EQ(val.refInts.first().masterTable, "PRIMARY.DB");
  EXPECT_EQ(val.refInts.first().fields, QList<int>{2});
  EXPECT_EQ(val.refInts.first().masterFields, QList<int>{1});
  EXPECT_EQ(val.refInts.first().modifyRule, 0);

  EXPECT_EQ(ErrorOf([&] { restructure.DeleteRefInt(QStringLiteral("other")); }), "Referential integrity not found!");
  // The name is matched without regard to case, while an unknown name throws.
  restructure.DeleteRefInt(QStringLiteral("TO_PRIMARY"));
  restructure.DoRestructure();
  EXPECT_TRUE(restructure.RefInts().isEmpty());
}

// The engine's own validity files, read as the engine wrote them.
TEST(ParadoxValFile, ReadsTheEnginesValidityFiles) {
  QUINTOR_REQUIRE_PARADOX_SAMPLES();
  const auto read = [](const char* group, const char* table, const char* val) {
    const QString folder = SampleFolder(QLatin1String(group));
    return ReadValFile(folder + u'/' + QLatin1String(val),
                       ReadParadoxTable(folder + u'/' + QLatin1String(table), false).fields);
  };
  const TPxValFile logical = read("fields", "logical.db", "logical.val");
  ASSERT_EQ(logical.checks.size(), 1);
  EXPECT_TRUE(logical.checks.first().required);
  // The check holds the default as raw field bytes, so a field description of the right type and
  // size is needed to turn it into text.
  EXPECT_EQ(PxValueToText({"BOOL", PxType::Logical, 1}, logical.checks.first().defaultValue), "TRUE");

  const TPxValFile areaCode = read("db", "AREACODE.DB", "AREACODE.VAL");
  ASSERT_EQ(areaCode.checks.size(), 2);
  EXPECT_EQ(areaCode.checks.at(0).field, 1);
  EXPECT_EQ(areaCode.checks.at(0).picture, "###");
  EXPECT_EQ(areaCode.checks.at(1).field, 4);
  EXPECT_EQ(areaCode.checks.at(1).picture, "&&");

  const TPxValFile c = read("joins", "C.DB", "C.VAL");
  ASSERT_EQ(c.refInts.size(), 2);
  EXPECT_EQ(c.refInts.at(0).name, "Reference A");
  EXPECT_EQ(c.refInts.at(0).masterTable, "A.db");
  EXPECT_EQ(c.refInts.at(1).fields, QList<int>{3});
  EXPECT_EQ(c.refInts.at(1).masterFields, QList<int>{1});

  const TPxValFile fk4 = read("joins", "fk4.db", "fk4.val");
  ASSERT_EQ(fk4.refInts.size(), 1);
  // The two lists pair up by position: field 2 refers to the master's field 1, and field 4 to its
  // field 2.
  EXPECT_EQ(fk4.refInts.first().fields, (QList<int>{2, 4}));
  EXPECT_EQ(fk4.refInts.first().masterFields, (QList<int>{1, 2}));

  const TPxValFile origin = read("joins", "origin.db", "origin.val");
  ASSERT_EQ(origin.checks.size(), 1);
  EXPECT_EQ(origin.checks.first().field, 2);
  // A lookup table belongs to the check of a field and is read from there, not from the list of
  // referential integrities.
  EXPECT_EQ(origin.checks.first().lookupTable, "destination.db");
}

}  // namespace
