/*
 * Covers a recent-files list kept inside a menu and a set of helpers that enable, check or free
 * menu items in bulk. The list places its entries after the items the menu already has, keeps the
 * newest first and stores them in numbered registry sections, from which a new list object can be
 * filled again. The fixture supplies a menu with two fixed items, a folder for real files and a
 * registry key of its own. The fixed items must be added before the list is constructed, since it
 * takes its first index from them.
 */
#include "zMenuUtils.h"

#include "zExceptions.h"
#include "zGuarded.h"
#include "zRegistry.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUuid>

namespace {

class MRUTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_open = m_menu.addAction("Open");
    m_save = m_menu.addAction("Save");
  }
  // A list declared in a test body is destroyed before TearDown runs, so whatever it has stored by
  // then goes with the key.
  void TearDown() override { TKORRegistryKey(m_baseKey).DeleteKey(); }

  // A file that exists, in the test's folder.
  QString File(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  QTemporaryDir m_dir;
  QMenu m_menu;
  QAction* m_open = nullptr;
  QAction* m_save = nullptr;
  // A key of this test alone: tests of other programs share the store.
  const QString m_baseKey = QStringLiteral("Test\\MRU") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(MRUTest, KeepsEightNewestFirstBelowTheMenusItems) {
  TKORMRU mru(&m_menu, m_baseKey);
  EXPECT_EQ(mru.FirstIndex(), 2);
  EXPECT_EQ(mru.FirstItem(), nullptr);
  QStringList files;
  // Nine files go in, p1 to p9, and the expected list is built newest first. The limit of eight
  // pushes out p1, the last in that order, which leaves 2 fixed items + 8 entries = 10 actions.
  for (int i = 1; i <= 9; ++i) {
    files.prepend(File(QStringLiteral("p%1.qtr").arg(i)));
    mru.Add(files.first());
  }
  files.removeLast();
  EXPECT_EQ(mru.Files(), files);
  EXPECT_EQ(m_menu.actions().size(), 10);
  EXPECT_EQ(m_menu.actions().at(0), m_open);
  EXPECT_EQ(m_menu.actions().at(1), m_save);
  EXPECT_EQ(m_menu.actions().at(2), mru.FirstItem());

  // Index 5 of p9, p8, p7, p6, p5, p4, p3, p2 is p4. Adding it again moves it to the front, and
  // the list stays at eight.
  mru.Add(files.at(5));
  files.move(5, 0);
  EXPECT_EQ(mru.Files(), files) << "an entry added again moves to the top, once";
  // Paths are compared with letter case, so the upper-case form counts as new and the oldest entry
  // drops out to keep the size at eight.
  mru.Add(files.at(0).toUpper());
  EXPECT_EQ(mru.Files().size(), 8);
  EXPECT_EQ(mru.Files().first(), files.at(0).toUpper()) << "letter case makes a separate entry";
}

TEST_F(MRUTest, AmpersandInThePathStaysAPath) {
  TKORMRU mru(&m_menu, m_baseKey);
  const QString path = File("R&D.qtr");
  mru.Add(path);
  // Qt reads a single ampersand in an action's text as a mnemonic marker, so the displayed text
  // doubles it. The signal must still carry the path itself, not the text taken back from the
  // action.
  EXPECT_EQ(mru.FirstItem()->text(), QString(path).replace("&", "&&"));
  QSignalSpy clicked(&mru, &TKORMRU::Clicked);
  mru.FirstItem()->trigger();
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toString(), path);
}

TEST_F(MRUTest, SaveAndLoadRoundTrip) {
  const QString a = File("a.qtr"), b = File("b.qtr"), c = File("c.qtr"), gone = m_dir.filePath("gone.qtr");
  {
    // Adding c, gone, b and a in this order gives Menu0 = a, Menu1 = b, Menu2 = gone and Menu3 =
    // c. The inner scope ends this list before the stored sections are read.
    TKORMRU mru(&m_menu, m_baseKey);
    mru.Add(c);
    mru.Add(gone);
    mru.Add(b);
    mru.Add(a);
  }
  EXPECT_EQ(ReadRegistryString(m_baseKey + "\\MRU\\Menu0", "FileName", ""), a);
  EXPECT_EQ(ReadRegistryString(m_baseKey + "\\MRU\\Menu2", "FileName", ""), gone);
  // Sections beyond the list, left by a longer list saved earlier, and a blank one.
  const QString stale = File("stale.qtr");
  // Menu6 is never written and Menu4 is blank, so loading has to step over gaps instead of
  // stopping at the first one. After a, b, gone and c come x5 from Menu5 and stale from Menu7.
  WriteRegistryString(m_baseKey + "\\MRU\\Menu7", "FileName", stale);
  WriteRegistryString(m_baseKey + "\\MRU\\Menu5", "FileName", File("x5"));
  WriteRegistryString(m_baseKey + "\\MRU\\Menu4", "FileName", "   ");

  QMenu other;
  TKORMRU loaded(&other, m_baseKey);
  EXPECT_EQ(loaded.FirstIndex(), 0);
  const QStringList expected{a, b, gone, c, m_dir.filePath("x5"), stale};
  EXPECT_EQ(loaded.Files(), expected) << "files that are gone stay; stale sections come back below";
}

TEST_F(MRUTest, ClickingAMissingFileRaisesAndKeepsTheEntry) {
  TKORMRU mru(&m_menu, m_baseKey);
  const QString path = File("soon-gone.qtr");
  mru.Add(path);
  ASSERT_TRUE(QFile::remove(path));
  try {
    mru.ClickItem(mru.FirstItem());
    ADD_FAILURE() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Cannot find file \"%1\".").arg(path));
  }
  EXPECT_EQ(mru.Files(), QStringList{path});

  QString shown;
  // A menu click arrives through a Qt signal, which an exception must not pass through, so the
  // error reaches the guard handler instead. The handler refers to a local variable and is
  // therefore reset before the test ends.
  SetGuardHandler([&shown](QWidget*, const QString& message, const QString&) { shown = message; });
  mru.FirstItem()->trigger();
  SetGuardHandler({});
  EXPECT_EQ(shown, QStringLiteral("Cannot find file \"%1\".").arg(path)) << "a menu click shows the error";
}

TEST(MenuHelpersTest, NestedMenusAndTopLevelItems) {
  QMenuBar bar;
  QMenu* file = bar.addMenu("File");
  QAction* open = file->addAction("Open");
  QMenu* recent = file->addMenu("Recent");
  QAction* first = recent->addAction("first");
  QMenu* edit = bar.addMenu("Edit");
  QAction* undo = edit->addAction("Undo");

  // Disabling works down through sub-menus but leaves the entries on the bar itself enabled.
  // Starting from a single menu, as below, affects that menu's items and not its neighbour's.
  EnableMainMenu(&bar, false);
  EXPECT_TRUE(file->menuAction()->isEnabled()) << "top-level items stay";
  EXPECT_TRUE(edit->menuAction()->isEnabled());
  EXPECT_FALSE(open->isEnabled());
  EXPECT_FALSE(recent->menuAction()->isEnabled());
  EXPECT_FALSE(first->isEnabled()) << "nested items follow";
  EXPECT_FALSE(undo->isEnabled());
  EnableMenuItems(file, true);
  EXPECT_TRUE(first->isEnabled());
  EXPECT_FALSE(undo->isEnabled());

  CheckMenuItems(edit, true);
  EXPECT_TRUE(undo->isChecked());
  CheckMenuItems(edit, false);
  EXPECT_FALSE(undo->isChecked());

  QToolBar toolBar;
  QAction* tool = toolBar.addAction("Tool");
  EnableToolBarControls(&toolBar, false);
  EXPECT_FALSE(tool->isEnabled());

  // This action lives on the stack and has no parent, so the menu must only remove it; deleting it
  // would be an error. The items that file created itself are freed, and the pointers open, recent
  // and first must not be used after the call.
  QAction shared("shared");
  file->addAction(&shared);
  FreeMenuSubItems(file);
  EXPECT_TRUE(file->actions().isEmpty());
  EXPECT_TRUE(file->findChildren<QMenu*>().isEmpty()) << "sub-menus are freed";
  EXPECT_EQ(shared.text(), "shared") << "an item the menu does not own is only taken off";
}

}  // namespace
