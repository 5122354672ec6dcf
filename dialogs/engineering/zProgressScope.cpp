/*
 * Keeps a progress window up for the length of a scope and runs long work on a second thread under
 * it. The scope takes the host's window when it gets one, else it makes its own and marks the
 * program busy. The runner only borrows its window, so a scope that lends one must outlive the
 * run.
 */
#include "zProgressScope.h"

#include "frmProgress.h"
#include "zApplication.h"
#include "zOptions.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

TProgressScope::TProgressScope(const QString& caption, const QString& text) {
  TKORApplicationHost* host = ApplicationHost();
  if (host && host->showProgress && host->hideProgress) {
    m_window = host->showProgress(caption, text);
    m_hide = host->hideProgress;
  }
  if (!m_window) {
    Options().busy = true;
    m_own = std::make_unique<TFormProgress>(host ? host->window : nullptr);
    m_own->setWindowTitle(caption);
    m_own->SetText(text);
    m_own->show();
    m_window = m_own.get();
  }
}

TProgressScope::~TProgressScope() { Hide(); }

void TProgressScope::Hide() {
  if (m_hidden) return;
  m_hidden = true;
  if (m_hide) {
    m_hide();
  } else {
    m_own->hide();
    Options().busy = false;
  }
}

void RunOffWindowThread(TFormProgress& window, const std::function<void()>& work, const std::function<void()>& tick,
                        const std::function<void()>& cancel) {
  constexpr int kTickMs = 50;
  window.SetCancellable(true);
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  // Queued, the quit waits in this thread's event queue, so work that ends before loop.exec()
  // starts still ends the loop; a direct quit would be lost.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer timer;
  bool cancelled = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (tick) tick();
    if (window.Cancelled() && !cancelled) {
      cancelled = true;
      if (cancel) cancel();
    }
  });
  timer.start(kTickMs);
  thread->start();
  loop.exec();
  // After the wait the worker has surely finished writing failure, and the thread object may be
  // destroyed.
  thread->wait();
  timer.stop();
  window.SetCancellable(false);
  window.SetCount(0, 0);
  if (failure) std::rethrow_exception(failure);
}
