# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine. start_wine_session PREFIX: a 64-bit
# Wine prefix (made when missing), quiet, one wineserver for all programs, and a virtual display of
# its own on a free display number (SORREL_XVFB_DISPLAY=N: on :N); both end when the calling script exits.
start_wine_session() {
  export WINEPREFIX="$1"
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset WAYLAND_DISPLAY
  wine_dir=/usr/lib/wine

  _wine_display_file="$(mktemp)"
  if [ -n "${SORREL_XVFB_DISPLAY:-}" ]; then
    Xvfb ":$SORREL_XVFB_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    echo "$SORREL_XVFB_DISPLAY" >"$_wine_display_file"
    sleep 1
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$_wine_display_file" >/dev/null 2>&1 &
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
  "$wine_dir/wineserver" -p 2>/dev/null || true  # already running for this prefix
  # Wine's own services start with the first program and live as long as the server: start them
  # here, so they do not inherit a caller's output pipes and keep it waiting.
  "$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1
}

end_wine_session() {
  "$wine_dir/wineserver" -k 2>/dev/null || true
  kill "$_wine_xvfb_pid" 2>/dev/null || true
  rm -f "$_wine_display_file"
}
