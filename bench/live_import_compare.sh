#!/usr/bin/env bash
# Imports databases of 1,000, 4,000 and 16,000 tables (1.5 foreign keys a
# table) from the test servers and times the servers' own schema dumps
# (mysqldump --no-data, isql-fb -x) of the same database, side by side. Built
# in release mode in build-bench/ so the times are those of the program, not
# of the sanitizers. The databases are made on the first run and kept;
# --benchmark_filter='BM_LiveImport/.*/4000/' picks one size.
set -euo pipefail
cd "$(dirname "$0")/.."
eval "$(bash scripts/test-servers.sh)"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON >/dev/null
cmake --build build-bench --target quintor_bench >/dev/null
bench=$(find build-bench -name quintor_bench -type f -perm -u+x | head -n 1)
"$bench" --benchmark_filter='BM_LiveImport' --benchmark_counters_tabular=true "$@"
echo "speedup = dump tool seconds / import seconds (at least 10 wanted)"
