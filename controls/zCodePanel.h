#pragma once

#include <QWidget>

class QsciLexerSQL;
class QsciScintilla;
class QPushButton;

// A code memo with SQL colouring and a "Code Editor..." button below it that
// opens the modal editor on the memo's text. Exited fires when the focus
// leaves the panel for another control of its window (not when another window,
// the editor among them, takes it). Owners read GetCodeText on Exited, and
// again when their dialog is confirmed, since a dialog closed from the keyboard
// never takes the focus out of the panel.
class TCodePanel : public QWidget {
  Q_OBJECT

public:
  explicit TCodePanel(QWidget* parent = nullptr);

  QsciScintilla* Memo() const { return m_memo; }
  QPushButton* CodeEditorButton() const { return m_button; }
  void SetCodeText(const QString& text);
  QString GetCodeText() const;
  // Opens the editor captioned "Code editor"; its result replaces the memo's
  // text (the same text after a cancel).
  void EditCode();
  // Focuses the memo when it can take the focus.
  void SetFocus();

Q_SIGNALS:
  void Exited();

private:
  void FocusChanged(QWidget* old, QWidget* now);

  QsciScintilla* m_memo;
  QsciLexerSQL* m_highlighter;
  QPushButton* m_button;
};
