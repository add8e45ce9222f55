#!/usr/bin/env python3
"""Load benchmark of the receiver (not a test): records per second that one
receiver stores, with SQLite and with PostgreSQL, for 1, 10 and 100 senders
at once on loopback. Each sender is a process of its own that sends distinct
records, one whole session each, one after another. The PostgreSQL server
is a private one started here (see receiver/tests/scripts/pgserver.py)."""

import argparse
import multiprocessing
import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "receiver", "tests", "scripts"))
import pgserver  # noqa: E402
import tfrp  # noqa: E402


def sender(args):
    port, run, worker, count, start = args
    while time.time() < start:
        time.sleep(0.001)
    stored = 0
    for i in range(count):
        record = tfrp.join_record(tfrp.sample_fields("-%s%d-%d" % (run, worker, i)))
        if tfrp.deliver(port, "DMO", record, timeout=60).startswith("ACK "):
            stored += 1
    return stored


def measure(receiver_port, run, senders, per_sender):
    start = time.time() + 0.5
    with multiprocessing.Pool(senders) as pool:
        jobs = [(receiver_port, run, w, per_sender, start) for w in range(senders)]
        stored = sum(pool.map(sender, jobs))
    elapsed = time.time() - start
    return stored, elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--receiver", required=True)
    parser.add_argument("--records", type=int, default=2000, help="records per run (about)")
    parser.add_argument("--senders", default="1,10,100")
    parser.add_argument("--threads", default="4", help="the receiver's --threads")
    args = parser.parse_args()
    counts = [int(n) for n in args.senders.split(",")]
    folder = tempfile.mkdtemp(prefix="tallyform-bench-")
    results = []
    pg = pgserver.PgServer()
    try:
        pg.start()
        engines = [("SQLite", os.path.join(folder, "bench.db")), ("PostgreSQL", pg.uri())]
        for engine, database in engines:
            receiver = tfrp.Receiver(args.receiver, folder, database, engine.lower(),
                                     ["--threads", args.threads, "--max-sessions", "128"])
            receiver.start()
            try:
                for senders in counts:
                    per_sender = max(1, args.records // senders)
                    run = "%s%d" % (engine[0], senders)
                    stored, elapsed = measure(receiver.port, run, senders, per_sender)
                    rate = stored / elapsed
                    results.append((engine, senders, stored, senders * per_sender, elapsed, rate))
                    print("%-10s %3d senders: %5d of %5d records stored in %6.2f s = %7.1f records/s"
                          % results[-1], flush=True)
            finally:
                receiver.stop()
    finally:
        pg.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("\n| engine | senders at once | records | seconds | records per second |")
    print("|---|---|---|---|---|")
    for engine, senders, stored, sent, elapsed, rate in results:
        print("| %s | %d | %d | %.2f | %.0f |" % (engine, senders, stored, elapsed, rate))
    return 0 if all(r[2] == r[3] for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
