# Sourced by the end-to-end tests: a scratch folder ($WORK) that goes away on
# exit with every process listed in PIDS, a virtual X display of its own
# (DISPLAY) with a real window manager (openbox), and a user without settings
# (the first start). Exits 77 (skipped) when one of the tools is missing.
#   source xdisplay.sh Xvfb openbox xdotool      # the tools the test needs
for tool in "$@"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Waits until the command succeeds, asking again every tenth of a second for
# the seconds given at most (by the clock: on a busy machine one look may
# itself take a while).
wait_for() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
display_named() { [ -s "$WORK/display" ]; }
display_answers() { xprop -root -len 1 >/dev/null 2>&1; }
window_manager_owns_screen() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
  # One that could not reach the display and ended is started again.
  kill -0 "$WM_PID" 2>/dev/null || start_window_manager
  return 1
}
start_window_manager() {
  openbox --sm-disable >>"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  PIDS+=($WM_PID)
}

# A display of its own, which Xvfb names (the first free one) once it takes
# clients, with the window manager on it. A display that does not come up
# whole within its minute is ended and another one started, three times at
# most: on a machine shared with other test runs a display now and then does
# not.
for attempt in 1 2 3; do
  : >"$WORK/display"
  exec 3<> "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB=$!
  PIDS+=($XVFB)
  exec 3>&-
  if wait_for 60 display_named; then
    export DISPLAY=":$(head -n1 "$WORK/display")"
    if wait_for 60 display_answers; then
      start_window_manager
      wait_for 60 window_manager_owns_screen && break
      DISPLAY_PROBLEM="the window manager did not start on $DISPLAY: $(cat "$WORK/openbox.log")"
      kill "$WM_PID" 2>/dev/null
    else
      DISPLAY_PROBLEM="Xvfb on $DISPLAY does not answer: $(cat "$WORK/xvfb.log")"
    fi
  else
    DISPLAY_PROBLEM="Xvfb did not start: $(cat "$WORK/xvfb.log")"
  fi
  kill "$XVFB" 2>/dev/null
  echo "display, attempt $attempt: $DISPLAY_PROBLEM"
  [ "$attempt" -lt 3 ] || fail "$DISPLAY_PROBLEM"
done

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_CACHE_HOME="$WORK/home/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The X platform brings in D-Bus, whose one-off allocations LeakSanitizer
# would report; they are not ours.
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
