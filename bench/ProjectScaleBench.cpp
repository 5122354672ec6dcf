// Opening and saving a project file of 1,000, 4,000 and 16,000 tables: what a
// user waits for at every start of work and every save.

#include "BenchSupport.h"
#include "zProject.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using BenchSupport::Model;
using BenchSupport::TPeakMemory;

// A project file holding the generated model as its current version.
class TBenchProjectFile {
public:
  explicit TBenchProjectFile(int tables) {
    TKORProject project;
    project.DataDictionary().CopyFrom(Model(tables));
    project.SetFileName(m_dir.filePath(QStringLiteral("bench.qtr")));
    project.SaveProject();
  }
  QString FileName() const { return m_dir.filePath(QStringLiteral("bench.qtr")); }

private:
  QTemporaryDir m_dir;
};

void BM_OpenProject(benchmark::State& state) {
  const TBenchProjectFile file(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TKORProject>();
    memory.Start();
    state.ResumeTiming();
    project->OpenProject(file.FileName());
    state.PauseTiming();
    memory.Stop();
    project.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["file_MB"] = static_cast<double>(QFileInfo(file.FileName()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenProject)->Apply(BenchSupport::ModelSizes);

void BM_SaveProject(benchmark::State& state) {
  const TBenchProjectFile file(static_cast<int>(state.range(0)));
  TKORProject project;
  project.OpenProject(file.FileName());
  TPeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    project.SaveProject();
    memory.Stop();
  }
  memory.Report(state);
}
BENCHMARK(BM_SaveProject)->Apply(BenchSupport::ModelSizes);

}  // namespace
