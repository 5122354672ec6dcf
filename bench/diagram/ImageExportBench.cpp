#include "BenchMemory.h"
#include "WidgetBenchMain.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "zImageExport.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

// Exporting a diagram of 500 symbols (a 500-table model's diagram) as a PNG at
// its own size: the drawing is recorded in memory and rendered in bands of a
// few hundred rows straight into the PNG writer, so the heap at the peak stays
// far below the image ("image_MB", 4 bytes a pixel) and does not grow with it
// (goal: below 64 MB at any size).

namespace {

// A symbol with a frame, a title and a few lines, about what an entity costs.
class TBenchSymbol : public TCVControl {
public:
  using TCVControl::TCVControl;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override {
    PaintShape(painter, rect);
    painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    painter.drawText(QRect(rect.left + 3, rect.top + 2, rect.Width() - 6, 16), Qt::AlignLeft,
                     QStringLiteral("CUSTOMER_ORDER"));
    for (int line = 0; line < 4; ++line)
      painter.drawText(QRect(rect.left + 3, rect.top + 22 + line * 16, rect.Width() - 6, 16), Qt::AlignLeft,
                       QStringLiteral("COLUMN_%1 INTEGER").arg(line));
  }
};

std::unique_ptr<TCVPanel> MakeDiagram(int symbols) {
  auto panel = std::make_unique<TCVPanel>();
  int columns = 1;
  while (columns * columns < symbols) ++columns;
  panel->SetDiagramWidth(columns * 250 + 100);
  panel->SetDiagramHeight((symbols / columns + 1) * 200 + 100);
  for (int i = 0; i < symbols; ++i) {
    auto* symbol = panel->CreateObject<TBenchSymbol>();
    symbol->SetBounds((i % columns) * 250 + 20, (i / columns) * 200 + 20, 180, 110);
  }
  return panel;
}

void BM_ExportDiagramPng(benchmark::State& state) {
  const auto panel = MakeDiagram(static_cast<int>(state.range(0)));
  QTemporaryDir folder;
  const QString fileName = folder.filePath(QStringLiteral("diagram.png"));
  BenchSupport::TPeakMemory memory;
  qint64 imageBytes = 0;
  for (auto _ : state) {
    memory.Start();
    const TDiagramMetafile metafile = PaintToMetafile(*panel, true, false, true, true);
    SaveMetafileAsImage(metafile, fileName, metafile.width, metafile.height);
    memory.Stop();
    imageBytes = static_cast<qint64>(metafile.width) * metafile.height * 4;
  }
  memory.Report(state);
  state.counters["image_MB"] = static_cast<double>(imageBytes) / (1024.0 * 1024.0);
  state.counters["file_kB"] = static_cast<double>(QFileInfo(fileName).size()) / 1024.0;
}
BENCHMARK(BM_ExportDiagramPng)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
