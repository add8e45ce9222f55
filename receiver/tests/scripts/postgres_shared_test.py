#!/usr/bin/env python3
"""Two receivers on two ports share one PostgreSQL database: the same
records sent at once by many senders through both are each stored once and
acknowledged everywhere with one receipt; a receiver restarted keeps serving;
a database left at the first schema version is migrated at start. The test
starts its own PostgreSQL server and receivers on 127.0.0.1 and stops them."""

import concurrent.futures
import os
import re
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
        # Sixty-four senders at once, all from 127.0.0.1.
        r = tfrp.Receiver(RECEIVER, self.folder, database, name, ["--threads", "4", "--per-address-sessions", "0"])
        self.receivers.append(r)
        return r

    def test_two_receivers_store_each_record_once(self):
        uri = self.pg.uri()
        a = self.receiver("a", uri)
        b = self.receiver("b", uri)
        # Both start at once: one creates the schema, the other waits for it.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            list(pool.map(lambda r: r.start(), [a, b]))
        self.assertEqual(self.pg.sql("SELECT version FROM schema_version"), "3")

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
        self.assertEqual(a.stop(), 0, "SIGTERM did not stop the receiver cleanly")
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

    def test_the_console_answers_alike_on_postgresql_and_sqlite(self):
        """The console's filters, pages, record, exports and overview run as
        bound-parameter SQL on each engine; fed the same records, both answer
        the same."""
        self.pg.sql("CREATE DATABASE consoledb", database="postgres")
        password_file = os.path.join(self.folder, "console.password")
        subprocess.run([RECEIVER, "set-password", "--console-password-file", password_file],
                       input=b"console password\n", check=True, timeout=60,
                       stdout=subprocess.DEVNULL)
        console = ["--console", "127.0.0.1:0", "--console-password-file", password_file]
        databases = {"pg": self.pg.uri("consoledb"), "sqlite": os.path.join(self.folder, "c.db")}
        people = [("Anna", "Lindqvist", "TF1DMO"), ("Bob", "100%_sure", "TF1GLX"),
                  ("dave", "O'Hara", "TF1GLX"), ("Ève", "Ünal", "TF1DMO"),
                  ("Carl", "x');DROP TABLE r;--", "TF1DMO")]
        answers = {}
        for name, database in databases.items():
            r = tfrp.Receiver(RECEIVER, self.folder, database, "console-" + name, console)
            self.receivers.append(r)
            r.start()
            for i, (first, last, code) in enumerate(people):
                fields = tfrp.sample_fields(first=first, product_code=code)
                fields[2] = last
                if i == 1:
                    fields[tfrp.line_text_fields() + 10] = "0"  # code position 11: hardware not included
                self.assertTrue(tfrp.deliver(r.port, code[3:], tfrp.join_record(fields)).startswith("ACK "))
            for receipt, answer in ((1, "yes"), (3, "yes"), (2, "no")):
                subprocess.run([RECEIVER, "set-disclosure", "--db", database, "--receipt", str(receipt),
                                "--answer", answer], check=True, timeout=60, stdout=subprocess.DEVNULL)
            answers[name] = self.console_answers(r.console_port)
        self.assertEqual(answers["pg"], answers["sqlite"])
        got = answers["pg"]
        self.assertEqual(got["name=o'h"], [3])
        self.assertEqual(got["name=100%"], [2])
        self.assertEqual(got["name=0_s"], [])
        self.assertEqual(got["name=drop table"], [5])
        self.assertEqual(got["product=GLX"], [3, 2])
        self.assertEqual(got["per-page=2&page=2"], [3, 2])
        self.assertEqual(got["to=2000-01-01"], [])
        self.assertEqual(got["third-party"], ["3", "1"])
        self.assertEqual(got["full"], ["5", "4", "3", "2", "1"])
        self.assertEqual(got["record 4"][1:3], ["Ève", "Ünal"])
        self.assertEqual(got["audit 1"], [("cli", "disclosure", "yes")])
        self.assertEqual(got["overview"]["with_hardware"], 4)
        self.assertEqual(got["product=glx"], [3, 2])   # any case
        self.assertEqual(got["sort=last_name&order=asc"][0], 2)   # "100%..." first
        self.assertEqual(got["after delete"], [5, 4, 3, 1])
        self.assertEqual(self.pg.sql("SELECT count(*) FROM registrations", database="consoledb"), "4")
        self.assertEqual(self.pg.sql("SELECT actor || ' ' || action || ' ' || receipt FROM audit ORDER BY id",
                                     database="consoledb"),
                         "cli disclosure 1\ncli disclosure 3\ncli disclosure 2\nconsole:127.0.0.1 delete 2")

    def console_answers(self, port):
        import http.cookiejar
        import json
        import urllib.parse
        import urllib.request
        base = "http://127.0.0.1:%d" % port
        opener = urllib.request.build_opener(
            urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
        opener.open(base + "/login", data=b"password=console+password", timeout=30)

        def get(path):
            with opener.open(base + path, timeout=30) as res:
                return res.read().decode("utf-8")

        out = {}
        for query in ["name=o'h", "name=100%", "name=0_s", "name=drop table", "product=GLX",
                      "per-page=2&page=2", "to=2000-01-01", "", "product=glx",
                      "sort=last_name&order=asc", "sort=product&order=desc", "sort=disclosure&order=asc"]:
            params = urllib.parse.urlencode(urllib.parse.parse_qsl(query))
            data = json.loads(get("/api/registrations?" + params))
            out[query] = [row["receipt"] for row in data["rows"]]
        for kind in ["full", "third-party"]:
            lines = get("/export.csv?kind=" + kind).split("\r\n")[1:-1]
            out[kind] = [line.split(",")[0] for line in lines]
        record = json.loads(get("/api/registrations/4"))
        out["record 4"] = [f["value"] for f in record["fields"]]
        # The record page's audit trail, without its times.
        out["audit 1"] = re.findall(r"<td>[0-9TZ:-]+</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td>",
                                    get("/record?receipt=1"))
        out["overview"] = {k: v for k, v in json.loads(get("/api/overview")).items() if k != "per_day"}
        # A registration deleted through its confirmation form.
        token = re.search(r'name="token" value="([0-9a-f]{64})"', get("/record/delete?receipt=2")).group(1)
        opener.open(base + "/record/delete", data=("receipt=2&token=" + token).encode(), timeout=30).read()
        out["after delete"] = [row["receipt"] for row in json.loads(get("/api/registrations"))["rows"]]
        return out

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
        self.assertEqual(self.pg.sql("SELECT version FROM schema_version", database="oldschema"), "3")
        answer = tfrp.deliver(r.port, "DMO", tfrp.join_record(tfrp.sample_fields("-m")))
        self.assertEqual(answer, "ACK 1")
        self.assertEqual(self.pg.sql("SELECT disclose FROM registrations", database="oldschema"), "0")

    def test_the_answers_of_player_and_maker_are_kept_with_source_time_and_trail(self):
        """A second-version database gains the answer's source and time and the
        audit trail at start; a player's answer comes with the record and a
        resend keeps it; the maker's answer replaces it with an audit row."""
        self.pg.sql("CREATE DATABASE secondschema", database="postgres")
        columns = ", ".join("%s TEXT NOT NULL" % c for c in [
            "product_code", "first_name", "last_name", "address", "city", "state", "zip",
            "country", "internet_address", "phone", "age", "extra_answer", "purchase_date",
            "purchase_place", "lan_services", "online_services", "mailing_list", "memory",
            "system_text", "hard_disks", "other_drives", "sound_card", "version_text",
            "windows_version"] + ["code_%02d" % i for i in range(1, 13)])
        self.pg.sql("CREATE TABLE schema_version (version INTEGER NOT NULL); "
                    "INSERT INTO schema_version VALUES (2); "
                    "CREATE TABLE registrations (receipt BIGINT GENERATED BY DEFAULT AS IDENTITY "
                    "PRIMARY KEY, received TEXT NOT NULL, product TEXT NOT NULL, peer TEXT NOT NULL, "
                    "record BYTEA NOT NULL, " + columns + ", "
                    "CONSTRAINT registrations_record_once UNIQUE (record), "
                    "disclose INTEGER NOT NULL DEFAULT 0); "
                    "CREATE INDEX registrations_received ON registrations (received)",
                    database="secondschema")
        db = self.pg.uri("secondschema")
        r = self.receiver("second", db)
        r.start()
        sql = lambda q: self.pg.sql(q, database="secondschema")   # noqa: E731
        self.assertEqual(sql("SELECT version FROM schema_version"), "3")
        self.assertEqual(sql("SELECT count(*) FROM audit"), "0")

        said_yes = tfrp.join_record(tfrp.sample_fields("-y"))
        said_no = tfrp.join_record(tfrp.sample_fields("-n"))
        unsaid = tfrp.join_record(tfrp.sample_fields("-u"))
        self.assertEqual(tfrp.deliver(r.port, "DMO", said_yes, disclose="yes"), "ACK 1")
        self.assertEqual(tfrp.deliver(r.port, "DMO", said_no, disclose="no"), "ACK 2")
        self.assertEqual(tfrp.deliver(r.port, "DMO", unsaid), "ACK 3")
        # The same bytes again with another answer: the first stays.
        self.assertEqual(tfrp.deliver(r.port, "DMO", said_yes, disclose="no"), "ACK 1")
        self.assertEqual(sql("SELECT receipt, disclose, disclose_source, disclose_at = received "
                             "FROM registrations ORDER BY receipt"),
                         "1|1|player|t\n2|2|player|t\n3|0||f")

        subprocess.run([RECEIVER, "set-disclosure", "--db", db, "--receipt", "3", "--answer", "yes"],
                       check=True, timeout=60, stdout=subprocess.DEVNULL)
        self.assertEqual(sql("SELECT disclose, disclose_source, disclose_at <> '' FROM registrations "
                             "WHERE receipt = 3"), "1|maker|t")
        self.assertEqual(sql("SELECT actor, action, receipt, detail, at <> '' FROM audit"),
                         "cli|disclosure|3|yes|t")

    def test_an_unreachable_database_stops_the_start_with_a_reason(self):
        r = self.receiver("none", "postgresql://%s@127.0.0.1:%d/%s" % (
            pgserver.USER, tfrp.free_port(), pgserver.DATABASE))
        with self.assertRaises(RuntimeError) as failed:
            r.start()
        self.assertIn("database postgresql://", str(failed.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
