// Whole reports of real models, checked by independent readers: the sample
// model the program ships and the Northwind database imported from its
// Access file (names with blanks, Windows-1252 names, descriptions).

#include "reportfixture.h"
#include "zAutoLayout.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zFolders.h"
#include "zImageExport.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// Makes whole reports from projects that the tests open or import, then has the output read back
// by other code: CheckHtmlFolder for the pages, unrtf and pdftotext for the single documents.
// SetUp prepares the options and the canvas factory, and each test fills a project taken from
// `projects`. Report() paints that project's main diagram, saves the image and runs the report
// into `out`. It empties `out` first, so a test has to read one report before it asks for the
// next.
class RealModelReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    // Report() and the import test cast a diagram's canvas to TCVDiagramCanvas, so this has to run
    // before a test opens a project or makes a diagram.
    RegisterDiagramCanvas();
    ASSERT_TRUE(folder.isValid());
    out = folder.filePath(QStringLiteral("out")) + u'/';
  }
  // The loop closes item 0 until none is left, so it ends only because Close() takes the project
  // off the list. The projects go before the canvas factory is cleared.
  void TearDown() override {
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
    Options().Reset();
  }

  // Runs the report of the kind with the options (all by default) and the
  // diagram's image and map, as the report command does, into a fresh output
  // folder.
  void Report(TKORProject& project, TKORReportKind kind, const QString& name, TKORReportOptions options = AllOptions()) {
    // A page left by the run before would otherwise be checked along with the new ones.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    TKORDiagram* diagram = project.Diagrams().GetMainDiagram();
    // An ASSERT here leaves only Report(); the failure is recorded, but the calling test goes on
    // to its own checks.
    ASSERT_TRUE(diagram);
    TKORReportSettings settings;
    settings.name = name;
    settings.kind = kind;
    settings.diagramName = diagram->Name();
    settings.outputDir = out;
    settings.outputFile = out + (kind == TKORReportKind::Pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.doc"));
    settings.styleSheet = QStringLiteral("quintor.css");
    settings.options = options;
    TCVPanel& panel = static_cast<TCVDiagramCanvas*>(diagram->Canvas())->Panel();
    const TDiagramMetafile picture = PaintToMetafile(panel, true, false, true, true);
    settings.imageFile = ReportImageFileName(project.FileName(), diagram->Name());
    // Not the drawing's own proportions: the map must follow either axis.
    settings.imageWidth = picture.width / 2;
    // Each axis has its own divisor: a picture of 900 by 900 becomes 450 by 300, so a map that
    // scaled both axes alike would miss its shapes.
    settings.imageHeight = picture.height / 3;
    SaveMetafileAsImage(picture, out + settings.imageFile, settings.imageWidth, settings.imageHeight);
    if (kind == TKORReportKind::Html)
      settings.imageMap = BuildImageMap(diagram, settings.imageWidth, settings.imageHeight);
    TKORReport report(project, settings);
    ASSERT_TRUE(report.Generate());
  }

  // Members are destroyed in reverse order, so `projects` goes before the folder is deleted.
  QTemporaryDir folder;
  QString out;
  TKORProjects projects;
};

// CheckHtmlFolder returns its complaints as text, so an empty string means that it found none.
TEST_F(RealModelReportTest, TheSampleModelsPagesAreValidAndEveryLinkLeadsSomewhere) {
  TKORProject* project = projects.NewProject();
  project->OpenProject(ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels)) + QStringLiteral("licenses.qtr"));
  for (const char* name : {"Physical model", "Logical model"}) {
    SCOPED_TRACE(name);
    Report(*project, TKORReportKind::Html, QLatin1String(name));
    EXPECT_EQ(CheckHtmlFolder(out), QString());
    // Every entity has its area in the map, every relationship at least one.
    QList<TKOREntity*> entities;
    project->DataDictionary().GetEntities(entities);
    const QString diagramPage = ReadText(out + QStringLiteral("erdiagram.html"));
    // The count covers the whole page. A plain link to entd.html, without an anchor, does not
    // match and so does not disturb it.
    EXPECT_EQ(diagramPage.count(QStringLiteral("href=\"entd.html#")), entities.size());
    EXPECT_GE(diagramPage.count(QStringLiteral("href=\"reld.html#")), project->DataDictionary().RelationshipCount());
  }
}

TEST_F(RealModelReportTest, TheImportedNorthwindReportsAsPagesAndAsOneDocument) {
  const QString file = QStringLiteral(QUINTOR_SHARED_TESTDATA "/access/jet3/nwind.mdb");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "The shared Access test files are missing: " << file.toStdString();
  TKORProject* project = projects.NewProject();
  project->SetFileName(folder.filePath(QStringLiteral("Northwind traders.qtr")));
  project->SetProjectName(QStringLiteral("Northwind"));
  TKORDataDictionary& dictionary = project->DataDictionary();
  dictionary.SetTargetDBMS(QStringLiteral("msaccess97"));
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("msaccess97"));
  connection->SetDBID(QStringLiteral("msaccess97"));
  connection->Params().StoreValue(QStringLiteral("DatabaseFile"), file);
  connection->Connect();
  // Puts the names of the tables found into the selection that ReverseEngineer then imports.
  connection->GetTableNames(connection->SelectedTables());
  ASSERT_TRUE(connection->ReverseEngineer(&dictionary, nullptr));
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("Order Details")));
  TKORDiagram* main = project->Diagrams().NewMainDiagram();
  TIntegersList placed;
  // The import fills the dictionary, not the new diagram, so the tables need controls before there
  // is anything to lay out.
  project->PlaceObjectsWithoutControls(main, placed);
  TKORAutoLayout layout(&static_cast<TCVDiagramCanvas*>(main->Canvas())->Panel());
  // A fixed seed keeps the layout, and with it the image map, the same from run to run.
  layout.SetSeed(7);
  layout.Layout();

  Report(*project, TKORReportKind::Html, QStringLiteral("Physical model"));
  EXPECT_EQ(CheckHtmlFolder(out), QString());
  // A name with a blank is one anchor, and the links to it are encoded.
  EXPECT_TRUE(ReadText(out + QStringLiteral("entd.html")).contains(u"<A NAME=\"Order Details\"></A>"));
  EXPECT_TRUE(ReadText(out + QStringLiteral("entl.html")).contains(u"<A HREF=\"entd.html#Order%20Details\">"));

  if (HaveProgram(QStringLiteral("unrtf"))) {
    Report(*project, TKORReportKind::Rtf, QStringLiteral("Physical model"));
    const QString text = RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), out + QStringLiteral("report.doc")}, out);
    EXPECT_TRUE(text.contains(u"Table: Order Details")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(u"Details on products, quantities, and prices for each order in the Orders table."));
    const QString html = RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--html"), out + QStringLiteral("report.doc")}, out);
    // unrtf writes the umlaut as an entity in its HTML, which makes the check independent of the
    // encoding of its output.
    EXPECT_TRUE(html.contains(QStringLiteral("Table: Ums&auml;tze")));
  }
  if (HaveProgram(QStringLiteral("pdftotext"))) {
    // The tables only: laying out every section's pages takes long.
    Report(*project, TKORReportKind::Pdf, QStringLiteral("Physical model"),
           ReportOptionBit(TKORReportOption::EntitiesList) | ReportOptionBit(TKORReportOption::EntityDetails));
    const QString text = RunProgram(QStringLiteral("pdftotext"), {out + QStringLiteral("report.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(u"Table: Order Details")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Table: Ums\u00e4tze")));
    // The one document is first written as HTML under the output file's name plus ".html"; that
    // file must not stay beside the finished PDF.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("report.pdf.html")));
  }
}

}  // namespace
