#!/usr/bin/env bash
# The window as a user starts it, under Wine on the windows platform: it must paint itself and end
# cleanly (SORREL_STARTUP_PROBE makes it quit after the first paint), whatever fonts Wine sees (the
# stage installs a colour emoji font). Also checks that it needs no DLL beside it.
# Usage: window_starts.sh WINE OBJDUMP WINDOW.exe WORK-DIR
# Needs WINEPREFIX and DISPLAY (scripts/lib/wine-session.sh).
set -euo pipefail
wine="$1" objdump="$2" window="$3" work="$(realpath -m "$4")"
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}" "${DISPLAY:?DISPLAY must name a display}"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

foreign="$("$objdump" -p "$window" | awk '/DLL Name:/ { print $3 }' | grep -Ei '^(lib.*|zlib1|qt6.*|opengl32sw)\.dll$' || true)"
[ -z "$foreign" ] || fail "$(basename "$window") needs DLLs that Windows does not have: $foreign"

rm -rf "$work"
mkdir -p "$work"
status=0
SORREL_STARTUP_PROBE="$(windows_path "$work/painted.txt")" \
  timeout 120 "$wine" "$window" >"$work/stdout.txt" 2>"$work/stderr.txt" || status=$?
[ -s "$work/stderr.txt" ] && sed 's/^/stderr: /' "$work/stderr.txt" >&2
[ "$status" -eq 0 ] || fail "the window exited with $status"
[ -f "$work/painted.txt" ] || fail "the window ended without painting itself"
echo "the window started and painted itself"
