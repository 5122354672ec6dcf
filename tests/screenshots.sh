#!/usr/bin/env bash
# Saves the PNGs a test program's screenshot test makes, for a reviewer:
#   tests/screenshots.sh <test program> <gtest filter> [build folder] [output folder]
# Runs the program on a virtual X display (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$1
FILTER=$2
BUILD=${3:-build}
OUT=$(realpath -m "${4:-$BUILD/screenshots}")
mkdir -p "$OUT"
# The X platform brings in D-Bus, whose one-off allocations LeakSanitizer would
# report; they are not ours.
QUINTOR_SCREENSHOT_DIR="$OUT" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/bin/$PROGRAM" --gtest_filter="$FILTER"
echo "Screenshots in $OUT"
