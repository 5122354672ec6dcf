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
#     laid out and drawn) beside mysqldump --no-data (goal: 15 times faster).
# The floors beside them: each of our tools started and ended without its
# job (--empty), and for the live imports the four set-based catalogue
# queries of bench/catalogue run through the server's own client.
#
#   bench/compare.sh [TABLES] [--no-live]
#
# TABLES (default 500) is the size of the generated model and of the live
# databases; a live database of a new size is made on the test servers once
# and kept (Firebird takes minutes for a thousand tables). pgModeler takes
# minutes for each export at 1,000 tables, the dump tools hours at 16,000.
# QUINTOR_BENCH_RUNS sets the runs of each pair (5), QUINTOR_BENCH_BUILD the
# release build folder (build-bench in the source tree); scratch files go to
# a new folder in TMPDIR (/tmp), removed at the end. Needs the packages of
# scripts/install-bench-deps.sh; run it on a quiet machine, under nice if
# others work on it.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
tables=${1:-500}
live=1
[ "${2:-}" = "--no-live" ] && live=0
if ! [[ $tables =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bench/compare.sh [TABLES] [--no-live]" >&2
  exit 2
fi
runs=${QUINTOR_BENCH_RUNS:-5}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "QUINTOR_BENCH_RUNS must be a number of runs, at least 1." >&2
  exit 2
fi
build=${QUINTOR_BENCH_BUILD:-$source/build-bench}
python=/usr/bin/python3

cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTOR_BENCH=ON -DQUINTOR_TESTS=OFF >/dev/null
cmake --build "$build" --target quintor_benchgen quintor_scriptimport quintor_projectsql quintor_liveimport \
  quintor_importwindow quintor_diagrampng quintor_htmlreport quintor_livedb >/dev/null
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Writing the generated model of $tables tables..." >&2
"$bin/quintor_benchgen" "$tables" "$work"
QT_QPA_PLATFORM=offscreen "$bin/quintor_diagrampng" make "$tables" "$work/model.qtr"

# pgModeler's exports need its configuration files: they are made in the
# scratch folder, so the user's own settings are not touched.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
if ! pgmodeler-cli --create-configs >"$work/pgmodeler-configs.log" 2>&1; then
  echo "pgModeler could not make its configuration files:" >&2
  cat "$work/pgmodeler-configs.log" >&2
  exit 1
fi

if [ "$live" = 1 ]; then
  eval "$(bash "$source/scripts/test-servers.sh")"
fi

# The pairs as compare.py reads them: a command is a name, its arguments, and
# optionally additions to the environment (env_from: variables copied from
# compare.py's environment, so that no password is written to a file) and
# files for its input and output.
"$python" - "$work" "$bin" "$tables" "$runs" "$live" "$source" >"$work/pairs.json" <<'EOF'
import json, os, subprocess, sys
work, bin, tables, runs, live, source = sys.argv[1:7]
python = "/usr/bin/python3"
w = lambda name: os.path.join(work, name)
b = lambda name: os.path.join(bin, name)
command = lambda name, argv, **more: dict(name=name, argv=argv, **more)
empty = lambda tool, *arguments: command("floor: %s --empty" % tool, [b(tool), "--empty", *arguments])
pgmodeler = lambda option, output: command("pgmodeler-cli %s" % option,
                                           ["pgmodeler-cli", option, "--input", w("model.dbm"), "--output", output])
pairs = [
    dict(task="SQL script to model (%s tables)" % tables,
         ours=command("quintor_scriptimport", [b("quintor_scriptimport"), "testsql", w("model.sql"), w("imported.qtr")]),
         other=command("sqlglot parse", [python, "-c", "import sys, sqlglot\n"
                                         "sqlglot.parse(open(sys.argv[1], encoding='utf-8').read())", w("model.sql")]),
         floors=[empty("quintor_scriptimport", "testsql", w("model.sql"), w("imported.qtr"))],
         note="ours writes the project file; sqlglot only parses"),
    dict(task="model to SQL script (%s tables)" % tables,
         ours=command("quintor_projectsql", [b("quintor_projectsql"), w("model.qtr"), w("quintor.sql")]),
         other=pgmodeler("--export-to-file", w("pgmodeler.sql")),
         floors=[empty("quintor_projectsql", w("model.qtr"), w("quintor.sql"))]),
    dict(task="model to PNG of its diagram (%s tables)" % tables,
         ours=command("quintor_diagrampng", [b("quintor_diagrampng"), w("model.qtr"), w("quintor.png")]),
         other=pgmodeler("--export-to-png", w("pgmodeler.png")),
         floors=[empty("quintor_diagrampng", w("model.qtr"), w("quintor.png"))]),
    dict(task="model to HTML data dictionary (%s tables)" % tables,
         ours=command("quintor_htmlreport", [b("quintor_htmlreport"), w("model.qtr"), w("report")]),
         other=pgmodeler("--export-to-dict", w("pgmodeler.html")),
         floors=[empty("quintor_htmlreport", w("model.qtr"), w("report"))],
         note="ours writes linked pages (index, lists, details, style sheet); pgModeler one HTML file"),
]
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
        queries = os.path.join(source, "bench", "catalogue", server + ".sql")
        if server == "mariadb":
            access = ["-h", host, "-P", port, "-u", user]
            other = command("mysqldump --no-data", ["mysqldump", *access, "--no-data", database],
                            env_from={"MYSQL_PWD": password}, stdout=w("dump.sql"))
            client = command("floor: 4 catalogue queries, mysql", ["mysql", *access, database],
                             env_from={"MYSQL_PWD": password}, stdin=queries)
        else:
            url = "%s/%s:%s" % (host, port, database)
            isql = dict(env={"ISC_USER": user}, env_from={"ISC_PASSWORD": password})
            other = command("isql-fb -x", ["isql-fb", "-x", url], stdout=w("dump.sql"), **isql)
            client = command("floor: 4 catalogue queries, isql-fb", ["isql-fb", "-q", url], stdin=queries, **isql)
        pairs.append(dict(task="live %s to creation script (%s tables)" % (server, tables), ours=ours, other=other,
                          floors=[floor, client]))
        if server == "mariadb":
            window = command("quintor_importwindow", [b("quintor_importwindow"), target, host, port, database, user],
                             env_from={"QUINTOR_DB_PASSWORD": password}, env={"QT_QPA_PLATFORM": "offscreen"})
            pairs.append(dict(task="live %s through the import command to its diagram drawn (%s tables)"
                              % (server, tables), ours=window, other=other,
                              floors=[empty("quintor_importwindow", target, host, port, database, user)]))
json.dump(dict(title="%s tables" % tables, runs=int(runs), pairs=pairs), sys.stdout)
EOF
"$python" "$source/bench/compare.py" "$work/pairs.json"
