#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a given time on its seeds, or replays
# every target's seeds once (CI: the targets keep building and the seeds keep passing).
# Usage: fuzz/run.sh TARGET SECONDS   (targets: fuzz_reg_file fuzz_user_datetime fuzz_log_file
#                                      fuzz_command_line fuzz_powershell_records fuzz_display_form
#                                      fuzz_registry_data fuzz_time_service fuzz_code_page
#                                      fuzz_machine_json fuzz_log_index fuzz_log_copy_rule
#                                      fuzz_redaction fuzz_triage_outcome fuzz_triage_archive
#                                      fuzz_bundle)
#        fuzz/run.sh --replay-seeds
# Seeds: the committed corpus fuzz/corpus/TARGET and the deep and long inputs that
# fuzz/make_seeds.py writes into build-fuzz/seeds/TARGET (replayed before a run, not mutated). New
# inputs go to build-fuzz/corpus/TARGET; a crash is saved in build-fuzz/artifacts/. Run fuzzers one
# at a time under `nice -n 19`.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz_reg_file fuzz_user_datetime fuzz_log_file fuzz_command_line fuzz_powershell_records
  fuzz_display_form fuzz_registry_data fuzz_time_service fuzz_code_page fuzz_machine_json fuzz_log_index
  fuzz_log_copy_rule fuzz_redaction fuzz_triage_outcome fuzz_triage_archive fuzz_bundle)
usage() {
  sed -n '4,11p' "$0" >&2
  exit 2
}
# Large enough for the generated seeds (lines of 2 MiB, nesting 100,000 deep).
max_len=4194304
replay=false
if [ $# -eq 1 ] && [ "$1" = --replay-seeds ]; then
  replay=true
else
  [ $# -eq 2 ] || usage
  target="$1"
  seconds="$2"
  [[ " ${targets[*]} " == *" $target "* ]] || usage
fi

scripts/install-packages.sh clang libclang-rt-14-dev cmake ninja-build pkg-config libpcre2-dev libutf8proc-dev nlohmann-json3-dev libzip-dev python3
build() {
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >&2
  cmake --build build-fuzz -j"${SORREL_JOBS:-2}" --target "$@" >&2
}
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/artifacts
python3 fuzz/make_seeds.py build-fuzz/seeds

replay_one() {  # target: prints its last line, or its whole output when a seed fails
  local target="$1" output
  mkdir -p "fuzz/corpus/$target"
  if ! output=$(build-fuzz/"$target" -runs=0 -rss_limit_mb=2048 -timeout=60 -max_len=$max_len \
    -artifact_prefix=build-fuzz/artifacts/"$target"- "fuzz/corpus/$target" "build-fuzz/seeds/$target" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "$target: a seed fails" >&2
    return 1
  fi
  echo "$target: ${output##*$'\n'}"
}

if $replay; then
  build "${targets[@]}"
  # One target per core: each replay is a single process.
  export -f replay_one
  export max_len
  printf '%s\n' "${targets[@]}" | xargs -P "${SORREL_JOBS:-2}" -I{} bash -c 'replay_one "$1"' _ {} ||
    { echo "fuzz replay: a target's seeds fail" >&2; exit 1; }
  exit 0
fi

build "$target"
work_corpus="build-fuzz/corpus/$target"
mkdir -p "$work_corpus" "fuzz/corpus/$target"
# The deep and long seeds once, then fuzzing from the small ones: mutating inputs of megabytes under
# ASan gives a handful of executions a minute, while the small ones may still grow to max_len.
build-fuzz/"$target" -runs=0 -max_len=$max_len -rss_limit_mb=2048 -timeout=60 \
  -artifact_prefix=build-fuzz/artifacts/"$target"- "build-fuzz/seeds/$target"
build-fuzz/"$target" "$work_corpus" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=$max_len \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$target"-
