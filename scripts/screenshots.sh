#!/usr/bin/env bash
# Draws the window's pictures into docs/screenshots/ on Qt's offscreen platform.
# Usage: scripts/screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
cmake --build "$build_dir" --target tests_ui -j2
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen SORREL_SCREENSHOT_DIR="$PWD/docs/screenshots" \
  "$build_dir/tests/tests_ui" --gtest_filter='LogViewerTab.DemoLog*'
