#!/usr/bin/env bash
# Runs the display benchmark (build/bench/calculator_bench) on a real window with an accessibility
# bus, once without and once with a screen reader's client listening (listening_client.py), and
# gives the peak memory of the accessibility bus in each run: what a listening client adds to the
# calculator's times and memory, and to the bus's. Arguments go to the benchmark (digit counts).
#   bench/display_with_listener.sh [DIGITS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = "--on-bus" ]; then
  shift
  listening=$1
  shift
  listener_pid=
  if [ "$listening" = yes ]; then
    coproc LISTENER { exec /usr/bin/python3 "$root/bench/listening_client.py"; }
    listener_pid=$LISTENER_PID
    read -r ready <&"${LISTENER[0]}"
    [ "$ready" = listening ] || { echo "the listener did not start" >&2; exit 1; }
  fi
  "$root/build/bench/calculator_bench" "$@"
  if [ -n "$listener_pid" ]; then
    kill -TERM "$listener_pid"
    cat <&"${LISTENER[0]}"
  fi
  # The accessibility bus is the daemon that the bus launcher started.
  launcher=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '/uint32/ {print $2}')
  bus=$(pgrep -P "$launcher" dbus-daemon)
  echo "accessibility bus: peak $(awk '/VmHWM/ {print $2, $3}' "/proc/$bus/status")"
  exit 0
fi

for listening in no yes; do
  echo "== listening client: $listening"
  xvfb-run -a dbus-run-session -- "$root/scripts/accessibility-bus" "$0" --on-bus "$listening" "$@" 2>/dev/null
done
