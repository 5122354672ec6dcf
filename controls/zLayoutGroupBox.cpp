#include "zLayoutGroupBox.h"

#include "zLabeledControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

constexpr const char* TabOrderProperty = "korTabOrder";

QList<QWidget*> LayoutChildren(const QGroupBox* groupBox) {
  QList<QWidget*> controls;
  for (QWidget* child : groupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<TKORBoundLabel*>(child) != nullptr || qobject_cast<TKORBoundButton*>(child) != nullptr) continue;
    if (child->isWindow()) continue;
    controls << child;
  }
  return controls;
}

}  // namespace

void SetTabOrderNumber(QWidget* control, int number) { control->setProperty(TabOrderProperty, number); }

int TabOrderNumber(const QWidget* control) {
  const QVariant number = control->property(TabOrderProperty);
  return number.isValid() ? number.toInt() : INT_MAX;
}

int CountLayoutControls(const QGroupBox* groupBox) {
  QList<QWidget*> controls;
  CollectLayoutControls(groupBox, controls);
  return static_cast<int>(controls.size());
}

void CollectLayoutControls(const QGroupBox* groupBox, QList<QWidget*>& controls) {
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

void LayoutGroupBox(QGroupBox* groupBox, int width, int captionWidth) {
  groupBox->resize(width, groupBox->height());
  QList<QWidget*> controls;
  ControlsInTabOrder(groupBox, controls);
  for (int i = 0; i < controls.size(); ++i) {
    QWidget* control = controls.at(i);
    int left = 8;
    int controlWidth = control->width();
    auto* labeled = dynamic_cast<TKORLabeledControl*>(control);
    if (labeled != nullptr && qobject_cast<TKORLabeledMemo*>(control) == nullptr) {
      labeled->SetCaptionWidth(captionWidth);
      left = captionWidth + 8;
      if (auto* buttonEdit = qobject_cast<TKORLabeledButtonEdit*>(control))
        controlWidth = width - left - buttonEdit->BoundButton()->width() - 12;
      else
        controlWidth = width - 10 - left;
    }
    const int top = i * 24 + 18 + (qobject_cast<QCheckBox*>(control) != nullptr ? 2 : 0);
    control->setGeometry(left, top, controlWidth, control->height());
    if (labeled != nullptr) labeled->PlaceSiblings();
  }
  groupBox->resize(width, static_cast<int>(controls.size()) * 24 + 28);
}

int FittingCaptionWidth(const QGroupBox* groupBox, int atLeast) {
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
