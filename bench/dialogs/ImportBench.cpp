// The import's table selection on a database of 2,000 tables: the dialog made
// with every table among "Tables to import:", shown and painted, as the user
// first sees it (goal: under 100 ms).

#include "frmImportOptions.h"
#include "zAttributesSelector.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListWidget>

namespace {

void BM_ImportTableListFill(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  QStringList names;
  names.reserve(tables);
  for (int i = 0; i < tables; ++i) names.append(QStringLiteral("CUSTOMER_ORDER_HISTORY_%1").arg(i, 5, 10, QLatin1Char('0')));
  int listed = 0;
  for (auto _ : state) {
    TFormImportOptions dialog(names);
    dialog.show();
    dialog.repaint();
    QCoreApplication::processEvents();
    listed = dialog.DualList()->ChosenList()->count();
    state.PauseTiming();
    dialog.hide();
    state.ResumeTiming();
  }
  state.counters["tables"] = listed;
}
BENCHMARK(BM_ImportTableListFill)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
