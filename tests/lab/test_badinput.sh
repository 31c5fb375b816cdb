#!/usr/bin/env bash
# Hostile input: a host that is no copy sends V random bytes and broken frames on the TCP port
# (truncated prefixes, a 4 GiB and a wide-character length, packets with missing or odd fields), a
# flood of presence notices and garbage datagrams on the notice and mailslot ports, and holds
# connections open in the middle of a frame. V must stay up, keep its memory bounded, still answer
# "users", and still exchange messages with the copy T on a third host.
set -u
source "$(dirname "$0")/lib.sh"

lab_init
lab_host alpha 10.77.1.10   # V, the copy under attack
lab_host beta 10.77.1.11    # the attacker
lab_host gamma 10.77.1.12   # T, a well-behaved copy

node_start alpha V Vera
node_start gamma T Tom
expect_event V "event=user computer=T status=online" 30
expect_event T "event=user computer=V status=online" 30

lab_exec beta python3 - "$LAB_DIR/attack.ready" > "$LAB_DIR/attack.log" 2>&1 <<'EOF' &
import os, random, socket, sys, time

V = "10.77.1.10"
rnd = random.Random(7)
log = lambda *a: print(*a, flush=True)

def tcp(data, hold=False):
    s = socket.create_connection((V, 30007), timeout=10)
    try:
        s.sendall(data)
    except OSError as e:  # the copy may close a connection it gave up on; that is fine
        log("send:", e)
    if hold:
        return s
    s.close()

def frame(text):
    n = len(text)
    if n <= 254:
        return bytes([n]) + text
    if n <= 65533:
        return b"\xff" + n.to_bytes(2, "little") + text
    return b"\xff\xff\xff" + n.to_bytes(4, "little") + text

def packet(kind, flag, dest, text=b"", computer=b"EVIL", stamp=b"20240101120000"):
    p = stamp + computer + b"\x01" + kind + flag + b"nick\x01" + dest + b"\x01" + b"0\x01"
    return p + (text + b"\x01" if text else b"")

# Random bytes, then truncated and absurd length prefixes.
tcp(bytes(rnd.getrandbits(8) for _ in range(65536)))
for junk in (b"\xff", b"\xff\x10", b"\xff\xff\xff\x00\x00", b"\x50" + b"x" * 10, b"\xff\xfe\xff"):
    tcp(junk)
# Frames whose contents are not packets, or are packets with odd fields.
for text in (b"", b"\x01", b"\x01" * 40, b"x" * 254, b"12345", os.urandom(3000),
             packet(b"0", b"3", b"V", b"\x01" * 5), packet(b"z", b"z", b"V"),
             packet(b"0", b"3", b"V", b"y" * 60000), packet(b"9", b"7", b"V"),
             packet(b"8", b"0", b"V", b"\x02" * 100), packet(b"3", b"0", b"*", computer=b"C" * 300),
             packet(b"1", b"0", b"*", computer=b""), packet(b"0", b"0", b"V", stamp=b"")):
    tcp(frame(text))
log("tcp one-shots done")

# Notices: garbage, short, unterminated, kind 0, then a flood from made-up computers.
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for junk in (b"", b"35DO51RUB", b"35DO51RUB 1", b"\xff" * 41, b"35DO51RUB 0" + b"2" * 30,
             b"35DO51RUB 1" + b"9" * 14 + b"X" * 16, os.urandom(41), os.urandom(60000)):
    u.sendto(junk, (V, 30005))
    u.sendto(junk, (V, 138))
for i in range(20000):
    kind = 1 + i % 6
    stamp = b"2024%010d" % i
    name = b"FLOOD%d" % (i % 500)
    u.sendto((b"35DO51RUB" + b"%2d" % kind + stamp + name).ljust(41, b"\0"), (V, 30005))
for i in range(2000):
    u.sendto(os.urandom(rnd.randrange(1, 1500)), (V, 138))
log("datagrams done")

# Connections left open in the middle of a frame: a short one, a 4 GiB length with a megabyte
# behind it, and a wide-character prefix claiming 4 Gi characters.
held = [tcp(b"\xc8" + b"z" * 20, hold=True),
        tcp(b"\xff\xff\xff\xff\xff\xff\xff" + b"q" * (1 << 20), hold=True),
        tcp(b"\xff\xfe\xff" + b"\xff" * 7 + b"w" * 4096, hold=True)]
log("holding", len(held))
open(sys.argv[1], "w").close()
time.sleep(3600)
EOF
attacker=$!
for ((i = 0; i < 600; i++)); do [ -e "$LAB_DIR/attack.ready" ] && break; kill -0 $attacker 2>/dev/null || break; sleep 0.1; done
node_alive V || { node_wait_exit V 1; lab_fail "V ended (status $LAB_EXIT_STATUS) under hostile input" V; }
[ -e "$LAB_DIR/attack.ready" ] || lab_fail "the attacker did not get through its list: $(tail -n 5 "$LAB_DIR/attack.log")" V
lab_pass "V is still running after the hostile input"

event_mark V
node_cmd V users
expect_event V "event=user computer=T" 30 "V still answers 'users' with the connections held open"

event_mark V
event_mark T
node_cmd V "send T 1 still here"
expect_event T "event=message computer=V text='still here'" 30
expect_event V "event=confirmation type=received nick=Tom" 30
node_cmd T "send V 0 glad to hear"
expect_event V "event=message computer=T text='glad to hear'" 30
lab_pass "V still exchanges messages with T"

peak=$(awk '/^VmHWM:/ {print $2}' "/proc/${LAB_PID[V]}/status")
[ -n "$peak" ] && [ "$peak" -lt "$(lab_mem_kb 524288)" ] || lab_fail "V's memory peaked at ${peak:-?} kB" V
lab_pass "V's memory stayed bounded (peak ${peak} kB)"

kill $attacker 2>/dev/null
node_stop V
lab_pass "V stops in order afterwards"
