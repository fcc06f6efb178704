"""A stand-in relay for the party tests: UDP on 127.0.0.1, speaking the relay frames.

Usage: relay_standin.py DIR SECONDS
The chosen port is written to DIR/relay_port. "TLRH" + code names the room's host; "TLRG" + code +
datagram from a guest goes to that host as "TLRS" + the guest's slot (1, 2, ...) + datagram, and
"TLRS" + slot + datagram from the host goes to that guest as "TLRS" 00 00 + datagram. Every frame
that arrives is logged to DIR/relay_log as one line: seconds since start, the sender's port and the
frame's first 64 bytes in hex. The process ends after SECONDS.
"""
import os
import socket
import sys
import time

d, seconds = sys.argv[1], float(sys.argv[2])
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))
with open(os.path.join(d, "relay_port.tmp"), "w") as f:
    f.write(str(sock.getsockname()[1]))
os.rename(os.path.join(d, "relay_port.tmp"), os.path.join(d, "relay_port"))

T0 = time.time()
hosts = {}  # code -> host address
slots = {}  # guest address -> (code, slot)
guests = {}  # (code, slot) -> guest address
log = open(os.path.join(d, "relay_log"), "a", buffering=1)

while True:
    left = seconds - (time.time() - T0)
    if left <= 0:
        break
    sock.settimeout(left)
    try:
        data, addr = sock.recvfrom(2048)
    except socket.timeout:
        break
    log.write("%.3f %d %s\n" % (time.time() - T0, addr[1], data[:64].hex().upper()))
    if len(data) < 6 or data[:3] != b"TLR":
        continue
    kind = data[3:4]
    if kind == b"H" and len(data) >= 10:
        hosts[data[4:10]] = addr
    elif kind == b"G" and len(data) > 10:
        code = data[4:10]
        host = hosts.get(code)
        if host is None:
            continue
        if addr not in slots:
            slot = 1 + sum(1 for c, _ in slots.values() if c == code)
            slots[addr] = (code, slot)
            guests[(code, slot)] = addr
        slot = slots[addr][1]
        sock.sendto(b"TLRS" + bytes([slot >> 8, slot & 255]) + data[10:], host)
    elif kind == b"S":
        slot = data[4] << 8 | data[5]
        for code, host in hosts.items():
            if host == addr and (code, slot) in guests:
                sock.sendto(b"TLRS\x00\x00" + data[6:], guests[(code, slot)])
                break
