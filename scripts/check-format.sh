#!/usr/bin/env bash
# Checks that every C++ line changed since the formatting base is formatted as .clang-format says
# (git clang-format over the changed lines only, so older code and other branches are not reformatted
# wholesale). With --fix, formats those lines in the work tree instead.
# Usage: scripts/check-format.sh [--fix] [BASE]   (BASE: a commit; default: the one in .clang-format-base)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-format git >&2
fix=false
if [ "${1:-}" = --fix ]; then
  fix=true
  shift
fi
base="${1:-$(tr -d '[:space:]' < .clang-format-base)}"
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: $base is not in this clone's history (a shallow clone?); checking the last commit" >&2
  base=HEAD~1
fi
if $fix; then
  git clang-format --extensions cpp,h "$base" || true
  exit 0
fi
diff="$(git clang-format --diff --extensions cpp,h "$base" || true)"
if [[ "$diff" == *"diff --git"* ]]; then
  printf '%s\n' "$diff"
  echo "check-format: the lines above are not formatted; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: every C++ line changed since $(git rev-parse --short "$base") is formatted"
