#!/usr/bin/env bash
# The program as a user meets it, on a virtual X display with a real window
# manager (openbox) and keys sent as X11 sends them (xdotool): a first start
# shows the splash before anything else and opens the sample model; "Check
# model" (Ctrl+F9) twenty times in a row, each result box on screen and closed
# with Enter; closing the window ends the program without a save question.
#   tests/shell/e2e/checksample.sh <the quintor program>
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -uo pipefail
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/xdisplay.sh" Xvfb openbox xdotool xprop

# A user without settings: the first start.
"$PROGRAM" >"$WORK/quintor.log" 2>&1 &
QUINTOR=$!
PIDS+=($QUINTOR)

# Seconds until a visible window of the program matches, its id printed.
wait_window() {
  local name=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --all --onlyvisible --pid "$QUINTOR" --name "$name" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$QUINTOR" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wait_gone() {
  local name=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    [ -z "$(xdotool search --all --onlyvisible --pid "$QUINTOR" --name "$name" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# The splash is the first window on screen, and stays above the main window.
# Each look lists the visible windows with their sizes in one call: on a busy
# machine a second call may come after the splash's time is up.
FIRST=""
GEOMETRY=""
for _ in $(seq 1200); do
  LOOK=$(xdotool search --all --onlyvisible --pid "$QUINTOR" "" getwindowgeometry %@ 2>/dev/null)
  GEOMETRY=$(sed -n 's/.*Geometry: //p' <<<"$LOOK" | paste -sd' ')
  [ -n "$GEOMETRY" ] && break
  kill -0 "$QUINTOR" 2>/dev/null || fail "the program ended at start-up: $(cat "$WORK/quintor.log")"
  sleep 0.05
done
[ -n "$GEOMETRY" ] || fail "no window came up"
# The main window may already be up behind the splash at the first look: the
# splash must be among the windows seen then.
FIRST=$(awk '/^Window /{window = $2} /Geometry: 402x272$/{print window; exit}' <<<"$LOOK")
[ -n "$FIRST" ] || fail "the first window shown is not the splash but one of $GEOMETRY"
MAIN=$(wait_window 'licenses\.qtr' 120) || fail "the sample model did not open: $(cat "$WORK/quintor.log")"
# While the splash is on screen, the window manager stacks it above the main
# window. Being on screen and being in the window manager's stacking are two
# looks, not one: the splash may go between them when its time is up, so the
# order counts only while the stacking lists the splash.
COMPARED=""
for _ in $(seq 600); do
  xdotool search --all --onlyvisible --pid "$QUINTOR" "" 2>/dev/null | grep -qx "$FIRST" || { COMPARED=gone; break; }
  STACK=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk '{for (i = 5; i <= NF; i++) print $i}')
  TOP=""
  for id in $STACK; do
    [ "$((id))" = "$FIRST" ] && TOP=splash
    [ "$((id))" = "$MAIN" ] && [ -n "$TOP" ] && TOP=main
  done
  if [ -n "$TOP" ]; then
    [ "$TOP" = splash ] || fail "the main window covers the splash (stack $STACK, splash $FIRST, main $MAIN)"
    COMPARED=yes
    break
  fi
  sleep 0.1
done
[ -n "$COMPARED" ] || fail "the splash is on screen but the window manager does not stack it (stack $STACK)"
# The splash keeps the user out until the window has drawn the model, and no
# longer.
for _ in $(seq 600); do
  xdotool search --all --onlyvisible --pid "$QUINTOR" "" 2>/dev/null | grep -qx "$FIRST" || break
  sleep 0.1
done
xdotool search --all --onlyvisible --pid "$QUINTOR" "" 2>/dev/null | grep -qx "$FIRST" &&
  fail "the splash is still on screen after a minute"

for round in $(seq 20); do
  xdotool windowactivate --sync "$MAIN" key --clearmodifiers ctrl+F9 || fail "round $round: cannot reach the main window"
  BOX=$(wait_window '^Checking model$' 60) || fail "round $round: the result box is not on screen"
  xdotool windowactivate --sync "$BOX" key --clearmodifiers Return || fail "round $round: cannot reach the result box"
  wait_gone '^Checking model$' 30 || fail "round $round: the result box does not close"
done

xdotool windowactivate --sync "$MAIN" key --clearmodifiers alt+F4
for _ in $(seq 300); do
  kill -0 "$QUINTOR" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$QUINTOR" 2>/dev/null; then
  WINDOWS=$(for id in $(xdotool search --all --onlyvisible --pid "$QUINTOR" "" 2>/dev/null); do xdotool getwindowname "$id"; done)
  fail "the program did not end when its window was closed; on screen: $WINDOWS"
fi
wait "$QUINTOR"
STATUS=$?
[ "$STATUS" = 0 ] || fail "the program ended with $STATUS: $(tail -n 30 "$WORK/quintor.log")"
echo "The sample model was checked 20 times and closed without a question."
