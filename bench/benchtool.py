#!/usr/bin/env python3
"""Helpers of bench/bench_network.sh: drives copies of quillmere-node through their stdin FIFOs,
reads their time-stamped event files, and measures the raw baselines (TCP echo, TCP stream,
bare SQLite inserts) in the same run. Times are CLOCK_MONOTONIC milliseconds, the clock the node
writes into "t" when QUILLMERE_NODE_TIMESTAMPS=1. Prints figures only; never judges them."""

import json
import os
import socket
import sqlite3
import statistics
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lab"))
import labtool  # noqa: E402  (the lab's event reading, shared)


def now_ms():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) / 1e6


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = max(0, min(len(s) - 1, int(round(p / 100.0 * len(s) + 0.5)) - 1))
    return s[k]


def summary(values):
    return {
        "n": len(values),
        "median": statistics.median(values),
        "p99": percentile(values, 99),
        "mean": statistics.fmean(values),
        "min": min(values),
        "max": max(values),
    }


class EventTail:
    """Reads an event file as it grows, one JSON object per complete line."""

    def __init__(self, path, from_end=True):
        self.f = open(path, "rb")
        if from_end:
            self.f.seek(0, os.SEEK_END)
        self.buf = b""
        self.pending = []

    def _lines(self):
        chunk = self.f.read()
        if not chunk:
            return []
        self.buf += chunk
        *lines, self.buf = self.buf.split(b"\n")
        out = []
        for line in lines:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
        return out

    def wait(self, pred, timeout, on_event=None):
        """First event matching pred within timeout seconds, else None. Events not matching
        are passed to on_event. Polls gently: the times measured come from the events."""
        end = time.monotonic() + timeout
        pending = self.pending
        while True:
            pending.extend(self._lines())
            while pending:
                e = pending.pop(0)
                if pred(e):
                    return e
                if on_event:
                    on_event(e)
            if time.monotonic() > end:
                return None
            time.sleep(0.0002)


def open_fifo(path):
    return os.open(path, os.O_WRONLY)


def write_all(fd, data):
    view = memoryview(data)
    while view:
        n = os.write(fd, view)
        view = view[n:]


def fail(text):
    print("ERROR: " + text, file=sys.stderr)
    sys.exit(1)


def error_check(e):
    if e.get("event") == "error":
        fail("node reported: " + e.get("text", ""))


# --- round trip ---------------------------------------------------------------------------------
def cmd_rtt(fifo, events, count, dest, warmup):
    fd = open_fifo(fifo)
    tail = EventTail(events)
    is_conf = lambda e: e.get("event") == "confirmation" and e.get("type") == "received"
    rtts = []
    for i in range(warmup + count):
        t0 = now_ms()
        write_all(fd, ("send %s 1 rtt %d\n" % (dest, i + 1)).encode())
        e = tail.wait(is_conf, 30, error_check)
        if e is None:
            fail("no confirmation for round trip message %d" % (i + 1))
        if "t" not in e:
            fail("events carry no time stamp (QUILLMERE_NODE_TIMESTAMPS)")
        if i >= warmup:
            rtts.append(e["t"] - t0)
    print(json.dumps(summary(rtts)))


def cmd_echo_server(port, ready):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", port))
    srv.listen(1)
    open(ready, "w").close()
    conn, _ = srv.accept()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    while True:
        data = conn.recv(65536)
        if not data:
            break
        conn.sendall(data)


def cmd_echo_client(addr, port, count, size, warmup):
    s = socket.create_connection((addr, port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    payload = b"x" * size
    rtts = []
    for i in range(warmup + count):
        t0 = now_ms()
        s.sendall(payload)
        got = 0
        while got < size:
            chunk = s.recv(size - got)
            if not chunk:
                fail("echo server closed")
            got += len(chunk)
        if i >= warmup:
            rtts.append(now_ms() - t0)
    s.close()
    print(json.dumps(summary(rtts)))


# --- burst --------------------------------------------------------------------------------------
def cmd_burst(fifo, events, count, dest, prefix, mode, timeout):
    """Sends count messages with flag 0, then one with flag 1; the confirmation of that last one
    comes back once the receiver has dispatched (and archived) everything before it."""
    fd = open_fifo(fifo)
    tail = EventTail(events)
    if mode == "lines":
        data = "".join("send %s 0 %s %d\n" % (dest, prefix, i) for i in range(1, count + 1))
    else:
        data = "send-burst %s %d %s\n" % (dest, count, prefix)
    data += "send %s 1 %s end\n" % (dest, prefix)
    t0 = now_ms()
    write_all(fd, data.encode())
    t_written = now_ms()
    e = tail.wait(lambda e: e.get("event") == "confirmation" and e.get("type") == "received",
                  timeout, error_check)
    if e is None:
        fail("no confirmation of the burst's end within %ds" % timeout)
    elapsed = e["t"] - t0
    print(json.dumps({"n": count, "ms": elapsed, "per_s": count / (elapsed / 1000.0),
                      "write_ms": t_written - t0}))


def cmd_check_events(events, prefix, count, timeout):
    """The receiver's message events of the burst: all there, each once, in order."""
    deadline = time.monotonic() + timeout
    while True:
        seq = []
        with open(events, "rb") as f:
            for line in f:
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                if e.get("event") != "message":
                    continue
                text = e.get("text", "")
                if text.startswith(prefix + " ") and text[len(prefix) + 1:].isdigit():
                    seq.append(int(text[len(prefix) + 1:]))
        if len(seq) >= count or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    report_sequence("events", seq, count)


def report_sequence(what, seq, count):
    in_order = seq == list(range(1, count + 1))
    missing = count - len(set(seq) & set(range(1, count + 1)))
    dups = len(seq) - len(set(seq))
    print(json.dumps({"what": what, "seen": len(seq), "missing": missing, "duplicates": dups,
                      "in_order": in_order}))


def cmd_check_db(path, prefix, count, machine):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
    rows = con.execute('SELECT "Message" FROM Messages WHERE SenderMachine = ? ORDER BY rowid',
                       (machine,)).fetchall()
    seq = []
    for (text,) in rows:
        if text and text.startswith(prefix + " ") and text[len(prefix) + 1:].isdigit():
            seq.append(int(text[len(prefix) + 1:]))
    report_sequence("db " + os.path.basename(os.path.dirname(path)), seq, count)


def cmd_tcp_stream(addr, port, count, size):
    """Baseline of the burst: count frames of size bytes, each its own send, then one byte back
    from the receiver when it has them all."""
    s = socket.create_connection((addr, port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    frame = struct.pack(">I", size - 4) + b"x" * (size - 4)
    t0 = now_ms()
    for _ in range(count):
        s.sendall(frame)
    s.shutdown(socket.SHUT_WR)
    if s.recv(1) != b"k":
        fail("stream sink did not answer")
    elapsed = now_ms() - t0
    print(json.dumps({"n": count, "ms": elapsed, "per_s": count / (elapsed / 1000.0)}))


def cmd_stream_sink(port, ready):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", port))
    srv.listen(1)
    open(ready, "w").close()
    conn, _ = srv.accept()
    buf = b""
    frames = 0
    while True:
        data = conn.recv(1 << 16)
        if not data:
            break
        buf += data
        while len(buf) >= 4:
            n = struct.unpack(">I", buf[:4])[0]
            if len(buf) < 4 + n:
                break
            buf = buf[4 + n:]
            frames += 1
    conn.sendall(b"k")
    conn.close()


def cmd_sqlite_baseline(directory, count):
    """Baseline of the archive: count single-row transactions, WAL, synchronous NORMAL, in a
    database beside the copies' homes."""
    path = os.path.join(directory, "baseline.db")
    for suffix in ("", "-wal", "-shm"):
        try:
            os.unlink(path + suffix)
        except FileNotFoundError:
            pass
    con = sqlite3.connect(path, isolation_level=None)
    con.execute("PRAGMA journal_mode = WAL")
    con.execute("PRAGMA synchronous = NORMAL")
    con.execute('CREATE TABLE Messages ("DateTime" TEXT, SenderName TEXT, SenderMachine TEXT, '
                '"To" TEXT, ToName TEXT, "Message" TEXT, m_Msg_ID TEXT, m_Msg_Reply_ID TEXT)')
    t0 = now_ms()
    for i in range(count):
        con.execute("INSERT INTO Messages VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    ("2024-01-01 12:00:00", "Alice", "A", "B", "Bob", "burst %d" % i,
                     "20240101120000A", "0"))
    elapsed = now_ms() - t0
    con.close()
    print(json.dumps({"n": count, "ms": elapsed, "per_s": count / (elapsed / 1000.0)}))


# --- presence -----------------------------------------------------------------------------------
def cmd_converge(directory, comps, timeout):
    """Waits until every copy lists all the others; prints when each one got there."""
    print(json.dumps(labtool.converge(directory, comps, timeout)))


# --- report -------------------------------------------------------------------------------------
def cmd_report(path, rtt_count, burst_count, copies):
    r = {}
    with open(path) as f:
        for line in f:
            e = json.loads(line)
            r[e["key"]] = e
    v = lambda k: r[k]["value"] if k in r else None
    rows = []

    def row(name, value, unit, baseline=None, base_name="", target=None, lower_is_better=True):
        ratio = "" if not baseline else "%.2fx %s" % (value / baseline, base_name)
        if target is None:
            vt = ""
        else:
            vt = "%.2f of target (%s %g)" % (value / target, "<" if lower_is_better else ">=", target)
        rows.append("  %-44s %12.3f %-5s %-24s %s" % (name, value, unit, ratio, vt))

    print("")
    print("Network engine benchmark (load at start %s, at end %s; %d cores)" % (
        v("load_start"), v("load_end"), os.cpu_count()))
    if v("rtt"):
        e1, e2, m = v("echo1"), v("echo2"), v("rtt")
        echo_med = (e1["median"] + e2["median"]) / 2
        echo_p99 = (e1["p99"] + e2["p99"]) / 2
        rows.append("Round trip, %d messages with flag 1 -> received confirmation, one at a time:" % rtt_count)
        row("raw TCP echo median (before / after)", e1["median"], "ms")
        row("", e2["median"], "ms")
        row("message round trip median", m["median"], "ms", echo_med, "TCP echo", 1.0)
        row("raw TCP echo 99th percentile (mean)", echo_p99, "ms")
        row("message round trip 99th percentile", m["p99"], "ms", echo_p99, "TCP echo")
        cpu = v("rtt_cpu")
        if cpu:
            tick_us = 1e6 / v("clk_tck")
            row("CPU per round trip, sender A", cpu["A"] * tick_us / cpu["n"], "us")
            row("CPU per round trip, receiver B", cpu["B"] * tick_us / cpu["n"], "us")
    for mode in ("lines", "command"):
        b = v("burst_" + mode)
        if not b:
            continue
        rows.append("Burst of %d messages A -> B (%s):" % (
            burst_count, "one stdin command each" if mode == "lines" else "send-burst"))
        if mode == "lines":
            row("raw TCP stream of as many frames", v("stream")["per_s"], "/s")
            row("bare SQLite single-row transactions", v("sqlite")["per_s"], "/s")
        row("messages per second", b["per_s"], "/s", v("sqlite")["per_s"], "SQLite", 5000,
            lower_is_better=False)
        row("  same, against the raw TCP stream", b["per_s"], "/s", v("stream")["per_s"], "stream")
        cpu = v("burst_%s_cpu" % mode)
        if cpu:
            tick_us = 1e6 / v("clk_tck")
            row("  CPU per message, sender A", cpu["A"] * tick_us / cpu["n"], "us")
            row("  CPU per message, receiver B (until the end's receipt)", cpu["B"] * tick_us / cpu["n"], "us")
        for k in ("events", "db_A", "db_B"):
            c = v("burst_%s_%s" % (mode, k))
            rows.append("  %-44s %d of %d, %d missing, %d duplicates, %s" % (
                {"events": "shown at B", "db_A": "archived at A", "db_B": "archived at B"}[k],
                c["seen"], burst_count, c["missing"], c["duplicates"],
                "in order" if c["in_order"] else "NOT IN ORDER"))
    c = v("converge")
    if c:
        rows.append("Presence of %d copies started together:" % copies)
        if c["complete"] < c["of"]:
            rows.append("  only %d of %d copies listed all others; missing: %s" % (
                c["complete"], c["of"], c["missing"]))
        else:
            last = max(c["done"].values())
            start = r["converge"]["launch"]
            row("from the common start to the last full list", last - start, "ms", None, "", 2000)
            row("  common start to the first copy's ready", min(c["ready"].values()) - start, "ms")
            row("  common start to the last copy's ready", max(c["ready"].values()) - start, "ms")
            row("  last copy's ready to the last full list", last - max(c["ready"].values()), "ms")
    rows.append("Resident memory:")
    for k in ("A", "B", "C"):
        if v("rss_idle_" + k):
            row("idle copy %s with 2 peers" % k, v("rss_idle_" + k) / 1024.0, "MB", None, "", 30)
    if v("rss_idle_many"):
        row("idle copy with %d peers" % (copies - 1), v("rss_idle_many") / 1024.0, "MB", None, "", 30)
    if v("rss_after_burst_B"):
        row("receiver B after both bursts", v("rss_after_burst_B") / 1024.0, "MB")
    print("\n".join(rows))


def main(argv):
    cmd, args = argv[1], argv[2:]
    if cmd == "now":
        print("%.3f" % now_ms())
    elif cmd == "rtt":
        cmd_rtt(args[0], args[1], int(args[2]), args[3], int(args[4]))
    elif cmd == "echo-server":
        cmd_echo_server(int(args[0]), args[1])
    elif cmd == "echo-client":
        cmd_echo_client(args[0], int(args[1]), int(args[2]), int(args[3]), int(args[4]))
    elif cmd == "burst":
        cmd_burst(args[0], args[1], int(args[2]), args[3], args[4], args[5], int(args[6]))
    elif cmd == "check-events":
        cmd_check_events(args[0], args[1], int(args[2]), int(args[3]))
    elif cmd == "check-db":
        cmd_check_db(args[0], args[1], int(args[2]), args[3])
    elif cmd == "tcp-stream":
        cmd_tcp_stream(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif cmd == "stream-sink":
        cmd_stream_sink(int(args[0]), args[1])
    elif cmd == "sqlite-baseline":
        cmd_sqlite_baseline(args[0], int(args[1]))
    elif cmd == "report":
        cmd_report(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif cmd == "converge":
        cmd_converge(args[0], args[2:], int(args[1]))
    else:
        fail("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
