// The one-document reports (PDF and RTF) of a small model whose project
// description is long, in lines of a sentence: the PDF beside the RTF of the
// same document, to show that both grow with the text alone. The argument is
// the description's size in KB.

#include "BenchSupport.h"
#include "WidgetBenchMain.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zProject.h"
#include "zReports.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void OneDocumentReport(benchmark::State& state, TKORReportKind kind) {
  TKORProject project;
  project.DataDictionary().CopyFrom(BenchSupport::Model(10));
  project.SetProjectName(QStringLiteral("Bench"));
  project.Diagrams().NewMainDiagram();
  const qsizetype size = state.range(0) * 1024;
  QString description;
  description.reserve(size + 100);
  while (description.size() < size)
    description += QStringLiteral("The quick brown fox jumps over the lazy dog, line after line.#13#10");
  project.SetDescription(description);
  QTemporaryDir folder;
  TKORReportSettings settings;
  settings.name = QStringLiteral("Physical model");
  settings.kind = kind;
  settings.diagramName = QStringLiteral("Main Diagram");
  settings.outputFile =
      folder.filePath(kind == TKORReportKind::Pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.doc"));
  for (auto _ : state) {
    TKORReport report(project, settings);
    if (!report.Generate()) state.SkipWithError("no report definition \"Physical model\"");
  }
  state.counters["output_MB"] = static_cast<double>(QFileInfo(settings.outputFile).size()) / (1024.0 * 1024.0);
}

void BM_PdfReportOfLongDescription(benchmark::State& state) { OneDocumentReport(state, TKORReportKind::Pdf); }
void BM_RtfReportOfLongDescription(benchmark::State& state) { OneDocumentReport(state, TKORReportKind::Rtf); }
BENCHMARK(BM_PdfReportOfLongDescription)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RtfReportOfLongDescription)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
