"""Frame codec and blocking client connection of the editor link, for the fake editor and e2e tests."""

import json
import os
import select
import socket
import struct
import time

KIND_JSON = 1
KIND_RAW = 2
MAX_FRAME = 67108864
HEADER = struct.Struct(">IB")

PORT_CONTROL = 24690
PORT_ECHO = 24692
PORT_BEACON = 24694
# Waits stretch by this factor in tests of slow (sanitizer) builds; 1 when run by hand.
TIME_SCALE = max(1.0, float(os.environ.get("ZV_E2E_TIME_SCALE") or 1))

PROBE = "ZV-FIND?V1"
REPLY = "ZV-HUB!V1|"
BEACON = "ZV-BEACON!V1|"


def encode(kind, payload):
    """One frame: 4-byte big-endian payload length, kind byte, payload."""
    if isinstance(payload, str):
        payload = payload.encode("utf-8")
    return HEADER.pack(len(payload), kind) + payload


def encode_json(msg):
    return encode(KIND_JSON, json.dumps(msg, ensure_ascii=False, separators=(",", ":")))


class Decoder:
    """Incremental decoder: feed bytes, take whole frames as (kind, payload)."""

    def __init__(self, limit=MAX_FRAME):
        self.buf = bytearray()
        self.limit = limit

    def feed(self, data):
        self.buf += data

    def frames(self):
        out = []
        while len(self.buf) >= HEADER.size:
            n, kind = HEADER.unpack_from(self.buf)
            if n > self.limit:
                raise ValueError("frame length %d above limit" % n)
            if len(self.buf) < HEADER.size + n:
                break
            out.append((kind, bytes(self.buf[HEADER.size:HEADER.size + n])))
            del self.buf[:HEADER.size + n]
        return out


class Closed(Exception):
    pass


class Link:
    """One editor-link connection. Messages that arrive while waiting for another are kept."""

    def __init__(self, host="127.0.0.1", port=PORT_CONTROL, timeout=5.0, source=None):
        """source: the local address to connect from (a fake on its own 127.0.0.x)."""
        self.sock = socket.create_connection((host, port), timeout=timeout * TIME_SCALE,
                                             source_address=(source, 0) if source else None)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.dec = Decoder()
        self.pending = []
        self.closed = False

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send_bytes(self, data):
        self.sock.sendall(data)

    def send_json(self, msg):
        self.sock.sendall(encode_json(msg))

    def send_raw(self, data, kind=KIND_RAW):
        self.sock.sendall(encode(kind, data))

    def _fill(self, deadline):
        """Read once from the socket; False on time-out, Closed when the peer closed."""
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([self.sock], [], [], left)
        if not ready:
            return False
        try:
            data = self.sock.recv(1 << 20)
        except (ConnectionResetError, socket.timeout):
            data = b""
        if not data:
            self.closed = True
            raise Closed()
        self.dec.feed(data)
        self.pending.extend(self.dec.frames())
        return True

    def recv_frame(self, timeout=5.0):
        """Next frame (kind, payload), or None after the time-out."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        while not self.pending:
            if not self._fill(deadline):
                return None
        return self.pending.pop(0)

    def wait(self, t, timeout=5.0, pred=None):
        """First JSON message of type t (and matching pred); other frames stay queued."""
        return self.wait_any((t,), timeout, pred)

    def wait_any(self, types, timeout=5.0, pred=None):
        """First JSON message whose type is one of types (and matching pred)."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        while True:
            for i, (kind, payload) in enumerate(self.pending):
                if kind != KIND_JSON:
                    continue
                try:
                    msg = json.loads(payload.decode("utf-8"))
                except ValueError:
                    continue
                if isinstance(msg, dict) and msg.get("t") in types and (pred is None or pred(msg)):
                    del self.pending[i]
                    return msg
            if not self._fill(deadline):
                return None

    def wait_raw(self, timeout=5.0):
        """First raw frame; JSON frames before it stay queued."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        while True:
            for i, (kind, payload) in enumerate(self.pending):
                if kind == KIND_RAW:
                    del self.pending[i]
                    return payload
            if not self._fill(deadline):
                return None

    def request(self, msg, reply, timeout=5.0):
        self.send_json(msg)
        return self.wait(reply, timeout)

    def is_closed_by_peer(self, timeout=5.0):
        """True once the panel has closed this connection (frames still queued are dropped)."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        try:
            while self._fill(deadline) or time.monotonic() < deadline:
                pass
        except Closed:
            return True
        return False


def _collect(s, prefix, timeout, count=None):
    """Reads datagrams that start with prefix, as (address, JSON after the prefix), until the
    time-out or until count of them arrived."""
    got = []
    deadline = time.monotonic() + timeout * TIME_SCALE
    while count is None or len(got) < count:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([s], [], [], left)
        if not ready:
            break
        data, addr = s.recvfrom(65536)
        txt = data.decode("utf-8", "replace")
        if txt.startswith(prefix):
            got.append((addr, json.loads(txt[len(prefix):])))
    return got


def probe(to="255.255.255.255", port=PORT_CONTROL, timeout=1.5, text=PROBE):
    """Sends one discovery probe and collects (address, description) answers until the time-out."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind(("0.0.0.0", 0))
    try:
        s.sendto(text.encode("utf-8"), (to, port))
        return _collect(s, REPLY, timeout)
    finally:
        s.close()


def listen_beacons(port=PORT_BEACON, timeout=4.0, count=1):
    """Collects up to count beacon descriptions heard on the beacon port within the time-out."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", port))
    try:
        return _collect(s, BEACON, timeout, count)
    finally:
        s.close()
