#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the unit
# and integration tests (under a virtual X display, on the software Vulkan
# driver), then each libFuzzer target over its seed corpus under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-test-deps.sh
bash scripts/check-format.sh
jobs=$(nproc)

# Precompiled headers speed up a build from scratch (CI's: .ci/run turns
# them on), but ccache does not cache the files built with them, and a warm
# cache serves a developer better.
bash scripts/configure-build.sh build -DTALOX_PRECOMPILED_HEADERS="${TALOX_PRECOMPILED_HEADERS:-OFF}"
cmake --build build -j "$jobs"

# The fuzz targets are libFuzzer programs built with clang 19, every library
# instrumented; CI replays their seed corpora (scripts/fuzz.sh fuzzes). Line
# tables are all the debug information a sanitizer report needs.
CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DTALOX_SANITIZE=ON -DTALOX_FUZZ=ON -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF
# The fuzz build runs beside the tests, on what the tests leave of the cores
# (the end-to-end tests run alone and wait on the game most of the time).
fuzz_log=build-fuzz/build.log
setsid nice -n 19 cmake --build build-fuzz -j "$jobs" --target fuzz-all >"$fuzz_log" 2>&1 &
fuzz_build=$!
stop_fuzz_build()
{
  kill -- "-$fuzz_build" 2>/dev/null || true
}
trap stop_fuzz_build EXIT

export VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
bash scripts/virtual-display.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
trap - EXIT
if [ "$fuzz_status" -ne 0 ]; then
  cat "$fuzz_log"
  exit "$fuzz_status"
fi
tail -n 1 "$fuzz_log"
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
