#include "BenchProjectFile.h"
#include "WidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <map>
#include <memory>

// Opening and saving a project of a generated model whose main diagram shows
// every table (on a grid) and every relationship: symbols are made by the
// canvas as the file is read, so opening costs the model plus one drawing
// object per symbol, each found by hash (old ID -> object, object -> symbol).

namespace {

// The project file of that many tables, written once per size and kept for the run.
const QString& ProjectFile(int tables) {
  static QTemporaryDir dir;
  static std::map<int, QString> files;
  QString& file = files[tables];
  if (!file.isEmpty()) return file;
  file = dir.filePath(QStringLiteral("model%1.qtr").arg(tables));
  WriteBenchProjectWithDiagram(tables, file);
  return file;
}

// Opens the file once per iteration; freeing the project is not timed.
void TimeOpening(benchmark::State& state, const QString& file) {
  for (auto _ : state) {
    auto project = std::make_unique<TKORProject>();
    project->OpenProject(file);
    benchmark::DoNotOptimize(project->Diagrams().GetMainDiagram());
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
}

void BM_ProjectOpenWithDiagram(benchmark::State& state) {
  TimeOpening(state, ProjectFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ProjectOpenWithDiagram)->Apply(BenchSupport::ModelSizes);

// The same file read with the symbols kept as text: what the canvas adds.
void BM_ProjectOpenSymbolsAsText(benchmark::State& state) {
  const QString& file = ProjectFile(static_cast<int>(state.range(0)));
  SetDiagramCanvasFactory({});
  TimeOpening(state, file);
  RegisterDiagramCanvas();
}
BENCHMARK(BM_ProjectOpenSymbolsAsText)->Apply(BenchSupport::ModelSizes);

void BM_ProjectSaveWithDiagram(benchmark::State& state) {
  const QString& file = ProjectFile(static_cast<int>(state.range(0)));
  TKORProject project;
  project.OpenProject(file);
  for (auto _ : state) project.SaveProject();
}
BENCHMARK(BM_ProjectSaveWithDiagram)->Apply(BenchSupport::ModelSizes);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
