#include "zAttribute.h"
#include "zEntity.h"
#include "zKeyPropagation.h"
#include "zNamedObjectsList.h"
#include "zRelationship.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A dictionary without a target: what relationships need of one is the list,
// its indexes, and the removal of a deleted relationship's pairs.
class TBenchRoot : public TKORModelRoot {
public:
  ~TBenchRoot() override { FreeAll(); }
  TKORDatabaseSettings* GetDatabaseSettings() const override { return nullptr; }
  TSLDatatypes* GetDataTypes() const override { return nullptr; }
  TKORSettingsList* GetDictionarySettings() const override { return nullptr; }
  void ObjectDeleted(TKORNamedObject* object) override {
    TKORModelRoot::ObjectDeleted(object);
    if (auto* relationship = dynamic_cast<TKORRelationship*>(object)) relationship->RemoveAllPairs();
  }
};

constexpr int kEntities = 10000;
constexpr int kChains = 1000;  // identifying chains, each kEntities / kChains deep
constexpr int kRelationships = 15000;

// 10,000 entities, each with a key column of its own; 9,000 identifying
// relationships forming 1,000 chains ten entities deep (so the deepest keys
// hold ten columns), and 6,000 non-identifying relationships between entities
// spread over the model, some of them closing cycles. Keys are created and
// propagated as the user interface does it.
struct TBenchModel {
  TBenchRoot root;
  QList<TKOREntity*> entities;
  QList<TKORRelationship*> relationships;

  TBenchModel() {
    for (int i = 0; i < kEntities; ++i) {
      auto entity = std::make_unique<TKOREntity>(&root);
      entity->SetID(root.NextID());
      entity->SetName(QStringLiteral("E%1").arg(i));
      TKOREntity* added = root.Add(std::move(entity));
      TKORAttribute* key = added->AddChild<TKORAttribute>();
      key->SetName(QStringLiteral("K%1").arg(i));
      key->SetPrimaryKey(true);
      entities.append(added);
    }
    auto relate = [this](TKOREntity* parent, TKOREntity* child, TKORRelationshipKind kind) {
      auto relationship = std::make_unique<TKORRelationship>(&root);
      relationship->SetID(root.NextID());
      relationship->SetParentObjectID(parent->ID());
      relationship->SetChildObjectID(child->ID());
      relationship->SetRelationshipType(kind);
      TKORRelationship* added = root.Add(std::move(relationship));
      added->CreateForeignKeys();
      relationships.append(added);
    };
    for (int i = kChains; i < kEntities; ++i)
      relate(entities[i - kChains], entities[i], TKORRelationshipKind::Identifying);
    for (int i = 0; relationships.size() < kRelationships; ++i) {
      const int parent = (i * 7919) % kEntities;
      const int child = (i * 104729 + 13) % kEntities;
      if (parent != child) relate(entities[parent], entities[child], TKORRelationshipKind::NonIdentifying);
    }
    PropagateRelationshipKeys(root, TKORMessageEvent());
  }
};

TBenchModel& Model() {
  static TBenchModel model;
  return model;
}

// Loading a model: every relationship asked once, nothing to change.
void BM_PropagateKeysUnchanged(benchmark::State& state) {
  TBenchModel& model = Model();
  for (auto _ : state) PropagateRelationshipKeys(model.root, TKORMessageEvent());
  state.counters["relationships"] = double(model.relationships.size());
}
BENCHMARK(BM_PropagateKeysUnchanged)->Unit(benchmark::kMillisecond);

// A new key column at the top of every chain reaches every entity below it
// (and the children of non-identifying relationships); then it leaves the key
// again and the foreign key columns made for it go.
void BM_PropagateKeyChangeThroughChains(benchmark::State& state) {
  TBenchModel& model = Model();
  QList<TKORAttribute*> added;
  for (auto _ : state) {
    state.PauseTiming();
    added.clear();
    for (int i = 0; i < kChains; ++i) {
      TKOREntity* top = model.entities[i];
      top->SetTrackPKChanges(true);
      TKORAttribute* key = top->AddChild<TKORAttribute>();
      key->SetName(QStringLiteral("N%1").arg(i));
      key->SetPrimaryKey(true);
      top->SetTrackPKChanges(false);
      added.append(key);
    }
    state.ResumeTiming();
    PropagateRelationshipKeys(model.root, TKORMessageEvent());
    for (TKORAttribute* key : std::as_const(added)) {
      auto* top = static_cast<TKOREntity*>(key->GetEntity());
      top->SetTrackPKChanges(true);
      key->SetPrimaryKey(false);
      top->SetTrackPKChanges(false);
    }
    PropagateRelationshipKeys(model.root, TKORMessageEvent());
    state.PauseTiming();
    for (TKORAttribute* key : std::as_const(added)) static_cast<TKOREntity*>(key->GetEntity())->Attributes().DeleteObject(key);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PropagateKeyChangeThroughChains)->Unit(benchmark::kMillisecond);

// What the model check asks of every relationship, and the user interface of
// every new one.
void BM_CycleTestsOfEveryRelationship(benchmark::State& state) {
  TBenchModel& model = Model();
  int inCycle = 0;
  for (auto _ : state) {
    // A change of the model's structure makes the first question redo the analysis.
    model.entities[0]->SetAOID(-2);
    model.entities[0]->SetAOID(-1);
    inCycle = 0;
    for (const TKORRelationship* relationship : std::as_const(model.relationships)) {
      if (relationship->IsInCycle()) ++inCycle;
      benchmark::DoNotOptimize(relationship->IsCircular());
    }
  }
  state.counters["in cycle"] = inCycle;
}
BENCHMARK(BM_CycleTestsOfEveryRelationship)->Unit(benchmark::kMillisecond);

}  // namespace
