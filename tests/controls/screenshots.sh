#!/usr/bin/env bash
# Saves a PNG of every control for a reviewer:
#   tests/controls/screenshots.sh [build folder] [output folder]
# Runs the controls test program on a virtual X display (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
OUT=$(realpath -m "${2:-$BUILD/screenshots}")
mkdir -p "$OUT"
# The X platform brings in D-Bus, whose one-off allocations LeakSanitizer would
# report; they are not ours.
QUINTOR_SCREENSHOT_DIR="$OUT" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/bin/controls_tests" --gtest_filter='ControlsScreenshotTest.*'
echo "Screenshots in $OUT"
