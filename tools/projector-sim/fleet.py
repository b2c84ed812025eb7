#!/usr/bin/env python3
"""Sets up a fleet of simulated projectors on the running simulator (KESTRUNE_SIM, as with-sim
exports it), prints where each one is, then runs the given command and returns its exit code.

    with-sim fleet.py N [--first-com C] [--baud B] [--port P] [-- command...]

Half the fleet (rounded up) sits on serial lines COMC, COMC+1, ... up to COM256, one projector
per line answering at B baud; the rest listens on loopback TCP at 127.0.0.2, 127.0.0.3, ... on
port P (a free port where P is taken; 0: always a free one). Models cycle through the sample
models. The command gets KESTRUNE_FLEET: the blank-separated places (COMn, addr:port).
"""

import argparse
import ipaddress
import os
import socket
import subprocess
import sys
import urllib.parse

LAST_COM = 256
MODELS = 14


def tcp_addresses():
    """127.0.0.2 onwards, skipping host parts that read as network or broadcast addresses."""
    addr = ipaddress.IPv4Address("127.0.0.2")
    while True:
        if addr.packed[3] not in (0, 255):
            yield str(addr)
        addr += 1


class Control:
    def __init__(self, where):
        host, port = where.rsplit(":", 1)
        self.sock = socket.create_connection((host, int(port)), 10)
        self.file = self.sock.makefile("rw")

    def request(self, line):
        self.file.write(line + "\n")
        self.file.flush()
        reply = self.file.readline().strip()
        if not reply.startswith("OK"):
            raise RuntimeError("%s -> %s" % (line, reply or "no reply"))
        return reply[3:]


def build(ctl, count, first_com, baud, port):
    """Returns [(place, what)] for the fleet it set up."""
    serial = min((count + 1) // 2, max(0, LAST_COM - first_com + 1))
    fleet = []
    for i in range(serial):
        com, model = first_com + i, i % MODELS
        ctl.request("SERIAL com=%d baud=%d pj=model:%d" % (com, baud, model))
        name(ctl, "com=%d" % com, "SIM-COM%d" % com)
        fleet.append(("COM%d" % com, "%d baud, model %d" % (baud, model)))
    addresses = tcp_addresses()
    for i in range(serial, count):
        addr, model = next(addresses), i % MODELS
        try:
            got = ctl.request("TCP addr=%s port=%d pj=model:%d" % (addr, port, model))
        except RuntimeError:
            got = ctl.request("TCP addr=%s port=0 pj=model:%d" % (addr, model))
        place = "%s:%s" % (addr, got.split("=", 1)[1])
        name(ctl, "tcp=" + place, "SIM-" + addr)
        fleet.append((place, "model %d" % model))
    return fleet


def name(ctl, target, text):
    # The name belongs to the projector-control command set (plugin simstandins); without
    # it the projector keeps its default name.
    try:
        ctl.request("SET %s id=0 name=%s" % (target, urllib.parse.quote(text)))
    except RuntimeError:
        pass


def main():
    argv = sys.argv[1:]
    command = []
    if "--" in argv:
        cut = argv.index("--")
        argv, command = argv[:cut], argv[cut + 1:]
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("count", type=int, help="number of projectors")
    ap.add_argument("--first-com", type=int, default=1, help="first COM number (default 1)")
    ap.add_argument("--baud", type=int, default=38400, help="rate of the serial projectors (default 38400)")
    ap.add_argument("--port", type=int, default=7142, help="TCP port of the LAN projectors (default 7142)")
    args = ap.parse_args(argv)
    if args.count < 0 or not 1 <= args.first_com <= LAST_COM:
        ap.error("count must be 0 or more, --first-com 1 to %d" % LAST_COM)
    where = os.environ.get("KESTRUNE_SIM")
    if not where:
        ap.error("KESTRUNE_SIM is not set: start this through with-sim")

    fleet = build(Control(where), args.count, args.first_com, args.baud, args.port)
    print("fleet: %d simulated projector%s" % (len(fleet), "" if len(fleet) == 1 else "s"))
    for place, what in fleet:
        print("  %-22s %s" % (place, what))
    sys.stdout.flush()
    if not command:
        return 0
    env = dict(os.environ, KESTRUNE_FLEET=" ".join(place for place, _ in fleet))
    return subprocess.run(command, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
