#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the program and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build ccache g++ pkg-config \
  qt6-base-dev qt6-base-dev-tools libgl-dev libqscintilla2-qt6-dev \
  libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-sqlite libqt6sql6-odbc unixodbc tdsodbc libsqlite3-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  mariadb-server mariadb-client firebird3.0-server firebird3.0-utils \
  xdg-utils shared-mime-info desktop-file-utils fonts-dejavu-core fonts-urw-base35 xvfb xauth openbox xdotool x11-utils \
  python3 python3-sqlglot clang-14 libclang-rt-14-dev libmimalloc-dev \
  mdbtools-dev mdbtools pxlib-dev python3-dbf \
  libreoffice-draw libgif-dev zlib1g-dev libisal-dev libjpeg-dev poppler-utils unrtf python3-html5lib \
  >/dev/null
