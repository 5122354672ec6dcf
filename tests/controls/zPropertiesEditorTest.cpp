/*
 * Drives a properties panel in a real, shown window and checks its layout, its commit rules and
 * its read-only handling. The fixture builds five items over four rows and binds them to a test
 * object whose writes go into the same log as the panel's before and after callbacks, so one list
 * shows the order of events. Messages that reach the guard handler are collected separately. Each
 * test binds an object first, then edits through the widgets themselves and compares the log, the
 * stored values and the focus.
 */
#include "zPropertiesEditor.h"

#include "controlstest.h"
#include "propertyobject.h"
#include "zExceptions.h"
#include "zGuarded.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

namespace {

class PropertiesEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The handler captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed. Until then a refused value ends up as text in m_errors.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { m_errors << message; });
    m_window.resize(400, 300);
    m_panel = new TPropertiesEditor(&m_window);
    m_panel->setGeometry(0, 0, 400, 300);
    m_type = m_panel->AddItem(1, 1, "Data type", "TYPE", PropertyEditorKind::DropDownList, "INTEGER,CHAR,DECIMAL");
    // Length and Precision share column 1, row 2, which makes them a pair: one label, two editors
    // side by side. The returned numbers index the same range as 0 to ItemCount() - 1, in the
    // order of adding.
    m_length = m_panel->AddItem(1, 2, "Length", "LENGTH", PropertyEditorKind::SpinEdit);
    m_precision = m_panel->AddItem(1, 2, "Precision", "PRECISION", PropertyEditorKind::SpinEdit);
    m_default = m_panel->AddItem(1, 3, "Default", "DEFAULT", PropertyEditorKind::Edit);
    m_check = m_panel->AddItem(1, 4, "Check", "CHECK", PropertyEditorKind::Memo);
    m_panel->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject*, const QString& property, const QString& value) {
      m_log << QStringLiteral("Before %1 %2").arg(property, value);
      // Throwing from the before callback is how a value is refused. The log line is written
      // first, so a refused value still leaves a "Before" entry but no "Set" and no "After".
      if (value == QLatin1String("BAD")) throw EKORError(QStringLiteral("\"BAD\" is no valid default."));
    };
    m_panel->OnAfterChange = [this](TPropertiesEditor*, TKORNamedObject*, const QString& property, const QString&) {
      m_log << QStringLiteral("After %1").arg(property);
    };
    ControlsTest::ShowActive(&m_window);
  }
  void TearDown() override { SetGuardHandler({}); }

  // Binding and layout go together here so that geometry and texts can be checked straight
  // afterwards.
  void Bind(TKORNamedObject* object) {
    m_panel->SetEditObject(object);
    m_panel->Layout();
  }
  QLineEdit* DefaultEdit() const { return qobject_cast<QLineEdit*>(m_panel->Editor(m_default)); }
  // Leaves the editor as a click elsewhere would.
  void Leave(QWidget* editor) {
    // The editor must own the focus first; otherwise moving the focus to m_outside would send it
    // no focus-out event and nothing would be committed.
    editor->setFocus();
    m_outside->setFocus(Qt::MouseFocusReason);
    // Runs whatever the focus change has posted, so the caller can check the outcome at once.
    QCoreApplication::processEvents();
  }

  // Declared ahead of m_outside, whose initializer already takes the window as its parent. The
  // window also owns the panel.
  QWidget m_window;
  QLineEdit* m_outside = new QLineEdit(&m_window);
  TPropertiesEditor* m_panel = nullptr;
  QStringList m_log;
  QStringList m_errors;
  // Takes the address of m_log, which therefore has to be declared earlier. CHECK has no value
  // here.
  TPropertyObject m_object{&m_log, {{"TYPE", "DECIMAL"}, {"LENGTH", "10"}, {"PRECISION", "2"}, {"DEFAULT", "0"}}};
  int m_type = 0, m_length = 0, m_precision = 0, m_default = 0, m_check = 0;
};

TEST_F(PropertiesEditorTest, Layouts) {
  EXPECT_TRUE(m_panel->Placeholder()->isVisibleTo(&m_window));
  EXPECT_EQ(m_panel->Placeholder()->text(), "No object selected.");
  // Before anything is bound the editors exist but are hidden, and the placeholder takes their
  // place.
  for (int i = 0; i < m_panel->ItemCount(); ++i) EXPECT_FALSE(m_panel->Editor(i)->isVisibleTo(m_panel));

  Bind(&m_object);
  EXPECT_FALSE(m_panel->Placeholder()->isVisibleTo(&m_window));
  // Width 400 in one column: the editors take the right 240 pixels. A row
  // holds a line of the editors' font, at least the design's 24 pixels.
  const int row = m_panel->Editor(m_type)->height() + 2;
  EXPECT_GE(row, 24);
  EXPECT_GE(m_panel->Editor(m_default)->height(), m_panel->Editor(m_default)->minimumSizeHint().height());
  EXPECT_EQ(m_panel->Editor(m_type)->geometry().x(), 160);
  EXPECT_EQ(m_panel->Editor(m_type)->width(), 240);
  // The pair splits the 240 pixels into 120 each, so the second editor starts at 160 + 120 = 280.
  // One pixel stays free above and below each editor in the row.
  EXPECT_EQ(m_panel->Editor(m_length)->geometry(), QRect(160, row + 1, 120, row - 2));
  EXPECT_EQ(m_panel->Editor(m_precision)->geometry().topLeft(), QPoint(280, row + 1));
  EXPECT_EQ(m_panel->Label(m_length)->text(), "Length, precision:");
  EXPECT_FALSE(m_panel->Label(m_precision)->isVisibleTo(m_panel));
  EXPECT_EQ(m_panel->Editor(m_default)->y(), 2 * row + 1);
  // The memo starts right at its row's top, 3 * row, without the one pixel inset of the
  // single-line editors.
  EXPECT_EQ(m_panel->Editor(m_check)->y(), 3 * row);
  EXPECT_EQ(qobject_cast<QSpinBox*>(m_panel->Editor(m_length))->value(), 10);

  // The first of a pair hidden: the second stands alone over the whole area.
  m_object.m_states["LENGTH"] = PropertyState::Hidden;
  m_panel->Layout();
  EXPECT_EQ(m_panel->Label(m_precision)->text(), "Precision:");
  EXPECT_EQ(m_panel->Editor(m_precision)->geometry().topLeft(), QPoint(160, row + 1));
  EXPECT_EQ(m_panel->Editor(m_precision)->width(), 240);
  EXPECT_FALSE(m_panel->Editor(m_length)->isVisibleTo(m_panel));

  // A row with nothing shown takes no height.
  m_object.m_states["PRECISION"] = PropertyState::Hidden;
  m_panel->Layout();
  // Type still fills the first row, the pair's row has collapsed, and so Default moves up from 2 *
  // row + 1 to row + 1.
  EXPECT_EQ(m_panel->Editor(m_default)->y(), row + 1);
  EXPECT_FALSE(m_panel->Label(m_length)->isVisibleTo(m_panel));

  // Two columns of (400 - 8) / 2 = 196: areas of 118 (117.6 rounded).
  m_panel->AddItem(2, 1, "Comment", "COMMENT", PropertyEditorKind::Edit);
  m_panel->Layout();
  EXPECT_EQ(m_panel->Editor(m_type)->geometry().x(), 196 - 118);
  EXPECT_EQ(m_panel->Editor(m_type)->width(), 118);
  // The newest item has the last index. Its column begins after the first one and the gap, at 196
  // + 8 = 204, and its editor again ends at that column's right edge.
  EXPECT_EQ(m_panel->Editor(m_panel->ItemCount() - 1)->geometry().x(), 204 + 196 - 118);

  Bind(nullptr);
  EXPECT_TRUE(m_panel->Placeholder()->isVisibleTo(&m_window));
  for (int i = 0; i < m_panel->ItemCount(); ++i) EXPECT_FALSE(m_panel->Editor(i)->isVisibleTo(m_panel));
}

TEST_F(PropertiesEditorTest, ACaptionWiderThanTheDesignsRoomMovesTheEditorsRightAndTheMinimumHoldsEveryRow) {
  const int wide = m_panel->AddItem(1, 5, "A caption far wider than the room the design leaves it",
                                    "COMMENT", PropertyEditorKind::Edit);
  Bind(&m_object);
  const QLabel* label = m_panel->Label(wide);
  EXPECT_GE(label->width(), label->sizeHint().width());
  // QRect::right() is x + width - 1, so a strict comparison still allows the editor to begin
  // directly after the label.
  EXPECT_LT(label->geometry().right(), m_panel->Editor(wide)->x()) << "the caption ends before its editor";
  EXPECT_EQ(m_panel->Editor(m_type)->x(), m_panel->Editor(wide)->x()) << "the editors of a column line up";
  EXPECT_LE(m_panel->Editor(wide)->geometry().right(), m_panel->width());

  // The panel asks for room for every row and for the caption beside an editor.
  const QSize least = m_panel->minimumSizeHint();
  EXPECT_GE(least.width(), label->sizeHint().width() + 70);
  EXPECT_GE(least.height(), m_panel->Editor(wide)->geometry().bottom());
}

TEST_F(PropertiesEditorTest, CommitRules) {
  Bind(&m_object);
  // Committing an unchanged value by hand skips the before callback but still writes the value and
  // reports it afterwards.
  m_panel->Commit(m_default);
  EXPECT_EQ(m_log, (QStringList{"Set DEFAULT 0", "After DEFAULT"}));

  // A changed value lays out again: the editors show what was stored.
  m_log.clear();
  DefaultEdit()->setText("1");
  // Changed behind the panel's back, so the spin box can show 12 only if the commit of DEFAULT
  // reads all values again.
  m_object.m_values["LENGTH"] = "12";
  Leave(DefaultEdit());
  EXPECT_EQ(m_log, (QStringList{"Before DEFAULT 1", "Set DEFAULT 1", "After DEFAULT"}));
  EXPECT_EQ(qobject_cast<QSpinBox*>(m_panel->Editor(m_length))->value(), 12);
}

// The before callback throws on leaving the editor. The message goes to the guard handler, the
// object keeps "0", and the focus returns to the editor with the refused text still in it.
TEST_F(PropertiesEditorTest, ARefusedValueStaysInTheFocusedEditor) {
  Bind(&m_object);
  DefaultEdit()->setText("BAD");
  Leave(DefaultEdit());
  EXPECT_EQ(m_errors, QStringList{"\"BAD\" is no valid default."});
  EXPECT_EQ(m_object.m_values["DEFAULT"], "0");
  EXPECT_EQ(DefaultEdit()->text(), "BAD");
  EXPECT_EQ(QApplication::focusWidget(), DefaultEdit());
}

// A dialog's OK writes what the editors hold without waiting for a focus
// change, and a layout in between (a resize) never puts the stored value back.
TEST_F(PropertiesEditorTest, ValuesNotYetLeftSurviveALayoutAndAreWrittenOnRequest) {
  Bind(&m_object);
  DefaultEdit()->setFocus();
  // Selecting the text first makes the typed digits replace the stored "0" instead of joining it.
  DefaultEdit()->selectAll();
  QTest::keyClicks(DefaultEdit(), "42");
  auto* length = qobject_cast<QSpinBox*>(m_panel->Editor(m_length));
  length->setValue(12);
  // The resize triggers a layout while two edits are waiting. It must leave both alone, and it
  // must not write them either, as the empty log shows.
  m_panel->resize(380, 300);
  EXPECT_EQ(DefaultEdit()->text(), "42");
  EXPECT_EQ(length->value(), 12);
  EXPECT_TRUE(m_panel->IsEditPending(m_default));
  EXPECT_FALSE(m_panel->IsEditPending(m_precision));
  EXPECT_TRUE(m_log.isEmpty());

  EXPECT_TRUE(m_panel->CommitPendingEdits());
  // The writes follow the order of the items, not that of the editing: DEFAULT was typed first,
  // yet LENGTH comes first.
  EXPECT_EQ(m_log, (QStringList{"Before LENGTH 12", "Set LENGTH 12", "After LENGTH", "Before DEFAULT 42",
                                "Set DEFAULT 42", "After DEFAULT"}))
      << "the precision, untouched, is not written";
  EXPECT_FALSE(m_panel->IsEditPending(m_default));
  m_log.clear();
  EXPECT_TRUE(m_panel->CommitPendingEdits());
  EXPECT_TRUE(m_log.isEmpty()) << "each value is written once";
}

TEST_F(PropertiesEditorTest, ARefusedValueWrittenOnRequestStaysAndAnotherObjectDropsIt) {
  Bind(&m_object);
  DefaultEdit()->setText("BAD");
  // A refusal makes the request return false, so a caller can tell that not everything was
  // written. The focus moves to the refused editor although it did not have it before.
  EXPECT_FALSE(m_panel->CommitPendingEdits());
  EXPECT_EQ(m_errors, QStringList{"\"BAD\" is no valid default."});
  EXPECT_TRUE(m_panel->HasRefusedEdit());
  EXPECT_EQ(DefaultEdit()->text(), "BAD");
  EXPECT_EQ(QApplication::focusWidget(), DefaultEdit());
  EXPECT_EQ(m_object.m_values["DEFAULT"], "0");

  TPropertyObject other(&m_log, {{"TYPE", "INTEGER"}, {"DEFAULT", "1"}});
  Bind(&other);
  EXPECT_EQ(DefaultEdit()->text(), "1");
  // The refused attempt has left its "Before" line in the log, which must go before the silence of
  // the next commit can be checked.
  m_log.clear();
  EXPECT_TRUE(m_panel->CommitPendingEdits());
  EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(PropertiesEditorTest, ReadOnlyFollowsTheBoundObject) {
  TPropertyObject other(&m_log, {{"TYPE", "INTEGER"}, {"CHECK", "VALUE > 0"}});
  m_object.m_states["CHECK"] = PropertyState::ReadOnly;
  m_object.m_states["LENGTH"] = PropertyState::ReadOnly;
  m_object.m_states["TYPE"] = PropertyState::ReadOnly;
  Bind(&m_object);
  auto* memo = qobject_cast<QPlainTextEdit*>(m_panel->Editor(m_check));
  // Each kind of editor shows read-only in its own way: the memo also takes the button colour as
  // its background, and the combo box, which has no read-only mode in Qt, is disabled.
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  EXPECT_TRUE(qobject_cast<QSpinBox*>(m_panel->Editor(m_length))->isReadOnly());
  EXPECT_FALSE(m_panel->Editor(m_type)->isEnabled());

  Bind(&other);
  // The memo pointer from the first binding is used again: the panel keeps its widgets across
  // objects, so every read-only trait has to be undone when the next object allows editing.
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_EQ(memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(memo->toPlainText(), "VALUE > 0");
  EXPECT_FALSE(qobject_cast<QSpinBox*>(m_panel->Editor(m_length))->isReadOnly());
  EXPECT_TRUE(m_panel->Editor(m_type)->isEnabled());
}

TEST_F(PropertiesEditorTest, AListValueNotAmongTheItemsIsKept) {
  m_object.m_values["TYPE"] = "VARCHAR2";
  Bind(&m_object);
  auto* combo = qobject_cast<QComboBox*>(m_panel->Editor(m_type));
  // Index -1 means that no entry is selected. Leaving the box in that state must not count as a
  // change, or the stored type would be overwritten with an empty one.
  EXPECT_EQ(combo->currentIndex(), -1);
  Leave(combo);
  EXPECT_EQ(m_object.m_values["TYPE"], "VARCHAR2");
  EXPECT_TRUE(m_log.isEmpty());
}

}  // namespace
