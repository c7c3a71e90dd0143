#!/usr/bin/env bash
# no_display_run.sh PROGRAM
# Starts the program where it cannot show its windows. With DISPLAY unset, naming a display
# that does not exist (a number of a display or screen out of range too), or naming one that
# takes a connection and never answers, it says in one line what it needs, within ten
# seconds, and ends with status 1, not with Qt's abort nor hung. Where Qt itself cannot start
# on a display that answers (a platform plugin that cannot load), Qt's own lines come first,
# then one line of the program's, which does not blame the display.
set -uo pipefail
program=$1
fail() {
  echo "no_display_run: $*" >&2
  exit 1
}
listener=
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null' EXIT

# The number of a display that takes connections and never answers, listening in the
# background on its abstract socket as an X server does.
silent=$(mktemp)
/usr/bin/python3 -c '
import socket, sys, time
for number in range(97, 200):
    listening = socket.socket(socket.AF_UNIX)
    try:
        listening.bind("\0/tmp/.X11-unix/X%d" % number)
    except OSError:
        continue
    listening.listen(8)
    print(number, flush=True)
    held = []
    listening.settimeout(60)
    try:
        while True:
            held.append(listening.accept()[0])
    except OSError:
        sys.exit(0)
' >"$silent" &
listener=$!
for _ in $(seq 600); do # a minute, which only a hang takes
  [ -s "$silent" ] && break
  sleep 0.1
done
[ -s "$silent" ] || fail "no silent display could be made"
silent_display=":$(cat "$silent")"
rm -f "$silent"

# Displays that nothing reaches: none by that number, or a number of a display (a client's
# int, a port) or of a screen (one of 255) out of range.
unreachable=(":7391" "localhost:99999999999999999999" ":99999999999999999999.5"
  "unix:4294967296" "localhost:59536" ":7391.99999999999999999999" ":0.255")
for display in "" "${unreachable[@]}" "$silent_display"; do
  started=$(date +%s)
  said=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    timeout 60 "$program" 2>&1 >/dev/null)
  status=$?
  took=$(($(date +%s) - started))
  [ "$status" -eq 1 ] || fail "DISPLAY=\"$display\": status $status: $said"
  [ "$took" -le 10 ] || fail "DISPLAY=\"$display\": it took $took seconds to say so"
  [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "DISPLAY=\"$display\": more than one line: $said"
  case "$said" in
    *"DISPLAY"*"xvfb-run zendavo"*"xvfb-run scripts/run"*) ;;
    *) fail "DISPLAY=\"$display\": it does not say what it needs: $said" ;;
  esac
  case "$display" in
    "") expected="DISPLAY is not set" ;;
    "$silent_display") expected="DISPLAY=\"$display\" takes a connection but did not answer" ;;
    *) expected="DISPLAY is \"$display\" and cannot be reached" ;;
  esac
  case "$said" in
    *"$expected"*) ;;
    *) fail "DISPLAY=\"$display\": it does not say \"$expected\": $said" ;;
  esac
done

said=$("$(dirname "$0")/virtual_display.sh" env QT_QPA_PLATFORM=nosuchplugin timeout 60 "$program" \
  2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "a plugin that cannot load: status $status: $said"
case "$said" in
  *'"nosuchplugin"'*) ;;
  *) fail "a plugin that cannot load: Qt's lines are not given: $said" ;;
esac
last=$(printf '%s\n' "$said" | tail -n 1)
case "$last" in
  "zendavo: Qt could not start"*"QT_QPA_PLATFORM=nosuchplugin"*) ;;
  *) fail "a plugin that cannot load: the program's own line does not come last: $said" ;;
esac
case "$said" in
  *"no display"*) fail "a plugin that cannot load is blamed on the display: $said" ;;
esac
echo "no_display_run: where the windows cannot be shown the program says why"
