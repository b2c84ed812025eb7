#!/usr/bin/env python3
"""Draws the program's icons (window, toolbar, tree, list, picture pane) and
writes them as .ico files (32-bit images with an alpha channel).

usage: make_icons.py <output folder>
"""
import math
import os
import struct
import sys


class Canvas:
    def __init__(self, size):
        self.n = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def disc(self, cx, cy, r, c, inner=-1.0):
        for y in range(self.n):
            for x in range(self.n):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if inner <= d <= r and d <= r:
                    if inner < 0 or d >= inner:
                        self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, w=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            for dx in range(w):
                for dy in range(w):
                    self.put(int(round(x)) + dx - w // 2, int(round(y)) + dy - w // 2, c)

    def glyph(self, rows, x0, y0, c, scale=1):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.rect(x0 + i * scale, y0 + j * scale, x0 + i * scale + scale - 1,
                              y0 + j * scale + scale - 1, c)


QUESTION = [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."]
BANG = ["#", "#", "#", "#", ".", "#"]

DARK = (60, 64, 72)
BODY = (150, 156, 168)
LENS = (40, 110, 200)
LIGHT = (255, 220, 90)
GREEN = (30, 160, 60)
RED = (210, 40, 40)
YELLOW = (240, 200, 40)
FOLDER = (230, 180, 60)
WHITE = (255, 255, 255)


def projector(c, x, y, w, h):
    """A projector body with its lens, w by h pixels at x, y."""
    c.rect(x, y + 1, x + w - 1, y + h - 2, BODY)
    c.frame(x, y + 1, x + w - 1, y + h - 2, DARK)
    r = max(1.5, h / 2.6)
    c.disc(x + w - r - 1.5, y + h / 2, r, LENS)
    c.disc(x + w - r - 1.5, y + h / 2, r, DARK, inner=r - 1)
    c.rect(x + 2, y + h - 1, x + 3, y + h - 1, DARK)
    c.rect(x + w - 4, y + h - 1, x + w - 3, y + h - 1, DARK)


def power(c, colour):
    c.disc(8, 8.5, 6.5, colour, inner=4.8)
    c.rect(6, 0, 9, 5, (0, 0, 0, 0))
    c.rect(7, 1, 8, 8, colour)


def folder(c, open_):
    c.rect(1, 3, 6, 4, FOLDER)
    c.rect(1, 4, 14, 13, FOLDER)
    c.frame(1, 4, 14, 13, (160, 110, 20))
    if open_:
        for y in range(7, 14):
            off = (y - 7) // 2
            c.rect(3 + off, y, 15 - (6 - off) // 3, y, (250, 210, 100))
        c.line(3, 7, 15, 7, (160, 110, 20))


def icons():
    out = {}

    def make(name, size, draw):
        c = Canvas(size)
        draw(c)
        out.setdefault(name, []).append(c)

    def app(c):
        n = c.n
        s = n / 32
        for i in range(int(10 * s)):
            c.line(n * 0.62, n * 0.5, n - 1, n * 0.5 - i * 1.3, LIGHT)
            c.line(n * 0.62, n * 0.5, n - 1, n * 0.5 + i * 1.3, LIGHT)
        projector(c, 0, int(n * 0.28), int(n * 0.7), int(n * 0.44))

    make("Kestrune", 32, app)
    make("Kestrune", 16, app)
    make("KeyDspSignalCtl", 16, lambda c: projector(c, 1, 4, 14, 8))
    make("KeyMltPowOn", 16, lambda c: power(c, GREEN))
    make("KeyMltPowOff", 16, lambda c: power(c, RED))

    def mute(c):
        c.rect(1, 3, 14, 11, DARK)
        c.rect(2, 4, 13, 10, (90, 140, 200))
        c.rect(6, 12, 9, 13, DARK)
        c.line(2, 14, 14, 1, RED, 2)

    make("KeyMltMute", 16, mute)

    def signal(c):
        c.frame(7, 2, 14, 13, DARK)
        c.rect(8, 3, 13, 12, (200, 220, 240))
        c.line(1, 8, 10, 8, LENS, 2)
        c.line(10, 8, 7, 5, LENS, 2)
        c.line(10, 8, 7, 11, LENS, 2)

    make("KeyMltSelSignal", 16, signal)

    def port(c):
        for y in range(4, 12):
            inset = (y - 4) // 3
            c.rect(1 + inset, y, 14 - inset, y, BODY)
        c.frame(1, 4, 14, 11, DARK)
        for x in (4, 7, 10):
            c.put(x, 6, DARK)
            c.put(x + 1, 9, DARK)
        c.rect(6, 12, 9, 15, DARK)

    make("KeyDevOption", 16, port)

    def help_(c):
        c.disc(8, 8, 7.5, LENS)
        c.glyph(QUESTION, 6, 4, WHITE)
        c.rect(7, 4, 8, 4, WHITE)

    make("KeyHelpHelp", 16, help_)

    def all_projectors(c):
        projector(c, 0, 1, 10, 6)
        projector(c, 5, 5, 10, 6)
        projector(c, 2, 9, 10, 6)

    make("AllProjectors", 16, all_projectors)

    def root_group(c):
        folder(c, False)
        projector(c, 5, 7, 9, 6)

    make("RootGroup", 16, root_group)
    make("Close", 16, lambda c: folder(c, False))
    make("Open", 16, lambda c: folder(c, True))
    make("KeyConnectOK", 16, lambda c: (c.disc(8, 8, 6, GREEN), c.disc(8, 8, 6, DARK, inner=5)))

    # A failed or interrupted read: a red cross.
    def failed(c):
        c.disc(8, 8, 7, RED)
        c.line(5, 5, 11, 11, WHITE, 2)
        c.line(11, 5, 5, 11, WHITE, 2)

    make("KeyErr", 16, failed)

    # Read, with a lamp or filter at or below zero: a warning triangle.
    def warn(c):
        for y in range(1, 15):
            half = (y - 1) / 2
            c.rect(int(8 - half), y, int(7 + half), y, YELLOW)
        c.glyph(BANG, 7, 5, DARK)
        c.glyph(BANG, 8, 5, DARK)

    make("KeyConnectErr", 16, warn)

    def no_picture(c):
        projector(c, 2, 9, 28, 16)
        c.glyph(QUESTION, 4, 10, DARK, 2)

    make("NoPicture", 32, no_picture)

    def many(c):
        projector(c, 4, 8, 56, 32)
        projector(c, 36, 32, 56, 32)
        projector(c, 12, 56, 56, 32)

    make("MultiSelect", 96, many)

    # Rows of the device-setting list: a setting with a file behind it and one without.
    def filer(c):
        c.rect(9, 1, 15, 9, WHITE)
        c.frame(9, 1, 15, 9, DARK)
        c.line(11, 4, 14, 4, DARK)
        c.line(11, 6, 14, 6, DARK)
        projector(c, 0, 6, 12, 8)

    make("FilerIcon", 16, filer)
    make("NoFilerIcon", 16, lambda c: projector(c, 1, 4, 14, 8))

    # The serial search's animation: a dot circling a port, one eighth per image.
    def searching(step):
        def draw(c):
            c.disc(16, 16, 13, (220, 228, 240))
            c.rect(10, 13, 21, 19, BODY)
            c.frame(10, 13, 21, 19, DARK)
            for k in range(8):
                ang = math.pi * 2 * k / 8 - math.pi / 2
                x, y = 16 + 11 * math.cos(ang), 16 + 11 * math.sin(ang)
                lit = (k - step) % 8
                colour = LENS if lit == 0 else ((120, 160, 210) if lit == 7 else (180, 190, 205))
                c.disc(x, y, 2.6 if lit == 0 else 1.8, colour)
        return draw

    for step in range(8):
        make("AniImage%d" % (step + 1), 32, searching(step))
    return out


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for c in images:
        n = c.n
        bih = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b"".join(struct.pack("BBBB", p[2], p[1], p[0], p[3]) for row in reversed(c.px) for p in row)
        stride = ((n + 31) // 32) * 4
        mask = b""
        for row in reversed(c.px):
            bits = bytearray(stride)
            for x, p in enumerate(row):
                if p[3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        blob = bih + xor + mask
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    return head + entries + blobs


def main():
    folder_out = sys.argv[1]
    os.makedirs(folder_out, exist_ok=True)
    for name, images in icons().items():
        with open(os.path.join(folder_out, name + ".ico"), "wb") as f:
            f.write(ico(images))


if __name__ == "__main__":
    main()
