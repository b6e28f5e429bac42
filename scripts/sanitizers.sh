#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan) and the threaded
# tests with ThreadSanitizer (build-tsan), runs them, and fails on any report.
# Usage: scripts/sanitizers.sh [asan|tsan|all]
# SORREL_SANITIZE_GUI=OFF leaves the Qt window and its tests out (a quicker local run); CI keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
stage="${1:-all}"
gui="${SORREL_SANITIZE_GUI:-ON}"
jobs="${SORREL_JOBS:-2}"
export QT_QPA_PLATFORM=offscreen
suppressions="$PWD/scripts/sanitizers"

configure() {  # build-dir sanitizers c-compiler c++-compiler
  # -O1 with line tables only: the sanitizers' usual level, and a much quicker build than -O2 -g.
  cmake -S . -B "$1" -G Ninja -DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4" \
    -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" \
    -DCMAKE_C_FLAGS_SANITIZE="-O1 -g1" -DSORREL_SANITIZE="$2" -DSORREL_BUILD_GUI="$gui" >&2
}

# Clang: with these sanitizers it compiles our sources in about two thirds of the processor time GCC
# takes (a controller test batch: 42 s against 73 s); GCC's warnings stay the plain build's check.
run_asan() {
  configure build-asan 'address;undefined' clang clang++
  cmake --build build-asan -j"$jobs"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
}

# The tests whose code runs on more than one thread: the log load's read-ahead and a followed log's
# shared storage (logs), the collection run, repair workers, the log viewer's workers and the
# collected data (controller), the archive's compressing threads (report), posting from workers to
# the window (ui).
# GCC: clang 14's ThreadSanitizer fails its own check when Qt starts a process (clone in QProcess).
run_tsan() {
  configure build-tsan thread gcc g++
  local targets=(tests_logs tests_controller tests_report sorrel-standin)
  [ "$gui" = OFF ] || targets+=(tests_ui)
  cmake --build build-tsan -j"$jobs" --target "${targets[@]}"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"
  # One per core at a time; each one's output is shown whole when it ends.
  local programs=(tests_logs tests_controller tests_report)
  [ "$gui" = OFF ] || programs+=(tests_ui)
  printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} sh -c \
    'build-tsan/tests/{} >build-tsan/{}.log 2>&1; status=$?; cat build-tsan/{}.log
     [ $status -eq 0 ] || echo "tsan: {} failed (exit $status)"; exit $status'
}

# CI runs this beside scripts/test.sh on a machine that may be new: install, not assume.
scripts/install-build-packages.sh
scripts/install-packages.sh clang libclang-rt-14-dev
start=$SECONDS
case "$stage" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
echo "Sanitizer stage ($stage) finished in $((SECONDS - start)) s"
