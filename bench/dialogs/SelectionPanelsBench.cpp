// The selection panels on the generated models: what the generate dialog does
// with its object list between opening and OK (fill, apply the stored
// selection, read the checked IDs, store the selection), and the dual list of
// the import dialog moving every table at once. Both must stay linear in the
// number of tables.

#include "fixturetarget.h"
#include "zAttributesSelector.h"
#include "zBenchModel.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zSelectObjects.h"
#include "zSettingsList.h"

#include <benchmark/benchmark.h>

#include <QListWidget>

#include <map>
#include <memory>

namespace {

struct TPanelsFixture {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  QString everyOtherID;  // a stored selection of half the tables

  explicit TPanelsFixture(int tables) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    GenerateBenchModel(dictionary, tables);
    QStringList ids;
    bool take = true;
    for (const TKORNamedObject* object : dictionary)
      if (dynamic_cast<const TKOREntity*>(object) && (take = !take)) ids.append(QString::number(object->ID()));
    everyOtherID = ids.join(u',');
  }
};

TPanelsFixture& Fixture(int tables) {
  static std::map<int, std::unique_ptr<TPanelsFixture>> fixtures;
  auto& fixture = fixtures[tables];
  if (!fixture) fixture = std::make_unique<TPanelsFixture>(tables);
  return *fixture;
}

void BM_SelectObjectsGenerateRound(benchmark::State& state) {
  TPanelsFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  TSelectObjectsPanel panel;
  panel.resize(400, 500);
  panel.show();
  panel.SetObjects(&fixture.dictionary);
  TKORSettingsList settings;
  QList<int> ids;
  for (auto _ : state) {
    panel.Fill<TKOREntity>();
    panel.CheckAll(true);
    panel.CheckIDsText(fixture.everyOtherID);
    panel.GetCheckedIDs(ids);
    panel.SaveSelection(settings, QStringLiteral("GenerateDatabaseSelection"));
  }
  state.counters["items"] = panel.ItemCount();
  state.counters["checked"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_SelectObjectsGenerateRound)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_DualListMoveAll(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  QStringList names;
  for (int i = 0; i < tables; ++i) names.append(QStringLiteral("TABLE_%1").arg(i));
  TKORDualListBox box;
  box.resize(500, 500);
  box.show();
  for (auto _ : state) {
    state.PauseTiming();
    box.ChosenList()->clear();
    box.AvailableList()->clear();
    box.AvailableList()->addItems(names);
    box.AvailableList()->selectAll();
    state.ResumeTiming();
    box.MoveSelectedToChosen();
  }
  state.counters["items"] = box.ChosenList()->count();
}
BENCHMARK(BM_DualListMoveAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
