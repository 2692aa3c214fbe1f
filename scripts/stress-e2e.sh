#!/usr/bin/env bash
# Runs the end-to-end tests (the real program driven under a virtual X display)
# N times in a row while busy loops keep the cores loaded, as on a shared or
# small CI machine, and prints each failure:
#   scripts/stress-e2e.sh N [BUILD_DIR] [--cores LIST] [--loops K] [--no-build]
# Builds what the tests need in BUILD_DIR (default build, configured as
# scripts/test.sh does when missing), unless --no-build says it is built.
# Without --cores a busy loop runs on every core and the tests run anywhere.
# With --cores (a taskset list such as 2,3) the tests, the games they start
# and K busy loops (default one) all share those cores only, as on a CI
# machine of that many cores that runs other work beside the tests; rounds
# on other cores may run side by side, each with a display of its own.
# Each run's log is kept in BUILD_DIR/stress-e2e[/cores-LIST]/run-<n>.log.
# Exits 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
usage()
{
  echo "usage: $0 N [BUILD_DIR] [--cores LIST] [--loops K] [--no-build]" >&2
  exit 2
}
runs=
build=build
cores=
loops=
build_first=true
while [ $# -gt 0 ]; do
  case "$1" in
  --cores)
    [ $# -ge 2 ] || usage
    cores=$2
    shift 2
    ;;
  --loops)
    [ $# -ge 2 ] || usage
    loops=$2
    shift 2
    ;;
  --no-build)
    build_first=false
    shift
    ;;
  -*) usage ;;
  *)
    if [ -z "$runs" ]; then
      runs=$1
    else
      build=$1
    fi
    shift
    ;;
  esac
done
if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  usage
fi
if [ -n "$loops" ] && ! [[ "$loops" =~ ^[0-9]+$ ]]; then
  usage
fi

if $build_first; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    bash scripts/configure-build.sh "$build"
  fi
  cmake --build "$build" -j "$(nproc)" --target EndToEndTests
fi

pinned=()
logs="$build/stress-e2e"
if [ -n "$cores" ]; then
  pinned=(taskset -c "$cores")
  logs="$logs/cores-${cores//,/-}"
  loops=${loops:-1}
else
  loops=${loops:-$(nproc)}
fi

load=()
stop_load()
{
  for pid in "${load[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_load EXIT
for _ in $(seq "$loops"); do
  "${pinned[@]}" bash -c 'while :; do :; done' &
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
mkdir -p "$logs"
failed_runs=0
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  started=$(date +%s)
  if "${pinned[@]}" "${isolated[@]}" bash scripts/virtual-display.sh ctest --test-dir "$build" -L end-to-end \
    --output-on-failure --timeout 600 >"$log" 2>&1; then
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
