/*
 * Exercises form controls that carry a caption label or a picker button, from the bare position
 * arithmetic up to a whole laid-out group box. The label is a sibling of its control rather than a
 * child, so the tests move, resize, hide, reparent and delete the control and check that the label
 * follows. Widgets are created under a parent on the stack, which frees them when the test ends.
 * Where a click opens a modal dialog, the reaction to that dialog is registered first, because the
 * click does not return until the dialog has closed.
 */
#include "zLabeledControls.h"
#include "zIntegerEdit.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"

#include "controlstest.h"
#include "zExceptions.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(BoundLabelPositionTest, EachCase) {
  const QRect control(100, 50, 120, 20);
  const QSize label(40, 14);
  struct Case {
    const char* name;
    TLabelPosition position;
    // A positive width is the distance from the control's left edge back to the label's left edge.
    // Both 0 and -1 mean there is no such column, so the label's own width and the spacing decide.
    int captionWidth;
    QPoint expected;
  };
  // With the spacing of 3 passed below, a label on the left starts at x = 100 - 3 - 40 = 57 and is
  // centred at y = 50 + (20 - 14) / 2 = 53. A caption width of 90 replaces that x with 100 - 90 =
  // 10. Above gives y = 50 - 14 - 3 = 33, below gives 50 + 20 + 3 = 73, and right gives x = 100 +
  // 120 + 3 = 223.
  const Case cases[] = {
      {"caption width column", TLabelPosition::lpLeft, 90, {10, 53}},
      {"above", TLabelPosition::lpAbove, -1, {100, 33}},
      {"below", TLabelPosition::lpBelow, -1, {100, 73}},
      {"left", TLabelPosition::lpLeft, -1, {57, 53}},
      {"left, caption width 0", TLabelPosition::lpLeft, 0, {57, 53}},
      {"right", TLabelPosition::lpRight, -1, {223, 53}},
      {"caption width ignored above", TLabelPosition::lpAbove, 90, {100, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoundLabelPosition(control, label, 3, c.position, c.captionWidth), c.expected);
  }
}

TEST(LabeledControlTest, LabelFollowsMovesResizesAndCaption) {
  QWidget form;
  auto* edit = new TKORLabeledEdit(&form);
  form.show();
  TKORBoundLabel* label = edit->BoundLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parentWidget(), &form);
  EXPECT_EQ(label->buddy(), edit);
  EXPECT_EQ(label->objectName(), "BoundLabel");
  label->SetCaption("&Name:");
  edit->setGeometry(150, 40, 200, 22);
  // QRect::right() is left + width - 1, so the 1 is added back to get the edge that the spacing is
  // measured from.
  EXPECT_EQ(label->geometry().right() + 1, 150 - 3);
  label->SetCaption("A much longer caption:");
  EXPECT_EQ(label->geometry().right() + 1, 150 - 3) << "the right edge stays LabelSpacing before the control";
  EXPECT_EQ(label->y(), 40 + (22 - label->height()) / 2);
  edit->move(160, 80);
  EXPECT_EQ(label->geometry().right() + 1, 160 - 3);

  // A caption width changes which edge is anchored: the label now starts at 160 - 108 = 52
  // whatever its text, where before its right edge was fixed and a longer caption grew to the
  // left.
  edit->SetCaptionWidth(108);
  EXPECT_EQ(label->x(), 160 - 108);
  label->SetCaption("Short:");
  EXPECT_EQ(label->x(), 160 - 108) << "the left edge stays at the caption-width column";
  edit->SetLabelPosition(TLabelPosition::lpAbove);
  EXPECT_EQ(label->pos(), QPoint(160, 80 - label->height() - 3));
  edit->SetLabelSpacing(10);
  EXPECT_EQ(label->pos(), QPoint(160, 80 - label->height() - 10));
}

TEST(LabeledControlTest, HidingHidesTheLabelDisablingLeavesItEnabled) {
  QWidget form;
  auto* combo = new TKORLabeledComboBox(&form);
  form.show();
  EXPECT_TRUE(combo->BoundLabel()->isVisible());
  combo->setEnabled(false);
  EXPECT_TRUE(combo->BoundLabel()->isEnabled());
  combo->hide();
  EXPECT_FALSE(combo->BoundLabel()->isVisible());
  combo->show();
  EXPECT_TRUE(combo->BoundLabel()->isVisible());

  // The label has to change parent together with its control. Left behind in the old form, it
  // would be placed in the wrong coordinate system and could outlive the control.
  auto* other = new QWidget(&form);
  combo->setParent(other);
  EXPECT_EQ(combo->BoundLabel()->parentWidget(), other) << "the label moves to the control's new parent";
  delete combo;
  EXPECT_TRUE(other->findChildren<TKORBoundLabel*>().isEmpty()) << "the label goes with its control";
}

// Read-only has no single meaning across the controls. The edit and the integer edit use their own
// read-only flag and stay enabled, while the combo box and the button express it through the
// enabled state, so a plain setEnabled call also changes what ReadOnlyEx returns.
TEST(LabeledControlTest, ReadOnlyExReadsBackPerKind) {
  QWidget form;
  auto* edit = new TKORLabeledEdit(&form);
  edit->SetReadOnlyEx(true);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->isEnabled());
  // A read-only edit takes the window colour as its background, and clearing the flag must bring
  // back the application's base colour.
  EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette(edit).color(QPalette::Window));
  edit->SetReadOnlyEx(false);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette(edit).color(QPalette::Base));

  auto* combo = new TKORLabeledComboBox(&form);
  combo->SetReadOnlyEx(true);
  EXPECT_FALSE(combo->isEnabled());
  combo->setEnabled(true);
  EXPECT_FALSE(combo->ReadOnlyEx());
  combo->setEnabled(false);
  EXPECT_TRUE(combo->ReadOnlyEx()) << "a disabled combo box reads as read-only";

  auto* button = new TKORLabeledBitButton(&form);
  button->setEnabled(false);
  EXPECT_TRUE(button->ReadOnlyEx());
  button->SetReadOnlyEx(false);
  EXPECT_TRUE(button->isEnabled());

  auto* spin = new TKORLabeledIntegerEdit(&form);
  spin->SetReadOnlyEx(true);
  EXPECT_TRUE(spin->isReadOnly());
}

// The edit holds text that is a number or on its way to becoming one. Input that breaks this is
// undone by going back to an earlier text, so the steps below depend on one another: what is
// restored comes from the keys typed before.
TEST(IntegerEditTest, TypingRules) {
  QWidget form;
  auto* edit = new TKORIntegerEdit(&form);
  form.show();
  EXPECT_EQ(edit->text(), "0");
  EXPECT_EQ(edit->LastValidText(), "0");
  edit->clear();
  EXPECT_EQ(edit->text(), "0") << "the edit cannot be emptied";
  // Selecting everything first lets the typed 1 replace the initial 0. The letter is dropped
  // without disturbing the digits around it, so 12a3 ends as 123.
  edit->selectAll();
  QTest::keyClicks(edit, "12a3");
  EXPECT_EQ(edit->text(), "123");
  EXPECT_EQ(edit->Value(), 123);

  edit->setText("7");
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "7") << "deleting the only digit restores it";

  // A lone minus sign has to be accepted as text, or a negative number could not be typed from the
  // left. It is not yet a number, so reading Value throws until a digit follows.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Minus);
  EXPECT_EQ(edit->text(), "-");
  try {
    (void)edit->Value();
    ADD_FAILURE() << "Value of \"-\" must throw";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), "'-' is not a valid integer value.");
  }
  QTest::keyClicks(edit, "42");
  EXPECT_EQ(edit->Value(), -42);

  // The keys so far were -, 4 and 2, and the text remembered when 2 was pressed was -4. That is
  // what comes back here, not the -42 that stood in the edit just before setText.
  edit->setText("abc");
  EXPECT_EQ(edit->text(), "-4") << "a pasted non-number gives way to the text before the last typed key";
  // A copy shortcut is a key press too, but it must leave the text as it is.
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "-4");

  // The Delete key as an X11 display sends it: with the text "\x7f", which
  // QTest's own key events leave empty.
  auto pressDelete = [edit] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(edit, &release);
  };
  // The cursor stands after the 9, so Delete removes the 0 behind it and 95 remains. The DEL
  // character carried by the event must not be taken for a typed character and refused.
  edit->setText("905");
  edit->setCursorPosition(1);
  pressDelete();
  EXPECT_EQ(edit->text(), "95");
  edit->setText("8");
  edit->home(false);
  pressDelete();
  EXPECT_EQ(edit->text(), "8") << "deleting the only digit with Delete restores it too";

  // The key handling must pass Enter on to QLineEdit, which emits returnPressed.
  QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(returnPressed.count(), 1) << "Enter still reaches the dialog's default button";
}

// Two orders are in play: controls are collected in the order they were created, while the rows
// follow the tab order numbers. The check box is created after the file picker but numbered before
// it, so mixing up the two orders makes the test fail.
TEST(LayoutGroupBoxTest, StacksTheControlsInTabOrderWithTheirCaptionsLinedUpAndHiddenOnesLeaveNoGap) {
  QWidget window;
  auto* box = new QGroupBox("Options", &window);
  auto* name = new TKORLabeledEdit(box);
  auto* type = new TKORLabeledComboBox(box);
  auto* file = new TKORLabeledFilePicker(box);
  auto* check = new QCheckBox("Check", box);
  auto* memo = new TKORLabeledMemo(box);
  name->BoundLabel()->SetCaption("Name:");
  type->BoundLabel()->SetCaption("A much longer caption than the others:");
  file->BoundLabel()->SetCaption("File:");
  memo->BoundLabel()->SetCaption("Memo:");
  // Tab order differs from child order.
  SetTabOrderNumber(name, 0);
  SetTabOrderNumber(type, 1);
  SetTabOrderNumber(check, 2);
  SetTabOrderNumber(file, 3);
  SetTabOrderNumber(memo, 4);

  QList<QWidget*> ordered;
  ControlsInTabOrder(box, ordered);
  EXPECT_EQ(ordered, (QList<QWidget*>{name, type, check, file, memo}));
  EXPECT_EQ(CountLayoutControls(box), 5) << "bound labels and buttons do not count";
  QList<QWidget*> collected;
  CollectLayoutControls(box, collected);
  EXPECT_EQ(collected, (QList<QWidget*>{name, type, file, check, memo}));

  LayoutGroupBox(box, 420, 108);
  window.show();
  // Positions are read only after the window is exposed, when the layout has given the widgets
  // their final geometry.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_GE(box->width(), 420) << "the design width is a minimum";
  const QList<QWidget*> rows = {name, type, check, file, memo};
  for (qsizetype i = 1; i < rows.size(); ++i)
    EXPECT_GT(rows[i]->y(), rows[i - 1]->geometry().bottom()) << "row " << i << " stands below the one before";
  // The captions stand in one column left of the controls, which line up and
  // leave the longest caption whole.
  for (TKORLabeledControl* control : std::initializer_list<TKORLabeledControl*>{name, type, file, memo}) {
    const QLabel* label = control->BoundLabel();
    EXPECT_EQ(label->x(), name->BoundLabel()->x());
    // The longest caption sets the width of the column, so the labels must be at least as wide as
    // their size hint or text would be cut off.
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_LT(label->geometry().right(), name->x());
  }
  for (QWidget* control : {static_cast<QWidget*>(type), static_cast<QWidget*>(file), static_cast<QWidget*>(memo)})
    EXPECT_EQ(control->x(), name->x());
  EXPECT_EQ(file->BoundButton()->geometry().top(), file->geometry().top()) << "the button stands beside its edit";
  EXPECT_GT(file->BoundButton()->x(), file->geometry().right());
  EXPECT_LE(file->BoundButton()->geometry().right(), box->width());

  type->hide();
  LayoutGroupBox(box, 420, 108);
  // Changes to a layout are normally applied later from the event loop. Activating it here makes
  // the new positions available to the next line.
  box->layout()->activate();
  // The bound leaves room for the normal spacing after the first row, but not for an empty row the
  // size of the hidden combo box.
  EXPECT_LT(check->y(), name->geometry().bottom() + 2 * name->height()) << "the check box takes the second row";
  EXPECT_FALSE(type->BoundLabel()->isVisible());
}

// The separator is appended only when the path does not already end in one, which also keeps the
// root from turning into a double slash. The picker applies the same rule to the chosen folder
// before showing it.
TEST(DirectoryPickerTest, AddsTheSeparatorOnce) {
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("/tmp/x"), "/tmp/x/");
  EXPECT_EQ(WithTrailingSeparator("/tmp/x/"), "/tmp/x/");

  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  QWidget form;
  auto* picker = new TKORLabeledDirectoryPicker(&form);
  picker->setText(dir.path());
  form.show();
  QString startFolder;
  // The callback runs while click() below is still waiting in the dialog. It records the start
  // folder, which should come from the picker's text, and then chooses the subfolder.
  ControlsTest::OnModal<QFileDialog>([&](QFileDialog* dialog) {
    startFolder = dialog->directory().absolutePath();
    EXPECT_EQ(dialog->windowTitle(), "Select Directory");
    ControlsTest::ChooseFile(dialog, dir.filePath("sub"));
  });
  picker->BoundButton()->click();
  EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
  EXPECT_EQ(picker->text(), dir.filePath("sub") + "/");

  ControlsTest::RejectModal<QFileDialog>();
  picker->BoundButton()->click();
  EXPECT_EQ(picker->text(), dir.filePath("sub") + "/") << "a cancelled browser keeps the text";
}

// Changed reports that the dialog was closed, not that the value differs. Code connected to it
// therefore has to cope with an unchanged colour or font.
TEST(ColorAndFontPickerTest, ChangedFiresAlsoOnCancel) {
  QWidget form;
  auto* color = new TKORLabeledColorPicker(&form);
  color->SetColor(Qt::red);
  EXPECT_TRUE(color->text().isEmpty());
  QSignalSpy colorChanged(color, &TKORLabeledColorPicker::Changed);
  QColor offered;
  ControlsTest::OnModal<QColorDialog>([&](QColorDialog* dialog) {
    // The colour is read before it is replaced, to show that the dialog opens on the picker's
    // current colour.
    offered = dialog->currentColor();
    dialog->setCurrentColor(Qt::green);
    static_cast<QDialog*>(dialog)->accept();
  });
  color->click();
  EXPECT_EQ(offered, QColor(Qt::red));
  EXPECT_EQ(color->Color(), QColor(Qt::green));
  EXPECT_EQ(colorChanged.count(), 1);
  ControlsTest::RejectModal<QColorDialog>();
  color->click();
  EXPECT_EQ(color->Color(), QColor(Qt::green));
  EXPECT_EQ(colorChanged.count(), 2);

  auto* font = new TKORLabeledFontPicker(&form);
  EXPECT_EQ(font->text(), "Font");
  EXPECT_EQ(font->Color(), QColor(Qt::white));
  QSignalSpy fontChanged(font, &TKORLabeledFontPicker::Changed);
  // Only the size and the weight are compared afterwards, so the result does not hinge on this
  // font family being installed.
  QFont chosen(QStringLiteral("DejaVu Sans"), 14);
  chosen.setBold(true);
  ControlsTest::OnModal<QFontDialog>([&](QFontDialog* dialog) {
    dialog->setCurrentFont(chosen);
    static_cast<QDialog*>(dialog)->accept();
  });
  font->click();
  // The picker shows the choice by taking it as its own widget font, and this is also where the
  // choice is read back.
  EXPECT_EQ(font->font().pointSize(), 14);
  EXPECT_TRUE(font->font().bold());
  ControlsTest::RejectModal<QFontDialog>();
  font->click();
  EXPECT_EQ(font->font().pointSize(), 14);
  EXPECT_EQ(fontChanged.count(), 2);
}

}  // namespace
