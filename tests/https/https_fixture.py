#!/usr/bin/env python3
"""Runs a test program beside a scripted HTTPS receiver and a CONNECT proxy,
and stops both afterwards.

Usage:
  https_fixture.py --dir WORKDIR -- COMMAND [ARG ...]

Makes, with openssl, in WORKDIR: a self-signed certificate for 127.0.0.1
and localhost (a CA the system does not know) with its key, and a second key
that no server uses; their pins are the base64 SHA-256 of the
SubjectPublicKeyInfo, as openssl prints it. Then, all on loopback and free
ports:
  - the receiver over TLS on 127.0.0.1 (HTTPS_TEST_TLS_PORT) and in clear
    (HTTPS_TEST_PLAIN_PORT), answering by a script;
  - a CONNECT proxy on 127.0.0.2 (HTTPS_TEST_PROXY_PORT) that writes down
    every byte that passes it (Wine's WinHTTP opens no tunnel to a proxy on
    the URL's own host);
  - a control port on 127.0.0.1 (HTTPS_TEST_CONTROL_PORT) where the test
    sets the script and reads what arrived, one line per command:
      SCRIPT a1 a2 ...  the answers to the next requests, in order (the last
                        one repeats): 201, 200, 3xx, 4xx, 503 (an answer of
                        that status; 201 and 200 with a receipt), garbage
                        (bytes that are no HTTP), close (close without an
                        answer), stall (read the body, then answer nothing
                        until the sender closes)
      RESET             forget what arrived
      GET key           "<length>\\n" and the bytes of: connections,
                        handshakes, requests, bodies (counts), head N, body N
                        (the N-th request's head and body, from 0), closed N
                        (1 once the sender closed the N-th connection),
                        proxied (every byte through the proxy), tunnels
The command runs with those ports and HTTPS_TEST_PIN, HTTPS_TEST_PIN_HEX,
HTTPS_TEST_OTHER_PIN and HTTPS_TEST_DIR in its environment.
"""
import argparse
import base64
import os
import select
import socket
import ssl
import subprocess
import sys
import threading
import time

READ_LIMIT_S = 10


def run(*args, **kw):
    return subprocess.run(list(args), check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, **kw).stdout


def spki_pin(workdir, key):
    """The pin of a key as the usual OpenSSL pipeline prints it."""
    der = run("openssl", "pkey", "-in", key, "-pubout", "-outform", "DER")
    digest = run("openssl", "dgst", "-sha256", "-binary", input=der)
    return base64.b64encode(digest).decode(), digest.hex()


def make_certificates(workdir):
    key = os.path.join(workdir, "server.key")
    cert = os.path.join(workdir, "server.crt")
    other = os.path.join(workdir, "other.key")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
        "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost")
    run("openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
        "-out", other)
    # The certificate's own public key, through the certificate, as a maker
    # would take it from the receiver's certificate file.
    pub = run("openssl", "x509", "-in", cert, "-pubkey", "-noout")
    der = run("openssl", "pkey", "-pubin", "-outform", "DER", input=pub)
    digest = run("openssl", "dgst", "-sha256", "-binary", input=der)
    pin = base64.b64encode(digest).decode()
    other_pin, _ = spki_pin(workdir, other)
    return key, cert, pin, digest.hex(), other_pin


class Log:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.connections = 0
            self.handshakes = 0
            self.heads = []
            self.bodies = []
            self.closed = []
            self.proxied = bytearray()
            self.tunnels = 0
            self.script = ["201"]
            self.answered = 0


LOG = Log()


def next_action():
    with LOG.lock:
        index = min(LOG.answered, len(LOG.script) - 1)
        LOG.answered += 1
        return LOG.script[index]


def read_head(conn):
    data = b""
    deadline = time.time() + READ_LIMIT_S
    while b"\r\n\r\n" not in data:
        if time.time() > deadline or len(data) > 65536:
            return None, data
        try:
            chunk = conn.recv(4096)
        except (OSError, ssl.SSLError):
            return None, data
        if not chunk:
            return None, data
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    return head + b"\r\n\r\n", rest


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            try:
                return int(value.strip())
            except ValueError:
                return 0
    return 0


def wait_for_close(conn, connection):
    conn.settimeout(0.05)
    deadline = time.time() + READ_LIMIT_S
    while time.time() < deadline:
        try:
            chunk = conn.recv(4096)
        except socket.timeout:
            continue
        except (OSError, ssl.SSLError):
            chunk = b""
        if not chunk:
            with LOG.lock:
                LOG.closed[connection] = True
            return


def answer(status, receipt):
    reasons = {200: "OK", 201: "Created", 301: "Moved Permanently", 302: "Found",
               307: "Temporary Redirect", 308: "Permanent Redirect", 400: "Bad Request",
               403: "Forbidden", 404: "Not Found", 422: "Unprocessable Content",
               429: "Too Many Requests", 503: "Service Unavailable"}
    codes = {400: "400", 403: "401", 404: "400", 422: "412", 429: "429", 503: "451"}
    headers = ["HTTP/1.1 %d %s" % (status, reasons.get(status, "Status")),
               "Content-Type: text/plain", "Tallyform-Protocol: 1", "Connection: close"]
    if status in (200, 201):
        line = "ACK %d\r\n" % receipt
        headers.append("Tallyform-Receipt: %d" % receipt)
    elif 300 <= status < 400:
        line = ""
        headers.append("Location: https://127.0.0.1:9/elsewhere")
    else:
        line = "ERR %s refused\r\n" % codes.get(status, "400")
        headers.append("Tallyform-Error: %s" % codes.get(status, "400"))
        if status in (429, 503):
            headers.append("Retry-After: 5")
    headers.append("Content-Length: %d" % len(line))
    return ("\r\n".join(headers) + "\r\n\r\n" + line).encode()


def serve(conn, context):
    with LOG.lock:
        connection = LOG.connections
        LOG.connections += 1
        LOG.closed.append(False)
    conn.settimeout(READ_LIMIT_S)
    try:
        if context is not None:
            try:
                conn = context.wrap_socket(conn, server_side=True)
            except (OSError, ssl.SSLError):
                return
            with LOG.lock:
                LOG.handshakes += 1
        head, rest = read_head(conn)
        if head is None:
            with LOG.lock:
                LOG.closed[connection] = True
            return
        with LOG.lock:
            request = len(LOG.heads)
            LOG.heads.append(head)
            LOG.bodies.append(b"")
        want = content_length(head)
        body = rest
        while len(body) < want:
            try:
                chunk = conn.recv(4096)
            except (OSError, ssl.SSLError):
                chunk = b""
            if not chunk:
                break
            body += chunk
        with LOG.lock:
            LOG.bodies[request] = body
        if len(body) < want:
            with LOG.lock:
                LOG.closed[connection] = True
            return
        action = next_action()
        if action == "stall":
            wait_for_close(conn, connection)
            return
        if action == "close":
            return
        if action == "garbage":
            conn.sendall(b"\x00\x01 not an answer\r\n\r\n")
        else:
            conn.sendall(answer(int(action), 1000 + request))
        wait_for_close(conn, connection)
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def listen(address):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, 0))
    server.listen(16)
    return server


def accept_loop(server, handler):
    def loop():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            threading.Thread(target=handler, args=(conn,), daemon=True).start()
    threading.Thread(target=loop, daemon=True).start()


def relay(a, b):
    """Passes bytes both ways until either side closes; keeps what passed."""
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], READ_LIMIT_S)
        if not readable:
            return
        for s in readable:
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                return
            with LOG.lock:
                LOG.proxied += data
            (b if s is a else a).sendall(data)


def proxy(conn):
    try:
        conn.settimeout(READ_LIMIT_S)
        head, rest = read_head(conn)
        if head is None:
            return
        with LOG.lock:
            LOG.proxied += head
        parts = head.split(b"\r\n")[0].split()
        if len(parts) < 2 or parts[0] != b"CONNECT":
            conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        host, _, port = parts[1].decode().rpartition(":")
        if host not in ("127.0.0.1", "localhost"):
            conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=READ_LIMIT_S)
        with LOG.lock:
            LOG.tunnels += 1
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if rest:
            upstream.sendall(rest)
        conn.settimeout(None)
        upstream.settimeout(None)
        relay(conn, upstream)
        upstream.close()
    except OSError:
        pass
    finally:
        conn.close()


def control(conn):
    with conn, conn.makefile("rb") as lines:
        for raw in lines:
            words = raw.decode().split()
            reply = b""
            if not words:
                continue
            if words[0] == "SCRIPT" and len(words) > 1:
                with LOG.lock:
                    LOG.script = words[1:]
                    LOG.answered = 0
            elif words[0] == "RESET":
                LOG.reset()
            elif words[0] == "GET" and len(words) > 1:
                with LOG.lock:
                    key = words[1]
                    n = int(words[2]) if len(words) > 2 else 0
                    if key in ("connections", "handshakes", "tunnels"):
                        reply = str(getattr(LOG, key)).encode()
                    elif key == "requests":
                        reply = str(len(LOG.heads)).encode()
                    elif key == "bodies":
                        reply = str(sum(1 for b in LOG.bodies if b)).encode()
                    elif key == "head" and n < len(LOG.heads):
                        reply = LOG.heads[n]
                    elif key == "body" and n < len(LOG.bodies):
                        reply = LOG.bodies[n]
                    elif key == "closed" and n < len(LOG.closed):
                        reply = b"1" if LOG.closed[n] else b"0"
                    elif key == "proxied":
                        reply = bytes(LOG.proxied)
            conn.sendall(b"%d\n" % len(reply) + reply)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    os.makedirs(args.dir, exist_ok=True)
    key, cert, pin, pin_hex, other_pin = make_certificates(args.dir)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)

    tls = listen("127.0.0.1")
    plain = listen("127.0.0.1")
    forward = listen("127.0.0.2")
    ctl = listen("127.0.0.1")
    accept_loop(tls, lambda c: serve(c, context))
    accept_loop(plain, lambda c: serve(c, None))
    accept_loop(forward, proxy)
    accept_loop(ctl, control)

    env = dict(os.environ,
               HTTPS_TEST_DIR=os.path.abspath(args.dir),
               HTTPS_TEST_TLS_PORT=str(tls.getsockname()[1]),
               HTTPS_TEST_PLAIN_PORT=str(plain.getsockname()[1]),
               HTTPS_TEST_PROXY_PORT=str(forward.getsockname()[1]),
               HTTPS_TEST_CONTROL_PORT=str(ctl.getsockname()[1]),
               HTTPS_TEST_PIN=pin, HTTPS_TEST_PIN_HEX=pin_hex,
               HTTPS_TEST_OTHER_PIN=other_pin)
    try:
        result = subprocess.run(command, env=env).returncode
    finally:
        for s in (tls, plain, forward, ctl):
            s.close()
    return result


if __name__ == "__main__":
    sys.exit(main())
