/*
 * Joins the code memo and its SQL lexer with a button that edits the same text in a modal editor.
 * The memo is the one store of the text: SetCodeText, GetCodeText and EditCode work straight on
 * it. Exited comes from the application's focus signal, filtered down to moves out of the panel.
 */
#include "zCodePanel.h"

#include "frmEditor.h"
#include "zCodeMemo.h"
#include "zGuarded.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TCodePanel::TCodePanel(QWidget* parent) : QWidget(parent) {
  m_memo = CreateCodeMemo(this);
  m_highlighter = CreateSqlLexer(this);
  m_memo->setLexer(m_highlighter);
  m_button = new QPushButton(QStringLiteral("Code Editor..."), this);
  m_button->setObjectName(QStringLiteral("CodeEditorButton"));
  m_button->setAutoDefault(false);
  m_button->setFixedWidth(m_button->fontMetrics().horizontalAdvance(m_button->text()) + 30);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(4);
  layout->addWidget(m_memo, 1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 0);
  row->addWidget(m_button);
  row->addStretch(1);
  layout->addLayout(row);
  connect(m_button, &QPushButton::clicked, this, Guarded(this, [this] { EditCode(); }));
  connect(qApp, &QApplication::focusChanged, this, &TCodePanel::FocusChanged);
}

void TCodePanel::SetCodeText(const QString& text) { m_memo->setText(text); }

QString TCodePanel::GetCodeText() const { return m_memo->text(); }

void TCodePanel::EditCode() {
  const QString text = GetCodeText();
  const QString edited = EditSQLText(text, QStringLiteral("Code editor"));
  // An unchanged text is not set again, since setText would lose the caret position and the undo
  // history.
  if (edited != text) SetCodeText(edited);
}

void TCodePanel::SetFocus() {
  if (m_memo->isEnabled() && m_memo->isVisible()) m_memo->setFocus(Qt::OtherFocusReason);
}

void TCodePanel::FocusChanged(QWidget* old, QWidget* now) {
  // The signal covers the whole application; a null side means that the focus came from or went to
  // no widget.
  if (old == nullptr || now == nullptr || !isAncestorOf(old) || isAncestorOf(now)) return;
  if (now->window() != window()) return;
  Q_EMIT Exited();
}
