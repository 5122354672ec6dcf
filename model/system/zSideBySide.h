#pragma once

#include <cstddef>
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

// Off: every kept thread counts as busy, so RunSideBySide and RunInChunks run
// their work in turn on the calling thread, as on a machine of one core. For
// tests that compare both ways on the same input; on by default.
void SetKeptThreadsInUse(bool inUse);

// The most threads RunInChunks works on: the calling one and the kept ones.
constexpr int kChunkLanes = 4;

// Runs work(lane, first, last) over the items [0, count), `chunk` at a time,
// the chunks taken in order by the calling thread (lane 0) and by each kept
// thread that is free (lanes 1 to kChunkLanes - 1) until none is left: work
// of uneven cost ends on every thread at about the same time. Each lane runs
// on one thread; the calling thread runs every chunk where no kept thread is
// free. The chunks must not touch what another chunk writes.
//
// An exception stops the chunks not yet taken; once those under way are
// done, the one of the earliest chunk that threw is thrown, as running the
// chunks in turn would have thrown it (every chunk before it has run; some
// after it may have run too).
void RunInChunks(std::size_t count, std::size_t chunk,
                 const std::function<void(int lane, std::size_t first, std::size_t last)>& work);
