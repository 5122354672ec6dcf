// The differences of two versions of a project: an archived version of the
// generated model and the current model, in which one column of every tenth
// table got another length. "Computed" is what the progress window covers:
// both versions loaded, prepared as for an alter, and their differences
// marked. "Shown" is the view filled from them: the main list built and
// listed, and the details of the first row. The goals at 16,000 tables:
// computed in under 1 s, shown in under 0.5 s more.

#include "BenchSupport.h"
#include "WidgetBenchMain.h"
#include "frmDifferences.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zDiagrams.h"
#include "zProject.h"
#include "zProjects.h"
#include "zVersions.h"
#include "zXMLGrid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <map>

namespace {

struct TVersionsFixture {
  QTemporaryDir folder;
  TKORProjects projects;
  TKORProject* project = nullptr;

  explicit TVersionsFixture(int tables) {
    projects.SetNewProjectFolder(folder.path());
    project = projects.NewProject();
    TKORDataDictionary& model = project->DataDictionary();
    model.SetTargetDBMS(BenchSupport::TargetID());
    project->Diagrams().NewMainDiagram();
    GenerateBenchModel(model, tables);
    project->ArchiveVersion(project->Versions().NewVersionInfo());
    // The archived model as the current version of a project file of its
    // own, for its load to be set beside the open of a project of its size.
    TKORProject same;
    same.DataDictionary().CopyFrom(model);
    same.SetFileName(SameSizeFileName());
    same.SaveProject();
    QList<TKOREntity*> entities;
    model.GetEntities(entities);
    for (qsizetype i = 0; i < entities.size(); i += 10) {
      const TKORDatabaseObjectsList& columns = entities[i]->Attributes();
      TKORNamedObject* column = columns.GetItem(columns.Count() - 1);
      column->SetName(column->GetName() + QStringLiteral("_RENAMED"));
    }
  }

  QString SameSizeFileName() const { return folder.filePath(QStringLiteral("samesize.qtr")); }
};

TVersionsFixture& Fixture(int tables) {
  static std::map<int, std::unique_ptr<TVersionsFixture>> fixtures;
  auto& fixture = fixtures[tables];
  if (!fixture) fixture = std::make_unique<TVersionsFixture>(tables);
  return *fixture;
}

double ProcessCpuMs() { return BenchSupport::ProcessCpuSeconds() * 1e3; }

int ChangedRows(const TKORDiffItems& items) {
  int changed = 0;
  for (const TKORDiffItem& item : items) changed += item.status == QLatin1String(KORDiffStatus::Changed);
  return changed;
}

// Beside it, untimed, the open of a project file of the archived model's
// size in each iteration: "open_ms" and "ratio_to_open", the computation's
// time over the open's, both in CPU time of all threads, in the same run
// (goal: at most 0.75).
void BM_DifferencesComputed(benchmark::State& state) {
  TVersionsFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  double computedMs = 0;
  double openMs = 0;
  for (auto _ : state) {
    const double start = ProcessCpuMs();
    TKORComparedVersions compared = LoadComparedVersions(*fixture.project, QStringLiteral("1"), QString(), QString());
    benchmark::DoNotOptimize(compared.newModel->Count());
    computedMs += ProcessCpuMs() - start;
    state.PauseTiming();
    compared = {};
    const double openStart = ProcessCpuMs();
    {
      TKORProject opened;
      opened.OpenProject(fixture.SameSizeFileName());
    }
    openMs += ProcessCpuMs() - openStart;
    state.ResumeTiming();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["open_ms"] = openMs / iterations;
  state.counters["ratio_to_open"] = openMs > 0 ? computedMs / openMs : 0;
}
BENCHMARK(BM_DifferencesComputed)->Apply(BenchSupport::ModelSizes);

// The steps of the computation one by one, in milliseconds, each also in
// milliseconds of CPU time of all threads ("_cpu"); the open of a project
// file of the archived model's size; then both loads and preparations as
// the comparison runs them, side by side.
void BM_DifferencesSteps(benchmark::State& state) {
  TVersionsFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  QElapsedTimer timer;
  std::map<std::string, double> steps;
  double cpuStart = ProcessCpuMs();
  const auto step = [&](const char* name) {
    steps[name] += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double cpuNow = ProcessCpuMs();
    steps[std::string(name) + "_cpu"] += cpuNow - cpuStart;
    cpuStart = cpuNow;
    timer.restart();
  };
  for (auto _ : state) {
    {
      timer.start();
      cpuStart = ProcessCpuMs();
      TKORDataDictionary archived;
      fixture.project->LoadVersionDictionary(QStringLiteral("1"), archived);
      step("load_archived_ms");
      TKORDataDictionary current;
      fixture.project->LoadVersionDictionary(QString(), current);
      step("load_current_ms");
      // Each loaded version is a dictionary of its own: prepared where it stands.
      current.PrepareCopyForGeneration(true);
      archived.PrepareCopyForGeneration(true);
      step("prepare_both_ms");
      current.MarkDifferences(archived);
      step("mark_ms");
    }
    // A project file holding the archived model as its current version,
    // opened: what loading the archived version should not exceed.
    {
      timer.restart();
      cpuStart = ProcessCpuMs();
      TKORProject opened;
      opened.OpenProject(fixture.SameSizeFileName());
      step("open_same_size_project_ms");
    }
    // The two loads and preparations at once, as the comparison runs them,
    // with the memory of the ones above given back first.
    timer.restart();
    cpuStart = ProcessCpuMs();
    const TKORComparedVersions compared =
        LoadVersionsToCompare(*fixture.project, QStringLiteral("1"), QString(), QString());
    step("load_prepare_side_by_side_ms");
  }
  for (const auto& [name, total] : steps) state.counters[name] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DifferencesSteps)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DifferencesShown(benchmark::State& state) {
  TVersionsFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  TKORComparedVersions compared = LoadComparedVersions(*fixture.project, QStringLiteral("1"), QString(), QString());
  int rows = 0;
  int changed = 0;
  int details = 0;
  for (auto _ : state) {
    auto view = std::make_unique<TFormDifferences>(*compared.newModel, *compared.oldModel, compared.oldLabel,
                                                   compared.newLabel);
    view->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    rows = view->MainGrid()->RowCount();
    changed = ChangedRows(view->MainItems());
    details = view->DetailsGrid()->RowCount();
    view.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["changed"] = changed;
  state.counters["detail_rows"] = details;
}
BENCHMARK(BM_DifferencesShown)->Apply(BenchSupport::ModelSizes);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
