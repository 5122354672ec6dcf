// A target library is checked before the program loads it: damaged copies of
// a real target library (libdbbeta.so), cut off or with bytes overwritten, are
// refused with the program's message while the program goes on; the answers
// are kept per file, and the check is bounded in time and still works where
// its helper program cannot be started.

#include "testsupport.h"
#include "zExceptions.h"
#include "zLibraryCheck.h"
#include "zTargetLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>
#include <optional>

#include <elf.h>
#include <unistd.h>

namespace {

QString ProgramFile(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

// The message TTargetLibrary throws for a driver name, or nothing when the
// library loads with its export.
std::optional<QString> LoadError(const QString& driverName) {
  try {
    const TTargetLibrary library(driverName, kImportDatabaseExport);
    if (!library.Function()) return QStringLiteral("no function");
    return std::nullopt;
  } catch (const EKORError& error) {
    return error.Message();
  }
}

// Where the parts of an intact library sit in its file, read from its own
// headers.
class TLibraryLayout {
public:
  explicit TLibraryLayout(const QByteArray& bytes) : m_bytes(bytes) {
    if (static_cast<size_t>(bytes.size()) >= sizeof m_header)
      std::memcpy(&m_header, bytes.constData(), sizeof m_header);
  }

  qsizetype ProgramHeaderOffset(unsigned type) const {
    for (int i = 0; i < m_header.e_phnum; ++i) {
      const qsizetype at = static_cast<qsizetype>(m_header.e_phoff + i * sizeof(Elf64_Phdr));
      if (Record<Elf64_Phdr>(at).p_type == type) return at;
    }
    return -1;
  }
  qsizetype SegmentOffset(unsigned type) const {
    const qsizetype at = ProgramHeaderOffset(type);
    return at < 0 ? -1 : static_cast<qsizetype>(Record<Elf64_Phdr>(at).p_offset);
  }
  std::optional<Elf64_Shdr> Section(const char* name) const {
    const auto names = Record<Elf64_Shdr>(SectionHeaderOffset(m_header.e_shstrndx));
    for (int i = 0; i < m_header.e_shnum; ++i) {
      const auto section = Record<Elf64_Shdr>(SectionHeaderOffset(i));
      if (std::strcmp(m_bytes.constData() + names.sh_offset + section.sh_name, name) == 0) return section;
    }
    return std::nullopt;
  }
  // The file offset of the code of an exported function.
  qsizetype ExportOffset(const char* name) const {
    const auto symbols = Section(".dynsym"), strings = Section(".dynstr"), text = Section(".text");
    if (!symbols || !strings || !text) return -1;
    for (quint64 at = symbols->sh_offset; at < symbols->sh_offset + symbols->sh_size; at += sizeof(Elf64_Sym)) {
      const auto symbol = Record<Elf64_Sym>(static_cast<qsizetype>(at));
      if (symbol.st_value != 0 && std::strcmp(m_bytes.constData() + strings->sh_offset + symbol.st_name, name) == 0)
        return static_cast<qsizetype>(symbol.st_value - text->sh_addr + text->sh_offset);
    }
    return -1;
  }
  const Elf64_Ehdr& Header() const { return m_header; }

private:
  template <typename T>
  T Record(qsizetype at) const {
    T record {};
    if (at >= 0 && at <= m_bytes.size() - static_cast<qsizetype>(sizeof record))
      std::memcpy(&record, m_bytes.constData() + at, sizeof record);
    return record;
  }
  qsizetype SectionHeaderOffset(int index) const {
    return static_cast<qsizetype>(m_header.e_shoff + index * sizeof(Elf64_Shdr));
  }

  const QByteArray& m_bytes;
  Elf64_Ehdr m_header {};
};

class LibraryCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_intact = TestSupport::ReadBytes(ProgramFile(QStringLiteral("libdbbeta.so")));
    ASSERT_GT(m_intact.size(), 1 << 20) << "libdbbeta.so is not built beside the test program";
  }
  void TearDown() override {
    SetTargetLibraryCheck(nullptr);
    for (const QString& path : m_written) QFile::remove(path);
  }

  // Writes `bytes` as a library of the program's folder and returns its driver
  // name; the file goes when the test ends.
  QString WriteLibrary(const QString& name, const QByteArray& bytes) {
    const QString unique = QStringLiteral("%1_%2").arg(name).arg(::getpid());
    const QString path = ProgramFile(QStringLiteral("lib%1.so").arg(unique));
    m_written.append(path);
    TestSupport::WriteBytes(path, bytes);
    return unique + QStringLiteral(".DLL");
  }

  static QString CannotOpen(const QString& driverName) {
    return QStringLiteral("The file %1 could not be opened.").arg(driverName);
  }

  QByteArray m_intact;
  QStringList m_written;
};

TEST_F(LibraryCheckTest, DamagedCopiesAreRefusedAndTheIntactLibraryStillLoads) {
  const TLibraryLayout layout(m_intact);
  const Elf64_Ehdr& header = layout.Header();
  ASSERT_EQ(header.e_machine, EM_X86_64) << "the damage table knows the x86-64 layout";
  const auto relocations = layout.Section(".rela.dyn");
  const auto unwindIndex = layout.Section(".eh_frame_hdr");
  ASSERT_TRUE(relocations && unwindIndex);
  const qsizetype exportCode = layout.ExportOffset(kImportDatabaseExport);
  ASSERT_GT(exportCode, 0);
  const qsizetype size = m_intact.size();

  struct Case {
    const char* name;
    qsizetype cutAt;      // the copy ends here, or -1
    qsizetype overwrite;  // these bytes become 0xFF, or -1
    qsizetype length;
  };
  const Case cases[] = {
      {"cut inside the ELF header", 40, -1, 0},
      {"cut inside the first 4 KB", 3000, -1, 0},
      {"cut at 4 KB", 4096, -1, 0},
      {"cut at half", size / 2, -1, 0},
      {"last byte missing", size - 1, -1, 0},
      {"program header table offset", -1, static_cast<qsizetype>(offsetof(Elf64_Ehdr, e_phoff)), 8},
      {"the loadable segment's size",
       -1, layout.ProgramHeaderOffset(PT_LOAD) + static_cast<qsizetype>(offsetof(Elf64_Phdr, p_filesz)), 8},
      {"the dynamic section", -1, layout.SegmentOffset(PT_DYNAMIC), 64},
      {"relocations", -1, static_cast<qsizetype>(relocations->sh_offset + relocations->sh_size / 2), 96},
      {"the unwind index", -1, static_cast<qsizetype>(unwindIndex->sh_offset),
       static_cast<qsizetype>(unwindIndex->sh_size)},
      {"the code of the export", -1, exportCode, 16},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = m_intact;
    if (c.cutAt >= 0) bytes.truncate(c.cutAt);
    if (c.overwrite >= 0) {
      ASSERT_LE(c.overwrite + c.length, size);
      std::memset(bytes.data() + c.overwrite, 0xFF, static_cast<size_t>(c.length));
    }
    const QString driver = WriteLibrary(QStringLiteral("Damaged%1").arg(++n), bytes);
    EXPECT_EQ(LoadError(driver), CannotOpen(driver));
  }
  // The program is still here, and its library loads.
  EXPECT_EQ(LoadError(QStringLiteral("dbbeta.DLL")), std::nullopt);
}

// A damaged file mended in place (the interrupted update finished) is checked
// anew and loads.
TEST_F(LibraryCheckTest, AFileReplacedAfterItWasRefusedIsCheckedAgain) {
  const QString driver = WriteLibrary(QStringLiteral("Mended"), m_intact.left(m_intact.size() / 2));
  EXPECT_EQ(LoadError(driver), CannotOpen(driver));
  TestSupport::WriteBytes(m_written.constLast(), m_intact);
  EXPECT_EQ(LoadError(driver), std::nullopt);
}

// Where the helper cannot be started (missing, not executable) the structure
// decides alone: the intact library loads, a cut-off one is still refused.
TEST_F(LibraryCheckTest, WithoutItsHelperTheCheckFallsBackOnTheStructure) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString notExecutable = folder.filePath(QStringLiteral("helper"));
  TestSupport::WriteBytes(notExecutable, "#!/bin/sh\nexit 0\n");
  const QString intact = WriteLibrary(QStringLiteral("Intact"), m_intact);
  const QString cut = WriteLibrary(QStringLiteral("Cut"), m_intact.left(4096));
  for (const QString& helper : {folder.filePath(QStringLiteral("missing")), notExecutable}) {
    SCOPED_TRACE(helper.toStdString());
    TChildLibraryCheck check(helper);
    SetTargetLibraryCheck(&check);
    TestSupport::TQtMessages messages;
    EXPECT_EQ(LoadError(intact), std::nullopt);
    EXPECT_EQ(LoadError(cut), CannotOpen(cut));
    ASSERT_FALSE(messages.lines.isEmpty());
    EXPECT_TRUE(messages.lines.first().contains(QStringLiteral("could not be started")))
        << messages.lines.first().toStdString();
    SetTargetLibraryCheck(nullptr);
  }
}

// The helper runs once per file until the file changes; one that fails
// refuses the file with what it said, one that does not end is stopped at the
// limit and asked again next time.
TEST_F(LibraryCheckTest, TheHelpersAnswerIsKeptPerFileAndItsWaitIsBounded) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString runs = folder.filePath(QStringLiteral("runs"));
  const auto helper = [&](const QString& name, const QString& body) {
    const QString path = folder.filePath(name);
    TestSupport::WriteBytes(path, (QStringLiteral("#!/bin/sh\necho run >> '%1'\n").arg(runs) + body).toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  };
  const auto runCount = [&] { return TestSupport::ReadBytes(runs).count("run"); };
  const QString library = folder.filePath(QStringLiteral("libx.so"));
  TestSupport::WriteBytes(library, m_intact);

  TChildLibraryCheck passing(helper(QStringLiteral("passing"), QStringLiteral("exit 0\n")));
  EXPECT_EQ(passing.Problem(library), QString());
  EXPECT_EQ(passing.Problem(library), QString());
  EXPECT_EQ(runCount(), 1);
  // Rewritten: another modification time, another answer.
  QFile file(library);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                               QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(passing.Problem(library), QString());
  EXPECT_EQ(runCount(), 2);

  TChildLibraryCheck failing(
      helper(QStringLiteral("failing"), QStringLiteral("echo 'undefined symbol: X' >&2\nexit 2\n")));
  const QString problem = failing.Problem(library);
  EXPECT_TRUE(problem.contains(QStringLiteral("exit status 2")) &&
              problem.contains(QStringLiteral("undefined symbol: X")))
      << problem.toStdString();
  EXPECT_EQ(failing.Problem(library), problem);
  EXPECT_EQ(runCount(), 3);

  TChildLibraryCheck hanging(helper(QStringLiteral("hanging"), QStringLiteral("exec sleep 600\n")), 1000);
  EXPECT_TRUE(hanging.Problem(library).contains(QStringLiteral("did not answer")));
  EXPECT_TRUE(hanging.Problem(library).contains(QStringLiteral("did not answer")));
  EXPECT_EQ(runCount(), 5);
}

}  // namespace
