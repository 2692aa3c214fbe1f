#!/usr/bin/env bash
# Coverage-guided fuzzing with libFuzzer (clang 19):
#   scripts/fuzz.sh [TARGET|all] [SECONDS] [--runs N] [--workers N] [--merge]
# Builds the fuzz targets and runs each until SECONDS have passed (default
# 60; 0 for no time limit) or, with --runs, until N executions are reached,
# whichever comes first, with --workers worker processes (default: one per
# core). Prints per target the executions, the coverage reached and the
# findings. Each target's growing corpus lives outside the source tree, in
# build-fuzz/corpus/<target>, seeded from Fuzz/Corpus/<target>; findings land
# in build-fuzz/findings/<target>. With --merge the inputs that add coverage
# are merged back into Fuzz/Corpus/<target>, so the CI replay keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."

usage()
{
  sed -n '2,3s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

positional=()
runs=-1
workers=$(nproc)
merge=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) [ $# -ge 2 ] || usage; runs="$2"; shift 2 ;;
    --workers) [ $# -ge 2 ] || usage; workers="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    -*) usage ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -le 2 ] || usage
target="${positional[0]:-all}"
seconds="${positional[1]:-60}"
for number in "$runs" "$workers" "$seconds"; do
  [[ "$number" =~ ^-?[0-9]+$ ]] || usage
done
[ "$workers" -ge 1 ] || usage
if [ "$target" != "all" ] && [ ! -d "Fuzz/Corpus/$target" ]; then
  echo "fuzz.sh: no fuzz target $target (see Fuzz/Corpus)" >&2
  exit 2
fi
if [ "$seconds" -eq 0 ] && [ "$runs" -lt 0 ]; then
  echo "fuzz.sh: with no time limit, give --runs" >&2
  exit 2
fi

bash scripts/install-deps.sh
bash scripts/install-test-deps.sh
CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_C_FLAGS=-O1 -DTALOX_SANITIZE=ON -DTALOX_FUZZ=ON -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$workers" --target fuzz-all

if [ "$target" = "all" ]; then
  mapfile -t targets < <(cd Fuzz/Corpus && ls)
else
  targets=("$target")
fi

printf '%-24s %14s %8s %8s %s\n' target executions cov ft findings
for name in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$name"
  findings="build-fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  log="build-fuzz/findings/$name.log"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:malloc_limit_mb=2048 \
    "build-fuzz/Fuzz/$name" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2560 -artifact_prefix="$findings/" \
    "$corpus" "Fuzz/Corpus/$name" >"$log" 2>&1 || true
  # Fork mode prints "#<executions>: cov: <n> ft: <n> ...": the last one sums the run.
  stats=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$stats")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$stats")
  found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  printf '%-24s %14s %8s %8s %s\n' "$name" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$found"
  if [ -n "$merge" ]; then
    "build-fuzz/Fuzz/$name" -merge=1 "Fuzz/Corpus/$name" "$corpus" >/dev/null 2>&1 || true
  fi
done
