/*
 * Drives the diagram's drawing tools, pop-up menus and drops through a main window with simulated
 * mouse input, then checks the model, the canvas and the cursor. The fixture builds a small
 * project, saves it to a temporary directory and drops it, and the tests open that file again.
 * Most tests swap the window's commands for lambdas that work straight on the project or add a
 * line to a shared call log. Helpers turn symbols into viewport positions, play a connect gesture
 * and flatten the model into sorted strings for comparison. A scripted prompt is created before
 * the window, because it supplies the answers to message boxes and records their texts.
 */
#include "zDiagramInteraction.h"

#include "ScriptedPrompt.h"
#include "cvConnectorBase.h"
#include "cvDiagramCanvas.h"
#include "cvDiagramCommands.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "cvSymbols.h"
#include "frmMain.h"
#include "shellfixture.h"
#include "zAttribute.h"
#include "zConnection.h"
#include "zCursors.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDragData.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zSubCategory.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Tool = TDiagramInteraction::Tool;

// Customer, Product and Region, each with a key column; Region a subtype of
// Customer; a note, a group box and a stamp. All on the main diagram.
class DiagramInteractionTest : public ShellTest {
protected:
  // The project is a local and is gone when SetUp returns, so a test sees just what comes back
  // from the saved file. A failed ASSERT here makes the test framework skip the test body.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    RegisterDiagramCanvas();
    TKORProject project;
    project.DataDictionary().SetTargetDBMS(QStringLiteral("mysql5"));
    TKORDiagram* main = project.Diagrams().NewMainDiagram();
    // For symbols the two numbers after the diagram are the position. Connections further down
    // pass 0, 0 there and use the last two arguments for the parent and child IDs.
    auto entity = [&](const QString& name, int left, int top) {
      auto* made = static_cast<TKOREntity*>(project.AddObjectToDiagram(KORObjectType::Entity, main, left, top, 0, 0));
      made->SetName(name);
      // The key column is what a relationship passes on to its child: CustomerID and ProductID are
      // the two columns the associative entity of a many-to-many ends up with.
      TKORAttribute* key = made->AddChild<TKORAttribute>();
      key->SetName(name + QLatin1String("ID"));
      key->SetPrimaryKey(true);
      return made;
    };
    TKOREntity* customer = entity(QStringLiteral("Customer"), 100, 100);
    entity(QStringLiteral("Product"), 500, 100);
    TKOREntity* region = entity(QStringLiteral("Region"), 100, 450);
    // A subcategory lives as long as it has both of its connections.
    TKORNamedObject* sub = project.AddObjectToDiagram(KORObjectType::SubCategory, main, 300, 420, 0, 0);
    // The AOID ties the subcategory to its entity. SubCategorySymbol and Connections both find the
    // entity through it, so without it neither could tell whose subcategory this is.
    sub->SetAOID(customer->ID());
    // The direction matters: the entity is the parent of the subcategory, and in the relationship
    // below the subcategory is the parent of Region. These two connections are the two lines in
    // kSubtypeLines.
    project.AddObjectToDiagram(KORObjectType::SubCategoryConnection, main, 0, 0, customer->ID(), sub->ID());
    static_cast<TKORRelationship*>(
        project.AddObjectToDiagram(KORObjectType::Relationship, main, 0, 0, sub->ID(), region->ID()))
        ->SetRelationshipType(TKORRelationshipKind::SubCategory);
    project.AddObjectToDiagram(KORObjectType::TextArea, main, 500, 450, 0, 0);
    project.AddObjectToDiagram(KORObjectType::Groupbox, main, 700, 450, 0, 0);
    project.AddObjectToDiagram(KORObjectType::Stamp, main, 750, 100, 0, 0);
    m_model = m_dir.filePath(QStringLiteral("model.qtr"));
    project.SetFileName(m_model);
    project.SaveProject();
    StoreLaterStart();
  }

  // The window with the model open and the application's commands stood in
  // for by the project's own operations.
  std::unique_ptr<TFormMain> StartWithModel() {
    auto form = Start({m_model});
    // The lambdas keep the plain pointer because the unique_ptr is moved out to the caller at the
    // end; the window itself stays at the same address. The commands must not be called after the
    // window is gone.
    TFormMain* window = form.get();
    TDiagramInteraction::TCommands commands;
    // Places the object at the diagram's last click position, which lets a test compare the
    // symbol's corner with the pixel it clicked. The log line carries the kind and the properties
    // flag as 0 or 1.
    commands.newObject = [window](TKORObjectType kind, bool openProperties) {
      TKORProject* project = window->Projects().GetActiveProject();
      TKORDiagram* diagram = project->GetActiveDiagramControl();
      m_calls.push_back(QStringLiteral("new %1 %2").arg(kind).arg(openProperties));
      return project->AddObjectToDiagram(kind, diagram, diagram->ClickX(), diagram->ClickY(), 0, 0);
    };
    // The ends arrive as symbols and are turned into object IDs, which is what AddObjectToDiagram
    // expects for a connection. Unlike newObject this captures the fixture, since the failure
    // countdown is an ordinary member.
    commands.newConnection = [this, window](TKORObjectType kind, TKORRelationshipKind type, TCVControl* parent,
                                            TCVControl* child) -> TKORNamedObject* {
      // A countdown: with 2, the first call lowers it to 1 and goes on, the second lowers it to 0
      // and throws before anything is added. At 0 the first half of the condition is false, so
      // later calls succeed again.
      if (m_failConnection > 0 && --m_failConnection == 0) throw EKORError(QStringLiteral("Refused."));
      TKORProject* project = window->Projects().GetActiveProject();
      TKORNamedObject* made = project->AddObjectToDiagram(kind, project->GetActiveDiagramControl(), 0, 0,
                                                          parent->GetObjectID(), child->GetObjectID());
      // A subcategory connection is no relationship, so the cast yields null and the type passed
      // in is ignored for it.
      if (auto* relationship = dynamic_cast<TKORRelationship*>(made)) relationship->SetRelationshipType(type);
      return made;
    };
    // Opens no dialog and reports success. The page number in the log tells the pop-up's two
    // entries apart: 1 for the attributes, 0 for the properties.
    commands.editObjectProperties = [](TKORNamedObject* object, int page) {
      m_calls.push_back(QStringLiteral("edit %1 %2").arg(object->GetName()).arg(page));
      return true;
    };
    // Makes a command that logs the given word, followed by the connector's object name or by
    // "selection" when it is called with null. The returned lambda keeps just the pointer to the
    // word, which is fine for string literals as they live as long as the program.
    auto record = [](const char* what) {
      return [what](TCVConnectorBase* connector) {
        m_calls.push_back(QLatin1String(what) + u' ' +
                          (connector ? connector->ModelObject()->GetName() : QStringLiteral("selection")));
      };
    };
    commands.copySelection = record("copy");
    commands.deleteSelection = record("delete");
    commands.duplicateSelection = record("duplicate");
    commands.showCopyAttributes = [](TKOREntity& entity) { m_calls.push_back(QLatin1String("copy attributes ") + entity.GetName()); };
    commands.deleteOrphanRelationships = [] { m_calls.push_back(QStringLiteral("orphans")); };
    // Answers with a fixed colour instead of a dialog; the pop-up test looks for the same value in
    // the note's brush.
    commands.selectColor = [](TColor& color) {
      color = 0x00ff00;
      return true;
    };
    // Must follow Start, because the interaction belongs to the window. The log is cleared
    // afterwards, so a test's expectations begin with its own actions.
    form->DiagramInteraction().SetCommands(std::move(commands));
    m_calls.clear();
    return form;
  }

  // Needs an open project, which starting with m_model provides. The reference is valid as long as
  // that project stays active in the window.
  static TKORProject& Project(TFormMain& form) { return *form.Projects().GetActiveProject(); }
  static TKORDataDictionary& Dictionary(TFormMain& form) { return Project(form).DataDictionary(); }
  static TCVPanelView* View(TFormMain& form) { return form.findChild<TCVPanelView*>(QStringLiteral("DiagramView")); }

  // Looks on the active diagram's canvas, so the answer changes with the diagram shown. Null means
  // either that the dictionary has no object of that name or that the object has no symbol here,
  // as with Customer on a freshly made second diagram.
  static TCVControl* Symbol(TFormMain& form, const QString& name) {
    TKORNamedObject* object = Dictionary(form).FindByName(name);
    TCVObject* symbol = object ? form.ActiveCanvas()->FindByObjectID(object->ID()) : nullptr;
    return symbol ? symbol->AsControl() : nullptr;
  }
  // The subcategory of an entity's symbol.
  static TCVControl* SubCategorySymbol(TFormMain& form, const QString& entity) {
    // The entity must exist in the dictionary, as its ID is read without a check. Null is returned
    // when it exists but has no subcategory symbol on the active canvas.
    const int id = Dictionary(form).FindByName(entity)->ID();
    for (TCVControl* control : form.ActiveCanvas()->Controls())
      if (dynamic_cast<TCVSubCategoryControl*>(control) && control->ModelObject()->AOID() == id) return control;
    return nullptr;
  }
  // The middle of the symbol in the view's pixels.
  static QPoint Middle(TFormMain& form, const TCVControl* control) {
    // The zoomed rectangle is measured from the canvas origin, while mouse events are measured
    // from the viewport's corner, hence the subtraction. A symbol from 200 to 300 with the canvas
    // scrolled by 40 has its middle at 250 - 40 = 210.
    const TRect rect = control->GetZoomedRect();
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) - form.ActiveCanvas()->ScrollOffset();
  }

  // Chooses the tool, presses on one symbol, moves and lets go over the other.
  static void Connect(TFormMain& form, Tool tool, TCVControl* from, TCVControl* to) {
    // A failing ASSERT returns from Connect alone; the calling test records the failure and
    // carries on. Symbols are passed in unchecked by the tests, so a missing one is reported here
    // instead of being dereferenced.
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    form.DiagramInteraction().ToolButton(tool)->trigger();
    QWidget* viewport = View(form)->viewport();
    // Both points are worked out before the press, so nothing that happens during the drag can
    // shift where it ends.
    const QPoint start = Middle(form, from);
    const QPoint end = Middle(form, to);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Onto itself: out of the symbol and back, as a drag and not a click.
    QTest::mouseMove(viewport, from == to ? start + QPoint(0, -60) : (start + end) / 2);
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
  }

  // The model's connections, one line each, sorted: "parent -> child type"
  // for relationships, "entity => S(entity)" for subcategory connections; a
  // subcategory reads as S(its entity).
  static QStringList Connections(TFormMain& form) {
    const TKORDataDictionary& dictionary = Dictionary(form);
    // An ID that leads to no object reads as "?", so a dangling connection shows up as a
    // difference in the compared lists.
    auto label = [&](int id) -> QString {
      const TKORNamedObject* object = dictionary.FindByID(id);
      if (!object) return QStringLiteral("?");
      // Tested before the plain name is used, so that a subcategory is identified by its entity.
      // The entity is looked up without a check and therefore has to be in the dictionary still.
      if (dynamic_cast<const TKORSubCategory*>(object))
        return QLatin1String("S(") + dictionary.FindByID(object->AOID())->GetName() + u')';
      return object->GetName();
    };
    QStringList lines;
    for (int i = 0; i < dictionary.Count(); ++i) {
      TKORConnection* connection = dictionary.GetItem(i)->AsConnection();
      if (!connection) continue;
      // The %1 between the two names is left open for the arrow: "Customer %1 Product" becomes
      // "Customer -> Product" for a relationship and has "=>" put in for a subcategory connection.
      const QString ends = label(connection->ParentObjectID()) + QLatin1String(" %1 ") + label(connection->ChildObjectID());
      if (auto* relationship = dynamic_cast<TKORRelationship*>(connection))
        lines.append(ends.arg(QLatin1String("->")) + u' ' + QString::number(int(relationship->RelationshipType())));
      else
        lines.append(ends.arg(QLatin1String("=>")));
    }
    // Dictionary order follows how the objects came about, so sorting makes the comparison
    // independent of it. Expected lists have to be sorted too. Duplicates are kept, which is how
    // two equal lines for a many-to-many on one entity can be checked.
    lines.sort();
    return lines;
  }
  static QStringList Entities(TFormMain& form) {
    QList<TKOREntity*> entities;
    Dictionary(form).GetEntities(entities);
    QStringList names;
    for (const TKOREntity* entity : entities) names.append(entity->GetName());
    names.sort();
    return names;
  }

  // Path of the saved model inside m_dir; set by SetUp and passed to Start by the tests.
  QString m_model;
  // Zero means that connections are made normally. A value n makes the nth following newConnection
  // call throw.
  int m_failConnection = 0;
  // Static so that command lambdas can write to it without capturing the fixture. It therefore
  // outlives a single test, and StartWithModel empties it before handing out the window.
  static inline std::vector<QString> m_calls;

private:
  // Removes the directory with the model when the fixture is destroyed, which is after the test's
  // local window has gone.
  QTemporaryDir m_dir;
};

// What Entities returns for the untouched model. Already in sorted order, as some tests compare it
// directly.
const QStringList kEntities{QStringLiteral("Customer"), QStringLiteral("Product"), QStringLiteral("Region")};
// What Connections returns for the untouched model, in sorted order as well. Tests append their
// own lines and sort again.
const QStringList kSubtypeLines{QStringLiteral("Customer => S(Customer)"), QStringLiteral("S(Customer) -> Region 2")};

// Runs a table of gestures, opening the saved model in a new window for each row so that no row
// sees another's changes. The expected model is the baseline plus the row's additions, compared in
// full, so an unexpected extra object fails as surely as a missing one.
TEST_F(DiagramInteractionTest, ConnectingTwoSymbolsBuildsWhatTheToolStandsFor) {
  struct Step {
    Tool tool;
    const char* from;  // an entity, or "S:entity" for the subcategory of that entity
    const char* to;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* message;  // the refusal of the last step, or none
    // Additions are counted after the last step. When that step is refused, whatever an earlier
    // step built still belongs here, as with "Product -> Customer 0" in the two cycle rows.
    QStringList addedEntities;
    QStringList addedConnections;
  };
  const QString recursive = QStringLiteral("Recursive relationship.");
  const Case cases[] = {
      {"identifying onto itself", {{Tool::IdentifyingRelationship, "Customer", "Customer"}}, "Recursive relationship.", {}, {}},
      {"non-identifying onto itself",
       {{Tool::NonIdentifyingRelationship, "Customer", "Customer"}},
       nullptr,
       {},
       {QStringLiteral("Customer -> Customer 1")}},
      {"identifying between two",
       {{Tool::IdentifyingRelationship, "Customer", "Product"}},
       nullptr,
       {},
       {QStringLiteral("Customer -> Product 0")}},
      {"many-to-many on one entity",
       {{Tool::ManyToManyRelationship, "Customer", "Customer"}},
       nullptr,
       {QStringLiteral("Customer_Customer")},
       {QStringLiteral("Customer -> Customer_Customer 0"), QStringLiteral("Customer -> Customer_Customer 0")}},
      {"many-to-many between two",
       {{Tool::ManyToManyRelationship, "Customer", "Product"}},
       nullptr,
       {QStringLiteral("Customer_Product")},
       {QStringLiteral("Customer -> Customer_Product 0"), QStringLiteral("Product -> Customer_Product 0")}},
      {"subcategory between entities",
       {{Tool::SubCategory, "Product", "Region"}},
       nullptr,
       {},
       {QStringLiteral("Product => S(Product)"), QStringLiteral("S(Product) -> Region 2")}},
      {"subcategory from an existing subcategory",
       {{Tool::SubCategory, "S:Customer", "Product"}},
       nullptr,
       {},
       {QStringLiteral("S(Customer) -> Product 2")}},
      {"subcategory onto a subcategory",
       {{Tool::SubCategory, "Product", "S:Customer"}},
       "Unable to create a relationship with a subcategory as child.",
       {},
       {}},
      {"subcategory onto itself", {{Tool::SubCategory, "Customer", "Customer"}}, "Self referencing subcategory not allowed.", {}, {}},
      {"relationship tool onto a subcategory",
       {{Tool::IdentifyingRelationship, "Customer", "S:Customer"}},
       "Unable to create a relationship with a subcategory as parent or child. Use the subcategory tool to create "
       "such a relationship.",
       {},
       {}},
      {"many-to-many with a subcategory",
       {{Tool::ManyToManyRelationship, "S:Customer", "Product"}},
       "Unable to create a many to many relationship with a subcategory as child or parent.",
       {},
       {}},
      // Product's key goes into Customer; Customer's subtype Product would take it back.
      {"existing subcategory closing a cycle",
       {{Tool::IdentifyingRelationship, "Product", "Customer"}, {Tool::SubCategory, "S:Customer", "Product"}},
       "Recursive relationship.",
       {},
       {QStringLiteral("Product -> Customer 0")}},
      {"new subcategory closing a cycle is taken back whole",
       {{Tool::IdentifyingRelationship, "Product", "Customer"}, {Tool::SubCategory, "Customer", "Product"}},
       "Recursive relationship.",
       {},
       {QStringLiteral("Product -> Customer 0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One OK is scripted when a refusal is expected and none otherwise. The prompt is declared
    // before the window and so is destroyed after it.
    TScriptedPrompt prompt(c.message ? QList<TKORModalResult>{TKORModalResult::OK} : QList<TKORModalResult>{});
    auto form = StartWithModel();
    const int symbolsBefore = int(form->ActiveCanvas()->Controls().size());
    // Where the entities stand before their keys change their size.
    const QPoint productMiddle = Symbol(*form, QStringLiteral("Product"))->GetCenter();
    const QPoint regionMiddle = Symbol(*form, QStringLiteral("Region"))->GetCenter();
    for (const Step& step : c.steps) {
      // Resolves the names at each step instead of once, so that a step works on the symbols as
      // the previous one left them. "S:Customer" loses its first two characters and is looked up
      // as the subcategory of Customer.
      auto symbol = [&](const char* name) {
        const QString text = QLatin1String(name);
        return text.startsWith(QLatin1String("S:")) ? SubCategorySymbol(*form, text.mid(2)) : Symbol(*form, text);
      };
      Connect(*form, step.tool, symbol(step.from), symbol(step.to));
      // Holds after a refusal too: a connect tool serves for one attempt, after which the pointer
      // is chosen again and the canvas has left connect mode.
      EXPECT_EQ(form->DiagramInteraction().CurrentTool(), Tool::Pointer);
      EXPECT_TRUE(form->DiagramInteraction().ToolButton(Tool::Pointer)->isChecked());
      EXPECT_FALSE(form->ActiveCanvas()->ConnectMode());
    }
    // The whole list is compared, so a second message after the expected one fails as well.
    EXPECT_EQ(prompt.Messages(), c.message ? QStringList{QLatin1String(c.message)} : QStringList{});
    QStringList entities = kEntities + c.addedEntities;
    entities.sort();
    EXPECT_EQ(Entities(*form), entities);
    QStringList connections = kSubtypeLines + c.addedConnections;
    connections.sort();
    EXPECT_EQ(Connections(*form), connections);
    // Every object has its symbol; nothing of a refused construct stays on the diagram.
    int objectsWithSymbols = 0;
    for (int i = 0; i < Dictionary(*form).Count(); ++i)
      if (form->ActiveCanvas()->HasObject(Dictionary(*form).GetItem(i)->ID())) ++objectsWithSymbols;
    // The right side counts objects that have a symbol, the left side symbols. A symbol whose
    // object has been taken back counts on the left alone and upsets the balance. The untouched
    // model gives 7 controls and 2 connectors, 9 in all.
    EXPECT_EQ(int(form->ActiveCanvas()->Controls().size() + form->ActiveCanvas()->Connectors().size()),
              objectsWithSymbols);
    // The wrappers make this a comparison of texts; == on two plain char pointers would compare
    // addresses.
    if (QLatin1String(c.name) == QLatin1String("subcategory between entities")) {
      // Centred between the two: its corner where the middles' midpoint is.
      const TCVControl* sub = SubCategorySymbol(*form, QStringLiteral("Product"));
      // Within a unit: QPoint rounds its halves, the canvas drops them.
      const QPoint expected = (productMiddle + regionMiddle) / 2;
      EXPECT_LE(std::abs(sub->Left() - expected.x()), 1);
      EXPECT_LE(std::abs(sub->Top() - expected.y()), 1);
      // The subcategory is the one new control. Its two connections are drawn as connectors and do
      // not count here.
      EXPECT_EQ(int(form->ActiveCanvas()->Controls().size()), symbolsBefore + 1);
    }
    if (QLatin1String(c.name) == QLatin1String("many-to-many between two")) {
      // The foreign keys from both sides get columns of their own.
      auto* associative = static_cast<TKOREntity*>(Dictionary(*form).FindByName(QStringLiteral("Customer_Product")));
      // One column for Customer's key and one for Product's. Had the two keys been merged into one
      // column, the count would be 1.
      EXPECT_EQ(associative->Attributes().Count(), 2);
      // The option has to read the same after the construct as before it; the test of a construct
      // that fails halfway checks this too.
      EXPECT_EQ(Options().nameConflictResolution, TKORNameConflictMode::ReuseExisting);
    }
  }
}

// Click on one entity, then click on the other: a relationship between the
// two, not a "Recursive relationship." on the first.
TEST_F(DiagramInteractionTest, ClickThenClickConnectsTheTwoEntitiesClicked) {
  // No answers are scripted, because a connection made properly asks nothing.
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  form->DiagramInteraction().ToolButton(Tool::IdentifyingRelationship)->trigger();
  QWidget* viewport = View(*form)->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, Middle(*form, Symbol(*form, QStringLiteral("Customer"))));
  // The button is up again at this point. Unlike a drag that ends on another symbol, a click on
  // the parent must leave the tool waiting, with the canvas still in connect mode.
  EXPECT_TRUE(form->ActiveCanvas()->ConnectMode()) << "waiting for the second click";
  QTest::mouseMove(viewport, Middle(*form, Symbol(*form, QStringLiteral("Product"))));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, Middle(*form, Symbol(*form, QStringLiteral("Product"))));
  EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();
  QStringList connections = kSubtypeLines + QStringList{QStringLiteral("Customer -> Product 0")};
  connections.sort();
  EXPECT_EQ(Connections(*form), connections);
  EXPECT_TRUE(form->DiagramInteraction().ToolButton(Tool::Pointer)->isChecked());
}

// A connect tool pressed on empty space makes nothing and says there how the
// tool is used.
TEST_F(DiagramInteractionTest, ASubcategoryToolClickOnEmptySpaceGivesAHint) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TCVPanel* canvas = form->ActiveCanvas();
  form->DiagramInteraction().ToolButton(Tool::SubCategory)->trigger();
  const QPoint empty(5, 5);
  // ObjectAt expects canvas coordinates, so the scroll offset is added, the reverse of what Middle
  // does. If a symbol covered this point the click would start a connection and the rest would
  // prove nothing, hence the ASSERT.
  ASSERT_EQ(canvas->ObjectAt(empty.x() + canvas->ScrollOffset().x(), empty.y() + canvas->ScrollOffset().y()), nullptr);
  const int objects = Dictionary(*form).Count();
  QTest::mouseClick(View(*form)->viewport(), Qt::LeftButton, {}, empty);
  const QLabel* hint = form->DiagramInteraction().Hint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible()) << "still shown once the button is let go";
  EXPECT_TRUE(hint->text().startsWith(QLatin1String("Click the parent entity"))) << hint->text().toStdString();
  EXPECT_EQ(Dictionary(*form).Count(), objects);
  // The tool is given up even though nothing was connected, so the user has to choose it again for
  // the next try.
  EXPECT_TRUE(form->DiagramInteraction().ToolButton(Tool::Pointer)->isChecked());
}

// A many-to-many consists of an associative entity and two relationships. The second relationship
// fails when the entity and the first one are already there, so both must be taken out of the
// dictionary and off the canvas again.
TEST_F(DiagramInteractionTest, AManyToManyConstructThatFailsHalfwayLeavesNothingBehind) {
  TScriptedPrompt prompt({TKORModalResult::OK});
  auto form = StartWithModel();
  const qsizetype symbols = form->ActiveCanvas()->Controls().size();
  // Set after the window has opened and just before the gesture, so that the count starts with the
  // tool's own first connection.
  m_failConnection = 2;
  Connect(*form, Tool::ManyToManyRelationship, Symbol(*form, QStringLiteral("Customer")),
          Symbol(*form, QStringLiteral("Product")));
  // The text of the thrown EKORError reaches the user as a message, which the scripted OK closes.
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Refused.")});
  EXPECT_EQ(Entities(*form), kEntities);
  EXPECT_EQ(Connections(*form), kSubtypeLines);
  EXPECT_EQ(form->ActiveCanvas()->Controls().size(), symbols);
  // The two connectors of the saved model: Customer to its subcategory and the subcategory to
  // Region.
  EXPECT_EQ(form->ActiveCanvas()->Connectors().size(), 2);
  EXPECT_EQ(Options().nameConflictResolution, TKORNameConflictMode::ReuseExisting);
  EXPECT_EQ(Dictionary(*form).FindByName(QStringLiteral("Customer_Product")), nullptr);
}

// Chooses the tools through toolbar buttons, main menu items and the diagram's pop-up in turn, and
// checks that every route leaves button, canvas mode, cursor and menu checks in agreement.
TEST_F(DiagramInteractionTest, EachToolSetsTheCanvasModeCursorAndMenuChecks) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TDiagramInteraction& interaction = form->DiagramInteraction();
  struct Case {
    Tool tool;
    const char* trigger;  // the button or menu item that chooses it
    bool insert;
    bool connect;
    bool pan;
    // A program cursor, or 0 for the ordinary arrow.
    int cursor;
    const char* menuItem;  // checked with its pop-up twin; none for no check
  };
  const Case cases[] = {
      {Tool::Entity, "mnuInsertEntity", true, false, false, KORCursor::Entity, "InsertEntity"},
      {Tool::Hand, "sbToolHand", false, false, true, KORCursor::HandOpen, nullptr},
      {Tool::IdentifyingRelationship, "sbToolIdentifyingRelationship", false, true, false, KORCursor::Connecting,
       "InsertIdentifyingRelationship"},
      {Tool::NonIdentifyingRelationship, "puDiagramInsertNonIdentifyingRelationship", false, true, false,
       KORCursor::Connecting, "InsertNonIdentifyingRelationship"},
      {Tool::ManyToManyRelationship, "mnuInsertManytoManyRelationship", false, true, false, KORCursor::Connecting, nullptr},
      {Tool::SubCategory, "sbToolSubcategory", false, true, false, KORCursor::SubCategory, "InsertSubCategory"},
      {Tool::TextArea, "sbToolTextArea", true, false, false, KORCursor::TextArea, "InsertTextArea"},
      {Tool::GroupBox, "mnuInsertGroupBox", true, false, false, KORCursor::GroupBox, "InsertGroupBox"},
      {Tool::Pointer, "sbToolPointer", false, false, false, 0, "InsertPointer"},
  };
  QList<QAction*> items;
  for (QAction* action : form->findChildren<QAction*>())
    if (action->isCheckable() && (action->objectName().startsWith(QLatin1String("mnuInsert")) ||
                                  action->objectName().startsWith(QLatin1String("puDiagramInsert"))))
      items.append(action);
  // Guards the loop below: if the items were renamed the list would shrink, and the check marks
  // would go untested without a failure.
  ASSERT_EQ(items.size(), 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    // From a connect tool, so that leaving connect mode is part of each change.
    interaction.SelectDrawingTool(Tool::SubCategory);
    form->Action(QLatin1String(c.trigger))->trigger();
    TCVPanel* canvas = form->ActiveCanvas();
    EXPECT_EQ(interaction.CurrentTool(), c.tool);
    EXPECT_TRUE(interaction.ToolButton(c.tool)->isChecked());
    EXPECT_EQ(canvas->InsertMode(), c.insert);
    EXPECT_EQ(canvas->ConnectMode(), c.connect);
    // Armed is the state expected with the hand chosen and no button pressed.
    EXPECT_EQ(canvas->GetPanState() == TCVPanel::PanState::Armed, c.pan);
    const QCursor cursor = View(*form)->viewport()->cursor();
    // The arrow is recognised by its shape. Program cursors are drawn from pixmaps, and converting
    // these to images allows a comparison of their pixels.
    if (c.cursor == 0)
      EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
    else
      EXPECT_EQ(cursor.pixmap().toImage(), ProgramCursor(c.cursor).pixmap().toImage());
    for (QAction* item : items) {
      // The pop-up's group box item is spelt "Groupbox".
      const QString name = item->objectName().toLower();
      // For "InsertGroupBox" this matches "mnuinsertgroupbox" and "pudiagraminsertgroupbox". A
      // null menuItem ends the condition early, so for the hand and the many-to-many tool no item
      // may be checked.
      const bool expected = c.menuItem && (name == (QLatin1String("mnu") + QLatin1String(c.menuItem)).toLower() ||
                                           name == (QLatin1String("puDiagram") + QLatin1String(c.menuItem)).toLower());
      EXPECT_EQ(item->isChecked(), expected) << item->objectName().toStdString();
    }
  }
  // The hand: a drag closes it, letting go opens it again.
  interaction.SelectDrawingTool(Tool::Hand);
  QWidget* viewport = View(*form)->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(viewport->cursor().pixmap().toImage(), ProgramCursor(KORCursor::HandClosed).pixmap().toImage());
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(280, 290));
  EXPECT_EQ(viewport->cursor().pixmap().toImage(), ProgramCursor(KORCursor::HandOpen).pixmap().toImage());
  // The hand stays chosen after a drag, unlike the insert and connect tools, which hand over to
  // the pointer after one use.
  EXPECT_EQ(interaction.CurrentTool(), Tool::Hand);
}

// A tool or menu item depends on the command it would call: when that function is empty, the item
// is hidden instead of doing nothing.
TEST_F(DiagramInteractionTest, ToolsAndItemsWhoseCommandsAreMissingAreNotOffered) {
  TScriptedPrompt prompt;
  StoreLaterStart();
  auto form = Start({m_model});
  TDiagramInteraction& interaction = form->DiagramInteraction();
  // Replaces the commands the window started with by a set in which the functions are empty. This
  // happens while the window is open, so visibility has to follow at once.
  interaction.SetCommands({});
  for (Tool tool : {Tool::Entity, Tool::IdentifyingRelationship, Tool::SubCategory, Tool::ManyToManyRelationship})
    EXPECT_FALSE(interaction.ToolButton(tool)->isVisible());
  EXPECT_FALSE(form->Action(QStringLiteral("mnuAddStamp"))->isVisible());
  EXPECT_FALSE(form->Action(QStringLiteral("mnuInsertEntity"))->isVisible());
  // Pointer and hand call none of these commands and therefore stay.
  EXPECT_TRUE(interaction.ToolButton(Tool::Pointer)->isVisible());
  EXPECT_TRUE(interaction.ToolButton(Tool::Hand)->isVisible());
  interaction.ShowObjectPopup(Symbol(*form, QStringLiteral("Customer")));
  for (const char* name : {"puProperties", "puCopy", "puDelete", "N9", "puCopyAttributes"})
    EXPECT_FALSE(interaction.PopupMenu()->findChild<QAction*>(QLatin1String(name))->isVisible()) << name;
  // Selecting siblings works on the canvas selection itself and needs no command.
  EXPECT_TRUE(interaction.PopupMenu()->findChild<QAction*>(QStringLiteral("puSelectSiblings"))->isVisible());
  interaction.PopupMenu()->hide();
}

// Starts the window without replacing its commands, so the wiring that StartWithModel bypasses is
// exercised here, including the entity dialog.
TEST_F(DiagramInteractionTest, WithTheProgramsOwnCommandsTheToolsBuildTheModel) {
  TScriptedPrompt prompt;
  auto form = Start({m_model});
  TCVPanel* canvas = form->ActiveCanvas();
  canvas->SetZoom(50);
  form->DiagramInteraction().ToolButton(Tool::Entity)->trigger();
  {
    // Has to be in place before the click, because the dialog comes up while mouseClick is still
    // running and nothing after that line could answer it.
    TModalAnswer confirm = ConfirmEntityDialogs();
    QTest::mouseClick(View(*form)->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(confirm.Count(), 1) << "the new entity opens its dialog";
  }
  // New symbols go to the end of the list, so the last one is the entity just inserted.
  const TCVControl* made = canvas->Controls().back();
  ASSERT_NE(dynamic_cast<const TCVEntityControl*>(made), nullptr);
  // At 50 % one pixel stands for two diagram units: 300 and 200 become 600 and 400.
  EXPECT_EQ(QPoint(made->Left(), made->Top()), QPoint(600, 400));
  Connect(*form, Tool::IdentifyingRelationship, Symbol(*form, QStringLiteral("Customer")),
          Symbol(*form, QStringLiteral("Product")));
  EXPECT_TRUE(Connections(*form).contains(QStringLiteral("Customer -> Product 0")));
  // The entity's dialogs are there: its properties and the copy of columns.
  TDiagramInteraction& interaction = form->DiagramInteraction();
  interaction.ShowObjectPopup(Symbol(*form, QStringLiteral("Customer")));
  for (const char* name : {"puProperties", "puAttributes", "puCopyAttributes"})
    EXPECT_TRUE(interaction.PopupMenu()->findChild<QAction*>(QLatin1String(name))->isVisible()) << name;
  interaction.PopupMenu()->hide();
  EXPECT_TRUE(prompt.Messages().isEmpty());
}

TEST_F(DiagramInteractionTest, InsertingPlacesTheObjectAtTheClickInDiagramUnitsAtAnyZoom) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TCVPanel* canvas = form->ActiveCanvas();
  TDiagramInteraction& interaction = form->DiagramInteraction();
  QWidget* viewport = View(*form)->viewport();
  struct Case {
    int zoom;
    Tool tool;
    TKORObjectType kind;
  };
  const Case cases[] = {{100, Tool::Entity, KORObjectType::Entity},
                        {50, Tool::TextArea, KORObjectType::TextArea},
                        {200, Tool::GroupBox, KORObjectType::Groupbox}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    canvas->SetZoom(c.zoom);
    View(*form)->SetScrollPosition(40, 30);
    canvas->UpdateScrollOffset();
    // Read back instead of assuming 40 and 30, because the expected position must use the offset
    // the canvas really has at this zoom.
    const QPoint scroll = canvas->ScrollOffset();
    m_calls.clear();
    interaction.ToolButton(c.tool)->trigger();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(300, 200));
    // Exactly one object is requested per click, with the tool's kind and with its properties to
    // be opened.
    ASSERT_EQ(m_calls, std::vector<QString>{QStringLiteral("new %1 1").arg(c.kind)});
    const TCVControl* made = canvas->Controls().back();
    // The offset is added in pixels before the zoom is taken out. With an offset of 40, x comes to
    // (300 + 40) * 2 = 680 at 50 % and to (300 + 40) / 2 = 170 at 200 %.
    EXPECT_EQ(QPoint(made->Left(), made->Top()),
              QPoint(PixelsToUnits(300 + scroll.x(), c.zoom), PixelsToUnits(200 + scroll.y(), c.zoom)));
    EXPECT_EQ(interaction.CurrentTool(), Tool::Pointer);
    EXPECT_FALSE(canvas->InsertMode());
  }
  // The many-to-many entity stands above and left of its entity by 10 units, whatever the zoom.
  canvas->SetZoom(50);
  Connect(*form, Tool::ManyToManyRelationship, Symbol(*form, QStringLiteral("Region")),
          Symbol(*form, QStringLiteral("Region")));
  const TCVControl* associative = Symbol(*form, QStringLiteral("Region_Region"));
  ASSERT_NE(associative, nullptr);
  // SetUp put Region at (100, 450), and 10 units less gives (90, 440). Had the distance been 10
  // screen pixels, it would have come to 20 units at this zoom.
  EXPECT_EQ(QPoint(associative->Left(), associative->Top()), QPoint(90, 440));

  m_calls.clear();
  // No click on the canvas follows: the menu item by itself asks for the object.
  form->Action(QStringLiteral("mnuAddStamp"))->trigger();
  EXPECT_EQ(m_calls, std::vector<QString>{QStringLiteral("new 12 1")});
}

TEST_F(DiagramInteractionTest, ThePopupOffersTheItemsOfTheSymbolsKind) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TDiagramInteraction& interaction = form->DiagramInteraction();
  // Needed for puTriggers to appear in the entity's menu; it is switched off again below to see
  // the item go.
  Dictionary(*form).DatabaseSettings().enabletriggers = true;
  // Two relationships are drawn, one between two entities and one from Region to itself, because
  // their menus differ: puStraighten is offered just for a line between different symbols.
  Connect(*form, Tool::NonIdentifyingRelationship, Symbol(*form, QStringLiteral("Customer")),
          Symbol(*form, QStringLiteral("Product")));
  Connect(*form, Tool::NonIdentifyingRelationship, Symbol(*form, QStringLiteral("Region")),
          Symbol(*form, QStringLiteral("Region")));
  TCVPanel* canvas = form->ActiveCanvas();
  TCVControl* customer = Symbol(*form, QStringLiteral("Customer"));
  // With automatic sizing off the menu offers puRecalculateSize; turning it on again below must
  // hide the item.
  customer->SetAutoSize(false);
  // Returns the first match, controls before connectors, or null. The parameter is generic so that
  // one helper serves the tests on symbols and on connectors alike.
  auto find = [&](auto test) -> TCVObject* {
    for (TCVControl* control : canvas->Controls())
      if (test(control)) return control;
    for (TCVConnectorBase* connector : canvas->Connectors())
      if (test(connector)) return connector;
    return nullptr;
  };
  // Finds a relationship by whether its line returns to the symbol it starts from. The cast leaves
  // out the subcategory's connection to its entity, whose object is no relationship.
  auto connector = [&](bool self) {
    return find([&](TCVObject* o) {
      TCVConnectorBase* c = o->AsConnector();
      return c && dynamic_cast<TKORRelationship*>(c->ModelObject()) && (c->FromControl() == c->ToControl()) == self;
    });
  };
  struct Case {
    const char* name;
    TCVObject* symbol;
    const char* visible;
  };
  const Case cases[] = {
      {"entity", customer,
       "puProperties puAttributes puIndexes puTriggers N9 puCopy puDelete puDuplicate puCopyAttributes "
       "puSelectSiblings N35 puTableSQL N10 puFormat puColor puLineColor puRecalculateSize"},
      {"text area", find([](TCVObject* o) { return dynamic_cast<TCVTextAreaControl*>(o) != nullptr; }),
       "puEditText N9 puCopy puDelete puDuplicate N10 puFormat puAutoSize puColor puLineColor puLineStyle "
       "puLineWidth puFont puTransparency puAlignment puWordWrap"},
      {"group box", find([](TCVObject* o) { return dynamic_cast<TCVGroupBoxControl*>(o) != nullptr; }),
       "puEditText N9 puCopy puDelete puDuplicate N10 puFormat puColor puLineColor puLineStyle puLineWidth puFont "
       "puAlignmentGroupbox"},
      {"stamp", find([](TCVObject* o) { return dynamic_cast<TCVStampControl*>(o) != nullptr; }),
       "puProperties N9 puCopy puDelete puDuplicate N10 puFormat puAutoSize puColor puLineColor puLineStyle "
       "puLineWidth puFont puTransparency"},
      {"subcategory", SubCategorySymbol(*form, QStringLiteral("Customer")),
       "puProperties N9 puDelete N10 puFormat puLineColor"},
      {"relationship", connector(false), "puProperties N9 puDelete N10 puFormat puLineColor puStraighten"},
      {"relationship of an entity to itself", connector(true), "puProperties N9 puDelete N10 puFormat puLineColor"},
  };
  // Collects the names of the visible items in menu order, a parent before its children. It is a
  // std::function because it calls itself by name. Of the submenus just puFormat is opened up;
  // others, such as puDiagramInsert, are listed as a single name.
  std::function<void(const QMenu*, QStringList&)> visible = [&](const QMenu* menu, QStringList& names) {
    for (const QAction* item : menu->actions()) {
      if (!item->isVisible()) continue;
      names.append(item->objectName());
      if (item->objectName() == QLatin1String("puFormat")) visible(item->menu(), names);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.symbol, nullptr);
    interaction.ShowObjectPopup(c.symbol);
    QStringList names;
    visible(interaction.PopupMenu(), names);
    // Comparing the joined names checks the order of the items as well as their presence.
    EXPECT_EQ(names.join(u' '), QLatin1String(c.visible));
    interaction.PopupMenu()->hide();
  }
  Dictionary(*form).DatabaseSettings().enabletriggers = false;
  customer->SetAutoSize(true);
  interaction.ShowObjectPopup(customer);
  EXPECT_FALSE(interaction.PopupMenu()->findChild<QAction*>(QStringLiteral("puTriggers"))->isVisible());
  EXPECT_FALSE(interaction.PopupMenu()->findChild<QAction*>(QStringLiteral("puRecalculateSize"))->isVisible());
  interaction.PopupMenu()->hide();

  // A right click on empty space: the diagram's menu, with the window's commands it has.
  QTest::mousePress(View(*form)->viewport(), Qt::RightButton, {}, QPoint(900, 20));
  // The press alone opens the menu. The point lies above the top row of symbols, which starts at y
  // = 100, so the diagram's menu must come up and the symbol's menu must not.
  EXPECT_TRUE(interaction.DiagramPopupMenu()->isVisible());
  EXPECT_FALSE(interaction.PopupMenu()->isVisible());
  QStringList names;
  visible(interaction.DiagramPopupMenu(), names);
  EXPECT_EQ(names.join(u' '), QStringLiteral("puDiagramProperties puDiagramBackgroundColor puDiagramAddRemoveobjects "
                                            "puDiagramInsert puDiagramExportasImage puDiagramPrint puDiagramAlign"));
  interaction.DiagramPopupMenu()->hide();
}

// Opens the menu with a right click on a symbol and triggers items by name, checking that the
// effect lands on that symbol. Properties that change its look are read from the symbol, the other
// commands from the call log.
TEST_F(DiagramInteractionTest, PopupCommandsActOnTheSymbolUnderTheRightClick) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TDiagramInteraction& interaction = form->DiagramInteraction();
  TCVPanel* canvas = form->ActiveCanvas();
  QWidget* viewport = View(*form)->viewport();
  // Checks that the menu belongs to the symbol before triggering. findChild searches children of
  // children too, so an item inside a submenu is reached by its name alone. The menu is hidden
  // afterwards so that the next right click opens it anew.
  auto trigger = [&](TCVControl* symbol, const char* item) {
    QTest::mousePress(viewport, Qt::RightButton, {}, Middle(*form, symbol));
    EXPECT_EQ(interaction.PopupObject(), symbol);
    interaction.PopupMenu()->findChild<QAction*>(QLatin1String(item))->trigger();
    interaction.PopupMenu()->hide();
  };
  TCVControl* note = nullptr;
  for (TCVControl* control : canvas->Controls())
    if (dynamic_cast<TCVTextAreaControl*>(control)) note = control;
  ASSERT_NE(note, nullptr);
  TCVControl* customer = Symbol(*form, QStringLiteral("Customer"));
  trigger(note, "puLineWidth3");
  EXPECT_EQ(note->Pen().width, 3);
  trigger(note, "puDash");
  EXPECT_EQ(note->Pen().style, TPenStyle::Dash);
  // The starting value is remembered because the item toggles: the test asks for the opposite,
  // whatever the note began with.
  const bool transparent = note->GetTransparent();
  trigger(note, "puTransparency");
  EXPECT_EQ(note->GetTransparent(), !transparent);
  trigger(note, "puColor");
  EXPECT_EQ(note->Brush().color, 0x00ff00);
  trigger(note, "puCenter");
  EXPECT_EQ(static_cast<TCVTextAreaControl*>(note)->Alignment(), int(kAlignCenter));
  // Opened again, the menu shows what the note has now.
  QTest::mousePress(viewport, Qt::RightButton, {}, Middle(*form, note));
  // The entries come in pairs of a chosen value and a rival that must not be checked. Automatic
  // sizing was not touched by this test, so its expected state is read from the note.
  const std::pair<const char*, bool> checks[] = {
      {"puLineWidth3", true}, {"puLineWidth1", false},         {"puDash", true},
      {"puSolid", false},     {"puCenter", true},              {"puLeft", false},
      {"puAutoSize", note->AutoSize()}, {"puTransparency", !transparent}};
  for (const auto& [item, checked] : checks)
    EXPECT_EQ(interaction.PopupMenu()->findChild<QAction*>(QLatin1String(item))->isChecked(), checked) << item;
  interaction.PopupMenu()->hide();
  // The line width applies to framed symbols only.
  SetLineWidth(*canvas, customer, 4);
  EXPECT_EQ(customer->Pen().width, 1);

  trigger(customer, "puAttributes");
  trigger(customer, "puProperties");
  // The symbol clicked is what the selection commands work on.
  canvas->Selection().Add(note);
  trigger(customer, "puDelete");
  EXPECT_EQ(canvas->Selection().Objects(), QList<TCVObject*>{customer});
  trigger(customer, "puCopyAttributes");
  // The delete command gets no connector, which the log shows as "selection"; what it would work
  // on was checked above.
  EXPECT_EQ(m_calls, (std::vector<QString>{QStringLiteral("edit Customer 1"), QStringLiteral("edit Customer 0"),
                                           QStringLiteral("delete selection"), QStringLiteral("copy attributes Customer")}));
  m_calls.clear();
  // A double click opens the same page as puAttributes.
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, Middle(*form, customer));
  EXPECT_EQ(m_calls, std::vector<QString>{QStringLiteral("edit Customer 1")});

  // Siblings: the children along the relationships drawn here, a cycle visited once.
  Connect(*form, Tool::NonIdentifyingRelationship, customer, Symbol(*form, QStringLiteral("Product")));
  // Closes a cycle between Customer and Product. A walk along the children that did not remember
  // where it had been would never end here.
  Connect(*form, Tool::NonIdentifyingRelationship, Symbol(*form, QStringLiteral("Product")), customer);
  canvas->Selection().Clear();
  trigger(customer, "puSelectSiblings");
  EXPECT_EQ(canvas->Selection().Count(), 2);
  EXPECT_TRUE(canvas->Selection().Contains(Symbol(*form, QStringLiteral("Product"))));
  // Region is a child of the subcategory in the model, not of Customer itself, so following
  // Customer's relationships does not reach it.
  EXPECT_FALSE(canvas->Selection().Contains(Symbol(*form, QStringLiteral("Region"))));
}

// Feeds drop events straight to the interaction. Dropping an entity places a symbol for an
// existing object, dropping a package on an entity extends that entity, and dropping a package
// elsewhere makes a new one. Each drop that asks something needs its answers queued beforehand, in
// the order of the questions.
TEST_F(DiagramInteractionTest, DropsFromTheObjectBrowserPlaceOrExtendEntities) {
  TScriptedPrompt prompt;
  auto form = StartWithModel();
  TKORProject& project = Project(*form);
  // The package gets two items, which explains the counts below: Customer grows from its key
  // column to 3 attributes, and a new entity made from the package has 2.
  TKORPackage* package = Dictionary(*form).Packages().AddPackage(QStringLiteral("Audit"));
  package->AddItem();
  package->AddItem();
  // Measured while the main diagram is still shown; the next lines switch to another one. The
  // point is used again when the test returns to the main diagram.
  const QPoint noteMiddle = [&] {
    for (TCVControl* control : form->ActiveCanvas()->Controls())
      if (dynamic_cast<TCVTextAreaControl*>(control)) return Middle(*form, control);
    return QPoint();
  }();
  TKORDiagram* sub = project.Diagrams().NewDiagram();
  // The new diagram must have become the active one. It has no symbols yet, so what the drops put
  // there is easy to count.
  ASSERT_EQ(form->ActiveCanvas(), &static_cast<TCVDiagramCanvas*>(sub->Canvas())->Panel());
  TCVPanel* canvas = form->ActiveCanvas();
  // Calls the handler without a real drag and reports whether the event was accepted. The event
  // refers to the mime data by pointer, so data is declared first and outlives it.
  auto drop = [&](const QByteArray& format, const QByteArray& payload, QPoint at) {
    QMimeData data;
    data.setData(QLatin1String(format), payload);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    form->DiagramInteraction().DropEvent(&event);
    return event.isAccepted();
  };
  // An object is named by its dictionary ID, as in "object 5", whereas a package is given by its
  // name.
  const QByteArray customer = "object " + QByteArray::number(Dictionary(*form).FindByName(QStringLiteral("Customer"))->ID());

  // Anything but our own format is left alone.
  EXPECT_FALSE(drop("text/plain", customer, QPoint(50, 50)));
  EXPECT_TRUE(canvas->Controls().isEmpty());

  // A scrolled diagram at 50 %: the entity lands where it was let go.
  canvas->SetZoom(50);
  View(*form)->SetScrollPosition(100, 40);
  canvas->UpdateScrollOffset();
  const QPoint scroll = canvas->ScrollOffset();
  EXPECT_TRUE(drop(kQuintorDragMimeType, customer, QPoint(60, 70)));
  TCVControl* placed = Symbol(*form, QStringLiteral("Customer"));
  ASSERT_NE(placed, nullptr);
  // With a horizontal offset of 100, the drop at x = 60 gives (60 + 100) * 2 = 320 units at 50 %.
  EXPECT_EQ(QPoint(placed->Left(), placed->Top()), QPoint((60 + scroll.x()) * 2, (70 + scroll.y()) * 2));

  // One OK for each of the two refusals that follow: an entity that already has a symbol here, and
  // an entity dropped onto another.
  prompt.AddAnswer(TKORModalResult::OK);
  prompt.AddAnswer(TKORModalResult::OK);
  drop(kQuintorDragMimeType, customer, QPoint(400, 300));
  const QByteArray product = "object " + QByteArray::number(Dictionary(*form).FindByName(QStringLiteral("Product"))->ID());
  drop(kQuintorDragMimeType, product, Middle(*form, placed));
  EXPECT_EQ(prompt.Messages(), (QStringList{QStringLiteral("Entity \"Customer\" already on this diagram"),
                                            QStringLiteral("Unable to drag entity \"Product\" into entity \"Customer\"")}));
  // Customer is still alone on the diagram, so neither refused drop left a symbol behind.
  EXPECT_EQ(canvas->Controls().size(), 1);

  // A package onto an entity: inherited (linked) attributes; a second time refused.
  prompt.AddAnswer(TKORModalResult::Yes);
  m_calls.clear();
  drop(kQuintorDragMimeType, "package Audit", Middle(*form, placed));
  auto* entity = static_cast<TKOREntity*>(Dictionary(*form).FindByName(QStringLiteral("Customer")));
  // Customer's own key and the package's two items.
  EXPECT_EQ(entity->Attributes().Count(), 3);
  EXPECT_TRUE(package->IsUsedBy(*entity));
  // Extending the entity is followed by a request to clear orphan relationships, and by no other
  // command.
  EXPECT_EQ(m_calls, std::vector<QString>{QStringLiteral("orphans")});
  // No goes to the question asked first, OK to the refusal after it. Choosing not to link does not
  // get round the rule that an entity uses a package once.
  prompt.AddAnswer(TKORModalResult::No);
  prompt.AddAnswer(TKORModalResult::OK);
  drop(kQuintorDragMimeType, "package Audit", Middle(*form, placed));
  EXPECT_EQ(prompt.Messages().back(), QStringLiteral("Attribute package \"Audit\" already used in this entity."));
  EXPECT_EQ(entity->Attributes().Count(), 3);
  // Cancel ends the drop at the question, and the attributes stay as they were.
  prompt.AddAnswer(TKORModalResult::Cancel);
  drop(kQuintorDragMimeType, "package Audit", Middle(*form, Symbol(*form, QStringLiteral("Customer"))));
  EXPECT_EQ(entity->Attributes().Count(), 3);

  // A package onto anything but an entity: a new entity with unlinked copies of its items.
  project.Diagrams().SetActiveDiagram(project.Diagrams().GetMainDiagram());
  const int entities = int(Entities(*form).size());
  drop(kQuintorDragMimeType, "package Audit", noteMiddle);
  EXPECT_EQ(int(Entities(*form).size()), entities + 1);
  // The new entity's symbol is the last one on the main diagram's canvas, which is active again.
  TCVControl* made = form->ActiveCanvas()->Controls().back();
  auto* madeEntity = dynamic_cast<TKOREntity*>(made->ModelObject());
  ASSERT_NE(madeEntity, nullptr);
  EXPECT_EQ(madeEntity->Attributes().Count(), 2);
  EXPECT_FALSE(package->IsUsedBy(*madeEntity));
  // The main diagram's zoom has not been changed in this test, so pixels equal units and just the
  // scroll offset is added.
  EXPECT_EQ(QPoint(made->Left(), made->Top()), noteMiddle + form->ActiveCanvas()->ScrollOffset());
  // An answer left over would mean that one of the drops did not ask what it should have asked.
  EXPECT_TRUE(prompt.ScriptUsedUp());
}

}  // namespace
