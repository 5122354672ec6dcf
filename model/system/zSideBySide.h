#pragma once

#include <functional>

// Which of two pieces of work RunSideBySide runs aside, on its thread.
enum class TSideBySide { SecondAside, FirstAside };

// Runs two pieces of work at the same time and returns when both are done:
// one on a kept thread (`second` unless told), the other on the calling
// thread. A piece may ask for two more of its own: they take another kept
// thread while one is free. Each works on data of its own; whatever both read
// must not change meanwhile. The thread's memory is kept for its next piece,
// so the piece that takes more memory is better done on the calling thread.
//
// It ends as running them in turn would: when both throw, the exception of
// `first` is thrown, else the one of `second` if it threw. Where the machine
// has a single core, no thread can be started, or every kept thread is busy
// with other work, they run in turn, `first` first (and `second` not at all
// once `first` has thrown).
void RunSideBySide(const std::function<void()>& first, const std::function<void()>& second,
                   TSideBySide aside = TSideBySide::SecondAside);
