// The alter script of two versions of a model on the fixture target "testsql"
// (names in double quotes, ";" ends a statement, no SQLModifyColumn).

#include "zRestructure.h"

#include "fixturetarget.h"
#include "zConnectionClasses.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zModifyModel.h"
#include "zOptions.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ModifyModel;

namespace {

// A restructure whose tables all need rebuilding, as on targets that cannot
// alter a table in place.
class TRecreatingRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  // Ignores both versions, so a table the engine asks about counts as one to rebuild whatever its
  // differences are. The recreate tests use it because the fixture target itself is expected to
  // alter tables in place.
  bool NeedsRecreate(TKOREntity&, TKOREntity&) override { return true; }
};

// Holds two versions of one model that start out equal. A test changes newModel, mostly through
// Alter, and reads the script for bringing oldModel's database up to it. The target's statement
// templates belong to connection, so a test that clears or sets one must do so before it calls
// Alter. Googletest builds a new fixture object for each test, so such a change needs no undoing.
class RestructureModifyTest : public ::testing::Test {
protected:
  // Besides googletest, the loops in AlterScripts and in the whole-column test call this
  // themselves. It adds objects to newModel without emptying it first, so those callers must clear
  // both models beforehand, or the tables, domain, sequence and view would be there twice.
  void SetUp() override {
    // The options are reached through a free function and are not part of the fixture, so they are
    // reset here and again in TearDown to keep one test's settings out of the next.
    Options().Reset();
    connection.SetDBID(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    for (TKORDataDictionary* dictionary : {&newModel, &oldModel})
      dictionary->SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    // Build supplies the tables, among them CUSTOMER and ORDERS, so it has to run before the
    // trigger below can be hung on ORDERS.
    Build(newModel);
    TKORDomain* domain = newModel.AddNewObject<TKORDomain>(KORObjectType::Domain);
    domain->SetName(QStringLiteral("D_CODE"));
    domain->DataType().SetTypeName(QStringLiteral("VARCHAR"));
    domain->DataType().SetLength(QStringLiteral("10"));
    // The default is stored without quotes; the script adds them for a character type. The domain
    // scenario sets B and expects SET DEFAULT 'B', while the integer-like QTY takes 5 and expects
    // SET DEFAULT 5.
    domain->SetDefaultValue(QStringLiteral("A"));
    auto* sequence = newModel.AddNewObject<TKORSequence>(KORObjectType::Sequence);
    sequence->SetName(QStringLiteral("GEN_ORDERS"));
    // The seed comes back in two places: as START WITH 1 when the sequence is created again, and
    // as the 1 in the warning that it starts again at 1.
    sequence->SetSeed(1);
    auto* view = newModel.AddNewObject<TKORView>(KORObjectType::View);
    view->SetName(QStringLiteral("V_CUSTOMER"));
    view->SetCode(QStringLiteral("CREATE VIEW V_CUSTOMER AS SELECT NAME FROM CUSTOMER"));
    TKORTrigger* trigger = Table(newModel, QStringLiteral("ORDERS"))->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TR_ORDERS"));
    // Unlike the view above, whose code is a whole CREATE VIEW statement, the trigger's code
    // starts after its name. The recreate test expects CREATE TRIGGER "TR_ORDERS" in the script,
    // so that head has to come from the engine.
    trigger->SetCode(QStringLiteral("BEFORE INSERT AS BEGIN NEW.QTY = 1; END"));
    // The copy must come last: whatever is added to newModel after it is a difference between the
    // versions. The rename scenarios also build on it, since an object that changes its name in
    // newModel must still be matched with its counterpart in oldModel.
    oldModel.CopyFrom(newModel);
  }
  void TearDown() override { Options().Reset(); }

  // The alter script of the two versions, after `edit` changed the new one.
  QString Alter(const std::function<void(TKORDataDictionary&)>& edit, TDBRestructure* engine = nullptr) {
    // An empty function leaves the versions as they are; calling it would throw
    // std::bad_function_call. The edit stays in newModel after the run, which
    // AlreadyMarkedDifferencesGiveTheSameScript uses for its second run.
    if (edit) edit(newModel);
    // Without an engine the fixture's own restructure runs. A test passes its own when it needs
    // another class or one that has not run before; it should be built on the same connection if
    // the fixture's settings are to apply.
    TDBRestructure& used = engine ? *engine : restructure;
    // The true asks for a script instead of running the statements. As the return value is taken
    // up by the script text, the outcome goes into the member result, which is meaningful only
    // after this call.
    result = used.ModifyDatabase(&newModel, &oldModel, true);
    return used.ScriptText();
  }

  // Members are built in this order and destroyed in reverse. The target therefore exists before
  // the models and the connection that refer to its id, and the connection outlives the
  // restructure that holds its address.
  TestSupport::TFixtureTarget target;
  TKORDataDictionary newModel;
  TKORDataDictionary oldModel;
  TSQLConnection connection;
  TDBRestructure restructure{&connection};
  bool result = false;
};

// Each fragment must appear, in this order.
void ExpectInOrder(const QString& script, const QStringList& fragments) {
  // Start of the part of the script not yet used up by a match. An empty list of fragments passes,
  // as the scenario with identical versions needs.
  qsizetype from = 0;
  for (const QString& fragment : fragments) {
    const qsizetype at = script.indexOf(fragment, from);
    EXPECT_GE(at, 0) << "missing or out of order: " << fragment.toStdString() << "\n" << script.toStdString();
    // The next search starts behind the match, so one piece of text cannot serve two fragments: a
    // match of 5 characters at 10 moves the start to 15. After a miss the start stays where it
    // was, so one missing fragment does not make the later ones fail as well.
    if (at >= 0) from = at + fragment.size();
  }
}

// Checks the marks themselves, without producing a script. Inserting a column shifts its
// neighbours, but that alone must not mark them as moved; only a changed order among the columns
// of both versions does.
TEST_F(RestructureModifyTest, MovedAndInsertedColumns) {
  TKOREntity* customer = Table(newModel, QStringLiteral("CUSTOMER"));
  TKORAttribute* email = NewColumn(*customer, QStringLiteral("EMAIL"), QStringLiteral("VARCHAR"), QStringLiteral("50"));
  // NewColumn appends, so EMAIL first stands at the end and is then moved to index 1. PHONE is
  // added afterwards and stays last.
  customer->Attributes().Move(customer->Attributes().IndexOf(email), 1);
  NewColumn(*customer, QStringLiteral("PHONE"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
  TKOREntity* orders = Table(newModel, QStringLiteral("ORDERS"));
  orders->Attributes().Move(orders->Attributes().IndexOf(Column(newModel, QStringLiteral("ORDERS"), "NOTE")), 1);
  // MarkMovedColumns takes no arguments and works on the two dictionaries set here, so both must
  // be set before it is called. In the other tests ModifyDatabase is handed them instead.
  restructure.SetNewDictionary(&newModel);
  restructure.SetOldDictionary(&oldModel);
  restructure.MarkMovedColumns();

  EXPECT_TRUE(email->InsertedBeforeMark());
  // Nothing follows PHONE, so it needs no position. This is the mark behind the scenario in which
  // an appended column gets no POSITION statement.
  EXPECT_FALSE(Column(newModel, QStringLiteral("CUSTOMER"), "PHONE")->InsertedBeforeMark());
  EXPECT_FALSE(Column(newModel, QStringLiteral("CUSTOMER"), "NAME")->MovedMark());
  // QTY and NOTE swapped places among the columns both versions have.
  EXPECT_TRUE(Column(newModel, QStringLiteral("ORDERS"), "NOTE")->MovedMark());
  EXPECT_TRUE(Column(newModel, QStringLiteral("ORDERS"), "QTY")->MovedMark());
  EXPECT_FALSE(Column(newModel, QStringLiteral("ORDERS"), "ORDER_ID")->MovedMark());
}

// One row of the table in AlterScripts: an edit to the new version and what it must and must not
// leave in the script. The fragments in expected are matched by ExpectInOrder, those in absent are
// looked for in the whole script, wherever they might stand.
struct TScenario {
  const char* name;
  std::function<void(TKORDataDictionary&)> edit;
  QStringList expected;  // in this order
  QStringList absent;
};

// Runs each edit on freshly built versions, so the scenarios do not depend on one another or on
// their order.
TEST_F(RestructureModifyTest, AlterScripts) {
  // The drop is matched to its closing semicolon, but the add only up to FOREIGN KEY, so the
  // columns and the referenced table may differ between scenarios without touching this text.
  const QString fkDrop = QStringLiteral("ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"FK_ORDERS_CUSTOMER\";");
  const QString fkAdd = QStringLiteral("ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"FK_ORDERS_CUSTOMER\" FOREIGN KEY");
  const TScenario scenarios[] = {
      {"identical versions: nothing",
       nullptr,
       {},
       {fkDrop, fkAdd, QStringLiteral("Modify table"), QStringLiteral("DROP TABLE"), QStringLiteral("CREATE")}},
      {"unrelated changes leave the foreign key and a widened column's NOT NULL alone",
       [](TKORDataDictionary& m) {
         // NAME is NOT NULL in both versions, so only its type may be stated. As NOT NULL is
         // barred from the whole script, the added EMAIL must come out nullable too.
         Column(m, "CUSTOMER", "NAME")->GetDataType().SetLength(QStringLiteral("80"));
         NewColumn(*Table(m, "CUSTOMER"), "EMAIL", "VARCHAR", "50");
         // The new index makes ORDERS a changed table, yet its foreign key does not involve NOTE
         // and so must be neither dropped nor added again.
         NewIndex(*Table(m, "ORDERS"), "IDX_ORDERS_NOTE", {Column(m, "ORDERS", "NOTE")});
       },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" ADD \"EMAIL\" VARCHAR(50);"),
        QStringLiteral("ALTER TABLE \"CUSTOMER\" ALTER COLUMN \"NAME\" TYPE VARCHAR(80);"),
        QStringLiteral("CREATE INDEX \"IDX_ORDERS_NOTE\" ON \"ORDERS\" (\"NOTE\");")},
       {fkDrop, fkAdd, QStringLiteral("NOT NULL")}},
      {"a changed foreign key column takes the foreign key with it",
       [](TKORDataDictionary& m) { Column(m, "ORDERS", "CUST_ID")->GetDataType().SetTypeName(QStringLiteral("BIGINT")); },
       {fkDrop, QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"CUST_ID\" TYPE BIGINT;"), fkAdd},
       {}},
      {"a parent key dropped and added again takes the foreign key with it",
       [](TKORDataDictionary& m) { Table(m, "CUSTOMER")->PKConstraint().SetNameTemplate(QStringLiteral("PK_CLIENT")); },
       {fkDrop, QStringLiteral("DROP CONSTRAINT \"PK_CUSTOMER\";"), QStringLiteral("ADD CONSTRAINT \"PK_CLIENT\""),
        fkAdd},
       {}},
      {"a renamed column: one rename, its index and constraints again",
       [](TKORDataDictionary& m) { Column(m, "ORDERS", "QTY")->SetName(QStringLiteral("AMOUNT")); },
       {QStringLiteral("Modify table \"ORDERS\""), QStringLiteral("DROP INDEX \"IDX_ORDERS_QTY\";"),
        QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"QTY\" TO \"AMOUNT\";"),
        QStringLiteral("CREATE INDEX \"IDX_ORDERS_QTY\" ON \"ORDERS\" (\"AMOUNT\");")},
       {QStringLiteral("TYPE"), QStringLiteral("ADD \"AMOUNT\""), QStringLiteral("DROP COLUMN")}},
      {"a column inserted between two others gets a position statement",
       [](TKORDataDictionary& m) {
         TKOREntity* customer = Table(m, "CUSTOMER");
         TKORAttribute* email = NewColumn(*customer, "EMAIL", "VARCHAR", "50");
         // Index 1 is also what the script states as POSITION 1. The column has to be added before
         // it can be placed, hence the order of the two expected statements.
         customer->Attributes().Move(customer->Attributes().IndexOf(email), 1);
       },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" ADD \"EMAIL\" VARCHAR(50);"),
        QStringLiteral("ALTER TABLE \"CUSTOMER\" ALTER COLUMN \"EMAIL\" POSITION 1;")},
       {}},
      {"a column appended at the end gets none",
       [](TKORDataDictionary& m) { NewColumn(*Table(m, "CUSTOMER"), "EMAIL", "VARCHAR", "50"); },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" ADD \"EMAIL\" VARCHAR(50);")},
       {QStringLiteral("POSITION")}},
      {"a dropped column",
       [](TKORDataDictionary& m) { Table(m, "CUSTOMER")->Attributes().DeleteObject(Column(m, "CUSTOMER", "CITY")); },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" DROP COLUMN \"CITY\";")},
       {}},
      {"type and default of one column without SQLModifyColumn: one statement per difference",
       [](TKORDataDictionary& m) {
         // NOTE has no default in the old version, so there is nothing to drop and SET DEFAULT
         // must come alone. QTY in the next scenario does have one, 1, and therefore needs DROP
         // DEFAULT first.
         TKORAttribute* note = Column(m, "ORDERS", "NOTE");
         note->GetDataType().SetLength(QStringLiteral("200"));
         note->SetDefaultValue(QStringLiteral("none"));
       },
       {QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"NOTE\" TYPE VARCHAR(200);"),
        QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"NOTE\" SET DEFAULT 'none';")},
       {QStringLiteral("\"NOTE\" DROP DEFAULT")}},
      {"a changed default is dropped and set once",
       [](TKORDataDictionary& m) { Column(m, "ORDERS", "QTY")->SetDefaultValue(QStringLiteral("5")); },
       {QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"QTY\" DROP DEFAULT;"),
        QStringLiteral("ALTER TABLE \"ORDERS\" ALTER COLUMN \"QTY\" SET DEFAULT 5;")},
       {QStringLiteral("SET DEFAULT 1")}},
      {"a column made nullable",
       [](TKORDataDictionary& m) { Column(m, "CUSTOMER", "NAME")->SetNotNull(false); },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" ALTER COLUMN \"NAME\" DROP NOT NULL;")},
       {QStringLiteral("SET NOT NULL")}},
      {"a renamed table",
       [](TKORDataDictionary& m) { Table(m, "CUSTOMER")->SetName(QStringLiteral("CLIENT")); },
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" RENAME TO \"CLIENT\";"),
        QStringLiteral("REFERENCES \"CLIENT\"")},
       {QStringLiteral("DROP TABLE")}},
      {"an added table comes with its index and description",
       [](TKORDataDictionary& m) {
         TKOREntity* product = NewTable(m, "PRODUCT");
         product->SetDescription(QStringLiteral("What we sell"));
         TKORAttribute* id = NewColumn(*product, "PRODUCT_ID", "INTEGER");
         id->SetPrimaryKey(true);
         // NewColumn returns the column it adds, so TITLE is created and put into the index in one
         // step. In the script the index and the comment must follow CREATE TABLE, as both refer
         // to the table.
         NewIndex(*product, "IDX_PRODUCT", {NewColumn(*product, "TITLE", "VARCHAR", "60")});
       },
       {QStringLiteral("Add table \"PRODUCT\""), QStringLiteral("CREATE TABLE \"PRODUCT\""),
        QStringLiteral("CREATE INDEX \"IDX_PRODUCT\" ON \"PRODUCT\" (\"TITLE\");"),
        QStringLiteral("COMMENT ON TABLE \"PRODUCT\" IS 'What we sell';")},
       {}},
      {"a removed table",
       [](TKORDataDictionary& m) { m.DeleteObject(Table(m, "ORDERS")); },
       {fkDrop, QStringLiteral("DROP INDEX \"IDX_ORDERS_QTY\";"), QStringLiteral("DROP TABLE \"ORDERS\";")},
       {fkAdd}},
      {"changed view and trigger code: dropped, then repaired",
       [](TKORDataDictionary& m) {
         m.FindView("V_CUSTOMER")->SetCode(QStringLiteral("CREATE VIEW V_CUSTOMER AS SELECT CITY FROM CUSTOMER"));
         // Index 0 relies on TR_ORDERS, added in SetUp, being the first trigger of ORDERS. Both
         // old objects must be dropped before either is repaired.
         static_cast<TKORTrigger*>(Table(m, "ORDERS")->Triggers().GetItem(0))
             ->SetCode(QStringLiteral("BEFORE INSERT AS BEGIN NEW.QTY = 2; END"));
       },
       {QStringLiteral("DROP TRIGGER \"TR_ORDERS\";"), QStringLiteral("DROP VIEW \"V_CUSTOMER\";"),
        QStringLiteral("Repair/add views"), QStringLiteral("SELECT CITY FROM CUSTOMER"),
        QStringLiteral("Repair/add triggers"), QStringLiteral("NEW.QTY = 2")},
       {}},
      {"a changed sequence is created again",
       [](TKORDataDictionary& m) { m.FindSequence("GEN_ORDERS")->SetIncrement(10); },
       {QStringLiteral("DROP SEQUENCE \"GEN_ORDERS\";"),
        QStringLiteral("CREATE SEQUENCE \"GEN_ORDERS\" START WITH 1 INCREMENT BY 10;")},
       {}},
      {"a changed domain is altered in place",
       [](TKORDataDictionary& m) {
         // The old default goes before the type changes and the new one is set afterwards, so that
         // no default meets a type it was not written for: drop 'A', change to VARCHAR(20), then
         // set 'B'.
         TKORDomain* domain = m.FindDomain("D_CODE");
         domain->DataType().SetLength(QStringLiteral("20"));
         domain->SetDefaultValue(QStringLiteral("B"));
       },
       {QStringLiteral("Modify domain \"D_CODE\""), QStringLiteral("ALTER DOMAIN \"D_CODE\" DROP DEFAULT;"),
        QStringLiteral("ALTER DOMAIN \"D_CODE\" TYPE VARCHAR(20);"),
        QStringLiteral("ALTER DOMAIN \"D_CODE\" SET DEFAULT 'B';")},
       {QStringLiteral("DROP DOMAIN")}},
      {"a renamed domain is renamed before its new type",
       [](TKORDataDictionary& m) {
         // Once renamed, the domain is known to the database only as D_KEY, so the type statement
         // must use that name and come after the rename.
         TKORDomain* domain = m.FindDomain("D_CODE");
         domain->SetName(QStringLiteral("D_KEY"));
         domain->DataType().SetLength(QStringLiteral("20"));
       },
       {QStringLiteral("ALTER DOMAIN \"D_CODE\" TO \"D_KEY\";"),
        QStringLiteral("ALTER DOMAIN \"D_KEY\" TYPE VARCHAR(20);")},
       {}},
  };
  for (const TScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // SetUp adds to the models, so both are emptied first. This holds for the first round too,
    // because googletest has already called SetUp once.
    newModel.Clear();
    oldModel.Clear();
    SetUp();
    // A new engine for each scenario keeps the text and messages of earlier ones out of what is
    // checked here.
    TDBRestructure engine(&connection);
    const QString script = Alter(scenario.edit, &engine);
    EXPECT_TRUE(result) << engine.Lines().join(u'\n').toStdString();
    // The heading is expected even for identical versions, so a script without changes is not an
    // empty string.
    EXPECT_TRUE(script.contains(QStringLiteral("Alter database script")));
    ExpectInOrder(script, scenario.expected);
    // A plain search over the whole script: a short fragment such as POSITION or TYPE bars that
    // word in statements about other objects as well.
    for (const QString& fragment : scenario.absent)
      EXPECT_FALSE(script.contains(fragment)) << fragment.toStdString() << "\n" << script.toStdString();
  }
}

// A caller that has just marked the differences gets the same run without a
// second comparison.
TEST_F(RestructureModifyTest, AlreadyMarkedDifferencesGiveTheSameScript) {
  // The scripts and messages of two runs are compared as a whole, so both engines get the same
  // time; otherwise a time written into them could differ between the runs.
  const auto fixedClock = [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); };
  restructure.SetClock(fixedClock);
  const QString compared = Alter([](TKORDataDictionary& m) {
    Column(m, "ORDERS", "QTY")->SetName(QStringLiteral("AMOUNT"));
    NewColumn(*Table(m, "CUSTOMER"), "EMAIL", "VARCHAR", "50");
    m.FindSequence("GEN_ORDERS")->SetIncrement(10);
  });
  ASSERT_TRUE(result);

  // The second run has its own connection and engine, so equal output cannot come from something
  // the first run left in either of them.
  TSQLConnection otherConnection;
  otherConnection.SetDBID(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
  TDBRestructure marked(&otherConnection);
  marked.SetClock(fixedClock);
  // With AlreadyMarked the run relies on the marks in the models, so they must be set first and
  // neither model may be edited in between. The edits made through Alter above are still in
  // newModel.
  newModel.MarkDifferences(oldModel);
  EXPECT_TRUE(marked.ModifyDatabase(&newModel, &oldModel, true, TKORComparison::AlreadyMarked));
  EXPECT_EQ(marked.ScriptText(), compared);
  EXPECT_EQ(marked.Lines(), restructure.Lines());
}

TEST_F(RestructureModifyTest, ProgressCountsTheTablesDroppedAddedAndChanged) {
  NewTable(newModel, QStringLiteral("KEPT"));
  TKOREntity* gone = NewTable(newModel, QStringLiteral("GONE"));
  // Copies again so that the old version has KEPT and GONE too. Deleting GONE before this point
  // would remove it from both versions, and it would not count as dropped.
  oldModel.CopyFrom(newModel);
  newModel.DeleteObject(gone);
  QList<QPair<int, int>> told;
  // Three tables give four reports: one with 0 done before the first table, then one after each.
  // The lambda refers to the local list, so restructure must not run again once this test body has
  // ended.
  restructure.SetOnTableProgress([&told](int done, int total) { told.append({done, total}); });
  Alter([](TKORDataDictionary& m) {
    NewColumn(*Table(m, "CUSTOMER"), "EMAIL", "VARCHAR", "50");
    NewTable(m, QStringLiteral("ADDED"));
  });
  ASSERT_TRUE(result) << restructure.Lines().join(u'\n').toStdString();
  // GONE, CUSTOMER and ADDED; neither the unchanged ORDERS nor KEPT.
  EXPECT_EQ(told, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_TRUE(restructure.ExecutedStatements().isEmpty()) << "a script runs nothing";
}

// A target that changes a column with one statement: what the statement
// states (as MySQL's MODIFY states NOT NULL and the default) needs no second
// one; what it leaves out (as Oracle's MODIFY leaves nullability) does.
TEST_F(RestructureModifyTest, AWholeColumnStatementCarriesWhatItStatesAndNoMore) {
  struct Case {
    const char* name;
    // The template for changing a column. A part in braces drops out, with its leading space, when
    // its placeholder is empty: for a nullable column { %notnull%} leaves nothing, and the result
    // reads VARCHAR(80) DEFAULT '-'.
    QString modifyColumn;
    QStringList expected;
    QStringList absent;
  };
  // In the first case the barred NOT NULL also rules out a separate DROP NOT NULL, and DEFAULT;
  // rules out both a default clause without a value and a separate DROP DEFAULT. In the second
  // case the same two differences must follow as statements of their own.
  const Case cases[] = {
      {"states nullability and default",
       QStringLiteral("ALTER TABLE %tablename% MODIFY %columnname% %datatype%{ %notnull%}{ DEFAULT %defaultvalue%}"
                      "%terminator%"),
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" MODIFY \"NAME\" VARCHAR(80) DEFAULT '-';")},
       {QStringLiteral("NOT NULL"), QStringLiteral("DEFAULT;")}},
      {"states the type alone",
       QStringLiteral("ALTER TABLE %tablename% MODIFY (%columnname% %datatype%)%terminator%"),
       {QStringLiteral("ALTER TABLE \"CUSTOMER\" MODIFY (\"NAME\" VARCHAR(80));"),
        QStringLiteral("ALTER TABLE \"CUSTOMER\" ALTER COLUMN \"NAME\" DROP NOT NULL;"),
        QStringLiteral("ALTER TABLE \"CUSTOMER\" ALTER COLUMN \"NAME\" SET DEFAULT '-';")},
       {QStringLiteral("SET NOT NULL")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newModel.Clear();
    oldModel.Clear();
    SetUp();
    // Set after SetUp has given the connection its target id, and before the engine runs, so the
    // script is built with this template.
    connection.DatabaseSettings().SQLModifyColumn = c.modifyColumn;
    TDBRestructure engine(&connection);
    const QString script = Alter(
        [](TKORDataDictionary& m) {
          // Changes type, nullability and default of one column together, so each case shows which
          // of the three the template covers.
          TKORAttribute* name = Column(m, "CUSTOMER", "NAME");
          name->GetDataType().SetLength(QStringLiteral("80"));
          name->SetNotNull(false);
          name->SetDefaultValue(QStringLiteral("-"));
        },
        &engine);
    EXPECT_TRUE(result) << engine.Lines().join(u'\n').toStdString();
    ExpectInOrder(script, c.expected);
    for (const QString& fragment : c.absent)
      EXPECT_FALSE(script.contains(fragment)) << fragment.toStdString() << "\n" << script.toStdString();
  }
}

// Dropping and creating a sequence loses its current value. The run still counts as successful;
// the user learns of it only from the messages, not from the result.
TEST_F(RestructureModifyTest, ChangedSequenceWarnsThatItStartsAgain) {
  Alter([](TKORDataDictionary& m) { m.FindSequence("GEN_ORDERS")->SetIncrement(10); });
  EXPECT_TRUE(result);
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(QStringLiteral("is created again: it starts again at 1")))
      << restructure.Lines().join(u'\n').toStdString();
}

TEST_F(RestructureModifyTest, DomainRenameWithoutTemplateIsAnError) {
  connection.DatabaseSettings().SQLRenameDomain.clear();
  const QString script = Alter([](TKORDataDictionary& m) {
    // Changes the length along with the name to show that a failed rename does not hold back the
    // rest: the type statement is still written, under the old name.
    TKORDomain* domain = m.FindDomain("D_CODE");
    domain->SetName(QStringLiteral("D_KEY"));
    domain->DataType().SetLength(QStringLiteral("20"));
  });
  EXPECT_FALSE(result);
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(
      QStringLiteral("Domain \"D_CODE\" cannot be renamed to \"D_KEY\": the target has no statement to rename a domain.")));
  // The database still knows it by its old name.
  EXPECT_TRUE(script.contains(QStringLiteral("ALTER DOMAIN \"D_CODE\" TYPE VARCHAR(20);"))) << script.toStdString();
}

TEST_F(RestructureModifyTest, TableRenameWithoutTemplateIsAnError) {
  connection.DatabaseSettings().SQLRenameTable.clear();
  Alter([](TKORDataDictionary& m) { Table(m, "CUSTOMER")->SetName(QStringLiteral("CLIENT")); });
  // A rename the target cannot express makes the whole run fail, where a lost sequence value or an
  // undroppable constraint gives only a warning.
  EXPECT_FALSE(result);
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(
      QStringLiteral("Table \"CUSTOMER\" cannot be renamed to \"CLIENT\": the target has no statement to rename a table.")));
}

TEST_F(RestructureModifyTest, ColumnRenameWithoutTemplateIsAnError) {
  connection.DatabaseSettings().SQLRenameColumn.clear();
  Alter([](TKORDataDictionary& m) { Column(m, "CUSTOMER", "CITY")->SetName(QStringLiteral("TOWN")); });
  EXPECT_FALSE(result);
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(
      QStringLiteral("Column \"CITY\" cannot be renamed to \"TOWN\": the target has no statement to rename a column.")))
      << restructure.Lines().join(u'\n').toStdString();
}

TEST_F(RestructureModifyTest, UnnamedConstraintThatCannotBeDroppedIsAWarning) {
  // SetUp has already made its copy, so the constraint is added to each version by hand. The empty
  // name template leaves it without a name, and a constraint is dropped by its name.
  for (TKORDataDictionary* model : {&newModel, &oldModel}) {
    TKOREntity* orders = Table(*model, QStringLiteral("ORDERS"));
    TKORConstraint* unique = orders->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->SetNameTemplate(QString());
    unique->GetAttributeIDs().AddAttribute(*Column(*model, QStringLiteral("ORDERS"), QStringLiteral("NOTE")));
  }
  const QString script = Alter([](TKORDataDictionary& m) {
    // Index 1 counts on exactly one table constraint standing before the one added above. If Build
    // gives ORDERS another, this cast and the edit would hit the wrong constraint.
    auto* unique = static_cast<TKORConstraint*>(Table(m, "ORDERS")->TableConstraints().GetItem(1));
    unique->GetAttributeIDs().AddAttribute(*Column(m, "ORDERS", "QTY"));
  });
  EXPECT_TRUE(result);
  // Since the old constraint stays in the database, the new definition must not be added beside
  // it, so the script may not mention UNIQUE at all.
  EXPECT_FALSE(script.contains(QStringLiteral("UNIQUE"))) << script.toStdString();
  EXPECT_TRUE(restructure.Lines().join(u'\n').contains(QStringLiteral(
      "has no name and cannot be dropped; it keeps its old definition. Name the constraint and alter the database again.")))
      << restructure.Lines().join(u'\n').toStdString();
}

// A changed description reaches the database also where comments are
// statements of their own; a removed one is set to the empty literal, so the
// comment statement stays whole.
TEST_F(RestructureModifyTest, RemovedDescriptionsBecomeEmptyComments) {
  // Describing ORDERS and QTY in the old version alone makes their descriptions count as removed,
  // while CUSTOMER has one in both and counts as changed. With the models edited directly, Alter
  // gets no edit.
  Table(oldModel, "ORDERS")->SetDescription(QStringLiteral("Orders of customers"));
  Column(oldModel, "ORDERS", "QTY")->SetDescription(QStringLiteral("How many"));
  Table(oldModel, "CUSTOMER")->SetDescription(QStringLiteral("Buyers"));
  Table(newModel, "CUSTOMER")->SetDescription(QStringLiteral("Buyers and payers"));
  const QString script = Alter(nullptr);
  EXPECT_TRUE(script.contains(QStringLiteral("COMMENT ON TABLE \"CUSTOMER\" IS 'Buyers and payers';")))
      << script.toStdString();
  EXPECT_TRUE(result) << script.toStdString();
  EXPECT_TRUE(script.contains(QStringLiteral("COMMENT ON TABLE \"ORDERS\" IS '';"))) << script.toStdString();
  EXPECT_TRUE(script.contains(QStringLiteral("COMMENT ON COLUMN \"ORDERS\".\"QTY\" IS '';"))) << script.toStdString();
  // This is how the statement would end if an empty description were put in without quotes.
  EXPECT_FALSE(script.contains(QStringLiteral("IS ;"))) << restructure.Lines().join(u'\n').toStdString();
}

TEST_F(RestructureModifyTest, RecreatedTableCopiesCommonColumnsAndComesBackWhole) {
  TRecreatingRestructure engine(&connection);
  const QString script = Alter(
      [](TKORDataDictionary& m) {
        // With NOTE gone and SHIPPED new, neither version's column list fits the copy; only the
        // columns that both have can carry rows over.
        Table(m, "ORDERS")->Attributes().DeleteObject(Column(m, "ORDERS", "NOTE"));
        NewColumn(*Table(m, "ORDERS"), "SHIPPED", "INTEGER");
        Table(m, "ORDERS")->SetDescription(QStringLiteral("Orders of customers"));
      },
      &engine);
  // The rows must have reached ORDERS_TMP before ORDERS is dropped, and only then can the copy
  // take over its name. Key, index, comment and trigger follow the rename, because they are
  // written for ORDERS.
  EXPECT_TRUE(result) << engine.Lines().join(u'\n').toStdString();
  // The old table keeps its trigger until its rows are safe in the copy.
  ExpectInOrder(script, {QStringLiteral("Drop and recreate table \"ORDERS\""),
                         QStringLiteral("CREATE TEMPORARY TABLE TMP_COPY (\"ORDER_ID\" INTEGER,"),
                         QStringLiteral("INSERT INTO \"ORDERS_TMP\" SELECT * FROM TMP_COPY;"),
                         QStringLiteral("DROP TRIGGER \"TR_ORDERS\";"),
                         QStringLiteral("DROP INDEX \"IDX_ORDERS_QTY\";"), QStringLiteral("DROP TABLE \"ORDERS\";"),
                         QStringLiteral("ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\";"),
                         QStringLiteral("ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"PK_ORDERS\" PRIMARY KEY"),
                         QStringLiteral("CREATE INDEX \"IDX_ORDERS_QTY\" ON \"ORDERS\" (\"QTY\");"),
                         QStringLiteral("COMMENT ON TABLE \"ORDERS\" IS 'Orders of customers';"),
                         QStringLiteral("Repair/add triggers"), QStringLiteral("CREATE TRIGGER \"TR_ORDERS\"")});
  // The names of the two versions are back.
  EXPECT_EQ(Table(newModel, QStringLiteral("ORDERS"))->GetName(), QStringLiteral("ORDERS"));
  EXPECT_EQ(Table(oldModel, QStringLiteral("ORDERS"))->GetName(), QStringLiteral("ORDERS"));
}

TEST_F(RestructureModifyTest, RecreateWithoutTemporaryTableKeepsTheOldTable) {
  // Without this template the copy cannot be made. That step comes before anything is dropped, so
  // stopping there must leave the table, its rows and its trigger in place, and the run must
  // report failure.
  connection.DatabaseSettings().SQLCreateTempTable.clear();
  TRecreatingRestructure engine(&connection);
  const QString script =
      Alter([](TKORDataDictionary& m) { NewColumn(*Table(m, "ORDERS"), "SHIPPED", "INTEGER"); }, &engine);
  EXPECT_FALSE(result);
  EXPECT_FALSE(script.contains(QStringLiteral("DROP TABLE \"ORDERS\""))) << script.toStdString();
  EXPECT_FALSE(script.contains(QStringLiteral("DROP TRIGGER"))) << script.toStdString();
  EXPECT_TRUE(engine.Lines().join(u'\n').contains(
      QStringLiteral("Table \"ORDERS\" was not recreated: the new table could not be created. The table and its "
                     "rows are left as they were.")));
}

}  // namespace
