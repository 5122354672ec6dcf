#!/usr/bin/env bash
# Saves a PNG of each symbol kind in both notations, for a reviewer:
#   tests/diagram/screenshots.sh [build folder] [output folder]
# The kept copies lie in tests/diagram/data/screenshots.
exec "$(dirname "$0")/../screenshots.sh" diagram_tests 'EntitySymbol.Screenshots*' "$@"
