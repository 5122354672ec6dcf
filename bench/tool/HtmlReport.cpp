// Writes the full physical HTML report of a project, from process start to
// the last page written, for the side-by-side run with pgModeler's HTML data
// dictionary (pgmodeler-cli --export-to-dict) in bench/compare.sh:
//
//   quintor_htmlreport PROJECT.qtr FOLDER   opens the project, writes the report
//
// The project of the generated model is written by quintor_diagrampng make.
// The report is the benchmark's (FullHtmlReport.h); the diagram image is the
// report command's, so the ER page has none here.

#include "FullHtmlReport.h"
#include "ToolMain.h"
#include "zProject.h"
#include "zReports.h"

namespace {

int WriteReport(const QStringList& arguments) {
  TKORProject project;
  project.OpenProject(arguments[0]);
  const QString folder = QDir(arguments[1]).absolutePath();
  QDir().mkpath(folder);
  TKORReport report(project, FullHtmlReport(folder));
  if (!report.Generate()) {
    std::fprintf(stderr, "no report definition \"Physical model\"\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BenchTool::PrepareProcess();
  QCoreApplication app(argc, argv);
  return BenchTool::Run("PROJECT.qtr FOLDER", 2, WriteReport);
}
