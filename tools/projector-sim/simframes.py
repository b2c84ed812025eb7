"""Wire format of the projectors: frames, checksum and splitting.

Frame: c1 c2 id (attr<<4 | len>>8) (len & 0xFF) data... checksum,
checksum = sum of all preceding bytes modulo 256, len = 0..4095.
Written apart from the library on purpose, so a fault in one is not mirrored in the other.
"""

MAX_DATA = 4095
HEADER = 5


def checksum(data):
    return sum(data) & 0xFF


def make_frame(c1, c2, pid, attr, data=b""):
    data = bytes(data)
    if len(data) > MAX_DATA:
        raise ValueError("frame data longer than %d bytes" % MAX_DATA)
    head = bytes([c1 & 0xFF, c2 & 0xFF, pid & 0xFF,
                  ((attr & 0x0F) << 4) | (len(data) >> 8), len(data) & 0xFF])
    body = head + data
    return body + bytes([checksum(body)])


class Frame:
    __slots__ = ("raw",)

    def __init__(self, raw):
        self.raw = bytes(raw)

    c1 = property(lambda self: self.raw[0])
    c2 = property(lambda self: self.raw[1])
    cmd = property(lambda self: (self.raw[0] << 8) | self.raw[1])
    pid = property(lambda self: self.raw[2])
    attr = property(lambda self: self.raw[3] >> 4)
    data = property(lambda self: self.raw[HEADER:-1])

    def __repr__(self):
        return "Frame(%s)" % self.raw.hex()


def frame_length(buf, pos=0):
    """Total length of the frame starting at pos, or None while its header is incomplete."""
    if len(buf) - pos < HEADER:
        return None
    return (((buf[pos + 3] & 0x0F) << 8) | buf[pos + 4]) + HEADER + 1


def split(buf):
    """Splits received bytes into (good frames, bad-checksum frames, unfinished rest).

    A frame with a wrong checksum ends the split: the bytes after it cannot be trusted
    to start a frame, so they are reported as part of the bad one and dropped.
    """
    good, bad = [], []
    pos = 0
    while pos < len(buf):
        total = frame_length(buf, pos)
        if total is None or len(buf) - pos < total:
            break
        raw = bytes(buf[pos:pos + total])
        if checksum(raw[:-1]) != raw[-1]:
            bad.append(bytes(buf[pos:]))
            return good, bad, b""
        good.append(Frame(raw))
        pos += total
    return good, bad, bytes(buf[pos:])
