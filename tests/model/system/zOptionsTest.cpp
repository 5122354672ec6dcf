/*
 * Covers the program options: their defaults, saving to and loading from the registry store, and
 * how stored values that are malformed or out of range are treated. Options() gives one object
 * shared by the whole process, and the store outlives a single test, so the fixture clears both
 * before each test. The tests then change the object or the store, call Load, and compare the
 * fields; some also read the store directly to fix the names under which values are kept.
 */
#include "zFolders.h"
#include "zOptions.h"
#include "zRegistry.h"

#include <gtest/gtest.h>

namespace {

const QString kOptions = RegistryRootKey + QLatin1String("\\Options");

class OptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Values saved by an earlier test would otherwise be loaded here. The store is cleared before
    // a test and not after it, so a test's last values remain until the next one starts.
    TKORRegistryKey(RegistryRootKey).DeleteKey();
    Options().Reset();
  }
  void TearDown() override { Options().Reset(); }
};

}  // namespace

TEST_F(OptionsTest, DefaultsWithAnEmptyStore) {
  TKOROptions& options = Options();
  // Set to something other than the defaults, so that Load has to put them back even though the
  // store holds nothing.
  options.gridSize = 99;
  options.busy = true;
  options.Load();
  EXPECT_EQ(options.dataDirectory, UserDataFolder() + "dbmstemplates/");
  EXPECT_EQ(options.packagesDirectory, UserDataFolder() + "packages/");
  EXPECT_EQ(options.logFilesDirectory, UserDataFolder() + "logfiles/");
  EXPECT_TRUE(options.dataDirectory.contains(".qttest")) << "tests never reach the user's real folder";
  EXPECT_EQ(options.gridSize, 30);
  EXPECT_EQ(options.leftObjectBrowserWidth, 215);
  EXPECT_EQ(options.rightObjectBrowserWidth, 215);
  EXPECT_EQ(options.messageListHeight, 100);
  EXPECT_EQ(options.lastTargetDbms, "Oracle 9i");
  EXPECT_EQ(options.sortAttributes, "PRU");
  EXPECT_EQ(options.firstRunModel, "licenses.qtr");
  EXPECT_EQ(options.fkColumnNameTemplate, "%columnname%");
  EXPECT_EQ(options.nameConflictResolution, TKORNameConflictMode::ReuseExisting);
  EXPECT_TRUE(options.firstRun);
  EXPECT_TRUE(options.fkPropagateOnDelete);
  EXPECT_TRUE(options.displayPageDividers);
  EXPECT_FALSE(options.displayGrid);
  EXPECT_FALSE(options.busy);
  EXPECT_EQ(options.printerPageWidth, 2400);
  EXPECT_EQ(options.printerPageHeight, 3357);
  EXPECT_TRUE(options.lastDirectory.isEmpty());
  EXPECT_TRUE(options.searchText.isEmpty());
  // The key was deleted in SetUp, so it would exist again if Load had written the defaults.
  EXPECT_FALSE(TKORRegistryKey(RegistryRootKey).Exists()) << "loading writes nothing";
}

TEST_F(OptionsTest, SaveAndLoadRoundTrip) {
  TKOROptions& options = Options();
  options.lastDirectory = "/home/u/models/";
  options.lastTargetDbms = "MySQL 5";
  options.dataDirectory = "/srv/data/";
  options.gridSize = 45;
  options.gridPointColor = 0x00FF8040;
  options.displayGrid = true;
  options.confirmDeletions = false;
  options.sortAttributes = "URP";
  options.leftObjectBrowserWidth = 300;
  options.fkColumnNameTemplate = "fk_%columnname%";
  options.nameConflictResolution = TKORNameConflictMode::AutoRename;
  options.fkPropagateOnDelete = false;
  options.firstRun = false;
  options.searchText = "CUSTOMER, ORDER";
  options.searchCaseSensitive = true;
  options.searchScope = 1;
  options.reportDiagramName = "Main";
  options.Save();

  // A copy is needed because options refers to the shared object, which Reset is about to clear.
  const TKOROptions saved = options;
  options.Reset();
  // Makes sure the values really went back to the defaults; otherwise the checks below would pass
  // without Load doing anything.
  ASSERT_EQ(options.gridSize, 30);
  options.Load();
  EXPECT_EQ(options.lastDirectory, saved.lastDirectory);
  EXPECT_EQ(options.lastTargetDbms, saved.lastTargetDbms);
  EXPECT_EQ(options.dataDirectory, saved.dataDirectory);
  EXPECT_EQ(options.gridSize, 45);
  EXPECT_EQ(options.gridPointColor, 0x00FF8040);
  EXPECT_TRUE(options.displayGrid);
  EXPECT_FALSE(options.confirmDeletions);
  EXPECT_EQ(options.sortAttributes, "URP");
  EXPECT_EQ(options.leftObjectBrowserWidth, 300);
  EXPECT_EQ(options.fkColumnNameTemplate, "fk_%columnname%");
  EXPECT_EQ(options.nameConflictResolution, TKORNameConflictMode::AutoRename);
  EXPECT_FALSE(options.fkPropagateOnDelete);
  EXPECT_FALSE(options.firstRun);
  EXPECT_EQ(options.searchText, "CUSTOMER, ORDER");
  EXPECT_TRUE(options.searchCaseSensitive);
  EXPECT_EQ(options.searchScope, 1);
  EXPECT_EQ(options.reportDiagramName, "Main");

  // The values sit under the program's keys with their own names.
  EXPECT_EQ(ReadRegistryInteger(kOptions, "gridsize", 0), 45);
  // The mode is stored as a number, with 1 for AutoRename.
  EXPECT_EQ(ReadRegistryInteger(kOptions, "nameconflictresolution", 0), 1);
  EXPECT_EQ(ReadRegistryString(RegistryRootKey + QLatin1String("\\Search"), "text", ""), "CUSTOMER, ORDER");
  // The fallback of -1 tells a stored false, which is 0, from a value that is missing.
  EXPECT_EQ(ReadRegistryInteger(RegistryRootKey + QLatin1String("\\Application"), "firstrun", -1), 0);
}

TEST_F(OptionsTest, StoredValuesInOtherSpellingsAndMalformedOnes) {
  // The key is spelled in another case than the one the options use, and must still reach the same
  // values.
  TKORRegistryKey key("software\\korvanta\\quintor for databases v4\\OPTIONS");
  // Folders are normalized on loading: backslashes become slashes and a trailing slash is added,
  // also to the log folder below.
  key.WriteString("DataDirectory", "C:\\Quintor\\data");
  key.WriteString("PackagesDirectory", "   ");
  key.WriteString("LogFilesDirectory", "/var/log/quintor");
  // Not a number, so the default of 30 stays, while "250" written as text is read as a number.
  key.WriteString("GridSize", "thirty");
  key.WriteString("LeftObjectBrowserWidth", "250");
  // No mode has the number 7, so the default mode stays.
  key.WriteString("NameConflictResolution", "7");
  key.WriteString("DisplayGrid", "true");
  key.Flush();
  // A search scope outside its range falls back to 0.
  WriteRegistryInteger(RegistryRootKey + QLatin1String("\\Search"), "searchscope", 5);

  TKOROptions& options = Options();
  options.Load();
  EXPECT_EQ(options.dataDirectory, "C:/Quintor/data/");
  EXPECT_EQ(options.packagesDirectory, TKOROptions::DefaultPackagesDirectory()) << "an empty folder keeps the default";
  EXPECT_EQ(options.logFilesDirectory, "/var/log/quintor/");
  EXPECT_EQ(options.gridSize, 30);
  EXPECT_EQ(options.leftObjectBrowserWidth, 250);
  EXPECT_EQ(options.nameConflictResolution, TKORNameConflictMode::ReuseExisting);
  EXPECT_TRUE(options.displayGrid);
  EXPECT_EQ(options.searchScope, 0);
}

TEST_F(OptionsTest, GridSizeOutsideItsRangeKeepsTheDefault) {
  // Zero, a negative number and values just outside the range are all ignored, not moved to the
  // nearest bound: 201 gives 30 and not 200.
  for (int stored : {0, -5, 9, 201}) {
    SCOPED_TRACE(stored);
    WriteRegistryInteger(kOptions, "gridsize", stored);
    Options().Load();
    EXPECT_EQ(Options().gridSize, 30);
  }
  // The upper bound itself is accepted, which also shows that the stored value is read at all and
  // the 30 above is no accident.
  WriteRegistryInteger(kOptions, "gridsize", 200);
  Options().Load();
  EXPECT_EQ(Options().gridSize, 200);
}

TEST_F(OptionsTest, GetLastDirectory) {
  // A folder of blanks only counts as none.
  Options().lastDirectory = "   ";
  EXPECT_EQ(GetLastDirectory(), "");
  Options().lastDirectory = "/home/u/";
  EXPECT_EQ(GetLastDirectory(), "/home/u/");
}
