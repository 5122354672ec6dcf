// "Generate database" from the main window's menu on the sample model: the
// dialog, the model check window, the main window's progress window (the
// program busy meanwhile) and the list of files.

#include "ScriptedPrompt.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModelCheck.h"
#include "frmProgress.h"
#include "shellfixture.h"
#include "zDBParamsPanel.h"
#include "zProject.h"
#include "zProjects.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

TEST_F(ShellTest, GenerateDatabaseFromTheMenuWritesTheScripts) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  QAction* generate = form->Action(QStringLiteral("mnuGenerateDatabase"));
  ASSERT_TRUE(generate);
  EXPECT_EQ(generate->text(), u"Generate database...");
  EXPECT_EQ(generate->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_TRUE(generate->isVisible() && generate->isEnabled());
  QAction* regenerate = form->Action(QStringLiteral("mnuRegenerateoldversion"));
  ASSERT_TRUE(regenerate);
  EXPECT_EQ(regenerate->text(), u"(Re)Generate old version...");
  EXPECT_TRUE(form->Action(QStringLiteral("sbGenerateDatabase")));

  QTemporaryDir dir;
  const QString create = dir.filePath(QStringLiteral("licenses.sql"));
  const QString drop = dir.filePath(QStringLiteral("licenses_drop.sql"));
  int dialogs = 0;
  bool busyWhileRunning = false;
  QStringList listed;
  QString caption;
  // Answers the windows of the run as they come up. True means the window was dealt with; false
  // leaves it open, and the handler may be called for it again.
  TModalAnswer user([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFormGenerate*>(modal)) {
      ++dialogs;
      const auto type = [dialog](const char* key, const QString& text) {
        qobject_cast<QLineEdit*>(dialog->ParamsPanel()->Editor(QLatin1StringView(key)))->setText(text);
      };
      // A script needs no database: its name stays empty.
      type("DATABASENAME", QString());
      type("SQLCREATEFILE", create);
      EXPECT_TRUE(dialog->CreateVersionBox()->isChecked()) << "checked by default";
      EXPECT_FALSE(dialog->InfoLabel()->isHidden());
      EXPECT_TRUE(dialog->InfoLabel()->text().startsWith(u"Name a create file to write a script"));
      type("SQLDROPFILE", drop);
      dialog->OkButton()->click();
      return true;
    }
    if (qobject_cast<TFormProgress*>(modal)) {
      // Once seen, the busy state is kept, so a later call that finds the progress window hidden
      // cannot reset it. The window itself is not answered: it has to go away by itself when the
      // run ends.
      busyWhileRunning = busyWhileRunning || (Options().busy && form->ProgressWindow()->isVisible());
      return false;
    }
    // The check window is accepted only when its text says that the check is done. Until then the
    // call falls through to the final false and the window stays open.
    if (auto* check = qobject_cast<TFormModelCheck*>(modal); check && check->ObjectText() == u"Model checked") {
      check->accept();
      return true;
    }
    if (auto* results = qobject_cast<TFormGeneratedFiles*>(modal)) {
      caption = results->windowTitle();
      for (int i = 0; i < results->FileList()->count(); ++i) listed.append(results->FileList()->item(i)->text());
      results->accept();
      return true;
    }
    return false;
  });
  // Whatever the sample says about unnamed constraints, they stay as they are.
  for (int i = 0; i < 3; ++i) prompt.AddAnswer(TKORModalResult::No);
  // The handler and the queued answers must be in place by now: the whole run, with its modal
  // windows, takes place inside this call, and the lines below look at the finished state.
  generate->trigger();

  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(busyWhileRunning);
  EXPECT_FALSE(Options().busy);
  EXPECT_FALSE(form->ProgressWindow()->isVisible());
  // How many questions were asked is left open, as it depends on the sample; it only matters that
  // none of them reports an error.
  for (const TKORPromptRequest& request : prompt.Asked())
    EXPECT_NE(request.kind, TKORDialogKind::Error) << request.message.toStdString();
  EXPECT_EQ(caption, u"Results");
  ASSERT_EQ(listed.size(), 3);
  // The first two entries must be the create and the drop file, in that order. The third is only
  // counted, not compared by name.
  EXPECT_EQ(listed.mid(0, 2), QStringList({create, drop}));
  const QString script = QString::fromUtf8(TestSupport::ReadBytes(create));
  EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE"))) << script.left(400).toStdString();
  // The project keeps the files as one string in the order listed, joined by semicolons: create
  // file, drop file, third file.
  EXPECT_EQ(form->Projects().GetActiveProject()->GetLastGeneratedFiles(), listed.join(u';'));
}

}  // namespace
