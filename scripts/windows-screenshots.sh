#!/usr/bin/env bash
# Pictures of the Windows build of the window, as Wine draws it on the windows platform with Qt's
# default (GDI) font engine, the one the program ships with: the pages on the demo computer imported
# into a Wine prefix made to look like Windows (scripts/lib/wine-session.sh: windows_look), at 100 %
# and at 150 % (LogPixels 96 and 144): the Collect tab after a run, the Log Viewer with the current
# product log and the Summary, saved as windows-<page>.png and windows-<page>-150.png.
# Usage: scripts/windows-screenshots.sh [output-dir] [build-dir]   (default: docs/screenshots build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-docs/screenshots}")"
build_dir="$(realpath -m "${2:-build-windows}")"

scripts/install-packages.sh wine64 xvfb xauth python3
scripts/windows-build.sh "$build_dir"

. scripts/lib/wine-session.sh
. tests/windows/wine_machine.sh
mkdir -p "$out"
for scale in 100 150; do
  work="$build_dir/windows-screenshots-$scale"
  rm -rf "$work"
  mkdir -p "$work/pages"
  start_wine_session "$build_dir/wineprefix-pictures-$scale"
  windows_look $((scale * 96 / 100))
  import_machine "$wine_dir/wine64" "$build_dir/tools/standin/sorrel-standin.exe" "$PWD/machines/demo" "$work"
  "$wine_dir/wine64" "$build_dir/src/app/SorrelSupportToolScreenshots.exe" -platform windows \
    "$(windows_path "$work/pages")" | tr -d '\r'
  end_wine_session
  trap - EXIT
  suffix=""
  [ "$scale" = 100 ] || suffix="-$scale"
  for page in collect-after-run log-viewer summary-overview; do
    cp "$work/pages/$page.png" "$out/windows-${page%-overview}$suffix.png"
    echo "$out/windows-${page%-overview}$suffix.png"
  done
done
