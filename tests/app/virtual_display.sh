#!/usr/bin/env bash
# virtual_display.sh COMMAND...: runs COMMAND on a virtual display of its own (Xvfb, 1600 x
# 1200), then ends the display and waits until it is gone. The server takes a display number
# that no other server holds (-displayfd), so that a display still ending from an earlier test
# cannot answer in its place, as one did for xvfb-run -a on a busy machine.
set -euo pipefail
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 600); do # a minute, which only a hang takes
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -s "$ready" ] || {
  echo "virtual_display: Xvfb did not start" >&2
  exit 1
}
DISPLAY=":$(head -n 1 "$ready")"
export DISPLAY
"$@"
