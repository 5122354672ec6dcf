#include "zEntity.h"
#include "zGraphFixture.h"
#include "zModelGraph.h"
#include "zNamedObjectsList.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using TBenchRelationship = GraphFixture::TRelationship;

// `entities` tables and one and a half times as many relationships, each from
// a random table to a later one (a third of them non-identifying), plus a few
// that close cycles; names count the relationships into each child.
void FillModel(TKORDatabaseObjectsList& list, int entities) {
  std::mt19937 random(42);
  QList<int> ids;
  ids.reserve(entities);
  for (int i = 0; i < entities; ++i) {
    auto entity = std::make_unique<TKOREntity>(&list);
    entity->SetID(list.NextID());
    entity->SetName(QStringLiteral("ENTITY_%1").arg(i));
    ids.append(list.Add(std::move(entity))->ID());
  }
  const auto relate = [&list](int parent, int child, TKORRelationshipKind kind) {
    auto relationship = std::make_unique<TBenchRelationship>(&list);
    relationship->SetID(list.NextID());
    relationship->SetParentObjectID(parent);
    relationship->SetChildObjectID(child);
    relationship->SetNameTemplate(QStringLiteral("FK_%child%_%parent%_%counter%"));
    relationship->kind = kind;
    list.Add(std::move(relationship));
  };
  for (int i = 0; i < entities * 3 / 2; ++i) {
    const int child = 1 + static_cast<int>(random() % static_cast<unsigned>(entities - 1));
    const int parent = static_cast<int>(random() % static_cast<unsigned>(child));
    relate(ids[parent], ids[child],
           i % 3 == 0 ? TKORRelationshipKind::NonIdentifying : TKORRelationshipKind::Identifying);
  }
  for (int i = 0; i + 10 < entities; i += entities / 10) relate(ids[i + 10], ids[i], TKORRelationshipKind::Identifying);
}

// The model check's cycle test for every relationship, answered by one walk.
void BM_EntitiesInCycles(benchmark::State& state) {
  TKORDatabaseObjectsList list;
  FillModel(list, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetEntitiesInCycles(list, IsIdentifyingOrSubcategory));
    benchmark::DoNotOptimize(GetEntitiesInCycles(list, JoinsTwoObjects));
  }
}
BENCHMARK(BM_EntitiesInCycles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The cycle test of a relationship being created: one walk up from its parent.
void BM_IdentifyingAncestorsOfEveryHundredthTable(benchmark::State& state) {
  TKORDatabaseObjectsList list;
  FillModel(list, static_cast<int>(state.range(0)));
  QList<TKOREntity*> entities;
  list.GetObjectsOfClass(entities);
  for (auto _ : state)
    for (int i = 0; i < entities.size(); i += 100) {
      QList<TKORTable*> ancestors;
      CollectIdentifyingAncestors(list, *entities[i], ancestors);
      benchmark::DoNotOptimize(ancestors);
    }
}
BENCHMARK(BM_IdentifyingAncestorsOfEveryHundredthTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every relationship's name, each counting the relationships into its child.
void BM_RelationshipNames(benchmark::State& state) {
  TKORDatabaseObjectsList list;
  FillModel(list, static_cast<int>(state.range(0)));
  QList<TKORRelationshipBase*> relationships;
  list.GetObjectsOfClass(relationships);
  for (auto _ : state)
    for (const TKORRelationshipBase* relationship : relationships) benchmark::DoNotOptimize(relationship->GetName());
}
BENCHMARK(BM_RelationshipNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Deleting tables from the front: each takes its relationships, and the names
// of those left into the same children are re-keyed.
void BM_DeleteTablesWithTheirRelationships(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TKORDatabaseObjectsList list;
    FillModel(list, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    for (int i = 0; i < 200; ++i) list.DeleteObject(list.GetItem(0));
  }
}
BENCHMARK(BM_DeleteTablesWithTheirRelationships)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
