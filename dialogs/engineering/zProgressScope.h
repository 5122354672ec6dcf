#pragma once

#include <QString>

#include <functional>
#include <memory>

class TFormProgress;

// The progress window of an engineering run, the host's or one of its own;
// hidden, and the program no longer busy, however the run ends.
class TProgressScope {
public:
  TProgressScope(const QString& caption, const QString& text);
  ~TProgressScope();
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

  TFormProgress* Window() const { return m_window; }
  void Hide();

private:
  TFormProgress* m_window = nullptr;
  std::unique_ptr<TFormProgress> m_own;
  std::function<void()> m_hide;
  bool m_hidden = false;
};

// Runs `work` on a thread of its own under the progress window, which gets a
// Cancel button: this thread meanwhile keeps the windows painted and, every
// 50 ms, calls `tick` to show how far the work is, and `cancel` once the user
// has pressed Cancel. The window's count and Cancel are reset at the end. An
// exception of the work is thrown here once its thread has ended. The work
// must touch nothing that this thread uses meanwhile.
void RunOffWindowThread(TFormProgress& window, const std::function<void()>& work, const std::function<void()>& tick,
                        const std::function<void()>& cancel);
