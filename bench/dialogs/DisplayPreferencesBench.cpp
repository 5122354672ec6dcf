#include "BenchProjectDiagram.h"
#include "BenchSupport.h"
#include "WidgetBenchMain.h"
#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmDisplayPreferences.h"
#include "zDiagrams.h"
#include "zProject.h"
#include "zProjects.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>

// A display preference changed in the display preferences dialog and stored:
// every entity symbol of the diagram takes the new fonts and indicators and
// re-measures, every connector re-routes, symbols on the old default colour
// take the new one, and the window showing the diagram (1920 x 1080, scrolled
// to the middle) repaints. The main diagram shows every table of the generated
// model and every relationship between them. The goal: under half a second
// at 16,000 tables.

namespace {

void BM_StoreDisplayPreferenceAndRepaint(benchmark::State& state) {
  RegisterDiagramCanvas();
  QTemporaryDir folder;
  TKORProjects projects;
  projects.SetNewProjectFolder(folder.path());
  TKORProject* project = projects.NewProject();
  project->DataDictionary().SetTargetDBMS(BenchSupport::TargetID());
  TKORDiagram* main = project->Diagrams().NewMainDiagram();
  GenerateBenchModel(project->DataDictionary(), static_cast<int>(state.range(0)));
  ShowModelOnDiagram(*project, main);
  TCVPanel& panel = *DiagramPanel(main);
  {
    TCVPanelView view(&panel);
    view.resize(1920, 1080);
    view.show();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
      // Each round changes the indicators and the default entity colour, so
      // every symbol has something to take and most change their width.
      TKORDisplayPreferences values;
      values.Assign(project->Diagrams().DisplayPreferences());
      values.SetValue(QStringLiteral("IndicatorBitmaps"), QString::number(round % 3));
      values.SetValue(QStringLiteral("DefEntColor"), QString::number(round % 2 ? clWhite : clCream));
      values.SetValue(QStringLiteral("PKIndicator"), round % 2 ? QStringLiteral("#") : QStringLiteral("PK"));
      ++round;
      StoreDisplayPreferences(project->Diagrams(), values);
      // The scene's index catches up and the window paints, as after the dialog closed.
      QCoreApplication::processEvents();
      view.viewport()->repaint();
    }
  }
  state.counters["symbols"] = static_cast<double>(panel.Controls().size() + panel.Connectors().size());
  project->Close();
  SetDiagramCanvasFactory({});
}
BENCHMARK(BM_StoreDisplayPreferenceAndRepaint)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
