#!/usr/bin/env bash
# The guide's own game (examples/game-host, as the kit ships it) built by the
# commands of the guide's code blocks, in the kit unpacked from the release
# archive, from a scratch folder outside the tree: with the kit's MinGW toolchain file, with a plain MinGW toolchain
# file of the game's own, with the kit's clang-cl toolchain file, and with
# clang-cl and lld-link by hand. Each build imports only Windows' DLLs and
# TALYFRM2.dll (no MinGW runtime DLL), and each game is played under Wine
# from another process (Game > Register..., the forms, Send) to a receiver
# on the loopback address, with the guide's dovirir.ini: the receiver stores the record and the game adds
# the call's counters to the totals it keeps.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"
unpack_release_kit

receiver="$build_dir/native/receiver/tallyform-receiver"
[ -x "$receiver" ] || fail "no receiver at $receiver (scripts/build.sh builds it)"
receiver_pid=""
stop_receiver() {
    if [ -n "$receiver_pid" ]; then
        kill "$receiver_pid" 2>/dev/null || true
        wait "$receiver_pid" 2>/dev/null || true
    fi
}
trap 'stop_receiver; rm -rf "$work"' EXIT
timeout 300 "$receiver" serve --listen 127.0.0.1:0 --db "$work/registrations.db" \
    --port-file "$work/port" --log "$work/receiver.log" >"$work/receiver.out" 2>&1 &
receiver_pid=$!
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || { cat "$work/receiver.out" >&2; fail "the receiver did not start"; }
port=$(cat "$work/port")

i686-w64-mingw32-gcc-posix -std=c89 -Wall -Wextra -pedantic -Werror -static \
    "$here/hosts/game_driver.c" -o "$work/game_driver.exe" || fail "building the driver"

# Windows' own DLLs a game may import besides TALYFRM2.dll.
system_dlls=" kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll comdlg32.dll shell32.dll "

records() { sqlite3 "$work/registrations.db" 'SELECT count(*) FROM registrations;' 2>/dev/null || echo 0; }

# Checks the game the block built into <dir>/game-build and plays it; the
# player's last name is <name>.
check_game() {
    local block=$1 dir=$2 name=$3
    local game="$dir/game-build"
    local file
    for file in game_host.exe TALYFRM2.dll DOVIRIR.dll product.ini; do
        [ -f "$game/$file" ] || fail "$block: $file is not in game-build/"
    done
    cmp -s "$kit/bin/TALYFRM2.dll" "$game/TALYFRM2.dll" || fail "$block: TALYFRM2.dll is not the kit's"
    cmp -s "$kit/examples/game-host/product.ini" "$game/product.ini" || fail "$block: product.ini is not the game's"

    local dlls dll
    dlls=$(i686-w64-mingw32-objdump -p "$game/game_host.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    grep -qx 'talyfrm2.dll' <<<"$dlls" || fail "$block: game_host.exe does not import TALYFRM2.dll"
    for dll in $dlls; do
        [ "$dll" = talyfrm2.dll ] || [[ "$system_dlls" == *" $dll "* ]] ||
            fail "$block: game_host.exe imports $dll, which the game does not ship"
    done

    guide_block game-dovirir "<port>=$port" >"$game/dovirir.ini"
    # Totals of earlier runs: the game reads them at start and adds this one.
    printf 'timesRegistered=0 timesBypassed=2 timesRun=2 registered=0\n' >"$game/totals.txt"
    local before status=0 game_status=0 pid
    before=$(records)
    (cd "$game" && exec timeout 180 "$source_dir/tools/wine-run" ./game_host.exe) >"$dir/game.log" 2>&1 &
    pid=$!
    (cd "$work" && timeout 150 "$source_dir/tools/wine-run" ./game_driver.exe 120 "$name") \
        >"$dir/driver.log" 2>"$dir/driver.err" || status=$?
    wait "$pid" || game_status=$?
    tr -d '\r' <"$dir/driver.log"
    [ "$status" -eq 0 ] || { cat "$dir/driver.err" "$dir/game.log" >&2; fail "$block: the registration did not succeed ($status)"; }
    [ "$game_status" -eq 0 ] || { cat "$dir/game.log" >&2; fail "$block: the game ended with status $game_status"; }
    [ "$(tr -d '\r' <"$game/totals.txt")" = 'timesRegistered=1 timesBypassed=2 timesRun=3 registered=1' ] ||
        { cat "$game/totals.txt" >&2; fail "$block: the game's totals are not those of one more, delivered registration"; }
    [ "$(records)" -eq $((before + 1)) ] || fail "$block: the receiver did not store the record"
    sqlite3 "$work/registrations.db" 'SELECT record FROM registrations ORDER BY receipt DESC LIMIT 1;' |
        grep -q "^TF1SKR	Anne	$name	12 Main St\.	Fairhaven	OR	97555	" ||
        fail "$block: the stored record is not the one typed in"
}

run_guide_block mingw-game "$work/mingw"
check_game mingw-game "$work/mingw" Mingw
run_guide_block own-toolchain "$work/own" "<your toolchain>=$here/hosts/plain-mingw.cmake"
check_game own-toolchain "$work/own" Plain
run_guide_block msvc-game "$work/msvc"
grep -q 'TALYFRM2.lib' "$work/msvc/game-build/CMakeFiles/game_host.dir/link.txt" ||
    fail "msvc-game: the game did not link lib/TALYFRM2.lib"
check_game msvc-game "$work/msvc" Msvc
run_guide_block msvc-by-hand "$work/hand"
check_game msvc-by-hand "$work/hand" Byhand
echo "the guide's game: built four ways, each registered over TCP"
