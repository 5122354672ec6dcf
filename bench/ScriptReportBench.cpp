// The shipped script template's HTML report of the generated models, beside
// the built-in generator's report of the same settings (BM_HtmlReport in
// ReportBench.cpp): the model copied and restricted, the include files
// written, the template compiled and run, every page with all options.

#include "BenchSupport.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zKORScript.h"
#include "zProject.h"
#include "zReports.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using BenchSupport::Model;

void BM_ScriptTemplateReport(benchmark::State& state) {
  TKORProject project;
  project.DataDictionary().CopyFrom(Model(static_cast<int>(state.range(0))));
  project.SetProjectName(QStringLiteral("Bench"));
  project.Diagrams().NewMainDiagram();
  QTemporaryDir folder;
  TKORReportSettings settings;
  settings.name = QStringLiteral("Data dictionary");
  settings.kind = TKORReportKind::Html;
  settings.diagramName = QStringLiteral("Main Diagram");
  settings.outputDir = folder.path() + u'/';
  settings.styleSheet = QStringLiteral("quintor.css");
  for (int bit = 0; bit < kReportOptionCount; ++bit)
    if (bit != static_cast<int>(TKORReportOption::SelectionOnly)) settings.options |= 1u << bit;
  for (auto _ : state) {
    TKORReport report(project, settings);
    if (!report.Generate()) state.SkipWithError("the template reported errors");
  }
}
BENCHMARK(BM_ScriptTemplateReport)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The include files alone: the share of the model's writer in the run above.
void BM_ScriptIncludeFiles(benchmark::State& state) {
  TKORDataDictionary& model = Model(static_cast<int>(state.range(0)));
  QTemporaryDir data;
  for (auto _ : state) {
    TKORScript run;
    run.SetDataFolder(data.path());
    run.WriteIncludeFiles(model);
  }
  state.counters["datadict_MB"] =
      static_cast<double>(QFileInfo(data.filePath(QLatin1String(TKORScript::kModelFile))).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ScriptIncludeFiles)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
