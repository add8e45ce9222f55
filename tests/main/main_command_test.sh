#!/usr/bin/env bash
# The main command headless, as on a machine without a display: scripts/run.sh
# --scripted builds what it runs, registers with the sample host's autopilot,
# sends by the simulated modem to the receiver and prints a copy. It must end
# with the record stored once, sent through the modem, a PDF of the card,
# the counters of a registration, and no service of its own left running.
#
#   main_command_test.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$2
out="$build_dir/main-command"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

status=0
env -u DISPLAY TALLYFORM_BUILD_DIR="$build_dir" TALLYFORM_RUN_DIR="$out" \
    "$source_dir/scripts/run.sh" --scripted --no-screenshots >"$build_dir/main-command.log" 2>&1 || status=$?
cat "$build_dir/main-command.log"
[ "$status" -eq 0 ] || fail "scripts/run.sh ended with status $status"

grep -qx '  timesRegistered=1 timesBypassed=0 timesRun=1 registered=1' "$build_dir/main-command.log" ||
    fail "the counters are not those of a registration"
grep -q '^DIAL 18005550123$' "$out/modem.log" || fail "the modem did not dial the product's number"
grep -q '^CALL 127.0.0.1:' "$out/modem.log" || fail "the call was not bridged to the receiver"
grep -q 'SKR stored receipt 1$' "$out/receiver.log" || fail "the receiver did not store the record"

grep -q 'SKR stored receipt 1$' "$out/receiver-https.log" || fail "the HTTPS receiver did not store the record"
grep -q 'registrations over HTTPS on https://127.0.0.1:' "$out/receiver-https.log" ||
    fail "the second receiver did not take HTTPS"
python3 - "$out/registrations-https.csv" <<'PY' || fail "the record stored over HTTPS is not the sample registration"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
assert len(rows) == 2, rows
record = dict(zip(rows[0], rows[1]))
assert record["internet address"] == "anne.marie@example.net", record
PY

# One stored record with the sample data, and the line's fields shown by name.
python3 - "$out/registrations.csv" "$source_dir/tests/data/golden_record_line.txt" <<'PY' ||
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
assert len(rows) == 2, rows
record = dict(zip(rows[0], rows[1]))
# Four columns before the line's fields (as many as the golden line has) and three after.
fields = open(sys.argv[2], "rb").read().count(b"\t") + 1
assert len(rows[0]) == 4 + fields + 3, rows[0]
assert rows[0][:4] == ["receipt", "received", "product", "peer"], rows[0]
assert rows[0][-3:] == ["disclose to third parties", "disclosure source", "disclosure time"], rows[0]
# The autopilot answers Yes to the disclosure question: the player's answer, beside the record.
assert (record["disclose to third parties"], record["disclosure source"]) == ("yes", "player"), record
assert record["product"] == "SKR" and record["product code"] == "TF1SKR", record
assert (record["first name"], record["last name"], record["ZIP or postal code"]) == ("Anne", "Marie", "97555"), record
assert record["internet address"] == "anne.marie@example.net", record
PY
    fail "the stored record is not the sample registration"
for name in 'product code' 'ZIP or postal code' 'Windows version' 'code position 12'; do
    grep -q "^ *[0-9]* $name " "$build_dir/main-command.log" || fail "the field \"$name\" is not shown"
done

[ -s "$out/registration-card.pdf" ] || fail "no PDF"
pdftotext -layout "$out/registration-card.pdf" - | grep -q 'First name: Anne' || fail "the PDF is not the card"
[ "$(ls "$out/game/cards" | wc -l)" -eq 1 ] || fail "no copy of the card kept"

# Stopped: the print server's pid file names no live process, and the
# receiver's port no longer answers.
if [ -f "$out/print-server/cupsd.pid" ] && kill -0 "$(cat "$out/print-server/cupsd.pid")" 2>/dev/null; then
    fail "the print server still runs"
fi
port=$(sed -n 's/^run: receiver on 127.0.0.1:\([0-9]*\),.*/\1/p' "$build_dir/main-command.log")
[ -n "$port" ] || fail "no receiver port in the output"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "the receiver still listens on $port"
fi
https_port=$(sed -n 's|^== Over HTTPS: the receiver on https://127.0.0.1:\([0-9]*\)/.*|\1|p' "$build_dir/main-command.log")
[ -n "$https_port" ] || fail "no HTTPS receiver port in the output"
if (exec 3<>"/dev/tcp/127.0.0.1/$https_port") 2>/dev/null; then
    fail "the HTTPS receiver still listens on $https_port"
fi
echo "main command: record stored (also over HTTPS), card printed, services stopped"
