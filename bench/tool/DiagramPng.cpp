// Writes the main diagram of a project as a PNG image, from process start to
// file written, for the side-by-side run with pgModeler's PNG export in
// bench/compare.sh:
//
//   quintor_diagrampng make TABLES FILE.qtr   the generated model of that many
//                                             tables, its main diagram placed
//   quintor_diagrampng FILE.qtr IMAGE.png     opens the project, writes the image
//   quintor_diagrampng --empty FILE.qtr IMAGE.png   starts and exits (ToolMain.h)
//   quintor_diagrampng check FILE.qtr         prints the image's size, or the
//                                             export's refusal (exit 1)
//
// The image is the diagram at 100 % with shadows on white, as the export
// command writes it at its own size.

#include "BenchProjectFile.h"
#include "ToolMain.h"
#include "cvDiagramCanvas.h"
#include "zExceptions.h"
#include "zImageExport.h"
#include "zProject.h"

#include <QApplication>

#include <cstdio>

namespace {

// The main diagram at 100 % with shadows on white, as the export paints it.
TDiagramMetafile PaintMainDiagram(TKORProject& project, const QString& projectFile) {
  RegisterDiagramCanvas();
  project.OpenProject(projectFile);
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  auto* canvas = main != nullptr ? dynamic_cast<TCVDiagramCanvas*>(main->Canvas()) : nullptr;
  if (canvas == nullptr) throw EKORError(projectFile + QStringLiteral(" has no main diagram"));
  return PaintToMetafile(canvas->Panel(), true, false, true, true);
}

int WritePng(const QString& projectFile, const QString& imageFile) {
  TKORProject project;
  const TDiagramMetafile metafile = PaintMainDiagram(project, projectFile);
  SaveMetafileAsImage(metafile, imageFile, metafile.width, metafile.height);
  std::printf("%d x %d\n", metafile.width, metafile.height);
  return 0;
}

int CheckSize(const QString& projectFile) {
  BenchTool::UseDefinitions();
  TKORProject project;
  const TDiagramMetafile metafile = PaintMainDiagram(project, projectFile);
  CheckImageSize(metafile.width, metafile.height);
  std::printf("%d x %d\n", metafile.width, metafile.height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  BenchTool::PrepareProcess();
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 4 && arguments[1] == QLatin1String("make")) {
    try {
      WriteBenchProjectFile(arguments[2].toInt(), arguments[3]);
      return 0;
    } catch (const EKORError& error) {
      std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
      return 1;
    }
  }
  if (arguments.size() == 3 && arguments[1] == QLatin1String("check")) {
    try {
      return CheckSize(arguments[2]);
    } catch (const EKORError& error) {
      std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
      return 1;
    }
  }
  return BenchTool::Run("FILE.qtr IMAGE.png | quintor_diagrampng make TABLES FILE.qtr | quintor_diagrampng check FILE.qtr",
                        2, [](const QStringList& files) { return WritePng(files[0], files[1]); });
}
