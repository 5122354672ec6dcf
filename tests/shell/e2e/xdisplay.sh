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

# A display of its own: Xvfb names the first free one.
exec 3<> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
# Each wait below asks again every tenth of a second, for a minute at most.
for _ in $(seq 600); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$WORK/display")"
[ "$DISPLAY" != ":" ] || fail "Xvfb did not start"
export DISPLAY
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
# The window manager owns the screen once it has set its check window.
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  fail "the window manager did not start: $(cat "$WORK/openbox.log")"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_CACHE_HOME="$WORK/home/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The X platform brings in D-Bus, whose one-off allocations LeakSanitizer
# would report; they are not ours.
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
