// Opening project files made to be slow: many settings, elements nested a
// hundred thousand deep, many archived versions. Each opens or is refused in
// time linear in its size: the time per byte stays flat from one size to the
// next four times as large.

#include "BenchSupport.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zProject.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Where in a small, whole project file the elements go, and what they are.
struct TShape {
  const char* before;  // inserted right before the first occurrence of this
  std::function<QByteArray(int elements)> elements;
};

QByteArray Flat(int elements, const char* name) {
  QByteArray text;
  for (int i = 0; i < elements; ++i) {
    const QByteArray tag = name + QByteArray::number(i);
    text += "\r\n<" + tag + ">value</" + tag + '>';
  }
  return text;
}

QByteArray Nested(int elements, const char* name) {
  QByteArray open;
  QByteArray close;
  for (int i = 0; i < elements; ++i) open += '<' + QByteArray(name) + QByteArray::number(i) + '>';
  for (int i = elements - 1; i >= 0; --i) close += "</" + QByteArray(name) + QByteArray::number(i) + '>';
  return open + close;
}

const TShape kShapes[] = {
    {"</PROJECTSETTINGS>", [](int n) { return Flat(n, "SETTING"); }},
    {"</PROJECTSETTINGS>", [](int n) { return Nested(n, "N"); }},
    {"</DDSETTINGS>", [](int n) { return Flat(n, "SETTING"); }},
    {"</ENT>", [](int n) { return Nested(n, "N"); }},
    {"</DIAGRAMS>", [](int n) { return Nested(n, "N"); }},
    {"</quintor>",
     [](int n) {
       QByteArray text;
       for (int i = 1; i <= n; ++i)
         text += "<VERSION><VERSIONINFO><VERSIONNUMBER>" + QByteArray::number(i) +
                 "</VERSIONNUMBER></VERSIONINFO></VERSION>\r\n";
       return text;
     }},
};

// The small project file the shapes go into.
QByteArray BaseFile(const QTemporaryDir& dir) {
  const QString fileName = dir.filePath(QStringLiteral("base.qtr"));
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
  auto* entity = project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity);
  entity->SetName(QStringLiteral("T"));
  project.Diagrams().CreateObjectControl(entity, project.Diagrams().NewMainDiagram(), QStringLiteral("<L>40</L><T>40</T>"));
  project.SetFileName(fileName);
  project.SaveProject();
  QFile file(fileName);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

void BM_OpenHostileProject(benchmark::State& state) {
  const TShape& shape = kShapes[state.range(0)];
  QTemporaryDir dir;
  static const QByteArray base = [] {
    QTemporaryDir baseDir;
    return BaseFile(baseDir);
  }();
  QByteArray bytes = base;
  bytes.insert(bytes.indexOf(shape.before), shape.elements(static_cast<int>(state.range(1))));
  const QString fileName = dir.filePath(QStringLiteral("hostile.qtr"));
  {
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  bool opened = false;
  for (auto _ : state) {
    TKORProject project;
    try {
      project.OpenProject(fileName);
      opened = true;
    } catch (const EKORError&) {
      opened = false;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenHostileProject)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kShapes) - 1, 1), {25000, 100000, 400000}})
    ->ArgNames({"shape", "elements"})
    ->Unit(benchmark::kMillisecond);

// A project of many diagrams, each showing the one table: the diagrams are
// read in time linear in their number (the time per diagram stays flat from
// 10,000 to 40,000).
void BM_OpenManyDiagrams(benchmark::State& state) {
  static const QByteArray base = [] {
    QTemporaryDir baseDir;
    return BaseFile(baseDir);
  }();
  const int count = static_cast<int>(state.range(0));
  // The main diagram's symbol of the table, shown again on each new diagram.
  const qsizetype symbolStart = base.indexOf("<ENTC>");
  const qsizetype symbolEnd = base.indexOf("</ENTC>") + 7;
  const QByteArray symbol = base.mid(symbolStart, symbolEnd - symbolStart);
  QByteArray diagrams;
  QByteArray symbols;
  for (int i = 0; i < count; ++i) {
    const QByteArray id = QByteArray::number(i + 2);
    diagrams += "<DIAGRAM>\r\n<ID>" + id + "</ID>\r\n<NAME>Diagram_" + id +
                "</NAME>\r\n<ISMAINDIAGRAM>0</ISMAINDIAGRAM>\r\n<W>2000</W>\r\n<H>2000</H>\r\n</DIAGRAM>\r\n";
    QByteArray copy = symbol;
    copy.replace(QByteArrayLiteral("<DIAGRAMID>1</DIAGRAMID>"), QByteArray("<DIAGRAMID>" + id + "</DIAGRAMID>"));
    symbols += copy + "\r\n";
  }
  QByteArray bytes = base;
  bytes.insert(symbolEnd, "\r\n" + symbols);
  bytes.insert(bytes.indexOf("<CONTROLS>"), diagrams);
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("diagrams.qtr"));
  {
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  int read = 0;
  for (auto _ : state) {
    TKORProject project;
    project.OpenProject(fileName);
    read = project.Diagrams().Count();
  }
  if (read != count + 1) state.SkipWithError("The diagrams were not all read.");
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["us_per_diagram"] = benchmark::Counter(
      static_cast<double>(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenManyDiagrams)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
