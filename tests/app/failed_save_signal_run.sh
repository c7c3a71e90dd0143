#!/usr/bin/env bash
# failed_save_signal_run.sh SOURCE BUILD, on a virtual display (virtual_display.sh).
# The real program as the engineer meets it after a kill. A run of the driver saves a setting
# and is killed, leaving its recovery copy, and the workbook is made read-only. The program,
# started on it, asks whether to continue from the copy (Yes, with the keyboard) and says
# that the workbook cannot be written back (OK); File > exit then cannot save it and asks
# where the changes are to go. While that question waits, the session ends (SIGTERM): the
# changes go to a recovery file beside the workbook that the terminal names and the next
# start offers, within two seconds of that the program has ended, and neither a lock of its
# own nor its recovery copy is left.
set -euo pipefail
source_dir=$1
build=$2

source "$source_dir/tests/app/desktop.sh"
recovery=$XDG_DATA_HOME/zendavo/recovery
mkdir "$work/desk"
workbook=$work/desk/tower.xlsm
cp "$build/examples/zendavo.xlsm" "$workbook"

QT_QPA_PLATFORM=offscreen "$build/zendavo-drive" --workbook "$workbook" --log "$work/drive.jsonl" \
  "menu:tools/column and beam" "type:Form2.Text3=12" click:Form2.Command3 "wait-for:$work/never" \
  >/dev/null 2>&1 &
drive=$!
copied() {
  ls "$recovery"/*.xlsm >/dev/null 2>&1
}
eventually copied
kill -KILL "$drive"
{ wait "$drive" || true; } 2>/dev/null
ls "$recovery"/*.xlsm >/dev/null 2>&1 || fail "the killed run left no recovery copy"
chmod a-w "$workbook"
lock="$work/desk/.~lock.tower.xlsm#"
left=$(cat "$lock" 2>/dev/null || true) # the killed run's, which a read-only workbook keeps

start_program "$workbook" 2>"$work/said"

# answer KEY WHAT: presses KEY in the program's message box that asks or tells WHAT, and
# waits for the box to go.
answer() {
  local box shown
  box=$(window '^Zendavo$') || fail "$2 did not appear"
  xdotool windowfocus --sync "$box" key "$1"
  eventually box_gone "$box" || fail "$2 did not go"
}

# box_gone BOX: whether the message box BOX is no longer shown.
box_gone() {
  ! xdotool search --onlyvisible --name '^Zendavo$' 2>/dev/null | grep -qx "$1"
}

answer Return "the question whether to continue from the recovery copy"
answer Return "the notice that the workbook cannot be written back"
main=$(window '^Zendavo   [|]   Zendavo$') || fail "the main window did not appear"
choose_in_file_menu "$main" Up Return # the last shown item: exit
window '^Zendavo$' >/dev/null || fail "the failed save's question did not appear"
rests || fail "the program did not come to wait for an answer"

# The session ends; the program is watched until it has ended (a zombie), noting when the
# terminal names the recovery file, that is when its save is over. Its state is read first, so
# that an end seen comes after the line.
kill -TERM "$program"
saved= deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  state=$(cat "/proc/$program/stat" 2>/dev/null) || break
  read -r state _ <<<"${state##*) }"
  [ -z "$saved" ] && grep -q 'were saved in the recovery file' "$work/said" && saved=$(date +%s%N)
  [ "$state" = Z ] && break
  sleep 0.02
done
ended=$(date +%s%N)
[ "$SECONDS" -lt "$deadline" ] || kill -KILL "$program"
status=0
{ wait "$program" || status=$?; } 2>/dev/null
program=
[ "$status" -eq 1 ] || fail "the program ended with status $status, not 1 for a save that failed"
[ -n "$saved" ] || fail "the terminal does not name the recovery file: $(cat "$work/said")"
took=$(((ended - saved) / 1000000))
[ "$took" -le 2000 ] || fail "the program took $took ms to end after its recovery file was saved"

kept=$(sed -n 's/.*were saved in the recovery file \(.*\)$/\1/p' "$work/said")
[ -n "$kept" ] || fail "the terminal does not name the recovery file: $(cat "$work/said")"
[ "$(dirname "$kept")" = "$work/desk" ] || fail "the recovery file is not beside the workbook: $kept"
printf '{"sheets": 22, "cells": [[14, "D13", "n", 12]]}' >"$work/expected.json"
/usr/bin/python3 "$source_dir/tests/sheet/openpyxl_check.py" check "$kept" "$work/expected.json" ||
  fail "the recovery file does not hold the setting"
[ "$(cat "$lock" 2>/dev/null || true)" = "$left" ] || fail "the program left a lock of its own"
! ls "$recovery"/*.xlsm >/dev/null 2>&1 || fail "the recovery copy is left: $(ls "$recovery")"
QT_QPA_PLATFORM=offscreen "$build/zendavo-drive" --workbook "$workbook" --log "$work/next.jsonl" \
  --answer no >/dev/null 2>&1 || true
grep -q "A recovery copy of them was written on" "$work/next.jsonl" ||
  fail "the next start does not offer the recovery file: $(cat "$work/next.jsonl")"
echo "failed_save_signal_run: the session's end answered the failed save with a recovery file, at once"
