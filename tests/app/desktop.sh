# Sourced by the tests that drive the real program on a virtual display, with SOURCE and BUILD
# in source_dir and build: a folder of the test's own, $work, whose root/ stands for the root
# of the drive; the program started as scripts/start starts it; its windows found by their
# titles and menu items chosen as the user chooses them. The user's data folder
# ($XDG_DATA_HOME) is $work/data. The program and the folder go when the test ends.

work=$(mktemp -d)
program=
trap 'if [ -n "$program" ] && kill "$program" 2>/dev/null; then wait "$program" || true; fi
  rm -rf "$work"' EXIT
mkdir "$work/root"
export QT_QPA_PLATFORM=xcb
export ZENDAVO_DRIVE_ROOT=$work/root
export XDG_DATA_HOME=$work/data

# start_program [WORKBOOK]: the program, in the background.
start_program() {
  "$source_dir/scripts/start" "$build" "$@" &
  program=$!
}

# fail MESSAGE: ends the test, telling why and which windows are shown.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  local shown
  for shown in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    echo "  shown: $shown $(xdotool getwindowname "$shown" 2>/dev/null)" >&2
  done
  exit 1
}

# eventually COMMAND...: runs COMMAND every tenth of a second until it succeeds; false where it
# has not within a minute, which only a hang takes.
eventually() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# rests: waits until the program's main thread has slept for a second without taking any
# processor time, as it does once a command is over and it waits for the user; false where it
# has not within a minute.
rests() {
  local deadline=$((SECONDS + 60)) fields state utime stime ticks quiet=0 last=
  while [ "$SECONDS" -lt "$deadline" ]; do
    fields=$(cat "/proc/$program/task/$program/stat" 2>/dev/null) || return 1
    read -r state _ _ _ _ _ _ _ _ _ _ utime stime _ <<<"${fields##*) }"
    ticks=$((utime + stime))
    if [ "$state" = S ] && [ "$ticks" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$ticks
    [ "$quiet" -ge 5 ] && return 0
    sleep 0.2
  done
  return 1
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

# choose_in_file_menu WINDOW KEY...: opens the File menu of WINDOW with the mouse and, once it
# shows, chooses an item with the keyboard.
choose_in_file_menu() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  xdotool windowraise "$1"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + 12)) $((Y + 10)) click 1
  /usr/bin/python3 "$source_dir/tests/app/menu_shown.py" || fail "the File menu did not open"
  xdotool key "${@:2}"
}
