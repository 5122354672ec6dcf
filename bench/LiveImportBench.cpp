// The import of a large live database at 1,000, 4,000 and 16,000 tables, in
// the process, for profiling and for the check that it grows linearly. The
// import reads the catalogue with a fixed number of set-based queries.
// bench/compare.sh times it as a whole process beside the servers' own
// schema dumps.
//
// Each size's database is made on the test servers the first time it is
// needed and kept there (LiveDatabase.h). Making one is not timed.

#include "BenchSupport.h"
#include "LiveDatabase.h"
#include "engineering/liveimport.h"

#include <QElapsedTimer>

#include <optional>

namespace {

using BenchLive::ExpectedRelationships;
using BenchLive::LiveDatabase;
using BenchSupport::TPeakMemory;
using TestSupport::TServerAccess;
using TestSupport::TServerKind;

void BM_LiveImport(benchmark::State& state, TServerKind kind) {
  const int tables = static_cast<int>(state.range(0));
  const std::optional<TServerAccess> server = TestSupport::ServerAccess(kind);
  if (!server) {
    state.SkipWithError(TestSupport::SkipHint(kind).c_str());
    return;
  }
  const bool mysql = kind == TServerKind::MariaDB;
  QString errors;
  const std::optional<TServerAccess> live = LiveDatabase(kind, *server, tables, &errors);
  if (!live) {
    state.SkipWithError(("the schema could not be made: " + errors.toStdString()).c_str());
    return;
  }
  const TServerAccess& access = *live;

  BenchSupport::TargetID();
  TPeakMemory memory;
  double importSeconds = 0;
  int entities = 0;
  int relationships = 0;
  for (auto _ : state) {
    memory.Start();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TDBConnection> connection =
        TestSupport::ConnectTo(kind, access, QLatin1StringView(TestSupport::TFixtureTarget::kId));
    std::unique_ptr<TKORDataDictionary> dictionary = BenchSupport::NewDictionary();
    TestSupport::ImportAll(*connection, *dictionary);
    importSeconds += timer.nsecsElapsed() / 1e9;
    memory.Stop();
    state.PauseTiming();
    QList<TKOREntity*> imported;
    dictionary->GetEntities(imported);
    entities = static_cast<int>(imported.size());
    relationships = dictionary->RelationshipCount();
    // QUINTOR_BENCH_SCRIPTS keeps the imported model, so that two builds can
    // be shown to import the same.
    if (qEnvironmentVariableIsSet("QUINTOR_BENCH_SCRIPTS"))
      BenchSupport::KeepScript(mysql ? "LiveImport_MariaDB" : "LiveImport_Firebird", tables, dictionary->SaveToXML());
    dictionary.reset();
    connection.reset();
    state.ResumeTiming();
  }
  if (entities != tables || relationships != ExpectedRelationships(tables)) {
    state.SkipWithError(QStringLiteral("imported %1 tables and %2 relationships").arg(entities).arg(relationships)
                            .toStdString()
                            .c_str());
    return;
  }
  const double mean = importSeconds / static_cast<double>(state.iterations());
  memory.Report(state);
  state.counters["tables"] = entities;
  state.counters["relationships"] = relationships;
  state.counters["import_s"] = mean;
}
// The import takes seconds and the server works with it: a few runs of each,
// timed by the process's CPU and by the clock.
BENCHMARK_CAPTURE(BM_LiveImport, MariaDB, TServerKind::MariaDB)->Apply(BenchSupport::ModelSizes)->Iterations(2);
BENCHMARK_CAPTURE(BM_LiveImport, Firebird, TServerKind::Firebird)->Apply(BenchSupport::ModelSizes)->Iterations(2);

}  // namespace
