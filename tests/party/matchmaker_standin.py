"""A stand-in matchmaker for the party tests: HTTPS on 127.0.0.1 with a certificate the test makes.

Usage: matchmaker_standin.py DIR MODE SECONDS [RELAY]
DIR holds cert.pem and key.pem; the chosen port is written to DIR/port, every request to DIR/log as
one JSON line. MODE (DIR/mode, when present, is read again for every request): ok, hang, junk,
nocode, badcode, 404, badhost. Rooms are kept in memory, every room is ABCDEF; DIR/room.json, when
present, answers joins to a room not yet made, DIR/guests.json replaces the guest list and DIR/relay
the relay address named in answers. The
process ends after SECONDS.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time

d, start_mode, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
relay_arg = sys.argv[4] if len(sys.argv) > 4 else ""


def relay_now():
    """The relay address named: DIR/relay when present, else the command line's."""
    path = os.path.join(d, "relay")
    if os.path.exists(path):
        return open(path).read().strip()
    return relay_arg
rooms = {}
T0 = time.time()
lock = threading.Lock()


def log(entry):
    with lock:
        with open(os.path.join(d, "log"), "a") as f:
            f.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, method):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n).decode("latin-1") if n else ""
        start = time.time()
        mode = start_mode
        if os.path.exists(os.path.join(d, "mode")):
            mode = open(os.path.join(d, "mode")).read().strip()
        log({"method": method, "path": self.path, "body": body, "t": round(start - T0, 3)})
        if mode == "hang":
            time.sleep(seconds)
            return
        parts = self.path.strip("/").split("/")
        if mode == "junk":
            return self.answer(200, "<html>not json")
        if mode == "404":
            return self.answer(404, "{}")
        if method == "POST" and parts == ["rooms"]:
            if mode == "nocode":
                return self.answer(200, json.dumps({"relay": relay_now()}))
            code = "AB/CD?" if mode == "badcode" else "ABCDEF"
            try:
                host = json.loads(body)
            except ValueError:
                host = {}
            with lock:
                rooms[code] = {"host": host.get("host", ""), "local": host.get("local", ""), "guests": []}
            return self.answer(200, json.dumps({"code": code, "relay": relay_now()}))
        if method == "POST" and len(parts) == 3 and parts[0] == "rooms" and parts[2] == "join":
            with lock:
                room = rooms.get(parts[1])
                if room is None and os.path.exists(os.path.join(d, "room.json")):
                    room = json.load(open(os.path.join(d, "room.json")))
                    room.setdefault("guests", [])
                    rooms[parts[1]] = room
            if room is None:
                return self.answer(404, json.dumps({"error": "no room"}))
            try:
                guest = json.loads(body)
            except ValueError:
                guest = {}
            with lock:
                room["guests"].append({"pub": guest.get("pub", ""), "local": guest.get("local", "")})
            host = "nonsense" if mode == "badhost" else room["host"]
            return self.answer(200, json.dumps({"host": host, "local": room["local"], "relay": relay_now()}))
        if method == "GET" and len(parts) == 2 and parts[0] == "rooms":
            with lock:
                room = rooms.get(parts[1])
                guests = list(room["guests"]) if room else []
            if os.path.exists(os.path.join(d, "guests.json")):
                guests = json.load(open(os.path.join(d, "guests.json")))
            time.sleep(0.2)
            log({"method": "done", "path": self.path, "t": round(time.time() - T0, 3)})
            return self.answer(200, json.dumps({"guests": guests}))
        return self.answer(404, "{}")

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
srv.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(d, "cert.pem"), os.path.join(d, "key.pem"))
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
threading.Timer(seconds, lambda: os._exit(0)).start()
with open(os.path.join(d, "port.tmp"), "w") as f:
    f.write(str(srv.server_address[1]))
os.rename(os.path.join(d, "port.tmp"), os.path.join(d, "port"))
srv.serve_forever()
