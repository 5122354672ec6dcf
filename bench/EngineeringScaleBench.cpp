// The engineering runs a user waits for on a model of 1,000, 4,000 and 16,000
// tables: the model check, the generation copy, the creation script, the
// comparison of two versions with their alter script, and the import of an
// SQL script. Each reports the peak heap it took beyond the model it starts
// from.

#include "BenchSupport.h"
#include "zAttribute.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zRelationship.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zRestructure.h"
#include "zSQLParser.h"
#include "zSqlText.h"

#include <QList>

namespace {

using BenchSupport::Model;
using BenchSupport::TPeakMemory;

// The model check runs on the working copy the generate dialog makes; the
// copy is made outside the timing (BM_CopyDictionary measures it).
void BM_ModelCheck(benchmark::State& state) {
  const TKORDataDictionary& source = Model(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  int messages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = BenchSupport::NewDictionary();
    copy->CopyFrom(source);
    messages = 0;
    copy->SetOnMessage([&messages](TKORNamedObject*, MessageKind, TKORNamedObject*, const QString&) { ++messages; });
    memory.Start();
    state.ResumeTiming();
    copy->ModelCheck();
    state.PauseTiming();
    memory.Stop();
    copy.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["messages"] = messages;
}
BENCHMARK(BM_ModelCheck)->Apply(BenchSupport::ModelSizes);

// The copy stripped and named for generation, from the model as it stands.
void BM_PrepareForGeneration(benchmark::State& state) {
  const TKORDataDictionary& source = Model(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  for (auto _ : state) {
    memory.Start();
    std::unique_ptr<TKORDataDictionary> copy = source.PrepareForGeneration(false);
    memory.Stop();
    benchmark::DoNotOptimize(copy->Count());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
}
BENCHMARK(BM_PrepareForGeneration)->Apply(BenchSupport::ModelSizes);

// A connection that only writes scripts, on the model's target, as the
// generate command uses it.
std::unique_ptr<TDBConnection> ScriptConnection(const TKORDataDictionary& model) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("sql"));
  connection->SetDBID(model.GetTargetDBMS());
  return connection;
}

// The creation script of the whole model from its generation copy, in script
// mode, as "Generate database" writes it.
void BM_CreationScript(benchmark::State& state) {
  const TKORDataDictionary& source = Model(static_cast<int>(state.range(0)));
  TPeakMemory memory;
  qint64 characters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TKORDataDictionary> copy = source.PrepareForGeneration(false);
    memory.Start();
    state.ResumeTiming();
    std::unique_ptr<TDBConnection> connection = ScriptConnection(*copy);
    TDBRestructure& restructure = *connection->Restructure();
    restructure.BuildDatabase(copy.get(), true);
    characters = restructure.ScriptText().size();
    state.PauseTiming();
    memory.Stop();
    BenchSupport::KeepScript("creation", static_cast<int>(state.range(0)), restructure.ScriptText());
    BenchSupport::KeepScript("creation_log", static_cast<int>(state.range(0)), restructure.Lines().join(u'\n'));
    copy.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["MB_text"] = static_cast<double>(characters) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CreationScript)->Apply(BenchSupport::ModelSizes);

// A new version of the model as a user makes it in a day's work: one table
// in fifty gets a new column, one in a hundred a wider text column, one in two
// hundred is dropped.
void EditVersion(TKORDataDictionary& model) {
  QList<TKOREntity*> entities;
  model.GetEntities(entities);
  QList<TKOREntity*> dropped;
  for (qsizetype i = 0; i < entities.size(); ++i) {
    TKOREntity* entity = entities[i];
    if (i % 50 == 7) {
      TKORAttribute* added = entity->AddChild<TKORAttribute>();
      added->SetName(QStringLiteral("ADDED_NOTE"));
      added->GetDataType().SetTypeName(QStringLiteral("VARCHAR"));
      added->GetDataType().SetLength(QStringLiteral("200"));
    }
    if (i % 100 == 11)
      for (qsizetype c = 0; c < entity->Attributes().Count(); ++c)
        if (TKORAttribute* attribute = entity->GetAttribute(static_cast<int>(c));
            attribute->GetDataType().ListName() == QLatin1String("VARCHAR") && !attribute->IsKeyAttribute()) {
          attribute->GetDataType().SetLength(QStringLiteral("1000"));
          break;
        }
    if (i % 200 == 13) dropped.append(entity);
  }
  for (TKOREntity* entity : std::as_const(dropped)) model.DeleteObject(entity);
  model.PropagateKeys();
}

// Comparing the model with its former version and writing the alter script,
// on the working copies the modify dialog makes.
void BM_CompareAndAlterScript(benchmark::State& state) {
  const TKORDataDictionary& former = Model(static_cast<int>(state.range(0)));
  auto edited = BenchSupport::NewDictionary();
  edited->CopyFrom(former);
  EditVersion(*edited);
  TPeakMemory memory;
  qint64 characters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TKORDataDictionary> newModel = edited->PrepareForGeneration(true);
    std::unique_ptr<TKORDataDictionary> oldModel = former.PrepareForGeneration(true);
    memory.Start();
    state.ResumeTiming();
    newModel->MarkDifferences(*oldModel);
    std::unique_ptr<TDBConnection> connection = ScriptConnection(*newModel);
    TDBRestructure& restructure = *connection->Restructure();
    restructure.ModifyDatabase(newModel.get(), oldModel.get(), true, TKORComparison::AlreadyMarked);
    characters = restructure.ScriptText().size();
    state.PauseTiming();
    memory.Stop();
    BenchSupport::KeepScript("alter", static_cast<int>(state.range(0)), restructure.ScriptText());
    BenchSupport::KeepScript("alter_log", static_cast<int>(state.range(0)), restructure.Lines().join(u'\n'));
    newModel.reset();
    oldModel.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["MB_text"] = static_cast<double>(characters) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompareAndAlterScript)->Apply(BenchSupport::ModelSizes);

// Reading an SQL script of the whole model (its tables with their constraints
// and indexes, then the foreign keys) into a new model. The generated script
// ends its lines with CR LF: it is cut into lines as a loaded file is, so that
// no line keeps a CR. log_problems counts the errors and the statements left
// unread, which a sound run does not have.
void BM_ImportSqlScript(benchmark::State& state) {
  const QStringList script = TextLines(BenchSupport::ModelScript(Model(static_cast<int>(state.range(0)))));
  TPeakMemory memory;
  qsizetype tables = 0;
  qsizetype problems = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dictionary = BenchSupport::NewDictionary();
    memory.Start();
    state.ResumeTiming();
    TKORSQLParser parser;
    parser.SetDictionary(dictionary.get());
    parser.Script() = script;
    parser.Prepare();
    parser.Parse();
    state.PauseTiming();
    memory.Stop();
    problems = 0;
    for (const QString& line : std::as_const(parser.Lines()))
      if (line.startsWith(QLatin1StringView("Error : ")) || line.startsWith(QLatin1StringView("Statement not read")))
        ++problems;
    QList<TKOREntity*> entities;
    dictionary->GetEntities(entities);
    tables = entities.size();
    dictionary.reset();
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["tables_read"] = static_cast<double>(tables);
  state.counters["log_problems"] = static_cast<double>(problems);
  state.counters["lines"] = static_cast<double>(script.size());
}
BENCHMARK(BM_ImportSqlScript)->Apply(BenchSupport::ModelSizes);

}  // namespace
