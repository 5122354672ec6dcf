// Filling the object browser for the project a user opens: every table with
// its columns, indexes and triggers, every relationship, domain and view, on
// models of 1,000, 4,000 and 16,000 tables. The goal: under half a second at
// 16,000 tables.

#include "WidgetBenchMain.h"
#include "fixturetarget.h"
#include "frmObjectBrowser.h"
#include "zBenchModel.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zProject.h"
#include "zProjects.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct TBrowserFixture {
  TestSupport::TFixtureTarget target;
  TKORProjects projects;
  TKORProject* project = nullptr;
  TBenchModelCounts counts;

  explicit TBrowserFixture(int tables) {
    project = projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    project->Diagrams().NewMainDiagram();
    counts = GenerateBenchModel(project->DataDictionary(), tables);
  }
};

// One generated project per size, kept for the whole run.
TBrowserFixture& Fixture(int tables) {
  static std::map<int, std::unique_ptr<TBrowserFixture>> fixtures;
  auto& fixture = fixtures[tables];
  if (!fixture) fixture = std::make_unique<TBrowserFixture>(tables);
  return *fixture;
}

void BM_ObjectBrowserFill(benchmark::State& state) {
  TBrowserFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  TFormObjectBrowser browser(fixture.projects);
  browser.resize(260, 700);
  browser.show();
  for (auto _ : state) {
    browser.BuildModelTree();
    // What the user sees of it: the roots drawn once.
    browser.ModelTree()->viewport()->repaint();
  }
  state.counters["nodes"] = browser.ModelTreeModel().NodeCount();
  state.counters["columns"] = fixture.counts.columns;
}
BENCHMARK(BM_ObjectBrowserFill)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
