#!/usr/bin/env bash
# Builds and runs the whole test suite (installs what it needs first): the Linux suite and, side by
# side with it, the Windows stage (scripts/windows-stage.sh: the platform contract suite, the headless
# collector and the window cross-built for Windows and run under Wine), whose output follows the
# Linux suite's. Fails when either fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
windows_log=build/windows-stage.log
# Most of the Windows stage is one long chain (Qt for Windows when the machine has none, then tests
# under Wine one at a time) that leaves part of the machine idle; the Linux suite fills it. Its own
# process group, so that it ends with this script.
setsid scripts/windows-stage.sh >"$windows_log" 2>&1 &
windows_stage=$!
trap 'kill -- -$windows_stage 2>/dev/null || true' EXIT

# The benchmarks are built too, so that they keep compiling; they run by hand (bench/).
scripts/setup.sh build -DSORREL_BUILD_BENCH=ON
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
echo "Linux suite finished in $SECONDS s; waiting for the Windows stage" >&2

status=0
wait "$windows_stage" || status=$?
trap - EXIT
cat "$windows_log"
[ "$status" -eq 0 ] || { echo "Windows stage failed (exit $status): $windows_log" >&2; exit "$status"; }
