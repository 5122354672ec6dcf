#pragma once

#include <QDialog>
#include <QElapsedTimer>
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

  QString Text() const;
  void SetText(const QString& text);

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

  QLabel* m_label = nullptr;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_cancelButton = nullptr;
  bool m_cancellable = false;
  bool m_cancelled = false;
  QElapsedTimer m_sinceEvents;
};

// Creates the progress window over the main form with the text, shows it and
// lets it paint before the operation starts. The caller owns it.
std::unique_ptr<TFormProgress> ShowProgressForm(const QString& text);
