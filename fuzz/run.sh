#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a given time on its committed seed corpus.
# Usage: fuzz/run.sh TARGET SECONDS   (targets: fuzz_reg_file fuzz_user_datetime fuzz_log_file
#                                       fuzz_command_line fuzz_powershell_records)
# New inputs go to build-fuzz/corpus/TARGET; a crash is saved in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  sed -n '3,5p' "$0" >&2
  exit 2
fi
target="$1"
seconds="$2"

packages=(clang libclang-rt-14-dev cmake ninja-build pkg-config libpcre2-dev nlohmann-json3-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >&2
cmake --build build-fuzz -j"${SORREL_JOBS:-2}" --target "$target" >&2

work_corpus="build-fuzz/corpus/$target"
mkdir -p "$work_corpus" build-fuzz/artifacts
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build-fuzz/"$target" "$work_corpus" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$target"-
