/*
 * Calls a diagram panel's mouse, key, paint, layout and hit-testing methods directly, without a
 * widget, and compares the events fired and the state left behind with expected values. For mouse
 * gestures, TRecordedPanel turns the panel's callbacks into strings and Drive turns a list of
 * steps into panel calls, so a gesture and its outcome fit in one table row. The other tests
 * mostly build a bare TCVPanel with just the controls they need. Where scrolling matters a
 * TRecordingHost stands in for the window, and it has to be attached before use and detached
 * before the test ends.
 */
#include "cvTestObjects.h"
#include "zExceptions.h"
#include "zTextArea.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

namespace {

// A panel with the events recorded as text, in the order they fire:
// "click:canvas", "click:A", "popup:none", "dblclick:B", "connect:A>B",
// "connectmode", "insert", "select:2", "pan:0".
struct TRecordedPanel {
  TCVPanel panel;
  QStringList events;
  TTestControl* a;
  TTestControl* b;
  TTestControl* text;  // not connectable
  TTestConnector* line;

  // The objects are added before the handlers are set, so building the panel records nothing. The
  // handlers capture this, so a TRecordedPanel must stay where it was built: a copy's handlers
  // would still write to the first one's events.
  TRecordedPanel() {
    panel.SetShowGrid(false);
    a = AddControl(panel, 100, 100);
    b = AddControl(panel, 400, 100);
    text = AddControl(panel, 100, 400);
    text->SetConnectable(false);
    line = AddConnector(panel, a, b, {{200, 150}, {400, 150}});
    // Only compares addresses and never looks into the object, so it can name one whatever state
    // it is in. The handlers take it by value because it is a local of the constructor and would
    // be gone when they run.
    auto name = [this](TCVObject* object) -> QString {
      if (object == nullptr) return "canvas";
      if (object == a) return "A";
      if (object == b) return "B";
      if (object == text) return "T";
      if (object == line) return "L";
      return "?";
    };
    panel.OnObjectClick = [this, name](TCVObject* object) { events << "click:" + name(object); };
    panel.OnObjectPopup = [this, name](TCVObject* object) {
      events << "popup:" + (object != nullptr ? name(object) : QString("none"));
    };
    panel.OnObjectDblClick = [this, name](TCVObject* object) { events << "dblclick:" + name(object); };
    // Asks the panel for both ends while the handler runs, so the panel must not drop source and
    // target until OnConnect has returned. That is why "connect:A>B" comes before "connectmode:0"
    // in the tables.
    panel.OnConnect = [this, name](TCVPanel* sender) {
      events << "connect:" + name(sender->ConnectSource()) + ">" + name(sender->ConnectTarget());
    };
    panel.OnConnectModeChange = [this](TCVPanel* sender) { events << QString("connectmode:%1").arg(sender->ConnectMode()); };
    panel.OnInsert = [this](TCVPanel*) { events << "insert"; };
    panel.OnSelectionChange = [this](TCVSelection* selection) { events << QString("select:%1").arg(selection->Count()); };
    panel.OnPan = [this](TCVPanel*, int phase) { events << QString("pan:%1").arg(phase); };
  }

  // Tests compare the whole list, order included: after a shift press on B with A selected they
  // expect A, then B.
  QList<TCVObject*> Selected() const { return panel.Selection().Objects(); }
};

// There is a press for the right button but no release: Release stands for the left button, so the
// right press rows end with the press.
enum class Act { Press, ShiftPress, RightPress, Move, Release, DoubleClick };
struct Step {
  Act act;
  int x, y;
};

// Keeps nothing between calls. A test can therefore drive half a gesture, delete an object, and
// drive the rest with a second call.
void Drive(TRecordedPanel& p, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.act) {
      case Act::Press: p.panel.MouseDown(Qt::LeftButton, Qt::NoModifier, step.x, step.y); break;
      case Act::ShiftPress: p.panel.MouseDown(Qt::LeftButton, Qt::ShiftModifier, step.x, step.y); break;
      case Act::RightPress: p.panel.MouseDown(Qt::RightButton, Qt::NoModifier, step.x, step.y); break;
      // A move carries no button, so whether it drags, bands, pans or connects depends on what the
      // panel remembers from the press.
      case Act::Move: p.panel.MouseMove(Qt::NoModifier, step.x, step.y); break;
      case Act::Release: p.panel.MouseUp(Qt::LeftButton, Qt::NoModifier, step.x, step.y); break;
      case Act::DoubleClick:
        // MouseDown has no argument for a double click, so the flag must be set before the press
        // it belongs to.
        p.panel.SetDoubleClickPending();
        p.panel.MouseDown(Qt::LeftButton, Qt::NoModifier, step.x, step.y);
        break;
    }
  }
}

// Each row is one gesture on a fresh panel. With A at 100,100, B at 400,100, T at 100,400 and the
// connector along y 150 between x 200 and 400, a step at 150,150 hits A, 450,150 hits B, 300,150
// hits the connector, 150,450 hits T and 900,900 hits nothing.
TEST(CanvasPanel, MouseSequencesFireTheirEventsInOrder) {
  struct Case {
    const char* name;
    // May be null, as may check; the loop tests both before calling them, because calling an empty
    // std::function throws.
    std::function<void(TRecordedPanel&)> prepare;
    std::vector<Step> steps;
    // The complete list: an event too many fails the row just as a missing one does.
    QStringList events;
    std::function<void(TRecordedPanel&)> check;
  };
  const Case cases[] = {
      {"right press: popup with the object, then a click with the canvas", nullptr,
       {{Act::RightPress, 150, 150}}, {"popup:A", "click:canvas"}, nullptr},
      {"right press on nothing", nullptr, {{Act::RightPress, 900, 900}}, {"popup:none", "click:canvas"}, nullptr},
      {"press on a control selects it", nullptr, {{Act::Press, 150, 150}, {Act::Release, 150, 150}},
       {"click:A", "select:1"}, [](TRecordedPanel& p) { EXPECT_EQ(p.Selected(), QList<TCVObject*>{p.a}); }},
      {"shift press adds a control", [](TRecordedPanel& p) { p.panel.Selection().Add(p.a); },
       {{Act::ShiftPress, 450, 150}, {Act::Release, 450, 150}}, {"click:B", "select:2"},
       [](TRecordedPanel& p) { EXPECT_EQ(p.Selected(), (QList<TCVObject*>{p.a, p.b})); }},
      {"shift press on a connector replaces the selection",
       [](TRecordedPanel& p) { p.panel.Selection().AddAll({p.a, p.b}); },
       {{Act::ShiftPress, 300, 150}, {Act::Release, 300, 150}}, {"click:L", "select:1"},
       [](TRecordedPanel& p) { EXPECT_EQ(p.Selected(), QList<TCVObject*>{p.line}); }},
      {"press on empty space clears, ends connect mode and bands only what lies wholly inside",
       [](TRecordedPanel& p) {
         // T starts out selected so that the row can show it being dropped. The expected events
         // hold no "select:0": losing the old selection and gaining A are reported as the single
         // "select:1" at the end.
         p.panel.Selection().Add(p.text);
         p.panel.SetConnectMode(true);
         p.events.clear();
       },
       {{Act::Press, 50, 50}, {Act::Move, 300, 300}, {Act::Move, 250, 450}, {Act::Release, 250, 450}},
       {"connectmode:0", "click:canvas", "select:1"},
       [](TRecordedPanel& p) {
         // The band ends as 50,50 to 250,450. A lies wholly inside it, T starts at y 400 and
         // sticks out below, and the connector runs on to x 400. The first move, to 300,300, shows
         // that the last position counts and not the widest one.
         EXPECT_EQ(p.Selected(), QList<TCVObject*>{p.a});
         // An empty rectangle means that no band is shown, so nothing is left to draw after the
         // release.
         EXPECT_EQ(p.panel.RubberBand(), TRect{});
       }},
      {"connect: source on press, target on release", [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Move, 300, 160}, {Act::Release, 450, 150}},
       {"click:A", "connect:A>B", "connectmode:0"},
       [](TRecordedPanel& p) { EXPECT_EQ(p.panel.ConnectLine(), TRect{}); }},
      {"connect: a press on a non-connectable control sets no source",
       [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 450}, {Act::Release, 450, 150}}, {"click:T"},
       [](TRecordedPanel& p) { EXPECT_TRUE(p.panel.ConnectMode()); }},
      // Click, then click: a press released in place on the source leaves the
      // target to the next press.
      {"connect: click the source, then the target", [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Release, 151, 150}, {Act::Move, 300, 160}, {Act::Press, 450, 150},
        {Act::Release, 450, 150}},
       {"click:A", "connect:A>B", "connectmode:0"}, nullptr},
      {"connect: clicking the source twice connects it to itself", [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Release, 150, 150}, {Act::DoubleClick, 150, 150}, {Act::Release, 150, 150}},
       {"click:A", "connect:A>A", "connectmode:0"}, nullptr},
      {"connect: a drag out of the source and back connects it to itself",
       [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Move, 150, 60}, {Act::Move, 151, 150}, {Act::Release, 151, 150}},
       {"click:A", "connect:A>A", "connectmode:0"}, nullptr},
      {"connect: a second click on empty space connects nothing", [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Release, 150, 150}, {Act::Press, 900, 900}, {Act::Release, 900, 900}},
       {"click:A", "connectmode:0"}, nullptr},
      {"connect: a release over a non-connectable control ends without connecting",
       [](TRecordedPanel& p) { p.panel.SetConnectMode(true); },
       {{Act::Press, 150, 150}, {Act::Release, 150, 450}}, {"click:A", "connectmode:0"}, nullptr},
      {"double click", nullptr, {{Act::Press, 450, 150}, {Act::Release, 450, 150}, {Act::DoubleClick, 450, 150}},
       {"click:B", "select:1", "dblclick:B", "click:B"}, nullptr},
      {"insert mode: one insert, then normal again", [](TRecordedPanel& p) { p.panel.SetInsertMode(true); },
       {{Act::Press, 700, 700}, {Act::Release, 700, 700}}, {"insert", "click:canvas"},
       [](TRecordedPanel& p) {
         // The mode lasts for one press, while the press point outlives both the mode and the
         // release, so it can still be read after the gesture.
         EXPECT_FALSE(p.panel.InsertMode());
         EXPECT_EQ(p.panel.PressPoint(), QPoint(700, 700));
       }},
      {"pan: no click, phases 0 and 2, armed again", [](TRecordedPanel& p) { p.panel.StartPanMode(); },
       {{Act::Press, 150, 150}, {Act::Move, 100, 100}, {Act::Release, 100, 100}}, {"pan:0", "pan:1", "pan:2"},
       [](TRecordedPanel& p) {
         // Phase 0 comes from the press, 1 from the move and 2 from the release. Going back to
         // Armed means the next press pans again without another StartPanMode. The press was on A,
         // yet A must not become selected.
         EXPECT_EQ(p.panel.GetPanState(), TCVPanel::PanState::Armed);
         EXPECT_TRUE(p.Selected().isEmpty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, since gestures leave selection, modes and press state behind that
    // would change the next row.
    TRecordedPanel p;
    if (c.prepare) c.prepare(p);
    // Drops what prepare itself caused, such as the selection change of an Add, so only the driven
    // steps are compared.
    p.events.clear();
    Drive(p, c.steps);
    EXPECT_EQ(p.events, c.events);
    if (c.check) c.check(p);
  }
}

// The exception has to pass through MouseUp to the caller, but the panel must still leave connect
// mode and forget its source. Otherwise the next press would carry on with the connection that was
// refused.
TEST(CanvasPanel, AFailingConnectHandlerStillEndsConnectMode) {
  TRecordedPanel p;
  // Replaces the recording handler, so no "connect:" text is written here.
  p.panel.OnConnect = [](TCVPanel*) { throw EKORError("refused"); };
  p.panel.SetConnectMode(true);
  p.panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 150, 150);
  EXPECT_THROW(p.panel.MouseUp(Qt::LeftButton, Qt::NoModifier, 450, 150), EKORError);
  EXPECT_FALSE(p.panel.ConnectMode());
  EXPECT_EQ(p.panel.ConnectSource(), nullptr);
}

TEST(CanvasPanel, HitsControlsBeforeConnectorsBeforeBackgroundControlsTopmostFirst) {
  TCVPanel panel;
  // The box lies under everything else. If background controls were tested with the others, or
  // first, it could hide the connector at 400,122.
  TTestControl* box = AddControl(panel, 0, 0, 1000, 1000);
  box->SetBackground(true);
  TTestControl* lower = AddControl(panel, 100, 100);
  TTestControl* upper = AddControl(panel, 150, 150);
  TTestConnector* line = AddConnector(panel, lower, upper, {{180, 120}, {600, 120}});
  // Both controls cover 170,170; the one added later wins.
  EXPECT_EQ(panel.ObjectAt(170, 170), upper);
  EXPECT_EQ(panel.ObjectAt(120, 120), lower);
  // The connector runs at y 120, so a point two pixels off still hits it, and it comes before the
  // box that also covers the point.
  EXPECT_EQ(panel.ObjectAt(400, 122), line);
  EXPECT_EQ(panel.ConnectorAt(400, 122), line);
  EXPECT_EQ(panel.ObjectAt(700, 700), box);
  EXPECT_EQ(panel.ObjectAt(1200, 700), nullptr);
  // Only the connector and the background box are at this point, and neither can be an end of a
  // connection.
  EXPECT_EQ(panel.ConnectableAt(400, 122), nullptr);
  // Hit testing is in scrolled pixels: at zoom 50 the upper control starts at 75.
  panel.SetZoom(50);
  // Pixel 80 at zoom 50 is unit 160, which lies in both controls, so the topmost rule holds at
  // other zooms too.
  EXPECT_EQ(panel.ObjectAt(80, 80), upper);
}

// The index is cut to the diagram's size: a large diagram, objects far apart
// and a connector across most of it are found again after the diagram grows
// under them (the index is rebuilt then).
TEST(CanvasPanel, HitsAcrossALargeDiagramAlsoAfterItGrows) {
  TCVPanel panel;
  // Asserted, not just expected: the far control would not fit into the diagram without the new
  // size, and the checks below would mean nothing.
  ASSERT_TRUE(panel.SetDiagramWidth(40000));
  ASSERT_TRUE(panel.SetDiagramHeight(60000));
  TTestControl* nearCorner = AddControl(panel, 20, 20);
  TTestControl* farCorner = AddControl(panel, 39800, 59800);
  TTestControl* middle = AddControl(panel, 20000, 30000);
  TTestConnector* across = AddConnector(panel, nearCorner, farCorner, {{120, 70}, {39850, 70}, {39850, 59800}});
  // Captures by reference and takes no arguments, so the same expectations run before and after
  // the diagram grows.
  auto expectHits = [&] {
    EXPECT_EQ(panel.ObjectAt(50, 50), nearCorner);
    EXPECT_EQ(panel.ObjectAt(39850, 59850), farCorner);
    EXPECT_EQ(panel.ObjectAt(20050, 30050), middle);
    // One pixel beside the long horizontal stretch at y 70, far from both of its ends; the next
    // check does the same for the vertical stretch at x 39850.
    EXPECT_EQ(panel.ConnectorAt(20000, 71), across);
    EXPECT_EQ(panel.ConnectorAt(39851, 30000), across);
    EXPECT_EQ(panel.ObjectAt(20000, 30500), nullptr);
    // The whole diagram as the rectangle gives each control once and leaves the connector out.
    EXPECT_EQ(panel.ControlsInRect(TRect{0, 0, 40000, 60000}).size(), 3);
  };
  expectHits();
  ASSERT_TRUE(panel.SetDiagramWidth(90000));
  ASSERT_TRUE(panel.SetDiagramHeight(120000));
  expectHits();
}

TEST(CanvasPanel, ZoomAndScrollSettings) {
  TCVPanel panel;
  TRecordingHost host;
  panel.SetHost(&host);
  TTestControl* control = AddControl(panel, 100, 100);
  panel.Selection().Add(control);
  // A zoom outside 10 to 200 is ignored, not cut to the nearest limit: 9 and 201 are one past the
  // ends and leave 100 in place. An ignored call also keeps the selection, while the accepted zoom
  // of 10 below clears it.
  for (int zoom : {5, 250, 9, 201}) {
    panel.SetZoom(zoom);
    EXPECT_EQ(panel.Zoom(), 100);
    EXPECT_EQ(panel.Selection().Count(), 1);
  }
  // The increment follows the zoom: 10 at zoom 100, 1 at zoom 10.
  EXPECT_EQ(panel.ScrollIncrement(), 10);
  panel.SetZoom(10);
  EXPECT_EQ(panel.ScrollIncrement(), 1);
  EXPECT_EQ(panel.Selection().Count(), 0);
  // Grid 8 at zoom 10 is less than a pixel: the step stays 1 pixel.
  EXPECT_EQ(panel.ZoomedGridSize(), 1);
  // With a step of one pixel there is nothing to round to, so the rectangle comes back unchanged.
  EXPECT_EQ(panel.SnapRect(TRect{5, 7, 20, 20}), (TRect{5, 7, 20, 20}));
  // Unlike the zoom, a grid size out of range is cut to the limits 1 and 200. A size of 0 must not
  // get through, as it would leave no step to snap to.
  panel.SetGridSize(0);
  EXPECT_EQ(panel.GridSize(), 1);
  panel.SetGridSize(100000);
  EXPECT_EQ(panel.GridSize(), 200);
  // The host is declared after the panel and so is destroyed first; detaching it keeps the panel
  // from holding a dead pointer while it is destroyed.
  panel.SetHost(nullptr);
}

// The limit is the symbol's far edge plus 4 units of shadow: 1000 + 200 + 4 = 1204 across and 2000
// + 300 + 4 = 2304 down. One unit less is refused.
TEST(CanvasPanel, RefusesADiagramSizeThatCutsASymbolOrItsShadow) {
  TCVPanel panel;
  AddControl(panel, 1000, 2000, 200, 300);
  EXPECT_FALSE(panel.SetDiagramWidth(1203));
  // A refused size changes nothing: the width is still the 9900 a new panel starts with.
  EXPECT_EQ(panel.DiagramWidth(), 9900);
  EXPECT_TRUE(panel.SetDiagramWidth(1204));
  EXPECT_FALSE(panel.SetDiagramHeight(2303));
  EXPECT_TRUE(panel.SetDiagramHeight(2304));
  EXPECT_EQ(panel.DiagramHeight(), 2304);
}

// A cell is written "column,row". With pages 900 wide, x 100 falls in column 0 and x 2000 in
// column 2, which covers 1800 to 2699. Column 1 is needed only once a connector crosses it.
TEST(CanvasPanel, PageCellsCoverTheSymbolsAndTheBlocksBetweenConnectedOnes) {
  TCVPanel panel;
  TTestControl* a = AddControl(panel, 100, 100);
  TTestControl* b = AddControl(panel, 2000, 100);
  TPageCells cells;
  panel.GetPageCells(cells, 900, 1000, false);
  EXPECT_EQ(cells, (TPageCells{"0,0", "2,0"}));
  AddConnector(panel, a, b, {{200, 150}, {2000, 150}});
  panel.GetPageCells(cells, 900, 1000, false);
  EXPECT_EQ(cells, (TPageCells{"0,0", "1,0", "2,0"}));
  panel.Selection().Add(a);
  // Only A is selected, so neither B nor the connector to it counts. The earlier cells are gone as
  // well: the call replaces the contents of the set.
  panel.GetPageCells(cells, 900, 1000, true);
  EXPECT_EQ(cells, (TPageCells{"0,0"}));
}

// The first argument limits the extent to the selection, the second adds the 4 units of shadow:
// 500 + 100 = 600 without it and 604 with it, and 300 + 50 + 4 = 354 at the bottom.
TEST(CanvasPanel, ExtentsCountSelfConnectorLoops) {
  TCVPanel panel;
  // With no symbols the extent is plain 0, without a shadow added.
  EXPECT_EQ(panel.GetExtentRight(false, true), 0);
  TTestControl* a = AddControl(panel, 100, 200, 100, 50);
  AddControl(panel, 500, 300, 100, 50);
  EXPECT_EQ(panel.GetExtentLeft(false), 100);
  EXPECT_EQ(panel.GetExtentTop(false), 200);
  EXPECT_EQ(panel.GetExtentRight(false, false), 600);
  EXPECT_EQ(panel.GetExtentRight(false, true), 604);
  EXPECT_EQ(panel.GetExtentBottom(false, true), 354);
  // The loop reaches x 60 and y 160, beyond its control at 100 and 200, so the left and top
  // extents must move out with it.
  AddConnector(panel, a, a, {{150, 200}, {150, 160}, {60, 160}, {60, 220}, {100, 220}});
  EXPECT_EQ(panel.GetExtentLeft(false), 60);
  EXPECT_EQ(panel.GetExtentTop(false), 160);
  panel.Selection().Add(a);
  // Only A counts now: 100 + 100 = 200. Its loop reaches no further right than 150.
  EXPECT_EQ(panel.GetExtentRight(true, false), 200);
  QList<TCVObject*> items;
  // The loop was not selected itself; it comes along because both of its ends are on the selected
  // control.
  panel.GetSelectedItems(items);
  EXPECT_EQ(items.size(), 2);  // the control and its loop
}

TEST(CanvasPanel, SelectAllFiresOneChange) {
  TCVPanel panel;
  for (int i = 0; i < 50; ++i) AddControl(panel, i * 120, 0);
  AddConnector(panel, panel.GetControl(0), panel.GetControl(1), {{100, 50}, {120, 50}});
  int changes = 0;
  // Set after the controls are added, so only SelectAll is counted. One event for 50 objects
  // spares a listener 50 updates.
  panel.OnSelectionChange = [&](TCVSelection*) { ++changes; };
  panel.SelectAll();
  EXPECT_EQ(changes, 1);
  // 50 and not 51: the connector is left out.
  EXPECT_EQ(panel.Selection().Count(), 50);
  EXPECT_EQ(panel.Selection().GetControlCount(), 50);
}

// The control starts on the grid, at 160 = 20 * 8. The rows build on each other, each starting
// where the last one ended, so their order matters. The last row shows that Ctrl makes no
// difference while snapping.
TEST(CanvasPanel, ArrowKeysStepByTheGridAlikeInEveryDirectionWhileSnapping) {
  TCVPanel panel;
  TTestControl* control = AddControl(panel, 160, 160);
  panel.Selection().Add(control);
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QPoint expected;
  };
  const Case cases[] = {
      {Qt::Key_Right, Qt::NoModifier, {168, 160}}, {Qt::Key_Down, Qt::NoModifier, {168, 168}},
      {Qt::Key_Left, Qt::NoModifier, {160, 168}},  {Qt::Key_Up, Qt::NoModifier, {160, 160}},
      {Qt::Key_Right, Qt::ControlModifier, {168, 160}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(panel.KeyDown(c.key, c.modifiers));
    EXPECT_EQ(QPoint(control->Left(), control->Top()), c.expected) << c.key;
  }
  // The result tells the caller whether the key was used; a letter is left for others to handle.
  EXPECT_FALSE(panel.KeyDown(Qt::Key_A, Qt::NoModifier));
  // Without snapping: one pixel, or the grid size with Ctrl, in units at the zoom.
  panel.SetSnapToGrid(false);
  panel.Selection().Add(control);
  panel.KeyDown(Qt::Key_Right, Qt::NoModifier);
  EXPECT_EQ(control->Left(), 169);
  panel.SetZoom(50);
  // Selected again because the change of zoom cleared the selection, and without one the key would
  // move nothing.
  panel.Selection().Add(control);
  panel.KeyDown(Qt::Key_Left, Qt::ControlModifier);
  // The grid size of 8 is taken as pixels here, and at zoom 50 that is 16 units: 169 - 16 = 153.
  EXPECT_EQ(control->Left(), 153);
}

// Each block stops a gesture halfway, deletes an object it depends on and then finishes the
// gesture. The panel must forget the object at once, since the later move and release would
// otherwise work on one that is gone.
TEST(CanvasPanel, DeletingObjectsInTheMiddleOfADragLeavesNothingBehind) {
  {
    TRecordedPanel p;
    Drive(p, {{Act::Press, 150, 150}, {Act::Move, 200, 200}});
    ASSERT_EQ(p.panel.MoveTarget(), p.a);
    p.a->Delete();
    EXPECT_EQ(p.panel.MoveTarget(), nullptr);
    Drive(p, {{Act::Move, 220, 220}, {Act::Release, 220, 220}});
    EXPECT_TRUE(p.Selected().isEmpty());
  }
  {
    TRecordedPanel p;
    Drive(p, {{Act::Press, 300, 150}, {Act::Move, 300, 180}});
    ASSERT_EQ(p.panel.DraggedConnector(), p.line);
    p.b->Delete();  // takes the connector along
    EXPECT_EQ(p.panel.DraggedConnector(), nullptr);
    Drive(p, {{Act::Move, 300, 200}, {Act::Release, 300, 200}});
  }
  {
    TRecordedPanel p;
    p.panel.SetConnectMode(true);
    Drive(p, {{Act::Press, 150, 150}});
    ASSERT_EQ(p.panel.ConnectSource(), p.a);
    p.a->Delete();
    EXPECT_EQ(p.panel.ConnectSource(), nullptr);
    Drive(p, {{Act::Move, 300, 150}, {Act::Release, 450, 150}});
    // The colon matters: "connect:" does not match "connectmode:0", which may be recorded here.
    EXPECT_TRUE(p.events.filter("connect:").isEmpty());
  }
  {
    // A click handler that deletes what was clicked.
    TRecordedPanel p;
    // The handler runs inside MouseDown, so the panel has to notice on return that its object is
    // gone before it starts a drag. A click on the canvas passes null, hence the test.
    p.panel.OnObjectClick = [&p](TCVObject* object) {
      if (object != nullptr) object->Delete();
    };
    Drive(p, {{Act::Press, 150, 150}, {Act::Move, 200, 200}, {Act::Release, 200, 200}});
    EXPECT_EQ(p.panel.Controls().size(), 2);
    EXPECT_EQ(p.panel.MoveTarget(), nullptr);
  }
}

TEST(CanvasPanel, ReleaseUnlinksEveryObjectFromItsModelObject) {
  TCVPanel panel;
  AddControl(panel, 0, 0);
  AddControl(panel, 200, 0);
  AddConnector(panel, panel.GetControl(0), panel.GetControl(1), {{100, 50}, {200, 50}});
  // Selects first, so that Release has a selection to drop as well as objects.
  panel.SelectAll();
  panel.Release();
  EXPECT_TRUE(panel.Controls().isEmpty());
  EXPECT_TRUE(panel.Connectors().isEmpty());
  EXPECT_EQ(panel.Selection().Count(), 0);
  // Checked apart from the lists, because an item can stay in the scene after the panel has
  // forgotten it.
  EXPECT_EQ(panel.Scene()->items().size(), 0);
}

}  // namespace

namespace {

TEST(CanvasPanel, PaintsBackgroundControlsThenShadowsThenConnectorsThenControls) {
  TCVPanel panel;
  // Grid and page dividers are off so that no dot or line can fall on a sampled pixel.
  panel.SetShowGrid(false);
  panel.SetShowPageDividers(false);
  TTestControl* box = AddControl(panel, 0, 0, 200, 200);
  box->SetBackground(true);
  box->SetBrush(TStoredBrush{TBrushStyle::Solid, clCream});
  TTestControl* a = AddControl(panel, 20, 20, 40, 40);
  TTestControl* b = AddControl(panel, 120, 20, 40, 40);
  AddConnector(panel, a, b, {{40, 62}, {140, 62}});
  QImage image(220, 220, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    panel.PaintArea(painter, TRect{0, 0, 220, 220});
  }
  // Shadow pixels are compared as 8-bit RGB: QColor compares finer components, and a computed
  // colour may differ there from one read out of an image.
  const QColor shadow = ToQColor(clTeal).darker(150);
  EXPECT_EQ(image.pixelColor(10, 10), ToQColor(clCream));     // the box, not its own shadow
  EXPECT_EQ(image.pixel(202, 202), shadow.rgb());             // the box's shadow beside it
  EXPECT_EQ(image.pixelColor(30, 30), ToQColor(clSilver));    // a control
  // The control ends at 60 and its shadow at 64, so 62,61 is in the shadow and just above the
  // connector at y 62.
  EXPECT_EQ(image.pixel(62, 61), shadow.rgb());             // its shadow on the box
  EXPECT_EQ(image.pixelColor(100, 62), QColor(Qt::black));    // the connector over shadows
  // Past the box's shadow, which ends at 204. A new QImage is not initialised, so this colour
  // shows that PaintArea fills the background itself.
  EXPECT_EQ(image.pixelColor(210, 100), ToQColor(clTeal));
}

}  // namespace

namespace {

TEST(CanvasPanel, GoingToAnObjectScrollsItIntoViewAndSelectsIt) {
  // Declared before the panel so that it outlives the control that points to it.
  TKORTextArea area(nullptr);
  area.SetID(5);
  TCVPanel panel;
  TRecordingHost host;
  panel.SetHost(&host);
  TTestControl* near = AddControl(panel, 100, 100);
  TTestControl* far = AddControl(panel, 2000, 1500);
  far->SetModelObject(&area);
  EXPECT_TRUE(panel.IsFullyVisible(near));
  EXPECT_FALSE(panel.IsFullyVisible(far));
  panel.Selection().Add(near);
  panel.GotoObject(5);
  // The object's top left corner, not its middle, goes to the centre of the view: half the view is
  // 400 by 300, so the offset is 1600,1200.
  EXPECT_EQ(host.position, QPoint(2000 - 400, 1500 - 300));
  EXPECT_EQ(panel.ScrollOffset(), host.position);
  EXPECT_EQ(panel.Selection().Objects(), QList<TCVObject*>{far});
  EXPECT_EQ(panel.GetViewCenter(), QPoint(2000, 1500));
  // Presses are in window pixels: the scroll offset is added.
  EXPECT_EQ(panel.ObjectAt(2010, 1510), far);
  // 410 + 1600 = 2010 and 310 + 1200 = 1510, the point that ObjectAt, which takes scrolled pixels,
  // was given above.
  panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 410, 310);
  EXPECT_EQ(panel.MoveTarget(), far);
  panel.SetHost(nullptr);
}

}  // namespace

namespace {

// QRect counts whole cells, so a control at 400 that is 150 wide ends at 549, and a neighbour
// starting at 550 does not intersect it.
QRect RectOf(const TCVControl* control) {
  return QRect(control->Left(), control->Top(), control->Width(), control->Height());
}

// A symbol made by a command goes beside the symbols there, the nearest clear
// place first; group boxes and the symbols being placed do not count.
TEST(CanvasPanel, RoomIsFoundNearestToThePlaceAskedFor) {
  TCVPanel panel;
  TTestControl* first = AddControl(panel, 400, 400, 150, 100);
  TTestControl* box = AddControl(panel, 0, 0, 2000, 2000);
  // The box covers the whole search area, so a clear place can be found only if background
  // controls are passed over.
  box->SetBackground(true);
  const QSize size(150, 100);
  struct Case {
    const char* name;
    QPoint near;
  };
  const Case cases[] = {{"on the symbol", {400, 400}}, {"half over it", {460, 440}}, {"just above it", {400, 300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint at = panel.FindRoom(c.near, size, {});
    // Grown by 20 on each side, the place must still miss the symbol: a gap is kept, not just
    // freedom from overlap.
    EXPECT_FALSE(QRect(at, size).adjusted(-20, -20, 20, 20).intersects(RectOf(first)));
    // Nothing nearer is clear: a step (20 units) closer in either direction covers the symbol.
    EXPECT_LE((at - c.near).manhattanLength(), 100 + 20 + 20 + 20);
  }
  EXPECT_EQ(panel.FindRoom(QPoint(800, 400), size, {}), QPoint(800, 400)) << "a clear place is kept";

  // Placing three in a row at one place: each lands clear of the others.
  QList<TTestControl*> placed{first};
  for (int i = 0; i < 3; ++i) {
    const QPoint at = panel.FindRoom(QPoint(400, 400), size, {});
    for (const TTestControl* other : placed) EXPECT_FALSE(QRect(at, size).intersects(RectOf(other))) << i;
    // Added before the next round so that the next search has to avoid it too.
    placed.append(AddControl(panel, at.x(), at.y(), size.width(), size.height()));
  }
  // The symbols being placed are passed over.
  EXPECT_EQ(panel.FindRoom(QPoint(400, 400), size, [first](const TCVControl* c) { return c == first; }),
            QPoint(400, 400));
}

// The place of a symbol made by a command: the last press while it is in
// view, else the middle of the view.
TEST(CanvasPanel, NewSymbolsGoWhereTheUserPressedLastWhileThatIsInView) {
  TCVPanel panel;
  TRecordingHost host;
  panel.SetHost(&host);
  EXPECT_EQ(panel.GetPlacementPoint(), panel.GetViewCenter()) << "no press yet";
  panel.MouseDown(Qt::LeftButton, Qt::NoModifier, 120, 80);
  panel.MouseUp(Qt::LeftButton, Qt::NoModifier, 120, 80);
  EXPECT_EQ(panel.GetPlacementPoint(), QPoint(120, 80));
  // Moving the host alone does not tell the panel; UpdateScrollOffset makes it read the new
  // position. The press at 120,80 is then outside a view that starts at 1000,1000.
  host.position = QPoint(1000, 1000);
  panel.UpdateScrollOffset();
  EXPECT_EQ(panel.GetPlacementPoint(), panel.GetViewCenter()) << "the press scrolled out of view";
  panel.SetHost(nullptr);
}

}  // namespace
