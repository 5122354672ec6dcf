#include "zConnection.h"
#include "zNamedObjectsList.h"

#include <benchmark/benchmark.h>

namespace {

// A model of `entities` entities joined in pairs by relationships, with one
// subcategory (attached to its supertype, joined to it and to one subtype) per
// hundred entities.
void FillModel(TKORDatabaseObjectsList& list, int entities) {
  std::vector<int> ids;
  ids.reserve(entities);
  for (int i = 0; i < entities; ++i) {
    auto entity = std::make_unique<TKORDatabaseObject>(&list);
    entity->SetID(list.NextID());
    entity->SetName(QStringLiteral("ENTITY_%1").arg(i));
    ids.push_back(list.Add(std::move(entity))->ID());
  }
  auto connect = [&list](int parent, int child) {
    auto connection = std::make_unique<TKORConnection>(&list);
    connection->SetID(list.NextID());
    connection->SetParentObjectID(parent);
    connection->SetChildObjectID(child);
    list.Add(std::move(connection));
  };
  for (int i = 0; i + 1 < entities; i += 2) connect(ids[i], ids[i + 1]);
  for (int i = 0; i + 2 < entities; i += 100) {
    auto sub = std::make_unique<TKORDatabaseObject>(&list);
    sub->SetID(list.NextID());
    sub->SetAOID(ids[i]);
    sub->SetDeleteWhenNotParent(true);
    sub->SetDeleteWhenNotChild(true);
    const int subID = list.Add(std::move(sub))->ID();
    connect(ids[i], subID);
    connect(subID, ids[i + 2]);
  }
}

// Clearing a dictionary deletes object by object with the whole cascade; with
// the connection and attachment indexes each delete touches only its neighbours.
void BM_DeleteEveryObjectWithCascade(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TKORDatabaseObjectsList list;
    FillModel(list, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    while (!list.IsEmpty()) list.DeleteObject(list.GetItem(list.Count() - 1));
  }
}
BENCHMARK(BM_DeleteEveryObjectWithCascade)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// An import naming thousands of objects: each unique name is a few hash lookups.
void BM_MakeUniqueNames(benchmark::State& state) {
  for (auto _ : state) {
    TKORDatabaseObjectsList list;
    for (int i = 0; i < state.range(0); ++i) {
      auto object = std::make_unique<TKORDatabaseObject>(&list);
      object->SetID(list.NextID());
      object->SetName(list.MakeUniqueName(QStringLiteral("IDX_ORDER_LINES"), 18, false, nullptr));
      list.Add(std::move(object));
    }
  }
}
BENCHMARK(BM_MakeUniqueNames)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FindByIdAndName(benchmark::State& state) {
  TKORDatabaseObjectsList list;
  FillModel(list, static_cast<int>(state.range(0)));
  list.SortByName();  // list order no longer follows the IDs
  int found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      found += list.FindByID(2 + i * 37) != nullptr;
      found += list.FindByName(QStringLiteral("entity_%1").arg(i * 53)) != nullptr;
    }
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FindByIdAndName)->Arg(10000);

}  // namespace
