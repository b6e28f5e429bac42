#!/usr/bin/env bash
# Installs, when missing, the packages that every build of the suite needs (plain and sanitized).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh cmake ninja-build g++ pkg-config ccache \
  qt6-base-dev libgl-dev libpcre2-dev libzip-dev zlib1g-dev libutf8proc-dev nlohmann-json3-dev \
  libgtest-dev libgmock-dev libbenchmark-dev unzip python3
