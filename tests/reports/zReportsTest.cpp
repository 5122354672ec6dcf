/*
 * Checks reports from the text file that lists them to the finished HTML, RTF and PDF documents.
 * The first tests need no model: they parse definition lines, look up the shipped templates and
 * build image file names. The rest share a fixture with a sample shop model and an output folder;
 * a typical run there fills in settings, may add the diagram's picture, generates, and then
 * examines the files left in the folder. The content of RTF and PDF files is read back with
 * external programs, and where such a program is missing, the test or table row that needs it is
 * passed over.
 */
#include "reportfixture.h"
#include "cvConnectorBase.h"
#include "cvControl.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zHtmlToPdf.h"
#include "zHtmlToRtf.h"
#include "zImageExport.h"
#include "zReportGenerator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace ReportTest;

namespace {

// Folds the listed options into one mask by OR, so order and repeats don't matter and an empty
// list gives 0, the value of a definition without options.
TKORReportOptions Bits(std::initializer_list<TKORReportOption> options) {
  TKORReportOptions bits = 0;
  for (TKORReportOption option : options) bits |= ReportOptionBit(option);
  return bits;
}

// ---- Definitions ----------------------------------------------------------------------------

TEST(ReportDefinitions, OnlyLinesOfFourFieldsAreDefinitionsAndOptionNamesMatchWhole) {
  using O = TKORReportOption;
  // One input line and what has to come out of it. The kind and options are compared only where
  // definition is true, so the rejected rows leave them at {} and 0.
  struct Case {
    const char* name;
    QString line;
    bool definition;
    TKORReportKind kind;
    TKORReportOptions options;
  };
  // Fields are parted by bars and there must be exactly four: "Model|HTML|model.ini|" has an empty
  // fourth and counts, while one more bar after the options makes five and the line is dropped.
  // Option names are not trimmed, so " rsIndexes" with its leading blank matches nothing and only
  // the option before the comma is set.
  const Case cases[] = {
      {"kind ignores case", "Model|html|model.ini|rsERdiagram,rsEntitieslist", true, TKORReportKind::Html,
       Bits({O::ERDiagram, O::EntitiesList})},
      {"no options", "Model|HTML|model.ini|", true, TKORReportKind::Html, 0},
      {"trailing bar", "Model|HTML|model.ini|rsERdiagram|", false, {}, 0},
      {"blank after a comma", "Model|PDF|model.ini|rsERdiagram, rsIndexes", true, TKORReportKind::Pdf,
       Bits({O::ERDiagram})},
      {"names ignore case, unknown ones are passed over", "Model|RTF|m.ini|RSINDEXES,rsNoSuchOption,rsuselinks", true,
       TKORReportKind::Rtf, Bits({O::Indexes, O::UseLinks})},
      {"any other kind is a text report", "Plain|Word|plain.pas|rsSortobjects", true, TKORReportKind::Text,
       Bits({O::SortObjects})},
      {"a line ended by CR LF keeps its last option", "Model|HTML|m.ini|rsERdiagram,rsObjectbrowser\r", true,
       TKORReportKind::Html, Bits({O::ERDiagram, O::ObjectBrowser})},
      {"empty line", "", false, {}, 0},
      {"comment", "; the shop's reports", false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORReportDefinitions definitions;
    // The line feed completes the line, which turns the row ending in a carriage return into a
    // true CR LF ending. If the return stayed on the last name, rsObjectbrowser would go
    // unrecognised and its bit would be missing.
    definitions.LoadFromText(c.line + QStringLiteral("\n"));
    // A fatal check, because definitions[0] below may be read only when the line really produced
    // an entry.
    ASSERT_EQ(definitions.Count(), c.definition ? 1 : 0);
    if (!c.definition) continue;
    EXPECT_EQ(definitions[0].reportType, c.kind);
    EXPECT_EQ(definitions[0].options, c.options);
  }
}

TEST(ReportDefinitions, FindTakesTheFirstOfItsKindByExactNameAndTheFileMustBeThere) {
  QTemporaryDir folder;
  // Two entries share both name and kind and differ only in their template, so the lookup below
  // shows which one wins: first.ini, the earlier line. The RTF entry between them has the same
  // name and must not be mistaken for either.
  TestSupport::WriteBytes(folder.filePath(QStringLiteral("availablereports.txt")),
                          "Model|HTML|first.ini|rsERdiagram\r\nModel|RTF|rtf.ini|\r\nModel|HTML|second.ini|\r\n"
                          "Other|HTML|other.ini|\r\n");
  TKORReportDefinitions definitions;
  definitions.Load(folder.path());
  // Names come back in file order with duplicates kept, so a list shown from this can hold "Model"
  // twice although Find reaches just the first of them.
  EXPECT_EQ(definitions.GetNames(TKORReportKind::Html), (QStringList{"Model", "Model", "Other"}));
  EXPECT_EQ(definitions.GetNames(TKORReportKind::Pdf), QStringList());
  ASSERT_NE(definitions.Find(QStringLiteral("Model"), TKORReportKind::Html), nullptr);
  EXPECT_EQ(definitions.Find(QStringLiteral("Model"), TKORReportKind::Html)->templateFile, u"first.ini");
  EXPECT_EQ(definitions.Find(QStringLiteral("Model"), TKORReportKind::Rtf)->templateFile, u"rtf.ini");
  // Unlike the kind and option names in the file, a report name is matched with its case: "model"
  // does not find "Model".
  EXPECT_EQ(definitions.Find(QStringLiteral("model"), TKORReportKind::Html), nullptr);
  EXPECT_EQ(definitions.Find(QStringLiteral("Other"), TKORReportKind::Pdf), nullptr);
  EXPECT_TRUE(definitions.Find(QStringLiteral("Other"), TKORReportKind::Html)->IsBuiltIn());

  QTemporaryDir empty;
  // The folder exists but holds no availablereports.txt. A failed load has to throw before it
  // clears anything, which the count of 4 from the earlier load proves.
  EXPECT_THROW(definitions.Load(empty.path()), EKORFileError);
  EXPECT_EQ(definitions.Count(), 4);  // kept as it was
}

TEST(ReportDefinitions, EveryShippedDefinitionNamesAFileThatIsThere) {
  TKORReportDefinitions definitions;
  // Without an argument the definitions are loaded from the program's default place, so this test
  // depends on the installed templates and not on files of its own.
  definitions.Load();
  for (TKORReportKind kind : {TKORReportKind::Html, TKORReportKind::Rtf, TKORReportKind::Pdf})
    EXPECT_EQ(definitions.GetNames(kind), (QStringList{"Logical model", "Physical model", "Data dictionary"}));
  EXPECT_EQ(definitions.GetNames(TKORReportKind::Text), QStringList{"Text data dictionary"});
  for (int i = 0; i < definitions.Count(); ++i) {
    const TKORReportDefinition& definition = definitions[i];
    SCOPED_TRACE(definition.templateFile.toStdString());
    // No shipped report may start out limited to a selection.
    EXPECT_FALSE(definition.options & ReportOptionBit(TKORReportOption::SelectionOnly));
    const QString file = ReportTemplatesFolder() + definition.templateFile;
    // Fatal, since ReadDefinition further down needs the file. The folder name already ends in a
    // separator, so the template name is simply appended.
    ASSERT_TRUE(QFileInfo::exists(file));
    // The script templates are run by the tests of zReportScriptsTest.cpp.
    if (!definition.IsBuiltIn()) continue;
    const TKORReportGen::TDefinition read = TKORReportGen::ReadDefinition(file);
    // The logical flag inside a settings file has to agree with the file's name: true for
    // logical.ini and false for any other built-in one. The title in the file must equal the name
    // in the list as well, or the user would pick one name and get a report headed by another.
    EXPECT_EQ(read.logical, definition.templateFile == u"logical.ini");
    EXPECT_EQ(read.reportName, definition.name);
  }
  EXPECT_TRUE(QFileInfo::exists(ReportTemplatesFolder() + QStringLiteral("quintor.css")));
}

TEST(ReportImageFile, IsTheProjectAndTheDiagramNameWithNothingThatLeavesTheFolder) {
  // The folder and extension of the project path are dropped, leaving "shop", then an underscore
  // and the diagram name follow. Blanks, slashes, backslashes and colons each become an
  // underscore; dots and letters outside ASCII stay. So "../../etc/x" turns into ".._.._etc_x",
  // where the dots are harmless text because no separator is left.
  EXPECT_EQ(ReportImageFileName(QStringLiteral("/data/shop.qtr"), QStringLiteral("Main Diagram")),
            u"shop_Main_Diagram.GIF");
  EXPECT_EQ(ReportImageFileName(QStringLiteral("/data/shop.qtr"), QStringLiteral("../../etc/x")),
            u"shop_.._.._etc_x.GIF");
  EXPECT_EQ(ReportImageFileName(QStringLiteral("/data/shop.qtr"), QStringLiteral("a\\b:c\u00e9")), u"shop_a_b_c\u00e9.GIF");
}

// ---- Runs on the shop model -----------------------------------------------------------------

class ReportRunTest : public TShopReportTest {
protected:
  // Passes its arguments on with name and options swapped, as ShopSettings takes the name second.
  // The default name has to exist in the definitions used for the run, or Generate returns false.
  TKORReportSettings Settings(TKORReportKind kind, TKORReportOptions options,
                              const QString& name = QStringLiteral("Physical model")) const {
    return ShopSettings(kind, name, options);
  }
  // The diagram image beside the report, as the report command writes it.
  void AddImage(TKORReportSettings& settings, TKORDiagram* diagram) const {
    // The picture is painted once, and its width and height serve the settings, the saved file and
    // the map alike. Measuring them separately could let the clickable areas drift from the image.
    // The kind must be set before this is called, because only HTML settings receive a map, and
    // the whole call has to come before Generate.
    TCVPanel& panel = shop->Panel(diagram);
    const TDiagramMetafile picture = PaintToMetafile(panel, true, false, true, true);
    settings.imageFile = ReportImageFileName(shop->project->FileName(), diagram->Name());
    settings.imageWidth = picture.width;
    settings.imageHeight = picture.height;
    SaveMetafileAsImage(picture, out + settings.imageFile, picture.width, picture.height);
    if (settings.kind == TKORReportKind::Html)
      settings.imageMap = BuildImageMap(diagram, picture.width, picture.height);
  }
  // Makes a new report for each call, so one test can change its settings and run again. An empty
  // templates argument leaves the report's own folder in force. The fixed day keeps the output
  // independent of when the test runs. The result is false when no definition fits the name and
  // kind; other failures arrive as exceptions.
  bool Generate(const TKORReportSettings& settings, const QString& templates = QString()) {
    TKORReport report(*shop->project, settings);
    if (!templates.isEmpty()) report.SetTemplatesFolder(templates);
    report.SetToday(QDate(2024, 8, 1));
    return report.Generate();
  }
  // A templates folder of the test's own with the definitions given and the
  // shipped settings files and style sheet.
  QString Templates(const QByteArray& definitions) const {
    // The path ends in a slash because callers append file names directly. QFile::copy never
    // overwrites, so a second call within one test would keep the copies already there, changed or
    // not.
    const QString templates = folder.filePath(QStringLiteral("templates")) + u'/';
    QDir().mkpath(templates);
    for (const char* file : {"logical.ini", "physical.ini", "quintor.css"})
      QFile::copy(ReportTemplatesFolder() + QLatin1String(file), templates + QLatin1String(file));
    TestSupport::WriteBytes(templates + QStringLiteral("availablereports.txt"), definitions);
    return templates;
  }
};

TEST_F(ReportRunTest, TheMapScalesEachAxisByItsOwnFactor) {
  TKORDiagram* diagram = shop->project->Diagrams().NewDiagram();
  shop->project->Diagrams().CopyControl(shop->customer, shop->main, diagram);
  shop->project->Diagrams().CopyControl(shop->orders, shop->main, diagram);
  shop->project->Diagrams().CopyControl(shop->placed, shop->main, diagram);
  TCVPanel& panel = shop->Panel(diagram);
  // Bounds are left, top, width and height. The second table ends at 200 + 96 = 296 across and 100
  // + 96 = 196 down; with 4 units of shadow that makes the drawing 300 by 200, and the origin is
  // fixed by the first table at (0, 0).
  panel.FindByObjectID(shop->customer->ID())->AsControl()->SetBounds(0, 0, 10, 50);
  panel.FindByObjectID(shop->orders->ID())->AsControl()->SetBounds(200, 100, 96, 96);
  auto* connector = panel.FindByObjectID(shop->placed->ID())->AsConnector();
  QString points;
  // A path with two corners: right, down, right. It gives horizontal and vertical segments, so the
  // widening of the clickable strips is tested in both directions.
  for (const auto& [x, y] : {std::pair{10, 50}, {110, 50}, {110, 150}, {200, 150}})
    points += QStringLiteral("<POINT><X>%1</X><Y>%2</Y></POINT>").arg(x).arg(y);
  // The path is set by saving the connector, exchanging the points in its XML and loading it
  // again. The dot has to match line breaks too, or a point list spread over several lines would
  // not be replaced.
  connector->LoadFromXML(connector->SaveToXML().replace(
      QRegularExpression(QStringLiteral("<POINTS>.*</POINTS>"), QRegularExpression::DotMatchesEverythingOption),
      QStringLiteral("<POINTS>") + points + QStringLiteral("</POINTS>")));
  // Stops here if the exchange did not take, since the three strips expected below follow from
  // exactly these four points.
  ASSERT_EQ(connector->Points().size(), 4);
  // With the shadow the drawing is 300 x 200 units from (0, 0): at that size
  // a unit is a pixel, as in the diagram itself.
  const QString customer = QStringLiteral("<area shape=\"rect\" coords=\"%1\" href=\"<entfile>#CUSTOMER\">");
  const QString orders = QStringLiteral("<area shape=\"rect\" coords=\"%1\" href=\"<entfile>#ORDERS\">");
  const QString segment = QStringLiteral("<area shape=\"rect\" coords=\"%1\" href=\"<relfile>#CUSTOMER_ORDERS\">");
  // Each segment becomes a strip reaching 2 pixels to either side of its line: the one at y = 50
  // covers 48 to 52. In the wider map below the line moves to y = 25 and the strip covers 23 to
  // 27, so the 2 pixels are added after scaling and a strip stays easy to hit at any image size.
  EXPECT_EQ(BuildImageMap(diagram, 300, 200),
            QStringLiteral("<map name=\"QUINTOR_MAP\">") + customer.arg(QStringLiteral("0,0,10,50")) +
                orders.arg(QStringLiteral("200,100,296,196")) + segment.arg(QStringLiteral("10,48,110,52")) +
                segment.arg(QStringLiteral("108,50,112,150")) + segment.arg(QStringLiteral("110,148,200,152")) +
                QStringLiteral("</map>"));
  // Twice as wide, half as high: x doubles, y halves (12.5 rounds to even).
  EXPECT_EQ(BuildImageMap(diagram, 600, 100),
            QStringLiteral("<map name=\"QUINTOR_MAP\">") + customer.arg(QStringLiteral("0,0,20,25")) +
                orders.arg(QStringLiteral("400,50,592,98")) + segment.arg(QStringLiteral("20,23,220,27")) +
                segment.arg(QStringLiteral("218,25,222,75")) + segment.arg(QStringLiteral("220,73,400,77")) +
                QStringLiteral("</map>"));
  // Nothing to map: no diagram, no size, no symbols.
  EXPECT_EQ(BuildImageMap(nullptr, 300, 200), QString());
  EXPECT_EQ(BuildImageMap(diagram, 0, 0), QString());
  EXPECT_EQ(BuildImageMap(shop->project->Diagrams().NewDiagram(), 300, 200), QString());
}

TEST_F(ReportRunTest, ASubDiagramKeepsWhatItShowsAndTheForeignKeysOfItsTables) {
  // Makes the column check below meaningful: with this option on, taking CUSTOMER out of the copy
  // could also take CUSTOMER_ID out of ORDERS.
  ASSERT_TRUE(Options().fkPropagateOnDelete);
  // Fills a new dictionary for each call and hands its ownership to the caller. A null diagram
  // stands for no restriction.
  const auto restricted = [&](const TKORDiagram* diagram) {
    auto copy = std::make_unique<TKORDataDictionary>();
    TKORReport::RestrictToDiagram(shop->Dictionary(), diagram, *copy);
    return copy;
  };
  // Sorted, so that the comparisons concern which objects are present and not their order.
  const auto names = [](const TKORDataDictionary& dictionary) {
    QStringList list;
    for (const TKORNamedObject* object : dictionary) list.append(object->GetName());
    list.sort();
    return list;
  };
  const QStringList everything = names(shop->Dictionary());
  EXPECT_EQ(names(*restricted(shop->main)), everything);
  EXPECT_EQ(names(*restricted(nullptr)), everything);

  std::unique_ptr<TKORDataDictionary> sub = restricted(shop->sub);
  // CUSTOMER and CUSTOMER_ORDERS are gone, while ORDERS_ORDERS stays because it needs no table
  // besides ORDERS. Objects such as D_UNUSED and P_CLEAN are kept as well: the restriction does
  // not reduce the copy to the tables.
  EXPECT_EQ(names(*sub), (QStringList{"D_MONEY", "D_UNUSED", "ORDERS", "ORDERS_ORDERS", "P_CLEAN", "S_FULL",
                                      "S_PLAIN", "V_OPEN"}));
  const TKOREntity* orders = sub->FindEntity(QStringLiteral("ORDERS"));
  ASSERT_TRUE(orders);
  QStringList columns;
  orders->Attributes().GetNames(columns);
  // CUSTOMER_ID survives although the table it refers to is no longer in the copy. A report on
  // part of the model still has to list the real columns of each table.
  EXPECT_EQ(columns, (QStringList{"ORDER_ID", "NOTE", "ORDERED", "CUSTOMER_ID", "ORDER_ID1"}));
  // The copy must come back in its normal state, not still marked as being prepared.
  EXPECT_FALSE(sub->Preparing());
  // The project's own model is never touched.
  EXPECT_EQ(names(shop->Dictionary()), everything);

  // Through a run: the list shows the tables of the diagram; a diagram that
  // is gone restricts nothing.
  TKORReportSettings settings = Settings(TKORReportKind::Html, Bits({TKORReportOption::EntitiesList}));
  settings.diagramName = QStringLiteral("Orders only");
  ASSERT_TRUE(Generate(settings));
  const QString list = ReadText(out + QStringLiteral("entl.html"));
  EXPECT_TRUE(list.contains(u">ORDERS<"));
  EXPECT_FALSE(list.contains(u">CUSTOMER<"));
  settings.diagramName = QStringLiteral("No such diagram");
  ASSERT_TRUE(Generate(settings));
  // The earlier run left an entl.html without CUSTOMER in the same folder, so finding it now also
  // proves that the page was written anew.
  EXPECT_TRUE(ReadText(out + QStringLiteral("entl.html")).contains(u">CUSTOMER<"));
}

TEST_F(ReportRunTest, AnHtmlRunCopiesTheChosenStyleSheetAsTheOneThePagesLink) {
  const QString templates = Templates("Physical model|HTML|physical.ini|rsEntitieslist\n");
  // Its content differs from the shipped sheet, which lets the checks tell by the bytes which of
  // the two was copied. The output always bears the name quintor.css, the one the pages link to,
  // whatever sheet was chosen.
  TestSupport::WriteBytes(templates + QStringLiteral("blue.css"), "body { color: blue; }\n");
  TKORReportSettings settings = Settings(TKORReportKind::Html, Bits({TKORReportOption::EntitiesList}));
  settings.styleSheet = QStringLiteral("blue.css");
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_EQ(OutputFiles(), (QStringList{"entl.html", "index.html", "quintor.css"}));
  EXPECT_EQ(TestSupport::ReadBytes(out + QStringLiteral("quintor.css")), "body { color: blue; }\n");
  EXPECT_TRUE(ReadText(out + QStringLiteral("index.html")).contains(u"href=\"quintor.css\""));

  // No sheet to choose: the pages go without one, and the run succeeds.
  EmptyOutput();
  settings.styleSheet.clear();
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_EQ(OutputFiles(), (QStringList{"entl.html", "index.html"}));

  // Into the templates folder itself: nothing is copied onto the sheets there.
  settings.outputDir = templates;
  // A sheet other than quintor.css is chosen on purpose: copying it under the fixed name would
  // overwrite the shipped one, and the comparison with the bytes read before the run would show
  // it.
  settings.styleSheet = QStringLiteral("blue.css");
  const QByteArray shipped = TestSupport::ReadBytes(templates + QStringLiteral("quintor.css"));
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_EQ(TestSupport::ReadBytes(templates + QStringLiteral("quintor.css")), shipped);
  EXPECT_TRUE(QFileInfo::exists(templates + QStringLiteral("index.html")));

  // No definition of that name and kind: nothing is written, nothing said.
  EmptyOutput();
  // The output folder is set back first, or the emptied folder would prove nothing. The
  // definitions here list only "Physical model", so the name below has no match.
  settings.outputDir = out;
  settings.name = QStringLiteral("Logical model");
  EXPECT_FALSE(Generate(settings, templates));
  EXPECT_EQ(OutputFiles(), QStringList());
}

TEST_F(ReportRunTest, ASettingsFileRunsTheBuiltInGeneratorAndAnythingElseAScript) {
  // What decides is the end of the template name, ignoring case: "physical.INI" is a settings
  // file, while "report.ini.pas" merely has .ini in the middle and counts as a script.
  const QString templates = Templates("Built in|HTML|physical.INI|rsEntitieslist\n"
                                      "Scripted|HTML|report.ini.pas|rsEntitieslist\n"
                                      "Escaping|HTML|../physical.ini|rsEntitieslist\n");
  TKORReportSettings settings = Settings(TKORReportKind::Html, Bits({TKORReportOption::EntitiesList}));
  settings.name = QStringLiteral("Built in");
  ASSERT_TRUE(Generate(settings, templates));
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("entl.html")));

  EmptyOutput();
  settings.name = QStringLiteral("Scripted");
  try {
    // No such script was written to the folder. The error naming its full path therefore shows
    // that the run went looking for a script and did not fall back on the built-in generator.
    Generate(settings, templates);
    ADD_FAILURE() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_TRUE(error.Message().contains(templates + QStringLiteral("report.ini.pas"))) << error.what();
  }
  // A template name from the file may not leave the templates folder.
  settings.name = QStringLiteral("Escaping");
  // The name ends in .ini like a valid settings file, so it has to be refused for its path and not
  // its type. The exception class is the one for bad names, not the one for missing files.
  EXPECT_THROW(Generate(settings, templates), EKORNameError);
  // The folder was last emptied before the script run, so this covers both failures.
  EXPECT_EQ(OutputFiles(), QStringList());
}

TEST_F(ReportRunTest, AnRtfReportIsOneDocumentThatAnIndependentReaderReads) {
  // Needed only for the text check at the end, but its absence skips the whole test.
  if (!HaveProgram(QStringLiteral("unrtf"))) GTEST_SKIP() << "unrtf is not installed";
  TKORReportSettings settings = Settings(
      TKORReportKind::Rtf, Bits({TKORReportOption::ERDiagram, TKORReportOption::EntitiesList,
                                 TKORReportOption::EntityDetails, TKORReportOption::UseLinks}));
  AddImage(settings, shop->main);
  ASSERT_TRUE(Generate(settings));
  // The intermediate HTML is gone; the image stays beside the report.
  EXPECT_EQ(OutputFiles(), (QStringList{"shop.doc", "shop_Main_Diagram.GIF"}));
  const QString rtf = ReadText(out + QStringLiteral("shop.doc"));
  EXPECT_TRUE(rtf.startsWith(u"{\\rtf1"));
  // The GIF as PNG, at the size the report gave it.
  const QRegularExpressionMatch picture =
      QRegularExpression(QStringLiteral("\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)")).match(rtf);
  // Fatal, because the captured sizes below would be empty without a match.
  ASSERT_TRUE(picture.hasMatch());
  EXPECT_EQ(picture.captured(1).toInt(), settings.imageWidth);
  EXPECT_EQ(picture.captured(2).toInt(), settings.imageHeight);
  // Each name of the list leads to the bookmark of its section.
  EXPECT_EQ(rtf.count(QStringLiteral("HYPERLINK \\\\l")), 3);
  EXPECT_EQ(rtf.count(QStringLiteral("\\bkmkstart")), 3);

  const QString text = RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), out + QStringLiteral("shop.doc")}, out);
  // Names such as "A<B & C" pass through HTML on their way to RTF. They have to come out as plain
  // characters here, neither escaped twice nor swallowed as tags.
  const char* const expected[] = {
      "Physical model", "For", "Shop", "Author: A. Author", "Project details", "Description\tOrders of <customers>",
      "& their invoices", "ER diagram", "List of tables", "\tCUSTOMER\tPK_CUSTOMER\tCUSTOMER_ID\t5\tWho buys",
      "\tA<B & C\tPK_A<B & C\tx<y\t1\t", "Table: ORDERS", "Columns:",
      "\tFK\tCUSTOMER_ID\tINTEGER\t\tNo\t\t", "CUSTOMER_ORDERS\tCUSTOMER\tCUSTOMER_ID\tORDERS\tCUSTOMER_ID\tZero Or More"};
  // Each search starts where the last hit began, so the lines must appear in this order. After a
  // miss the position stays put, and the remaining lines are still checked and reported.
  qsizetype from = 0;
  for (const char* line : expected) {
    const qsizetype at = text.indexOf(QLatin1String(line), from);
    EXPECT_GE(at, 0) << line << "\n" << text.toStdString();
    if (at >= 0) from = at;
  }
}

TEST_F(ReportRunTest, APdfReportHasATitlePageAndAPagePerSection) {
  if (!HaveProgram(QStringLiteral("pdfinfo"))) GTEST_SKIP() << "poppler-utils are not installed";
  TKORReportSettings settings =
      Settings(TKORReportKind::Pdf, Bits({TKORReportOption::ERDiagram, TKORReportOption::EntitiesList,
                                          TKORReportOption::SequencesList}));
  AddImage(settings, shop->main);
  ASSERT_TRUE(Generate(settings));
  EXPECT_EQ(OutputFiles(), (QStringList{"shop.pdf", "shop_Main_Diagram.GIF"}));
  const QString pdf = out + QStringLiteral("shop.pdf");
  const QString info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  // Project details, ER diagram, two lists and the title page.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Physical model\\n")))) << info.toStdString();
  // Each page's lines, blanks folded, in the layout's reading order.
  const auto page = [&](int number) {
    QStringList lines;
    for (const QString& line : RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                                        QString::number(number), QStringLiteral("-l"),
                                                                        QString::number(number), pdf, QStringLiteral("-")})
                                   .split(u'\n'))
      if (!line.trimmed().isEmpty()) lines.append(line.simplified());
    return lines;
  };
  const QStringList title = page(1);
  // Guards title[4] below. The other pages are compared through mid and value, which give a
  // shorter list or an empty string when lines are missing and so fail without a crash.
  ASSERT_GE(title.size(), 5);
  EXPECT_EQ(title.mid(0, 4), (QStringList{"Physical model", "For", "Shop", "Author: A. Author"}));
  EXPECT_TRUE(title[4].startsWith(u"Date: "));
  const QStringList details = page(2);
  EXPECT_EQ(details.mid(0, 5), (QStringList{"Project details", "Project name Shop",
                                            "Description Orders of <customers>", "& their invoices",
                                            "Author A. Author"}))
      << details.join(u'\n').toStdString();
  EXPECT_EQ(page(3).value(0), u"ER diagram");
  const QStringList tables = page(4);
  EXPECT_EQ(tables.mid(0, 5),
            (QStringList{"List of tables",
                         QString::fromUtf8("Entity name Primary key constraint Primary key columns # Columns Description"),
                         "CUSTOMER PK_CUSTOMER CUSTOMER_ID 5 Who buys", "ORDERS PK_ORDERS ORDER_ID 5",
                         "A<B & C PK_A<B & C x<y 1"}))
      << tables.join(u'\n').toStdString();
  // SortObjects is not set, so S_PLAIN comes before S_FULL; with it these rows and the tables
  // above would be in another order.
  EXPECT_EQ(page(5).mid(0, 4), (QStringList{"List of sequences", "Sequence name Description", "S_PLAIN", "S_FULL"}));
  // The diagram is drawn on its page: an image there.
  const QString images = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  // Page 3 holds image number 0, the first of the document, so neither the title page nor the
  // project details contain one.
  EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\n\\s+3\\s+0\\s+image")))) << images.toStdString();
}

// The code of triggers, views and procedures holds its own name as a
// placeholder; every report shows it as the script does.
TEST_F(ReportRunTest, CodeShowsItsObjectsNamesInEveryKindOfReport) {
  // Every trigger of the table gets this code. The checks below look for the real names in place
  // of the %...% parts, and the line breaks in the code have to survive each format without
  // splitting those names.
  for (TKORNamedObject* child : shop->orders->Triggers())
    static_cast<TKORTrigger*>(child)->SetCode(
        QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%\r\nBEGIN\r\n  NEW.ORDERED = CURRENT_DATE;\r\nEND"));
  static_cast<TKORView*>(shop->Dictionary().FindByName(QStringLiteral("V_OPEN")))
      ->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT *\r\nFROM ORDERS"));
  static_cast<TKORProcedure*>(shop->Dictionary().FindByName(QStringLiteral("P_CLEAN")))
      ->SetCode(QStringLiteral("CREATE PROCEDURE %procname% AS DELETE FROM ORDERS"));
  using O = TKORReportOption;
  // One set of options for all rows, so the built-in and the template reports are asked for the
  // same sections.
  const TKORReportOptions options =
      Bits({O::EntityDetails, O::Triggers, O::ViewDetails, O::ProcedureDetails, O::SortObjects});
  struct Case {
    const char* name;
    TKORReportKind kind;
    const char* report;
    const char* reader;  // the program that reads the document; none for pages
  };
  const Case cases[] = {
      {"built-in pages", TKORReportKind::Html, "Physical model", nullptr},
      {"built-in Word", TKORReportKind::Rtf, "Physical model", "unrtf"},
      {"built-in PDF", TKORReportKind::Pdf, "Physical model", "pdftotext"},
      {"template pages", TKORReportKind::Html, "Data dictionary", nullptr},
      {"template Word", TKORReportKind::Rtf, "Data dictionary", "unrtf"},
      {"template PDF", TKORReportKind::Pdf, "Data dictionary", "pdftotext"},
  };
  // Catches a leftover of any such name in either case, not just the four used above.
  const QRegularExpression placeholder(QStringLiteral("%[a-z]+%"), QRegularExpression::CaseInsensitiveOption);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passes over this row alone. Skipping the test would also lose the HTML rows, which need no
    // program.
    if (c.reader && !HaveProgram(QLatin1String(c.reader))) continue;
    // The text is gathered from whatever lies in the folder, so files of the row before could
    // otherwise satisfy the checks.
    EmptyOutput();
    ASSERT_TRUE(Generate(Settings(c.kind, options, QLatin1String(c.report))));
    QString text;
    if (!c.reader) {
      for (const QString& file : OutputFiles())
        if (file.endsWith(u".html")) text += ReadText(out + file);
    } else if (c.kind == TKORReportKind::Rtf) {
      text = RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), out + QStringLiteral("shop.doc")}, out);
    } else {
      text = RunProgram(QStringLiteral("pdftotext"), {out + QStringLiteral("shop.pdf"), QStringLiteral("-")});
    }
    EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
    // Between the words anything but capitals and underscores may stand: blanks, line breaks or
    // lower-case markup such as "&nbsp;". Another name in capitals may not, so a wrong object
    // filled in does not match.
    for (const char* filled : {"CREATE TRIGGER[^A-Z_]+TRG_ORDERS[^A-Z_]+FOR[^A-Z_]+ORDERS", "CREATE VIEW[^A-Z_]+V_OPEN[^A-Z_]+AS",
                               "CREATE PROCEDURE[^A-Z_]+P_CLEAN[^A-Z_]+AS"})
      EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(filled)))) << filled << "\n" << text.toStdString();
  }
}

// The ER diagram page of a PDF report shows the diagram itself, read from
// the picture beside the report (not a placeholder), and a diagram wider than
// the page is drawn at the page's width: both tables at its far ends are on
// the page.
TEST_F(ReportRunTest, ThePdfsDiagramPageShowsTheWholeDiagram) {
  if (!HaveProgram(QStringLiteral("pdftoppm"))) GTEST_SKIP() << "poppler-utils are not installed";
  // Far apart: the diagram is about four pages wide.
  for (TCVControl* control : shop->Panel(shop->main).Controls())
    if (control->ModelObject() == shop->odd) control->SetBounds(3000, 20, control->Width(), control->Height());
  TKORReportSettings settings = Settings(TKORReportKind::Pdf, Bits({TKORReportOption::ERDiagram}));
  AddImage(settings, shop->main);
  ASSERT_GT(settings.imageWidth, 3000);
  ASSERT_TRUE(Generate(settings));
  const QString pdf = out + QStringLiteral("shop.pdf");
  // Confirms that page 3 is the diagram's before the image checks rely on that number; the title
  // page and the project details come first.
  ASSERT_TRUE(RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                                       QStringLiteral("3"), pdf, QStringLiteral("-")})
                  .startsWith(u"ER diagram"));

  // The picture placed is the diagram's, at its own size, drawn no wider than the page.
  const QRegularExpressionMatch placed =
      QRegularExpression(QStringLiteral("\\n\\s+3\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s+.*\\s(\\d+)\\s+(\\d+)\\s+\\S+\\s+\\S+\\n"))
          .match(RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
  ASSERT_TRUE(placed.hasMatch());
  // The first two captures are the image's pixel width and height, the last two its resolution on
  // the page across and down.
  EXPECT_EQ(placed.captured(1).toInt(), settings.imageWidth);
  EXPECT_EQ(placed.captured(2).toInt(), settings.imageHeight);
  // Pixels divided by pixels per inch give the drawn width, and 210 mm is about 8.27 inches. A
  // picture 3100 pixels wide thus has to be placed at 375 or more per inch to fit.
  EXPECT_LE(settings.imageWidth / placed.captured(3).toDouble(), 210 / 25.4) << "inches wide";

  // The page as a reader sees it: the picture lies inside the 2 cm margins,
  // and has the diagram's proportions, so nothing of it is cut off.
  constexpr int kDpi = 100;
  // With -singlefile the output is page.png without a page number added, the name opened next.
  ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"),
                               QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, out + QStringLiteral("page")}),
            0);
  const QImage page(out + QStringLiteral("page.png"));
  ASSERT_FALSE(page.isNull());
  const QImage diagram(out + settings.imageFile);
  ASSERT_FALSE(diagram.isNull());
  // The box of what is drawn on the first rows that hold something in the
  // right half, one after the other: those of the table at the far end, not
  // the heading, not the page number.
  const auto drawn = [](const QImage& image, int top, int bottom) {
    // Grows row by row. Uniting with the empty rectangle gives the other one, so the first fitting
    // row needs no special case.
    QRect box;
    for (int y = top; y < bottom; ++y) {
      // These start so that an empty row leaves right false and its left and last are never used.
      // Otherwise left ends as the first drawn pixel of the row and last as the final one.
      bool right = false;
      int left = image.width();
      int last = -1;
      for (int x = 0; x < image.width(); ++x) {
        const QColor color = image.pixelColor(x, y);
        // A pixel is blank when even its darkest channel is 235 or more. Pale grey at 240 is
        // ignored, while pure yellow counts as drawn because its blue is 0.
        if (std::min({color.red(), color.green(), color.blue()}) >= 235) continue;
        left = std::min(left, x);
        last = x;
        right = right || x > image.width() / 2;
      }
      // Once the box has begun, the first row with nothing in the right half ends it, so later
      // content lower down cannot stretch it. Rows before it, such as the heading at the left, are
      // passed over.
      if (right)
        box |= QRect(QPoint(left, y), QPoint(last, y));
      else if (!box.isEmpty())
        break;
    }
    return box;
  };
  // 2 cm at 100 dots per inch is 78.7, so 79 pixels.
  const int margin = qRound(2 / 2.54 * kDpi);
  const QRect onPage = drawn(page, margin, page.height() - margin);
  const QRect inPicture = drawn(diagram, 0, diagram.height());
  ASSERT_FALSE(onPage.isEmpty());
  ASSERT_FALSE(inPicture.isEmpty());
  // Two pixels of slack on either side absorb rounding and smoothed edges.
  EXPECT_GE(onPage.left(), margin - 2);
  EXPECT_LE(onPage.right(), page.width() - margin + 2);
  EXPECT_GT(onPage.width(), page.width() / 2) << "drawn at the page's width";
  // The cast keeps the fraction; dividing the integers would cut it off. Both shapes are width
  // over height, so scaling alone leaves them equal, and a picture cut to half its width would
  // give 0.5 below, far outside the tolerance of 0.25.
  const double pictureShape = double(inPicture.width()) / inPicture.height();
  const double pageShape = double(onPage.width()) / onPage.height();
  EXPECT_NEAR(pageShape / pictureShape, 1.0, 0.25) << onPage.width() << "x" << onPage.height() << " on the page, "
                                                    << inPicture.width() << "x" << inPicture.height() << " drawn";
}

TEST_F(ReportRunTest, AFailedConversionNamesItsConverterAndKeepsTheDocument) {
  const QString html = out + QStringLiteral("report.doc.html");
  TestSupport::WriteBytes(html, "<html><body><p>Report</p></body></html>\n");
  // The message is only the beginning of the expected text: what went wrong, then on a new line
  // the converter. The target path is looked for separately, anywhere in it.
  struct Case {
    const char* name;
    QString target;
    const char* message;
  };
  // A folder already bearing the report's name makes the target impossible to open as a file, a
  // failure that differs from a missing parent folder.
  QDir().mkpath(out + QStringLiteral("taken.doc"));
  const Case cases[] = {
      {"no such folder", out + QStringLiteral("missing/report.doc"), "Can't create RTF file.\nThe HTML to RTF converter"},
      {"a folder of that name", out + QStringLiteral("taken.doc"), "Can't open RTF file.\nThe HTML to RTF converter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ConvertHtmlToRtf(html, c.target, QStringLiteral("Report"));
      ADD_FAILURE() << "no exception";
    } catch (const EKORFileError& error) {
      EXPECT_TRUE(error.Message().startsWith(QLatin1String(c.message))) << error.what();
      EXPECT_TRUE(error.Message().contains(c.target)) << error.what();
    }
  }
  try {
    ConvertHtmlToPdf(html, out + QStringLiteral("missing/report.pdf"), QStringLiteral("Report"));
    ADD_FAILURE() << "no exception";
  } catch (const EKORFileError& error) {
    EXPECT_TRUE(error.Message().contains(u"HTML to PDF converter")) << error.what();
  }
  try {
    // Here the source is missing and not the target, so the message speaks of reading.
    ConvertHtmlToRtf(out + QStringLiteral("none.html"), out + QStringLiteral("none.doc"), QStringLiteral("Report"));
    ADD_FAILURE() << "no exception";
  } catch (const EKORFileError& error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The HTML to RTF converter could not read"))) << error.what();
  }

  // Through a run: the error reaches the caller, and the document it wrote stays.
  TKORReportSettings settings = Settings(TKORReportKind::Rtf, Bits({TKORReportOption::EntitiesList}));
  // The conversion fails only after the HTML was written beside the target as taken.doc.html. That
  // file is removed after a good run but has to remain after a failed one, so the user doesn't
  // lose the report.
  settings.outputFile = out + QStringLiteral("taken.doc");
  EXPECT_THROW(Generate(settings), EKORFileError);
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("taken.doc.html")));
  // The failed run must not have removed or replaced the folder that was in its way.
  EXPECT_TRUE(QFileInfo(out + QStringLiteral("taken.doc")).isDir());
}

}  // namespace
