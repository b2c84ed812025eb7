#!/usr/bin/env python3
"""Simulated projectors on pseudo-terminals (as Wine COM ports) and on loopback TCP.

Configured through a line-based control channel on 127.0.0.1; see docs/projector-sim.md.
Standard library only.
"""

import argparse
import heapq
import importlib
import ipaddress
import itertools
import os
import selectors
import signal
import socket
import sys
import termios
import time
import tty
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import simframes  # noqa: E402
from simmodel import Projector  # noqa: E402

# termios speed constant <-> baud
SPEEDS = {getattr(termios, n): int(n[1:]) for n in dir(termios) if n[:1] == "B" and n[1:].isdigit()}
BAUDS = {b: c for c, b in SPEEDS.items()}

# Bytes that sit unfinished this long belong to an abandoned frame, not to the next one.
STALE_SECONDS = 0.5

FAULT_KINDS = ("silent", "delay", "pace", "badsum", "badlen", "close", "reply", "noconfirm", "refuse")


class ControlError(Exception):
    pass


class Fault:
    def __init__(self, kind, cmd=None, count=None, ms=0, data=b""):
        self.kind, self.cmd, self.count, self.ms, self.data = kind, cmd, count, ms, data
        if kind == "noconfirm":
            self.kind, self.cmd = "silent", 0x4002

    def matches(self, cmd):
        return self.cmd is None or self.cmd == cmd


def take_fault(faults, cmd):
    # The newest matching fault applies, so a test can lay a short fault over a standing one.
    for f in reversed(faults):
        if f.matches(cmd):
            if f.count is not None:
                f.count -= 1
                if f.count <= 0:
                    faults.remove(f)
            return f
    return None


class Endpoint:
    """What a serial line and a TCP projector share: projectors by id, faults, the log."""

    def __init__(self, sim, projectors):
        self.sim = sim
        self.projectors = {}
        for pj in projectors:
            if pj.pid in self.projectors:
                raise ControlError("projector id %d given twice" % pj.pid)
            self.projectors[pj.pid] = pj
        self.faults = []
        self.log = []

    def projector(self, pid):
        if pid not in self.projectors:
            raise ControlError("no projector with id %d" % pid)
        return self.projectors[pid]

    def feed(self, conn, buf):
        """Splits a connection's buffer, answers what is complete, returns the unfinished rest."""
        good, bad, rest = simframes.split(buf)
        for frame in good:
            self.log.append(frame.raw.hex())
            if not self.dispatch(conn, frame):
                return b""
        for raw in bad:
            self.log.append("?badsum:" + raw.hex())
        return rest

    def dispatch(self, conn, frame):
        """Answers one frame; False when the connection was dropped by a fault."""
        targets = sorted(self.projectors.values(), key=lambda p: p.pid)
        if frame.pid != 0xFF:
            targets = [p for p in targets if p.pid == frame.pid]
        for pj in targets:
            fault = take_fault(pj.faults, frame.cmd) or take_fault(self.faults, frame.cmd)
            kind = fault.kind if fault else None
            if kind == "silent":
                continue
            if kind == "close":
                self.hangup(conn)
                return False
            # A paced fault with bytes of its own trickles those instead of the answer.
            own = kind == "reply" or (kind == "pace" and fault.data)
            frames = [fault.data] if own else pj.answer(frame)
            if kind == "badsum":
                frames = [f[:-1] + bytes([(f[-1] + 1) & 0xFF]) for f in frames]
            elif kind == "badlen":
                frames = [f[:4] + bytes([(f[4] + 1) & 0xFF]) + f[5:] if f[4] < 0xFF
                          else f[:3] + bytes([f[3] + 1]) + f[4:] for f in frames]
            delay = fault.ms / 1000.0 if kind == "delay" else 0
            if kind == "pace":
                # One byte at a time, ms apart: a slow or trickling projector.
                at = 0.0
                for f in frames:
                    for i in range(len(f)):
                        self.sim.later(at, lambda c=conn, b=f[i:i + 1]: self.send(c, b))
                        at += fault.ms / 1000.0
                continue
            for f in frames:
                self.sim.later(delay, lambda c=conn, f=f: self.send(c, f))
        return True

    def hangup(self, conn):
        pass


class SerialLine(Endpoint):
    def __init__(self, sim, com, baud, projectors):
        super().__init__(sim, projectors)
        if baud not in BAUDS or baud == 0:
            raise ControlError("unsupported baud rate %d" % baud)
        self.com, self.baud = com, baud
        self.master, self.slave = os.openpty()
        # Raw and at our own rate until the port's user sets it up: a cooked pty would
        # echo and translate bytes before Wine ever applies its settings.
        tty.setraw(self.slave)
        attrs = termios.tcgetattr(self.slave)
        attrs[4] = attrs[5] = BAUDS[baud]
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.pts = os.ttyname(self.slave)
        os.set_blocking(self.master, False)
        self.buf, self.buf_baud, self.last_rx = b"", None, 0.0
        self.link = None
        try:
            self.link = sim.link_com(com, self.pts)
        except Exception:
            self.close()
            raise
        sim.sel.register(self.master, selectors.EVENT_READ, self.on_read)

    def line_baud(self):
        return SPEEDS.get(termios.tcgetattr(self.slave)[5], 0)

    def on_read(self):
        # A reset earlier in the same round of events may have closed this line.
        if self.master is None:
            return
        try:
            chunk = os.read(self.master, 65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            chunk = b""
        if not chunk:
            return
        now = time.monotonic()
        rate = self.line_baud()
        if self.buf and (now - self.last_rx > STALE_SECONDS or rate != self.buf_baud):
            self.drop_partial()
        self.last_rx, self.buf_baud = now, rate
        self.buf += chunk
        if rate == self.baud:
            self.buf = self.feed(self, self.buf)
        else:
            # At another rate the bytes are noise to the projector: logged, never answered.
            good, bad, self.buf = simframes.split(self.buf)
            for raw in [f.raw for f in good] + bad:
                self.log.append("?baud=%d:%s" % (rate, raw.hex()))

    def flush_stale(self):
        if self.buf and time.monotonic() - self.last_rx > STALE_SECONDS:
            self.drop_partial()

    def drop_partial(self):
        if self.buf_baud == self.baud:
            self.log.append("?partial:" + self.buf.hex())
        else:
            self.log.append("?baud=%d:%s" % (self.buf_baud, self.buf.hex()))
        self.buf = b""

    def send(self, conn, data):
        if self.master is None or self.line_baud() != self.baud:
            return
        try:
            os.write(self.master, data)
        except OSError:
            pass

    def close(self):
        if self.master is None:
            return
        try:
            self.sim.sel.unregister(self.master)
        except (KeyError, ValueError):
            pass
        os.close(self.master)
        os.close(self.slave)
        self.master = None
        if self.link:
            self.sim.unlink_com(self.link, self.pts)


class TcpProjector(Endpoint):
    def __init__(self, sim, addr, port, projectors):
        super().__init__(sim, projectors)
        ip = ipaddress.ip_address(addr)
        if ip.version != 4 or not ip.is_loopback or addr == "127.0.0.1":
            raise ControlError("projector address must be 127.0.0.2 to 127.255.255.254")
        self.addr, self.port = addr, port
        self.listener = None
        self.conns = {}
        self.listen()

    def listen(self):
        if self.listener is not None:
            return
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind((self.addr, self.port))
            s.listen(16)
        except OSError as e:
            s.close()
            raise ControlError("cannot listen on %s:%d: %s" % (self.addr, self.port, e.strerror))
        s.setblocking(False)
        self.port = s.getsockname()[1]
        self.listener = s
        self.sim.sel.register(s, selectors.EVENT_READ, self.on_accept)

    def unlisten(self):
        if self.listener is not None:
            self.sim.sel.unregister(self.listener)
            self.listener.close()
            self.listener = None

    def on_accept(self):
        try:
            c, _ = self.listener.accept()
        except OSError:
            return
        c.setblocking(False)
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.conns[c] = [b"", 0.0]
        self.sim.sel.register(c, selectors.EVENT_READ, lambda c=c: self.on_read(c))

    def on_read(self, c):
        try:
            chunk = c.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            chunk = b""
        if not chunk:
            self.hangup(c)
            return
        held, last = self.conns[c]
        now = time.monotonic()
        if held and now - last > STALE_SECONDS:
            self.log.append("?partial:" + held.hex())
            held = b""
        self.conns[c] = [held + chunk, now]
        rest = self.feed(c, held + chunk)
        if c in self.conns:
            self.conns[c][0] = rest

    def send(self, c, data):
        if c not in self.conns:
            return
        try:
            c.sendall(data)
        except OSError:
            self.hangup(c)

    def hangup(self, c):
        if c in self.conns:
            del self.conns[c]
            self.sim.sel.unregister(c)
            c.close()

    def close(self):
        for c in list(self.conns):
            self.hangup(c)
        self.unlisten()


def parse_projector(spec):
    fields = {}
    for part in spec.split(","):
        key, _, value = part.partition(":")
        fields[key.strip().lower()] = value.strip()
    try:
        info = bytes.fromhex(fields["info"]) if "info" in fields else None
        return Projector(int(fields.get("id", "0"), 0), int(fields.get("attr", "0"), 0),
                         int(fields.get("model", "-1"), 0), info)
    except ValueError as e:
        raise ControlError("bad projector %r: %s" % (spec, e))


class Simulator:
    def __init__(self, dosdevices):
        self.sel = selectors.DefaultSelector()
        self.dosdevices = dosdevices
        self.serial = {}
        self.tcp = {}
        self.timers = []
        self.seq = itertools.count()
        self.running = True

    # ---- timers
    def later(self, delay, fn):
        if delay <= 0:
            fn()
        else:
            heapq.heappush(self.timers, (time.monotonic() + delay, next(self.seq), fn))

    def run_due(self):
        now = time.monotonic()
        while self.timers and self.timers[0][0] <= now:
            heapq.heappop(self.timers)[2]()
        return max(0.0, self.timers[0][0] - now) if self.timers else None

    # ---- COM links in the Wine prefix
    def link_com(self, com, pts):
        if not self.dosdevices:
            return None
        path = os.path.join(self.dosdevices, "com%d" % com)
        if os.path.lexists(path):
            # Only a test pty left by an earlier run may be replaced; never a host device.
            if not (os.path.islink(path) and os.readlink(path).startswith(("/dev/pts/", "/tmp/"))):
                raise ControlError("%s exists and is not a test line" % path)
            os.unlink(path)
        os.symlink(pts, path)
        return path

    @staticmethod
    def unlink_com(path, pts):
        try:
            if os.path.islink(path) and os.readlink(path) == pts:
                os.unlink(path)
        except OSError:
            pass

    # ---- control requests
    def endpoint(self, kv):
        if "com" in kv:
            ep = self.serial.get(int(kv["com"]))
        elif "tcp" in kv:
            ep = self.tcp.get(kv["tcp"])
        else:
            raise ControlError("name a target: com=N or tcp=ADDR:PORT")
        if ep is None:
            raise ControlError("no such target")
        return ep

    def request(self, line):
        words = line.split()
        if not words:
            raise ControlError("empty request")
        op, kv, pjs = words[0].upper(), {}, []
        for w in words[1:]:
            key, eq, value = w.partition("=")
            if not eq:
                raise ControlError("expected key=value, got %r" % w)
            value = urllib.parse.unquote(value)
            if key == "pj":
                pjs.append(parse_projector(value))
            else:
                kv[key.lower()] = value
        handler = getattr(self, "op_" + op.lower(), None)
        if handler is None:
            raise ControlError("unknown request %s" % op)
        try:
            return handler(kv, pjs)
        except (KeyError, ValueError) as e:
            raise ControlError("bad request: %s" % e)

    def op_ping(self, kv, pjs):
        return ""

    def op_reset(self, kv, pjs):
        for ep in list(self.serial.values()) + list(self.tcp.values()):
            ep.close()
        self.serial.clear()
        self.tcp.clear()
        self.timers.clear()
        return ""

    def op_serial(self, kv, pjs):
        com = int(kv["com"])
        if not 1 <= com <= 256:
            raise ControlError("COM number must be 1 to 256")
        if com in self.serial:
            raise ControlError("COM%d is already simulated" % com)
        line = SerialLine(self, com, int(kv.get("baud", "38400")), pjs)
        self.serial[com] = line
        return "pts=" + line.pts

    def op_tcp(self, kv, pjs):
        ep = TcpProjector(self, kv["addr"], int(kv.get("port", "0")), pjs)
        key = "%s:%d" % (ep.addr, ep.port)
        if key in self.tcp:
            ep.close()
            raise ControlError("%s is already simulated" % key)
        self.tcp[key] = ep
        return "port=%d" % ep.port

    def op_remove(self, kv, pjs):
        ep = self.endpoint(kv)
        ep.close()
        if isinstance(ep, SerialLine):
            del self.serial[ep.com]
        else:
            del self.tcp["%s:%d" % (ep.addr, ep.port)]
        return ""

    def op_baud(self, kv, pjs):
        ep = self.endpoint(kv)
        baud = int(kv["baud"])
        if not isinstance(ep, SerialLine) or baud not in BAUDS or baud == 0:
            raise ControlError("BAUD needs a serial line and a standard rate")
        ep.baud = baud
        return ""

    def op_fault(self, kv, pjs):
        ep = self.endpoint(kv)
        kind = kv.get("kind", "")
        if kind not in FAULT_KINDS:
            raise ControlError("fault kind must be one of " + ", ".join(FAULT_KINDS))
        if kind in ("refuse", "close") and not isinstance(ep, TcpProjector):
            raise ControlError("%s applies to TCP projectors" % kind)
        if kind == "refuse":
            ep.close()
            return ""
        cmd = int(kv["cmd"], 16) if "cmd" in kv else None
        count = int(kv["count"]) if "count" in kv else None
        fault = Fault(kind, cmd, count, int(kv.get("ms", "0")), bytes.fromhex(kv.get("hex", "")))
        target = ep.projector(int(kv["id"], 0)).faults if "id" in kv else ep.faults
        target.append(fault)
        return ""

    def op_clear(self, kv, pjs):
        ep = self.endpoint(kv)
        if "id" in kv:
            ep.projector(int(kv["id"], 0)).faults.clear()
        else:
            ep.faults.clear()
            for pj in ep.projectors.values():
                pj.faults.clear()
            if isinstance(ep, TcpProjector):
                ep.listen()
        return ""

    def op_frames(self, kv, pjs):
        ep = self.endpoint(kv)
        if isinstance(ep, SerialLine):
            ep.flush_stale()
        out = " ".join(ep.log)
        if kv.get("clear", "0") != "0":
            ep.log.clear()
        return out

    def op_set(self, kv, pjs):
        pj = self.endpoint(kv).projector(int(kv["id"], 0))
        for key, value in kv.items():
            if key in ("com", "tcp", "id"):
                continue
            # A key keeps the type of its current value; new keys are numbers when they read as one.
            current = pj.state.get(key)
            if isinstance(current, str):
                pj.state[key] = value
            elif current is not None:
                pj.state[key] = int(value, 0)
            else:
                try:
                    pj.state[key] = int(value, 0)
                except ValueError:
                    pj.state[key] = value
        return ""

    def op_get(self, kv, pjs):
        pj = self.endpoint(kv).projector(int(kv["id"], 0))
        return " ".join("%s=%s" % (k, urllib.parse.quote(str(v), safe=""))
                        for k, v in sorted(pj.state.items()))

    # ---- control channel
    def serve_control(self, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen(16)
        s.setblocking(False)
        self.sel.register(s, selectors.EVENT_READ, lambda: self.on_control_accept(s))
        return s.getsockname()[1]

    def on_control_accept(self, s):
        try:
            c, _ = s.accept()
        except OSError:
            return
        c.setblocking(True)
        state = {"buf": b""}
        self.sel.register(c, selectors.EVENT_READ, lambda: self.on_control_read(c, state))

    def on_control_read(self, c, state):
        try:
            chunk = c.recv(65536)
        except OSError:
            chunk = b""
        if not chunk:
            self.sel.unregister(c)
            c.close()
            return
        state["buf"] += chunk
        while b"\n" in state["buf"]:
            line, state["buf"] = state["buf"].split(b"\n", 1)
            try:
                reply = self.request(line.decode("utf-8", "replace").strip())
                reply = ("OK " + reply) if reply else "OK"
            except ControlError as e:
                reply = "ERR " + str(e)
            except OSError as e:
                reply = "ERR " + (e.strerror or str(e))
            except Exception as e:  # a bad request must never take the simulator down
                reply = "ERR internal: %r" % e
            try:
                c.sendall(reply.encode() + b"\n")
            except OSError:
                break

    def loop(self):
        # A driver killed without a chance to stop us must not leave us (and our COM links)
        # behind: the parent's death shows as a new parent id.
        parent = os.getppid()
        while self.running and os.getppid() == parent:
            timeout = self.run_due()
            for key, _ in self.sel.select(min(timeout, 0.5) if timeout is not None else 0.5):
                key.data()

    def shutdown(self):
        self.op_reset({}, [])


def load_plugin(sim, name):
    """Imports a module beside this one (or on PYTHONPATH): importing registers its command
    handlers; its install(sim), when it has one, may add more to the running simulator."""
    module = importlib.import_module(name)
    install = getattr(module, "install", None)
    if install is not None:
        install(sim)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--port", type=int, default=0, help="control port on 127.0.0.1 (0: any free one)")
    ap.add_argument("--ready-file", help="written with the control port once requests are taken")
    ap.add_argument("--dosdevices", help="where COM links go (default: $WINEPREFIX/dosdevices)")
    ap.add_argument("--plugin", action="append", default=[],
                    help="module adding commands (also KESTRUNE_SIM_PLUGINS, comma-separated)")
    args = ap.parse_args()

    dosdevices = args.dosdevices
    if dosdevices is None and os.environ.get("WINEPREFIX"):
        dosdevices = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
    sim = Simulator(dosdevices)
    plugins = args.plugin + os.environ.get("KESTRUNE_SIM_PLUGINS", "").split(",")
    for name in filter(None, (n.strip() for n in plugins)):
        load_plugin(sim, name)

    def stop(signum, frame):
        sim.running = False
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    # Wakes the select at once on a signal, so a stop never waits out its timeout.
    wake_r, wake_w = os.pipe()
    os.set_blocking(wake_w, False)
    os.set_blocking(wake_r, False)
    signal.set_wakeup_fd(wake_w)
    sim.sel.register(wake_r, selectors.EVENT_READ, lambda: os.read(wake_r, 512))

    port = sim.serve_control(args.port)
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.ready_file)
    else:
        print("READY %d" % port, flush=True)
    try:
        sim.loop()
    finally:
        sim.shutdown()


if __name__ == "__main__":
    main()
