#pragma once

// What the benchmarks of whole user operations share: the target the models
// are made for, the generated models of 1,000, 4,000 and 16,000 tables (made
// once per run), and the peak memory of an operation.

#include "BenchMemory.h"
#include "fixturetarget.h"
#include "zBenchModel.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zRelationshipBase.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QList>
#include <QString>

#include <ctime>
#include <map>
#include <memory>

namespace BenchSupport {

// The CPU time of every thread of the process so far, in seconds.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The sizes every benchmark of a user operation runs at; the figure at 16,000
// may be at most 4.6 times the one at 4,000 (bench/scaling.sh checks it).
inline void ModelSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// The target of the generated models, installed for the whole run.
inline const QString& TargetID() {
  static TestSupport::TFixtureTarget target;
  static const QString id = QString::fromLatin1(TestSupport::TFixtureTarget::kId);
  return id;
}

// A fresh dictionary on the benchmarks' target.
inline std::unique_ptr<TKORDataDictionary> NewDictionary() {
  auto dictionary = std::make_unique<TKORDataDictionary>();
  dictionary->SetTargetDBMS(TargetID());
  return dictionary;
}

// The generated model of that many tables, made on first use and kept for the run.
inline TKORDataDictionary& Model(int tables) {
  static std::map<int, std::unique_ptr<TKORDataDictionary>> models;
  std::unique_ptr<TKORDataDictionary>& model = models[tables];
  if (!model) {
    model = NewDictionary();
    GenerateBenchModel(*model, tables);
  }
  return *model;
}

// An SQL script of the whole model in the target's dialect: each table with
// its constraints and indexes as the table's own statements give them, then
// every foreign key as an ALTER TABLE statement.
inline QString ModelScript(TKORDataDictionary& dictionary) {
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QList<TKORRelationshipBase*> relationships;
  dictionary.GetRelationships(relationships);
  QString script;
  script.reserve(entities.size() * 1200);
  for (TKOREntity* entity : std::as_const(entities)) script += entity->GetCreateScript() + QLatin1Char('\n');
  for (TKORRelationshipBase* relationship : std::as_const(relationships))
    script += relationship->FKConstraint().GetAddScript() + QLatin1Char('\n');
  return script;
}

// Writes a script a benchmark made into the folder named by the environment
// variable QUINTOR_BENCH_SCRIPTS, as <name>_<tables>.sql, so that two builds
// can be shown to write the same text; nothing when the variable is unset.
inline void KeepScript(const char* name, int tables, const QString& text) {
  const QString folder = qEnvironmentVariable("QUINTOR_BENCH_SCRIPTS");
  if (folder.isEmpty()) return;
  QFile file(folder + u'/' + QString::fromLatin1(name) + u'_' + QString::number(tables) + QStringLiteral(".sql"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

}  // namespace BenchSupport
