#!/usr/bin/env bash
# Runs every benchmark of a user operation at 1,000, 4,000 and 16,000 tables,
# the reverse engineering of live MariaDB and Firebird databases included (it
# starts the test servers), and checks that cost grows linearly: the CPU time
# at 16,000 tables may be at most five times the time at 4,000. Prints the
# real (wall) time beside it with its ratio, which for the live imports holds
# the servers' work too, and the peak heap of each; flags the operations of
# the one-second goals (open, check, creation script) that take longer at
# 16,000 tables. Exits 1 when a figure is not linear.
#
#   bench/scaling.sh [extra quintor_bench options]
#
# Each benchmark runs five times (--benchmark_repetitions=5 unless the
# options say otherwise), the runs of all benchmarks and sizes interleaved in
# random order (--benchmark_enable_random_interleaving), and each figure is
# the fastest of its runs. On the virtual machines this was measured on, the
# host's speed changes by half from one minute to the next: five runs of one
# operation spread that far while the work they do is the same to the
# instruction. Such noise only ever adds time, so the fastest run is the
# closest measure of the operation's own cost, and interleaving lets every
# benchmark and size meet the host's fast phases. Each run first repeats its
# operation untimed for 0.2 s (--benchmark_min_warmup_time): at 16,000 tables
# a run is a single iteration, which would otherwise be timed on memory the
# process has just taken fresh from the host, where the smaller sizes time
# several iterations on memory already in use; warmed, the sizes compare
# alike. The last column shows the spread (slowest over fastest CPU time at
# 16,000 tables).
#
# The first run makes the live databases (see bench/LiveImportBench.cpp),
# which takes up to half an hour; later runs reuse them. The servers' own dump
# tools are left out here (QUINTOR_BENCH_LIVE_DUMPS=0): they take hours at
# 16,000 tables; bench/live_import_compare.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF >/dev/null
cmake --build "$build" --target quintor_bench >/dev/null
if servers=$(bash scripts/test-servers.sh 2>/dev/null); then
  eval "$servers"
else
  echo "The test servers did not start: the live imports are skipped." >&2
fi
export QUINTOR_BENCH_LIVE_DUMPS=${QUINTOR_BENCH_LIVE_DUMPS:-0}
repetitions=(--benchmark_repetitions=5)
for option in "$@"; do
  case "$option" in --benchmark_repetitions=*) repetitions=() ;; esac
done
repetitions+=(--benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.2)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bin/quintor_bench" --benchmark_filter='/(1000|4000|16000)/' --benchmark_out="$out" \
  --benchmark_out_format=json "${repetitions[@]}" "$@" >/dev/null
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {}
skipped = []
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    # A name is NAME/SIZE/... or NAME/CASE/SIZE/... (BM_LiveImport/MariaDB/16000):
    # the size is its first part that is a number.
    parts = run["name"].split("/")
    at = next((i for i, part in enumerate(parts) if i > 0 and part.isdigit()), None)
    if at is None or run.get("run_type") == "aggregate":
        continue
    name = "/".join(parts[:at])
    if run.get("error_occurred"):
        skipped.append("%s/%s: %s" % (name, parts[at], run.get("error_message", "")))
        continue
    runs.setdefault(name, {}).setdefault(int(parts[at]), []).append(
        (run["cpu_time"], run["real_time"], run.get("peak_MB", 0.0)))
# With repetitions each figure is the fastest of the runs; the spread of the
# CPU times is kept beside it.
for sizes in runs.values():
    for size, samples in sizes.items():
        cpu = [sample[0] for sample in samples]
        sizes[size] = tuple(min(column) for column in zip(*samples)) + (max(cpu) / min(cpu) if min(cpu) else 1.0,)
goals = {"BM_OpenProject", "BM_ModelCheck", "BM_CreationScript"}
failed = False
print("%-30s %9s %9s %9s %7s | %9s %9s %9s %7s | %8s %7s" % ("benchmark (ms)", "CPU 1000", "4000", "16000", "16k/4k",
                                                               "real 1000", "4000", "16000", "16k/4k", "peak MB",
                                                               "spread"))
for name, sizes in runs.items():
    if 4000 not in sizes or 16000 not in sizes:
        continue
    ratio = sizes[16000][0] / sizes[4000][0] if sizes[4000][0] else 0.0
    real_ratio = sizes[16000][1] / sizes[4000][1] if sizes[4000][1] else 0.0
    note = ""
    if ratio > 5:
        note += "  NOT LINEAR"
        failed = True
    if name in goals and sizes[16000][0] > 1000:
        note += "  over the 1 s goal"
    small = sizes.get(1000, (0, 0, 0, 1))
    print("%-30s %9.1f %9.1f %9.1f %7.2f | %9.1f %9.1f %9.1f %7.2f | %8.1f %7.2f%s" % (
        name, small[0], sizes[4000][0], sizes[16000][0], ratio,
        small[1], sizes[4000][1], sizes[16000][1], real_ratio, sizes[16000][2], sizes[16000][3], note))
for line in skipped:
    print("skipped " + line)
sys.exit(1 if failed else 0)
PY
