#pragma once

#include <QDialog>

class QsciLexerSQL;
class QsciScintilla;
class QLineEdit;
class QPushButton;
class QWidget;

// The modal editor of one text, with "Save as...", OK and Cancel, and a find
// and replace bar (Ctrl+F). OK keeps the edits; Cancel, Escape and the close
// box drop them.
class TFormEditor : public QDialog {
  Q_OBJECT

public:
  explicit TFormEditor(QWidget* parent = nullptr);

  QsciScintilla* Memo() const { return m_memo; }
  QsciLexerSQL* Highlighter() const { return m_highlighter; }
  QPushButton* SaveAsButton() const { return m_saveAs; }
  QPushButton* OKButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }
  QWidget* FindBar() const { return m_findBar; }
  QLineEdit* FindEdit() const { return m_findText; }
  QLineEdit* ReplaceEdit() const { return m_replaceText; }

  // Colours the text as SQL.
  void AttachHighlighter();
  // A shown file is only looked at: the memo takes no edits and no replacing.
  void SetViewOnly();
  // Selects the next match of the find text after the cursor, starting over at
  // the top; false when there is none.
  bool FindNext();
  // Replaces the selected match and finds the next one.
  void ReplaceCurrent();
  // Replaces every match; returns their number.
  int ReplaceAll();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void SaveAs();
  void ShowFindBar();

  QsciScintilla* m_memo;
  QsciLexerSQL* m_highlighter;
  QPushButton* m_saveAs;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QWidget* m_findBar;
  QLineEdit* m_findText;
  QLineEdit* m_replaceText;
  QWidget* m_replaceLabel;
  QPushButton* m_replace;
  QPushButton* m_replaceAll;
};

// Opens the editor on the text with the SQL colouring and returns the edited
// text after OK, the given text otherwise.
QString EditSQLText(const QString& text, const QString& caption);
// The same without colouring.
QString EditText(const QString& text, const QString& caption);
// Shows the text read-only (a log), without colouring; it changes only by
// "Save as...".
void ShowText(const QString& text, const QString& caption);
// Shows a file (UTF-8) captioned "File : <path>", read-only; the file changes
// only through "Save as...". Throws EKORFileError before any window opens when
// the file cannot be read.
void ShowSQLFile(const QString& path);
void ShowTextFile(const QString& path);
