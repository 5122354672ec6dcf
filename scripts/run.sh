#!/usr/bin/env bash
# Installs what is needed, builds the program optimized and starts it; the
# arguments go to the program (a project file to open). Without one, the
# first start opens the sample model and later starts reopen the last project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --parallel "$(nproc)" --target quintor
exec "$BUILD/bin/quintor" "$@"
