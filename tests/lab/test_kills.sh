#!/usr/bin/env bash
# Processes killed and links flapping under traffic. After each fault the copies still run (a
# killed one starts again and goes on), its archive passes SQLite's integrity check, and no
# message accepted for sending is lost: each is in its recipient's archive, or still queued and
# delivered once the recipient is back. Duplicates are counted and printed (FIGURE lines):
# - kill -9 of a sender while a delivery pass sends many kept messages to a returning recipient;
# - kill -9 of a receiver in the middle of a burst (bytes its system acknowledged but the program
#   never archived);
# - kill -9 of copies while they write their archives (integrity, start, work);
# - a link that goes down and up every few seconds under traffic, once long enough to break.
set -u
export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-420}
source "$(dirname "$0")/lib.sh"

lab_init
lab_host alpha 10.77.1.10   # S, the sender
lab_host beta 10.77.1.11    # R, the receiver
lab_host gamma 10.77.1.12   # W, a bystander

# tally DB SENDER PREFIX COUNT: "delivered duplicates lost" for the texts "PREFIX 1".."PREFIX
# COUNT" from SENDER in the archive DB (read as another program reads it).
tally() {
    python3 - "$@" <<'EOF'
import sqlite3, sys
path, sender, prefix, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
seen = {}
for (text,) in db.execute("SELECT Message FROM Messages WHERE SenderMachine = ?", (sender,)):
    seen[text] = seen.get(text, 0) + 1
want = ["%s %d" % (prefix, i) for i in range(1, count + 1)]
delivered = sum(1 for t in want if seen.get(t, 0) > 0)
print(delivered, sum(max(0, seen.get(t, 0) - 1) for t in want), count - delivered)
EOF
}
# queued DB: rows still kept in DB's Suspend table.
queued() {
    python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True, timeout=10)
print(db.execute("SELECT count(*) FROM Suspend").fetchone()[0])' "$1"
}
integrity() {
    python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
print(db.execute("PRAGMA integrity_check").fetchone()[0])' "$1"
}
# wait_sent DB TIMEOUT: until DB keeps nothing more to send.
wait_sent() {
    local i
    for ((i = 0; i < $2 * 2; i++)); do [ "$(queued "$1")" = 0 ] && return 0; sleep 0.5; done
    return 1
}
# wait_delivered DB SENDER PREFIX COUNT TIMEOUT: until every one of them is archived.
wait_delivered() {
    local i t
    for ((i = 0; i < $5 * 2; i++)); do
        t=$(tally "$1" "$2" "$3" "$4")
        [ "${t##* }" = 0 ] && return 0
        sleep 0.5
    done
    return 1
}
# check_fault NAME DB SENDER PREFIX COUNT: lost must be 0; prints the figure.
check_fault() {
    local t d dup lost
    t=$(tally "$2" "$3" "$4" "$5")
    read -r d dup lost <<< "$t"
    echo "FIGURE kills: $1 sent=$5 delivered=$d duplicates=$dup lost=$lost"
    [ "$lost" = 0 ] || lab_fail "$1: $lost of $5 messages lost"
    lab_pass "$1: every message arrived ($dup twice)"
}
# kill_when DB SENDER PREFIX COUNT VICTIM: SIGKILL to VICTIM as soon as DB holds COUNT of
# SENDER's messages that begin with PREFIX.
kill_when() {
    python3 - "$1" "$2" "$3" "$4" "${LAB_PID[${5^^}]}" <<'EOF'
import os, signal, sqlite3, sys, time
path, sender, prefix, count, pid = sys.argv[1:]
end = time.monotonic() + 120
while time.monotonic() < end:
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
        n = db.execute("SELECT count(*) FROM Messages WHERE SenderMachine = ? AND Message LIKE ?",
                       (sender, prefix + " %")).fetchone()[0]
        db.close()
        if n >= int(count):
            break
    except sqlite3.Error:
        pass
    time.sleep(0.01)
os.kill(int(pid), signal.SIGKILL)
EOF
}
# killed VICTIM DB: the copy died of its SIGKILL and its archive DB passes the integrity check.
killed() {
    node_wait_exit "$1" 10 || lab_fail "$1 did not die of SIGKILL" "$1"
    [ "$(integrity "$2")" = ok ] || lab_fail "$1's archive fails the integrity check after the kill" "$1"
}
# all_arrived NAME DB PREFIX COUNT: once S keeps nothing more to send, every one of S's messages
# "PREFIX 1".."PREFIX COUNT" must reach DB (check_fault).
all_arrived() {
    wait_sent "$S_DB" 180 || true
    wait_delivered "$2" S "$3" "$4" 60 || true
    check_fault "$1" "$2" S "$3" "$4"
}
sees() { expect_event "$1" "event=user computer=${2^^} status=online" "${3:-60}"; }

S_DB=$(node_home S)/QMMail.db
R_DB=$(node_home R)/QMMail.db

node_start alpha S Sam
node_start gamma W Walt

# --- 1. The sender killed while a delivery pass sends many kept messages --------------------------
n1=20000
node_cmd S "send-burst R $n1 kept"
node_cmd S users
expect_event S "event=users-end" 30
[ "$(queued "$S_DB")" = "$n1" ] || lab_fail "the messages for R were not all kept ($(queued "$S_DB") rows)" S
node_start beta R Rita
sees S R
# As soon as the first of them are archived the pass is under way: kill the sender.
kill_when "$R_DB" S kept 1 S
killed S "$S_DB"
t=$(tally "$R_DB" S kept $n1)
echo "      at the kill: R had ${t%% *} of $n1, S kept $(queued "$S_DB")"
lab_pass "S's archive passes the integrity check after kill -9 during the pass"
node_start alpha S Sam
sees S R
all_arrived "sender killed during a delivery pass" "$R_DB" kept $n1

# --- 2. The receiver killed in the middle of a burst ----------------------------------------------
n2=40000
event_mark R
node_cmd S "send-burst R $n2 burst"
kill_when "$R_DB" S burst 1 R
killed R "$R_DB"
t=$(tally "$R_DB" S burst $n2)
echo "      at the kill: R had ${t%% *} of $n2"
lab_pass "R's archive passes the integrity check after kill -9 in a burst"
node_start beta R Rita
sees S R
all_arrived "receiver killed mid-stream" "$R_DB" burst $n2

# --- 3. Copies killed while they write their archives ---------------------------------------------
# W and R exchange bursts; each round one of them dies at a different point of the writing.
for round in 1 2 3; do
    victim=$([ $((round % 2)) = 1 ] && echo W || echo R)
    host=$([ "$victim" = W ] && echo gamma || echo beta)
    db=$(node_home "$victim")/QMMail.db
    node_cmd S "send-burst $victim 4000 round$round"
    node_cmd "$([ "$victim" = W ] && echo R || echo W)" "send-burst $victim 4000 round$round"
    sleep "0.$((round * 3))"
    node_signal "$victim" KILL
    killed "$victim" "$db"
    node_start "$host" "$victim"
    sees S "$victim"
done
lab_pass "archives killed while written three times pass the integrity check, and the copies start"
for round in 1 2 3; do
    victim=$([ $((round % 2)) = 1 ] && echo W || echo R)
    all_arrived "killed while writing, round $round" "$(node_home "$victim")/QMMail.db" round$round 4000
done
node_cmd W "send R 1 after the kills"
expect_event W "event=confirmation type=received" 60 "the copies killed work on: a message with receipt"

# --- 4. A flapping link under traffic -------------------------------------------------------------
# R's cable goes down and up every few seconds while S sends 40 messages every half second; one
# of the downs lasts long enough (20 s) for the connection to break.
n4=0
flap() {
    local down=$1 i
    lab_link_down beta
    for ((i = 0; i < down * 2; i++)); do node_cmd S "send-burst R 40 flap$((n4 / 40))"; n4=$((n4 + 40)); sleep 0.5; done
    lab_link_up beta
    for ((i = 0; i < 6; i++)); do node_cmd S "send-burst R 40 flap$((n4 / 40))"; n4=$((n4 + 40)); sleep 0.5; done
}
for d in 2 3 2 20 2 3; do flap $d; done
# R comes back to the others' lists with his next change of status (or S's knocking).
node_cmd R "status away"
sees S R 90 >/dev/null 2>&1 || expect_event S "event=user computer=R" 60
lost=0 dup=0
for ((b = 0; b < n4 / 40; b++)); do
    wait_delivered "$R_DB" S "flap$b" 40 60 || true
    read -r d du l <<< "$(tally "$R_DB" S "flap$b" 40)"
    lost=$((lost + l)); dup=$((dup + du))
done
echo "FIGURE kills: link flapping sent=$n4 delivered=$((n4 - lost)) duplicates=$dup lost=$lost"
[ $lost = 0 ] || lab_fail "link flapping: $lost of $n4 messages lost"
[ $dup = 0 ] || lab_fail "link flapping: $dup messages arrived twice"
lab_pass "link flapping: every message arrived exactly once"
[ "$(queued "$S_DB")" = 0 ] || lab_fail "S still keeps $(queued "$S_DB") messages"
lab_pass "nothing is left queued"
# Every copy here speaks TCP: a message that came by datagram went a way that can drop it
# unnoticed (the sender listed its recipient before a connection to him was made).
by_datagram=$(cat "$LAB_DIR"/[SRW].events | grep -c '"event":"message".*"via":"datagram"')
echo "FIGURE kills: messages that came by datagram=$by_datagram"
[ "$by_datagram" = 0 ] || lab_fail "$by_datagram messages came by datagram instead of on a connection"
lab_pass "every message came on a connection"
for c in S R W; do node_stop "$c"; done
lab_pass "all copies stop in order"
