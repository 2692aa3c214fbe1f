#!/usr/bin/env bash
# Runs the end-to-end tests (the real program driven under a virtual display)
# N times in a row while busy loops keep every core loaded, as on a shared
# or small CI machine, and prints each failure:
#   scripts/stress-e2e.sh N [BUILD_DIR]
# Builds what the tests need in BUILD_DIR (default build, configured as
# scripts/test.sh does when missing). Each run's log is kept in
# BUILD_DIR/stress-e2e/run-<n>.log. Exits 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-}
build=${2:-build}
if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  echo "usage: $0 N [BUILD_DIR]" >&2
  exit 2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash scripts/configure-build.sh "$build"
fi
cmake --build "$build" -j "$(nproc)" --target EndToEndTests

load=()
stop_load()
{
  for pid in "${load[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_load EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  load+=($!)
done

# Each run has a network of its own where it can (as root): the co-op tests
# take the game's fixed UDP port, which another run of them on the machine
# would otherwise hold for minutes.
isolated=()
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  isolated=(unshare --net sh -c 'ip link set lo up && exec "$@"' sh)
fi

export VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
logs="$build/stress-e2e"
mkdir -p "$logs"
failed_runs=0
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  started=$(date +%s)
  if "${isolated[@]}" bash scripts/virtual-display.sh ctest --test-dir "$build" -L end-to-end --output-on-failure --timeout 600 \
    >"$log" 2>&1; then
    echo "run $run/$runs: passed ($(($(date +%s) - started)) s)"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run/$runs: FAILED ($(($(date +%s) - started)) s), log $log"
    # ctest lists the failed tests after "The following tests FAILED:".
    sed -n '/The following tests FAILED:/,$p' "$log" | sed 's/^/  /'
  fi
done
echo "$((runs - failed_runs)) of $runs runs passed"
[ "$failed_runs" -eq 0 ]
