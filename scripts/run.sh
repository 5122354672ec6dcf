#!/usr/bin/env bash
# Installs what is needed, builds the program optimized and starts it; the
# arguments go to the program (a project file to open). Without one, the
# first start opens the sample model; later starts reopen the last project only
# while the option "autoopen" is set.
# Without a desktop (no display to show it on) the program starts on a virtual
# X display of xvfb-run, which the installation brings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --parallel "$(nproc)" --target quintor
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/quintor" "$@"
fi
exec "$BUILD/bin/quintor" "$@"
