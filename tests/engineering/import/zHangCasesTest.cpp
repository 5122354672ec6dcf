// Imports that once waited without end: a damaged file that sends its reader
// round for ever, a file that blocks on opening, a server that takes the
// connection and never answers. Each ends with an error that names what did
// not answer, in seconds.

#include "DatabaseFilesCheck.h"
#include "testsupport.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zChildProcess.h"
#include "zImporter.h"
#include "zSettingsList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SharedData(const char* path) { return QStringLiteral(QUINTOR_SHARED_TESTDATA "/") + QLatin1StringView(path); }

// A copy of a shared file with bytes overwritten, as damage leaves them.
QString DamagedCopy(const QString& source, const QString& target, qint64 at, const QByteArray& bytes) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QByteArray data = in.readAll();
  data.replace(at, bytes.size(), bytes);
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(data);
  return target;
}

// A port on loopback whose connections the system accepts and nobody
// answers: listening, never reading.
class TSilentServer {
public:
  TSilentServer() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(m_socket, 16) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      m_port = ntohs(address.sin_port);
  }
  ~TSilentServer() { ::close(m_socket); }
  int Port() const { return m_port; }

private:
  int m_socket = -1;
  int m_port = 0;
};

struct THangCase {
  const char* name;
  QString target;
  QList<std::pair<QString, QString>> params;
  QStringList tables;
  QString named;  // what the error must name
};

TEST(HangCases, EachImportEndsWithAnErrorInSeconds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TSilentServer server;
  ASSERT_GT(server.Port(), 0);
  const QString port = QString::number(server.Port());
  QList<THangCase> cases;

  // Two bytes of the table header that send pxlib round its block list for ever.
  if (QFileInfo(SharedData("paradox/db/AREACODE.DB")).isFile()) {
    const QString folder = dir.filePath(QStringLiteral("paradox"));
    QDir().mkpath(folder);
    const QString table = DamagedCopy(SharedData("paradox/db/AREACODE.DB"), folder + QStringLiteral("/AREACODE.DB"),
                                      0x25, QByteArray("\xff\xff", 2));
    cases.append({"pxlib", QStringLiteral("paradox7"), {{QStringLiteral("DATABASEDIRECTORY"), folder}},
                  {QStringLiteral("AREACODE")}, table});
  }
  // A catalogue page whose damage keeps libmdb going.
  if (QFileInfo(SharedData("access/jet3/compIndexTestV1997.mdb")).isFile()) {
    const QString file = DamagedCopy(SharedData("access/jet3/compIndexTestV1997.mdb"),
                                     dir.filePath(QStringLiteral("damaged.mdb")), 0xa662, QByteArray(2, '\0'));
    cases.append({"libmdb", QStringLiteral("msaccess97"), {{QStringLiteral("DATABASEFILE"), file}}, {}, file});
  }
  // A table that is a pipe nobody writes to: opening it waits for a writer.
  {
    const QString folder = dir.filePath(QStringLiteral("xbase"));
    QDir().mkpath(folder);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/STUCK.DBF")).constData(), 0600), 0);
    cases.append({"xBase readers", QStringLiteral("dbaseiv"), {{QStringLiteral("DATABASEDIRECTORY"), folder}},
                  {QStringLiteral("STUCK")}, QStringLiteral("STUCK")});
  }
  cases.append({"MySQL", QStringLiteral("mysql5"),
                {{QStringLiteral("HOST"), QStringLiteral("127.0.0.1")}, {QStringLiteral("PORT"), port},
                 {QStringLiteral("DATABASENAME"), QStringLiteral("silent")},
                 {QStringLiteral("USERNAME"), QStringLiteral("u")}},
                {},
                QStringLiteral("silent on 127.0.0.1")});
  cases.append({"Firebird", QStringLiteral("firebird3"),
                {{QStringLiteral("HOST"), QStringLiteral("127.0.0.1")}, {QStringLiteral("PORT"), port},
                 {QStringLiteral("DATABASENAME"), QStringLiteral("/tmp/silent.fdb")},
                 {QStringLiteral("USERNAME"), QStringLiteral("u")}},
                {},
                QStringLiteral("/tmp/silent.fdb on 127.0.0.1")});
  cases.append({"SQL Server", QStringLiteral("mssqlserver2000"),
                {{QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1,") + port},
                 {QStringLiteral("DATABASENAME"), QStringLiteral("silent")},
                 {QStringLiteral("USERNAME"), QStringLiteral("u")}},
                {},
                QStringLiteral("silent")});

  for (const THangCase& c : std::as_const(cases)) {
    SCOPED_TRACE(c.name);
    TKORImporter importer;
    importer.SetDBID(c.target);
    for (const auto& [key, value] : c.params) importer.Params().StoreValue(key, value);
    importer.SelectedTables() = c.tables;
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(c.target);
    QString error;
    QElapsedTimer timer;
    timer.start();
    try {
      importer.Import(dictionary);
    } catch (const EKORError& failure) {
      error = failure.Message();
    }
    const qint64 elapsed = timer.elapsed();
    // A file import goes on with the next table: its failure is an Error line.
    for (const QString& line : importer.Log())
      if (line.startsWith(QStringLiteral("Error"))) error += u'\n' + line;
    // Seconds, where the client libraries would wait minutes or for ever; the
    // margin is for a busy machine.
    EXPECT_LT(elapsed, 30000);
    EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
  }
}

// The user's Cancel stops the wait at once.
TEST(HangCases, CancelStopsAReaderThatDoesNotFinish) {
  if (!QFileInfo(SharedData("access/jet3/compIndexTestV1997.mdb")).isFile()) GTEST_SKIP() << "no shared Access files";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = DamagedCopy(SharedData("access/jet3/compIndexTestV1997.mdb"),
                                   dir.filePath(QStringLiteral("damaged.mdb")), 0xa662, QByteArray(2, '\0'));
  TKORImporter importer;
  importer.SetDBID(QStringLiteral("msaccess97"));
  importer.Params().StoreValue(QStringLiteral("DATABASEFILE"), file);
  int asked = 0;
  importer.SetOnWait([&asked] { return ++asked < 5; });
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("msaccess97"));
  QElapsedTimer timer;
  timer.start();
  try {
    importer.Import(dictionary);
    ADD_FAILURE() << "imported";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Reading the Access database file \"%1\" was cancelled.").arg(file));
  }
  EXPECT_EQ(asked, 5);
  EXPECT_LT(timer.elapsed(), FileReadTimeoutMs(QFileInfo(file).size())) << "ended before its time was up";
}

// The kept inputs of the database-file fuzz target, and the damaged files of
// the table above, pass its check.
TEST(HangCases, TheFuzzTargetsKeptInputsPassItsCheck) {
  const QDir corpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-databasefiles"));
  const QStringList inputs = corpus.entryList(QDir::Files);
  EXPECT_FALSE(inputs.isEmpty());
  for (const QString& input : inputs) {
    SCOPED_TRACE(input.toStdString());
    EXPECT_EQ(FuzzChecks::CheckDatabaseFile(TestSupport::ReadBytes(corpus.filePath(input))), QString());
  }
}

}  // namespace
