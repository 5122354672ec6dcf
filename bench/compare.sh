#!/usr/bin/env bash
# Times the program's jobs as a user times them, beside the tools a user might
# pick instead: each job a whole process from start to exit, on files and a
# server, by the command-line tools of bench/tool (see bench/compare.py for
# how each pair is run and measured):
#   - an SQL script to a project file (quintor_scriptimport) beside
#     python3-sqlglot parsing the same script;
#   - a project to its creation script (quintor_projectsql) beside pgModeler's
#     export of the same model to SQL;
#   - a project to the PNG of its main diagram (quintor_diagrampng) beside
#     pgModeler's export to PNG;
#   - a project to its full HTML report (quintor_htmlreport) beside
#     pgModeler's export to an HTML data dictionary;
#   - a live MariaDB and Firebird database to a creation script
#     (quintor_liveimport) beside mysqldump --no-data and isql-fb -x writing
#     theirs, and the same MariaDB database through the import command
#     (quintor_importwindow: dialogs answered, the new project's main diagram
#     laid out and drawn) in the same rounds, beside the bare import (goal:
#     at most 1.3 times its time) and mysqldump --no-data (goal: 15 times
#     faster). Each ratio is printed with its goal.
# The floors beside them: each of our tools started and ended without its
# job (--empty), python starting and importing sqlglot, and for the live
# imports the catalogue statements the import itself sends (recorded by a run
# of it) run through the server's own client.
#
#   bench/compare.sh [TABLES] [--no-live] [--no-pgmodeler]
#
# TABLES (default 500) is the size of the generated model and of the live
# databases; a live database of a new size is made on the test servers once
# and kept (Firebird takes minutes for a thousand tables). --no-live leaves
# out the live pairs, --no-pgmodeler pgModeler's side of its pairs (ours then
# runs alone with its floor). What cannot run at the size is left out with a
# message: pgModeler above 1,000 tables (each export takes minutes there and
# grows with the square of the tables), the PNG when the diagram's image would
# be larger than the export writes (100 million pixels, about 700 tables).
# QUINTOR_BENCH_RUNS sets the runs of each pair (5), QUINTOR_BENCH_BUILD the
# release build folder (the scripts' own build-bench-scripts in the source
# tree; see bench/benchbuild.sh); the live pairs use the test servers already
# running (eval "$(bash scripts/test-servers.sh)" first); scratch files go to
# a new folder in TMPDIR (/tmp), removed at the end. Needs the packages of
# scripts/install-bench-deps.sh; run it on a quiet machine, under nice if
# others work on it.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: bench/compare.sh [TABLES] [--no-live] [--no-pgmodeler]" >&2
  exit 2
}
tables=500
live=1
pgmodeler=1
for argument in "$@"; do
  case $argument in
    --no-live) live=0 ;;
    --no-pgmodeler) pgmodeler=0 ;;
    *) [[ $argument =~ ^[1-9][0-9]*$ ]] || usage; tables=$argument ;;
  esac
done
skipped=()
if [ "$pgmodeler" = 1 ] && [ "$tables" -gt 1000 ]; then
  pgmodeler=0
  skipped+=("pgModeler's exports: not run above 1,000 tables (each takes minutes there, growing with the square of the tables).")
fi
runs=${QUINTOR_BENCH_RUNS:-5}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "QUINTOR_BENCH_RUNS must be a number of runs, at least 1." >&2
  exit 2
fi
build=${QUINTOR_BENCH_BUILD:-$source/build-bench-scripts}
python=/usr/bin/python3

bash "$source/bench/benchbuild.sh" "$build" quintor_benchrun quintor_benchgen quintor_scriptimport quintor_projectsql \
  quintor_liveimport quintor_importwindow quintor_diagrampng quintor_htmlreport quintor_livedb
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Writing the generated model of $tables tables..." >&2
"$bin/quintor_benchgen" "$tables" "$work"
QT_QPA_PLATFORM=offscreen "$bin/quintor_diagrampng" make "$tables" "$work/model.qtr"
png=1
if ! size=$(QT_QPA_PLATFORM=offscreen "$bin/quintor_diagrampng" check "$work/model.qtr" 2>&1); then
  png=0
  # The reason is the check's last line; Qt's notes come before it.
  skipped+=("model to PNG of its diagram: not run at $tables tables: $(tail -n 1 <<<"$size")")
fi

# pgModeler's exports need its configuration files: they are made in the
# scratch folder, so the user's own settings are not touched.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
if [ "$pgmodeler" = 1 ] && ! pgmodeler-cli --create-configs >"$work/pgmodeler-configs.log" 2>&1; then
  echo "pgModeler could not make its configuration files:" >&2
  cat "$work/pgmodeler-configs.log" >&2
  exit 1
fi

# The live pairs use the test servers already running, as the environment
# that `eval "$(bash scripts/test-servers.sh)"` sets names them.
if [ "$live" = 1 ] && [[ -z ${QUINTOR_TEST_MYSQL_HOST:-} || -z ${QUINTOR_TEST_FB_HOST:-} ]]; then
  live=0
  skipped+=("live pairs: no test servers named in the environment (eval \"\$(bash scripts/test-servers.sh)\" first).")
fi

# The pairs as compare.py reads them: a command is a name, its arguments, and
# optionally additions to the environment (env_from: variables copied from
# compare.py's environment, so that no password is written to a file) and
# files for its input and output.
"$python" - "$work" "$bin" "$tables" "$runs" "$live" "$source" "$pgmodeler" "$png" "${skipped[@]}" \
  >"$work/pairs.json" <<'EOF'
import json, os, subprocess, sys
work, bin, tables, runs, live, source, with_pgmodeler, with_png = sys.argv[1:9]
skipped = sys.argv[9:]
python = "/usr/bin/python3"
w = lambda name: os.path.join(work, name)
b = lambda name: os.path.join(bin, name)
command = lambda name, argv, **more: dict(name=name, argv=argv, **more)
empty = lambda tool, *arguments: command("floor: %s --empty" % tool, [b(tool), "--empty", *arguments])
pgmodeler = lambda option, output: (command("pgmodeler-cli %s" % option,
                                            ["pgmodeler-cli", option, "--input", w("model.dbm"), "--output", output])
                                    if with_pgmodeler == "1" else None)
# pgModeler's model has the tables, columns, keys, unique constraints,
# indexes and foreign keys of ours; its format has no place for the rest.
pgmodeler_work = "pgModeler's model leaves out the check constraints, views and column descriptions ours holds"
sqlglot = "import sys, sqlglot\n"
pairs = [
    dict(task="SQL script to model (%s tables)" % tables,
         ours=command("quintor_scriptimport", [b("quintor_scriptimport"), "testsql", w("model.sql"), w("imported.qtr")]),
         other=command("sqlglot parse", [python, "-c", sqlglot + "sqlglot.parse(open(sys.argv[1], encoding='utf-8').read())",
                                         w("model.sql")]),
         floors=[empty("quintor_scriptimport", "testsql", w("model.sql"), w("imported.qtr")),
                 command("floor: python importing sqlglot", [python, "-c", sqlglot])],
         notes=["ours parses the script and writes the project file; sqlglot only parses it"], goal=">= 30 (CPU)"),
    dict(task="model to SQL script (%s tables)" % tables,
         ours=command("quintor_projectsql", [b("quintor_projectsql"), w("model.qtr"), w("quintor.sql")]),
         other=pgmodeler("--export-to-file", w("pgmodeler.sql")),
         floors=[empty("quintor_projectsql", w("model.qtr"), w("quintor.sql"))], notes=[pgmodeler_work]),
    dict(task="model to PNG of its diagram (%s tables)" % tables,
         ours=command("quintor_diagrampng", [b("quintor_diagrampng"), w("model.qtr"), w("quintor.png")]),
         other=pgmodeler("--export-to-png", w("pgmodeler.png")),
         floors=[empty("quintor_diagrampng", w("model.qtr"), w("quintor.png"))], notes=[pgmodeler_work],
         goal=">= 300; peak below 64 MB"),
    dict(task="model to HTML data dictionary (%s tables)" % tables,
         ours=command("quintor_htmlreport", [b("quintor_htmlreport"), w("model.qtr"), w("report")]),
         other=pgmodeler("--export-to-dict", w("pgmodeler.html")),
         floors=[empty("quintor_htmlreport", w("model.qtr"), w("report"))],
         notes=["ours writes linked pages (index, lists, details, style sheet); pgModeler one HTML file",
                pgmodeler_work]),
]
if with_png != "1":
    pairs = [pair for pair in pairs if "PNG" not in pair["task"]]
if with_pgmodeler != "1":
    for pair in pairs:
        pair["notes"] = [note for note in pair["notes"] if note != pgmodeler_work]
# The server's work runs in the server's processes, which no figure here
# counts: the CPU column and its ratio are the clients' alone.
client_cpu = "CPU: the clients' own; the server's work is in the wall time only"
if live == "1":
    env = os.environ
    for server, driver, target, prefix in (("mariadb", "mysql", "mysql5", "QUINTOR_TEST_MYSQL_"),
                                           ("firebird", "interbase", "firebird3", "QUINTOR_TEST_FB_")):
        sys.stderr.write("The live %s database of %s tables (made once, then kept)...\n" % (server, tables))
        database = subprocess.run([b("quintor_livedb"), server, tables], check=True, stdout=subprocess.PIPE,
                                  text=True).stdout.strip()
        host, port, user = (env[prefix + key] for key in ("HOST", "PORT", "USER"))
        # The password stays in the environment: named here, copied at the start.
        password = prefix + "PASSWORD"
        ours = command("quintor_liveimport", [b("quintor_liveimport"), driver, target, host, port, database, user,
                                              w("live.sql")], env_from={"QUINTOR_DB_PASSWORD": password})
        floor = empty("quintor_liveimport", driver, target, host, port, database, user, w("live.sql"))
        # The catalogue statements the import itself sends, recorded by one
        # run of it, are the client's floor: the same questions, no model made.
        queries = w(server + "-catalogue.sql")
        subprocess.run([b("quintor_liveimport"), driver, target, host, port, database, user, w("live.sql")],
                       check=True, stdout=subprocess.DEVNULL,
                       env=dict(env, QUINTOR_DB_PASSWORD=env.get(password, ""), QUINTOR_BENCH_CATALOGUE=queries))
        statements = sum(1 for line in open(queries, encoding="utf-8") if not line.startswith("SET "))
        if server == "mariadb":
            access = ["-h", host, "-P", port, "-u", user]
            other = command("mysqldump --no-data", ["mysqldump", *access, "--no-data", database],
                            env_from={"MYSQL_PWD": password}, stdout=w("dump.sql"))
            client = command("floor: the import's %d catalogue queries, mysql" % statements,
                             ["mysql", *access, database],
                             env_from={"MYSQL_PWD": password}, stdin=queries)
        else:
            url = "%s/%s:%s" % (host, port, database)
            isql = dict(env={"ISC_USER": user}, env_from={"ISC_PASSWORD": password})
            other = command("isql-fb -x", ["isql-fb", "-x", url], stdout=w("dump.sql"), **isql)
            client = command("floor: the import's %d catalogue queries, isql-fb" % statements,
                             ["isql-fb", "-q", url], stdin=queries, **isql)
        notes = [client_cpu]
        if server == "firebird":
            notes.append("isql-fb's floor includes isql printing every row it fetches (texts read as bytes"
                         " print as hex): it bounds the questions, not the client's work")
        # The import over the client's floor: what the import adds to the
        # questions it asks.
        ratios = [[ours["name"], client["name"], None]]
        more = []
        floors = [floor, client]
        if server == "mariadb":
            # The import command (its dialogs answered, the new project's
            # diagram laid out and drawn) in the same rounds as the bare
            # import, so that their ratio is measured.
            window = command("quintor_importwindow", [b("quintor_importwindow"), target, host, port, database, user],
                             env_from={"QUINTOR_DB_PASSWORD": password}, env={"QT_QPA_PLATFORM": "offscreen"},
                             probe=True)
            more = [window]
            floors.append(empty("quintor_importwindow", target, host, port, database, user))
            ratios += [[window["name"], ours["name"], "<= 1.3"], [other["name"], window["name"], ">= 15"]]
        pairs.append(dict(task="live %s to creation script (%s tables)" % (server, tables), ours=ours, other=other,
                          more=more, floors=floors, ratios=ratios, notes=notes))
json.dump(dict(title="%s tables" % tables, runs=int(runs), runner=b("quintor_benchrun"), pairs=pairs,
               skipped=skipped), sys.stdout)
EOF
"$python" "$source/bench/compare.py" "$work/pairs.json"
