/*
 * Tests the main window as a whole: which project a start opens, how sessions save and close,
 * which commands are enabled, and how settings and window layout are stored and restored. The
 * stored settings decide the kind of start, so a test prepares them first, with StoreLaterStart
 * where it must not be a first run, and only then creates the window. Message boxes are answered
 * by a TScriptedPrompt, which also records their texts, and modal dialogs by a TModalAnswer that
 * must exist before the command is triggered. Results are read from the window, the global
 * Options() and the registry keys below RegistryRootKey.
 */
#include "frmMain.h"

#include "frmAbout.h"
#include "zProgram.h"

#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "shellfixture.h"
#include "zMenuUtils.h"
#include "cvConnectorBase.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvSymbols.h"
#include "frmObjectBrowser.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zProject.h"
#include "zTargetDatabases.h"
#include "zProjects.h"
#include "zShellSettings.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <set>

namespace {

// An empty name leaves both blanks standing, so the caption then ends in a dash, two blanks and a
// dash.
QString Caption(const QString& fileName) {
  return QStringLiteral("Quintor for Databases v4.1.3 - ") + fileName + QStringLiteral(" -");
}

// Without an active project the result is an empty string, which the command line cases use to say
// that nothing was opened.
QString ActiveFile(const TFormMain& form) {
  TKORProject* project = form.Projects().GetActiveProject();
  return project ? project->FileName() : QString();
}

// ---- Start-up -------------------------------------------------------------------------

TEST_F(ShellTest, FirstRunOpensTheSampleModelAndIgnoresTheCommandLine) {
  // StoreLaterStart is left out, so this counts as a first run. The other file really exists, so
  // it is not passed over for being missing.
  const QString other = ProgramFolder() + QLatin1String("other.qtr");
  ASSERT_TRUE(QFile::copy(SampleModel(), other));
  TScriptedPrompt prompt;
  auto form = Start({other});
  EXPECT_EQ(ActiveFile(*form), SampleModel());
  EXPECT_FALSE(Options().firstRun);
  EXPECT_EQ(Options().lastDirectory, ProgramFolder() + QLatin1String("sample models/"));
  EXPECT_EQ(form->windowTitle(), Caption(SampleModel()));
  EXPECT_FALSE(form->StatusPanel(QStringLiteral("pDatabaseType"))->text().isEmpty());
  EXPECT_EQ(Options().stampFieldNames.size(), 7);
}

// The splash goes once the main window has started and drawn the model it
// opened; its own timer is out of the way here, so only that can close it.
TEST_F(ShellTest, TheSplashGoesOnceTheWindowHasDrawnItsModel) {
  StoreLaterStart();
  const std::unique_ptr<TFormSplash> splash = ShowSplash();
  auto* timer = splash->findChild<QTimer*>(QStringLiteral("Timer"));
  ASSERT_NE(timer, nullptr);
  // Starting a running QTimer again replaces its interval, here with 24 * 3600 * 1000 = 86,400,000
  // ms, which is one day.
  timer->start(24 * 3600 * 1000);
  ASSERT_TRUE(splash->isVisible());
  bool drawn = false;
  {
    TFormMain form({SampleModel()});
    // Both listeners are attached before the window is shown, since a StartupDrawn sent before the
    // connection would be missed.
    CloseSplashWhenDrawn(*splash, form);
    QObject::connect(&form, &TFormMain::StartupDrawn, [&] { drawn = form.ActiveCanvas() != nullptr; });
    form.show();
    EXPECT_TRUE(WaitUntil([&] { return !splash->isVisible(); })) << "the splash stays over the ready window";
    EXPECT_TRUE(drawn);
  }
}

// The sample model of a first start reads as unchanged, so closing at once
// asks nothing; it reads well: its stamp shows the project's values, no
// connector runs through an entity, and the object browser marks the
// diagram shown.
TEST_F(ShellTest, TheSampleModelOpensCleanAndReadsWell) {
  // No answers are scripted, because no message is expected; the recorded list is checked after
  // the close.
  TScriptedPrompt prompt;
  auto form = Start();
  TKORProject* project = form->Projects().GetActiveProject();
  ASSERT_NE(project, nullptr);
  EXPECT_FALSE(project->IsModified());
  const TBrowserNode* selected = form->ObjectBrowser()->SelectedNode();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->diagram, project->Diagrams().GetMainDiagram());

  int stamps = 0;
  for (int i = 0; i < project->Diagrams().Count(); ++i) {
    TKORDiagram* diagram = project->Diagrams().GetItem(i);
    SCOPED_TRACE(diagram->Name().toStdString());
    TCVPanel& panel = dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas())->Panel();
    for (const TCVControl* control : panel.Controls()) {
      const auto* stamp = dynamic_cast<const TCVStampControl*>(control);
      if (!stamp) continue;
      ++stamps;
      // A line reads as a label, a colon with a blank, and a value. Section 1 is everything after
      // the first separator, so "Author: " gives an empty text and fails, and so does a line
      // without the separator.
      for (const QString& line : stamp->GetLines())
        EXPECT_FALSE(line.section(QStringLiteral(": "), 1).trimmed().isEmpty()) << line.toStdString();
    }
    for (const TCVConnectorBase* connector : panel.Connectors()) {
      const QList<TCVPoint>& points = connector->Points();
      // Segment s runs from point s - 1 to point s, so the count starts at 1 and a connector with
      // fewer than two points has no segment to check.
      for (qsizetype s = 1; s < points.size(); ++s) {
        // A segment may run in either direction, so its ends are sorted into a box before the
        // comparison.
        const int left = std::min(points[s - 1].x, points[s].x), right = std::max(points[s - 1].x, points[s].x);
        const int top = std::min(points[s - 1].y, points[s].y), bottom = std::max(points[s - 1].y, points[s].y);
        for (const TCVControl* control : panel.Controls()) {
          // A connector has to touch the two controls it joins, so these are left out, as are
          // controls that are no entities.
          if (control == connector->FromControl() || control == connector->ToControl() ||
              !dynamic_cast<const TCVEntityControl*>(control))
            continue;
          // The comparisons are strict, so running along an edge does not count: for an entity
          // from x = 100 to 200, a vertical segment at x = 200 fails left < right edge. A segment
          // without height or width still counts when it lies inside. A slanted one is judged by
          // its whole bounding box, which is stricter than its line.
          const bool crosses = left < control->GetRight() && right > control->Left() && top < control->GetBottom() &&
                               bottom > control->Top();
          EXPECT_FALSE(crosses) << connector->ModelObject()->GetName().toStdString() << " runs through "
                                << control->ModelObject()->GetName().toStdString();
        }
      }
    }
  }
  // Without this the stamp checks above would pass unnoticed on a model that has no stamp at all.
  EXPECT_GT(stamps, 0);
  // The close comes before the look at the messages, because a save question would only appear
  // now.
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();
}

TEST_F(ShellTest, FirstRunWithoutTheSampleFileOpensNothing) {
  QFile::remove(SampleModel());
  TScriptedPrompt prompt;
  auto form = Start();
  EXPECT_EQ(form->Projects().Count(), 0);
  EXPECT_EQ(form->StatusPanel(QStringLiteral("pProgressBarText"))->text(), QStringLiteral("No active project"));
  EXPECT_EQ(form->windowTitle(), Caption(QString()));
  // Spelled out in full, so that the two blanks are checked without relying on Caption.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quintor for Databases v4.1.3 -  -"));
}

TEST_F(ShellTest, CommandLineOpensOneExistingFileElseNothing) {
  QTemporaryDir dir;
  // The blanks in the folder and the file name make this a path that needs quotes on a command
  // line.
  const QString spaced = dir.filePath(QStringLiteral("with blanks/my model.qtr"));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("with blanks"))));
  ASSERT_TRUE(QFile::copy(SampleModel(), spaced));
  struct Case {
    const char* name;
    QStringList parameters;
    QString opened;
  };
  // The quotes are part of the parameter and must be stripped to find the file. Two parameters
  // open nothing although both name an existing file.
  const Case cases[] = {
      {"double quotes", {u'"' + spaced + u'"'}, spaced},
      {"single quotes", {u'\'' + spaced + u'\''}, spaced},
      {"two parameters", {spaced, spaced}, QString()},
      {"missing file", {dir.filePath(QStringLiteral("none.qtr"))}, QString()},
      // Only without parameters is the last project opened again.
      {"none: automatic reopening", {}, SampleModel()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing comes first, as it would wipe the options stored after it. It also keeps the
    // settings of one case from deciding what the next one reopens.
    ClearSettings();
    StoreLaterStart();
    // Reopening is switched on in every case, so the empty results show that a parameter
    // suppresses it even when it cannot be used.
    StoreOption(QStringLiteral("autoopen"), QStringLiteral("1"));
    {
      // The menu is here only because the list needs one; both are gone again before the window
      // starts.
      QMenu menu;
      TKORMRU mru(&menu, RegistryRootKey + QLatin1String("\\MRU"));
      mru.Add(SampleModel());
    }
    TScriptedPrompt prompt;
    auto form = Start(c.parameters);
    EXPECT_EQ(ActiveFile(*form), c.opened);
  }
}

// The last project is gone: the start-up says so and opens no other one; the
// entry stays in the recent files.
TEST_F(ShellTest, AutoOpenOfAProjectThatIsGoneSaysSoAndOpensNothing) {
  StoreLaterStart();
  StoreOption(QStringLiteral("autoopen"), QStringLiteral("1"));
  QTemporaryDir dir;
  const QString gone = dir.filePath(QStringLiteral("gone.qtr"));
  {
    QMenu menu;
    TKORMRU mru(&menu, RegistryRootKey + QLatin1String("\\MRU"));
    mru.Add(SampleModel());
    // Added last, so it heads the recent files and is the project the start tries to reopen.
    mru.Add(gone);
  }
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = Start();
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Cannot find file \"%1\".").arg(gone)});
  EXPECT_EQ(form->Projects().Count(), 0);
  EXPECT_EQ(form->MRU().Files(), (QStringList{gone, SampleModel()}));
}

// A file that is no project is refused before anything is closed: no save
// question, and the project the user works on stays open as it is.
TEST_F(ShellTest, OpeningAFileThatIsNoProjectKeepsTheOpenProject) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  // The project now has an unsaved change, so closing it would bring up a save question that the
  // empty script would record.
  form->Projects().GetActiveProject()->SetAuthor(QStringLiteral("Unsaved"));
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  TestSupport::WriteBytes(text, "Not a project at all.");
  try {
    form->OpenProject(text);
    // Reached only when OpenProject does not throw; any exception other than EKORError also fails
    // the test.
    ADD_FAILURE() << "opened";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Unsupported file format."));
  }
  EXPECT_TRUE(prompt.Messages().isEmpty()) << "nothing is asked";
  EXPECT_EQ(ActiveFile(*form), SampleModel());
  EXPECT_EQ(form->Projects().GetActiveProject()->GetAuthor(), QStringLiteral("Unsaved"));
}

TEST_F(ShellTest, ABrokenProjectFileIsReportedAndOpensNothing) {
  StoreLaterStart();
  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.qtr"));
  QFile sample(SampleModel());
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The first half of the sample's bytes makes a file that begins as a real project and breaks
  // off.
  file.write(sample.read(sample.size() / 2));
  // QFile buffers its writes, so the file is closed before the program reads it.
  file.close();
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = Start({broken});
  EXPECT_EQ(prompt.Messages().size(), 1);
  EXPECT_EQ(form->Projects().Count(), 0);
  EXPECT_TRUE(form->isVisible());
  // The failed load must not leave the busy flag set, since a busy window refuses to close.
  EXPECT_FALSE(Options().busy);
  EXPECT_EQ(form->StatusPanel(QStringLiteral("pProgressBarText"))->text(), QStringLiteral("No active project"));
}

TEST_F(ShellTest, MissingDefinitionsFolderEndsTheProgramAfterTheErrorBox) {
  ASSERT_TRUE(QDir(ProgramFolder() + QLatin1String("definitions")).removeRecursively());
  StoreLaterStart();
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = Start({SampleModel()});
  EXPECT_TRUE(form->Terminated());
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Unable to find the required subdirectories. This executable "
                                                          "must be placed in Quintor's application directory.")});
  // The parameter names a valid project, so a count of zero shows that the missing folder stops
  // the start before anything is opened.
  EXPECT_EQ(form->Projects().Count(), 0);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ShellTest, MissingStoredFoldersFallBackToTheDefaultsOneMessageEach) {
  StoreLaterStart();
  QTemporaryDir gone;
  const QString missing = gone.path() + QLatin1String("/gone/");
  for (const char* name : {"datadirectory", "packagesdirectory", "logfilesdirectory"})
    StoreOption(QLatin1String(name), missing + QLatin1String(name));
  // One answer for each missing folder; the messages are expected in the order data, packages, log
  // files.
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK, TKORModalResult::OK});
  auto form = Start();
  const QStringList messages = prompt.Messages();
  // Asserted, because the lines below index the list up to 2.
  ASSERT_EQ(messages.size(), 3);
  // The folder was stored without a slash at its end, yet the message shows one: the path is
  // completed before it is checked.
  EXPECT_EQ(messages[0], QStringLiteral("Your data directory \"%1\" does not exist. The data directory will be set to "
                                        "the default data dictionary \"%2\".")
                             .arg(missing + QLatin1String("datadirectory/"), TKOROptions::DefaultDataDirectory()));
  EXPECT_TRUE(messages[1].startsWith(QLatin1String("Your packages directory")));
  EXPECT_TRUE(messages[2].startsWith(QLatin1String("Your log files directory")));
  EXPECT_EQ(Options().dataDirectory, TKOROptions::DefaultDataDirectory());
  EXPECT_EQ(Options().packagesDirectory, TKOROptions::DefaultPackagesDirectory());
  EXPECT_EQ(Options().logFilesDirectory, TKOROptions::DefaultLogFilesDirectory());
  EXPECT_TRUE(Options().logFilesDirectory.endsWith(u'/'));
}

// ---- A session as a user has it ------------------------------------------------------

TEST_F(ShellTest, CheckSaveUnderNewNameAndCloseWithUnsavedChanges) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  ASSERT_EQ(ActiveFile(*form), SampleModel());

  {
    // Matches the check window only once its text says that the model is checked; with another
    // text it is not accepted.
    TModalAnswer resultBox([](QWidget* modal) {
      auto* check = qobject_cast<TFormModelCheck*>(modal);
      if (!check || check->ObjectText() != QLatin1String("Model checked")) return false;
      check->accept();
      return true;
    });
    form->Action(QStringLiteral("sbCheckModel"))->trigger();
    EXPECT_EQ(resultBox.Count(), 1);
  }

  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("renamed.qtr"));
  {
    // The block keeps the answer to this one dialog, so it cannot take part in the later steps.
    TModalAnswer saveDialog = AnswerFileDialog(QStringLiteral("SaveProjectDialog"), saved);
    form->Action(QStringLiteral("mnuSaveProjectAs"))->trigger();
    EXPECT_EQ(saveDialog.Count(), 1);
  }
  EXPECT_TRUE(QFile::exists(saved));
  EXPECT_EQ(ActiveFile(*form), saved);
  EXPECT_EQ(form->windowTitle(), Caption(saved));
  EXPECT_EQ(form->MRU().Files().value(0), saved);
  EXPECT_EQ(Options().lastDirectory, dir.path() + u'/');

  // Changed after the save, so the project in memory now differs from the file and closing has to
  // ask.
  form->Projects().GetActiveProject()->SetProjectName(QStringLiteral("Changed"));
  const QString question = QStringLiteral("Save changes to project \"%1\" ?").arg(saved);
  // The answers are added one by one, right before the close that uses them: Cancel keeps the
  // window and the project, No lets both go.
  prompt.AddAnswer(TKORModalResult::Cancel);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ActiveFile(*form), saved);

  prompt.AddAnswer(TKORModalResult::No);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(prompt.Messages(), (QStringList{question, question}));
  EXPECT_EQ(form->Projects().Count(), 0);
  // Not saved: the file still has the old name.
  TKORProject reread;
  // A separate project object reads the file again, so the comparison sees what is on disk and not
  // what was in memory.
  reread.OpenProject(saved);
  EXPECT_NE(reread.GetProjectName(), QStringLiteral("Changed"));
  // The settings were written at the close.
  EXPECT_TRUE(TKORRegistryKey(RegistryRootKey + QLatin1String("\\Options")).Exists());
}

TEST_F(ShellTest, NewProjectTakesTheChosenTargetAndAMainDiagram) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start();
  const QString name = form->Targets().GetByIndex(0).Name;
  {
    // Cancelling comes first, while no project is open, so the count of zero shows that the
    // command creates nothing before a target is chosen.
    TModalAnswer cancel([](QWidget* modal) {
      if (modal->objectName() != QLatin1String("FormSelectTarget")) return false;
      static_cast<QDialog*>(modal)->reject();
      return true;
    });
    form->Action(QStringLiteral("sbNewProject"))->trigger();
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(form->Projects().Count(), 0);
  {
    TModalAnswer choose([&](QWidget* modal) {
      if (modal->objectName() != QLatin1String("FormSelectTarget")) return false;
      auto* list = modal->findChild<QListWidget*>(QStringLiteral("lbTargets"));
      // The match is exact, so a target whose name merely contains this one is not picked. Without
      // a match value(0) is null and no item becomes current.
      list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
      static_cast<QDialog*>(modal)->accept();
      return true;
    });
    form->Action(QStringLiteral("mnuNewProject"))->trigger();
    EXPECT_EQ(choose.Count(), 1);
  }
  TKORProject* project = form->Projects().GetActiveProject();
  ASSERT_NE(project, nullptr);
  // The project keeps the target's ID, while the options and the status panel hold its name.
  EXPECT_EQ(project->DataDictionary().GetTargetDBMS(), form->Targets().GetByIndex(0).ID);
  ASSERT_EQ(project->Diagrams().Count(), 1);
  EXPECT_EQ(project->GetActiveDiagramControl()->Name(), QStringLiteral("Main Diagram"));
  EXPECT_EQ(Options().lastTargetDbms, name);
  EXPECT_EQ(form->StatusPanel(QStringLiteral("pDatabaseType"))->text(), name);
}

TEST_F(ShellTest, CloseIsRefusedWhileBusy) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start();
  // Showing progress is what makes the program busy here; the same close succeeds once
  // HideProgress has cleared the flag.
  form->ShowProgress(QStringLiteral("Working"), QStringLiteral("Reading the tables"));
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  form->HideProgress();
  EXPECT_FALSE(Options().busy);
  EXPECT_TRUE(form->close());
}

TEST_F(ShellTest, AMessageShowsTheHiddenMessagesWindow) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  QAction* item = form->Action(QStringLiteral("mnuMessageList"));
  ASSERT_TRUE(form->MessagesWindow()->isVisible());
  // Its own close button, as the user presses it.
  form->MessagesWindow()->close();
  ASSERT_FALSE(form->MessagesWindow()->isVisible());
  EXPECT_FALSE(item->isChecked());
  // The message shows the window and checks its menu item but leaves the stored option alone, so
  // the option keeps speaking for the user and not for the program.
  form->ModelMessage(MessageKind::Warning, nullptr, QStringLiteral("look here"));
  EXPECT_TRUE(form->MessagesWindow()->isVisible());
  EXPECT_TRUE(item->isChecked());
  // The user's choice stays what it was.
  EXPECT_TRUE(Options().messagesWindow);
  // The item is checked at this point, so triggering it hides the window. Unlike the close button
  // above, this does change the option.
  item->trigger();
  EXPECT_FALSE(form->MessagesWindow()->isVisible());
  EXPECT_FALSE(Options().messagesWindow);
}

// ---- Command states -------------------------------------------------------------------

// Every named menu item and tool button that is shown (Qt reports a hidden
// item disabled whatever its state).
std::vector<QAction*> NamedCommands(const TFormMain& form) {
  std::vector<QAction*> commands;
  // A std::function, because the lambda has to call itself for submenus. The entry of a submenu is
  // collected before its items, and a hidden submenu is still searched. An action that sits both
  // in a menu and on a tool bar is listed twice, which does no harm to checks made per action.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (!action->objectName().isEmpty() && action->isVisible()) commands.push_back(action);
      if (action->menu()) walk(action->menu());
    }
  };
  for (QAction* top : form.menuBar()->actions())
    if (top->menu()) walk(top->menu());
  for (QToolBar* toolBar : form.ToolBars())
    for (QAction* action : toolBar->actions())
      if (!action->objectName().isEmpty() && action->isVisible()) commands.push_back(action);
  return commands;
}

TEST_F(ShellTest, WithoutAProjectOnlyTheCommandsThatNeedNoneAreEnabled) {
  StoreLaterStart();
  {
    QMenu menu;
    TKORMRU mru(&menu, RegistryRootKey + QLatin1String("\\MRU"));
    mru.Add(SampleModel());
  }
  TScriptedPrompt prompt;
  auto form = Start();
  // The recent file is stored but must not be reopened by itself, or the states below would be
  // those of an open project.
  ASSERT_EQ(form->Projects().Count(), 0);
  // The recent files open a project, so they stay usable too.
  ASSERT_EQ(form->MRU().Entries().size(), 1);
  for (QAction* entry : form->MRU().Entries()) EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
  // Any visible named command that is not in this set must be disabled, so a new command that
  // works without a project has to be added here.
  const std::set<QString> usable = {
      "mnuNewProject", "mnuOpenProject", "mnuReopen", "mnuExit", "sbNewProject", "sbOpen", "mnuToolbars", "mnuToolBarStandard", "mnuToolBarDrawingTools",
      "mnuToolBarEdit", "mnuToolbarView", "mnuToolbarDatabase", "mnuToolBarHelp", "mnuRestore",
      "mnuPlaceToolbarsonDefaultPositions", "mnuRestoreMessagesWindow", "mnuRestoreObjectBrowser", "mnuResources",
      "mnuManageDataTypes", "mnuCreateNewDatabaseDefinitionFile", "mnuHelpIndex", "mnuAbout", "mnuOptions",
      "mnuImportDatabase", "mnuDatabaseImport"};
  for (QAction* action : NamedCommands(*form)) {
    SCOPED_TRACE(action->objectName().toStdString());
    EXPECT_EQ(action->isEnabled(), usable.count(action->objectName()) > 0);
  }
  // Checked directly, because NamedCommands passes over items that have no object name.
  for (QAction* target : form->ManageDataTypesMenu()->actions()) EXPECT_TRUE(target->isEnabled());

  form->OpenProject(SampleModel());
  // Collected again, because opening the project may change which commands are visible.
  for (QAction* action : NamedCommands(*form)) {
    SCOPED_TRACE(action->objectName().toStdString());
    // "Align to grid" follows the grid options (off by default), not the project;
    // the generated files are viewed only while the project has some (the sample has none).
    EXPECT_EQ(action->isEnabled(), action->objectName() != QLatin1String("mnuAligntoGrid") &&
                                       action->objectName() != QLatin1String("mnuViewLastGenerated"));
  }
}

TEST_F(ShellTest, RefreshTargetMenusMakesOnlyAMissingTypeFile) {
  TestSupport::TFixtureTarget target;
  // Only the type file is taken away. It has to come back in the user's folder, while no
  // definition file may be copied there.
  ASSERT_TRUE(QFile::remove(target.ProgramFolder() + QLatin1String("testsql.typ")));
  TFormMain form;
  form.RefreshTargetMenus();
  EXPECT_TRUE(QFile::exists(target.UserFolder() + QLatin1String("testsql.typ")));
  EXPECT_EQ(QDir(target.UserFolder()).entryList({QStringLiteral("*.def")}, QDir::Files), QStringList());
  QStringList captions;
  for (QAction* item : form.ManageDataTypesMenu()->actions()) captions.append(item->text());
  EXPECT_EQ(captions, QStringList{QString::fromLatin1(TestSupport::TFixtureTarget::kName)});
}

// ---- Settings -------------------------------------------------------------------------

TEST_F(ShellTest, AnotherStoredVersionMakesAFirstRunAndNothingIsWrittenBeforeItsStartUp) {
  {
    TKORRegistryKey application(RegistryRootKey + QLatin1String("\\Application"));
    application.WriteString(QStringLiteral("appversionnumber"), QStringLiteral("4.0.0"));
    application.WriteBool(QStringLiteral("firstrun"), false);
    // Written out before the window reads the settings.
    application.Flush();
  }
  TFormMain form;
  ReadSettings(form);
  // The stored flag says false, but 4.0.0 differs from the running 4.1.3, and that outweighs the
  // flag.
  EXPECT_TRUE(Options().firstRun);
  // Reading the settings already replaces the stored version number; no later write is needed for
  // it.
  EXPECT_EQ(ReadRegistryString(RegistryRootKey + QLatin1String("\\Application"), QStringLiteral("appversionnumber"),
                               QString()),
            QStringLiteral("4.1.3"));
  WriteSettings(form);
  // This window was never started, so WriteSettings leaves no Options key behind.
  EXPECT_FALSE(TKORRegistryKey(RegistryRootKey + QLatin1String("\\Options")).Exists());
}

TEST_F(ShellTest, AnEmptyStoreGivesTheDefaults) {
  // Stored only to be wiped: a grid size of 50 showing up below would mean that ClearSettings left
  // something over.
  StoreOption(QStringLiteral("gridsize"), QStringLiteral("50"));
  ClearSettings();
  TFormMain form;
  ReadSettings(form);
  // A freshly built object supplies the expected value, so the test follows when the default grid
  // size changes.
  const TKOROptions defaults;
  EXPECT_EQ(Options().gridSize, defaults.gridSize);
  EXPECT_EQ(Options().messageListHeight, 100);
  EXPECT_TRUE(Options().firstRun);
  EXPECT_EQ(Options().firstRunModel, QStringLiteral("licenses.qtr"));
  EXPECT_EQ(Options().dataDirectory, TKOROptions::DefaultDataDirectory());
  for (QToolBar* toolBar : form.ToolBars()) {
    SCOPED_TRACE(toolBar->objectName().toStdString());
    EXPECT_EQ(form.toolBarArea(toolBar), Qt::TopToolBarArea);
  }
}

TEST_F(ShellTest, RestoreToolbarsBringsAllSixBack) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start();
  const QList<QToolBar*> toolBars = form->ToolBars();
  // Asserted, because the bars are addressed by index below; index 2 is the one that
  // mnuToolBarEdit switches.
  ASSERT_EQ(toolBars.size(), 6);
  form->Action(QStringLiteral("mnuToolBarEdit"))->trigger();
  EXPECT_FALSE(toolBars[2]->isVisible());
  EXPECT_FALSE(form->Action(QStringLiteral("mnuToolBarEdit"))->isChecked());
  // Qt hides a tool bar when it is removed, so it has to be shown again after it is added on the
  // left.
  form->removeToolBar(toolBars[4]);
  form->addToolBar(Qt::LeftToolBarArea, toolBars[4]);
  toolBars[4]->show();
  // The disturbed layout is stored as well, so a restore that merely read the settings back would
  // bring the wrong places.
  WriteSettings(*form);

  form->Action(QStringLiteral("mnuPlaceToolbarsonDefaultPositions"))->trigger();
  for (QToolBar* toolBar : toolBars) {
    SCOPED_TRACE(toolBar->objectName().toStdString());
    EXPECT_TRUE(toolBar->isVisible());
    EXPECT_EQ(form->toolBarArea(toolBar), Qt::TopToolBarArea);
  }
  EXPECT_TRUE(form->Action(QStringLiteral("mnuToolBarEdit"))->isChecked());
}

TEST_F(ShellTest, RestoreMessagesWindowDocksItAtTheBottomAgain) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  TFormMessageList* messages = form->MessagesWindow();
  messages->setFloating(true);
  // Any height other than 100 would do; it proves that the command resets the stored height as
  // well as the docking.
  Options().messageListHeight = 300;
  form->Action(QStringLiteral("mnuRestoreMessagesWindow"))->trigger();
  EXPECT_FALSE(messages->isFloating());
  EXPECT_EQ(form->dockWidgetArea(messages), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(messages->isVisible());
  EXPECT_EQ(Options().messageListHeight, 100);
}

}  // namespace
