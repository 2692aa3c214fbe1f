#!/usr/bin/env bash
# A short round of the save writers in a game folder on a FUSE mount, as a
# player's folder on sshfs, ntfs-3g or a network share is: such file systems
# refuse the rename flags that a local disk grants, so the writers save
# there without them.
#   fuse-round.sh PROBE SCRATCH_PARENT [PROBE_ARG...]
# Mounts a scratch folder made inside SCRATCH_PARENT with bindfs, runs PROBE
# (CrashSavesProbe) in the mount with the arguments given (--rounds 15, the
# crash round of every writer, when none are), then unmounts and removes the
# scratch folder, also when the probe fails or the script is stopped (only
# SIGKILL, which CTest's timeout sends, cannot be caught: fusermount -u what
# it left).
# Exits with the probe's status, 1 when the mount does not go, or 77
# (skipped) after one line saying why where the machine cannot mount a FUSE
# file system: no /dev/fuse, no bindfs, a refused mount.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PROBE SCRATCH_PARENT [PROBE_ARG...]" >&2
  exit 2
fi
probe=$1
parent=$2
shift 2
probe_args=("$@")
if [ ${#probe_args[@]} -eq 0 ]; then
  probe_args=(--rounds 15)
fi
skip()
{
  echo "fuse round SKIPPED: $1"
  exit 77
}

if [ ! -c /dev/fuse ]; then
  skip "this machine has no /dev/fuse"
fi
if ! command -v bindfs >/dev/null; then
  skip "bindfs is missing (scripts/install-test-deps.sh installs it)"
fi
# Lazily: a writer killed a moment ago may not have closed its files yet. The
# mount leaves the mount table at once all the same, and bindfs ends when the
# last file closes.
if command -v fusermount3 >/dev/null; then
  unmount=(fusermount3 -u -z)
elif command -v fusermount >/dev/null; then
  unmount=(fusermount -u -z)
else
  unmount=(umount -l)
fi

mkdir -p "$parent"
scratch=$(mktemp -d "$(realpath "$parent")/fuse-round.XXXXXX")
mount=$scratch/mount
mkdir "$scratch/disk" "$mount"
mounted=false
probe_group=
finish()
{
  local status=$?
  if [ -n "$probe_group" ]; then
    kill -KILL -- "-$probe_group" 2>/dev/null || true
    wait "$probe_group" 2>/dev/null || true
  fi
  if "$mounted" && ! "${unmount[@]}" "$mount"; then
    echo "cannot unmount $mount: its scratch folder $scratch stays" >&2
    exit 1
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Without allow_other, which a user's mount may not ask for; the probe runs
# as the mount's owner.
if ! bindfs --no-allow-other "$scratch/disk" "$mount" 2>"$scratch/bindfs.log"; then
  skip "this machine refuses a FUSE mount: $(tail -n 1 "$scratch/bindfs.log")"
fi
mounted=true
echo "fuse round: game folder in $mount, file system type $(findmnt -n -o FSTYPE --mountpoint "$mount")"

# A group of its own, so that a stop kills the writer it is running too,
# before the unmount.
setsid "$probe" "${probe_args[@]}" --folder "$mount/crash-saves" &
probe_group=$!
status=0
wait "$probe_group" || status=$?
probe_group=
exit "$status"
