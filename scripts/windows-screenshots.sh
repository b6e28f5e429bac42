#!/usr/bin/env bash
# Pictures of the Windows build of the window, as Wine draws it on the windows platform: the pages
# on the demo computer imported into a Wine prefix (Collect tab after a run, Log Viewer with the
# current product log, Summary), saved as windows-*.png. Wine's fonts are not Windows' (no Segoe UI).
# Usage: scripts/windows-screenshots.sh [output-dir] [build-dir]   (default: docs/screenshots build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-docs/screenshots}")"
build_dir="${2:-build-windows}"

scripts/install-packages.sh wine64 xvfb xauth python3
scripts/windows-build.sh "$build_dir"

. scripts/lib/wine-session.sh
. tests/windows/wine_machine.sh
work="$PWD/$build_dir/windows-screenshots"
rm -rf "$work"
mkdir -p "$work/pages" "$out"
start_wine_session "$PWD/$build_dir/wineprefix"
import_machine "$wine_dir/wine64" "$build_dir/tools/standin/sorrel-standin.exe" "$PWD/machines/demo" "$work"
# FreeType, as in the window's tests: Wine's GDI metrics put line edits' text outside the field.
"$wine_dir/wine64" "$build_dir/src/app/SorrelSupportToolScreenshots.exe" -platform windows:fontengine=freetype \
  "$(windows_path "$work/pages")" | tr -d '\r'
for page in collect-after-run log-viewer summary-overview; do
  cp "$work/pages/$page.png" "$out/windows-${page%-overview}.png"
  echo "$out/windows-${page%-overview}.png"
done
