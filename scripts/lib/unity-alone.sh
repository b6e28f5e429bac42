#!/usr/bin/env bash
# Prints the sources of SOURCE-DIR that must not share a batch (a unity build's one compiler run) with
# others: those whose macros reach past their end (unity-leaks.awk) under a name that some other file
# of the source or of the compiler's headers also spells. A name that no other file spells cannot
# change another source, and most leaks are such file-local helpers.
# Usage: scripts/lib/unity-alone.sh SOURCE-DIR COMPILER
set -euo pipefail
source_dir="$1" compiler="$2"
lib="$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

find "$source_dir/src" -name '*.cpp' -print0 | sort -z | xargs -0 awk -f "$lib/unity-leaks.awk" >"$work/leaks"
cut -d' ' -f2 "$work/leaks" | sort -u >"$work/names"
mapfile -t headers < <("$compiler" -xc++ -E -v /dev/null 2>&1 |
  sed -n '/#include <...> search starts here:/,/End of search list/p' | sed -n 's/^ //p')
# Every file that spells a leaked name, as "path:name" (-R: the cross compiler's headers are
# links). Feature macros are made by token pasting (QT_CONFIG(x) is QT_FEATURE_x), which no search
# for the word finds: those always keep their source apart.
{ grep -RowIF -f "$work/names" "$source_dir" "${headers[@]}" 2>/dev/null || true; } | sort -u >"$work/uses"
awk '
  NR == FNR { colon = index($0, ":"); name = substr($0, colon + 1); files[name]++; next }
  {
    # The defining file spells the name itself.
    if (files[$2] > 1 || $2 ~ /^QT_FEATURE_/) apart[$1] = 1
  }
  END { for (file in apart) print file }' "$work/uses" "$work/leaks" | sort
