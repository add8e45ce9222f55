#!/usr/bin/env python3
"""A Hayes modem on a pseudo-terminal, for the tests of the modem transport.

Usage:
  modem_sim.py --slave-file PATH [--log PATH] [--profile PATH]
               [--bridge HOST:PORT] [--KEY VALUE ...]

It opens a pty pair in raw mode, writes the slave's path to --slave-file and
behaves on the master side as a Hayes modem: command echo (E0/E1), verbose
and numeric result codes (V1/V0), quiet mode (Q1), ATZ ATH ATD ATO ATA ATE
ATV ATQ ATS ATI and the configuration commands that only take a number. A
dial (ATDT/ATDP) bridges the call to the TCP host:port of --bridge and relays
bytes both ways until the hang-up or the remote end closes (then NO CARRIER).
"+++" with the guard time (S12, 1/50 s; 1 s by default) before, between and
after returns to command mode with OK; without the guard time it is data.

The profile is a file of KEY=VALUE lines with the same keys as the options
below. It is read again at every command line, so a test can change the
modem's behaviour between two calls; E, V and Q take its values at ATZ.

  echo=1|0               E at reset
  verbose=1|0            V at reset
  quiet=0|1              Q at reset
  dial=connect|busy|no-carrier|no-dialtone|no-answer|error|ring-forever
                         outcome of a dial (ring-forever: no result until
                         the dial is aborted by a character)
  connect=TEXT           verbose CONNECT line, default "CONNECT 2400/ARQ"
  connect_code=N         numeric CONNECT code, default 10
  dial_delay=SECONDS     time from the dial to its result, default 0.3
  silent=0|1             never answers anything, no echo (a dead modem)
  refuse_hangup=0|1      ATH gets no answer at all
  reject=A,B             a command line holding one of these texts is
                         answered ERROR (no command of it is carried out)
  drop_after=N           drop the carrier once N bytes of the remote end
                         reached the computer (NO CARRIER, call ended)
  bridge=HOST:PORT       where a dial connects to (--bridge by default)
  connect_on_abort=0|1   a character that ends a dial finds the call just
                         connected: CONNECT instead of NO CARRIER

The log (one event per line, written before the modem's answer) holds:
  CMD <line>, DIAL <number>, CALL <host:port>, ABORT, ESCAPE, HANGUP,
  HANGUP-REFUSED, REMOTE-CLOSED, DROP.
"""
import argparse
import fcntl
import os
import select
import socket
import sys
import termios
import time
import tty

DEFAULTS = {
    "echo": "1", "verbose": "1", "quiet": "0", "dial": "connect",
    "connect": "CONNECT 2400/ARQ", "connect_code": "10", "dial_delay": "0.3",
    "silent": "0", "refuse_hangup": "0", "reject": "", "drop_after": "0", "bridge": None,
    "connect_on_abort": "0",
}

NUMERIC = {"OK": 0, "CONNECT": 1, "RING": 2, "NO CARRIER": 3, "ERROR": 4,
           "NO DIALTONE": 6, "BUSY": 7, "NO ANSWER": 8}

DIAL_RESULTS = {"busy": "BUSY", "no-carrier": "NO CARRIER", "no-dialtone": "NO DIALTONE",
                "no-answer": "NO ANSWER", "error": "ERROR"}


class Modem:
    def __init__(self, args):
        self.args = args
        self.options = dict(DEFAULTS)
        for key in DEFAULTS:
            value = getattr(args, key)
            if value is not None:
                self.options[key] = value
        self.base = dict(self.options)
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        self.line = b""
        self.last_line = b""
        self.mode = "command"       # command, dialling, online
        self.call = None            # socket of the bridged call
        self.dial_until = None
        self.registers = {2: 43, 3: 13, 4: 10, 5: 8, 7: 50, 12: 50}
        self.plus = 0
        self.last_plus = 0.0
        self.last_data = 0.0
        self.relayed = 0
        self.reload()
        self.reset()

    # --- configuration -------------------------------------------------------
    def reload(self):
        self.options = dict(self.base)
        if self.args.profile and os.path.exists(self.args.profile):
            with open(self.args.profile) as f:
                for raw in f:
                    raw = raw.strip()
                    if raw and not raw.startswith("#") and "=" in raw:
                        key, value = raw.split("=", 1)
                        self.options[key.strip()] = value.strip()

    def opt(self, key):
        return self.options.get(key, DEFAULTS.get(key, ""))

    def reset(self):
        self.echo = self.opt("echo") == "1"
        self.verbose = self.opt("verbose") == "1"
        self.quiet = self.opt("quiet") == "1"
        self.registers[12] = 50

    def guard(self):
        return self.registers.get(12, 50) / 50.0

    def log(self, text):
        if self.args.log:
            with open(self.args.log, "a") as f:
                f.write(text + "\n")

    # --- output --------------------------------------------------------------
    def send(self, data):
        try:
            os.write(self.master, data)
        except OSError:
            pass

    def result(self, word, connect_text=None):
        if self.quiet or self.opt("silent") == "1":
            return
        if self.verbose:
            self.send(b"\r\n" + (connect_text or word).encode() + b"\r\n")
        else:
            code = NUMERIC[word]
            if word == "CONNECT":
                code = int(self.opt("connect_code"))
            self.send(str(code).encode() + b"\r")

    # --- command mode --------------------------------------------------------
    def command_byte(self, b):
        if not self.line or b == b"\r":
            self.reload()
        if self.opt("silent") == "1":
            self.line = b""
            return
        if self.echo:
            self.send(b)
        if b == b"\r":
            line, self.line = self.line, b""
            self.execute(line)
        elif b == b"\n":
            pass
        elif b == b"\x08":
            self.line = self.line[:-1]
        else:
            self.line += b
            if self.line.upper().endswith(b"A/"):
                self.line = b""
                self.execute(self.last_line)

    def execute(self, raw):
        text = raw.decode("latin-1")
        at = text.upper().find("AT")
        if at < 0:
            return                      # a modem waits for "AT" and ignores the rest
        self.log("CMD " + text[at:])
        self.last_line = raw
        commands = text[at + 2:]
        if self.opt("silent") == "1":
            return
        for rejected in filter(None, self.opt("reject").split(",")):
            if rejected.upper() in commands.upper():
                self.result("ERROR")
                return
        i = 0
        upper = commands.upper()

        def number():
            nonlocal i
            start = i
            while i < len(upper) and upper[i].isdigit():
                i += 1
            return int(upper[start:i]) if i > start else 0

        while i < len(upper):
            c = upper[i]
            i += 1
            if c == " ":
                continue
            if c == "Z":
                number()
                self.hang_up_call()
                self.reset()
            elif c == "E":
                self.echo = number() == 1
            elif c == "V":
                self.verbose = number() == 1
            elif c == "Q":
                self.quiet = number() == 1
            elif c in "BCFLMNWXY":
                number()
            elif c in "&\\%":
                i += 1
                number()
            elif c == "S":
                reg = number()
                if i < len(upper) and upper[i] == "=":
                    i += 1
                    self.registers[reg] = number()
                elif i < len(upper) and upper[i] == "?":
                    i += 1
                    if not self.quiet:
                        self.send(b"\r\n%03d\r\n" % self.registers.get(reg, 0))
                else:
                    self.result("ERROR")
                    return
            elif c == "I":
                number()
                if not self.quiet:
                    self.send(b"\r\nTallyform test modem\r\n")
            elif c == "H":
                number()
                if self.opt("refuse_hangup") == "1":
                    self.log("HANGUP-REFUSED")
                    return
                self.hang_up_call()
                self.log("HANGUP")
            elif c == "A":
                self.result("NO CARRIER")
                return
            elif c == "O":
                number()
                if self.call is None:
                    self.result("NO CARRIER")
                else:
                    self.mode = "online"
                    self.result("CONNECT", self.opt("connect"))
                return
            elif c == "D":
                self.dial(commands[i:])
                return
            else:
                self.result("ERROR")
                return
        self.result("OK")

    def dial(self, number):
        number = number.strip()
        if number[:1].upper() in ("T", "P"):
            number = number[1:]
        self.log("DIAL " + number)
        self.mode = "dialling"
        self.dial_until = time.monotonic() + float(self.opt("dial_delay"))

    def dial_ends(self):
        outcome = self.opt("dial")
        if outcome == "ring-forever":
            self.dial_until = None
            return
        self.dial_until = None
        self.mode = "command"
        if outcome in DIAL_RESULTS:
            self.result(DIAL_RESULTS[outcome])
            return
        self.dial_ends_connected()

    def dial_ends_connected(self):
        self.mode = "command"
        target = self.opt("bridge") or ""
        host, _, port = target.rpartition(":")
        try:
            self.call = socket.create_connection((host, int(port)), timeout=5)
            self.call.setblocking(False)
        except (OSError, ValueError):
            self.call = None
            self.result("NO CARRIER")
            return
        self.log("CALL " + target)
        self.mode = "online"
        self.plus = 0
        self.relayed = 0
        self.last_data = time.monotonic()
        self.result("CONNECT", self.opt("connect"))

    def dial_aborted(self):
        self.log("ABORT")
        self.dial_until = None
        self.line = b""
        if self.opt("connect_on_abort") == "1":
            # The call was answered just as the key was pressed.
            self.dial_ends_connected()
            return
        self.mode = "command"
        self.result("NO CARRIER")

    def hang_up_call(self):
        if self.call is not None:
            try:
                self.call.close()
            except OSError:
                pass
            self.call = None
        self.mode = "command"

    def carrier_lost(self, event):
        self.log(event)
        self.hang_up_call()
        self.plus = 0
        self.result("NO CARRIER")

    # --- the data phase ------------------------------------------------------
    def to_remote(self, data):
        if not data or self.call is None:
            return
        try:
            self.call.sendall(data)
        except OSError:
            self.carrier_lost("REMOTE-CLOSED")

    def from_remote(self, data):
        drop = int(self.opt("drop_after"))
        if drop > 0 and self.relayed + len(data) >= drop:
            data = data[:drop - self.relayed]
        self.send(data)
        self.relayed += len(data)
        if drop > 0 and self.relayed >= drop:
            self.carrier_lost("DROP")

    def online_byte(self, b):
        now = time.monotonic()
        escape = bytes([self.registers.get(2, 43)])
        if b == escape and self.plus < 3 and (
                (self.plus == 0 and now - self.last_data >= self.guard()) or
                (self.plus > 0 and now - self.last_plus < self.guard())):
            self.plus += 1
            self.last_plus = now
            return
        if self.plus:
            held, self.plus = escape * self.plus, 0
            self.to_remote(held)
        self.last_data = now
        self.to_remote(b)

    def tick(self):
        now = time.monotonic()
        if self.mode == "dialling" and self.dial_until is not None and now >= self.dial_until:
            self.dial_ends()
        if self.mode == "online" and self.plus and now - self.last_plus >= self.guard():
            if self.plus == 3:
                self.plus = 0
                self.mode = "command"
                self.line = b""
                self.log("ESCAPE")
                self.result("OK")
            else:
                held, self.plus = bytes([self.registers.get(2, 43)]) * self.plus, 0
                self.last_data = now
                self.to_remote(held)

    def run(self):
        # The pty is this process's controlling terminal, so that it never
        # becomes one of the process that opens the slave (Wine's server,
        # which would get a hang-up signal when the simulator ends).
        try:
            os.setsid()
        except OSError:
            pass
        try:
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        except OSError:
            pass
        name = os.ttyname(self.slave)
        tmp = self.args.slave_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(name)
        os.rename(tmp, self.args.slave_file)
        while True:
            watched = [self.master] + ([self.call] if self.call is not None else [])
            readable, _, _ = select.select(watched, [], [], 0.02)
            if self.master in readable:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    data = b""
                for k in range(len(data)):
                    b = data[k:k + 1]
                    if self.mode == "online":
                        self.online_byte(b)
                    elif self.mode == "dialling":
                        self.dial_aborted()     # any character ends a dial
                    else:
                        self.command_byte(b)
            if self.call is not None and self.call in readable:
                try:
                    data = self.call.recv(4096)
                except BlockingIOError:
                    data = None
                except OSError:
                    data = b""
                if data == b"":
                    self.carrier_lost("REMOTE-CLOSED")
                elif data and self.mode == "online":
                    self.from_remote(data)
                # Data of the remote end in command mode is lost, as a modem
                # holding the call without a line to the computer would.
            self.tick()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--slave-file", required=True)
    parser.add_argument("--log")
    parser.add_argument("--profile")
    for key in DEFAULTS:
        parser.add_argument("--" + key.replace("_", "-"), dest=key)
    args = parser.parse_args()
    try:
        Modem(args).run()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
