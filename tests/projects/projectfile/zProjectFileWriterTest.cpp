#include <gtest/gtest.h>

#include "zProjectFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

using namespace TestSupport;

namespace {

// A small file system of the test's own, where the system lets the test
// mount one (a tmpfs, as root); unmounted when it goes.
class TSmallFileSystem {
public:
  explicit TSmallFileSystem(const QByteArray& size) {
    m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                           MS_NOSUID | MS_NODEV, QByteArray("size=" + size).constData()) == 0;
  }
  ~TSmallFileSystem() {
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
  bool Mounted() const { return m_mounted; }
  QString FilePath(const QString& name) const { return m_dir.filePath(name); }
  QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
};

}  // namespace

// A full disk names itself, with the file, and leaves the old file whole and
// nothing beside it: a save the system refuses on the way, and one whose last
// bytes it refuses, which QSaveFile's commit alone takes for done.
TEST(ProjectSaveOnAFullDisk, NamesTheFullDiskAndKeepsTheOldFile) {
  TSavedProject saved;
  const TSmallFileSystem disk("512k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const QString fileName = disk.FilePath(QStringLiteral("shop.qtr"));
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  project.SetFileName(fileName);
  ASSERT_TRUE(project.SaveProject());
  const QByteArray before = ReadBytes(fileName);
  const auto expectFullDisk = [&](const QStringList& files) {
    try {
      project.SaveProject();
      ADD_FAILURE() << "saved";
    } catch (const EKORFileError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Cannot save the project file \"%1\": No space left on device").arg(fileName));
    }
    EXPECT_EQ(ReadBytes(fileName), before);
    EXPECT_EQ(disk.Files(), files);
  };
  {
    SCOPED_TRACE("a model larger than the disk");
    model.orders->SetDescription(QString(1 << 20, u'x'));
    expectFullDisk({QStringLiteral("shop.qtr")});
  }
  {
    SCOPED_TRACE("a disk without room for the file's last bytes");
    model.orders->SetDescription(QStringLiteral("a little longer than before"));
    QFile filler(disk.FilePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // Room for a part of the file, not for all of it.
    ASSERT_GT(before.size(), 2 * 4096);
    ASSERT_TRUE(filler.resize(filler.size() - (before.size() / 2 & ~qint64(4095))));
    filler.close();
    expectFullDisk({QStringLiteral("filler"), QStringLiteral("shop.qtr")});
  }
}
