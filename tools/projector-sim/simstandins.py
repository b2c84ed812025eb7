"""The projector-control library's command set (docs/standins-commands.md) for the simulator.

A plugin (KESTRUNE_SIM_PLUGINS=simstandins): importing it registers its handlers in simmodel's
table and adds its state keys; `install(sim)` adds the LAN search responder.
"""

import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from simmodel import DEFAULT_STATE, Reply, command  # noqa: E402

SET, QUERY = 0x02, 0x03
NOT_READY = 0xFF
SEARCH_PORT = 5320
SEARCH_REQUEST = b"QPJS"
SEARCH_ANSWER = b"QPJA"

# Gain id -> (lower, upper, default) of the six adjustments; id 5 is the volume.
GAINS = {0: (-31, 31, 0), 1: (-31, 31, 0), 2: (-31, 31, 0), 3: (-31, 31, 0), 4: (-31, 31, 0),
         5: (0, 64, 32)}

DEFAULT_STATE.update({
    "picture_mute": 0,
    "sound_mute": 0,
    "warm_ms": 1000,        # power-cycle phase lengths
    "cool_ms": 1000,
    "switch_ms": 300,
    "gain0": 0, "gain1": 0, "gain2": 0, "gain3": 0, "gain4": 0, "gain5": 32,
    "name": "",             # empty: "SIM" and the id
    "lamp_used": 360000,    # seconds
    "lamp_warning": -1,     # -1: the model's figure
    "lamp_limit": -1,
    "lamps": 1,             # 2: a second lamp answers the lamp-time query
    "lamp2_used": 7200,
    "filter_used": 36000,
    "filter_limit": 360000,
    "pj_usage": 720000,
    "error_status": "00" * 12,  # hex of the 12 status bytes
    "sensor_control": 0,
    "sensor_seed": 0,       # added to the picture's blue: projectors with different pictures
    "sensor_not_ready": 0,  # readiness queries still answered "not ready" (-1: all of them)
    "sensor_fault": "",     # blocks answered otherwise: "B:silent", "B:skip", "B:short:N", "B:error[:E]", comma-separated
    "subtype": -1,          # -1: the model's; 0 makes an hour-meter model without a name
})

# Signal texts by input kind ((code - 1) // 5 + 1).
SIGNALS = {1: ("XGA 60[Hz]", " 48.36[kHz]", " 60.00[Hz]"), 2: ("NTSC3.58", " 15.73[kHz]", " 59.94[Hz]"),
           3: ("PAL", " 15.63[kHz]", " 50.00[Hz]"), 4: ("SXGA 60[Hz]", " 63.98[kHz]", " 60.02[Hz]"),
           6: ("Digital", " 80.00[kHz]", " 70.00[Hz]"), 7: ("PC Card Viewer", " 45.00[kHz]", " 60.00[Hz]"),
           8: ("Option Board 1", " 60.00[kHz]", " 75.00[Hz]"), 9: ("Option Board 2", " 60.00[kHz]", " 75.00[Hz]")}

# Terminal names by input code: English, Japanese.
TERMINALS = {1: ("RGB1", "ＲＧＢ１"), 2: ("RGB2", "ＲＧＢ２"), 6: ("Video", "ビデオ"), 7: ("RGB1( VIDEO )", "ＲＧＢ１(ビデオ)"),
             11: ("S-Video", "Ｓ－ビデオ"), 12: ("RGB1( S-VIDEO )", "ＲＧＢ１(Ｓ－ビデオ)"), 16: ("Component", "Component"),
             18: ("Component", "コンポーネント"), 26: ("DVI( DIGITAL )", "ＤＶＩ(デジタル)"), 31: ("Viewer", "ビューワ"),
             32: ("Lan", "ＬＡＮ"), 33: ("Test Pattern", "テストパターン"), 36: ("SLOT1-1", "ＳＬＯＴ１－１"),
             37: ("SLOT1-2", "ＳＬＯＴ１－２"), 41: ("SLOT2-1", "ＳＬＯＴ２－１"), 42: ("SLOT2-2", "ＳＬＯＴ２－２")}

SENSOR_W, SENSOR_H, SENSOR_BLOCKS = 160, 146, 73


def error(code):
    """The error reply for the projector's error number (the library reports -100 - code)."""
    return ("error", code)


def _reply(frame, out):
    if isinstance(out, tuple) and out[0] == "error":
        return Reply((0xA0 + frame.c1) & 0xFF, frame.c2, bytes([out[1] & 0xFF]))
    return out


def handler(c1, c2):
    """Registers a handler that may also return error(n)."""
    def register(fn):
        @command(c1, c2)
        def wrapped(pj, frame):
            _advance(pj)
            return _reply(frame, fn(pj, frame))
        wrapped.__name__ = fn.__name__
        return fn
    return register


# ---- the power cycle: standby -> warming -> on -> cooling -> standby, on -> switching -> on

def _phase(pj):
    ph = getattr(pj, "_phase", None)
    if ph is None:
        ph = ["on" if pj.state.get("power") else "standby", 0.0]
        pj._phase = ph
    return ph


def _enter(pj, name, ms):
    ph = _phase(pj)
    ph[0], ph[1] = name, time.monotonic() + max(0, int(ms)) / 1000.0
    _advance(pj)


def _advance(pj):
    ph = _phase(pj)
    # A test that sets "power" through the control channel moves the phase with it.
    if ph[0] == "standby" and pj.state.get("power"):
        ph[0] = "on"
    elif ph[0] == "on" and not pj.state.get("power"):
        ph[0] = "standby"
    if ph[0] in ("warming", "cooling", "switching") and time.monotonic() >= ph[1]:
        ph[0] = "standby" if ph[0] == "cooling" else "on"
    pj.state["power"] = 1 if ph[0] in ("on", "switching") else 0
    return ph[0]


def status_byte(pj):
    ph = _advance(pj)
    bits = {"standby": 0x00, "warming": 0x80, "on": 0x02, "switching": 0x42}.get(ph, 0x20)
    if ph == "cooling":
        left = _phase(pj)[1] - time.monotonic()
        bits = 0xA0 if left * 2000 > pj.state.get("cool_ms", 0) else 0x20
    return (bits | pj.state.get("status", 0)) & 0xFF


# Replaces the status-byte answer so that it follows the power cycle.
@command(0x00, 0x81)
def _status_byte(pj, frame):
    return bytes([status_byte(pj)])


def _is_on(pj):
    return _advance(pj) in ("on", "switching")


@handler(SET, 0x00)
def set_power(pj, frame):
    on = bool(frame.data[:1] and frame.data[0])
    ph = _advance(pj)
    if on and ph == "standby":
        _enter(pj, "warming", pj.state["warm_ms"])
    elif not on and ph in ("on", "switching"):
        _enter(pj, "cooling", pj.state["cool_ms"])
    elif (on and ph == "cooling") or (not on and ph == "warming"):
        return error(33)  # not now: the lamp is changing state
    return b""


@handler(SET, 0x01)
def set_input(pj, frame):
    code = frame.data[0] if frame.data else 0
    if code not in pj.model["terminals"]:
        return error(13)
    if not _is_on(pj):
        return error(10)
    pj.state["input"] = code
    _enter(pj, "switching", pj.state["switch_ms"])
    return b""


def _set_mute(key):
    def fn(pj, frame):
        if not _is_on(pj):
            return error(10)
        pj.state[key] = 1 if frame.data[:1] and frame.data[0] else 0
        return b""
    return fn


handler(SET, 0x02)(_set_mute("picture_mute"))
handler(SET, 0x03)(_set_mute("sound_mute"))
handler(SET, 0x04)(_set_mute("osd_mute"))


@handler(SET, 0x05)
def set_gain(pj, frame):
    d = bytes(frame.data) + bytes(5)
    gid, sub, value = d[0], d[1], struct.unpack("<h", d[3:5])[0]
    if gid not in GAINS or sub != 0:
        return error(41)
    lo, hi, _ = GAINS[gid]
    if not lo <= value <= hi:
        return error(42)
    if not _is_on(pj):
        return error(43)
    pj.state["gain%d" % gid] = value
    return b""


def _subtype(pj):
    return pj.state["subtype"] if pj.state["subtype"] >= 0 else pj.model["subtype"]


@handler(SET, 0x06)
def set_name(pj, frame):
    if _subtype(pj) == 0:
        return error(1)
    pj.state["name"] = bytes(frame.data[:48]).split(b"\0")[0].decode("latin-1")
    return b""


@handler(SET, 0x07)
def set_sensor(pj, frame):
    if not pj.model["image_sensor"]:
        return error(1)
    pj.state["sensor_control"] = frame.data[0] if frame.data else 0
    return b""


@handler(QUERY, 0x00)
def get_status(pj, frame):
    s = pj.state
    return bytes([1 if _is_on(pj) else 0, s["input"] & 0xFF, s["picture_mute"] & 1,
                  s["sound_mute"] & 1, s["osd_mute"] & 1])


@handler(QUERY, 0x01)
def get_running(pj, frame):
    code = {"standby": 0, "warming": 1, "cooling": 2, "switching": 3, "on": 4}[_advance(pj)]
    return struct.pack("<4i", code, pj.state["input"], 0, 0)


@handler(QUERY, 0x02)
def get_gain(pj, frame):
    d = bytes(frame.data) + bytes(2)
    if d[0] not in GAINS or d[1] != 0:
        return error(41)
    lo, hi, default = GAINS[d[0]]
    return struct.pack("<hhhiBh", pj.state["gain%d" % d[0]], hi, lo, 1, 1, default)


def _lamp_figures(pj):
    s, m = pj.state, pj.model
    warn = s["lamp_warning"] if s["lamp_warning"] >= 0 else m["lamp_warning"]
    limit = s["lamp_limit"] if s["lamp_limit"] >= 0 else m["lamp_limit"]
    return s["lamp_used"] + m["lamp_used_offset"], warn, limit


@handler(QUERY, 0x03)
def get_hour_meter(pj, frame):
    s = pj.state
    used, _, _ = _lamp_figures(pj)
    return struct.pack("<5i", used, s["filter_used"], 0, s["pj_usage"], 100)


@handler(QUERY, 0x04)
def get_usage(pj, frame):
    s = pj.state
    used, warn, limit = _lamp_figures(pj)
    return struct.pack("<6i", used, warn, limit, s["filter_used"], s["filter_limit"], s["pj_usage"])


@handler(QUERY, 0x05)
def get_lamp_time(pj, frame):
    lamp = frame.data[0] if frame.data else 0
    used, warn, limit = _lamp_figures(pj)
    if lamp == 0:
        return struct.pack("<3i", used, warn, limit)
    if lamp == 1 and pj.state["lamps"] >= 2:
        return struct.pack("<3i", pj.state["lamp2_used"], warn, limit)
    return error(1)


def _language(frame, at):
    lang = frame.data[at] if len(frame.data) > at else 0
    return lang if lang in (0, 1) else None


@handler(QUERY, 0x06)
def get_source(pj, frame):
    if _language(frame, 0) is None:
        return error(12)
    kind = (max(pj.state["input"], 1) - 1) // 5 + 1
    if kind not in SIGNALS:
        return error(1)
    texts = SIGNALS[kind] + ("H:(+) V:(+)",)
    return b"".join(t.encode("ascii") + b"\0" for t in texts)


@handler(QUERY, 0x07)
def get_error_status(pj, frame):
    raw = bytes.fromhex(pj.state["error_status"])
    return (raw + bytes(12))[:12]


@handler(QUERY, 0x08)
def get_terminals(pj, frame):
    return bytes(pj.model["terminals"])


@handler(QUERY, 0x09)
def get_terminal_name(pj, frame):
    lang = _language(frame, 1)
    if lang is None:
        return error(12)
    code = frame.data[0] if frame.data else 0
    if code not in pj.model["terminals"] or code not in TERMINALS:
        return error(1)
    en, ja = TERMINALS[code]
    return ja.encode("cp932") if lang == 1 else en.encode("ascii")


@handler(QUERY, 0x0A)
def get_setting(pj, frame):
    m = pj.model
    block = bytes([m["family"], m["variant"], _subtype(pj) & 0xFF, 0, 0, 0])
    block += struct.pack("<5H", *m["caps"])
    return block + m["model_name"].encode("ascii")[:32].ljust(32, b"\0")


@handler(QUERY, 0x0B)
def get_name(pj, frame):
    if _subtype(pj) == 0:
        return error(1)
    return projector_name(pj).encode("latin-1")[:48]


@handler(QUERY, 0x0C)
def get_test_pattern(pj, frame):
    return bytes([pj.model["test_pattern"] & 0xFF])


def sensor_pixel(x, y, seed=0):
    """The generated picture: a colour ramp with a frame, so rows and columns can be told apart."""
    if x in (0, SENSOR_W - 1) or y in (0, SENSOR_H - 1):
        return (255, 255, 255)
    return (x * 255 // (SENSOR_W - 1), y * 255 // (SENSOR_H - 1), (x + y + seed) & 0xFF)


def sensor_block(block, seed=0):
    out = bytearray()
    for row in (2 * block, 2 * block + 1):
        for x in range(SENSOR_W):
            out += bytes(sensor_pixel(x, row, seed))
    return bytes(out)


def sensor_picture(pj):
    """The whole picture of a projector: 73 blocks of 960 bytes."""
    return b"".join(sensor_block(b, pj.state["sensor_seed"]) for b in range(SENSOR_BLOCKS))


def sensor_block_fault(pj, block):
    """The fault set for one block as (kind, number), or None."""
    for item in str(pj.state["sensor_fault"]).split(","):
        parts = item.strip().split(":")
        if len(parts) >= 2 and parts[0].isdigit() and int(parts[0]) == block:
            return parts[1], int(parts[2]) if len(parts) > 2 else None
    return None


@command(0x03, 0xB0)
def _image_sensor_ready(pj, frame):
    left = pj.state["sensor_not_ready"]
    if left != 0:
        if left > 0:
            pj.state["sensor_not_ready"] = left - 1
        return Reply(0xA3, 0xB0, bytes([NOT_READY]))
    return b""


@handler(QUERY, 0x0D)
def get_sensor_block(pj, frame):
    if not pj.model["image_sensor"]:
        return error(1)
    d = bytes(frame.data) + bytes(2)
    block = d[0] | (d[1] << 8)
    if block >= SENSOR_BLOCKS:
        return error(10)
    data = sensor_block(block, pj.state["sensor_seed"])
    fault = sensor_block_fault(pj, block)
    if fault is None:
        return data
    kind, number = fault
    if kind == "silent":
        return None
    if kind == "skip":
        return error(10)
    if kind == "short":
        return data[:number or 0]
    return error(1 if number is None else number)


def projector_name(pj):
    return pj.state["name"] or "SIM%d" % pj.pid


# ---- LAN search

def search_answer(pj, request):
    """The answer datagram of one projector to a search request, or None."""
    if len(request) < 8 or request[:4] != SEARCH_REQUEST:
        return None
    status = 2 if _is_on(pj) else 1
    name = projector_name(pj).encode("latin-1")[:39].ljust(40, b"\0")
    return SEARCH_ANSWER + bytes([request[4], 0, 0, 0]) + struct.pack("<i", status) + name


class SearchResponder:
    """Answers searches sent to the loopback broadcast address for every TCP projector,
    each from a socket on its own address. Answers go only to loopback senders."""

    def __init__(self, sim, addr="127.255.255.255", port=SEARCH_PORT):
        self.sim = sim
        self.senders = {}
        self.sock = None
        self.bind(addr, port)

    def bind(self, addr, port):
        """Listens on addr:port instead (port 0: a free one); returns the port."""
        if not addr.startswith("127."):
            raise ValueError("the search address must be a loopback address")
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind((addr, port))
        except OSError:
            s.close()
            raise
        s.setblocking(False)
        if self.sock is not None:
            self.sim.sel.unregister(self.sock)
            self.sock.close()
        self.sock = s
        self.sim.sel.register(s, 1, self.on_read)  # selectors.EVENT_READ
        return s.getsockname()[1]

    def sender(self, addr):
        if addr not in self.senders:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((addr, 0))
            self.senders[addr] = s
        return self.senders[addr]

    def on_read(self):
        try:
            data, peer = self.sock.recvfrom(512)
        except OSError:
            return
        if not peer[0].startswith("127."):
            return
        for ep in list(self.sim.tcp.values()):
            for pj in ep.projectors.values():
                answer = search_answer(pj, data)
                if answer is not None:
                    try:
                        self.sender(ep.addr).sendto(answer, peer)
                    except OSError:
                        pass


def op_sensor(sim, kv):
    """`SENSOR <target> id=N`: the projector's whole sensor picture as hex (73 x 960 bytes)."""
    pj = sim.endpoint(kv).projector(int(kv["id"], 0))
    return sensor_picture(pj).hex()


def install(sim):
    """Adds the control request `SENSOR` (below) and the search responder and the control request `SEARCH [addr=A] [port=P]`, which
    moves it (port 0: a free one, so that a test hears only its own simulator) and answers
    `port=P`. A search port that is taken leaves the simulator without the responder."""
    sim.op_sensor = lambda kv, pjs: op_sensor(sim, kv)
    try:
        responder = SearchResponder(sim)
    except OSError as e:
        print("simstandins: no LAN search responder: %s" % e, file=sys.stderr)
        return

    def op_search(kv, pjs):
        try:
            port = responder.bind(kv.get("addr", "127.255.255.255"), int(kv.get("port", SEARCH_PORT)))
        except OSError as e:
            raise ValueError("cannot listen for searches: %s" % e.strerror)
        return "port=%d" % port

    sim.standins_search = responder
    sim.op_search = op_search

