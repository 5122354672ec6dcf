#pragma once

#include <functional>

// Runs two pieces of work at the same time and returns when both are done:
// `second` on a thread of its own, `first` on the calling thread. Each works
// on data of its own; whatever both read must not change meanwhile.
//
// It ends as running them in turn would: when both throw, the exception of
// `first` is thrown, else the one of `second` if it threw. Where the machine
// has a single core, or no thread can be started, they run in turn, `first`
// first (and `second` not at all once `first` has thrown).
void RunSideBySide(const std::function<void()>& first, const std::function<void()>& second);
