#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QString>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window shown during a long operation: one bold line of text and,
// when the operation reports one, a count. It blocks input to the program's
// other windows while it is up, so no second command starts in the middle of
// the operation, and it has no close button. The operation calls
// ProcessEvents between its steps so that the program keeps painting.
//
// An operation that can stop half-way calls SetCancellable(true): a Cancel
// button appears, and Cancelled() tells the operation to stop at its next step.
class TFormProgress : public QDialog {
  Q_OBJECT

public:
  explicit TFormProgress(QWidget* parent = nullptr);

  // The text last set, shown or about to be.
  QString Text() const { return m_text; }
  // The window shows a new text or count at most every 50 ms, however often
  // the operation sets them: the latest is shown when the interval has passed
  // (at the next ProcessEvents at the latest). The first count (the bar
  // appears), a complete one (done == total) and a cleared one show at once,
  // so the bar comes as soon as the total is known and always ends exact.
  void SetText(const QString& text);
  // Whether the window shows the text and count last set.
  bool Shown() const { return !m_pending; }

  // Shows "done of total" as a bar; total 0 hides it.
  void SetCount(int done, int total);

  bool IsCancellable() const { return m_cancellable; }
  // Starts an operation's cancel state afresh: not cancelled.
  void SetCancellable(bool cancellable);
  bool Cancelled() const { return m_cancelled; }
  // Marks the operation as cancelled, as the Cancel button does.
  void Cancel();

  // Lets the program handle pending events (painting, the Cancel button). Cheap
  // enough to call after every step: it runs the event loop at most every
  // 50 ms. Returns false once the operation has been cancelled.
  bool ProcessEvents();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void AdjustWidth();
  // Shows the text and count last set, now or once the interval has passed.
  void Update(bool now);
  void ShowPending();

  QLabel* m_label = nullptr;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_cancelButton = nullptr;
  bool m_cancellable = false;
  bool m_cancelled = false;
  QElapsedTimer m_sinceEvents;
  QString m_text;
  int m_done = 0;
  int m_total = 0;
  bool m_pending = false;
  QElapsedTimer m_sinceShown;
  QTimer* m_showTimer = nullptr;
};

// Creates the progress window over the main form with the text, shows it and
// lets it paint before the operation starts. The caller owns it.
std::unique_ptr<TFormProgress> ShowProgressForm(const QString& text);
