#!/usr/bin/env bash
# desk_run.sh SOURCE BUILD, on a virtual display (virtual_display.sh).
# Starts the real program as scripts/run starts it on the sample building. A double-click on
# "Column drawings" runs the column command once; the drawing is saved with the CAD window's
# File > Save. Then the CAD window is closed with its close box, and a click well after the
# first command runs the command again and brings the window back; the program writes the
# drawing to its own file again when it ends, keeping what the save wrote as its .bak. Each
# must be, byte for byte, what zendavo-drive draws with one and with two commands.
set -euo pipefail
source_dir=$1
build=$2

source "$source_dir/tests/app/desktop.sh"
start_program

# shown TITLE: whether a window whose title matches is shown.
shown() {
  xdotool search --onlyvisible --name "$1" >/dev/null
}

# close_box WINDOW: the close box of its title bar, as a window manager would give it; waits
# until the window is no longer shown.
close_box() {
  /usr/bin/python3 "$source_dir/tests/app/close_box.py" "$1"
}

# Clicks "Column drawings" COUNT times, 60 ms apart, and waits for the command's notice. The
# main window is 13965 x 7170 twips below its menu bar, and the button's middle lies at
# (4640, 5730) twips, 15 twips to a pixel.
click_column_drawings() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  xdotool windowraise "$main"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 4640 / 15)) $((Y + HEIGHT - 7170 / 15 + 5730 / 15)) \
    click --repeat "$1" --delay 60 1
  window '^complete$' >/dev/null || fail "the column command did not complete"
  # The notice comes at the command's very end, and a click before that end is lost.
  rests || fail "the program did not come to rest after the column command"
}

main=$(window '^Zendavo   [|]   Zendavo$') || fail "the main window did not appear"
cad=$(window '^CAD ') || fail "the CAD window did not appear"

click_column_drawings 2
choose_in_file_menu "$cad" Down Down Return # the second item, after New: Save
window '^CAD .*Drawing1[.]dxf[]]$' >/dev/null || fail "the CAD window's Save wrote no drawing"

close_box "$cad" || fail "the CAD window did not close"
close_box "$(window '^complete$')" || fail "the notice did not close"
click_column_drawings 1
shown '^CAD .*Drawing1[.]dxf[]]$' || fail "the CAD window did not come back with the drawing"
choose_in_file_menu "$main" Up Return # the last shown item: exit
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status"

mkdir "$work/reference"
cp "$build/examples/zendavo.xlsm" "$build/examples/zendhavo.xlsm" "$work/reference"
cd "$work/reference"
for commands in 1 2; do
  actions=()
  for _ in $(seq $commands); do actions+=(menu:File/column); done
  QT_QPA_PLATFORM=offscreen "$build/zendavo-drive" --no-spreadsheet --drive-root . \
    --save-drawing "$commands.dxf" "${actions[@]}" >/dev/null
done
cmp -s 1.dxf "$work/root/Drawing1.dxf.bak" ||
  fail "the drawing after the double-click is not what one column command draws"
cmp -s 2.dxf "$work/root/Drawing1.dxf" ||
  fail "the drawing after the later click is not what two column commands draw"
[ -e "$work/root/Drawing2.dxf" ] && fail "the end wrote the saved drawing to another file"
echo "desk_run: the CAD window came back, and a double-click ran one command, a later click another"
