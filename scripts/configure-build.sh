#!/usr/bin/env bash
# Configures the optimised build of the game and its tests into a folder, as
# CI builds it:  scripts/configure-build.sh BUILD_DIR [CMAKE_ARG...]
# Optimised without debug information, which compiles faster on small CI
# machines; the test programs' own code at -O0 (the code they test keeps -O2).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [CMAKE_ARG...]" >&2
  exit 2
fi
build=$1
shift
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DTALOX_BENCH=OFF -DTALOX_TEST_PROGRAM_OPTIONS=-O0 "$@"
