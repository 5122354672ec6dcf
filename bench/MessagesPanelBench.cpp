#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zMessagesPanel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// What a model check of a large model sends the messages panel: one message
// per column, each linked to its column, then the hints removed and every
// message of a dropped table forgotten. The item model alone, without a view.
void BM_MessagesFill(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  TKORDataDictionary dictionary;
  std::vector<TKORAttribute*> columns;
  columns.reserve(static_cast<size_t>(messages));
  for (int e = 0; static_cast<int>(columns.size()) < messages; ++e) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("TABLE_%1").arg(e));
    for (int c = 0; c < 10 && static_cast<int>(columns.size()) < messages; ++c) {
      TKORAttribute* column = entity->AddChild<TKORAttribute>();
      column->SetName(QStringLiteral("COLUMN_%1").arg(c));
      columns.push_back(column);
    }
  }
  for (auto _ : state) {
    TKORMessagesModel model;
    for (int i = 0; i < messages; ++i)
      model.AddMessage(i % 3 == 0 ? MessageKind::Hint : MessageKind::Warning, columns[static_cast<size_t>(i)],
                       QStringLiteral("The column has no description."));
    model.RemoveKind(MessageKind::Hint);
    for (int i = 0; i < messages; i += 10) model.ForgetObject(columns[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(model.Count());
  }
  state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(BM_MessagesFill)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
