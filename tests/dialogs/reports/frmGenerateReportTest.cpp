/*
 * Tests the dialog that chooses a report, its options and its output for one kind of report. The
 * dialog reads the report definitions from a text file in the templates folder and its start
 * values from the global Options(), so both must be ready before it is built. Choosing another
 * report rebuilds the option list, limited to what the target database supports. Accepting writes
 * the choices back to Options(), or throws with the control at fault focused, so that the dialog
 * stays open.
 */
#include "frmGenerateReport.h"

#include "fixturetarget.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// A project of the fixture target with two diagrams, and a templates folder
// of the test's own.
class GenerateReportDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The options are global and remember the last report, so they are reset here and again in
    // TearDown() to keep one test from steering another.
    Options().Reset();
    // A fatal failure here keeps the test body from running without a folder to write to.
    ASSERT_TRUE(folder.isValid());
    project = projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    project->Diagrams().NewDiagram()->SetName(QStringLiteral("Orders"));
    // The closing slash is needed because the paths of the files are made by plain appending.
    templates = folder.filePath(QStringLiteral("templates")) + u'/';
    QDir().mkpath(templates);
    // Each line holds the report name, the kind, a file and the option names, separated by bars.
    // The same name may appear once per kind, and the dialog lists only those of its own kind. No
    // line is for text reports, which gives the tests a kind without any report.
    WriteDefinitions("Full|HTML|full.ini|rsSortobjects,rsERdiagram,rsTriggers,rsViewslist\n"
                     "Triggers only|HTML|t.ini|rsTriggers\n"
                     "Full|PDF|full.ini|rsSortobjects,rsERdiagram,rsTriggers,rsViewslist\n"
                     "Triggers only|PDF|t.ini|rsTriggers\n"
                     "Word|RTF|w.ini|rsEntitydetails\n");
  }
  // Closing a project takes it out of the list, so the next one is again at index 0 and the loop
  // comes to its end.
  void TearDown() override {
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    Options().Reset();
  }

  void WriteDefinitions(const QByteArray& text) const {
    TestSupport::WriteBytes(templates + QStringLiteral("availablereports.txt"), text);
  }
  // The dialog is shown because the tests ask for isVisible() and for the focus. Options and
  // definitions changed after this call belong to the next dialog.
  std::unique_ptr<TFormGenerateReport> Dialog(TKORReportKind kind) const {
    auto dialog = std::make_unique<TFormGenerateReport>(nullptr, kind, project, templates);
    dialog->show();
    return dialog;
  }
  // Turns each row into its text, with " [x]" behind it when it is checked, so that order, texts
  // and checks can be compared in one go.
  static QStringList OptionTexts(const TFormGenerateReport& dialog) {
    QStringList options;
    for (int row = 0; row < dialog.OptionList()->count(); ++row) {
      const QListWidgetItem* item = dialog.OptionList()->item(row);
      options.append(item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString()));
    }
    return options;
  }
  // A target like the fixture's without triggers.
  void UseTargetWithoutTriggers() {
    // Builds the new target from the fixture's own files with one flag changed. The definition and
    // the type file share a base name, which is also the name the dictionary is switched to. It
    // affects dialogs built afterwards.
    QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
    definition.replace("enabletriggers=1", "enabletriggers=0");
    target.WriteProgramFile(QStringLiteral("notriggers.def"), definition);
    target.WriteProgramFile(QStringLiteral("notriggers.typ"),
                            TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.typ")));
    project->DataDictionary().SetTargetDBMS(QStringLiteral("notriggers"));
  }

  TFixtureTarget target;
  QTemporaryDir folder;
  QString templates;
  TKORProjects projects;
  TKORProject* project = nullptr;
};

TEST_F(GenerateReportDialogTest, EachKindHasItsCaptionItsOutputControlAndItsReports) {
  struct Case {
    TKORReportKind kind;
    const char* caption;
    bool folder;
    QStringList reports;
    const char* file;
  };
  // The folder flag is set for HTML only: that kind asks for a directory, and the other three ask
  // for a file.
  const Case cases[] = {
      {TKORReportKind::Html, "Generate HTML report", true, {"Full", "Triggers only"}, "/out/report.html"},
      {TKORReportKind::Pdf, "Generate PDF report", false, {"Full", "Triggers only"}, "/out/report.pdf"},
      {TKORReportKind::Rtf, "Generate RTF report", false, {"Word"}, "/out/report.doc"},
      {TKORReportKind::Text, "Generate text report", false, {}, "/out/report.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // A file remembered from another kind takes this kind's extension at once.
    Options().reportOutputFile = QStringLiteral("/out/report.doc");
    Options().reportOutputDir = QStringLiteral("/out/pages/");
    auto dialog = Dialog(c.kind);
    EXPECT_EQ(dialog->windowTitle(), QLatin1String(c.caption));
    // The option is already changed by opening the dialog, before anything is accepted:
    // "/out/report.doc" becomes "/out/report.pdf" for a PDF report, and even the HTML kind, whose
    // file edit is hidden, changes it to ".html".
    EXPECT_EQ(Options().reportOutputFile, QLatin1String(c.file));
    EXPECT_EQ(dialog->DirectoryEdit()->isVisible(), c.folder);
    EXPECT_EQ(dialog->FileEdit()->isVisible(), !c.folder);
    EXPECT_EQ(c.folder ? dialog->DirectoryEdit()->text() : dialog->FileEdit()->text(),
              c.folder ? QStringLiteral("/out/pages/") : QLatin1String(c.file));
    QStringList reports;
    for (int i = 0; i < dialog->ReportList()->count(); ++i) reports.append(dialog->ReportList()->itemText(i));
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(dialog->DiagramList()->count(), 2);
    EXPECT_EQ(dialog->StyleSheetList()->isVisible(), c.folder);
  }
}

TEST_F(GenerateReportDialogTest, TheOptionsAreThoseOfTheReportThatTheTargetSupports) {
  // The remembered report is chosen; every option it offers starts checked.
  Options().reportName = QStringLiteral("Full");
  auto pdf = Dialog(TKORReportKind::Pdf);
  // The definition names the triggers before the list of views, but the dialog shows them the
  // other way round. The order of the rows is the dialog's own and does not follow the line in the
  // file.
  EXPECT_EQ(OptionTexts(*pdf), (QStringList{"Sort objects [x]", "ER diagram [x]", "List of views [x]",
                                         "Triggers in entity details [x]"}));
  EXPECT_TRUE(pdf->NoOptionsLabel()->isHidden());
  // Another report: its own options, checked again.
  pdf->OptionList()->item(0)->setCheckState(Qt::Unchecked);
  // Selecting a report in the list is enough to rebuild the options; no other call is needed.
  pdf->ReportList()->setCurrentText(QStringLiteral("Triggers only"));
  EXPECT_EQ(OptionTexts(*pdf), (QStringList{"Triggers in entity details [x]"}));
  pdf->ReportList()->setCurrentText(QStringLiteral("Full"));
  // "Sort objects" was unchecked before the switch and is checked again: the checks are not
  // remembered per report.
  EXPECT_EQ(OptionTexts(*pdf), (QStringList{"Sort objects [x]", "ER diagram [x]", "List of views [x]",
                                         "Triggers in entity details [x]"}));

  // A target without triggers: a report of triggers only offers nothing.
  UseTargetWithoutTriggers();
  Options().reportName = QStringLiteral("Triggers only");
  pdf = Dialog(TKORReportKind::Pdf);
  // The report itself stays on offer. Its only option needs triggers, so the list is left empty
  // and the label explains why.
  EXPECT_EQ(pdf->OptionList()->count(), 0);
  EXPECT_TRUE(pdf->NoOptionsLabel()->isVisible());
  EXPECT_EQ(pdf->NoOptionsLabel()->text(), QStringLiteral("No report options available for the selected report."));
  // The HTML dialog has its style sheets there instead.
  auto html = Dialog(TKORReportKind::Html);
  EXPECT_EQ(html->OptionList()->count(), 0);
  EXPECT_TRUE(html->NoOptionsLabel()->isHidden());
  EXPECT_TRUE(html->StyleSheetList()->isVisible());
}

TEST_F(GenerateReportDialogTest, OkStoresTheChoicesAndTheCheckedOptions) {
  // The style sheets are found by their extension without regard to case, so "Print.CSS" counts
  // and "notes.txt" does not.
  TestSupport::WriteBytes(templates + QStringLiteral("quintor.css"), "");
  TestSupport::WriteBytes(templates + QStringLiteral("Print.CSS"), "");
  TestSupport::WriteBytes(templates + QStringLiteral("notes.txt"), "");
  // Spelled differently from the file. The dialog still finds it and stores the spelling of the
  // file on accepting.
  Options().reportStyleSheet = QStringLiteral("print.css");
  Options().reportDiagramName = QStringLiteral("Orders");
  auto dialog = Dialog(TKORReportKind::Html);
  QStringList sheets;
  for (int i = 0; i < dialog->StyleSheetList()->count(); ++i) sheets.append(dialog->StyleSheetList()->itemText(i));
  // Sorted here so that the test does not depend on the order in which the folder is read.
  sheets.sort();
  EXPECT_EQ(sheets, (QStringList{"Print.CSS", "quintor.css"}));
  EXPECT_EQ(dialog->StyleSheetList()->currentText(), u"Print.CSS");
  EXPECT_EQ(dialog->DiagramList()->currentText(), u"Orders");
  // The literal is /out\pages. It is stored with forward slashes only and a closing one, as
  // "/out/pages/".
  dialog->DirectoryEdit()->setText(QStringLiteral("/out\\pages"));
  // Row 1 is "ER diagram", so the stored bits are those of the other three options.
  dialog->OptionList()->item(1)->setCheckState(Qt::Unchecked);
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // A reference to the global options and not a copy, so the checks after the later dialogs see
  // the new values.
  const TKOROptions& options = Options();
  EXPECT_EQ(options.reportName, u"Full");
  EXPECT_EQ(options.reportKind, static_cast<int>(TKORReportKind::Html));
  EXPECT_EQ(options.reportOutputDir, u"/out/pages/");
  EXPECT_EQ(options.reportDiagramName, u"Orders");
  EXPECT_EQ(options.reportStyleSheet, u"Print.CSS");
  EXPECT_EQ(options.reportOptions, ReportOptionBit(TKORReportOption::SortObjects) |
                                       ReportOptionBit(TKORReportOption::Triggers) |
                                       ReportOptionBit(TKORReportOption::ViewsList));

  // Nothing checked stores no option; a PDF report stores no style sheet.
  Options().reportName = QStringLiteral("Triggers only");
  dialog = Dialog(TKORReportKind::Pdf);
  // A file name without an extension gets that of the report kind, here ".pdf".
  dialog->FileEdit()->setText(QStringLiteral("/out/shop"));
  dialog->OptionList()->item(0)->setCheckState(Qt::Unchecked);
  dialog->accept();
  EXPECT_EQ(options.reportOptions, 0u);
  // The PDF dialog clears the sheet that the HTML dialog stored a moment ago.
  EXPECT_EQ(options.reportStyleSheet, QString());
  EXPECT_EQ(options.reportOutputFile, u"/out/shop.pdf");
  EXPECT_EQ(options.reportOutputDir, u"/out/pages/");  // the hidden control's setting stays

  // No style sheet at all: an empty list, and none stored.
  QFile::remove(templates + QStringLiteral("quintor.css"));
  QFile::remove(templates + QStringLiteral("Print.CSS"));
  // Opened while the folder holds no style sheet. Unlike a missing report or diagram, that does
  // not keep the dialog from being accepted.
  dialog = Dialog(TKORReportKind::Html);
  EXPECT_EQ(dialog->StyleSheetList()->count(), 0);
  dialog->accept();
  EXPECT_EQ(options.reportStyleSheet, QString());
}

TEST_F(GenerateReportDialogTest, OkRefusesWhatIsMissingAndFocusesIt) {
  // The empty name must stay empty when the dialog is opened; with just an extension put on it, it
  // would no longer count as missing.
  Options().reportOutputFile.clear();
  auto dialog = Dialog(TKORReportKind::Pdf);
  // Expects accept() to throw and then checks the focus and that the dialog is still open. The
  // dialog variable is captured by reference, so the same lambda serves the HTML dialog assigned
  // to it later.
  const auto refused = [&](QWidget* control, const char* message) {
    try {
      dialog->accept();
      ADD_FAILURE() << "accepted";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), QLatin1String(message));
    }
    EXPECT_EQ(dialog->focusWidget(), control) << message;
    EXPECT_TRUE(dialog->isVisible());
  };
  refused(dialog->FileEdit(), "No output file specified.");
  dialog->FileEdit()->setText(QStringLiteral("/out/x.pdf"));
  // An index of -1 leaves nothing selected. The file was filled in first, as the missing file
  // would otherwise be reported again before the report.
  dialog->ReportList()->setCurrentIndex(-1);
  refused(dialog->ReportList(), "No report selected.");

  dialog = Dialog(TKORReportKind::Html);
  dialog->DirectoryEdit()->clear();
  refused(dialog->DirectoryEdit(), "No output directory specified.");
  // Each gap is closed before the next one is opened, so that a message can only come from the
  // control under test.
  dialog->DirectoryEdit()->setText(QStringLiteral("/out"));
  dialog->DiagramList()->setCurrentIndex(-1);
  refused(dialog->DiagramList(), "No diagram selected.");

  // Without a definitions file there is no dialog.
  QFile::remove(templates + QStringLiteral("availablereports.txt"));
  // The exception leaves Dialog() itself, so the caller gets no half-built dialog that could still
  // be shown or accepted.
  EXPECT_THROW(Dialog(TKORReportKind::Html), EKORFileError);
}

}  // namespace
