/*
 * Tests the grid from focusing a cell through its editor to the write on the bound object, and the
 * function that decides which keys leave an editor. The model objects and the grid's before and
 * after hooks write to one shared log, so a test can check the order of hook, write and hook as
 * one list. Refused values arrive as messages in m_errors through the guard handler. The grid
 * opens editors and moves between cells from the event loop, so the tests process events between
 * an action and the check of its effect.
 */
#include "zGrid.h"

#include "controlstest.h"
#include "propertyobject.h"
#include "zExceptions.h"
#include "zGuarded.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// Name, position, data type and key flag of an attribute.
class TFakeObject : public TPropertyObject {
public:
  // All objects start with the same values except for the name. Tests that need others write to
  // m_values directly, which leaves the log untouched.
  TFakeObject(QStringList* log, const QString& name)
      : TPropertyObject(log, {{"NAME", name}, {"POS", "0"}, {"TYPE", "INTEGER"}, {"PK", "No"}}) {}
};

class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The handler is set outside the fixture object and captures `this`, so TearDown has to
    // replace it before the fixture is gone.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { m_errors << message; });
    for (const char* name : {"ID", "NAME", "PRICE", "STOCK", "NOTE"})
      m_objects.push_back(std::make_unique<TFakeObject>(&m_log, QLatin1String(name)));
    for (auto& object : m_objects) m_list << object.get();
    m_grid.resize(500, 300);
    // The tests address columns by their number in this order: 0 name, 1 position, 2 type, 3 key
    // flag.
    m_grid.AddColumn("Name", "NAME", "", GridEditorKind::Edit, 120);
    m_grid.AddColumn("Position", "POS", "", GridEditorKind::Integer, 60);
    // The items are split at the commas, so INTEGER is item 0, CHAR 1 and DATE 2.
    m_grid.AddColumn("Type", "TYPE", "INTEGER,CHAR,DATE", GridEditorKind::DropDownList, 100);
    m_grid.AddColumn("PK", "PK", "", GridEditorKind::CheckBox, 30);
    m_grid.SetBoundList(&m_list);
    // The call is logged before the value is judged. Throwing is how the hook refuses a value, and
    // it keeps the write from happening.
    m_grid.OnBeforeChange = [this](TKORGrid*, TKORNamedObject*, const QString& property, const QString& value) {
      m_log << QStringLiteral("Before %1 %2").arg(property, value);
      if (value == QLatin1String("BAD")) throw EKORError(QStringLiteral("\"BAD\" is no valid name."));
    };
    m_grid.OnAfterChange = [this](TKORGrid*) { m_log << QStringLiteral("After"); };
    m_grid.RefreshRows();
    ControlsTest::ShowActive(&m_grid);
  }
  void TearDown() override { SetGuardHandler({}); }

  TFakeObject* Object(int i) { return m_objects[i].get(); }
  // This is simply the focused widget, which is an editor only while a cell is being edited.
  // EditCell therefore asks IsEditing before it trusts the result.
  QWidget* Editor() const { return QApplication::focusWidget(); }
  // Focuses the cell and lets the grid open its editor.
  QWidget* EditCell(int row, int column) {
    // The first round lets an edit that is still pending finish, so it cannot interfere with the
    // new cell. The second opens the editor. The result is null when the cell gets none.
    QCoreApplication::processEvents();
    m_grid.View()->setCurrentIndex(m_grid.View()->model()->index(row, column));
    QCoreApplication::processEvents();
    return m_grid.IsEditing() ? Editor() : nullptr;
  }
  // Runs the key the editor handed on, then the edit it starts.
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // Reads the rows in the order the grid shows them, which after sorting or filtering differs from
  // the order in m_list.
  QStringList Rows(int column) const {
    QStringList rows;
    for (int i = 0; i < m_grid.RowCount(); ++i) rows << m_grid.RowObject(i)->GetPropertyValue(m_grid.ColumnPropertyName(column));
    return rows;
  }
  void ClickCell(int row, int column) {
    const QRect rect = m_grid.View()->visualRect(m_grid.View()->model()->index(row, column));
    // visualRect is in viewport coordinates, so the click goes to the viewport. It lands 2 pixels
    // inside the left edge at half the row height.
    QTest::mouseClick(m_grid.View()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 2, rect.center().y()));
    QCoreApplication::processEvents();
  }

  QStringList m_log;
  QStringList m_errors;
  // The objects are owned here, while m_list and the grid only point to them. Members are
  // destroyed from the last to the first, so the grid goes before the list and the list before the
  // objects.
  std::vector<std::unique_ptr<TFakeObject>> m_objects;
  QList<TKORNamedObject*> m_list;
  TKORGrid m_grid;
};

TEST_F(GridTest, FocusingARowOpensTheEditorOnlyOnceTheEventLoopRuns) {
  m_grid.FocusObject(Object(2));
  EXPECT_FALSE(m_grid.IsEditing());
  QCoreApplication::processEvents();
  auto* edit = qobject_cast<QLineEdit*>(Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "PRICE");
  EXPECT_EQ(m_grid.FocusedObject(), Object(2));

  // This object is not in the bound list, so there is no row for it and focusing it clears the
  // selection.
  TFakeObject stranger(&m_log, "ELSEWHERE");
  m_grid.FocusObject(&stranger);
  EXPECT_TRUE(m_grid.View()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(GridTest, CommitCallsBeforeAndAfterOnlyWhenTheValueChanged) {
  ASSERT_NE(EditCell(1, 0), nullptr);
  // Selecting everything first makes the typed text replace the old name instead of adding to it.
  QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Editor(), "TITLE");
  QTest::keyClick(Editor(), Qt::Key_Tab);
  // The commit happens within the key press, so the log is complete here. The move to the next
  // cell needs the event loop and is checked after it has run.
  EXPECT_EQ(m_log, (QStringList{"Before NAME TITLE", "Set NAME TITLE", "After"}));
  EXPECT_EQ(Object(1)->GetPropertyValue("NAME"), "TITLE");
  QCoreApplication::processEvents();
  EXPECT_EQ(m_grid.View()->currentIndex().column(), 1) << "Tab moves to the next cell";

  m_log.clear();
  ASSERT_NE(EditCell(2, 0), nullptr);
  QTest::keyClick(Editor(), Qt::Key_Tab);
  // An unchanged value is still written, but neither hook is called.
  EXPECT_EQ(m_log, QStringList{"Set NAME PRICE"});
}

TEST_F(GridTest, ARefusedValueStaysInTheFocusedEditor) {
  ASSERT_NE(EditCell(0, 0), nullptr);
  // Kept to compare later: the same widget must still be there, not a new editor opened on the
  // cell.
  QWidget* editor = Editor();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "BAD");
  QTest::keyClick(editor, Qt::Key_Tab);
  QCoreApplication::processEvents();
  // The hook threw, so the message reached the guard handler and the object kept "ID", while the
  // editor still shows the refused text for correction.
  EXPECT_EQ(m_errors, QStringList{"\"BAD\" is no valid name."});
  EXPECT_EQ(Object(0)->GetPropertyValue("NAME"), "ID");
  EXPECT_EQ(Editor(), editor);
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), "BAD");
  EXPECT_EQ(m_grid.View()->currentIndex(), m_grid.View()->model()->index(0, 0));

  // A click on another row does not leave the refused cell either.
  ClickCell(3, 0);
  EXPECT_EQ(m_grid.View()->currentIndex().row(), 0);
}

TEST_F(GridTest, TextIsTakenWhole) {
  // Long enough to show a length limit on the way from the editor to the object.
  const QString text(3000, QLatin1Char('x'));
  ASSERT_NE(EditCell(4, 0), nullptr);
  qobject_cast<QLineEdit*>(Editor())->setText(text);
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_EQ(Object(4)->GetPropertyValue("NAME"), text);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_grid.View()->currentIndex(), m_grid.View()->model()->index(4, 0)) << "Enter on the last row stays";
}

TEST_F(GridTest, AListValueNotAmongTheItemsIsKeptUntilOneIsPicked) {
  // Written past SetPropertyValue, so the log stays empty and the check below can show that the
  // grid wrote nothing.
  Object(1)->m_values["TYPE"] = "VARCHAR2";
  auto* combo = qobject_cast<QComboBox*>(EditCell(1, 2));
  ASSERT_NE(combo, nullptr);
  // No item matches VARCHAR2, so none is selected. Leaving the cell in this state writes nothing,
  // not even the old value as a text cell would.
  EXPECT_EQ(combo->currentIndex(), -1);
  QTest::keyClick(combo, Qt::Key_Tab);
  EXPECT_EQ(Object(1)->GetPropertyValue("TYPE"), "VARCHAR2");
  EXPECT_TRUE(m_log.isEmpty());

  auto* known = qobject_cast<QComboBox*>(EditCell(2, 2));
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->currentText(), "INTEGER");
  // Item 2 of "INTEGER,CHAR,DATE" is DATE.
  known->setCurrentIndex(2);
  QTest::keyClick(known, Qt::Key_Tab);
  EXPECT_EQ(Object(2)->GetPropertyValue("TYPE"), "DATE");
}

TEST_F(GridTest, ACheckBoxCellToggledByAClickGoesThroughTheCommitRules) {
  ASSERT_NE(qobject_cast<QCheckBox*>(EditCell(1, 3)), nullptr);
  m_log.clear();
  // The click does two things in turn: it commits the open editor, then toggles the value from No
  // to Yes. Only the second changes the value, so only that write stands between the two hooks.
  ClickCell(1, 3);
  // Leaving the editor for the cell commits it first, unchanged.
  EXPECT_EQ(m_log, (QStringList{"Set PK No", "Before PK Yes", "Set PK Yes", "After"}));
  EXPECT_EQ(Object(1)->GetPropertyValue("PK"), "Yes");
  auto* check = qobject_cast<QCheckBox*>(Editor());
  ASSERT_NE(check, nullptr) << "editing starts again";
  EXPECT_TRUE(check->isChecked());

  m_log.clear();
  // Properties without an entry in m_states count as editable, so this locks a single cell of one
  // row.
  Object(2)->m_states["PK"] = PropertyState::ReadOnly;
  EXPECT_EQ(EditCell(2, 3), nullptr) << "a read-only check box never gets an editor";
  ClickCell(2, 3);
  EXPECT_EQ(Object(2)->GetPropertyValue("PK"), "No");
  EXPECT_TRUE(m_log.isEmpty());
  EXPECT_TRUE(m_grid.IsCellReadOnly(2, 3));
  // An editable cell returns no colour of its own, which leaves the choice to the view.
  EXPECT_EQ(m_grid.View()->model()->index(2, 0).data(Qt::ForegroundRole), QVariant());
  // No refresh follows, so the grey shows that the model asks for the state each time the colour
  // is requested.
  Object(2)->m_states["NAME"] = PropertyState::ReadOnly;
  EXPECT_EQ(m_grid.View()->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(160, 160, 164));
}

TEST_F(GridTest, UpAndDownMoveInTheListPastRowsTheFilterHides) {
  // ID, NAME, PRICE, STOCK, NOTE with NAME and STOCK filtered out.
  m_grid.SetClassFilter([this](const TKORNamedObject* object) { return object != Object(1) && object != Object(3); });
  // The filter takes effect when the rows are rebuilt. It hides objects from the rows only; m_list
  // still holds all five.
  m_grid.RefreshRows();
  int clicks = 0;
  m_grid.OnButtonClick = [&clicks](TKORGrid*, GridButton) { ++clicks; };
  EXPECT_EQ(Rows(0), (QStringList{"ID", "PRICE", "NOTE"}));

  m_grid.FocusObject(Object(0));
  m_grid.ButtonClick(GridButton::Up);
  EXPECT_EQ(m_list.first(), Object(0)) << "Up on the top changes nothing";

  m_grid.FocusObject(Object(2));
  // PRICE changes places with ID, the nearest shown row above it, and not with the hidden NAME
  // between them. In the list, objects 0 and 2 swap while 1 and 3 keep their places.
  m_grid.ButtonClick(GridButton::Up);
  EXPECT_EQ(Rows(0), (QStringList{"PRICE", "ID", "NOTE"}));
  EXPECT_EQ(m_list, (QList<TKORNamedObject*>{Object(2), Object(1), Object(0), Object(3), Object(4)}));
  EXPECT_EQ(m_grid.FocusedObject(), Object(2));

  m_grid.FocusObject(Object(4));
  m_grid.ButtonClick(GridButton::Down);
  EXPECT_EQ(m_list.last(), Object(4)) << "Down on the bottom changes nothing";
  // One click each for Up on the top, Up on PRICE and Down on the bottom: the handler also runs
  // when nothing moves. The click on the empty grid below makes it four.
  EXPECT_EQ(clicks, 3);

  QList<TKORNamedObject*> empty;
  m_grid.SetBoundList(&empty);
  m_grid.RefreshRows();
  EXPECT_EQ(m_grid.RowCount(), 0);
  m_grid.ButtonClick(GridButton::Down);
  EXPECT_EQ(clicks, 4);
}

TEST_F(GridTest, IntegerColumnsSortAsNumbers) {
  // Chosen so that number and text order differ, with 9 twice to show what happens to equal
  // values.
  const char* positions[] = {"10", "9", "100", "-1", "9"};
  for (int i = 0; i < 5; ++i) Object(i)->m_values["POS"] = positions[i];
  m_grid.SortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(Rows(1), (QStringList{"-1", "9", "9", "10", "100"}));
  // NAME and NOTE both have 9 and stay in list order, so the sort is stable.
  EXPECT_EQ(Rows(0), (QStringList{"STOCK", "NAME", "NOTE", "ID", "PRICE"}));

  // The same texts in a text column sort as texts.
  m_grid.AddColumn("Label", "POS", "", GridEditorKind::Edit, 60);
  // Column 4 shows the same property as column 1, but as text. Compared by character 9 comes above
  // 1, and 1 above the minus sign; "100" comes above "10" because it is longer.
  m_grid.SortByColumn(4, Qt::DescendingOrder);
  EXPECT_EQ(Rows(1), (QStringList{"9", "9", "100", "10", "-1"}));
  // There is no column 9, and comparing by such a column treats the objects as equal.
  EXPECT_EQ(m_grid.Compare(Object(0), Object(1), 9), 0);
  EXPECT_EQ(m_list.first(), Object(0)) << "the list keeps its order";
}

TEST_F(GridTest, ColumnWidthsAreKeptUnderTheCaptions) {
  QTemporaryDir folder;
  // An ini file in a temporary folder keeps the test away from the user's own settings.
  QSettings settings(folder.filePath("grids.ini"), QSettings::IniFormat);
  m_grid.View()->header()->resizeSection(0, 211);
  m_grid.SaveColumnWidths(settings, "Grids/attributes");

  TKORGrid other;
  other.AddColumn("Name", "NAME", "", GridEditorKind::Edit, 50);
  // Same property as the saved "Position" column but another caption, so no saved width is found
  // and 177 stays.
  other.AddColumn("Renamed", "POS", "", GridEditorKind::Integer, 177);
  other.LoadColumnWidths(settings, "Grids/attributes");
  EXPECT_EQ(other.ColumnWidth(0), 211);
  EXPECT_EQ(other.ColumnWidth(1), 177);
}

TEST_F(GridTest, ButtonsAndTheirMenuFollowTheMask) {
  EXPECT_EQ(m_grid.VisibleButtonCount(), 0);
  const int fullWidth = m_grid.View()->width();
  m_grid.SetButtonHint(GridButton::Add, "Add attribute");
  // Bits 0, 2 and 4 are set, so three buttons show. The menu has actions for hidden buttons too:
  // action 0 is visible and action 1 is not.
  m_grid.SetButtons(0b010101);
  EXPECT_EQ(m_grid.VisibleButtonCount(), 3);
  EXPECT_EQ(m_grid.PopupMenu()->actions().at(0)->text(), "Add attribute");
  EXPECT_TRUE(m_grid.PopupMenu()->actions().at(0)->isVisible());
  EXPECT_FALSE(m_grid.PopupMenu()->actions().at(1)->isVisible());
  EXPECT_EQ(m_grid.View()->contextMenuPolicy(), Qt::CustomContextMenu);
  // The view gets narrower only when the layout runs, which happens in the event loop.
  QCoreApplication::processEvents();
  EXPECT_LT(m_grid.View()->width(), fullWidth);
  EXPECT_LT(m_grid.Button(GridButton::Add)->y(), m_grid.Button(GridButton::Delete)->y());
  EXPECT_LT(m_grid.Button(GridButton::Delete)->y(), m_grid.Button(GridButton::Up)->y());
  m_grid.SetButtons(0);
  // Without any buttons there is nothing to offer, so the menu is switched off along with them.
  EXPECT_EQ(m_grid.View()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(GridTest, ArrowsLeaveAnEditOnlyAtTheCaretEdges) {
  auto* edit = qobject_cast<QLineEdit*>(EditCell(1, 1));
  ASSERT_NE(edit, nullptr);
  // The text is "0", so the caret has two places. The first Right moves it from 0 to 1 and stays
  // in the cell; the next one, pressed at the end, leaves it.
  edit->setCursorPosition(0);
  QTest::keyClick(edit, Qt::Key_Right);
  Settle();
  EXPECT_EQ(m_grid.View()->currentIndex().column(), 1) << "the caret moves within the text";
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_Right);
  Settle();
  EXPECT_EQ(m_grid.View()->currentIndex(), m_grid.View()->model()->index(1, 2));
  auto* combo = qobject_cast<QComboBox*>(Editor());
  ASSERT_NE(combo, nullptr) << "the next cell is edited";
  // Up in a closed list moves to the row above instead of picking another item.
  QTest::keyClick(combo, Qt::Key_Up);
  Settle();
  EXPECT_EQ(m_grid.View()->currentIndex(), m_grid.View()->model()->index(0, 2));
}

// Calls the key function directly, without a grid or widgets. An expected value of 0 means that
// the editor keeps the key; otherwise it is the key the grid acts on.
TEST(GridKeys, KeysMoveTheFocusOrStayInTheEditor) {
  struct Case {
    int key;
    bool shift;
    // Return becomes Down in text editors, with Shift too, while a check box or a plain list keeps
    // Shift+Return. Shift+Up stays in a text editor but leaves a check box.
    GridEditorKind kind;
    // Caret and length matter only where text can be typed. At caret 3 of 5, Left leaves a plain
    // drop-down list but stays in an editable combo.
    int caret;
    int length;
    // Shift with an arrow normally stays in the editor, even at the edge. With all the text
    // selected, Shift+Right leaves from caret 0 as well.
    bool allSelected;
    // While the list is open, Down belongs to it and picks an item; once closed, the same key
    // moves to the next row.
    bool droppedDown;
    int expected;
  };
  using K = GridEditorKind;
  const Case cases[] = {
      {Qt::Key_Tab, false, K::Edit, 2, 5, false, false, Qt::Key_Tab},
      {Qt::Key_Left, false, K::Edit, 0, 5, false, false, Qt::Key_Left},
      {Qt::Key_Left, false, K::Edit, 2, 5, false, false, 0},
      {Qt::Key_Left, true, K::Edit, 0, 5, false, false, 0},
      {Qt::Key_Right, false, K::Edit, 5, 5, false, false, Qt::Key_Right},
      {Qt::Key_Right, false, K::Integer, 2, 5, false, false, 0},
      {Qt::Key_Right, true, K::Edit, 0, 5, true, false, Qt::Key_Right},
      {Qt::Key_Return, true, K::Edit, 2, 5, false, false, Qt::Key_Down},
      {Qt::Key_Up, false, K::Edit, 2, 5, false, false, Qt::Key_Up},
      {Qt::Key_Up, true, K::Edit, 2, 5, false, false, 0},
      {Qt::Key_Up, true, K::CheckBox, 0, 0, false, false, Qt::Key_Up},
      {Qt::Key_Return, true, K::CheckBox, 0, 0, false, false, 0},
      {Qt::Key_Down, false, K::DropDownList, 0, 0, false, true, 0},
      {Qt::Key_Down, false, K::DropDownList, 0, 0, false, false, Qt::Key_Down},
      {Qt::Key_Left, false, K::DropDownList, 3, 5, false, false, Qt::Key_Left},
      {Qt::Key_Left, false, K::EditableCombo, 3, 5, false, false, 0},
      {Qt::Key_Return, false, K::EditableCombo, 3, 5, false, false, Qt::Key_Down},
      {Qt::Key_Return, true, K::DropDownList, 0, 0, false, false, 0},
      {Qt::Key_A, false, K::Edit, 0, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    // The values are assigned by position, so their order here has to match the fields of
    // TGridKeyState.
    const TGridKeyState state{c.key, c.shift, c.kind, c.caret, c.length, c.allSelected, c.droppedDown};
    EXPECT_EQ(GridKeyForGrid(state), c.expected)
        << "key " << c.key << " shift " << c.shift << " kind " << static_cast<int>(c.kind) << " caret " << c.caret;
  }
}

}  // namespace
