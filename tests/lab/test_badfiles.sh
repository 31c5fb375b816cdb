#!/usr/bin/env bash
# Bad input from files: copy A is started on a broken QMMail.db (random bytes, cut in half,
# someone else's database, our tables with other columns), a broken QMGroups.db, administrator
# files full of binary garbage, a damaged language module and a host list of 100,000 lines. Each
# time A starts, says what is wrong where the program says anything, leaves the file as it was,
# and exchanges messages with B. The host list: start-up, memory and the answer to a command stay
# close to a start without it (FIGURE lines), and the host at its very end hears A.
set -u
export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-240}
source "$(dirname "$0")/lib.sh"

lab_init
lab_second_net
lab_host alpha 10.77.1.10   # A, started on the bad files
lab_host beta 10.77.1.11    # B, a well-behaved copy
lab_host delta 10.77.2.20   # D on the other net: reached only through A's host list

home=$(node_home A)
db="$home/QMMail.db"
node_start beta B Bob

# start_a DESCRIPTION: A starts and exchanges a message with B both ways; stopped again after.
start_a() {
    node_setting A "General setting" NoSave 0
    node_start alpha A Alice
    expect_event A "event=user computer=B status=online" 30
    event_mark B
    node_cmd A "send B 1 hello over $1"
    expect_event B "event=message computer=A text='hello over $1'" 30
    expect_event A "event=confirmation type=received nick=Bob" 30
    node_cmd B "send A 0 answer over $1"
    expect_event A "event=message computer=B text='answer over $1'" 30
}
md5() { md5sum < "$1" | cut -d' ' -f1; }
make_db() { python3 - "$db" "$@" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for sql in sys.argv[2:]:
    db.execute(sql)
db.commit()
EOF
}
ours='CREATE TABLE Messages ("DateTime" TEXT, SenderName TEXT, SenderMachine TEXT, "To" TEXT, ToName TEXT, "Message" TEXT, m_Msg_ID TEXT, m_Msg_Reply_ID TEXT)'

# --- QMMail.db ---------------------------------------------------------------------------------
for case in random half foreign columns; do
    rm -f "$db" "$db-wal" "$db-shm"
    case $case in
        random) head -c 200000 /dev/urandom > "$db" ;;
        half) make_db "$ours" "INSERT INTO Messages SELECT '2020-01-01 00:00:00', 'x', 'PC', 'A', 'a', hex(randomblob(300)), 'id', '0' FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) SELECT i FROM n)"
              truncate -s $(( $(stat -c %s "$db") / 2 )) "$db" ;;
        foreign) make_db "CREATE TABLE Invoices (Number INTEGER, Amount REAL)" "INSERT INTO Invoices VALUES (1, 9.5)" ;;
        columns) make_db "CREATE TABLE Messages (a, b)" "CREATE TABLE Suspend (x)" ;;
    esac
    before=$(md5 "$db")
    start_a "a $case QMMail.db"
    wait_event A "event=error text~'Couldn.t create messages database'" 1 >/dev/null \
        || lab_fail "$case QMMail.db: A did not say that messages cannot be kept" A
    event_mark A
    node_cmd A "send Z 0 for someone away"
    expect_event A "event=error text='message not accepted'" 30
    node_stop A
    [ "$(md5 "$db")" = "$before" ] || lab_fail "$case QMMail.db was changed" A
    [ ! -e "$db-wal" ] || lab_fail "$case QMMail.db got a log file beside it" A
    lab_pass "$case QMMail.db: A warns, keeps nothing, leaves the file as it was and talks to B"
done
rm -f "$db" "$db-wal" "$db-shm"

# --- QMGroups.db -------------------------------------------------------------------------------
groups="$home/QMGroups.db"
for case in random half columns view; do
    rm -f "$groups"
    case $case in
        random) head -c 50000 /dev/urandom > "$groups" ;;
        half) python3 - "$groups" <<'EOF'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE Tree (Deep INTEGER, RootName TEXT, Data TEXT)")
db.executemany("INSERT INTO Tree VALUES (?, ?, ?)", [(i % 3, "group %d" % i * 20, None) for i in range(2000)])
db.commit(); db.close()
os.truncate(sys.argv[1], os.path.getsize(sys.argv[1]) // 2)
EOF
              ;;
        columns) python3 -c 'import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); d.execute("CREATE TABLE Tree (x)"); d.execute("INSERT INTO Tree VALUES (1)"); d.commit()' "$groups" ;;
        view) python3 -c 'import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); d.execute("CREATE VIEW Tree AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT 0 AS Deep, i AS RootName, NULL AS Data FROM n"); d.commit()' "$groups" ;;
    esac
    before=$(md5 "$groups")
    start_a "a $case QMGroups.db"
    node_stop A
    [ "$(md5 "$groups")" = "$before" ] || lab_fail "$case QMGroups.db was changed" A
    lab_pass "$case QMGroups.db: A starts and talks to B"
done
rm -f "$groups"

# --- administrator files full of garbage ---------------------------------------------------------
for file in QMMain.cfg QMNetwork.cfg QMiplist.cfg; do
    python3 - "$home/$file" <<'EOF'
import random, sys
rnd = random.Random(sys.argv[1])
junk = bytes(rnd.getrandbits(8) for _ in range(300000))
# Garbage with lines in it, some of them very long, NUL bytes and lone carriage returns.
junk = junk.replace(b"\x0b", b"\n").replace(b"\x0c", b"\r")
open(sys.argv[1], "wb").write(junk + b"\0" * 5000 + b"x" * 70000)
EOF
done
start_a "garbage administrator files"
lab_pass "administrator files of binary garbage: A starts and talks to B"
node_stop A
rm -f "$home"/QM*.cfg

# --- a damaged language module --------------------------------------------------------------------
module="$QM_BUILD_DIR/tests/lang/LangRUS.qm"
if [ -e "$module" ]; then
    # Every message offset of the module's hash table points past its messages.
    python3 - "$module" "$home/LangDMG.qm" <<'EOF'
import struct, sys
qm = bytearray(open(sys.argv[1], "rb").read())
at, blocks = 16, {}
while at + 5 <= len(qm):
    tag, length = qm[at], struct.unpack(">I", qm[at + 1:at + 5])[0]
    blocks[tag] = (at + 5, length)
    at += 5 + length
hashes, hlen = blocks[0x42]
for i in range(hashes, hashes + hlen, 8):
    qm[i + 4:i + 8] = struct.pack(">I", 0x7ffffff0)
open(sys.argv[2], "wb").write(qm)
EOF
    node_setting A "General setting" LangS LangDMG.qm
    event_mark B
    lab_exec alpha env HOME="$home" "$LAB_NODE" --home "$home" --computer A --user a --to B \
        --msg "sent in a damaged language" --wait 30 > "$LAB_DIR/oneshot.out" 2>&1
    status=$?
    [ "$status" = 0 ] || lab_fail "a damaged language module: the one-shot sender ended with $status: $(tail -n 3 "$LAB_DIR/oneshot.out")" B
    expect_event B "event=message computer=A text='sent in a damaged language'" 30 \
        "a damaged language module: English instead, the message goes"
    node_setting A "General setting" LangS ""
fi

# --- a host list of 100,000 lines ------------------------------------------------------------------
node_start delta D Dora
node_admin D QMiplist.cfg 10.77.1.10
# measure_start LABEL: A's start until ready (ms), its peak memory (kB) once settled, and how long
# the answer to "users" takes right after the start (ms).
measure_start() {
    local t0 t1 t2
    t0=$EPOCHREALTIME
    node_start alpha A Alice
    t1=$EPOCHREALTIME
    node_cmd A users
    expect_event A "event=users-end" 60
    t2=$EPOCHREALTIME
    START_MS=$(python3 -c "print(round(($t1 - $t0) * 1000))")
    USERS_MS=$(python3 -c "print(round(($t2 - $t1) * 1000))")
}
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/${LAB_PID[A]}/status"; }

measure_start
expect_event A "event=user computer=B" 30
base_start=$START_MS base_users=$USERS_MS
sleep 3
base_peak=$(peak_kb)
node_stop A

python3 - "$home/QMiplist.cfg" <<'EOF'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(99999):
        if i % 10 < 6:
            f.write("10.%d.%d.%d\n" % (100 + i // 65536, i // 256 % 256, i % 256))
        elif i % 10 < 9:
            f.write("  host-%06d\t\n" % i)
        else:
            f.write("; comment %d\n" % i)
    f.write("10.77.2.20\n")   # D, at the very end
EOF
event_mark D
measure_start
list_start=$START_MS list_users=$USERS_MS
expect_event D "event=user computer=A" 120 "the host at the end of a 100,000-line list hears A"
list_peak=$(peak_kb)
expect_event A "event=user computer=B" 30
event_mark B
node_cmd A "send B 0 with the long list"
expect_event B "event=message text='with the long list'" 30
t0=$EPOCHREALTIME
node_stop A 30
stop_ms=$(python3 -c "print(round(($EPOCHREALTIME - $t0) * 1000))")
lab_pass "with a 100,000-line host list A starts, answers, talks and stops in order"
[ "$list_peak" -lt $((base_peak + $(lab_mem_kb 65536))) ] \
    || lab_fail "the host list cost $((list_peak - base_peak)) kB of memory (peak $list_peak kB, $base_peak kB without)" A
lab_pass "the host list keeps memory bounded ($list_peak kB at most, $base_peak kB without)"

echo "FIGURE: start-up without a host list = $base_start ms"
echo "FIGURE: start-up with a 100000-line host list = $list_start ms"
echo "FIGURE: answer to 'users' after start, without / with the list = $base_users / $list_users ms"
echo "FIGURE: peak memory without / with the list = $base_peak / $list_peak kB"
echo "FIGURE: orderly stop with the list = $stop_ms ms"
