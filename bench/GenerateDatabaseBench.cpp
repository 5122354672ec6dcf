// "Generate database" on the code path of the command, without its windows:
// the working copy of the project's model, the options fitted to the target,
// the copy prepared for generation of every table, and the generation run
// that writes the creation script, its log and the drop script to files.
// bench/compare.sh sets the 2,000-table figure beside pgmodeler-cli's export
// of the same schema to an SQL file.
//
// BM_LiveCreate creates 500 tables live on the test servers (MariaDB and
// Firebird, a scratch database each run) through the same run, and reports
// the share of the time spent in this process (its CPU time over the wall
// time): the rest is the server's.

#include "BenchSupport.h"
#include "scratchdatabase.h"
#include "zAttribute.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zGenerator.h"
#include "zIndex.h"
#include "zProject.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zTargetDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using BenchSupport::Model;
using BenchSupport::ProcessCpuSeconds;
using BenchSupport::TPeakMemory;
using TestSupport::TServerKind;

// The steps of the command after its dialog, on a project holding the model:
// what a user waits for between "Generate" and the list of files.
void BM_GenerateDatabaseScripts(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  TKORProject project;
  project.DataDictionary().CopyFrom(Model(tables));
  QTemporaryDir folder;
  TPeakMemory memory;
  qint64 bytes = 0;
  for (auto _ : state) {
    memory.Start();
    TKORDataDictionary work;
    project.LoadVersionDictionary(QString(), work);
    TKORSettingsList& settings = work.DDSETTINGS();
    settings.StoreValue(QStringLiteral("SQLCREATEFILE"), folder.filePath(QStringLiteral("create.sql")));
    settings.StoreValue(QStringLiteral("SQLDROPFILE"), folder.filePath(QStringLiteral("drop.sql")));
    settings.StoreValue(QStringLiteral("DATABASEDIRECTORY"), folder.path() + u'/');
    work.AdjustGenerationOptions();
    TIntegersList selection;
    for (const TKORNamedObject* object : work)
      if (dynamic_cast<const TKOREntity*>(object)) selection.Add(object->ID());
    const std::unique_ptr<TKORDataDictionary> prepared = work.PrepareForGeneration(false, &selection);
    TKORGenerator generator;
    generator.SetLogFolder(folder.filePath(QStringLiteral("logs")));
    QStringList files;
    if (!generator.Run(*prepared, files)) state.SkipWithError("the generation failed");
    memory.Stop();
    state.PauseTiming();
    bytes = QFileInfo(files.value(0)).size();
    for (const QString& file : std::as_const(files))
      if (QFileInfo(file).isFile()) QFile::remove(file);
    state.ResumeTiming();
  }
  memory.Report(state);
  state.counters["MB_script"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GenerateDatabaseScripts)->Apply(BenchSupport::ModelSizes)->Arg(2000);

// The type of the first concept the target has (definitions/README.md).
QString TypeOf(const TSLDatatypes& types, std::initializer_list<int> concepts) {
  for (int conceptID : concepts)
    if (const int index = types.IndexOfDefinitionID(conceptID); index >= 0) return types.GetDefinition(index).ListName;
  return {};
}

// `tables` tables of ten columns on the live target: a key of two columns, a
// unique code, an index on the name, a check on every fourth table and a
// foreign key to the table before.
void BuildLiveModel(TKORDataDictionary& model, int tables) {
  const TSLDatatypes& types = model.DataTypes();
  const struct {
    const char* name;
    std::initializer_list<int> concepts;
    const char* length;
  } columns[] = {{"ID", {1}, ""},          {"SUB", {1}, ""},      {"CODE", {21}, "10"},  {"NAME", {20}, "40"},
                 {"AMOUNT", {5}, "10"},    {"QUANTITY", {3, 1}, ""}, {"RATE", {10}, ""},  {"VALID_FROM", {30}, ""},
                 {"NOTE", {25, 20}, "200"}, {"CHANGED_AT", {31, 30}, ""}};
  TKOREntity* previous = nullptr;
  for (int i = 0; i < tables; ++i) {
    auto* entity = model.AddNewObject<TKOREntity>(KORObjectType::Entity);
    const QString name = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'));
    entity->SetName(name);
    entity->PKConstraint().SetNameTemplate(QStringLiteral("PK_") + name);
    TKORAttribute* code = nullptr;
    TKORAttribute* amount = nullptr;
    TKORAttribute* label = nullptr;
    for (const auto& column : columns) {
      TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
      attribute->SetName(QLatin1StringView(column.name));
      attribute->GetDataType().SetTypeName(TypeOf(types, column.concepts));
      attribute->GetDataType().ApplyTypeDefaults();
      if (*column.length) attribute->GetDataType().SetLength(QLatin1StringView(column.length));
      const QLatin1StringView columnName(column.name);
      if (columnName == u"ID" || columnName == u"SUB") attribute->SetPrimaryKey(true);
      if (columnName == u"CODE") code = attribute;
      if (columnName == u"AMOUNT") amount = attribute;
      if (columnName == u"NAME") label = attribute;
    }
    code->SetNotNull(true);
    amount->GetDataType().SetPrecision(2);
    TKORConstraint* unique = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->SetNameTemplate(QStringLiteral("UQ_") + name);
    unique->GetAttributeIDs().AddAttribute(*code);
    if (i % 4 == 0) {
      TKORConstraint* check = entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
      check->SetNameTemplate(QStringLiteral("CK_") + name);
      check->SetValue(QStringLiteral("AMOUNT >= 0"));
    }
    TKORIndex* index = entity->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IX_") + name);
    index->AttributeIDs().AddAttribute(*label);
    if (previous) {
      auto* relationship = model.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
      relationship->FKConstraint().SetNameTemplate(QStringLiteral("FK_") + name);
      relationship->SetParentObjectID(previous->ID());
      relationship->SetChildObjectID(entity->ID());
      relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
      relationship->CreateForeignKeys();
    }
    previous = entity;
  }
  model.PropagateKeys();
}

void BM_LiveCreate(benchmark::State& state, TServerKind server, const char* shipped) {
  const int tables = static_cast<int>(state.range(0));
  const std::optional<TestSupport::TServerAccess> access = TestSupport::ServerAccess(server);
  if (!access) {
    state.SkipWithError(TestSupport::SkipHint(server).c_str());
    return;
  }
  // The shipped target with the server's parameters only, so that it creates
  // the database rather than a script.
  QTemporaryDir definitions;
  const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/");
  QByteArray definition;
  {
    QFile file(source + QLatin1StringView(shipped) + QStringLiteral(".def"));
    if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("no shipped definition");
    definition = file.readAll();
  }
  const qsizetype at = definition.indexOf("\nfedbparams=");
  definition.replace(at, definition.indexOf('\n', at + 1) - at,
                     "\nfedbparams=HOST=;PORT=;DATABASENAME=;USERNAME=;PASSWORD=");
  const QString id = QLatin1StringView(shipped) + QStringLiteral("live");
  for (const QString& name : QDir(source).entryList({QStringLiteral("*_reserved.txt")}))
    QFile::copy(source + name, definitions.filePath(name));
  QFile::copy(source + QLatin1StringView(shipped) + QStringLiteral(".typ"), definitions.filePath(id + QStringLiteral(".typ")));
  {
    QFile file(definitions.filePath(id + QStringLiteral(".def")));
    if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the definition");
    file.write(definition);
  }
  const QStringList folders = DefinitionsFolders();
  SetDefinitionsFolders(QStringList{definitions.path() + u'/'} + folders);

  TKORDataDictionary model;
  model.SetTargetDBMS(id);
  BuildLiveModel(model, tables);
  model.AdjustGenerationOptions();
  const std::unique_ptr<TKORDataDictionary> prepared = model.PrepareForGeneration(false);
  QTemporaryDir logs;
  double cpu = 0;
  double wall = 0;
  int errors = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scratch = std::make_unique<TestSupport::TScratchDatabase>(server, *access);
    TestSupport::TServerAccess target = scratch->Access();
    TKORSettingsList& parameters = prepared->DDSETTINGS();
    TestSupport::StoreServerParams(parameters, target);
    TKORGenerator generator;
    generator.SetLogFolder(logs.path());
    QStringList files;
    const double cpuStart = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    state.ResumeTiming();
    generator.Run(*prepared, files);
    state.PauseTiming();
    wall += timer.nsecsElapsed() / 1e9;
    cpu += ProcessCpuSeconds() - cpuStart;
    errors = generator.ErrorCount();
    scratch.reset();
    state.ResumeTiming();
  }
  SetDefinitionsFolders(folders);
  state.counters["tables"] = tables;
  state.counters["errors"] = errors;
  state.counters["ours_pct"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK_CAPTURE(BM_LiveCreate, MariaDB, TServerKind::MariaDB, "mysql5")
    ->Arg(500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_LiveCreate, Firebird, TServerKind::Firebird, "firebird3")
    ->Arg(500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
