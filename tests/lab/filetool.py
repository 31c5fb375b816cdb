#!/usr/bin/env python3
"""Stand-ins for the file-transfer scenario (tests/lab/test_files.sh).

fake-sender PEER NAME LENGTH SEND [HOLD] [CUT]
    Listens on the file-transfer port, offers NAME to the copy at PEER over its packet port (as
    the computer FAKE, nick Mallory), accepts the copy's connection, writes the 32-bit length
    LENGTH and SEND bytes (only the first CUT bytes of all that when CUT is given), then waits
    up to HOLD seconds (default 30) for the copy to close.
    Prints "connected", then "peer-closed" or "still-open", or "no-connection".
connect-read ADDR PORT TAKE HOLD
    Connects to ADDR:PORT with a small receive buffer, reads TAKE bytes (or until the other
    side closes), prints "read N" and "closed" or "open", then keeps the connection unread for
    HOLD seconds. Prints "refused" when the connection cannot be made.
"""
import socket
import sys
import time

FILE_PORT = 30003
PACKET_PORT = 30007


def frame(text):
    assert len(text) <= 254
    return bytes([len(text)]) + text


def offer_packet(dest, name):
    # stamp computer 0x01 kind flag nick 0x01 destination 0x01 replyTo 0x01 text 0x01
    return (b"20240101120000" + b"FAKE\x01" + b"34" + b"Mallory\x01" + dest.encode() + b"\x01"
            + b"0\x01" + name.encode() + b"\x01")


def fake_sender(peer, name, length, send, hold="30", cut=None):
    length, send, hold = int(length), int(send), float(hold)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("", FILE_PORT))
    listener.listen(1)
    listener.settimeout(30)
    packets = socket.create_connection((peer, PACKET_PORT), timeout=10)
    packets.sendall(frame(offer_packet("B", name)))
    try:
        conn, _ = listener.accept()
    except socket.timeout:
        print("no-connection", flush=True)
        return 1
    print("connected", flush=True)
    data = length.to_bytes(4, "little") + bytes((i * 13) & 0xFF for i in range(send))
    if cut is not None:
        data = data[:int(cut)]
    conn.settimeout(hold)
    try:
        conn.sendall(data)
    except OSError:
        print("peer-closed", flush=True)
        return 0
    deadline = time.monotonic() + hold
    while time.monotonic() < deadline:
        try:
            if conn.recv(4096) == b"":
                print("peer-closed", flush=True)
                return 0
        except socket.timeout:
            break
        except OSError:
            print("peer-closed", flush=True)
            return 0
    print("still-open", flush=True)
    return 0


def connect_read(addr, port, take, hold):
    take, hold = int(take), float(hold)
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(10)
    try:
        s.connect((addr, int(port)))
    except OSError:
        print("refused", flush=True)
        return 0
    got, closed = 0, False
    while take == 0 or got < take:
        try:
            chunk = s.recv(take - got if take else 65536)
        except socket.timeout:
            break
        except OSError:
            closed = True
            break
        if not chunk:
            closed = True
            break
        got += len(chunk)
    print(f"read {got}", flush=True)
    print("closed" if closed else "open", flush=True)
    time.sleep(hold)
    return 0


COMMANDS = {"fake-sender": fake_sender, "connect-read": connect_read}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        raise SystemExit(__doc__)
    sys.exit(COMMANDS[sys.argv[1]](*sys.argv[2:]))
