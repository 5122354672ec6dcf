#!/usr/bin/env bash
# Saves a PNG of every control for a reviewer:
#   tests/controls/screenshots.sh [build folder] [output folder]
exec "$(dirname "$0")/../screenshots.sh" controls_tests 'ControlsScreenshotTest.*' "$@"
