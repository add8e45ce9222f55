#!/usr/bin/env bash
# Takes a screenshot of every screen of a registration, as a person sees it:
# starts Xvfb on a free display, runs the sample host's autopilot in the
# Wine prefix with the X11 driver (.wine-x11, inside a Wine virtual desktop
# so that Wine draws the captions and frames itself) and captures the whole
# screen once per screen into out/screenshots/NN-<screen>.png.
#
#   tools/screenshots.sh [--pause-ms N]     (default 2000)
#
# The sample host (--scripted --pause-ms N) fills each screen, prints a
# "screen: <name>: <caption>" line and leaves the screen shown for N ms; the
# script copies Xvfb's framebuffer (an XWD image, -fbdir) a while after each
# line and writes the PNGs with python3 at the end. No extra X tools needed.
# Stops the Xvfb it started, and the prefix's wineserver only if it started it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
prefix="$top/.wine-x11"
shots="$top/out/screenshots"
size=1024x768

pause=2000
while [ $# -gt 0 ]; do
    case "$1" in
        --pause-ms) pause="$2"; shift 2 ;;
        *) echo "usage: $0 [--pause-ms N]" >&2; exit 2 ;;
    esac
done
case "$pause" in
    ''|*[!0-9]*) echo "screenshots: --pause-ms wants a number of milliseconds" >&2; exit 2 ;;
esac
[ "$pause" -ge 500 ] || { echo "screenshots: --pause-ms must be at least 500" >&2; exit 2; }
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
if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target samplehost
else
    "$top/scripts/build.sh"
fi

# Print to files, as scripts/run.sh does.
cards="$top/out/cards"
mkdir -p "$cards" "$shots"
printf '[Library]\r\nPrint Folder=Z:%s\r\n' "${cards//\//\\}" > "$build/bin/dovirir.ini"
rm -f "$shots"/[0-9][0-9]-*.png

work=$(mktemp -d)
xvfb_pid=""
own_wineserver=0
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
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

# The host's output goes to a file: Wine's own service processes, started
# along with it, keep its standard output open after it ends.
(cd "$build/bin" && TALLYFORM_WINEPREFIX="$prefix" timeout 300 "$top/tools/wine-run" \
    explorer "/desktop=tallyform-screenshots,$size" samplehost.exe --scripted --pause-ms "$pause") \
    >"$work/host.log" 2>&1 &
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

echo "screenshots: $count screens in $shots:"
ls -1 "$shots"
if [ "$count" -eq 0 ] || [ "$finished" -eq 0 ] || [ "$host_status" -ne 0 ]; then
    echo "screenshots: the sample host did not finish the registration" >&2
    exit 1
fi
