#!/usr/bin/env bash
# own_workbook_run.sh SOURCE BUILD, on a virtual display (virtual_display.sh).
# Starts the real program as scripts/run starts it on an engineer's own workbook in a
# folder of its own, chooses File > column and then File > exit with the mouse and the
# keyboard, and checks that the command wrote into that workbook, keeping it as it was
# in its .bak, and into no other workbook, that the drawing went beside it and that the
# program said where.
set -euo pipefail
source_dir=$1
build=$2

source "$source_dir/tests/app/desktop.sh"
mkdir "$work/desk"
cp "$build/examples/zendavo.xlsm" "$work/desk/tower.xlsm"
cp "$build/examples/zendavo.xlsm" "$work/before.xlsm"
start_program "$work/desk/tower.xlsm" >"$work/said"

main=$(window '^Zendavo   [|]   Zendavo$') || fail "the main window did not appear"
choose_in_file_menu "$main" Down Return # the first item: column
window '^complete$' >/dev/null || fail "the column command did not complete"
# The notice comes at the command's very end, and what is done before that end is lost.
rests || fail "the program did not come to rest after the column command"
choose_in_file_menu "$main" Up Return # the last shown item: exit
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qxF "zendavo: Drawing1 is saved in $work/desk/Drawing1.dxf" "$work/said" ||
  fail "the program did not say where the drawing went: $(cat "$work/said")"

cmp -s "$work/before.xlsm" "$work/desk/tower.xlsm.bak" || fail "tower.xlsm.bak is not the workbook as it was"
cmp -s "$work/before.xlsm" "$work/desk/tower.xlsm" && fail "the column command wrote nothing into tower.xlsm"
/usr/bin/python3 -c 'import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])' "$work/desk/tower.xlsm" ||
  fail "tower.xlsm as written cannot be read"
[ "$(ls "$work/desk")" = "$(printf 'Drawing1.dxf\ntower.xlsm\ntower.xlsm.bak')" ] ||
  fail "the workbook's folder holds $(ls "$work/desk" | tr '\n' ' ')"
for sample in zendavo.xlsm zendhavo.xlsm; do
  cmp -s "$build/examples/$sample" "$work/root/$sample" || fail "$sample was written"
done
ls "$work/root" | grep -q '\.bak$' && fail "a workbook of the drive root was overwritten"
ls "$work/root"/Drawing*.dxf >/dev/null 2>&1 && fail "a drawing went to the drive root"
echo "own_workbook_run: the column command wrote into the engineer's own workbook only, the drawing beside it"
