#!/usr/bin/env bash
# The Windows stage: cross-builds the platform layer with its contract suite, and the headless
# collector with the stand-in console tools, with mingw-w64; runs the suite and one collection on the
# demo computer under Wine, headless. Installs mingw-w64 and Wine from the system's packages when
# missing, and builds the collector's libraries for Windows once (scripts/windows-deps.sh).
# Usage: scripts/windows-stage.sh [build-dir]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"

scripts/install-packages.sh cmake ninja-build ccache pkg-config g++-mingw-w64-x86-64-posix wine64 googletest \
  python3
scripts/windows-deps.sh "$build_dir"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DSORREL_HEADLESS_ONLY=ON -DSORREL_BUILD_GUI=OFF >&2
cmake --build "$build_dir" -j2 \
  --target tests_platform_contract sorrel-contract-helper SorrelSupportCollect sorrel-standin >&2

# A Wine prefix of its own inside the build tree: 64-bit, quiet, no display, no Mono or Gecko prompts.
export WINEPREFIX="$PWD/$build_dir/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine_dir=/usr/lib/wine
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine_dir/wine64" wineboot -i >/dev/null 2>&1
  "$wine_dir/wineserver" -w
fi

# One persistent wineserver for all tests (a start per test costs seconds), ended however the tests end.
"$wine_dir/wineserver" -p 2>/dev/null || true  # already running for this prefix
# Wine's own services start with the first program and live as long as the server: start them here,
# so they do not inherit CTest's output pipes and keep it waiting.
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1
trap '"$wine_dir/wineserver" -k || true' EXIT
ctest --test-dir "$build_dir" --output-on-failure --timeout 300
