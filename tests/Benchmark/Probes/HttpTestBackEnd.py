#!/usr/bin/env python3
"""A small stand-in for the suite's HTTP back end, for the load test's tests.

It serves every route the load test calls, keeps accounts in memory, speaks
XMPP over WebSocket on "//", and plays scripted faults per route. It listens
on an ephemeral loopback port and prints "port <n>" as its first line.

Control: one JSON object per line on standard input, one JSON answer per line
on standard output. End of input stops the server.
  {"op": "fault", "path": "/x", "method": "GET", "times": 1, ...}   script a fault
  {"op": "clear"}                                   drop faults and the request log
  {"op": "log"}         {"requests": [{method, target, headers, body, status, answer_bytes}]}
  {"op": "account", "name": "n", "password": "p"}   {"id", "token", "revision"}
  {"op": "xmpp", ...}   script the XMPP exchange of the connections that follow
  {"op": "xmpp_log"}    {"messages": [{text, bytes}]}: what the clients sent, with "record" in the script
  {"op": "sessions"}    {"live": signed-in XMPP sessions now, "most_per_account": the most one account ever had
                        at once, "sockets": open XMPP WebSockets now, "present": open ones that sent their
                        presence (the client's last step of a connect), "pinged": open ones that sent a ping}
XMPP script fields: close_after_open, sasl_keep_open, bind_error, session_error,
record (keep every message the clients send, for "xmpp_log"), close_after_presence,
flood ("frame": one text frame that claims 2^40 bytes, "fragments": an endless message of 64 KiB fragments; sent
after the first stream opening's answer, or after the presence with flood_at "presence"; at most flood_max bytes,
default 256 MiB; "sessions" counts what went out as "flood_bytes"), auth_delay (s before the SASL answer; only for the accounts of auth_delay_names when given), ping ("double", "single", "silent"), ping_delay (s, the first ping's answer only),
ping_pair (hold one ping and answer it with the next in one message).
Fault fields: status, body, body_bytes, delay, stall_after, stall, reset_after,
trickle, trickle_bytes, drop_after, redirect, no_access_token, revision_float, close,
nested (a 200 answer of that many '['), head_stall (the first bytes of a head, then silence for "stall" s),
chunked_forever (a 200 chunked answer whose chunks never end, for at most that many seconds).

Python standard library only.
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import resource
import secrets
import select
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEFAULT_CREDENTIAL = "c7e2a9d4f1b8e3a6d9c2f5b8e1a4d7c0:9e6b3f0c7a4d1e8b5f2c9a6d3e0b7f4c"
WEBSOCKET_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
LANDING_PAGE_BYTES = 1000
MAX_LOG = 20000

LOGIN_ROUTES = {
    "/account/api/oauth/verify",
    "/lumvex/api/service/bulk/status",
    "/kelvoran/api/calendar/v1/timeline",
    "/content/api/pages/kelvoran-game",
    "/kelvoran/api/cloudstorage/system",
    "/kelvoran/api/storefront/v2/catalog",
    "/kelvoran/api/game/v2/enabled_features",
}
LOGIN_ROUTE_PREFIXES = (
    "/account/api/public/account/",
    "/kelvoran/api/cloudstorage/user/",
    "/friends/api/v1/",
    "/kelvoran/api/receipts/v1/account/",
)


class State:
    def __init__(self, admin_key, credential):
        self.lock = threading.Lock()
        self.admin_key = admin_key
        self.client_authorization = "basic " + base64.b64encode(credential.encode("ascii")).decode("ascii")
        self.accounts = {}  # name -> account
        self.tokens = {}  # token -> account
        self.faults = []
        self.log = []
        self.xmpp_clients = 0
        self.xmpp_present = 0
        self.xmpp_pinged = 0
        self.xmpp_script = {}
        self.xmpp_received = []  # whole messages, with "record" in the script
        self.flood_bytes = 0
        self.sessions = {}  # account id -> signed-in XMPP sessions now
        self.most_per_account = 0
        self.stopping = threading.Event()

    def add_account(self, name, password):
        with self.lock:
            if name in self.accounts:
                return None
            account = {"name": name, "password": password, "id": secrets.token_hex(16), "revision": 7}
            self.accounts[name] = account
            return account

    def sign_in(self, account):
        token = secrets.token_hex(16)
        with self.lock:
            self.tokens[token] = account
        return token

    def take_fault(self, method, path):
        with self.lock:
            for fault in self.faults:
                if fault.get("path") not in (path, "*"):
                    continue
                if fault.get("method") not in (None, method):
                    continue
                times = fault.get("times")
                if times is not None:
                    if times <= 0:
                        continue
                    fault["times"] = times - 1
                return dict(fault)
        return None


STATE = None


def profile_body(account, profile_id, rvn, revision_float):
    # A revision written as a JSON number with a fraction ("8.0") when scripted.
    revision = float(revision_float) if revision_float is not None else account["revision"]
    if rvn == account["revision"]:
        changes = []
    else:
        items = {}
        for i in range(240):
            items["item-%04d" % i] = {
                "templateId": "Cosmetic:bench_%04d" % i,
                "attributes": {"level": i % 50, "favorite": i % 7 == 0, "variants": [{"channel": "Color", "active": "Mat%d" % (i % 5)}]},
                "quantity": 1,
            }
        changes = [{"changeType": "fullProfileUpdate", "profile": {"accountId": account["id"], "profileId": profile_id, "items": items}}]
    return json.dumps({"profileRevision": revision, "profileId": profile_id, "profileChanges": changes,
                       "profileCommandRevision": account["revision"]}).encode()


def process_figures():
    times = os.times()
    rss_kib = 0
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    rss_kib = int(line.split()[1])
    except OSError:
        pass
    with STATE.lock:
        clients = STATE.xmpp_clients
    return {"process": {"cpuSeconds": times.user + times.system, "workingSetMiB": rss_kib / 1024.0,
                        "gcHeapMiB": 12.5, "processors": os.cpu_count() or 1},
            "xmppClients": clients}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet
        pass

    def setup(self):
        # Head and body go out in separate writes: without this, every answer
        # would wait out the client's delayed acknowledgement.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if isinstance(self.request, ssl.SSLSocket):
            self.request.do_handshake()
        super().setup()

    # --- plumbing -----------------------------------------------------------
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def record(self, body):
        entry = {"method": self.command, "target": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.decode("latin-1")}
        self.entry = entry
        with STATE.lock:
            STATE.log.append(entry)
            del STATE.log[:-MAX_LOG]

    def answer(self, status, body=b"", content_type="application/json", extra=None, fault=None):
        fault = fault or {}
        if "gzip" in (self.headers.get("Accept-Encoding") or "") and body and "Content-Encoding" not in (extra or {}):
            body = gzip.compress(body, mtime=0)
            extra = dict(extra or {})
            extra["Content-Encoding"] = "gzip"
        if status in (204, 304):
            body = b""
        with STATE.lock:
            self.entry["status"] = status
            self.entry["answer_bytes"] = len(body)
        self.send_response(status)
        if status != 204 and status != 304:
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        if fault.get("close"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if status in (204, 304):
            return
        cut = fault.get("reset_after")
        stall = fault.get("stall_after")
        if cut is not None:
            self.wfile.write(body[:cut])
            self.wfile.flush()
            time.sleep(0.05)
            # An abortive close: the peer sees a reset, not an orderly end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
            return
        if stall is not None:
            self.wfile.write(body[:stall])
            self.wfile.flush()
            STATE.stopping.wait(float(fault.get("stall", 5)))
            self.close_connection = True
            return
        trickle = fault.get("trickle")
        if trickle is not None:
            step = int(fault.get("trickle_bytes", 100))
            for at in range(0, len(body), step):
                if STATE.stopping.is_set():
                    break
                self.wfile.write(body[at:at + step])
                self.wfile.flush()
                time.sleep(float(trickle))
            self.close_connection = True
            return
        self.wfile.write(body)
        if fault.get("drop_after"):
            # Close the kept-alive connection without having said so, as an
            # idle time-out of a real server does.
            self.close_connection = True

    def chunked_forever(self, seconds):
        """Chunks as fast as the client takes them, never the last one."""
        with STATE.lock:
            self.entry["status"] = 200
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b"4000\r\n" + b"[" * 0x4000 + b"\r\n"
        until = time.monotonic() + seconds
        try:
            while time.monotonic() < until and not STATE.stopping.is_set():
                self.wfile.write(chunk)
        except OSError:
            pass
        self.close_connection = True

    def json_answer(self, status, value, **kwargs):
        self.answer(status, json.dumps(value).encode(), **kwargs)

    def bearer_account(self):
        value = self.headers.get("Authorization") or ""
        if not value.lower().startswith("bearer "):
            return None
        with STATE.lock:
            return STATE.tokens.get(value[7:])

    # --- dispatch -----------------------------------------------------------
    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def dispatch(self):
        # The target as sent: http.server folds a leading "//" (the XMPP
        # endpoint's path) into "/".
        parts = self.requestline.split(" ")
        if len(parts) >= 2:
            self.path = parts[1]
        if self.command == "GET" and (self.headers.get("Upgrade") or "").lower() == "websocket":
            self.record(b"")
            return self.websocket()
        body = self.read_body()
        self.record(body)
        parsed = urllib.parse.urlsplit(self.path)
        path = parsed.path
        query = urllib.parse.parse_qs(parsed.query)
        fault = STATE.take_fault(self.command, path) or {}
        if fault.get("delay"):
            time.sleep(float(fault["delay"]))
        if fault.get("head_stall"):
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/pl")
            self.wfile.flush()
            STATE.stopping.wait(float(fault.get("stall", 5)))
            self.close_connection = True
            return
        if fault.get("chunked_forever"):
            return self.chunked_forever(float(fault["chunked_forever"]))
        if fault.get("nested"):
            return self.answer(200, b"[" * int(fault["nested"]), fault=fault)
        if fault.get("redirect"):
            return self.answer(int(fault.get("status", 302)), b"", extra={"Location": fault["redirect"]}, fault=fault)
        if "status" in fault:
            data = fault.get("body", "x" * int(fault.get("body_bytes", 0)))
            return self.answer(int(fault["status"]), data.encode("latin-1"), content_type="text/plain", fault=fault)
        self.route(path, query, body, fault)

    def route(self, path, query, body, fault):
        method = self.command
        if method == "GET" and path == "/":
            page = b"<!doctype html><title>Vorel</title>"
            page += b"." * (LANDING_PAGE_BYTES - len(page))
            return self.answer(200, page, content_type="text/html", fault=fault)
        if method == "GET" and path == "/kelvoran/api/v2/versioncheck/Windows":
            return self.json_answer(200, {"type": "NO_UPDATE"}, fault=fault)
        if method == "POST" and path == "/account/api/oauth/token":
            return self.token(body, fault)
        if path.startswith("/admin/api/"):
            return self.admin(method, path, body, fault)
        if method == "POST" and path.startswith("/kelvoran/api/game/v2/profile/") and path.endswith("/client/QueryProfile"):
            account = self.bearer_account()
            if account is None or path.split("/")[6] != account["id"]:
                return self.json_answer(401, {"errorCode": "auth.invalid_token"}, fault=fault)
            profile_id = (query.get("profileId") or ["common_core"])[0]
            rvn = int((query.get("rvn") or ["-1"])[0])
            return self.answer(200, profile_body(account, profile_id, rvn, fault.get("revision_float")), fault=fault)
        if method == "GET" and (path in LOGIN_ROUTES or path.startswith(LOGIN_ROUTE_PREFIXES)):
            account = self.bearer_account()
            if account is None:
                return self.json_answer(401, {"errorCode": "auth.invalid_token"}, fault=fault)
            return self.json_answer(200, {"route": path, "accountId": account["id"], "pad": "v" * (len(path) * 3)}, fault=fault)
        return self.json_answer(404, {"errorCode": "not_found", "path": path}, fault=fault)

    def token(self, body, fault):
        if (self.headers.get("Authorization") or "").lower() != STATE.client_authorization.lower():
            return self.json_answer(401, {"errorCode": "invalid_client"}, fault=fault)
        form = urllib.parse.parse_qs(body.decode("ascii", "replace"))
        name = (form.get("username") or [""])[0]
        password = (form.get("password") or [""])[0]
        with STATE.lock:
            account = STATE.accounts.get(name)
        if (form.get("grant_type") or [""])[0] != "password" or account is None or account["password"] != password:
            return self.json_answer(400, {"errorCode": "invalid_grant"}, fault=fault)
        grant = {"account_id": account["id"], "token_type": "bearer", "expires_in": 28800}
        if not fault.get("no_access_token"):
            grant["access_token"] = STATE.sign_in(account)
        return self.json_answer(200, grant, fault=fault)

    def admin(self, method, path, body, fault):
        if STATE.admin_key is None or self.headers.get("X-Vorel-Admin-Key") != STATE.admin_key:
            return self.json_answer(401, {"errorCode": "admin.key"}, fault=fault)
        if method == "GET" and path == "/admin/api/overview":
            return self.json_answer(200, process_figures(), fault=fault)
        if method == "POST" and path == "/admin/api/users":
            try:
                user = json.loads(body)
                name, password = user["username"], user["password"]
            except (ValueError, KeyError, TypeError):
                return self.json_answer(400, {"errorCode": "bad_request"}, fault=fault)
            created = STATE.add_account(name, password)
            return self.json_answer(201 if created else 409, {"username": name}, fault=fault)
        return self.json_answer(404, {"errorCode": "not_found"}, fault=fault)

    # --- XMPP over WebSocket ------------------------------------------------
    def websocket(self):
        key = self.headers.get("Sec-WebSocket-Key")
        protocols = [p.strip() for p in (self.headers.get("Sec-WebSocket-Protocol") or "").split(",")]
        # The path is two slashes, which a URL parser would read as an empty authority.
        if self.path.split("?", 1)[0] != "//" or not key or "xmpp" not in protocols:
            return self.json_answer(400, {"errorCode": "websocket"})
        accept = base64.b64encode(hashlib.sha1((key + WEBSOCKET_GUID).encode()).digest()).decode()
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", accept)
        self.send_header("Sec-WebSocket-Protocol", "xmpp")
        self.end_headers()
        self.close_connection = True
        with STATE.lock:
            STATE.xmpp_clients += 1
        self.xmpp_account = None
        self.xmpp_present = False
        self.xmpp_pinged = False
        try:
            self.xmpp()
        except (OSError, ValueError):
            pass
        finally:
            with STATE.lock:
                STATE.xmpp_clients -= 1
                STATE.xmpp_present -= 1 if self.xmpp_present else 0
                STATE.xmpp_pinged -= 1 if self.xmpp_pinged else 0
                if self.xmpp_account is not None:
                    STATE.sessions[self.xmpp_account] -= 1

    def hold_back(self, seconds):
        """Waits before an answer; a client that gives up meanwhile ends the
        connection at once (it sends nothing else while it waits)."""
        poller = select.poll()
        poller.register(self.connection, select.POLLIN)
        until = time.monotonic() + seconds
        while not STATE.stopping.is_set():
            left = until - time.monotonic()
            if left <= 0:
                return
            if poller.poll(min(left, 0.1) * 1000):
                raise ValueError("the client left")

    def ws_send(self, text, opcode=1):
        data = text.encode() if isinstance(text, str) else text
        head = bytes([0x80 | opcode])
        if len(data) < 126:
            head += bytes([len(data)])
        elif len(data) < 65536:
            head += bytes([126]) + struct.pack(">H", len(data))
        else:
            head += bytes([127]) + struct.pack(">Q", len(data))
        self.wfile.write(head + data)
        self.wfile.flush()

    def ws_flood(self, mode, limit):
        """Sends one message without end until the client goes away or the
        limit is reached; counts what went out."""
        piece = b"x" * 65536
        if mode == "frame":
            first = bytes([0x81, 127]) + struct.pack(">Q", 1 << 40)
            more = bytes()
        else:
            first = bytes([0x01, 126]) + struct.pack(">H", 65535)
            more = bytes([0x00, 126]) + struct.pack(">H", 65535)
        data = first + (piece[:65535] if mode != "frame" else piece)
        sent = 0
        try:
            while sent < limit and not STATE.stopping.is_set():
                self.wfile.write(data)
                self.wfile.flush()
                sent += len(data)
                with STATE.lock:
                    STATE.flood_bytes += len(data)
                data = (more + piece[:65535]) if mode != "frame" else piece
        except OSError:
            pass
        raise ValueError("flooded")

    def ws_read_exact(self, n):
        data = self.rfile.read(n)
        if len(data) != n:
            raise ValueError("connection ended")
        return data

    def ws_receive(self):
        """One whole message as text; None for a close."""
        parts = []
        while True:
            b0, b1 = self.ws_read_exact(2)
            opcode, fin = b0 & 0x0F, b0 & 0x80
            length = b1 & 0x7F
            if length == 126:
                length = struct.unpack(">H", self.ws_read_exact(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self.ws_read_exact(8))[0]
            if not b1 & 0x80:
                raise ValueError("client frames must be masked")
            mask = self.ws_read_exact(4)
            payload = bytes(c ^ mask[i % 4] for i, c in enumerate(self.ws_read_exact(length)))
            if opcode == 8:
                self.ws_send(payload[:2], opcode=8)
                return None
            if opcode == 9:
                self.ws_send(payload, opcode=10)
                continue
            if opcode == 10:
                continue
            parts.append(payload)
            if fin:
                return b"".join(parts).decode("utf-8", "replace")

    def xmpp(self):
        framing = "urn:ietf:params:xml:ns:xmpp-framing"
        with STATE.lock:
            script = dict(STATE.xmpp_script)
        account = None
        held_ping = None
        late_done = False
        while True:
            text = self.ws_receive()
            if text is None:
                return
            if script.get("record"):
                with STATE.lock:
                    STATE.xmpp_received.append({"text": text, "bytes": len(text.encode())})
                    del STATE.xmpp_received[:-MAX_LOG]
            # Counted before any answer, so a test that waits for the count
            # knows the client got this far.
            if text.startswith("<presence") and not self.xmpp_present:
                self.xmpp_present = True
                with STATE.lock:
                    STATE.xmpp_present += 1
            if "urn:xmpp:ping" in text and not self.xmpp_pinged:
                self.xmpp_pinged = True
                with STATE.lock:
                    STATE.xmpp_pinged += 1
            if text.startswith("<open"):
                self.ws_send('<open xmlns="%s" from="vorel" id="%s" version="1.0" xml:lang="en"/>' % (framing, secrets.token_hex(8)))
                if script.get("flood") and script.get("flood_at", "open") == "open":
                    self.ws_flood(script["flood"], int(script.get("flood_max", 256 << 20)))
                if script.get("close_after_open"):
                    self.ws_send('<close xmlns="%s"/>' % framing)
                    continue
                if account is None:
                    self.ws_send('<stream:features xmlns:stream="http://etherx.jabber.org/streams">'
                                 '<mechanisms xmlns="urn:ietf:params:xml:ns:xmpp-sasl"><mechanism>PLAIN</mechanism></mechanisms>'
                                 '</stream:features>')
                else:
                    self.ws_send('<stream:features xmlns:stream="http://etherx.jabber.org/streams">'
                                 '<bind xmlns="urn:ietf:params:xml:ns:xmpp-bind"/>'
                                 '<session xmlns="urn:ietf:params:xml:ns:xmpp-session"/></stream:features>')
            elif text.startswith("<auth"):
                inner = text[text.index(">") + 1:text.rindex("</auth>")]
                try:
                    _, account_id, token = base64.b64decode(inner).decode().split("\0")
                except (ValueError, UnicodeDecodeError):
                    account_id, token = "", ""
                with STATE.lock:
                    holder = STATE.tokens.get(token)
                held_names = script.get("auth_delay_names")
                if script.get("auth_delay") and (held_names is None or (holder and holder["name"] in held_names)):
                    self.hold_back(float(script["auth_delay"]))
                if holder is not None and holder["id"] == account_id:
                    account = holder
                    self.xmpp_account = account_id
                    with STATE.lock:
                        live = STATE.sessions.get(account_id, 0) + 1
                        STATE.sessions[account_id] = live
                        STATE.most_per_account = max(STATE.most_per_account, live)
                    self.ws_send('<success xmlns="urn:ietf:params:xml:ns:xmpp-sasl"/>')
                else:
                    self.ws_send('<failure xmlns="urn:ietf:params:xml:ns:xmpp-sasl"><not-authorized/></failure>')
                    if not script.get("sasl_keep_open"):
                        self.ws_send('<close xmlns="%s"/>' % framing)
                        return
            elif text.startswith("<iq"):
                iq_id = text.split('id="', 1)[1].split('"', 1)[0] if 'id="' in text else ""
                if "urn:ietf:params:xml:ns:xmpp-bind" in text:
                    if script.get("bind_error"):
                        self.ws_send('<iq id="%s" type="error"><error type="cancel"><not-allowed '
                                     'xmlns="urn:ietf:params:xml:ns:xmpp-stanzas"/></error></iq>' % iq_id)
                        continue
                    resource = text.split("<resource>", 1)[1].split("</resource>", 1)[0] if "<resource>" in text else "r"
                    self.ws_send('<iq id="%s" type="result"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind">'
                                 '<jid>%s@vorel/%s</jid></bind></iq>' % (iq_id, account["id"] if account else "", resource))
                elif "urn:ietf:params:xml:ns:xmpp-session" in text and script.get("session_error"):
                    self.ws_send("<iq id='%s' type='error'/>" % iq_id)
                elif "urn:xmpp:ping" in text:
                    mode = script.get("ping", "double")
                    if mode == "silent":
                        continue
                    if script.get("ping_pair"):
                        if held_ping is None:
                            held_ping = iq_id
                            continue
                        self.ws_send('<iq id="%s" type="result"/><iq id="%s" type="result"/>' % (held_ping, iq_id))
                        held_ping = None
                        continue
                    if script.get("ping_delay") and not late_done:
                        late_done = True
                        time.sleep(float(script["ping_delay"]))
                    if mode == "single":
                        self.ws_send("<iq from='vorel' id='%s' type='result'/>" % iq_id)
                    else:
                        self.ws_send('<iq id="%s" type="result"/>' % iq_id)
                else:
                    self.ws_send('<iq id="%s" type="result"/>' % iq_id)
            elif text.startswith("<presence") and script.get("flood") and script.get("flood_at") == "presence":
                self.ws_flood(script["flood"], int(script.get("flood_max", 256 << 20)))
            elif text.startswith("<presence") and script.get("close_after_presence"):
                self.ws_send('<close xmlns="%s"/>' % framing)
                self.ws_send(struct.pack(">H", 1000), opcode=8)
                return
            elif text.startswith("<close"):
                self.ws_send('<close xmlns="%s"/>' % framing)
            # presence and anything else: dropped


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 1024

    def handle_error(self, request, client_address):  # resets and refused handshakes are part of the tests
        pass


def control(server):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            command = json.loads(line)
            op = command.pop("op")
            if op == "fault":
                with STATE.lock:
                    STATE.faults.append(command)
                reply = {"ok": True}
            elif op == "clear":
                with STATE.lock:
                    STATE.faults.clear()
                    STATE.log.clear()
                    STATE.flood_bytes = 0
                reply = {"ok": True}
            elif op == "log":
                with STATE.lock:
                    reply = {"requests": list(STATE.log)}
            elif op == "xmpp":
                with STATE.lock:
                    STATE.xmpp_script = command
                reply = {"ok": True}
            elif op == "xmpp_log":
                with STATE.lock:
                    reply = {"messages": list(STATE.xmpp_received)}
            elif op == "sessions":
                with STATE.lock:
                    reply = {"live": sum(STATE.sessions.values()), "most_per_account": STATE.most_per_account,
                             "sockets": STATE.xmpp_clients, "present": STATE.xmpp_present,
                             "pinged": STATE.xmpp_pinged, "flood_bytes": STATE.flood_bytes}
            elif op == "account":
                account = STATE.add_account(command["name"], command["password"]) or STATE.accounts[command["name"]]
                reply = {"id": account["id"], "token": STATE.sign_in(account), "revision": account["revision"]}
            else:
                reply = {"error": "unknown op " + op}
        except Exception as error:  # a broken command must not end the server
            reply = {"error": str(error)}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()
    STATE.stopping.set()
    server.shutdown()


def main():
    global STATE
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--admin-key")
    parser.add_argument("--client-credential", default=DEFAULT_CREDENTIAL)
    options = parser.parse_args()
    STATE = State(options.admin_key, options.client_credential)
    # One thread and one open file per connection: room for the ramp's
    # ten thousand held XMPP connections.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    threading.stack_size(256 * 1024)
    server = Server(("127.0.0.1", 0), Handler)
    if options.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls[0], options.tls[1])
        # The handshake runs on the request's own thread, so a client that
        # refuses the certificate does not hold up the accept loop.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    sys.stdout.write("port %d\n" % server.server_address[1])
    sys.stdout.flush()
    threading.Thread(target=control, args=(server,), daemon=True).start()
    server.serve_forever(poll_interval=0.05)
    server.server_close()


if __name__ == "__main__":
    main()
