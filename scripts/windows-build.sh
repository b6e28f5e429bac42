#!/usr/bin/env bash
# Cross-builds everything of the Windows stage with mingw-w64 into BUILD-DIR: the platform layer with
# its contract suite, the headless collector, the stand-in console tools, the window and its tests.
# Installs mingw-w64 when missing, builds the collector's libraries for Windows once per build folder
# (scripts/windows-deps.sh) and Qt for Windows once per machine (scripts/windows-qt.sh).
# Usage: scripts/windows-build.sh [build-dir]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"

scripts/install-packages.sh cmake ninja-build ccache pkg-config g++-mingw-w64-x86-64-posix googletest python3
# Qt first: on a machine without it, it is the longest step of the whole test command.
qt_prefix="$(scripts/windows-qt.sh)"
scripts/windows-deps.sh "$build_dir"

multiarch="$(gcc -print-multiarch)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DSORREL_HEADLESS_ONLY=ON -DSORREL_BUILD_GUI=ON -DSORREL_QT_PREFIX="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" >&2
cmake --build "$build_dir" -j2 >&2
