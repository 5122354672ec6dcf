#!/usr/bin/env bash
# The main window at the keyboard, on a virtual X display with a real window
# manager (openbox): keys and pointer moves sent as X11 sends them (xdotool).
#   tests/shell/e2e/windowkeys.sh <the shell_e2e_window_tests program> [gtest arguments]
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -uo pipefail
PROGRAM=$(realpath "$1")
shift
source "$(dirname "$0")/xdisplay.sh" Xvfb openbox xdotool xprop

"$PROGRAM" "$@" 2>&1 | tee "$WORK/run.log"
STATUS=${PIPESTATUS[0]}
[ "$STATUS" = 0 ] || exit "$STATUS"
grep -q '^\[  PASSED  \]' "$WORK/run.log" || fail "no test ran"
