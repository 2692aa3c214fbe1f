#!/usr/bin/env bash
# Coverage-guided fuzzing with libFuzzer (clang 19):
#   scripts/fuzz.sh [TARGET|all] [SECONDS] [--merge]
# Builds the fuzz targets, runs each for SECONDS (default 60) with one worker
# per core, and prints per target the executions, the coverage reached and the
# findings. Each target's growing corpus lives outside the source tree, in
# build-fuzz/corpus/<target>, seeded from Fuzz/Corpus/<target>; findings land
# in build-fuzz/findings/<target>. With --merge the inputs that add coverage
# are merged back into Fuzz/Corpus/<target>, so the CI replay keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-all}"
seconds="${2:-60}"
merge="${3:-}"
workers=$(nproc)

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
    -max_total_time="$seconds" -rss_limit_mb=2560 -artifact_prefix="$findings/" \
    "$corpus" "Fuzz/Corpus/$name" >"$log" 2>&1 || true
  # Fork mode prints "#<executions>: cov: <n> ft: <n> ...": the last one sums the run.
  stats=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$stats")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$stats")
  found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  printf '%-24s %14s %8s %8s %s\n' "$name" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$merge" = "--merge" ]; then
    "build-fuzz/Fuzz/$name" -merge=1 "Fuzz/Corpus/$name" "$corpus" >/dev/null 2>&1 || true
  fi
done
