/*
 * Exercises settings stored under registry-style key paths, and the registration of a file type
 * with the desktop. The settings tests write through a TKORRegistryKey or the free write functions
 * and read back through a separate key object or the free read functions. They share one store
 * across the process, which is why the fixture deletes both top keys before each of them. The
 * registration tests do without that fixture; those that call RegisterFileType first redirect the
 * XDG folders through environment variables. The last test moves the settings folder of the whole
 * process and has to put it back before it ends.
 */
#include "testsupport.h"
#include "zExceptions.h"
#include "zRegistry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Subkeys are formed by appending a backslash and a name. A path that does not start with this
// root is taken as relative to it.
const QString kRoot = RegistryRootKey;

// Every test starts from an empty settings store.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    TKORRegistryKey(kRoot).DeleteKey();
    // The custom colors are kept in a store file of their own, so deleting the root key does not
    // clear them.
    TKORRegistryKey(CustomColorsKey).DeleteKey();
  }
};

// Points the desktop's data and config folders into a temporary folder for
// one test and restores them afterwards. The folder has no blank in its name:
// xdg-mime splits its search paths at blanks.
class XdgFolders {
public:
  // The initialisers save the old values before the body overwrites the variables. m_dir is
  // declared first and so exists by the time DataHome() and ConfigHome() build on its path. The
  // two subfolders are only named here, not created; a test below relies on that.
  XdgFolders() : m_dir(QDir::tempPath() + "/xdg-XXXXXX"), m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome()));
  }
  // The body runs before the members are destroyed, so the variables point elsewhere again by the
  // time QTemporaryDir removes the folder.
  ~XdgFolders() {
    Restore("XDG_DATA_HOME", m_oldData);
    Restore("XDG_CONFIG_HOME", m_oldConfig);
  }
  QString DataHome() const { return m_dir.path() + "/data"; }
  QString ConfigHome() const { return m_dir.path() + "/config"; }

private:
  static void Restore(const char* name, const QByteArray& value) {
    // qgetenv gives a null array for an unset variable and an empty, non-null one for a variable
    // set to nothing. Testing isNull() keeps the two apart, so an unset variable is unset again
    // and not left empty.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  QTemporaryDir m_dir;
  QByteArray m_oldData, m_oldConfig;
};

}  // namespace

// One value is written once and looked up under several spellings. The default of -1 tells a miss
// from the stored 120.
TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCaseAndSeparators) {
  WriteRegistryInteger(kRoot + "\\Forms\\FormEntity", "Left", 120);
  struct Case {
    const char* name;
    QString key, value;
  };
  const Case cases[] = {
      {"same spelling", kRoot + "\\Forms\\FormEntity", "Left"},
      {"trailing backslash", kRoot + "\\Forms\\FormEntity\\", "Left"},
      {"other case", "software\\KORVANTA\\quintor for databases v4\\FORMS\\formentity", "LEFT"},
      {"slashes", "SOFTWARE/Korvanta/Quintor for Databases V4/Forms/FormEntity/", "left"},
      {"relative to the root", "Forms\\FormEntity", "left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRegistryInteger(c.key, c.value, -1), 120);
  }
  // Names come back in lower case, whatever spelling wrote them. A single entry also shows that no
  // spelling made a second key.
  EXPECT_EQ(TKORRegistryKey(kRoot + "\\Forms").SubKeyNames(), QStringList{"formentity"});
}

// Both reads return their default, and afterwards not even the parent key "Grids" is there: the
// root still has no subkeys.
TEST_F(RegistryTest, ReadingAMissingValueCreatesNothing) {
  EXPECT_EQ(ReadRegistryInteger(kRoot + "\\Grids\\versions2", "Number_width", 40), 40);
  EXPECT_EQ(ReadRegistryString(kRoot + "\\Grids\\versions2", "Label_width", "x"), "x");
  EXPECT_FALSE(TKORRegistryKey(kRoot + "\\Grids\\versions2").Exists());
  EXPECT_TRUE(TKORRegistryKey(kRoot).SubKeyNames().isEmpty());
}

// The texts hold characters that mean something in a settings file: separators, quotes,
// backslashes, line breaks and the leading @ that QSettings uses for typed values. The read passes
// "default", so an empty string that was stored differs from one that was lost.
TEST_F(RegistryTest, StringsRoundTrip) {
  const QString texts[] = {
      "",
      "a, b; c",
      "@Invalid()",
      "\"quoted\" = value",
      "C:\\Program Files\\Quintor\\",
      QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"),
      "line1\nline2",
  };
  int i = 0;
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // Each text gets a name of its own, value0 to value6, so an earlier text cannot stand in for
    // one that failed to be written.
    const QString name = "value" + QString::number(i++);
    WriteRegistryString(kRoot + "\\Reports", name, text);
    EXPECT_EQ(ReadRegistryString(kRoot + "\\Reports", name, "default"), text);
  }
}

TEST_F(RegistryTest, TypedReadsFallBackToTheirDefault) {
  TKORRegistryKey key(kRoot + "\\Options");
  key.WriteString("gridsize", "abc");
  // Too large for a 32-bit integer, whose maximum is 2147483647. The read gives its default and
  // not a wrapped number.
  key.WriteString("big", "99999999999");
  key.WriteString("spaced", " 42 ");
  key.WriteString("yes", "true");
  key.WriteString("no", "FALSE");
  key.WriteString("word", "maybe");
  key.WriteBool("one", true);
  key.WriteBool("zero", false);
  key.Flush();

  // The values are read through a second key object, after the first one was flushed.
  const TKORRegistryKey read(kRoot + "\\Options");
  EXPECT_EQ(ReadIntegerDef(read, "gridsize", 30), 30);
  EXPECT_EQ(ReadIntegerDef(read, "big", 7), 7);
  EXPECT_EQ(ReadIntegerDef(read, "spaced", 7), 42);
  EXPECT_EQ(ReadIntegerDef(read, "absent", 7), 7);
  EXPECT_TRUE(ReadBoolDef(read, "yes", false));
  EXPECT_FALSE(ReadBoolDef(read, "no", true));
  // "maybe" is neither true nor false. It is read with both defaults, because one read alone could
  // not tell a fallback from a fixed answer.
  EXPECT_TRUE(ReadBoolDef(read, "word", true));
  EXPECT_FALSE(ReadBoolDef(read, "word", false));
  EXPECT_TRUE(ReadBoolDef(read, "one", false));
  EXPECT_FALSE(ReadBoolDef(read, "zero", true));
  EXPECT_EQ(ReadStringDef(read, "absent", "d"), "d");
}

// Slashes and backslashes separate the parts of a key path but are ordinary characters in a value
// name. "Date/Time_width" therefore stays one value and comes back as "date/time_width".
TEST_F(RegistryTest, ValueNamesKeepSeparatorsAndAreNotSubkeys) {
  TKORRegistryKey key(kRoot + "\\Grids\\attributes");
  key.WriteInteger("Date/Time_width", 80);
  key.WriteInteger("A\\B", 5);
  key.Flush();
  const TKORRegistryKey read(kRoot + "\\Grids\\attributes");
  EXPECT_EQ(read.ReadInteger("date/time_width", 0), 80);
  EXPECT_EQ(read.ReadInteger("a\\b", 0), 5);
  QStringList names = read.ValueNames();
  // Sorted first, so the test does not depend on the order in which names are listed.
  names.sort();
  EXPECT_EQ(names, QStringList({"a\\b", "date/time_width"}));
  // Had a value name been split at its separator, a subkey such as "date" would show up here.
  EXPECT_TRUE(read.SubKeyNames().isEmpty());
  // A subkey is not a value of its parent.
  WriteRegistryInteger(kRoot + "\\Grids\\attributes\\deeper", "x", 1);
  EXPECT_FALSE(TKORRegistryKey(kRoot + "\\Grids").ValueExists("attributes"));
  EXPECT_EQ(ReadRegistryString(kRoot + "\\Grids", "attributes", "none"), "none");
}

TEST_F(RegistryTest, CustomColorsLiveInTheirOwnStore) {
  WriteRegistryString(CustomColorsKey, "ColorA", "FF00FF");
  EXPECT_EQ(ReadRegistryString("software\\korvanta\\custom colors", "colora", "000000"), "FF00FF");
  // The same name asked of the root gives the default, so neither store looks into the other.
  EXPECT_EQ(ReadRegistryString(kRoot, "ColorA", "000000"), "000000");
  EXPECT_NE(TKORRegistryKey(CustomColorsKey).StoreFileName(), TKORRegistryKey(kRoot).StoreFileName());
  EXPECT_TRUE(TKORRegistryKey(CustomColorsKey).StoreFileName().endsWith("Korvanta/Custom Colors.conf"));
}

// Both deletions use another case than the writes did: "LEFT" removes "left", and "toolbarhelp"
// removes the key made as "ToolBarHelp".
TEST_F(RegistryTest, DeleteValueAndKey) {
  TKORRegistryKey key(kRoot + "\\Toolbars\\ToolBarHelp");
  key.WriteInteger("left", 1);
  key.WriteInteger("top", 2);
  key.DeleteValue("LEFT");
  key.Flush();
  EXPECT_EQ(TKORRegistryKey(kRoot + "\\Toolbars\\ToolBarHelp").ValueNames(), QStringList{"top"});
  TKORRegistryKey(kRoot + "\\Toolbars\\toolbarhelp").DeleteKey();
  EXPECT_FALSE(TKORRegistryKey(kRoot + "\\Toolbars\\ToolBarHelp").Exists());
}

TEST_F(RegistryTest, SettingsVersionChanged) {
  const QString key = kRoot + "\\Application";
  // Only the version differs here: the absent type code reads as empty and so equals the "" passed
  // in. One differing value is enough for a change.
  EXPECT_TRUE(SettingsVersionChanged(key, "", "4.1.3")) << "an absent version differs";
  EXPECT_FALSE(SettingsVersionChanged(key, "", "")) << "absent values read as empty";
  WriteRegistryString(key, "apptypecode", "STD");
  WriteRegistryString(key, "appversionnumber", "4.1.3");
  EXPECT_FALSE(SettingsVersionChanged(key, "STD", "4.1.3"));
  EXPECT_TRUE(SettingsVersionChanged(key, "PRO", "4.1.3"));
  EXPECT_TRUE(SettingsVersionChanged(key, "STD", "4.1.4"));
  EXPECT_TRUE(SettingsVersionChanged(key, "std", "4.1.3")) << "the comparison is exact";
}

TEST(RegisterFileType, MimeNamesAndExecArguments) {
  EXPECT_EQ(FileTypeMimeName("Quintor Project File"), "application/x-quintor-project-file");
  // Letters become lower case, a run of blanks or punctuation becomes one dash, and none is left
  // at either end. "***" leaves nothing at all, so a fixed name takes its place.
  EXPECT_EQ(FileTypeMimeName("  Odd--Name!/x "), "application/x-odd-name-x");
  EXPECT_EQ(FileTypeMimeName("***"), "application/x-quintor-project");

  struct Case {
    const char* name;
    QString argument, value;
  };
  // A desktop entry is unescaped twice, first as a string value and then as a quoted argument. A
  // quote, dollar or backtick therefore gets two backslashes in the file, and one backslash
  // becomes four. A percent sign is doubled because it would otherwise start a field code. A
  // newline is written as \n, so the path cannot begin a second line in the entry.
  const Case cases[] = {
      {"plain", "/usr/bin/quintor", "\"/usr/bin/quintor\""},
      {"space", "/opt/my tools/quintor", "\"/opt/my tools/quintor\""},
      {"quote and dollar", "/opt/a\"b$c/q", "\"/opt/a\\\\\"b\\\\$c/q\""},
      {"backtick and backslash", "/opt/a`b\\c", "\"/opt/a\\\\`b\\\\\\\\c\""},
      {"percent", "/opt/100%/q", "\"/opt/100%%/q\""},
      {"newline", "/opt/a\nExec=evil", "\"/opt/a\\nExec=evil\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DesktopExecArgument(c.argument), c.value);
  }
}

TEST(RegisterFileType, WritesTheRegistrationOnceAndIdempotently) {
  XdgFolders xdg;
  // The blank in the path makes the quoting of the Exec line matter.
  const QString program = "/opt/Quintor 4/quintor";
  ASSERT_TRUE(RegisterFileType(".qtr", "Quintor Project File", program));

  // The package file is named after the part of the MIME name that follows the slash.
  const QString mimeFile = xdg.DataHome() + "/mime/packages/x-quintor-project-file.xml";
  const QString desktopFile = xdg.DataHome() + "/applications/korvanta-quintor4.desktop";
  const QByteArray mime = TestSupport::ReadBytes(mimeFile);
  EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-quintor-project-file\">")) << mime.constData();
  EXPECT_TRUE(mime.contains("<comment>Quintor Project File</comment>"));
  EXPECT_TRUE(mime.contains("<glob pattern=\"*.qtr\"/>"));
  const QByteArray desktop = TestSupport::ReadBytes(desktopFile);
  EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n")) << desktop.constData();
  // %f stands outside the quotes, since a field code is not to be used inside a quoted argument.
  // The line breaks in the pattern make it match the whole line.
  EXPECT_TRUE(desktop.contains("\nExec=\"/opt/Quintor 4/quintor\" %f\n"));
  EXPECT_TRUE(desktop.contains("\nMimeType=application/x-quintor-project-file;\n"));

  // The results of the desktop tools are checked only where those tools are installed. The files
  // above are checked on every machine.
  if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
    EXPECT_TRUE(TestSupport::ReadBytes(xdg.DataHome() + "/mime/globs2").contains(":*.qtr"));
  }
  const QString mimeApps = xdg.ConfigHome() + "/mimeapps.list";
  if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
    EXPECT_TRUE(TestSupport::ReadBytes(mimeApps).contains("application/x-quintor-project-file=korvanta-quintor4.desktop"));
    QProcess query;
    // The child process inherits the variables set by XdgFolders and so answers from the temporary
    // folders.
    query.start("xdg-mime", {"query", "default", "application/x-quintor-project-file"});
    ASSERT_TRUE(query.waitForFinished(30000));
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "korvanta-quintor4.desktop");
  }

  // A second start finds everything in place: nothing is written or run again,
  // so a default handler the user chose since then stays.
  const QDateTime mimeTime = QFileInfo(mimeFile).lastModified();
  const QDateTime desktopTime = QFileInfo(desktopFile).lastModified();
  // Another handler is put in place before the second call, so setting the default again would
  // show in this file.
  TestSupport::WriteBytes(mimeApps, "[Default Applications]\napplication/x-quintor-project-file=other.desktop\n");
  EXPECT_FALSE(RegisterFileType(".qtr", "Quintor Project File", program));
  EXPECT_EQ(QFileInfo(mimeFile).lastModified(), mimeTime);
  EXPECT_EQ(QFileInfo(desktopFile).lastModified(), desktopTime);
  EXPECT_TRUE(TestSupport::ReadBytes(mimeApps).contains("=other.desktop"));

  // A moved program updates its entry.
  EXPECT_TRUE(RegisterFileType(".qtr", "Quintor Project File", "/usr/bin/quintor"));
  // Only the program path changed, and that alone makes the call return true again.
  EXPECT_TRUE(TestSupport::ReadBytes(desktopFile).contains("\nExec=\"/usr/bin/quintor\" %f\n"));
}

// The cases are a missing dot, a path separator, nothing after the dot, and a quote, which would
// end the pattern attribute in the XML.
TEST(RegisterFileType, RefusesAnExtensionThatIsNotPlain) {
  XdgFolders xdg;
  for (const char* extension : {"qtr", ".q/tr", ".", ".q\"tr"}) {
    SCOPED_TRACE(extension);
    EXPECT_THROW(RegisterFileType(extension, "Quintor Project File", "/usr/bin/quintor"), EKORNameError);
  }
  // The refusal comes before the first write: not even the data folder was created.
  EXPECT_FALSE(QFileInfo::exists(xdg.DataHome()));
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenRaises) {
  // Root may write anywhere, so the store is blocked by a file where its folder
  // should be.
  const QString usual = QFileInfo(TKORRegistryKey(kRoot).StoreFileName()).dir().absolutePath();
  QTemporaryDir blocked;
  TestSupport::WriteBytes(blocked.path() + "/Korvanta", "not a folder");
  // setPath acts on the whole process and on QSettings objects made afterwards, so the usual
  // folder had to be noted before this line.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked.path());
  try {
    WriteRegistryString(kRoot + "\\Options", "lastdirectory", "/x/");
    // ADD_FAILURE lets the test go on, whereas FAIL would return here and leave the later tests
    // with the blocked folder.
    ADD_FAILURE() << "expected an error";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(), "Unable to write the settings file \"" + blocked.path() +
                               "/Korvanta/Quintor for Databases V4.conf\".");
  }
  // The value that could not be saved does not linger in memory, where a later read would find it.
  EXPECT_EQ(ReadRegistryString(kRoot + "\\Options", "lastdirectory", "default"), "default");
  // usual is the folder that holds the store file, while setPath wants the one above it.
  // absolutePath() drops the last part: "/a/b" gives "/a".
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QFileInfo(usual).absolutePath());
  EXPECT_EQ(TKORRegistryKey(kRoot).StoreFileName(), usual + "/Quintor for Databases V4.conf");
}
