/*
 * Exercises the dialog that lists generated files and lets the user rename or delete the version
 * archived along with them. The fixture archives two versions in a project and replaces the
 * dialog's file opener and viewer with functions that record paths, so no outside program starts.
 * The tests build a dialog on a version number, call its actions directly and compare the project,
 * the widgets and the recorded paths. Questions and messages are answered by a scripted prompt,
 * which has to exist before the action that asks.
 */
#include "frmGeneratedFiles.h"

#include "ScriptedPrompt.h"
#include "zExceptions.h"
#include "zProject.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// A project with two archived versions, "first" (1) and "second" (2).
class GeneratedFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* label : {"first", "second"}) {
      // The entry is labelled first and then moved into the project, which owns it from there on.
      // The numbers follow the order of archiving, so "first" becomes 1 and "second" becomes 2.
      std::unique_ptr<TKORVersionInfo> entry = project.Versions().NewVersionInfo();
      entry->SetVersionLabel(QLatin1String(label));
      project.ArchiveVersion(std::move(entry));
    }
    // Opener and viewer are set on the class, not on one dialog, and capture the fixture, so
    // TearDown has to replace them before the fixture is destroyed.
    TFormGeneratedFiles::SetFileOpener([this](const QString& folder, const QString& fileName) {
      opened.append(folder + u'/' + fileName);
      return openResult;
    });
    TFormGeneratedFiles::SetFileViewer([this](const QString& path) { viewed.append(path); });
  }
  void TearDown() override {
    TFormGeneratedFiles::SetFileOpener({});
    TFormGeneratedFiles::SetFileViewer({});
  }

  // Returns the message of an EKORError, or an empty string when the work went through. Exceptions
  // of other types are not caught and fail the test.
  static QString ErrorOf(const std::function<void()>& work) {
    try {
      work();
    } catch (const EKORError& e) {
      return e.Message();
    }
    return QString();
  }

  TKORProject project;
  QStringList opened;
  QStringList viewed;
  // What the opener reports: the tests use 33 for a file that was opened and 31 for one that no
  // program could take.
  int openResult = 33;
};

TEST_F(GeneratedFilesTest, ResultsShowTheArchivedVersionLastFilesDoNot) {
  // The last argument is the version's number, while the edit shows its label: "2" appears as
  // "second".
  TFormGeneratedFiles results(&project, {QStringLiteral("/out/create.sql")}, QStringLiteral("2"));
  EXPECT_EQ(results.windowTitle(), QStringLiteral("Results"));
  EXPECT_FALSE(results.VersioningPanel()->isHidden());
  EXPECT_EQ(results.ArchivedVersionEdit()->text(), QStringLiteral("second"));
  EXPECT_EQ(results.FileList()->count(), 1);

  // A run that archived nothing is still the run's results.
  TFormGeneratedFiles unarchived(&project, {QStringLiteral("/out/create.sql")}, QString());
  EXPECT_EQ(unarchived.windowTitle(), QStringLiteral("Results"));
  EXPECT_TRUE(unarchived.VersioningPanel()->isHidden());

  // It has the same arguments as the dialog before it; the mode alone changes the title.
  TFormGeneratedFiles last(&project, {QStringLiteral("/out/create.sql")}, QString(),
                           TFormGeneratedFiles::TMode::LastGenerated);
  EXPECT_EQ(last.windowTitle(), QStringLiteral("Last generated files"));
  EXPECT_TRUE(last.VersioningPanel()->isHidden());
}

TEST_F(GeneratedFilesTest, RenamingChecksTheLabelAgainstTheOtherVersionsOnly) {
  TFormGeneratedFiles dialog(&project, {}, QStringLiteral("2"));
  struct Case {
    const char* label;
    QString error;
  };
  // The cases share one dialog and build on each other. The first gives the version the label it
  // already has, the next two are refused and change nothing, and the last one succeeds, so
  // "FIRST" is the label left after the loop, next to the other version's "first".
  const Case cases[] = {
      {"second", QString()},  // its own label
      {"first", QStringLiteral("Version label is not unique.")},
      {"   ", QStringLiteral("Name may not be empty.")},
      // Labels are compared exactly.
      {"FIRST", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { dialog.RenameVersion(QLatin1String(c.label)); }), c.error);
  }
  EXPECT_EQ(project.GetVersionLabel(QStringLiteral("2")), QStringLiteral("FIRST"));
  EXPECT_EQ(dialog.ArchivedVersionEdit()->text(), QStringLiteral("FIRST"));
  EXPECT_EQ(project.GetVersionLabel(QStringLiteral("1")), QStringLiteral("first"));
}

TEST_F(GeneratedFilesTest, DeletingAsksThenMarksTheVersionAndDisablesTheButtons) {
  TFormGeneratedFiles dialog(&project, {}, QStringLiteral("1"));
  {
    // The first prompt lives in its own block so that it is gone before the second one is set up.
    TScriptedPrompt prompt({TKORModalResult::No});
    EXPECT_FALSE(dialog.DeleteVersion());
    EXPECT_EQ(prompt.Messages(),
              QStringList{QStringLiteral("Are you sure you want to delete the archived version of your model?")});
    EXPECT_FALSE(project.Versions().FindByNumber(QStringLiteral("1"))->Deleted());
  }
  TScriptedPrompt prompt({TKORModalResult::Yes});
  EXPECT_TRUE(dialog.DeleteVersion());
  // The version can still be found by its number: deleting sets a mark and leaves the entry in the
  // list.
  EXPECT_TRUE(project.Versions().FindByNumber(QStringLiteral("1"))->Deleted());
  EXPECT_EQ(dialog.ArchivedVersionEdit()->text(), QStringLiteral("[Deleted]"));
  EXPECT_FALSE(dialog.RenameButton()->isEnabled());
  EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
  EXPECT_EQ(ErrorOf([&] { dialog.RenameVersion(QStringLiteral("again")); }),
            QStringLiteral("Archived version of your model was deleted."));
  // The label of a deleted version is free again.
  EXPECT_TRUE(project.Versions().IsLabelUnique(QStringLiteral("first"), QStringLiteral("2")));
}

TEST_F(GeneratedFilesTest, OnlyScriptsTextsAndLogsOpenWithTheDesktopsProgram) {
  struct Case {
    const char* file;
    int openResult;
    bool opened;
    bool viewed;
    bool told;
  };
  // The extension decides, whatever its case, so ".LOG" counts as a log. The text file with result
  // 31 takes the longest way: the opener is tried, the user is told, and the internal viewer shows
  // the file. A blank name reaches neither opener nor viewer.
  const Case cases[] = {
      {"/out/create.sql", 33, true, false, false},
      {"/out/run.LOG", 33, true, false, false},
      {"/out/notes.txt", 31, true, true, true},
      // Anything else could be run by the desktop: the internal viewer only.
      {"/out/evil.desktop", 33, false, true, false},
      {"/out/data.bin", 33, false, true, false},
      {"   ", 33, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The lists belong to the fixture and would otherwise carry paths over from the previous case.
    opened.clear();
    viewed.clear();
    openResult = c.openResult;
    TFormGeneratedFiles dialog(&project, {QLatin1String(c.file)}, QString());
    // An answer is scripted just for the case that shows a message.
    TScriptedPrompt prompt(c.told ? QList<TKORModalResult>{TKORModalResult::OK} : QList<TKORModalResult>{});
    dialog.ViewFile(0);
    EXPECT_EQ(opened.size(), c.opened ? 1 : 0);
    EXPECT_EQ(viewed, c.viewed ? QStringList{QLatin1String(c.file)} : QStringList());
    if (c.told) {
      EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Unable to find an application that can open \".txt\" "
                                                              "files. Quintor will now use the internal viewer.")});
    }
  }
}

}  // namespace
