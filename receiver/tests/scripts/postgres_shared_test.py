#!/usr/bin/env python3
"""Two receivers on two ports share one PostgreSQL database: the same
records sent at once by many senders through both are each stored once and
acknowledged everywhere with one receipt; a receiver restarted keeps serving;
a database left at the first schema version is migrated at start. The test
starts its own PostgreSQL server and receivers on 127.0.0.1 and stops them."""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pgserver  # noqa: E402
import tfrp  # noqa: E402

RECEIVER = os.environ.get("TALLYFORM_RECEIVER", "")


class SharedPostgres(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(RECEIVER, os.X_OK):
            raise RuntimeError("TALLYFORM_RECEIVER does not name the receiver program: %r" % RECEIVER)
        cls.pg = pgserver.PgServer().start()

    @classmethod
    def tearDownClass(cls):
        cls.pg.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tallyform-pgtest-")
        self.receivers = []

    def tearDown(self):
        for r in self.receivers:
            r.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def receiver(self, name, database):
        r = tfrp.Receiver(RECEIVER, self.folder, database, name, ["--threads", "4"])
        self.receivers.append(r)
        return r

    def test_two_receivers_store_each_record_once(self):
        uri = self.pg.uri()
        a = self.receiver("a", uri)
        b = self.receiver("b", uri)
        # Both start at once: one creates the schema, the other waits for it.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            list(pool.map(lambda r: r.start(), [a, b]))
        self.assertEqual(self.pg.sql("SELECT version FROM schema_version"), "2")

        records = [tfrp.join_record(tfrp.sample_fields("-%03d" % i)) for i in range(40)]
        # Every record four times, twice through each receiver, all at once.
        jobs = [(port, rec) for rec in records for port in (a.port, b.port, a.port, b.port)]
        with concurrent.futures.ThreadPoolExecutor(64) as pool:
            answers = list(pool.map(lambda job: tfrp.deliver(job[0], "DMO", job[1]), jobs))
        receipts = {}
        for (port, rec), answer in zip(jobs, answers):
            self.assertTrue(answer.startswith("ACK "), answer)
            receipts.setdefault(rec, set()).add(tfrp.receipt_of(answer))
        for rec, seen in receipts.items():
            self.assertEqual(len(seen), 1, "one record, several receipts: %r" % seen)
        self.assertEqual(len({next(iter(s)) for s in receipts.values()}), 40)
        self.assertEqual(self.pg.sql("SELECT count(*), count(DISTINCT record) FROM registrations"),
                         "40|40")
        stored = self.pg.sql("SELECT last_name FROM registrations ORDER BY last_name").split("\n")
        self.assertEqual(stored, sorted("Lindqvist-%03d" % i for i in range(40)))

        # A receiver restarted keeps serving, and still knows every record.
        a.stop()
        self.assertEqual(tfrp.receipt_of(tfrp.deliver(b.port, "DMO", records[0])),
                         next(iter(receipts[records[0]])))
        a.start()
        for rec in records[:5]:
            self.assertEqual(tfrp.receipt_of(tfrp.deliver(a.port, "DMO", rec)),
                             next(iter(receipts[rec])))
        fresh = tfrp.join_record(tfrp.sample_fields("-new"))
        first = tfrp.deliver(a.port, "DMO", fresh)
        self.assertTrue(first.startswith("ACK "), first)
        self.assertEqual(tfrp.deliver(b.port, "DMO", fresh), first)
        self.assertEqual(self.pg.sql("SELECT count(*) FROM registrations"), "41")

        # What the maker reads back: list and export through the same setting.
        export = os.path.join(self.folder, "export.csv")
        subprocess.run([RECEIVER, "export", "--db", uri, "--out", export], check=True, timeout=60)
        with open(export, encoding="utf-8", newline="") as f:
            self.assertEqual(len(f.read().rstrip("\r\n").split("\r\n")), 42)   # header + 41

        # The log shows no password and says where it stores.
        with open(os.path.join(self.folder, "a.log")) as f:
            self.assertIn("database postgresql://", f.read())

    def test_a_first_version_database_is_migrated_at_start(self):
        self.pg.sql("CREATE DATABASE oldschema", database="postgres")
        columns = ", ".join("%s TEXT NOT NULL" % c for c in [
            "product_code", "first_name", "last_name", "address", "city", "state", "zip",
            "country", "internet_address", "phone", "age", "extra_answer", "purchase_date",
            "purchase_place", "lan_services", "online_services", "mailing_list", "memory",
            "system_text", "hard_disks", "other_drives", "sound_card", "version_text",
            "windows_version"] + ["code_%02d" % i for i in range(1, 13)])
        self.pg.sql("CREATE TABLE schema_version (version INTEGER NOT NULL); "
                    "INSERT INTO schema_version VALUES (1); "
                    "CREATE TABLE registrations (receipt BIGINT GENERATED BY DEFAULT AS IDENTITY "
                    "PRIMARY KEY, received TEXT NOT NULL, product TEXT NOT NULL, peer TEXT NOT NULL, "
                    "record BYTEA NOT NULL, " + columns + ", "
                    "CONSTRAINT registrations_record_once UNIQUE (record))", database="oldschema")
        r = self.receiver("old", self.pg.uri("oldschema"))
        r.start()
        self.assertEqual(self.pg.sql("SELECT version FROM schema_version", database="oldschema"), "2")
        answer = tfrp.deliver(r.port, "DMO", tfrp.join_record(tfrp.sample_fields("-m")))
        self.assertEqual(answer, "ACK 1")
        self.assertEqual(self.pg.sql("SELECT disclose FROM registrations", database="oldschema"), "0")

    def test_an_unreachable_database_stops_the_start_with_a_reason(self):
        r = self.receiver("none", "postgresql://%s@127.0.0.1:%d/%s" % (
            pgserver.USER, tfrp.free_port(), pgserver.DATABASE))
        with self.assertRaises(RuntimeError) as failed:
            r.start()
        self.assertIn("database postgresql://", str(failed.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
