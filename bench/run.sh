#!/usr/bin/env bash
# Installs what the benchmarks need (their libraries and Info-ZIP zip, the archive benchmark's
# baseline), builds them in Release into build-bench/ and runs the named ones (default: all).
# With --save each output also replaces bench/baseline/<name>.txt, headed by the date, the command
# and the load average (the figures are ratios to baselines timed in the same run, but the load
# says how far to trust them).
# Usage: bench/run.sh [--save] [bench_name...]
set -euo pipefail
cd "$(dirname "$0")/.."
save=0
if [ "${1:-}" = --save ]; then
  save=1
  shift
fi
scripts/install-packages.sh cmake ninja-build g++ pkg-config ccache qt6-base-dev libgl-dev libpcre2-dev \
  libzip-dev zlib1g-dev libutf8proc-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev python3 zip
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORREL_BUILD_BENCH=ON -DSORREL_BUILD_TESTS=OFF >&2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in bench/bench_*.cpp; do names+=("$(basename "$source" .cpp)"); done
fi
cmake --build build-bench --target "${names[@]}" >&2
export QT_QPA_PLATFORM=offscreen
for name in "${names[@]}"; do
  output="$(mktemp)"
  {
    date -u +%Y-%m-%dT%H:%M:%S+00:00
    echo "\$ build-bench/bench/$name   (Release, QT_QPA_PLATFORM=offscreen, defaults; load average $(cut -d' ' -f1-3 /proc/loadavg))"
    "build-bench/bench/$name" 2>&1
  } | tee "$output"
  [ "$save" -eq 0 ] || cp "$output" "bench/baseline/$name.txt"
  rm -f "$output"
done
