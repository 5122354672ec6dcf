/*
 * Times saving, loading, clearing and copying a data dictionary that FillModel builds in memory.
 * The save, load and copy runs take 2,000 tables of 20 columns, 40,000 columns in all. Loading
 * starts from text that SaveToXML has just written, so a change to the saved form reaches both the
 * save and the load figures.
 */
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zXml.h"

#include <benchmark/benchmark.h>

namespace {

// `tables` tables of `columns` columns each, the first column the key, with a
// description on every table.
void FillModel(TKORDataDictionary& dictionary, int tables, int columns) {
  for (int t = 0; t < tables; ++t) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("TABLE_%1").arg(t));
    entity->SetDescription(QStringLiteral("Table %1 of the benchmark model <generated>").arg(t));
    for (int c = 0; c < columns; ++c) {
      TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
      attribute->SetName(QStringLiteral("COLUMN_%1").arg(c));
      // Odd columns are VARCHAR and even ones INTEGER: 20 columns give ten of each, 2 columns an
      // INTEGER key and one VARCHAR.
      attribute->GetDataType().SetTypeName(c % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
      if (c == 0) attribute->SetPrimaryKey(true);
    }
  }
}

// LoadFromXML gets what XmlReadElement finds for DATADICT from the start of the text, not the
// whole result of SaveToXML.
QString DataDictContent(const QString& saved) {
  qsizetype position = 0;
  return XmlReadElement(QStringLiteral("DATADICT"), position, saved);
}

void BM_SaveModel(benchmark::State& state) {
  TKORDataDictionary dictionary;
  FillModel(dictionary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  qint64 characters = 0;
  for (auto _ : state) {
    const QString text = dictionary.SaveToXML();
    characters = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  // Counts UTF-16 units of the last pass's text, not bytes.
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_SaveModel)->Args({2000, 20})->Unit(benchmark::kMillisecond);

void BM_LoadModel(benchmark::State& state) {
  QString text;
  {
    // The source model is gone before the loop starts; only its text stays.
    TKORDataDictionary source;
    FillModel(source, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    text = DataDictContent(source.SaveToXML());
  }
  for (auto _ : state) {
    TKORDataDictionary dictionary;
    dictionary.LoadFromXML(text);
    benchmark::DoNotOptimize(dictionary.Count());
    state.PauseTiming();
    // Freeing the model is not part of reading it.
    dictionary.Clear();
    // The dictionary's destructor runs after this, on the clock, but Clear has already taken the
    // objects.
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadModel)->Args({2000, 20})->Unit(benchmark::kMillisecond);

// Clearing takes objects from the end without the cascade: linear in the model.
void BM_ClearModel(benchmark::State& state) {
  for (auto _ : state) {
    // Each pass needs a full model again, since Clear empties it; filling it stays off the clock.
    state.PauseTiming();
    TKORDataDictionary dictionary;
    FillModel(dictionary, static_cast<int>(state.range(0)), 2);
    state.ResumeTiming();
    dictionary.Clear();
  }
}
BENCHMARK(BM_ClearModel)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CopyModel(benchmark::State& state) {
  TKORDataDictionary source;
  FillModel(source, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // The copy is destroyed at the end of each pass with the clock running, so the figure covers
    // copying and freeing.
    TKORDataDictionary copy;
    copy.CopyFrom(source);
    benchmark::DoNotOptimize(copy.Count());
  }
}
BENCHMARK(BM_CopyModel)->Args({2000, 20})->Unit(benchmark::kMillisecond);

}  // namespace
