#!/usr/bin/env bash
# Kills each of the game's save writers N times at random instants inside
# its saves (SIGKILL, as a lost power supply or a killed game would stop
# it) and loads what every kill left with the game's own loaders:
#   scripts/crash-saves.sh N [--folder DIR] [WRITER...]
# WRITER is one of settings, scores, default-session, numbered-slots,
# coop-copy; all five when none is named. Builds the probe in the build
# folder (TALOX_BUILD_DIR, default build, configured as scripts/test.sh does
# when missing) and runs it in a scratch folder made inside DIR, an existing
# folder on the file system to try (a network or FUSE mount, say), or inside
# the build folder when no DIR is given; it keeps the scratch folder when a
# writer fails. Prints per writer how often the old save, the new one, a mix,
# a loss or a torn file was found and what was left over; exits 1 on any
# mixed, lost or torn outcome, on leftovers that pile up, or on leftovers
# after a complete save.
set -euo pipefail
usage()
{
  echo "usage: $0 N [--folder DIR] [settings|scores|default-session|numbered-slots|coop-copy ...]" >&2
  exit 2
}
rounds=${1:-}
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ]; then
  usage
fi
shift
folder=
writers=()
while [ $# -gt 0 ]; do
  if [ "$1" = --folder ]; then
    [ $# -ge 2 ] || usage
    if [ ! -d "$2" ]; then
      echo "$0: no folder $2" >&2
      exit 2
    fi
    # Before the cd below, a relative DIR names a folder of the caller's.
    folder=$(realpath "$2")
    shift 2
  else
    writers+=("$1")
    shift
  fi
done
cd "$(dirname "$0")/.."
build=${TALOX_BUILD_DIR:-build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash scripts/configure-build.sh "$build"
fi
cmake --build "$build" -j "$(nproc)" --target CrashSavesProbe

scratch=$(mktemp -d "${folder:-$(realpath "$build")}/crash-saves.XXXXXX")
status=0
"$build/Tests/Profile/CrashSaves/CrashSavesProbe" --rounds "$rounds" --folder "$scratch" "${writers[@]}" ||
  status=$?
# 2: the probe refused its arguments and wrote nothing.
if [ "$status" -eq 0 ] || [ "$status" -eq 2 ]; then
  rm -rf "$scratch"
else
  echo "what the writers left: $scratch" >&2
fi
exit "$status"
