/*
 * Covers the file helpers: deriving and claiming file names, the private temp folder and the
 * clearing of those left by ended runs, text files with their line ends and encodings, copying
 * with a question before overwriting, and lookups that ignore case. The tests share a fixture that
 * gives each of them a temporary folder of its own, so files made in one are not seen by the next.
 * Most write known bytes, call one helper, and compare the bytes or names that result. Where a
 * question may come up, a TScriptedPrompt supplies the answers and records what was asked.
 */
#include "ScriptedPrompt.h"
#include "testsupport.h"
#include "zExceptions.h"
#include "zFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <exception>

#include <sys/wait.h>
#include <unistd.h>

using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

namespace {

// The folder is made with the fixture and removed with it. Folder ends in a slash and Path does
// not, because several helpers return the folder they were given joined to a name.
class FilesTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Folder() const { return m_dir.path() + u'/'; }

  QTemporaryDir m_dir;
};

}  // namespace

TEST_F(FilesTest, FileNameWithoutExt) {
  struct Case {
    const char* name;
    QString path, expected;
  };
  // Only the part after the last dot goes, and only dots after the last separator count. Both
  // slash and backslash separate folders, whatever the platform. A name that starts with its only
  // dot has nothing before it, so the result is empty.
  const Case cases[] = {
      {"two dots", "C:\\data\\model.v2.qtr", "model.v2"},
      {"unix path", "/home/u/model.v2.qtr", "model.v2"},
      {"no dot", "/home/u/README", "README"},
      {"dot only in folder", "/home/u.x/README", "README"},
      {"bare name", "log.txt", "log"},
      {"hidden file", "/home/u/.qtr", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileNameWithoutExt(c.path), c.expected);
  }
}

TEST_F(FilesTest, UniqueFileNameTakesTheFirstFreeNumber) {
  EXPECT_EQ(UniqueFileName(m_dir.path(), "log", ".txt"), Folder() + "log1.txt");
  WriteBytes(Path("log1.txt"), "a");
  WriteBytes(Path("log2.txt"), "b");
  // Asking does not create the file: the next call gets log3.txt once more.
  EXPECT_EQ(UniqueFileName(m_dir.path(), "log", ".txt"), Folder() + "log3.txt");
  EXPECT_EQ(UniqueFileName(Folder(), "log", ".txt"), Folder() + "log3.txt") << "a trailing / is not doubled";
  // A dangling link occupies its name: writing through it would create its target.
  ASSERT_TRUE(QFile::link(Path("nowhere"), Path("log3.txt")));
  EXPECT_EQ(UniqueFileName(Folder(), "log", ".txt"), Folder() + "log4.txt");
}

TEST_F(FilesTest, UniqueFileNameRefusesAnEmptyFolder) {
  try {
    UniqueFileName(QString(), "log", ".txt");
    FAIL() << "expected an error";
  } catch (const EKORFileError& e) {
    // The message names log1.txt because 1 is the first number tried.
    EXPECT_EQ(e.Message(), "No folder is given for the file \"log1.txt\".");
  }
}

TEST_F(FilesTest, CreateUniqueFileClaimsTheNameExclusively) {
  WriteBytes(Path("qtrversions1.qvf"), "taken");
  const QString first = CreateUniqueFile(Folder(), "qtrversions", ".qvf");
  // The first call already made its file, so the second has to move on to 3; the taken file with
  // number 1 keeps its content.
  const QString second = CreateUniqueFile(Folder(), "qtrversions", ".qvf");
  EXPECT_EQ(first, Folder() + "qtrversions2.qvf");
  EXPECT_EQ(second, Folder() + "qtrversions3.qvf");
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_EQ(ReadBytes(Path("qtrversions1.qvf")), "taken");
}

TEST_F(FilesTest, TempFolderIsPrivateAndStable) {
  const QString folder = GetTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith('/'));
  // A second call within the same run returns the same folder and does not make another.
  EXPECT_EQ(GetTempFolder(), folder);
  const QFileInfo info(folder);
  EXPECT_TRUE(info.isDir());
  // Masking with the group and other bits must leave nothing: only the owner may enter or read the
  // folder.
  EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
}

// A run killed or crashed while it held its folder leaves it to the next start, which
// removes it; the folder of a run that lives, and whatever was not made as a
// run makes its folder, stay.
TEST_F(FilesTest, TempFoldersOfEndedRunsAreRemoved) {
  const QString parent = m_dir.path();
  // Lists hidden entries and links too, so that anything left over or wrongly removed shows up in
  // the comparison.
  const auto folders = [&parent] {
    QStringList names = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
  };
  // Stays in scope to the end of the test, so its folder is in use while the stale ones are
  // cleared.
  TKORPrivateTempFolder live(parent);
  ASSERT_FALSE(live.Path().isEmpty());
  WriteBytes(live.Path() + "/qtrversions1.qvf", "live store");
  // A run killed, and one ended by an uncaught exception (std::terminate).
  for (const int signal : {SIGKILL, SIGABRT}) {
    // The child makes the folder itself, after the fork, so that the folder belongs to a process
    // that really ends.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TKORPrivateTempFolder ended(parent);
      QFile store(ended.Path() + "/qtrversions1.qvf");
      if (store.open(QIODevice::WriteOnly)) store.write("ended store");
      // Closed before the child dies, so that the folder is not empty and clearing it has to
      // remove content as well.
      store.close();
      // Neither ending unwinds the stack, so the destructor of the temp folder does not run and
      // the folder stays behind. std::terminate ends in abort, which raises SIGABRT.
      if (signal == SIGKILL) ::kill(::getpid(), SIGKILL);
      std::terminate();
    }
    int status = 0;
    // Waiting makes sure the child is gone before its folder is judged; the next check confirms
    // that it died by the intended signal and not by a normal exit.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  }

  // Look-alikes that must stay: no lock file, open to others, a link, another name.
  const auto makeFolder = [&](const QString& name, QFile::Permissions permissions, bool withLock) {
    ASSERT_TRUE(QDir(parent).mkdir(name));
    // Set explicitly, since the permissions mkdir gives depend on the umask of the process.
    ASSERT_TRUE(QFile::setPermissions(parent + u'/' + name, permissions));
    if (withLock) WriteBytes(parent + u'/' + name + "/.lock", "");
  };
  const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Each look-alike misses one condition only: this one has the right name and permissions but no
  // lock, the next is open to others, and the third has another name.
  makeFolder("quintor-nolock", owner, false);
  makeFolder("quintor-shared", owner | QFile::ReadOther | QFile::ExeOther, true);
  makeFolder("other-folder", owner, true);
  // The link carries a fitting name and leads to a folder with a lock, so following it would reach
  // a folder that must stay.
  ASSERT_TRUE(QFile::link(parent + "/other-folder", parent + "/quintor-link"));
  const QStringList before = folders();
  // One live folder, two of ended runs, three look-alike folders and the link make 7; five of them
  // must remain.
  ASSERT_EQ(before.size(), 7);

  QStringList stay = {QFileInfo(live.Path()).fileName(), "quintor-nolock", "quintor-shared", "other-folder",
                      "quintor-link"};
  stay.sort();
  RemoveStaleTempFolders(parent);
  EXPECT_EQ(folders(), stay) << "only the folders of the runs that ended went";
  EXPECT_EQ(ReadBytes(live.Path() + "/qtrversions1.qvf"), "live store");
  // Shows that nothing was removed through the link either.
  EXPECT_TRUE(QFileInfo::exists(parent + "/other-folder/.lock"));
}

TEST_F(FilesTest, WriteAndReadTextFile) {
  struct Case {
    const char* name;
    QString text;
    QByteArray stored;
    QString readBack;
  };
  // A line end is added even when the text already has one, so "a\r\n" is stored with two. The
  // euro sign has no place in Latin-1 and is stored as the reference &#8364;, which reading does
  // not turn back; such text therefore changes on a round trip.
  const Case cases[] = {
      {"plain", "a\r\nb", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"already ended", "a\r\n", "a\r\n\r\n", "a\r\n\r\n"},
      {"empty", "", "\r\n", "\r\n"},
      {"latin-1 and beyond", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 &#8364;\r\n",
       QString::fromUtf8("caf\xC3\xA9 &#8364;\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is written in every case, so the shorter texts also show that old content is
    // replaced.
    WriteTextFile(c.text, Path("t.txt"));
    EXPECT_EQ(ReadBytes(Path("t.txt")), c.stored);
    EXPECT_EQ(ReadTextFile(Path("t.txt")), c.readBack);
  }
}

TEST_F(FilesTest, ReadTextFileEndsEveryLineWithCrLf) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
  };
  // CR LF, a lone CR and a lone LF each end one line, and a last line without an end gets one.
  // Bytes such as 0x80 are read as windows-1252, here the euro sign. An empty file stays empty.
  const Case cases[] = {
      {"unix", "a\nb", "a\r\nb\r\n"},
      {"mixed", "a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
      {"windows-1252", "\x80 \x93x\x94", QString::fromUtf8("\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D\r\n")},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("in.txt"), c.bytes);
    EXPECT_EQ(ReadTextFile(Path("in.txt")), c.text);
  }
  // A missing file reads as empty text and raises nothing.
  EXPECT_EQ(ReadTextFile(Path("missing.txt")), QString());
}

TEST_F(FilesTest, GeneratedTextIsUtf8WithLinefeeds) {
  // Generated text keeps the euro sign as UTF-8 and has bare linefeeds on disk, but is given back
  // with CR LF, so callers see the same line ends for both kinds.
  WriteTextFile(QString::fromUtf8("CREATE TABLE \xE2\x82\xAC\r\n(id int)"), Path("s.sql"), TKORTextFileKind::Generated);
  EXPECT_EQ(ReadBytes(Path("s.sql")), "CREATE TABLE \xE2\x82\xAC\n(id int)\n");
  EXPECT_EQ(ReadTextFile(Path("s.sql"), TKORTextFileKind::Generated),
            QString::fromUtf8("CREATE TABLE \xE2\x82\xAC\r\n(id int)\r\n"));
}

TEST_F(FilesTest, WriteTextFileIntoAMissingFolderFailsWithoutLeavingAFile) {
  EXPECT_THROW(WriteTextFile("x", Path("no/such/t.txt")), EKORFileError);
  // The missing folder is not made on the way either.
  EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

TEST_F(FilesTest, CopyTextFileEndsLinesWithCrLf) {
  WriteBytes(Path("a.def"), "[x]\nk=\xE9\r\nlast");
  CopyTextFile(Path("a.def"), Path("b.def"));
  // The byte 0xE9 passes unchanged, an existing CR LF is not doubled, and the last line gets its
  // end.
  EXPECT_EQ(ReadBytes(Path("b.def")), "[x]\r\nk=\xE9\r\nlast\r\n");
}

TEST_F(FilesTest, CreateEmptyFileEmptiesAnExistingOne) {
  WriteBytes(Path("e.txt"), "content");
  CreateEmptyFile(Path("e.txt"));
  EXPECT_EQ(QFileInfo(Path("e.txt")).size(), 0);
  CreateEmptyFile(Path("new.txt"));
  EXPECT_TRUE(QFileInfo::exists(Path("new.txt")));
}

TEST_F(FilesTest, CopyFileWithPromptAsksBeforeOverwriting) {
  struct Case {
    const char* name;
    bool ask;
    QList<TKORModalResult> answers;
    bool result;
    QByteArray destination;
    int questions;
  };
  // Without asking, the file is overwritten and no question is recorded. A declined question
  // returns false and leaves the destination as it was.
  const Case cases[] = {
      {"ask, no", true, {TKORModalResult::No}, false, "old", 1},
      {"ask, yes", true, {TKORModalResult::Yes}, true, "new", 1},
      {"no asking", false, {}, true, "new", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are written anew for each case, since an earlier case may have overwritten the
    // destination.
    WriteBytes(Path("src.txt"), "new");
    WriteBytes(Path("dst.txt"), "old");
    TScriptedPrompt prompt(c.answers);
    EXPECT_EQ(CopyFileWithPrompt(Path("src.txt"), Path("dst.txt"), c.ask), c.result);
    EXPECT_EQ(ReadBytes(Path("dst.txt")), c.destination);
    ASSERT_EQ(prompt.Asked().size(), c.questions);
    // The first entry may only be read when a question was asked.
    if (c.questions) {
      EXPECT_EQ(prompt.Asked()[0].message,
                "The destination file " + Path("dst.txt") + " does already exist. Overwrite?");
      EXPECT_EQ(prompt.Asked()[0].kind, TKORDialogKind::Question);
    }
  }
}

TEST_F(FilesTest, CopyFileWithPromptCopiesEveryByte) {
  QByteArray bytes;
  // As 7 and 256 share no factor, the low byte runs through all 256 values, among them zero, CR
  // and LF, which a copy in text mode could change.
  for (int i = 0; i < 200000; ++i) bytes.append(static_cast<char>(i * 7));
  WriteBytes(Path("big.bin"), bytes);
  TScriptedPrompt prompt;
  // Asking is on, but the destination does not exist, so there is nothing to ask and the prompt
  // needs no answers.
  EXPECT_TRUE(CopyFileWithPrompt(Path("big.bin"), Path("copy.bin"), true));
  EXPECT_EQ(ReadBytes(Path("copy.bin")), bytes);
}

TEST_F(FilesTest, CopyFileOntoItselfLeavesItWhole) {
  WriteBytes(Path("model.qtr"), "precious");
  ASSERT_TRUE(QFile::link(Path("model.qtr"), Path("link.qtr")));
  struct Case {
    const char* name;
    QString destination;
    bool ask;
  };
  // Opening the destination for writing would empty the source before it is read. The cases reach
  // the same file by its own path, through a link and through "..", so comparing the path strings
  // would not be enough.
  const Case cases[] = {
      {"same path", Path("model.qtr"), false},
      {"same path, asking", Path("model.qtr"), true},
      {"through a link", Path("link.qtr"), false},
      {"through ..", m_dir.path() + "/sub/../model.qtr", false},
  };
  // The path with ".." only resolves if the folder it passes through exists.
  QDir(m_dir.path()).mkdir("sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedPrompt prompt;  // no question is expected
    EXPECT_TRUE(CopyFileWithPrompt(Path("model.qtr"), c.destination, c.ask));
    EXPECT_EQ(ReadBytes(Path("model.qtr")), "precious");
  }
}

TEST_F(FilesTest, CopyFileWithPromptOfAMissingSourceRaises) {
  try {
    CopyFileWithPrompt(Path("none.txt"), Path("dst.txt"), false);
    FAIL() << "expected an error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "Source file " + Path("none.txt") + " does not exist.");
  }
  // The source is checked before the destination is touched.
  EXPECT_FALSE(QFileInfo::exists(Path("dst.txt")));
}

TEST_F(FilesTest, ListFilesMatchesWithoutRegardToCase) {
  WriteBytes(Path("A.DBF"), "");
  WriteBytes(Path("b.dbf"), "");
  WriteBytes(Path("c.db"), "");
  // A folder whose name matches is listed like a file.
  QDir(m_dir.path()).mkdir("d.dbf");
  QStringList files{"kept"};
  ListFiles(Folder(), "*.DBF", files);
  ASSERT_EQ(files.size(), 4);
  EXPECT_EQ(files[0], "kept");
  // The entry that was there before stays in front; the rest is sorted because the order of
  // listing is not part of the check.
  files.removeFirst();
  files.sort();
  EXPECT_EQ(files, QStringList({Folder() + "A.DBF", Folder() + "b.dbf", Folder() + "d.dbf"}));
}

TEST_F(FilesTest, FindFileNoCase) {
  WriteBytes(Path("Oracle.DEF"), "");
  WriteBytes(Path("mysql.def"), "");
  // Differs from the file above only in case, so this needs a file system that tells the two
  // apart.
  WriteBytes(Path("MYSQL.def"), "");
  struct Case {
    const char* name;
    QString asked, found;
  };
  // Anything that is not a plain name gives an empty result, so a lookup cannot leave its folder.
  const Case cases[] = {
      {"other case", "oracle.def", Path("Oracle.DEF")},
      {"exact wins", "MYSQL.def", Path("MYSQL.def")},
      {"missing", "db2.def", ""},
      {"not a name", "../x", ""},
      {"parent", "..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindFileNoCase(m_dir.path(), c.asked), c.found);
  }
}
