#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each target's kept corpus,
# then runs each for a while from it, all at once. A fuzz build that breaks, a
# kept input that crashes, hangs, leaks or fails its target's check, or an
# input the run's own fuzzing finds doing so fails the run. A found input is
# kept in <build>/artifacts and printed (base64) for a developer to mend and
# add to the corpus. New inputs go to a scratch folder, never into the kept
# corpora.
#   QUINTOR_FUZZ_SECONDS  seconds each target runs (default 45)
#   FUZZ_BUILD_DIR        the build folder (default build-fuzz)
#   QUINTOR_JOBS          compile jobs (default the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ=${FUZZ_BUILD_DIR:-build-fuzz}
RUN_SECONDS=${QUINTOR_FUZZ_SECONDS:-45}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUINTOR_FUZZ=ON -DQUINTOR_TESTS=OFF >/dev/null

# target, kept corpus and, where one helps, a dictionary of words the input's
# format needs and random changes seldom make
TARGETS=(
  "sqlparser_fuzz tests/engineering/data/fuzzcorpus"
  "projectfile_fuzz tests/projects/data/fuzzcorpus fuzz/projectfile.dict"
  "definitionfile_fuzz tests/model/data/fuzzcorpus-definitions"
  "datatypesfile_fuzz tests/model/data/fuzzcorpus-datatypes"
  "xbasefiles_fuzz tests/engineering/data/fuzzcorpus-xbase"
  "databasefiles_fuzz tests/engineering/data/fuzzcorpus-databasefiles"
  "script_fuzz tests/reports/data/fuzzcorpus-script fuzz/script.dict"
  "enginefiles_fuzz tests/targetlibs/data/fuzzcorpus-enginefiles"
)
# Files other programs made, beside the checkout, seed the run where they are.
declare -A SEEDS=(
  [databasefiles_fuzz]="../shared/testdata/access/jet3 ../shared/testdata/paradox/db ../shared/testdata/xbase/dbase/dbd-xbase"
)
names=()
for entry in "${TARGETS[@]}"; do names+=("${entry%% *}"); done
cmake --build "$FUZZ" --parallel "${QUINTOR_JOBS:-$(nproc)}" --target "${names[@]}"
# Saves sync their files to disk: in a folder in memory a run tries several
# times the inputs.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
mkdir -p "$FUZZ/artifacts"
# The kept inputs, each once: a regression on any of them fails the run.
failed=0
for entry in "${TARGETS[@]}"; do
  read -r name corpus _ <<<"$entry"
  if ! "$FUZZ/bin/$name" -runs=0 -timeout=25 -rss_limit_mb=2560 \
    -artifact_prefix="$FUZZ/artifacts/$name-kept-" "$corpus" >"$work/$name-kept.log" 2>&1; then
    failed=1
    echo "$name FAILED on a kept input; its log ends:"
    tail -n 60 "$work/$name-kept.log"
  fi
done
pids=()
for entry in "${TARGETS[@]}"; do
  read -r name corpus dict <<<"$entry"
  mkdir -p "$work/$name"
  seeds=()
  for seed in ${SEEDS[$name]:-}; do [ -d "$seed" ] && seeds+=("$seed"); done
  "$FUZZ/bin/$name" ${dict:+-dict="$dict"} -max_total_time="$RUN_SECONDS" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$FUZZ/artifacts/$name-" "$work/$name" "$corpus" "${seeds[@]}" >"$work/$name.log" 2>&1 &
  pids+=("$!")
done
for i in "${!TARGETS[@]}"; do
  read -r name _ <<<"${TARGETS[$i]}"
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$') runs, no failure"
  else
    # A crash or hang found now fails the run like a kept one; the input is
    # kept in the artifacts folder and, since CI keeps only its log, printed.
    failed=1
    echo "$name found a NEW FAILING INPUT (kept in $FUZZ/artifacts); its log ends:"
    tail -n 30 "$work/$name.log"
    for artifact in "$FUZZ/artifacts/$name-"*; do
      [ -f "$artifact" ] || continue
      echo "input $(basename "$artifact") ($(stat -c %s "$artifact") bytes), base64:"
      head -c 65536 "$artifact" | base64 -w 0
      echo
    done
  fi
done
exit "$failed"
