# Sourced by the tests that drive the real program on a virtual display, with SOURCE and BUILD
# in source_dir and build: a folder of the test's own, $work, whose root/ stands for the root
# of the drive; the program started as scripts/start starts it; its windows found by their
# titles and menu items chosen as the user chooses them. The program and the folder go when
# the test ends.

work=$(mktemp -d)
program=
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/root"
export QT_QPA_PLATFORM=xcb
export ZENDAVO_DRIVE_ROOT=$work/root

# start_program [WORKBOOK]: the program, in the background.
start_program() {
  "$source_dir/scripts/start" "$build" "$@" &
  program=$!
}

# fail MESSAGE: ends the test, telling why.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

# window TITLE: the first shown window whose title matches, within a minute. A search that
# meets a window closing as it looks fails with an X error, so it is simply made again.
window() {
  local found deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$found" ] && echo "$found" && return 0
    sleep 0.1
  done
  return 1
}

# choose_in_file_menu WINDOW KEY...: opens the File menu of WINDOW with the mouse and chooses
# an item with the keyboard.
choose_in_file_menu() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  xdotool windowraise "$1"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + 12)) $((Y + 10)) click 1
  sleep 1
  xdotool key "${@:2}"
}
