/*
 * Runs the report commands of the main window end to end and checks that files appear on disk. The
 * fixture puts the report templates into the program folder and offers a temporary folder for the
 * output. One table drives the test: for each row the menu item is triggered, one modal answer
 * fills in the report dialog and accepts the size dialog, and a scripted prompt answers the
 * message boxes.
 */
#include "ScriptedPrompt.h"
#include "frmGenerateReport.h"
#include "frmResizeBitmap.h"
#include "shellfixture.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zProject.h"
#include "zProjects.h"

#include <QMenu>

namespace {

// The reports through the window: the File menu's "Reports" items on the
// sample model, with the shipped report templates in the program's folder.
class MainReportTest : public ShellTest {
protected:
  // QFile::copy does not overwrite, so a template already present in the program folder fails the
  // set-up.
  void SetUp() override {
    ShellTest::SetUp();
    const QDir shipped(QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates"));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QLatin1String("reporttemplates")));
    for (const QString& name : shipped.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(shipped.filePath(name), ProgramFolder() + QLatin1String("reporttemplates/") + name));
    ASSERT_TRUE(m_out.isValid());
  }

  QString Out(const char* name) const { return m_out.filePath(QLatin1String(name)); }

private:
  // The folder goes with the fixture object, so each test starts with an empty one.
  QTemporaryDir m_out;
};

TEST_F(MainReportTest, EachReportItemOpensItsDialogAndWritesItsReport) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  ASSERT_NE(form->Projects().GetActiveProject(), nullptr);
  QStringList items;
  for (QAction* action : form->Action(QStringLiteral("mnuReport"))->menu()->actions())
    items.append(action->objectName() + u'=' + action->text());
  EXPECT_EQ(items, (QStringList{"mnuHTMLReport=HTML report...", "mnuRTFReport=MS Word report...",
                                "mnuPDFReport=PDF report..."}));

  struct Case {
    const char* item;
    TKORReportKind kind;
    QString output;
    // Differs from output only for HTML, where output is a folder and this is a page expected
    // inside it.
    QString written;
  };
  const Case cases[] = {
      {"mnuHTMLReport", TKORReportKind::Html, Out("pages"), Out("pages/erdiagram.html")},
      {"mnuRTFReport", TKORReportKind::Rtf, Out("licenses.doc"), Out("licenses.doc")},
      {"mnuPDFReport", TKORReportKind::Pdf, Out("licenses.pdf"), Out("licenses.pdf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Create the folder, then do not view the report.
    TScriptedPrompt prompt(c.kind == TKORReportKind::Html ? QList{TKORModalResult::Yes, TKORModalResult::No}
                                                          : QList{TKORModalResult::No});
    // Starts with a kind that no case uses, so the comparison below fails if the report dialog
    // never came up.
    TKORReportKind shown = TKORReportKind::Text;
    int sizesAsked = 0;
    TModalAnswer answer([&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormGenerateReport*>(modal)) {
        shown = dialog->Kind();
        if (c.kind == TKORReportKind::Html)
          dialog->DirectoryEdit()->setText(c.output);
        else
          dialog->FileEdit()->setText(c.output);
        dialog->accept();
      } else if (auto* size = qobject_cast<TFormResizeBitmap*>(modal)) {
        ++sizesAsked;
        size->accept();
      } else {
        return false;
      }
      return true;
    });
    form->Action(QLatin1String(c.item))->trigger();
    EXPECT_EQ(shown, c.kind);
    // The counter is new for each case, so this means one size question per report.
    EXPECT_EQ(sizesAsked, 1);
    EXPECT_TRUE(QFileInfo::exists(c.written));
    EXPECT_TRUE(prompt.ScriptUsedUp()) << prompt.Messages().join(u'\n').toStdString();
    EXPECT_FALSE(Options().busy);
  }
  // The diagram's image lands beside the report: next to the documents here, inside the pages
  // folder for HTML.
  EXPECT_TRUE(QFileInfo::exists(Out("licenses_Main_Diagram.GIF")));
  EXPECT_TRUE(QFileInfo::exists(Out("pages/licenses_Main_Diagram.GIF")));
}

}  // namespace
