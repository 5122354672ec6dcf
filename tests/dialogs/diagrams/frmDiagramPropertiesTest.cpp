/*
 * Drives the diagram properties dialog against a main diagram and a sub-diagram, mostly by
 * constructing it directly and calling accept, then reading the diagrams back. The fixture puts
 * three entities on the main diagram, relates two of them and copies one symbol to the
 * sub-diagram. Errors raised during accept arrive through the guard handler and collect in a list
 * that the tests compare. The last test goes through the command instead, with a modal answer
 * filling in the dialog.
 */
#include "frmDiagramProperties.h"

#include "ModalAnswer.h"
#include "diagramsfixture.h"
#include "zDiagramCommands.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zSelectObjects.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

class DiagramPropertiesTest : public DiagramsTest {
protected:
  void SetUp() override {
    DiagramsTest::SetUp();
    // The handler captures this fixture, so TearDown has to replace it before the fixture is gone.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    customer = AddEntity(QStringLiteral("Customer"), 40, 60);
    order = AddEntity(QStringLiteral("Order"), 400, 60);
    product = AddEntity(QStringLiteral("Product"), 40, 300);
    Relate(*customer, *order);
    // The new diagram gets Customer only. Its related Order stays absent, which leaves both a
    // symbol to remove and one to add.
    sub = project->Diagrams().NewDiagram();
    project->Diagrams().CopyControl(customer, main, sub);
  }
  void TearDown() override {
    SetGuardHandler({});
    DiagramsTest::TearDown();
  }
  // Finds the row by its full text, for example "Order   [Entity]", so the outcome does not depend
  // on row order. A missing name records a failure but lets the test run on.
  static void Check(TSelectObjectsPanel& panel, const QString& name, bool checked) {
    for (int row = 0; row < panel.ItemCount(); ++row)
      if (panel.ItemText(row) == name + QStringLiteral("   [Entity]")) return panel.SetChecked(row, checked);
    ADD_FAILURE() << "no item " << name.toStdString();
  }

  QStringList errors;
  TKOREntity* customer = nullptr;
  TKOREntity* order = nullptr;
  TKOREntity* product = nullptr;
  TKORDiagram* sub = nullptr;
};

TEST_F(DiagramPropertiesTest, TheMainDiagramHasNoObjectsPageAndKeepsItsSymbols) {
  // Page index 1 is requested although the main diagram has just one page; the dialog must settle
  // on page 0.
  TFormDiagramProperties dialog(*main, 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Diagram : Main Diagram"));
  EXPECT_EQ(dialog.ObjectsPage(), nullptr);
  EXPECT_EQ(dialog.PageControl()->count(), 1);
  EXPECT_EQ(dialog.PageControl()->currentIndex(), 0);
  dialog.DiagramName()->setText(QStringLiteral("Overview"));
  dialog.Description()->setPlainText(QStringLiteral("Everything"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(main->Name(), QStringLiteral("Overview"));
  EXPECT_EQ(main->Description(), QStringLiteral("Everything"));
  EXPECT_EQ(PanelOf(main).Controls().size(), 3);
}

TEST_F(DiagramPropertiesTest, ABlankNameOrAnotherDiagramsNameInAnyCaseIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    const char* error;
  };
  // The first name holds nothing but spaces; the second differs from "Main Diagram" in case alone.
  const Case cases[] = {{"   ", "Diagram name: may not be empty."}, {"main diagram", "Diagram name: is not unique."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    TFormDiagramProperties dialog(*sub, 1);
    // Ticked before the bad name is accepted, so a dialog that applied objects before validating
    // would leave Order on the diagram. It also opened on page 1, so ending on page 0 shows that
    // the refusal brought the name page forward.
    Check(*dialog.Objects(), QStringLiteral("Order"), true);
    dialog.DiagramName()->setText(QLatin1String(c.name));
    dialog.accept();
    EXPECT_EQ(errors, QStringList{QLatin1String(c.error)});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PageControl()->currentIndex(), 0);
    EXPECT_EQ(sub->Name(), QStringLiteral("Diagram_1"));
    EXPECT_FALSE(sub->HasObject(order->ID()));
  }
  // Leading spaces are no reason to refuse a name, and they are stored untrimmed.
  TFormDiagramProperties dialog(*sub, 0);
  dialog.DiagramName()->setText(QStringLiteral("  Sales"));
  dialog.accept();
  EXPECT_EQ(sub->Name(), QStringLiteral("  Sales"));
}

TEST_F(DiagramPropertiesTest, CheckingCopiesSymbolsFromTheMainDiagramAndUncheckingRemovesThemHereOnly) {
  TCVControl* onMain = SymbolOn(main, order);
  // Gives the main symbol a distinct colour, so that the copy can be told from a newly made symbol
  // with default looks.
  TStoredBrush brush = onMain->Brush();
  brush.color = clYellow;
  onMain->SetBrush(brush);
  TFormDiagramProperties dialog(*sub, 1);
  EXPECT_EQ(dialog.PageControl()->currentIndex(), 1);
  TSelectObjectsPanel& objects = *dialog.Objects();
  EXPECT_EQ(objects.ItemCount(), 3);
  EXPECT_EQ(objects.CheckedCount(), 1);  // what the diagram shows
  Check(objects, QStringLiteral("Order"), true);
  Check(objects, QStringLiteral("Customer"), false);
  dialog.accept();
  ASSERT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
  EXPECT_FALSE(sub->HasObject(customer->ID()));
  EXPECT_TRUE(main->HasObject(customer->ID()));
  // Unchecking removes the symbol from this diagram; the entity itself must stay in the
  // dictionary.
  EXPECT_NE(Dictionary().FindEntity(QStringLiteral("Customer")), nullptr);
  TCVControl* copied = SymbolOn(sub, order);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetUnitRect(), onMain->GetUnitRect());
  EXPECT_EQ(copied->Brush().color, clYellow);

  // With both ends checked the relationship comes along.
  TFormDiagramProperties again(*sub, 1);
  // Order is already there from the first accept, so checking Customer gives two symbols and one
  // connector.
  Check(*again.Objects(), QStringLiteral("Customer"), true);
  again.accept();
  EXPECT_EQ(PanelOf(sub).Controls().size(), 2);
  EXPECT_EQ(PanelOf(sub).Connectors().size(), 1);
}

TEST_F(DiagramPropertiesTest, AnEntityTheMainDiagramDoesNotShowIsPassedOver) {
  // The entity still exists and is listed, but there is no main symbol left to copy. Accepting
  // must neither report an error nor add it.
  main->RemoveSymbolsOf(product->ID());
  TFormDiagramProperties dialog(*sub, 1);
  Check(*dialog.Objects(), QStringLiteral("Product"), true);
  dialog.accept();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_FALSE(sub->HasObject(product->ID()));
  EXPECT_TRUE(sub->HasObject(customer->ID()));
}

TEST_F(DiagramPropertiesTest, TheCommandsOpenItForTheDiagramKind) {
  RegisterDiagramPropertiesDialog();
  // Must be in place before NewSubDiagram runs, because the dialog is answered during that call.
  TModalAnswer answer([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormDiagramProperties*>(modal);
    if (!dialog) return false;
    dialog->DiagramName()->setText(QStringLiteral("Orders"));
    dialog->accept();
    return true;
  });
  TKORDiagram* made = NewSubDiagram();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), QStringLiteral("Orders"));
  EXPECT_EQ(answer.Count(), 1);
}

}  // namespace
