/*
 * Checks, by exact text comparison, the SQL that a template filler makes from statement templates
 * and a small model. The fixture builds the model anew before a test and points the filler at the
 * dictionary's own settings; a test then passes a template, from those settings or written inline,
 * to a Fill method. Templates mix plain text, %name% placeholders and brace sections that vanish
 * when their value is empty. Filling can also mark constraints, indexes and descriptions as
 * generated, and marks last through the test, so the order of fills matters wherever a mark is
 * read. The last helper checks call free functions and need no model.
 */
#include "zTemplateFiller.h"

#include "fixturetarget.h"
#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zOptions.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A model on the fixture target "testsql" (names in double quotes, literals in
// single quotes, ";" ends a statement), held by a real data dictionary:
//
//   CUSTOMER (CUST_ID INTEGER key, NAME VARCHAR(40) not null)
//   ORDERS   (ORDER_ID INTEGER key, QTY DECIMAL(10,2) check VALUE > 0,
//             STATUS CHAR(1) not null default N, NOTE VARCHAR(200),
//             CUST_ID from CUSTOMER)
//            check TC_QTY, unique TU_NOTE, index IDX_STATUS (STATUS DESC)
//   FK_ORDERS_CUSTOMER: CUSTOMER -> ORDERS, on delete cascade, on update restrict
//   D_CODE   domain VARCHAR(20) check and default; GEN_ORDERS sequence
class TemplateFillerTest : public ::testing::Test {
protected:
  // Builds the model in dependency order: options and target, then tables with their columns, then
  // the constraints and index that refer to those columns, and the relationship once both tables
  // have IDs. GoogleTest makes a new fixture object for every test, so edits and generated marks
  // never pass from one test to the next.
  void SetUp() override {
    // The options are not a member of the fixture, so a new fixture object does not renew them.
    // They are reset here and again in TearDown.
    Options().Reset();
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    // A pointer to the dictionary's settings, not a copy. Tests that edit templates through
    // dictionary.DatabaseSettings() rely on the filler seeing the change.
    settings = &dictionary.DatabaseSettings();
    filler.SetDatabaseSettings(settings);

    customer = NewEntity(QStringLiteral("CUSTOMER"));
    Column(*customer, QStringLiteral("CUST_ID"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
    Column(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"), QStringLiteral("40"))->SetNotNull(true);

    orders = NewEntity(QStringLiteral("ORDERS"));
    orderId = Column(*orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"));
    orderId->SetPrimaryKey(true);
    // Length and precision are set apart: length 10 and precision 2 come out as DECIMAL(10,2).
    qty = Column(*orders, QStringLiteral("QTY"), QStringLiteral("DECIMAL"), QStringLiteral("10"));
    qty->GetDataType().SetPrecision(2);
    // The check is written against the word VALUE. In a column's statement it comes out with the
    // column's name, as CHECK (QTY > 0), while the domain's check below keeps VALUE.
    qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
    status = Column(*orders, QStringLiteral("STATUS"), QStringLiteral("CHAR"), QStringLiteral("1"));
    status->SetNotNull(true);
    // The default is stored without quotes; the filler adds them for this CHAR column, giving
    // DEFAULT 'N'.
    status->SetDefaultValue(QStringLiteral("N"));
    note = Column(*orders, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    orders->PKConstraint().SetNameTemplate(QStringLiteral("PK_ORDERS"));
    check = orders->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->SetNameTemplate(QStringLiteral("TC_QTY"));
    // A table check names its column itself, so this text reaches the statement unchanged.
    check->SetValue(QStringLiteral("QTY < 1000"));
    unique = orders->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->SetNameTemplate(QStringLiteral("TU_NOTE"));
    unique->GetAttributeIDs().AddAttribute(*note);
    index = orders->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IDX_STATUS"));
    // This direction belongs to the index as a whole. A column without a direction of its own
    // takes it, provided the target has an index column template that places it.
    index->SetSortOption(QStringLiteral("DESC"));
    index->AttributeIDs().AddAttribute(*status);

    relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetNameTemplate(QStringLiteral("CUSTOMER_ORDERS"));
    relationship->FKConstraint().SetNameTemplate(QStringLiteral("FK_ORDERS_CUSTOMER"));
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    // Non-identifying keeps the migrated CUST_ID out of the child's key, so PK_ORDERS covers
    // ORDER_ID alone.
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    relationship->SetDeleteRule(TKORReferentialAction::Cascade);
    relationship->SetUpdateRule(TKORReferentialAction::Restrict);
    // Both ends must be set before these two calls, which give ORDERS its CUST_ID column. Its own
    // four columns exist by then, so CUST_ID stands last in the expected column lists.
    relationship->CreateForeignKeys();
    dictionary.PropagateKeys();

    domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
    domain->SetName(QStringLiteral("D_CODE"));
    domain->DataType().SetTypeName(QStringLiteral("VARCHAR"));
    domain->DataType().SetLength(QStringLiteral("20"));
    domain->SetCheckConstraint(QStringLiteral("VALUE IN ('A', 'B')"));
    domain->SetDefaultValue(QStringLiteral("A"));

    sequence = dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence);
    sequence->SetName(QStringLiteral("GEN_ORDERS"));
    sequence->SetSeed(1);
    sequence->SetIncrement(5);
    // The limit is text, not a number, because it may also hold a word such as "nomaxvalue", as
    // the Oracle cases show.
    sequence->SetMax(QStringLiteral("1000"));
  }
  void TearDown() override { Options().Reset(); }

  // The returned pointer is borrowed: nothing in the fixture deletes the objects it gets from the
  // dictionary.
  TKOREntity* NewEntity(const QString& name) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(name);
    return entity;
  }
  // Adds a column at the end of the entity, so the order of calls fixes the positions the tests
  // expect. An empty length leaves the type's default in place.
  static TKORAttribute* Column(TKOREntity& entity, const QString& name, const QString& type,
                               const QString& length = {}) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    attribute->GetDataType().SetTypeName(type);
    // Defaults go in after the type name and before the explicit length, so that a given length
    // wins. VARCHAR alone ends up as VARCHAR(50), and with "40" as VARCHAR(40).
    attribute->GetDataType().ApplyTypeDefaults();
    if (!length.isEmpty()) attribute->GetDataType().SetLength(length);
    return attribute;
  }
  TKORAttribute* CustId() const { return dynamic_cast<TKORAttribute*>(orders->Attributes().FindByName("CUST_ID")); }

  // Declared before the dictionary, so it is constructed first and destroyed after it. Keep this
  // order, since the dictionary is set to this target by its id.
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  const TKORDatabaseSettings* settings = nullptr;
  TKORTemplateFiller filler;
  // These pointers and those below are borrowed from the dictionary's model and are set in SetUp.
  TKOREntity *customer = nullptr, *orders = nullptr;
  TKORAttribute *orderId = nullptr, *qty = nullptr, *status = nullptr, *note = nullptr;
  TKORConstraint *check = nullptr, *unique = nullptr;
  TKORIndex* index = nullptr;
  TKORRelationship* relationship = nullptr;
  TKORDomain* domain = nullptr;
  TKORSequence* sequence = nullptr;
};

// One expected statement. The fill is a callable and not a ready string, so it runs inside the
// loop of ExpectStatements, under the case's trace and in table order; a case may therefore change
// the model just before it fills.
struct TGolden {
  const char* name;
  std::function<QString()> fill;
  QString statement;
};

// Runs the cases in order on one shared model, so a change made by one case stays for those after
// it. EXPECT_EQ does not stop the loop, and the trace puts the case's name into a failure message.
void ExpectStatements(const std::vector<TGolden>& cases) {
  for (const TGolden& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fill(), c.statement);
  }
}

// ---- Golden statements of the fixture target ------------------------------------------------

TEST_F(TemplateFillerTest, CreateTableHoldsColumnsKeyAndTableConstraints) {
  // Columns are joined by a bare comma, while the line breaks around the list belong to the
  // template. The column check comes out without a name, the table constraints with theirs.
  EXPECT_EQ(filler.FillTable(*orders, settings->SQLCreateTable),
            "CREATE TABLE \"ORDERS\" (\r\n"
            "\"ORDER_ID\" INTEGER NOT NULL,"
            "\"QTY\" DECIMAL(10,2) CHECK (QTY > 0),"
            "\"STATUS\" CHAR(1) DEFAULT 'N' NOT NULL,"
            "\"NOTE\" VARCHAR(200),"
            "\"CUST_ID\" INTEGER,\r\n"
            "  CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ORDER_ID\"),\r\n"
            "  CONSTRAINT \"TC_QTY\" CHECK (QTY < 1000),CONSTRAINT \"TU_NOTE\" UNIQUE (\"NOTE\")\r\n"
            ");");
  // What went into the statement is generated; the foreign key is not.
  for (const TKORConstraint* constraint : {&orders->PKConstraint(), check, unique, &qty->CheckConstraint(),
                                           &status->DefaultConstraint(), &status->NotNullConstraint()})
    EXPECT_EQ(constraint->GeneratedMark(), 2) << constraint->GetFullName().toStdString();
  // A mark of 2 stands for something a statement has carried and 0 for something none has. The
  // foreign key and the index have statements of their own, so creating the table must leave both
  // at 0; otherwise they would pass for already written.
  EXPECT_EQ(relationship->FKConstraint().GeneratedMark(), 0);
  EXPECT_EQ(index->GeneratedMark(), 0);
  EXPECT_EQ(orders->DescriptionMark(), 0);
}

TEST_F(TemplateFillerTest, StatementsOfEveryTemplateKind) {
  // The cases below capture this and the other locals by reference. That holds because
  // ExpectStatements runs them before it returns.
  const TKORDatabaseSettings& t = *settings;
  // The apostrophe tests escaping: it must come out doubled, as 'Order''s state'.
  status->SetDescription(QStringLiteral("Order's state"));
  orders->GetConstraints();  // binds the foreign key to its columns, as every generation run does
  TKORConstraint& fk = relationship->FKConstraint();
  TKORTrigger* trigger = orders->AddChild<TKORTrigger>();
  trigger->SetName(QStringLiteral("TRG_NOTE"));
  // Placeholders inside trigger code are filled, and the names come out quoted even within the
  // literal: '{%triggername%}' becomes '{"TRG_NOTE"}'.
  trigger->SetCode(QStringLiteral("AFTER INSERT AS BEGIN UPDATE %tablename% SET NOTE = '{%triggername%}'; END"));
  auto* view = dictionary.AddNewObject<TKORCodeObject>(KORObjectType::View);
  view->SetName(QStringLiteral("V_OPEN"));
  // The body is appended to the code the new object already holds, so any starting text is kept.
  // The unpaired brace in the literal would upset the output if code were searched for sections.
  view->SetCode(view->Code() + QStringLiteral("SELECT * FROM ORDERS WHERE NOTE <> '{'"));
  auto* procedure = dictionary.AddNewObject<TKORCodeObject>(KORObjectType::Procedure);
  procedure->SetName(QStringLiteral("P_CLOSE"));
  procedure->SetCode(procedure->Code() + QStringLiteral("AS BEGIN END"));

  // Positions count from 0, so STATUS, the third column, is at 2. A missing table description
  // comes out as nothing at all, not as '', which gives "IS ;". An empty template, as for
  // modify-column on this target, yields an empty statement. The temporary table carries names and
  // types alone, without NOT NULL, defaults or checks.
  ExpectStatements({
      {"drop table", [&] { return filler.FillTable(*orders, t.SQLDropTable); }, "DROP TABLE \"ORDERS\";"},
      {"table comment without a description", [&] { return filler.FillTable(*orders, t.SQLModifyTableComment); },
       "COMMENT ON TABLE \"ORDERS\" IS ;"},
      {"temporary table", [&] { return filler.FillTable(*orders, t.SQLCreateTempTable); },
       "CREATE TEMPORARY TABLE TMP_COPY (\"ORDER_ID\" INTEGER,\"QTY\" DECIMAL(10,2),\"STATUS\" CHAR(1),"
       "\"NOTE\" VARCHAR(200),\"CUST_ID\" INTEGER);"},
      {"copy data", [&] { return filler.FillTable(*orders, t.SQLCopyData); },
       "INSERT INTO \"ORDERS\" SELECT * FROM TMP_COPY;\r\nDROP TABLE TMP_COPY;"},
      {"add column", [&] { return filler.FillColumn(*status, t.SQLAddColumn); },
       "ALTER TABLE \"ORDERS\" ADD \"STATUS\" CHAR(1) DEFAULT 'N' NOT NULL;"},
      {"drop column", [&] { return filler.FillColumn(*status, t.SQLDropColumn); },
       "ALTER TABLE \"ORDERS\" DROP COLUMN \"STATUS\";"},
      {"column type", [&] { return filler.FillColumn(*status, t.SQLModifyColumnDataType); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" TYPE CHAR(1);"},
      {"column position", [&] { return filler.FillColumn(*status, t.SQLModifyPosition); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" POSITION 2;"},
      {"column comment", [&] { return filler.FillColumn(*status, t.SQLModifyColumnComment); },
       "COMMENT ON COLUMN \"ORDERS\".\"STATUS\" IS 'Order''s state';"},
      {"no modify-column template", [&] { return filler.FillColumn(*status, t.SQLModifyColumn); }, ""},
      {"create index", [&] { return filler.FillIndex(*index, t.SQLCreateIndex); },
       "CREATE INDEX \"IDX_STATUS\" ON \"ORDERS\" (\"STATUS\" DESC);"},
      {"drop index", [&] { return filler.FillIndex(*index, t.SQLDropIndex); }, "DROP INDEX \"IDX_STATUS\";"},
      {"add primary key", [&] { return filler.FillConstraint(orders->PKConstraint(), t.SQLAddPKConstraint); },
       "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"PK_ORDERS\" PRIMARY KEY (\"ORDER_ID\");"},
      {"add foreign key", [&] { return filler.FillConstraint(fk, t.SQLAddFKConstraint); },
       "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"FK_ORDERS_CUSTOMER\" FOREIGN KEY (\"CUST_ID\") REFERENCES "
       "\"CUSTOMER\" (\"CUST_ID\") ON DELETE CASCADE ON UPDATE RESTRICT;"},
      {"add table check", [&] { return filler.FillConstraint(*check, t.SQLAddCheckConstraint); },
       "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"TC_QTY\" CHECK (QTY < 1000);"},
      {"add unique", [&] { return filler.FillConstraint(*unique, t.SQLAddUniqueConstraint); },
       "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"TU_NOTE\" UNIQUE (\"NOTE\");"},
      // Column checks have no names on this target: the CONSTRAINT section goes.
      {"column check", [&] { return filler.FillConstraint(qty->CheckConstraint(), t.SQLAddCheckConstraint); },
       "ALTER TABLE \"ORDERS\" ADD CHECK (QTY > 0);"},
      {"add default", [&] { return filler.FillConstraint(status->DefaultConstraint(), t.SQLAddDefaultConstraint); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" SET DEFAULT 'N';"},
      {"add not null", [&] { return filler.FillConstraint(status->NotNullConstraint(), t.SQLAddNotNullConstraint); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" SET NOT NULL;"},
      {"drop constraint", [&] { return filler.FillConstraint(*check, t.SQLDropCheckConstraint); },
       "ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"TC_QTY\";"},
      {"drop foreign key", [&] { return filler.FillConstraint(fk, t.SQLDropFKConstraint); },
       "ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"FK_ORDERS_CUSTOMER\";"},
      {"drop not null", [&] { return filler.FillConstraint(status->NotNullConstraint(), t.SQLDropNotNullConstraint); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" DROP NOT NULL;"},
      {"drop default", [&] { return filler.FillConstraint(status->DefaultConstraint(), t.SQLDropDefaultConstraint); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" DROP DEFAULT;"},
      {"drop primary key", [&] { return filler.FillConstraint(orders->PKConstraint(), t.SQLDropPKConstraint); },
       "ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"PK_ORDERS\";"},
      {"set default", [&] { return filler.FillConstraint(status->DefaultConstraint(), t.SQLModifyColumnSetDefault); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" SET DEFAULT 'N';"},
      {"set not null", [&] { return filler.FillConstraint(status->NotNullConstraint(), t.SQLModifyColumnSetNotNull); },
       "ALTER TABLE \"ORDERS\" ALTER COLUMN \"STATUS\" SET NOT NULL;"},
      {"inline not null", [&] { return filler.FillColumn(*status, "%columnname% %notnullconstraint%"); },
       "\"STATUS\" NOT NULL"},
      {"create domain", [&] { return filler.FillDomain(*domain, t.SQLCreateDomain); },
       "CREATE DOMAIN \"D_CODE\" AS VARCHAR(20) DEFAULT 'A' CHECK (VALUE IN ('A', 'B'));"},
      {"drop domain", [&] { return filler.FillDomain(*domain, t.SQLDropDomain); }, "DROP DOMAIN \"D_CODE\";"},
      {"domain type", [&] { return filler.FillDomain(*domain, t.SQLModifyDomainDataType); },
       "ALTER DOMAIN \"D_CODE\" TYPE VARCHAR(20);"},
      {"domain default", [&] { return filler.FillDomain(*domain, t.SQLModifyDomainSetDefault); },
       "ALTER DOMAIN \"D_CODE\" SET DEFAULT 'A';"},
      {"domain check", [&] { return filler.FillDomain(*domain, t.SQLModifyDomainAddCheck); },
       "ALTER DOMAIN \"D_CODE\" ADD CHECK (VALUE IN ('A', 'B'));"},
      {"domain without default", [&] { return filler.FillDomain(*domain, t.SQLModifyDomainDropDefault); },
       "ALTER DOMAIN \"D_CODE\" DROP DEFAULT;"},
      {"domain without check", [&] { return filler.FillDomain(*domain, t.SQLModifyDomainDropCheck); },
       "ALTER DOMAIN \"D_CODE\" DROP CONSTRAINT;"},
      {"create sequence", [&] { return filler.FillSequence(*sequence, t.SQLCreateSequence); },
       "CREATE SEQUENCE \"GEN_ORDERS\" START WITH 1 INCREMENT BY 5 MAXVALUE 1000;"},
      {"drop sequence", [&] { return filler.FillSequence(*sequence, t.SQLDropSequence); },
       "DROP SEQUENCE \"GEN_ORDERS\";"},
      // The code's own placeholders are filled; its braces are the user's.
      {"create trigger", [&] { return filler.FillTrigger(*trigger, t.SQLCreateTrigger); },
       "CREATE TRIGGER \"TRG_NOTE\" FOR \"ORDERS\"\r\n"
       "AFTER INSERT AS BEGIN UPDATE \"ORDERS\" SET NOTE = '{\"TRG_NOTE\"}'; END;"},
      {"drop trigger", [&] { return filler.FillTrigger(*trigger, t.SQLDropTrigger); }, "DROP TRIGGER \"TRG_NOTE\";"},
      {"create view", [&] { return filler.FillView(*view, t.SQLCreateView); },
       "CREATE VIEW \"V_OPEN\" AS\r\nSELECT * FROM ORDERS WHERE NOTE <> '{';"},
      {"drop view", [&] { return filler.FillView(*view, t.SQLDropView); }, "DROP VIEW \"V_OPEN\";"},
      {"create procedure", [&] { return filler.FillProcedure(*procedure, t.SQLCreateProcedure); },
       "CREATE PROCEDURE \"P_CLOSE\"\r\nAS BEGIN END;"},
      {"drop procedure", [&] { return filler.FillProcedure(*procedure, t.SQLDropProcedure); },
       "DROP PROCEDURE \"P_CLOSE\";"},
  });
}

// The model's own statements come from the dictionary's filler.
TEST_F(TemplateFillerTest, ObjectsScriptThemselvesThroughTheDictionary) {
  EXPECT_EQ(status->GetColumnDefinition(), "\"STATUS\" CHAR(1) DEFAULT 'N' NOT NULL");
  // Asking a column for its definition leaves the marks alone, although the text holds the
  // default. The same default filled by FillColumn would be marked 2.
  EXPECT_EQ(status->DefaultConstraint().GeneratedMark(), 0);
  EXPECT_EQ(index->GetCreateScript(), "CREATE INDEX \"IDX_STATUS\" ON \"ORDERS\" (\"STATUS\" DESC);");
  // The entity's script is its create-table statement followed by further statements, the index
  // last. Comparing just the start and the end leaves what stands between them open.
  const QString script = orders->GetCreateScript();
  EXPECT_TRUE(script.startsWith(filler.FillTable(*orders, settings->SQLCreateTable))) << script.toStdString();
  EXPECT_TRUE(script.endsWith("\r\nCREATE INDEX \"IDX_STATUS\" ON \"ORDERS\" (\"STATUS\" DESC);"))
      << script.toStdString();
  EXPECT_EQ(domain->GetCreateScript(),
            "CREATE DOMAIN \"D_CODE\" AS VARCHAR(20) DEFAULT 'A' CHECK (VALUE IN ('A', 'B'));");
  EXPECT_EQ(sequence->GetCreateScript(), "CREATE SEQUENCE \"GEN_ORDERS\" START WITH 1 INCREMENT BY 5 MAXVALUE 1000;");
}

// ---- Values go in as they stand --------------------------------------------------------------

TEST_F(TemplateFillerTest, ValuesAreNeverReadAsTemplateText) {
  // A double quote inside a name is doubled within the quotes: Or"ders becomes "Or""ders". The
  // schema is quoted separately and put in front with a dot.
  TKOREntity* odd = NewEntity(QStringLiteral("Or\"ders"));
  odd->SetSchemaName(QStringLiteral("sa\"les"));
  // Holds everything that means something in a template: percent signs, braces, a real
  // placeholder, the #13#10 line break and the <# #> brace markers. All of these must survive as
  // plain text. The real line breaks do change: \r\n and \n each become one space.
  odd->SetDescription(QStringLiteral("It's 100% {done}\r\nsee %tablename% #13#10 <#x#>\nend"));
  TKORAttribute* column = Column(*odd, QStringLiteral("a\"b"), QStringLiteral("VARCHAR"), QStringLiteral("10"));
  // The closing brace stands before the opening one, so reading the value as template text would
  // pair it with braces of the template and cut the statement in the wrong place.
  column->SetCheckConstraint(QStringLiteral("NOTE <> '}' OR NOTE = '%tablename%{'"));
  column->SetDescription(QStringLiteral("{%columnname%}"));
  odd->SetTableOptions(QStringLiteral("{opt}"));
  // This script is an exception among the values: its %TableName% is filled, in any letter case,
  // while its braces, #13#10 and %terminator% stay as written.
  odd->SetEndTableScript(QStringLiteral("GRANT SELECT ON %TableName% TO {role}; -- #13#10 %terminator%"));

  EXPECT_EQ(filler.FillTable(*odd, settings->SQLModifyTableComment),
            "COMMENT ON TABLE \"sa\"\"les\".\"Or\"\"ders\" IS 'It''s 100% {done} see %tablename% #13#10 <#x#> end';");
  // The comment statement above carried the description, hence the mark.
  EXPECT_EQ(odd->DescriptionMark(), 2);
  // The check's braces open no section: the empty default's section before it
  // goes, the check's own stays.
  EXPECT_EQ(filler.FillColumn(*column, settings->SQLCreateColumn),
            "\"a\"\"b\" VARCHAR(10) CHECK (NOTE <> '}' OR NOTE = '%tablename%{')");
  EXPECT_EQ(filler.FillColumn(*column, settings->SQLModifyColumnComment),
            "COMMENT ON COLUMN \"sa\"\"les\".\"Or\"\"ders\".\"a\"\"b\" IS '{%columnname%}';");
  // Template text and value text look alike here but are treated differently. The outer braces of
  // "{ %tableoptions%}" go and those of "{opt}" stay, giving " {opt}". The #13#10 after the
  // terminator becomes a line break, while the one inside the script stays as six characters.
  EXPECT_EQ(
      filler.FillTable(*odd, "CREATE TABLE %tablename% (x int){ %tableoptions%}%terminator%#13#10%endtablescript%"),
      "CREATE TABLE \"sa\"\"les\".\"Or\"\"ders\" (x int) {opt};\r\n"
      "GRANT SELECT ON \"sa\"\"les\".\"Or\"\"ders\" TO {role}; -- #13#10 %terminator%");
}

TEST_F(TemplateFillerTest, SectionsGoWithTheirEmptyValues) {
  TKOREntity* log = NewEntity(QStringLiteral("LOG"));
  // No length is given, so the type's default of 50 shows in the statement below.
  Column(*log, QStringLiteral("MSG"), QStringLiteral("VARCHAR"));
  // No key and no table constraints: both sections go, their commas with them.
  EXPECT_EQ(filler.FillTable(*log, settings->SQLCreateTable), "CREATE TABLE \"LOG\" (\r\n\"MSG\" VARCHAR(50)\r\n);");
  // NOTE has no default, no NOT NULL and no collation at this point. The leading space belongs to
  // each section and goes with it, so nothing trails the name.
  EXPECT_EQ(filler.FillColumn(*note, "%columnname%{ DEFAULT %defaultvalue%}{ %notnull%}{ COLLATE %collate%}"),
            "\"NOTE\"");
  // With two of the three values set, just the default's section goes; the sections are judged one
  // by one.
  note->SetCollate(QStringLiteral("BIN"));
  note->SetNotNull(true);
  EXPECT_EQ(filler.FillColumn(*note, "%columnname%{ DEFAULT %defaultvalue%}{ %notnull%}{ COLLATE %collate%}"),
            "\"NOTE\" NOT NULL COLLATE BIN");
  // A foreign key without rules loses both rule sections.
  relationship->SetDeleteRule(TKORReferentialAction::None);
  relationship->SetUpdateRule(TKORReferentialAction::None);
  // Binds the foreign key to its columns and must come before the fill below, which lists the
  // referenced CUST_ID.
  orders->GetConstraints();
  // Compares the tail alone: the semicolon right after the parenthesis shows that both rule
  // sections went together with their spaces.
  EXPECT_TRUE(filler.FillConstraint(relationship->FKConstraint(), settings->SQLAddFKConstraint)
                  .endsWith("REFERENCES \"CUSTOMER\" (\"CUST_ID\");"));
}

// Pins down how placeholders are found. Percent signs that belong to none stay: "100%%tablename%%
// %%" gives 100%"ORDERS"% %%. A placeholder the statement's kind does not know stays too. Without
// an older model %oldcolumnname% is such a one, so its section keeps its braces; an older model
// lacking the column would instead remove the section.
TEST_F(TemplateFillerTest, PlaceholdersAndTemplateText) {
  ExpectStatements({
      {"first column", [&] { return filler.FillColumn(*orderId, "%columnname% %position% %prevcolumnname%"); },
       "\"ORDER_ID\" 0 FIRST"},
      {"third column", [&] { return filler.FillColumn(*status, "%columnname% %position% %prevcolumnname%"); },
       "\"STATUS\" 2 AFTER \"QTY\""},
      // Every step finds its placeholder in any case; a "when present" step
      // looks for it in lower case only.
      {"case of placeholders",
       [&] { return filler.FillTable(*orders, "%TableName%/%TableDescription%/%TABLENAME_NONFIXED%"); },
       "\"ORDERS\"/%TableDescription%/ORDERS"},
      {"unknown placeholder", [&] { return filler.FillTable(*orders, "%tablename% %columnname%"); },
       "\"ORDERS\" %columnname%"},
      {"text between percent signs",
       [&] { return filler.FillTable(*orders, "%{%tablename%}% 5% of %TableName%x%TableName_NonFixed%"); },
       "%\"ORDERS\"% 5% of \"ORDERS\"xORDERS"},
      {"placeholders side by side", [&] { return filler.FillTable(*orders, "%tablename%%TABLENAME_NONFIXED%"); },
       "\"ORDERS\"ORDERS"},
      {"percent signs around a placeholder", [&] { return filler.FillTable(*orders, "100%%tablename%% %%"); },
       "100%\"ORDERS\"% %%"},
      // The column's name is filled first and takes the percent sign both share.
      {"a percent sign two placeholders share", [&] { return filler.FillColumn(*status, "%tablename%columnname%"); },
       "%tablename\"STATUS\""},
      {"no old model", [&] { return filler.FillColumn(*status, "RENAME {x %oldcolumnname%}"); },
       "RENAME {x %oldcolumnname%}"},
      {"line breaks and braces of the template", [&] { return filler.FillTable(*orders, "%tablename% <#a#>#13#10;"); },
       "\"ORDERS\" {a}\r\n;"},
      {"data type", [&] { return filler.FillColumn(*qty, "%physicaldatatype%|%length%|%precision%|{%unsigned%}"); },
       "DECIMAL(10,2)|10|2|"},
      {"data type alone keeps the template text",
       [&] { return filler.FillDataType(qty->GetDataType(), "%length%#13#10"); }, "10#13#10"},
      {"domain of a column",
       [&] {
         // Runs when this case is reached, so the cases above still see NOTE without a domain.
         // From here on %datatype% is the domain's quoted name in place of VARCHAR(200).
         note->SetDomainID(domain->ID());
         return filler.FillColumn(*note, "%columnname% %datatype%{ /* %domainname% */}");
       },
       "\"NOTE\" \"D_CODE\" /* \"D_CODE\" */"},
      {"index column",
       [&] {
         // Needs both the index and the column: the name and the direction DESC come from the
         // index, the column name from the column.
         return filler.FillIndexColumn(*index, *status, "%indexname%.%indexcolumnname% %indexsortoption%%terminator%");
       },
       "\"IDX_STATUS\".\"STATUS\" DESC;"},
  });
}

// Starts with empty templates, which must return nothing and mark nothing. The zero checks have to
// stand before the real fills, because marks stay once they are set.
TEST_F(TemplateFillerTest, MarksOnlyWhatAStatementEmits) {
  EXPECT_TRUE(filler.FillConstraintAndMark(*check, QString()).isEmpty());
  EXPECT_TRUE(filler.FillIndexAndMark(*index, QString()).isEmpty());
  EXPECT_TRUE(filler.FillColumn(*status, QString()).isEmpty());
  EXPECT_TRUE(filler.FillTable(*orders, QString()).isEmpty());
  EXPECT_EQ(check->GeneratedMark(), 0);
  EXPECT_EQ(index->GeneratedMark(), 0);
  EXPECT_EQ(status->DefaultConstraint().GeneratedMark(), 0);

  // The results are dropped on purpose, as the marks are what counts. With a real template the
  // same two calls now mark their objects.
  filler.FillIndexAndMark(*index, settings->SQLCreateIndex);
  filler.FillConstraintAndMark(*check, settings->SQLAddCheckConstraint);
  EXPECT_EQ(index->GeneratedMark(), 2);
  EXPECT_EQ(check->GeneratedMark(), 2);
  // A column statement marks the column constraints it carries.
  filler.FillColumn(*status, "%columnname%{ %notnull%}");
  EXPECT_EQ(status->NotNullConstraint().GeneratedMark(), 2);
  // The template above named the NOT NULL constraint alone, so the default stays unmarked until
  // the next fill names it.
  EXPECT_EQ(status->DefaultConstraint().GeneratedMark(), 0);
  // STATUS has no check, so %checkconstraint% becomes empty. It stands outside a section, so the
  // space before it remains at the end of the text, and the absent check is not marked.
  EXPECT_EQ(filler.FillColumn(*status, "%columnname% %defaultconstraint% %checkconstraint%"),
            "\"STATUS\" DEFAULT 'N' ");
  EXPECT_EQ(status->DefaultConstraint().GeneratedMark(), 2);
  EXPECT_EQ(status->CheckConstraint().GeneratedMark(), 0);
  // Descriptions are marked when a statement carries them.
  filler.FillIndex(*index, "COMMENT ON INDEX %indexname% IS %indexdescription%");
  filler.FillDomain(*domain, "COMMENT ON DOMAIN %domainname% IS %domaindescription%");
  // This test gives neither object a description, yet both marks are expected: naming the
  // placeholder is enough. No column description was filled, so the one of STATUS stays at 0.
  EXPECT_EQ(index->DescriptionMark(), 2);
  EXPECT_EQ(domain->DescriptionMark(), 2);
  EXPECT_EQ(status->DescriptionMark(), 0);
}

// ---- Renames against the older model ----------------------------------------------------------

TEST_F(TemplateFillerTest, OldNamesComeFromTheOlderModel) {
  TKORDataDictionary old;
  // The copy must come before the renames, so that it keeps ORDERS, STATUS and D_CODE. Renamed
  // objects must still find their counterparts, so matching cannot rest on names.
  old.CopyFrom(dictionary);
  orders->SetName(QStringLiteral("PURCHASES"));
  status->SetName(QStringLiteral("STATE"));
  domain->SetName(QStringLiteral("D_KEY"));
  // Added after the copy, so the older model has no counterpart for it and the section with the
  // old name goes.
  TKORAttribute* added = Column(*orders, QStringLiteral("ADDED"), QStringLiteral("INTEGER"));
  // The filler is given the address of a local, so the fills that need old names have to run
  // before this test ends.
  filler.SetOldDictionary(&old);
  // The table's former name appears in the table's own rename alone. Column and constraint
  // statements already say "PURCHASES", even for %oldtablename%, so they fit a script in which the
  // table has been renamed first.
  ExpectStatements({
      {"table", [&] { return filler.FillTable(*orders, settings->SQLRenameTable); },
       "ALTER TABLE \"ORDERS\" RENAME TO \"PURCHASES\";"},
      {"column", [&] { return filler.FillColumn(*status, settings->SQLRenameColumn); },
       "ALTER TABLE \"PURCHASES\" ALTER COLUMN \"STATUS\" TO \"STATE\";"},
      {"domain", [&] { return filler.FillDomain(*domain, settings->SQLRenameDomain); },
       "ALTER DOMAIN \"D_CODE\" TO \"D_KEY\";"},
      {"constraint", [&] { return filler.FillConstraint(*check, "%oldconstraintname%|%oldtablename%"); },
       "\"TC_QTY\"|\"PURCHASES\""},
      {"no counterpart", [&] { return filler.FillColumn(*added, "ADD{ AFTER %oldcolumnname%}"); }, "ADD"},
  });
}

// ---- Autonumber triggers --------------------------------------------------------------------

TEST_F(TemplateFillerTest, AutonumberTriggerReadsItsColumnAndSequence) {
  orderId->SetSequenceID(sequence->ID());  // this target feeds the sequence through a trigger
  // An ASSERT and not an EXPECT: it ends the test here if there is no trigger, before item 0 is
  // read and used.
  ASSERT_EQ(orders->Triggers().Count(), 1);
  auto* trigger = static_cast<TKORTrigger*>(orders->Triggers().GetItem(0));
  // The trigger's name is read back from the trigger because the test does not choose it.
  // %triggercode% brings the whole CREATE TRIGGER text, with column and sequence names already
  // filled in; the closing semicolon comes from %terminator%.
  EXPECT_EQ(filler.FillTrigger(*trigger, "%triggercode%%terminator%"),
            "CREATE TRIGGER \"" + trigger->GetName() +
                "\" FOR \"ORDERS\" BEFORE INSERT AS\r\nBEGIN\r\n"
                "  IF (NEW.\"ORDER_ID\" IS NULL) THEN NEW.\"ORDER_ID\" = NEXT VALUE FOR \"GEN_ORDERS\";\r\nEND;");
  // The trigger's template may name the column and the sequence too.
  EXPECT_EQ(filler.FillTrigger(*trigger, "-- %columnname% %seqname%"), "-- \"ORDER_ID\" \"GEN_ORDERS\"");
}

// ---- Target helpers ------------------------------------------------------------------------

TEST_F(TemplateFillerTest, OracleSequenceClauses) {
  struct Case {
    const char* name;
    QString max, min, cacheCode, cache, out;
  };
  // A limit that is empty, blank or the NO word itself, in any case and with spaces around it,
  // gives the plain NO word: " NoMinValue " becomes NOMINVALUE. The cache code goes in as written;
  // "nocache" drops the 20 that "CACHE" puts after it. Without a code the section goes together
  // with its space.
  const Case cases[] = {
      {"blank limits", "", " ", "", "", "NOMAXVALUE NOMINVALUE"},
      {"written as none", "nomaxvalue", " NoMinValue ", "nocache", "20", "NOMAXVALUE NOMINVALUE nocache"},
      {"values", "1000", "5", "CACHE", "20", "MAXVALUE 1000 MINVALUE 5 CACHE 20"},
  };
  // The rounds share one sequence, so each must set all four fields, or a value would carry over
  // into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sequence->SetMax(c.max);
    sequence->SetMin(c.min);
    sequence->SetCacheCode(c.cacheCode);
    sequence->SetCache(c.cache);
    EXPECT_EQ(filler.FillSequence(*sequence, "%oraseqmax% %oraseqmin%{ %oraseqcache%}"), c.out);
  }
}

TEST_F(TemplateFillerTest, SqlServerDomainStatements) {
  // The five helpers are separated by line breaks that belong to the template, so an empty helper
  // still leaves its break behind.
  const QString helpers =
      "%mssqladdtype%#13#10%mssqlrule%#13#10%mssqlbindrule%#13#10%mssqldefault%#13#10%mssqlbindefault%";
  // The rule and the default are named after the domain, with _RULE and _DFT added. They are
  // created under quoted identifiers but bound through string literals, hence the change from
  // double to single quotes. The rule's VALUE becomes @value.
  EXPECT_EQ(filler.FillDomain(*domain, helpers),
            "EXEC sp_addtype \"D_CODE\", 'VARCHAR(20)','NULL'\r\n"
            "CREATE RULE \"D_CODE_RULE\" AS @value IN ('A', 'B')\r\n"
            "EXEC sp_bindrule 'D_CODE_RULE', 'D_CODE'\r\n"
            "CREATE DEFAULT \"D_CODE_DFT\" AS 'A'\r\n"
            "EXEC sp_bindefault 'D_CODE_DFT', 'D_CODE'");
  // A type without a length goes in bare; no rule and no default without values.
  auto* plain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
  // The apostrophe tells the two kinds of quoting apart: it stays single inside "D_N'UM" and is
  // doubled in the literal 'D_N''UM'.
  plain->SetName(QStringLiteral("D_N'UM"));
  plain->DataType().SetTypeName(QStringLiteral("INTEGER"));
  // Two breaks would be lost if empty helpers took their separators along; all four remain after
  // the first line.
  EXPECT_EQ(filler.FillDomain(*plain, helpers), "EXEC sp_addtype \"D_N'UM\", INTEGER,'NULL'\r\n\r\n\r\n\r\n");
  plain->SetCheckConstraint(QStringLiteral("VALUE > 0"));
  EXPECT_EQ(filler.FillDomain(*plain, "%mssqlbindrule%"), "EXEC sp_bindrule 'D_N''UM_RULE', 'D_N''UM'");

  // VALUE is replaced in any letter case, but just as a whole word outside quotes and brackets. So
  // evaluate and VALUE_1 stay, as do [value], 'value' and "Value", and an existing @value gets no
  // second sign.
  EXPECT_EQ(
      MsSqlRuleValueText("Value > 0 AND evaluate(value) <> [value] AND 'value' <> @value AND \"Value\" <> VALUE_1"),
      "@value > 0 AND evaluate(@value) <> [value] AND 'value' <> @value AND \"Value\" <> VALUE_1");
  // A doubled apostrophe does not end the literal. Were it taken for the end, the value inside the
  // literal would be replaced as well.
  EXPECT_EQ(MsSqlRuleValueText("x = 'it''s value' OR value = 1"), "x = 'it''s value' OR @value = 1");
}

TEST(TemplateFillerHelpers, RuleTexts) {
  struct Case {
    TKORReferentialAction action;
    QString onDelete, onUpdate;
  };
  // The last entry is a number outside the listed actions. It must give empty text just as None
  // does, so that a section around the rule drops out.
  const Case cases[] = {
      {TKORReferentialAction::None, "", ""},
      {TKORReferentialAction::Restrict, "ON DELETE RESTRICT", "ON UPDATE RESTRICT"},
      {TKORReferentialAction::Cascade, "ON DELETE CASCADE", "ON UPDATE CASCADE"},
      {TKORReferentialAction::SetNull, "ON DELETE SET NULL", "ON UPDATE SET NULL"},
      {TKORReferentialAction::SetDefault, "ON DELETE SET DEFAULT", "ON UPDATE SET DEFAULT"},
      {static_cast<TKORReferentialAction>(9), "", ""},
  };
  for (const Case& c : cases) {
    // The cast lets the trace print the action as a number.
    SCOPED_TRACE(static_cast<int>(c.action));
    EXPECT_EQ(DeleteRuleText(c.action), c.onDelete);
    EXPECT_EQ(UpdateRuleText(c.action), c.onUpdate);
  }
}

TEST(TemplateFillerHelpers, TemplateTextForms) {
  // Each brace is replaced on its own, paired or not, so the extra closing brace gets its own
  // marker.
  EXPECT_EQ(ProtectBraces("{a}}"), "<#a#>#>");
  // A \r\n pair counts as one break and gives one space; a lone \n or \r gives one as well.
  EXPECT_EQ(ProtectBracesAndLineBreaks("{a}\r\nb\nc\rd"), "<#a#> b c d");
  EXPECT_EQ(RestoreTemplateText("<#a#>#13#10b"), "{a}\r\nb");
  // "#13#10" comes first: "<#13#10" is "<" and a line break.
  EXPECT_EQ(RestoreTemplateText("<#13#10#>"), "<\r\n}");
  // Protecting and restoring cancel out for text with braces. The variant that also replaces line
  // breaks cannot be undone this way, because a space does not tell what it was.
  EXPECT_EQ(RestoreTemplateText(ProtectBraces("x {y} z")), "x {y} z");
}

TEST_F(TemplateFillerTest, WithoutATargetNamesGoInBare) {
  // This filler never gets settings. Names then go in without quotes and the terminator is empty,
  // but literals keep single quotes and doubled apostrophes.
  TKORTemplateFiller bare;
  EXPECT_EQ(bare.FillTable(*orders, "DROP TABLE %tablename%%terminator%"), "DROP TABLE ORDERS");
  EXPECT_EQ(bare.DescriptionLiteral("it's"), "'it''s'");
}

TEST_F(TemplateFillerTest, IndexColumnsWithoutAColumnTemplate) {
  index->AttributeIDs().AddAttribute(*orderId);
  // Cleared through the dictionary, whose settings the filler points at. Without the column
  // template the names are joined by bare commas and the index's DESC disappears, since that
  // template is what places it.
  dictionary.DatabaseSettings().SQLIndexColumn.clear();
  EXPECT_EQ(filler.FillIndex(*index, settings->SQLCreateIndex),
            "CREATE INDEX \"IDX_STATUS\" ON \"ORDERS\" (\"STATUS\",\"ORDER_ID\");");
  index->SetIndexType(QStringLiteral("UNIQUE"));
  // The space stands inside the section, after the placeholder, so an index without a type would
  // give "CREATE INDEX" with a single space.
  EXPECT_EQ(filler.FillIndex(*index, "CREATE {%indextype% }INDEX %indexname%"), "CREATE UNIQUE INDEX \"IDX_STATUS\"");
}

// A column's own direction and prefix length, a key column's prefix, the
// key's index words and a column's ON UPDATE, where the templates place them.
TEST_F(TemplateFillerTest, ColumnPartsOfIndexesKeysAndColumns) {
  // A writable reference to the same object that settings points to as const, so templates changed
  // here take effect in the next fill.
  TKORDatabaseSettings& t = dictionary.DatabaseSettings();
  t.SQLIndexColumn = QStringLiteral("%indexcolumnname%{(%indexcolumnprefix%)}{ %indexsortoption%}");
  t.SQLKeyColumn = QStringLiteral("%keycolumnname%{(%keycolumnprefix%)}");
  index->AttributeIDs().AddAttribute(*note);
  index->AttributeIDs().AddAttribute(*orderId);
  // The index's own direction serves as the fallback: STATUS and NOTE take ASC from it, while
  // ORDER_ID overrides it with its own DESC below.
  index->SetSortOption(QStringLiteral("ASC"));
  // Prefix lengths and directions are kept by column ID within the index, so the same column may
  // be set differently in the key: ORDER_ID has no prefix here but one of 4 there.
  index->Columns().SetPrefixLength(note->ID(), 20);
  index->Columns().SetSortOption(orderId->ID(), QStringLiteral("DESC"));
  orders->KeyColumns().SetPrefixLength(orderId->ID(), 4);
  orders->SetKeyType(QStringLiteral("NONCLUSTERED"));
  orders->SetKeyOptions(QStringLiteral("WITH (FILLFACTOR = 80)"));
  note->SetOnUpdate(QStringLiteral("CURRENT_TIMESTAMP"));
  ExpectStatements({
      {"index", [&] { return filler.FillIndex(*index, "(%indexcolumns%)"); },
       "(\"STATUS\" ASC,\"NOTE\"(20) ASC,\"ORDER_ID\" DESC)"},
      {"key",
       [&] {
         return filler.FillConstraint(orders->PKConstraint(),
                                      "PRIMARY KEY{ %keytype%} (%constraintcolumns%){ %keyoptions%}");
       },
       "PRIMARY KEY NONCLUSTERED (\"ORDER_ID\"(4)) WITH (FILLFACTOR = 80)"},
      {"column", [&] { return filler.FillColumn(*note, "%columnname%{ ON UPDATE %onupdate%}"); },
       "\"NOTE\" ON UPDATE CURRENT_TIMESTAMP"},
      {"column without", [&] { return filler.FillColumn(*qty, "%columnname%{ ON UPDATE %onupdate%}"); }, "\"QTY\""},
  });
  // A target without a key column template names the key's columns alone.
  t.SQLKeyColumn.clear();
  // The prefix length 4 is still set on the key column, but with no template to place it, it does
  // not appear.
  EXPECT_EQ(filler.FillConstraint(orders->PKConstraint(), "(%constraintcolumns%)"), "(\"ORDER_ID\")");
}

}  // namespace
