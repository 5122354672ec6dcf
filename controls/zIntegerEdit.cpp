#include "zIntegerEdit.h"

#include "zLabeledControls.h"
#include "zNamedObject.h"

#include <QKeyEvent>

TKORIntegerEdit::TKORIntegerEdit(QWidget* parent) : QLineEdit(parent) {
  setText(m_lastValidText);
  connect(this, &QLineEdit::textChanged, this, &TKORIntegerEdit::CheckText);
}

int TKORIntegerEdit::Value() const { return StrToIntStrict(text()); }

void TKORIntegerEdit::SetValue(int value) { setText(QString::number(value)); }

void TKORIntegerEdit::SetReadOnlyEx(bool value) {
  setReadOnly(value);
  SetReadOnlyLook(this, value);
}

void TKORIntegerEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Keys the dialog acts on (default and cancel buttons, focus moves) pass
    // on: they change no text.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: QLineEdit::keyPressEvent(event); return;
    // X11 gives the Delete key the text "\x7f", but it types no character: it
    // deletes, as backspace does.
    case Qt::Key_Delete:
      m_lastValidText = text();
      QLineEdit::keyPressEvent(event);
      return;
    default: break;
  }
  const QString typed = event->text();
  if (!typed.isEmpty()) {
    const QChar c = typed.front();
    const bool allowed = typed.size() == 1 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                               c == QLatin1Char('-') || c == QLatin1Char('\b'));
    if (!allowed) {
      event->accept();
      return;
    }
    m_lastValidText = text();
  }
  QLineEdit::keyPressEvent(event);
}

void TKORIntegerEdit::CheckText(const QString& text) {
  if (m_restoring) return;
  bool isNumber = false;
  text.toInt(&isNumber);
  if (text != QLatin1String("-") && !isNumber) {
    m_restoring = true;
    setText(m_lastValidText);
    m_restoring = false;
  }
  Q_EMIT Changed();
}
