#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace BenchSupport {

// The heap an operation takes at its peak beyond what was in use when it
// began, counted block by block by the benchmark program's allocator hooks
// (every malloc of the process, Qt's included). Each Start-Stop sample keeps
// the largest; the counter "peak_MB" reports it.
class TPeakMemory {
public:
  void Start();
  void Stop();
  void Report(benchmark::State& state) const;
  // The figures Report gives, in bytes.
  qint64 PeakBytes() const { return m_peak; }
  qint64 PoolBytes() const { return m_poolPeak; }

private:
  qint64 m_start = 0;
  qint64 m_peak = 0;
  // Model objects live in the object pool's regions, not on the heap.
  qint64 m_poolPeak = 0;
};

// Bytes of heap in use now.
qint64 HeapInUse();

}  // namespace BenchSupport
