#include "BenchDiagram.h"
#include "WidgetBenchMain.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "fixturetarget.h"
#include "zAutoLayout.h"
#include "zBenchModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <map>
#include <memory>

// Painting, hit testing and moving on diagrams of 2,000 and 16,000 symbols:
// one screen costs the same at both sizes (the scene's index picks what is
// on it), a hit test costs microseconds, and selecting and moving everything
// is linear in the symbols. Laying out and routing work on the diagrams of
// the generated models (bench/generator) of 2,000 tables (about 3,000
// relationships) and 16,000 tables.

namespace {

// A symbol with a face and a caption, about what an entity's frame costs.
class TBenchControl : public TCVControl {
public:
  using TCVControl::TCVControl;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override {
    PaintShape(painter, rect);
    painter.drawText(QRect(rect.left + 2, rect.top + 2, rect.Width() - 4, rect.Height() - 4), Qt::AlignLeft,
                     QStringLiteral("ENTITY"));
  }
};

constexpr int kColumnStep = 250;
constexpr int kRowStep = 200;

// Symbols of 150 x 100 units on a square grid, the diagram just large enough.
std::unique_ptr<TCVPanel> MakeDiagram(int symbols) {
  auto panel = std::make_unique<TCVPanel>();
  int columns = 1;
  while (columns * columns < symbols) ++columns;
  panel->SetDiagramWidth(columns * kColumnStep + 100);
  panel->SetDiagramHeight((symbols / columns + 1) * kRowStep + 100);
  for (int i = 0; i < symbols; ++i) {
    TBenchControl* control = panel->CreateObject<TBenchControl>();
    control->SetBounds((i % columns) * kColumnStep + 20, (i / columns) * kRowStep + 20, 150, 100);
  }
  return panel;
}

void BM_DiagramPaintScreen(benchmark::State& state) {
  const auto panel = MakeDiagram(static_cast<int>(state.range(0)));
  QImage image(1920, 1080, QImage::Format_RGB32);
  // A screen in the middle of the diagram.
  const int left = panel->DiagramWidth() / 2;
  const int top = panel->DiagramHeight() / 2;
  for (auto _ : state) {
    QPainter painter(&image);
    painter.translate(-left, -top);
    panel->PaintArea(painter, TRect{left, top, left + 1920, top + 1080});
  }
}
BENCHMARK(BM_DiagramPaintScreen)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_DiagramHitTest(benchmark::State& state) {
  const auto panel = MakeDiagram(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
      const int x = (i * 7919) % panel->DiagramWidth();
      const int y = (i * 104729) % panel->DiagramHeight();
      if (panel->ObjectAt(x, y) != nullptr) ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DiagramHitTest)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_DiagramSelectAllAndMove(benchmark::State& state) {
  const auto panel = MakeDiagram(static_cast<int>(state.range(0)));
  bool right = true;
  for (auto _ : state) {
    panel->Selection().Clear();
    panel->SelectAll();
    panel->KeyDown(right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    right = !right;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiagramSelectAllAndMove)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The generated model of that many tables, made on first use and kept for the run.
TKORDataDictionary& GeneratedModel(int tables) {
  static TestSupport::TFixtureTarget target;
  static std::map<int, std::unique_ptr<TKORDataDictionary>> models;
  std::unique_ptr<TKORDataDictionary>& model = models[tables];
  if (!model) {
    model = std::make_unique<TKORDataDictionary>();
    model->SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    GenerateBenchModel(*model, tables);
  }
  return *model;
}

// The whole diagram laid out afresh, each round with another shuffle.
void BM_DiagramAutoLayout(benchmark::State& state) {
  const auto panel = MakeBenchDiagram(GeneratedModel(static_cast<int>(state.range(0))));
  quint32 seed = 1;
  for (auto _ : state) {
    TKORAutoLayout layout(panel.get());
    layout.SetSeed(seed++);
    layout.Layout();
  }
  state.counters["symbols"] = static_cast<double>(panel->Controls().size());
  state.counters["connectors"] = static_cast<double>(panel->Connectors().size());
}
BENCHMARK(BM_DiagramAutoLayout)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Every connector of a laid-out diagram routed again: the same time per
// connector at both sizes.
void BM_DiagramRouteAllConnectors(benchmark::State& state) {
  const auto panel = MakeBenchDiagram(GeneratedModel(static_cast<int>(state.range(0))));
  TKORAutoLayout layout(panel.get());
  layout.SetSeed(1);
  layout.Layout();
  for (auto _ : state)
    for (TCVConnectorBase* connector : panel->Connectors()) connector->Changed();
  state.SetItemsProcessed(state.iterations() * panel->Connectors().size());
}
BENCHMARK(BM_DiagramRouteAllConnectors)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
