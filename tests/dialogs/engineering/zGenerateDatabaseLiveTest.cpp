// "Generate database" through the window on the real MariaDB and Firebird
// servers, each run in a scratch database: the user types the server's
// parameters, the database is created while the window stays responsive, and
// the catalogue then holds what the model says. A refused server and a
// cancelled run are reported as such, with their log.

#include "ScriptedPrompt.h"
#include "engineering/catalogue.h"
#include "generateuser.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModelCheck.h"
#include "frmProgress.h"
#include "liveproject.h"
#include "testsupport.h"
#include "typeparameters.h"
#include "zApplication.h"
#include "zDBParamsPanel.h"
#include "zDiagrams.h"
#include "zGenerateDatabase.h"
#include "zLabeledControls.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zSessionPasswords.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ShippedTargets;

namespace {

QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

// Takes a copy and sorts it, because a query without ORDER BY promises no order of its rows.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Runs each test once per server target. Project, model, server access and the choice between the
// two servers come from the base class; this class only adds the typing into the dialog.
class GenerateDatabaseLiveTest : public TLiveProjectTest {
protected:
  // Types the server's parameters into the dialog, as the user does.
  void TypeParameters(TFormGenerate& dialog, const QString& port) const {
    // The port is an argument so that a test can aim at a port where no server listens; the rest
    // comes from the access data.
    TypeServerParameters(*dialog.ParamsPanel(), Access(), Access().password, port);
  }
};

// The shipped target with its create file left empty, as its note says: the
// objects are created in the database; the drop file named is still written.
TEST_P(GenerateDatabaseLiveTest, TheDatabaseIsCreatedAsTheModelSays) {
  TSampleModel sample(Model());
  PassTheCheck(sample);
  // Prepared before the run from the same model; its tables and views are the yardstick for what
  // the catalogue must list.
  const std::unique_ptr<TKORDataDictionary> expected = Model().PrepareForGeneration(false);
  TScriptedPrompt prompt;
  // The question about unnamed constraints comes only when there are some. An answer scripted
  // without its question would be left over and fail the ScriptUsedUp() check.
  if (Model().CountUnnamedConstraints() > 0) prompt.AddAnswer(TKORModalResult::No);
  QTemporaryDir scripts;
  const QString drop = scripts.filePath(QStringLiteral("drop.sql"));
  TGenerateUser user;
  // Runs while DoGenerateDatabase() has the dialog open, so what it captures must outlive that
  // call. The empty create file is what sends the objects to the database instead of a script.
  user.edit = [this, &drop](TFormGenerate& dialog) {
    EXPECT_TRUE(dialog.InfoLabel()->text().contains(u"leave it empty to create the objects")) << dialog.InfoLabel()->text().toStdString();
    TypeParameters(dialog, Access().port);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLCREATEFILE")))->text().isEmpty());
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("SQLDROPFILE")))->setText(drop);
    EXPECT_TRUE(dialog.CreateVersionBox()->isChecked());
  };
  DoGenerateDatabase(false);
  ASSERT_TRUE(prompt.ScriptUsedUp());
  for (const TKORPromptRequest& request : prompt.Asked())
    EXPECT_NE(request.kind, TKORDialogKind::Error) << request.message.toStdString();
  // The window was painted and answered all along the run.
  EXPECT_GT(user.progressLooks, 2);
  EXPECT_EQ(user.checkBoxes, 0);
  // Only the drop script and the log are listed, as there is no create script in this mode.
  ASSERT_EQ(user.listedFiles.size(), 2);
  EXPECT_EQ(user.listedFiles[0], drop);
  EXPECT_TRUE(ReadText(drop).contains(QStringLiteral("DROP TABLE"))) << ReadText(drop).toStdString();
  const QString log = ReadText(user.listedFiles[1]);
  EXPECT_TRUE(log.contains(QStringLiteral("Table \"ORDERS\" added."))) << log.toStdString();
  EXPECT_FALSE(log.contains(Access().password));
  EXPECT_FALSE(user.listedVersion.isEmpty());
  // The model keeps the connection values typed in the dialog, such as the database name, but not
  // the password.
  EXPECT_EQ(Model().DDSETTINGS().IndexOf(QStringLiteral("PASSWORD")), -1);
  EXPECT_EQ(Model().DDSETTINGS().GetValue(QStringLiteral("DATABASENAME")), Access().database);

  // From here on the server's own catalogue is asked, so the checks do not rest on what the
  // generator reports.
  TestSupport::TCatalogue catalogue(GetParam().server, Access());
  QStringList tables;
  QList<TKOREntity*> entities;
  expected->GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities)) tables.append(entity->GetName());
  // Views join the list of tables because both catalogue queries return them alongside the tables.
  QList<TKORView*> views;
  expected->GetViews(views);
  for (const TKORView* view : std::as_const(views)) tables.append(view->GetName());
  EXPECT_EQ(Sorted(catalogue.Values(
                MariaDB() ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()")
                          : QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"))),
            Sorted(tables));
  // Left unsorted on purpose: the columns must also stand in the order of the model, and both
  // queries sort by position.
  QStringList columns;
  for (const TKORNamedObject* column : sample.orders->Attributes()) columns.append(column->GetName());
  EXPECT_EQ(catalogue.Values(MariaDB() ? QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                        "table_schema = DATABASE() AND table_name = 'ORDERS' "
                                                        "ORDER BY ordinal_position")
                                       : QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                                        "RDB$RELATION_NAME = 'ORDERS' ORDER BY RDB$FIELD_POSITION")),
            columns);
  // The MariaDB view has a row per index column, so DISTINCT reduces them to names. MariaDB calls
  // the index of a primary key PRIMARY whatever name the constraint has, while Firebird uses the
  // name PK_ORDERS here.
  EXPECT_EQ(Sorted(catalogue.Values(
                MariaDB() ? QStringLiteral("SELECT DISTINCT index_name FROM information_schema.statistics "
                                           "WHERE table_schema = DATABASE() AND table_name = 'ORDERS'")
                          : QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'ORDERS'"))),
            QStringList({"FK_ORDERS_CUSTOMER", "IDX_STATUS", MariaDB() ? "PRIMARY" : "PK_ORDERS", "TU_NOTE"}));
  // The Firebird query leaves out primary key and not-null constraints by type and automatically
  // named ones by their INTEG_ prefix. The MariaDB query asks for the three names only, so an
  // extra constraint would not show there.
  EXPECT_EQ(Sorted(catalogue.Values(
                MariaDB() ? QStringLiteral("SELECT constraint_name FROM information_schema.table_constraints "
                                           "WHERE table_schema = DATABASE() AND table_name = 'ORDERS' AND "
                                           "constraint_name IN ('TC_QTY', 'TU_NOTE', 'FK_ORDERS_CUSTOMER')")
                          : QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                                           "RDB$RELATION_NAME = 'ORDERS' AND RDB$CONSTRAINT_TYPE IN ('CHECK', "
                                           "'UNIQUE', 'FOREIGN KEY') AND RDB$CONSTRAINT_NAME NOT STARTING WITH "
                                           "'INTEG_'"))),
            QStringList({"FK_ORDERS_CUSTOMER", "TC_QTY", "TU_NOTE"}));
  EXPECT_EQ(catalogue.Values(MariaDB() ? QStringLiteral("SELECT routine_name FROM information_schema.routines "
                                                        "WHERE routine_schema = DATABASE()")
                                       : QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES")),
            QStringList({"P_CLOSE"}));
  // Looks for the one trigger only; others beside it do not disturb the check.
  EXPECT_TRUE(catalogue
                  .Values(MariaDB() ? QStringLiteral("SELECT trigger_name FROM information_schema.triggers WHERE "
                                                     "trigger_schema = DATABASE()")
                                    : QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0"))
                  .contains(QStringLiteral("TRG_ORDERS")));
  // The archived version is the model as generated.
  ASSERT_EQ(project->Versions().Count(), 1);
  EXPECT_EQ(project->Versions().Entry(0)->VersionType(), TKORVersionType::DictionaryOnly);
}

TEST_P(GenerateDatabaseLiveTest, RefusedServerIsAFailureWithItsReason) {
  // A port without a listener makes the connection fail quickly and without touching the real
  // server.
  const quint16 port = TestSupport::UnusedLocalPort();
  TSampleModel sample(Model());
  PassTheCheck(sample);
  // Names the constraints beforehand, so the question about them is not asked and the single
  // scripted answer is left for the error box.
  Model().ApplyDefaultConstraintTemplates();
  TScriptedPrompt prompt({TKORModalResult::OK});
  TGenerateUser user;
  user.edit = [&](TFormGenerate& dialog) {
    TypeParameters(dialog, QString::number(port));
    // Replaces the host just typed, since the port is known to be unused on this machine only.
    qobject_cast<QLineEdit*>(dialog.ParamsPanel()->Editor(QStringLiteral("HOST")))->setText(QStringLiteral("127.0.0.1"));
    // With the box checked, the empty version list at the end shows that the failure itself
    // prevented the archiving.
    dialog.CreateVersionBox()->setChecked(true);
  };
  DoGenerateDatabase(false);
  ASSERT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(prompt.Asked()[0].kind, TKORDialogKind::Error);
  EXPECT_TRUE(prompt.Messages()[0].startsWith(QStringLiteral("Database generation was not successful.")));
  // The log is the only file listed after a failed connection, and it holds the reason.
  ASSERT_EQ(user.listedFiles.size(), 1);
  EXPECT_TRUE(ReadText(user.listedFiles[0]).contains(QStringLiteral("Could not connect to database")));
  EXPECT_EQ(project->Versions().Count(), 0);
}

TEST_P(GenerateDatabaseLiveTest, CancelStopsTheRunAndSaysWhatRemains) {
  // Enough tables that the run is still going when Cancel is pressed.
  constexpr int kTables = 120;
  // Takes the integer type by its concept from the target's own types, so the same model works on
  // both servers.
  const QString integer = TypeOfConcept(Model().DataTypes(), {Concept::Integer});
  for (int i = 0; i < kTables; ++i) {
    auto* entity = Model().AddNewObject<TKOREntity>(KORObjectType::Entity);
    // Padded to three digits: the names run from T_000 to T_119.
    entity->SetName(QStringLiteral("T_%1").arg(i, 3, 10, QLatin1Char('0')));
    TKORAttribute* key = entity->AddChild<TKORAttribute>();
    key->SetName(QStringLiteral("ID"));
    // The type name comes first, as the defaults applied next are those of the type that is set.
    key->GetDataType().SetTypeName(integer);
    key->GetDataType().ApplyTypeDefaults();
    key->SetPrimaryKey(true);
  }
  // Leaves no unnamed constraint, so the one answer goes to the box that reports the cancel.
  Model().ApplyDefaultConstraintTemplates();
  TScriptedPrompt prompt({TKORModalResult::OK});
  TGenerateUser user;
  // Makes the scripted user press Cancel during the run instead of letting it finish.
  user.cancelRun = true;
  user.edit = [this](TFormGenerate& dialog) {
    TypeParameters(dialog, Access().port);
    dialog.CreateVersionBox()->setChecked(true);
  };
  DoGenerateDatabase(false);
  ASSERT_EQ(prompt.Asked().size(), 1);
  // Only the beginning is compared, as the path of the log file follows.
  EXPECT_TRUE(prompt.Messages()[0].startsWith(QStringLiteral(
      "Database generation was cancelled. What was created before the cancel remains in the database.\r\nLog file: ")))
      << prompt.Messages()[0].toStdString();
  ASSERT_EQ(user.listedFiles.size(), 1);
  EXPECT_TRUE(ReadText(user.listedFiles[0]).contains(QStringLiteral("Generation cancelled by the user.")));
  EXPECT_EQ(project->Versions().Count(), 0);
  TestSupport::TCatalogue catalogue(GetParam().server, Access());
  const QStringList tables = catalogue.Values(
      MariaDB() ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()")
                : QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
  // Fewer tables than the model has prove that the run stopped early. How many were made before
  // the cancel depends on timing, so no exact number is expected, and none at all would pass too.
  EXPECT_LT(tables.size(), kTables);
}

// Creates one instance of each test above for each entry of kLiveTargets.
INSTANTIATE_TEST_SUITE_P(Servers, GenerateDatabaseLiveTest, ::testing::ValuesIn(kLiveTargets));

}  // namespace
