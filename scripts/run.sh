#!/usr/bin/env bash
# Runs the tool on the simulated computer (SORREL_MACHINE, default: machines/demo): one headless
# collection that writes the ZIP, then the window when a display is present.
# Usage: scripts/run.sh [SorrelSupportCollect options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
: "${SORREL_MACHINE:=$PWD/machines/demo}"
export SORREL_MACHINE
output="${SORREL_OUTPUT:-$PWD/out}"
build/src/app/SorrelSupportCollect --output "$output" "$@"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/app/SorrelWinLogonSupportTool ]; then
  build/src/app/SorrelWinLogonSupportTool || true
fi
