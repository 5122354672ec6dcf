#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs every test, then
# runs them again in an optimized build without sanitizers: only there do model
# objects take their memory from the object pool. Last, the fuzz targets are
# built with clang and run a while each on their kept corpora (scripts/fuzz.sh).
#   QUINTOR_JOBS  compile jobs and tests at once (default the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-test}
PLAIN=${PLAIN_BUILD_DIR:-build-plain}
export QUINTOR_JOBS=${QUINTOR_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUINTOR_SANITIZE=ON -DQUINTOR_TESTS=ON
cmake --build "$BUILD" --parallel "$QUINTOR_JOBS"
cmake -S . -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTOR_TESTS=ON
cmake --build "$PLAIN" --parallel "$QUINTOR_JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The MariaDB and Firebird servers the engineering tests run against.
eval "$(bash scripts/test-servers.sh)"
ctest --test-dir "$BUILD" --output-on-failure --parallel "$QUINTOR_JOBS"
ctest --test-dir "$PLAIN" --output-on-failure --parallel "$QUINTOR_JOBS"
bash scripts/fuzz.sh
