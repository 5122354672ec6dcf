#pragma once

#include "zNamedObject.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class TKORDataDictionary;
class TKORDatabaseSettings;

// "Checking model": runs the model check of a dictionary while showing the
// project, the object being checked and running counts of hints, warnings and
// errors. Every message goes on to the caller's callback. When errors were
// found, or the caller asks for it, the window stays as a modal result box
// until OK.
class TFormModelCheck : public QDialog {
  Q_OBJECT

public:
  explicit TFormModelCheck(QWidget* parent = nullptr);

  // Receives every message of the check; may stay unassigned.
  void SetMessageCallback(TKORMessageEvent callback) { m_messageCallback = std::move(callback); }

  // Shows the window, checks, and keeps it open modally when `showResult` is
  // set or an error was found. True when the check found no error. An
  // exception of the check passes on once the window is closed; no result box
  // is shown then.
  bool Run(bool showResult, TKORDataDictionary& dictionary, const QString& projectFileName);
  // The check itself; the dictionary's progress and message events are its
  // own only while it runs and are emptied afterwards, also when it throws.
  bool Check(TKORDataDictionary& dictionary, const QString& projectFileName);

  int Hints() const { return m_hints; }
  int Warnings() const { return m_warnings; }
  int Errors() const { return m_errors; }
  bool ShowResult() const { return m_showResult; }
  QString ObjectText() const;

private:
  void ObjectChecked(TKORNamedObject* object);
  void Message(TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text);
  void ShowCounts();
  // True when the window was last painted long enough ago (or never).
  bool PaintDue();

  static constexpr qint64 kPaintInterval = 100;  // milliseconds

  QLabel* m_project;
  QLabel* m_object;
  QLabel* m_hintsNumber;
  QLabel* m_warningsNumber;
  QLabel* m_errorsNumber;
  QPushButton* m_ok;
  bool m_showResult = true;
  int m_hints = 0;
  int m_warnings = 0;
  int m_errors = 0;
  int m_shownHints = -1;
  int m_shownWarnings = -1;
  int m_shownErrors = -1;
  int m_objectCounter = 0;
  QElapsedTimer m_lastPaint;
  TKORMessageEvent m_messageCallback;
};

// The sequences, procedures and views the dictionary's target cannot hold,
// in list order; none without a target.
QList<TKORNamedObject*> UnsupportedObjects(const TKORDataDictionary& dictionary);

// While it lives (with `keep` set) the dictionary's target claims to hold
// sequences, procedures and views, so that a model check keeps those the
// target cannot hold instead of deleting them. Generation asks the target's
// definition again and leaves them out.
class TKeepUnsupported {
public:
  TKeepUnsupported(TKORDataDictionary& dictionary, bool keep);
  ~TKeepUnsupported();
  TKeepUnsupported(const TKeepUnsupported&) = delete;
  TKeepUnsupported& operator=(const TKeepUnsupported&) = delete;

private:
  TKORDatabaseSettings* m_settings;
  std::array<bool, 3> m_saved{};
};

// The model check before a model is generated: it reports and never deletes.
// Each object the target cannot hold gets a Warning through `message` and
// stays in the model; then `check` runs the model check (through the check
// window) while those objects are kept. Its result: true when no error.
bool CheckKeepingUnsupported(TKORDataDictionary& dictionary, const TKORMessageEvent& message,
                             const std::function<bool()>& check);
