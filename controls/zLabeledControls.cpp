/*
 * Keeps a caption label and an optional small button beside a control, although they are separate
 * children of the same parent. TKORSiblings, a child of the control, filters the control's events
 * and passes moves, resizes and changes of parent, visibility or enabled state on to them. The
 * labelled classes pair a Qt widget with TKORLabeledControl, whose setters store a placement value
 * in TKORSiblings and place the label again. The Qt base has to come first in each class, because
 * the other base's constructor needs a finished widget.
 */
#include "zLabeledControls.h"

#include "zGuarded.h"

#include <QApplication>
#include <QEvent>

#include <climits>

// For a control at (100, 50) sized 80 x 20, a label of 40 x 14 and spacing 3, lpLeft gives (57,
// 53), or (30, 53) with a caption width of 70; lpAbove gives (100, 33) and lpRight (183, 53).
QPoint BoundLabelPosition(const QRect& control, const QSize& label, int spacing, TLabelPosition position,
                          int captionWidth) {
  const int L = control.x(), T = control.y(), W = control.width(), H = control.height();
  const int middle = T + (H - label.height()) / 2;
  if (captionWidth > 0 && position == TLabelPosition::lpLeft) return {L - captionWidth, middle};
  switch (position) {
    case TLabelPosition::lpAbove: return {L, T - label.height() - spacing};
    case TLabelPosition::lpBelow: return {L, T + H + spacing};
    case TLabelPosition::lpRight: return {L + W + spacing, middle};
    case TLabelPosition::lpLeft: break;
  }
  return {L - label.width() - spacing, middle};
}

void PlaceBoundLabel(QWidget* control, QWidget* label, int spacing, TLabelPosition position, int captionWidth) {
  if (control == nullptr || label == nullptr) return;
  label->move(BoundLabelPosition(control->geometry(), label->size(), spacing, position, captionWidth));
}

void SetReadOnlyLook(QWidget* control, bool readOnly) {
  QPalette colors = control->palette();
  const QPalette standard = QApplication::palette(control);
  // The colour is set for every colour group, so a disabled combo box shows it too. Switching back
  // takes the application's base colour, not one the control had before.
  colors.setColor(QPalette::Base, readOnly ? standard.color(QPalette::Window) : standard.color(QPalette::Base));
  control->setPalette(colors);
}

// ---------------------------------------------------------------- TKORBoundLabel

TKORBoundLabel::TKORBoundLabel(QWidget* owner) : QLabel(owner->parentWidget()), m_owner(owner) {
  setObjectName(QStringLiteral("BoundLabel"));
  setBuddy(owner);
  // A control that makes its label while being constructed has no object name yet, so the caption
  // starts empty.
  SetCaption(owner->objectName());
}

void TKORBoundLabel::SetCaption(const QString& caption) {
  setText(caption);
  // The resize this causes reaches the event filter of TKORSiblings, which then places the label
  // again.
  adjustSize();
}

void TKORBoundLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) adjustSize();
}

TKORBoundButton::TKORBoundButton(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("BoundButton"));
  setAutoRaise(true);
  setText(QStringLiteral("..."));
  // A click leaves the keyboard focus in the edit.
  setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------- TKORSiblings

TKORSiblings::TKORSiblings(QWidget* control) : QObject(control), m_control(control) {
  control->installEventFilter(this);
}

// The control's parent owns both widgets, so deleting the control alone would leave them behind.
// If the parent deleted them first, the guarded pointers are null and nothing is deleted twice.
TKORSiblings::~TKORSiblings() {
  delete m_label.data();
  delete m_button.data();
}

TKORBoundLabel* TKORSiblings::CreateLabel() {
  if (m_label == nullptr) {
    m_label = new TKORBoundLabel(m_control);
    m_label->installEventFilter(this);
    // The caption was sized before the filter was installed, so the first placing is done here.
    PlaceLabel();
  }
  return Label();
}

TKORBoundButton* TKORSiblings::CreateButton() {
  if (m_button == nullptr) {
    m_button = new TKORBoundButton(m_control->parentWidget());
    m_button->setEnabled(m_control->isEnabled());
    PlaceButton();
  }
  return Button();
}

void TKORSiblings::PlaceLabel() {
  if (!laidOut) PlaceBoundLabel(m_control, m_label, spacing, position, captionWidth);
}

void TKORSiblings::PlaceButton() {
  if (m_button == nullptr || laidOut) return;
  const QRect edit = m_control->geometry();
  // An edit at x 100 with width 80 puts the button at x 182; QRect::right() would be one pixel
  // short.
  m_button->setGeometry(edit.x() + edit.width() + 2, edit.y(), 20, edit.height());
}

void TKORSiblings::Adopt(QWidget* sibling) {
  if (sibling == nullptr) return;
  QWidget* parent = m_control->parentWidget();
  if (sibling->parentWidget() != parent) sibling->setParent(parent);
  // setParent hides a widget, so it is shown again; without a parent it would appear as a window
  // of its own.
  if (parent != nullptr) sibling->show();
}

bool TKORSiblings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_label) {
    // Placing only moves the label, so it causes no further resize.
    if (event->type() == QEvent::Resize) PlaceLabel();
    return false;
  }
  if (watched != m_control) return false;
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      PlaceLabel();
      PlaceButton();
      break;
    case QEvent::ParentChange:
      Adopt(m_label);
      Adopt(m_button);
      PlaceLabel();
      PlaceButton();
      break;
    // These events follow the control's own show and hide calls, even while its parent is hidden.
    case QEvent::ShowToParent:
      if (m_label != nullptr && m_label->parentWidget() != nullptr) m_label->show();
      if (m_button != nullptr && m_button->parentWidget() != nullptr) m_button->show();
      break;
    case QEvent::HideToParent:
      if (m_label != nullptr) m_label->hide();
      if (m_button != nullptr) m_button->hide();
      break;
    case QEvent::EnabledChange:
      // The label stays enabled: it names a disabled control as well.
      if (m_button != nullptr) m_button->setEnabled(m_control->isEnabled());
      break;
    default: break;
  }
  return false;
}

// ---------------------------------------------------------------- TKORLabeledControl

TKORLabeledControl::TKORLabeledControl(QWidget* control) : m_siblings(new TKORSiblings(control)) {
  m_siblings->CreateLabel();
}

void TKORLabeledControl::PlaceSiblings() {
  m_siblings->PlaceLabel();
  m_siblings->PlaceButton();
}

void TKORLabeledControl::SetLabelPosition(TLabelPosition position) {
  // Once a layout places the label, the value is stored but moves nothing.
  m_siblings->position = position;
  m_siblings->PlaceLabel();
}

void TKORLabeledControl::SetLabelSpacing(int spacing) {
  m_siblings->spacing = spacing;
  m_siblings->PlaceLabel();
}

void TKORLabeledControl::SetCaptionWidth(int captionWidth) {
  m_siblings->captionWidth = captionWidth;
  m_siblings->PlaceLabel();
}

TKORLabeledEdit::TKORLabeledEdit(QWidget* parent) : QLineEdit(parent), TKORLabeledControl(this) {}

void TKORLabeledEdit::SetReadOnlyEx(bool value) {
  setReadOnly(value);
  SetReadOnlyLook(this, value);
}

TKORLabeledMemo::TKORLabeledMemo(QWidget* parent) : QPlainTextEdit(parent), TKORLabeledControl(this) {
  // A field among the dialog's fields: Tab goes on to the next one, as in
  // every other field, rather than into the text.
  setTabChangesFocus(true);
}

void TKORLabeledMemo::SetReadOnlyEx(bool value) {
  setReadOnly(value);
  SetReadOnlyLook(this, value);
}

TKORLabeledComboBox::TKORLabeledComboBox(QWidget* parent) : QComboBox(parent), TKORLabeledControl(this) {}

void TKORLabeledComboBox::SetReadOnlyEx(bool value) {
  // QComboBox has no read-only state.
  setEnabled(!value);
  SetReadOnlyLook(this, value);
}

// QSpinBox would otherwise limit values to 0 to 99.
TKORSpinEdit::TKORSpinEdit(QWidget* parent) : QSpinBox(parent) { setRange(INT_MIN, INT_MAX); }

void TKORSpinEdit::SetReadOnlyEx(bool value) {
  setReadOnly(value);
  SetReadOnlyLook(this, value);
}

TKORLabeledIntegerEdit::TKORLabeledIntegerEdit(QWidget* parent) : TKORSpinEdit(parent), TKORLabeledControl(this) {}

TKORLabeledBitButton::TKORLabeledBitButton(QWidget* parent) : TBitBtnWithColor(parent), TKORLabeledControl(this) {}

TKORLabeledButtonEdit::TKORLabeledButtonEdit(QWidget* parent) : TKORLabeledEdit(parent) {
  TKORBoundButton* button = Siblings()->CreateButton();
  button->setText(QString());
  // The call is virtual, so an override runs instead and ButtonClicked is emitted only if it calls
  // the base.
  connect(button, &QToolButton::clicked, this, Guarded(this, [this] { ButtonClick(); }));
}

void TKORLabeledButtonEdit::ButtonClick() { Q_EMIT ButtonClicked(); }
