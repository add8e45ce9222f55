"""A private PostgreSQL server for a test: initdb on a temporary folder,
listening on a loopback port only, run by an unprivileged user (nobody,
through runuser, when the test runs as root). Stopped and removed again."""

import glob
import os
import pwd
import shutil
import subprocess
import tempfile
import time

from tfrp import LOOPBACK, free_port, read_text

USER = "tallyform"        # the database's own superuser (not a system user)
DATABASE = "registrations"


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    if not found:
        raise RuntimeError("PostgreSQL's server programs are missing (Debian package postgresql): "
                           "no /usr/lib/postgresql/*/bin/initdb")
    return os.path.dirname(found[-1])


class PgServer:
    def __init__(self):
        self.bin = postgres_bin()
        self.dir = None
        self.port = 0
        self.as_user = []
        self.started = False

    def _run(self, args, **kw):
        return subprocess.run(self.as_user + args, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120, **kw)

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="tallyform-pg-")
        if os.geteuid() == 0:
            # The server refuses to run as root: the folder goes to nobody.
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
            os.chmod(self.dir, 0o700)
            self.as_user = ["runuser", "-u", "nobody", "--"]
        data = os.path.join(self.dir, "data")
        try:
            self._run([os.path.join(self.bin, "initdb"), "-D", data, "-U", USER, "-A", "trust",
                       "-E", "UTF8", "--no-locale", "--no-sync"], cwd=self.dir)
        except subprocess.CalledProcessError as e:
            raise RuntimeError("initdb failed:\n" + e.stdout.decode(errors="replace"))
        self.port = free_port()
        options = ("-c listen_addresses=%s -c port=%d -c unix_socket_directories=%s "
                   "-c max_connections=300 -c fsync=on" % (LOOPBACK, self.port, self.dir))
        try:
            self._run([os.path.join(self.bin, "pg_ctl"), "-D", data, "-l",
                       os.path.join(self.dir, "server.log"), "-o", options, "-w", "-t", "60",
                       "start"], cwd=self.dir)
        except subprocess.CalledProcessError as e:
            raise RuntimeError("pg_ctl start failed:\n" + e.stdout.decode(errors="replace") +
                               self.log())
        self.started = True
        self.sql("CREATE DATABASE %s" % DATABASE, database="postgres")
        return self

    def uri(self, database=DATABASE):
        return "postgresql://%s@%s:%d/%s" % (USER, LOOPBACK, self.port, database)

    def sql(self, statement, database=DATABASE):
        """Runs one statement with psql; returns its rows as text (unaligned)."""
        out = subprocess.run(["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1",
                              "-d", self.uri(database), "-c", statement],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return out.stdout.decode().strip()

    def log(self):
        path = os.path.join(self.dir or "", "server.log")
        return read_text(path) if os.path.exists(path) else ""

    def stop(self):
        if self.started:
            data = os.path.join(self.dir, "data")
            subprocess.run(self.as_user + [os.path.join(self.bin, "pg_ctl"), "-D", data, "-m",
                                           "fast", "-w", "stop"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                           cwd=self.dir)
            self.started = False
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
