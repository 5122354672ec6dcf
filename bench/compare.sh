#!/usr/bin/env bash
# Runs the program's benchmarks side by side with the tools a user might pick
# instead, on the same schema in one run, and prints the ratios:
#   - parsing an SQL script: python3-sqlglot against our SQL script import;
#   - loading a model and writing its creation script: pgModeler's
#     command-line export to SQL against our model read, generation copy and
#     creation script; its export of the same model to an HTML data
#     dictionary is timed too and printed alone, as the program has no HTML
#     dictionary export to set beside it;
#   - loading a model of 500 tables and writing its diagram as a PNG image,
#     process start to file written: pgModeler's --export-to-png against
#     bench/tool's quintor_diagrampng on a project of the same model with its
#     main diagram placed, each with the size of its image;
#   - reading a live catalogue: mysqldump --no-data and isql-fb -x against
#     our reverse engineering of MariaDB and Firebird (BM_LiveImport at the
#     same size, which makes its database on the test servers on its first
#     run, keeps it, and times the dump tools itself).
#
#   bench/compare.sh [TABLES] [--no-live]
#
# TABLES is 1000 (the default), 4000 or 16000. Times are CPU seconds (user and
# system) so that a busy machine does not skew them; memory is the peak heap
# of our operation and the peak resident set of the other tool's process.
# Needs the packages of scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
tables=${1:-1000}
live=1
[ "${2:-}" = "--no-live" ] && live=0
case "$tables" in 1000 | 4000 | 16000) ;; *) echo "TABLES must be 1000, 4000 or 16000" >&2; exit 2 ;; esac
python=/usr/bin/python3

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF >/dev/null
cmake --build "$build" --target quintor_bench quintor_benchgen quintor_diagrampng >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Generating a model of $tables tables..."
"$build/bin/quintor_benchgen" "$tables" "$work"

echo "Our benchmarks..."
"$build/bin/quintor_bench" \
  --benchmark_filter="BM_(OpenProject|PrepareForGeneration|CreationScript|TableCreateScripts|ImportSqlScript)/$tables/" \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

# CPU seconds and peak resident set (MB) of one command, from the kernel's
# accounting of the finished child.
measure() {
  "$python" - "$@" <<'EOF'
import os, sys
pid = os.fork()
if pid == 0:
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    os.dup2(devnull, 2)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit("%s failed" % sys.argv[1])
print("%.3f %.1f" % (usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0))
EOF
}

echo "sqlglot parsing the script..."
read -r sqlglot_s sqlglot_mb < <(measure "$python" -c '
import sys, sqlglot
sqlglot.parse(open(sys.argv[1], encoding="utf-8").read())
' "$work/model.sql")

# pgModeler's image and dictionary exports need its configuration files: they
# are made in the scratch folder, so the user's own settings are not touched.
pgmodeler() { XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen "$@"; }
if ! pgmodeler pgmodeler-cli --create-configs >"$work/pgmodeler-configs.log" 2>&1; then
  echo "pgModeler could not make its configuration files:" >&2
  cat "$work/pgmodeler-configs.log" >&2
  exit 1
fi
echo "pgModeler exporting the model to SQL..."
read -r pgmodeler_s pgmodeler_mb < <(pgmodeler measure pgmodeler-cli --export-to-file \
  --input "$work/model.dbm" --output "$work/pgmodeler.sql")
echo "pgModeler exporting the model to an HTML data dictionary..."
read -r html_s html_mb < <(pgmodeler measure pgmodeler-cli --export-to-dict \
  --input "$work/model.dbm" --output "$work/pgmodeler.html")

# The PNG export runs on a model of 500 tables whatever TABLES is: pgModeler
# takes minutes for it already.
png_tables=500
mkdir -p "$work/png"
"$build/bin/quintor_benchgen" "$png_tables" "$work/png" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/quintor_diagrampng" make "$png_tables" "$work/png/model.qtr"
echo "pgModeler exporting the model of $png_tables tables to PNG..."
read -r png_s png_mb < <(pgmodeler measure pgmodeler-cli --export-to-png \
  --input "$work/png/model.dbm" --output "$work/png/pgmodeler.png")
echo "Quintor exporting the diagram of $png_tables tables to PNG..."
read -r our_png_s our_png_mb < <(QT_QPA_PLATFORM=offscreen measure "$build/bin/quintor_diagrampng" \
  "$work/png/model.qtr" "$work/png/quintor.png")
# Width x height x 4 bytes: the image in memory, beside the peak of each process.
png_image_mb() {
  "$python" -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
w, h = struct.unpack(">II", d[16:24])
print("%d %d %.1f" % (w, h, w * h * 4 / 1048576.0))' "$1"
}
read -r png_w png_h png_image < <(png_image_mb "$work/png/pgmodeler.png")
read -r our_png_w our_png_h our_png_image < <(png_image_mb "$work/png/quintor.png")

"$python" - "$work/ours.json" "$tables" "$sqlglot_s" "$sqlglot_mb" "$pgmodeler_s" "$pgmodeler_mb" \
  "$png_s" "$png_mb" "$html_s" "$html_mb" "$our_png_s" "$our_png_mb" \
  "$png_tables" "$png_w" "$png_h" "$png_image" "$our_png_w" "$our_png_h" "$our_png_image" <<'EOF'
import json, sys
ours = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    name = run["name"].split("/")[0]
    # cpu_time is the process's CPU time in the benchmark's unit (ms).
    ours[name] = (run["cpu_time"] / 1000.0, run.get("peak_MB", 0.0), run.get("MB_text", None))
tables = sys.argv[2]
sqlglot_s, sqlglot_mb, pgmodeler_s, pgmodeler_mb, png_s, png_mb, html_s, html_mb, our_png_s, our_png_mb = map(
    float, sys.argv[3:13])
png_tables, png_w, png_h, png_image, our_png_w, our_png_h, our_png_image = sys.argv[13:20]
# Until the restructure engine writes the whole script, the tables' own
# statements stand in for it.
script = "CreationScript" if ours["BM_CreationScript"][2] else "TableCreateScripts"
load = ["BM_OpenProject", "BM_PrepareForGeneration", "BM_" + script]
load_s = sum(ours[n][0] for n in load)
load_mb = max(ours[n][1] for n in load)
rows = [
    ("parse the SQL script", "sqlglot", sqlglot_s, sqlglot_mb, ours["BM_ImportSqlScript"][0], ours["BM_ImportSqlScript"][1]),
    ("load model, write SQL", "pgmodeler-cli", pgmodeler_s, pgmodeler_mb, load_s, load_mb),
]
print()
print("%s tables; CPU seconds; ratio = other tool / Quintor (above 1: Quintor is faster)" % tables)
print("%-24s %-14s %10s %10s %10s %10s %8s" % ("task", "other tool", "other s", "other MB", "Quintor s", "Quintor MB", "ratio"))
for task, tool, other_s, other_mb, our_s, our_mb in rows:
    print("%-24s %-14s %10.3f %10.1f %10.3f %10.1f %8.2f" % (task, tool, other_s, other_mb, our_s, our_mb,
                                                            other_s / our_s if our_s else float("inf")))
print("%-24s %-14s %10.3f %10.1f %10s %10s %8s" % ("load model, write HTML", "pgmodeler-cli", html_s, html_mb, "-", "-", "-"))
print("(Quintor's load and write: " + " + ".join(n[3:] for n in load) + ")")
print("(Quintor has no HTML dictionary export: pgModeler's HTML time stands alone)")
print()
print("%s tables, process start to PNG written; CPU seconds; MB = peak resident set" % png_tables)
print("%-24s %-14s %10s %10s %10s %10s %8s" % ("task", "other tool", "other s", "other MB", "Quintor s", "Quintor MB", "ratio"))
print("%-24s %-14s %10.3f %10.1f %10.3f %10.1f %8.1f" % ("load model, write PNG", "pgmodeler-cli", png_s, png_mb, our_png_s,
                                                          our_png_mb, png_s / our_png_s if our_png_s else float("inf")))
print("(images: pgModeler %s x %s, %s MB in memory; Quintor %s x %s, %s MB in memory)" % (
    png_w, png_h, png_image, our_png_w, our_png_h, our_png_image))
EOF

if [ "$live" = 1 ]; then
  echo
  echo "Reading a live catalogue ($tables tables): speedup = dump tool seconds / import seconds"
  eval "$(bash scripts/test-servers.sh)"
  "$build/bin/quintor_bench" --benchmark_filter="BM_LiveImport/.*/$tables/" --benchmark_counters_tabular=true |
    grep -E "^(BM_|Benchmark)"
fi
