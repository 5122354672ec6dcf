// A live database imported through the window and generated back through the
// generate command onto a fresh database of the same server: the two
// catalogues then hold the same tables, columns, keys, unique constraints,
// indexes and foreign keys with their rules. Each server in a scratch
// database of its own, both made and dropped by the test.
//
// The targets are the shipped ones, with only the server's parameters for
// generating, so the database is created live rather than as a script.

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "engineering/catalogue.h"
#include "cvDiagramCanvas.h"
#include "engineering/liveimport.h"
#include "fixturetarget.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "generateuser.h"
#include "livetarget.h"
#include "scratchdatabase.h"
#include "testsupport.h"
#include "typeparameters.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDiagramCanvas.h"
#include "zGenerateDatabase.h"
#include "zImportDatabase.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zSessionPasswords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;
using TestSupport::TServerKind;

namespace {

// One server's run of the round trip. The schema statements are run on the original database only;
// the catalogue queries are run on both databases, so their rows must hold nothing that differs
// between two databases of one server, such as the database's name.
struct TRoundTrip {
  const char* target;
  TServerKind server;
  QStringList schema;
  // Each query lists one part of the catalogue of the connected database, a
  // row a line, in a fixed order.
  QStringList catalogue;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRoundTrip. A failing case is then printed as "mysql5", not as a dump of the struct's bytes.
void PrintTo(const TRoundTrip& trip, std::ostream* os) { *os << trip.target; }

// The order is parent first: each REFERENCES clause needs its table to exist already. Between them
// the three tables cover an auto-increment key, a default, a unique constraint, a plain index, a
// key of two columns, and one foreign key with a cascade beside one with the server's default
// rule.
const QStringList kMariaDBSchema = {
    QStringLiteral("CREATE TABLE CUSTOMER (ID INT NOT NULL AUTO_INCREMENT, NAME VARCHAR(40) NOT NULL, "
                   "EMAIL VARCHAR(80), CREDIT DECIMAL(10,2) DEFAULT 0, PRIMARY KEY (ID), "
                   "CONSTRAINT UQ_EMAIL UNIQUE (EMAIL))"),
    QStringLiteral("CREATE TABLE ORDERS (ID INT NOT NULL, CUSTOMER_ID INT NOT NULL, ORDERED DATE, NOTE TEXT, "
                   "PRIMARY KEY (ID), KEY IDX_ORDERED (ORDERED), CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY "
                   "(CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON DELETE CASCADE)"),
    QStringLiteral("CREATE TABLE ORDER_LINE (ORDER_ID INT NOT NULL, LINE_NO SMALLINT NOT NULL, QTY INT NOT NULL, "
                   "PRICE DOUBLE, PRIMARY KEY (ORDER_ID, LINE_NO), CONSTRAINT FK_LINE_ORDER FOREIGN KEY (ORDER_ID) "
                   "REFERENCES ORDERS (ID))"),
};

// The results are compared line by line, so each query sorts down to the single column or key
// part. The column's position is sorted by but not selected: a column generated in another place
// still shows, as its row moves. DATABASE() keeps the rows to the connected scratch database.
const QStringList kMariaDBCatalogue = {
    QStringLiteral("SELECT table_name, column_name, column_type, is_nullable, column_default, extra FROM "
                   "information_schema.columns WHERE table_schema = DATABASE() ORDER BY table_name, ordinal_position"),
    QStringLiteral("SELECT table_name, index_name, non_unique, seq_in_index, column_name FROM "
                   "information_schema.statistics WHERE table_schema = DATABASE() ORDER BY table_name, index_name, "
                   "seq_in_index"),
    QStringLiteral("SELECT k.table_name, k.constraint_name, k.column_name, k.referenced_table_name, "
                   "k.referenced_column_name, r.update_rule, r.delete_rule FROM information_schema.key_column_usage k "
                   "JOIN information_schema.referential_constraints r ON r.constraint_schema = k.table_schema AND "
                   "r.constraint_name = k.constraint_name WHERE k.table_schema = DATABASE() ORDER BY k.table_name, "
                   "k.constraint_name, k.ordinal_position"),
};

// Same three tables as for MariaDB, parents first. The keys are named here, because a name made up
// by the server could differ in the copy, and the constraint query compares names. The plain index
// is a statement of its own, as Firebird's CREATE TABLE has no index clause.
const QStringList kFirebirdSchema = {
    // The Firebird targets ask unique columns to be required.
    QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40) NOT NULL, EMAIL VARCHAR(80) NOT NULL, "
                   "CREDIT NUMERIC(10,2) DEFAULT 0, CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID), "
                   "CONSTRAINT UQ_EMAIL UNIQUE (EMAIL))"),
    QStringLiteral("CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER NOT NULL, ORDERED DATE, "
                   "NOTE BLOB SUB_TYPE TEXT, CONSTRAINT PK_ORDERS PRIMARY KEY (ID), CONSTRAINT FK_ORDERS_CUSTOMER "
                   "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON DELETE CASCADE)"),
    QStringLiteral("CREATE INDEX IDX_ORDERED ON ORDERS (ORDERED)"),
    QStringLiteral("CREATE TABLE ORDER_LINE (ORDER_ID INTEGER NOT NULL, LINE_NO SMALLINT NOT NULL, "
                   "QTY INTEGER NOT NULL, PRICE DOUBLE PRECISION, CONSTRAINT PK_ORDER_LINE PRIMARY KEY (ORDER_ID, "
                   "LINE_NO), CONSTRAINT FK_LINE_ORDER FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID))"),
};

// Names the server makes up (INTEG_, RDB$) are left out: only what the schema names.
const QStringList kFirebirdCatalogue = {
    QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                   "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
                   "f.RDB$CHARACTER_LENGTH, COALESCE(rf.RDB$NULL_FLAG, 0), "
                   "CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(200)) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                   "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = "
                   "rf.RDB$RELATION_NAME WHERE r.RDB$SYSTEM_FLAG = 0 ORDER BY rf.RDB$RELATION_NAME, "
                   "rf.RDB$FIELD_POSITION"),
    QStringLiteral("SELECT TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_NAME), TRIM(c.RDB$CONSTRAINT_TYPE), "
                   "TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION FROM RDB$RELATION_CONSTRAINTS c JOIN "
                   "RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE c.RDB$CONSTRAINT_TYPE IN "
                   "('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') ORDER BY 1, 2, 5"),
    QStringLiteral("SELECT TRIM(i.RDB$RELATION_NAME), TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                   "COALESCE(i.RDB$INDEX_TYPE, 0), TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS "
                   "s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
                   "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
                   "ORDER BY 1, 2, s.RDB$FIELD_POSITION"),
    QStringLiteral("SELECT TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_NAME), TRIM(p.RDB$RELATION_NAME), "
                   "TRIM(r.RDB$UPDATE_RULE), TRIM(r.RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS r JOIN "
                   "RDB$RELATION_CONSTRAINTS c ON c.RDB$CONSTRAINT_NAME = r.RDB$CONSTRAINT_NAME JOIN "
                   "RDB$RELATION_CONSTRAINTS p ON p.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ ORDER BY 1, 2"),
};

// Sets up what the window would have: an application host with projects and targets, and a diagram
// canvas. Much of this is global, so TearDown() has to undo what SetUp() installs before the next
// server's run.
class ImportRoundTripLiveTest : public ::testing::TestWithParam<TRoundTrip> {
protected:
  // GTEST_SKIP and ASSERT_TRUE return from here at once. GoogleTest still calls TearDown() after
  // that, so TearDown() must cope with a setup that stopped halfway, with m_targets still null and
  // no host installed.
  void SetUp() override {
    m_access = LiveTarget::StartLiveTest(GetParam().server);
    // Without a server the test body is not run, which is why it may dereference m_access with no
    // check of its own.
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    ASSERT_TRUE(m_folder.isValid());
    // The log files go into the temporary folder and vanish with it; Options().Reset() in
    // TearDown() takes the path back out of the global options.
    Options().logFilesDirectory = m_folder.filePath(QStringLiteral("logs"));
    InstallTarget();
    m_projects.SetNewProjectFolder(m_folder.path());
    m_targets = std::make_unique<TTargetDatabases>();
    host.projects = &m_projects;
    host.targets = m_targets.get();
    // Only errors are kept; other kinds of message are dropped. They are gathered here and not
    // failed on the spot, so that TearDown() reports them all together, each with the name of its
    // object if it has one.
    host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      if (kind == MessageKind::Error) errors.append((object ? object->GetFullName() + QStringLiteral(": ") : QString()) + text);
    };
    // The host is handed over by address and holds raw pointers to members of this fixture, so it
    // must be taken out again before the fixture is destroyed.
    SetApplicationHost(&host);
    RegisterDiagramCanvas();
  }
  // Errors are reported first, so whatever the clearing up below does is not counted against the
  // model.
  void TearDown() override {
    if (!errors.isEmpty()) ADD_FAILURE() << "model errors:\n" << errors.join(u'\n').toStdString();
    // The host goes before the projects are closed. The loop after it closes the first project
    // until the list is empty, so it relies on Close() taking the project out of the list.
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    // Importing leaves the typed parameters under this key. They belong to a scratch database that
    // is about to be gone, and would otherwise be offered to a later run.
    TKORRegistryKey(TFormImportDatabase::RememberedParamsKey(TargetID())).DeleteKey();
    SetDiagramCanvasFactory({});
    // The password typed into the dialogs is dropped as well, so that the next server's run starts
    // without it.
    ForgetSessionPasswords();
    Options().Reset();
  }

  // The shipped target, generating live with the server's parameters only.
  void InstallTarget() { LiveTarget::WriteLiveTarget(m_target, TargetID(), TargetID()); }
  QString TargetID() const { return QLatin1StringView(GetParam().target); }

  // Runs the queries in their given order and closes each part with a "----" row. A row missing
  // from one part therefore cannot be made up for by an extra row at the start of the next. The
  // separators count in the size of the result.
  QStringList Catalogue(const TestSupport::TServerAccess& access) const {
    TestSupport::TCatalogue catalogue(GetParam().server, access);
    QStringList rows;
    for (const QString& query : GetParam().catalogue) rows += catalogue.Rows(query) << QStringLiteral("----");
    return rows;
  }

  TKORApplicationHost host;
  QStringList errors;
  // Empty when the server cannot be used; SetUp() then skips the test.
  std::optional<TestSupport::TServerAccess> m_access;

private:
  // Members are destroyed in reverse order: the target databases and the projects go before the
  // temporary folder they may have files in, and the target's files go last.
  TFixtureTarget m_target;
  QTemporaryDir m_folder;
  TKORProjects m_projects;
  std::unique_ptr<TTargetDatabases> m_targets;
};

TEST_P(ImportRoundTripLiveTest, WhatIsImportedIsGeneratedBackTheSame) {
  const TServerKind server = GetParam().server;
  TestSupport::TScratchDatabase original(server, *m_access);
  {
    // The block ends the test's own connection before the import opens one to the same database.
    auto connection = TestSupport::ConnectTo(server, original.Access(), QString());
    TestSupport::RunStatements(*connection, GetParam().schema);
    connection->Disconnect();
  }

  // Imported as the user does it: the parameters typed, every table taken.
  {
    // Exactly one question is expected during the import and answered with No. ScriptUsedUp()
    // below fails the test if it was never asked.
    TScriptedPrompt prompt({TKORModalResult::No});
    int tableDialogs = 0;
    // Called for each modal dialog the import opens. The result tells whether the dialog was dealt
    // with; one of neither expected kind is passed on to RejectUnexpected().
    TModalAnswer answer([&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormImportDatabase*>(modal)) {
        TypeServerParameters(*dialog->ParamsPanel(), original.Access(), original.Access().password,
                             original.Access().port);
        dialog->OkButton()->click();
        return true;
      }
      if (auto* dialog = qobject_cast<TFormImportOptions*>(modal)) {
        ++tableDialogs;
        dialog->OkButton()->click();
        return true;
      }
      return RejectUnexpected(modal);
    });
    DoImport(TargetID(), false);
    // Proves that the import got past the connection and offered the tables, and that it did so
    // once and not again after a failure.
    EXPECT_EQ(tableDialogs, 1);
    EXPECT_TRUE(prompt.ScriptUsedUp());
  }
  // The import hands back no project here, so it is picked up as the active one. Both checks are
  // fatal because the rest of the test works on this project.
  TKORProject* project = ActiveProject();
  ASSERT_TRUE(project);
  ASSERT_EQ(project->DataDictionary().GetTargetDBMS(), TargetID());

  // Generated back onto a fresh database through the generate command.
  TestSupport::TScratchDatabase copy(server, *m_access);
  {
    TScriptedPrompt prompt;
    // The answer is added only when there are unnamed constraints to ask about. An answer scripted
    // without its question would be left over and fail ScriptUsedUp().
    if (project->DataDictionary().CountUnnamedConstraints() > 0) prompt.AddAnswer(TKORModalResult::No);
    TGenerateUser user;
    // Points the generation at the second scratch database. With the original's parameters the
    // test would end up comparing a database with itself.
    user.edit = [&copy](TFormGenerate& dialog) {
      TypeServerParameters(*dialog.ParamsPanel(), copy.Access(), copy.Access().password, copy.Access().port);
    };
    DoGenerateDatabase(false);
    EXPECT_TRUE(prompt.ScriptUsedUp());
    for (const TKORPromptRequest& request : prompt.Asked())
      EXPECT_NE(request.kind, TKORDialogKind::Error) << request.message.toStdString();
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ(user.listedFiles.size(), 1);
    const QString log = QString::fromUtf8(TestSupport::ReadBytes(user.listedFiles[0]));
    // A failed statement need not raise a prompt, so the log is searched as well and printed whole
    // if it holds an error.
    EXPECT_FALSE(log.contains(QStringLiteral("Error : "))) << log.toStdString();
  }

  const QStringList before = Catalogue(original.Access());
  const QStringList after = Catalogue(copy.Access());
  // Two empty catalogues would also be equal, so the original must have real content. The Firebird
  // schema gives 12 column rows, 7 key parts, 1 index, 2 foreign keys and 4 separators, 26 in all;
  // the separators alone would stay far below the limit.
  EXPECT_GT(before.size(), 20);
  EXPECT_EQ(after, before) << "original:\n" << before.join(u'\n').toStdString() << "\ncopy:\n"
                           << after.join(u'\n').toStdString();
}

// A further server needs a target name, its kind, a schema in its own dialect and queries on its
// own catalogue; the test body stays as it is.
INSTANTIATE_TEST_SUITE_P(Servers, ImportRoundTripLiveTest,
                         ::testing::Values(TRoundTrip{"mysql5", TServerKind::MariaDB, kMariaDBSchema, kMariaDBCatalogue},
                                           TRoundTrip{"firebird3", TServerKind::Firebird, kFirebirdSchema,
                                                      kFirebirdCatalogue}));

}  // namespace
