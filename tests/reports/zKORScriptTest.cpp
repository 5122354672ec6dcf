// The include files of a script template's run: their exact lines where the
// layout is fixed, and every value read back through the interpreter, so that
// quoting is proved by the language itself rather than by a second parser.

#include "zKORScript.h"

#include "model/zGenerationFixture.h"
#include "testsupport.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;
using TestSupport::TGenerationModel;

namespace {

// The test framework builds a new object for each test, so changes to the model, the settings and
// the folders do not reach the next one. A test changes the model first and then has the include
// files written, since they hold the values as they are at that moment.
class KORScriptTest : public ::testing::Test {
protected:
  // The folders have to exist before the script object writes to them. The ASSERTs end the set-up
  // at the first failure, and the test body is then skipped.
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    ASSERT_TRUE(QDir().mkpath(OutputFolder()));
    m_script.SetDataFolder(DataFolder());
    m_script.SetOutputFolder(OutputFolder());
    // Only the address is passed, so a test can still change the settings afterwards. They are
    // declared before m_script and so outlive it.
    m_script.SetSettings(&m_projectSettings);
  }
  // The path ends with a slash because the tests append file names to it directly.
  QString DataFolder() const { return m_folder.path() + QStringLiteral("/data/"); }
  QString OutputFolder() const { return m_folder.path() + QStringLiteral("/out/"); }
  // Gives the lines of a written include file without their line ends. The last CR LF is cut off
  // first, or the split would add an empty line at the end and the counts would be one too high.
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  QStringList Lines(const char* file) const {
    QString text = QString::fromUtf8(TestSupport::ReadBytes(DataFolder() + QLatin1String(file)));
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }
  // Runs the statements after the three include directives; the output, or
  // the first message.
  QString Run(const QString& statements) {
    // Written again on each call, so the script sees the changes the test has just made to the
    // model.
    m_script.WriteIncludeFiles(dictionary);
    const QString source = QStringLiteral("{$I dbset.inc}\n{$I repopt.inc}\n{$I datadict.inc}\n") + statements;
    // The messages are returned in place of the output, so that a failed comparison in a test
    // shows the compile or run-time error itself.
    if (!m_script.ExecuteScript(source.toUtf8(), QStringLiteral("test.pas")))
      return (m_script.CompileMessages() + m_script.ExecMessages()).join(u'\n');
    return m_script.Output();
  }

  TFixtureTarget target;
  // Declared before the model, which is built on it; members are constructed in the order of their
  // declaration.
  TKORDataDictionary dictionary;
  TGenerationModel model{dictionary};
  TKORSettingsList m_projectSettings;
  TKORScript m_script;
  QTemporaryDir m_folder;
};

// Other templates rely on the names, the order and the bounds in these files, so they are compared
// as text here and not only through the interpreter.
TEST_F(KORScriptTest, TheLayoutOfTheThreeFilesIsFixed) {
  // The apostrophe in the second value has to come out doubled, as 'It''s mine', to stay inside
  // its literal.
  m_script.SetReportConstants({{QStringLiteral("C_REPORTTYPE"), QStringLiteral("HTML")},
                               {QStringLiteral("C_REPORTNAME"), QStringLiteral("It's mine")}});
  // Without its one sequence the model has an empty group, which shows how a count of 0 is
  // written.
  dictionary.DeleteObject(model.sequence);
  m_script.WriteIncludeFiles(dictionary);

  EXPECT_EQ(Lines("dbset.inc").mid(0, 3),
            (QStringList{"const C_QUOTE = '''';", "const C_BRACKETBEGIN = '\"';", "const C_BRACKETEND = '\"';"}));
  EXPECT_EQ(Lines("dbset.inc").size(), 15);
  // The file holds just the constants that were set, in the order they were given.
  EXPECT_EQ(Lines("repopt.inc"),
            (QStringList{"const C_REPORTTYPE = 'HTML';", "const C_REPORTNAME = 'It''s mine';"}));

  // From here on the name model means the lines of the file and hides the fixture's member, so
  // changes to the model have to come before this line.
  const QStringList model = Lines(TKORScript::kModelFile);
  EXPECT_EQ(model.mid(0, 3), (QStringList{"", "//Project", "const C_PROJECTFILENAME = '';"}));
  EXPECT_TRUE(model.contains(QStringLiteral("const C_TARGETDBMS = 'testsql';")));
  // The arrays run from 0 to the count itself, one row more than there are objects. That keeps the
  // bounds valid when a group is empty: 0..0 for the sequences.
  for (const char* line :
       {"//Sequences", "const arSeqCount = 0;", "type TSequences=array[0..arSeqCount,0..11] of string;",
        "type TAttributes=array[0..arAttrCount,0..34] of string;", "var ForeignKeys:TForeignKeys;",
        "const arAttrSelCol = 34;", "Entities[0, arEntSelCol] := '0';", "//ForeignKeys"})
    EXPECT_TRUE(model.contains(QLatin1String(line))) << line;
  // The object groups follow the variables in their own order; no sequence rows.
  const qsizetype variables = model.indexOf(QStringLiteral("var Constraints:TConstraints;"));
  // The search starts at the last variable because headings such as //Sequences also stand above
  // the constants further up. Counting from the top would mix the two.
  QStringList groups;
  for (qsizetype i = variables; i < model.size(); ++i)
    if (model[i].startsWith(QLatin1String("//"))) groups.append(model[i]);
  EXPECT_EQ(groups, (QStringList{"//Entities", "//Attributes", "//Triggers", "//Indexes", "//Constraints",
                                 "//Relationships", "//ForeignKeys", "//Domains", "//Sequences", "//Procedures",
                                 "//Views"}));
  // The search text with its bracket matches assignments to a row, not the type TSequences=array,
  // so an empty result means that no row was written.
  EXPECT_FALSE(model.filter(QStringLiteral("Sequences[")).size());
  // A column never written has no line; its cell stays empty.
  EXPECT_TRUE(model.filter(QStringLiteral("arAttrUnique")).size() == 2);  // the two constants only
  // Count agrees with the file: the deleted sequence is gone, and the three entities of the
  // fixture remain.
  EXPECT_EQ(m_script.Count(TKORScript::TGroup::Sequences), 0);
  EXPECT_EQ(m_script.Count(TKORScript::TGroup::Entities), 3);
}

// Names, descriptions, options and settings are free text that ends up inside script source. Each
// value here would break out of its literal if quoting failed, and the script then reads it back
// unchanged apart from its line breaks.
TEST_F(KORScriptTest, HostileTextsStayTextAndLineBreaksReadAsTheirCode) {
  // Written without doubling the apostrophe, this would close the literal, delete a file and turn
  // the rest of the line into a comment.
  const QString hostile = QStringLiteral("x'; DeleteFile('keep.txt'); //");
  model.customer->SetName(QStringLiteral("O'Brien"));
  model.customer->SetDescription(QStringLiteral("first\r\nsecond\nthird it's"));
  model.name->SetName(hostile);
  // The braces would end a comment and start an include directive if they were read as source.
  // Inside a literal they are plain characters.
  model.index->SetIndexOptions(QStringLiteral("}{$I repopt.inc}"));
  m_projectSettings.StoreValue(QStringLiteral("ProjectName"), QStringLiteral("A\rB"));
  m_script.SetReportConstants({{QStringLiteral("C_REPORTIMAGEMAP"), QStringLiteral("<map name='m'>\r\n</map>")}});
  // The file lies in the output folder, where a relative name in DeleteFile would find it, so the
  // attempt would succeed if the text were ever run.
  TestSupport::WriteBytes(OutputFolder() + QStringLiteral("keep.txt"), "kept");

  // CR LF, a lone LF and a lone CR all read back as the six characters #13#10. They stand inside
  // the quotes, so the script sees them as text and not as a line break; a template has to turn
  // them into breaks itself.
  EXPECT_EQ(Run(QStringLiteral("PrintLn(Entities[0, arEntName]); PrintLn(Entities[0, arEntDescription]);"
                               "PrintLn(Attributes[1, arAttrName]); PrintLn(Indexes[0, arIdxOptions]);"
                               "PrintLn(C_PROJECTNAME); PrintLn(C_REPORTIMAGEMAP);")),
            QStringLiteral("O'Brien\nfirst#13#10second#13#10third it's\n") + hostile +
                QStringLiteral("\n}{$I repopt.inc}\nA#13#10B\n<map name='m'>#13#10</map>\n"));
  // The proof that the name was only printed: had it run as a statement, the file would be gone.
  EXPECT_TRUE(QFile::exists(OutputFolder() + QStringLiteral("keep.txt")));
}

TEST_F(KORScriptTest, ValuesOfEveryGroupReadBack) {
  // A parent with a key of two columns gives two key pairs of one relationship.
  auto* part = model.New<TKOREntity>(KORObjectType::Entity, QStringLiteral("PART"));
  // PART comes after the fixture's three entities, so it is row 3 in the script. Its two key
  // columns are what makes the relationship below yield two rows.
  TKORAttribute* p1 = TGenerationModel::Column(*part, QStringLiteral("P1"), QStringLiteral("INTEGER"));
  p1->SetPrimaryKey(true);
  TGenerationModel::Column(*part, QStringLiteral("P2"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
  // The fixture already has two relationships with one key pair each, so this one is row 2 of the
  // relationships, and its pairs are rows 2 and 3 of the foreign keys, four in all.
  TKORRelationship* partOrders = model.Link(*part, QStringLiteral("PART_ORDERS"));
  TKORAttribute* note = TGenerationModel::Column(*model.customer, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"));
  // The default of a text column is expected back in quotes, 'abc'.
  note->SetDefaultValue(QStringLiteral("abc"));
  TKORAttribute* made = TGenerationModel::Column(*model.customer, QStringLiteral("MADE"), QStringLiteral("DATE"));
  // Square brackets mark an expression: they are taken off and the rest is written without quotes,
  // although the column is no number.
  made->SetDefaultValue(QStringLiteral("[getdate()]"));
  TKORAttribute* total = TGenerationModel::Column(*model.customer, QStringLiteral("TOTAL"), QStringLiteral("INTEGER"));
  // VALUE stands for the column and is replaced by its name, but only as a whole word outside
  // quotes. TOTALVALUE and the literal 'VALUE' have to survive, which gives TOTALVALUE > TOTAL and
  // TOTAL <> 'VALUE'.
  total->SetCheckConstraint(QStringLiteral("TOTALVALUE > VALUE and VALUE <> 'VALUE'"));
  total->SetDefaultValue(QStringLiteral("7"));

  // Rows by the row helpers of the script: the first row whose column holds the text.
  const QString finder = QStringLiteral(R"(
function AttrRow(const Name: String): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 0 to arAttrCount - 1 do
    if Attributes[i, arAttrName] = Name then Result := i;
end;
function ConRow(const Kind, Entity: String): Integer;
var i: Integer;
begin
  Result := -1;
  for i := arConCount - 1 downto 0 do
    if (Constraints[i, arConType] = Kind) and (Constraints[i, arConEntName] = Entity) then Result := i;
end;
procedure Show(const Text: String); begin PrintLn(Text) end;
)");
  // Each Show prints one line, so the lines match the expected list in order. ConRow counts down
  // without leaving its loop, so the lowest matching row remains. The last line reads the spare
  // row at arRelCount, which is inside the bounds but was never filled and so gives an empty name.
  const QString output = Run(finder + QStringLiteral(R"(
Show(Attributes[AttrRow('NOTE'), arAttrDefaultValue]);
Show(Attributes[AttrRow('MADE'), arAttrDefaultValue]);
Show(Attributes[AttrRow('TOTAL'), arAttrDefaultValue]);
Show(Attributes[AttrRow('TOTAL'), arAttrCheckConstraint]);
Show(Attributes[AttrRow('QTY'), arAttrCheckConstraint]);
Show(Attributes[AttrRow('NAME'), arAttrNotNull] + ' ' + Attributes[AttrRow('ORDER_ID'), arAttrPK]);
Show(Attributes[AttrRow('CODE'), arAttrDomainName] + ' ' + Attributes[AttrRow('CODE'), arAttrScriptDataType]);
Show(IntToStr(GetListItem(Entities[3, arEntPKAttributeIDs], 0)) + ' ' + Entities[3, arEntAttrCount]);
Show(Constraints[ConRow('Not Null', 'CUSTOMER'), arConRelID] + '|' +
     Constraints[ConRow('Not Null', 'CUSTOMER'), arConParentAttributeIDs] + '|' +
     Constraints[ConRow('Not Null', 'CUSTOMER'), arConParentEntID]);
Show(Constraints[ConRow('Foreign Key', 'ORDERS'), arConParentEntName]);
Show(IntToStr(arFKCount) + ' ' + ForeignKeys[2, arFKRelID] + ' ' + ForeignKeys[3, arFKRelID] + ' ' +
     ForeignKeys[2, arFKParentAttrName] + ',' + ForeignKeys[3, arFKParentAttrName]);
Show(Relationships[2, arRelName] + ' ' + Relationships[2, arRelType] + ' ' + Relationships[2, arRelParentName]);
Show(Domains[0, arDomCheckConstraint] + ' ' + Domains[0, arDomScriptDataType]);
Show(Triggers[0, arTrgEntName] + ' ' + Triggers[0, arTrgCode] + ' [' + Triggers[0, arTrgWhen] + ']');
Show(Indexes[0, arIdxAttributes] + ' ' + Sequences[0, arSeqName] + ' ' + Views[0, arViewName] + ' ' +
     Procedures[0, arProcCode]);
Show(IntToStr(arRelCount) + ' ' + Relationships[arRelCount, arRelName] + '.');
)"));
  // The list ends with an empty string because the last PrintLn also ends its line. A constraint
  // that belongs to no relationship has -1 as its relationship and empty parent fields, hence
  // "-1||". The domain's own check keeps the word VALUE, since there is no column to put in its
  // place.
  EXPECT_EQ(output.split(u'\n'),
            (QStringList{"'abc'", "getdate()", "7", "TOTALVALUE > TOTAL and TOTAL <> 'VALUE'", "QTY > 0", "Yes Yes",
                         "D_CODE D_CODE", QString::number(p1->ID()) + QStringLiteral(" 2"),
                         "-1||", "CUSTOMER",
                         QStringLiteral("4 %1 %1 P1,P2").arg(partOrders->ID()),
                         "PART_ORDERS 1 PART", "VALUE <> '' VARCHAR(20)", "ORDERS AS BEGIN END []",
                         "QTY GEN_ORDERS V_CUST CREATE PROCEDURE P_CLEAN AS BEGIN END", "3 .", ""}))
      << output.toStdString();
}

// The literal is compared as source text here, while the tests above see only what the interpreter
// makes of it.
TEST_F(KORScriptTest, LiteralsOfTheTemplateLanguage) {
  const struct {
    const char* value;
    // The outer quotes belong to the expected text, so an empty value is two quotes and a value of
    // two apostrophes is six: each one doubled, plus the pair around them.
    const char* literal;
  } cases[] = {
      {"", "''"},
      {"it's", "'it''s'"},
      {"first\r\nsecond", "'first#13#10second'"},
      {"a\rb\nc\r\r\nd", "'a#13#10b#13#10c#13#10#13#10d'"},
      {"''", "''''''"},
  };
  // A CR LF pair has to be taken as one break before a lone CR or LF is looked for. In c, CR, CR,
  // LF, d the first CR is one break and the pair after it a second, so #13#10 appears twice and
  // not three times.
  for (const auto& [value, literal] : cases)
    EXPECT_EQ(TKORScript::PascalLiteral(QString::fromUtf8(value)), QLatin1String(literal)) << value;
}

}  // namespace

namespace {

// The shipped data dictionary template on the fixture model: every page of
// the HTML kind, or the one document of the others.
TEST_F(KORScriptTest, TheShippedDataDictionaryTemplateRuns) {
  // The include file defines only the constants listed here, so a constant the template names but
  // the list lacks would be a compile error. Values without content are still passed for that
  // reason. The output folder given to the template is the same one its file functions are
  // confined to, so the pages it writes are allowed.
  QList<QPair<QString, QString>> constants{{QStringLiteral("C_REPORTTYPE"), QStringLiteral("HTML")},
                                           {QStringLiteral("C_REPORTNAME"), QStringLiteral("Shop")},
                                           {QStringLiteral("C_REPORTOUTPUTFILE"), QString()},
                                           {QStringLiteral("C_REPORTOUTPUTDIR"), OutputFolder()},
                                           {QStringLiteral("C_REPORTSTYLESHEET"), QStringLiteral("quintor.css")},
                                           {QStringLiteral("C_REPORTDIAGRAMNAME"), QStringLiteral("Main")},
                                           {QStringLiteral("C_REPORTDIAGRAMIMAGEFILE"), QString()},
                                           {QStringLiteral("C_REPORTDIAGRAMIMAGEWIDTH"), QStringLiteral("0")},
                                           {QStringLiteral("C_REPORTDIAGRAMIMAGEHEIGHT"), QStringLiteral("0")},
                                           {QStringLiteral("C_REPORTIMAGEMAP"), QString()},
                                           {QStringLiteral("C_REPORTRTFHEXIMAGEFILE"), QString()}};
  // The options differ only in the end of their names and all get the value 1, which keeps the
  // table short. The prefix C_REPORT is added to each.
  for (const char* option :
       {"SORTOBJECTS", "SELECTIONONLY", "ERDIAGRAM", "ENTITIESLIST", "ENTITYDETAILS", "ATTRIBUTESLIST",
        "ATTRIBUTEDETAILS", "RELATIONSHIPSLIST", "RELATIONSHIPDETAILS", "DOMAINSLIST", "DOMAINDETAILS",
        "PROCEDURESLIST", "PROCEDUREDETAILS", "VIEWSLIST", "VIEWDETAILS", "SEQUENCESLIST", "SEQUENCEDETAILS",
        "INDEXES", "TRIGGERS", "TABLECONSTRAINTS", "ALLCONSTRAINTS", "USELINKS", "OBJECTBROWSER"})
    constants.append({QStringLiteral("C_REPORT") + QLatin1String(option), QStringLiteral("1")});
  m_script.SetReportConstants(constants);
  // The template's own include files are looked for here. The macro has to be a string literal,
  // because the compiler joins it to the text beside it.
  m_script.SetTemplateFolders({QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates")});
  const QByteArray script =
      TestSupport::ReadBytes(QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates/datadictionary.pas"));
  // RunScript takes the dictionary along with the template, so this test does not write the
  // include files itself as Run does. On a failure the messages of both stages are shown, since
  // either may hold the cause.
  ASSERT_TRUE(m_script.RunScript(script, QStringLiteral("datadictionary.pas"), dictionary))
      << (m_script.CompileMessages() + m_script.ExecMessages()).join(u'\n').toStdString();
  // Looking into the folder shows that the pages were really written; a run without errors could
  // also have produced nothing.
  const QStringList pages = QDir(OutputFolder()).entryList(QDir::Files, QDir::Name);
  EXPECT_TRUE(pages.contains(QStringLiteral("index.html"))) << pages.join(u' ').toStdString();
  const QString entities = QString::fromUtf8(TestSupport::ReadBytes(OutputFolder() + QStringLiteral("entd.html")));
  // A table name of the fixture has to reach the page, so a page made of the frame alone does not
  // pass.
  EXPECT_TRUE(entities.contains(QStringLiteral("CUSTOMER"))) << entities.toStdString();
}

}  // namespace

namespace {

TEST_F(KORScriptTest, TheShippedTextTemplatePrintsTheReport) {
  // An apostrophe in the model also has to survive the way through the include files when a
  // shipped template reads them.
  model.name->SetDescription(QStringLiteral("it's"));
  // Unlike the HTML template, this one compiles with the report name as its only constant.
  m_script.SetReportConstants({{QStringLiteral("C_REPORTNAME"), QStringLiteral("Text")}});
  m_script.SetTemplateFolders({QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates")});
  const QByteArray script =
      TestSupport::ReadBytes(QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates/textdictionary.pas"));
  ASSERT_TRUE(m_script.RunScript(script, QStringLiteral("textdictionary.pas"), dictionary))
      << (m_script.CompileMessages() + m_script.ExecMessages()).join(u'\n').toStdString();
  const QStringList lines = m_script.Output().split(u'\n');
  // The line under the title is as long as the title, four signs for "Text". The project name is
  // empty because the fixture's settings hold none, yet the label keeps its padding.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"Text", "====", "Project:     "}));
  EXPECT_TRUE(lines.contains(QStringLiteral("Table ORDERS"))) << m_script.Output().toStdString();
  // The exact blanks are part of the check: the columns of the report are lined up by padding, so
  // a changed width fails here.
  EXPECT_TRUE(lines.contains(QStringLiteral("  PK    ORDER_ID                       INTEGER              NOT NULL")))
      << m_script.Output().toStdString();
  // The arrow runs from the parent table to the child table of the relationship.
  EXPECT_TRUE(lines.contains(QStringLiteral("  CUSTOMER_ORDERS: CUSTOMER -> ORDERS")));
  // Nothing but the printed text: the template writes no file.
  EXPECT_TRUE(QDir(OutputFolder()).isEmpty());
}

}  // namespace
