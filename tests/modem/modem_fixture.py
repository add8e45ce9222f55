#!/usr/bin/env python3
"""Runs a test program with a simulated modem on a COM port of the project's
Wine prefix, and stops everything afterwards.

Usage:
  modem_fixture.py --com COM7 --dir WORKDIR [--peer echo]
                   [--sim-arg ARG ...] -- COMMAND [ARG ...]

Starts tests/modem/modem_sim.py with its profile WORKDIR/profile.txt and its
log WORKDIR/modem.log; with --peer echo its calls go to an echo peer on a
loopback port that also writes what it received to WORKDIR/peer.bin
(otherwise the test names the far end in the profile, "bridge=HOST:PORT").
It maps the COM port to the simulator's pseudo-terminal: the registry value
HKLM\\Software\\Wine\\Ports\\COMn names a link in WORKDIR that points at the
pty's slave; Wine makes its device link from that value when it starts, and
the fixture makes the same device link for a Wine that already runs. The
command then runs with MODEM_TEST_DIR and MODEM_TEST_COM in its environment.
Afterwards the registry value and the device link are put back as they were
and the link in WORKDIR is removed. Never give it COM1: that is the machine's
real serial port.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def echo_peer(workdir):
    """A TCP peer on 127.0.0.1 that echoes each byte and records it."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    record = os.path.join(workdir, "peer.bin")
    open(record, "wb").close()

    def serve(conn):
        with conn:
            while True:
                try:
                    data = conn.recv(4096)
                except OSError:
                    return
                if not data:
                    return
                with open(record, "ab") as f:
                    f.write(data)
                try:
                    conn.sendall(data)
                except OSError:
                    return

    def accept():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return server, server.getsockname()[1]


def wine_reg(prefix, *args):
    env = dict(os.environ, WINEPREFIX=prefix)
    subprocess.run([os.path.join(TOP, "tools", "wine-run"), "reg"] + list(args), env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def wine_reg_value(prefix, key, name):
    """The string value of a registry value, or None when there is none."""
    env = dict(os.environ, WINEPREFIX=prefix)
    result = subprocess.run([os.path.join(TOP, "tools", "wine-run"), "reg", "query", key,
                             "/v", name], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, check=False)
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0].upper() == name.upper() and parts[1] == "REG_SZ":
            return parts[2]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--peer", choices=["echo"])
    parser.add_argument("--sim-arg", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    com = args.com.upper()
    if not re.fullmatch(r"COM([2-9]|[1-9][0-9]+)", com):
        raise SystemExit("modem_fixture: choose a COM port other than COM1")

    workdir = os.path.abspath(args.dir)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    prefix = os.environ.get("WINEPREFIX") or os.path.join(TOP, ".wine")
    device_link = os.path.join(prefix, "dosdevices", com.lower())
    stable_link = os.path.join(workdir, com + ".tty")
    env = dict(os.environ, MODEM_TEST_DIR=workdir, MODEM_TEST_COM=com)

    ports_key = r"HKLM\Software\Wine\Ports"
    # What was there before is put back afterwards.
    old_value = wine_reg_value(prefix, ports_key, com)
    old_link = os.readlink(device_link) if os.path.islink(device_link) else None
    peer = sim = None
    status = 1
    try:
        bridge = []
        if args.peer == "echo":
            peer, port = echo_peer(workdir)
            bridge = ["--bridge", "127.0.0.1:%d" % port]
        slave_file = os.path.join(workdir, "slave")
        sim = subprocess.Popen([sys.executable, os.path.join(HERE, "modem_sim.py"),
                                "--slave-file", slave_file,
                                "--log", os.path.join(workdir, "modem.log"),
                                "--profile", os.path.join(workdir, "profile.txt")] +
                               bridge + args.sim_arg,
                               stdin=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(slave_file):
            if sim.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("modem_fixture: the simulator did not start")
            time.sleep(0.05)
        with open(slave_file) as f:
            slave = f.read().strip()
        os.symlink(slave, stable_link)
        wine_reg(prefix, "add", ports_key, "/v", com, "/d", stable_link, "/f")
        if os.path.islink(device_link) or os.path.exists(device_link):
            os.unlink(device_link)
        os.symlink(stable_link, device_link)
        status = subprocess.call(command, env=env)
    finally:
        if old_value is None:
            wine_reg(prefix, "delete", ports_key, "/v", com, "/f")
        else:
            wine_reg(prefix, "add", ports_key, "/v", com, "/d", old_value, "/f")
        if os.path.islink(device_link) and os.readlink(device_link) == stable_link:
            os.unlink(device_link)
        if old_link is not None and not os.path.lexists(device_link):
            os.symlink(old_link, device_link)
        if os.path.islink(stable_link):
            os.unlink(stable_link)
        if sim is not None and sim.poll() is None:
            sim.terminate()
            try:
                sim.wait(5)
            except subprocess.TimeoutExpired:
                sim.kill()
        if peer is not None:
            peer.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
