// Opening project files whose size lies in their archived versions (25, 50,
// 100 and 200 MB of them) or in a few very long values, in the current format
// and in the older format 30 that is converted on opening. Each reports the
// file's size beside its peak heap: an open takes at most twice the file's
// size and a constant, and time and heap grow linearly with the file.

#include "LargeProjectFiles.h"

namespace {

using BenchSupport::TPeakMemory;
using BenchSupport::VersionsFile;
using BenchSupport::WriteFile;

void OpenAndMeasure(benchmark::State& state, const QString& fileName, qsizetype fileSize) {
  TPeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TKORProject>();
    project->Events().OnAskTargetDBMS = [](TKORProject&, QString& id) { id = BenchSupport::TargetID(); };
    memory.Start();
    state.ResumeTiming();
    project->OpenProject(fileName);
    state.PauseTiming();
    memory.Stop();
    // A converted file leaves its backup beside it.
    if (!project->BackupFileName().isEmpty()) QFile::remove(project->BackupFileName());
    project.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["file_MB"] = static_cast<double>(fileSize) / (1024.0 * 1024.0);
  state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_OpenProjectWithVersions(benchmark::State& state) {
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("history.qtr"));
  const QByteArray bytes = VersionsFile(static_cast<int>(state.range(0)));
  WriteFile(fileName, bytes);
  OpenAndMeasure(state, fileName, bytes.size());
}
BENCHMARK(BM_OpenProjectWithVersions)
    ->ArgName("versions_MB")
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Format 41 written by the program, or format 30 as the older releases wrote
// it: the first argument; the second, one table described in 60 MB, or four
// tables described in 50 MB each.
void BM_OpenLongValues(benchmark::State& state) {
  const int tables = state.range(1) == 1 ? 1 : 4;
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("long.qtr"));
  const QByteArray bytes =
      BenchSupport::LongValuesFile(static_cast<int>(state.range(0)), tables, tables == 1 ? 60 : 50, fileName);
  OpenAndMeasure(state, fileName, bytes.size());
}
BENCHMARK(BM_OpenLongValues)
    ->ArgNames({"format", "tables"})
    ->ArgsProduct({{41, 30}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
