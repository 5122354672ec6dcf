/*
 * Tests the package editor, the package list and the object browser's package tree against real
 * package files in a temporary folder. The fixture points the global packages directory at that
 * folder and restores it afterwards; a test then writes two files, loads them and drives a form.
 * Editors that open modally are handled by a callback installed beforehand, and questions by a
 * scripted prompt. Results are checked both in the objects and in the files on disk, because OK
 * has to write, rename or keep a file and Cancel has to leave none behind.
 */
#include "frmAttributePackage.h"
#include "frmPackages.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "frmObjectBrowser.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPropertiesEditor.h"
#include "zXMLGrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using TestSupport::TFixtureTarget;

namespace {

// A package file of the fixture target with one INTEGER item per name.
QByteArray PackageFile(const QStringList& items) {
  // The items differ only in their name, which is converted to Latin-1, so names passed in have to
  // stay within that character set.
  QByteArray text = "<DBID>testsql</DBID>\r\n<PACKAGEITEMS>\r\n";
  for (const QString& item : items)
    text += "<PACKAGEITEM>\r\n<NAME>" + item.toLatin1() +
            "</NAME>\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n</DT>\r\n<NOTNULL>0</NOTNULL>\r\n"
            "<CHECKCON></CHECKCON>\r\n<DEFVAL></DEFVAL>\r\n</PACKAGEITEM>\r\n";
  return text + "</PACKAGEITEMS>\r\n";
}

// Real package files in a private packages folder: "Audit" (two items) and
// "Remark" (one) of the fixture target.
class PackagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    // Options() is shared by the whole process, so the old directory is kept for TearDown to put
    // back.
    saved = Options().packagesDirectory;
    Options().packagesDirectory = root.path() + QStringLiteral("/packages/");
    // The path is only composed here, not created. The test of the package list relies on the
    // folder being absent until the user agrees to create it.
    folder = Options().packagesDirectory + QString::fromLatin1(TFixtureTarget::kId) + u'/';
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
    SetGuardHandler({});
    Options().packagesDirectory = saved;
  }
  // Returns void because gtest's ASSERT macros need that. Tests that want an empty or absent
  // folder simply do not call it.
  void WritePackages() {
    ASSERT_TRUE(QDir().mkpath(folder));
    TestSupport::WriteBytes(folder + "Audit.apk", PackageFile({"CreatedBy", "CreatedAt"}));
    TestSupport::WriteBytes(folder + "Remark.apk", PackageFile({"Remark"}));
    packages.Load(QString::fromLatin1(TFixtureTarget::kId));
    ASSERT_EQ(packages.PackageList().Count(), 2);
  }
  // Only for packages that are already loaded, since the result of FindPackage is dereferenced
  // directly.
  TKORPackage& Package(const char* name) { return *packages.FindPackage(QLatin1String(name)); }
  // Sorted by name, so the tests can compare with a list written in alphabetical order.
  QStringList Files() const { return QDir(folder).entryList({QStringLiteral("*.apk")}, QDir::Files, QDir::Name); }
  // Answers the package editor with `work`, once.
  static TModalAnswer AnswerEditor(std::function<void(TFormAttributePackage&)> work) {
    // The flag is set before the work runs, so a modal that appears meanwhile, or a second editor
    // later, is not answered by this callback. The lambda is mutable because it changes its own
    // copy of the flag.
    return TModalAnswer([work = std::move(work), done = false](QWidget* modal) mutable {
      auto* editor = qobject_cast<TFormAttributePackage*>(modal);
      if (!editor || done) return false;
      done = true;
      work(*editor);
      return true;
    });
  }

  // Declared first, so the target is built before the packages and destroyed after them.
  TFixtureTarget target;
  QTemporaryDir root;
  QString saved;
  QString folder;
  TKORPackages packages{nullptr};
  QStringList errors;
};

TEST_F(PackagesTest, TheEditorRefusesAnEmptyATakenOrAnUnsafeNameAndKeepsTheOldOne) {
  WritePackages();
  TKORPackage& remark = Package("Remark");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"  ", "Package name may not be empty."},
      {"Audit", "There already exists a package named \"Audit\"."},
      {"AUDIT", "There already exists a package named \"AUDIT\"."},
      // A name differing in case only finds the package's own file.
      {"REMARK", "There already exists a package named \"REMARK\"."},
      {"../outside", "package name"},
  };
  // One package serves all rows, which works because a refused name leaves it as "Remark". The
  // messages are searched for a part of the text, as the last row gives only a fragment.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFormAttributePackage editor(remark, nullptr, 0);
    editor.NameEdit()->setText(QLatin1String(c.name));
    TScriptedPrompt prompt({TKORModalResult::OK});
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(prompt.Messages().size(), 1);
    EXPECT_TRUE(prompt.Messages()[0].contains(QLatin1String(c.message))) << prompt.Messages()[0].toStdString();
    EXPECT_EQ(remark.GetName(), QStringLiteral("Remark"));
  }
  EXPECT_EQ(Files(), QStringList({"Audit.apk", "Remark.apk"}));
  // Joined to the target's folder, "../outside" would end up one level higher, in packages, so
  // that is where a stray file would appear.
  EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/packages/outside.apk")));

  // A package without items is refused too.
  TFormAttributePackage editor(remark, nullptr, 0);
  // The items are removed while the editor is open and its name field is untouched, so the missing
  // items are the only reason left to refuse.
  remark.Items().FreeAll();
  TScriptedPrompt prompt({TKORModalResult::OK});
  editor.accept();
  EXPECT_EQ(prompt.Messages(), QStringList({"Package has no attribute."}));
}

TEST_F(PackagesTest, OkWritesTheRenamedPackageUnderItsNewNameOnly) {
  WritePackages();
  TKORPackage& remark = Package("Remark");
  bool renamed = false;
  auto answer = AnswerEditor([](TFormAttributePackage& editor) {
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit package : Remark"));
    editor.NameEdit()->setText(QStringLiteral("Notes"));
    // Together with the item read from Remark.apk this makes two, the number expected after
    // reloading.
    editor.AddItem();
    editor.accept();
  });
  ASSERT_TRUE(EditAttributePackage(remark, 0, renamed, nullptr));
  EXPECT_TRUE(renamed);
  EXPECT_EQ(Files(), QStringList({"Audit.apk", "Notes.apk"}));
  // Loading again reads the files, so the count below proves what was written and not just what
  // was in memory.
  packages.Load(QString::fromLatin1(TFixtureTarget::kId));
  ASSERT_TRUE(packages.FindPackage(QStringLiteral("Notes")));
  EXPECT_EQ(packages.FindPackage(QStringLiteral("Notes"))->Items().Count(), 2);
}

TEST_F(PackagesTest, CancelPutsBackTheItemsOfTheSnapshot) {
  WritePackages();
  TKORPackage& audit = Package("Audit");
  // The items as XML serve as the reference: they are compared once to show that the edits took
  // effect and once to show that they were undone.
  const QString before = audit.GetItemsXML();
  TFormAttributePackage editor(audit, audit.GetItem(1), 0);
  editor.show();
  EXPECT_EQ(editor.Pages()->currentIndex(), 1);
  EXPECT_EQ(editor.ShownItem(), audit.GetItem(1));
  // At least one of the two editors has to be showing for the selected item.
  EXPECT_FALSE(editor.GeneralEditor()->isHidden() && editor.ConstraintsEditor()->isHidden());
  // Four kinds of change follow, an added item, a committed grid value, a new name and a deletion,
  // so that Cancel has to undo all of them together.
  editor.AddItem();
  editor.Grid()->CommitValue(audit.GetItem(0), 1, QStringLiteral("VARCHAR"));
  audit.GetItem(0)->SetName(QStringLiteral("Changed"));
  {
    TScriptedPrompt prompt({TKORModalResult::Yes});
    editor.Grid()->FocusObject(audit.GetItem(1));
    editor.DeleteFocusedItem();
    EXPECT_EQ(prompt.Messages(), QStringList({"Are you sure that you want to delete item \"CreatedAt\" ?"}));
  }
  // Without this check the final comparison would also pass if none of the edits had reached the
  // package.
  ASSERT_NE(audit.GetItemsXML(), before);
  editor.reject();
  EXPECT_EQ(audit.GetItemsXML(), before);
  EXPECT_EQ(editor.Grid()->RowCount(), 2);
}

TEST_F(PackagesTest, TheListAddsAPackageOnlyWhenTheFolderIsThereAndTheEditorSaysOk) {
  // WritePackages is not called, so the list opens empty and the first attempt to add has to ask
  // about the missing folder.
  TFormPackages list(QString::fromLatin1(TFixtureTarget::kId));
  EXPECT_EQ(list.TargetBox()->currentText(), QString::fromLatin1(TFixtureTarget::kName));
  EXPECT_EQ(list.Grid()->RowCount(), 0);
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    list.AddPackage();
    ASSERT_EQ(prompt.Messages().size(), 1);
    EXPECT_TRUE(prompt.Messages()[0].endsWith("This directory does not exist. Create this directory now?"));
  }
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_EQ(list.Packages().PackageList().Count(), 0);

  {
    TScriptedPrompt prompt({TKORModalResult::Yes});
    // Cancelling keeps the folder the user agreed to create but leaves no file, no package and no
    // row.
    auto cancel = AnswerEditor([](TFormAttributePackage& editor) {
      editor.AddItem();
      editor.reject();
    });
    list.AddPackage();
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_TRUE(QDir(folder).exists());
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(list.Packages().PackageList().Count(), 0);
  EXPECT_EQ(list.Grid()->RowCount(), 0);

  // The folder exists now, so no question is scripted. The suggested name is Package1, so the
  // cancelled attempt did not use up a number. An item is added because the editor refuses a
  // package without one.
  auto ok = AnswerEditor([](TFormAttributePackage& editor) {
    EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("Package1"));
    editor.AddItem();
    editor.accept();
  });
  list.AddPackage();
  EXPECT_EQ(Files(), QStringList({"Package1.apk"}));
  ASSERT_EQ(list.Grid()->RowCount(), 1);
  EXPECT_EQ(list.Grid()->CellText(list.Grid()->Row(0), 0), QStringLiteral("Package1"));
}

TEST_F(PackagesTest, TheListDeletesAfterAskingAndFollowsRenames) {
  WritePackages();
  TFormPackages list(QString::fromLatin1(TFixtureTarget::kId));
  QStringList original;
  list.GetOriginalNames(original);
  original.sort();
  EXPECT_EQ(original, QStringList({"Audit", "Remark"}));

  // Picks the row by the text of its first column; if no row matches, the focus stays where it
  // was.
  const auto focus = [&list](const QString& name) {
    for (int row = 0; row < list.Grid()->RowCount(); ++row)
      if (list.Grid()->CellText(list.Grid()->Row(row), 0) == name) list.Grid()->FocusRow(list.Grid()->Row(row));
  };
  focus(QStringLiteral("Remark"));
  auto rename = AnswerEditor([](TFormAttributePackage& editor) {
    editor.NameEdit()->setText(QStringLiteral("Notes"));
    editor.accept();
  });
  list.EditFocusedPackage();
  QStringList oldNames;
  QStringList newNames;
  list.GetOriginalNames(oldNames);
  list.GetCurrentNames(newNames);
  ASSERT_EQ(oldNames.size(), 2);
  // The two lists run in parallel, so the position of an old name gives its present one: Remark
  // leads to Notes, and Audit to itself.
  EXPECT_EQ(newNames[oldNames.indexOf(QStringLiteral("Remark"))], QStringLiteral("Notes"));
  EXPECT_EQ(newNames[oldNames.indexOf(QStringLiteral("Audit"))], QStringLiteral("Audit"));

  focus(QStringLiteral("Audit"));
  {
    // The prompt lives in its own block so that the No is gone before the Yes is scripted.
    TScriptedPrompt prompt({TKORModalResult::No});
    list.DeleteFocusedPackage();
    EXPECT_EQ(prompt.Messages(), QStringList({"Are you sure you want to delete package \"Audit\"?"}));
  }
  EXPECT_EQ(Files(), QStringList({"Audit.apk", "Notes.apk"}));
  TScriptedPrompt prompt({TKORModalResult::Yes});
  list.DeleteFocusedPackage();
  EXPECT_EQ(Files(), QStringList({"Notes.apk"}));
  EXPECT_EQ(list.Grid()->RowCount(), 1);
}

// The object browser with the real package editor: a rename in the editor
// reaches the tree and the attributes of the package.
TEST_F(PackagesTest, TheBrowserTreeAndTheAttributesFollowTheEditor) {
  WritePackages();
  TKORProjects projects;
  TKORProject* project = projects.NewProject();
  project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  project->Diagrams().NewMainDiagram();
  TKORPackages& own = project->DataDictionary().Packages();
  own.Load(QString::fromLatin1(TFixtureTarget::kId));
  auto* entity = project->DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("Ledger"));
  // The attribute made here from the package's item carries the package name, which the last part
  // of the test reads back.
  own.FindPackage(QStringLiteral("Remark"))->AddToEntity(*entity);

  TFormObjectBrowser browser(projects);
  // The renamed flag stays inside this lambda and only the result is returned, so the browser has
  // to learn of the new name in some other way.
  browser.Commands().editAttributePackage = [](TKORPackage* package, TKORPackageItem* item, int page) {
    bool renamed = false;
    return item ? EditAttributePackage(*item, page, renamed, nullptr)
                : EditAttributePackage(*package, page, renamed, nullptr);
  };
  browser.BuildPackagesTree();
  TBrowserTreeModel& tree = browser.PackagesTreeModel();
  // The current row decides which package PackageProperties opens in the editor.
  browser.PackagesTree()->setCurrentIndex(tree.IndexOf(tree.FindNode(own.FindPackage(QStringLiteral("Remark")))));
  auto rename = AnswerEditor([](TFormAttributePackage& editor) {
    editor.NameEdit()->setText(QStringLiteral("Notes"));
    editor.accept();
  });
  browser.PackageProperties();
  QStringList shown;
  for (const auto& node : tree.Top()->children) shown.append(node->text);
  shown.sort();
  EXPECT_EQ(shown, QStringList({"Audit", "Notes"}));
  EXPECT_EQ(static_cast<TKORAttribute*>(entity->Attributes().GetItem(0))->PackageName(), QStringLiteral("Notes"));
  // The guard handler set in SetUp gathers messages here, so an error caught along the way fails
  // the test.
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
