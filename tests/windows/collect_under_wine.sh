#!/usr/bin/env bash
# One collection by the Windows build of the headless collector under Wine, on a simulated computer
# set up inside the Wine prefix: its registry imported, the stand-in console tools in place of Wine's
# stubs, its product logs in %ProgramData%. Fails unless the run completes, its last line names the
# archive, and the archive holds exactly the expected entries.
# Usage: collect_under_wine.sh WINE OBJDUMP COLLECTOR.exe STANDIN.exe MACHINE-DIR WORK-DIR ENTRY...
# Needs WINEPREFIX (made by wineboot) and, for speed, a running wineserver (scripts/windows-stage.sh).
set -euo pipefail
wine="$1" objdump="$2" collector="$3" standin="$4" machine="$(realpath "$5")" work="$(realpath -m "$6")"
shift 6
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

# Linked statically: a Windows computer has none of the toolchain's or the libraries' DLLs (Wine
# may have some, so a run alone would not tell).
for program in "$collector" "$standin"; do
  foreign="$("$objdump" -p "$program" | awk '/DLL Name:/ { print $3 }' | grep -Ei '^(lib.*|zlib1)\.dll$' || true)"
  [ -z "$foreign" ] || fail "$(basename "$program") needs DLLs that Windows does not have: $foreign"
done

. "$(dirname "$0")/wine_machine.sh"
import_machine "$wine" "$standin" "$machine" "$work"

# An output folder whose name the ANSI code page cannot hold: the arguments must arrive as UTF-16.
# Wine reads the Unix arguments in the locale's character set, so the locale is UTF-8.
output="$work/Ausgabe Größe サポート"
status=0
LC_ALL=C.UTF-8 "$wine" "$collector" --output "$(windows_path "$output")" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
  status=$?
tr -d '\r' <"$work/stdout.txt"
[ -s "$work/stderr.txt" ] && sed 's/^/stderr: /' "$work/stderr.txt" >&2
[ "$status" -eq 0 ] || fail "the collector exited with $status"

archive_line="$(tr -d '\r' <"$work/stdout.txt" | tail -n 1)"
case "$archive_line" in
  "$(windows_path "$output")\\SorrelSupport"*.zip) ;;
  *) fail "the last line is not an archive in the output folder: $archive_line" ;;
esac
archive="/${archive_line#Z:\\}"
archive="${archive//\\//}"
[ -f "$archive" ] || fail "the archive $archive does not exist"

# Entry names only: under Wine the host facts are Wine's (host name, user, time zone, WinHTTP proxy)
# and registry values enumerate sorted by name (Windows: in creation order), so report texts differ
# from the Linux run's.
python3 - "$archive" "$work/standin.jsonl" "$@" <<'PY'
import json, sys, zipfile
archive, standin_log, expected = sys.argv[1], sys.argv[2], sorted(sys.argv[3:])
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad:
        sys.exit(f"FAILED: entry {bad} of {archive} is damaged")
    names = sorted(z.namelist())
print(f"{archive}: {len(names)} entries: {', '.join(names)}")
if names != expected:
    sys.exit(f"FAILED: expected the entries {expected}, found {names}")
started = {json.loads(line)["program"] for line in open(standin_log, encoding="utf-8")}
for program in ("powershell.exe", "w32tm.exe", "wevtutil.exe"):
    if program not in started:
        sys.exit(f"FAILED: the collector never started {program}")
PY
