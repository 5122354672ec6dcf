// The main window as a user meets it at the keyboard, on a virtual X display
// with a window manager: keys and pointer moves are sent as X11 sends them
// (xdotool), the window manager gives the focus and stacks the modal windows.
// tests/shell/e2e/windowkeys.sh runs it.
//
// Each test is a user's script: a step runs once the state it waits for holds
// (a dialog active, a field focused), also while a modal window runs its own
// loop; a step that waits in vain fails the test and closes the modal windows,
// so that the test ends.

#include "cvControl.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "frmDialog.h"
#include "frmEntity.h"
#include "frmModifyDatabase.h"
#include "frmObjectBrowser.h"
#include "frmPickList.h"
#include "frmPrintPreview.h"
#include "frmSelectTarget.h"
#include "frmToDoList.h"
#include "shellfixture.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zVersions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QPointer>
#include <QUrl>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

// A user at the keyboard and the mouse, following a script.
class TUser {
public:
  using TCheck = std::function<bool()>;
  using TAct = std::function<void()>;

  TUser() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start(20);
    m_waited.start();
  }
  ~TUser() {
    m_timer.stop();
    if (m_xdotool.state() != QProcess::NotRunning) m_xdotool.waitForFinished(5000);
  }

  // Once `ready` holds and the keys before are typed: `act`, which must not
  // wait itself (a command that opens a modal window runs queued).
  TUser& When(const QString& what, TCheck ready, TAct act = {}) {
    m_steps.push_back({what, std::move(ready), std::move(act)});
    return *this;
  }
  // Keys as xdotool names them ("ctrl+e", "Return", "n").
  TUser& Press(const QString& what, TCheck ready, const QStringList& keys) {
    return When(what, std::move(ready), [this, keys] {
      Run(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                      QStringLiteral("60")} +
          keys);
    });
  }
  TUser& Type(const QString& what, TCheck ready, const QString& text) {
    return When(what, std::move(ready), [this, text] {
      Run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
    });
  }
  // The pointer to a point of a widget, and a click there when asked.
  TUser& Point(const QString& what, TCheck ready, std::function<QPoint()> global, bool click) {
    return When(what, std::move(ready), [this, global = std::move(global), click] {
      const QPoint at = global();
      QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
      if (click) arguments << QStringLiteral("click") << QStringLiteral("1");
      Run(arguments);
    });
  }

  // Runs the event loop until the script is done; false when a step waited
  // in vain (the failure names it).
  bool Finish() {
    WaitUntil([this] { return m_steps.empty() && m_xdotool.state() == QProcess::NotRunning; }, 5 * kPatience);
    return !m_failed && m_steps.empty();
  }

private:
  static constexpr int kPatience = 30000;
  struct TStep {
    QString what;
    TCheck ready;
    TAct act;
  };

  void Run(const QStringList& arguments) {
    m_xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!m_xdotool.waitForStarted(5000)) ADD_FAILURE() << "xdotool did not start";
  }

  void Tick() {
    if (m_xdotool.state() != QProcess::NotRunning || m_steps.empty()) return;
    if (m_steps.front().ready()) {
      const TAct act = m_steps.front().act;
      m_steps.pop_front();
      m_waited.restart();
      if (act) act();
      return;
    }
    if (m_waited.elapsed() < kPatience) return;
    m_failed = true;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    ADD_FAILURE() << "waited in vain for: " << m_steps.front().what.toStdString() << " (modal window: "
                  << (modal ? modal->metaObject()->className() : "none") << " \""
                  << (modal ? modal->windowTitle().toStdString() : std::string()) << "\", focus: "
                  << (focus ? focus->metaObject()->className() : "none") << " "
                  << (focus ? focus->objectName().toStdString() : std::string()) << ")";
    m_steps.clear();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
  }

  QTimer m_timer;
  QElapsedTimer m_waited;
  QProcess m_xdotool;
  std::deque<TStep> m_steps;
  bool m_failed = false;
};

// The modal window of that class that has the focus, or none.
template <class T>
T* ActiveModal() {
  auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
  return modal && modal->isActiveWindow() ? modal : nullptr;
}

bool NoModal() { return QApplication::activeModalWidget() == nullptr; }

// Runs the command as its menu item does, once the current step is over.
void Trigger(QAction* action) {
  ASSERT_NE(action, nullptr);
  QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

class WindowKeysTest : public ShellTest {
protected:
  // The program's own message boxes, as the program installs them.
  void SetUp() override {
    ShellTest::SetUp();
    SetPrompt(&m_prompt);
  }
  void TearDown() override {
    m_form.reset();
    SetPrompt(nullptr);
    ShellTest::TearDown();
  }

  // The main window on screen, active, with the sample model or none.
  TFormMain& Open(bool sample) {
    if (sample) {
      m_form = StartWithSample();
    } else {
      StoreLaterStart();
      m_form = Start();
    }
    m_form->activateWindow();
    m_form->raise();
    return *m_form;
  }
  bool MainWindowActive() const { return QApplication::activeWindow() == m_form.get() && NoModal(); }
  TKORProject* Project() const { return m_form->Projects().GetActiveProject(); }
  TCVPanelView* CanvasView() const { return m_form->findChild<TCVPanelView*>(); }
  TCVControl* SymbolOf(const QString& name) const {
    TKOREntity* entity = Project()->DataDictionary().FindEntity(name);
    TCVObject* symbol = entity ? m_form->ActiveCanvas()->FindByObjectID(entity->ID()) : nullptr;
    return symbol ? symbol->AsControl() : nullptr;
  }
  // A point of the canvas on screen, from a point of the diagram (units).
  QPoint ScreenPoint(const QPoint& units) const {
    const TCVPanel* canvas = m_form->ActiveCanvas();
    const QPoint window(UnitsToPixels(units.x(), canvas->Zoom()), UnitsToPixels(units.y(), canvas->Zoom()));
    return CanvasView()->viewport()->mapToGlobal(window - canvas->ScrollOffset());
  }

  TFormDialogPrompt m_prompt;
  std::unique_ptr<TFormMain> m_form;
};

QString SelectedTarget() {
  auto* dialog = qobject_cast<TFormSelectTarget*>(QApplication::activeModalWidget());
  return dialog ? dialog->GetSelectedTarget() : QString();
}

// "New project": the list of targets has the focus, so typing a name's
// beginning and Enter make a project of that target; "Switch target DBMS"
// opens on the project's own target.
TEST_F(WindowKeysTest, ANewProjectTakesTheTargetTypedAndTheSwitchOffersTheCurrentOne) {
  TFormMain& form = Open(false);
  QString offered;
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuNewProject"))); })
      .Type("the target list with the focus",
            [] {
              auto* dialog = ActiveModal<TFormSelectTarget>();
              return dialog && qobject_cast<QListWidget*>(dialog->focusWidget());
            },
            QStringLiteral("MyS"))
      .Press("MySQL 5 picked", [] { return SelectedTarget() == u"MySQL 5"; }, {QStringLiteral("Return")})
      .When("the new project", [&] { return NoModal() && Project(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuSwitchTargetDatabase"))); })
      .When("the switch's list", [] { return ActiveModal<TFormSelectTarget>() != nullptr; },
            [&] { offered = SelectedTarget(); })
      .Press("the answer", [] { return true; }, {QStringLiteral("Escape")})
      .When("the switch closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  ASSERT_NE(Project(), nullptr);
  EXPECT_EQ(Project()->DataDictionary().GetTargetDBMS(), u"mysql5");
  EXPECT_EQ(offered, u"MySQL 5");
}

// A Yes/No box takes "n" and "y" alone, as the boxes of every desktop do.
TEST_F(WindowKeysTest, AQuestionTakesTheUnderlinedLetterAlone) {
  TFormMain& form = Open(true);
  const QString name = QStringLiteral("LICENSE");
  ASSERT_NE(SymbolOf(name), nullptr);
  const auto question = [] {
    auto* box = ActiveModal<TFormDialog>();
    return box && box->Buttons().size() == 2;
  };
  const auto clickOnEntity = [&] {
    const TCVControl* symbol = SymbolOf(name);
    return ScreenPoint(QPoint(symbol->Left() + symbol->Width() / 2, symbol->Top() + 8));
  };
  TUser user;
  user.Point("the main window", [&] { return MainWindowActive(); }, clickOnEntity, true)
      .Press("the entity selected", [&] { return form.ActiveCanvas()->Selection().Contains(SymbolOf(name)); },
             {QStringLiteral("Delete")})
      .Press("the question", question, {QStringLiteral("n")})
      .When("the question answered No", [] { return NoModal(); })
      .Press("the entity still there", [&] { return MainWindowActive() && SymbolOf(name); }, {QStringLiteral("Delete")})
      .Press("the question again", question, {QStringLiteral("y")})
      .When("the question answered Yes", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  EXPECT_EQ(Project()->DataDictionary().FindEntity(name), nullptr);
}

// In the entity dialog Tab leaves the table options for the next field, and
// Insert in the attributes grid adds an attribute.
TEST_F(WindowKeysTest, TabLeavesTheTableOptionsAndInsertAddsAnAttribute) {
  TFormMain& form = Open(true);
  TKOREntity* entity = Project()->DataDictionary().FindEntity(QStringLiteral("LICENSE"));
  ASSERT_NE(entity, nullptr);
  const int attributes = entity->Attributes().Count();
  QPointer<TFormEntity> dialog;
  QPointer<TKORLabeledMemo> options;
  int added = 0;
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] {
              // A double click on the symbol, as the canvas reports it.
              TCVPanel* canvas = form.ActiveCanvas();
              QMetaObject::invokeMethod(
                  &form, [canvas, symbol = SymbolOf(entity->GetName())] { canvas->OnObjectDblClick(symbol); },
                  Qt::QueuedConnection);
            })
      .When("the entity dialog",
            [&] {
              dialog = ActiveModal<TFormEntity>();
              options = dialog ? dialog->findChild<TKORLabeledMemo*>(QStringLiteral("memTableOptions")) : nullptr;
              return options != nullptr;
            },
            [&] { dialog->PageControl()->setCurrentIndex(TFormEntity::General); })
      .Point("the table options on screen", [&] { return options->isVisible(); },
             [&] { return options->mapToGlobal(options->rect().center()); }, true)
      .Press("the table options with the focus", [&] { return options->hasFocus(); }, {QStringLiteral("Tab")})
      .When("the focus on the next field", [&] { return !options->hasFocus() && dialog->focusWidget(); },
            [&] { dialog->PageControl()->setCurrentIndex(TFormEntity::Attributes); })
      .Point("the attributes grid on screen", [&] { return dialog->AttributeGrid()->isVisible(); },
             [&] {
               QTreeView* view = static_cast<QTreeView*>(dialog->AttributeGrid()->View());
               return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(0, 0)).center());
             },
             true)
      .Press("the grid with the focus",
             [&] { return dialog->AttributeGrid()->isAncestorOf(QApplication::focusWidget()); },
             {QStringLiteral("Insert")})
      .When("a new attribute", [&] { return entity->Attributes().Count() == attributes + 1; },
            [&] {
              added = entity->Attributes().Count() - attributes;
              QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            })
      .When("the dialog closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  EXPECT_EQ(added, 1);
  EXPECT_FALSE(options && options->toPlainText().contains(u'\t'));
  EXPECT_EQ(entity->Attributes().Count(), attributes) << "Cancel takes the new attribute back";
}

// Enter closes the to-do list: its Close button is the default one.
TEST_F(WindowKeysTest, EnterClosesTheToDoList) {
  TFormMain& form = Open(true);
  bool helpShown = false;
  form.HelpRouter().SetOpener([&](const QUrl&) { return helpShown = true; });
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuToDoList"))); })
      .Press("the to-do list", [] { return ActiveModal<TFormToDoList>() != nullptr; }, {QStringLiteral("Return")})
      .When("the list closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  EXPECT_FALSE(helpShown);
}

// Ctrl+E makes each new entity where there is room, and where the user
// clicked last when that is free.
TEST_F(WindowKeysTest, NewEntitiesFromTheKeyboardLandWhereThereIsRoom) {
  TFormMain& form = Open(false);
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuNewProject"))); })
      .Type("the target list", [] { return ActiveModal<TFormSelectTarget>() != nullptr; }, QStringLiteral("MyS"))
      .Press("MySQL 5 picked", [] { return SelectedTarget() == u"MySQL 5"; }, {QStringLiteral("Return")});
  for (int i = 1; i <= 3; ++i)
    user.Press("the main window with the project", [&] { return MainWindowActive() && form.ActiveCanvas(); },
               {QStringLiteral("ctrl+e")})
        .Press("the entity dialog", [] { return ActiveModal<TFormEntity>() != nullptr; }, {QStringLiteral("Return")})
        .When("the entity made", [&, i] { return NoModal() && form.ActiveCanvas()->Controls().size() == i; });
  ASSERT_TRUE(user.Finish());
  const QList<TCVControl*> symbols = form.ActiveCanvas()->Controls();
  ASSERT_EQ(symbols.size(), 3);
  for (int a = 0; a < symbols.size(); ++a)
    for (int b = a + 1; b < symbols.size(); ++b) {
      const QRect first(symbols[a]->Left(), symbols[a]->Top(), symbols[a]->Width(), symbols[a]->Height());
      const QRect second(symbols[b]->Left(), symbols[b]->Top(), symbols[b]->Width(), symbols[b]->Height());
      EXPECT_FALSE(first.intersects(second)) << a << " and " << b << " cover each other";
    }

  // A click on free space, then Ctrl+E: the entity is made there.
  TCVPanel* canvas = form.ActiveCanvas();
  QRect taken;
  for (const TCVControl* symbol : symbols) taken |= QRect(symbol->Left(), symbol->Top(), symbol->Width(), symbol->Height());
  const QPoint free(taken.left(), taken.bottom() + 120);
  TUser clicker;
  clicker.Point("the canvas", [&] { return MainWindowActive(); }, [&] { return ScreenPoint(free); }, true)
      .Press("the click", [&] { return canvas->PressPoint() != QPoint(); }, {QStringLiteral("ctrl+e")})
      .Press("the entity dialog", [] { return ActiveModal<TFormEntity>() != nullptr; }, {QStringLiteral("Return")})
      .When("the entity made", [&] { return NoModal() && canvas->Controls().size() == 4; });
  ASSERT_TRUE(clicker.Finish());
  const QPoint pressed(PixelsToUnits(canvas->PressPoint().x(), canvas->Zoom()),
                       PixelsToUnits(canvas->PressPoint().y(), canvas->Zoom()));
  const TCVControl* clicked = canvas->Controls().last();
  EXPECT_EQ(QPoint(clicked->Left(), clicked->Top()), canvas->SnapPoint(pressed.x(), pressed.y()));
}

// Ctrl+V puts the copy where the pointer is, not on its original.
TEST_F(WindowKeysTest, PasteLandsAtThePointer) {
  TFormMain& form = Open(true);
  TCVPanel* canvas = form.ActiveCanvas();
  const int before = canvas->Controls().size();
  QRect taken;
  for (const TCVControl* symbol : canvas->Controls())
    taken |= QRect(symbol->Left(), symbol->Top(), symbol->Width(), symbol->Height());
  QPoint target;
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] {
              canvas->SelectControl(SymbolOf(QStringLiteral("LICENSE")));
              CanvasView()->setFocus();
              // A free spot in the visible part of the canvas.
              const QSize visible = CanvasView()->viewport()->size();
              target = QPoint(PixelsToUnits(visible.width() / 2, canvas->Zoom()),
                              PixelsToUnits(visible.height() - 60, canvas->Zoom())) +
                       QPoint(PixelsToUnits(canvas->ScrollOffset().x(), canvas->Zoom()),
                              PixelsToUnits(canvas->ScrollOffset().y(), canvas->Zoom()));
            })
      .Press("the entity selected", [&] { return MainWindowActive(); }, {QStringLiteral("ctrl+c")})
      .Point("the copy taken", [&] { return MainWindowActive(); }, [&] { return ScreenPoint(target); }, false)
      .Press("the pointer on the canvas", [&] { return MainWindowActive(); }, {QStringLiteral("ctrl+v")})
      .When("the copy", [&] { return canvas->Controls().size() == before + 1; });
  ASSERT_TRUE(user.Finish());
  const TCVControl* copy = canvas->Controls().last();
  EXPECT_NEAR(copy->Left(), target.x(), 1);
  EXPECT_NEAR(copy->Top(), target.y(), 1);
  EXPECT_TRUE(canvas->Selection().Contains(copy));
  CopyBuffer().clear();
}

// The alter dialog opens with the focus on "from", and refuses the same
// version on both sides with its message, which Enter closes.
TEST_F(WindowKeysTest, TheAlterDialogOpensOnFromAndRefusesOneVersionTwice) {
  TFormMain& form = Open(true);
  TKORProject* project = Project();
  project->ArchiveVersion(project->Versions().NewVersionInfo());
  QPointer<TFormModifyDatabase> dialog;
  bool refused = false;
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuModifyDatabase"))); })
      .When("the alter dialog with the focus on from",
            [&] {
              dialog = ActiveModal<TFormModifyDatabase>();
              return dialog && dialog->focusWidget() &&
                     dialog->focusWidget()->objectName() == u"cbFromVersion";
            },
            [&] {
              auto* from = dialog->findChild<QComboBox*>(QStringLiteral("cbFromVersion"));
              auto* to = dialog->findChild<QComboBox*>(QStringLiteral("cbToVersion"));
              to->setCurrentIndex(from->currentIndex());
            })
      .Press("both lists on one version", [] { return true; }, {QStringLiteral("Return")})
      .Press("the refusal",
             [&] {
               auto* box = ActiveModal<TFormDialog>();
               refused = box && box->findChild<QTextEdit*>()->toPlainText() == u"Selected versions are identical.";
               return box != nullptr;
             },
             {QStringLiteral("Return")})
      .When("the dialog again", [&] { return ActiveModal<TFormModifyDatabase>() == dialog; },
            [&] { QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection); })
      .When("the dialog closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  EXPECT_TRUE(refused);
}

// In the pick list Down in the edit moves into the list, which keeps the
// focus while the arrows, End and Home move on, each item reached copied into
// the edit; Enter there picks the item.
TEST_F(WindowKeysTest, ArrowsMoveIntoThePickListAndOnThroughIt) {
  TFormMain& form = Open(true);
  QPointer<TFormPickList> pick;
  QStringList items;
  QStringList seen;
  const auto listFocused = [&](int row) {
    return pick && ActiveModal<TFormPickList>() == pick && pick->List()->hasFocus() &&
           pick->List()->currentRow() == row && pick->Edit()->text() == items.value(row);
  };
  TUser user;
  user.When("the main window", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuEntities"))); })
      .Press("the pick list with the focus in its edit",
             [&] {
               pick = ActiveModal<TFormPickList>();
               if (!pick || !pick->Edit()->hasFocus()) return false;
               for (int row = 0; row < pick->List()->count(); ++row) items.append(pick->List()->item(row)->text());
               return items.size() > 3;
             },
             {QStringLiteral("Down")})
      .Press("the list with the focus on the second item", [&] { return listFocused(1); }, {QStringLiteral("Down")})
      .Press("the list still with the focus, on the third item", [&] { return listFocused(2); },
             {QStringLiteral("End")})
      .When("the last item", [&] { return listFocused(static_cast<int>(items.size()) - 1); },
            [&] { seen.append(pick->Edit()->text()); })
      .Press("the list", [] { return true; }, {QStringLiteral("Up")})
      .Press("the item before the last", [&] { return listFocused(static_cast<int>(items.size()) - 2); },
             {QStringLiteral("Home")})
      .Press("the first item", [&] { return listFocused(0); }, {QStringLiteral("Return")})
      .When("the entity dialog of the first item",
            [&] {
              auto* dialog = ActiveModal<TFormEntity>();
              if (dialog) seen.append(dialog->windowTitle());
              return dialog != nullptr;
            },
            [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "reject", Qt::QueuedConnection); })
      .When("the dialog closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], items.last());
  EXPECT_EQ(seen[1], u"Edit entity : " + items.first());
}

// Printing shows the preview first; "Start printing" and "Printer setup" each
// ask in their dialog, and Escape there prints nothing and changes nothing.
TEST_F(WindowKeysTest, PrintingShowsThePreviewAndAsksBeforeItPrints) {
  TFormMain& form = Open(true);
  QPointer<TFormPrintPreview> preview;
  const auto click = [&](const char* name) {
    auto* button = preview->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  };
  TUser user;
  user.Press("the main window", [&] { return MainWindowActive(); }, {QStringLiteral("ctrl+p")})
      .When("the preview",
            [&] {
              preview = ActiveModal<TFormPrintPreview>();
              return preview != nullptr;
            },
            [&] { click("sbPrint"); })
      .Press("the print dialog", [] { return ActiveModal<QPrintDialog>() != nullptr; }, {QStringLiteral("Escape")})
      .When("the preview again", [&] { return preview && ActiveModal<TFormPrintPreview>() == preview; },
            [&] { click("sbPrinterSetup"); })
      .Press("the page setup", [] { return ActiveModal<QPageSetupDialog>() != nullptr; }, {QStringLiteral("Escape")})
      .Press("the preview once more", [&] { return preview && ActiveModal<TFormPrintPreview>() == preview; },
             {QStringLiteral("Escape")})
      .When("the preview closed", [&] { return MainWindowActive(); },
            [&] { Trigger(form.Action(QStringLiteral("mnuPrinterSettings"))); })
      .Press("the printer setup", [] { return ActiveModal<QPageSetupDialog>() != nullptr; }, {QStringLiteral("Escape")})
      .When("the printer setup closed", [] { return NoModal(); });
  ASSERT_TRUE(user.Finish());
}

}  // namespace
