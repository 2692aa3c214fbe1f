#!/usr/bin/env bash
# Installs the dependencies, builds Talox and runs it with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target Talox
exec "$root/build/Source/Talox" "$@"
