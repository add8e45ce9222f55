#!/usr/bin/env bash
# tools/screenshots.sh takes the eleven screens for real: under Xvfb with
# Wine's X11 driver, the sample host's tour through both paths. Each screen
# must come out as a full-screen PNG that shows more than the empty desktop,
# and every service the script started must be gone afterwards.
#
#   screenshots_test.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$2
shots="$build_dir/screenshots-test"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

status=0
TALLYFORM_BUILD_DIR="$build_dir" TALLYFORM_SKIP_BUILD=1 "$source_dir/tools/screenshots.sh" --pause-ms 1000 --out "$shots" \
    >"$build_dir/screenshots-test.log" 2>&1 || status=$?
cat "$build_dir/screenshots-test.log"
[ "$status" -eq 0 ] || fail "tools/screenshots.sh ended with status $status"

screens=$(sed -n 's/^screen: \([a-z-]*\): .*/\1/p' "$build_dir/screenshots-test.log" | tr '\n' ' ')
expected="welcome details required missing-field required hardware method outside-line status problem"
expected="$expected outside-line status success welcome details hardware method reminder "
[ "$screens" = "$expected" ] || fail "the tour went through: $screens"

python3 - "$shots" <<'PY' || fail "the screenshots are not the eleven screens"
import os, struct, sys, zlib
names = ["welcome", "details", "required", "missing-field", "hardware", "method",
         "outside-line", "status", "problem", "success", "reminder"]
found = sorted(f for f in os.listdir(sys.argv[1]) if f.startswith("screen-"))
assert found == sorted("screen-%s.png" % n for n in names), found
def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    width, height = struct.unpack(">II", data[16:24])
    body, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            body += data[at + 8:at + 8 + length]
        at += 12 + length
    return width, height, zlib.decompress(body)
shown = {}
for name in names:
    width, height, raw = pixels(os.path.join(sys.argv[1], "screen-%s.png" % name))
    assert (width, height) == (1024, 768), (name, width, height)
    # The lower right quarter is bare desktop; the screen and the game's
    # window lie elsewhere, so the picture holds many colours.
    colours = {raw[i:i + 3] for i in range(1, len(raw) - 3, 97)}
    assert len(colours) > 8, (name, len(colours))
    shown[name] = raw
# Each screen looks different from every other.
assert len({shown[n] for n in names}) == len(names)
PY

# Stopped: the receiver's port no longer answers, Xvfb's display is gone.
port=$(sed -n 's/^screenshots: receiver on 127.0.0.1:\([0-9]*\)$/\1/p' "$build_dir/screenshots-test.log")
[ -n "$port" ] || fail "no receiver port in the output"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "the receiver still listens on $port"
fi
display=$(sed -n 's/^screenshots: Xvfb on display :\([0-9]*\)$/\1/p' "$build_dir/screenshots-test.log")
[ -n "$display" ] && [ ! -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb still serves display :$display"
echo "screenshots: eleven screens"
