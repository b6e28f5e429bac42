# shellcheck shell=bash
# Sourced by the scripts that run the Windows build on a simulated computer under Wine.

# Wine maps the Unix root to drive Z:.
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

# import_machine WINE STANDIN.exe MACHINE-DIR WORK-DIR: makes the prefix (WINEPREFIX) into the
# simulated computer: its registry imported, the stand-in console tools in place of Wine's stubs,
# its product logs in %ProgramData%; exports what the stand-ins read.
import_machine() {
  local wine="$1" standin="$2" machine="$3" work="$4"
  # The registry. Wine's reg reads a .reg file without a UTF-16 byte order mark in the ANSI code
  # page, which garbles UTF-8 text; the computer's file may be UTF-8, so it gets UTF-16LE with the mark.
  python3 - "$machine/registry.reg" "$work/registry.reg" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if not data.startswith(b"\xff\xfe"):
    data = b"\xff\xfe" + data.decode("utf-8-sig").encode("utf-16-le")
open(sys.argv[2], "wb").write(data)
PY
  "$wine" reg import "$(windows_path "$work/registry.reg")" >"$work/reg-import.txt" 2>&1 || {
    echo "FAILED: wine reg import of $machine/registry.reg: $(cat "$work/reg-import.txt")" >&2
    exit 1
  }

  # The console tools where the collector starts them (GetSystemDirectoryW), over Wine's stubs of
  # powershell.exe and wevtutil.exe, which print nothing (Wine has no w32tm.exe); loaded as native
  # programs, not as Wine's builtin ones of the same name.
  local system32="$WINEPREFIX/drive_c/windows/system32" tool
  for tool in WindowsPowerShell/v1.0/powershell.exe w32tm.exe wevtutil.exe; do
    install -D -m 755 "$standin" "$system32/$tool"
  done
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}powershell.exe,w32tm.exe,wevtutil.exe=n"
  SORREL_MACHINE="$(windows_path "$machine")"
  SORREL_STANDIN_LOG="$(windows_path "$work/standin.jsonl")"
  export SORREL_MACHINE SORREL_STANDIN_LOG

  # The product's logs in %ProgramData%\Sorrel Security (C:\ProgramData in Wine), times kept.
  local program_data="$WINEPREFIX/drive_c/ProgramData"
  rm -rf "$program_data/Sorrel Security"
  mkdir -p "$program_data"
  cp -rp "$machine/ProgramData/Sorrel Security" "$program_data/"
}
