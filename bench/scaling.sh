#!/usr/bin/env bash
# Runs every benchmark of a user operation at 1,000, 4,000 and 16,000 tables
# and checks that cost grows linearly: the CPU time at 16,000 tables may be at
# most five times the time at 4,000. Also prints the peak heap of each and
# flags the operations of the one-second goals (open, check, creation script)
# that take longer at 16,000 tables. Exits 1 when a figure is not linear.
#
#   bench/scaling.sh [extra quintor_bench options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF >/dev/null
cmake --build "$build" --target quintor_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bin/quintor_bench" --benchmark_filter='/(1000|4000|16000)/' --benchmark_out="$out" \
  --benchmark_out_format=json "$@" >/dev/null
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("error_occurred"):
        continue
    parts = run["name"].split("/")
    runs.setdefault(parts[0], {})[int(parts[1])] = (run["cpu_time"], run.get("peak_MB", 0.0))
goals = {"BM_OpenProject", "BM_ModelCheck", "BM_CreationScript"}
failed = False
print("%-28s %10s %10s %10s %8s %10s" % ("benchmark (CPU ms)", "1000", "4000", "16000", "16k/4k", "peak MB"))
for name, sizes in runs.items():
    if 4000 not in sizes or 16000 not in sizes:
        continue
    ratio = sizes[16000][0] / sizes[4000][0] if sizes[4000][0] else 0.0
    note = ""
    if ratio > 5:
        note += "  NOT LINEAR"
        failed = True
    if name in goals and sizes[16000][0] > 1000:
        note += "  over the 1 s goal"
    print("%-28s %10.1f %10.1f %10.1f %8.2f %10.1f%s" % (name, sizes.get(1000, (0, 0))[0], sizes[4000][0],
                                                       sizes[16000][0], ratio, sizes[16000][1], note))
sys.exit(1 if failed else 0)
PY
