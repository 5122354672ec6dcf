#pragma once

#include <QList>

class QGridLayout;
class QGroupBox;
class QWidget;

// A control LayoutGroupBox puts that many pixels in from the others' left edge.
void SetLayoutIndent(QWidget* control, int indent);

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

// Puts a labelled control into a row of the grid: its caption in `column`, the
// control in the next `span` columns and a button edit's button after them; a
// caption above its control (lpAbove) takes the row and the control the next.
// The layout places the caption and button from then on. A control without a
// caption takes the caption's column too. Returns the row after the control.
int AddLabeledRow(QGridLayout* grid, int row, QWidget* control, int column = 0, int span = 1);

// A last row of the grid as wide as the design asks: the grid may grow
// beyond it for its texts, never shrink below it.
void KeepDesignWidth(QGridLayout* grid, int width);

// Stacks the group box's layout controls in tab order in a grid layout of its
// own (made again on each call): labelled controls with their captions lined
// up in the first column and the controls stretching beside them (button edits
// with their button after them), other controls across the whole row. Hidden
// controls leave no gap. The captions' column is at least `captionWidth` wide
// and the box at least `width`, its design size; both grow with the font in
// use. The box is sized to its layout.
void LayoutGroupBox(QGroupBox* groupBox, int width, int captionWidth);

// The width LayoutGroupBox needs for the captions of the group box's labelled
// controls: the widest caption in the box's font plus a gap, and no less than
// `atLeast`. The original layouts' caption widths fit a narrower font.
int FittingCaptionWidth(const QGroupBox* groupBox, int atLeast);
