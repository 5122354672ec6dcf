#!/usr/bin/env bash
# Saves a PNG of the main window with the sample model for a reviewer:
#   tests/shell/screenshots.sh [build folder] [output folder]
exec "$(dirname "$0")/../screenshots.sh" shell_tests 'ShellTest.TheMainWindowShowsTheSampleModelReadably' "$@"
