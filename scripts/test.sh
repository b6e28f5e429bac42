#!/usr/bin/env bash
# Builds and runs the whole test suite (installs what it needs first).
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmarks are built too, so that they keep compiling; they run by hand (bench/).
scripts/setup.sh build -DSORREL_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# The platform layer's contract suite cross-built for Windows and run under Wine.
scripts/windows-stage.sh
