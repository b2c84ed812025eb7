#!/usr/bin/env python3
"""Draws the two animations and writes them as 8-bit run-length coded AVI files.

Every frame is a complete RLE8 bitmap (no skips or deltas), so the animation
control can draw any frame alone. Usage: make_avi.py <indic.avi> <connect.avi>
"""
import struct
import sys

BG, FRAME, PAPER, INK, LENS, BODY, BLOCK, WAVE = range(8)
PALETTE = [(192, 192, 192), (64, 64, 64), (255, 255, 255), (0, 0, 128),
           (80, 160, 255), (128, 128, 128), (0, 128, 0), (255, 160, 0)]


def canvas(w, h):
    return [[BG] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(img), y1)):
        row = img[y]
        for x in range(max(0, x0), min(len(row), x1)):
            row[x] = c


def document(img, x, y):
    rect(img, x, y, x + 22, y + 28, FRAME)
    rect(img, x + 1, y + 1, x + 21, y + 27, PAPER)
    for line in range(5):
        rect(img, x + 4, y + 5 + line * 4, x + 18, y + 6 + line * 4, INK)


def projector(img, x, y):
    rect(img, x, y, x + 34, y + 20, FRAME)
    rect(img, x + 1, y + 1, x + 33, y + 19, BODY)
    rect(img, x + 4, y + 6, x + 12, y + 14, LENS)
    rect(img, x + 8, y + 20, x + 12, y + 24, FRAME)
    rect(img, x + 22, y + 20, x + 26, y + 24, FRAME)


def indicator_frames():
    """260 x 40, 24 frames: blocks travel from a document to a projector."""
    frames = []
    for f in range(24):
        img = canvas(260, 40)
        document(img, 6, 6)
        projector(img, 218, 8)
        for k in range(4):
            x = 34 + ((f * 8 + k * 46) % 178)
            rect(img, x, 16, x + 10, 24, BLOCK)
        frames.append(img)
    return frames


def connect_frames():
    """48 x 50, 8 frames: waves grow from a plug towards the projector."""
    frames = []
    for f in range(8):
        img = canvas(48, 50)
        projector(img, 7, 2)
        rect(img, 20, 38, 28, 48, FRAME)
        for k in range(f % 4 + 1):
            y = 36 - k * 3
            rect(img, 18 - k * 2, y, 30 + k * 2, y + 1, WAVE)
        frames.append(img)
    return frames


def rle8(img):
    """Bottom-up rows as encoded runs, each row ended, then end of bitmap."""
    out = bytearray()
    for row in reversed(img):
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and row[x + n] == row[x] and n < 255:
                n += 1
            out += bytes((n, row[x]))
            x += n
        out += b"\x00\x00"
    out[-2:] = b"\x00\x01"
    return bytes(out)


def chunk(tag, data):
    pad = b"\x00" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def avi(frames, ms_per_frame):
    h, w = len(frames[0]), len(frames[0][0])
    data = [rle8(f) for f in frames]
    biggest = max(len(d) for d in data)
    avih = struct.pack("<14I", ms_per_frame * 1000, 0, 0, 0x10, len(frames), 0, 1,
                       biggest, w, h, 0, 0, 0, 0)
    strh = b"vids" + b"RLE " + struct.pack("<IHHIIIIIIiI4h", 0, 0, 0, 0, ms_per_frame,
                                           1000, 0, len(frames), biggest, -1, 0, 0, 0, w, h)
    pal = b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in
                   PALETTE + [(0, 0, 0)] * (256 - len(PALETTE)))
    strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, w * h, 0, 0, 256, 0) + pal
    strl = b"LIST" + struct.pack("<I", 4 + len(chunk(b"strh", strh)) + len(chunk(b"strf", strf))) \
        + b"strl" + chunk(b"strh", strh) + chunk(b"strf", strf)
    hdrl_body = b"hdrl" + chunk(b"avih", avih) + strl
    movi_body = b"movi"
    index = b""
    for d in data:
        index += b"00dc" + struct.pack("<III", 0x10, len(movi_body), len(d))
        movi_body += chunk(b"00dc", d)
    body = b"AVI " + b"LIST" + struct.pack("<I", len(hdrl_body)) + hdrl_body \
        + b"LIST" + struct.pack("<I", len(movi_body)) + movi_body + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    with open(sys.argv[1], "wb") as f:
        f.write(avi(indicator_frames(), 100))
    with open(sys.argv[2], "wb") as f:
        f.write(avi(connect_frames(), 200))


if __name__ == "__main__":
    main()
