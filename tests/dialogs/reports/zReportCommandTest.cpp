/*
 * Drives the report command from dialog to finished file on a small shop project, with scripted
 * answers standing in for the user. TModalAnswer fills in the modal dialogs and TScriptedPrompt
 * answers the message boxes, while the callbacks of commandHost log progress, opened files and
 * viewed files in string lists that the tests compare afterwards. The tests follow an HTML report
 * with an image, one without, a PDF that falls back to the internal viewer, a script template that
 * is run and then cancelled, and runs the user stops early. Answers must be in place before
 * DoReport is called, since it asks its questions while it runs.
 */
#include "zReportCommand.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "cvDiagramCanvas.h"
#include "fixturetarget.h"
#include "frmGenerateReport.h"
#include "frmProgress.h"
#include "frmResizeBitmap.h"
#include "zApplication.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zOptions.h"
#include "zProgressScope.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"

#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// A saved project of two tables and a relationship on its main diagram; the
// report dialog and the image size are answered as a user would.
class ReportCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Options() is shared by the whole program and a report run writes to it (image file and
    // width), so it is reset both before and after each test.
    Options().Reset();
    RegisterDiagramCanvas();
    ASSERT_TRUE(folder.isValid());
    projects.SetNewProjectFolder(folder.path());
    host.projects = &projects;
    // The host is passed as a pointer to a member of this fixture, so TearDown has to take it back
    // before the fixture is destroyed.
    SetApplicationHost(&host);
    project = projects.NewProject();
    project->SetFileName(folder.filePath(QStringLiteral("shop.qtr")));
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    TKORDiagram* main = project->Diagrams().NewMainDiagram();
    const auto table = [&](const char* name, int left) {
      auto* entity = static_cast<TKOREntity*>(
          project->AddObjectToDiagram(KORObjectType::Entity, main, left, 20, 0, 0));
      entity->SetName(QLatin1String(name));
      entity->AddNamedAttribute(QStringLiteral("ID"))->SetPrimaryKey(true);
      return entity;
    };
    TKOREntity* customer = table("CUSTOMER", 20);
    TKOREntity* orders = table("ORDERS", 300);
    // For a relationship the last two arguments are the IDs of the parent and the child, in that
    // order; the entities above pass 0 for both.
    auto* relationship = static_cast<TKORRelationship*>(
        project->AddObjectToDiagram(KORObjectType::Relationship, main, 0, 0, customer->ID(), orders->ID()));
    relationship->CreateForeignKeys();
    project->DataDictionary().PropagateKeys();
    // Ends in a slash so that file names can be appended directly. The folder itself is not
    // created here, which is why the first HTML report asks whether to create it.
    out = folder.filePath(QStringLiteral("report")) + u'/';

    // Caption and text are joined into one entry, for example "Generating report...: Exporting
    // diagram as image...", while later text changes are logged without a caption.
    commandHost.showProgress = [this](const QString& caption, const QString& text) {
      progress.append(caption + QStringLiteral(": ") + text.trimmed());
    };
    commandHost.setProgressText = [this](const QString& text) { progress.append(text.trimmed()); };
    commandHost.hideProgress = [this] { progress.append(QStringLiteral("hidden")); };
    // The returned number decides what the command does next: with the default 42 it is content,
    // with 31 it turns to viewFile.
    commandHost.openFile = [this](const QString& folderName, const QString& fileName) {
      opened.append(folderName + u'/' + fileName);
      return openResult;
    };
    commandHost.viewFile = [this](const QString& path) { viewed.append(path); };
  }
  void TearDown() override {
    // The loop below keeps closing the first project, so it relies on Close taking the project out
    // of the list.
    SetApplicationHost(nullptr);
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
    Options().Reset();
  }

  // Answers the report dialog with the report, the output and every option it
  // offers, and the image size with its default (or Cancel).
  TModalAnswer Answer(const QString& report, const QString& output, bool confirmSize = true) {
    // The strings are captured by value because the answer outlives this call; the counter is
    // reached through this. Returning false tells TModalAnswer that the dialog was not one of the
    // two expected here.
    return TModalAnswer([=, this](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormGenerateReport*>(modal)) {
        dialog->ReportList()->setCurrentText(report);
        // An HTML report consists of several files and asks for a directory; the other kinds write
        // a single file and have a file field instead.
        if (dialog->Kind() == TKORReportKind::Html)
          dialog->DirectoryEdit()->setText(output);
        else
          dialog->FileEdit()->setText(output);
        dialog->accept();
      } else if (auto* size = qobject_cast<TFormResizeBitmap*>(modal)) {
        // Counted before the branch, so a size dialog that is cancelled counts as asked too.
        ++sizesAsked;
        if (confirmSize) {
          // Sets the first spin box of the dialog to 200, the width the HTML test later finds in
          // the image, the page and the options.
          size->findChildren<QSpinBox*>().at(0)->setValue(200);
          size->accept();
        } else {
          size->reject();
        }
      } else {
        return false;
      }
      return true;
    });
  }

  // Members are destroyed in reverse order, so the projects go before the folder holding their
  // files and before the fixture target.
  TFixtureTarget target;
  QTemporaryDir folder;
  TKORProjects projects;
  TKORApplicationHost host;
  TKORProject* project = nullptr;
  QString out;
  TReportCommandHost commandHost;
  QStringList progress;
  QStringList opened;
  QStringList viewed;
  int openResult = 42;
  int sizesAsked = 0;
};

TEST_F(ReportCommandTest, AnHtmlReportWithItsDiagramImageAndMapIsOfferedForViewing) {
  // The first Yes creates the directory, the second opens the report. The comparison of Messages()
  // below also fixes their order and number.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::Yes});
  TModalAnswer answer = Answer(QStringLiteral("Physical model"), out);
  DoReport(*project, TKORReportKind::Html, commandHost);
  EXPECT_EQ(sizesAsked, 1);
  EXPECT_EQ(prompt.Messages(),
            (QStringList{QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(out),
                         QStringLiteral("Report generated. You can find the generated file(s) in directory \"%1\". "
                                        "Do you want to view the report now?")
                             .arg(out)}));
  // The callback puts a slash between folder and file, so this match shows that the folder arrives
  // without its trailing one.
  EXPECT_EQ(opened, QStringList{out + QStringLiteral("index.html")});
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("quintor.css")));
  // The image is as wide as the user asked, and its map leads to the details.
  const QImage image(out + QStringLiteral("shop_Main_Diagram.GIF"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 200);
  const QString page = QString::fromUtf8(TestSupport::ReadBytes(out + QStringLiteral("erdiagram.html")));
  // The height is taken from the image on disk, since only the width was chosen; the tag must
  // agree with the real file.
  EXPECT_TRUE(page.contains(QStringLiteral("<img alt=\"\" src=\"shop_Main_Diagram.GIF\" height=\"%1\" width=\"200\" "
                                           "border=\"0\" usemap=\"#QUINTOR_MAP\">")
                                .arg(image.height())))
      << page.toStdString();
  EXPECT_TRUE(page.contains(u"href=\"entd.html#CUSTOMER\""));
  EXPECT_TRUE(page.contains(u"href=\"reld.html#CUSTOMER_ORDERS\""));
  EXPECT_EQ(Options().reportDiagramImageFile, u"shop_Main_Diagram.GIF");
  EXPECT_EQ(Options().reportImageWidth, 200);
  EXPECT_EQ(progress.first(), u"Generating report...: Exporting diagram as image...");
  EXPECT_TRUE(progress.contains(u"Creating imagemap for diagram..."));
  EXPECT_EQ(progress.last(), u"hidden");
}

TEST_F(ReportCommandTest, WithoutAConfirmedSizeTheReportHasNoImageAndAViewerStandsIn) {
  // A size not confirmed: no image, and no page pointing at one.
  TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
  {
    // The inner block ends this answer before the PDF part installs its own.
    TModalAnswer answer = Answer(QStringLiteral("Physical model"), out, false);
    DoReport(*project, TKORReportKind::Html, commandHost);
  }
  EXPECT_EQ(sizesAsked, 1);
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("erdiagram.html")));
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("shop_Main_Diagram.GIF")));
  EXPECT_FALSE(QString::fromUtf8(TestSupport::ReadBytes(out + QStringLiteral("erdiagram.html"))).contains(u"<img"));
  // The second answer was No, so the host was never asked to open anything.
  EXPECT_EQ(opened, QStringList());

  // A PDF report on a desktop that cannot open it: the program's own viewer.
  openResult = 31;
  // Two more answers for the second run: Yes to viewing, then OK to the notice about the internal
  // viewer. The directory exists by now and is not asked about again.
  prompt.AddAnswer(TKORModalResult::Yes);
  prompt.AddAnswer(TKORModalResult::OK);
  const QString pdf = out + QStringLiteral("shop.pdf");
  TModalAnswer answer = Answer(QStringLiteral("Physical model"), pdf);
  DoReport(*project, TKORReportKind::Pdf, commandHost);
  EXPECT_TRUE(QFileInfo::exists(pdf));
  // No intermediate HTML file may stay behind beside the PDF.
  EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".html")));
  EXPECT_EQ(opened, QStringList{pdf});
  // Skips the two messages of the HTML run, which the same prompt object recorded.
  EXPECT_EQ(prompt.Messages().mid(2),
            (QStringList{QStringLiteral("Report generated. Do you want to view the report now?"),
                         QStringLiteral("No application found that can open files with a \".pdf\" extension. "
                                        "Quintor will now use the internal viewer.")}));
  EXPECT_EQ(viewed, QStringList{pdf});
}

// A script template runs through the host's long step: on a thread of its
// own under the progress window, and a cancel there ends the command with the
// error that says so, the window hidden first.
TEST_F(ReportCommandTest, AScriptTemplateRunsOffTheWindowThreadAndCanBeCancelled) {
  TFormProgress window;
  int longSteps = 0;
  // Replaces the host's long step with one that counts its calls and runs the work through the
  // real progress window.
  commandHost.runLong = [&](const std::function<void()>& work, const std::function<void()>& cancel) {
    ++longSteps;
    window.show();
    RunOffWindowThread(window, work, {}, cancel);
    window.hide();
  };
  {
    TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::No});
    TModalAnswer answer = Answer(QStringLiteral("Data dictionary"), out);
    DoReport(*project, TKORReportKind::Html, commandHost);
  }
  EXPECT_EQ(longSteps, 1);
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("index.html")));
  EXPECT_FALSE(window.IsCancellable());

  commandHost.runLong = [&](const std::function<void()>& work, const std::function<void()>& cancel) {
    ++longSteps;
    // Cancelling before the work starts makes the outcome independent of thread timing: the work
    // finds the request already made.
    cancel();
    work();
  };
  progress.clear();
  // No answers are scripted: the directory is there from the first run, and a cancelled report
  // gets no offer to view it.
  TScriptedPrompt prompt;
  TModalAnswer answer = Answer(QStringLiteral("Data dictionary"), out);
  try {
    DoReport(*project, TKORReportKind::Html, commandHost);
    ADD_FAILURE() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The report was cancelled."))) << error.what();
  }
  EXPECT_EQ(longSteps, 2);
  // value() yields an empty string for an empty list, where last() would not be allowed, so a
  // missing entry shows up as a plain mismatch.
  EXPECT_EQ(progress.value(progress.size() - 1), QStringLiteral("hidden"));
}

TEST_F(ReportCommandTest, ACancelledDialogOrARefusedFileEndsTheCommandSilently) {
  {
    // Rejects the report dialog; no prompt is scripted for this run because nothing should be
    // asked after it.
    TModalAnswer cancel([](QWidget* modal) {
      auto* dialog = qobject_cast<TFormGenerateReport*>(modal);
      if (dialog) dialog->reject();
      return dialog != nullptr;
    });
    DoReport(*project, TKORReportKind::Rtf, commandHost);
  }
  // An existing report the user keeps.
  QDir().mkpath(out);
  const QString doc = out + QStringLiteral("shop.doc");
  TestSupport::WriteBytes(doc, "old");
  TScriptedPrompt prompt({TKORModalResult::No});
  TModalAnswer answer = Answer(QStringLiteral("Logical model"), doc);
  DoReport(*project, TKORReportKind::Rtf, commandHost);
  // One question, whether to replace the file, and the No leaves its old content in place.
  EXPECT_EQ(prompt.Asked().size(), 1);
  EXPECT_EQ(TestSupport::ReadBytes(doc), "old");
  // The list covers both runs: neither got as far as showing the progress window.
  EXPECT_EQ(progress, QStringList());
}

}  // namespace
