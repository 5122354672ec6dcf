/*
 * Checks the help commands, the images on the tool buttons and the places of the tool bars in the
 * main window. The help tests put an opener of their own into the help router, so no outside
 * program starts, and read the addresses it got or the messages the user saw. The tool bar test
 * stores a layout before the first start, changes it in the window, writes the settings and starts
 * a second window that has to read them back.
 */
#include "ScriptedPrompt.h"
#include "shellfixture.h"
#include "zHelpRouter.h"
#include "zShellSettings.h"

#include <QAction>
#include <QLayout>
#include <QToolBar>
#include <QUrl>

namespace {

// The shipped help pages in the test's program folder.
void InstallHelp(const QString& programFolder) {
  const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/help");
  // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void. The
  // folder has to exist first, because QFile::copy does not create it.
  ASSERT_TRUE(QDir().mkpath(programFolder + QLatin1String("help")));
  for (const QString& name : QDir(source).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(source + u'/' + name, programFolder + QLatin1String("help/") + name));
}

TEST_F(ShellTest, HelpIndexFromTheMenuOrTheToolButtonShowsTheContentsPage) {
  InstallHelp(ProgramFolder());
  StoreLaterStart();
  TScriptedPrompt prompt;
  auto form = Start({SampleModel()});
  QList<QUrl> shown;
  // The opener stands in for the desktop: it notes each address, and its true tells the router
  // that the page was shown.
  form->HelpRouter().SetOpener([&](const QUrl& url) {
    shown.append(url);
    return true;
  });
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  form->Action(QStringLiteral("sbHelp"))->trigger();
  const QUrl index = QUrl::fromLocalFile(ProgramFolder() + QLatin1String("help/index.html"));
  // One entry comes from the menu item and one from the tool button, so both lead to the same
  // page.
  EXPECT_EQ(shown, (QList<QUrl>{index, index}));
  EXPECT_TRUE(prompt.Messages().isEmpty());
  EXPECT_EQ(form->findChild<QToolBar*>(QStringLiteral("ToolBarHelp"))->actions(),
            QList<QAction*>{form->Action(QStringLiteral("sbHelp"))});
}

TEST_F(ShellTest, HelpThatCannotBeShownIsReportedAndTheWindowGoesOn) {
  StoreLaterStart();
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK});
  auto form = Start();
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  // The first trigger ran without a help folder and the second runs with one, so the file is
  // looked up at each command and not once at the start. That leaves the refusing opener as the
  // only cause of the second message.
  InstallHelp(ProgramFolder());
  form->HelpRouter().SetOpener([](const QUrl&) { return false; });
  form->Action(QStringLiteral("mnuHelpIndex"))->trigger();
  const QString index = ProgramFolder() + QLatin1String("help/index.html");
  EXPECT_EQ(prompt.Messages(),
            (QStringList{QStringLiteral("Unable to find the help file \"%1\".").arg(index),
                         QStringLiteral("Unable to show the help file \"%1\": no program is set to open it.").arg(index)}));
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
                                  {"sbHelp", "mnuHelpIndex"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    QAction* button = form->Action(QLatin1String(pair[0]));
    QAction* item = form->Action(QLatin1String(pair[1]));
    ASSERT_TRUE(button && item);
    EXPECT_FALSE(button->icon().isNull());
    // Copies of one QIcon share their cache key, so equal keys mean the same image and not two
    // that merely look alike.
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

// The tool bars docked at the top, from the left.
QStringList TopRow(TFormMain& form) {
  // Pending layout changes are applied first; otherwise x() could still give the positions from
  // before a tool bar moved.
  form.layout()->activate();
  QList<QToolBar*> docked;
  for (QToolBar* toolBar : form.ToolBars())
    if (!toolBar->isFloating() && form.toolBarArea(toolBar) == Qt::TopToolBarArea) docked.append(toolBar);
  std::sort(docked.begin(), docked.end(), [](QToolBar* a, QToolBar* b) { return a->x() < b->x(); });
  QStringList names;
  for (QToolBar* toolBar : docked) names.append(toolBar->objectName());
  return names;
}

TEST_F(ShellTest, ToolBarsComeBackInTheUsersOrderAndRestoreBringsTheDefaultOrder) {
  StoreLaterStart();
  {
    // These values must be in the store before Start, since the window places its tool bars from
    // them.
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
    // insertToolBar puts the second tool bar before the first, so View lands ahead of Standard.
    form->insertToolBar(form->findChild<QToolBar*>(QStringLiteral("ToolBarStandard")), view);
    ASSERT_EQ(TopRow(*form).front(), QStringLiteral("ToolBarView"));
    // The layout is written while this window still exists; the window started after this block
    // finds View in front.
    WriteSettings(*form);
  }
  auto form = Start();
  EXPECT_EQ(TopRow(*form), (QStringList{"ToolBarView", "ToolBarStandard", "ToolBarEdit", "ToolBarDrawingTools",
                                        "ToolBarDatabase", "ToolBarHelp"}));
}

}  // namespace
