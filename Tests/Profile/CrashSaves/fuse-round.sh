#!/usr/bin/env bash
# A short round of the save writers in a game folder on a FUSE mount, as a
# player's folder on sshfs, a union mount or a network share is: such file
# systems refuse the rename flags that a local disk grants, so the writers
# save there without them, and some show a file and its hard link under
# different inode numbers.
#   fuse-round.sh [--mounts N] KIND PROBE SCRATCH_PARENT [PROBE_ARG...]
# Runs PROBE (CrashSavesProbe) in a game folder on a mount of KIND (bindfs,
# sshfs or unionfs) made inside SCRATCH_PARENT, with the arguments given
# (--rounds 15, the crash round of every writer, when none are). With
# --mounts N the folder is mounted N times, as machines that share it see
# it, and the probe is given the game folder through each further mount as
# a --mirror. The mounts, their removal and the exit status are
# Tests/Support/run-on-fuse.sh's: the probe's status, or 77 (skipped) where
# the machine cannot mount KIND.
set -euo pipefail
mounts=(--mounts 1)
if [ "${1:-}" = --mounts ]; then
  mounts=(--mounts "${2:?}")
  shift 2
fi
: "${3:?usage: $0 [--mounts N] bindfs|sshfs|unionfs PROBE SCRATCH_PARENT [PROBE_ARG...]}"
kind=$1
probe=$2
parent=$3
shift 3
probe_args=("$@")
if [ ${#probe_args[@]} -eq 0 ]; then
  probe_args=(--rounds 15)
fi
# The game folder is named once the mounts are made: TMPDIR is the first
# then, and FUSE_MIRRORS lists the others.
# shellcheck disable=SC2016
exec bash "$(dirname "$0")/../../Support/run-on-fuse.sh" "${mounts[@]}" "$kind" "$parent" bash -c '
  folders=(--folder "$TMPDIR/crash-saves")
  while IFS= read -r mirror; do
    if [ -n "$mirror" ]; then
      folders+=(--mirror "$mirror/crash-saves")
    fi
  done <<<"$FUSE_MIRRORS"
  exec "$@" "${folders[@]}"' fuse-round "$probe" "${probe_args[@]}"
