#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes
# of it. One pinned clang-format version, so the style does not drift.
# With --fix it reformats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-16
if ! command -v "$formatter" >/dev/null; then
  echo "$formatter is missing: run scripts/install-test-deps.sh" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- 'Source/*.h' 'Source/*.cpp' 'Tests/*.h' 'Tests/*.cpp' 'Bench/*.cpp' 'Bench/*.h' \
  'Fuzz/*.cpp' 'Fuzz/*.h')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$formatter" -i
else
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$formatter" --dry-run --Werror
fi
