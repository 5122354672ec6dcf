#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

// An exception must never cross into Qt's event loop. Every slot, timer and
// event handler runs its work through Guarded/RunGuarded, which hand any
// exception to the installed handler: by default the error box, parented to
// the widget that ran the work (when it still exists).

// Receives the failure of one guarded call: the text the user reads and the
// detail for the log (empty when the exception carried none).
using TGuardHandler = std::function<void(QWidget* parent, const QString& message, const QString& detail)>;

// Installs the handler; an empty one restores the default (ShowErrorMessage).
void SetGuardHandler(TGuardHandler handler);

// Passes the exception that is being handled to the handler. Call it only
// inside a catch block.
void HandleCurrentException(QWidget* parent) noexcept;

// Runs `work` now; an exception goes to the handler. Returns false when one did.
template <typename Work>
bool RunGuarded(QWidget* parent, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    HandleCurrentException(parent);
    return false;
  }
}

// Wraps a slot for connect(): the result calls `work` with the signal's
// arguments when it takes them, or with none.
//   connect(button, &QPushButton::clicked, this, Guarded(this, [this] { Apply(); }));
template <typename Work>
auto Guarded(QWidget* parent, Work work) {
  return [guard = QPointer<QWidget>(parent), work = std::move(work)](auto&&... args) mutable -> void {
    RunGuarded(guard.data(), [&] {
      if constexpr (std::is_invocable_v<Work&, decltype(args)...>)
        std::invoke(work, std::forward<decltype(args)>(args)...);
      else
        std::invoke(work);
    });
  };
}
