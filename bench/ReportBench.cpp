// The built-in HTML report of the generated models: every page of every kind
// with all options, as a user asks for the full physical report. 2,000 tables
// is the size compared with pgModeler's HTML data dictionary (the whole
// process of both: bench/tool/HtmlReport.cpp); 1,000, 4,000 and 16,000 show
// how the time grows with the model.

#include "BenchSupport.h"
#include "FullHtmlReport.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zReports.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace {

using BenchSupport::Model;
using BenchSupport::TPeakMemory;

qint64 FolderBytes(const QString& folder) {
  qint64 bytes = 0;
  for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
    it.next();
    bytes += it.fileInfo().size();
  }
  return bytes;
}

// The run the report command makes: the model copied, the copy restricted to
// the report diagram (here the main diagram: nothing to remove), the pages
// written.
void BM_HtmlReport(benchmark::State& state) {
  TKORProject project;
  project.DataDictionary().CopyFrom(Model(static_cast<int>(state.range(0))));
  project.SetProjectName(QStringLiteral("Bench"));
  project.Diagrams().NewMainDiagram();
  QTemporaryDir folder;
  TPeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    TKORReport report(project, FullHtmlReport(folder.path()));
    if (!report.Generate()) state.SkipWithError("no report definition \"Physical model\"");
    memory.Stop();
  }
  memory.Report(state);
  state.counters["pages_MB"] = static_cast<double>(FolderBytes(folder.path())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HtmlReport)->Apply(BenchSupport::ModelSizes)->Arg(2000);

// A report of a sub-diagram that shows 20 tables of the model: the copy loses
// every other table and relationship before the pages are written.
void BM_HtmlReportOfSubDiagram(benchmark::State& state) {
  TKORProject project;
  project.DataDictionary().CopyFrom(Model(static_cast<int>(state.range(0))));
  project.Diagrams().NewMainDiagram();
  TKORDiagram* sub = project.Diagrams().NewDiagram();
  int shown = 0;
  for (const TKORNamedObject* object : project.DataDictionary())
    if (dynamic_cast<const TKOREntity*>(object) && shown++ < 20)
      sub->AddSymbol({QStringLiteral("ENTC"), object->ID(), QString()});
  QTemporaryDir folder;
  TKORReportSettings settings = FullHtmlReport(folder.path());
  settings.diagramName = sub->Name();
  TPeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    TKORReport report(project, settings);
    report.Generate();
    memory.Stop();
  }
  memory.Report(state);
}
BENCHMARK(BM_HtmlReportOfSubDiagram)->Apply(BenchSupport::ModelSizes);

}  // namespace
