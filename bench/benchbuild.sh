#!/usr/bin/env bash
# The release build folder of bench/scaling.sh and bench/compare.sh, with the
# programs they name built in it:
#
#   bench/benchbuild.sh FOLDER PROGRAM...
#
# A folder that does not exist is made, with a mark that says these scripts
# made it; a folder holding that mark is configured and built
# (QUINTOR_BENCH_JOBS jobs at once, 3 by default). Any other folder is someone
# else's: it is used as it is, never configured or built, and must already
# hold the programs.
set -euo pipefail
build=$1
shift
source=$(cd "$(dirname "$0")/.." && pwd)
mark=$build/.made-by-bench-scripts
if [[ ! -e $build ]]; then
  mkdir -p "$build"
  touch "$mark"
fi
if [[ -f $mark ]]; then
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF >/dev/null
  cmake --build "$build" --parallel "${QUINTOR_BENCH_JOBS:-3}" --target "$@" >/dev/null
  exit 0
fi
for program in "$@"; do
  if [[ ! -x $build/bin/$program ]]; then
    echo "$build was not made by the benchmark scripts, so they do not build in it, and it has no bin/$program:" \
      "build it there, or leave QUINTOR_BENCH_BUILD unset for a folder of the scripts' own." >&2
    exit 2
  fi
done
