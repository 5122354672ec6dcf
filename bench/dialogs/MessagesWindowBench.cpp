// The messages window while it is on screen: a model check of a large model
// sends it one message per finding, each its own batch (marked, added, the
// batch's first row selected). The goal: 100,000 messages in under half a
// second, and "Check model" bound by the check itself, not by the window.

#include "WidgetBenchMain.h"
#include "fixturetarget.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "zAttribute.h"
#include "zBenchModel.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zMessagesBox.h"
#include "zMessagesPanel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace {

// The window as the main window has it: shown, docked size.
struct TShownWindow {
  TFormMessageList window;
  TShownWindow() {
    window.resize(1012, 160);
    window.show();
    QCoreApplication::processEvents();
  }
};

// Columns to link the messages to, ten to a table.
struct TColumns {
  TKORDataDictionary dictionary;
  std::vector<TKORAttribute*> columns;
  explicit TColumns(int count) {
    columns.reserve(static_cast<size_t>(count));
    for (int e = 0; static_cast<int>(columns.size()) < count; ++e) {
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      entity->SetName(QStringLiteral("TABLE_%1").arg(e));
      for (int c = 0; c < 10 && static_cast<int>(columns.size()) < count; ++c) {
        TKORAttribute* column = entity->AddChild<TKORAttribute>();
        column->SetName(QStringLiteral("COLUMN_%1").arg(c));
        columns.push_back(column);
      }
    }
  }
};

void BM_MessagesWindowFill(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  const TColumns columns(messages);
  TShownWindow shown;
  for (auto _ : state) {
    shown.window.Panel()->Clear();
    for (int i = 0; i < messages; ++i)
      shown.window.ModelMessage(i % 3 == 0 ? MessageKind::Hint : MessageKind::Warning,
                                columns.columns[static_cast<size_t>(i)], QStringLiteral("The column has no description."));
    // What the user sees of it: the last message selected and drawn.
    QCoreApplication::processEvents();
    shown.window.Panel()->ListBox()->viewport()->repaint();
  }
  state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(BM_MessagesWindowFill)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Painting the window while a message of a megabyte is among the rows shown.
void BM_MessagesWindowRepaintLongMessage(benchmark::State& state) {
  TShownWindow shown;
  shown.window.ModelMessage(MessageKind::Error, nullptr, QString(1 << 20, u'x'));
  QCoreApplication::processEvents();
  for (auto _ : state) shown.window.Panel()->ListBox()->viewport()->repaint();
}
BENCHMARK(BM_MessagesWindowRepaintLongMessage)->Unit(benchmark::kMillisecond);

struct TCheckFixture {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  explicit TCheckFixture(int tables) {
    dictionary.SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    GenerateBenchModel(dictionary, tables);
  }
};

TCheckFixture& CheckFixture(int tables) {
  static std::map<int, std::unique_ptr<TCheckFixture>> fixtures;
  auto& fixture = fixtures[tables];
  if (!fixture) fixture = std::make_unique<TCheckFixture>(tables);
  return *fixture;
}

// The model check alone, its messages counted: what "Check model" costs at best.
void BM_ModelCheckAlone(benchmark::State& state) {
  TKORDataDictionary& dictionary = CheckFixture(static_cast<int>(state.range(0))).dictionary;
  int messages = 0;
  for (auto _ : state) {
    messages = 0;
    dictionary.SetOnMessage([&](TKORNamedObject*, MessageKind, TKORNamedObject*, const QString&) { ++messages; });
    dictionary.ModelCheck();
    dictionary.SetOnMessage({});
  }
  state.counters["messages"] = messages;
}
BENCHMARK(BM_ModelCheckAlone)->Arg(4000)->Unit(benchmark::kMillisecond);

// "Check model" as the main window runs it: the check window on screen, every
// message into the messages window on screen.
void BM_CheckModelIntoTheWindow(benchmark::State& state) {
  TKORDataDictionary& dictionary = CheckFixture(static_cast<int>(state.range(0))).dictionary;
  TShownWindow shown;
  int messages = 0;
  for (auto _ : state) {
    shown.window.Panel()->Clear();
    TFormModelCheck check;
    check.SetMessageCallback([&](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      shown.window.ModelMessage(kind, object, text);
    });
    // A model with errors keeps the window open as a result box, closed here at once.
    QTimer closeResultBox;
    QObject::connect(&closeResultBox, &QTimer::timeout, &check, [&check] {
      if (QApplication::activeModalWidget() == &check && check.ObjectText() == QLatin1String("Model checked"))
        check.accept();
    });
    closeResultBox.start(0);
    check.Run(false, dictionary, QStringLiteral("bench.qtr"));
    QCoreApplication::processEvents();
    messages = shown.window.Panel()->Count();
  }
  state.counters["messages"] = messages;
}
BENCHMARK(BM_CheckModelIntoTheWindow)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
