// The object grid dialog on a model of 2,000 domains used by the columns of
// 1,000 tables: filling it (the working copies made, the rows built and the
// first domain shown in the editor) and its OK (every copy written back and
// the columns re-derived from their domains). The goal: filled in under
// 200 ms.

#include "WidgetBenchMain.h"
#include "fixturetarget.h"
#include "frmGrid.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <memory>

namespace {

struct TGridFixture {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;

  explicit TGridFixture(int domains) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    for (int i = 0; i < domains; ++i) {
      auto* domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_%1").arg(i));
      domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
      domain->SetPropertyValue(QStringLiteral("Length"), QString::number(10 + i % 50));
    }
    // Two columns of every table take a domain: each domain has a user.
    for (int t = 0; t < domains / 2; ++t) {
      auto* table = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("T_%1").arg(t));
      for (int c = 0; c < 4; ++c) {
        TKORAttribute* column = table->AddNamedAttribute(QStringLiteral("C_%1").arg(c));
        column->SetPropertyValue(QStringLiteral("DataType"),
                                 c < 2 ? QStringLiteral("@D_%1").arg(2 * t + c) : QStringLiteral("INTEGER"));
      }
    }
  }
};

TGridFixture& Fixture(int domains) {
  static std::map<int, std::unique_ptr<TGridFixture>> fixtures;
  auto& fixture = fixtures[domains];
  if (!fixture) fixture = std::make_unique<TGridFixture>(domains);
  return *fixture;
}

void BM_ObjectGridFill(benchmark::State& state) {
  TGridFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  int rows = 0;
  for (auto _ : state) {
    TFormGrid form(fixture.dictionary, KORObjectType::Domain);
    form.show();
    QCoreApplication::processEvents();
    rows = form.Grid()->RowCount();
    state.PauseTiming();
    form.hide();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ObjectGridFill)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ObjectGridApply(benchmark::State& state) {
  TGridFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TFormGrid>(fixture.dictionary, KORObjectType::Domain);
    form->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    form->ApplyChanges();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ObjectGridApply)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
