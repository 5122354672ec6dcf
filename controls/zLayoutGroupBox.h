#pragma once

#include <QList>

class QGroupBox;
class QWidget;

// Qt keeps only a chain of focus, not a number per control: the stacking
// routines below take each control's number from here. A control without one
// ranks by its place among the group box's children, after every numbered one.
void SetTabOrderNumber(QWidget* control, int number);
int TabOrderNumber(const QWidget* control);

// The group box's layout controls: its visible direct child widgets that are
// neither bound labels nor bound buttons.
int CountLayoutControls(const QGroupBox* groupBox);
// Appends them in child order.
void CollectLayoutControls(const QGroupBox* groupBox, QList<QWidget*>& controls);
// Appends them by ascending tab-order number (equal numbers in child order).
void ControlsInTabOrder(const QGroupBox* groupBox, QList<QWidget*>& controls);

// Stacks the group box's layout controls in tab order, one row of 24 pixels
// each from a top of 18 (check boxes 2 lower), and fits the group box to them:
// labelled controls stand at `captionWidth` + 8 with their labels lined up at
// the left and reach to 10 pixels before the right edge (button edits leave
// room for their button); other controls stand at 8 and keep their width.
// Hidden controls leave no gap.
void LayoutGroupBox(QGroupBox* groupBox, int width, int captionWidth);

// The width LayoutGroupBox needs for the captions of the group box's labelled
// controls: the widest caption in the box's font plus a gap, and no less than
// `atLeast`. The original layouts' caption widths fit a narrower font.
int FittingCaptionWidth(const QGroupBox* groupBox, int atLeast);
