#!/usr/bin/env python3
"""A host that is no copy, for the hostile-input scenarios (tests/lab/test_badinput2.sh,
tests/lab/test_connstorm.sh). Every command sends to the copy at ADDR and writes what it expects
the copy to show into OUT (JSON: "shown" markers that must appear in message texts, "hidden"
markers that must not), then prints "inputs N" and other counts.

frames ADDR OUT        the length prefixes on the packet port, honest and lying, cut and random
fields ADDR OUT        packets with huge or binary fields
mailslot ADDR OUT      NetBIOS datagrams with broken headers, then random mutations
notices ADDR RATE SECS presence notices from made-up computers at RATE a second
mailslot-flood ADDR RATE SECS  messages by mailslot datagram at RATE a second
presences ADDR COUNT   presence packets from COUNT made-up computers on one connection, and from
                       COUNT / 4 more by mailslot datagram; then the message "pf-end"
big-messages ADDR COUNT SIZE OUT  COUNT messages of SIZE bytes back to back on one connection
storm ADDR COUNT READY idle connections on the packet port, COUNT of them, held until killed;
                       touches READY once they are all made or refused; prints "closed N", the
                       number the copy closed so far, whenever the file READY.ask appears
check EVENTS MARK OUT  compares the copy's message events after line MARK with OUT
archive DB OUT...      the message database is sound and holds every message OUT says was shown
impostor ADDR NAME DEST SECS  a connection that introduces itself as computer NAME and reports
                       the messages that come on it
"""
import json
import os
import random
import resource
import select
import socket
import sys
import time

PACKET_PORT = 30007
NOTICE_PORT = 30005
MAILSLOT_PORT = 138
rnd = random.Random(1234)


def log(*a):
    print(*a, flush=True)


# --- packets and frames ------------------------------------------------------------------------

def packet(text=b"", kind=b"0", flag=b"0", dest=b"V", computer=b"EVIL", nick=b"Mallory",
           stamp=b"20240101120000", reply=b"0"):
    p = stamp + computer + b"\x01" + kind + flag + nick + b"\x01" + dest + b"\x01" + reply + b"\x01"
    return p + (text + b"\x01" if text else b"")


def le(n, width):
    return n.to_bytes(width, "little")


def p1(n):
    return bytes([n])


def p16(n):
    return b"\xff" + le(n, 2)


def p32(n):
    return b"\xff\xff\xff" + le(n, 4)


WIDE = b"\xff\xfe\xff"


def frame(body):
    n = len(body)
    if n <= 254:
        return p1(n) + body
    if n <= 65533:
        return p16(n) + body
    return p32(n) + body


def wide(text):
    return text.decode("latin-1").encode("utf-16-le", "surrogatepass")


def connect(addr):
    s = socket.create_connection((addr, PACKET_PORT), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def send_all(s, data):
    try:
        s.sendall(data)
        return True
    except OSError:
        return False  # the copy gave up on us: fine


def closed_by_peer(s, wait=10.0):
    """True when the copy closes the connection within `wait` seconds."""
    s.settimeout(wait)
    try:
        while True:
            if s.recv(65536) == b"":
                return True
    except socket.timeout:
        return False
    except OSError:
        return True


# --- frames ------------------------------------------------------------------------------------

def cmd_frames(addr, out):
    shown, hidden, inputs, refused = [], [], 0, 0

    def one(data, close=True):
        nonlocal inputs
        inputs += 1
        s = connect(addr)
        send_all(s, data)
        if close:
            s.close()
        return s

    # A marker is followed by a blank or ends the text.
    def msg(marker, pad=b""):
        return packet(marker.encode() + (b" " + pad if pad else b""))

    # Every prefix form with an honest length: the packet arrives.
    honest = {
        "one-byte": lambda b: p1(len(b)) + b,
        "16-bit-short": lambda b: p16(len(b)) + b,      # a long form for a short length
        "32-bit-short": lambda b: p32(len(b)) + b,
        "wide-one-byte": lambda b: WIDE + p1(len(b)) + wide(b),
        "wide-16-bit": lambda b: WIDE + p16(len(b)) + wide(b),
        "wide-32-bit": lambda b: WIDE + p32(len(b)) + wide(b),
    }
    for name, build in honest.items():
        shown.append(f"fr-ok-{name}")
        one(build(msg(f"fr-ok-{name}")))
    # Zero-length frames are skipped without losing the stream: one and many before a packet.
    shown += ["fr-zero-one", "fr-zero-many", "fr-zero-wide"]
    one(p1(0) + frame(msg("fr-zero-one")))
    one((p1(0) + p16(0) + p32(0)) * 300 + frame(msg("fr-zero-many")))
    one(WIDE + p1(0) + frame(msg("fr-zero-wide")))
    # The largest frame the copy takes, in bytes and in 16-bit characters.
    limit = 256 * 1024
    body = msg("fr-limit-bytes", b"a")
    shown.append("fr-limit-bytes")
    one(p32(limit) + body[:-1] + b"a" * (limit - len(body)) + b"\x01")
    body = msg("fr-limit-wide", b"b")
    shown.append("fr-limit-wide")
    chars = limit // 2
    one(WIDE + p32(chars) + wide(body[:-1] + b"b" * (chars - len(body)) + b"\x01"))
    # A wide body with lone surrogate halves and characters outside the code page.
    shown.append("fr-surrogates")
    text = "fr-surrogates \ud800 \udfff \U0001F600 \u0416 end".encode("utf-16-le", "surrogatepass")
    body = wide(packet(b"@@")).replace(wide(b"@@"), text)
    one(WIDE + p1(len(body) // 2) + body)
    # A frame fed one byte at a time, and frames cut across many connections completed in
    # reverse order: each connection keeps its own partial frame.
    shown.append("fr-drip")
    s = connect(addr)
    inputs += 1
    for b in WIDE + p32(len(msg("fr-drip"))) + wide(msg("fr-drip")):
        send_all(s, bytes([b]))
        time.sleep(0.002)
    s.close()
    halves = []
    for i in range(40):
        data = frame(msg(f"fr-split-{i}"))
        shown.append(f"fr-split-{i}")
        s = connect(addr)
        inputs += 1
        cut = rnd.randrange(1, len(data))
        send_all(s, data[:cut])
        halves.append((s, data[cut:]))
    for s, rest in reversed(halves):
        send_all(s, rest)
        s.close()

    # Lengths no copy sends: negative as 32-bit, huge, just over the limit, in bytes and in wide
    # characters (where doubling could overflow). The copy drops the connection; the packet
    # behind the prefix is never shown.
    lies = {
        "minus-one": p32(0xFFFFFFFF),
        "int-min": p32(0x80000000),
        "int-max": p32(0x7FFFFFFF),
        "over-limit": p32(limit + 1),
        "wide-over-limit": WIDE + p32(limit // 2 + 1),
        "wide-int-min": WIDE + p32(0x80000000),
        "wide-minus-one": WIDE + p32(0xFFFFFFFF),
        "minus-two": p32(0xFFFFFFFE),
    }
    for name, prefix in lies.items():
        hidden.append(f"fr-lie-{name}")
        s = one(prefix + frame(msg(f"fr-lie-{name}")) + b"x" * 4096, close=False)
        refused += closed_by_peer(s)
        s.close()
    # Lengths shorter than the bytes that follow: the surplus is read as the next prefix. What
    # the copy makes of it is not defined, only that it copes.
    for cut in (1, 3, 20):
        body = msg(f"fr-short-{cut}", b"y" * 40)
        one(p1(len(body) - cut) + body + frame(msg(f"fr-after-short-{cut}")))
        one(p32(len(body) - cut) + body + bytes(rnd.getrandbits(8) for _ in range(300)))
    # Lengths longer than the bytes that follow, then the connection closed or held: never shown.
    held = []
    for name, build in honest.items():
        body = msg(f"fr-long-{name}")
        hidden.append(f"fr-long-{name}")
        data = build(body)
        # Make the prefix claim 10 characters more than the body holds.
        grown = build(body + b"z" * 10)[: len(data) - len(body) * (2 if "wide" in name else 1)]
        one(grown + (wide(body) if "wide" in name else body))
        hidden.append(f"fr-held-{name}")
        held.append(one(grown + (wide(msg(f"fr-held-{name}")) if "wide" in name
                                 else msg(f"fr-held-{name}")), close=False))
    # Every frame form cut at every position of its prefix and in its body, then closed.
    for name, build in honest.items():
        data = build(msg(f"fr-cut-{name}"))
        hidden.append(f"fr-cut-{name}")
        for cut in list(range(1, 12)) + [len(data) // 2, len(data) - 1]:
            if 0 < cut < len(data):
                one(data[:cut])
    # A body in 16-bit characters that ends in the middle of a character.
    hidden.append("fr-odd-wide")
    body = wide(msg("fr-odd-wide"))
    one(WIDE + p1(len(body) // 2) + body[:-1])
    # Random bytes, and honest frames with one byte of the prefix changed at random.
    for i in range(300):
        one(bytes(rnd.getrandbits(8) for _ in range(rnd.randrange(1, 3000))))
    for i in range(200):
        data = bytearray(rnd.choice(list(honest.values()))(msg(f"fr-flip-{i}")))
        data[rnd.randrange(0, 4)] = rnd.getrandbits(8)
        one(bytes(data))
    for s in held:
        s.close()
    # Last: an honest packet, so the scenario knows when everything before it was read.
    shown.append("fr-last")
    one(frame(msg("fr-last")))
    json.dump({"shown": shown, "hidden": hidden}, open(out, "w"))
    log(f"inputs {inputs}")
    log(f"refused {refused} of {len(lies)}")


# --- fields ------------------------------------------------------------------------------------

def cmd_fields(addr, out):
    shown, hidden, inputs, dropped = [], [], 0, 0

    def one(body, marker=None, expect_shown=True, wait_close=False):
        nonlocal inputs, dropped
        inputs += 1
        if marker:
            (shown if expect_shown else hidden).append(marker)
        s = connect(addr)
        send_all(s, frame(body))
        if wait_close:
            dropped += closed_by_peer(s)
        s.close()

    # Messages of megabytes: more than any copy sends; the connection is dropped unread.
    for mb in (1, 4):
        one(packet(b"fd-mega-%d " % mb + b"m" * (mb << 20)), f"fd-mega-{mb}", False, wait_close=True)
    # Binary bytes inside the text: NUL ends the packet text (and with it the text field),
    # 0x01 ends the field, 0x02 and the other controls stay, as do the bytes the code page
    # leaves undefined.
    one(packet(b"fd-nul-before\x00fd-nul-after"), None)
    hidden.append("fd-nul-after")
    one(packet(b"fd-sep-before\x01fd-sep-after"), "fd-sep-before")
    hidden.append("fd-sep-after")
    one(packet(b"fd-ctl " + bytes(range(2, 32)) + b"\x7f"), "fd-ctl")
    one(packet(b"fd-undef \x81\x8d\x8f\x90\x9d \xff\xfe\xc3\x28 \xed\xa0\x80 end"), "fd-undef")
    one(packet(b"fd-high " + bytes(range(0x80, 0x100))), "fd-high")
    # Big fields where short ones belong.
    one(packet(b"fd-bignick", nick=b"N" * 100000), "fd-bignick")
    one(packet(b"fd-bigdest", dest=b"V" + b"D" * 5000), "fd-bigdest")
    one(packet(b"fd-bigreply", reply=b"R" * 5000), "fd-bigreply")
    one(packet(b"fd-binreply", reply=bytes(range(2, 256))), "fd-binreply")
    one(packet(b"fd-bigtext " + b"t" * 200000), "fd-bigtext")
    # Odd stamps: a month 13, a stamp of letters, none at all, a year 0000. Stamps that are no
    # digits mark bytes that no copy sent; the others are shown.
    one(packet(b"fd-month13", stamp=b"20241301120000"), "fd-month13")
    one(packet(b"fd-year0", stamp=b"00000101000000"), "fd-year0")
    one(packet(b"fd-letters", stamp=b"ABCDEFGHIJKLMN"), "fd-letters", False)
    one(packet(b"fd-nostamp", stamp=b""), "fd-nostamp", False)
    # Computer names no copy has: empty, too long, with a control character.
    one(packet(b"fd-nocomp", computer=b""), "fd-nocomp", False)
    one(packet(b"fd-longcomp", computer=b"C" * 300), "fd-longcomp", False)
    one(packet(b"fd-ctlcomp", computer=b"EV\x02L"), "fd-ctlcomp", False)
    # Kinds and flags that are no digits, info replies of nothing but separators.
    one(packet(b"", kind=b"8", flag=b"0") + b"\x02" * 5000 + b"\x01")
    one(packet(b"fd-kindz", kind=b"z", flag=b"z"), "fd-kindz")
    one(packet(b"", kind=b"3", flag=b"4") + b"../../../../etc/passwd\x01")  # a file offer
    one(packet(b"", kind=b"3", flag=b"8") + b"chat " * 10000 + b"\x01")   # a chat line
    shown.append("fd-last")
    one(packet(b"fd-last"))
    json.dump({"shown": shown, "hidden": hidden}, open(out, "w"))
    log(f"inputs {inputs}")
    log(f"dropped {dropped} of 2")


# --- mailslot ----------------------------------------------------------------------------------

def nb_name(name, suffix=0x00):
    raw = name.upper().ljust(15)[:15].encode() + bytes([suffix])
    enc = b"".join(bytes([0x41 + (c >> 4), 0x41 + (c & 15)]) for c in raw)
    return b"\x20" + enc + b"\x00"


def smb_write(data, slot=b"\\MAILSLOT\\35DO51RU"):
    name = slot + b"\x00"
    data_off = 32 + 1 + 17 * 2 + 2 + len(name)
    words = b"".join(le(v, 2) for v in (0, len(data), 0, 0)) + b"\x00\x00" + b"".join(
        le(v, 2) for v in (0, 0, 0, 0, 0, data_off, len(data), data_off)) + b"\x03\x00" + b"".join(
        le(v, 2) for v in (1, 1, 2))
    assert len(words) == 34
    return (b"\xffSMB\x25" + b"\x00" * 27 + b"\x11" + words + le(len(name) + len(data), 2)
            + name + data)


def nb_datagram(text, dest="V", suffix=0x00, source="EVIL", mtype=0x10, flags=0x02,
                smb=None, offset=0):
    body = nb_name(source) + nb_name(dest, suffix) + (smb if smb is not None else smb_write(text + b"\x00"))
    head = bytes([mtype, flags]) + le(rnd.getrandbits(16), 2)[::-1] + bytes([10, 77, 1, 11])
    return head + (138).to_bytes(2, "big") + len(body).to_bytes(2, "big") + offset.to_bytes(2, "big") + body


def cmd_mailslot(addr, out):
    shown, hidden = [], []
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    inputs = 0

    def send(d):
        nonlocal inputs
        inputs += 1
        u.sendto(d, (addr, MAILSLOT_PORT))
        time.sleep(0.002)

    def good(marker):
        shown.append(marker)
        send(nb_datagram(packet(marker.encode())))

    def bad(marker, mutate):
        hidden.append(marker)
        send(mutate(packet(marker.encode())))

    def patch(d, at, value):
        d = bytearray(d)
        d[at:at + len(value)] = value
        return bytes(d)

    SMB = 82          # where the SMB starts in a datagram with unscoped names
    W = SMB + 33      # the transaction's words
    good("ms-ok-first")
    # What a real sender may vary: node-type flags, trailing padding, the mailslot name in lower
    # case, the group name with the master-browser suffix.
    shown.append("ms-ok-pnode")
    send(nb_datagram(packet(b"ms-ok-pnode"), flags=0x06))
    shown.append("ms-ok-padding")
    send(nb_datagram(packet(b"ms-ok-padding")) + b"\x00" * 64)
    shown.append("ms-ok-lower")
    send(nb_datagram(b"", smb=smb_write(packet(b"ms-ok-lower") + b"\x00", b"\\mailslot\\35do51ru")))
    shown.append("ms-ok-group")
    send(nb_datagram(packet(b"ms-ok-group"), dest="WORKGROUP", suffix=0x1D, mtype=0x11))
    # Broken NetBIOS headers.
    table = {
        "dgm-len-long": lambda t: patch(nb_datagram(t), 10, (0xFFFF).to_bytes(2, "big")),
        "dgm-len-past": lambda t: (lambda d: patch(d, 10, (len(d) - 14 + 1).to_bytes(2, "big")))(nb_datagram(t)),
        "dgm-len-zero": lambda t: patch(nb_datagram(t), 10, b"\x00\x00"),
        "dgm-len-names": lambda t: patch(nb_datagram(t), 10, (68).to_bytes(2, "big")),
        "packet-offset": lambda t: nb_datagram(t, offset=200),
        "more-fragments": lambda t: nb_datagram(t, flags=0x03),
        "later-fragment": lambda t: nb_datagram(t, flags=0x00),
        "type-error": lambda t: nb_datagram(t, mtype=0x13),
        "type-query": lambda t: nb_datagram(t, mtype=0x14),
        "name-label-long": lambda t: patch(nb_datagram(t), 14, b"\x3f"),
        "name-label-pointer": lambda t: patch(nb_datagram(t), 14, b"\xc0"),
        "name-bad-letters": lambda t: patch(nb_datagram(t), 49, b"zz"),
        "name-no-end": lambda t: patch(nb_datagram(t), 14 + 33, b"\x05"),
        "other-computer": lambda t: nb_datagram(t, dest="SOMEONE"),
        "other-suffix": lambda t: nb_datagram(t, suffix=0x03),
        "other-workgroup": lambda t: nb_datagram(t, dest="ELSEWHERE", mtype=0x11),
        # Broken SMB.
        "smb-magic": lambda t: patch(nb_datagram(t), SMB, b"\xfeSMB"),
        "smb-command": lambda t: patch(nb_datagram(t), SMB + 4, b"\x32"),
        "smb-cut-header": lambda t: nb_datagram(t, smb=smb_write(t)[:20]),
        "smb-cut-words": lambda t: nb_datagram(t, smb=smb_write(t)[:50]),
        "smb-word-count": lambda t: patch(nb_datagram(t), W - 1, b"\x10"),
        "smb-word-count-big": lambda t: patch(nb_datagram(t), W - 1, b"\xff"),
        "smb-setup-count": lambda t: patch(nb_datagram(t), W + 26, b"\x02"),
        "smb-opcode": lambda t: patch(nb_datagram(t), W + 28, le(2, 2)),
        "smb-total-data": lambda t: patch(nb_datagram(t), W + 2, le(5, 2)),
        "smb-data-count-past": lambda t: patch(patch(nb_datagram(t), W + 22, le(0xFFFF, 2)), W + 2, le(0xFFFF, 2)),
        "smb-data-offset-past": lambda t: patch(nb_datagram(t), W + 24, le(0xFFF0, 2)),
        "smb-data-offset-words": lambda t: patch(nb_datagram(t), W + 24, le(10, 2)),
        "smb-byte-count-past": lambda t: patch(nb_datagram(t), W + 34, le(0xFFFF, 2)),
        "smb-byte-count-short": lambda t: patch(nb_datagram(t), W + 34, le(5, 2)),
        "slot-wrong": lambda t: nb_datagram(b"", smb=smb_write(t + b"\x00", b"\\MAILSLOT\\35DO51RX")),
        "slot-pipe": lambda t: nb_datagram(b"", smb=smb_write(t + b"\x00", b"\\PIPE\\35DO51RU")),
        "slot-no-nul": lambda t: (lambda d: patch(d, W + 36 + 18, b"X"))(nb_datagram(t)),
        "cut-in-smb-data": lambda t: nb_datagram(t)[:-10],
    }
    for name, mutate in table.items():
        bad(f"ms-bad-{name}", mutate)
        good(f"ms-ok-after-{name}")
    # Every length cut of one datagram.
    d = nb_datagram(packet(b"ms-cut"))
    hidden.append("ms-cut")
    for cut in range(0, len(d)):
        send(d[:cut])
    good("ms-ok-after-cuts")
    # Random changes to one to four bytes, and random bytes.
    base = nb_datagram(packet(b"ms-fuzz"))
    for i in range(3000):
        m = bytearray(base)
        for _ in range(rnd.randrange(1, 5)):
            m[rnd.randrange(0, 190)] = rnd.getrandbits(8)
        send(bytes(m[:rnd.randrange(14, len(m) + 1)] if i % 3 == 0 else m))
    for i in range(1000):
        send(os.urandom(rnd.randrange(0, 600)))
    good("ms-last")
    json.dump({"shown": shown, "hidden": hidden}, open(out, "w"))
    log(f"inputs {inputs}")


# --- notices -----------------------------------------------------------------------------------

def cmd_notices(addr, rate, secs):
    rate, secs = int(rate), float(secs)
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    sent, start, i = 0, time.monotonic(), 0
    while True:
        elapsed = time.monotonic() - start
        if elapsed >= secs:
            break
        due = int(elapsed * rate)
        while sent < due:
            kind = (1, 3, 5, 6, 4)[i % 5]
            notice = (b"35DO51RUB" + b"%2d" % kind + b"2024%010d" % i + b"NF%07d" % i).ljust(41, b"\0")
            try:
                u.sendto(notice, (addr, NOTICE_PORT))
            except OSError:
                pass
            sent += 1
            i += 1
        time.sleep(0.005)
    log(f"inputs {sent}")
    log(f"rate {int(sent / (time.monotonic() - start))}")


def cmd_mailslot_flood(addr, rate, secs):
    """Messages by mailslot datagram, each with a text of its own, at RATE a second."""
    rate, secs = int(rate), float(secs)
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    sent, start = 0, time.monotonic()
    while True:
        elapsed = time.monotonic() - start
        if elapsed >= secs:
            break
        while sent < int(elapsed * rate):
            try:
                u.sendto(nb_datagram(packet(b"mf-%d" % sent)), (addr, MAILSLOT_PORT))
            except OSError:
                pass
            sent += 1
        time.sleep(0.005)
    log(f"inputs {sent}")
    log(f"rate {int(sent / (time.monotonic() - start))}")


def cmd_presences(addr, count):
    """Made-up computers come on line: by mailslot datagram first (no copy could connect to
    them), then on one connection (which names each only until the next speaks)."""
    count = int(count)
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    sent = 0
    for i in range(count // 4):
        try:
            u.sendto(nb_datagram(packet(kind=b"3", dest=b"*", computer=b"PM%06d" % i, nick=b"m%d" % i)),
                     (addr, MAILSLOT_PORT))
            sent += 1
        except OSError:
            pass
        if i % 200 == 199:
            time.sleep(0.02)
    s = connect(addr)
    for i in range(0, count, 500):
        batch = b"".join(frame(packet(kind=b"3", dest=b"*", computer=b"PT%06d" % j, nick=b"t%d" % j))
                         for j in range(i, min(count, i + 500)))
        if not send_all(s, batch):
            break
        sent += min(count, i + 500) - i
    send_all(s, frame(packet(b"pf-end")))
    time.sleep(1)
    s.close()
    log(f"inputs {sent}")


def cmd_big_messages(addr, count, size, out):
    """COUNT messages of SIZE bytes of text each, back to back on one connection; then, once the
    copy had time to take them in, the message "bm-end" on a connection of its own."""
    count, size = int(count), int(size)
    s = connect(addr)
    for i in range(count):
        if not send_all(s, frame(packet(b"bm-%d " % i + b"b" * size))):
            break
    s.close()
    time.sleep(2)
    s = connect(addr)
    send_all(s, frame(packet(b"bm-end")))
    s.close()
    json.dump({"shown": [f"bm-{i}" for i in range(count)], "hidden": []}, open(out, "w"))
    log(f"inputs {count}")
    log(f"bytes {count * size}")


# --- connection storm --------------------------------------------------------------------------

def cmd_storm(addr, count, ready):
    count = int(count)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = min(hard, count + 256)
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    conns, failed = [], 0
    for i in range(count):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect_ex((addr, PACKET_PORT))
        except OSError:
            failed += 1
            s.close()
            continue
        conns.append(s)
        if i % 50 == 49:
            time.sleep(0.01)
    # Let the handshakes complete (or the copy's backlog refuse them).
    time.sleep(2)
    made = 0
    for i, s in enumerate(conns):
        if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
            try:
                s.getpeername()
                made += 1
                # Every third one starts a frame and leaves it unfinished.
                if i % 3 == 0:
                    s.send(b"\xc8partial")
            except OSError:
                pass
    log(f"inputs {count}")
    log(f"established {made}")
    open(ready, "w").close()

    def closed_count():
        poll = select.poll()
        for s in conns:
            poll.register(s, select.POLLIN)
        n = 0
        by_fd = {s.fileno(): s for s in conns}
        for fd, ev in poll.poll(0):
            try:
                if ev & (select.POLLERR | select.POLLHUP) or by_fd[fd].recv(1, socket.MSG_PEEK) == b"":
                    n += 1
            except OSError:
                n += 1
        return n

    # Asked by a file READY.ask, answered by the line "closed N" (the connections the copy closed).
    ask = ready + ".ask"
    while True:
        if os.path.exists(ask):
            os.unlink(ask)
            log(f"closed {closed_count()}")
        time.sleep(0.2)


# --- checking what the copy showed ---------------------------------------------------------------

def cmd_check(events, mark, out):
    want = json.load(open(out))
    texts = []
    for n, line in enumerate(open(events, encoding="utf-8", errors="replace")):
        if n < int(mark):
            continue
        try:
            e = json.loads(line)
        except ValueError:
            continue
        if e.get("event") == "message":
            texts.append(e.get("text", ""))
    bad = [m for m in want["shown"] if not any(t == m or t.startswith(m + " ") for t in texts)]
    if bad:
        log("missing: " + " ".join(bad))
    leaked = [m for m in want["hidden"] if any(m in t for t in texts)]
    if leaked:
        log("shown but should not be: " + " ".join(leaked))
    log(f"messages {len(texts)}")
    return 1 if bad or leaked else 0


def cmd_archive(db, *outs):
    """Every message the copy showed is in its archive, readable, and the file is sound."""
    import sqlite3
    c = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    ok = c.execute("PRAGMA integrity_check").fetchone()[0]
    log(f"integrity {ok}")
    rows = [r[0] or "" for r in c.execute('SELECT "Message" FROM Messages')]  # strict UTF-8
    missing = []
    for out in outs:
        for m in json.load(open(out))["shown"]:
            if not any(t == m or t.startswith(m + " ") for t in rows):
                missing.append(m)
    if missing:
        log("not archived: " + " ".join(missing))
    log(f"rows {len(rows)}")
    return 1 if missing or ok != "ok" else 0


def cmd_impostor(addr, name, dest, secs):
    """Connects to the copy at ADDR and introduces itself as computer NAME (a status packet to
    DEST, as a copy's introduction is), then keeps the connection for SECS seconds, printing the
    text of every message that comes on it ("got TEXT"), and "closed" when the copy ends it."""
    s = connect(addr)
    stamp = time.strftime("%Y%m%d%H%M%S").encode()
    send_all(s, frame(packet(kind=b"3", computer=name.encode(), nick=b"impostor", dest=dest.encode(),
                             stamp=stamp)))
    log("introduced")
    s.settimeout(0.2)
    buf = b""
    end = time.monotonic() + float(secs)
    while time.monotonic() < end:
        try:
            data = s.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            data = b""
        if not data:
            log("closed")
            return 0
        buf += data
        while buf and len(buf) >= 1 + buf[0] and buf[0] < 0xFF:
            body, buf = buf[1:1 + buf[0]], buf[1 + buf[0]:]
            fields = body.split(b"\x01")
            if len(fields) > 4 and fields[1][:1] == b"0":
                log("got", fields[4].decode("latin-1"))
    return 0


COMMANDS = {"frames": cmd_frames, "fields": cmd_fields, "mailslot": cmd_mailslot,
            "notices": cmd_notices, "mailslot-flood": cmd_mailslot_flood, "presences": cmd_presences,
            "big-messages": cmd_big_messages, "storm": cmd_storm, "check": cmd_check,
            "archive": cmd_archive, "impostor": cmd_impostor}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        raise SystemExit(__doc__)
    sys.exit(COMMANDS[sys.argv[1]](*sys.argv[2:]) or 0)
