"""Runs the store contract test program against both engines: starts a
private PostgreSQL server on loopback and hands its URL to the program,
which also tests SQLite on a scratch file."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pgserver import PgServer  # noqa: E402


def main():
    program = os.environ["TALLYFORM_STORE_CONTRACT_TEST"]
    with PgServer() as pg:
        env = dict(os.environ, TALLYFORM_TEST_POSTGRES=pg.uri())
        # No instance may skip here: the server is given.
        run = subprocess.run([program], env=env, timeout=300,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = run.stdout.decode(errors="replace")
        sys.stdout.write(out)
        if run.returncode != 0:
            sys.stdout.write(pg.log())
            return 1
        if "[  SKIPPED ]" in out:
            sys.stdout.write("a store test skipped although a PostgreSQL server was given\n")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
