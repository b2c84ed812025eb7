#!/usr/bin/env python3
"""Self-test of the projector simulator: frame code, answers, and the running simulator
driven through its control channel over real ptys and loopback TCP (no Wine)."""

import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import simframes  # noqa: E402
from simframes import make_frame, split, checksum  # noqa: E402
from simmodel import Projector  # noqa: E402

QUERY = bytes.fromhex("0001fff000f0")


class FrameCode(unittest.TestCase):
    def test_known_frames(self):
        cases = [  # (c1, c2, id, attr, data, wire bytes)
            (0x00, 0x01, 0xFF, 0xF, b"", "0001fff000f0"),
            (0x20, 0x81, 0x00, 0x0, b"\x22", "20810000 0122c4"),
            (0x23, 0x96, 0x00, 0x0, bytes.fromhex("0100100e0000"), "23960000 060100100e0000de"),
        ]
        for c1, c2, pid, attr, data, wire in cases:
            with self.subTest(wire=wire):
                self.assertEqual(make_frame(c1, c2, pid, attr, data), bytes.fromhex(wire.replace(" ", "")))
        self.assertEqual(checksum(QUERY[:5]), 240)

    def test_long_data_uses_the_high_nibble_of_byte_3(self):
        f = make_frame(0x03, 0x10, 5, 0xA, bytes(range(256)) * 3)
        self.assertEqual(f[3], 0xA3)
        self.assertEqual(f[4], 0x00)
        self.assertEqual(simframes.frame_length(f), len(f))
        self.assertRaises(ValueError, make_frame, 0, 0, 0, 0, bytes(4096))

    def test_split(self):
        a, b = make_frame(0, 0x81, 1, 0), make_frame(3, 0x8D, 2, 0, b"\x3c\x00")
        cases = [  # (bytes, good frames, bad count, rest)
            (a + b, [a, b], 0, b""),
            (a + b[:4], [a], 0, b[:4]),
            (a + b[:-1], [a], 0, b[:-1]),
            (a[:-1] + b"\x00" + b, [], 1, b""),
            (b"", [], 0, b""),
        ]
        for data, good, bad, rest in cases:
            with self.subTest(data=data.hex()):
                g, bd, r = split(data)
                self.assertEqual([f.raw for f in g], good)
                self.assertEqual(len(bd), bad)
                self.assertEqual(r, rest)


def answer(pj, hexframe):
    out = pj.answer(simframes.Frame(bytes.fromhex(hexframe)))
    return out[0] if out else None


class Answers(unittest.TestCase):
    def setUp(self):
        self.pj = Projector(0, attr=0, model_index=13)

    def test_handshake(self):
        pj = Projector(9, attr=5, info=bytes(range(16)))
        self.assertEqual(answer(pj, "0001fff000f0"), make_frame(0x60, 0x01, 9, 5, bytes(range(16))))
        good = make_frame(0x40, 0x02, 9, 5, bytes(range(16))).hex()
        self.assertEqual(answer(pj, good), make_frame(0x20, 0x02, 9, 5))
        wrong = make_frame(0x40, 0x02, 9, 5, bytes(range(1, 17))).hex()
        self.assertIsNone(answer(pj, wrong), "a confirm echoing other information is not acknowledged")

    def test_model_gives_machine_information(self):
        pj = Projector(4, model_index=13)
        self.assertEqual((pj.info[0], pj.info[11], pj.info[13]), (4, 3, 0))
        self.assertEqual(Projector(4, model_index=99).model["model_name"], "")
        self.assertEqual(len(pj.info), 16)

    def test_raw_commands(self):
        s = self.pj.state
        s.update(power=1, status=0x20, lamp2_remain=3600, lamp_pct=-10, lamp2_pct=55, busy_seconds=60)
        cases = [  # (request, expected reply)
            ("008100000081", "208100000122c4"),
            ("0396000002010 8a4".replace(" ", ""), "23960000060100100e0000de"),
            ("039400000097", make_frame(0x23, 0x94, 0, 0, bytes([0, 0, 0, 0, 0xF6])).hex()),
            ("0396000002010 4a0".replace(" ", ""), make_frame(0x23, 0x96, 0, 0, bytes([1, 0, 0, 0, 0, 55])).hex()),
            ("038d00000090", "238d0000023c00ee"),
            ("03b000000228 00dd".replace(" ", ""), "23b0000000d3"),
        ]
        for req, rep in cases:
            with self.subTest(req=req):
                self.assertEqual(answer(self.pj, req).hex(), rep)

    def test_basic_information_positions(self):
        self.pj.state.update(osd_mute=1, basic1=0x11, basic2=0x22, basic3=0x04030201)
        r = answer(self.pj, "00c0000000c0")
        self.assertGreater(len(r), 128)
        self.assertEqual((r[35], r[70], r[80], r[81:85]), (1, 0x11, 0x22, b"\x01\x02\x03\x04"))
        self.assertEqual(r[-1], checksum(r[:-1]))

    def test_unknown_command_gets_no_answer(self):
        self.assertIsNone(answer(self.pj, "7e7e000000fc"))


def control_connection(ready_file):
    """Waits for a starting simulator's ready file and connects to its control port."""
    for _ in range(500):
        if os.path.exists(ready_file):
            break
        time.sleep(0.01)
    with open(ready_file) as f:
        return socket.create_connection(("127.0.0.1", int(f.read())))


class Running(unittest.TestCase):
    """The simulator process, driven like a test under Wine would."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dos = os.path.join(self.tmp.name, "dosdevices")
        os.mkdir(self.dos)
        ready = os.path.join(self.tmp.name, "ready")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "projsim.py"),
                                      "--ready-file", ready, "--dosdevices", self.dos])
        self.ctl = control_connection(ready)
        self.ctl_file = self.ctl.makefile("rw")
        self.fds = []

    def tearDown(self):
        self.ctl.close()
        for fd in self.fds:
            os.close(fd)
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(10)
        self.tmp.cleanup()

    def req(self, line):
        self.ctl_file.write(line + "\n")
        self.ctl_file.flush()
        return self.ctl_file.readline().strip()

    def ok(self, line):
        reply = self.req(line)
        self.assertTrue(reply.startswith("OK"), "%s -> %s" % (line, reply))
        return reply[3:]

    def open_pts(self, pts, baud):
        fd = os.open(pts, os.O_RDWR | os.O_NOCTTY)
        self.fds.append(fd)
        attrs = termios.tcgetattr(fd)
        speed = getattr(termios, "B%d" % baud)
        attrs[4] = attrs[5] = speed
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        return fd

    @staticmethod
    def read(fd, want, timeout):
        got, until = b"", time.monotonic() + timeout
        while len(got) < want:
            left = until - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            got += os.read(fd, 4096) if isinstance(fd, int) else fd.recv(4096)
        return got

    def test_serial_line_link_rate_and_removal(self):
        pts = self.ok("SERIAL com=55 baud=9600 pj=id:1,info:" + "ab" * 16)[4:]
        link = os.path.join(self.dos, "com55")
        self.assertEqual(os.readlink(link), pts)
        fd = self.open_pts(pts, 38400)
        os.write(fd, QUERY)
        self.assertEqual(self.read(fd, 1, 0.3), b"")
        termios.tcsetattr(fd, termios.TCSANOW, self._speed(fd, termios.B9600))
        os.write(fd, QUERY)
        expected = make_frame(0x60, 0x01, 1, 0, b"\xab" * 16)
        self.assertEqual(self.read(fd, len(expected), 2), expected)
        self.assertEqual(self.ok("FRAMES com=55"), "?baud=38400:0001fff000f0 0001fff000f0")
        # An abandoned half frame does not swallow the next one.
        os.write(fd, QUERY[:3])
        time.sleep(0.6)
        self.assertEqual(self.ok("FRAMES com=55 clear=1").split()[-1], "?partial:0001ff")
        os.write(fd, QUERY)
        self.assertEqual(self.read(fd, len(expected), 2), expected)
        self.assertTrue(self.req("FAULT com=55 kind=close").startswith("ERR"))
        # Answers only at the new rate once told so.
        self.ok("BAUD com=55 baud=4800")
        os.write(fd, QUERY)
        self.assertEqual(self.read(fd, 1, 0.3), b"")
        self.ok("REMOVE com=55")
        self.assertFalse(os.path.lexists(link))

    @staticmethod
    def _speed(fd, speed):
        attrs = termios.tcgetattr(fd)
        attrs[4] = attrs[5] = speed
        return attrs

    def test_link_never_replaces_anything_but_a_test_line(self):
        os.symlink("/dev/ttyS0", os.path.join(self.dos, "com56"))
        self.assertTrue(self.req("SERIAL com=56 baud=9600").startswith("ERR"))
        self.assertEqual(os.readlink(os.path.join(self.dos, "com56")), "/dev/ttyS0")
        os.symlink("/dev/pts/999", os.path.join(self.dos, "com57"))
        pts = self.ok("SERIAL com=57 baud=9600")[4:]
        self.assertEqual(os.readlink(os.path.join(self.dos, "com57")), pts)

    def tcp(self, port, addr="127.0.0.2"):
        s = socket.create_connection((addr, port), timeout=2)
        self.addCleanup(s.close)
        return s

    def test_tcp_faults(self):
        port = int(self.ok("TCP addr=127.0.0.2 port=0 pj=id:0")[5:])
        target = "tcp=127.0.0.2:%d" % port
        status = bytes.fromhex("008100000081")
        good = bytes.fromhex("208100000102a4")
        s = self.tcp(port)
        cases = [  # (fault request, expected first answer; None = nothing within 0.3 s)
            ("kind=silent count=1", None),
            ("kind=badsum count=1", good[:-1] + b"\xa5"),
            ("kind=badlen count=1", bytes.fromhex("208100000202a4")),
            ("kind=reply hex=a0810000020102a6 count=1", bytes.fromhex("a0810000020102a6")),
            ("kind=silent cmd=0001", good),
        ]
        for fault, first in cases:
            with self.subTest(fault=fault):
                self.ok("FAULT %s %s" % (target, fault))
                s.sendall(status)
                self.assertEqual(self.read(s, 7 if first is None else len(first), 0.3), first or b"")
                if first is not None and first != good:
                    s.sendall(status)
                    self.assertEqual(self.read(s, 7, 2), good, "a counted fault clears itself")
                self.ok("CLEAR " + target)

        self.ok("FAULT %s kind=delay ms=400" % target)
        s.sendall(status)
        self.assertEqual(self.read(s, 7, 0.2), b"")
        self.assertEqual(self.read(s, 7, 2), good)

        self.ok("FAULT %s kind=pace ms=100 count=1" % target)
        s.sendall(status)
        first = self.read(s, 7, 0.25)
        self.assertTrue(0 < len(first) < 7, "one byte every 100 ms, not the whole answer at once")
        self.assertEqual(first + self.read(s, 7 - len(first), 2), good)
        self.ok("FAULT %s kind=pace ms=100 count=1 hex=0a0b0c" % target)
        s.sendall(status)
        first = self.read(s, 3, 0.15)
        self.assertTrue(0 < len(first) < 3, "the bytes of hex one at a time")
        self.assertEqual(first + self.read(s, 3 - len(first), 2), bytes.fromhex("0a0b0c"))

        self.ok("FAULT %s kind=close" % target)
        s.sendall(status)
        self.assertEqual(self.read(s, 1, 2), b"")

        self.ok("FAULT %s kind=refuse" % target)
        self.assertRaises(ConnectionRefusedError, socket.create_connection, ("127.0.0.2", port), 2)
        self.ok("CLEAR " + target)
        again = self.tcp(port)
        again.sendall(status)
        self.assertEqual(self.read(again, 7, 2), good)
        log = self.ok("FRAMES %s clear=1" % target).split()
        self.assertEqual(log, [status.hex()] * 13)
        self.assertEqual(self.ok("FRAMES " + target), "")

    def test_projector_state_and_addressing(self):
        port = int(self.ok("TCP addr=127.0.0.3 port=0 pj=id:1 pj=id:2")[5:])
        target = "tcp=127.0.0.3:%d" % port
        self.ok("SET %s id=2 power=0 status=0x80 note=two%%20words" % target)
        self.assertIn("note=two%20words", self.ok("GET %s id=2" % target).split())
        # A text value stays text even when it reads as a number, a number must stay one.
        self.ok("SET %s id=2 note=12" % target)
        self.ok("SET %s id=2 note=x" % target)
        self.assertTrue(self.req("SET %s id=2 power=on" % target).startswith("ERR"))
        s = self.tcp(port, "127.0.0.3")
        s.sendall(make_frame(0x00, 0x81, 2, 0))
        self.assertEqual(self.read(s, 7, 2), make_frame(0x20, 0x81, 2, 0, b"\x80"))
        s.sendall(make_frame(0x00, 0x81, 3, 0))
        self.assertEqual(self.read(s, 1, 0.3), b"", "no projector has id 3")
        self.assertTrue(self.req("GET %s id=3" % target).startswith("ERR"))

    def test_bad_requests_keep_the_simulator_running(self):
        for line in ["NOPE", "SERIAL", "SERIAL com=0", "SERIAL com=58 baud=0", "SERIAL com=58 baud=14400", "SERIAL com=58 baud=9600 pj=id:300",
                     "TCP addr=127.0.0.1", "TCP addr=192.168.1.2", "FAULT com=1 kind=silent",
                     "SERIAL com=58 baud=9600 pj=id:1 pj=id:1", "SET com=58 id=x", "FAULT tcp=x kind=x"]:
            with self.subTest(line=line):
                self.assertTrue(self.req(line).startswith("ERR "))
        self.assertEqual(self.req("PING"), "OK")
        self.assertEqual(os.listdir(self.dos), [])

    def test_stop_removes_links(self):
        self.ok("SERIAL com=59 baud=9600")
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(10), 0)
        self.assertEqual(os.listdir(self.dos), [])


class Orphan(unittest.TestCase):
    def test_simulator_stops_when_its_parent_dies(self):
        with tempfile.TemporaryDirectory() as tmp:
            dos = os.path.join(tmp, "dos")
            os.mkdir(dos)
            ready = os.path.join(tmp, "ready")
            die = os.path.join(tmp, "die")
            # The shell starts the simulator, hands over its pid and dies without stopping it.
            parent = subprocess.Popen(
                ["sh", "-c", '"$0" "$1" --ready-file "$2" --dosdevices "$3" & echo $!; '
                 'while [ ! -e "$4" ]; do sleep 0.02; done',
                 sys.executable, os.path.join(HERE, "projsim.py"), ready, dos, die],
                stdout=subprocess.PIPE, text=True)
            pid = int(parent.stdout.readline())
            c = control_connection(ready).makefile("rw")
            c.write("SERIAL com=50 baud=9600\n")
            c.flush()
            self.assertTrue(c.readline().startswith("OK"))
            self.assertEqual(os.listdir(dos), ["com50"])
            open(die, "w").close()
            parent.wait(10)
            for _ in range(300):
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.02)
            else:
                os.kill(pid, signal.SIGTERM)
                self.fail("the orphaned simulator kept running")
            self.assertEqual(os.listdir(dos), [])


class Plugin(unittest.TestCase):
    def test_plugin_adds_a_command_and_installs(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "extra_cmds.py"), "w") as f:
                f.write("from simmodel import command, DEFAULT_STATE\n"
                        "DEFAULT_STATE['extra'] = 0x42\n"
                        "@command(0x7E, 0x01)\n"
                        "def _extra(pj, frame):\n"
                        "    return bytes([pj.state['extra']])\n"
                        "def install(sim):\n"
                        "    sim.op_extra = lambda kv, pjs: 'installed'\n")
            env = dict(os.environ, PYTHONPATH=tmp, KESTRUNE_SIM_PLUGINS="extra_cmds")
            with open(os.path.join(tmp, "client.py"), "w") as f:
                f.write("import os, socket, sys\n"
                        "h, p = os.environ['KESTRUNE_SIM'].split(':')\n"
                        "f = socket.create_connection((h, int(p))).makefile('rw')\n"
                        "def req(line):\n"
                        "    f.write(line + '\\n'); f.flush(); return f.readline().strip()\n"
                        "print(req('EXTRA'))\n"
                        "port = int(req('TCP addr=127.0.0.4 pj=id:2')[8:])\n"
                        "s = socket.create_connection(('127.0.0.4', port), timeout=2)\n"
                        "s.sendall(bytes.fromhex(sys.argv[1]))\n"
                        "print(s.recv(64).hex())\n")
            request = make_frame(0x7E, 0x01, 2, 0).hex()
            r = subprocess.run([os.path.join(HERE, "with-sim"), sys.executable, os.path.join(tmp, "client.py"),
                                request], capture_output=True, text=True, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.split(), ["OK", "installed", make_frame(0x9E, 0x01, 2, 0, b"\x42").hex()])


class WithSim(unittest.TestCase):
    def test_exit_code_environment_and_stop(self):
        with_sim = os.path.join(HERE, "with-sim")
        r = subprocess.run([with_sim, "sh", "-c", 'echo "$KESTRUNE_SIM"; exit 3'], capture_output=True, text=True)
        self.assertEqual(r.returncode, 3)
        host, port = r.stdout.strip().split(":")
        self.assertEqual(host, "127.0.0.1")
        # The simulator is gone once with-sim returned.
        self.assertRaises(ConnectionRefusedError, socket.create_connection, (host, int(port)), 2)


class Fleet(unittest.TestCase):
    """fleet.py under with-sim: every place it prints answers a query, and the simulator
    with its COM links is gone once the command ends."""

    PROBE = r"""
import os, select, socket, sys, termios, time
sys.path.insert(0, %r)
from simframes import split
QUERY = bytes.fromhex("0001fff000f0")
dos = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
def answer(read, fd):
    got, until = b"", time.monotonic() + 3
    while not split(got)[0] and time.monotonic() < until:
        if select.select([fd], [], [], 0.2)[0]:
            got += read()
    frames = split(got)[0]
    return frames[0].raw[:2].hex() if frames else "none"
for place in os.environ["KESTRUNE_FLEET"].split():
    if place.startswith("COM"):
        fd = os.open(os.readlink(os.path.join(dos, place.lower())), os.O_RDWR | os.O_NOCTTY)
        attrs = termios.tcgetattr(fd)
        attrs[4] = attrs[5] = termios.B19200
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        os.write(fd, QUERY)
        print(place, answer(lambda: os.read(fd, 4096), fd))
    else:
        host, port = place.rsplit(":", 1)
        s = socket.create_connection((host, int(port)), 3)
        s.sendall(QUERY)
        print(place, answer(lambda: s.recv(4096), s))
"""

    def test_places_answer_and_vanish(self):
        with tempfile.TemporaryDirectory() as tmp:
            dos = os.path.join(tmp, "dosdevices")
            os.mkdir(dos)
            env = dict(os.environ, WINEPREFIX=tmp, KESTRUNE_SIM_PLUGINS="simstandins")
            r = subprocess.run([os.path.join(HERE, "with-sim"), sys.executable, os.path.join(HERE, "fleet.py"),
                                "5", "--first-com", "55", "--baud", "19200", "--port", "0", "--",
                                sys.executable, "-c", self.PROBE % HERE],
                               capture_output=True, text=True, env=env, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            lines = r.stdout.splitlines()
            self.assertEqual(lines[0], "fleet: 5 simulated projectors")
            listed = [line.split()[0] for line in lines[1:6]]
            self.assertEqual(listed[:3], ["COM55", "COM56", "COM57"])
            self.assertEqual([p.split(":")[0] for p in listed[3:]], ["127.0.0.2", "127.0.0.3"])
            # Each place answers the query with the machine information.
            self.assertEqual(lines[6:], ["%s 6001" % p for p in listed])
            self.assertEqual(os.listdir(dos), [])

    def test_addresses_skip_network_and_broadcast_parts(self):
        import fleet
        addresses = fleet.tcp_addresses()
        got = [next(addresses) for _ in range(255)]
        self.assertEqual(got[0], "127.0.0.2")
        self.assertEqual(got[252:], ["127.0.0.254", "127.0.1.1", "127.0.1.2"])


if __name__ == "__main__":
    unittest.main()
