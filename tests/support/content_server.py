#!/usr/bin/env python3
"""A content server for the tests: HTTPS on 127.0.0.1 with a certificate made at
start, answering what each test asks for and recording what it receives.

  content_server.py start DIR   makes a CA and certificates in DIR, starts the
                                server in the background, writes DIR/server.json
  content_server.py stop DIR    stops it

Ports (in server.json): "https" with a certificate from DIR/ca.pem, which only
the tests trust; "untrusted" with a self-signed certificate; "http", plain;
"proxy", an HTTP proxy that tunnels CONNECT requests and records them; "proxy_login",
the same asking for a login by Basic (any login will do); "silent", a port whose
queue of connections is full, so that a connection attempt gets no answer, as
from a host that drops it.

Control, on any port:
  POST /__routes__    {"path", "status", "reason", "headers": {..}, "body_base64",
                       "mode": "normal" | "cut" | "silence" | "generated" | "chunked"
                               | "close" | "trickle" | "drip" | "interim" | "endless"
                               | "raw" (the body is the whole answer, sent as it stands),
                       "size", "announce_size"}
  GET  /__requests__?prefix=P   the requests received under P, oldest first,
                       each {"method", "path", "headers": [[name, value], ..]};
                       the proxy's tunnels are recorded with the method CONNECT
  GET  /__tunnels__?prefix=P    the proxy's tunnels that carried a request under P:
                       the proxy is the whole server's, and tests running side by
                       side must not see each other's tunnels
"""
import base64
import http.server
import select
import socketserver
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

routes = {}
received = []
lock = threading.Lock()
stopping = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this, Nagle's algorithm
    # holds the body back until the client's delayed acknowledgement.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        data = self.rfile.read(length)
        if self.path != "/__routes__":
            self.send_body(404, b"{}")
            return
        route = json.loads(data)
        with lock:
            routes[route["path"]] = route
        self.send_body(200, b"{}")

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path == "/__requests__":
            prefix = urllib.parse.parse_qs(parsed.query).get("prefix", [""])[0]
            with lock:
                matching = [r for r in received if r["path"].startswith(prefix)]
            self.send_body(200, json.dumps(matching).encode())
            return
        if parsed.path == "/__tunnels__":
            # A tunnel's connection to this server comes from the port the proxy
            # recorded; requests under P that came from that port went through it.
            prefix = urllib.parse.parse_qs(parsed.query).get("prefix", [""])[0]
            with lock:
                ports = {r["client_port"] for r in received
                         if r["method"] == "GET" and r["path"].startswith(prefix)}
                tunnels = [r for r in received
                           if r["method"] == "CONNECT" and r.get("tunnel_port") in ports]
            self.send_body(200, json.dumps(tunnels).encode())
            return

        with lock:
            received.append({"method": "GET", "path": self.path,
                             "headers": [[k, v] for k, v in self.headers.items()],
                             "client_port": self.client_address[1]})
            route = routes.get(self.path)
        if route is None:
            self.send_body(404, b"no route", "text/plain")
            return

        mode = route.get("mode", "normal")
        try:
            self.answer(route, mode)
        except OSError:
            self.close_connection = True  # the client hung up, as some tests make it

    def answer(self, route, mode):
        if mode == "generated":
            # A large body made on the fly: "size" zero bytes, announced or not.
            size = route["size"]
            self.send_response(200)
            if route.get("announce_size", True):
                self.send_header("Content-Length", str(size))
            else:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            chunk = bytes(1 << 20)
            while size > 0:
                self.wfile.write(chunk[:min(size, len(chunk))])
                size -= len(chunk)
            return
        if mode == "interim":
            # Interim answers only, every 0.3 seconds, until the client gives up.
            while not stopping.is_set():
                self.wfile.write(b"HTTP/1.1 100 Continue\r\n\r\n")
                self.wfile.flush()
                time.sleep(0.3)
            return
        if mode == "endless":
            # A chunked body that never ends.
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = bytes(64 << 10)
            while not stopping.is_set():
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            return
        body = base64.b64decode(route.get("body_base64", ""))
        if mode == "raw":
            # The whole answer as the test wrote it, then the connection closed.
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "silence":
            # Read the request, then answer nothing until the client gives up.
            while not stopping.is_set():
                try:
                    self.connection.settimeout(0.2)
                    if self.connection.recv(1) == b"":
                        break
                except socket.timeout:
                    continue
                except OSError:
                    break
            self.close_connection = True
            return

        self.send_response(route.get("status", 200), route.get("reason"))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if mode == "chunked":
            # The body in chunks of up to 7 bytes, with an extension and a trailer.
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(body), 7):
                piece = body[start:start + 7]
                self.wfile.write(b"%x;piece=%d\r\n%s\r\n" % (len(piece), start, piece))
            self.wfile.write(b"0\r\nX-Trailer: done\r\n\r\n")
            return
        if mode in ("close", "cut"):
            # "close": no length, the body ends where the connection does.
            # "cut": promise twice the body, send half of that, and hang up.
            if mode == "cut":
                self.send_header("Content-Length", str(2 * len(body) + 1))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode == "drip":
            # One byte every two seconds: slower than any transfer may be.
            for start in range(len(body)):
                self.wfile.write(body[start:start + 1])
                self.wfile.flush()
                time.sleep(2)
            return
        if mode == "trickle":
            # The body in eight pieces, 0.4 seconds apart.
            step = max(1, -(-len(body) // 8))
            for start in range(0, len(body), step):
                time.sleep(0.4)
                self.wfile.write(body[start:start + step])
                self.wfile.flush()
            return
        self.wfile.write(body)


class ProxyHandler(socketserver.BaseRequestHandler):
    """Tunnels one CONNECT request, as an HTTP proxy does for HTTPS."""

    def read_head(self):
        head = b""
        while b"\r\n\r\n" not in head:
            data = self.request.recv(4096)
            if not data:
                return None
            head += data
        return head

    def handle(self):
        head = self.read_head()
        if head is None:
            return
        if self.server.login_required:
            # Asks for a login until the client sends one, on the same connection.
            while b"\r\nproxy-authorization:" not in head.lower():
                self.record(head)
                self.request.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                     b"Proxy-Authenticate: Basic realm=\"tests\"\r\n"
                                     b"Content-Length: 0\r\n\r\n")
                head = self.read_head()
                if head is None:
                    return
        self.tunnel(head)

    def record(self, head, tunnel_port=None):
        lines = head.split(b"\r\n")
        method, target = lines[0].split(b" ")[:2]
        headers = [line.decode("latin-1").split(":", 1) for line in lines[1:] if b":" in line]
        record = {"method": method.decode(), "path": target.decode(),
                  "headers": [[k.strip(), v.strip()] for k, v in headers]}
        if tunnel_port is not None:
            record["tunnel_port"] = tunnel_port
        with lock:
            received.append(record)

    def tunnel(self, head):
        lines = head.split(b"\r\n")
        method, target = lines[0].split(b" ")[:2]
        upstream = None
        try:
            if method == b"CONNECT":
                host, port = target.decode().rsplit(":", 1)
                upstream = socket.create_connection((host, int(port)))
        except (OSError, ValueError):
            pass
        # The port the tunnel's requests come from, as the server sees them.
        self.record(head, upstream.getsockname()[1] if upstream else None)
        if method != b"CONNECT":
            self.request.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        if upstream is None:
            self.request.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        peers = [self.request, upstream]
        try:
            while not stopping.is_set():
                readable, _, _ = select.select(peers, [], [], 0.5)
                for peer in readable:
                    data = peer.recv(65536)
                    if not data:
                        return
                    (upstream if peer is self.request else self.request).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    login_required = False


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up mid-answer are part of the tests


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(folder):
    p = lambda name: os.path.join(folder, name)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=Vantorix test CA", "-keyout", p("ca.key"), "-out", p("ca.pem"))
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", p("server.key"), "-out", p("server.csr"))
    with open(p("server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
            "-CAcreateserial", "-days", "2", "-extfile", p("server.ext"), "-out", p("server.pem"))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
            "-keyout", p("untrusted.key"), "-out", p("untrusted.pem"))


def serve(folder):
    def listener(cert, key):
        server = Server(("127.0.0.1", 0), Handler)
        if cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(folder, cert), os.path.join(folder, key))
            server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return server

    servers = {"https": listener("server.pem", "server.key"),
               "untrusted": listener("untrusted.pem", "untrusted.key"),
               "http": listener(None, None)}
    proxy = ProxyServer(("127.0.0.1", 0), ProxyHandler)
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    servers["proxy"] = proxy
    proxy_login = ProxyServer(("127.0.0.1", 0), ProxyHandler)
    proxy_login.login_required = True
    threading.Thread(target=proxy_login.serve_forever, daemon=True).start()
    servers["proxy_login"] = proxy_login
    ports = {name: server.server_address[1] for name, server in servers.items()}
    # Listening, never accepting, its one place in the queue taken at once: the
    # system drops later connection attempts unanswered.
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(0)
    silent_filler = socket.create_connection(silent.getsockname())
    ports["silent"] = silent.getsockname()[1]
    ports["pid"] = os.getpid()
    temporary = os.path.join(folder, "server.json.new")
    with open(temporary, "w") as out:
        json.dump(ports, out)
    os.replace(temporary, os.path.join(folder, "server.json"))

    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    # Ends by itself after an hour, should nobody stop it.
    stopping.wait(3600)


def start(folder):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    make_certificates(folder)
    with open(os.path.join(folder, "server.log"), "w") as log:
        subprocess.Popen([sys.executable, __file__, "serve", folder], stdout=log, stderr=log,
                         stdin=subprocess.DEVNULL, start_new_session=True)
    for _ in range(200):
        if os.path.exists(os.path.join(folder, "server.json")):
            return 0
        time.sleep(0.05)
    print("the content server did not start", file=sys.stderr)
    return 1


def stop(folder):
    state = os.path.join(folder, "server.json")
    try:
        with open(state) as f:
            pid = json.load(f)["pid"]
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError, KeyError):
        pass
    try:
        os.remove(state)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    command, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    if command == "serve":
        serve(folder)
    else:
        sys.exit({"start": start, "stop": stop}[command](folder))
