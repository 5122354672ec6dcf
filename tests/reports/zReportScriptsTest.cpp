// Script templates run as reports: the shipped templates on the shop and on a
// real imported schema, checked by independent readers, and what a failed or
// missing template does.

#include "reportfixture.h"
#include "zAutoLayout.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zExceptions.h"
#include "zImageExport.h"
#include "zReportScripts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace ReportTest;

namespace {

// Runs script templates through TKORReport and checks both what they write and how they fail. The
// settings choose a template by kind and name; Templates() builds a folder of the test's own,
// which Generate() hands to the report in place of the default one. During a test, script errors
// go to `shown`, so a script that reported an error can be told from a report that threw. The last
// test does without the fixture and installs the same hook itself, on a project imported from an
// Access file.
class ScriptReportTest : public TShopReportTest {
protected:
  void SetUp() override {
    TShopReportTest::SetUp();
    // The call returns the display that was set before, which is kept so that TearDown() can put
    // it back. The lambda holds `this`, so it must not stay installed after the test.
    m_display = SetScriptErrorsDisplay([this](const QString& messages) { shown.append(messages); });
  }
  void TearDown() override {
    SetScriptErrorsDisplay(std::move(m_display));
    TShopReportTest::TearDown();
  }
  // A script that fails gives false, with its message in `shown`; a template file that is missing
  // comes out as an exception instead. With no folder given, the report keeps its default
  // templates.
  bool Generate(const TKORReportSettings& settings, const QString& templates = QString()) {
    TKORReport report(*shop->project, settings);
    if (!templates.isEmpty()) report.SetTemplatesFolder(templates);
    return report.Generate();
  }
  // A templates folder of the test's own: the definitions and the files given.
  QString Templates(const QByteArray& definitions, const QList<QPair<QString, QByteArray>>& files = {}) const {
    // The folder is the same for each call, so a later call in one test writes over the files of
    // an earlier one that have the same names.
    const QString templates = folder.filePath(QStringLiteral("templates")) + u'/';
    QDir().mkpath(templates);
    // A definition is one line of name, kind and script file, each closed by a bar, as in
    // "Plain|TEXT|plain.pas|". The name and kind in the settings must match one of them.
    TestSupport::WriteBytes(templates + QStringLiteral("availablereports.txt"), definitions);
    for (const auto& [name, bytes] : files) TestSupport::WriteBytes(templates + name, bytes);
    return templates;
  }
  // The diagram image and map beside the report, as the report command writes them.
  void AddImage(TKORReportSettings& settings) const {
    // The image keeps the picture's own size here, so the map is built without scaling. The kind
    // must already be set in the settings, because only the pages get a map.
    TKORDiagram* diagram = shop->main;
    const TDiagramMetafile picture = PaintToMetafile(shop->Panel(diagram), true, false, true, true);
    settings.imageFile = ReportImageFileName(shop->project->FileName(), diagram->Name());
    settings.imageWidth = picture.width;
    settings.imageHeight = picture.height;
    SaveMetafileAsImage(picture, out + settings.imageFile, picture.width, picture.height);
    if (settings.kind == TKORReportKind::Html)
      settings.imageMap = BuildImageMap(diagram, picture.width, picture.height);
  }

  QStringList shown;

private:
  TScriptErrorsDisplay m_display;
};

TEST_F(ScriptReportTest, TheShippedTemplateWritesValidLinkedPagesWithTheDiagramsMap) {
  TKORReportSettings settings = ShopSettings(TKORReportKind::Html, QStringLiteral("Data dictionary"), AllOptions());
  AddImage(settings);
  ASSERT_TRUE(Generate(settings)) << shown.join(u'\n').toStdString();
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(CheckHtmlFolder(out), QString());
  const QString diagram = ReadText(out + QStringLiteral("erdiagram.html"));
  // The page must refer to the map by the map's own name, and the map's links must hold the real
  // name of the details page.
  EXPECT_TRUE(diagram.contains(QStringLiteral("usemap=\"#QUINTOR_MAP\""))) << diagram.toStdString();
  EXPECT_TRUE(diagram.contains(QStringLiteral("href=\"entd.html#CUSTOMER\""))) << diagram.toStdString();
  const QString entities = ReadText(out + QStringLiteral("entd.html"));
  // Model text is escaped: the table named "A<B & C" and its column "x<y".
  EXPECT_TRUE(entities.contains(QStringLiteral("A&lt;B &amp; C")));
  // Together with the check above: the name is there in its escaped form and nowhere in its raw
  // one.
  EXPECT_FALSE(entities.contains(QStringLiteral("A<B")));
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("quintor.css")));
}

TEST_F(ScriptReportTest, TheShippedTemplateWritesTheOneDocumentOfRtfAndPdf) {
  if (HaveProgram(QStringLiteral("unrtf"))) {
    const TKORReportSettings settings = ShopSettings(TKORReportKind::Rtf, QStringLiteral("Data dictionary"), AllOptions());
    ASSERT_TRUE(Generate(settings)) << shown.join(u'\n').toStdString();
    // The whole folder is compared, so a leftover HTML file beside the document fails the test
    // too.
    EXPECT_EQ(OutputFiles(), QStringList{"shop.doc"});
    const QString text = RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), out + QStringLiteral("shop.doc")}, out);
    EXPECT_TRUE(text.contains(u"CUSTOMER")) << text.left(2000).toStdString();
    // Read back from the document the name is plain again, which shows that no escape meant for
    // HTML ended up in the text.
    EXPECT_TRUE(text.contains(u"A<B & C")) << text.left(2000).toStdString();
  }
  if (HaveProgram(QStringLiteral("pdftotext"))) {
    // Without this, shop.doc of the RTF part would still be in the folder and the comparison of
    // the file list would fail.
    EmptyOutput();
    const TKORReportSettings settings = ShopSettings(TKORReportKind::Pdf, QStringLiteral("Data dictionary"), AllOptions());
    ASSERT_TRUE(Generate(settings)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(OutputFiles(), QStringList{"shop.pdf"});
    const QString text = RunProgram(QStringLiteral("pdftotext"), {out + QStringLiteral("shop.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(u"ORDERS")) << text.left(2000).toStdString();
  }
}

// "Sort objects" orders the details pages and each table's own lists by
// name, as it orders the lists; without it they follow the model.
TEST_F(ScriptReportTest, SortObjectsOrdersTheDetailsByName) {
  // Added last but first by name, so the two orders of this table's indexes differ.
  TKORIndex* second = shop->orders->AddChild<TKORIndex>();
  second->SetNameTemplate(QStringLiteral("AAA_ORDERS_NOTE"));
  for (TKORNamedObject* child : shop->orders->Attributes())
    if (child->GetName() == u"NOTE") second->AttributeIDs().AddAttribute(static_cast<TKORAttribute&>(*child));
  // Collects the anchor names in the order they stand on the page, still escaped as in the HTML.
  // An empty prefix matches every name.
  const auto anchors = [this](const char* page, const QString& prefix) {
    QStringList found;
    const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]*)\"></a>"));
    for (const QRegularExpressionMatch& match : anchor.globalMatch(ReadText(out + QLatin1String(page))))
      if (match.captured(1).startsWith(prefix)) found.append(match.captured(1));
    return found;
  };
  // Gives the position of each name's table cell, or -1 for a name that has none.
  const auto rowsOf = [this](const char* page, const QStringList& names) {
    const QString text = ReadText(out + QLatin1String(page));
    QList<qsizetype> at;
    for (const QString& name : names) at.append(text.indexOf(u"<td>" + name + u"</td>"));
    return at;
  };
  struct Case {
    const char* name;
    bool sorted;
    QStringList entities;
    QStringList sequences;
    QStringList firstColumns;
    QStringList indexes;
  };
  // The anchors are read from the HTML, so the expected table names are escaped too. In the sorted
  // case the columns start with two of CUSTOMER although "A<B & C" is the first table, so that
  // page does not follow the sorted tables.
  const Case cases[] = {
      {"in model order", false, {"CUSTOMER", "ORDERS", "A&lt;B &amp; C"}, {"S_PLAIN", "S_FULL"},
       {"CUSTOMER.CUSTOMER_ID", "CUSTOMER.NOTE"}, {"IDX_ORDERS_CUSTOMER", "AAA_ORDERS_NOTE"}},
      {"by name", true, {"A&lt;B &amp; C", "CUSTOMER", "ORDERS"}, {"S_FULL", "S_PLAIN"},
       {"CUSTOMER.AGE", "CUSTOMER.CREDIT"}, {"AAA_ORDERS_NOTE", "IDX_ORDERS_CUSTOMER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyOutput();
    TKORReportOptions options = AllOptions();
    // Clears this one bit and leaves the other options on, so the two runs differ in nothing but
    // the sorting.
    if (!c.sorted) options &= ~ReportOptionBit(TKORReportOption::SortObjects);
    ASSERT_TRUE(Generate(ShopSettings(TKORReportKind::Html, QStringLiteral("Data dictionary"), options)))
        << shown.join(u'\n').toStdString();
    EXPECT_EQ(anchors("entd.html", QString()), c.entities);
    EXPECT_EQ(anchors("seqd.html", QString()), c.sequences);
    // The first two columns are enough to tell the orders apart.
    EXPECT_EQ(anchors("attrd.html", QString()).mid(0, 2), c.firstColumns);
    const QList<qsizetype> rows = rowsOf("entd.html", c.indexes);
    ASSERT_EQ(rows.size(), 2);
    // A missing first row gives -1, which would pass the comparison below. A missing second row
    // fails there, since -1 is not above a found position.
    EXPECT_GE(rows[0], 0);
    EXPECT_LT(rows[0], rows[1]);
  }
}

TEST_F(ScriptReportTest, OnlyATextReportSavesWhatTheTemplatePrinted) {
  // Both definitions name the same script, so only the kind of report differs between the two
  // runs.
  const QString templates = Templates("Plain|TEXT|plain.pas|\nPages|HTML|plain.pas|\n",
                                      {{QStringLiteral("plain.pas"), "{$I datadict.inc} PrintLn(Entities[0, arEntName])"}});
  TKORReportSettings settings = ShopSettings(TKORReportKind::Text, QStringLiteral("Plain"), 0);
  settings.outputFile = out + QStringLiteral("shop.txt");
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_EQ(ReadText(out + QStringLiteral("shop.txt")), QStringLiteral("CUSTOMER\n"));
  EmptyOutput();
  settings.kind = TKORReportKind::Html;
  settings.name = QStringLiteral("Pages");
  // A style sheet would be put into the output folder, as the data dictionary test shows, and the
  // folder could not stay empty. The output file is still set, so the empty list also shows that
  // the printed text was not saved there.
  settings.styleSheet.clear();
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_EQ(OutputFiles(), QStringList());
}

TEST_F(ScriptReportTest, ScriptErrorsAreShownAndTheReportFails) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"PrintLn('a'", "Error in \"broken.pas\", line 1, column 12"},
      {"\nPrintLn(StrToInt('x'))", "Run-time error in \"broken.pas\", line 2, column 9: 'x' is not a valid integer value"},
      {"SaveStringToFile('../escape.txt', 'x')", "Run-time error in \"broken.pas\", line 1, column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case expects exactly one message, so those of the case before have to go.
    shown.clear();
    const QString templates = Templates("Broken|TEXT|broken.pas|\n", {{QStringLiteral("broken.pas"), c.script}});
    TKORReportSettings settings = ShopSettings(TKORReportKind::Text, QStringLiteral("Broken"), 0);
    settings.outputFile = out + QStringLiteral("shop.txt");
    EXPECT_FALSE(Generate(settings, templates));
    // An ASSERT, because front() must not be called on an empty list.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QLatin1String(c.message))) << shown.front().toStdString();
    // A failed text report leaves no file behind, not even an empty one.
    EXPECT_EQ(OutputFiles(), QStringList());
  }
  // The name in the third script climbs out of its folder by one level; nothing may have been
  // written there.
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("escape.txt"))));
}

TEST_F(ScriptReportTest, AMissingTemplateIsAnErrorThatNamesIt) {
  const QString templates = Templates("Gone|HTML|gone.pas|\n");
  try {
    Generate(ShopSettings(TKORReportKind::Html, QStringLiteral("Gone"), 0), templates);
    // Reached only when Generate() returns, whatever its result: a missing template must throw,
    // not just give false.
    ADD_FAILURE() << "no exception";
  } catch (const EKORFileError& error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("gone.pas"))) << error.what();
  }
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ScriptReportTest, TheModelsIncludeFilesShadowAnyOfTheTemplatesFolder) {
  // The test's own datadict.inc says 99, while the shop has three tables. Printing 3 shows that
  // the include made from the model was taken and not the file beside the script.
  const QString templates =
      Templates("Shadow|TEXT|shadow.pas|\n", {{QStringLiteral("shadow.pas"), "{$I datadict.inc} PrintLn(arEntCount)"},
                                              {QStringLiteral("datadict.inc"), "const arEntCount = 99;"}});
  TKORReportSettings settings = ShopSettings(TKORReportKind::Text, QStringLiteral("Shadow"), 0);
  settings.outputFile = out + QStringLiteral("shop.txt");
  ASSERT_TRUE(Generate(settings, templates)) << shown.join(u'\n').toStdString();
  EXPECT_EQ(ReadText(out + QStringLiteral("shop.txt")), QStringLiteral("3\n"));
}

// On the program's own targets, as a user imports.
TEST(ScriptReportRealModel, TheImportedNorthwindReportsThroughTheShippedTemplate) {
  const QString file = QStringLiteral(QUINTOR_SHARED_TESTDATA "/access/jet3/nwind.mdb");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "The shared Access test files are missing: " << file.toStdString();
  Options().Reset();
  QStringList shown;
  // There is no fixture here, so the test sets the display itself. The lambda refers to the local
  // `shown` and has to be replaced before that goes out of scope.
  TScriptErrorsDisplay display = SetScriptErrorsDisplay([&shown](const QString& messages) { shown.append(messages); });
  QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("out")) + u'/';
  QDir().mkpath(out);
  TKORProjects projects;
  TKORProject* project = projects.NewProject();
  project->SetFileName(folder.filePath(QStringLiteral("Northwind traders.qtr")));
  project->SetProjectName(QStringLiteral("Northwind"));
  TKORDataDictionary& dictionary = project->DataDictionary();
  dictionary.SetTargetDBMS(QStringLiteral("msaccess97"));
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("msaccess97"));
  connection->SetDBID(QStringLiteral("msaccess97"));
  connection->Params().StoreValue(QStringLiteral("DatabaseFile"), file);
  connection->Connect();
  connection->GetTableNames(connection->SelectedTables());
  ASSERT_TRUE(connection->ReverseEngineer(&dictionary, nullptr));
  // The diagram stays without tables and the settings name no image, so this covers a report
  // without a picture or map.
  project->Diagrams().NewMainDiagram();

  TKORReportSettings settings;
  settings.name = QStringLiteral("Data dictionary");
  settings.kind = TKORReportKind::Html;
  settings.diagramName = QStringLiteral("Main Diagram");
  settings.outputDir = out;
  settings.styleSheet = QStringLiteral("quintor.css");
  settings.options = AllOptions();
  TKORReport report(*project, settings);
  // The result is only checked once the display is restored, the projects are closed and the
  // options are reset, because a failing ASSERT_TRUE returns at once and would skip all that.
  const bool generated = report.Generate();
  SetScriptErrorsDisplay(std::move(display));
  while (projects.Count() > 0) projects.GetItem(0)->Close();
  Options().Reset();
  ASSERT_TRUE(generated) << shown.join(u'\n').toStdString();
  EXPECT_EQ(CheckHtmlFolder(out), QString());
  const QString entities = ReadText(out + QStringLiteral("entd.html"));
  EXPECT_TRUE(entities.contains(u"<a name=\"Order Details\"></a>")) << entities.left(3000).toStdString();
  // The anchor keeps the blank of the name, while the link to it has %20 in its place.
  EXPECT_TRUE(ReadText(out + QStringLiteral("entl.html")).contains(u"<a href=\"entd.html#Order%20Details\">"));
  EXPECT_TRUE(entities.contains(QStringLiteral("Ums\u00e4tze")));
}

}  // namespace
