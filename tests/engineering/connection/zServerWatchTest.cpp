// Servers that answer for a while and then fall silent, at every stage of the
// conversation: the connect, the login, a query, a fetch, a statement of a
// live generation. Each wait ends with an error that names the server and the
// stage, within the limit, and a Cancel ends it at once.

#include "engineering/silentproxy.h"
#include "fixturetarget.h"
#include "scratchdatabase.h"
#include "testsupport.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zImporter.h"
#include "zRestructureFixture.h"
#include "zServerWatch.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <future>
#include <thread>

using TestSupport::TServerAccess;
using TestSupport::TServerKind;
using TestSupport::TSilentProxy;

namespace {

// The wait limit of the watches for the length of a test.
class TWaitLimit {
public:
  explicit TWaitLimit(int milliseconds) { TDBServerWatch::SetLimitMs(milliseconds); }
  ~TWaitLimit() { TDBServerWatch::SetLimitMs(0); }
};

QString TargetOf(TServerKind kind) {
  return kind == TServerKind::MariaDB ? QStringLiteral("mysql5") : QStringLiteral("firebird3");
}

const char* NameOf(TServerKind kind) { return kind == TServerKind::MariaDB ? "MariaDB" : "Firebird"; }

// What an import through the proxy ended with.
struct TOutcome {
  QString error;
  qint64 elapsedMs = 0;
};

TOutcome ImportThrough(TServerKind kind, const TServerAccess& access, int port, TKORImporter* importer = nullptr) {
  TKORImporter own;
  TKORImporter& run = importer ? *importer : own;
  run.SetDBID(TargetOf(kind));
  TServerAccess through = access;
  through.port = QString::number(port);
  TestSupport::StoreServerParams(run.Params(), through);
  TKORDataDictionary dictionary;
  TOutcome outcome;
  QElapsedTimer timer;
  timer.start();
  try {
    run.Import(dictionary);
  } catch (const EKORError& error) {
    outcome.error = error.Message();
  }
  outcome.elapsedMs = timer.elapsed();
  return outcome;
}

// The servers the environment names.
QList<std::pair<TServerKind, TServerAccess>> Servers() {
  QList<std::pair<TServerKind, TServerAccess>> servers;
  for (const TServerKind kind : {TServerKind::MariaDB, TServerKind::Firebird})
    if (const std::optional<TServerAccess> access = TestSupport::ServerAccess(kind)) servers.append({kind, *access});
  return servers;
}

// A clear error names the server with the port it was reached at and says how
// long it did not answer; the watch's own also says at which stage.
void ExpectClearError(const TOutcome& outcome, int port) {
  const QString& error = outcome.error;
  EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral(" did not answer within "))) << error.toStdString();
  if (!error.startsWith(QStringLiteral("Could not connect to database"))) {
    EXPECT_TRUE(error.contains(QStringLiteral(" while connecting ")) ||
                error.contains(QStringLiteral(" while logging in ")) ||
                error.contains(QStringLiteral(" while running a statement ")) ||
                error.contains(QStringLiteral(" while reading rows ")) ||
                error.contains(QStringLiteral(" while ending a transaction ")))
        << error.toStdString();
  }
}

TEST(ServerWatch, AServerSilentAfterAnyOfItsFirstPacketsEndsTheImportWithAClearError) {
  const auto servers = Servers();
  if (servers.isEmpty()) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
  constexpr int kLimitMs = 2000;
  const TWaitLimit limit(kLimitMs);
  struct TCase {
    TServerKind kind;
    int packets;
    std::unique_ptr<TSilentProxy> proxy;
    std::future<TOutcome> outcome;
  };
  std::vector<TCase> cases;
  for (const auto& [kind, access] : servers)
    for (int packets = 1; packets <= 12; ++packets)
      cases.push_back(
          {kind, packets, std::make_unique<TSilentProxy>(access.port.toInt(), [packets](int) { return packets; }), {}});
  // All at once: each waits on its own server, and one that ends another's
  // connection by mistake fails its count.
  for (TCase& c : cases) {
    ASSERT_GT(c.proxy->Port(), 0);
    const TServerAccess access = TestSupport::ServerAccess(c.kind).value();
    c.outcome = std::async(std::launch::async, [&c, access] { return ImportThrough(c.kind, access, c.proxy->Port()); });
  }
  for (TCase& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.kind)) + ", silent after " + std::to_string(c.packets) + " packets");
    const TOutcome outcome = c.outcome.get();
    ExpectClearError(outcome, c.proxy->Port());
    // The limit, and time for the busy machine: never the client's own minutes.
    EXPECT_LT(outcome.elapsedMs, kLimitMs + 8000);
  }
}

TEST(ServerWatch, AtTheDefaultLimitASilentServerEndsTheImportWithinHalfAMinute) {
  const auto servers = Servers();
  if (servers.isEmpty()) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
  std::vector<std::pair<std::unique_ptr<TSilentProxy>, std::future<TOutcome>>> runs;
  for (const auto& [kind, access] : servers) {
    // Past the login: the first queries get no answer.
    auto proxy = std::make_unique<TSilentProxy>(access.port.toInt(), [](int) { return 8; });
    const int port = proxy->Port();
    runs.emplace_back(std::move(proxy), std::async(std::launch::async, [kind = kind, access = access, port] {
                        return ImportThrough(kind, access, port);
                      }));
  }
  for (auto& [proxy, future] : runs) {
    const TOutcome outcome = future.get();
    ExpectClearError(outcome, proxy->Port());
    EXPECT_TRUE(outcome.error.contains(QStringLiteral(" within 20 seconds "))) << outcome.error.toStdString();
    EXPECT_LT(outcome.elapsedMs, 30000);
  }
}

TEST(ServerWatch, CancelEndsAWaitOnASilentServerAtOnce) {
  const auto servers = Servers();
  if (servers.isEmpty()) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
  for (const auto& [kind, access] : servers) {
    SCOPED_TRACE(NameOf(kind));
    TSilentProxy proxy(access.port.toInt(), [](int) { return 8; });
    TKORImporter importer;
    std::future<TOutcome> outcome = std::async(std::launch::async, [&, kind = kind, access = access] {
      return ImportThrough(kind, access, proxy.Port(), &importer);
    });
    // Once the server has fallen silent on a question the client waits.
    QElapsedTimer waited;
    waited.start();
    while (proxy.Dropped() == 0 && waited.elapsed() < 15000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(proxy.Dropped(), 0) << "the import never reached the silent server";
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    importer.Cancel();
    const TOutcome result = outcome.get();
    EXPECT_EQ(result.error, QStringLiteral("The import was cancelled."));
    // Far below the limit of 20 seconds.
    EXPECT_LT(sinceCancel.elapsed(), 3000);
  }
}

// A live generation or alter whose server falls silent, at the login or in
// the middle, ends with the server's silence on its log, once, and does not go
// on with the statements after it.
TEST(ServerWatch, ALiveRunOnAServerThatFallsSilentEndsWithTheSilenceOnItsLog) {
  const auto servers = Servers();
  if (servers.isEmpty()) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
  constexpr int kLimitMs = 2000;
  const TWaitLimit limit(kLimitMs);
  TestSupport::TFixtureTarget target;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct TRun {
    const char* name;
    bool alter;
    int packets;
  };
  const TRun runs[] = {{"generate, silent at the login", false, 6},
                       {"generate, silent in the middle", false, 12},
                       {"alter, silent in the middle", true, 12}};
  for (const auto& [kind, access] : servers) {
    const QString id = QStringLiteral("live") + TestSupport::ServerDriverName(kind);
    QByteArray definition = TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.def"));
    const QByteArray server = "HOST=;PORT=;DATABASENAME=;USERNAME=;PASSWORD=";
    definition.replace("fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=",
                       QByteArray("fedbparams=" + server));
    definition.replace("moddbparams=SQLMODIFYFILE=modify.sql", QByteArray("moddbparams=" + server));
    definition.replace("drivername=sql", QByteArray("drivername=" + TestSupport::ServerDriverName(kind).toUtf8()));
    target.WriteProgramFile(id + QStringLiteral(".def"), definition);
    target.WriteProgramFile(id + QStringLiteral(".typ"),
                            TestSupport::ReadBytes(target.ProgramFolder() + QStringLiteral("testsql.typ")));
    // Tables a run made before its server fell silent are refused to the
    // next as existing: answers all the same.
    const TestSupport::TScratchDatabase scratch(kind, access);
    for (const TRun& run : runs) {
      SCOPED_TRACE(std::string(NameOf(kind)) + ": " + run.name);
      TSilentProxy proxy(access.port.toInt(), [&run](int) { return run.packets; });
      TKORDataDictionary model;
      model.SetTargetDBMS(id);
      RestructureFixture::TShopModel shop(model, {});
      TServerAccess through = scratch.Access();
      through.port = QString::number(proxy.Port());
      TestSupport::StoreServerParams(model.DDSETTINGS(), through);
      // The alter makes every table of the model in an empty database.
      TKORDataDictionary empty;
      empty.SetTargetDBMS(id);
      TKORGenerator generator;
      generator.SetLogFolder(folder.filePath(QStringLiteral("%1-%2").arg(NameOf(kind)).arg(run.packets)));
      QStringList files;
      QElapsedTimer timer;
      timer.start();
      EXPECT_FALSE(run.alter ? generator.Alter(model, empty, files) : generator.Run(model, files));
      EXPECT_LT(timer.elapsed(), kLimitMs + 8000);
      const QString log = QString::fromUtf8(TestSupport::ReadBytes(generator.LogFile()));
      EXPECT_EQ(log.count(QStringLiteral(" did not answer within 2 seconds ")), 1) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral("The server 127.0.0.1:%1 ").arg(proxy.Port()))) << log.toStdString();
    }
  }
}

}  // namespace
