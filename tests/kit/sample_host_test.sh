#!/usr/bin/env bash
# The sample host's autopilot (--scripted, the print path): from its Game
# menu's Register command it goes through welcome, details, hardware, method and reminder, prints the card
# on the private PDF queue (a copy into the folder dovirir.ini names),
# reports registered, and ends by itself.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"

mkdir -p "$work/game/cards"
cp "$build_dir/bin/samplehost.exe" "$build_dir/bin/TALYFRM2.dll" "$build_dir/bin/DOVIRIR.dll" \
   "$source_dir/samplehost/product.ini" "$work/game/"
printf '[Library]\r\nPrint Folder=cards\r\n' >"$work/game/dovirir.ini"

status=0
(cd "$work/game" && timeout 180 "$source_dir/tools/wine-run" ./samplehost.exe --scripted) \
    >"$work/run.log" 2>"$work/run.err" || status=$?
output=$(tr -d '\r' <"$work/run.log")
echo "$output"
[ "$status" -eq 0 ] || { cat "$work/run.err" >&2; fail "the sample host ended with status $status"; }
screens=$(sed -n 's/^screen: \([a-z]*\): .*/\1/p' <<<"$output" | tr '\n' ' ')
[ "$screens" = "welcome details hardware method reminder " ] || fail "screens: $screens"
grep -qx 'Tallyform_Register returned 0' <<<"$output" || fail "no result line"
grep -qx 'timesRegistered=1 timesBypassed=0 timesRun=1 registered=1' <<<"$output" || fail "not registered"
[ "$(ls "$work/game/cards" | wc -l)" -eq 1 ] || fail "no printed card in the print folder"
grep -q 'Starfield Skirmish' "$work/game/cards"/* || fail "the card does not name the product"
