// Opening and saving a project file of 1,000, 4,000 and 16,000 tables: what a
// user waits for at every start of work and every save.

#include "BenchSupport.h"
#include "zDataDictionary.h"
#include "zProject.h"
#include "zVersionText.h"
#include "zVersions.h"

#include <QFile>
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
  QString FilePath(const QString& name) const { return m_dir.filePath(name); }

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

// Archiving the current version of an opened project and saving it: the
// version goes into the store and from there into the file. "text_MB" is the
// size of the version's text as the program holds it, for peak_MB to be
// compared with.
void BM_ArchiveAndSaveProject(benchmark::State& state) {
  const TBenchProjectFile file(static_cast<int>(state.range(0)));
  const QString work = file.FilePath(QStringLiteral("work.qtr"));
  double textMB = 0;
  TPeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(work);
    QFile::copy(file.FileName(), work);
    auto project = std::make_unique<TKORProject>();
    project->OpenProject(work);
    textMB = static_cast<double>(
                 WriteVersionXML(nullptr, &project->ProjectSettings(), &project->DataDictionary(), &project->Diagrams())
                     .size()) *
             sizeof(QChar) / (1024.0 * 1024.0);
    memory.Start();
    state.ResumeTiming();
    project->ArchiveVersion(project->Versions().NewVersionInfo());
    project->SaveProject();
    state.PauseTiming();
    memory.Stop();
    project.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["text_MB"] = textMB;
}
BENCHMARK(BM_ArchiveAndSaveProject)->Apply(BenchSupport::ModelSizes);

// Reading the model of an archived version, as the differences view and the
// generation of an older version do: the version's text in the store becomes
// a dictionary of its own.
void BM_LoadArchivedVersion(benchmark::State& state) {
  const TBenchProjectFile file(static_cast<int>(state.range(0)));
  TKORProject project;
  project.OpenProject(file.FileName());
  const QString number = project.ArchiveVersion(project.Versions().NewVersionInfo())->VersionNumber();
  TPeakMemory memory;
  for (auto _ : state) {
    state.PauseTiming();
    auto dictionary = std::make_unique<TKORDataDictionary>();
    memory.Start();
    state.ResumeTiming();
    project.LoadVersionDictionary(number, *dictionary);
    state.PauseTiming();
    memory.Stop();
    dictionary.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
}
BENCHMARK(BM_LoadArchivedVersion)->Apply(BenchSupport::ModelSizes);

}  // namespace
