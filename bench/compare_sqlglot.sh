#!/usr/bin/env bash
# Imports a synthetic DDL script with the SQL script importer and parses the same
# script with python3-sqlglot, and prints both CPU times and their ratio.
#   bench/compare_sqlglot.sh [megabytes] [bench build folder]
# The bench build: cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mb="${1:-10}"
build="${2:-$here/../build-bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="$work/script.sql"
/usr/bin/python3 "$here/sqlscript.py" "$mb" > "$script"
echo "script: $(stat -c %s "$script") bytes"

sqlglot_seconds=$(/usr/bin/python3 - "$script" <<'PY'
import sys, time, sqlglot
text = open(sys.argv[1]).read()
start = time.process_time()
statements = sqlglot.parse(text)
print(f"{time.process_time() - start:.3f}")
print(f"sqlglot: {len(statements)} statements", file=sys.stderr)
PY
)
quintor_ms=$(QUINTOR_BENCH_SQL="$script" "$build/bin/quintor_bench" --benchmark_filter='BM_ImportSqlFile$' \
  --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null | awk -F, '/BM_ImportSqlFile/ {print $4}')
echo "python3-sqlglot parse: ${sqlglot_seconds} s CPU"
echo "quintor import:        ${quintor_ms} ms CPU"
/usr/bin/python3 -c "print(f'ratio: {float($sqlglot_seconds) * 1000 / float($quintor_ms):.1f}x')"
