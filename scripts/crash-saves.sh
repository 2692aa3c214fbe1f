#!/usr/bin/env bash
# Kills each of the game's save writers N times at random instants inside
# its saves (SIGKILL, as a lost power supply or a killed game would stop
# it) and loads what every kill left with the game's own loaders:
#   scripts/crash-saves.sh N [--folder DIR] [WRITER...]
# or, with --concurrent, runs N rounds of saves of one slot from several
# games at once (three savers released together, then one save alone) and
# checks that none fails, that the player's own files in the slot are
# carried, and that every load finds a whole save:
#   scripts/crash-saves.sh N --concurrent [--folder DIR] [--no-flags] [--kills]
#                          [--savers K] [--mirror MDIR]... [--own-pid-namespaces]
#                          [--stale-locks] [WRITER...]
# (--no-flags: as a file system without the rename flags; --kills: one saver
# of some rounds is killed at a random instant; --mirror: MDIR is DIR through
# another mount of it, and the savers take turns at the mounts, as games on
# machines that share a folder; --own-pid-namespaces: each saver in a pid
# namespace of its own; --stale-locks: half the rounds start with an ended
# game's stale lock file, and in half the savers hold up for a moment at
# their first test of the lock. No two savers may hold the lock at once.)
# Either mode takes
# --locks refused: every lock call of the writers is refused, as on an NFS
# mount whose lock service does not run, through a preloaded shim.
# WRITER is one of settings, scores, default-session, numbered-slots,
# coop-copy; all five when none is named (the last three with --concurrent).
# Builds the probe in the build folder (TALOX_BUILD_DIR, default build,
# configured as scripts/test.sh does when missing) and runs it in a scratch
# folder made inside DIR, an existing folder on the file system to try (a
# network or FUSE mount, say), or inside the build folder when no DIR is
# given; it keeps the scratch folder when a writer fails. Prints per writer
# what was found and what was left over; exits 1 on any mixed, lost or torn
# outcome, failed save, lost file of the player's, leftovers past what the
# writers' steps can leave, or leftovers after a complete save, each with a
# line under the table that says what was found and in which round.
set -euo pipefail
usage()
{
  echo "usage: $0 N [--folder DIR] [--locks refused] [settings|scores|default-session|numbered-slots|coop-copy ...]" >&2
  echo "       $0 N --concurrent [--folder DIR] [--locks refused] [--no-flags] [--kills] [--savers K]" >&2
  echo "                  [--mirror MDIR]... [--own-pid-namespaces] [--stale-locks] [WRITER ...]" >&2
  exit 2
}
rounds=${1:-}
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ]; then
  usage
fi
shift
folder=
locks=
mode=()
options=()
mirrors=()
writers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --folder)
      [ $# -ge 2 ] || usage
      if [ ! -d "$2" ]; then
        echo "$0: no folder $2" >&2
        exit 2
      fi
      # Before the cd below, a relative DIR names a folder of the caller's.
      folder=$(realpath "$2")
      shift 2
      ;;
    --concurrent)
      mode=(concurrent)
      shift
      ;;
    --locks)
      [ $# -ge 2 ] || usage
      [ "$2" = refused ] || usage
      locks=$2
      shift 2
      ;;
    --no-flags | --kills | --own-pid-namespaces | --stale-locks)
      options+=("$1")
      shift
      ;;
    --mirror)
      [ $# -ge 2 ] || usage
      if [ ! -d "$2" ]; then
        echo "$0: no folder $2" >&2
        exit 2
      fi
      mirrors+=("$(realpath "$2")")
      shift 2
      ;;
    --savers)
      [ $# -ge 2 ] || usage
      options+=("$1" "$2")
      shift 2
      ;;
    *)
      writers+=("$1")
      shift
      ;;
  esac
done
if { [ ${#options[@]} -gt 0 ] || [ ${#mirrors[@]} -gt 0 ]; } && [ ${#mode[@]} -eq 0 ]; then
  usage
fi
if [ ${#mirrors[@]} -gt 0 ] && [ -z "$folder" ]; then
  usage
fi
cd "$(dirname "$0")/.."
build=${TALOX_BUILD_DIR:-build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash scripts/configure-build.sh "$build"
fi
cmake --build "$build" -j "$(nproc)" --target CrashSavesProbe TaloxLockShim
shim=()
if [ -n "$locks" ]; then
  shim=(env "LD_PRELOAD=$(realpath "$build/Tests/Support/libTaloxLockShim.so")" "TALOX_TEST_LOCKS=$locks")
fi

scratch=$(mktemp -d "${folder:-$(realpath "$build")}/crash-saves.XXXXXX")
# The scratch folder through each other mount of DIR.
for mirror in "${mirrors[@]}"; do
  options+=(--mirror "$mirror/$(basename "$scratch")")
done
status=0
"${shim[@]}" "$build/Tests/Profile/CrashSaves/CrashSavesProbe" "${mode[@]}" --rounds "$rounds" --folder "$scratch" \
  "${options[@]}" "${writers[@]}" || status=$?
# 2: the probe refused its arguments and wrote nothing; 77: it said why it
# could not run here.
if [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || [ "$status" -eq 77 ]; then
  rm -rf "$scratch"
else
  # 1 comes with the probe's own lines on what failed; anything else means
  # it did not get as far as its table.
  if [ "$status" -gt 128 ]; then
    echo "the probe was ended by signal $((status - 128)) before its table" >&2
  elif [ "$status" -ne 1 ]; then
    echo "the probe ended with status $status before its table" >&2
  fi
  echo "what the writers left: $scratch" >&2
fi
exit "$status"
