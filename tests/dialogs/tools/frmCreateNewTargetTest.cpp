/*
 * Tests how a new target database is made by copying the definition (.def) and type (.typ) files
 * of an existing one. CopyTargetFiles does the copying from the program folder to the user folder,
 * TFormCreateNewTarget collects and checks the entries, and CreateNewTarget joins the two and
 * reports success. The tests call each layer separately, then all together, and compare folder
 * listings to see that a refused or failed attempt leaves nothing behind. All of them share a
 * fixture with temporary folders, a target list that must be refreshed after files are written by
 * hand, and a guard handler that collects error texts.
 */
#include "frmCreateNewTarget.h"
#include "zNewTarget.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "testsupport.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zFiles.h"
#include "zIniFile.h"
#include "zLabeledControls.h"
#include "zTargetDatabases.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

using TestSupport::TFixtureTarget;

namespace {

const QString kSource = QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/");

// Fills the create dialog as a user would and presses "Create".
TModalAnswer AnswerCreate(const char* id, const char* name, const char* base) {
  // The lambda keeps the pointers, not copies of the text, so the arguments must live as long as
  // the answer; the callers pass string literals.
  return TModalAnswer([id, name, base](QWidget* modal) {
    auto* dialog = qobject_cast<TFormCreateNewTarget*>(modal);
    if (!dialog) return RejectUnexpected(modal);
    dialog->IDEdit()->setText(QLatin1String(id));
    dialog->NameEdit()->setText(QLatin1String(name));
    // findText gives -1 for an unknown name, which leaves the combo without a selection. The name
    // expected here is the displayed one, such as "Firebird 3", not the ID.
    dialog->BasedOnCombo()->setCurrentIndex(dialog->BasedOnCombo()->findText(QLatin1String(base)));
    // Clicking the button instead of calling accept() sends the entries through the dialog's own
    // checks.
    dialog->OkButton()->click();
    return true;
  });
}

class CreateNewTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Two shipped targets beside the fixture's: one of a library driver.
    for (const char* name : {"firebird3.def", "firebird3.typ", "interbase6_reserved.txt", "nexusdb2.def", "nexusdb2.typ",
                             "sql92_reserved.txt"})
      fixture.WriteProgramFile(QLatin1String(name), TestSupport::ReadBytes(kSource + QLatin1String(name)));
    // The list was constructed before these files were written, so it has to read the folders
    // again.
    targets.Refresh();
    // Errors that would open a message box end up in the list instead. The handler captures this
    // fixture, so TearDown must remove it.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
  }
  void TearDown() override { SetGuardHandler({}); }

  // Lists plain files in name order, which lets tests compare with a fixed list. A folder that
  // does not exist gives an empty list as well.
  QStringList UserFiles() const { return QDir(fixture.UserFolder()).entryList(QDir::Files); }
  QStringList ProgramFiles() const { return QDir(fixture.ProgramFolder()).entryList(QDir::Files); }

  // Every key of every section of the file, raw, as "section/key=value".
  static QStringList Keys(const QString& path) {
    // Section and key names are lowered so that two files differing only in their case compare
    // equal; values stay as written. DBMSName=X under [General] becomes "general/dbmsname=X".
    TKORIniFile ini;
    ini.LoadFromFile(path);
    QStringList keys;
    for (const QString& section : ini.SectionNames())
      for (const QString& key : ini.KeyNames(section))
        keys.append(section.toLower() + u'/' + key.toLower() + u'=' + ini.ReadString(section, key));
    return keys;
  }

  TFixtureTarget fixture;
  TTargetDatabases targets;
  QStringList errors;  // shown by the dialogs' error boxes
};

TEST_F(CreateNewTargetTest, TheCopyDiffersFromItsBaseOnlyInItsNameAndIsOfferedAtOnce) {
  // The first two bases are shipped definitions copied in by SetUp; testsql is the fixture's own.
  const struct {
    const char* base;
    const char* id;
    const char* name;
  } cases[] = {{"firebird3", "fb4", "Firebird 4"}, {"nexusdb2", "nexus3", "NexusDB V3"}, {"testsql", "mine", "Mine 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // Taken before the copy, to show that the program folder gains and loses no file.
    const QStringList shipped = ProgramFiles();
    CopyTargetFiles(targets, QLatin1String(c.id), QLatin1String(c.name), QLatin1String(c.base));
    EXPECT_EQ(ProgramFiles(), shipped);
    // Both folder paths end in a separator, so the ID can follow directly.
    const QString copy = fixture.UserFolder() + QLatin1String(c.id) + QLatin1String(".def");
    const QString base = fixture.ProgramFolder() + QLatin1String(c.base) + QLatin1String(".def");
    // Every key of the base keeps its value; the copy may name a setting the
    // base left to its default, with that default.
    const QStringList baseKeys = Keys(base);
    const QStringList copyKeys = Keys(copy);
    // Runs from base to copy only, so extra keys in the copy pass. The name is the one key
    // expected to change: for firebird3 the copy must hold "general/dbmsname=Firebird 4".
    for (const QString& key : baseKeys) {
      const bool isName = key.startsWith(QLatin1String("general/dbmsname="));
      EXPECT_TRUE(copyKeys.contains(isName ? QStringLiteral("general/dbmsname=") + QLatin1String(c.name) : key))
          << key.toStdString();
    }
    TKORDatabaseSettings baseSettings;
    // The ID is all that tells LoadFromFile which definition to read, so it is set first.
    baseSettings.ID = QLatin1String(c.base);
    baseSettings.LoadFromFile();
    TKORDatabaseSettings copySettings;
    copySettings.ID = QLatin1String(c.id);
    copySettings.LoadFromFile();
    EXPECT_EQ(copySettings.dbmsname, QLatin1String(c.name));
    EXPECT_TRUE(copySettings.LoadMessages().isEmpty()) << copySettings.LoadMessages().join(u'\n').toStdString();
    // ID and name are meant to differ, so they are set to the base's values after being checked;
    // whatever SameDefinition still finds would be a real difference.
    copySettings.ID = baseSettings.ID;
    copySettings.dbmsname = baseSettings.dbmsname;
    EXPECT_TRUE(copySettings.SameDefinition(baseSettings));
    // The same lines, each ended by CR LF.
    EXPECT_TRUE(ReadTextFile(fixture.UserFolder() + QLatin1String(c.id) + QLatin1String(".typ")) ==
                ReadTextFile(fixture.ProgramFolder() + QLatin1String(c.base) + QLatin1String(".typ")));
    // Found without a Refresh in this test, so CopyTargetFiles itself brings the list up to date.
    EXPECT_EQ(targets.FindByName(QLatin1String(c.name)).ID, QLatin1String(c.id));
  }
}

TEST_F(CreateNewTargetTest, RefusalsWriteNoFile) {
  // Broken inputs for the cases below: a definition without its type file, one whose driver is a
  // path, and a type file without a definition.
  fixture.WriteProgramFile(QStringLiteral("notypes.def"), "[general]\r\ndbmsname=No types\r\ndrivername=sql\r\n");
  fixture.WriteProgramFile(QStringLiteral("evil.def"), "[general]\r\ndbmsname=Evil\r\ndrivername=../../tmp/evil.DLL\r\n");
  fixture.WriteProgramFile(QStringLiteral("evil.typ"), "");
  fixture.WriteProgramFile(QStringLiteral("orphan.typ"), "");
  targets.Refresh();
  // The messages show paths with the platform's own separators, so the expected text is built the
  // same way.
  const QString program = QDir::toNativeSeparators(fixture.ProgramFolder());
  // The first three cases clash in spite of a different case: "test sql 1" with the fixture's
  // "Test SQL 1", TESTSQL with testsql, and Orphan with orphan.typ, where a lone type file is
  // enough to claim an ID. The next two have IDs unfit for a file name, and the last three have a
  // base that cannot be copied.
  const struct {
    const char* id;
    const char* name;
    const char* base;
    QString message;
  } cases[] = {
      {"new1", "test sql 1", "testsql",
       "Unable to create new target DBMS because there already exists a target DBMS with name \"test sql 1\"."},
      {"TESTSQL", "Other", "testsql",
       "Unable to create new target DBMS because there already exists a target DBMS with ID \"TESTSQL\"."},
      {"Orphan", "Other", "testsql",
       "Unable to create new target DBMS because there already exists a target DBMS with ID \"Orphan\"."},
      {"../up", "Other", "testsql",
       "The target ID \"../up\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {"..", "Other", "testsql", "The target ID \"..\" must not contain \"..\" or be \".\"."},
      {"new1", "Other", "missing", "Unable to find file \"" + program + "missing.def\""},
      {"new1", "Other", "notypes", "Unable to find file \"" + program + "notypes.typ\""},
      {"new1", "Other", "evil",
       "Unable to create new target DBMS because the definition \"" + program +
           "evil.def\" names a driver that is not a bare file name: The driver name \"../../tmp/evil.DLL\" may "
           "contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
  };
  for (const auto& c : cases) {
    // The base is part of the label because the ID new1 appears in several cases.
    SCOPED_TRACE(c.id + std::string(" ") + c.base);
    try {
      CopyTargetFiles(targets, QLatin1String(c.id), QLatin1String(c.name), QLatin1String(c.base));
      ADD_FAILURE() << "accepted";
    } catch (const EKORError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Checked after each case, so a leftover file is blamed on the case that wrote it.
    EXPECT_EQ(UserFiles(), QStringList());
  }
}

TEST_F(CreateNewTargetTest, AFailedWriteLeavesNoPartOfTheTargetAndIsNoSuccess) {
  // A name the definition file cannot hold fails after both files were copied.
  try {
    // Greek letters. Only EKORFormatError is caught, so a failure of another kind still fails the
    // test.
    CopyTargetFiles(targets, QStringLiteral("greek"), QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"),
                    QStringLiteral("testsql"));
    ADD_FAILURE() << "accepted";
  } catch (const EKORFormatError&) {
  }
  EXPECT_EQ(UserFiles(), QStringList());

  // A user's definitions folder that cannot be made.
  ASSERT_TRUE(QDir(fixture.UserFolder()).removeRecursively());
  // Dropping the trailing separator gives the path of the folder itself. With a plain file in that
  // place, the folder cannot be created.
  TestSupport::WriteBytes(fixture.UserFolder().chopped(1), "a file where the folder belongs");
  TScriptedPrompt prompt;
  TModalAnswer create = AnswerCreate("new1", "New 1", "Test SQL 1");
  // The error must reach the caller of CreateNewTarget as an exception; the dialog has already
  // been accepted by then.
  try {
    CreateNewTarget(targets, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(), "Unable to save definition file(s) in the definitions directory. Please be sure you've got "
                           "write access to the definitions directory \"" +
                               QDir::toNativeSeparators(fixture.UserFolder()) + "\".");
  }
  EXPECT_EQ(prompt.Asked().size(), 0);  // no success message
  EXPECT_EQ(targets.IndexOfName(QStringLiteral("New 1")), -1);
}

TEST_F(CreateNewTargetTest, TheDialogChecksItsEntriesAndStaysOpenOnAnError) {
  // The dialog is never shown or executed; the test fills its fields, clicks the button and reads
  // result().
  TFormCreateNewTarget dialog(targets);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create new target database"));
  EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("Create"));
  EXPECT_EQ(dialog.BasedOnCombo()->count(), targets.Count());
  EXPECT_EQ(dialog.BasedOnCombo()->itemText(0), targets.GetByIndex(0).Name);
  EXPECT_EQ(dialog.BaseIndex(), -1);
  // An empty base matches no entry, so findText returns -1 and the combo stays unselected. The
  // last case has blanks around ID and name, which must be accepted and trimmed.
  const struct {
    const char* id;
    const char* name;
    const char* base;  // empty: none chosen
    QString message;   // empty: accepted
  } cases[] = {
      {"  ", "New", "Test SQL 1", "Target database ID: may not be empty."},
      {"new1", " ", "Test SQL 1", "Target database name: may not be empty."},
      {"new1", "New", "", "No \"copy from database\" selected."},
      {"FireBird3", "New", "Test SQL 1", "There already exists a target DBMS with ID \"FireBird3\"."},
      {"a\\b", "New", "Test SQL 1",
       "The target ID \"a\\b\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {" new1 ", " New 1 ", "Firebird 3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    errors.clear();
    // One dialog serves all cases, so its result and the error list are reset first; otherwise an
    // earlier outcome could pass for the current one.
    dialog.setResult(QDialog::Rejected);
    dialog.IDEdit()->setText(QLatin1String(c.id));
    dialog.NameEdit()->setText(QLatin1String(c.name));
    dialog.BasedOnCombo()->setCurrentIndex(dialog.BasedOnCombo()->findText(QLatin1String(c.base)));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
    // Joining the list also catches surplus messages: a refusal gives exactly one, an accepted
    // entry none.
    EXPECT_EQ(errors.join(u'\n').toStdString(), c.message.toStdString());
  }
  EXPECT_EQ(dialog.TargetID(), QStringLiteral("new1"));
  EXPECT_EQ(dialog.TargetName(), QStringLiteral("New 1"));
  // BaseIndex counts in the order of the target list, so it can be handed straight to GetByIndex.
  EXPECT_EQ(targets.GetByIndex(dialog.BaseIndex()).ID, QStringLiteral("firebird3"));
  // Even an accepted dialog writes nothing; the files come from the copying step that follows it.
  EXPECT_EQ(UserFiles(), QStringList());
}

TEST_F(CreateNewTargetTest, CreateMakesTheTargetAndSaysWhereItsDefinitionIs) {
  // A single OK, for the message that confirms the new target.
  TScriptedPrompt prompt({TKORModalResult::OK});
  TModalAnswer create = AnswerCreate("ib7", "Interbase 7", "Firebird 3");
  EXPECT_TRUE(CreateNewTarget(targets, nullptr));
  EXPECT_EQ(create.Count(), 1);
  EXPECT_EQ(prompt.Messages(),
            QStringList{"New target DBMS has been added. You can modify the data types now by selecting the appropriate "
                        "menu. You can modify the database settings by opening the file \"ib7.def\" with a text editor."});
  EXPECT_EQ(UserFiles(), (QStringList{"ib7.def", "ib7.typ"}));
  EXPECT_EQ(targets.FindByName(QStringLiteral("Interbase 7")).ID, QStringLiteral("ib7"));

  TModalAnswer cancel([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormCreateNewTarget*>(modal);
    if (!dialog) return RejectUnexpected(modal);
    // An ID is typed before cancelling, to show that a half-filled dialog leaves no ib8 files.
    dialog->IDEdit()->setText(QStringLiteral("ib8"));
    dialog->reject();
    return true;
  });
  EXPECT_FALSE(CreateNewTarget(targets, nullptr));
  EXPECT_EQ(UserFiles(), (QStringList{"ib7.def", "ib7.typ"}));
}

}  // namespace
