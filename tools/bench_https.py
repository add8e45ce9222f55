#!/usr/bin/python3
"""Time of one registration over HTTPS and over HTTP on loopback: a receiver
with a certificate made for the run, N registrations one after another, each
on a new connection (a TLS handshake each over HTTPS), then the same bytes
again (the once-only answer). Not a test: it prints figures, and fails only
when an answer is not 201 or 200.

    tools/bench_https.py [--receiver PATH] [--records N]
"""
import argparse
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIELDS = ["TF1DMO", "Anna", "Lindqvist", "12 Harbour Road", "Springfield", "IL", "62704", "USA",
          "anna@example.org", "217-555-0142", "34", "", "03/15/96", "01", "", "", "01", "16384 KB",
          "MS-DOS 6.22", "C: 540 MB", "A: 1.44 MB", "03", "3.11", "3.11"] + list("1X4213203219")


def request(label, n):
    fields = list(FIELDS)
    fields[2] = "Lindqvist-%s-%d" % (label, n)
    record = ("\t".join(fields) + "\r\n").encode("ascii")
    head = ("POST /v1/registrations HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n"
            "Tallyform-Protocol: 1\r\nTallyform-Product: DMO\r\nConnection: close\r\n\r\n" % len(record))
    return head.encode("ascii") + record


def send(port, context, data):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
        conn = context.wrap_socket(raw) if context else raw
        conn.sendall(data)
        answer = b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            answer += chunk
    return answer.split(b" ", 2)[1].decode("ascii")


def run(port, context, records, label):
    for again in (False, True):
        start = time.monotonic()
        for n in range(records):
            status = send(port, context, request(label, n))
            if status != ("200" if again else "201"):
                raise SystemExit("%s: registration %d answered %s" % (label, n, status))
        ms = (time.monotonic() - start) * 1000 / records
        print("%-6s %-10s %6.2f ms per registration (%d)" % (label, "again" if again else "new", ms, records))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--receiver", default=os.path.join(TOP, "build/native/receiver/tallyform-receiver"))
    parser.add_argument("--records", type=int, default=200)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tallyform-bench-https-") as folder:
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-days", "1", "-subj", "/CN=localhost", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        os.chmod(key, 0o600)
        ports = os.path.join(folder, "port")
        receiver = subprocess.Popen([args.receiver, "serve", "--listen", "127.0.0.1:0",
                                     "--db", os.path.join(folder, "r.db"), "--log", os.path.join(folder, "log"),
                                     "--port-file", ports, "--https", "127.0.0.1:0", "--http", "127.0.0.1:0",
                                     "--tls-cert", cert, "--tls-key", key], stdout=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 30
            while not os.path.exists(ports + ".http") and time.monotonic() < end:
                time.sleep(0.05)
            https_port = int(open(ports + ".https").read())
            http_port = int(open(ports + ".http").read())
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            context.minimum_version = ssl.TLSVersion.TLSv1_2
            context.load_verify_locations(cert)
            context.check_hostname = False
            run(https_port, context, args.records, "https")
            run(http_port, None, args.records, "http")
        finally:
            receiver.terminate()
            receiver.wait(10)


if __name__ == "__main__":
    sys.exit(main())
