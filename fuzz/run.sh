#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a given time on its committed seed corpus,
# or replays every target's seeds once (CI: the targets keep building and the seeds keep passing).
# Usage: fuzz/run.sh TARGET SECONDS   (targets: fuzz_reg_file fuzz_user_datetime fuzz_log_file
#        fuzz/run.sh --replay-seeds             fuzz_command_line fuzz_powershell_records)
# New inputs go to build-fuzz/corpus/TARGET; a crash is saved in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz_reg_file fuzz_user_datetime fuzz_log_file fuzz_command_line fuzz_powershell_records)
usage() {
  sed -n '4,5p' "$0" >&2
  exit 2
}
replay=false
if [ $# -eq 1 ] && [ "$1" = --replay-seeds ]; then
  replay=true
else
  [ $# -eq 2 ] || usage
  target="$1"
  seconds="$2"
  [[ " ${targets[*]} " == *" $target "* ]] || usage
fi

scripts/install-packages.sh clang libclang-rt-14-dev cmake ninja-build pkg-config libpcre2-dev nlohmann-json3-dev
build() {
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >&2
  cmake --build build-fuzz -j"${SORREL_JOBS:-2}" --target "$@" >&2
}
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/artifacts

if $replay; then
  build "${targets[@]}"
  for target in "${targets[@]}"; do
    if ! output=$(build-fuzz/"$target" -runs=0 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix=build-fuzz/artifacts/"$target"- "fuzz/corpus/$target" 2>&1); then
      printf '%s\n' "$output" >&2
      echo "$target: a seed fails" >&2
      exit 1
    fi
    echo "$target: ${output##*$'\n'}"
  done
  exit 0
fi

build "$target"
work_corpus="build-fuzz/corpus/$target"
mkdir -p "$work_corpus"
build-fuzz/"$target" "$work_corpus" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$target"-
