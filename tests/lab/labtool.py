#!/usr/bin/env python3
"""Helpers for the lab scripts (tests/lab/lib.sh): matching node events and raw datagrams.

Event files hold one JSON object per line, as quillmere-node prints them. A filter is either
"py:EXPR" (a Python expression over the event dict `e`) or blank-separated conditions, each
KEY=VALUE, KEY!=VALUE or KEY~REGEX (shell quoting allowed for values with blanks). Values are
compared as text: true/false for booleans, null for null.
"""
import json
import os
import re
import shlex
import socket
import sys
import time


def as_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    return str(value)


def matcher(spec):
    if spec.startswith("py:"):
        code = compile(spec[3:], "<filter>", "eval")
        return lambda e: bool(eval(code, {"re": re}, {"e": e}))
    conds = []
    for token in shlex.split(spec):
        m = re.match(r"^([A-Za-z_][\w]*)(!=|=|~)(.*)$", token, re.S)
        if not m:
            raise SystemExit(f"labtool: bad filter condition {token!r}")
        conds.append(m.groups())

    def match(e):
        for key, op, want in conds:
            have = as_text(e[key]) if key in e else None
            if op == "=" and have != want:
                return False
            if op == "!=" and have == want:
                return False
            if op == "~" and (have is None or not re.search(want, have)):
                return False
        return True
    return match


def parse(line):
    try:
        e = json.loads(line)
    except ValueError:
        return None
    return e if isinstance(e, dict) else None


class EventFile:
    """Reads complete lines of a growing file, remembering where it stopped."""

    def __init__(self, path):
        self.path = path
        self.pos = 0
        self.partial = b""
        self.lines = []

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.pos)
                data = f.read()
        except FileNotFoundError:
            return []
        self.pos += len(data)
        data = self.partial + data
        *complete, self.partial = data.split(b"\n")
        new = [c.decode("utf-8", "replace") for c in complete]
        self.lines.extend(new)
        return new


def process_gone(pid):
    if pid <= 0:
        return False
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state in ("Z", "X")
    except (FileNotFoundError, IndexError, ProcessLookupError):
        return True


def cmd_wait(path, start, spec, timeout, pid):
    """Prints the first matching event at or after line `start`. Exit 0 found, 1 timed out,
    2 the node process ended without it."""
    match = matcher(spec)
    events = EventFile(path)
    deadline = time.monotonic() + float(timeout)
    index = 0
    while True:
        gone = process_gone(int(pid))
        for line in events.poll():
            index += 1
            if index <= int(start):
                continue
            e = parse(line)
            if e is not None and match(e):
                print(line)
                return 0
        if gone:
            return 2
        if time.monotonic() >= deadline:
            return 1
        time.sleep(0.05)


def cmd_count(path, start, spec):
    match = matcher(spec)
    events = EventFile(path)
    lines = events.poll()[int(start):]
    print(sum(1 for line in lines if (e := parse(line)) is not None and match(e)))
    return 0


def cmd_field(line, key):
    e = parse(line)
    if e is None or key not in e:
        return 1
    print(as_text(e[key]))
    return 0


def cmd_udp_recv(port, timeout, ready_file, until):
    """Prints each datagram received on `port` (any address, broadcasts included) until one
    equals `until` or the time is up; touches `ready_file` once bound."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind(("", int(port)))
    open(ready_file, "w").close()
    deadline = time.monotonic() + float(timeout)
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return 1
        s.settimeout(left)
        try:
            data, _ = s.recvfrom(65536)
        except socket.timeout:
            return 1
        text = data.decode("latin-1")
        print(text, flush=True)
        if text == until:
            return 0


def cmd_udp_capture(port, ready_file):
    """Writes every datagram received on `port` as one line of hex until killed."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("", int(port)))
    open(ready_file, "w").close()
    while True:
        data, addr = s.recvfrom(65536)
        print(addr[0], data.hex(), flush=True)


def cmd_udp_send(addr, port, *payloads):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    for p in payloads:
        s.sendto(p.encode("latin-1"), (addr, int(port)))
    return 0


def converge(directory, comps, timeout, since=None):
    """Waits until every copy lists all the others (each copy's events from line since[c], or
    from the start). Returns what was seen: how many copies got there, when ("t" of the event
    that completed the list, or the wall time when the copy prints none), their ready times and
    whom each of the others misses at the end."""
    comps = [c.upper() for c in comps]
    files = {c: EventFile(os.path.join(directory, c + ".events")) for c in comps}
    skip = {c: int((since or {}).get(c, 0)) for c in comps}
    want = set(comps)
    seen = {c: set() for c in comps}
    done, ready = {}, {}
    deadline = time.monotonic() + float(timeout)
    while len(done) < len(comps) and time.monotonic() < deadline:
        progress = False
        for c in comps:
            for line in files[c].poll():
                if skip[c] > 0:
                    skip[c] -= 1
                    continue
                e = parse(line)
                if e is None:
                    continue
                progress = True
                ev = e.get("event")
                if ev == "ready":
                    ready[c] = e.get("t", time.time())
                elif ev == "user" and e.get("computer") != c:
                    if e.get("status") == "offline":
                        seen[c].discard(e.get("computer"))
                    else:
                        seen[c].add(e.get("computer"))
                elif ev == "left":
                    seen[c].discard(e.get("computer"))
                if c not in done and len(seen[c] & want) == len(comps) - 1:
                    done[c] = e.get("t", time.time())
        if not progress:
            time.sleep(0.02)
    return {"complete": len(done), "of": len(comps), "done": done, "ready": ready,
            "missing": {c: sorted(want - seen[c] - {c}) for c in comps if c not in done}}


def cmd_converge(directory, timeout, *comps):
    """Prints converge() as one JSON line; exit 0 when every copy lists all others."""
    result = converge(directory, comps, timeout)
    print(json.dumps(result))
    return 0 if result["complete"] == result["of"] else 1


COMMANDS = {
    "wait": cmd_wait,          # FILE START FILTER TIMEOUT PID
    "count": cmd_count,        # FILE START FILTER
    "field": cmd_field,        # JSONLINE KEY
    "udp-recv": cmd_udp_recv,  # PORT TIMEOUT READYFILE UNTIL
    "udp-capture": cmd_udp_capture,  # PORT READYFILE
    "udp-send": cmd_udp_send,  # ADDR PORT PAYLOAD...
    "converge": cmd_converge,  # DIR TIMEOUT COMPUTER...
}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        raise SystemExit("usage: labtool.py {" + ",".join(COMMANDS) + "} ARGS...")
    sys.exit(COMMANDS[sys.argv[1]](*sys.argv[2:]))
