/*
 * Runs the main window's diagram commands as a user would, through their actions, and checks what
 * reaches the canvas, the diagram, the status bar, the stored options and the written files. A
 * test creates its scripted prompt before the window, then triggers a command, and the prompt
 * supplies the answers to message boxes. Commands that open a modal dialog block inside trigger(),
 * so the TModalAnswer for that dialog has to exist before the trigger, and its count afterwards
 * shows that the dialog came up. Where a test changes the canvas, diagram or project behind the
 * window's back, it calls UpdateCommandStates() before it relies on the state of an action.
 */
#include "frmMain.h"

#include "ScriptedPrompt.h"
#include "cvConnectorBase.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "cvSymbols.h"
#include "frmImageExportOptions.h"
#include "frmGeneratedFiles.h"
#include "frmMessageList.h"
#include "frmPickList.h"
#include "frmPrintPreview.h"
#include "frmResizeBitmap.h"
#include "shellfixture.h"
#include "zApplication.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zFolders.h"
#include "zImageExport.h"
#include "zPrinter.h"
#include "zProject.h"
#include "zProjects.h"
#include "zTextArea.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QListWidget>
#include <QPrintDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

// The sample model open, its diagram on the window's canvas.
class DiagramCommandsTest : public ShellTest {
protected:
  // A note on the canvas, so that there is something to draw.
  void AddNote(TCVPanel& canvas, int left, int top, const QString& text) {
    // The control gets a plain pointer, so the note itself has to stay at one address. Holding it
    // by unique_ptr ensures that: when the vector grows for a second note, only the pointers move.
    m_notes.push_back(std::make_unique<TKORTextArea>(nullptr));
    m_notes.back()->SetText(text);
    auto* note = canvas.CreateObject<TCVTextAreaControl>();
    note->SetModelObject(m_notes.back().get());
    note->SetBounds(left, top, 100, 30);
    note->Changed();
  }

private:
  // Outlive the window (a test's local), whose canvas shows them.
  std::vector<std::unique_ptr<TKORTextArea>> m_notes;
};

// The panel name must exist in the status bar, as the result is used without a null check.
QString StatusText(const TFormMain& form, const char* panel) {
  return form.StatusPanel(QLatin1String(panel))->text();
}

TEST_F(DiagramCommandsTest, ZoomStepsWithinTheCanvasRangeAndTheStatusFollows) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(StatusText(*form, "pZoomPercentage"), QStringLiteral("100%"));
  struct Case {
    int from;
    const char* command;
    int to;
  };
  // A step is 25. From 190 it would reach 215 and from 30 it would reach 5, and both are refused
  // rather than cut to the limit; from 35 it reaches exactly 10 and from 175 exactly 200, which
  // are still accepted.
  const Case cases[] = {{100, "mnuZoomIn", 125}, {100, "sbZoomOut", 75}, {175, "sbZoomIn", 200},
                        // Beyond the canvas's range the zoom stays as it was.
                        {190, "mnuZoomIn", 190}, {200, "sbZoomIn", 200}, {30, "mnuZoomOut", 30}, {35, "sbZoomOut", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.from));
    // SetZoom goes straight to the canvas, so the actions are refreshed before one is triggered: a
    // disabled QAction ignores trigger().
    canvas->SetZoom(c.from);
    form->UpdateCommandStates();
    form->Action(QLatin1String(c.command))->trigger();
    EXPECT_EQ(canvas->Zoom(), c.to);
    EXPECT_EQ(StatusText(*form, "pZoomPercentage"), QString::number(c.to) + u'%');
  }
}

TEST_F(DiagramCommandsTest, DisplayLevelFromMenuOrComboBoxReachesTheDiagramAndBothShowIt) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TKORDiagram* diagram = form->Projects().GetActiveProject()->GetActiveDiagramControl();
  auto* combo = form->findChild<QComboBox*>(QStringLiteral("cbDisplayLevel"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(3), QStringLiteral("Entity"));
  // The order matters: the position in this array is the display level and also the combo box
  // index, so "mnudlKeys" at position 1 stands for level 1.
  const char* const items[] = {"mnudlAttributes", "mnudlKeys", "mnudlPrimaryKeys", "mnudlEntity"};
  // Compares the diagram, the combo box and the four menu items in one go; exactly the item of the
  // current level may be checked.
  auto expectShown = [&](int level) {
    EXPECT_EQ(diagram->DisplayLevel(), level);
    EXPECT_EQ(combo->currentIndex(), level);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form->Action(QLatin1String(items[i]))->isChecked(), i == level) << items[i];
  };
  form->Action(QStringLiteral("mnudlKeys"))->trigger();
  expectShown(1);
  // The combo box stands at 1 after the step before, so 3 is a real change; QComboBox sends no
  // change signal when the index stays the same.
  combo->setCurrentIndex(3);
  expectShown(3);
  form->Action(QStringLiteral("mnudlAttributes"))->trigger();
  expectShown(0);
}

TEST_F(DiagramCommandsTest, ExportAsImageWritesThePngAndReportsOnlyASaveThatSucceeded) {
  // This one answer is used up by the message that refuses the empty diagram; the cases below add
  // their own.
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = StartWithSample();
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  // The sample's symbols go first: an empty diagram is refused.
  canvas->Release();
  ASSERT_TRUE(canvas->Controls().isEmpty());
  form->Action(QStringLiteral("mnuExportImage"))->trigger();
  EXPECT_EQ(prompt.Messages(),
            QStringList{QStringLiteral("Cannot export as image because the diagram window is empty.")});

  // The notes are 100 by 30 and lie apart, so together they reach from (100, 50) to (500, 280) and
  // the image size compared at the end depends on both.
  AddNote(*canvas, 100, 50, QStringLiteral("Quintor"));
  AddNote(*canvas, 400, 250, QStringLiteral("Diagram"));
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QString fileName;
    bool written;
  };
  const Case cases[] = {
      {"a writable folder", dir.filePath(QStringLiteral("diagram.png")), true},
      // Not even the system administrator may create files there.
      {"a folder that refuses new files", QStringLiteral("/proc/quintor-diagram.png"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The prompt keeps the messages of earlier steps, so the count taken here lets mid() below
    // pick out those of this case.
    const qsizetype asked = prompt.Messages().size();
    // Both cases end in exactly one message, saved or failed, and it needs an answer ready before
    // the command runs.
    prompt.AddAnswer(TKORModalResult::OK);
    int sizeAsked = 0;
    // Three dialogs follow one another during a single trigger(): options, file name and size.
    // They are told apart by type; returning false leaves a dialog unanswered and uncounted.
    TModalAnswer answer([&](QWidget* modal) {
      if (auto* options = qobject_cast<TFormImageExportOptions*>(modal)) {
        options->accept();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        AcceptFileDialog(dialog, c.fileName);
      } else if (auto* size = qobject_cast<TFormResizeBitmap*>(modal)) {
        ++sizeAsked;
        size->accept();
      } else {
        return false;
      }
      return true;
    });
    form->Action(QStringLiteral("sbExportAsImage"))->trigger();
    EXPECT_EQ(answer.Count(), 3);
    EXPECT_EQ(sizeAsked, 1);
    const QStringList messages = prompt.Messages().mid(asked);
    ASSERT_EQ(messages.size(), 1);
    const QString saved = QStringLiteral("Image saved to file \"%1\".").arg(c.fileName);
    // For the folder that refuses files the message only has to differ from the success text; its
    // exact wording is left open.
    EXPECT_EQ(messages.front() == saved, c.written) << messages.front().toStdString();
    EXPECT_EQ(QFile::exists(c.fileName), c.written);
    // The folder is remembered even when the save failed: the second case expects "/proc/".
    EXPECT_EQ(Options().lastDirectory, IncludeTrailingSlash(QFileInfo(c.fileName).absolutePath()));
  }
  // Shadows on, white background (the options' defaults): the drawing's own size.
  const TDiagramMetafile drawn = PaintToMetafile(*canvas, true, false, true, true);
  // The image has to be read while dir is alive, because QTemporaryDir deletes its folder when it
  // goes out of scope.
  const QImage image(cases[0].fileName);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(drawn.width, drawn.height));
}

TEST_F(DiagramCommandsTest, PrintShowsThePreviewFromWhichTheDiagramPrintsToPdf) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  AddNote(*canvas, 100, 50, QStringLiteral("Quintor"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("diagram.pdf"));
  // The print dialog that asks where to print.
  TModalAnswer printDialog([](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    if (dialog) dialog->accept();
    return dialog != nullptr;
  });
  // Two answers are alive at once, and each declines the other's dialog by returning false, so
  // both counts end at 1.
  TModalAnswer answer([&](QWidget* modal) {
    auto* preview = qobject_cast<TFormPrintPreview*>(modal);
    if (!preview) return false;
    // The format and the file name must be set before StartPrinting(), so that the output goes to
    // the PDF and not to a real printer.
    preview->Device().setOutputFormat(QPrinter::PdfFormat);
    preview->Device().setOutputFileName(pdf);
    preview->StartPrinting();
    // Printing does not end the preview here; rejecting it lets the blocked trigger() return.
    preview->reject();
    return true;
  });
  form->Action(QStringLiteral("sbPrint"))->trigger();
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(printDialog.Count(), 1);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Every PDF file starts with these five bytes, so this shows that a PDF was written without
  // tying the test to its contents.
  EXPECT_TRUE(file.read(5) == "%PDF-");
  EXPECT_TRUE(prompt.Messages().isEmpty());
}

TEST_F(DiagramCommandsTest, PrinterSetupGivesNewDiagramsItsPageAndCancelChangesNothing) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  // The printer page belongs to the program, not to the window, so it is kept here and put back at
  // the end; otherwise later tests would start with a landscape page.
  const TPrinterPage before = ProgramPrinterPage();
  // Cancel has to come first: its check compares with the page from before, which the OK pass then
  // changes. It also relies on that page being portrait.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    TModalAnswer answer([&](QWidget* modal) {
      if (modal->objectName() != u"PrinterSetupDialog") return false;
      auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"));
      if (!landscape) return false;
      // Landscape is chosen in both passes, so that Cancel really has a change to throw away.
      landscape->click();
      if (confirm)
        static_cast<QDialog*>(modal)->accept();
      else
        static_cast<QDialog*>(modal)->reject();
      return true;
    });
    form->Action(QStringLiteral("mnuPrinterSettings"))->trigger();
    EXPECT_EQ(answer.Count(), 1);
    const TPrinterPage page = ProgramPrinterPage();
    EXPECT_EQ(page.landscape, confirm);
    if (confirm) {
      // The sizes must have turned along with the flag, not the flag alone.
      EXPECT_GT(page.width, page.height);
      EXPECT_EQ(Options().printerOrientation, 1);
    } else {
      EXPECT_EQ(page, before);
    }
  }
  SetProgramPrinterPage(before);
  EXPECT_TRUE(prompt.Messages().isEmpty());
}

TEST_F(DiagramCommandsTest, ViewLastGeneratedFilesListsTheProjectsFiles) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  QAction* command = form->Action(QStringLiteral("mnuViewLastGenerated"));
  ASSERT_NE(command, nullptr);
  form->Projects().GetActiveProject()->SetLastGeneratedFiles(QString());
  form->UpdateCommandStates();
  EXPECT_FALSE(command->isEnabled());
  // The project keeps the files as one string separated by semicolons. The space in the first name
  // checks that it is not taken for a separator: two entries are expected, not three.
  form->Projects().GetActiveProject()->SetLastGeneratedFiles(QStringLiteral("/tmp/a b.sql;/tmp/c.sql"));
  form->UpdateCommandStates();
  EXPECT_TRUE(command->isEnabled());
  QStringList listed;
  TModalAnswer answer([&](QWidget* modal) {
    auto* files = modal->findChild<QListWidget*>(QStringLiteral("lbFiles"));
    if (modal->objectName() != u"FormGeneratedFiles" || !files) return false;
    // The texts are copied out while the dialog is still open, since its list cannot be relied on
    // after trigger() returns.
    for (int i = 0; i < files->count(); ++i) listed.append(files->item(i)->text());
    static_cast<QDialog*>(modal)->reject();
    return true;
  });
  command->trigger();
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(listed, (QStringList{"/tmp/a b.sql", "/tmp/c.sql"}));
}

TEST_F(DiagramCommandsTest, DiagramCommandsNeedAProject) {
  TScriptedPrompt prompt;
  StoreLaterStart();
  auto form = Start();
  // Menu items and their tool bar twins are separate actions, so both are checked. The display
  // level appears twice in this test: as an action here and as the combo box itself.
  const char* const commands[] = {"mnuExportImage", "sbExportAsImage", "mnuPrint",       "sbPrint",
                                  "mnuZoomIn",      "sbZoomIn",        "mnuZoomOut",     "sbZoomOut",
                                  "cbDisplayLevel", "mnudlAttributes", "mnudlEntity"};
  auto* combo = form->findChild<QComboBox*>(QStringLiteral("cbDisplayLevel"));
  ASSERT_NE(combo, nullptr);
  // The pass without a project must run first, because the second one opens the sample in the same
  // window.
  for (const bool withProject : {false, true}) {
    SCOPED_TRACE(withProject ? "with a project" : "without a project");
    if (withProject) form->OpenProject(SampleModel());
    for (const char* name : commands) {
      QAction* command = form->Action(QLatin1String(name));
      ASSERT_NE(command, nullptr) << name;
      EXPECT_EQ(command->isEnabled(), withProject) << name;
    }
    EXPECT_EQ(combo->isEnabled(), withProject);
    EXPECT_EQ(StatusText(*form, "pZoomPercentage"), withProject ? QStringLiteral("100%") : QString());
  }
  // Without a project the commands do nothing, even when called directly.
  form->Projects().GetActiveProject()->Close();
  EXPECT_EQ(form->ActiveCanvas(), nullptr);
  // Direct calls bypass the disabled actions, so these methods have to check for a canvas
  // themselves. No dialog answer is alive here, so a dialog opened by mistake would stay open and
  // block the test.
  form->ZoomBy(25);
  form->PrintDiagram();
  form->ExportDiagramAsImage();
}

TEST_F(DiagramCommandsTest, TheWheelAnywhereOverTheWindowScrollsTheDiagram) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  auto* view = form->findChild<TCVPanelView*>(QStringLiteral("DiagramView"));
  ASSERT_NE(view, nullptr);
  // One wheel notch is a delta of 120 and moves the bar by 12 pixels per line; with three lines
  // per notch that is 36.
  const int step = QApplication::wheelScrollLines() * 12;
  // With the focus in the messages window the wheel is the list's own.
  form->activateWindow();
  QWidget* list = form->MessagesWindow()->findChild<QAbstractItemView*>();
  ASSERT_NE(list, nullptr);
  list->setFocus();
  // The focus arrives through the event loop, not at once, and the outcome below depends on which
  // widget has it.
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == list; }, 30000));
  // 600 leaves room on both sides, so a step up or down is not cut off at an end of the scroll
  // bar.
  view->SetScrollPosition(0, 600);
  QWheelEvent ignored(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->StatusPanel(QStringLiteral("pDatabaseType")), &ignored);
  EXPECT_EQ(view->verticalScrollBar()->value(), 600);

  view->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view; }, 30000));
  // The viewport gets the wheel directly, while the status panel has no scrolling of its own and
  // stands for the rest of the window.
  QWidget* const targets[] = {view->viewport(), form->StatusPanel(QStringLiteral("pDatabaseType"))};
  for (QWidget* target : targets) {
    SCOPED_TRACE(target->objectName().toStdString());
    view->SetScrollPosition(0, 600);
    // A negative delta scrolls down: with a step of 36 the bar goes from 600 to 636, and the
    // positive one brings it back to 600.
    for (const int delta : {-120, 120}) {
      const int before = view->verticalScrollBar()->value();
      QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
      EXPECT_EQ(view->verticalScrollBar()->value(), before + (delta < 0 ? step : -step));
      // The canvas keeps its own offset, which must agree with the scroll bar, or drawing and
      // mouse positions would drift apart.
      EXPECT_EQ(canvas->ScrollOffset().y(), view->verticalScrollBar()->value());
    }
  }
}

// The main window's own items on the diagram: select all, the properties of
// the one symbol selected, the indicators, the Format menu with its
// straightening, and deleting a sub-diagram.
TEST_F(DiagramCommandsTest, SelectAllPropertiesIndicatorsFormatAndDeleteSubdiagram) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  TKORProject* project = form->Projects().GetActiveProject();
  TKORDiagram* diagram = project->GetActiveDiagramControl();

  QAction* selectAll = form->Action(QStringLiteral("mnuSelectAll"));
  ASSERT_NE(selectAll, nullptr);
  EXPECT_EQ(selectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
  selectAll->trigger();
  EXPECT_EQ(canvas->Selection().Count(), canvas->Controls().size());

  QList<TKORNamedObject*> opened;
  // The handler records the object instead of showing a dialog, so the test can see which symbol
  // the command picked.
  RegisterObjectDialog(KORObjectType::Entity, [&opened](const TKORObjectDialogRequest& request) {
    opened.append(request.object);
    return false;
  });
  // The handler refers to the local list "opened" but is registered for the whole program. This
  // guard removes it on every way out, including a failed ASSERT, and being declared after the
  // list it is destroyed before it.
  struct TUnregister {
    ~TUnregister() { RegisterObjectDialog(KORObjectType::Entity, {}); }
  } unregister;
  QAction* properties = form->Action(QStringLiteral("mnuObjectProperties"));
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->shortcut(), QKeySequence(Qt::Key_F11));
  properties->trigger();
  EXPECT_TRUE(opened.isEmpty()) << "more than one symbol selected";
  TCVEntityControl* license = nullptr;
  for (TCVControl* control : canvas->Controls())
    if (control->ModelObject()->GetName() == QLatin1String("LICENSE")) license = dynamic_cast<TCVEntityControl*>(control);
  ASSERT_NE(license, nullptr);
  // After select all this must leave just one symbol selected, as the properties command opened
  // nothing for several.
  canvas->SelectControl(license);
  properties->trigger();
  EXPECT_EQ(opened, QList<TKORNamedObject*>{license->ModelObject()});

  // The expected values are taken from the starting state, so the test holds whichever way the
  // sample has the indicator set.
  const bool shown = diagram->ShowPKIndicator();
  form->Action(QStringLiteral("mnuShowPrimaryKeyIndicator"))->trigger();
  EXPECT_EQ(diagram->ShowPKIndicator(), !shown);
  EXPECT_EQ(license->ShowPKIndicator(), !shown);
  EXPECT_EQ(form->Action(QStringLiteral("mnuShowPrimaryKeyIndicator"))->isChecked(), !shown);
  // The notation is set on the diagram directly, so the window learns of it only through
  // UpdateCommandStates().
  diagram->SetNotation(1);
  form->UpdateCommandStates();
  EXPECT_FALSE(form->Action(QStringLiteral("mnuIndicators"))->isEnabled()) << "IDEF1X draws no indicators";
  diagram->SetNotation(0);
  form->UpdateCommandStates();
  EXPECT_TRUE(form->Action(QStringLiteral("mnuIndicators"))->isEnabled());

  TCVControl* note = nullptr;
  for (TCVControl* control : canvas->Controls())
    if (dynamic_cast<TCVTextAreaControl*>(control)) note = control;
  ASSERT_NE(note, nullptr);
  canvas->SelectControl(note);
  form->Action(QStringLiteral("mnuLineWidth3"))->trigger();
  EXPECT_EQ(note->Pen().width, 3);
  form->Action(QStringLiteral("mnuFormatDash"))->trigger();
  EXPECT_EQ(note->Pen().style, TPenStyle::Dash);

  // A connector with a step in it, between symbols that overlap sideways,
  // is one straight line afterwards.
  TCVControl* activation = nullptr;
  for (TCVControl* control : canvas->Controls())
    if (control->ModelObject()->GetName() == QLatin1String("ACTIVATION")) activation = control;
  ASSERT_NE(activation, nullptr);
  // Moving the symbol down by 20 while its neighbour stays put forces a step into the line between
  // them; RefreshConnectors() then recomputes the points.
  activation->SetBounds(activation->Left(), activation->Top() + 20, activation->Width(), activation->Height());
  activation->RefreshConnectors();
  // Straight means horizontal here: all points share the y of the first. Heights of 100, 100, 120,
  // 120 give false.
  const auto straight = [](const TCVConnectorBase* connector) {
    for (const TCVPoint& point : connector->Points())
      if (point.y != connector->Points().first().y) return false;
    return true;
  };
  const TCVConnectorBase* toActivation = activation->AttachedConnectors().first();
  // Without this check the test could pass on a line that was straight from the beginning.
  ASSERT_FALSE(straight(toActivation));
  form->Action(QStringLiteral("mnuFormatStraightenAll"))->trigger();
  EXPECT_TRUE(straight(toActivation));

  TModalAnswer pick([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormPickList*>(modal);
    if (!dialog) return false;
    const QList<QListWidgetItem*> found = dialog->List()->findItems(QStringLiteral("Activations"), Qt::MatchExactly);
    // A missing name is a failure below, never a dialog left open.
    if (found.isEmpty()) {
      dialog->reject();
      return true;
    }
    // ClearAndSelect drops whatever was selected in the list before, so that "Activations" is the
    // one diagram picked.
    dialog->List()->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
    dialog->accept();
    return true;
  });
  // Deleting asks for confirmation after the pick, so the Yes must be queued before the command is
  // triggered.
  prompt.AddAnswer(TKORModalResult::Yes);
  const int diagrams = project->Diagrams().Count();
  form->Action(QStringLiteral("mnuDeleteDiagram"))->trigger();
  EXPECT_EQ(pick.Count(), 1);
  // The count shows that just one diagram went, and the lookup by name that it was the right one.
  EXPECT_EQ(project->Diagrams().Count(), diagrams - 1);
  EXPECT_EQ(project->Diagrams().FindByName(QStringLiteral("Activations")), nullptr);
}

}  // namespace
