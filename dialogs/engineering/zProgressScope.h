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
