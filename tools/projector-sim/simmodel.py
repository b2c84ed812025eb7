"""The simulated projector: its state, its ready-made models and the command handler table.

Adding a command: write a handler `def h(pj, frame)` and register it with
`@command(0xGG, 0xCC)`. Return the answer's data bytes (the answer then starts with
20h + group and the command byte), a `Reply` for other command bytes, or None for no answer.
`pj.state` holds every value a handler reads or writes; the control channel's SET and GET
reach the same keys, so a new command needs nothing but its handler (and its defaults in
DEFAULT_STATE, when it keeps state).
"""

import struct

from simframes import make_frame

HANDLERS = {}


def command(c1, c2):
    def register(fn):
        HANDLERS[(c1 << 8) | c2] = fn
        return fn
    return register


class Reply:
    """An answer with explicit command bytes (the handshake answers 60 01 to 00 01)."""

    def __init__(self, c1, c2, data=b""):
        self.c1, self.c2, self.data = c1, c2, bytes(data)


# The fourteen sample projectors and the default one, as the offline mode knows them:
# (family, variant, sub-type, terminal capability words, terminal codes,
#  lamp warning s, lamp limit s, lamp used offset s, image sensor, test pattern).
_SAMPLES = [
    (18, 0, 9, (0x3CFF, 0x3003, 0x00C0, 0, 0), (1, 2, 26, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (18, 0, 8, (0x3CFF, 0x3003, 0x00C0, 0, 0), (1, 2, 26, 18, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (18, 0, 8, (0x3CFF, 0x3003, 0x00C0, 0, 0), (1, 2, 26, 18, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (1, 0, 6, (0x3CFF, 0x3003, 0x00C0, 0, 0), (1, 2, 26, 18, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (2, 0, 6, (0x7CFF, 0, 0, 0, 0), (1, 2, 26, 18, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (6, 0, 5, (0x3CFF, 0x30C3, 0, 0, 0), (1, 26, 2, 6, 11, 31, 32, 33), 5400000, 5760000, 0, False, 0),
    (2, 0, 5, (0x30FF, 0x3003, 0, 0, 0), (1, 2, 6, 11, 31, 32), 7200000, 7560000, 0, False, 0),
    (1, 2, 3, (0x3CFF, 0x30C3, 0, 0, 0), (1, 2, 6, 11, 26, 31, 32), 5400000, 5760000, 0, True, 0),
    (3, 0, 4, (0x30FF, 0x00C3, 0x00C0, 0, 0x000C), (1, 2, 18, 6, 11, 31), 7200000, 7560000, 0, False, 0),
    (2, 0, 3, (0x30FF, 0x3000, 0, 0, 0), (1, 2, 6, 11, 31, 32), 5400000, 5760000, 5400000, False, 0),
    (1, 0, 3, (0x3CFF, 0x30C3, 0, 0, 0), (1, 2, 6, 11, 26, 31, 32), 5400000, 5760000, 0, True, 0),
    (2, 2, 3, (0x30FF, 0x3000, 0, 0, 0), (1, 2, 6, 11, 31, 32), 5400000, 5760000, 5400000, False, 0),
    (6, 0, 3, (0x3CFF, 0x30C3, 0, 0, 0), (1, 6, 11, 26, 2, 31, 32), 5400000, 5760000, 0, False, 0),
    (4, 0, 3, (0x7CFF, 0x74C3, 0x4401, 0x403D, 0x0003), (1, 2, 26, 6, 11, 31, 32, 7, 12, 36, 37, 41, 42),
     5400000, 5760000, 0, False, 1),
]
_DEFAULT_SAMPLE = (4, 0, 2, (0x3CFF, 0x00FF, 0, 0, 0), (1, 6, 11, 26, 2, 31, 7, 12),
                   5400000, 5760000, 0, False, 0)


def model(index):
    """Ready-made model `index` (0-13; anything else is the default model)."""
    known = 0 <= index < len(_SAMPLES)
    s = _SAMPLES[index] if known else _DEFAULT_SAMPLE
    return {
        "family": s[0], "variant": s[1], "subtype": s[2], "caps": list(s[3]),
        "terminals": list(s[4]), "lamp_warning": s[5], "lamp_limit": s[6],
        "lamp_used_offset": s[7], "image_sensor": s[8], "test_pattern": s[9],
        "model_name": ("SIM-PJ%02d" % index) if known else "",
    }


def default_info(m, pid):
    """16 bytes of machine information: family in byte 0, sub-type in 11, variant in 13
    (where the library's model code takes bytes 0, 11 and 13 from), "SIM" and the id between."""
    info = bytearray(16)
    info[0] = m["family"] & 0xFF
    info[1:4] = b"SIM"
    info[4] = pid & 0xFF
    info[11] = m["subtype"] & 0xFF
    info[13] = m["variant"] & 0x0F
    return bytes(info)


DEFAULT_STATE = {
    "power": 1,             # 1 on
    "status": 0,            # further status-byte bits: 20h cooling, 40h input switching, 80h busy
    "input": 1,             # (kind - 1) * 5 + number
    "osd_mute": 0,
    "basic1": 0,            # bytes 70, 80 and 81-84 of the basic-information answer
    "basic2": 0,
    "basic3": 0,
    "lamp_remain": 3600000,  # seconds, per lamp
    "lamp2_remain": 3600000,
    "lamp_pct": 80,          # percent, signed
    "lamp2_pct": 80,
    "busy_seconds": 60,      # what 03 8D answers
}


class Projector:
    def __init__(self, pid, attr=0, model_index=-1, info=None):
        if not 0 <= pid <= 254:
            raise ValueError("projector id must be 0 to 254")
        self.pid = pid
        self.attr = attr & 0x0F
        self.model_index = model_index
        self.model = model(model_index)
        self.info = bytes(info) if info is not None else default_info(self.model, pid)
        self.state = dict(DEFAULT_STATE)
        self.faults = []

    def answer(self, frame):
        """The frames this projector sends back for one received frame (a list, maybe empty)."""
        handler = HANDLERS.get(frame.cmd)
        if handler is None:
            return []
        out = handler(self, frame)
        if out is None:
            return []
        if not isinstance(out, Reply):
            out = Reply((0x20 + frame.c1) & 0xFF, frame.c2, out)
        return [make_frame(out.c1, out.c2, self.pid, self.attr, out.data)]


# Connect handshake: the query names every projector (id FFh); the confirm must echo
# exactly the machine information the projector gave, else it is not acknowledged.
@command(0x00, 0x01)
def _query(pj, frame):
    return Reply(0x60, 0x01, pj.info)


@command(0x40, 0x02)
def _confirm(pj, frame):
    if frame.pid == 0xFF or bytes(frame.data[:16]) != pj.info[:16]:
        return None
    return Reply(0x20, 0x02)


@command(0x00, 0x81)
def _status_byte(pj, frame):
    s = pj.state
    return bytes([((0x02 if s["power"] else 0) | s["status"]) & 0xFF])


@command(0x00, 0xC0)
def _basic_info(pj, frame):
    # 128 data bytes: the answer's byte k is data byte k - 5.
    data = bytearray(128)
    s = pj.state
    data[30] = s["osd_mute"] & 0xFF
    data[65] = s["basic1"] & 0xFF
    data[75] = s["basic2"] & 0xFF
    data[76:80] = struct.pack("<I", s["basic3"] & 0xFFFFFFFF)
    return bytes(data)


def _lamp_key(lamp, what):
    return ("lamp_" if lamp == 0 else "lamp2_") + what


@command(0x03, 0x96)
def _lamp_query(pj, frame):
    # Data: lamp number, then 08h for remaining seconds or 04h for remaining percent.
    if len(frame.data) < 2 or frame.data[1] not in (0x08, 0x04):
        return None
    lamp = frame.data[0]
    if frame.data[1] == 0x08:
        return bytes([lamp, 0]) + struct.pack("<i", pj.state[_lamp_key(lamp, "remain")])
    return bytes([lamp, 0, 0, 0, 0, pj.state[_lamp_key(lamp, "pct")] & 0xFF])


@command(0x03, 0x94)
def _lamp0_percent(pj, frame):
    return bytes([0, 0, 0, 0, pj.state["lamp_pct"] & 0xFF])


@command(0x03, 0xB0)
def _image_sensor_ready(pj, frame):
    return b""


@command(0x03, 0x8D)
def _busy_time(pj, frame):
    return struct.pack("<H", pj.state["busy_seconds"] & 0xFFFF)
