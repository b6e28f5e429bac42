#!/usr/bin/env bash
# Runs the tool on the simulated computer (SORREL_MACHINE, default: machines/demo): one headless
# collection that writes the ZIP, then the window when a display is present. A computer of the
# repository's machines/ is first copied afresh under build/machines/ (its product logs moved to end a
# few minutes ago), and both programs use the copy: trying the tool never changes the checkout.
# Usage: scripts/run.sh [SorrelSupportCollect options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
machine="$(realpath -m "${SORREL_MACHINE:-machines/demo}")"
case "$machine/" in
  "$PWD/machines/"*)
    copy="$PWD/build/machines/$(basename "$machine")"
    build/tools/standin/sorrel-machine-copy "$machine" "$copy"
    machine="$copy"
    ;;
esac
export SORREL_MACHINE="$machine"
echo "Simulated computer: $SORREL_MACHINE" >&2
output="${SORREL_OUTPUT:-$PWD/out}"
build/src/app/SorrelSupportCollect --output "$output" "$@"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/app/SorrelWinLogonSupportTool ]; then
  build/src/app/SorrelWinLogonSupportTool || true
fi
