// Opening project files whose size lies in their archived versions (25, 50,
// 100 and 200 MB of them) or in a few very long values, in the current format
// and in the older format 30 that is converted on opening. Each reports the
// file's size beside its peak heap: an open takes at most twice the file's
// size and a constant, and time and heap grow linearly with the file.

#include "BenchSupport.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zVersions.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using BenchSupport::TPeakMemory;

QByteArray SavedBytes(TKORProject& project, const QString& fileName) {
  project.SetFileName(fileName);
  project.SaveProject();
  QFile file(fileName);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

void WriteFile(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
}

// A project file whose current version is the 1,000-table model and whose
// archived versions, copies of that version numbered 1, 2, ..., take at least
// `megabytes` MB.
QByteArray VersionsFile(int megabytes) {
  static const QByteArray base = [] {
    QTemporaryDir dir;
    TKORProject project;
    project.DataDictionary().CopyFrom(BenchSupport::Model(1000));
    project.Diagrams().NewMainDiagram();
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    return SavedBytes(project, dir.filePath(QStringLiteral("versions.qtr")));
  }();
  const qsizetype archivedStart = base.indexOf("<VERSION>", base.indexOf("</VERSION>"));
  const qsizetype archivedEnd = base.indexOf("</VERSION>\r\n", archivedStart) + 12;
  const QByteArray archived = base.sliced(archivedStart, archivedEnd - archivedStart);
  QByteArray bytes = base.first(archivedStart);
  for (int number = 1; bytes.size() - archivedStart < qsizetype(megabytes) << 20; ++number) {
    QByteArray version = archived;
    version.replace("<VERSIONNUMBER>1</VERSIONNUMBER>",
                    QByteArray("<VERSIONNUMBER>" + QByteArray::number(number) + "</VERSIONNUMBER>"));
    version.replace("</VERSIONLABEL>", QByteArray(' ' + QByteArray::number(number) + "</VERSIONLABEL>"));
    bytes += version;
  }
  bytes += base.sliced(archivedEnd);
  return bytes;
}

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

// Text of that many bytes, one line, as a pasted document might be.
QByteArray LongText(qsizetype size) {
  const QByteArray sentence = "The quick brown fox jumps over the lazy dog, again and again. ";
  QByteArray text;
  text.reserve(size);
  while (text.size() < size) text += sentence;
  text.truncate(size);
  return text;
}

// Format 41 written by the program, or format 30 as the older releases wrote
// it: the first argument; the second, one table described in 60 MB, or four
// tables described in 50 MB each.
void BM_OpenLongValues(benchmark::State& state) {
  const bool older = state.range(0) == 30;
  const int tables = state.range(1) == 1 ? 1 : 4;
  const qsizetype length = (tables == 1 ? qsizetype(60) : qsizetype(50)) << 20;
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("long.qtr"));
  QByteArray bytes;
  if (older) {
    bytes = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n<QUINTORVERSIONNUMBER>3.0</QUINTORVERSIONNUMBER>"
            "\r\n<VERSION>\r\n<PROJECTPROPERTIES>\r\n<PROJECTNAME>Long</PROJECTNAME>\r\n</PROJECTPROPERTIES>\r\n<DBID>" +
            BenchSupport::TargetID().toLatin1() + "</DBID>\r\n<LASTID>" + QByteArray::number(tables) +
            "</LASTID>\r\n<DIAGRAMS>\r\n<DIAGRAM>\r\n<ID>0</ID>\r\n<NAME>Main Diagram</NAME>\r\n<ISMAINDIAGRAM>1"
            "</ISMAINDIAGRAM>\r\n</DIAGRAM>\r\n</DIAGRAMS>\r\n<ENTITIES>";
    const QByteArray text = LongText(length);
    for (int i = 1; i <= tables; ++i)
      bytes += "\r\n<ENT>\r\n<ID>" + QByteArray::number(i) + "</ID>\r\n<NAME>T" + QByteArray::number(i) +
               "</NAME>\r\n<DESC>" + text + "</DESC>\r\n</ENT>";
    bytes += "\r\n</ENTITIES>\r\n</VERSION>\r\n</quintor>";
    WriteFile(fileName, bytes);
  } else {
    TKORProject project;
    project.DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
    project.Diagrams().NewMainDiagram();
    const QString text = QString::fromLatin1(LongText(length));
    for (int i = 1; i <= tables; ++i) {
      auto* entity = project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity);
      entity->SetName(QStringLiteral("T%1").arg(i));
      entity->SetDescription(text);
    }
    bytes = SavedBytes(project, fileName);
  }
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
