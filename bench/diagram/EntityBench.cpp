#include "BenchSupport.h"
#include "WidgetBenchMain.h"
#include "cvEntity.h"
#include "cvPanel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <map>
#include <memory>

// Measuring and painting the entity symbols of the generated models of
// 1,000, 4,000 and 16,000 tables (3 to 25 columns each, keys and foreign
// keys): both cost the same per symbol at every size, since a symbol's lines
// ask the dictionary's indexes, never a scan over all relationships, and a
// paint measures no text.

namespace {

constexpr int kColumnStep = 300;
constexpr int kRowStep = 450;

struct TEntityDiagram {
  std::unique_ptr<TCVPanel> panel = std::make_unique<TCVPanel>();
  QList<TCVEntityControl*> symbols;
};

// A symbol for every table on a square grid, types and indicators shown,
// made once per size and kept for the run.
TEntityDiagram& Diagram(int tables) {
  static std::map<int, TEntityDiagram> diagrams;
  TEntityDiagram& diagram = diagrams[tables];
  if (!diagram.symbols.isEmpty()) return diagram;
  TKORDataDictionary& model = BenchSupport::Model(tables);
  int columns = 1;
  while (columns * columns < tables) ++columns;
  TCVPanel& panel = *diagram.panel;
  panel.SetShowGrid(false);
  panel.SetDiagramWidth(columns * kColumnStep + 100);
  panel.SetDiagramHeight((tables / columns + 1) * kRowStep + 100);
  TStoredFont font;
  font.name = QStringLiteral("DejaVu Sans");
  int index = 0;
  for (TKORNamedObject* object : model) {
    auto* entity = dynamic_cast<TKOREntity*>(object);
    if (entity == nullptr) continue;
    auto* symbol = panel.CreateObject<TCVEntityControl>();
    symbol->SetUpdatesOn(false);
    symbol->SetModelObject(entity);
    symbol->SetFont(font);
    symbol->SetVisibleAttributeInfo(3);
    symbol->SetShowNotNullIndicator(true);
    symbol->SetBounds((index % columns) * kColumnStep + 20, (index / columns) * kRowStep + 20, 100, 100);
    symbol->SetUpdatesOn(true);
    symbol->Changed();
    diagram.symbols.append(symbol);
    ++index;
  }
  return diagram;
}

// Every symbol rebuilds its lines and measures them, as after loading a
// project or changing a display setting.
void BM_EntitySymbolsMeasure(benchmark::State& state) {
  const TEntityDiagram& diagram = Diagram(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (TCVEntityControl* symbol : diagram.symbols) symbol->Changed();
  state.SetItemsProcessed(state.iterations() * diagram.symbols.size());
}
BENCHMARK(BM_EntitySymbolsMeasure)->Apply(BenchSupport::ModelSizes);

// Every symbol painted once, each into the same image, in the relational
// notation and in IDEF1X.
void BM_EntitySymbolsPaint(benchmark::State& state) {
  const TEntityDiagram& diagram = Diagram(static_cast<int>(state.range(0)));
  const int notation = static_cast<int>(state.range(1));
  for (TCVEntityControl* symbol : diagram.symbols) symbol->SetNotation(notation);
  for (TCVEntityControl* symbol : diagram.symbols) symbol->Changed();
  QImage image(kColumnStep, kRowStep, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    for (TCVEntityControl* symbol : diagram.symbols) symbol->Paint(painter, symbol->Left(), symbol->Top(), 100);
  }
  state.SetItemsProcessed(state.iterations() * diagram.symbols.size());
}
BENCHMARK(BM_EntitySymbolsPaint)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
