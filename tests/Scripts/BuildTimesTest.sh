#!/usr/bin/env bash
# scripts/build-times on a small ninja log: an output built twice counts at
# its last build, a step with several outputs counts once, and the totals
# per target add up what the steps took.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

tab=$'\t'
{
  echo "# ninja log v5"
  # A batch built twice: only the second build (3 s) counts.
  echo "0${tab}9000${tab}1${tab}CMakeFiles/lib_a.dir/unity/lib_a/src_0.cpp.o${tab}aaa"
  echo "0${tab}3000${tab}2${tab}CMakeFiles/lib_a.dir/unity/lib_a/src_0.cpp.o${tab}aab"
  echo "0${tab}2500${tab}2${tab}CMakeFiles/lib_b.dir/src/One.cpp.o${tab}bbb"
  # One command writing three files (2 s), then a link (0.5 s).
  for output in map.bin map.txt TestMap/map.bin; do
    echo "3000${tab}5000${tab}3${tab}${output}${tab}ccc"
  done
  echo "5000${tab}5500${tab}4${tab}program${tab}ddd"
} > "$dir/.ninja_log"

out="$("$ROOT/scripts/build-times" "$dir" 10)"
failures=0
expect_line() {
  grep -qxF -- "$2" <<<"$out" || { echo "FAIL: $1: no line '$2' in:" >&2; echo "$out" >&2; failures=$((failures + 1)); }
}
expect_line "total" "4 steps, 8.0 s of work in all"
expect_line "rebuilt batch" "     3.0 s  CMakeFiles/lib_a.dir/unity/lib_a/src_0.cpp.o"
expect_line "step with three outputs, named by its first" "     2.0 s  TestMap/map.bin"
expect_line "per target, library a" "     3.0 s     1 steps  lib_a"
expect_line "per target, library b" "     2.5 s     1 steps  lib_b"
expect_line "per target, the rest" "     2.5 s     2 steps  (links and other steps)"
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "build times: every check passed"
