#!/usr/bin/env bash
# Renders each page of the window on Qt's offscreen platform to PNG files, on the simulated
# computer (SORREL_MACHINE, default: machines/demo).
# Usage: scripts/screenshots.sh [output-dir]   (default: docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
if [ ! -f build/build.ninja ]; then
  scripts/setup.sh build
fi
cmake --build build -j2 --target SorrelSupportToolScreenshots sorrel-standin
QT_QPA_PLATFORM=offscreen build/src/app/SorrelSupportToolScreenshots "$out"
# The Log Viewer pictures come from its window test, with the demo log loaded.
cmake --build build -j2 --target tests_ui
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen SORREL_SCREENSHOT_DIR="$(cd "$out" && pwd)" build/tests/tests_ui --gtest_filter='LogViewerTab.DemoLog*'
