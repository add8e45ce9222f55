#!/usr/bin/env bash
# The main command: one whole registration with the sample host under Wine,
# delivered both ways (and once more over HTTPS), and what came of it.
#
#   scripts/run.sh [--scripted] [--no-screenshots]
#
# It sets up the machine (scripts/setup.sh), builds only what it runs
# (scripts/build.sh --run: both DLLs, the sample host, the receiver), then
# starts, on the loopback address only and for the while:
#   - the maker's receiver (tallyform-receiver serve) on a free port with a
#     temporary database;
#   - the Hayes modem simulator (tests/modem/modem_sim.py) on a pty that the
#     Wine prefix maps to COM5 (tests/modem/modem_fixture.py); a dial is
#     bridged to the receiver's TCP port;
#   - a private CUPS server with a PDF queue (tests/print/cups-private.sh);
#   - a second receiver that takes registrations over HTTPS, with a
#     certificate of its own made here by openssl, and its own database.
# The sample host runs from a game folder of its own (out/run/game) whose
# dovirir.ini sends by modem on COM5 and prints on the PDF queue; then, from
# out/run/game-https, once more over HTTPS with the certificate's key pinned.
#
# Without a display (or with --scripted) the host's autopilot types the
# sample data key by key, chooses Send, and on the success screen asks for a
# printed copy: one registration, sent by modem to the receiver and printed as
# a PDF. With DISPLAY set the same registration is interactive (a Wine prefix
# with the X11 driver, .wine-x11): choose Game > Register..., Send, and Print
# on the success screen.
#
# Afterwards it shows the counters, the record as the receiver holds it
# field by field, the PDF and where the screenshots are; without a display
# it takes them anew with tools/screenshots.sh when Xvfb is there (skip with
# --no-screenshots). Every service it started is stopped on the way out.
# Results stay in out/run/ (or $TALLYFORM_RUN_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

scripted=0
screenshots=1
for arg in "$@"; do
    case "$arg" in
        --scripted) scripted=1 ;;
        --no-screenshots) screenshots=0 ;;
        *) echo "usage: $0 [--scripted] [--no-screenshots]" >&2; exit 2 ;;
    esac
done
[ -n "${DISPLAY:-}" ] || scripted=1

"$top/scripts/setup.sh"
if [ "$scripted" -eq 0 ]; then
    export TALLYFORM_WINEPREFIX="$top/.wine-x11"
    TALLYFORM_GRAPHICS=x11 "$top/scripts/setup.sh"
fi
"$top/scripts/build.sh" --run
build="${TALLYFORM_BUILD_DIR:-$top/build}"
receiver="$build/native/receiver/tallyform-receiver"
export WINEPREFIX="${TALLYFORM_WINEPREFIX:-$top/.wine}"

out="${TALLYFORM_RUN_DIR:-$top/out/run}"
rm -rf "$out"
mkdir -p "$out/game/cards"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyform-run.XXXXXX")
receiver_pid=""
https_receiver_pid=""
host_pid=""
cups_started=0
stop_services() {
    if [ -n "$host_pid" ]; then
        kill -INT -- "-$host_pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$host_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$host_pid" 2>/dev/null || true
    fi
    for pid in "$receiver_pid" "$https_receiver_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ "$cups_started" -eq 1 ]; then
        "$top/tests/print/cups-private.sh" stop "$out/print-server" >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap stop_services EXIT
trap 'exit 130' INT TERM

# The receiver, on a free loopback port, serving the sample product only.
"$receiver" serve --listen 127.0.0.1:0 --db "$work/registrations.db" --products SKR \
    --port-file "$work/receiver.port" --log "$out/receiver.log" >/dev/null &
receiver_pid=$!
for _ in $(seq 100); do
    [ -s "$work/receiver.port" ] && break
    kill -0 "$receiver_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/receiver.port" ] || { echo "run: the receiver did not start" >&2; cat "$out/receiver.log" >&2; exit 1; }
port=$(cat "$work/receiver.port")
echo "run: receiver on 127.0.0.1:$port, database $work/registrations.db"

# The print server; a Wine process finds it through CUPS_SERVER.
"$top/tests/print/cups-private.sh" start "$out/print-server" >/dev/null
cups_started=1
export CUPS_SERVER="$out/print-server/cups.sock"
echo "run: print server with the PDF queue Tallyform-PDF in $out/print-server"

# The game folder, as a game ships it: the host, both DLLs, product.ini and
# the support library's settings.
cp "$build/bin/samplehost.exe" "$build/bin/TALYFRM2.dll" "$build/bin/DOVIRIR.dll" \
   "$top/samplehost/product.ini" "$out/game/"
printf '[Library]\r\nTransport=modem\r\nCOM Port=COM5\r\nPrinter=Tallyform-PDF\r\nPrint Folder=cards\r\n' \
    >"$out/game/dovirir.ini"

args=()
if [ "$scripted" -eq 1 ]; then
    args=(--scripted --send --copy)
    echo "run: the autopilot registers: Send by modem, then Print on the success screen"
else
    echo "run: register in the window: Game > Register..., Send, then Print on the success screen"
fi
# The modem simulator on COM5 for the while of the host; the host's output
# goes to a file (Wine's service processes may keep a pipe open).
# It runs in a process group of its own and the script waits for it, so that
# an interrupt of the script ends it (the fixture then unmaps COM5 and stops
# the simulator) before the other services are stopped.
host_status=0
(cd "$out/game" && exec setsid "$top/scripts/with-wineserver.sh" timeout --foreground -s INT 600 python3 \
    "$top/tests/modem/modem_fixture.py" --com COM5 --dir "$work/modem" \
    --sim-arg=--bridge --sim-arg="127.0.0.1:$port" -- \
    "$top/tools/wine-run" ./samplehost.exe "${args[@]}") >"$out/host.log" 2>"$out/host.err" &
host_pid=$!
wait "$host_pid" || host_status=$?
host_pid=""
cp "$work/modem/modem.log" "$out/modem.log" 2>/dev/null || true

echo
echo "== The sample host"
tr -d '\r' <"$out/host.log" | sed 's/^/  /'
[ "$host_status" -eq 0 ] || { echo "run: the sample host ended with status $host_status" >&2; cat "$out/host.err" >&2; }
counters=$(tr -d '\r' <"$out/host.log" | sed -n 's/^timesRegistered=\([0-9]*\) timesBypassed=\([0-9]*\) timesRun=\([0-9]*\) registered=\([0-9-]*\)$/timesRegistered \1, timesBypassed \2, timesRun \3; the flag registered \4/p' | tail -n 1)
echo
echo "== The counters the game got: ${counters:-none (no registration ended)}"

echo
echo "== The modem (simulator's log: $out/modem.log)"
grep -E '^(DIAL|CALL|ESCAPE|HANGUP|REMOTE-CLOSED)' "$out/modem.log" 2>/dev/null | sed 's/^/  /' || echo "  no call"

echo
echo "== The receiver (log: $out/receiver.log)"
sed 's/^/  /' "$out/receiver.log"
echo
"$receiver" list --db "$work/registrations.db" | sed 's/^/  /'
"$receiver" export --db "$work/registrations.db" --out "$out/registrations.csv"
echo
echo "== The stored record, field by field (CSV export: $out/registrations.csv)"
python3 - "$out/registrations.csv" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
if len(rows) < 2:
    print("  nothing stored")
for row in rows[1:]:
    for number, (name, value) in enumerate(zip(rows[0], row)):
        label = name if number < 4 or number >= 40 else "%2d %s" % (number - 3, name)
        print("  %-26s %s" % (label, value))
EOF

# --- Once more over HTTPS ---------------------------------------------------
# The receiver's own certificate for 127.0.0.1 (a CA no system knows), its
# key for its owner only, and the key's pin as the game's dovirir.ini names it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$work/receiver.key" -out "$work/receiver.crt" 2>/dev/null
chmod 600 "$work/receiver.key"
pin=$(openssl x509 -in "$work/receiver.crt" -pubkey -noout | openssl pkey -pubin -outform DER |
      openssl dgst -sha256 -binary | base64)
"$receiver" serve --listen 127.0.0.1:0 --https 127.0.0.1:0 --tls-cert "$work/receiver.crt" \
    --tls-key "$work/receiver.key" --db "$work/https.db" --products SKR \
    --port-file "$work/https-receiver.port" --log "$out/receiver-https.log" >/dev/null &
https_receiver_pid=$!
for _ in $(seq 100); do
    [ -s "$work/https-receiver.port.https" ] && break
    kill -0 "$https_receiver_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/https-receiver.port.https" ] ||
    { echo "run: the HTTPS receiver did not start" >&2; cat "$out/receiver-https.log" >&2; exit 1; }
https_port=$(cat "$work/https-receiver.port.https")
echo
echo "== Over HTTPS: the receiver on https://127.0.0.1:$https_port/, its own certificate, pin sha256//$pin"
mkdir -p "$out/game-https"
cp "$build/bin/samplehost.exe" "$build/bin/TALYFRM2.dll" "$build/bin/DOVIRIR.dll" \
   "$top/samplehost/product.ini" "$out/game-https/"
printf '[Library]\r\nTransport=https\r\nURL=https://127.0.0.1:%s/v1/registrations\r\nCertificate Pin=sha256//%s\r\n' \
    "$https_port" "$pin" >"$out/game-https/dovirir.ini"
https_args=(--scripted --send)
[ "$scripted" -eq 1 ] || https_args=()
[ "$scripted" -eq 1 ] || echo "run: register once more in the window: Game > Register..., Send"
https_status=0
(cd "$out/game-https" && exec setsid "$top/scripts/with-wineserver.sh" timeout --foreground -s INT 600 \
    "$top/tools/wine-run" ./samplehost.exe "${https_args[@]}") >"$out/host-https.log" 2>"$out/host-https.err" &
host_pid=$!
wait "$host_pid" || https_status=$?
host_pid=""
tr -d '\r' <"$out/host-https.log" | sed 's/^/  /'
[ "$https_status" -eq 0 ] || { echo "run: the sample host ended with status $https_status" >&2; cat "$out/host-https.err" >&2; }
echo "  the receiver's log ($out/receiver-https.log):"
sed 's/^/    /' "$out/receiver-https.log"
"$receiver" list --db "$work/https.db" | sed 's/^/    /'
"$receiver" export --db "$work/https.db" --out "$out/registrations-https.csv"

# The queue finishes a job a moment after the print: wait for it.
job=""
for _ in $(seq 1 200); do
    job=$(ls -1t "$out/print-server/jobs" 2>/dev/null | sed -n 's/^\(job-[0-9]*\)\.done$/\1/p' | head -n 1)
    [ -n "$job" ] && break
    sleep 0.1
done
echo
if [ -n "$job" ]; then
    cp "$out/print-server/jobs/$job.pdf" "$out/registration-card.pdf"
    echo "== The printed copy: \"$(cat "$out/print-server/jobs/$job.title")\""
    echo "  PDF:  $out/registration-card.pdf"
    newest=$(ls -1t "$out/game/cards" | head -n 1 || true)
    [ -n "$newest" ] && echo "  copy: $out/game/cards/$newest"
    echo
    tr -d '\f' <"$out/print-server/jobs/$job.txt" | sed 's/^/  /'
else
    echo "== No registration card was printed."
fi

echo
if [ "$scripted" -eq 1 ] && [ "$screenshots" -eq 1 ] && command -v Xvfb >/dev/null 2>&1; then
    echo "== Screenshots of every screen (tools/screenshots.sh)"
    "$top/tools/screenshots.sh" --out "$out/screenshots" >"$out/screenshots.log" 2>&1 ||
        echo "run: tools/screenshots.sh failed, see $out/screenshots.log" >&2
    echo "  $(ls "$out/screenshots"/screen-*.png 2>/dev/null | wc -l) screens in $out/screenshots/:"
    (cd "$out/screenshots" 2>/dev/null && ls screen-*.png | sed 's/^/    /') || true
    echo "  every capture in turn: $out/screenshots/NN-<screen>.png; the log: $out/screenshots.log"
else
    echo "== Screenshots"
fi
echo "  the documentation's: $top/docs/images/screen-*.png (docs/screens.md); tools/screenshots.sh --docs takes them anew"

[ "$host_status" -eq 0 ] && [ "$https_status" -eq 0 ]
