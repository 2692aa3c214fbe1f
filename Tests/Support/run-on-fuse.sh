#!/usr/bin/env bash
# Runs a command whose files live on a FUSE mount, as a player's game folder
# on sshfs, a union mount or a network share does.
#   run-on-fuse.sh [--mounts N] KIND SCRATCH_PARENT COMMAND [ARG...]
# KIND is the file system: bindfs, sshfs (served by a local sftp-server over
# a pipe, no network), unionfs (unionfs-fuse with one writable branch) or
# gocryptfs (an encrypted folder with a fixed password, for runs by hand:
# the test command does not use it).
# Mounts a scratch folder made inside SCRATCH_PARENT, runs COMMAND in a
# process group of its own with TMPDIR set to the mount (so the test
# programs' temporary folders are made there), then unmounts and removes the
# scratch folder, also when the command fails or the script is stopped
# (only SIGKILL, which CTest's timeout sends, cannot be caught: fusermount
# -u what it left). With --mounts N the same folder is mounted N times, each
# mount of its own (for sshfs, its own sftp session), as machines that share
# a folder see it: TMPDIR is the first, and FUSE_MIRRORS lists the others,
# one a line.
# Exits with the command's status, 1 when the unmount does not go, or 77
# (skipped) after one line saying why where the machine cannot mount that
# file system: no /dev/fuse, a missing tool, a refused mount.
set -euo pipefail
mounts=1
if [ "${1:-}" = --mounts ] && [[ "${2:-}" =~ ^[1-9]$ ]]; then
  mounts=$2
  shift 2
fi
if [ $# -lt 3 ]; then
  echo "usage: $0 [--mounts N] bindfs|sshfs|unionfs|gocryptfs SCRATCH_PARENT COMMAND [ARG...]" >&2
  exit 2
fi
kind=$1
parent=$2
shift 2
skip()
{
  echo "$kind run SKIPPED: $1"
  exit 77
}
need()
{
  if ! command -v "$1" >/dev/null; then
    skip "$1 is missing (scripts/install-test-deps.sh installs it)"
  fi
}

if [ ! -c /dev/fuse ]; then
  skip "this machine has no /dev/fuse"
fi
case $kind in
  bindfs) need bindfs ;;
  sshfs)
    need sshfs
    need socat
    sftp_server=
    for candidate in /usr/lib/openssh/sftp-server /usr/libexec/openssh/sftp-server \
      "$(command -v sftp-server || true)"; do
      if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        sftp_server=$candidate
        break
      fi
    done
    if [ -z "$sftp_server" ]; then
      skip "sftp-server is missing (openssh-sftp-server, from scripts/install-test-deps.sh)"
    fi
    ;;
  unionfs) need unionfs ;;
  gocryptfs)
    if ! command -v gocryptfs >/dev/null; then
      skip "gocryptfs is missing (apt-get install gocryptfs)"
    fi
    ;;
  *)
    echo "$0: no such kind of mount: $kind" >&2
    exit 2
    ;;
esac
# Lazily: a writer killed a moment ago may not have closed its files yet. The
# mount leaves the mount table at once all the same, and bindfs, unionfs or
# gocryptfs ends when the last file closes (sshfs is ended below).
if command -v fusermount3 >/dev/null; then
  unmount=(fusermount3 -u -z)
elif command -v fusermount >/dev/null; then
  unmount=(fusermount -u -z)
else
  unmount=(umount -l)
fi

mkdir -p "$parent"
scratch=$(mktemp -d "$(realpath "$parent")/$kind-run.XXXXXX")
disk=$scratch/disk
mkdir "$disk"
# The mounts: mount, mount-2, mount-3, ...
all_mounts=("$scratch/mount")
for ((i = 2; i <= mounts; i++)); do
  all_mounts+=("$scratch/mount-$i")
done
mkdir "${all_mounts[@]}"
mounted=()
servers=()
command_group=
finish()
{
  local status=$?
  if [ -n "$command_group" ]; then
    kill -KILL -- "-$command_group" 2>/dev/null || true
    wait "$command_group" 2>/dev/null || true
  fi
  local made
  for made in "${mounted[@]}"; do
    if ! "${unmount[@]}" "$made"; then
      echo "cannot unmount $made: its scratch folder $scratch stays" >&2
      exit 1
    fi
  done
  # socat hands the stop on to sshfs and the sftp-server.
  local server
  for server in "${servers[@]}"; do
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  rm -rf "$scratch"
  exit "$status"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# socat reads a colon, a comma and a few more as its own; it splits its
# command on blanks, which no escape keeps.
socat_word()
{
  printf '%s' "$1" | sed 's/[][\\:,!"'"'"'(){}]/\\&/g'
}
if [ "$kind" = sshfs ] && [[ $sftp_server$scratch =~ [[:space:]] ]]; then
  echo "$0: socat cannot hand sshfs a path with blanks: $scratch" >&2
  exit 2
fi

# sshfs ends when its mount does not go; it is in the mount table once its
# sftp session is open and the mount made.
wait_for_sshfs()
{
  local mount=$1 server=$2
  local seconds=$((SECONDS + 30))
  until [ "$(findmnt -n -o FSTYPE --mountpoint "$mount" || true)" = fuse.sshfs ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $SECONDS -ge $seconds ]; then
      skip "sshfs did not mount: $(tail -n 1 "$log")"
    fi
    sleep 0.05
  done
}

# Without allow_other, which a user's mount may not ask for; the command
# runs as the mount's owner.
mount_one()
{
  local mount=$1
  local log
  log=$scratch/$kind-$(basename "$mount").log
  case $kind in
    bindfs)
      bindfs --no-allow-other "$disk" "$mount" 2>"$log" || skip "this machine refuses a FUSE mount: $(tail -n 1 "$log")"
      ;;
    sshfs)
      socat "EXEC:$(socat_word "$sftp_server")" \
        "EXEC:sshfs -f -o passive localhost\\:$(socat_word "$disk") $(socat_word "$mount")" 2>"$log" &
      servers+=($!)
      wait_for_sshfs "$mount" "$!"
      ;;
    unionfs)
      unionfs "$disk=RW" "$mount" 2>"$log" || skip "this machine refuses a FUSE mount: $(tail -n 1 "$log")"
      ;;
    gocryptfs)
      if [ ! -e "$disk/gocryptfs.conf" ]; then
        gocryptfs -q -init -extpass 'echo scratch' "$disk" >"$log" 2>&1 ||
          skip "gocryptfs -init failed: $(tail -n 1 "$log")"
      fi
      gocryptfs -q -extpass 'echo scratch' "$disk" "$mount" >>"$log" 2>&1 ||
        skip "this machine refuses a FUSE mount: $(tail -n 1 "$log")"
      ;;
  esac
  mounted+=("$mount")
}

for mount in "${all_mounts[@]}"; do
  mount_one "$mount"
done
mount=${all_mounts[0]}
more=
if [ "$mounts" -gt 1 ]; then
  more=", and $((mounts - 1)) more mounts of the same folder"
fi
echo "$kind run: files in $mount, file system type $(findmnt -n -o FSTYPE --mountpoint "$mount")$more"

# A group of its own, so that a stop kills what it is running too, before
# the unmount.
FUSE_MIRRORS=$(printf '%s\n' "${all_mounts[@]:1}") TMPDIR=$mount setsid "$@" &
command_group=$!
status=0
wait "$command_group" || status=$?
command_group=
exit "$status"
