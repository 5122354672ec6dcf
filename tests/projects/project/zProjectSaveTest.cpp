#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
#include "zProjectFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// A second program (quintor-testsave) that opens, changes and saves the same
// project file: one command a line, one answer a line.
class TOtherProgram {
public:
  explicit TOtherProgram(const TFixtureTarget& target) {
    m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/quintor-testsave"));
    m_process.setArguments({target.ProgramFolder()});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(60000)) ADD_FAILURE() << "quintor-testsave did not start";
  }
  ~TOtherProgram() {
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(120000)) {
      EXPECT_EQ(m_process.exitCode(), 0);
    } else {
      ADD_FAILURE() << "quintor-testsave did not end";
      m_process.kill();
      m_process.waitForFinished();
    }
  }
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;

  void Send(const QString& command) { m_process.write((command + u'\n').toUtf8()); }
  // The next line it answers.
  QString Line() {
    while (!m_process.canReadLine()) {
      if (!m_process.waitForReadyRead(120000)) {
        ADD_FAILURE() << "quintor-testsave gave no answer";
        return QString();
      }
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
  }
  QString Ask(const QString& command) {
    Send(command);
    return Line();
  }
  void Add(const QStringList& tables) {
    for (const QString& table : tables) EXPECT_EQ(Ask(QStringLiteral("add ") + table), QStringLiteral("ok"));
  }

private:
  QProcess m_process;
};

// A project file saved by this program, for others to meet at.
struct TSharedFile : TSavedProject {
  TSharedFile() {
    TKORProject project;
    BuildSmallModel(project);
    project.SetFileName(fileName);
    project.SaveProject();
  }
  bool Holds(const QString& table) const {
    return ReadBytes(fileName).contains((QStringLiteral("<NAME>") + table + QStringLiteral("</NAME>")).toLatin1());
  }
};

QStringList Tables(const QString& prefix, int round) {
  QStringList tables;
  for (int i = 1; i <= 5; ++i) tables.append(QStringLiteral("%1%2_%3").arg(prefix).arg(round).arg(i));
  return tables;
}

}  // namespace

// Two programs that open one project file and save it in turn, as two windows
// or two users of a shared folder do: the save that would overwrite what the
// other saved since its program opened the file asks first, and the answer
// it gets by default keeps the other's work. No save reports done while its
// tables are not in the file.
TEST(ProjectSavesThatMeet, AnotherProgramsSaveIsNotOverwrittenUnasked) {
  TSharedFile shared;
  const QString open = QStringLiteral("open ") + shared.fileName;
  TOtherProgram first(shared.target);
  TOtherProgram second(shared.target);
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(first.Ask(open), QStringLiteral("ok"));
    ASSERT_EQ(second.Ask(open), QStringLiteral("ok"));
    first.Add(Tables(QStringLiteral("A"), round));
    second.Add(Tables(QStringLiteral("B"), round));
    EXPECT_EQ(first.Ask(QStringLiteral("save")), QStringLiteral("saved"));
    const QByteArray afterFirst = ReadBytes(shared.fileName);
    EXPECT_EQ(second.Ask(QStringLiteral("save")), QStringLiteral("asked kept"));
    EXPECT_EQ(ReadBytes(shared.fileName), afterFirst) << "the first program's work stays";
    // Its user opens the file again and makes the change once more.
    ASSERT_EQ(second.Ask(open), QStringLiteral("ok"));
    second.Add(Tables(QStringLiteral("B"), round));
    EXPECT_EQ(second.Ask(QStringLiteral("save")), QStringLiteral("saved"));
    for (const QString& table : Tables(QStringLiteral("A"), round) + Tables(QStringLiteral("B"), round))
      EXPECT_TRUE(shared.Holds(table)) << table.toStdString();
  }
  // A user who chooses to overwrite does, and the other program is asked in
  // its turn.
  ASSERT_EQ(first.Ask(open), QStringLiteral("ok"));
  ASSERT_EQ(second.Ask(open), QStringLiteral("ok"));
  first.Add({QStringLiteral("LOST")});
  second.Add({QStringLiteral("OVERWRITTEN")});
  EXPECT_EQ(first.Ask(QStringLiteral("save")), QStringLiteral("saved"));
  EXPECT_EQ(second.Ask(QStringLiteral("answer overwrite")), QStringLiteral("ok"));
  EXPECT_EQ(second.Ask(QStringLiteral("save")), QStringLiteral("asked saved"));
  EXPECT_TRUE(shared.Holds(QStringLiteral("OVERWRITTEN")));
  EXPECT_FALSE(shared.Holds(QStringLiteral("LOST")));
  first.Add({QStringLiteral("LATER")});
  EXPECT_EQ(first.Ask(QStringLiteral("save")), QStringLiteral("asked kept"));
  EXPECT_FALSE(shared.Holds(QStringLiteral("LATER")));
}

// Two programs that save one file at the same moment take turns: each save
// either comes before the other's or finds it and keeps it. Every round a
// program reported saved is in the file at the end.
TEST(ProjectSavesThatMeet, SavesAtTheSameMomentTakeTurns) {
  TSharedFile shared;
  constexpr int kRounds = 15;
  TOtherProgram first(shared.target);
  TOtherProgram second(shared.target);
  first.Send(QStringLiteral("rounds A %1 ").arg(kRounds) + shared.fileName);
  second.Send(QStringLiteral("rounds B %1 ").arg(kRounds) + shared.fileName);
  for (TOtherProgram* program : {&first, &second}) {
    QStringList saved;
    for (QString line = program->Line(); line != u"done" && !line.isEmpty(); line = program->Line()) {
      ASSERT_TRUE(line.startsWith(QStringLiteral("saved "))) << line.toStdString();
      saved.append(line.mid(6));
    }
    EXPECT_EQ(saved.size(), kRounds);
    for (const QString& table : saved) EXPECT_TRUE(shared.Holds(table)) << table.toStdString();
  }
}

namespace {

// Changes the file once while it is asked, then answers Overwrite.
class TChangingPrompt : public TKORPrompt {
public:
  explicit TChangingPrompt(QString fileName) : m_fileName(std::move(fileName)) { m_previous = SetPrompt(this); }
  ~TChangingPrompt() override { SetPrompt(m_previous); }
  TChangingPrompt(const TChangingPrompt&) = delete;
  TChangingPrompt& operator=(const TChangingPrompt&) = delete;
  TKORModalResult Ask(const TKORPromptRequest&) override {
    if (++asked == 1) WriteBytes(m_fileName, ReadBytes(m_fileName) + "\r\n");
    return TKORModalResult::Yes;
  }
  int asked = 0;

private:
  QString m_fileName;
  TKORPrompt* m_previous = nullptr;
};

}  // namespace

// Only other bytes count as another program's save: a file only touched, or
// written anew with the same bytes, is saved over without a question, and so
// is one that is gone. The question names the file and keeps it by default; a
// file changed again while it is asked is asked about again; Save as, whose
// user chose to replace the file, does not ask.
TEST(ProjectSavesThatMeet, OnlyOtherBytesCountAsAnotherSave) {
  TSavedProject saved;
  TKORProject project;
  BuildSmallModel(project);
  project.SetFileName(saved.fileName);
  ASSERT_TRUE(project.SaveProject());
  {
    const TScriptedPrompt noQuestion;
    const QByteArray bytes = ReadBytes(saved.fileName);
    ASSERT_TRUE(QFile::remove(saved.fileName));
    WriteBytes(saved.fileName, bytes);
    QFile touched(saved.fileName);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    touched.close();
    project.SetAuthor(QStringLiteral("Touched"));
    EXPECT_TRUE(project.SaveProject());
    ASSERT_TRUE(QFile::remove(saved.fileName));
    EXPECT_TRUE(project.SaveProject());
    EXPECT_TRUE(QFile::exists(saved.fileName));
  }

  const QByteArray others = ReadBytes(saved.fileName) + "\r\n";
  WriteBytes(saved.fileName, others);
  project.SetAuthor(QStringLiteral("Mine"));
  {
    TScriptedPrompt prompt({TKORModalResult::Cancel});
    EXPECT_FALSE(project.SaveProject());
    ASSERT_EQ(prompt.Asked().size(), 1);
    const TKORPromptRequest& request = prompt.Asked().front();
    EXPECT_EQ(request.kind, TKORDialogKind::Question);
    EXPECT_TRUE(request.message.contains(saved.fileName));
    ASSERT_EQ(request.buttons.size(), 2);
    EXPECT_EQ(request.buttons[0].result, TKORModalResult::Yes);
    EXPECT_EQ(request.buttons[0].caption, QStringLiteral("&Overwrite"));
    EXPECT_FALSE(request.buttons[0].isDefault);
    EXPECT_EQ(request.buttons[1].result, TKORModalResult::Cancel);
    EXPECT_TRUE(request.buttons[1].isDefault);
  }
  EXPECT_EQ(ReadBytes(saved.fileName), others);
  EXPECT_TRUE(project.IsModified());
  {
    TChangingPrompt prompt(saved.fileName);
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(prompt.asked, 2);
  }
  EXPECT_TRUE(ReadBytes(saved.fileName).contains("<AUTHOR>Mine</AUTHOR>"));

  WriteBytes(saved.fileName, others);
  {
    const TScriptedPrompt noQuestion;
    project.SetAuthor(QStringLiteral("Saved as"));
    EXPECT_TRUE(project.SaveProject(true));
  }
  EXPECT_TRUE(ReadBytes(saved.fileName).contains("<AUTHOR>Saved as</AUTHOR>"));
}
