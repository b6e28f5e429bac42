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
