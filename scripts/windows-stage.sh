#!/usr/bin/env bash
# The Windows stage: cross-builds with mingw-w64 (scripts/windows-build.sh) the platform layer with
# its contract suite, the headless collector with the stand-in console tools, and the window with its
# tests; runs them under Wine on a virtual display: the suites, one collection on the demo computer,
# the elevation step, and the window started as a user starts it. Then packs the release archive and
# tries it in a clean Wine prefix (scripts/package-windows.sh).
# Usage: scripts/windows-stage.sh [build-dir]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"
# Wine needs whole paths; a relative folder is taken from the work tree.
[[ "$build_dir" = /* ]] || build_dir="$PWD/$build_dir"
started=$SECONDS

# A colour emoji font: the window must start with one installed (the GDI font engine once crashed on
# it); the package's smoke test starts it in a clean prefix, where that font is the emoji fallback.
# DejaVu Math TeX Gyre (fonts-dejavu-extra): tests/windows/test_line_edit_font_metrics.cpp.
scripts/install-packages.sh wine64 xvfb xauth fonts-noto-color-emoji fonts-dejavu-extra
scripts/windows-build.sh "$build_dir"
built=$SECONDS

. scripts/lib/wine-session.sh
start_wine_session "$build_dir/wineprefix"
# Windows' fonts, theme and scaling as far as Wine shows them: 100 % here, 150 % in a second prefix
# for the window's look and layout tests (tests/windows/CMakeLists.txt).
windows_look 96
add_wine_prefix "$build_dir/wineprefix-150" 144
# One at a time: the window tests share one display, and two windows would take each other's focus.
ctest --test-dir "$build_dir" --output-on-failure --timeout 300
end_wine_session
trap - EXIT
tested=$SECONDS

scripts/package-windows.sh "$build_dir"
echo "Windows stage: built in $((built - started)) s, tested in $((tested - built)) s," \
  "packed and tried in $((SECONDS - tested)) s" >&2
