#!/usr/bin/env python3
"""Load benchmark of the receiver (not a test): today's build (a copy of an
older binary, --baseline) and this build side by side in one run, on
loopback. For each engine and number of senders at once, both receivers
serve the same load in turn, several rounds interleaved, so that the
machine's other work weighs on both alike. Each sender is one simulated
game: one whole session after another (log on, one distinct record, BYE,
each waiting for its answer), from an address of its own (127.1.x.y), by
the load generator tfrp-load. Also measured in the same run: the
machine's own limits on the file system of the databases (fdatasync per
second, rows per second in batched and in single-row commits with full
sync). The PostgreSQL server is a private one started here, fsync on (see
receiver/tests/scripts/pgserver.py)."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "receiver", "tests", "scripts"))
import pgserver  # noqa: E402
import tfrp  # noqa: E402


def run_json(command):
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE, timeout=600)
    return json.loads(out.stdout.decode())


class Bench:
    def __init__(self, args, folder):
        self.args, self.folder = args, folder
        self.failures = 0

    def load(self, port, senders, tag):
        result = run_json([self.args.load, "send", "--port", str(port), "--senders", str(senders),
                           "--seconds", str(self.args.seconds), "--threads", str(self.args.load_threads),
                           "--tag", tag])
        if result["failures"]:
            self.failures += result["failures"]
            print("  %s: %d sessions failed: %s" % (tag, result["failures"], result["failed"]), flush=True)
        return result

    def compare(self, engine, databases, counts):
        """Both receivers running at once, loaded one after the other."""
        builds = [("today", self.args.baseline), ("new", self.args.receiver)]
        receivers = []
        rows = []
        try:
            for (name, binary), database in zip(builds, databases):
                r = tfrp.Receiver(binary, self.folder, database, "%s-%s" % (engine.lower(), name),
                                  ["--threads", str(self.args.threads)] + self.args.extra)
                r.start()
                receivers.append(r)
            for senders in counts:
                got = {"today": [], "new": []}
                for round_ in range(self.args.rounds):
                    for (name, _), r in zip(builds, receivers):
                        tag = "%s%s%d-%d-" % (engine[0], name[0], senders, round_)
                        got[name].append(self.load(r.port, senders, tag))
                line = {"engine": engine, "senders": senders}
                for name in got:
                    line[name] = statistics.median(g["per_second"] for g in got[name])
                    line[name + "_p99"] = statistics.median(g["ack_p99_ms"] for g in got[name])
                rows.append(line)
                print("%-10s %4d senders: today %7.0f/s p99 %6.1f ms | new %7.0f/s p99 %6.1f ms | %.2fx"
                      % (engine, senders, line["today"], line["today_p99"], line["new"], line["new_p99"],
                         line["new"] / max(line["today"], 1)), flush=True)
        finally:
            for r in receivers:
                r.stop()
        return rows

    def limits(self):
        probe = os.path.join(self.folder, "probe")
        seconds = str(min(self.args.seconds, 3))
        sync = run_json([self.args.load, "fdatasync", "--file", probe + ".sync", "--seconds", seconds])
        batched = run_json([self.args.load, "sqlite", "--db", probe + "-1000.db", "--seconds", seconds,
                            "--batch", "1000"])
        single = run_json([self.args.load, "sqlite", "--db", probe + "-1.db", "--seconds", seconds,
                           "--batch", "1"])
        return sync["per_second"], batched["per_second"], single["per_second"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--receiver", required=True, help="this build's tallyform-receiver")
    parser.add_argument("--baseline", required=True, help="today's tallyform-receiver, kept aside")
    parser.add_argument("--load", required=True, help="the load generator tfrp-load")
    parser.add_argument("--seconds", type=float, default=3, help="seconds of each measurement")
    parser.add_argument("--rounds", type=int, default=2, help="measurements of each, interleaved")
    parser.add_argument("--senders", default="10,100,1000", help="senders at once, SQLite")
    parser.add_argument("--pg-senders", default="100", help="senders at once, PostgreSQL")
    parser.add_argument("--threads", type=int, default=2, help="both receivers' --threads")
    parser.add_argument("--load-threads", type=int, default=4, help="threads of the load generator")
    parser.add_argument("--folder", default=None, help="where the databases go (default: a temporary folder)")
    parser.add_argument("extra", nargs="*", help="further options for both receivers")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="tallyform-bench-", dir=args.folder)
    bench = Bench(args, folder)
    try:
        syncs, batched, single = bench.limits()
        print("machine: %.0f fdatasync/s, %.0f rows/s in commits of 1000, %.0f single-row commits/s "
              "(full sync, %s)" % (syncs, batched, single, folder), flush=True)
        counts = [int(n) for n in args.senders.split(",") if n]
        rows = bench.compare("SQLite", [os.path.join(folder, "today.db"), os.path.join(folder, "new.db")],
                             counts)
        pg_counts = [int(n) for n in args.pg_senders.split(",") if n]
        if pg_counts:
            pg = pgserver.PgServer()
            try:
                pg.start()
                pg.sql("CREATE DATABASE today", database="postgres")
                rows += bench.compare("PostgreSQL", [pg.uri("today"), pg.uri()], pg_counts)
            finally:
                pg.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("\nmachine: %.0f fdatasync/s; %.0f rows/s batched (1000 a commit); %.0f single-row commits/s"
          % (syncs, batched, single))
    print("\n| engine | senders at once | today sessions/s | new sessions/s | new / today | today ACK p99 ms "
          "| new ACK p99 ms | new / batched rows/s | new / fdatasync/s |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        print("| %s | %d | %.0f | %.0f | %.2f | %.1f | %.1f | %.0f %% | %.1f |"
              % (r["engine"], r["senders"], r["today"], r["new"], r["new"] / max(r["today"], 1), r["today_p99"],
                 r["new_p99"], 100 * r["new"] / batched, r["new"] / syncs))
    if bench.failures:
        print("\n%d sessions failed" % bench.failures)
    return 1 if bench.failures else 0


if __name__ == "__main__":
    sys.exit(main())
