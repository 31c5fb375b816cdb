#!/usr/bin/env python3
"""Load driver for tests/lab/test_load.sh: many quillmere-node copies on lab hosts exchanging
messages with receipts while statuses change, the common chat runs and some copies leave the
network for a while (cable pulled, or stopped and started again).

It runs inside the lab's namespaces (lib.sh made the hosts) and starts the copies itself, as
lib.sh's node_launch does, so that it can read their events as they come and answer each shown
message with "read". At the end every copy is stopped and the archives (QMMail.db) are counted:
every message accepted for sending must be in its recipient's archive exactly once, and every
receipt asked for must have come. Prints FIGURE lines and PASS/FAIL lines; exit 0 or 1.

    loadtool.py LAB_DIR NODE_BINARY MESSAGES_PER_COPY HOST:IP:VETH...
"""
import json
import os
import queue
import random
import sqlite3
import subprocess
import sys
import threading
import time

RATE = float(os.environ.get("QM_LOAD_RATE", "60"))          # messages a second, all copies
AWAY_SECONDS = float(os.environ.get("QM_LOAD_AWAY", "20"))  # how long a copy stays away
SEED = int(os.environ.get("QM_LOAD_SEED", str(int(time.time()))))
# Absences may overlap (a copy leaves while another is away): QM_LOAD_OVERLAP=1.
OVERLAP = os.environ.get("QM_LOAD_OVERLAP", "") not in ("", "0")
DEADLINE = time.monotonic() + float(os.environ.get("QM_LOAD_TIMEOUT", "3000"))


def log(text):
    print(text, flush=True)


def fail(text):
    log("FAIL: " + text)
    sys.exit(1)


class Copy:
    def __init__(self, index, host, ip, lab_dir, binary, events):
        self.comp = "L%02d" % index
        self.nick = "Load%02d" % index
        self.host, self.ip = host, ip
        self.lab_dir, self.binary, self.events = lab_dir, binary, events
        self.home = os.path.join(lab_dir, self.comp)
        self.proc = None
        self.run = 0           # incarnation: events of an earlier run start no reads
        self.ready = False
        self.present = False   # on the network as far as the driver is concerned
        self.shown = []        # message events of this run, not yet answered by "read"
        self.errors = []
        self.veth = None

    def start(self):
        for d in (".config", ".local/share", ".cache", ".tmp", ".run"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        os.chmod(os.path.join(self.home, ".run"), 0o700)
        with open(os.path.join(self.lab_dir, "hosts"), "a") as f:
            f.write("%s %s\n" % (self.ip, self.comp))
        env = ["HOME=" + self.home, "XDG_CONFIG_HOME=%s/.config" % self.home,
               "XDG_DATA_HOME=%s/.local/share" % self.home, "XDG_CACHE_HOME=%s/.cache" % self.home,
               "XDG_RUNTIME_DIR=%s/.run" % self.home, "TMPDIR=%s/.tmp" % self.home]
        stderr = open(os.path.join(self.lab_dir, self.comp + ".stderr"), "ab")
        self.proc = subprocess.Popen(
            ["ip", "netns", "exec", self.host, "env"] + env +
            [self.binary, "--home", self.home, "--computer", self.comp, "--user", self.comp.lower(),
             "--nick", self.nick],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr)
        stderr.close()
        self.run += 1
        self.ready = False
        self.shown = []
        threading.Thread(target=self._read, args=(self.proc, self.run), daemon=True).start()

    def _read(self, proc, run):
        with open(os.path.join(self.lab_dir, self.comp + ".events"), "ab") as out:
            for line in proc.stdout:
                out.write(line)
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                self.events.put((self, run, e))
        self.events.put((self, run, {"event": "(ended)"}))

    def cmd(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, ValueError):
            self.errors.append("command after the end: " + line)

    def stop(self, timeout=30):
        self.cmd("quit")
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("%s did not end within %ss of quit" % (self.comp, timeout))
        if rc != 0:
            fail("%s ended with status %s on quit" % (self.comp, rc))


class Load:
    def __init__(self, lab_dir, binary, per_copy, hosts):
        self.events = queue.Queue()
        self.copies = [Copy(i + 1, h, ip, lab_dir, binary, self.events) for i, (h, ip) in enumerate(hosts)]
        self.by_comp = {c.comp: c for c in self.copies}
        self.by_nick = {c.nick: c for c in self.copies}
        self.per_copy = per_copy
        self.rng = random.Random(SEED)
        self.sent = {}          # text -> (sender, recipient, flag)
        self.shown = {}         # text -> times shown at its recipient
        self.recv_asked = {}    # (sender, recipient) -> messages shown that asked for "received"
        self.read_asked = {}    # (sender, recipient) -> messages read that asked for "read"
        self.recv_got = {}      # (sender, recipient) -> receipts "received" that came
        self.read_got = {}
        self.unexpected = []    # shown messages nobody sent
        self.by_datagram = {}   # (sender, recipient) -> messages that came by datagram

    # --- events ------------------------------------------------------------------------------
    def pump(self, seconds=0.0):
        end = time.monotonic() + seconds
        while True:
            if time.monotonic() > DEADLINE:
                fail("the load scenario ran out of time")
            try:
                copy, run, e = self.events.get(timeout=max(0.0, min(0.05, end - time.monotonic())))
            except queue.Empty:
                if time.monotonic() >= end:
                    return
                continue
            self.on_event(copy, run, e)

    def on_event(self, copy, run, e):
        kind = e.get("event")
        current = run == copy.run
        if kind == "ready" and current:
            copy.ready = True
        elif kind == "message":
            text, sender = e.get("text", ""), e.get("computer", "")
            info = self.sent.get(text)
            if not info or info[0] != sender or info[1] != copy.comp:
                self.unexpected.append((copy.comp, sender, text))
                return
            self.shown[text] = self.shown.get(text, 0) + 1
            if e.get("via") == "datagram":
                self.by_datagram[(sender, copy.comp)] = self.by_datagram.get((sender, copy.comp), 0) + 1
            flag = info[2]
            if flag in (1, 3):
                self.recv_asked[(sender, copy.comp)] = self.recv_asked.get((sender, copy.comp), 0) + 1
            if current and copy.proc.poll() is None:
                # Read at once: the read receipt goes back when the sender asked for one.
                copy.cmd("read")
                if flag in (2, 3):
                    self.read_asked[(sender, copy.comp)] = self.read_asked.get((sender, copy.comp), 0) + 1
        elif kind == "confirmation":
            other = self.by_nick.get(e.get("nick", ""))
            if other is None:
                copy.errors.append("receipt from an unknown nick: %s" % e)
                return
            table = self.recv_got if e.get("type") == "received" else self.read_got
            table[(copy.comp, other.comp)] = table.get((copy.comp, other.comp), 0) + 1
        elif kind == "error" and "no message to read" not in e.get("text", ""):
            copy.errors.append(e.get("text", ""))
        elif kind == "users-end":
            copy.users = e.get("count", 0)

    def wait_for(self, what, cond, timeout):
        end = time.monotonic() + timeout
        while not cond():
            if time.monotonic() > end:
                return False
            self.pump(0.1)
        return True

    # --- state -------------------------------------------------------------------------------
    def outstanding(self, comp):
        """Messages to or from comp not shown yet, receipts to or from comp not back yet; only
        between copies that are present."""
        n = 0
        for text, (s, r, _f) in self.sent.items():
            if comp in (s, r) and self.shown.get(text, 0) == 0 \
                    and self.by_comp[s].present and self.by_comp[r].present:
                n += 1
        for table, got in ((self.recv_asked, self.recv_got), (self.read_asked, self.read_got)):
            for (s, r), asked in table.items():
                if comp in (s, r) and self.by_comp[s].present and self.by_comp[r].present:
                    n += max(0, asked - got.get((s, r), 0))
        return n

    def all_settled(self):
        return all(self.shown.get(t, 0) >= 1 for t in self.sent) and \
            all(self.recv_got.get(k, 0) >= v for k, v in self.recv_asked.items()) and \
            all(self.read_got.get(k, 0) >= v for k, v in self.read_asked.items())

    def see_everybody(self, copies, timeout):
        want = len([c for c in self.copies if c.present]) - 1

        def ok():
            return all(getattr(c, "users", -1) == want for c in copies)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for c in copies:
                c.users = -1
                c.cmd("users")
            if self.wait_for("users", lambda: all(c.users >= 0 for c in copies), 10) and ok():
                return True
            self.pump(1.0)
        return False

    # --- the run -----------------------------------------------------------------------------
    def start_all(self):
        for c in self.copies:
            c.start()
            c.present = True
        if not self.wait_for("ready", lambda: all(c.ready for c in self.copies), 60):
            fail("not every copy started: " + " ".join(c.comp for c in self.copies if not c.ready))
        if not self.see_everybody(self.copies, 90):
            fail("the copies do not all see each other: " +
                 " ".join("%s=%s" % (c.comp, c.users) for c in self.copies))
        log("PASS: %d copies see each other" % len(self.copies))

    def send_one(self, sender, quota):
        others = [c for c in self.copies if c is not sender and not getattr(c, "leaving", False)]
        if not others:
            return
        recipient = self.rng.choice(others)
        flag = self.rng.randrange(4)
        n = quota[sender.comp]
        # Words as the copy's command line keeps them: single blanks, none at the end.
        text = "load %s-%d to %s %s" % (sender.comp, n, recipient.comp, "x" * self.rng.randrange(1, 200))
        self.sent[text] = (sender.comp, recipient.comp, flag)
        quota[sender.comp] = n + 1
        sender.cmd("send %s %d %s" % (recipient.comp, flag, text))

    def leave(self, copy, how):
        copy.leaving = True   # nobody picks him while his traffic settles
        self.wait_for("settled", lambda: self.outstanding(copy.comp) == 0, 30)
        copy.present = False
        if how == "cable":
            subprocess.run(["ip", "link", "set", copy.veth, "down"], check=True)
        else:
            copy.stop()
        copy.leaving = False
        copy.away = (how, time.monotonic() + AWAY_SECONDS)
        log("      %s leaves (%s)" % (copy.comp, "cable pulled" if how == "cable" else "stopped"))

    def come_back(self, copy):
        how, _ = copy.away
        copy.away = None
        if how == "cable":
            subprocess.run(["ip", "link", "set", copy.veth, "up"], check=True)
            # The user comes back to his desk: a change of status tells the others.
            copy.cmd("status away")
            copy.cmd("status online")
        else:
            copy.start()
            if not self.wait_for("ready", lambda: copy.ready, 30):
                fail("%s did not start again" % copy.comp)
            if getattr(copy, "chatter", False):
                copy.cmd("chat join")
        copy.present = True
        log("      %s is back" % copy.comp)

    def run_load(self):
        quota = {c.comp: 0 for c in self.copies}
        total = self.per_copy * len(self.copies)
        # Who leaves, how and when (share of the messages sent by then).
        leavers = self.rng.sample(self.copies, 4)
        plan = [(0.15, leavers[0], "cable"), (0.25, leavers[1], "stop"),
                (0.50, leavers[2], "cable"), (0.60, leavers[3], "stop")]
        chatters = self.rng.sample(self.copies, 5)
        for c in chatters:
            c.chatter = True
            c.cmd("chat join")
        started = time.monotonic()
        next_status = started + 1.0
        next_chat = started + 0.5
        sent = 0
        while sent < total or plan or any(getattr(c, "away", None) for c in self.copies):
            now = time.monotonic()
            for c in self.copies:
                if getattr(c, "away", None) and now >= c.away[1]:
                    self.come_back(c)
            # One absence at a time: a copy that is away hears nothing of the others' comings and
            # goings (see docs/reliability.md, "Load").
            while plan and sent >= plan[0][0] * total and \
                    (OVERLAP or not any(getattr(c, "away", None) for c in self.copies)):
                _, who, how = plan.pop(0)
                self.leave(who, how)
                started = time.monotonic() - sent / RATE
            if sent >= total:
                started = time.monotonic() - sent / RATE
            due = min(total, int((time.monotonic() - started) * RATE))
            while sent < due:
                senders = [c for c in self.copies if c.present and not getattr(c, "leaving", False)
                           and quota[c.comp] < self.per_copy]
                if not senders:
                    break
                self.send_one(self.rng.choice(senders), quota)
                sent += 1
            if now >= next_status:
                c = self.rng.choice([c for c in self.copies if c.present])
                c.cmd("status " + self.rng.choice(["away", "busy", "online"]))
                next_status = now + 0.7
            if now >= next_chat:
                speakers = [c for c in chatters if c.present]
                if speakers:
                    self.rng.choice(speakers).cmd("chat say line %d of the chat" % sent)
                next_chat = now + 1.5
            self.pump(0.05)
        # Everybody who is away comes back, everybody goes on line.
        for c in self.copies:
            if getattr(c, "away", None):
                while time.monotonic() < c.away[1]:
                    self.pump(0.2)
                self.come_back(c)
        for c in self.copies:
            c.cmd("status online")
        return sent

    def finish(self, sent, started):
        settled = self.wait_for("everything delivered", self.all_settled, 240)
        elapsed = time.monotonic() - started
        for c in self.copies:
            c.stop()
        self.pump(0.5)
        # The archives, as another program reads them.
        archived = {}
        queued = 0
        for c in self.copies:
            db = sqlite3.connect("file:%s?mode=ro" % os.path.join(c.home, "QMMail.db"), uri=True, timeout=10)
            for sender, text in db.execute("SELECT SenderMachine, Message FROM Messages WHERE SenderMachine != ?", (c.comp,)):
                archived[(sender, c.comp, text)] = archived.get((sender, c.comp, text), 0) + 1
            queued += db.execute("SELECT count(*) FROM Suspend WHERE NeedConfirm < 5").fetchone()[0]
            db.close()
        delivered = duplicates = lost = 0
        missing = []
        for text, (s, r, _f) in self.sent.items():
            n = archived.get((s, r, text), 0)
            if n == 0:
                lost += 1
                missing.append(text[:30])
            else:
                delivered += 1
                duplicates += n - 1
        strangers = sum(n for (s, r, t), n in archived.items() if t not in self.sent and t.startswith("load "))
        asked = sum(self.recv_asked.values()) + sum(self.read_asked.values())
        got = sum(self.recv_got.values()) + sum(self.read_got.values())
        shown_twice = sum(1 for n in self.shown.values() if n > 1)
        log("FIGURE load: copies=%d sent=%d delivered=%d duplicates=%d lost=%d queued=%d "
            "receipts asked=%d got=%d (received %d/%d, read %d/%d) by_datagram=%d seconds=%.0f seed=%d"
            % (len(self.copies), sent, delivered, duplicates, lost, queued, asked, got,
               sum(self.recv_got.values()), sum(self.recv_asked.values()),
               sum(self.read_got.values()), sum(self.read_asked.values()),
               sum(self.by_datagram.values()), elapsed, SEED))
        short = []
        for kind, asked_t, got_t in (("received", self.recv_asked, self.recv_got),
                                     ("read", self.read_asked, self.read_got)):
            for (s, r), n in sorted(asked_t.items()):
                if got_t.get((s, r), 0) != n:
                    short.append("%s %s->%s %d/%d (%d came by datagram)"
                                 % (kind, r, s, got_t.get((s, r), 0), n, self.by_datagram.get((s, r), 0)))
        if short:
            log("      receipts short: " + ", ".join(short[:10]))
        receipts_ok = got == asked
        errors = ["%s: %s" % (c.comp, e) for c in self.copies for e in c.errors]
        ok = True
        checks = [
            (lost == 0, "every message accepted for sending is in its recipient's archive",
             "%d messages lost, e.g. %s" % (lost, missing[:5])),
            (duplicates == 0 and shown_twice == 0, "no message was archived or shown twice",
             "%d duplicates in archives, %d shown twice" % (duplicates, shown_twice)),
            (queued == 0, "nothing is left queued once every copy is back", "%d rows still queued" % queued),
            (receipts_ok and settled, "every receipt asked for came, once",
             "receipts asked %d, got %d" % (asked, got)),
            (not self.unexpected and strangers == 0, "nothing arrived that was not sent",
             "%d unexpected: %s" % (len(self.unexpected) + strangers, self.unexpected[:3])),
            (not errors, "no copy reported an error", "; ".join(errors[:5])),
        ]
        for good, yes, no in checks:
            if good:
                log("PASS: " + yes)
            else:
                log("FAIL: " + no)
                ok = False
        return ok


def main():
    lab_dir, binary, per_copy = sys.argv[1], sys.argv[2], int(sys.argv[3])
    hosts = [tuple(h.split(":")) for h in sys.argv[4:]]
    load = Load(lab_dir, binary, per_copy, [(h, ip) for h, ip, _veth in hosts])
    for c, (_h, _ip, veth) in zip(load.copies, hosts):
        c.veth = veth
    log("      seed %d, %d copies x %d messages, %g a second" % (SEED, len(hosts), per_copy, RATE))
    try:
        load.start_all()
        started = time.monotonic()
        sent = load.run_load()
        ok = load.finish(sent, started)
    finally:
        for c in load.copies:
            if c.proc and c.proc.poll() is None:
                c.proc.kill()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
