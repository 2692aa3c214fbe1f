#!/usr/bin/env bash
# Installs what building and playing Talox need on a bare Debian 12 machine;
# scripts/install-test-deps.sh adds what the tests and benchmarks need. Safe
# to run again: it returns quickly when all is there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

BOOKWORM_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libxrandr-dev libvulkan-dev mesa-vulkan-drivers vulkan-tools vulkan-validationlayers
  glslc glslang-tools spirv-tools libenet-dev libstb-dev libpng-dev libfmt-dev
  zenity # the folder picker shown when no game folder is known
)
TRIXIE_PACKAGES=(libglfw3 libglfw3-dev libminiaudio-dev)

missing=()
for p in "${BOOKWORM_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# GLFW 3.4 and miniaudio only exist in Debian 13: fetch just those packages
# with a private apt state, leaving the system's sources untouched.
glfw_version=$(dpkg-query -W -f='${Version}' libglfw3-dev 2>/dev/null || true)
if [ ! -f /usr/include/miniaudio.h ] || ! dpkg --compare-versions "${glfw_version:-0}" ge 3.4; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if [ -z "$mirror" ]; then
    mirror=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  fi
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  echo "deb $mirror trixie main" > "$scratch/sources.list"
  mkdir -p "$scratch/lists/partial" "$scratch/cache/archives/partial"
  apt_private=(-o Dir::Etc::SourceList="$scratch/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$scratch/lists" -o Dir::Cache="$scratch/cache")
  $SUDO apt-get -qq "${apt_private[@]}" update
  (cd "$scratch" && $SUDO apt-get -qq "${apt_private[@]}" download "${TRIXIE_PACKAGES[@]}")
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$scratch"/*.deb
fi
