#!/usr/bin/env bash
# Fails when code under Source/ includes a header of a subsystem listed later
# in the library order of Source/CMakeLists.txt, or when an entry of that list
# sits inside a later one: a layer only ever uses the layers below it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t layers < <(sed -n '/^set(TALOX_SUBSYSTEMS/,/^)/{/^set(/d;/^)/d;s/#.*//;s/[[:space:]]//g;/./p}' \
  Source/CMakeLists.txt)
if [ "${#layers[@]}" -eq 0 ]; then
  echo "no subsystem list in Source/CMakeLists.txt" >&2
  exit 1
fi
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    case "${layers[$i]}/" in
      "${layers[$j]}/"*)
        echo "Source/${layers[$i]} is listed before Source/${layers[$j]}, which holds it" >&2
        status=1
        ;;
    esac
  done
done
for folder in Source/*/; do
  folder=${folder#Source/}
  folder=${folder%/}
  listed=0
  for layer in "${layers[@]}"; do
    case "$layer/" in "$folder/"*) listed=1 ;; esac
  done
  if [ "$listed" -eq 0 ]; then
    echo "Source/$folder is in no layer of Source/CMakeLists.txt" >&2
    status=1
  fi
done
# A file belongs to the longest listed folder its path starts with; so does
# an included header.
git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- 'Source/*' | awk -v list="${layers[*]}" '
function layer(path,   i, best, length_best) {
    best = 0
    length_best = 0
    for (i = 1; i <= count; i++) {
        if (index(path, names[i] "/") == 1 && length(names[i]) > length_best) {
            best = i
            length_best = length(names[i])
        }
    }
    return best
}
BEGIN { count = split(list, names, " ") }
{
    split($0, fields, ":")
    from = layer(substr(fields[1], length("Source/") + 1))
    match($0, /"[^"]+"/)
    header = substr($0, RSTART + 1, RLENGTH - 2)
    to = layer(header)
    if (from > 0 && to > from) {
        printf "%s:%s: %s includes %s of %s, a later layer\n", fields[1], fields[2], names[from], header, names[to]
        bad = 1
    }
}
END { exit bad }' >&2 || status=1
exit "$status"
