// What a user waits for on a model of 1,000, 4,000 and 16,000 tables: saving
// and reading the model text, the generation copy, and the statements of every
// table. Each reports the peak memory it took beyond the model it starts from.

#include "BenchSupport.h"
#include "zEntity.h"
#include "zXml.h"

#include <QList>

namespace {

using BenchSupport::Model;
using BenchSupport::TPeakMemory;

QString DataDictContent(const QString& saved) {
  qsizetype position = 0;
  return XmlReadElement(QStringLiteral("DATADICT"), position, saved);
}

// Building the model object by object, as the user interface and an import do,
// keys propagated.
void BM_BuildModel(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  TPeakMemory memory;
  TBenchModelCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    auto dictionary = BenchSupport::NewDictionary();
    memory.Start();
    state.ResumeTiming();
    counts = GenerateBenchModel(*dictionary, tables);
    state.PauseTiming();
    memory.Stop();
    dictionary.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["columns"] = counts.columns;
  state.counters["relationships"] = counts.relationships;
}
BENCHMARK(BM_BuildModel)->Apply(BenchSupport::ModelSizes);

void BM_SaveDictionary(benchmark::State& state) {
  const TKORDataDictionary& dictionary = Model(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  qint64 characters = 0;
  for (auto _ : state) {
    memory.Start();
    const QString text = dictionary.SaveToXML();
    memory.Stop();
    characters = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  memory.Report(state);
  state.counters["MB_text"] = static_cast<double>(characters) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveDictionary)->Apply(BenchSupport::ModelSizes);

void BM_LoadDictionary(benchmark::State& state) {
  const QString text = DataDictContent(Model(static_cast<int>(state.range(0))).SaveToXML());
  TPeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    TKORDataDictionary dictionary;
    memory.Start();
    state.ResumeTiming();
    dictionary.LoadFromXML(text);
    state.PauseTiming();
    memory.Stop();
    benchmark::DoNotOptimize(dictionary.Count());
    // Freeing the model is not part of reading it.
    dictionary.Clear();
    state.ResumeTiming();
  }
  memory.Report(state);
}
BENCHMARK(BM_LoadDictionary)->Apply(BenchSupport::ModelSizes);

// The working copy every generation, check and comparison starts from.
void BM_CopyDictionary(benchmark::State& state) {
  const TKORDataDictionary& source = Model(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  for (auto _ : state) {
    auto copy = std::make_unique<TKORDataDictionary>();
    memory.Start();
    copy->CopyFrom(source);
    memory.Stop();
    benchmark::DoNotOptimize(copy->Count());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
}
BENCHMARK(BM_CopyDictionary)->Apply(BenchSupport::ModelSizes);

// The statements of every table (its constraints, indexes and triggers), as
// the object browser's script view asks for them.
void BM_TableCreateScripts(benchmark::State& state) {
  TKORDataDictionary& dictionary = Model(static_cast<int>(state.range(0)));
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  TPeakMemory memory;
  qint64 characters = 0;
  for (auto _ : state) {
    memory.Start();
    characters = 0;
    for (TKOREntity* entity : std::as_const(entities)) characters += entity->GetCreateScript().size();
    memory.Stop();
  }
  memory.Report(state);
  state.counters["MB_text"] = static_cast<double>(characters) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TableCreateScripts)->Apply(BenchSupport::ModelSizes);

}  // namespace
