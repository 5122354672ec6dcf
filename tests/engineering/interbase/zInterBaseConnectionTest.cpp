// The InterBase connection on the Firebird 3 server of the test script: a
// schema made by plain SQL is imported and checked object by object.

#include "fixturetarget.h"
#include "liveimport.h"
#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zIndex.h"
#include "zInterBaseConnection.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::TServerKind;

// Checks how the InterBase import turns catalogue codes and texts into the model. Two tests call
// the conversion functions directly and need no server; the others share a fixture that is skipped
// when no Firebird server is configured. A fixture test opens a connection to its own scratch
// database, runs its DDL there, imports the result into a dictionary, and then looks objects up by
// name and compares their properties. The statements must run before the import, and the log is
// read after it, so that a failed check can show what the importer reported.
TEST(InterBaseNames, TypeNamesSystemNamesAndRules) {
  struct TypeCase {
    int type, subType;
    const char* name;
  };
  // The subtype matters for the integer types: code 8 is INTEGER with subtype 0, NUMERIC with 1
  // and DECIMAL with 2. Codes 17 and 23 both give BOOLEAN, and the last row pins VARCHAR as the
  // answer for 99, the same as for 37.
  const TypeCase types[] = {{7, 0, "SMALLINT"},   {7, 1, "NUMERIC"},  {8, 0, "INTEGER"},    {8, 1, "NUMERIC"},
                            {8, 2, "DECIMAL"},    {16, 0, "BIGINT"},  {16, 1, "NUMERIC"},   {9, 0, "QUAD"},
                            {10, 0, "FLOAT"},     {12, 0, "DATE"},    {13, 0, "TIME"},      {14, 0, "CHAR"},
                            {17, 0, "BOOLEAN"},   {23, 0, "BOOLEAN"}, {27, 0, "DOUBLE PRECISION"},
                            {35, 0, "TIMESTAMP"}, {37, 0, "VARCHAR"}, {261, 1, "BLOB"},     {99, 0, "VARCHAR"}};
  for (const TypeCase& c : types) {
    // The trace shows the type code without the subtype, so the three rows with code 8 are told
    // apart by the expected name in the failure.
    SCOPED_TRACE(c.type);
    EXPECT_EQ(IBTypeName(c.type, c.subType), QLatin1StringView(c.name));
  }
  // The dollar sign has to be the fourth character with something behind it: RDB$123 and MON$X
  // pass, while AB$CD has the sign in third place.
  EXPECT_TRUE(IsSystemName(QStringLiteral("RDB$123")));
  EXPECT_TRUE(IsSystemName(QStringLiteral("MON$X")));
  EXPECT_FALSE(IsSystemName(QStringLiteral("ABC$")));  // exactly four characters
  EXPECT_FALSE(IsSystemName(QStringLiteral("AB$CD")));
  // Blanks around the rule and lower case must not matter, so this input has both.
  EXPECT_EQ(RuleCode(QStringLiteral(" set default ")), TKORReferentialAction::SetDefault);
  // NO ACTION shares the value None with a rule that was not written at all; the relationship
  // checks further down meet both cases.
  EXPECT_EQ(RuleCode(QStringLiteral("NO ACTION")), TKORReferentialAction::None);
  EXPECT_EQ(RuleCode(QStringLiteral("CASCADE")), TKORReferentialAction::Cascade);
  EXPECT_EQ(RuleCode(QStringLiteral("SET NULL")), TKORReferentialAction::SetNull);
  EXPECT_EQ(RuleCode(QStringLiteral("RESTRICT")), TKORReferentialAction::Restrict);
}

TEST(CatalogueText, DefaultsAndChecks) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Literals stay as they are apart from outer blanks, including their quotes and a doubled quote
  // inside. NULL and an empty text both mean no default. Anything that has to be evaluated is put
  // in square brackets, with or without call parentheses, which keeps CURRENT_TIMESTAMP distinct
  // from a literal.
  const Case defaults[] = {{"'abc'", "'abc'"},     {" 12.5 ", "12.5"},   {"NULL", ""},
                           {"", ""},               {"CURRENT_TIMESTAMP", "[CURRENT_TIMESTAMP]"},
                           {"'it''s'", "'it''s'"}, {"current_timestamp()", "[current_timestamp()]"}};
  for (const Case& c : defaults) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ImportedDefaultValue(QLatin1StringView(c.in)), QLatin1StringView(c.out));
  }
  // The outer parentheses go together with the keyword, and just one pair of them: CHECK ((A > 0)
  // AND (B > 0)) keeps the inner two. Without the keyword nothing is removed, because the first
  // and last parenthesis of (A > 0) AND (B > 0) do not belong together. CHECKED merely begins like
  // the keyword and must stay whole.
  const Case checks[] = {{"CHECK (VALUE > 0)", "VALUE > 0"},
                         {"check(A > 0)", "A > 0"},
                         {"CHECK ((A > 0) AND (B > 0))", "(A > 0) AND (B > 0)"},
                         {"(A > 0) AND (B > 0)", "(A > 0) AND (B > 0)"},
                         {"CHECKED = 1", "CHECKED = 1"},
                         {"", ""}};
  for (const Case& c : checks) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripCheckClause(QLatin1StringView(c.in)), QLatin1StringView(c.out));
  }
}

// GoogleTest builds a new fixture object for each test, so no test sees the database objects or
// the dictionary entries of another.
class InterBaseImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto access = TestSupport::ServerAccess(TServerKind::Firebird);
    // GTEST_SKIP returns from SetUp and the test body is then not run, so the bodies can use
    // m_scratch without testing it for null.
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::Firebird);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(TServerKind::Firebird, *access);
    // Connect passes the same target id, so the dictionary and the connection work with one
    // target.
    m_dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
  }
  // The caller owns the connection. The tests keep it in a local variable, so it is destroyed
  // before the scratch database, which belongs to the fixture.
  std::unique_ptr<TDBConnection> Connect() {
    return TestSupport::ConnectTo(TServerKind::Firebird, m_scratch->Access(),
                                  QLatin1StringView(TestSupport::TFixtureTarget::kId));
  }

  // Members are destroyed in reverse order: the dictionary goes first, then the database, and the
  // target whose id both sides use goes last. Keep it declared first.
  TestSupport::TFixtureTarget m_target;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
  TKORDataDictionary m_dictionary;
};

// The order counts: domains come before the tables that use them, and a referenced table before
// the one with the foreign key, since the server refuses a reference to something that does not
// exist yet. There are four foreign keys, two of which touch a table that the test leaves out of
// its import. ARCHIVE has an unnamed primary key so that the server has to invent a name.
const QStringList kSchema = {
    "CREATE DOMAIN D_MONEY AS NUMERIC(9,2) CHECK (VALUE > 0)",
    "CREATE DOMAIN D_NAME AS VARCHAR(40) DEFAULT 'abc'",
    "COMMENT ON DOMAIN D_NAME IS 'A name'",
    "CREATE SEQUENCE G_ORDERS",
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME D_NAME, FLAG BOOLEAN, NOTES BLOB SUB_TYPE TEXT,"
    " CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID))",
    "COMMENT ON TABLE CUSTOMERS IS 'People who buy'",
    "COMMENT ON COLUMN CUSTOMERS.NAME IS 'Full name'",
    // Longer than a text the column queries bring with the row.
    "COMMENT ON COLUMN CUSTOMERS.FLAG IS '" + QString(9000, u'x') + "'",
    "CREATE TABLE ORDERS (CUST_ID INTEGER NOT NULL, ORDER_NO INTEGER NOT NULL, AMOUNT D_MONEY,"
    " PRICE NUMERIC(9,2), QTY INTEGER DEFAULT 1, TOTAL COMPUTED BY (PRICE * QTY), NOTE VARCHAR(40),"
    " CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP, PARENT_CUST INTEGER, PARENT_NO INTEGER,"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (CUST_ID, ORDER_NO),"
    " CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUST_ID) REFERENCES CUSTOMERS (ID) ON DELETE CASCADE,"
    " CONSTRAINT FK_ORDERS_PARENT FOREIGN KEY (PARENT_CUST, PARENT_NO) REFERENCES ORDERS (CUST_ID, ORDER_NO)"
    " ON DELETE SET DEFAULT ON UPDATE NO ACTION,"
    " CONSTRAINT UQ_ORDERS_NOTE UNIQUE (NOTE), CONSTRAINT CK_QTY CHECK (QTY > 0))",
    "CREATE DESCENDING INDEX IX_ORDERS_CREATED ON ORDERS (CREATED)",
    "CREATE UNIQUE INDEX IX_ORDERS_PRICE ON ORDERS (PRICE, QTY)",
    "CREATE TABLE LINES (CUST_ID INTEGER NOT NULL, ORDER_NO INTEGER NOT NULL, LINE_NO INTEGER NOT NULL,"
    " PRIMARY KEY (CUST_ID, ORDER_NO, LINE_NO),"
    " CONSTRAINT FK_LINES_ORDERS FOREIGN KEY (CUST_ID, ORDER_NO) REFERENCES ORDERS (CUST_ID, ORDER_NO))",
    "CREATE TABLE HIDDEN_PARENT (ID INTEGER NOT NULL PRIMARY KEY)",
    "CREATE TABLE ARCHIVE (ID INTEGER NOT NULL PRIMARY KEY, HP_ID INTEGER,"
    " CONSTRAINT FK_ARCHIVE_HIDDEN FOREIGN KEY (HP_ID) REFERENCES HIDDEN_PARENT (ID))",
    "CREATE VIEW BIG_ORDERS AS SELECT CUST_ID, ORDER_NO FROM ORDERS WHERE QTY > 10",
    "CREATE TRIGGER ORDERS_BI FOR ORDERS ACTIVE BEFORE INSERT OR UPDATE POSITION 3 AS\n"
    "BEGIN\n  IF (NEW.QTY IS NULL) THEN NEW.QTY = 1;\nEND",
    "CREATE PROCEDURE ORDER_COUNT (CUST INTEGER, TAG VARCHAR(10)) RETURNS (N INTEGER) AS\n"
    "BEGIN\n  SELECT COUNT(*) FROM ORDERS WHERE CUST_ID = :CUST INTO :N;\n  SUSPEND;\nEND",
};

// The cast gives null for an object that is not a TKORAttribute and hands a null on, which is what
// the check for HP_ID tests.
TKORAttribute* Column(TKOREntity& entity, const char* name) {
  return dynamic_cast<TKORAttribute*>(entity.Attributes().FindByName(QLatin1StringView(name)));
}

TEST_F(InterBaseImportTest, ImportsADatabaseMadeBySomeoneElse) {
  std::unique_ptr<TDBConnection> connection = Connect();
  TestSupport::RunStatements(*connection, kSchema);
  // LINES and HIDDEN_PARENT stay out: a foreign key whose child, and one whose
  // parent, is not imported.
  ASSERT_TRUE(TestSupport::ImportAll(*connection, m_dictionary,
                         {QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS"), QStringLiteral("ARCHIVE")}));
  const std::string log = TestSupport::LogText(*connection);

  // Domains and generators.
  TKORDomain* money = m_dictionary.FindDomain(QStringLiteral("D_MONEY"));
  // ASSERT rather than EXPECT, because the next lines dereference the pointer; the same holds for
  // the other lookups guarded this way.
  ASSERT_TRUE(money) << log;
  // NUMERIC(9,2) is split so that Length holds the 9, as text, and Precision holds the digits
  // after the decimal point, 2.
  EXPECT_EQ(money->DataType().Length(), QStringLiteral("9"));
  EXPECT_EQ(money->DataType().Precision(), 2);
  EXPECT_EQ(money->GetCheckConstraint(), QStringLiteral("VALUE > 0"));
  TKORDomain* name = m_dictionary.FindDomain(QStringLiteral("D_NAME"));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->DataType().ListName(), QStringLiteral("VARCHAR"));
  EXPECT_EQ(name->DataType().Length(), QStringLiteral("40"));  // characters, not UTF8 bytes
  // The quotes of 'abc' are gone here, although ImportedDefaultValue keeps them: the model hands
  // out the bare value.
  EXPECT_EQ(name->GetDefaultValue(), QStringLiteral("abc"));
  EXPECT_EQ(name->Description(), QStringLiteral("A name"));
  EXPECT_TRUE(m_dictionary.FindSequence(QStringLiteral("G_ORDERS"))) << log;

  // Tables and columns.
  TKOREntity* customers = m_dictionary.FindEntity(QStringLiteral("CUSTOMERS"));
  TKOREntity* orders = m_dictionary.FindEntity(QStringLiteral("ORDERS"));
  TKOREntity* archive = m_dictionary.FindEntity(QStringLiteral("ARCHIVE"));
  ASSERT_TRUE(customers && orders && archive) << log;
  EXPECT_FALSE(m_dictionary.FindEntity(QStringLiteral("LINES")));
  EXPECT_EQ(customers->Description(), QStringLiteral("People who buy"));
  EXPECT_EQ(Column(*customers, "NAME")->GetDomainName(), QStringLiteral("D_NAME"));
  EXPECT_EQ(Column(*customers, "NAME")->Description(), QStringLiteral("Full name"));
  EXPECT_EQ(Column(*customers, "FLAG")->GetDataType().ListName(), QStringLiteral("BOOLEAN"));
  EXPECT_EQ(Column(*customers, "FLAG")->Description(), QString(9000, u'x'));
  EXPECT_EQ(Column(*customers, "NOTES")->GetDataType().ListName(), QStringLiteral("BLOB"));
  QStringList names;
  orders->Attributes().GetNames(names);
  // Not sorted, unlike the indexes below: the columns must keep the order of the CREATE TABLE
  // statement.
  EXPECT_EQ(names, (QStringList{"CUST_ID", "ORDER_NO", "AMOUNT", "PRICE", "QTY", "TOTAL", "NOTE", "CREATED",
                                "PARENT_CUST", "PARENT_NO"}));
  EXPECT_TRUE(Column(*orders, "CUST_ID")->IsNotNull());
  EXPECT_FALSE(Column(*orders, "PRICE")->IsNotNull());
  EXPECT_EQ(Column(*orders, "AMOUNT")->GetDomainName(), QStringLiteral("D_MONEY"));
  const TKORDataType& price = Column(*orders, "PRICE")->GetDataType();
  EXPECT_EQ(price.Length(), QStringLiteral("9"));
  EXPECT_EQ(price.Precision(), 2);
  EXPECT_EQ(Column(*orders, "QTY")->GetDefaultValue(), QStringLiteral("1"));
  EXPECT_EQ(Column(*orders, "CREATED")->GetDefaultValue(), QStringLiteral("[CURRENT_TIMESTAMP]"));
  EXPECT_EQ(Column(*orders, "NOTE")->GetDataType().Length(), QStringLiteral("40"));
  const TKORDataType& total = Column(*orders, "TOTAL")->GetDataType();
  // The expression comes without the parentheses that COMPUTED BY requires around it.
  EXPECT_EQ(total.Expression(), QStringLiteral("PRICE * QTY"));

  // Keys, constraints and indexes: a constraint's own index is no index of the model.
  EXPECT_EQ(orders->PKConstraint().GetName(), QStringLiteral("PK_ORDERS"));
  EXPECT_EQ(orders->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("CUST_ID, ORDER_NO"));
  EXPECT_EQ(archive->PKConstraint().GetAttributeIDs().GetNamesText(), QStringLiteral("ID"));
  EXPECT_TRUE(archive->PKConstraint().NameTemplate().isEmpty());  // INTEG_nn: the server's name
  QStringList indexes;
  orders->Indexes().GetNames(indexes);
  // Sorted so that the check does not depend on the order in which the import adds the indexes.
  indexes.sort();
  EXPECT_EQ(indexes, (QStringList{"IX_ORDERS_CREATED", "IX_ORDERS_PRICE"}));
  auto* created = dynamic_cast<TKORIndex*>(orders->Indexes().FindByName(QStringLiteral("IX_ORDERS_CREATED")));
  EXPECT_EQ(created->SortOption(), QStringLiteral("DESC"));
  // A plain index has an empty type, whereas the direction is spelled out even if the statement
  // gave none: IX_ORDERS_PRICE reports ASC.
  EXPECT_TRUE(created->IndexType().isEmpty());
  auto* unique = dynamic_cast<TKORIndex*>(orders->Indexes().FindByName(QStringLiteral("IX_ORDERS_PRICE")));
  EXPECT_EQ(unique->IndexType(), QStringLiteral("UNIQUE"));
  EXPECT_EQ(unique->SortOption(), QStringLiteral("ASC"));
  EXPECT_EQ(unique->AttributeIDs().GetNamesText(), QStringLiteral("PRICE, QTY"));
  QStringList constraints;
  for (TKORNamedObject* object : orders->TableConstraints()) {
    auto* constraint = dynamic_cast<TKORConstraint*>(object);
    constraints.append(constraint->GetName() + u'=' + constraint->GetDefinition());
  }
  // GetDefinition puts the clause together itself, hence the blanks inside CHECK ( QTY > 0 ),
  // which the schema does not have. The primary key and the foreign keys are not in this list;
  // they are reached through PKConstraint and the relationships.
  EXPECT_EQ(constraints, (QStringList{"UQ_ORDERS_NOTE=UNIQUE (NOTE)", "CK_QTY=CHECK ( QTY > 0 )"}));

  // Relationships: a composite self-reference and a plain one; the one into a
  // table left out is deleted again, its column stays.
  auto* fkCust = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_ORDERS_CUST")));
  ASSERT_TRUE(fkCust) << log;
  EXPECT_EQ(fkCust->ParentObjectID(), customers->ID());
  EXPECT_EQ(fkCust->ChildObjectID(), orders->ID());
  EXPECT_EQ(fkCust->DeleteRule(), TKORReferentialAction::Cascade);
  // The statement has no ON UPDATE, which gives None just as the explicit NO ACTION of
  // FK_ORDERS_PARENT does.
  EXPECT_EQ(fkCust->UpdateRule(), TKORReferentialAction::None);
  // Identifying, because the foreign key column CUST_ID is also part of the primary key of ORDERS.
  // PARENT_CUST and PARENT_NO are not, which makes the self-reference non-identifying.
  EXPECT_EQ(fkCust->RelationshipType(), TKORRelationshipKind::Identifying);
  EXPECT_EQ(fkCust->FKConstraint().GetName(), QStringLiteral("FK_ORDERS_CUST"));
  auto* fkParent = dynamic_cast<TKORRelationship*>(m_dictionary.FindRelationship(QStringLiteral("FK_ORDERS_PARENT")));
  ASSERT_TRUE(fkParent);
  EXPECT_EQ(fkParent->ParentObjectID(), orders->ID());
  // Both lists must run in the same order, since their positions form the pairs: PARENT_CUST goes
  // with CUST_ID and PARENT_NO with ORDER_NO. These names are joined by a comma alone, while
  // GetNamesText adds a blank.
  EXPECT_EQ(fkParent->GetForeignKeyNames(), QStringLiteral("PARENT_CUST,PARENT_NO"));
  EXPECT_EQ(fkParent->GetParentKeyNames(false), QStringLiteral("CUST_ID,ORDER_NO"));
  EXPECT_EQ(fkParent->DeleteRule(), TKORReferentialAction::SetDefault);
  EXPECT_EQ(fkParent->UpdateRule(), TKORReferentialAction::None);
  EXPECT_EQ(fkParent->RelationshipType(), TKORRelationshipKind::NonIdentifying);
  EXPECT_FALSE(m_dictionary.FindRelationship(QStringLiteral("FK_ARCHIVE_HIDDEN")));
  EXPECT_FALSE(m_dictionary.FindRelationship(QStringLiteral("FK_LINES_ORDERS")));
  EXPECT_TRUE(Column(*archive, "HP_ID"));
  // Four foreign keys in the schema less the two that reach a table left out.
  EXPECT_EQ(m_dictionary.RelationshipCount(), 2);
  // The whole line is compared, so a change to the wording or spacing of the importer's message
  // has to be made here too.
  EXPECT_TRUE(connection->Lines().contains(QStringLiteral(
      "Error : Error while retrieving relationship \"FK_LINES_ORDERS\". Child table \"LINES\" not found.")))
      << log;
  EXPECT_TRUE(connection->Lines().contains(QStringLiteral(
      "Error : Error while retrieving relationship \"FK_ARCHIVE_HIDDEN\".Parent table \"HIDDEN_PARENT\" not found.")))
      << log;
  // Exactly the two messages above: the import reports them and still carries on with the
  // remaining objects.
  EXPECT_EQ(connection->ErrorCount(), 2) << log;

  // Code objects: whole statements that create them again.
  ASSERT_EQ(orders->Triggers().Count(), 1);
  auto* trigger = dynamic_cast<TKORTrigger*>(orders->GetTrigger(0));
  EXPECT_EQ(trigger->GetName(), QStringLiteral("ORDERS_BI"));
  // The names are replaced by placeholders, so the code still fits after the trigger or table is
  // renamed. The rebuilt header ends its lines with CR LF, while the body from AS onwards keeps
  // the bare line feeds of the statement that created it.
  EXPECT_EQ(trigger->Code(), QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%\r\n"
                                            "ACTIVE BEFORE INSERT OR UPDATE POSITION 3\r\n"
                                            "AS\nBEGIN\n  IF (NEW.QTY IS NULL) THEN NEW.QTY = 1;\nEND"));
  TKORProcedure* procedure = m_dictionary.FindProcedure(QStringLiteral("ORDER_COUNT"));
  ASSERT_TRUE(procedure);
  // Start and end are compared separately: the header is rebuilt from the parameters, and the body
  // is the text stored by the server.
  EXPECT_TRUE(procedure->Code().startsWith(
      QStringLiteral("CREATE PROCEDURE %procname% (CUST INTEGER, TAG VARCHAR(10))\r\nRETURNS (N INTEGER)\r\nAS")))
      << procedure->Code().toStdString();
  EXPECT_TRUE(procedure->Code().endsWith(QStringLiteral("SUSPEND;\nEND")));
  TKORView* view = m_dictionary.FindView(QStringLiteral("BIG_ORDERS"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Code(),
            QStringLiteral("CREATE VIEW %viewname%\r\nAS\r\nSELECT CUST_ID, ORDER_NO FROM ORDERS WHERE QTY > 10"));
}

// The server names the domains it makes for plain columns "RDB$..."; user
// domains on either side of that prefix are imported, whatever follows it.
TEST_F(InterBaseImportTest, DomainsNamedNearTheServersPrefixAreImported) {
  std::unique_ptr<TDBConnection> connection = Connect();
  // The names surround RDB$ in sort order: # comes just before $ and % just after it, and RDB is
  // the prefix cut short. The tab is there because it sorts below a blank: where a comparison pads
  // with blanks, RDB% followed by a tab comes before RDB% itself, and a range starting at RDB%
  // would miss it.
  const QStringList names = {"RDB", "RDB#", "RDB%", "RDB%\tX", "RDB%X", "RDBX", "RDA$", "A"};
  QStringList statements;
  // Quoted, because #, % and a tab are not allowed in a plain identifier.
  for (const QString& name : names) statements.append("CREATE DOMAIN \"" + name + "\" AS INTEGER");
  // The plain columns A and B make the server create two RDB$ domains of its own, which give the
  // count below something to catch.
  statements.append("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
  TestSupport::RunStatements(*connection, statements);
  ASSERT_TRUE(TestSupport::ImportAll(*connection, m_dictionary));
  for (const QString& name : names) EXPECT_TRUE(m_dictionary.FindDomain(name)) << name.toStdString();
  QList<TKORDomain*> domains;
  m_dictionary.GetDomains(domains);
  // The lookups prove that the eight names arrived; the count proves that the server's own domains
  // did not come with them.
  EXPECT_EQ(domains.size(), names.size());
}

// Texts of every kind of object, short ones that come with their row and long
// ones that come as blobs, keep their characters beyond ASCII.
TEST_F(InterBaseImportTest, LongAndNonAsciiTextsArriveWhole) {
  // Seven characters but 11 bytes in UTF-8: the two accented letters take two bytes each and the
  // euro sign three. The longer texts therefore have 2,011 and 9,011 bytes, and at 4,507
  // characters the longest still fits VARCHAR(5000).
  const QString word = QStringLiteral("Gr\u00FC\u00DFe \u20AC");
  struct Case {
    const char* kind;
    QString text;
  };
  // At 2,000 bytes a description comes as a blob and the code of a trigger,
  // procedure or view still with its row; at 9,000 bytes both are blobs.
  const Case cases[] = {
      {"short", word}, {"middle", word + QString(1000, u'\u00E9')}, {"long", word + QString(4500, u'\u00E9')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The first round uses the database from SetUp, later ones a new one, because the same object
    // names are created again. The new database is made before the old one is released, so the old
    // one can still supply the access data. The previous round's connection is closed by then,
    // being local to the loop body.
    if (&c != cases)
      m_scratch = std::make_unique<TestSupport::TScratchDatabase>(TServerKind::Firebird, m_scratch->Access());
    // A dictionary for this round instead of the fixture's, so that an object left from the round
    // before cannot satisfy a lookup.
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
    std::unique_ptr<TDBConnection> connection = Connect();
    // The texts contain no apostrophe, so wrapping them in quotes is enough; one that did would
    // need it doubled.
    const QString literal = u'\'' + c.text + u'\'';
    TestSupport::RunStatements(
        *connection,
        {"CREATE DOMAIN D_TEXT AS VARCHAR(5000) DEFAULT " + literal + " CHECK (VALUE <> " + literal + ")",
         "COMMENT ON DOMAIN D_TEXT IS " + literal, "CREATE SEQUENCE G_TEXT", "COMMENT ON SEQUENCE G_TEXT IS " + literal,
         "CREATE TABLE T (A VARCHAR(5000) DEFAULT " + literal + ", B D_TEXT, C COMPUTED BY (A || " + literal +
             "), CONSTRAINT CK_T CHECK (A <> " + literal + "))",
         "COMMENT ON TABLE T IS " + literal, "COMMENT ON COLUMN T.A IS " + literal,
         "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.A = " + literal + "; END",
         "COMMENT ON TRIGGER T_BI IS " + literal, "CREATE VIEW V AS SELECT A FROM T WHERE A <> " + literal,
         "COMMENT ON VIEW V IS " + literal,
         "CREATE PROCEDURE P AS DECLARE X VARCHAR(5000) = " + literal + "; BEGIN END",
         "COMMENT ON PROCEDURE P IS " + literal});
    // The list limits the tables; the domain, sequence, view and procedure are expected although
    // it does not name them.
    ASSERT_TRUE(TestSupport::ImportAll(*connection, dictionary, {QStringLiteral("T")}));
    const std::string log = TestSupport::LogText(*connection);
    EXPECT_EQ(connection->ErrorCount(), 0) << log;

    TKORDomain* domain = dictionary.FindDomain(QStringLiteral("D_TEXT"));
    ASSERT_TRUE(domain) << log;
    EXPECT_EQ(domain->GetDefaultValue(), c.text);
    // The quotes stay here because they belong to the condition, whereas the default above is
    // handed out without them.
    EXPECT_EQ(domain->GetCheckConstraint(), "VALUE <> " + literal);
    EXPECT_EQ(domain->Description(), c.text);
    TKORSequence* sequence = dictionary.FindSequence(QStringLiteral("G_TEXT"));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->Description(), c.text);
    TKOREntity* table = dictionary.FindEntity(QStringLiteral("T"));
    ASSERT_TRUE(table) << log;
    EXPECT_EQ(table->Description(), c.text);
    EXPECT_EQ(Column(*table, "A")->GetDefaultValue(), c.text);
    EXPECT_EQ(Column(*table, "A")->Description(), c.text);
    EXPECT_EQ(Column(*table, "C")->GetDataType().Expression(), "A || " + literal);
    QStringList checks;
    for (TKORNamedObject* object : table->TableConstraints())
      checks.append(dynamic_cast<TKORConstraint*>(object)->Value());
    // Value gives the bare condition, without the CHECK ( ) that GetDefinition puts around it.
    // Comparing the whole list also shows that the table has no other constraint.
    EXPECT_EQ(checks, QStringList{"A <> " + literal});
    ASSERT_EQ(table->Triggers().Count(), 1);
    const QString trigger = dynamic_cast<TKORTrigger*>(table->GetTrigger(0))->Code();
    // The end is what matters: it holds the long text, so a body cut short or wrongly decoded
    // fails here, while the rebuilt header in front is left to the first import test.
    EXPECT_TRUE(trigger.endsWith("AS BEGIN NEW.A = " + literal + "; END")) << trigger.toStdString();
    EXPECT_EQ(dynamic_cast<TKORTrigger*>(table->GetTrigger(0))->Description(), c.text);
    TKORView* view = dictionary.FindView(QStringLiteral("V"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->Code().endsWith("WHERE A <> " + literal)) << view->Code().toStdString();
    EXPECT_EQ(view->Description(), c.text);
    TKORProcedure* procedure = dictionary.FindProcedure(QStringLiteral("P"));
    ASSERT_TRUE(procedure);
    EXPECT_TRUE(procedure->Code().endsWith(literal + "; BEGIN END")) << procedure->Code().toStdString();
    EXPECT_EQ(procedure->Description(), c.text);
  }
}

}  // namespace
