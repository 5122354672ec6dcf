// The modelling tools on the generated models: the relationship finder after
// an import that brought the tables and their foreign key columns but no
// relationships, and the naming tool over every table.

#include "fixturetarget.h"
#include "zBenchModel.h"
#include "zDataDictionary.h"
#include "zRelationship.h"
#include "zNamingTool.h"
#include "zRelationshipFinder.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A generated model whose relationships are gone and whose foreign key
// columns stay, as an import without foreign keys leaves it.
struct TNoForeignKeysFixture {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;

  explicit TNoForeignKeysFixture(int tables) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    GenerateBenchModel(dictionary, tables);
    QList<TKORRelationshipBase*> relationships;
    dictionary.GetRelationships(relationships);
    // Taken out without the cascade, which would delete the columns.
    for (TKORRelationshipBase* relationship : std::as_const(relationships)) dictionary.Take(relationship);
  }
};

void BM_RelationshipFinderWithoutForeignKeys(benchmark::State& state) {
  static std::map<int, std::unique_ptr<TNoForeignKeysFixture>> fixtures;
  auto& fixture = fixtures[static_cast<int>(state.range(0))];
  if (!fixture) fixture = std::make_unique<TNoForeignKeysFixture>(static_cast<int>(state.range(0)));
  TPotentialRelationships proposals;
  for (auto _ : state) FindPotentialRelationships(fixture->dictionary, proposals);
  state.counters["proposals"] = static_cast<double>(proposals.size());
}
BENCHMARK(BM_RelationshipFinderWithoutForeignKeys)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Search and replace over every table and column name: "_0" and "_Q" in
// turn, so each round renames every table (and the columns that hold it).
void BM_NamingToolReplace(benchmark::State& state) {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
  GenerateBenchModel(dictionary, static_cast<int>(state.range(0)));
  QList<TKORObjectType> kinds{KORObjectType::Entity};
  if (state.range(1)) kinds.append(KORObjectType::Attribute);
  bool forth = true;
  int renamed = 0;
  for (auto _ : state) {
    const QString search = forth ? QStringLiteral("_0") : QStringLiteral("_Q");
    const QString replace = forth ? QStringLiteral("_Q") : QStringLiteral("_0");
    renamed = RenameObjects(NamingToolObjects(dictionary, kinds),
                            [&](const QString& name) { return ReplaceInName(name, search, replace); });
    forth = !forth;
  }
  state.counters["renamed"] = renamed;
}
BENCHMARK(BM_NamingToolReplace)->Args({16000, 0})->Args({16000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
