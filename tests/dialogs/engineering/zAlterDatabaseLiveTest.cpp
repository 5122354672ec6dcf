// "Alter database" through the window on the real MariaDB and Firebird
// servers, each run in a scratch database: the sample model is generated live
// and archived, rows go in, the model changes, and the user alters the
// database from the archived version to the current model. The catalogue then
// matches the new model and every row is still there. An alter the server
// refuses in part is reported as failed with what was done and what was not;
// a cancelled one stops at its next step.

#include "ScriptedPrompt.h"
#include "engineering/catalogue.h"
#include "engineering/zModifyModel.h"
#include "frmModifyDatabase.h"
#include "generateuser.h"
#include "liveproject.h"
#include "typeparameters.h"
#include "zDBParamsPanel.h"
#include "zGenerateDatabase.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

using TestSupport::TCatalogue;
using namespace ShippedTargets;

namespace {

QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

// The tests that need rows follow one path: GenerateVersionOne builds the tables in the scratch
// database and archives the model, PutRowsIn fills them, the test edits the model in memory, and
// AlterFromVersionOne brings the database up to it. The catalogue is then read back through SQL
// chosen by MariaDB(), since the two servers keep their metadata in different tables. When the
// server is not there, SetUp skips the test before its body runs.
class AlterDatabaseLiveTest : public TLiveProjectTest {
protected:
  // Generates the model live through the window and archives it as version 1.
  void GenerateVersionOne() {
    TScriptedPrompt prompt;
    // The answer is queued only when there are unnamed constraints to ask about. Queued without
    // need, it would be left over and fail the ScriptUsedUp check below.
    if (Model().CountUnnamedConstraints() > 0) prompt.AddAnswer(TKORModalResult::No);
    TGenerateUser user;
    user.edit = [this](TFormGenerate& dialog) {
      TypeServerParameters(*dialog.ParamsPanel(), Access(), Access().password, Access().port);
      // This makes the generate archive the model. Without it there is no version 1 for the alter
      // to start from, and the count at the end of this helper fails.
      dialog.CreateVersionBox()->setChecked(true);
    };
    DoGenerateDatabase(false);
    ASSERT_TRUE(prompt.ScriptUsedUp());
    // An error box would otherwise pass as just another answered question, so the kinds of all
    // requests are looked at as well.
    for (const TKORPromptRequest& request : prompt.Asked())
      ASSERT_NE(request.kind, TKORDialogKind::Error) << request.message.toStdString();
    ASSERT_EQ(project->Versions().Count(), 1);
  }

  // Alters the database from version 1 to the current model through the
  // window, the user confirming the database; the questions asked.
  QList<TKORPromptRequest> AlterFromVersionOne(TGenerateUser& user) {
    // Unlike in GenerateVersionOne, the script is not checked for being used up: after a
    // successful alter the OK answer at its end stays unasked for. The requests go back to the
    // caller, whose last entry is then the database confirmation, or the report if the run failed
    // or was cancelled.
    TScriptedPrompt prompt;
    if (Model().CountUnnamedConstraints() > 0) prompt.AddAnswer(TKORModalResult::No);
    prompt.AddAnswer(TKORModalResult::Yes);  // this is the test database
    // A failed or cancelled run says so.
    prompt.AddAnswer(TKORModalResult::OK);
    // The user belongs to the caller and outlives this function, so the handler captures the
    // fixture and none of the locals here.
    user.editAlter = [this](TFormModifyDatabase& dialog) {
      EXPECT_EQ(dialog.FromVersion(), u"1");
      // An empty version number stands for the current model.
      EXPECT_EQ(dialog.ToVersion(), u"");
      TypeServerParameters(*dialog.ParamsPanel(), Access(), Access().password, Access().port);
      auto* modifyFile = dialog.ParamsPanel()->Editor(QStringLiteral("SQLMODIFYFILE"));
      auto* edit = modifyFile ? modifyFile->findChild<QLineEdit*>() : nullptr;
      // findChild looks at descendants and not at the widget itself, so an editor that is a line
      // edit in its own right needs this cast. Both shapes end up in edit.
      if (auto* own = qobject_cast<QLineEdit*>(modifyFile)) edit = own;
      ASSERT_NE(edit, nullptr);
      EXPECT_TRUE(edit->text().isEmpty()) << "no modify file: the database is altered live";
    };
    DoAlterDatabase();
    return prompt.Asked();
  }

  // Returns the names in column order, so that a comparison also catches a column in the wrong
  // place. The MariaDB names are upper-cased to compare with ModelColumns, and limited to the
  // connected database because information_schema covers the other schemas too. The table name is
  // bound to the question mark.
  QStringList Columns(const TCatalogue& catalogue, const QString& table) const {
    return catalogue.Values(MariaDB() ? QStringLiteral("SELECT UPPER(column_name) FROM information_schema.columns "
                                                       "WHERE table_schema = DATABASE() AND table_name = ? "
                                                       "ORDER BY ordinal_position")
                                      : QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                                       "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                            {table});
  }
  // The model's columns of the table, in order, as the catalogue must show them.
  static QStringList ModelColumns(const TKOREntity& entity) {
    QStringList names;
    for (const TKORNamedObject* column : entity.Attributes()) names.append(column->GetName().toUpper());
    return names;
  }
  // The statistics view has a row per indexed column, hence the DISTINCT: an index over two
  // columns would otherwise be listed twice. The names are sorted, so expected lists must be in
  // sorted order too.
  QStringList Indexes(const TCatalogue& catalogue, const QString& table) const {
    QStringList names = catalogue.Values(
        MariaDB() ? QStringLiteral("SELECT DISTINCT UPPER(index_name) FROM information_schema.statistics WHERE "
                                   "table_schema = DATABASE() AND table_name = ?")
                  : QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = ?"),
        {table});
    names.sort();
    return names;
  }
  // Firebird keeps the length with the column's underlying field definition, reached through
  // RDB$FIELD_SOURCE, which is why its query needs a join. If the column is missing, value(0)
  // gives an empty string, so the comparison in the test fails without an index out of range.
  QString CharacterLength(const TCatalogue& catalogue, const QString& table, const QString& column) const {
    return catalogue
        .Values(MariaDB() ? QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE "
                                           "table_schema = DATABASE() AND table_name = ? AND column_name = ?")
                          : QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS "
                                           "F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? "
                                           "AND R.RDB$FIELD_NAME = ?"),
                {table, column})
        .value(0);
  }
  // MariaDB calls the index of a primary key PRIMARY whatever the constraint is named. On Firebird
  // the expected name is built from the table, so ORDERS gives PK_ORDERS.
  QString PrimaryIndex(const QString& table) const { return MariaDB() ? QStringLiteral("PRIMARY") : u"PK_" + table; }

  // Three customers, the first two of the same name, each with an order.
  void PutRowsIn() const {
    const TCatalogue catalogue(GetParam().server, Access());
    const char* names[] = {"Ann", "Ann", "Bob"};
    // The customer goes in before the order that refers to it, as the foreign key demands. The
    // repeated name Ann is what later makes a unique constraint on NAME impossible.
    for (int i = 1; i <= 3; ++i) {
      catalogue.Exec(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID, NAME, NOTES) VALUES (%1, '%2', 'notes %1')")
                         .arg(i)
                         .arg(QLatin1StringView(names[i - 1])));
      // One arg call fills all places marked %1, so for i = 2 the values are 2, 2, 'N', 'note 2',
      // 2: order 2 belongs to customer 2.
      catalogue.Exec(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, QTY, STATUS, NOTE, CUST_ID) VALUES "
                                    "(%1, %1, 'N', 'note %1', %1)")
                         .arg(i));
    }
  }
  // Takes the name of the notes column because one test renames it to REMARKS while another leaves
  // it as NOTES. The expected rows are those of PutRowsIn, so it must run before any further
  // insert into these tables.
  void ExpectEveryRow(const TCatalogue& catalogue, const QString& notesColumn) const {
    const QString customers = QStringLiteral("SELECT CUST_ID, NAME, %1 FROM CUSTOMER ORDER BY CUST_ID");
    EXPECT_EQ(catalogue.Rows(customers.arg(notesColumn)),
              QStringList({"1 | Ann | notes 1", "2 | Ann | notes 2", "3 | Bob | notes 3"}));
    EXPECT_EQ(catalogue.Rows(QStringLiteral("SELECT ORDER_ID, NOTE, CUST_ID FROM ORDERS ORDER BY ORDER_ID")),
              QStringList({"1 | note 1 | 1", "2 | note 2 | 2", "3 | note 3 | 3"}));
  }
};

// Runs an alter that succeeds and checks it from four sides: the questions asked, the log, the
// archived version, and the catalogue with its rows.
TEST_P(AlterDatabaseLiveTest, TheDatabaseBecomesTheNewModelWithEveryRow) {
  TSampleModel sample(Model());
  PassTheCheck(sample);
  GenerateVersionOne();
  // A failed ASSERT in a helper leaves that helper only, so the test has to stop itself here.
  // Going on would alter a database that was not generated.
  if (HasFatalFailure()) return;
  // The rows go in while the tables still have the shape of version 1, so they have to survive the
  // alter.
  PutRowsIn();

  // Columns added, renamed and dropped, a type widened, an index added.
  TKOREntity& customer = *sample.customer;
  ModifyModel::NewColumn(customer, QStringLiteral("EMAIL"), TypeOfConcept(Model().DataTypes(), {Concept::Varchar}),
                         QStringLiteral("80"));
  // A rename must carry the data along. If the alter dropped NOTES and added REMARKS, the column
  // list could still look right, but ExpectEveryRow would miss the notes.
  ModifyModel::Column(Model(), QStringLiteral("CUSTOMER"), QStringLiteral("NOTES"))->SetName(QStringLiteral("REMARKS"));
  customer.Attributes().DeleteObject(ModifyModel::Column(Model(), QStringLiteral("CUSTOMER"), QStringLiteral("PHOTO")));
  TKORAttribute* name = ModifyModel::Column(Model(), QStringLiteral("CUSTOMER"), QStringLiteral("NAME"));
  name->GetDataType().SetLength(QStringLiteral("120"));
  // The index covers the column that is widened in the same run, so the alter has to handle both
  // changes to NAME together.
  ModifyModel::NewIndex(customer, QStringLiteral("IDX_CUSTOMER_NAME"), {name});
  // Taken after the last edit and before the alter, this is the model as prepared for generation.
  // The catalogue is compared with it table by table below.
  const std::unique_ptr<TKORDataDictionary> expected = Model().PrepareForGeneration(false);

  TGenerateUser user;
  const QList<TKORPromptRequest> asked = AlterFromVersionOne(user);
  ASSERT_FALSE(asked.isEmpty());
  for (const TKORPromptRequest& request : asked)
    EXPECT_NE(request.kind, TKORDialogKind::Error) << request.message.toStdString();
  // On success the confirmation is the last question, because no report follows it.
  EXPECT_TRUE(asked.last().message.contains(Access().database)) << "the user confirmed which database";
  // The window was painted and answered all along the run, with a count.
  EXPECT_GT(user.progressLooks, 0);
  EXPECT_GT(user.countedLooks, 0);
  EXPECT_TRUE(user.cancelOffered);
  // Only the log is listed: with the modify file left empty there is no script.
  ASSERT_EQ(user.listedFiles.size(), 1);
  const QString log = ReadText(user.listedFiles[0]);
  EXPECT_TRUE(user.listedFiles[0].contains(u"AlterDBLog"));
  EXPECT_TRUE(log.contains(u"IDX_CUSTOMER_NAME")) << log.toStdString();
  // The password was typed into the dialog for this run and must not reach a file on disk.
  EXPECT_FALSE(log.contains(Access().password));
  // The altered model is the new version.
  ASSERT_EQ(project->Versions().Count(), 2);
  EXPECT_EQ(user.listedVersion, project->GetVersionLabel(QStringLiteral("2")));

  const TCatalogue catalogue(GetParam().server, Access());
  QList<TKOREntity*> entities;
  expected->GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities))
    EXPECT_EQ(Columns(catalogue, entity->GetName()), ModelColumns(*entity)) << entity->GetName().toStdString();
  // Spelled out as well, so that the check does not rest on the model alone: PHOTO is gone,
  // REMARKS has replaced NOTES and EMAIL comes last. IS_ACTIVE is not a change of this alter, as
  // PassTheCheck gave it that name before version 1.
  EXPECT_EQ(Columns(catalogue, QStringLiteral("CUSTOMER")),
            QStringList({"CUST_ID", "NAME", "IS_ACTIVE", "BORN", "REMARKS", "EMAIL"}));
  EXPECT_EQ(CharacterLength(catalogue, QStringLiteral("CUSTOMER"), QStringLiteral("NAME")), u"120");
  EXPECT_EQ(CharacterLength(catalogue, QStringLiteral("CUSTOMER"), QStringLiteral("EMAIL")), u"80");
  EXPECT_EQ(Indexes(catalogue, QStringLiteral("CUSTOMER")),
            QStringList({"IDX_CUSTOMER_NAME", PrimaryIndex(QStringLiteral("CUSTOMER"))}));
  // The name of the primary index depends on the server, so the list is sorted after it is built,
  // to match what Indexes returns.
  QStringList ordersIndexes({"FK_ORDERS_CUSTOMER", "IDX_STATUS", PrimaryIndex(QStringLiteral("ORDERS")), "TU_NOTE"});
  ordersIndexes.sort();
  EXPECT_EQ(Indexes(catalogue, QStringLiteral("ORDERS")), ordersIndexes) << "the foreign key came back";
  ExpectEveryRow(catalogue, QStringLiteral("REMARKS"));
  // The widened column takes what the old one could not.
  EXPECT_NO_THROW(catalogue.Exec(
      QStringLiteral("INSERT INTO CUSTOMER (CUST_ID, NAME) VALUES (4, '%1')").arg(QString(100, u'x'))));
}

// The new column can be added but the unique constraint cannot, as Ann occurs twice. So one run
// holds a statement that is done and one that is refused, and the report must put each under its
// own heading.
TEST_P(AlterDatabaseLiveTest, AStatementTheServerRefusesFailsTheAlterAndTheReportSaysWhatWasDone) {
  TSampleModel sample(Model());
  PassTheCheck(sample);
  GenerateVersionOne();
  if (HasFatalFailure()) return;
  PutRowsIn();

  ModifyModel::NewColumn(*sample.customer, QStringLiteral("EMAIL"),
                         TypeOfConcept(Model().DataTypes(), {Concept::Varchar}), QStringLiteral("80"));
  // Two customers share a name: the server refuses to make names unique.
  TKORConstraint* unique =
      sample.customer->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
  unique->SetNameTemplate(QStringLiteral("TU_CUSTOMER_NAME"));
  // The constraint refers to the column through its list of attribute IDs, so the existing NAME
  // column is looked up in the model and added there.
  unique->GetAttributeIDs().AddAttribute(
      *ModifyModel::Column(Model(), QStringLiteral("CUSTOMER"), QStringLiteral("NAME")));

  TGenerateUser user;
  const QList<TKORPromptRequest> asked = AlterFromVersionOne(user);
  ASSERT_FALSE(asked.isEmpty());
  // The report is the last request, answered by the OK that AlterFromVersionOne queued for it.
  const TKORPromptRequest& report = asked.last();
  EXPECT_EQ(report.kind, TKORDialogKind::Error);
  const QString message = report.message;
  EXPECT_TRUE(message.startsWith(u"Modify database was not successful. The errors can be found in the logfile."))
      << message.toStdString();
  const qsizetype done = message.indexOf(u"Done, and kept by the database: ");
  const qsizetype notDone = message.indexOf(u"Not done, refused by the server: 1 statement(s).");
  // indexOf gives -1 for a missing heading. These two checks must stop the test before the slicing
  // below, which needs both headings present and in this order.
  ASSERT_GE(done, 0) << message.toStdString();
  ASSERT_GT(notDone, done) << message.toStdString();
  // The slice runs from the first heading up to the second, so a name found in it was reported as
  // done. The other slice runs to the end of the message and therefore also holds the log file
  // line.
  const QString doneList = message.mid(done, notDone - done);
  const QString notDoneList = message.mid(notDone);
  EXPECT_TRUE(doneList.contains(u"EMAIL")) << message.toStdString();
  EXPECT_FALSE(doneList.contains(u"TU_CUSTOMER_NAME")) << message.toStdString();
  EXPECT_TRUE(notDoneList.contains(u"TU_CUSTOMER_NAME")) << message.toStdString();
  EXPECT_TRUE(message.contains(u"Log file: ")) << message.toStdString();
  // The log is listed; a failed alter is no version.
  ASSERT_EQ(user.listedFiles.size(), 1);
  EXPECT_TRUE(ReadText(user.listedFiles[0]).contains(u"TU_CUSTOMER_NAME"));
  EXPECT_EQ(project->Versions().Count(), 1);
  EXPECT_TRUE(user.listedVersion.isEmpty());

  const TCatalogue catalogue(GetParam().server, Access());
  // Checked in the database itself, as the report could claim a column that is not there.
  EXPECT_TRUE(Columns(catalogue, QStringLiteral("CUSTOMER")).contains(u"EMAIL")) << "what was done stays";
  EXPECT_FALSE(Indexes(catalogue, QStringLiteral("CUSTOMER")).contains(u"TU_CUSTOMER_NAME"));
  EXPECT_TRUE(Indexes(catalogue, QStringLiteral("ORDERS")).contains(u"FK_ORDERS_CUSTOMER"));
  // NOTES keeps its name in this test, so the rows are read under the old column name.
  ExpectEveryRow(catalogue, QStringLiteral("NOTES"));
}

// The tables are the test's own and hold no rows. What counts is how many of them have the new
// column once the run was cancelled.
TEST_P(AlterDatabaseLiveTest, TheProgressCountsTheTablesAndCancelStopsTheRun) {
  // Enough tables that the run is still going when Cancel is pressed.
  constexpr int kTables = 120;
  const QString integer = TypeOfConcept(Model().DataTypes(), {Concept::Integer});
  QList<TKOREntity*> tables;
  for (int i = 0; i < kTables; ++i) {
    // The number is padded to three digits, giving T_000 to T_119.
    TKOREntity* entity = ModifyModel::NewTable(Model(), QStringLiteral("T_%1").arg(i, 3, 10, QLatin1Char('0')));
    ModifyModel::NewColumn(*entity, QStringLiteral("ID"), integer)->SetPrimaryKey(true);
    tables.append(entity);
  }
  GenerateVersionOne();
  if (HasFatalFailure()) return;
  // This comes after version 1 is archived, so each of the 120 tables differs from it by one
  // column and the progress total must be 120.
  for (TKOREntity* entity : std::as_const(tables)) ModifyModel::NewColumn(*entity, QStringLiteral("ADDED"), integer);

  TGenerateUser user;
  user.cancelRun = true;
  const QList<TKORPromptRequest> asked = AlterFromVersionOne(user);
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_EQ(user.largestTotal, kTables) << "the count is of the tables altered";
  const QString message = asked.last().message;
  EXPECT_TRUE(message.startsWith(u"Alter database was cancelled.")) << message.toStdString();
  EXPECT_TRUE(message.contains(u"Not done: the statements after the cancel.")) << message.toStdString();
  ASSERT_EQ(user.listedFiles.size(), 1);
  EXPECT_TRUE(ReadText(user.listedFiles[0]).contains(u"Alter cancelled by the user."));
  EXPECT_EQ(project->Versions().Count(), 1) << "a cancelled alter is no version";
  const TCatalogue catalogue(GetParam().server, Access());
  // Lists the tables that already have the column ADDED, which shows how far the run came before
  // it stopped.
  const QStringList altered =
      catalogue.Values(MariaDB() ? QStringLiteral("SELECT table_name FROM information_schema.columns WHERE "
                                                  "table_schema = DATABASE() AND column_name = 'ADDED'")
                                 : QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATION_FIELDS WHERE "
                                                  "RDB$FIELD_NAME = 'ADDED'"));
  // At least one table and at most 119 of the 120 must be altered. None would mean the cancel came
  // before any work, and all would mean it stopped nothing.
  EXPECT_GT(altered.size(), 0);
  EXPECT_LT(altered.size(), kTables);
}

// Runs the three tests once per entry of kLiveTargets, so a server added there is covered without
// a change here.
INSTANTIATE_TEST_SUITE_P(Servers, AlterDatabaseLiveTest, ::testing::ValuesIn(kLiveTargets));

}  // namespace
