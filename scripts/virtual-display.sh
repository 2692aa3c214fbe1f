#!/usr/bin/env bash
# Runs a command under a virtual X display of its own (Xvfb, 1280 x 1024,
# 24-bit) and returns its status:  scripts/virtual-display.sh COMMAND [ARG...]
#
# The server picks a free display number itself (-displayfd), so several runs
# on one machine can never pick the same one. It never resets: a server that
# resets when its last set-up client leaves (an xdotool call of a test, say)
# also drops every client still setting up its connection, such as a game
# opening its window, whose glfwInit then fails.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

scratch=$(mktemp -d)
server=
finish()
{
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT

# The server writes its display number once it accepts clients, or closes
# the pipe unwritten when it cannot start. A loaded machine fails a start now
# and then (its keyboard map compiler timing out): a few tries tell that from
# a machine that cannot run one.
number=
for _ in 1 2 3; do
  rm -f "$scratch/ready"
  mkfifo "$scratch/ready"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/ready" 2>"$scratch/server.log" &
  server=$!
  read -r -t 120 number <"$scratch/ready" || true
  if [ -n "$number" ]; then
    break
  fi
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
done
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/server.log" >&2
  exit 1
fi

set +e
DISPLAY=":$number" "$@"
status=$?
set -e
exit "$status"
