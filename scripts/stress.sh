#!/usr/bin/env bash
# Runs the tests that a busy machine can upset - the live tests on the
# servers, the end-to-end tests and the tests that show windows - again and
# again, several at once, while a build runs beside them, and reports each
# test that failed at least once with its count. Not part of scripts/test.sh.
#   scripts/stress.sh [build folder]        (default build-test)
#   STRESS_RUNS        how often each test runs (default 20)
#   STRESS_JOBS        tests at once (default the number of cores)
#   STRESS_BUILD_JOBS  compile jobs of the build beside them (default 2; 0: none)
#   STRESS_FILTER      a further regular expression on the test names
# The build folder must be built with its tests; the servers are started as
# scripts/test.sh starts them. The sanitizer options are those of
# scripts/test.sh. The log of each failed run is kept in the report folder
# the script names at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
SOURCE=$(pwd)
BUILD=$(realpath "${1:-build-test}")
RUNS=${STRESS_RUNS:-20}
JOBS=${STRESS_JOBS:-$(nproc)}
BUILD_JOBS=${STRESS_BUILD_JOBS:-2}
FILTER=${STRESS_FILTER:-}
[ -f "$BUILD/CTestTestfile.cmake" ] || { echo "stress: $BUILD holds no built tests" >&2; exit 2; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
eval "$(bash scripts/test-servers.sh)" || { echo "stress: the servers did not start" >&2; exit 2; }

REPORT=$(mktemp -d "${TMPDIR:-/tmp}/quintor-stress.XXXXXX")
BESIDE=""
cleanup() {
  if [ -n "$BESIDE" ]; then
    kill -- "-$BESIDE" 2>/dev/null
    wait "$BESIDE" 2>/dev/null
    # The compilers of the build end a moment later.
    for _ in $(seq 300); do kill -0 -- "-$BESIDE" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$REPORT/beside-build"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The tests by number: live (a server in the name or the suite), end-to-end
# (scripts of their own) and the programs whose tests show windows.
ctest --test-dir "$BUILD" --show-only=json-v1 >"$REPORT/tests.json" || exit 2
python3 - "$REPORT/tests.json" "$FILTER" >"$REPORT/selected" <<'EOF'
import json, os, re, sys
tests = json.load(open(sys.argv[1]))["tests"]
extra = re.compile(sys.argv[2]) if sys.argv[2] else None
window_programs = {"forms_tests", "controls_tests", "diagram_tests", "reports_tests", "dialogs_tests", "shell_tests"}
live = re.compile(r"Live|^Servers/|/(mariadb|mysql5|firebird3?|interbase6)$|/(MariaDB|Firebird)\b", re.I)
for number, test in enumerate(tests, start=1):
    name = test["name"]
    program = os.path.basename((test.get("command") or [""])[0])
    if not (name.startswith("shell_e2e_") or program in window_programs or live.search(name)):
        continue
    if extra and not extra.search(name):
        continue
    print(f"{number}\t{name}")
EOF
COUNT=$(wc -l <"$REPORT/selected")
[ "$COUNT" -gt 0 ] || { echo "stress: no test selected" >&2; exit 2; }
NUMBERS=$(cut -f1 "$REPORT/selected" | paste -sd,)

# A build of its own beside the tests, in a scratch folder and without the
# compiler cache, started again each time it is done.
if [ "$BUILD_JOBS" -gt 0 ]; then
  # A session of its own, so that the whole build ends with the script.
  CCACHE_DISABLE=1 setsid bash -c '
    while :; do
      rm -rf "$2"
      cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTOR_TESTS=OFF >/dev/null 2>&1 || exit 1
      cmake --build "$2" --parallel "$3" >/dev/null 2>&1
    done' beside "$SOURCE" "$REPORT/beside-build" "$BUILD_JOBS" &
  BESIDE=$!
fi

echo "stress: $COUNT tests, $RUNS runs each, $JOBS at once, a build of $BUILD_JOBS jobs beside; $BUILD"
: >"$REPORT/failures"
START=$(date +%s)
for run in $(seq "$RUNS"); do
  failed="$BUILD/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed"
  ctest --test-dir "$BUILD" -I "0,0,0,$NUMBERS" --parallel "$JOBS" --output-on-failure \
    >"$REPORT/run-$run.log" 2>&1
  if [ -s "$failed" ] && grep -q "The following tests FAILED" "$REPORT/run-$run.log"; then
    cut -d: -f2- "$failed" | sed "s/^/$run\t/" >>"$REPORT/failures"
  else
    rm -f "$REPORT/run-$run.log"
  fi
  printf 'stress: run %d of %d done, %d failures so far, load %s\n' "$run" "$RUNS" \
    "$(wc -l <"$REPORT/failures")" "$(cut -d' ' -f1-3 /proc/loadavg)"
done

echo "stress: $((($(date +%s) - START) / 60)) minutes for $RUNS runs of $COUNT tests"
if [ ! -s "$REPORT/failures" ]; then
  echo "stress: no test failed"
  rm -rf "$REPORT"
  exit 0
fi
echo "stress: tests that failed at least once (failures of $RUNS runs; logs in $REPORT):"
cut -f2 "$REPORT/failures" | sort | uniq -c | sort -rn
exit 1
