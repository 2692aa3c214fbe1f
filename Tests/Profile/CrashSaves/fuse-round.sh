#!/usr/bin/env bash
# A short round of the save writers in a game folder on a FUSE mount, as a
# player's folder on sshfs, a union mount or a network share is: such file
# systems refuse the rename flags that a local disk grants, so the writers
# save there without them, and some show a file and its hard link under
# different inode numbers.
#   fuse-round.sh KIND PROBE SCRATCH_PARENT [PROBE_ARG...]
# Runs PROBE (CrashSavesProbe) in a game folder on a mount of KIND (bindfs,
# sshfs or unionfs) made inside SCRATCH_PARENT, with the arguments given
# (--rounds 15, the crash round of every writer, when none are). The mount,
# its removal and the exit status are Tests/Support/run-on-fuse.sh's: the
# probe's status, or 77 (skipped) where the machine cannot mount KIND.
set -euo pipefail
: "${3:?usage: $0 bindfs|sshfs|unionfs PROBE SCRATCH_PARENT [PROBE_ARG...]}"
kind=$1
probe=$2
parent=$3
shift 3
probe_args=("$@")
if [ ${#probe_args[@]} -eq 0 ]; then
  probe_args=(--rounds 15)
fi
# The game folder is named once the mount is made: TMPDIR is the mount then.
exec bash "$(dirname "$0")/../../Support/run-on-fuse.sh" "$kind" "$parent" \
  bash -c 'exec "$@" --folder "$TMPDIR/crash-saves"' fuse-round "$probe" "${probe_args[@]}"
