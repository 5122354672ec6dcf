/*
 * Checks that the place, docking state and visibility of a toolbar or dock window survive a trip
 * through the registry. SaveToolWindowState writes them to a subkey named after the window's
 * object name, and RestoreToolWindowState applies them again, or the given defaults where nothing
 * is stored. The round-trip tests save from one main window and restore into a second one, so that
 * the registry is the only link between the two. Since that state outlasts a test, the fixture
 * deletes the root key before each one.
 */
#include "zRegistry.h"
#include "zToolWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <memory>

namespace {

const QString kToolbars = RegistryRootKey + QLatin1String("\\Toolbars");

// A main window with the program's dock hosts, an object browser docked left
// and a standard toolbar docked at the top.
struct TMainWindowFixture {
  QMainWindow window;
  QDockWidget* browser = nullptr;
  QToolBar* toolBar = nullptr;

  TMainWindowFixture() {
    window.setCentralWidget(new QLabel(QStringLiteral("diagram")));
    window.resize(1024, 768);
    // SetDockHost ties a host name, which is what the registry keeps, to a dock area of this
    // window. A restore can dock only at a name registered here; CoolBar7 in a later test is not
    // one.
    SetDockHost(&window, QStringLiteral("ControlBar1"), Qt::TopDockWidgetArea);
    SetDockHost(&window, QStringLiteral("pLeftObjectBrowser"), Qt::LeftDockWidgetArea);
    SetDockHost(&window, QStringLiteral("pMessageList"), Qt::BottomDockWidgetArea);
    browser = new QDockWidget(QStringLiteral("Object browser"), &window);
    browser->setObjectName(QStringLiteral("FormObjectBrowser"));
    browser->setWidget(new QLabel(QStringLiteral("tree")));
    window.addDockWidget(Qt::LeftDockWidgetArea, browser);
    toolBar = new QToolBar(QStringLiteral("Standard"), &window);
    toolBar->setObjectName(QStringLiteral("ToolBarStandard"));
    toolBar->addAction(QStringLiteral("New"));
    window.addToolBar(Qt::TopToolBarArea, toolBar);
    window.show();
    // Lets Qt handle the pending layout events, so that sizes and positions are real before a test
    // reads or saves them.
    QApplication::processEvents();
  }
};

class ToolWindowsTest : public ::testing::Test {
protected:
  void SetUp() override { TKORRegistryKey(RegistryRootKey).DeleteKey(); }
};

}  // namespace

TEST_F(ToolWindowsTest, DockedAndFloatingRoundTrip) {
  {
    // The scope destroys the first main window before the stored values are read.
    TMainWindowFixture first;
    // Float the toolbar at a place of its own, as the user would by dragging.
    RestoreToolWindowState(kToolbars, first.toolBar,
                           {.left = 300, .top = 200, .width = 138, .height = 24, .visible = true, .docked = false, .dockHost = ""});
    QApplication::processEvents();
    ASSERT_TRUE(first.toolBar->isFloating());
    SaveToolWindowState(kToolbars, first.toolBar);
    SaveToolWindowState(kToolbars, first.browser);
  }

  const TKORRegistryKey toolBarKey(kToolbars + "\\ToolBarStandard");
  // Each read below passes a default that would fail its check, so a value that was not written
  // cannot go unnoticed.
  EXPECT_FALSE(toolBarKey.ReadBool("docked", true));
  EXPECT_EQ(toolBarKey.ReadString("dockhost", "x"), "");
  EXPECT_EQ(toolBarKey.ReadInteger("left", 0), 300);
  EXPECT_EQ(toolBarKey.ReadInteger("top", 0), 200);
  EXPECT_TRUE(toolBarKey.ReadBool("visible", false));
  // The object name is FormObjectBrowser; the lower-case spelling finds the same key, as registry
  // key names ignore case.
  const TKORRegistryKey browserKey(kToolbars + "\\formobjectbrowser");
  EXPECT_TRUE(browserKey.ReadBool("docked", false));
  EXPECT_EQ(browserKey.ReadString("dockhost", ""), "pLeftObjectBrowser");
  EXPECT_GT(browserKey.ReadInteger("width", 0), 0);

  // A fresh start puts both back, whatever the defaults say.
  TMainWindowFixture second;
  const TKORToolWindowPlacement toolBarDefaults{.left = 11, .top = 2, .width = 138, .height = 24, .dockHost = "ControlBar1"};
  // These defaults say floating while the registry says docked, so a browser that ends up docked
  // shows that the stored state won.
  const TKORToolWindowPlacement browserDefaults{.left = 0, .top = 12, .width = 215, .height = 504,
                                                .docked = false, .dockHost = "pLeftObjectBrowser"};
  RestoreToolWindowState(kToolbars, second.toolBar, toolBarDefaults);
  RestoreToolWindowState(kToolbars, second.browser, browserDefaults);
  QApplication::processEvents();
  EXPECT_TRUE(second.toolBar->isFloating());
  EXPECT_EQ(second.toolBar->pos(), QPoint(300, 200));
  EXPECT_TRUE(second.toolBar->isVisible());
  EXPECT_FALSE(second.browser->isFloating());
  EXPECT_EQ(second.window.dockWidgetArea(second.browser), Qt::LeftDockWidgetArea);

  // Docking the toolbar again by its stored host.
  TKORRegistryKey(kToolbars + "\\ToolBarStandard").DeleteKey();
  // With the key gone the defaults apply: ControlBar1 stands for the top dock area, so the
  // floating toolbar goes back to the top.
  RestoreToolWindowState(kToolbars, second.toolBar, toolBarDefaults);
  QApplication::processEvents();
  EXPECT_FALSE(second.toolBar->isFloating());
  EXPECT_EQ(second.window.toolBarArea(second.toolBar), Qt::TopToolBarArea);
  EXPECT_TRUE(second.toolBar->isVisible());
}

TEST_F(ToolWindowsTest, FloatingToolWindowKeepsItsRectangle) {
  {
    TMainWindowFixture first;
    RestoreToolWindowState(kToolbars, first.browser,
                           {.left = 40, .top = 50, .width = 260, .height = 400, .visible = true, .docked = false, .dockHost = ""});
    QApplication::processEvents();
    ASSERT_TRUE(first.browser->isFloating());
    SaveToolWindowState(kToolbars, first.browser);
  }
  TMainWindowFixture second;
  // Only the host is given here, so the rectangle expected below has to come from the registry.
  RestoreToolWindowState(kToolbars, second.browser, {.dockHost = "pLeftObjectBrowser"});
  QApplication::processEvents();
  EXPECT_TRUE(second.browser->isFloating());
  EXPECT_EQ(second.browser->pos(), QPoint(40, 50));
  EXPECT_EQ(second.browser->size(), QSize(260, 400));
}

TEST_F(ToolWindowsTest, HiddenWindowStaysHidden) {
  {
    TMainWindowFixture first;
    first.browser->hide();
    SaveToolWindowState(kToolbars, first.browser);
  }
  TMainWindowFixture second;
  RestoreToolWindowState(kToolbars, second.browser, {.dockHost = "pLeftObjectBrowser"});
  EXPECT_TRUE(second.browser->isHidden());
  EXPECT_FALSE(TKORRegistryKey(kToolbars + "\\FormObjectBrowser").ReadBool("visible", true));
}

TEST_F(ToolWindowsTest, UnknownDockHostLeavesTheWindowAsItWas) {
  TKORRegistryKey key(kToolbars + "\\ToolBarStandard");
  key.WriteBool("docked", true);
  key.WriteString("dockhost", "CoolBar7");
  key.WriteBool("visible", false);
  key.Flush();

  TMainWindowFixture fixture;
  RestoreToolWindowState(kToolbars, fixture.toolBar, {.dockHost = "ControlBar1"});
  EXPECT_FALSE(fixture.toolBar->isFloating());
  EXPECT_EQ(fixture.window.toolBarArea(fixture.toolBar), Qt::TopToolBarArea);
  EXPECT_FALSE(fixture.toolBar->isHidden()) << "the failed restore does not apply the stored visibility";

  // The host names compare without regard to case.
  TKORRegistryKey(kToolbars + "\\ToolBarStandard").WriteString("dockhost", "PMESSAGELIST");
  RestoreToolWindowState(kToolbars, fixture.toolBar, {.dockHost = "ControlBar1"});
  EXPECT_EQ(fixture.window.toolBarArea(fixture.toolBar), Qt::BottomToolBarArea);
}

TEST_F(ToolWindowsTest, NothingHappensWithoutAWindowOrAName) {
  SaveToolWindowState(kToolbars, nullptr);
  RestoreToolWindowState(kToolbars, nullptr, {});
  TMainWindowFixture fixture;
  fixture.toolBar->setObjectName(QString());
  SaveToolWindowState(kToolbars, fixture.toolBar);
  // This one has a name but no main window around it; the toolbar before it has the window but no
  // name.
  QToolBar orphan;
  orphan.setObjectName(QStringLiteral("Orphan"));
  SaveToolWindowState(kToolbars, &orphan);
  // SetUp deleted the whole tree, so even one write above would have made this key exist.
  EXPECT_FALSE(TKORRegistryKey(kToolbars).Exists());
}
