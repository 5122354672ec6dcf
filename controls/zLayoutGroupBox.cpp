/*
 * Stacks the child controls of a group box in a grid, one below the other, with captions and
 * buttons beside the controls they belong to. The order and indent come from dynamic properties
 * set on the controls beforehand, so those setters must run before LayoutGroupBox. LayoutGroupBox
 * sorts the visible children, adds their rows and then sets the widths. FittingCaptionWidth only
 * measures, and its result can serve as the caption width passed in.
 */
#include "zLayoutGroupBox.h"

#include "zLabeledControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

constexpr const char* TabOrderProperty = "korTabOrder";
constexpr const char* IndentProperty = "korLayoutIndent";

QList<QWidget*> LayoutChildren(const QGroupBox* groupBox) {
  QList<QWidget*> controls;
  for (QWidget* child : groupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Bound labels and buttons are skipped because AddLabeledRow places them along with their
    // control; counted here, they would get a second row of their own.
    if (qobject_cast<TKORBoundLabel*>(child) != nullptr || qobject_cast<TKORBoundButton*>(child) != nullptr) continue;
    if (child->isWindow()) continue;
    controls << child;
  }
  return controls;
}

}  // namespace

void SetLayoutIndent(QWidget* control, int indent) { control->setProperty(IndentProperty, indent); }

void SetTabOrderNumber(QWidget* control, int number) { control->setProperty(TabOrderProperty, number); }

int TabOrderNumber(const QWidget* control) {
  const QVariant number = control->property(TabOrderProperty);
  // INT_MAX sorts an unnumbered control last. The stable sort in ControlsInTabOrder then keeps
  // child order, so numbers 3, none, 1 come out as 1, 3, none.
  return number.isValid() ? number.toInt() : INT_MAX;
}

int CountLayoutControls(const QGroupBox* groupBox) {
  QList<QWidget*> controls;
  CollectLayoutControls(groupBox, controls);
  return static_cast<int>(controls.size());
}

void CollectLayoutControls(const QGroupBox* groupBox, QList<QWidget*>& controls) {
  // isHidden tells whether the control itself is hidden, so the controls of a box that is not on
  // screen yet still count.
  for (QWidget* child : LayoutChildren(groupBox))
    if (!child->isHidden()) controls << child;
}

void ControlsInTabOrder(const QGroupBox* groupBox, QList<QWidget*>& controls) {
  QList<QWidget*> ordered = LayoutChildren(groupBox);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QWidget* a, const QWidget* b) { return TabOrderNumber(a) < TabOrderNumber(b); });
  for (QWidget* child : ordered)
    if (!child->isHidden()) controls << child;
}

// With column 0, span 1 and a button, a caption at the side gives label, control and button the
// columns 0, 1 and 2. A caption above spans all three and moves the control and button one row
// down, so the result is two more than the row passed in.
int AddLabeledRow(QGridLayout* grid, int row, QWidget* control, int column, int span) {
  auto* labeled = dynamic_cast<TKORLabeledControl*>(control);
  QLabel* label = labeled != nullptr ? labeled->BoundLabel() : nullptr;
  // A label without a caption shows nothing and takes no room.
  if (label != nullptr && label->text().isEmpty()) label = nullptr;
  if (labeled != nullptr) labeled->SetSiblingsLaidOut();
  TKORBoundButton* button = labeled != nullptr ? labeled->SiblingButton() : nullptr;
  const int buttonColumns = button != nullptr ? 1 : 0;
  if (label == nullptr) {
    grid->addWidget(control, row, column, 1, span + 1);
  } else if (labeled->LabelPosition() == TLabelPosition::lpAbove) {
    grid->addWidget(label, row++, column, 1, span + 1 + buttonColumns);
    grid->addWidget(control, row, column, 1, span + 1);
  } else {
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1, 1, span);
  }
  if (button != nullptr) grid->addWidget(button, row, column + 1 + span);
  return row + 1;
}

void KeepDesignWidth(QGridLayout* grid, int width) {
  // The spacer goes below the last row and spans the columns in use, so call this after all rows
  // are added.
  grid->addItem(new QSpacerItem(std::max(width, 0), 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                std::max(grid->columnCount(), 1));
}

void LayoutGroupBox(QGroupBox* groupBox, int width, int captionWidth) {
  // A widget takes a new layout only once the old one is gone. Deleting a layout leaves its
  // widgets alive.
  delete groupBox->layout();
  auto* grid = new QGridLayout(groupBox);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  QList<QWidget*> controls;
  ControlsInTabOrder(groupBox, controls);
  int row = 0;
  for (QWidget* control : std::as_const(controls)) {
    if (dynamic_cast<TKORLabeledControl*>(control) != nullptr) {
      row = AddLabeledRow(grid, row, control);
    } else if (const int indent = control->property(IndentProperty).toInt(); indent > 0) {
      auto* indented = new QHBoxLayout;
      indented->addSpacing(indent);
      indented->addWidget(control);
      grid->addLayout(indented, row++, 0, 1, 3);
    } else {
      grid->addWidget(control, row++, 0, 1, 3);
    }
  }
  // The 14 is the left margin of 8 plus the spacing of 6: a caption width of 100 gives a column of
  // 86, and the controls start at 8 + 86 + 6 = 100. The 16 below is both side margins.
  grid->setColumnMinimumWidth(0, std::max(captionWidth - 14, 0));
  grid->setColumnStretch(1, 1);
  KeepDesignWidth(grid, width - 16);
  groupBox->resize(groupBox->sizeHint());
}

int FittingCaptionWidth(const QGroupBox* groupBox, int atLeast) {
  // Starting from atLeast makes it the floor and also the answer for a box without captions. With
  // 100 and captions 90 and 120 wide, the result is 128.
  int widest = atLeast;
  QList<QWidget*> controls;
  CollectLayoutControls(groupBox, controls);
  for (QWidget* control : std::as_const(controls)) {
    auto* labeled = dynamic_cast<TKORLabeledControl*>(control);
    if (labeled == nullptr || labeled->BoundLabel() == nullptr) continue;
    widest = std::max(widest, labeled->BoundLabel()->sizeHint().width() + 8);
  }
  return widest;
}
