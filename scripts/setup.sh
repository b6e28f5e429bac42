#!/usr/bin/env bash
# Installs the build's packages when missing, then configures and builds into build/.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-build-packages.sh

build_dir="${1:-build}"
shift || true
# Line tables only: enough for a backtrace, and a quarter less compile time than full debug info
# (pass -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" for a debugging session).
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >&2
cmake --build "$build_dir" >&2
