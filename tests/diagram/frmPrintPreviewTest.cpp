/*
 * Drives the print preview, image resize and export option dialogs through their own widgets,
 * looked up by object name, and checks what they show against the values they hand back. The
 * preview tests build a diagram first and pass its panel to the form, so the diagram has to
 * outlive the preview. They then show the form and wait until a page has been worked out before
 * they use the controls. Any answer to a modal prompt is set up before the click or tick that
 * raises it. The resize and options dialogs need no diagram, and are shown only where visibility
 * matters.
 */
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "exportfixture.h"
#include "frmImageExportOptions.h"
#include "frmPrintPreview.h"
#include "frmResizeBitmap.h"
#include "zExceptions.h"
#include "zImageExport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Searches by type and object name together, so a widget of another class under the same name
// counts as missing. ADD_FAILURE is used because a fatal assertion cannot leave a function that
// returns a value.
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) ADD_FAILURE() << "no child " << name;
  return child;
}

// Three pages in a row at 100 % on a portrait page.
struct TThreePages : TExportDiagram {
  TThreePages() {
    // The step of 900 is one page width at 100 %, twice the 450 units expected at 200 % below, so
    // the boxes start at 100, 1000 and 1900, one page apart.
    for (int column = 0; column < 3; ++column) AddBox(column * 900 + 100, 100, 200, 200);
  }
};

}  // namespace

TEST(PrintPreview, ShowsOnePageAtATimeWithPreviousAndNextWhereTheyLead) {
  TThreePages diagram;
  TFormPrintPreview preview(nullptr, diagram.panel);
  // This 0.7 is the width-to-height ratio that the page rectangle is measured against further
  // down.
  preview.Printer().SetPage(0.7, false);
  preview.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.windowTitle() == "Print preview of page [1]"; }, 30000));
  auto* previous = Child<QToolButton>(preview, "sbPrev");
  auto* next = Child<QToolButton>(preview, "sbNext");
  EXPECT_EQ(preview.Printer().PageCount(), 3);
  EXPECT_FALSE(previous->isVisible());
  EXPECT_TRUE(next->isVisible());
  // Without a selection, "Selected objects only" cannot be chosen.
  EXPECT_FALSE(Child<QCheckBox>(preview, "chSelectedOnly")->isEnabled());

  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_TRUE(previous->isVisible());
  EXPECT_TRUE(next->isVisible());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(preview.windowTitle(), "Print preview of page [3]");
  EXPECT_TRUE(previous->isVisible());
  EXPECT_FALSE(next->isVisible());
  QTest::mouseClick(previous, Qt::LeftButton);
  // The index counts from 0 and the title from 1: two steps on and one back end at index 1, the
  // second page.
  EXPECT_EQ(preview.PageIndex(), 1);

  // The page keeps the printer page's proportions and fits the area less 30.
  const QRect page = preview.PageView()->PageRect();
  // Height is the side that limits the page here, so it takes the whole margin and the width
  // follows from it: 600 high would be 420 wide.
  EXPECT_EQ(page.height(), preview.PageView()->height() - 30);
  EXPECT_NEAR(static_cast<double>(page.width()) / page.height(), 0.7, 0.01);

  // The scale edit: 200 % makes pages of 450 units; below 5 is raised to 5.
  auto* scale = Child<QSpinBox>(preview, "eScale");
  scale->setValue(200);
  EXPECT_EQ(preview.Printer().PageWidth(), 450);
  scale->setValue(2);
  EXPECT_EQ(scale->value(), 5);
  EXPECT_EQ(preview.Printer().Scale(), 5);
}

TEST(PrintPreview, PrintToFitOnATinyDiagramSaysSoAndSwitchesItselfOff) {
  TExportDiagram diagram;
  diagram.AddBox(100, 100, 40, 40);
  diagram.panel.SelectAll();
  TFormPrintPreview preview(nullptr, diagram.panel);
  EXPECT_TRUE(Child<QCheckBox>(preview, "chSelectedOnly")->isEnabled());
  preview.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Printer().PageWidth() > 0; }, 30000));
  auto* scale = Child<QSpinBox>(preview, "eScale");
  // Moves the scale away from 100, so that the 100 expected below shows a real reset.
  scale->setValue(150);
  // Must exist before the tick, because setChecked runs the connected handler, and with it the
  // prompt, before it returns.
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto* fit = Child<QCheckBox>(preview, "chPrintToFit");
  fit->setChecked(true);
  EXPECT_EQ(prompt.Messages(), QStringList{"Image too small. Will restore to original scale."});
  EXPECT_FALSE(fit->isChecked());
  EXPECT_EQ(scale->value(), 100);
  EXPECT_TRUE(scale->isEnabled());
  // Showing the page again asks nothing more.
  preview.ShowPage();
  EXPECT_EQ(prompt.Asked().size(), 1);
}

TEST(PrintPreview, StartPrintingPrintsEveryPageToTheChosenFile) {
  TThreePages diagram;
  QTemporaryDir folder;
  TFormPrintPreview preview(nullptr, diagram.panel);
  // Sending the output to a PDF file lets the test accept the dialog without a printer and count
  // the pages afterwards.
  preview.Device().setOutputFormat(QPrinter::PdfFormat);
  preview.Device().setOutputFileName(folder.filePath(QStringLiteral("preview.pdf")));
  preview.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Printer().PageWidth() > 0; }, 30000));
  {
    // Where to print is asked first, as every program does.
    TModalAnswer printDialog([](QWidget* modal) {
      // Other modal widgets are left alone; true is returned only once a print dialog has been
      // answered.
      auto* dialog = qobject_cast<QPrintDialog*>(modal);
      if (!dialog) return false;
      dialog->accept();
      return true;
    });
    QTest::mouseClick(Child<QWidget>(preview, "sbPrint"), Qt::LeftButton);
    EXPECT_EQ(printDialog.Count(), 1);
    QFile pdf(folder.filePath(QStringLiteral("preview.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The newline keeps the "/Type /Pages" tree node out of the count.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 3);
  }

  // Cancelled, nothing is printed.
  ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("preview.pdf"))));
  TModalAnswer cancel([](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    if (!dialog) return false;
    dialog->reject();
    return true;
  });
  QTest::mouseClick(Child<QWidget>(preview, "sbPrint"), Qt::LeftButton);
  // The file from the first run was removed before this click, so finding one here would mean the
  // cancelled run had printed.
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("preview.pdf"))));
}

TEST(PrintPreview, AnEmptyDiagramIsNotPreviewed) {
  TExportDiagram empty;
  try {
    ShowPrintPreview(empty.panel);
    FAIL() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), "Cannot print because the diagram window is empty.");
  }
}

TEST(ResizeImage, PreservingTheRatioOneEditSetsTheOtherWithoutChasing) {
  TFormResizeBitmap dialog(nullptr, false, 500, 400);
  auto* width = Child<QSpinBox>(dialog, "eWidth");
  auto* height = Child<QSpinBox>(dialog, "eHeight");
  EXPECT_EQ(Child<QLabel>(dialog, "lCurrentSize")->text(), "500 x 400 pixels");
  // The ratio is 500 / 400 = 1.25, so a width of 250 gives a height of 200, and a height of 100
  // then gives a width of 125.
  width->setValue(250);
  EXPECT_EQ(height->value(), 200);
  height->setValue(100);
  EXPECT_EQ(width->value(), 125);
  // Unticked, each goes its own way.
  Child<QCheckBox>(dialog, "chRatio")->setChecked(false);
  width->setValue(300);
  EXPECT_EQ(height->value(), 100);

  // A size beyond the limits keeps the dialog open.
  width->setValue(30000);
  // Each side is within 32767, but 30000 x 30000 is 900 million pixels, beyond the limit of 100
  // million.
  height->setValue(30000);
  dialog.show();
  EXPECT_THROW(dialog.accept(), EKORError);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A drawing larger than an image may be keeps its proportions: it starts at
// the largest image of its shape, and a side typed beyond the limits brings
// the other along instead of distorting the picture.
TEST(ResizeImage, SizesBeyondTheLimitsKeepTheProportions) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  // The first two are bound by the side limit: 100000 x 1000 shrinks to 32767 by about 328. The
  // last is bound by the pixel limit, since 32767 x 24575 is still too many, and ends near 11547 x
  // 8660.
  const Case cases[] = {{"wide", 100000, 1000}, {"tall", 900, 90000}, {"large", 40000, 30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormResizeBitmap dialog(nullptr, false, c.width, c.height);
    EXPECT_EQ(Child<QLabel>(dialog, "lCurrentSize")->text(), QStringLiteral("%1 x %2 pixels").arg(c.width).arg(c.height));
    const double ratio = static_cast<double>(c.width) / c.height;
    const int width = dialog.NewWidth();
    const int height = dialog.NewHeight();
    EXPECT_NO_THROW(CheckImageSize(width, height));
    // The tolerance is relative because rounding a short side of about 328 by one pixel already
    // shifts a ratio of 100 by some 0.3.
    EXPECT_NEAR(static_cast<double>(width) / height, ratio, ratio * 0.01);
    // No smaller than it must be: a side or the pixels at their limit.
    EXPECT_TRUE(width == kMaxImageSide || height == kMaxImageSide ||
                static_cast<qint64>(width + 1) * (height + 1) > kMaxImagePixels)
        << width << " x " << height;
  }
  TFormResizeBitmap dialog(nullptr, false, 500, 400);
  // At 1.25 this width would need a height of about 26214, some 859 million pixels, so the width
  // read back must be smaller than the one typed.
  Child<QSpinBox>(dialog, "eWidth")->setValue(kMaxImageSide);
  EXPECT_NO_THROW(CheckImageSize(dialog.NewWidth(), dialog.NewHeight()));
  EXPECT_NEAR(static_cast<double>(dialog.NewWidth()) / dialog.NewHeight(), 1.25, 0.01);
}

TEST(ResizeImage, TheInfoLineShowsOnlyInReportMode) {
  for (const bool reportMode : {false, true}) {
    SCOPED_TRACE(reportMode);
    TFormResizeBitmap dialog(nullptr, reportMode, 500, 400);
    dialog.show();
    // A child is visible only while its window is shown, so without show() this would be false in
    // both modes.
    EXPECT_EQ(Child<QLabel>(dialog, "lInfo")->isVisible(), reportMode);
    EXPECT_EQ(dialog.windowTitle(), "Resize image");
  }
}

TEST(ImageExportOptions, ShadowsAndWhiteBackgroundAreOnAndSelectedOnlyOff) {
  // The dialog is never shown, so the values read are those it is constructed with.
  TFormImageExportOptions dialog;
  EXPECT_EQ(dialog.windowTitle(), "Image export options");
  EXPECT_TRUE(dialog.Shadows());
  EXPECT_TRUE(dialog.WhiteBackground());
  EXPECT_FALSE(dialog.SelectedOnly());
}
