#!/usr/bin/env bash
# no_display_run.sh PROGRAM
# Starts the program where there is no display to show its windows on, with DISPLAY unset and
# with it naming a display that does not answer: each time it says in one line what it needs
# and ends with status 1, not with Qt's abort.
set -uo pipefail
program=$1
fail() {
  echo "no_display_run: $*" >&2
  exit 1
}
for display in "" ":7391"; do
  said=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    timeout 30 "$program" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY=\"$display\": status $status: $said"
  [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "DISPLAY=\"$display\": more than one line: $said"
  case "$said" in
    *"xvfb-run scripts/run"*) ;;
    *) fail "DISPLAY=\"$display\": it does not say what it needs: $said" ;;
  esac
done
echo "no_display_run: without a display the program says so in one line"
