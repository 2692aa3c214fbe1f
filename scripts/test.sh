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

# Optimised without debug information, which compiles faster on small CI machines.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DTALOX_BENCH=OFF
cmake --build build -j "$jobs"

export VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The fuzz targets are libFuzzer programs built with clang 19, every library
# instrumented; CI replays their seed corpora (scripts/fuzz.sh fuzzes).
CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_C_FLAGS=-O0 -DTALOX_SANITIZE=ON -DTALOX_FUZZ=ON -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz-all
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
