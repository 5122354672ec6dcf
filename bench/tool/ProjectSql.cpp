// Opens a project file and writes the creation script of its model, from
// process start to file written, for the side-by-side run with another
// tool's export of the same model to SQL in bench/compare.sh:
//
//   quintor_projectsql PROJECT.qtr SCRIPT.sql
//
// The diagrams' symbols are read as text: the command line has no canvas.

#include "CreationScript.h"
#include "ToolMain.h"
#include "zProject.h"

namespace {

int WriteProjectScript(const QStringList& arguments) {
  TKORProject project;
  project.OpenProject(arguments[0]);
  WriteCreationScript(project.DataDictionary(), arguments[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BenchTool::PrepareProcess();
  QCoreApplication app(argc, argv);
  return BenchTool::Run("PROJECT.qtr SCRIPT.sql", 2, WriteProjectScript);
}
