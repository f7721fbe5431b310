#!/usr/bin/env python3
"""A local HTTPS server for the Windows download tests under Wine.

Makes a throw-away certificate authority and a certificate for 127.0.0.1
signed by it (the Windows tests add the authority to the Wine prefix's
trusted roots), a second certificate from an authority nobody trusts, and
serves on 127.0.0.1:
  - the trusted port: the files of SITE (below /files/) and the test routes below;
  - the untrusted port: the same, with the untrusted certificate;
  - the no-TLS port: accepts connections and never says a word.
Writes "trusted untrusted notls" ports and the authority's DER file into
STATE_DIR/ready once it listens, and serves until killed.

Usage: https_test_server.py STATE_DIR SITE
"""

import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

STATE, SITE = sys.argv[1], sys.argv[2]
MANIFEST = b'{"version":"9.9.9"}'


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def issue(ca, server):
    p = lambda name: os.path.join(STATE, name)
    run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
        "/CN=Quorvane download test CA " + ca, "-keyout", p(ca + ".key"), "-out", p(ca + ".crt"),
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", p(server + ".key"), "-out", p(server + ".csr"))
    # 127.0.0.1 also as a DNS name: Wine's check of the server's name looks
    # only at the DNS names of the certificate (Windows at the IP entry).
    with open(p(server + ".ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\nkeyUsage=digitalSignature\n")
    run("openssl", "x509", "-req", "-in", p(server + ".csr"), "-CA", p(ca + ".crt"), "-CAkey", p(ca + ".key"),
        "-CAcreateserial", "-days", "2", "-extfile", p(server + ".ext"), "-out", p(server + ".crt"))
    run("openssl", "x509", "-in", p(ca + ".crt"), "-outform", "DER", "-out", p(ca + ".der"))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_body(302, b"moved", [("Location", location)])

    def do_GET(self):
        path = self.path.split("?")[0]
        port = self.server.server_address[1]
        if path == "/echo-headers":
            body = "|".join([self.command, self.headers.get("User-Agent", ""),
                             self.headers.get("Cache-Control", "")]).encode()
            return self.send_body(200, body)
        if path.startswith("/hop/"):
            n = int(path[5:])
            return self.redirect("/manifest.json" if n <= 1 else "/hop/%d" % (n - 1))
        if path == "/to-http":
            return self.redirect("http://127.0.0.1:%d/manifest.json" % port)
        if path == "/relative":
            return self.redirect("files/artifact.bin")
        if path == "/manifest.json":
            return self.send_body(200, MANIFEST)
        if path == "/unavailable":
            return self.send_body(503, b"down")
        if path == "/silent":  # the request arrives; no answer ever does
            time.sleep(60)
            return
        if path == "/quiet-body":  # an announced body that never comes
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(60)
            return
        if path == "/trickle":  # a byte every 200 ms
            self.send_response(200)
            self.send_header("Content-Length", "300")
            self.end_headers()
            for _ in range(300):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(0.2)
            return
        if path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"y" * 1000)
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/unknown-length":  # no length: the body ends with the connection
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"z" * 300000)
            self.close_connection = True
            return
        if path.startswith("/files/"):  # SITE's files, in its folders too, never outside it
            name = os.path.normpath(path[len("/files/"):])
            file = os.path.join(SITE, name)
            if not name.startswith("..") and not os.path.isabs(name) and os.path.isfile(file):
                with open(file, "rb") as f:
                    return self.send_body(200, f.read())
        return self.send_body(404, b"not here")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def serve(cert, key):
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # Wine's TLS (schannel over GnuTLS) speaks TLS 1.2; Windows speaks both.
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def silent_listener():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    held = []

    def accept():
        while True:
            held.append(sock.accept()[0])

    threading.Thread(target=accept, daemon=True).start()
    return sock.getsockname()[1]


def main():
    os.makedirs(STATE, exist_ok=True)
    issue("trusted-ca", "trusted")
    issue("stranger-ca", "untrusted")
    p = lambda name: os.path.join(STATE, name)
    trusted = serve(p("trusted.crt"), p("trusted.key"))
    untrusted = serve(p("untrusted.crt"), p("untrusted.key"))
    notls = silent_listener()
    with open(p("ready.tmp"), "w") as f:
        f.write("%d %d %d\n" % (trusted, untrusted, notls))
    os.replace(p("ready.tmp"), p("ready"))
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
