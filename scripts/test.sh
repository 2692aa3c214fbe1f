#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the unit
# and integration tests (under a virtual X display, on the software Vulkan
# driver), then each libFuzzer target over its seed corpus under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-test-deps.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh
jobs=$(nproc)

# Precompiled headers and batched (unity) compiling speed up a build from
# scratch (CI's: .ci/run turns them on), but ccache does not cache the files
# built with a precompiled header, a change recompiles its whole batch, and a
# warm cache serves a developer better.
unity=-DTALOX_UNITY_BUILD="${TALOX_UNITY_BUILD:-OFF}"
# Each test program runs whole in a few shards rather than once a test:
# two thousand program starts cost minutes of a small machine's cores.
bash scripts/configure-build.sh build -DTALOX_PRECOMPILED_HEADERS="${TALOX_PRECOMPILED_HEADERS:-OFF}" "$unity" \
  -DTALOX_TEST_SHARDS="${TALOX_TEST_SHARDS:-8}"
# The fuzz targets are libFuzzer programs built with clang 19, every library
# instrumented; CI replays their seed corpora (scripts/fuzz.sh fuzzes). Line
# tables are all the debug information a sanitizer report needs.
CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DTALOX_SANITIZE=ON -DTALOX_FUZZ=ON -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF "$unity"

# The end-to-end tests take as long as the game's real time takes, whatever
# cores they get: they start as soon as the game and their program are
# built, and the rest is built and tested beside them. They press keys in
# the focused window, so they run one at a time on a display of their own.
cmake --build build -j "$jobs" --target EndToEndTests
export VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
end_to_end_log=build/end-to-end.log
setsid bash scripts/virtual-display.sh ctest --test-dir build -L end-to-end --output-on-failure --timeout 600 \
  >"$end_to_end_log" 2>&1 &
end_to_end=$!
# The fuzz build takes what the end-to-end tests and the rest of the build
# leave: niced, it gives way to the build the other tests wait for, and then
# fills the time those tests spend waiting on sockets and locks, so no core
# stands idle. A session of its own would be a scheduling group of its own,
# whose share of the cores equals the end-to-end tests' whatever its nice
# value: it runs as a job of this session instead, in a process group of its
# own that can be stopped as one.
fuzz_log=build-fuzz/build.log
set -m
nice -n 19 cmake --build build-fuzz -j "$jobs" --target fuzz-all >"$fuzz_log" 2>&1 &
fuzz_build=$!
set +m
stop_background()
{
  kill -- "-$fuzz_build" "-$end_to_end" 2>/dev/null || true
}
trap stop_background EXIT

# The other tests run beside the end-to-end ones on another display, one a
# core (the load scripts/stress-e2e.sh puts the game under).
cmake --build build -j "$jobs"
tests_status=0
bash scripts/virtual-display.sh ctest --test-dir build -LE end-to-end --output-on-failure -j "$jobs" --timeout 600 ||
  tests_status=$?
end_to_end_status=0
wait "$end_to_end" || end_to_end_status=$?
cat "$end_to_end_log"
if [ "$tests_status" -ne 0 ] || [ "$end_to_end_status" -ne 0 ]; then
  exit 1
fi

fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
trap - EXIT
if [ "$fuzz_status" -ne 0 ]; then
  cat "$fuzz_log"
  exit "$fuzz_status"
fi
tail -n 1 "$fuzz_log"
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
