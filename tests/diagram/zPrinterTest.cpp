/*
 * Checks how a diagram is cut into printed pages, on canvases filled with boxes or notes. A test
 * hands the printer object a page shape and a scale, calls Paginate, then reads the page size and
 * the list of occupied cells. The page shape has to be set before Paginate, because the sizes in
 * diagram units follow from it. Two tests go further and send pages to PDF files, one reading them
 * back with the poppler command line tools and the other expecting errors; another paints a page
 * into an image and looks at its pixels.
 */
#include "exportfixture.h"
#include "zExceptions.h"
#include "zPrinter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A PDF printer on an A4 page in the orientation asked for.
std::unique_ptr<QPrinter> PdfPrinter(const QString& fileName, QPageLayout::Orientation orientation) {
  // Nothing is written at this point. Even a path in a folder that does not exist gives a printer
  // back, and the failure shows up later, in Print.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(fileName);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(orientation);
  return printer;
}

// Runs a command line tool and returns what it wrote to standard output. The exit code is not
// looked at, so a tool that cannot start gives an empty string, which callers see as missing text
// or as a page count of -1.
QString Poppler(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns -1 when the output has no "Pages:" line, so an unreadable PDF cannot be mistaken for one
// with zero pages.
int PdfPages(const QString& fileName) {
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler(QStringLiteral("pdfinfo"), {fileName}));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfPageText(const QString& fileName, int page) {
  // The same number goes to -f and -l, which limits the extraction to one page, and the final "-"
  // sends the text to standard output. The simplified call then strips line ends and the form feed
  // that closes a page, so the result can be compared with a plain word.
  const QString number = QString::number(page);
  return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number, fileName,
                                               QStringLiteral("-")})
      .simplified();
}

// Looks for pdfinfo alone and takes it to stand for pdftotext too, as both come with
// poppler-utils.
bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }

}  // namespace

TEST(Printer, PagesTakeThePrinterPagesProportionsAndTheScale) {
  TExportDiagram diagram;
  diagram.AddBox(30, 30, 100, 100);
  TKORPrinter printer(diagram.panel);
  struct Case {
    const char* name;
    double aspect;
    bool landscape;
    int scale;
    int width, height;
  };
  // The shorter side is 900 units at 100 % and changes inversely with the scale; the other side
  // follows from the aspect, which is width divided by height. Portrait at 200 % gives 900 / 2 =
  // 450 wide and 450 / 0.7 = 642.9, rounded to 643, high. A scale of 1 is raised to 5, so 900 *
  // 100 / 5 = 18000, and 1000 is lowered to 400, so 900 / 4 = 225.
  const Case cases[] = {
      {"portrait at 100 %", 0.7, false, 100, 900, 1286},
      {"portrait at 200 %", 0.7, false, 200, 450, 643},
      {"portrait at 50 %", 0.7, false, 50, 1800, 2571},
      {"landscape at 100 %", 1 / 0.7, true, 100, 1286, 900},
      {"scale below 5 is 5", 1.0, false, 1, 18000, 18000},
      {"scale above 400 is 400", 1.0, false, 1000, 225, 225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.SetPage(c.aspect, c.landscape);
    printer.SetScale(c.scale);
    EXPECT_TRUE(printer.Paginate());
    EXPECT_EQ(printer.PageWidth(), c.width);
    EXPECT_EQ(printer.PageHeight(), c.height);
  }
}

// The dividers on the canvas are where the pages printed at 100 % end, in
// either orientation, and follow a printer set up in landscape.
TEST(Printer, PageDividersAreThePagesPrintedAtFullScale) {
  struct Case {
    const char* name;
    TPrinterPage page;
    QSize steps;
  };
  // The shorter side is again 900. For 3357 x 2400 the longer one is 900 * 3357 / 2400 = 1258.9,
  // rounded to 1259.
  const Case cases[] = {
      {"no printer: the fallback page upright", TPrinterPage{}, QSize(900, 1259)},
      {"the same page on its side", TPrinterPage{3357, 2400, true}, QSize(1259, 900)},
      {"a square page", TPrinterPage{1000, 1000, false}, QSize(900, 900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExportDiagram diagram;
    diagram.AddBox(30, 30, 100, 100);
    // The dividers get their page through the panel, while the printer below gets the same
    // proportions through SetPage. Comparing both with the same size keeps the two calculations in
    // step.
    ApplyPrinterPage(diagram.panel, c.page);
    EXPECT_EQ(diagram.panel.PageDividerSteps(), c.steps);
    TKORPrinter printer(diagram.panel);
    // The cast comes before the division because whole numbers would turn 3357 / 2400 into 1, a
    // square page.
    printer.SetPage(static_cast<double>(c.page.width) / c.page.height, c.page.landscape);
    ASSERT_TRUE(printer.Paginate());
    EXPECT_EQ(QSize(printer.PageWidth(), printer.PageHeight()), c.steps);
  }

  QTemporaryDir folder;
  TExportDiagram diagram;
  diagram.AddBox(30, 30, 100, 100);
  ApplyPrinterPage(diagram.panel, TPrinterPage{});
  TKORPrinter printer(diagram.panel);
  auto device = PdfPrinter(folder.filePath(QStringLiteral("side.pdf")), QPageLayout::Landscape);
  // Taking the page from a device must also reach the panel: it was given the upright fallback
  // page just above and has to report landscape afterwards.
  printer.SetPage(*device);
  EXPECT_TRUE(diagram.panel.PageLandscape());
  ASSERT_TRUE(printer.Paginate());
  EXPECT_EQ(diagram.panel.PageDividerSteps(), QSize(printer.PageWidth(), printer.PageHeight()));
  EXPECT_GT(printer.PageWidth(), printer.PageHeight());
}

TEST(Printer, PrintToFitMakesOnePageAroundTheExtentOrFallsBackWhenItIsTooSmall) {
  TExportDiagram diagram;
  // 1000 x 600 without shadows, far from the origin.
  diagram.AddBox(5000, 3000, 100, 100);
  diagram.AddBox(5900, 3500, 100, 100);
  TKORPrinter printer(diagram.panel);
  // Without shadows the extent is exactly the boxes, from (5000, 3000) to (6000, 3600).
  printer.SetShadows(false);
  printer.SetPrintToFit(true);
  struct Case {
    const char* name;
    double aspect;
    bool landscape;
    int width, height;
  };
  // Both pages are large enough for the 1000 x 600 extent and keep the proportions asked for: 1040
  // / 0.7 is 1486 after rounding, and 720 * 1.4 is 1008.
  const Case cases[] = {{"portrait", 0.7, false, 1040, 1486}, {"landscape", 1.4, true, 1008, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.SetPage(c.aspect, c.landscape);
    EXPECT_TRUE(printer.Paginate());
    EXPECT_EQ(printer.PageWidth(), c.width);
    EXPECT_EQ(printer.PageHeight(), c.height);
    EXPECT_EQ(printer.PageCount(), 1);
  }
  // The page shows the objects from the extent's corner.
  printer.SetPage(0.7, false);
  QImage page(1040, 1486, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&page);
    int index = 0;
    printer.PaintPage(painter, index);
  }
  // Pixel (2, 2) stands for unit (5002, 3002) in the first box and (997, 597) for (5997, 3597) in
  // the second. Red at both shows that the page starts at the extent's corner with one unit to a
  // pixel.
  EXPECT_EQ(page.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(page.pixel(997, 597), qRgb(255, 0, 0));

  // Too small: print to fit goes off and the scale back to 100.
  TExportDiagram small;
  small.AddBox(1000, 1000, 50, 50);
  TKORPrinter smallPrinter(small.panel);
  smallPrinter.SetPage(0.7, false);
  smallPrinter.SetScale(200);
  smallPrinter.SetPrintToFit(true);
  EXPECT_FALSE(smallPrinter.Paginate());
  EXPECT_FALSE(smallPrinter.PrintToFit());
  EXPECT_EQ(smallPrinter.Scale(), 100);
  EXPECT_EQ(smallPrinter.PageWidth(), 900);
  // Back at 100 %, a page is 900 x 1286 units. The box at (1000, 1000) is therefore in the second
  // column, which starts at 900, and in the first row: cell (1, 0).
  EXPECT_EQ(smallPrinter.PageCells(), std::vector<QPoint>{QPoint(1, 0)});
}

TEST(Printer, OnlyPagesThatHoldSomethingAreCountedInNumericOrderRowByRow) {
  TExportDiagram diagram;
  // Leaves room for column 10, which starts at 10 * 900 = 9000.
  diagram.panel.SetDiagramWidth(20000);
  TKORPrinter printer(diagram.panel);
  printer.SetPage(0.7, false);
  // Cells (0,0) and (2,1) only: two pages, not six.
  diagram.AddBox(100, 100, 100, 100);
  // The position (1900, 1386) is 100 units inside the cell in column 2 and row 1.
  diagram.AddBox(2 * 900 + 100, 1286 + 100, 100, 100);
  printer.Paginate();
  EXPECT_EQ(printer.PageCells(), (std::vector<QPoint>{QPoint(0, 0), QPoint(2, 1)}));
  // Column 10 comes after column 2, and the first row before the second.
  diagram.AddBox(10 * 900 + 100, 100, 100, 100);
  printer.Paginate();
  EXPECT_EQ(printer.PageCells(), (std::vector<QPoint>{QPoint(0, 0), QPoint(10, 0), QPoint(2, 1)}));
  // A page index beyond the pages wraps to the first.
  QPicture picture;
  // The index is passed as a variable because RenderPage writes back the page it really used: 7 is
  // too high for three pages and becomes 0.
  int index = 7;
  printer.RenderPage(picture, index);
  EXPECT_EQ(index, 0);
}

TEST(Printer, PrintsEveryPageOnceInOrderToAPdf) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  QTemporaryDir folder;
  TExportDiagram diagram;
  diagram.panel.SetDiagramWidth(20000);
  diagram.panel.SetDiagramHeight(20000);
  TKORPrinter printer(diagram.panel);
  const QString pdf = folder.filePath(QStringLiteral("pages.pdf"));
  auto device = PdfPrinter(pdf, QPageLayout::Portrait);
  printer.SetPage(*device);
  // The diagram is still empty; this first call is made for the page height alone, which depends
  // on the device's page and is needed to place a note in the second row.
  printer.Paginate();
  const int pageHeight = printer.PageHeight();
  // The notes are added out of page order, column 10 before column 2, so the order in the PDF
  // cannot come from the order of creation.
  diagram.AddNote(10 * 900 + 50, 50, QStringLiteral("ELEVEN"));
  diagram.AddNote(2 * 900 + 50, 50, QStringLiteral("THREE"));
  diagram.AddNote(50, pageHeight + 50, QStringLiteral("SECONDROW"));

  // No Paginate call comes between adding the notes and printing, so Print has to find the
  // occupied pages itself.
  printer.Print(*device);
  // The printer is destroyed before the tools open its file.
  device.reset();
  // Three pages: two new pages started, none blank at the end.
  ASSERT_EQ(PdfPages(pdf), 3);
  EXPECT_EQ(PdfPageText(pdf, 1), "THREE");
  EXPECT_EQ(PdfPageText(pdf, 2), "ELEVEN");
  EXPECT_EQ(PdfPageText(pdf, 3), "SECONDROW");

  // Print to fit: one page with everything on it, though the objects lie far
  // from the origin.
  const QString fitted = folder.filePath(QStringLiteral("fitted.pdf"));
  auto landscape = PdfPrinter(fitted, QPageLayout::Landscape);
  printer.SetPrintToFit(true);
  printer.Print(*landscape);
  landscape.reset();
  ASSERT_EQ(PdfPages(fitted), 1);
  const QString text = PdfPageText(fitted, 1);
  // Tests for each word separately, since the order in which pdftotext lists texts from one page
  // is not what matters here.
  for (const char* word : {"ELEVEN", "THREE", "SECONDROW"}) EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
}

TEST(Printer, PrintingWithoutPagesOrToAnUnwritableFileFails) {
  TExportDiagram diagram;
  diagram.AddBox(100, 100, 100, 100);
  TKORPrinter printer(diagram.panel);
  QTemporaryDir folder;
  auto device = PdfPrinter(folder.filePath(QStringLiteral("no such folder/out.pdf")), QPageLayout::Portrait);
  EXPECT_THROW(printer.Print(*device), EKORError);
  // The second device has a folder that exists, which leaves the empty selection as the reason for
  // the error.
  printer.SetSelectedOnly(true);  // nothing is selected
  auto other = PdfPrinter(folder.filePath(QStringLiteral("out.pdf")), QPageLayout::Portrait);
  EXPECT_THROW(printer.Print(*other), EKORError);
}
