#!/usr/bin/env bash
# Renders every page of the window on Qt's offscreen platform to PNG files, on the simulated
# computer (SORREL_MACHINE, default: a copy of machines/demo), at 100 % and at 150 % display scaling
# (the 150 % pictures end in "-150.png"). The one producer of the Linux pictures in docs/screenshots;
# the windows-*.png pictures come from the Windows build.
# Usage: scripts/screenshots.sh [output-dir]   (default: docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
if [ ! -f build/build.ninja ]; then
  scripts/setup.sh build
fi
cmake --build build -j2 --target SorrelSupportToolScreenshots sorrel-standin
mkdir -p "$out"
out="$(cd "$out" && pwd)"
scaled="$(mktemp -d)"
trap 'rm -rf "$scaled"' EXIT
# A 1920 x 1080 laptop screen at 150 %: the offscreen platform's screen of device pixel ratio 1.5.
cat > "$scaled/screen.json" <<'JSON'
{"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 2880, "height": 1620, "logicalDpi": 96,
  "logicalBaseDpi": 96, "dpr": 1.5}]}
JSON
# A 1920 x 1080 screen at 100 %, so the window opens at its own size rather than the default screen's.
cat > "$scaled/screen-100.json" <<'JSON'
{"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
  "logicalBaseDpi": 96, "dpr": 1}]}
JSON
QT_QPA_PLATFORM="offscreen:configfile=$scaled/screen-100.json" build/src/app/SorrelSupportToolScreenshots "$out"
QT_QPA_PLATFORM="offscreen:configfile=$scaled/screen.json" build/src/app/SorrelSupportToolScreenshots "$scaled/pictures"
for picture in "$scaled/pictures"/*.png; do
  name="$(basename "$picture" .png)"
  cp "$picture" "$out/$name-150.png"
done
