// The versions dialog and the compare-versions dialog on a real project with
// archived versions in its version store, saved to a file and read back.

#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "frmReportDifferences.h"
#include "frmVersions2.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// Each test gets a fresh project whose version store was filled before any dialog opens. A dialog
// works on its own list of entries, so the tests compare that list (Numbers) with the project's
// store (StoredNumbers) to see when a change crosses over.
class VersionsDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    ASSERT_TRUE(m_folder.isValid());
    // Labels carry the date, so a fixed clock lets tests expect the literal text "Version
    // 2026-03-14 2" on any day.
    SetProjectClock([] { return QDateTime(QDate(2026, 3, 14), QTime(10, 0)); });
    // Messages that reach the guard handler are collected in errors, where a test can read them.
    // The handler captures this, so TearDown has to remove it before the fixture goes.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    SetApplicationHost(&host);
    project = m_projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    // Versions 1 and 2 (2 of the dictionary only), and 3, deleted.
    NewEntity(QStringLiteral("FIRST"));
    project->ArchiveVersion(project->Versions().NewVersionInfo());
    project->ArchiveDictionaryVersion(project->DataDictionary());
    project->ArchiveVersion(project->Versions().NewVersionInfo());
    project->Versions().MarkDeleted(QStringLiteral("3"));
    // Added after the archives, so a version text that contains SECOND can only come from a
    // version archived by a test.
    NewEntity(QStringLiteral("SECOND"));
  }
  // Host, handler and clock are set through free functions and would outlast the test. The first
  // two refer to fixture members, so they are cleared here, before those members are destroyed.
  void TearDown() override {
    SetApplicationHost(nullptr);
    SetGuardHandler({});
    SetProjectClock({});
  }

  void NewEntity(const QString& name) {
    project->DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(name);
  }
  QStringList Numbers(const TFormVersions2& dialog) const {
    QStringList numbers;
    for (int i = 0; i < dialog.EntryCount(); ++i) numbers.append(dialog.EntryAt(i)->VersionNumber());
    return numbers;
  }
  // Reads the project's store and not a dialog. Entries marked deleted are skipped, so right after
  // SetUp the result is 1 and 2.
  QStringList StoredNumbers() const {
    QStringList numbers;
    for (int i = 0; i < project->Versions().Count(); ++i)
      if (!project->Versions().Entry(i)->Deleted()) numbers.append(project->Versions().Entry(i)->VersionNumber());
    return numbers;
  }
  // Finds the dialog's own entry for a number, or nullptr when the list has none. Grid edits and
  // focus calls take this pointer, not the one from the project's store.
  TKORVersionInfo* Working(const TFormVersions2& dialog, const QString& number) const {
    for (int i = 0; i < dialog.EntryCount(); ++i)
      if (dialog.EntryAt(i)->VersionNumber() == number) return dialog.EntryAt(i);
    return nullptr;
  }

  // Members are built from here downwards and destroyed in reverse, so the fixture target exists
  // before the projects and outlasts them.
  TFixtureTarget target;
  QTemporaryDir m_folder;
  TKORProjects m_projects;
  TKORApplicationHost host;
  TKORProject* project = nullptr;
  QStringList errors;
};

TEST_F(VersionsDialogTest, ArchivesAreNumberedAndLabelledUniquelyAndReachTheFileOnlyOnSave) {
  {
    TFormVersions2 dialog(*project);
    EXPECT_EQ(Numbers(dialog), (QStringList{"1", "2"}));
    dialog.ArchiveCurrentVersion();
    // Archiving twice without a save makes the second number and label depend on an entry that
    // exists only in the dialog: 4 must lead to 5, and label suffix 2 to suffix 3.
    dialog.ArchiveCurrentVersion();
    // Deleted version 3 still counts: numbers are never reused.
    EXPECT_EQ(Numbers(dialog), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(dialog.EntryAt(2)->VersionLabel(), u"Version 2026-03-14 2");  // the fixture's versions took the plain one and " 1"
    EXPECT_EQ(dialog.EntryAt(3)->VersionLabel(), u"Version 2026-03-14 3");
    EXPECT_EQ(dialog.FocusedEntry(), dialog.EntryAt(3));
    dialog.reject();
  }
  EXPECT_EQ(StoredNumbers(), (QStringList{"1", "2"})) << "Cancel archives nothing";

  // The cancelled dialog used up nothing: its 4 and 5 are gone, so the next archive is number 4
  // again.
  TFormVersions2 dialog(*project);
  dialog.ArchiveCurrentVersion();
  // Archiving leaves the new entry focused, so this text goes to version 4. It is looked for there
  // after the file has been read back.
  dialog.Comments()->setPlainText(QStringLiteral("before the second table went"));
  dialog.accept();
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  ASSERT_EQ(StoredNumbers(), (QStringList{"1", "2", "4"}));
  EXPECT_TRUE(project->Versions().GetVersionText(QStringLiteral("4")).contains(u"SECOND"));

  const QString file = m_folder.filePath(QStringLiteral("saved.qtr"));
  project->SetFileName(file);
  ASSERT_TRUE(project->SaveProject());
  // A second project reads the file, so the checks below see what was written and not what the
  // first project still holds in memory.
  TKORProject* reopened = m_projects.NewProject();
  reopened->OpenProject(file);
  const TKORVersionInfo* entry = reopened->Versions().FindByNumber(QStringLiteral("4"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Comments(), u"before the second table went");
  EXPECT_EQ(reopened->Versions().FindByNumber(QStringLiteral("3")), nullptr);
}

TEST_F(VersionsDialogTest, EveryColumnShowsItsCaptionAndValuesWhole) {
  // Whatever the font: the program's own and a large one.
  const QFont programFont = QApplication::font();
  QFont large = programFont;
  large.setPointSizeF(programFont.pointSizeF() * 2.5);
  // A label far longer than its caption makes the value, not the heading, decide how wide that
  // column must be.
  project->Versions().Entry(0)->SetVersionLabel(QStringLiteral("Before the customers got their e-mail addresses"));
  for (const QFont& font : {programFont, large}) {
    SCOPED_TRACE(font.pointSizeF());
    // Set before the dialog is built, so its columns are laid out with this font.
    QApplication::setFont(font);
    TFormVersions2 dialog(*project);
    // Adds a row after the dialog was built, so the widths have to suit late rows as well as the
    // first ones.
    dialog.ArchiveCurrentVersion();
    const QTreeView* view = dialog.Grid()->View();
    const QFontMetrics metrics(view->font());
    // An item view keeps this much beside its text on either side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QAbstractItemModel* model = view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
      const QString caption = model->headerData(column, Qt::Horizontal).toString();
      const int width = view->header()->sectionSize(column);
      EXPECT_GE(width, view->header()->sectionSizeHint(column)) << caption.toStdString();
      for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, column).data().toString();
        // The text needs the margin on both sides. With a style margin of 2, margin is 3, and a
        // text 100 pixels wide needs a column of at least 106.
        EXPECT_GE(width, metrics.horizontalAdvance(text) + 2 * margin)
            << caption.toStdString() << ": " << text.toStdString();
      }
    }
    dialog.reject();
  }
  // The font belongs to the whole application, so later tests would inherit the large one. The
  // width checks are EXPECTs, which do not leave the test early, so this line is reached even
  // after one fails.
  QApplication::setFont(programFont);
}

TEST_F(VersionsDialogTest, LabelEditsAndDeletionsAreSavedAsChangesOfTheProject) {
  // Clears the mark left by the fixture's own archiving, so that IsChanged at the end answers for
  // the dialog alone.
  project->Versions().ClearChanged();
  TFormVersions2 dialog(*project);
  TKORGrid* grid = dialog.Grid();
  TKORVersionInfo* first = Working(dialog, QStringLiteral("1"));
  // Column 1 holds the label. The refusal comes as an exception out of CommitValue, and the same
  // entry then takes a valid label.
  EXPECT_THROW(grid->CommitValue(first, 1, QString()), EKORError) << "an empty label is refused";
  grid->CommitValue(first, 1, QStringLiteral("Release 1"));
  dialog.FocusEntry(Working(dialog, QStringLiteral("2")));
  // The scripted Yes must be in place before DeleteVersion asks its question. The deletion applies
  // to the focused entry, here version 2.
  TScriptedPrompt prompt({TKORModalResult::Yes});
  dialog.DeleteVersion();
  EXPECT_EQ(prompt.Messages(), QStringList{"Are you sure that you want to delete version with number \"2\" ?"});
  EXPECT_EQ(dialog.FocusedEntry(), nullptr) << "the deleted entry was the last";
  EXPECT_TRUE(dialog.findChild<QTabWidget*>()->isHidden());
  EXPECT_EQ(StoredNumbers(), (QStringList{"1", "2"})) << "nothing reaches the project before the save";
  dialog.accept();
  EXPECT_EQ(StoredNumbers(), QStringList{"1"});
  EXPECT_EQ(project->GetVersionLabel(QStringLiteral("1")), u"Release 1");
  EXPECT_TRUE(project->Versions().IsChanged()) << "the label change must make the project save";
}

TEST_F(VersionsDialogTest, SwitchAndCompareRefuseWhatTheyCannotDo) {
  TFormVersions2 dialog(*project);
  // Runs an action the way the program does: RunGuarded turns an exception into a call of the
  // fixture's handler, and the first collected message is returned. Clearing first keeps a message
  // of an earlier call from being taken for this one.
  const auto failure = [&](auto action) {
    errors.clear();
    RunGuarded(&dialog, action);
    return errors.value(0);
  };
  EXPECT_EQ(failure([&] { dialog.SwitchToVersion(); }), u"No version to switch to selected.");
  EXPECT_EQ(failure([&] { dialog.CompareVersions(); }), u"Please select a version in the list.");
  // Version 2 was archived from the dictionary alone, so it has no diagrams to switch to.
  dialog.FocusEntry(Working(dialog, QStringLiteral("2")));
  EXPECT_EQ(failure([&] { dialog.SwitchToVersion(); }),
            u"You can only switch to versions which contain data dictionary and diagrams information. The selected "
            u"version is not such a version.");
  // The new version 4 takes the focus, so the compare below is refused for being unsaved and not
  // for a missing selection.
  dialog.ArchiveCurrentVersion();
  EXPECT_EQ(failure([&] { dialog.CompareVersions(); }),
            u"Can't compare to a newly archived version. Please save changes in the Manage versions dialog first.");

  // A version archived in the dialog can be switched to: the save stores it first.
  TScriptedPrompt prompt({TKORModalResult::Yes});
  dialog.SwitchToVersion();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SwitchNumber(), u"4");
  EXPECT_NO_THROW(project->Versions().GetVersionText(QStringLiteral("4")));
}

TEST_F(VersionsDialogTest, CompareHandsOverTheVersionsByNumberEvenWhenLabelsAreShared) {
  // With one label on both versions, a lookup by label could not tell them apart. Only the number
  // identifies the version to compare.
  project->Versions().FindByNumber(QStringLiteral("2"))->SetVersionLabel(QStringLiteral("Release"));
  project->Versions().FindByNumber(QStringLiteral("1"))->SetVersionLabel(QStringLiteral("Release"));
  TFormVersions2 dialog(*project);
  QStringList compared;
  dialog.SetOnCompare([&](const QString& a, const QString& b) { compared = {a, b}; });
  dialog.FocusEntry(Working(dialog, QStringLiteral("1")));
  // CompareVersions blocks in the modal dialog's event loop. The timer is queued beforehand and
  // fires inside that loop, where it can check the choices and accept.
  QTimer::singleShot(0, [] {
    auto* compare = qobject_cast<TFormReportDifferences*>(QApplication::activeModalWidget());
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->Version1()->currentText(), u"Release");
    EXPECT_EQ(compare->Version2()->currentText(), CurrentVersionCaption());
    compare->accept();
  });
  dialog.CompareVersions();
  EXPECT_EQ(compared, (QStringList{"1", ""}));
}

TEST(CompareVersionsDialogTest, RefusesIdenticalAndMissingChoicesInThatOrder) {
  struct TCase {
    const char* name;
    QList<QPair<QString, QString>> versions;
    // Indexes into the two boxes, with -1 for no choice. The boxes hold the archived versions plus
    // the current one, so a single archived version makes 0 and 1 valid.
    int first, second;
    const char* error;
  } cases[] = {
      {"no versions", {}, 0, 0, "Selected versions are identical."},
      {"both empty", {{"1", "V1"}}, -1, -1, "Selected versions are identical."},
      {"first empty", {{"1", "V1"}}, -1, 0, "No version selected in version 1 entry field."},
      {"second empty", {{"1", "V1"}}, 1, -1, "No version selected in version 2 entry field."},
      {"two versions", {{"2", "V2"}, {"1", "V1"}}, 2, 1, nullptr},
  };
  for (const TCase& c : cases) {
    TFormReportDifferences dialog;
    dialog.FillVersions(c.versions);
    dialog.Version1()->setCurrentIndex(c.first);
    dialog.Version2()->setCurrentIndex(c.second);
    QString error;
    try {
      // A refusal is thrown out of accept. A case whose error is nullptr expects accept to return
      // without throwing.
      dialog.accept();
    } catch (const EKORError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, QString::fromLatin1(c.error ? c.error : "")) << c.name;
  }
  TFormReportDifferences dialog;
  dialog.FillVersions({{"2", "V2"}, {"1", "V1"}});
  EXPECT_EQ(dialog.Version1()->currentText(), u"V2") << "version 1 starts at the first archived version";
  EXPECT_EQ(dialog.Version2()->currentText(), CurrentVersionCaption());
}

}  // namespace

namespace {

// The grid keeps the widths the user gives its columns, under
// Grids\versions2, one value per caption.
TEST_F(VersionsDialogTest, TheGridKeepsItsColumnWidths) {
  TKORRegistryKey stored(RegistryRootKey + QLatin1String("\\Grids\\versions2"));
  int wide = 0;
  {
    TFormVersions2 dialog(*project);
    QHeaderView* header = dialog.Grid()->View()->header();
    // Adding 150 keeps the new width clear of the default. If the column starts at 200, only a
    // stored 350 can satisfy the second dialog.
    wide = header->sectionSize(1) + 150;
    header->resizeSection(1, wide);
    // The dialog is cancelled on purpose: column widths are kept even when the version changes are
    // dropped.
    dialog.reject();
  }
  EXPECT_EQ(TKORRegistryKey(RegistryRootKey + QLatin1String("\\Grids\\versions2")).ReadInteger(QStringLiteral("Label_width"), 0),
            wide);
  {
    TFormVersions2 dialog(*project);
    EXPECT_EQ(dialog.Grid()->View()->header()->sectionSize(1), wide);
  }
  // Removes the stored widths, so that the wide column does not reach dialogs opened by later
  // tests.
  stored.DeleteKey();
  stored.Flush();
}

}  // namespace
