#!/usr/bin/env python3
"""The simulator plugin of the stand-ins without Wine: the power cycle over time, refusals, the
sensor picture and the search answer, through simmodel's own projector."""

import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "projector-sim"))

import simstandins  # noqa: E402  (registers the handlers)
from simframes import Frame, make_frame  # noqa: E402
from simmodel import Projector  # noqa: E402


def ask(pj, c1, c2, data=b""):
    out = pj.answer(Frame(make_frame(c1, c2, pj.pid, 0, data)))
    return Frame(out[0]) if out else None


class PowerCycle(unittest.TestCase):
    def test_status_byte_follows_warming_on_cooling_standby(self):
        pj = Projector(2, 0, 3)
        pj.state.update(warm_ms=200, cool_ms=400)
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x02")
        self.assertEqual(ask(pj, 0x02, 0x00, b"\x00").c1, 0x22)
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\xa0")
        self.assertEqual(ask(pj, 0x02, 0x00, b"\x01").raw[:2], b"\xa2\x00")  # refused while cooling
        self.assertEqual(ask(pj, 0x02, 0x00, b"\x01").data, b"\x21")        # error 33
        time.sleep(0.25)
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x20")  # second half of the cooling
        time.sleep(0.2)
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x00")
        run = struct.unpack("<4i", ask(pj, 0x03, 0x01).data)
        self.assertEqual(run[0], 0)
        ask(pj, 0x02, 0x00, b"\x01")
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x80")
        self.assertEqual(ask(pj, 0x02, 0x02, b"\x01").data, b"\x0a")  # mute refused: not on yet
        time.sleep(0.25)
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x02")

    def test_control_channel_power_moves_the_phase(self):
        pj = Projector(1, 0, 3)
        pj.state["power"] = 0
        self.assertEqual(ask(pj, 0x00, 0x81).data, b"\x00")
        self.assertEqual(ask(pj, 0x03, 0x00).data[0], 0)


class Answers(unittest.TestCase):
    def test_refusals_carry_their_error_numbers(self):
        pj = Projector(1, 0, 0)  # no image sensor
        pj.state["subtype"] = 0  # an hour-meter model: no projector name
        cases = [
            ((0x02, 0x01, bytes([99])), 13),      # no such connector
            ((0x02, 0x05, bytes([9, 0, 0, 0, 0])), 41),
            ((0x02, 0x05, bytes([5, 0, 0, 65, 0])), 42),
            ((0x03, 0x06, bytes([3])), 12),       # language not offered
            ((0x03, 0x0B, b""), 1),
            ((0x02, 0x06, b"Name"), 1),
            ((0x03, 0x0D, bytes([0, 0])), 1),
            ((0x03, 0x05, bytes([1])), 1),        # one lamp only
        ]
        for (c1, c2, data), code in cases:
            f = ask(pj, c1, c2, data)
            self.assertEqual((f.c1, f.c2, f.data), (0xA0 + c1, c2, bytes([code])), (c1, c2, data))

    def test_sensor_blocks_hold_two_rows_each(self):
        pj = Projector(1, 0, 10)
        block = ask(pj, 0x03, 0x0D, bytes([72, 0])).data
        self.assertEqual(len(block), 960)
        self.assertEqual(block[:3], bytes([255, 255, 255]))  # the frame at row 144, x 0
        self.assertEqual(block[480 + 3:480 + 6], bytes([255, 255, 255]))  # row 145 is the bottom edge
        self.assertEqual(ask(pj, 0x03, 0x0D, bytes([73, 0])).data, b"\x0a")

    def test_search_answer(self):
        pj = Projector(7, 0, 2)
        pj.state["name"] = "Aula"
        answer = simstandins.search_answer(pj, b"QPJS\x02\x00\x00\x00")
        self.assertEqual(len(answer), 52)
        self.assertEqual(answer[:5], b"QPJA\x02")
        self.assertEqual(struct.unpack("<i", answer[8:12])[0], 2)
        self.assertEqual(answer[12:17], b"Aula\x00")
        self.assertIsNone(simstandins.search_answer(pj, b"HELLO\x00\x00\x00"))


if __name__ == "__main__":
    unittest.main()
