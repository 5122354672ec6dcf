#!/usr/bin/env bash
# The tools bench/compare.sh runs beside the program (not needed to build or
# test it): pgModeler's command-line export and the sqlglot SQL parser.
# mysqldump and isql-fb come with the test servers (install-deps.sh).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends pgmodeler python3-sqlglot >/dev/null
