#!/usr/bin/env bash
# Looks at every window of the program on a virtual X display of its own with
# a window manager, and keeps a picture of each for a reviewer:
#   everywindow.sh <test program> <gtest filter> <picture folder>
# Exits 77 (skipped) when Xvfb or openbox is missing.
PROGRAM=$1
FILTER=$2
OUT=$(realpath -m "$3")
source "$(dirname "$0")/../e2e/xdisplay.sh" Xvfb openbox xprop
mkdir -p "$OUT"
QUINTOR_SCREENSHOT_DIR="$OUT" "$PROGRAM" --gtest_filter="$FILTER" || exit 1
echo "Pictures in $OUT"
