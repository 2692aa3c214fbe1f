#!/usr/bin/env bash
# Installs the dependencies, builds Talox and the demo game folder, and runs
# Talox with the arguments given. Without a game folder argument, and while
# Talox remembers no game folder yet, it plays the demo folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALOX_TESTS=OFF -DTALOX_BENCH=OFF >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target Talox talox-demo-folder

# The remembered folder lives where Talox keeps it: OpenTalox/game-folder.txt
# in APPDATA, else an absolute XDG_CONFIG_HOME, else ~/.config.
remembered_file() {
  local config="${APPDATA:-}"
  if [ -z "$config" ]; then
    if [[ "${XDG_CONFIG_HOME:-}" == /* ]]; then config="$XDG_CONFIG_HOME"; else config="${HOME:-}/.config"; fi
  fi
  echo "$config/OpenTalox/game-folder.txt"
}

# True when the arguments name a game folder or run a tool: any argument
# that is not an option nor the value of one.
names_folder_or_tool() {
  local expect_value=0 argument lower
  for argument in "$@"; do
    if [ "$expect_value" -eq 1 ]; then expect_value=0; continue; fi
    lower="${argument,,}"
    case "$lower" in
      -extract|--extract|-compress|--compress|-verify-extract|--verify-extract) return 0 ;;
      -level|--level|-start|--start|-join|--join|-dump-gaf|--dump-gaf) expect_value=1 ;;
      -*) ;;
      *) return 0 ;;
    esac
  done
  return 1
}

arguments=("$@")
remembered="$(remembered_file)"
if ! names_folder_or_tool "$@" && [ ! -s "$remembered" ]; then
  echo "No game folder given or remembered: playing the demo folder $root/build/DemoGame"
  arguments=("$root/build/DemoGame" "$@")
fi
exec "$root/build/Source/Talox" "${arguments[@]}"
