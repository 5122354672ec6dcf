#include "BenchProjectDiagram.h"
#include "BenchSupport.h"
#include "WidgetBenchMain.h"
#include "cvDiagramCanvas.h"
#include "zApplication.h"
#include "zDiagrams.h"
#include "zProject.h"
#include "zProjects.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

// Pasting copied entities onto a diagram: the objects read under new IDs and
// unique names, a symbol each, the relationships between them, and the
// attributes' domain links pointed at this project's objects. Each paste goes
// into a fresh project of the same target, as a paste into another project
// does; making and closing that project is not timed.

namespace {

TKORProject* NewProject(TKORProjects& projects) {
  TKORProject* project = projects.NewProject();
  project->DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
  project->Diagrams().NewMainDiagram();
  return project;
}

// Copies every table of a generated model, with its symbol, into the copy buffer.
void CopyModel(TKORProjects& projects, int tables) {
  TKORProject* project = NewProject(projects);
  GenerateBenchModel(project->DataDictionary(), tables);
  TKORDiagram* main = project->Diagrams().GetMainDiagram();
  ShowModelOnDiagram(*project, main);
  static_cast<TCVDiagramCanvas*>(main->Canvas())->Panel().SelectAll();
  CopySelection(nullptr, CopyBuffer());
  project->Close();
}

void BM_PasteCopiedEntities(benchmark::State& state) {
  RegisterDiagramCanvas();
  QTemporaryDir folder;
  TKORProjects projects;
  projects.SetNewProjectFolder(folder.path());
  CopyModel(projects, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    TKORProject* project = NewProject(projects);
    state.ResumeTiming();
    PasteSelection();
    benchmark::DoNotOptimize(project->DataDictionary().Count());
    state.PauseTiming();
    project->Close();
    state.ResumeTiming();
  }
  CopyBuffer().clear();
  SetDiagramCanvasFactory({});
}
// The goal: 500 entities pasted in under a second.
BENCHMARK(BM_PasteCopiedEntities)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
