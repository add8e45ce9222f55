"""A small client of the registration session protocol and helpers to run
the receiver, for the receiver's scripted tests and its benchmark. Every
wait has a timeout; everything listens and connects on 127.0.0.1 only."""

import os
import signal
import socket
import subprocess
import time
import zlib

LOOPBACK = "127.0.0.1"

# The golden record line every test of the sender and the receiver holds the
# line to; its field count is the line's.
GOLDEN_LINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "data",
                           "golden_record_line.txt")
CODE_CHARS = 12  # the configuration code's characters, one field each at the line's end


def line_text_fields():
    with open(GOLDEN_LINE, "rb") as golden:
        return golden.read().count(b"\t") + 1 - CODE_CHARS


def sample_fields(tag="", first="Anna", product_code="TF1DMO"):
    """The fields of a sound registration with the hardware included, as
    many as the record line has (a text field the line gains after these is
    empty)."""
    fields = [product_code, first, "Lindqvist" + tag, "12 Harbour Road", "Springfield", "IL",
              "62704", "USA", "anna@example.org", "217-555-0142", "34", "", "03/15/96", "01", "",
              "", "01", "16384 KB", "MS-DOS 6.22", "C (540)", "D (CD)", "04", "DOVIRIR 1.0",
              "Windows 3.11 (build 300)"]
    fields += [""] * (line_text_fields() - len(fields))
    fields += list("1X3261103611")
    return fields


def join_record(fields):
    return ("\t".join(fields) + "\r\n").encode("cp1252")


class Session:
    def __init__(self, port, timeout=10.0):
        self.sock = socket.create_connection((LOOPBACK, port), timeout=timeout)
        self.pending = b""

    def line(self):
        while b"\r\n" not in self.pending:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the receiver closed the connection")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\r\n", 1)
        return line.decode("ascii")

    def ask(self, data):
        self.sock.sendall(data)
        return self.line()

    def close(self):
        self.sock.close()


def deliver(port, product, record, timeout=10.0, disclose=None):
    """One whole session; returns the answer to the record ("ACK n" or "ERR ...").
    disclose "yes" or "no": logs on with version 2 and sends the player's answer."""
    s = Session(port, timeout)
    try:
        hello = s.ask(("TFRP %d %s\r\n" % (1 if disclose is None else 2, product)).encode("ascii"))
        if not hello.startswith("OK "):
            return hello
        if disclose is not None:
            taken = s.ask(("DISCLOSE %s\r\n" % disclose).encode("ascii"))
            if taken != "OK":
                return taken
        crc = zlib.crc32(record) & 0xFFFFFFFF
        answer = s.ask(("RECORD %d %08x\r\n" % (len(record), crc)).encode("ascii") + record)
        if answer.startswith("ACK "):
            s.ask(b"BYE\r\n")
        return answer
    finally:
        s.close()


def receipt_of(answer):
    return int(answer.split()[1]) if answer.startswith("ACK ") else 0


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def read_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def wait_for_file(path, seconds, process=None):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        if process is not None and process.poll() is not None:
            return False
        time.sleep(0.05)
    return False


class Receiver:
    """tallyform-receiver serve on a loopback port it chooses."""

    def __init__(self, binary, folder, database, name="receiver", extra=()):
        self.binary, self.folder, self.database = binary, folder, database
        self.name, self.extra = name, list(extra)
        self.process = None
        self.port = 0
        self.console_port = 0
        self.runs = 0

    def start(self):
        self.runs += 1
        port_file = os.path.join(self.folder, "%s-port-%d" % (self.name, self.runs))
        out = open(os.path.join(self.folder, self.name + ".out"), "ab")
        command = [self.binary, "serve", "--listen", LOOPBACK + ":0", "--db", self.database,
                   "--port-file", port_file, "--log", os.path.join(self.folder, self.name + ".log")]
        self.process = subprocess.Popen(command + self.extra, stdout=out, stderr=out,
                                        stdin=subprocess.DEVNULL)
        out.close()
        if not wait_for_file(port_file, 20, self.process):
            self.stop()
            raise RuntimeError("%s did not start:\n%s" % (self.name, self.output()))
        self.port = int(read_text(port_file))
        if "--console" in self.extra:
            if not wait_for_file(port_file + ".console", 10, self.process):
                self.stop()
                raise RuntimeError("%s's console did not start:\n%s" % (self.name, self.output()))
            self.console_port = int(read_text(port_file + ".console"))
        return self.port

    def output(self):
        path = os.path.join(self.folder, self.name + ".out")
        return read_text(path) if os.path.exists(path) else ""

    def stop(self):
        """SIGTERM; returns the exit status (None when it had to be killed)."""
        status = None
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                status = self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        elif self.process is not None:
            status = self.process.returncode
        self.process = None
        return status
