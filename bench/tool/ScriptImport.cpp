// Imports an SQL script into a new project and writes the project file, from
// process start to file written, for the side-by-side run with a script
// parser in bench/compare.sh:
//
//   quintor_scriptimport TARGET SCRIPT.sql PROJECT.qtr
//
// TARGET is the id of the target the script is written for. Prints the
// number of tables read; a script whose import logged an error exits 1 after
// the file is written, with the errors on stderr.

#include "ToolMain.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zProject.h"
#include "zSQLParser.h"

#include <cstdio>

namespace {

int ImportScript(const QStringList& arguments) {
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(arguments[0]);
  TKORSQLParser parser;
  parser.SetDictionary(&project.DataDictionary());
  parser.LoadScriptFromFile(arguments[1]);
  parser.Prepare();
  parser.Parse();
  project.SetFileName(arguments[2]);
  project.SaveProject();
  QList<TKOREntity*> entities;
  project.DataDictionary().GetEntities(entities);
  std::printf("%lld tables\n", static_cast<long long>(entities.size()));
  int errors = 0;
  for (const QString& line : std::as_const(parser.Lines()))
    if (line.startsWith(QLatin1StringView("Error : "))) {
      std::fprintf(stderr, "%s\n", qPrintable(line));
      ++errors;
    }
  return errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  BenchTool::PrepareProcess();
  QCoreApplication app(argc, argv);
  return BenchTool::Run("TARGET SCRIPT.sql PROJECT.qtr", 3, ImportScript);
}
