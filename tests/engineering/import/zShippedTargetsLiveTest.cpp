// The shipped MySQL and InterBase targets on the real servers, through the
// restructure engine: a model with every object kind is created live in a
// fresh database, the catalogue then holds exactly what the model says, and
// the drop script removes it again. Failures on the server are logged Errors
// and the run goes on; a refused connection or a server gone mid-run is a
// clear Error, never a crash.

#include "catalogue.h"
#include "scratchdatabase.h"
#include "scriptimport.h"
#include "serverclients.h"
#include "testsupport.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zExceptions.h"
#include "zImporter.h"
#include "zOptions.h"
#include "zRestructure.h"
#include "zSettingsList.h"
#include "zShippedTargetsFixture.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <string_view>

namespace {

using namespace ShippedTargets;
using TestSupport::TServerKind;

struct TLiveTarget {
  const char* id;
  TServerKind server;
};

void PrintTo(const TLiveTarget& target, std::ostream* os) { *os << target.id; }

const TLiveTarget kLiveTargets[] = {
    {"mysql5", TServerKind::MariaDB}, {"interbase6", TServerKind::Firebird}, {"firebird3", TServerKind::Firebird}};

using TestSupport::TCatalogue;

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// The Error lines of a run, for failure messages.
std::string Errors(const TKORLogger& log) {
  QStringList errors;
  for (const QString& line : log.Lines())
    if (line.startsWith(QStringLiteral("Error : "))) errors.append(line);
  return errors.join(QStringLiteral("\n\n")).toStdString();
}

class ShippedTargetsLiveTest : public ::testing::TestWithParam<TLiveTarget> {
protected:
  void SetUp() override {
    Options().Reset();
    m_access = TestSupport::ServerAccess(GetParam().server);
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam().server, *m_access);
    m_model.SetTargetDBMS(QLatin1String(GetParam().id));
    ASSERT_TRUE(m_model.DatabaseSettings().LoadMessages().isEmpty())
        << m_model.DatabaseSettings().LoadMessages().join(u'\n').toStdString();
  }
  void TearDown() override { Options().Reset(); }

  bool MariaDB() const { return GetParam().server == TServerKind::MariaDB; }
  const TestSupport::TServerAccess& Access() const { return m_scratch->Access(); }

  // A connection of the target's driver to the scratch database, as the
  // generate command makes one.
  std::unique_ptr<TDBConnection> NewConnection(const QString& password) const {
    std::unique_ptr<TDBConnection> connection = CreateConnection(m_model.DatabaseSettings().drivername);
    connection->SetDBID(m_model.GetTargetDBMS());
    TKORSettingsList& params = connection->Params();
    params.StoreValue(QStringLiteral("HOST"), Access().host);
    params.StoreValue(QStringLiteral("PORT"), Access().port);
    params.StoreValue(QStringLiteral("DATABASENAME"), Access().database);
    params.StoreValue(QStringLiteral("USERNAME"), Access().user);
    params.StoreValue(QStringLiteral("PASSWORD"), password);
    return connection;
  }
  std::unique_ptr<TDBConnection> NewConnection() const { return NewConnection(Access().password); }

  // Every user table and view, and every procedure, trigger, domain and
  // sequence of the scratch database; for views and tables "T:", for the
  // others their kind, so that one list compares everything.
  QStringList CatalogueObjects(const TCatalogue& catalogue) const {
    QStringList objects;
    const auto add = [&objects](const QString& kind, const QStringList& names) {
      for (const QString& name : names) objects.append(kind + name);
    };
    if (MariaDB()) {
      add(QStringLiteral("T:"), catalogue.Values(QStringLiteral(
                                    "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()")));
      add(QStringLiteral("P:"), catalogue.Values(QStringLiteral("SELECT routine_name FROM information_schema.routines "
                                                                "WHERE routine_schema = DATABASE()")));
      add(QStringLiteral("TR:"), catalogue.Values(QStringLiteral("SELECT trigger_name FROM information_schema.triggers "
                                                                 "WHERE trigger_schema = DATABASE()")));
    } else {
      add(QStringLiteral("T:"),
          catalogue.Values(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")));
      add(QStringLiteral("P:"), catalogue.Values(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES")));
      // Check constraints keep their rules in triggers of their own.
      add(QStringLiteral("TR:"), catalogue.Values(QStringLiteral(
                                     "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 AND "
                                     "RDB$TRIGGER_NAME NOT IN (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)")));
      add(QStringLiteral("D:"), catalogue.Values(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE "
                                                                "RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME NOT STARTING "
                                                                "WITH 'RDB$'")));
      add(QStringLiteral("S:"), catalogue.Values(QStringLiteral(
                                    "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0")));
    }
    return Sorted(objects);
  }

  // The same list as the model says it.
  static QStringList ModelObjects(const TKORDataDictionary& model) {
    QStringList objects;
    const auto add = [&objects](const QString& kind, const auto& list) {
      for (const TKORNamedObject* object : list) objects.append(kind + object->GetName());
    };
    QList<TKOREntity*> entities;
    model.GetEntities(entities);
    add(QStringLiteral("T:"), entities);
    QList<TKORView*> views;
    model.GetViews(views);
    add(QStringLiteral("T:"), views);
    QList<TKORProcedure*> procedures;
    model.GetProcedures(procedures);
    add(QStringLiteral("P:"), procedures);
    QList<TKORTrigger*> triggers;
    model.GetAllTriggers(triggers);
    add(QStringLiteral("TR:"), triggers);
    QList<TKORDomain*> domains;
    model.GetDomains(domains);
    add(QStringLiteral("D:"), domains);
    QList<TKORSequence*> sequences;
    model.GetSequences(sequences);
    add(QStringLiteral("S:"), sequences);
    return Sorted(objects);
  }

  QStringList Columns(const TCatalogue& catalogue, const QString& table) const {
    return MariaDB() ? catalogue.Values(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                       "table_schema = DATABASE() AND table_name = ? "
                                                       "ORDER BY ordinal_position"),
                                        {table})
                     : catalogue.Values(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                                       "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                                        {table});
  }

  std::optional<TestSupport::TServerAccess> m_access;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
  TKORDataDictionary m_model;
};

TEST_P(ShippedTargetsLiveTest, EveryObjectKindIsCreatedLiveAndTheDropScriptRemovesIt) {
  TSampleModel sample(m_model);
  // What the generate command builds from: the working copy of the model.
  const std::unique_ptr<TKORDataDictionary> model = m_model.PrepareForGeneration(false);
  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  ASSERT_TRUE(restructure.BuildDatabase(model.get(), false)) << Errors(restructure);
  EXPECT_TRUE(restructure.ScriptText().contains(QStringLiteral("Add table \"ORDERS\"")));
  EXPECT_GE(restructure.Lines().indexOf(QStringLiteral("Table \"ORDERS\" added.")), 0);

  {
    TCatalogue catalogue(GetParam().server, Access());
    EXPECT_EQ(CatalogueObjects(catalogue), ModelObjects(*model));
    for (const TKOREntity* entity : {sample.customer, sample.orders}) {
      SCOPED_TRACE(entity->GetName().toStdString());
      QStringList columns;
      for (const TKORNamedObject* column : entity->Attributes()) columns.append(column->GetName());
      EXPECT_EQ(Columns(catalogue, entity->GetName()), columns);
    }
    const QString indexes =
        MariaDB() ? QStringLiteral("SELECT DISTINCT index_name FROM information_schema.statistics "
                                   "WHERE table_schema = DATABASE() AND table_name = 'ORDERS'")
                  : QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'ORDERS'");
    EXPECT_EQ(Sorted(catalogue.Values(indexes)),
              QStringList({"FK_ORDERS_CUSTOMER", "IDX_STATUS", MariaDB() ? "PRIMARY" : "PK_ORDERS", "TU_NOTE"}));
    const QString constraints =
        MariaDB() ? QStringLiteral("SELECT constraint_name FROM information_schema.table_constraints "
                                   "WHERE table_schema = DATABASE() AND table_name = 'ORDERS' "
                                   "AND constraint_type IN ('CHECK', 'UNIQUE', 'FOREIGN KEY') AND constraint_name "
                                   "IN ('TC_QTY', 'TU_NOTE', 'FK_ORDERS_CUSTOMER')")
                  : QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$RELATION_NAME = 'ORDERS' AND RDB$CONSTRAINT_TYPE IN ('CHECK', 'UNIQUE', "
                                   "'FOREIGN KEY') AND RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'");
    EXPECT_EQ(Sorted(catalogue.Values(constraints)), QStringList({"FK_ORDERS_CUSTOMER", "TC_QTY", "TU_NOTE"}));
    // Descriptions arrive as written.
    const QString comment = MariaDB() ? QStringLiteral("SELECT table_comment FROM information_schema.tables WHERE "
                                                       "table_schema = DATABASE() AND table_name = 'CUSTOMER'")
                                      : QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE "
                                                       "RDB$RELATION_NAME = 'CUSTOMER'");
    EXPECT_EQ(catalogue.Values(comment), QStringList({sample.customer->Description()}));
    // A row takes the defaults: the quote and the backslash arrive as written.
    catalogue.Exec(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID) VALUES (1)"));
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT NAME FROM CUSTOMER")), QStringList({kNameDefault}));
    catalogue.Exec(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (2, 'a', 1)"));
    // The order number comes from the target's autonumber: on InterBase the
    // trigger draws from SEQ_ORDERS, which starts at its seed, 1.
    const bool fromGenerator = GetParam().id == std::string_view("interbase6");
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT ORDER_ID FROM ORDERS")),
              QStringList({fromGenerator ? "2" : "1"}));
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT STATUS FROM ORDERS")), QStringList({"N"}));
    // The check constraints hold.
    EXPECT_THROW(catalogue.Exec(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (-1, 'b', 1)")),
                 std::runtime_error);
    EXPECT_THROW(catalogue.Exec(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (2000, 'c', 1)")),
                 std::runtime_error);
    catalogue.Exec(QStringLiteral("DELETE FROM ORDERS"));
    catalogue.Exec(QStringLiteral("DELETE FROM CUSTOMER"));
  }

  // The drop script of the same model, run statement by statement.
  ASSERT_TRUE(restructure.GenerateDropScript(model.get()));
  std::unique_ptr<TDBConnection> dropper = NewConnection();
  dropper->Connect();
  QStringList failures;
  for (const TStatement& statement : ScriptStatements(restructure.ScriptText(), dropper->DatabaseSettings())) {
    try {
      dropper->ExecSQL(statement.text);
    } catch (const EKORError& error) {
      failures.append(error.Message() + QStringLiteral("\n") + statement.text);
    }
  }
  dropper->Disconnect();
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString();
  TCatalogue catalogue(GetParam().server, Access());
  EXPECT_EQ(CatalogueObjects(catalogue), QStringList());
}

// A statement the server refuses is an Error with its statement; the objects
// after it are still created.
TEST_P(ShippedTargetsLiveTest, RefusedStatementIsAnErrorAndTheRunGoesOn) {
  TSampleModel sample(m_model);
  auto* broken = m_model.AddNewObject<TKORView>(KORObjectType::View);
  broken->SetName(QStringLiteral("V_BROKEN"));
  broken->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT * FROM NO_SUCH_TABLE"));
  const std::unique_ptr<TKORDataDictionary> model = m_model.PrepareForGeneration(false);
  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  EXPECT_FALSE(restructure.BuildDatabase(model.get(), false));
  EXPECT_EQ(restructure.ErrorCount(), 1) << Errors(restructure);
  const std::string errors = Errors(restructure);
  EXPECT_NE(errors.find("NO_SUCH_TABLE"), std::string::npos) << errors;
  EXPECT_NE(errors.find("CREATE VIEW"), std::string::npos) << errors;
  EXPECT_EQ(restructure.Lines().indexOf(QStringLiteral("View \"V_BROKEN\" added.")), -1);

  TCatalogue catalogue(GetParam().server, Access());
  const QStringList objects = CatalogueObjects(catalogue);
  EXPECT_FALSE(objects.contains(QStringLiteral("T:V_BROKEN")));
  EXPECT_TRUE(objects.contains(QStringLiteral("T:V_OPEN")));
  EXPECT_TRUE(objects.contains(QStringLiteral("P:P_CLOSE")));
  EXPECT_TRUE(objects.contains(QStringLiteral("TR:TRG_ORDERS")));
}

// A generator starts at the sequence's seed (the value it stands at before it
// hands out its first number) and steps by its increment where the target has
// one, whether the run creates it live or the user runs the creation script in
// the server's client; the script and the database read back into the same
// seed and increment.
TEST_P(ShippedTargetsLiveTest, AGeneratorStartsAtItsSeedLiveAndThroughItsScript) {
  const TKORDatabaseSettings& settings = m_model.DatabaseSettings();
  if (!settings.enablesequences) GTEST_SKIP() << "the target has no sequences";
  auto* sequence = m_model.AddNewObject<TKORSequence>(KORObjectType::Sequence);
  sequence->SetName(QStringLiteral("GEN_EMP_ID"));
  sequence->SetSeed(100);
  sequence->SetIncrement(5);
  const auto expectStart = [&](const TestSupport::TServerAccess& access) {
    TCatalogue catalogue(GetParam().server, access);
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT GEN_ID(GEN_EMP_ID, 0) FROM RDB$DATABASE")),
              QStringList({"100"}));
    // The InterBase way, as an autonumber trigger draws, is one up at a time.
    const QString next = settings.EnableSeqIncrement ? QStringLiteral("NEXT VALUE FOR GEN_EMP_ID")
                                                     : QStringLiteral("GEN_ID(GEN_EMP_ID, 1)");
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(next)),
              QStringList({settings.EnableSeqIncrement ? "105" : "101"}));
  };

  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  ASSERT_TRUE(restructure.BuildDatabase(&m_model, false)) << Errors(restructure);
  {
    SCOPED_TRACE("live");
    expectStart(Access());
  }

  const TScripts scripts = GenerateScripts(m_model);
  ASSERT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  TestSupport::TScratchDatabase second(GetParam().server, *m_access);
  ASSERT_EQ(TestSupport::ClientScriptErrors(GetParam().server, second.Access(), scripts.creation.toUtf8()).toStdString(),
            "")
      << scripts.creation.toStdString();
  {
    SCOPED_TRACE("script");
    expectStart(second.Access());
  }

  const TestSupport::TScriptImport imported = TestSupport::ImportScript(m_model.GetTargetDBMS(), scripts.creation);
  const TKORSequence* read = imported.dictionary->FindSequence(QStringLiteral("GEN_EMP_ID"));
  ASSERT_NE(read, nullptr) << imported.Log();
  EXPECT_EQ(read->Seed(), 100);
  if (settings.EnableSeqIncrement) EXPECT_EQ(read->Increment(), 5);

  // The live import of the script's database, on the target the server has.
  TKORImporter importer;
  importer.SetDBID(m_model.GetTargetDBMS());
  TestSupport::StoreServerParams(importer.Params(), second.Access());
  TKORDataDictionary live;
  importer.Import(live);
  const TKORSequence* back = live.FindSequence(QStringLiteral("GEN_EMP_ID"));
  ASSERT_NE(back, nullptr) << importer.Log().join(u'\n').toStdString();
  if (settings.EnableSeqIncrement) {
    EXPECT_EQ(back->Seed(), 100);
    EXPECT_EQ(back->Increment(), 5);
  }
}

// Names and texts reach the server only through the target's quoting: a
// name holding the closing bracket and a description holding a quote, a
// backslash and a statement end come out in the catalogue exactly.
TEST_P(ShippedTargetsLiveTest, NamesAndTextsAreQuotedOnTheWayToTheServer) {
  const TKORDatabaseSettings& settings = m_model.DatabaseSettings();
  auto* entity = m_model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  const QString name = QStringLiteral("ODD") + settings.BRACKETEND + QStringLiteral("; DROP TABLE X");
  entity->SetName(name);
  const QString description = QStringLiteral("it's \\'; DROP TABLE X; -- \\");
  entity->SetDescription(description);
  TKORAttribute* column = entity->AddChild<TKORAttribute>();
  column->SetName(QStringLiteral("A"));
  column->GetDataType().SetTypeName(TypeOfConcept(m_model.DataTypes(), {Concept::Integer}));
  column->GetDataType().ApplyTypeDefaults();
  column->SetDescription(description);

  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  // The model as it stands: the generation copy would refuse such a name.
  ASSERT_TRUE(restructure.BuildDatabase(&m_model, false)) << Errors(restructure);
  TCatalogue catalogue(GetParam().server, Access());
  EXPECT_EQ(CatalogueObjects(catalogue), QStringList({QStringLiteral("T:") + name}));
  const QString tableComment = MariaDB() ? QStringLiteral("SELECT table_comment FROM information_schema.tables WHERE "
                                                          "table_schema = DATABASE() AND table_name = ?")
                                         : QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE "
                                                          "RDB$RELATION_NAME = ?");
  EXPECT_EQ(catalogue.Values(tableComment, {name}), QStringList({description.trimmed()}));
  const QString columnComment =
      MariaDB() ? QStringLiteral("SELECT column_comment FROM information_schema.columns WHERE "
                                 "table_schema = DATABASE() AND table_name = ?")
                : QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?");
  EXPECT_EQ(catalogue.Values(columnComment, {name}), QStringList({description.trimmed()}));
}

// Names that would end the comment heading their table, and texts that would
// end their literal, stay inside their quotes when the creation and drop
// scripts run in the servers' own clients: the canary table survives both.
TEST_P(ShippedTargetsLiveTest, HostileNamesNeverLeaveTheirQuotesInScripts) {
  const TKORDatabaseSettings& settings = m_model.DatabaseSettings();
  const QString drop = QStringLiteral("DROP TABLE VICTIM;");
  const QStringList names = {
      QStringLiteral("x*/ ") + drop + QStringLiteral(" /*"),
      QStringLiteral("*/") + drop + QStringLiteral("--") + settings.BRACKETEND,
      QStringLiteral("*/ ") + drop + QStringLiteral(" #'\\"),
      QStringLiteral("q\"*/") + drop + QStringLiteral("`/*"),
  };
  const QString hostileText = QStringLiteral("t*/ ") + drop + QStringLiteral(" /*\r\n-- ' \\'; ") + drop;
  QStringList expected{QStringLiteral("T:VICTIM")};
  for (const QString& name : names) {
    auto* entity = m_model.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    entity->SetDescription(hostileText);
    TKORAttribute* column = entity->AddChild<TKORAttribute>();
    column->SetName(QStringLiteral("c*/ ") + drop + QStringLiteral(" /*"));
    column->GetDataType().SetTypeName(TypeOfConcept(m_model.DataTypes(), {Concept::Integer}));
    column->GetDataType().ApplyTypeDefaults();
    column->SetDescription(hostileText);
    expected.append(QStringLiteral("T:") + name);
  }
  expected.sort();
  TCatalogue(GetParam().server, Access()).Exec(QStringLiteral("CREATE TABLE VICTIM (X INTEGER)"));
  // A connection of its own for each look, which sees what the client made.
  const auto objects = [this] { return CatalogueObjects(TCatalogue(GetParam().server, Access())); };

  QTemporaryDir folder;
  const auto run = [&](bool create) {
    std::unique_ptr<TDBConnection> connection = NewConnection();
    TDBRestructure& restructure = *connection->Restructure();
    restructure.SetProjectName(QStringLiteral("p*/ ") + drop + QStringLiteral(" /*"));
    restructure.SetAuthor(QStringLiteral("a\n") + drop);
    restructure.SetProjectFile(QStringLiteral("/tmp/f*/") + drop + QStringLiteral("/*.qtr"));
    // The model as it stands: the generation copy would refuse such names.
    const bool built = create ? restructure.BuildDatabase(&m_model, true) : restructure.GenerateDropScript(&m_model);
    EXPECT_TRUE(built) << Errors(restructure);
    const QString file = folder.filePath(create ? QStringLiteral("create.sql") : QStringLiteral("drop.sql"));
    restructure.SaveScriptToFile(file);
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString errors = TestSupport::ClientScriptErrors(GetParam().server, Access(), script.readAll());
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString() << "\n" << restructure.ScriptText().toStdString();
  };
  run(true);
  EXPECT_EQ(objects(), expected);
  run(false);
  EXPECT_EQ(objects(), QStringList{QStringLiteral("T:VICTIM")});
}

// An index without a name, as an import may leave it, is created under a
// name from the template. MariaDB refuses a table whose AUTO_INCREMENT column
// is no key's first column: when that key is such an index, coming after
// CREATE TABLE is too late.
TEST_P(ShippedTargetsLiveTest, AnUnnamedIndexKeyingAnAutonumberColumnIsCreated) {
  auto* entity = m_model.AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("TICKET"));
  const auto column = [&](const char* name, int conceptID) {
    TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
    attribute->SetName(QLatin1String(name));
    attribute->GetDataType().SetTypeName(TypeOfConcept(m_model.DataTypes(), {conceptID, Concept::Integer}));
    attribute->GetDataType().ApplyTypeDefaults();
    return attribute;
  };
  column("CODE", Concept::Integer)->SetPrimaryKey(true);
  TKORAttribute* number = column("NUMBER", Concept::AutoNumber);
  if (MariaDB()) number->GetDataType().SetAutoNumber(true);
  number->SetNotNull(true);
  TKORIndex* index = entity->AddChild<TKORIndex>();
  index->SetNameTemplate(QString());
  index->AttributeIDs().AddAttribute(*number);

  const std::unique_ptr<TKORDataDictionary> model = m_model.PrepareForGeneration(false);
  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  ASSERT_TRUE(restructure.BuildDatabase(model.get(), false)) << Errors(restructure);
  TCatalogue catalogue(GetParam().server, Access());
  EXPECT_EQ(catalogue.Values(MariaDB() ? QStringLiteral("SELECT CONCAT(index_name, ':', column_name) FROM "
                                                        "information_schema.statistics WHERE table_schema = DATABASE() "
                                                        "AND table_name = 'TICKET' AND index_name <> 'PRIMARY'")
                                       : QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) || ':' || TRIM(S.RDB$FIELD_NAME) "
                                                        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                                                        "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = "
                                                        "'TICKET' AND I.RDB$INDEX_NAME STARTING WITH 'IDX'")),
            QStringList({QStringLiteral("IDX_TICKET_1:NUMBER")}));
  if (MariaDB()) {
    catalogue.Exec(QStringLiteral("INSERT INTO TICKET (CODE) VALUES (7)"));
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT NUMBER FROM TICKET")), QStringList({QStringLiteral("1")}));
  }
}

TEST_P(ShippedTargetsLiveTest, RefusedConnectionIsALoggedErrorWithoutThePassword) {
  TSampleModel sample(m_model);
  const QString wrongPassword = QStringLiteral("wrong-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
  std::unique_ptr<TDBConnection> connection = NewConnection(wrongPassword);
  TDBRestructure& restructure = *connection->Restructure();
  EXPECT_FALSE(restructure.BuildDatabase(&m_model, false));
  EXPECT_EQ(restructure.ErrorCount(), 1);
  EXPECT_TRUE(restructure.Lines().last().startsWith(QStringLiteral("Error : Could not connect to database ")))
      << restructure.Lines().last().toStdString();

  QTemporaryDir folder;
  const QString path = restructure.SaveLogToFile(folder.path(), QString::fromLatin1(kCreateDBLogName));
  ASSERT_FALSE(path.isEmpty());
  const QByteArray log = TestSupport::ReadBytes(path);
  EXPECT_TRUE(log.contains("Could not connect to database "));
  EXPECT_FALSE(log.contains(wrongPassword.toUtf8()));
  EXPECT_FALSE(log.contains(Access().password.toUtf8()));
}

// The server ends the session after the first table: every later statement is
// an Error of its own, the run ends normally and its log can be saved.
TEST_P(ShippedTargetsLiveTest, ServerGoneMidRunGivesErrorsNotACrash) {
  TSampleModel sample(m_model);
  std::unique_ptr<TDBConnection> connection = NewConnection();
  TDBRestructure& restructure = *connection->Restructure();
  TDBConnection* live = connection.get();
  const bool mariaDB = MariaDB();
  const TestSupport::TServerAccess access = Access();
  bool killed = false;
  restructure.SetOnAfterTable([live, mariaDB, access, &killed](TKOREntity*) {
    if (std::exchange(killed, true)) return;
    TCatalogue killer(mariaDB ? TServerKind::MariaDB : TServerKind::Firebird, access);
    live->OpenSQL(mariaDB ? QStringLiteral("SELECT CONNECTION_ID()")
                          : QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    const QString id = live->Query()->Fields().first().AsString();
    live->Query()->Close();
    killer.Exec(mariaDB ? QStringLiteral("KILL ") + id
                        : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id);
  });
  EXPECT_FALSE(restructure.BuildDatabase(&m_model, false));
  EXPECT_GT(restructure.ErrorCount(), 1);
  EXPECT_GE(restructure.Lines().indexOf(QStringLiteral("Table \"CUSTOMER\" added.")), 0);
  EXPECT_EQ(restructure.Lines().indexOf(QStringLiteral("Table \"ORDERS\" added.")), -1);
  QTemporaryDir folder;
  EXPECT_FALSE(restructure.SaveLogToFile(folder.path(), QString::fromLatin1(kCreateDBLogName)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, ShippedTargetsLiveTest, ::testing::ValuesIn(kLiveTargets));

}  // namespace
