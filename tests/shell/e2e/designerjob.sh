#!/usr/bin/env bash
# A designer's whole job through the window on one of the test servers, on a
# virtual X display with a real window manager (openbox):
#   tests/shell/e2e/designerjob.sh <the shell_e2e_tests program> MariaDB|Firebird
# Exits 77 (skipped) when Xvfb or openbox is missing or the server is not
# running (scripts/test-servers.sh starts both).
set -uo pipefail
PROGRAM=$(realpath "$1")
SERVER=$2
source "$(dirname "$0")/xdisplay.sh" Xvfb openbox xprop

"$PROGRAM" --gtest_filter="*DesignerJobTest.*/$SERVER" 2>&1 | tee "$WORK/run.log"
STATUS=${PIPESTATUS[0]}
[ "$STATUS" = 0 ] || exit "$STATUS"
grep -q '^\[  SKIPPED \]' "$WORK/run.log" && exit 77
grep -q '^\[  PASSED  \] 1 test' "$WORK/run.log" || fail "the test did not run"
