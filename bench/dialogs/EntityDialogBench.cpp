// The entity dialog on a table of 1,000 columns, shown on the project's main
// diagram: opening it on the Attributes page (the first column selected and
// its name cell open for editing) and adding a column there (the row made,
// selected and its name cell opened; the table's symbol follows). The goals:
// open in under 150 ms, a column added in under 20 ms.

#include "WidgetBenchMain.h"
#include "cvDiagramCanvas.h"
#include "fixturetarget.h"
#include "frmEntity.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zProject.h"
#include "zProjects.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <iterator>
#include <memory>

namespace {

struct TEntityFixture {
  TestSupport::TFixtureTarget target;
  QTemporaryDir folder;
  TKORProjects projects;
  TKORProject* project = nullptr;
  TKOREntity* entity = nullptr;

  explicit TEntityFixture(int columns) {
    RegisterDiagramCanvas();
    projects.SetNewProjectFolder(folder.path());
    project = projects.NewProject();
    project->DataDictionary().SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    TKORDiagram* diagram = project->Diagrams().NewMainDiagram();
    entity = static_cast<TKOREntity*>(project->AddObjectToDiagram(KORObjectType::Entity, diagram, 10, 10, 0, 0));
    entity->SetName(QStringLiteral("WIDE"));
    static const char* const types[] = {"INTEGER", "VARCHAR", "DECIMAL", "DATE", "TIMESTAMP", "CHAR", "BOOLEAN"};
    for (int i = 0; i < columns; ++i) {
      TKORAttribute* column = entity->AddNamedAttribute(QStringLiteral("COLUMN_%1").arg(i + 1));
      column->SetPropertyValue(QStringLiteral("DataType"), QLatin1String(types[i % std::size(types)]));
      if (i < 2) column->SetPrimaryKey(true);
      if (i % 3 == 0) column->SetNotNull(true);
    }
  }
  ~TEntityFixture() {
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
  }
};

// Until the cell editor the grid opens from the event loop is up.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BM_EntityDialogOpen(benchmark::State& state) {
  TEntityFixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto form = std::make_unique<TFormEntity>(*fixture.entity, TFormEntity::Attributes);
    form->SetObjectToFocus(fixture.entity);
    form->show();
    Settle();
    benchmark::DoNotOptimize(form->AttributeGrid()->IsEditing());
    state.PauseTiming();
    form->reject();
    form.reset();
    Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EntityDialogOpen)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EntityDialogAddColumn(benchmark::State& state) {
  TEntityFixture fixture(static_cast<int>(state.range(0)));
  auto form = std::make_unique<TFormEntity>(*fixture.entity, TFormEntity::Attributes);
  form->show();
  Settle();
  QToolButton* add = form->AttributeGrid()->Button(GridButton::Add);
  for (auto _ : state) {
    add->click();
    Settle();
    benchmark::DoNotOptimize(form->AttributeGrid()->FocusedObject());
  }
  state.counters["columns"] = fixture.entity->Attributes().Count();
  form->reject();
}
// A fixed number of additions, so that the table stays near its size.
BENCHMARK(BM_EntityDialogAddColumn)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
