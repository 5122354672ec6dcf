#!/usr/bin/env bash
# Saves the PNGs of the main window on the sample model, of the entity dialog
# and of the generate dialog, for a reviewer and for the README's tour:
#   tests/shell/screenshots.sh [build folder] [output folder]
#   tests/shell/screenshots.sh build docs/tour      # renews the README's pictures
exec "$(dirname "$0")/../screenshots.sh" shell_tests \
  'ShellTest.TheMainWindowShowsTheSampleModelReadably:ShellTest.TheEntityAndGenerateDialogsShowTheSampleReadably' "$@"
