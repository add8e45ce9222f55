#!/usr/bin/env bash
# Takes a screenshot of every screen of the registration card, as a person
# sees it: starts Xvfb on a free display, runs the sample host's autopilot in
# the Wine prefix with the X11 driver (.wine-x11, inside a Wine virtual
# desktop so that Wine draws the captions and frames itself) and captures the
# whole screen once per screen.
#
#   tools/screenshots.sh [--pause-ms N] [--out DIR] [--docs]
#                        [--product-ini FILE] [--name NAME]
#
# The autopilot's tour (samplehost.exe --scripted --tour --pause-ms N) runs
# two registrations that between them show all eleven screens: welcome,
# details, required, missing-field message, hardware, method, outside line,
# status window, problem, success (the send path, with a modem whose line is
# busy until the problem screen, then answers) and reminder (the print path).
# For that the script starts, on the loopback address only: the receiver with
# a temporary database, the Hayes modem simulator on a pty mapped to COM6 of
# the X11 prefix (its call bridged to the receiver) and a private print server
# with a PDF queue; all are stopped at the end.
#
# The host fills each screen, prints a "screen: <name>: <caption>" line and
# leaves the screen shown for N ms (default 2000); the script copies Xvfb's
# framebuffer (an XWD image, -fbdir) a while after each line and writes the
# PNGs with python3 at the end: DIR/NN-<name>.png for every capture and
# DIR/screen-<name>.png for the first capture of each screen (DIR defaults to
# out/screenshots). --docs copies the screen-*.png into docs/images/, the
# pictures of docs/screens.md. --product-ini puts FILE beside the DLL in
# place of the sample host's product.ini (a rebranded, reworded product),
# --name writes DIR/NAME-<name>.png in place of screen-<name>.png (and
# --docs copies those). No extra X tools needed. Stops the Xvfb it
# started, and the prefix's wineserver only if it started it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
prefix="$top/.wine-x11"
shots="$top/out/screenshots"
size=1024x768

pause=2000
docs=0
product_ini="$top/samplehost/product.ini"
name_prefix=screen
while [ $# -gt 0 ]; do
    case "$1" in
        --pause-ms) pause="${2:-}"; shift 2 ;;
        --out) shots="${2:?}"; shift 2 ;;
        --docs) docs=1; shift ;;
        --product-ini) product_ini="${2:?}"; shift 2 ;;
        --name) name_prefix="${2:?}"; shift 2 ;;
        *) echo "usage: $0 [--pause-ms N] [--out DIR] [--docs] [--product-ini FILE] [--name NAME]" >&2; exit 2 ;;
    esac
done
case "$pause" in
    ''|*[!0-9]*) echo "screenshots: --pause-ms wants a number of milliseconds" >&2; exit 2 ;;
esac
[ "$pause" -ge 500 ] || { echo "screenshots: --pause-ms must be at least 500" >&2; exit 2; }
case "$name_prefix" in
    ''|*[!a-z0-9-]*) echo "screenshots: --name wants lower-case letters, digits and dashes" >&2; exit 2 ;;
esac
[ -f "$product_ini" ] || { echo "screenshots: no product.ini at $product_ini" >&2; exit 2; }
product_ini=$(cd "$(dirname "$product_ini")" && pwd)/$(basename "$product_ini")
# The capture comes this long after the "screen:" line: the screen is painted
# by then and still shown.
settle=$(awk -v p="$pause" 'BEGIN { printf "%.3f", p / 3000 }')

# What is needed: the build tools, Wine with its own fonts and Xvfb
# (scripts/setup.sh); python3 for the PNGs.
"$top/scripts/setup.sh"
missing=()
command -v python3 >/dev/null 2>&1 || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
    echo "screenshots: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
TALLYFORM_WINEPREFIX="$prefix" TALLYFORM_GRAPHICS=x11 "$top/scripts/setup.sh"
# TALLYFORM_SKIP_BUILD=1 takes the build as it is (the test of this script
# runs beside other tests, which must not see their modules relinked).
if [ -z "${TALLYFORM_SKIP_BUILD:-}" ]; then
    "$top/scripts/build.sh" --run
fi
receiver="$build/native/receiver/tallyform-receiver"

mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
rm -f "$shots"/[0-9][0-9]-*.png "$shots/$name_prefix"-*.png

work=$(mktemp -d)
xvfb_pid=""
receiver_pid=""
cups_started=0
own_wineserver=0
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
    if [ -n "$receiver_pid" ]; then
        kill "$receiver_pid" 2>/dev/null || true
        wait "$receiver_pid" 2>/dev/null || true
    fi
    if [ "$cups_started" -eq 1 ]; then
        "$top/tests/print/cups-private.sh" stop "$work/print-server" >/dev/null 2>&1 || true
    fi
    if [ "$own_wineserver" -eq 1 ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself (-displayfd), keeps its framebuffer in
# $work/Xvfb_screen0 and draws no pointer over the screens.
Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work" -nolisten tcp -noreset -nocursor \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "screenshots: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(tr -dc 0-9 < "$work/display")"
export DISPLAY
echo "screenshots: Xvfb on display $DISPLAY"

# "wineserver -k0" sends no signal; it only tells whether a server runs.
if ! wineserver -k0 2>/dev/null; then
    wineserver -p
    own_wineserver=1
fi
# The first Wine process of a server starts Wine's service processes, which
# inherit its standard output: start them from one whose output goes nowhere,
# so that no pipe read below is held open by them.
TALLYFORM_WINEPREFIX="$prefix" "$top/tools/wine-run" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

# The receiver, the print server and the game folder with its settings:
# send by modem on COM6, print on the PDF queue.
"$receiver" serve --listen 127.0.0.1:0 --db "$work/registrations.db" --products SKR \
    --port-file "$work/receiver.port" --log "$work/receiver.log" >/dev/null &
receiver_pid=$!
for _ in $(seq 100); do
    [ -s "$work/receiver.port" ] && break
    sleep 0.1
done
[ -s "$work/receiver.port" ] || { echo "screenshots: the receiver did not start" >&2; exit 1; }
echo "screenshots: receiver on 127.0.0.1:$(cat "$work/receiver.port")"
"$top/tests/print/cups-private.sh" start "$work/print-server" >/dev/null
cups_started=1
export CUPS_SERVER="$work/print-server/cups.sock"
mkdir -p "$work/game/cards"
cp "$build/bin/samplehost.exe" "$build/bin/TALYFRM2.dll" "$build/bin/DOVIRIR.dll" "$work/game/"
cp "$product_ini" "$work/game/product.ini"
printf '[Library]\r\nTransport=modem\r\nCOM Port=COM6\r\nPrinter=Tallyform-PDF\r\nPrint Folder=cards\r\n' \
    >"$work/game/dovirir.ini"

# The modem's line is busy (each dial takes a second) until the problem
# screen shows; then the profile makes it answer, slowly enough for the
# status window to be captured.
dial_delay=$(awk -v p="$pause" 'BEGIN { printf "%.1f", p / 1000 }')
# The host's output goes to a file: Wine's own service processes, started
# along with it, keep its standard output open after it ends.
(cd "$work/game" && TALLYFORM_WINEPREFIX="$prefix" timeout 600 python3 "$top/tests/modem/modem_fixture.py" \
    --com COM6 --dir "$work/modem" --sim-arg=--bridge --sim-arg="127.0.0.1:$(cat "$work/receiver.port")" \
    --sim-arg=--dial=busy --sim-arg=--dial-delay=1 -- \
    "$top/tools/wine-run" explorer "/desktop=tallyform-screenshots,$size" samplehost.exe \
    --scripted --tour --pause-ms "$pause") >"$work/host.log" 2>&1 &
host_pid=$!

count=0
names=()
finished=0
while IFS= read -r line; do
    line=${line%$'\r'}
    echo "$line"
    case "$line" in
        "Tallyform_Register returned "*) finished=1 ;;
        "screen: "*)
            rest=${line#screen: }
            name=${rest%%: *}
            if [ "$name" = other ]; then
                name=$(printf '%s' "${rest#*: }" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-')
                name=${name#-}
                name=${name%-}
            fi
            name=${name:-screen}
            count=$((count + 1))
            if [ "$name" = problem ]; then
                printf 'dial=connect\ndial_delay=%s\n' "$dial_delay" >"$work/modem/profile.txt"
            fi
            sleep "$settle"
            cp "$work/Xvfb_screen0" "$work/$count.xwd"
            names+=("$(printf '%02d' "$count")-$name")
            ;;
    esac
done < <(tail -n +1 -f --pid="$host_pid" "$work/host.log")
host_status=0
wait "$host_pid" || host_status=$?

# XWD (as Xvfb keeps it: big-endian header, TrueColor pixels) to PNG.
for i in $(seq "$count"); do
    python3 - "$work/$i.xwd" "$shots/${names[$((i - 1))]}.png" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, width, height = h[0], h[4], h[5]
byte_order, bits_per_pixel, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
masks = h[14:17] if all(h[14:17]) else (0xFF0000, 0x00FF00, 0x0000FF)
if bits_per_pixel != 32:
    sys.exit("screenshots: %d bits per pixel not handled" % bits_per_pixel)
pixels = data[header_size + 12 * ncolors:]
rgb = bytearray(width * height * 3)
for channel, mask in enumerate(masks):
    byte = ((mask & -mask).bit_length() - 1) // 8
    if byte_order == 1:  # MSBFirst
        byte = 3 - byte
    plane = b"".join(pixels[y * bytes_per_line + byte:y * bytes_per_line + width * 4:4]
                     for y in range(height))
    rgb[channel::3] = plane
rows = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
open(sys.argv[2] + ".part", "wb").write(png)
EOF
    mv "$shots/${names[$((i - 1))]}.png.part" "$shots/${names[$((i - 1))]}.png"
done

# The first capture of each screen under its name alone.
for i in $(seq "$count"); do
    numbered=${names[$((i - 1))]}
    first="$shots/$name_prefix-${numbered#[0-9][0-9]-}.png"
    [ -e "$first" ] || cp "$shots/$numbered.png" "$first"
done
if [ "$docs" -eq 1 ]; then
    rm -f "$top/docs/images/$name_prefix"-*.png
    cp "$shots/$name_prefix"-*.png "$top/docs/images/"
fi

echo "screenshots: $count captures in $shots:"
ls -1 "$shots"
[ "$docs" -eq 0 ] || echo "screenshots: the $name_prefix-*.png copied into $top/docs/images"
if [ "$count" -eq 0 ] || [ "$finished" -eq 0 ] || [ "$host_status" -ne 0 ]; then
    echo "screenshots: the sample host did not finish the registration" >&2
    exit 1
fi
