#!/usr/bin/env bash
# The portable release archive dist/SorrelWinLogonSupportTool-<version>-win64.zip: the window, the
# headless collector and README.txt, from the Windows build (scripts/windows-build.sh, run here when
# the build folder has none). Then tries it: unpacked into a clean Wine prefix, the collector's
# --help and one collection on the demo computer, and the window started once.
# Usage: scripts/package-windows.sh [build-dir]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"
# Wine needs whole paths; a relative folder is taken from the work tree.
[[ "$build_dir" = /* ]] || build_dir="$PWD/$build_dir"

scripts/install-packages.sh wine64 xvfb xauth python3
scripts/windows-build.sh "$build_dir"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
[ -n "$version" ] || { echo "package-windows: no project version in $build_dir/CMakeCache.txt" >&2; exit 1; }
name="SorrelWinLogonSupportTool-$version-win64"
archive="$PWD/dist/$name.zip"
mkdir -p dist
rm -f "$archive"
python3 - "$archive" "$name" "$version" \
  "$build_dir/src/app/SorrelWinLogonSupportTool.exe" "$build_dir/src/app/SorrelSupportCollect.exe" \
  resources/README.txt.in <<'PY'
import sys, time, zipfile
archive, name, version, window, collector, readme = sys.argv[1:]
text = open(readme, encoding="utf-8").read().replace("@VERSION@", version)
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for path, entry in ((window, "SorrelWinLogonSupportTool.exe"), (collector, "SorrelSupportCollect.exe")):
        z.write(path, f"{name}/{entry}")
    # Windows line ends, so that Notepad of any age shows it as written.
    info = zipfile.ZipInfo(f"{name}/README.txt", time.localtime()[:6])
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, text.replace("\n", "\r\n"))
PY
echo "package-windows: $archive ($(du -h "$archive" | cut -f1))" >&2

# The smoke test: a clean prefix of its own, nothing of the build tree but the stand-in tools.
work="$build_dir/package-smoke"
rm -rf "$work"
mkdir -p "$work"
python3 -m zipfile -e "$archive" "$work/unpacked"
. scripts/lib/wine-session.sh
start_wine_session "$work/wineprefix"
objdump="$(command -v x86_64-w64-mingw32-objdump)"
unpacked="$work/unpacked/$name"

help="$("$wine_dir/wine64" "$unpacked/SorrelSupportCollect.exe" --help | tr -d '\r')"
grep -q -- '^Usage: SorrelSupportCollect' <<<"$help" || { echo "FAILED: --help printed: $help" >&2; exit 1; }
grep -q -- '--machine' <<<"$help" && { echo "FAILED: --help names the simulated computer" >&2; exit 1; }
bash tests/windows/collect_under_wine.sh "$wine_dir/wine64" "$objdump" "$unpacked/SorrelSupportCollect.exe" \
  "$build_dir/tools/standin/sorrel-standin.exe" machines/demo "$work/collect" \
  SorrelSupport.log SorrelPolicyAnalysis.txt credprov.txt NetworkSettings.txt TLSSettings.txt \
  Sorrel.Log application.evtx security.evtx
bash tests/windows/window_starts.sh "$wine_dir/wine64" "$objdump" "$unpacked/SorrelWinLogonSupportTool.exe" \
  "$work/window"
echo "package-windows: $archive passed its smoke test in a clean Wine prefix" >&2
