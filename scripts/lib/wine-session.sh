# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine. start_wine_session PREFIX: a 64-bit
# Wine prefix (made when missing), quiet, one wineserver for all programs, and a virtual display of
# its own on a free display number (SORREL_XVFB_DISPLAY=N: on :N); both end when the calling script exits.
start_wine_session() {
  export WINEPREFIX="$1"
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset WAYLAND_DISPLAY
  _wine_extra_prefixes=()
  wine_dir=/usr/lib/wine

  _wine_display_file="$(mktemp)"
  if [ -n "${SORREL_XVFB_DISPLAY:-}" ]; then
    Xvfb ":$SORREL_XVFB_DISPLAY" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    echo "$SORREL_XVFB_DISPLAY" >"$_wine_display_file"
    sleep 1
  else
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$_wine_display_file" >/dev/null 2>&1 &
  fi
  _wine_xvfb_pid=$!
  trap end_wine_session EXIT
  local _
  for _ in $(seq 100); do
    [ -s "$_wine_display_file" ] && break
    kill -0 "$_wine_xvfb_pid" 2>/dev/null || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$_wine_display_file" ] || { echo "wine-session: Xvfb gave no display number" >&2; exit 1; }
  DISPLAY=":$(head -n 1 "$_wine_display_file")"
  export DISPLAY

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine_dir/wine64" wineboot -i >/dev/null 2>&1
    "$wine_dir/wineserver" -w
  fi
  _start_wine_server
}

end_wine_session() {
  local extra
  for extra in "${_wine_extra_prefixes[@]}"; do
    WINEPREFIX="$extra" "$wine_dir/wineserver" -k 2>/dev/null || true
  done
  "$wine_dir/wineserver" -k 2>/dev/null || true
  kill "$_wine_xvfb_pid" 2>/dev/null || true
  rm -f "$_wine_display_file"
}

# windows_look DPI: makes the session's prefix look like Windows 10 at DPI (96 = 100 %, 144 = 150 %):
# Windows' UI fonts in Segoe UI 9 pt, Segoe UI, Tahoma, Consolas and Segoe UI Emoji stood in for by
# Debian's fonts (Wine's font replacements, which programs see as installed families), and Wine's light
# theme. Emoji come from an outline font: the only colour one, Noto Color Emoji, is a bitmap font that
# neither GDI nor FreeType scales to text size.
windows_look() {
  local dpi="$1"
  scripts/install-packages.sh fonts-wine fonts-open-sans fonts-inconsolata fonts-symbola python3 >&2
  local reg
  reg="$(mktemp --suffix=.reg)"
  python3 - "$dpi" >"$reg" <<'PY'
import struct, sys
dpi = int(sys.argv[1])

def logfont(face, points, weight=400):
    # LOGFONTW: height in pixels at 96 DPI (Wine scales it to the system DPI), weight, charset
    # DEFAULT, quality CLEARTYPE.
    blob = struct.pack("<5l8B", -round(points * 96 / 72), 0, 0, 0, weight, 0, 0, 0, 1, 0, 0, 5, 0)
    blob += face.encode("utf-16-le").ljust(64, b"\0")
    return "hex:" + ",".join(f"{b:02x}" for b in blob)

ui = logfont("Segoe UI", 9)
print("Windows Registry Editor Version 5.00\n")
print(r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]")
for name, font in (("Segoe UI", "Open Sans"), ("Segoe UI Semibold", "Open Sans Semibold"),
                   ("Consolas", "Inconsolata"), ("Segoe UI Emoji", "Symbola"), ("Segoe UI Symbol", "Symbola")):
    print(f'"{name}"="{font}"')
print("\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]")
for key in ("CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont", "MessageFont", "IconFont"):
    print(f'"{key}"={ui}')
print("\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]")
print(f'"LogPixels"=dword:{dpi:08x}')
print()
print(r"[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]")
print(f'"LogPixels"=dword:{dpi:08x}')
print()
print(r"[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager]")
print('"ThemeActive"="1"')
print(r'"DllName"="C:\\windows\\resources\\themes\\light\\light.msstyles"')
print('"ColorName"="NormalColor"')
print('"SizeName"="NormalSize"')
PY
  local imported=0
  "$wine_dir/wine64" reg import "Z:$(tr / '\\' <<<"$reg")" >/dev/null 2>&1 || imported=$?
  rm -f "$reg"
  [ "$imported" -eq 0 ] || { echo "wine-session: the Windows look could not be imported (reg import: $imported)" >&2; exit 1; }
  # Windows' own Tahoma stands behind "MS Shell Dlg 2" (message boxes); Wine's clone of it is in
  # Debian's fonts-wine, where this Wine does not look.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  # Fonts and DPI are read when the server starts.
  "$wine_dir/wineserver" -k 2>/dev/null || true
  "$wine_dir/wineserver" -w
  _start_wine_server
}

# The server of $WINEPREFIX kept running, and Wine's own services started, so that they do not
# inherit a caller's output pipes and keep it waiting.
_start_wine_server() {
  "$wine_dir/wineserver" -p 2>/dev/null || true
  "$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1
}

# add_wine_prefix PREFIX DPI: one more prefix on the session's display, made when missing, made to
# look like Windows at DPI; its server ends with the session.
add_wine_prefix() {
  _wine_extra_prefixes+=("$1")
  (
    export WINEPREFIX="$1"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine_dir/wine64" wineboot -i >/dev/null 2>&1
      "$wine_dir/wineserver" -w
    fi
    windows_look "$2"
  )
}
