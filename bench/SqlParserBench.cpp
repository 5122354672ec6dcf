// The SQL script importer on synthetic DDL scripts of 1 to 10 MB: the time per
// byte stays the same (Complexity reports O(N)). With QUINTOR_BENCH_SQL set to
// a file (bench/sqlscript.py writes one), BM_ImportSqlFile imports that file
// instead, for profiling the import of a script at hand.

#include "BenchMemory.h"
#include "zDataDictionary.h"
#include "zSQLParser.h"
#include "zSqlText.h"
#include "zTargetDatabases.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace {

// The text bench/sqlscript.py writes, of at least `bytes` characters.
QString Script(qsizetype bytes) {
  QString text;
  text.reserve(bytes + 1024);
  for (int n = 0; text.size() < bytes; ++n) {
    const QString t = QStringLiteral("t_%1").arg(n, 6, 10, QLatin1Char('0'));
    const QString parent = QStringLiteral("t_%1").arg(qMax(n - 1, 0), 6, 10, QLatin1Char('0'));
    text += QStringLiteral(
                "CREATE TABLE %1 (\n"
                "  id INTEGER NOT NULL,\n"
                "  name VARCHAR(40) DEFAULT 'x' NOT NULL,\n"
                "  amount NUMERIC(12,2) DEFAULT 0,\n"
                "  created TIMESTAMP,\n"
                "  parent_id INTEGER,\n"
                "  note VARCHAR(200),\n"
                "  CONSTRAINT pk_%1 PRIMARY KEY (id),\n"
                "  CONSTRAINT fk_%1 FOREIGN KEY (parent_id) REFERENCES %2 (id) ON DELETE CASCADE,\n"
                "  CONSTRAINT ck_%1 CHECK (amount >= 0)\n"
                ");\n"
                "CREATE INDEX ix_%1_name ON %1 (name);\n")
                .arg(t, parent);
    if (n % 100 == 0) text += QStringLiteral("CREATE VIEW v_%1 AS SELECT id, name FROM %1 WHERE amount > 0;\n").arg(t);
  }
  return text;
}

void UseFixtureTarget() {
  static const bool done = [] {
    SetDefinitionsFolders({QStringLiteral(QUINTOR_BENCH_TARGETS "/")});
    return true;
  }();
  (void)done;
}

// One import of the script, as the importer runs it. The time ends when the
// model is ready: its destruction is not timed, as a parser we compare with
// stops its clock before its parse trees are freed.
// `load` hands the parser its script.
void Import(const std::function<void(TKORSQLParser&)>& load, BenchSupport::TPeakMemory& memory,
            benchmark::State& state) {
  auto dictionary = std::make_unique<TKORDataDictionary>();
  dictionary->SetTargetDBMS(QStringLiteral("testsql"));
  memory.Start();
  {
    TKORSQLParser parser;
    parser.SetDictionary(dictionary.get());
    load(parser);
    parser.Prepare();
    parser.Parse();
    memory.Stop();
    benchmark::DoNotOptimize(dictionary->Count());
  }
  state.PauseTiming();
  dictionary.reset();
  state.ResumeTiming();
}

void BM_ImportSqlScript(benchmark::State& state) {
  UseFixtureTarget();
  const QString text = Script(state.range(0) * 1024 * 1024);
  const QStringList lines = TextLines(text);
  const auto load = [&lines](TKORSQLParser& parser) { parser.Script() = lines; };
  BenchSupport::TPeakMemory memory;
  for (auto _ : state) Import(load, memory, state);
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetComplexityN(text.size());
}
BENCHMARK(BM_ImportSqlScript)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The script QUINTOR_BENCH_SQL names, with the fixture target in use; an empty
// name, and the benchmark skipped, when it names none.
QString ScriptFileToImport(benchmark::State& state) {
  const QString fileName = qEnvironmentVariable("QUINTOR_BENCH_SQL");
  if (fileName.isEmpty()) {
    state.SkipWithError("QUINTOR_BENCH_SQL names no script");
    return {};
  }
  UseFixtureTarget();
  return fileName;
}

void BM_ImportSqlFile(benchmark::State& state) {
  const QString fileName = ScriptFileToImport(state);
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("the script cannot be read");
    return;
  }
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = TextLines(text);
  const auto load = [&lines](TKORSQLParser& parser) { parser.Script() = lines; };
  BenchSupport::TPeakMemory memory;
  for (auto _ : state) Import(load, memory, state);
  memory.Report(state);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ImportSqlFile)->Unit(benchmark::kMillisecond);

// The same file loaded by the parser itself, as the importer reads it: the
// decoding of the file is timed too.
void BM_ImportSqlFileLoaded(benchmark::State& state) {
  const QString fileName = ScriptFileToImport(state);
  if (fileName.isEmpty()) return;
  BenchSupport::TPeakMemory memory;
  const auto load = [&fileName](TKORSQLParser& parser) { parser.LoadScriptFromFile(fileName); };
  for (auto _ : state) Import(load, memory, state);
  memory.Report(state);
}
BENCHMARK(BM_ImportSqlFileLoaded)->Unit(benchmark::kMillisecond);

}  // namespace
