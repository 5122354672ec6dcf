/*
 * Checks the main window's help commands, tool button images, settings errors and the places of
 * its object browser and tool bars, by triggering named actions and reading back messages, widgets
 * and stored settings. Whatever a start depends on, such as the settings store or PATH, is
 * prepared before Start() is called. A TScriptedPrompt is set up ahead of the form and collects
 * its messages, so an empty list means that nothing was reported. What must survive a restart is
 * tested by letting one form go out of scope and starting a second one on the same settings.
 */
#include "ScriptedPrompt.h"
#include "shellfixture.h"
#include "zHelpRouter.h"
#include "frmObjectBrowser.h"
#include "zShellSettings.h"

#include <functional>

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QTest>
#include <QToolBar>
#include <QUrl>

namespace {

// The shipped help pages in the test's program folder.
void InstallHelp(const QString& programFolder) {
  const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/help");
  // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and a
  // failure ends the helper but not the test that called it. QFile::copy does not overwrite, so a
  // second call for the same folder would fail.
  ASSERT_TRUE(QDir().mkpath(programFolder + QLatin1String("help")));
  for (const QString& name : QDir(source).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(source + u'/' + name, programFolder + QLatin1String("help/") + name));
}

// Whether a child process of this program still runs or waits to be reaped.
// Qt reaps a QProcess's child as it reports that it finished: with none left,
// every such report has been handled.
bool HasChildProcesses() {
  const QString self = QStringLiteral("/proc/%1/task").arg(QCoreApplication::applicationPid());
  // The kernel lists children per thread, so each thread's file is read; one that is not empty is
  // enough.
  for (const QString& task : QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (!TestSupport::ReadBytes(self + u'/' + task + QStringLiteral("/children")).trimmed().isEmpty()) return true;
  return false;
}

TEST_F(ShellTest, HelpIndexFromTheMenuOrTheToolButtonShowsTheContentsPage) {
  InstallHelp(ProgramFolder());
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  QList<QUrl> shown;
  // The opener takes the place of the desktop's program: it records the address and reports
  // success, so no browser starts.
  form->HelpRouter().SetOpener([&](const QUrl& url) {
    shown.append(url);
    return true;
  });
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  form->Action(QStringLiteral("sbHelp"))->trigger();
  const QUrl index = QUrl::fromLocalFile(ProgramFolder() + QLatin1String("help/index.html"));
  // The same address twice: one from the menu item, one from the tool button.
  EXPECT_EQ(shown, (QList<QUrl>{index, index}));
  EXPECT_TRUE(prompt.Messages().isEmpty());
  EXPECT_EQ(form->findChild<QToolBar*>(QStringLiteral("ToolBarHelp"))->actions(),
            QList<QAction*>{form->Action(QStringLiteral("sbHelp"))});
}

TEST_F(ShellTest, HelpThatCannotBeShownIsReportedAndTheWindowGoesOn) {
  StoreLaterStart();
  // One OK for each of the two failures. The first trigger must come before InstallHelp, while the
  // page is missing; the second finds the page, but the opener returns false.
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK});
  auto form = Start();
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  InstallHelp(ProgramFolder());
  form->HelpRouter().SetOpener([](const QUrl&) { return false; });
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  const QString index = ProgramFolder() + QLatin1String("help/index.html");
  EXPECT_EQ(prompt.Messages(),
            (QStringList{QStringLiteral("Unable to find the help file \"%1\".").arg(index),
                         QStringLiteral("Unable to show the help file \"%1\": no program is set to open it.").arg(index)}));
  EXPECT_TRUE(form->isVisible());
}

// Without an opener of its own the router has the desktop open the page
// (xdg-open): when that finds no program, the user is told so.
TEST_F(ShellTest, HelpGoesToTheDesktopsProgramAndAMissingOneIsReported) {
  InstallHelp(ProgramFolder());
  StoreLaterStart();
  QTemporaryDir bin;
  const QString opened = bin.filePath(QStringLiteral("opened"));
  const QString code = bin.filePath(QStringLiteral("code"));
  TestSupport::WriteBytes(bin.filePath(QStringLiteral("xdg-open")),
                          QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit $(cat '%2')\n").arg(opened, code).toUtf8());
  // Without the execute permission the search through PATH would pass the script over.
  QFile(bin.filePath(QStringLiteral("xdg-open"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // The folder goes in front of the old PATH, so that the script is found before an installed
  // xdg-open.
  qputenv("PATH", bin.path().toUtf8() + ':' + path);
  // A destructor restores PATH even when an ASSERT leaves the test early. As it is declared before
  // the form, it runs after the form is destroyed.
  struct TRestorePath {
    QByteArray path;
    ~TRestorePath() { qputenv("PATH", path); }
  } restorePath{path};

  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = Start();
  const QString index = ProgramFolder() + QLatin1String("help/index.html");
  TestSupport::WriteBytes(code, "0");
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  // The file only shows that the script has started. The empty message list means something only
  // after the second wait, when its exit has been handled too.
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(opened); }));
  ASSERT_TRUE(WaitUntil([] { return !HasChildProcesses(); }, 60000)) << "xdg-open did not end";
  EXPECT_TRUE(prompt.Messages().isEmpty());
  EXPECT_EQ(TestSupport::ReadBytes(opened).trimmed(), QUrl::fromLocalFile(index).toString(QUrl::FullyEncoded).toUtf8());

  TestSupport::WriteBytes(code, "3");
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !prompt.Messages().isEmpty(); }));
  EXPECT_EQ(prompt.Messages(),
            QStringList{QStringLiteral("Unable to show the help file \"%1\": no program is set to open it.").arg(index)});
  EXPECT_TRUE(form->isVisible());
}

TEST_F(ShellTest, EveryToolButtonAndItsMenuItemShowTheProgramsOwnImage) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  const char* const pairs[][2] = {{"sbNewProject", "mnuNewProject"}, {"sbOpen", "mnuOpenProject"},
                                  {"sbSave", "mnuSaveProject"},      {"sbPrint", "mnuPrint"},
                                  {"sbExportAsImage", "mnuExportImage"}, {"sbZoomIn", "mnuZoomIn"},
                                  {"sbZoomOut", "mnuZoomOut"},        {"sbCheckModel", "mnuCheckModel"},
                                  {"sbGenerateDatabase", "mnuGenerateDatabase"}, {"sbHelp", "mnuHelpIndex"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    QAction* button = form->Action(QLatin1String(pair[0]));
    QAction* item = form->Action(QLatin1String(pair[1]));
    ASSERT_TRUE(button && item);
    EXPECT_FALSE(button->icon().isNull());
    // Equal cache keys mean that both actions share the same icon, not merely two that look alike.
    EXPECT_EQ(button->icon().cacheKey(), item->icon().cacheKey());
  }
  // A button added to a tool bar without an image of its own shows only its text.
  for (QToolBar* toolBar : form->ToolBars()) {
    for (QAction* action : toolBar->actions()) {
      SCOPED_TRACE(action->objectName().toStdString());
      if (action->objectName().startsWith(QLatin1String("sb"))) {
        EXPECT_FALSE(action->icon().isNull());
      }
    }
  }
}

// A settings store that cannot be read, or a block with a value the program
// never writes, is reported with the block's message; the values that could
// be read are used.
TEST_F(ShellTest, SettingsThatCannotBeReadAreReportedByTheirBlock) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* message;
  };
  // Writes any text as a value, even where the program expects another kind: store("Options",
  // "gridsize", "wide") puts "wide" where a grid size belongs.
  auto store = [](const char* key, const char* value, const char* text) {
    TKORRegistryKey settings(RegistryRootKey + u'\\' + QLatin1String(key));
    settings.WriteString(QLatin1String(value), QLatin1String(text));
    settings.Flush();
  };
  const Case cases[] = {
      {"not a settings file", [] {
         // This replaces the whole file, so the target stored just before is lost as well; the
         // check of lastTargetDbms therefore leaves this case out.
         const QString file = TKORRegistryKey(RegistryRootKey).StoreFileName();
         TestSupport::WriteBytes(file, QByteArray("\x01\x02garbage\xff\xfe"));
       }, "Problem reading application settings from registry."},
      {"options", [&] { store("Options", "gridsize", "wide"); }, "Problem reading options from registry."},
      {"search", [&] { store("Search", "searchcasesensitive", "perhaps"); }, "Problem reading search options from registry."},
      {"tool bars", [&] { store("Toolbars\\ToolBarEdit", "left", "far"); }, "Problem reading toolbar settings from registry."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSettings();
    StoreLaterStart();
    // A good value goes in before the damage, to show that a bad one beside it does not cost the
    // rest.
    store("Options", "lasttargetdbms", "MySQL 5");
    c.damage();
    TScriptedPrompt prompt({TKORModalResult::OK});
    {
      auto form = Start();
      EXPECT_EQ(prompt.Messages(), QStringList{QLatin1String(c.message)});
      if (QLatin1String(c.name) != QLatin1String("not a settings file"))
        EXPECT_EQ(Options().lastTargetDbms, QStringLiteral("MySQL 5")) << "what could be read is used";
    }
    // The form is gone by now, so nothing it writes while closing can bring the file back before
    // the next case.
    QFile::remove(TKORRegistryKey(RegistryRootKey).StoreFileName());
  }
}

// Where the user put the object browser, and how wide, comes back at the next
// start; "Restore object browser" puts it back on the left, 215 wide.
TEST_F(ShellTest, TheObjectBrowsersPlaceAndWidthAreKept) {
  StoreLaterStart();
  TScriptedPrompt prompt;
  {
    auto form = Start({SampleModel()});
    QDockWidget* browser = form->ObjectBrowser();
    ASSERT_TRUE(browser->isVisible());
    form->addDockWidget(Qt::RightDockWidgetArea, browser);
    form->resizeDocks({browser}, {320}, Qt::Horizontal);
    // Applies the pending layout at once, so that the new width is in force before the window
    // closes and its settings are read.
    form->layout()->activate();
    ASSERT_EQ(form->dockWidgetArea(browser), Qt::RightDockWidgetArea);
    EXPECT_TRUE(form->close());
  }
  EXPECT_EQ(TKORRegistryKey(ToolbarsKey() + QLatin1String("\\FormObjectBrowser"))
                .ReadString(QStringLiteral("dockhost"), QString()),
            QStringLiteral("pRightObjectBrowser"));
  EXPECT_NEAR(Options().rightObjectBrowserWidth, 320, 10);
  auto form = Start({SampleModel()});
  form->layout()->activate();
  QDockWidget* browser = form->ObjectBrowser();
  EXPECT_EQ(form->dockWidgetArea(browser), Qt::RightDockWidgetArea);
  EXPECT_NEAR(browser->width(), 320, 10);
  form->Action(QStringLiteral("mnuRestoreObjectBrowser"))->trigger();
  form->layout()->activate();
  EXPECT_EQ(form->dockWidgetArea(browser), Qt::LeftDockWidgetArea);
  EXPECT_EQ(Options().leftObjectBrowserWidth, 215);
  EXPECT_TRUE(browser->isVisible());
}

// The tool bars docked at the top, from the left.
QStringList TopRow(TFormMain& form) {
  form.layout()->activate();
  QList<QToolBar*> docked;
  for (QToolBar* toolBar : form.ToolBars())
    if (!toolBar->isFloating() && form.toolBarArea(toolBar) == Qt::TopToolBarArea) docked.append(toolBar);
  // Only x is compared, so this is the order on screen as long as the bars stand in one row. The
  // layout pass above makes the positions current.
  std::sort(docked.begin(), docked.end(), [](QToolBar* a, QToolBar* b) { return a->x() < b->x(); });
  QStringList names;
  for (QToolBar* toolBar : docked) names.append(toolBar->objectName());
  return names;
}

TEST_F(ShellTest, ToolBarsComeBackInTheUsersOrderAndRestoreBringsTheDefaultOrder) {
  StoreLaterStart();
  {
    // Stored before the first start, so that the Database tool bar comes up floating and is
    // missing from the first row checked.
    TKORRegistryKey floating(ToolbarsKey() + QLatin1String("\\ToolBarDatabase"));
    floating.WriteBool(QStringLiteral("docked"), false);
    floating.WriteInteger(QStringLiteral("left"), 300);
    floating.WriteInteger(QStringLiteral("top"), 200);
    floating.Flush();
  }
  const QStringList defaultOrder = {"ToolBarStandard", "ToolBarEdit",     "ToolBarView",
                                    "ToolBarDrawingTools", "ToolBarDatabase", "ToolBarHelp"};
  TScriptedPrompt prompt;
  {
    auto form = Start();
    auto* database = form->findChild<QToolBar*>(QStringLiteral("ToolBarDatabase"));
    EXPECT_TRUE(database->isFloating());
    EXPECT_EQ(TopRow(*form), (QStringList{"ToolBarStandard", "ToolBarEdit", "ToolBarView", "ToolBarDrawingTools",
                                          "ToolBarHelp"}));
    form->Action(QStringLiteral("mnuPlaceToolbarsonDefaultPositions"))->trigger();
    EXPECT_FALSE(database->isFloating());
    EXPECT_EQ(TopRow(*form), defaultOrder);
    // The user drags the View tool bar to the front.
    auto* view = form->findChild<QToolBar*>(QStringLiteral("ToolBarView"));
    // insertToolBar places View before Standard, which gives View, Standard, Edit and then the
    // rest. The second start must show this order, with Database still docked from the restore
    // above.
    form->insertToolBar(form->findChild<QToolBar*>(QStringLiteral("ToolBarStandard")), view);
    ASSERT_EQ(TopRow(*form).front(), QStringLiteral("ToolBarView"));
    WriteSettings(*form);
  }
  auto form = Start();
  EXPECT_EQ(TopRow(*form), (QStringList{"ToolBarView", "ToolBarStandard", "ToolBarEdit", "ToolBarDrawingTools",
                                        "ToolBarDatabase", "ToolBarHelp"}));
}

}  // namespace
