#!/usr/bin/env bash
# Saves a PNG of every form, and of the connector end symbols, for a reviewer:
#   tests/forms/screenshots.sh [build folder] [output folder]
exec "$(dirname "$0")/../screenshots.sh" forms_tests 'FormsScreenshotTest.*' "$@"
