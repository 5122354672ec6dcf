/*
 * Checks where the program looks for its own files and those of the user, and which names and
 * folders it accepts. The user's definitions come before the program's, and the package folders
 * and the default document folder also depend on the options. Those options and the HOME variable
 * are shared by the whole process, so tests that change them put them back. Files placed in the
 * real definitions folders get unique names and are removed when their ScopedFile goes out of
 * scope.
 */
#include "testsupport.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zOptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// A file in one of the definitions folders for the length of a test.
class ScopedFile {
public:
  explicit ScopedFile(QString path) : m_path(std::move(path)) {
    // The definitions folder may not exist yet, and writing the file would not make it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    TestSupport::WriteBytes(m_path, "[x]");
  }
  // Removes the file only; folders made for it stay.
  ~ScopedFile() { QFile::remove(m_path); }
  const QString& Path() const { return m_path; }

private:
  QString m_path;
};

// Twelve hex digits of a fresh UUID keep the name from meeting a real definitions file or one of
// another run.
QString UniqueName() { return "t" + QUuid::createUuid().toString(QUuid::Id128).left(12); }

}  // namespace

TEST(Folders, ProgramAndUserFolders) {
  const QString program = QCoreApplication::applicationDirPath() + "/";
  EXPECT_EQ(ProgramSubFolder(KORFolder::Definitions), program + "definitions/");
  EXPECT_EQ(ProgramSubFolder(KORFolder::SampleModels), program + "sample models/");
  EXPECT_TRUE(UserDataFolder().endsWith('/'));
  // Qt puts .qttest into its standard paths in test mode, so this fails if the tests would write
  // to the user's real folders.
  EXPECT_TRUE(UserDataFolder().contains(".qttest"));
  EXPECT_NE(UserDataFolder(), program);
  EnsureUserFolders();
  for (const char* sub : {KORFolder::Definitions, KORFolder::Packages, KORFolder::LogFiles, KORFolder::DbmsTemplates}) {
    SCOPED_TRACE(sub);
    EXPECT_TRUE(QFileInfo(UserSubFolder(sub)).isDir());
  }
}

TEST(Folders, DefinitionsOfTheUserComeFirst) {
  const QString name = UniqueName();
  const ScopedFile program(ProgramSubFolder(KORFolder::Definitions) + name + ".DEF");
  EXPECT_EQ(FindDefinitionsFile(name + ".def"), program.Path()) << "found without regard to case";
  {
    // While both files exist the user's wins, although the program's was there first. The inner
    // scope removes it again.
    const ScopedFile user(UserSubFolder(KORFolder::Definitions) + name + ".def");
    EXPECT_EQ(FindDefinitionsFile(name + ".def"), user.Path());
  }
  EXPECT_EQ(FindDefinitionsFile(name + ".typ"), "");
  // A name with a path in it is refused with an exception, unlike a plain name that is not found,
  // which gives an empty result.
  EXPECT_THROW(FindDefinitionsFile("../" + name + ".def"), EKORNameError);
}

TEST(Folders, PackageSearchFolders) {
  Options().Reset();
  EXPECT_EQ(PackageSearchFolders(), QStringList({UserSubFolder(KORFolder::Packages), ProgramSubFolder(KORFolder::Packages)}));
  // When the chosen folder is the program's own, it is listed once and not twice.
  Options().packagesDirectory = ProgramSubFolder(KORFolder::Packages);
  EXPECT_EQ(PackageSearchFolders(), QStringList{ProgramSubFolder(KORFolder::Packages)});
  Options().Reset();
}

TEST(Folders, CheckPlainName) {
  struct Case {
    const char* name;
    QString value;
    QString error;  // empty: accepted
  };
  // Dots are allowed characters, as in "2.1", so "." and ".." need a rule of their own with its
  // own message. Letters beyond ASCII count as letters, and blanks alone count as empty.
  const Case cases[] = {
      {"target id", "oracle9i", ""},
      {"with space, dot, dash", "My Target-2.1_x", ""},
      {"accented", QString::fromUtf8("Caf\xC3\xA9"), ""},
      {"empty", "", "The target id must not be empty."},
      {"blanks", "   ", "The target id must not be empty."},
      {"slash", "a/b", "The target id \"a/b\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {"backslash", "a\\b", "The target id \"a\\b\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {"colon", "c:x", "The target id \"c:x\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {"nul", QString("a") + QChar(0) + "b",
       QString("The target id \"a") + QChar(0) + "b\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\"."},
      {"dot dot", "..", "The target id \"..\" must not contain \"..\" or be \".\"."},
      {"dot dot inside", "a..b", "The target id \"a..b\" must not contain \"..\" or be \".\"."},
      {"dot", ".", "The target id \".\" must not contain \"..\" or be \".\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      CheckPlainName(c.value, "target id");
      EXPECT_TRUE(c.error.isEmpty()) << "accepted";
    } catch (const EKORNameError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
}

TEST(Folders, NormalizeFolder) {
  EXPECT_EQ(NormalizeFolder("C:\\data"), "C:/data/");
  EXPECT_EQ(NormalizeFolder("/srv/data/"), "/srv/data/");
  EXPECT_EQ(NormalizeFolder("logs\\"), "logs/");
  // An empty folder stays empty; adding a slash would turn it into the root folder.
  EXPECT_EQ(NormalizeFolder(""), "");
  EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
}

// A file the user makes goes to the last folder used, unless that is gone or
// the program's own (the sample models); else to the documents folder, else
// home. Nothing is made on the way.
TEST(Folders, TheUsersFilesGoWhereTheUserWorks) {
  QTemporaryDir home;
  QTemporaryDir elsewhere;
  ASSERT_TRUE(home.isValid() && elsewhere.isValid());
  const QByteArray realHome = qgetenv("HOME");
  // Points the home folder at a temporary one, so that the result does not depend on the folders
  // of whoever runs the test.
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString saved = Options().lastDirectory;
  const QString documents = home.path() + "/Documents/";
  struct Case {
    const char* name;
    QString last;
    bool documentsExist;
    QString expected;
  };
  // The order matters: once made, the documents folder stays for the later cases, so those that
  // need it absent come first.
  const Case cases[] = {
      {"the last folder", elsewhere.path(), false, elsewhere.path() + "/"},
      {"no last folder, no documents", QString(), false, home.path() + "/"},
      {"a last folder that is gone", elsewhere.path() + "/gone", true, documents},
      {"the program's sample models", ProgramSubFolder(KORFolder::SampleModels), true, documents},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.documentsExist) ASSERT_TRUE(QDir().mkpath(documents));
    Options().lastDirectory = c.last;
    EXPECT_EQ(DefaultDocumentFolder(), c.expected);
    // Looking up the default must not create the documents folder, which the first two cases would
    // reveal.
    EXPECT_EQ(QFileInfo(documents).isDir(), c.documentsExist) << "no folder is made";
  }
  Options().lastDirectory = saved;
  qputenv("HOME", realHome);
}
