#!/usr/bin/env bash
# Installs the tools that only the tests need (real clients of the files the
# game writes, the formatter), on top of scripts/install-deps.sh. Safe to run
# again: it returns quickly when all is there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev nlohmann-json3-dev
  xvfb xauth xdotool # a virtual display and real key presses for window tests
  lame python3 jq
  clang-format-16
  clang-19 libclang-rt-19-dev
  mold   # a linker many times faster than the system one (used when installed)
  ffmpeg # decodes the synthetic intro film as a reference decoder
  imagemagick
  sox    # soxi reads the extracted WAV files
  tiled  # tmxrasterizer renders the exported level maps
  bindfs # a FUSE mount for the crash test of the save writers
  # the saves on sshfs (to a local sftp-server over a pipe) and unionfs-fuse
  sshfs openssh-sftp-server socat unionfs-fuse
)

missing=()
for p in "${TEST_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
