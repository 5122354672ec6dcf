#include "cvControl.h"
#include "cvPanel.h"
#include "WidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

// Painting, hit testing and moving on diagrams of 2,000 and 16,000 symbols:
// one screen costs the same at both sizes (the scene's index picks what is
// on it), a hit test costs microseconds, and selecting and moving everything
// is linear in the symbols.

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

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
