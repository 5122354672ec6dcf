/*
 * Drives the main window's menus inside the test process, by triggering their actions directly,
 * and checks what reaches the active diagram, the canvas and the data dictionary. A test starts
 * the form, mostly with the sample model, and triggers an item. Where the item opens a modal
 * dialog, a TModalAnswer has to exist before the trigger, because the trigger does not return
 * until the dialog closes. The answer's Count then shows that the dialog really came up. The
 * scripted prompt is declared before the form, so it outlives it.
 */
#include "frmMain.h"

#include "ScriptedPrompt.h"
#include "cvConnectors.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "frmDiagramProperties.h"
#include "frmDisplayPreferences.h"
#include "frmOptions.h"
#include "frmProjectProperties.h"
#include "shellfixture.h"
#include "zAutoLayout.h"
#include "zGraphics.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagramInteraction.h"
#include "zDiagrams.h"
#include "zLabeledControls.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRadioGroup.h"
#include "zRelationship.h"
#include "zSelectObjects.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QTabWidget>

#include <limits>
#include <memory>
#include <set>

namespace {

class DiagramMenusTest : public ShellTest {
protected:
  // Needs an open project, as the active project is dereferenced unchecked. The result follows the
  // active diagram, so a pointer kept from an earlier call can name another diagram once a new one
  // has been made.
  static TKORDiagram* ActiveDiagram(const TFormMain& form) {
    return form.Projects().GetActiveProject()->GetActiveDiagramControl();
  }
};

// Answers the first modal dialog of the class with `work`, then OK.
template <typename Dialog>
TModalAnswer AnswerWith(std::function<void(Dialog&)> work) {
  // The lambda holds its own copy of `work`, so callers may pass a temporary. They name the dialog
  // class explicitly, since it cannot be deduced from a lambda.
  return TModalAnswer([work](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    // A modal window of another class is left untouched, and false reports that it was not
    // answered.
    if (!dialog) return false;
    // The changes come before accept(), so that they are in the dialog's fields when OK is
    // handled.
    work(*dialog);
    dialog->accept();
    return true;
  });
}

TEST_F(DiagramMenusTest, TheDisplaySettersOfTheDiagramMenuReachTheDiagramAndAreChecked) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TKORDiagram* diagram = ActiveDiagram(*form);
  // The getter is a member pointer, so one loop can check settings that are read through different
  // methods.
  struct Case {
    const char* item;
    int (TKORDiagram::*setting)() const;
    int value;
  };
  // Both values of a setting stand next to each other, so the second row has a real change to
  // make: notation goes to 1 and back to 0, caption style to 2 and then 0.
  const Case cases[] = {{"mnuNotationIDEF1X", &TKORDiagram::Notation, 1},
                        {"mnuNotationDefault", &TKORDiagram::Notation, 0},
                        {"mnuNameswithPhysicalDatatypeorDomain", &TKORDiagram::VisibleAttributeInfo, 4},
                        {"mnuNameswithDatatype", &TKORDiagram::VisibleAttributeInfo, 1},
                        {"mnuCaptionStyleCenter", &TKORDiagram::CaptionStyle, 2},
                        {"mnuCaptionStyleNone", &TKORDiagram::CaptionStyle, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QAction* item = form->Action(QLatin1String(c.item));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ((diagram->*c.setting)(), c.value);
    EXPECT_TRUE(item->isChecked());
    // The item's parent must be the menu that holds it. Every other action of that menu has to be
    // unchecked, so the choices of one menu exclude each other.
    const QList<QAction*> siblings = qobject_cast<QMenu*>(item->parent())->actions();
    for (QAction* other : siblings)
      if (other != item) EXPECT_FALSE(other->isChecked()) << other->objectName().toStdString();
  }
  // The table left the notation at 0, so it is set to 1 again before the entity symbols are asked
  // whether they carry the diagram's value.
  form->Action(QStringLiteral("mnuNotationIDEF1X"))->trigger();
  for (TCVControl* control : form->ActiveCanvas()->Controls())
    if (auto* entity = dynamic_cast<TCVEntityControl*>(control)) EXPECT_EQ(entity->Notation(), 1);
}

// "Background color..." of the Diagram menu and of the diagram's pop-up: the
// colour chosen fills the diagram on screen and is the diagram's to save;
// Cancel leaves both as they were.
TEST_F(DiagramMenusTest, TheBackgroundColourIsChosenInTheColourDialog) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TKORDiagram* diagram = ActiveDiagram(*form);
  const int before = diagram->BackgroundColor();
  QAction* item = form->Action(QStringLiteral("mnuDiagramColor"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), u"Background color...");
  {
    // Yellow is picked before the reject, so a colour applied while the dialog is still open would
    // show up as a change. The block ends this answer before the next one is made.
    const TModalAnswer cancel([](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      if (!dialog) return false;
      dialog->setCurrentColor(Qt::yellow);
      dialog->reject();
      return true;
    });
    item->trigger();
    // Without this count, an item that opened no dialog would also pass the check for an unchanged
    // colour.
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(diagram->BackgroundColor(), before);
  const TModalAnswer answer = AnswerWith<QColorDialog>([](QColorDialog& dialog) { dialog.setCurrentColor(Qt::yellow); });
  form->findChild<QAction*>(QStringLiteral("puDiagramBackgroundColor"))->trigger();
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(diagram->BackgroundColor(), FromQColor(QColor(Qt::yellow)));
  EXPECT_EQ(form->ActiveCanvas()->BackgroundColor(), diagram->BackgroundColor());
  QString saved;
  diagram->SaveToXML(saved);
  EXPECT_TRUE(saved.contains(QStringLiteral("<BGCOLOR>%1</BGCOLOR>").arg(FromQColor(QColor(Qt::yellow)))));
}

TEST_F(DiagramMenusTest, OptionsAreOfferedWithoutAProjectAndAlignToGridFollowsGridAndSnapping) {
  TScriptedPrompt prompt;
  StoreLaterStart();
  auto form = Start();
  EXPECT_TRUE(form->Action(QStringLiteral("mnuOptions"))->isEnabled());
  EXPECT_FALSE(form->Action(QStringLiteral("mnuAligntoGrid"))->isEnabled());
  EXPECT_FALSE(form->Action(QStringLiteral("mnuDisplayPreferences"))->isEnabled());
  form->OpenProject(SampleModel());
  // The grid is on in both passes, so only snapping differs: aligning is enabled with snapping
  // off, then disabled with it on. The answer is made anew in each pass, so its count is 1 both
  // times.
  for (const bool snap : {false, true}) {
    SCOPED_TRACE(snap);
    const TModalAnswer answer = AnswerWith<TFormOptions>([snap](TFormOptions& options) {
      options.DisplayGrid()->setChecked(true);
      options.SnapToGrid()->setChecked(snap);
    });
    form->Action(QStringLiteral("mnuOptions"))->trigger();
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_TRUE(form->ActiveCanvas()->ShowGrid());
    EXPECT_EQ(form->Action(QStringLiteral("mnuAligntoGrid"))->isEnabled(), !snap);
  }
}

TEST_F(DiagramMenusTest, DisplayPreferencesFromTheFileMenuRedrawEveryEntity) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  const TModalAnswer answer = AnswerWith<TFormDisplayPreferences>([](TFormDisplayPreferences& preferences) {
    preferences.IndicatorStyle()->SetItemIndex(0);
    preferences.PKIndicator()->setText(QStringLiteral("#"));
  });
  form->Action(QStringLiteral("mnuDisplayPreferences"))->trigger();
  EXPECT_EQ(answer.Count(), 1);
  // Counted so that a canvas without entity symbols fails instead of passing with nothing
  // compared.
  int entities = 0;
  for (TCVControl* control : form->ActiveCanvas()->Controls())
    if (auto* entity = dynamic_cast<TCVEntityControl*>(control)) {
      ++entities;
      EXPECT_EQ(entity->PKText(), QStringLiteral("#"));
    }
  EXPECT_GT(entities, 0);
}

TEST_F(DiagramMenusTest, ANewRelationshipNameTemplateInTheProjectOptionsRenamesTheRelationshipsThatFollowedTheOld) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  // Makes sure the relationship starts with the name being replaced. With parent CUSTOMER and
  // child LICENSE, the template R_%parent%_%child% then gives R_CUSTOMER_LICENSE.
  ASSERT_NE(dictionary.FindByTypeAndName(KORObjectType::Relationship, QStringLiteral("CUSTOMER_LICENSE")), nullptr);
  const TModalAnswer answer = AnswerWith<TFormProjectProperties>([](TFormProjectProperties& properties) {
    properties.TemplateEdit(QStringLiteral("RELNAMETEMPLATE"))->setText(QStringLiteral("R_%parent%_%child%"));
  });
  form->Action(QStringLiteral("mnuProjectOptions"))->trigger();
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_NE(dictionary.FindByTypeAndName(KORObjectType::Relationship, QStringLiteral("R_CUSTOMER_LICENSE")), nullptr);
}

TEST_F(DiagramMenusTest, TheDiagramPopupOffersAlignAndTheToolBarItsButton) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  EXPECT_NE(form->Action(QStringLiteral("sbAlign")), nullptr);
  QMenu* popup = form->DiagramInteraction().DiagramPopupMenu();
  // Null stands for a click on no object, which brings up the pop-up of the diagram itself. It is
  // hidden again below, before the menu items are checked.
  form->DiagramInteraction().ShowObjectPopup(nullptr);
  auto* align = popup->findChild<QAction*>(QStringLiteral("puDiagramAlign"));
  ASSERT_NE(align, nullptr);
  EXPECT_TRUE(align->isVisible());
  popup->hide();
  for (const char* name : {"mnuAutoLayOut", "mnuNewDiagram", "mnuNewDiagramFromSelection", "mnuDiagrams", "mnuDiagram",
                           "mnuAddRemoveObjects", "mnuAlign"})
    EXPECT_TRUE(form->Action(QLatin1String(name))->isEnabled()) << name;
}

// "Auto lay out" on the sample model, answered Yes: the symbols stand in
// horizontal rows as the question says, the first row full and at the top of
// the diagram, none on another.
TEST_F(DiagramMenusTest, AutoLayoutArrangesTheModelInRowsFromTheTop) {
  TScriptedPrompt prompt({TKORModalResult::Yes});
  auto form = StartWithSample();
  form->Action(QStringLiteral("mnuAutoLayOut"))->trigger();
  // An assertion that ends the test, because front() on an empty list is undefined.
  ASSERT_EQ(prompt.Asked().size(), 1);
  EXPECT_TRUE(prompt.Asked().front().message.contains(
      QStringLiteral("an auto-layout. The symbols are arranged in horizontal rows from left to right.")));
  QList<const TCVControl*> symbols;
  for (const TCVControl* control : form->ActiveCanvas()->Controls())
    if (dynamic_cast<const TCVEntityControl*>(control)) symbols.append(control);
  ASSERT_GT(symbols.size(), 4);
  // Distinct left edges count as columns. If seven symbols stand in rows of four and three, there
  // are four columns and four symbols at the top, which passes; with three above four, the first
  // row would fall one short.
  std::set<int> columns;
  int top = std::numeric_limits<int>::max();
  for (const TCVControl* symbol : symbols) {
    columns.insert(symbol->Left());
    top = std::min(top, symbol->Top());
  }
  EXPECT_EQ(top, TKORAutoLayout::kTopGap) << "no empty band above the first row";
  int firstRow = 0;
  for (const TCVControl* symbol : symbols) firstRow += symbol->Top() == top ? 1 : 0;
  EXPECT_GT(columns.size(), 3u);
  EXPECT_EQ(firstRow, static_cast<int>(columns.size())) << "the first row holds a symbol in every column";
  for (qsizetype a = 0; a < symbols.size(); ++a)
    for (qsizetype b = a + 1; b < symbols.size(); ++b) {
      // Each pair is compared once. Rectangles that only touch do not intersect: one at left 0
      // with width 100 covers 0 to 99, so a neighbour may start at 100.
      const QRect first(symbols[a]->Left(), symbols[a]->Top(), symbols[a]->Width(), symbols[a]->Height());
      const QRect second(symbols[b]->Left(), symbols[b]->Top(), symbols[b]->Width(), symbols[b]->Height());
      EXPECT_FALSE(first.intersects(second)) << symbols[a]->ModelObject()->GetName().toStdString() << " and "
                                             << symbols[b]->ModelObject()->GetName().toStdString();
    }
}

TEST_F(DiagramMenusTest, ANewSubDiagramIsNamedInItsPropertiesAndTakesTheObjectsChecked) {
  TScriptedPrompt prompt;
  auto form = StartWithSample();
  TKORProject* project = form->Projects().GetActiveProject();
  const int diagrams = project->Diagrams().Count();
  {
    const TModalAnswer answer = AnswerWith<TFormDiagramProperties>([](TFormDiagramProperties& properties) {
      properties.DiagramName()->setText(QStringLiteral("Sales"));
    });
    form->Action(QStringLiteral("mnuNewDiagram"))->trigger();
    EXPECT_EQ(answer.Count(), 1);
  }
  TKORDiagram* sales = project->Diagrams().FindByName(QStringLiteral("Sales"));
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(project->Diagrams().Count(), diagrams + 1);
  EXPECT_EQ(ActiveDiagram(*form), sales);
  // Only the name was filled in, so the new diagram starts empty. The next dialog checks the
  // single object at index 0, and the canvas goes from 0 symbols to 1.
  EXPECT_EQ(form->ActiveCanvas()->Controls().size(), 0);
  {
    const TModalAnswer answer = AnswerWith<TFormDiagramProperties>([](TFormDiagramProperties& properties) {
      // Checked while the dialog is still open: adding or removing objects must lead straight to
      // the objects page.
      EXPECT_EQ(properties.PageControl()->currentWidget(), properties.ObjectsPage());
      properties.Objects()->SetChecked(0, true);
    });
    form->Action(QStringLiteral("mnuAddRemoveObjects"))->trigger();
    EXPECT_EQ(answer.Count(), 1);
  }
  EXPECT_EQ(form->ActiveCanvas()->Controls().size(), 1);
}

}  // namespace
