#pragma once

#include <QLineEdit>

// An edit that holds an integer. Typed characters other than digits, "-" and
// backspace are dropped (the clipboard shortcuts among them); a text that is
// neither "-" nor an integer (an empty one included) is set back to the text
// from before the last typed character. So a lone "-" may stand while a
// negative number is typed, and the edit cannot be emptied.
class TKORIntegerEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TKORIntegerEdit(QWidget* parent = nullptr);

  // The text as a number; throws EKORError when it is not one (a lone "-").
  int Value() const;
  void SetValue(int value);
  const QString& LastValidText() const { return m_lastValidText; }
  bool ReadOnlyEx() const { return isReadOnly(); }
  void SetReadOnlyEx(bool value);

Q_SIGNALS:
  // The text changed and was kept (after a restore, the restored text).
  void Changed();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CheckText(const QString& text);

  QString m_lastValidText = QStringLiteral("0");
  bool m_restoring = false;
};
