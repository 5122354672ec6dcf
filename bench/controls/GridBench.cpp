/*
 * Times two list grids, one bound to a list of row objects and one filled from XML text, from
 * opening through painting and scrolling. Rows are built before the timed loop, so their
 * construction is not measured. Each benchmark then opens a grid of 600 by 400 and renders its
 * viewport into a pixmap of the same size, which is made once and reused. Opening benchmarks also
 * time the grid's destruction, since the grid goes out of scope within each iteration.
 */
#include "zGrid.h"
#include "zXMLGrid.h"
#include "zXml.h"
#include "WidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// A list row as the domain or view lists show it: a few properties by name.
class TBenchRow : public TKORNamedObject {
public:
  explicit TBenchRow(int number) : TKORNamedObject(nullptr), m_number(number) {}
  QString GetPropertyValue(const QString& name) const override {
    if (name == QLatin1String("POS")) return QString::number(m_number);
    if (name == QLatin1String("PK")) return m_number % 3 == 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    // Any other name gives a text unique to the row: row 7 answers "NAME_7" for NAME and "TYPE_7"
    // for TYPE.
    return name + QLatin1Char('_') + QString::number(m_number);
  }
  PropertyState GetPropertyState(const QString& name) const override {
    // Rows 0, 5, 10 and so on have a read-only TYPE, so both states occur among the rows painted.
    return name == QLatin1String("TYPE") && m_number % 5 == 0 ? PropertyState::ReadOnly : PropertyState::Editable;
  }

private:
  int m_number;
};

// Paints what the user sees: the view's viewport, into an off-screen picture.
void PaintViewport(QTreeView* view, QPixmap& canvas) { view->viewport()->render(&canvas); }

// Shows every page once, from the top to the bottom.
void ScrollThrough(QTreeView* view, QPixmap& canvas) {
  QScrollBar* bar = view->verticalScrollBar();
  // A page step of 0 would never advance the loop, hence the minimum of 1.
  for (int value = 0; value <= bar->maximum(); value += std::max(bar->pageStep(), 1)) {
    bar->setValue(value);
    PaintViewport(view, canvas);
  }
}

// Owns the rows and offers them as the raw pointer list a grid binds to, in the same order. It
// must outlive a grid opened on it.
struct TGridFixture {
  explicit TGridFixture(int rows) {
    for (int i = 0; i < rows; ++i) objects.push_back(std::make_unique<TBenchRow>(i));
    for (auto& object : objects) list << object.get();
  }
  std::vector<std::unique_ptr<TBenchRow>> objects;
  QList<TKORNamedObject*> list;
};

std::unique_ptr<TKORGrid> OpenGrid(QList<TKORNamedObject*>& list) {
  auto grid = std::make_unique<TKORGrid>();
  grid->resize(600, 400);
  grid->AddColumn(QStringLiteral("Name"), QStringLiteral("NAME"), {}, GridEditorKind::Edit, 150);
  grid->AddColumn(QStringLiteral("Type"), QStringLiteral("TYPE"), QStringLiteral("INTEGER,CHAR"),
                  GridEditorKind::EditableCombo, 120);
  grid->AddColumn(QStringLiteral("Position"), QStringLiteral("POS"), {}, GridEditorKind::Integer, 60);
  grid->AddColumn(QStringLiteral("PK"), QStringLiteral("PK"), {}, GridEditorKind::CheckBox, 30);
  // The grid gets the list's address, which is why the parameter is a non-const reference and a
  // temporary won't do.
  grid->SetBoundList(&list);
  grid->show();
  grid->RefreshRows();
  return grid;
}

void BM_GridOpen(benchmark::State& state) {
  TGridFixture fixture(static_cast<int>(state.range(0)));
  QPixmap canvas(600, 400);
  for (auto _ : state) {
    auto grid = OpenGrid(fixture.list);
    PaintViewport(grid->View(), canvas);
  }
}
BENCHMARK(BM_GridOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridScroll(benchmark::State& state) {
  TGridFixture fixture(static_cast<int>(state.range(0)));
  QPixmap canvas(600, 400);
  // Opened outside the loop, so only scrolling and painting are timed.
  auto grid = OpenGrid(fixture.list);
  for (auto _ : state) ScrollThrough(grid->View(), canvas);
}
BENCHMARK(BM_GridScroll)->Arg(10000)->Unit(benchmark::kMillisecond);

std::unique_ptr<TKORXMLGrid> OpenXmlGrid(const QString& text) {
  auto grid = std::make_unique<TKORXMLGrid>();
  grid->resize(600, 400);
  grid->AddColumn(QStringLiteral("Name"), QStringLiteral("NAME"), true, 200);
  grid->AddColumn(QStringLiteral("Type"), QStringLiteral("TYPE"), true, 120);
  grid->AddColumn(QStringLiteral("Status"), QStringLiteral("STATUS"), false, 40);
  // Must equal the block tag written by DifferenceRows, as the column names must equal its element
  // tags. Tag and text are set before LoadRows is called.
  grid->RowTag = QStringLiteral("DIFFITEM");
  grid->XmlText = text;
  grid->show();
  grid->LoadRows();
  return grid;
}

QString DifferenceRows(int rows) {
  QString text;
  for (int i = 0; i < rows; ++i)
    text += XmlBlock(QStringLiteral("DIFFITEM"), XmlElement(QStringLiteral("NAME"), QStringLiteral("TABLE_%1").arg(i)) +
                                                     XmlElement(QStringLiteral("TYPE"), QStringLiteral("Table")) +
                                                     XmlElement(QStringLiteral("STATUS"), QStringLiteral("changed")));
  return text;
}

void BM_XMLGridOpenAndScroll(benchmark::State& state) {
  const QString text = DifferenceRows(static_cast<int>(state.range(0)));
  QPixmap canvas(600, 400);
  for (auto _ : state) {
    auto grid = OpenXmlGrid(text);
    ScrollThrough(grid->View(), canvas);
  }
}
BENCHMARK(BM_XMLGridOpenAndScroll)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The pixmaps and widgets need the QApplication that RunWidgetBenchmarks creates before running
// any benchmark.
int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
