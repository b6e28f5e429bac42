#!/usr/bin/env bash
# Long-run health of the controller: collections, repairs, log loads, filters, exports, copies and a
# followed log on simulated computers for SECONDS (default 1800), sampling open file descriptors,
# threads and resident memory after every round; fails when they grow beyond a small allowance. Not part of CI
# (CI runs a few seconds of it through ctest). The samples go to build/soak-samples.csv.
# Usage: scripts/soak.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-1800}"
scripts/setup.sh build >/dev/null
exec nice -n 10 build/tests/SorrelSoak "$seconds" machines/demo tests/machines/logs-events \
  --samples build/soak-samples.csv
