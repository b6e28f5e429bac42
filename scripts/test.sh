#!/usr/bin/env bash
# Builds and runs the whole test suite (installs what it needs first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
# The platform layer's contract suite cross-built for Windows and run under Wine.
scripts/windows-stage.sh
