#pragma once

#include "zButtonWithColor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

// The side of its control on which a caption label stands.
enum class TLabelPosition { lpAbove = 0, lpBelow = 1, lpLeft = 2, lpRight = 3 };

// Where a label of the given size stands beside a control with the given
// geometry (both in the parent's coordinates). A caption width above 0 with
// lpLeft puts the label's left edge that far left of the control, so the labels
// of a column of controls line up; otherwise lpLeft ends the label `spacing`
// pixels before the control.
QPoint BoundLabelPosition(const QRect& control, const QSize& label, int spacing, TLabelPosition position,
                          int captionWidth);
// Moves the label to that position; the label keeps its size. Nothing happens
// without a label.
void PlaceBoundLabel(QWidget* control, QWidget* label, int spacing, TLabelPosition position, int captionWidth);

// Greys a read-only control the way every dialog shows it: the window colour
// instead of the base colour behind its text.
void SetReadOnlyLook(QWidget* control, bool readOnly);

// The caption label of a labelled control: a sibling of the control whose
// accelerator focuses it. The control alone places it; setting a caption or a
// font sizes the label to its text and the control places it again.
class TKORBoundLabel : public QLabel {
  Q_OBJECT

public:
  explicit TKORBoundLabel(QWidget* owner);
  QWidget* Owner() const { return m_owner; }
  void SetCaption(const QString& caption);

protected:
  void changeEvent(QEvent* event) override;

private:
  QPointer<QWidget> m_owner;
};

// The flat "..." button glued to the right of a button edit.
class TKORBoundButton : public QToolButton {
  Q_OBJECT

public:
  explicit TKORBoundButton(QWidget* parent = nullptr);
};

// Keeps a control's label and button beside it: both are siblings of the
// control (children of its parent) that follow its moves, resizes, parent,
// visibility and, for the button, its enabled state. Lives as a child of the
// control and frees the label and button with it.
class TKORSiblings : public QObject {
  Q_OBJECT

public:
  explicit TKORSiblings(QWidget* control);
  ~TKORSiblings() override;

  TKORBoundLabel* Label() const { return static_cast<TKORBoundLabel*>(m_label.data()); }
  TKORBoundButton* Button() const { return static_cast<TKORBoundButton*>(m_button.data()); }
  // Each is made once; later calls return the same one.
  TKORBoundLabel* CreateLabel();
  TKORBoundButton* CreateButton();

  TLabelPosition position = TLabelPosition::lpLeft;
  int spacing = 3;
  int captionWidth = -1;
  // A Qt layout places the label and button: the control no longer moves them.
  bool laidOut = false;

  void PlaceLabel();
  // The button at the edit's right: left + width + 2, its top, width 20, its height.
  void PlaceButton();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Adopt(QWidget* sibling);

  QWidget* m_control;
  // Held as widgets: the filter still hears of them while they are being
  // destroyed, when they are no longer a label or button.
  QPointer<QWidget> m_label;
  QPointer<QWidget> m_button;
};

// The label behaviour every labelled control shares.
class TKORLabeledControl {
public:
  virtual ~TKORLabeledControl() = default;
  TKORBoundLabel* BoundLabel() const { return m_siblings->Label(); }
  TLabelPosition LabelPosition() const { return m_siblings->position; }
  void SetLabelPosition(TLabelPosition position);
  int LabelSpacing() const { return m_siblings->spacing; }
  void SetLabelSpacing(int spacing);
  int CaptionWidth() const { return m_siblings->captionWidth; }
  void SetCaptionWidth(int captionWidth);
  // Read-only with its look; combo boxes and buttons are disabled instead.
  virtual bool ReadOnlyEx() const = 0;
  virtual void SetReadOnlyEx(bool value) = 0;
  // Places the label (and a button edit's button) now. Qt tells a hidden
  // control of its moves only when it is shown; a routine that lays out
  // controls before their window shows calls this.
  void PlaceSiblings();
  // The label and the bound button stand in a Qt layout beside the control,
  // which places them from now on (AddLabeledRow).
  void SetSiblingsLaidOut() { m_siblings->laidOut = true; }
  TKORBoundButton* SiblingButton() const { return m_siblings->Button(); }

protected:
  explicit TKORLabeledControl(QWidget* control);
  TKORSiblings* Siblings() const { return m_siblings; }

private:
  TKORSiblings* m_siblings;  // a child of the control
};

class TKORLabeledEdit : public QLineEdit, public TKORLabeledControl {
  Q_OBJECT

public:
  explicit TKORLabeledEdit(QWidget* parent = nullptr);
  bool ReadOnlyEx() const override { return isReadOnly(); }
  void SetReadOnlyEx(bool value) override;
};

class TKORLabeledMemo : public QPlainTextEdit, public TKORLabeledControl {
  Q_OBJECT

public:
  explicit TKORLabeledMemo(QWidget* parent = nullptr);
  bool ReadOnlyEx() const override { return isReadOnly(); }
  void SetReadOnlyEx(bool value) override;
};

class TKORLabeledComboBox : public QComboBox, public TKORLabeledControl {
  Q_OBJECT

public:
  explicit TKORLabeledComboBox(QWidget* parent = nullptr);
  bool ReadOnlyEx() const override { return !isEnabled(); }
  void SetReadOnlyEx(bool value) override;
};

// A spin edit over the whole integer range with the read-only switch.
class TKORSpinEdit : public QSpinBox {
  Q_OBJECT

public:
  explicit TKORSpinEdit(QWidget* parent = nullptr);
  bool ReadOnlyEx() const { return isReadOnly(); }
  void SetReadOnlyEx(bool value);
};

class TKORLabeledIntegerEdit : public TKORSpinEdit, public TKORLabeledControl {
  Q_OBJECT

public:
  explicit TKORLabeledIntegerEdit(QWidget* parent = nullptr);
  int Value() const { return value(); }
  void SetValue(int value) { setValue(value); }
  bool ReadOnlyEx() const override { return TKORSpinEdit::ReadOnlyEx(); }
  void SetReadOnlyEx(bool value) override { TKORSpinEdit::SetReadOnlyEx(value); }
};

class TKORLabeledBitButton : public TBitBtnWithColor, public TKORLabeledControl {
  Q_OBJECT

public:
  explicit TKORLabeledBitButton(QWidget* parent = nullptr);
  bool ReadOnlyEx() const override { return !isEnabled(); }
  void SetReadOnlyEx(bool value) override { setEnabled(!value); }
};

// A labelled edit with a bound button right of it. The button follows the
// edit's enabled state and visibility; a click runs ButtonClick.
class TKORLabeledButtonEdit : public TKORLabeledEdit {
  Q_OBJECT

public:
  explicit TKORLabeledButtonEdit(QWidget* parent = nullptr);
  TKORBoundButton* BoundButton() const { return Siblings()->Button(); }

Q_SIGNALS:
  void ButtonClicked();

protected:
  virtual void ButtonClick();
};
