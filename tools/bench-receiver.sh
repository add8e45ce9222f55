#!/usr/bin/env bash
# Load benchmark of the receiver: records per second one receiver stores
# with SQLite and with PostgreSQL for 1, 10 and 100 concurrent senders on
# loopback. Not a test: it prints figures (and fails only if a record was
# not acknowledged). Needs scripts/build.sh to have run. Extra arguments go
# to tools/bench_receiver.py (--records N, --senders 1,10,100, --threads N).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$top/tools/bench_receiver.py" \
    --receiver "$build/native/receiver/tallyform-receiver" "$@"
