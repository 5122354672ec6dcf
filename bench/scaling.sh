#!/usr/bin/env bash
# Runs every benchmark of a user operation at 1,000, 4,000 and 16,000 tables,
# the reverse engineering of live MariaDB and Firebird databases included,
# opening a project with its main diagram and the differences of two versions,
# and checks that cost grows linearly: the CPU time at 16,000 tables may be at
# most 4.6 times the time at 4,000. Prints the real (wall) time beside it with
# its ratio, which for the live imports holds the servers' work too, and the
# peak heap of each; flags the operations of the one-second goals (open, check,
# creation script, open with the diagram) that take longer at 16,000 tables.
# Exits 1 when a figure is not linear.
#
#   bench/scaling.sh [extra benchmark options]
#
# Each benchmark runs in five rounds. In each round every benchmark runs once
# at each size, in a process of its own, the sizes in random order
# (--benchmark_enable_random_interleaving) and each first repeated untimed for
# 0.2 s (--benchmark_min_warmup_time); the benchmarks take their turns in a new
# random order each round. On the virtual machines this was measured on, the
# host's speed changes by up to half in phases that last minutes: one
# benchmark at 16,000 tables took 512-524 ms in five runs and, three minutes
# later, 720-770 ms in ten, the same binary doing the same work to the
# instruction. Figures taken minutes apart therefore compare the host's phases
# as much as the sizes. Within a round the sizes of one benchmark run seconds
# apart, in one phase: the check takes the 16k/4k ratio of each round and
# judges their median. Each figure shown is the fastest of its rounds (noise
# only adds time), with their spread (slowest over fastest CPU time at 16,000
# tables). With the warm-up, a 16,000-table run (one iteration) is timed on
# memory in use, as the smaller sizes' several iterations are.
#
# The live imports use the test servers already running, as the environment
# that `eval "$(bash scripts/test-servers.sh)"` sets names them; without it
# they are skipped. The first run makes the live databases (see
# bench/LiveDatabase.h), which takes up to half an hour; later runs reuse
# them. The release build folder is the scripts' own, build-bench-scripts in
# the source tree, made and built by bench/benchbuild.sh; QUINTOR_BENCH_BUILD
# may name another, which is used as it is unless the scripts made it. The runs' output goes to a new folder in TMPDIR (/tmp),
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUINTOR_BENCH_BUILD:-build-bench-scripts}
# The programs and, for all but the first, the benchmarks of theirs that run.
programs=(quintor_bench quintor_project_diagram_bench quintor_differences_bench)
declare -A chosen=([quintor_project_diagram_bench]=BM_ProjectOpenWithDiagram
                   [quintor_differences_bench]=BM_DifferencesComputed)
bash bench/benchbuild.sh "$build" "${programs[@]}"
if [[ -z ${QUINTOR_TEST_MYSQL_HOST:-} || -z ${QUINTOR_TEST_FB_HOST:-} ]]; then
  echo "No test servers named in the environment (eval \"\$(bash scripts/test-servers.sh)\"): the live imports are skipped." >&2
fi
export QT_QPA_PLATFORM=offscreen
rounds=${QUINTOR_BENCH_ROUNDS:-5}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "QUINTOR_BENCH_ROUNDS must be a number of rounds, at least 1." >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A benchmark is its program and its name up to the size: NAME or NAME/CASE
# (BM_LiveImport/MariaDB).
benchmarks=$(for program in "${programs[@]}"; do
  "$build/bin/$program" --benchmark_list_tests "$@" 2>/dev/null | sed -n -E 's#^(.*)/16000/.*#\1#p' | sort -u |
    while read -r name; do
      if [[ -z ${chosen[$program]:-} || $name == "${chosen[$program]}" ]]; then echo "$program $name"; fi
    done
done)
if [[ -z $benchmarks ]]; then
  echo "No benchmark runs at 16,000 tables: nothing to compare." >&2
  exit 2
fi
for ((round = 1; round <= rounds; ++round)); do
  while read -r program name; do
    # The 1-minute load average before each run: the machine may be shared.
    printf '%s %s\n' "$name" "$(cut -d' ' -f1 /proc/loadavg)" >>"$out/load.txt"
    # The run's header goes to its log, shown only when the run fails.
    if ! "$build/bin/$program" "$@" --benchmark_filter="^$name/(1000|4000|16000)\$|^$name/(1000|4000|16000)/" \
      --benchmark_repetitions=1 --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.2 \
      --benchmark_out="$out/${name//\//_}.$round.json" --benchmark_out_format=json </dev/null >"$out/run.log" 2>&1; then
      cat "$out/run.log" >&2
      echo "$name failed in round $round." >&2
      exit 1
    fi
  done < <(shuf <<<"$benchmarks")
done
/usr/bin/python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
# runs[name][size] is a list of (round, cpu, real, peak MB).
runs = {}
skipped = []
loads = {}
for line in open(os.path.join(sys.argv[1], "load.txt")):
    name, load = line.split()
    loads.setdefault(name, []).append(float(load))
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    round_ = int(path.rsplit(".", 2)[-2])
    for run in json.load(open(path))["benchmarks"]:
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
            (round_, run["cpu_time"], run["real_time"], run.get("peak_MB", 0.0)))


def fastest(samples, column):
    return min(sample[column] for sample in samples) if samples else 0.0


def round_ratios(sizes, column):
    # Each round's 16,000 over its 4,000 (a round with an error has none).
    small = {sample[0]: sample[column] for sample in sizes[4000]}
    return [sample[column] / small[sample[0]] for sample in sizes[16000] if small.get(sample[0])] or [0.0]


goals = {"BM_OpenProject", "BM_ModelCheck", "BM_CreationScript", "BM_ProjectOpenWithDiagram"}
# The linear limit: 16,000 tables may cost at most this many times 4,000.
limit = 4.6
failed = False
print("%-30s %9s %9s %9s %7s %11s | %9s %9s %9s %7s | %8s %7s %9s" % (
    "benchmark (ms)", "CPU 1000", "4000", "16000", "16k/4k", "by round", "real 1000", "4000", "16000", "16k/4k",
    "peak MB", "spread", "load"))
for name, sizes in sorted(runs.items()):
    if 4000 not in sizes or 16000 not in sizes:
        continue
    ratios = round_ratios(sizes, 1)
    ratio = statistics.median(ratios)
    real_ratio = statistics.median(round_ratios(sizes, 2))
    large = [sample[1] for sample in sizes[16000]]
    note = ""
    if ratio > limit:
        note += "  NOT LINEAR (limit %.1f)" % limit
        failed = True
    if name in goals and min(large) > 1000:
        note += "  over the 1 s goal"
    small = sizes.get(1000, [])
    load = loads.get(name, [0.0])
    print("%-30s %9.1f %9.1f %9.1f %7.2f %5.2f-%5.2f | %9.1f %9.1f %9.1f %7.2f | %8.1f %7.2f %4.1f-%4.1f%s" % (
        name, fastest(small, 1), fastest(sizes[4000], 1), min(large), ratio, min(ratios), max(ratios),
        fastest(small, 2), fastest(sizes[4000], 2), fastest(sizes[16000], 2), real_ratio,
        fastest(sizes[16000], 3), max(large) / min(large) if min(large) else 1.0, min(load), max(load), note))
print("16k/4k: the median over the rounds of each round's ratio (CPU: lowest and highest by round beside it);"
      " each figure: the fastest of its rounds; load: the 1-minute load average before its runs, lowest-highest.")
for line in sorted(set(skipped)):
    print("skipped " + line)
if not any(4000 in sizes and 16000 in sizes for sizes in runs.values()):
    print("No benchmark ran at both 4,000 and 16,000 tables.")
    failed = True
sys.exit(1 if failed else 0)
PY
